/*
 * Resolves the name links of proxy lists: item to parent, item to source mesh, and new names
 * against those in use. Single lookups scan the list, while work on whole lists goes through
 * tables of upper-case names, and both have to agree that the first of several equal names wins.
 * Parent links come from free text and can form cycles, so the walk up the chain remembers the
 * items it has passed, and a separate routine cuts the links that close a cycle.
 */
#include "meshedit/proxy_list.h"

#include <unordered_map>

#include "engine/ascii_text.h"
#include "engine/material_library.h"
#include "engine/vector_geometry.h"

namespace {

bool NameInList(std::string_view Name, const TProxyList& List) {
  return FindProxyItemByName(Name, List) >= 0;
}

template <class Taken>
std::string FirstFreeName(std::string_view Base, std::size_t ItemCount, Taken&& taken) {
  // Among ItemCount + 1 candidates at least one is free.
  std::string name;
  for (std::size_t n = 1; n <= ItemCount + 1; ++n) {
    name = std::string(Base) + std::to_string(n);
    if (!taken(name)) break;
  }
  return name;
}

}  // namespace

int32_t FindProxyItemByName(std::string_view Name, const TProxyItems& Items) {
  for (std::size_t i = 0; i < Items.size(); ++i) {
    if (SameTextAscii(Items[i].Name, Name)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t FindProxyItemByName(std::string_view Name, const TProxyList& List) {
  return FindProxyItemByName(Name, List.Items);
}

int32_t FindProxyParentIndex(int32_t Index, const TProxyList& List) {
  if (Index < 0 || Index >= static_cast<int32_t>(List.Items.size())) return -1;
  const std::string& parent = List.Items[static_cast<std::size_t>(Index)].ParentName;
  if (parent.empty()) return -1;
  return FindProxyItemByName(parent, List);
}

std::string UniqueProxyItemName(const TProxyList& List, std::string_view Base) {
  return FirstFreeName(Base, List.Items.size(),
                       [&](const std::string& name) { return NameInList(name, List); });
}

std::string UniqueProxyItemNameInLists(const TProxyList& List1, const TProxyList& List2,
                                       std::string_view Base) {
  // Both sizes count, since the two lists together may occupy that many candidates before one is
  // free.
  return FirstFreeName(Base, List1.Items.size() + List2.Items.size(), [&](const std::string& name) {
    return NameInList(name, List1) || NameInList(name, List2);
  });
}

TProxyNameSource::TProxyNameSource(const TProxyItems& Items) {
  FTaken.reserve(Items.size());
  for (const TProxyItem& item : Items) Take(item.Name);
}

void TProxyNameSource::Take(std::string_view Name) {
  FTaken.insert(UpperAsciiText(Name));
}

bool TProxyNameSource::IsTaken(std::string_view Name) const {
  return FTaken.count(UpperAsciiText(Name)) != 0;
}

std::string TProxyNameSource::Unique(std::string_view Base) {
  // Upper case is used for the tables only; the returned name keeps the letters of Base as given.
  const std::string upperBase = UpperAsciiText(Base);
  // If ARM1 and ARM3 are taken, the first call for "Arm" gives Arm2 and the next one Arm4. The
  // taken set is still searched, because another base can produce the same name: "Arm1" with 2
  // equals "Arm" with 12.
  int64_t& next = FNext.try_emplace(upperBase, 1).first->second;
  while (FTaken.count(upperBase + std::to_string(next)) != 0) ++next;
  const std::string suffix = std::to_string(next++);
  FTaken.insert(upperBase + suffix);
  return std::string(Base) + suffix;
}

void CopyProxyItem(TProxyItem& Dst, const TProxyItem& Src) {
  if (&Dst == &Src) return;
  // The assignment below copies every field, so the selection is saved and put back.
  const int32_t selNode = Dst.SelNode;
  Dst = Src;
  Dst.SelNode = selNode;
}

void CopyProxyItemInto(TProxyList& List, int32_t Index, const TProxyItem& Src) {
  if (Index < 0 || Index >= static_cast<int32_t>(List.Items.size())) return;
  CopyProxyItem(List.Items[static_cast<std::size_t>(Index)], Src);
}

void CopyProxyList(TProxyList& Dst, const TProxyList& Src) {
  if (&Dst == &Src) return;
  // Resizing and then copying item by item, instead of assigning the vector, lets items that were
  // already there keep their SelNode.
  Dst.Items.resize(Src.Items.size());
  for (std::size_t i = 0; i < Src.Items.size(); ++i) CopyProxyItem(Dst.Items[i], Src.Items[i]);
}

void ResolveProxyMeshIndices(const TMeshAs& Meshes, TProxyList& List) {
  for (TProxyItem& item : List.Items) {
    item.MeshIndex = -1;
    // An empty name means no source and must not match a mesh that has no name.
    if (item.MeshName.empty()) continue;
    for (std::size_t m = 0; m < Meshes.size(); ++m) {
      if (Meshes[m].MeshType == mtMesh && SameTextAscii(Meshes[m].Name, item.MeshName)) {
        item.MeshIndex = static_cast<int32_t>(m);
        break;
      }
    }
  }
}

void ProxyMeshNamesFromIndices(const TMeshAs& Meshes, TProxyList& List) {
  for (TProxyItem& item : List.Items) {
    const bool found =
        item.MeshIndex >= 0 && static_cast<std::size_t>(item.MeshIndex) < Meshes.size();
    // An index outside the list, such as -1, clears the name, so no old name stays behind.
    item.MeshName = found ? Meshes[static_cast<std::size_t>(item.MeshIndex)].Name : std::string();
  }
}

void RenameProxySourceMesh(TMeshAs& Meshes, std::string_view OldName, std::string_view NewName) {
  for (TMeshA& mesh : Meshes) {
    if (mesh.MeshType != mtProxy) continue;
    for (TProxyItem& item : mesh.Proxies.Items) {
      if (SameTextAscii(item.MeshName, OldName)) item.MeshName = std::string(NewName);
    }
  }
}

TMatrix ProxyItemWorldMatrix(const TProxyList& List, int32_t Index) {
  const int32_t count = static_cast<int32_t>(List.Items.size());
  if (Index < 0 || Index >= count) return IdentityHmgMatrix;
  std::vector<bool> passed(static_cast<std::size_t>(count), false);
  TMatrix w = List.Items[static_cast<std::size_t>(Index)].Matrix;
  passed[static_cast<std::size_t>(Index)] = true;
  // Each step marks a new item, so the loop ends after at most count steps. An item that names
  // itself as parent stops at once and gives its own matrix.
  for (int32_t p = FindProxyParentIndex(Index, List);
       p >= 0 && !passed[static_cast<std::size_t>(p)]; p = FindProxyParentIndex(p, List)) {
    passed[static_cast<std::size_t>(p)] = true;
    w = MatrixMultiply(w, List.Items[static_cast<std::size_t>(p)].Matrix);
  }
  return w;
}

std::vector<int32_t> ProxyParentIndices(const TProxyList& List) {
  const std::size_t count = List.Items.size();
  // One pass over a name table instead of a search per item.
  std::unordered_map<std::string, int32_t> firstByName;
  for (std::size_t i = 0; i < count; ++i) {
    // emplace leaves an existing entry alone, so the first item of a name wins, as in
    // FindProxyItemByName.
    firstByName.emplace(UpperAsciiText(List.Items[i].Name), static_cast<int32_t>(i));
  }
  std::vector<int32_t> parent(count, -1);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& name = List.Items[i].ParentName;
    if (name.empty()) continue;
    const auto it = firstByName.find(UpperAsciiText(name));
    if (it != firstByName.end()) parent[i] = it->second;
  }
  return parent;
}

int32_t BreakProxyParentCycles(TProxyList& List) {
  const std::size_t count = List.Items.size();
  std::vector<int32_t> parent = ProxyParentIndices(List);
  // Each item is entered by one walk only; a walk that meets its own trail has found a cycle
  // and cuts the link that closes it.
  std::vector<std::size_t> walkOf(count, 0);
  int32_t cut = 0;
  for (std::size_t start = 0; start < count; ++start) {
    if (walkOf[start] != 0) continue;
    // Counted from 1 because 0 in walkOf means not visited.
    const std::size_t walk = start + 1;
    std::size_t cur = start;
    walkOf[cur] = walk;
    while (parent[cur] >= 0) {
      const auto next = static_cast<std::size_t>(parent[cur]);
      if (walkOf[next] == 0) {
        walkOf[next] = walk;
        cur = next;
      } else {
        // Meeting an earlier walk is no cycle: that chain has already been followed and any cycle
        // in it cut. If A names B, B names C and C names B, the walk from A marks all three, finds
        // B again from C and clears C's parent, which is one cut.
        if (walkOf[next] == walk) {
          List.Items[cur].ParentName.clear();
          // Keeps the index table in step with the cleared name.
          parent[cur] = -1;
          ++cut;
        }
        break;
      }
    }
  }
  return cut;
}
