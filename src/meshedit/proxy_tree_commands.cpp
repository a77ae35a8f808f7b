/*
 * Edits a flat list of proxy items as if it were a tree, where the links are nothing but parent
 * names. Reading goes from names to parent indices and from there to a depth-first node array in
 * which each subtree is one unbroken run. The changing tree commands, apart from rename, first
 * test the request, bring the list into tree order, and then append, erase or rotate whole runs of
 * items. A final rebuild restores order and parent names, and where a command returns an index, it
 * has been followed through that rebuild. Item indices held from before such a command are stale
 * afterwards.
 */
#include "meshedit/proxy_tree_commands.h"

#include <algorithm>
#include <unordered_map>

#include "common/string_toolkit.h"
#include "engine/ascii_text.h"
#include "meshedit/proxy_list.h"

namespace {

int32_t ItemCount(const TProxyList& List) {
  return static_cast<int32_t>(List.Items.size());
}

bool IsItem(const TProxyList& List, int32_t Item) {
  return Item >= 0 && Item < ItemCount(List);
}

// The parent the tree gives each item: its list predecessor when it carries the parent name,
// else the first item of that name; -1 for none.
std::vector<int32_t> TreeParents(const TProxyList& List) {
  // Starts from the lookup by name and then lets the predecessor win. In the list A, B, A, C with
  // C naming A as parent, the lookup gives 0 for C, and the loop changes it to 2.
  std::vector<int32_t> parents = ProxyParentIndices(List);
  for (std::size_t i = 1; i < List.Items.size(); ++i) {
    const std::string& parentName = List.Items[i].ParentName;
    if (!parentName.empty() && SameTextAscii(parentName, List.Items[i - 1].Name)) {
      parents[i] = static_cast<int32_t>(i - 1);
    }
  }
  return parents;
}

// Clears the parent name of one item per cycle of Parents; returns the number cleared.
int32_t CutParentCycles(TProxyList& List, std::vector<int32_t>& Parents) {
  const std::size_t count = Parents.size();
  // Holds 0 for an item not yet visited, else the number of the walk that reached it. Walks are
  // numbered start + 1 so that 0 stays free. Each item is marked once, which keeps the work linear
  // in the item count.
  std::vector<std::size_t> walkOf(count, 0);
  int32_t cut = 0;
  for (std::size_t start = 0; start < count; ++start) {
    if (walkOf[start] != 0) continue;
    std::size_t cur = start;
    walkOf[cur] = start + 1;
    while (Parents[cur] >= 0) {
      const auto next = static_cast<std::size_t>(Parents[cur]);
      if (walkOf[next] == 0) {
        walkOf[next] = start + 1;
        cur = next;
        continue;
      }
      // Meeting the current walk's own number means the link from cur closes a cycle, and that
      // link is cut. An earlier walk's number means the rest of the chain has been dealt with
      // already. With parents 1, 2, 0 the walk from item 0 reaches item 2, whose link back to 0 is
      // cut, leaving 2 on top, 1 below it and 0 below that.
      if (walkOf[next] == start + 1) {
        List.Items[cur].ParentName.clear();
        // The name and the index must be cleared together, since the caller goes on to build the
        // tree from Parents.
        Parents[cur] = -1;
        ++cut;
      }
      break;
    }
  }
  return cut;
}

std::vector<TProxyTreeNode> TreeOf(const TProxyList& List, const std::vector<int32_t>& Parents) {
  const std::size_t count = List.Items.size();
  // Children of each item in list order, as one flat table.
  std::vector<int32_t> firstKid(count + 1, 0);
  for (int32_t p : Parents) {
    // Counts go one slot too far right, so that the running sum turns them into start offsets.
    // Parents -1, 0, 0, 1 give counts 0, 2, 1, 0, 0 and then offsets 0, 2, 3, 3, 3: item 0 owns
    // kids 0 and 1, item 1 owns kid 2. The extra slot gives the last item an end as well.
    if (p >= 0) ++firstKid[static_cast<std::size_t>(p) + 1];
  }
  for (std::size_t i = 0; i < count; ++i) firstKid[i + 1] += firstKid[i];
  std::vector<int32_t> kids(static_cast<std::size_t>(firstKid[count]));
  // Write positions are a separate copy, because firstKid is still needed unchanged as the range
  // bounds during the walk.
  std::vector<int32_t> fill(firstKid.begin(), firstKid.end() - 1);
  for (std::size_t i = 0; i < count; ++i) {
    const int32_t p = Parents[i];
    if (p >= 0)
      kids[static_cast<std::size_t>(fill[static_cast<std::size_t>(p)]++)] = static_cast<int32_t>(i);
  }

  std::vector<TProxyTreeNode> nodes;
  nodes.reserve(count + 1);
  nodes.push_back(TProxyTreeNode{});
  // Depth-first without recursion: a chain of thousands of items is a deep tree.
  struct TFrame {
    int32_t Node;
    int32_t Next;
    int32_t End;
  };
  std::vector<TFrame> stack;
  auto enter = [&](int32_t item, int32_t parentNode) {
    const int32_t level = nodes[static_cast<std::size_t>(parentNode)].Level + 1;
    nodes.push_back(TProxyTreeNode{item, parentNode, level});
    const auto i = static_cast<std::size_t>(item);
    stack.push_back({static_cast<int32_t>(nodes.size() - 1), firstKid[i], firstKid[i + 1]});
  };
  for (std::size_t top = 0; top < count; ++top) {
    // Walks start at top items only. Items in a cycle all have a parent and hang below no top
    // item, so they are never entered and get no node.
    if (Parents[top] >= 0) continue;
    enter(static_cast<int32_t>(top), 0);
    while (!stack.empty()) {
      TFrame& frame = stack.back();
      if (frame.Next >= frame.End) {
        stack.pop_back();
        continue;
      }
      // Next is advanced and Node is passed by value before enter pushes a new frame. That push
      // can move the stack's storage, so frame must not be used after the call.
      const int32_t kid = kids[static_cast<std::size_t>(frame.Next++)];
      enter(kid, frame.Node);
    }
  }
  return nodes;
}

// Rebuilds in tree order; OldToNew (when given) maps every old item index to its new one.
TProxyRebuildReport Rebuild(TProxyList& List, std::vector<int32_t>* OldToNew = nullptr) {
  TProxyRebuildReport report;
  report.BrokenCycles = BreakProxyParentCycles(List);
  // Taken after the first cycle break, which may have changed parent names.
  std::vector<int32_t> parents = TreeParents(List);
  // The tree's own parent rule differs from the lookup by name where names repeat, so it may
  // still close a cycle.
  report.BrokenCycles += CutParentCycles(List, parents);
  // With the cycles cut, every item hangs below some top item and so has a node. The move below
  // depends on this: an item without a node would be lost.
  const std::vector<TProxyTreeNode> nodes = TreeOf(List, parents);

  std::vector<TProxyItem> old = std::move(List.Items);
  List.Items.clear();
  List.Items.reserve(nodes.size() - 1);
  if (OldToNew) OldToNew->assign(old.size(), -1);
  for (std::size_t k = 1; k < nodes.size(); ++k) {
    const auto from = static_cast<std::size_t>(nodes[k].Item);
    const int32_t parentNode = nodes[k].Parent;
    List.Items.push_back(std::move(old[from]));
    if (parentNode > 0) {
      // A parent comes before its children in depth-first order, so its item has already been
      // placed, at its node index minus one because node 0 is the root. The child takes over the
      // parent's exact spelling, letter case included.
      List.Items[k - 1].ParentName = List.Items[static_cast<std::size_t>(parentNode - 1)].Name;
    } else {
      List.Items[k - 1].ParentName.clear();
    }
    if (OldToNew) (*OldToNew)[from] = static_cast<int32_t>(k - 1);
  }
  return report;
}

// The node of Item in Nodes; -1 when it has none.
int32_t NodeOfItem(const std::vector<TProxyTreeNode>& Nodes, int32_t Item) {
  // Starts behind the root, whose Item of -1 would otherwise match a search for -1.
  for (std::size_t k = 1; k < Nodes.size(); ++k) {
    if (Nodes[k].Item == Item) return static_cast<int32_t>(k);
  }
  return -1;
}

// One past the last node of the subtree of node K.
int32_t SubtreeEnd(const std::vector<TProxyTreeNode>& Nodes, int32_t K) {
  // Depth-first order puts all descendants directly behind K with higher levels, so the first node
  // at K's level or above ends the run. With levels 0, 1, 2, 2, 1 the subtree of node 1 ends at 4.
  const int32_t level = Nodes[static_cast<std::size_t>(K)].Level;
  auto end = static_cast<std::size_t>(K) + 1;
  while (end < Nodes.size() && Nodes[end].Level > level) ++end;
  return static_cast<int32_t>(end);
}

// The previous or next sibling node of node K; -1 when none.
int32_t PreviousSibling(const std::vector<TProxyTreeNode>& Nodes, int32_t K) {
  const TProxyTreeNode& node = Nodes[static_cast<std::size_t>(K)];
  // Siblings lie between the parent and K. Nodes inside an earlier sibling's subtree have a
  // different parent and are passed over, so the nearest sibling is found. Top items have parent
  // 0, which keeps the root out.
  for (int32_t j = K - 1; j > node.Parent; --j) {
    if (Nodes[static_cast<std::size_t>(j)].Parent == node.Parent) return j;
  }
  return -1;
}

int32_t NextSibling(const std::vector<TProxyTreeNode>& Nodes, int32_t K) {
  // Whatever follows K's subtree is either its next sibling or belongs to an ancestor's level, so
  // a single comparison is enough.
  const int32_t end = SubtreeEnd(Nodes, K);
  if (end < static_cast<int32_t>(Nodes.size()) &&
      Nodes[static_cast<std::size_t>(end)].Parent == Nodes[static_cast<std::size_t>(K)].Parent) {
    return end;
  }
  return -1;
}

// Rebuilds in tree order and gives Item's node in the rebuilt list, whose item k is node k + 1.
int32_t PrepareTreeOrder(TProxyList& List, int32_t& Item, std::vector<TProxyTreeNode>& Nodes) {
  std::vector<int32_t> oldToNew;
  Rebuild(List, &oldToNew);
  // Item is updated in place, as its old index means nothing in the rebuilt list. Callers must use
  // Nodes and the returned node from here on.
  if (Item >= 0) Item = oldToNew[static_cast<std::size_t>(Item)];
  Nodes = BuildProxyTree(List);
  return Item >= 0 ? Item + 1 : 0;
}

// Moves List's items [First, Middle) behind [Middle, Last); returns where First's item went.
int32_t RotateItems(TProxyList& List, int32_t First, int32_t Middle, int32_t Last) {
  auto at = [&](int32_t i) { return List.Items.begin() + i; };
  std::rotate(at(First), at(Middle), at(Last));
  // With First 1, Middle 3 and Last 6, items 1 and 2 land behind the three others, and the item
  // from 1 is now at 4.
  return First + (Last - Middle);
}

// Rebuilds and follows one item through it.
int32_t RebuildFollowing(TProxyList& List, int32_t Item) {
  std::vector<int32_t> oldToNew;
  Rebuild(List, &oldToNew);
  return Item >= 0 ? oldToNew[static_cast<std::size_t>(Item)] : -1;
}

}  // namespace

std::vector<TProxyTreeNode> BuildProxyTree(const TProxyList& List) {
  return TreeOf(List, TreeParents(List));
}

std::string ProxyRebuildStatusText(const TProxyRebuildReport& Report) {
  if (Report.BrokenCycles <= 0) return {};
  return "Proxy items whose parents formed a cycle were moved to the top of the tree (" +
         std::to_string(Report.BrokenCycles) + ").";
}

TProxyRebuildReport RebuildProxyListInTreeOrder(TProxyList& List) {
  return Rebuild(List);
}

TProxyItem NewProxyItem(const TProxyList& List) {
  TProxyItem item;
  item.Name = TProxyNameSource(List.Items).Unique("ProxyItem");
  item.Visible = true;
  item.ChildsVisible = true;
  item.MeshIndex = -1;
  item.Matrix = IdentityHmgMatrix;
  item.Expand = true;
  item.SplineIndent[0] = 1.0f;
  return item;
}

bool CanCloneProxyItem(const TProxyList& List, int32_t Item) {
  // Looking for a node as well as a valid index refuses items that are caught in a parent cycle,
  // as these are absent from the tree.
  return Item == -1 || (IsItem(List, Item) && NodeOfItem(BuildProxyTree(List), Item) > 0);
}

int32_t CloneProxyItem(TProxyList& List, int32_t Item, TProxyCloneMode Mode) {
  if (!CanCloneProxyItem(List, Item)) return -1;
  if (Item == -1) {
    List.Items.push_back(NewProxyItem(List));
    return RebuildFollowing(List, ItemCount(List) - 1);
  }
  std::vector<TProxyTreeNode> nodes;
  const int32_t node = PrepareTreeOrder(List, Item, nodes);
  const int32_t end = Mode == TProxyCloneMode::WithSubtree ? SubtreeEnd(nodes, node) : node + 1;
  TProxyNameSource names(List.Items);
  // Clones of the subtree's nodes in tree order; each names the clone of its parent node.
  std::unordered_map<int32_t, int32_t> cloneOfNode;
  const int32_t topClone = ItemCount(List);
  for (int32_t k = node; k < end; ++k) {
    const TProxyTreeNode& n = nodes[static_cast<std::size_t>(k)];
    TProxyItem clone;
    // Clones are appended at the end, so the item indices in nodes stay valid throughout the loop.
    // Each clone is completed as a local first and moved into the list last.
    CopyProxyItem(clone, List.Items[static_cast<std::size_t>(n.Item)]);
    clone.Name = names.Unique(StripTrailingDigits(clone.Name));
    clone.Expand = true;
    // The top clone keeps whatever parent name CopyProxyItem gave it. Those below are tied to the
    // cloned parent, whose name differs from the source's.
    if (k != node)
      clone.ParentName = List.Items[static_cast<std::size_t>(cloneOfNode.at(n.Parent))].Name;
    // This mode covers a single node, as the range above ends at node + 1. Fields not reset here
    // remain as copied.
    if (Mode == TProxyCloneMode::EmptyItem) {
      clone.MeshIndex = -1;
      clone.Matrix = IdentityHmgMatrix;
      clone.Placement = TProxyPlacement{};
      clone.MeshName.clear();
      clone.Visible = true;
      clone.Mirror = 0;
      clone.SplineIndent[0] = 1.0f;
    }
    cloneOfNode[k] = ItemCount(List);
    List.Items.push_back(std::move(clone));
  }
  return RebuildFollowing(List, topClone);
}

bool CanDeleteProxySubtree(const TProxyList& List, int32_t Item) {
  if (Item == -1) return !List.Items.empty();
  return IsItem(List, Item) && NodeOfItem(BuildProxyTree(List), Item) > 0;
}

bool DeleteProxySubtree(TProxyList& List, int32_t Item) {
  if (!CanDeleteProxySubtree(List, Item)) return false;
  if (Item == -1) {
    List.Items.clear();
    return true;
  }
  std::vector<TProxyTreeNode> nodes;
  const int32_t node = PrepareTreeOrder(List, Item, nodes);
  const int32_t end = SubtreeEnd(nodes, node);
  // Nodes node to end - 1 are items node - 1 to end - 2, so node 2 with end 5 removes items 1, 2
  // and 3.
  List.Items.erase(List.Items.begin() + (node - 1), List.Items.begin() + (end - 1));
  Rebuild(List);
  return true;
}

bool CanMoveProxyItemUp(const TProxyList& List, int32_t Item) {
  if (!IsItem(List, Item)) return false;
  const std::vector<TProxyTreeNode> nodes = BuildProxyTree(List);
  const int32_t node = NodeOfItem(nodes, Item);
  return node > 0 && PreviousSibling(nodes, node) > 0;
}

bool CanMoveProxyItemDown(const TProxyList& List, int32_t Item) {
  if (!IsItem(List, Item)) return false;
  const std::vector<TProxyTreeNode> nodes = BuildProxyTree(List);
  const int32_t node = NodeOfItem(nodes, Item);
  return node > 0 && NextSibling(nodes, node) > 0;
}

int32_t MoveProxyItemUp(TProxyList& List, int32_t Item) {
  if (!CanMoveProxyItemUp(List, Item)) return -1;
  std::vector<TProxyTreeNode> nodes;
  const int32_t node = PrepareTreeOrder(List, Item, nodes);
  const int32_t previous = PreviousSibling(nodes, node);
  // The item's subtree now starts where its previous sibling's did.
  RotateItems(List, previous - 1, node - 1, SubtreeEnd(nodes, node) - 1);
  return RebuildFollowing(List, previous - 1);
}

int32_t MoveProxyItemDown(TProxyList& List, int32_t Item) {
  if (!CanMoveProxyItemDown(List, Item)) return -1;
  std::vector<TProxyTreeNode> nodes;
  const int32_t node = PrepareTreeOrder(List, Item, nodes);
  const int32_t next = NextSibling(nodes, node);
  // Swaps two adjacent runs, the item's subtree and its next sibling's. With node 2, next 4 and a
  // sibling subtree ending at 7, this rotates items 1, 3, 6 and the item ends up at 4.
  const int32_t moved = RotateItems(List, node - 1, next - 1, SubtreeEnd(nodes, next) - 1);
  return RebuildFollowing(List, moved);
}

TProxyDropCheck CheckProxyDrop(const TProxyList& List, int32_t Dragged, int32_t Target) {
  if (!IsItem(List, Dragged) || (Target != -1 && !IsItem(List, Target))) {
    return TProxyDropCheck::NoItem;
  }
  const std::vector<TProxyTreeNode> nodes = BuildProxyTree(List);
  const int32_t dragged = NodeOfItem(nodes, Dragged);
  const int32_t target = Target == -1 ? 0 : NodeOfItem(nodes, Target);
  if (dragged <= 0 || target < 0) return TProxyDropCheck::NoItem;
  if (target == dragged) return TProxyDropCheck::OntoItself;
  // The root is node 0 and the parent of top items, so dropping a top item on the root is answered
  // here.
  if (nodes[static_cast<std::size_t>(dragged)].Parent == target) return TProxyDropCheck::OntoParent;
  // The subtree is one run of nodes, so a range test finds a drop that would make the item its own
  // ancestor.
  if (target > dragged && target < SubtreeEnd(nodes, dragged)) {
    return TProxyDropCheck::IntoOwnSubtree;
  }
  return TProxyDropCheck::Allowed;
}

int32_t DropProxyItem(TProxyList& List, int32_t Dragged, int32_t Target) {
  if (CheckProxyDrop(List, Dragged, Target) != TProxyDropCheck::Allowed) return -1;
  // Two items have to be followed here, so the index map is used directly instead of
  // PrepareTreeOrder, which follows one.
  std::vector<int32_t> oldToNew;
  Rebuild(List, &oldToNew);
  const int32_t dragged = oldToNew[static_cast<std::size_t>(Dragged)];
  const int32_t target = Target == -1 ? -1 : oldToNew[static_cast<std::size_t>(Target)];
  // The name is copied now because the rotation below can shift the target to another index.
  const std::string parentName =
      target == -1 ? std::string() : List.Items[static_cast<std::size_t>(target)].Name;
  const std::vector<TProxyTreeNode> nodes = BuildProxyTree(List);
  // Item dragged is node dragged + 1, and subtracting 1 turns the node end back into an item end.
  const int32_t end = SubtreeEnd(nodes, dragged + 1) - 1;
  // Children stand in list order, so the subtree goes to the end to become the last child.
  const int32_t moved = RotateItems(List, dragged, end, ItemCount(List));
  List.Items[static_cast<std::size_t>(moved)].ParentName = parentName;
  // The rebuild pulls the subtree from the end of the list to its place below the target, and its
  // descendants follow through their unchanged parent names.
  return RebuildFollowing(List, moved);
}

TProxyRenameCheck CheckProxyRename(const TProxyList& List, int32_t Item, std::string_view NewName) {
  if (!IsItem(List, Item)) return TProxyRenameCheck::NoItem;
  if (List.Items[static_cast<std::size_t>(Item)].Name == NewName)
    return TProxyRenameCheck::Unchanged;
  // An empty name would turn the item's children into top items.
  if (NewName.empty()) return TProxyRenameCheck::Empty;
  for (int32_t i = 0; i < ItemCount(List); ++i) {
    // The item itself is left out of the comparison, so changing "wheel" to "Wheel" does not clash
    // with its own name.
    if (i != Item && SameTextAscii(List.Items[static_cast<std::size_t>(i)].Name, NewName)) {
      return TProxyRenameCheck::Clash;
    }
  }
  return TProxyRenameCheck::Rename;
}

bool RenameProxyItem(TProxyList& List, int32_t Item, std::string_view NewName) {
  if (CheckProxyRename(List, Item, NewName) != TProxyRenameCheck::Rename) return false;
  TProxyItem& item = List.Items[static_cast<std::size_t>(Item)];
  // A copy is needed, since the loop still compares with the old name after the item has been
  // given the new one.
  const std::string oldName = item.Name;
  item.Name = std::string(NewName);
  // Children are linked by name alone, so without this update they would lose their parent at the
  // next rebuild. The order of the list is untouched and item indices stay valid.
  for (TProxyItem& other : List.Items) {
    if (!other.ParentName.empty() && SameTextAscii(other.ParentName, oldName)) {
      other.ParentName = item.Name;
    }
  }
  return true;
}
