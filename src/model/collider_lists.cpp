/*
 * Edits two levels of the same structure, the colliders in a list and the lists themselves,
 * through one set of templates. Each public function passes its vector, plus a lambda that picks
 * the name where names matter. Insertion runs in a fixed order: the clone enters the vector first
 * and is then named against the list that already holds it. No change is recorded and no view
 * refreshed here, so that stays with the caller.
 */
#include "model/collider_lists.h"

#include <utility>

#include "engine/ascii_text.h"
#include "model/editor_host.h"

namespace {

// The first match wins, so of several items with equal names the later ones can't be reached by
// name.
template <class T, class NameOf>
int32_t IndexOfName(std::string_view Name, const std::vector<T>& Items, NameOf Of) {
  for (size_t i = 0; i < Items.size(); ++i)
    if (SameTextAscii(Of(Items[i]), Name)) return static_cast<int32_t>(i);
  return -1;
}

// Takes the lowest free number from 1 up, so gaps are refilled: with Collider1 and Collider3
// present, the base "Collider" gives Collider2.
template <class T, class NameOf>
std::string UniqueName(const std::vector<T>& Items, std::string_view Base, NameOf Of) {
  for (int64_t n = 1;; ++n) {
    std::string Name = std::string(Base) + std::to_string(n);
    if (IndexOfName(Name, Items, Of) < 0) return Name;
  }
}

template <class T>
bool Valid(int32_t Index, const std::vector<T>& Items) {
  return Index >= 0 && static_cast<size_t>(Index) < Items.size();
}

// The clone stands at Index, the source after it; the caller names the clone.
template <class T>
bool InsertClone(int32_t Index, std::vector<T>& Items) {
  if (!Valid(Index, Items)) return false;
  // The separate copy can be moved into the vector; moving from the element itself would strip the
  // source.
  T Copy = Items[static_cast<size_t>(Index)];
  Items.insert(Items.begin() + Index, std::move(Copy));
  return true;
}

template <class T>
bool Delete(int32_t Index, std::vector<T>& Items) {
  if (!Valid(Index, Items)) return false;
  Items.erase(Items.begin() + Index);
  return true;
}

template <class T>
bool SwapWithNext(int32_t Index, std::vector<T>& Items) {
  // Index is tested first, so a negative one is refused before its successor, which could be
  // valid, is looked at: -1 would otherwise pass with 0.
  if (!Valid(Index, Items) || !Valid(Index + 1, Items)) return false;
  std::swap(Items[static_cast<size_t>(Index)], Items[static_cast<size_t>(Index) + 1]);
  return true;
}

// The explicit reference return types matter: a deduced type would copy the string at every
// comparison.
const auto ColliderNameOf = [](const TSkelCollider& c) -> const std::string& { return c.Name; };
const auto ListNameOf = [](const TSkelColliders& l) -> const std::string& { return l.Name; };

// True means that the index was valid, not that the name changed: a cancelled question also gives
// true.
template <class T, class NameOf>
bool AskRename(int32_t Index, std::vector<T>& Items, TEditorHost& Host, const char* Caption,
               NameOf Of) {
  if (!Valid(Index, Items)) return false;
  // A reference into the vector, so the list must not grow or shrink while the question is open.
  std::string& Current = Items[static_cast<size_t>(Index)].Name;
  std::string Name = Current;
  for (;;) {
    if (!Host.InputQuery(Caption, "Enter a new name", Name)) return true;
    if (Name.empty() || Name == Current) return true;
    // The unchanged test above is exact but this one ignores case, so answering "arm" for "Arm"
    // matches the item itself and asks again.
    if (IndexOfName(Name, Items, Of) < 0) break;
  }
  Current = Name;
  return true;
}

}  // namespace

TSkelCollider NewSkelCollider(std::string Name) {
  TSkelCollider c;
  c.Name = std::move(Name);
  c.BoneID = -1;
  c.ColliderType = ctSphere;
  c.Matrix = IdentityHmgMatrix;
  c.Scale = {1, 1, 1};
  c.Visible = true;
  c.Axis1.Dir = {0, 0, 1};
  c.Axis2.Dir = {0, 0, 1};
  return c;
}

int32_t IndexOfColliderName(std::string_view Name, const TSkelColliders& List) {
  return IndexOfName(Name, List.Colliders, ColliderNameOf);
}

std::string UniqueColliderName(const TSkelColliders& List, std::string_view Base) {
  return UniqueName(List.Colliders, Base, ColliderNameOf);
}

bool InsertCollider(int32_t Index, TSkelColliders& List) {
  if (List.Colliders.empty() && !Valid(Index, List.Colliders)) {
    List.Colliders.push_back(NewSkelCollider(UniqueColliderName(List, "Collider")));
    return true;
  }
  if (!InsertClone(Index, List.Colliders)) return false;
  // Until this line the clone carries its source's name. The new name comes from the fixed base,
  // not from the source: a clone of "Arm" becomes Collider1 if that is free.
  List.Colliders[static_cast<size_t>(Index)].Name = UniqueColliderName(List, "Collider");
  return true;
}

bool DeleteCollider(int32_t Index, TSkelColliders& List) {
  return Delete(Index, List.Colliders);
}

bool MoveColliderUp(int32_t Index, TSkelColliders& List) {
  // Moving up is the previous item's swap with its successor: Index 2 swaps 1 and 2. The test for
  // 1 comes first, so the subtraction can't overflow.
  return Index >= 1 && SwapWithNext(Index - 1, List.Colliders);
}

bool MoveColliderDown(int32_t Index, TSkelColliders& List) {
  return SwapWithNext(Index, List.Colliders);
}

void CopyCollider(TSkelCollider& Dst, const TSkelCollider& Src) {
  Dst = Src;
}

bool AskRenameCollider(int32_t Index, TSkelColliders& List, TEditorHost& Host) {
  return AskRename(Index, List.Colliders, Host, "Rename collider", ColliderNameOf);
}

char ColliderTypeLetter(const TSkelCollider& Collider) {
  return ColliderTypeName(Collider)[0];
}

std::string ColliderRowText(const TSkelCollider& Collider) {
  // The single byte 0x96 is not valid UTF-8, so the row must be decoded with the 8-bit code page.
  std::string Row = Collider.Visible ? "+ " : "\x96 ";
  Row += ColliderTypeLetter(Collider);
  Row += " " + Collider.Name + " " + Collider.BoneName;
  return Row;
}

// Every row ends in CR LF, the last one too; an empty list gives an empty text.
std::string CollidersText(const TSkelColliders& List) {
  std::string Text;
  for (const TSkelCollider& c : List.Colliders) Text += ColliderRowText(c) + "\r\n";
  return Text;
}

std::string ColliderListsText(const TSkelCollidersList& Lists) {
  std::string Text;
  for (const TSkelColliders& l : Lists) Text += l.Name + "\r\n";
  return Text;
}

int32_t IndexOfColliderListName(std::string_view Name, const TSkelCollidersList& Lists) {
  return IndexOfName(Name, Lists, ListNameOf);
}

std::string UniqueColliderListName(const TSkelCollidersList& Lists, std::string_view Base) {
  return UniqueName(Lists, Base, ListNameOf);
}

bool InsertColliderList(int32_t Index, TSkelCollidersList& Lists) {
  if (Lists.empty() && !Valid(Index, Lists)) {
    Lists.push_back(TSkelColliders{UniqueColliderListName(Lists, "CollList"), {}});
    return true;
  }
  if (!InsertClone(Index, Lists)) return false;
  // Only the list gets a new name; its cloned colliders keep theirs, since collider names are
  // compared within one list.
  Lists[static_cast<size_t>(Index)].Name = UniqueColliderListName(Lists, "CollList");
  return true;
}

bool DeleteColliderList(int32_t Index, TSkelCollidersList& Lists) {
  return Delete(Index, Lists);
}

bool MoveColliderListUp(int32_t Index, TSkelCollidersList& Lists) {
  return Index >= 1 && SwapWithNext(Index - 1, Lists);
}

bool MoveColliderListDown(int32_t Index, TSkelCollidersList& Lists) {
  return SwapWithNext(Index, Lists);
}

bool AskRenameColliderList(int32_t Index, TSkelCollidersList& Lists, TEditorHost& Host) {
  return AskRename(Index, Lists, Host, "Rename collision list", ListNameOf);
}

void CopyColliderList(TSkelColliders& Dst, const TSkelColliders& Src) {
  Dst.Colliders = Src.Colliders;
  Dst.Name = Src.Name;
}

void AssignColliderList(TSkelColliders& Dst, const TSkelColliders& Src) {
  Dst.Name = Src.Name;
  Dst.Colliders = Src.Colliders;
}

void CopyCollidersList(TSkelCollidersList& Dst, const TSkelCollidersList& Src) {
  // Sizing first makes every Dst[i] below exist and drops surplus lists: five lists overwritten by
  // three leave three.
  Dst.resize(Src.size());
  for (size_t i = 0; i < Src.size(); ++i) AssignColliderList(Dst[i], Src[i]);
}

// Names are kept as they are, so equal list names can result. Src must not be Dst, because a
// vector can't insert a range of its own elements.
void AppendCollidersList(TSkelCollidersList& Dst, const TSkelCollidersList& Src) {
  Dst.insert(Dst.end(), Src.begin(), Src.end());
}
