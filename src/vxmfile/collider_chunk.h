#pragma once

// The bodies of the native file's collider chunks: one COL1 body per collider list (the list
// name, the colliders' names and 124-byte records), and the binding of colliders to bones. The
// file keeps a collider's bone by ID only: the ID is taken from the bone name before a save,
// and the name from the loaded skeleton after a load.

#include <cstdint>
#include <string_view>

#include "engine/binary_stream.h"
#include "model/model_records_ext.h"

class TSkeleton;

inline constexpr int64_t ColliderRecordSize = 124;

// The ID of the first bone named Name (ASCII case ignored); -1 when none.
int16_t BoneIDByName(std::string_view Name, const TSkelBones& Bones);
// Every collider's BoneID from its BoneName.
void ResolveColliderBones(TSkelCollidersList& Lists, const TSkelBones& Bones);
// Every collider's BoneName from its BoneID: the skeleton's bone of that ID, empty for none.
void SetColliderBoneNames(TSkelCollidersList& Lists, const TSkeleton& Skeleton);

// Writes one list's COL1 body; the collider count goes in the chunk header.
void WriteCollidersChunk(TBinaryWriter& Stream, const TSkelColliders& List);
// Reads a COL1 body with Count colliders into List (the name; with Count 0 nothing else).
// Throws EStreamError (EReadError) when the body is cut short or a count or length does not
// fit the bytes left; List is then untouched.
void ReadCollidersChunk(TBinaryReader& Stream, TSkelColliders& List, int32_t Count);

// The CLL1 chunk (a COL1 chunk per list) and its reader; the reader takes the CLL1 body and
// its header's list count. The same failures as ReadCollidersChunk.
void WriteCollidersListChunk(TBinaryWriter& Stream, const TSkelCollidersList& Lists);
TSkelCollidersList ReadCollidersListChunk(TBinaryReader& Body, int32_t Count);
