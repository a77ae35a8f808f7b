#pragma once

// The commands of the proxy item tree that need no widget. They work on the list alone; the
// page shows the list as a tree in the order RebuildProxyListInTreeOrder leaves it in, so after
// a command that returns a rebuilt list, item k is the tree's node k + 1 (node 0 is "Root").
//
// Each changing command has a Can... test: the page asks it first, beeps on false, and adds the
// undo point before it runs the command, so Undo returns to the state before the change.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_records.h"

// One node of the tree: node 0 is "Root" (Item -1, Parent -1, Level 0).
struct TProxyTreeNode {
  int32_t Item = -1;
  int32_t Parent = -1;  // node index of the parent node
  int32_t Level = 0;
};

// The tree the page shows, depth-first, children in list order. An item's parent is its list
// predecessor when that carries the parent name, else the first item of that name; items with
// neither are top items. Items whose parent chain never reaches the top (a cycle of parent
// names) get no node: the page rebuilds the list in tree order before it shows it.
std::vector<TProxyTreeNode> BuildProxyTree(const TProxyList& List);

// Outcome of a rebuild in tree order.
struct TProxyRebuildReport {
  // Parent links cut because their names formed a cycle; those items became top items.
  int32_t BrokenCycles = 0;
};

// Status-bar text for a rebuild that had to break cycles; empty when none were broken.
std::string ProxyRebuildStatusText(const TProxyRebuildReport& Report);

// Breaks parent cycles first, then rewrites Items depth-first as BuildProxyTree orders them,
// each ParentName set to the tree parent's Name (empty for top items). No item is lost.
TProxyRebuildReport RebuildProxyListInTreeOrder(TProxyList& List);

// Clone of tree command 1: with its subtree, without it (Shift), or an empty item (Ctrl).
enum class TProxyCloneMode { WithSubtree, ItemOnly, EmptyItem };

// A new top item "ProxyItem<n>" at the identity placement, visible and expanded.
TProxyItem NewProxyItem(const TProxyList& List);

// Cloning needs an item or the root (-1) only.
bool CanCloneProxyItem(const TProxyList& List, int32_t Item);
// Appends the clone (for -1 a new top item), rebuilds in tree order and returns the new index
// of the top clone; -1 when refused. Clones are named after their source without its trailing
// digits, numbered to be unique (Wheel12 beside Wheel1 clones to Wheel2).
int32_t CloneProxyItem(TProxyList& List, int32_t Item, TProxyCloneMode Mode);

// Deleting needs an item, or the root (-1) on a list with items.
bool CanDeleteProxySubtree(const TProxyList& List, int32_t Item);
// Removes the item with its subtree (for -1 every item) and rebuilds in tree order. False when
// refused.
bool DeleteProxySubtree(TProxyList& List, int32_t Item);

// Moving needs an item with a previous (next) sibling in the tree.
bool CanMoveProxyItemUp(const TProxyList& List, int32_t Item);
bool CanMoveProxyItemDown(const TProxyList& List, int32_t Item);
// Exchanges the item's subtree with its previous (next) sibling's, rebuilds in tree order and
// returns the item's new index; -1 when refused.
int32_t MoveProxyItemUp(TProxyList& List, int32_t Item);
int32_t MoveProxyItemDown(TProxyList& List, int32_t Item);

// Why a drop of one tree node onto another is refused.
enum class TProxyDropCheck { Allowed, NoItem, OntoParent, OntoItself, IntoOwnSubtree };
// Dragged is an item, Target an item or the root (-1).
TProxyDropCheck CheckProxyDrop(const TProxyList& List, int32_t Dragged, int32_t Target);
// Makes Dragged with its subtree the last child of Target, rebuilds in tree order and returns
// Dragged's new index; -1 when refused.
int32_t DropProxyItem(TProxyList& List, int32_t Dragged, int32_t Target);

// What a rename to NewName would do.
enum class TProxyRenameCheck { Rename, Unchanged, Clash, NoItem, Empty };
// Unchanged for the same name (exact comparison); Clash when another item carries NewName
// (letter case ignored) and Empty for an empty name, so the page asks again. A change of letter
// case only is a rename.
TProxyRenameCheck CheckProxyRename(const TProxyList& List, int32_t Item, std::string_view NewName);
// Sets the name and gives its children the new name as parent. False when the check does not
// answer Rename.
bool RenameProxyItem(TProxyList& List, int32_t Item, std::string_view NewName);
