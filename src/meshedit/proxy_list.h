#pragma once

// Plain routines over proxy lists: lookup by name, parent lookup, unique names, deep copies,
// source-mesh resolution and renaming, and the world matrix of an item.
//
// An item's parent is the first item whose Name equals its ParentName; names are compared with
// only the ASCII letters folded. The lookup routines are total and cannot fail; the copies can
// run out of memory only, which reaches the caller as std::bad_alloc.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"

using TProxyItems = std::vector<TProxyItem>;

// Index of the first item named Name; -1 when none.
int32_t FindProxyItemByName(std::string_view Name, const TProxyItems& Items);
int32_t FindProxyItemByName(std::string_view Name, const TProxyList& List);

// Index of the parent of item Index; -1 when Index is outside the list, its ParentName is empty
// or names no item.
int32_t FindProxyParentIndex(int32_t Index, const TProxyList& List);

// FindProxyParentIndex of every item, in one pass.
std::vector<int32_t> ProxyParentIndices(const TProxyList& List);

// Base followed by 1, 2, ...: the first name no item of the list carries.
std::string UniqueProxyItemName(const TProxyList& List, std::string_view Base);
// As UniqueProxyItemName, free in both lists.
std::string UniqueProxyItemNameInLists(const TProxyList& List1, const TProxyList& List2,
                                       std::string_view Base);

// Many unique names in a row, as UniqueProxyItemName (or ...InLists) would give them one by one
// while each new name joins the list: a command that names hundreds of clones or pasted items
// would otherwise search the whole list for every candidate.
class TProxyNameSource {
 public:
  explicit TProxyNameSource(const TProxyItems& Items);
  // A name that counts as taken from now on.
  void Take(std::string_view Name);
  bool IsTaken(std::string_view Name) const;
  // Base followed by the first number that makes a free name, which is then taken.
  std::string Unique(std::string_view Base);

 private:
  std::unordered_set<std::string> FTaken;
  // The first number still worth trying for each base; names are only ever added, so it never
  // goes down.
  std::unordered_map<std::string, int64_t> FNext;
};

// Deep copy of one item; the selected spline node of Dst stays as it was.
void CopyProxyItem(TProxyItem& Dst, const TProxyItem& Src);
// CopyProxyItem into List.Items[Index]; nothing happens for an index outside the list.
void CopyProxyItemInto(TProxyList& List, int32_t Index, const TProxyItem& Src);
// Dst's items become copies of Src's; Dst's SelProxy stays.
void CopyProxyList(TProxyList& Dst, const TProxyList& Src);

// Every item's MeshIndex becomes the index of the first plain mesh named MeshName, or -1.
void ResolveProxyMeshIndices(const TMeshAs& Meshes, TProxyList& List);
// The way back for a list read from a file, which names sources by index only: every item's
// MeshName becomes the name of mesh MeshIndex, empty when the index names no mesh.
void ProxyMeshNamesFromIndices(const TMeshAs& Meshes, TProxyList& List);
// In every proxy mesh, items whose MeshName is OldName get NewName.
void RenameProxySourceMesh(TMeshAs& Meshes, std::string_view OldName, std::string_view NewName);

// Matrix(i) x Matrix(parent) x Matrix(grandparent) ... up the name chain. The walk stops at an
// item it has already passed, so a list whose parents form a cycle still gives a result.
TMatrix ProxyItemWorldMatrix(const TProxyList& List, int32_t Index);

// Clears the ParentName of every item whose parent chain would come back to itself, one link
// per cycle, so that every chain ends at a root. Returns the number of links cut.
int32_t BreakProxyParentCycles(TProxyList& List);
