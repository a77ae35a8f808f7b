#pragma once

// Operations on the model's collider lists: insert by cloning, delete, move, rename, unique
// names, the rows the collider editor shows, and the copies between lists. Indexes are
// 0-based; an invalid index gives False and changes nothing. Names compare with the ASCII
// letters' case ignored.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/model_records_ext.h"

class TEditorHost;

// A new collider: a sphere of scale 1 on no bone, visible, at the identity placement.
TSkelCollider NewSkelCollider(std::string Name);

int32_t IndexOfColliderName(std::string_view Name, const TSkelColliders& List);
std::string UniqueColliderName(const TSkelColliders& List, std::string_view Base);
// On an empty list with an invalid index: one new collider. Otherwise a clone of collider
// Index stands at Index under a new name, the source after it.
bool InsertCollider(int32_t Index, TSkelColliders& List);
bool DeleteCollider(int32_t Index, TSkelColliders& List);
bool MoveColliderUp(int32_t Index, TSkelColliders& List);
bool MoveColliderDown(int32_t Index, TSkelColliders& List);
void CopyCollider(TSkelCollider& Dst, const TSkelCollider& Src);
// Asks "Rename collider" again while the answer names another collider of the list (its own
// name counts too); an empty or unchanged answer changes nothing. False for an invalid index.
bool AskRenameCollider(int32_t Index, TSkelColliders& List, TEditorHost& Host);

char ColliderTypeLetter(const TSkelCollider& Collider);
// Visibility mark ("+ " or the en dash of the 8-bit code page and a blank), type letter, name
// and bone name.
std::string ColliderRowText(const TSkelCollider& Collider);
std::string CollidersText(const TSkelColliders& List);
std::string ColliderListsText(const TSkelCollidersList& Lists);

int32_t IndexOfColliderListName(std::string_view Name, const TSkelCollidersList& Lists);
std::string UniqueColliderListName(const TSkelCollidersList& Lists, std::string_view Base);
bool InsertColliderList(int32_t Index, TSkelCollidersList& Lists);
bool DeleteColliderList(int32_t Index, TSkelCollidersList& Lists);
bool MoveColliderListUp(int32_t Index, TSkelCollidersList& Lists);
bool MoveColliderListDown(int32_t Index, TSkelCollidersList& Lists);
bool AskRenameColliderList(int32_t Index, TSkelCollidersList& Lists, TEditorHost& Host);

void CopyColliderList(TSkelColliders& Dst, const TSkelColliders& Src);
void AssignColliderList(TSkelColliders& Dst, const TSkelColliders& Src);
void CopyCollidersList(TSkelCollidersList& Dst, const TSkelCollidersList& Src);
void AppendCollidersList(TSkelCollidersList& Dst, const TSkelCollidersList& Src);
