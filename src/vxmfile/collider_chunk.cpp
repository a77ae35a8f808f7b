/*
 * Turns collider lists into nested chunks and back, and keeps each collider's bone ID and bone
 * name in step. The list writer wraps one COL1 body per list inside a CLL1 chunk, and the list
 * reader walks the same nesting. Since only the ID is stored, IDs must be resolved from names
 * before writing, and names set from the skeleton after reading. Reader and writer must keep
 * identical field order and widths, because nothing in a record marks its fields.
 */
#include "vxmfile/collider_chunk.h"

#include <limits>

#include "engine/ascii_text.h"
#include "engine/skeleton.h"
#include "vxmfile/chunk_io.h"

namespace {

// Narrows a size to the file's signed 32-bit field, throwing instead of wrapping to a negative
// number. It serves list and collider counts as well as name lengths.
int32_t LengthOf(size_t n) {
  if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EStreamError("COL1. A name is too long");
  return static_cast<int32_t>(n);
}

// Six singles, 24 bytes; ReadAxis must take them in this order.
void WriteAxis(TBinaryWriter& w, const TColliderAxis& a) {
  for (const float f : a.Dir) w.WriteSingle(f);
  w.WriteSingle(a.Extra);
  w.WriteSingle(a.MinAngle);
  w.WriteSingle(a.MaxAngle);
}

TColliderAxis ReadAxis(TBinaryReader& r) {
  TColliderAxis a;
  for (float& f : a.Dir) f = r.ReadSingle();
  a.Extra = r.ReadSingle();
  a.MinAngle = r.ReadSingle();
  a.MaxAngle = r.ReadSingle();
  return a;
}

int32_t CheckedLength(TBinaryReader& r, int32_t Length, const char* What) {
  if (Length < 0) {
    throw EReadError(
        std::string("COL1. Negative length of ") + What + " (" + std::to_string(Length) + ")",
        r.AbsolutePosition());
  }
  r.CheckCount(Length, 1);
  return Length;
}

}  // namespace

int16_t BoneIDByName(std::string_view Name, const TSkelBones& Bones) {
  for (const TSkelBone& Bone : Bones)
    if (SameTextAscii(Bone.Name, Name)) return Bone.ID;
  return -1;
}

void ResolveColliderBones(TSkelCollidersList& Lists, const TSkelBones& Bones) {
  for (TSkelColliders& List : Lists)
    for (TSkelCollider& c : List.Colliders) c.BoneID = BoneIDByName(c.BoneName, Bones);
}

void SetColliderBoneNames(TSkelCollidersList& Lists, const TSkeleton& Skeleton) {
  for (TSkelColliders& List : Lists)
    for (TSkelCollider& c : List.Colliders) {
      // A negative ID means no bone and skips the lookup. An ID the skeleton lacks also gives an
      // empty name, so a later ResolveColliderBones turns it into -1 unless some bone has an empty
      // name.
      const TSkeletonBone* Bone = c.BoneID < 0 ? nullptr : Skeleton.BoneByID(c.BoneID);
      c.BoneName = Bone ? Bone->Name : std::string();
    }
}

void WriteCollidersChunk(TBinaryWriter& Stream, const TSkelColliders& List) {
  Stream.WriteInt32(LengthOf(List.Name.size()));
  Stream.WriteChars(List.Name);
  if (List.Colliders.empty()) return;
  // All lengths come first, then all names run together without separators, then the records; the
  // reader cuts the names apart by these lengths.
  for (const TSkelCollider& c : List.Colliders) Stream.WriteInt32(LengthOf(c.Name.size()));
  for (const TSkelCollider& c : List.Colliders) Stream.WriteChars(c.Name);
  for (const TSkelCollider& c : List.Colliders) {
    // One record is 2 + 1 + 64 + 4 + 4 + 1 + 2 * 24 = 124 bytes, which must stay equal to
    // ColliderRecordSize.
    Stream.WriteInt16(c.BoneID);
    Stream.WriteByte(c.ColliderType);
    // The scale rides in the matrix's unused fourth column.
    TMatrix m = c.Matrix;
    for (size_t row = 0; row < 3; ++row) m[row][3] = c.Scale[row];
    for (const TVector& Row : m)
      for (const float f : Row) Stream.WriteSingle(f);
    Stream.WriteInt32(c.Tag);
    Stream.WriteSingle(c.TagFloat);
    Stream.WriteByte(c.Visible ? 1 : 0);
    WriteAxis(Stream, c.Axis1);
    WriteAxis(Stream, c.Axis2);
  }
}

void ReadCollidersChunk(TBinaryReader& Stream, TSkelColliders& List, int32_t Count) {
  if (Count < 0) {
    throw EReadError("COL1. Negative number of colliders (" + std::to_string(Count) + ")",
                     Stream.AbsolutePosition());
  }
  // The name's length counts as none when negative, as older writers may have left it.
  const int32_t NameLength = Stream.ReadInt32();
  const std::string Name =
      NameLength > 0 ? Stream.ReadChars(CheckedLength(Stream, NameLength, "the list name"))
                     : std::string();
  if (Count == 0) {
    // The colliders already in List stay as they were; only the name is replaced.
    List.Name = Name;
    return;
  }
  // Each collider needs its length and its record at least.
  Stream.CheckCount(Count, 4 + ColliderRecordSize);
  std::vector<int32_t> Lengths(static_cast<size_t>(Count));
  // Summed in 64 bits, since several valid 32-bit lengths together can exceed the 32-bit range.
  int64_t Total = 0;
  for (int32_t& Length : Lengths) {
    Length = Stream.ReadInt32();
    // Called here just to throw for the negative length; whether the names fit is checked once, on
    // their sum.
    if (Length < 0) CheckedLength(Stream, Length, "a collider name");
    Total += Length;
  }
  Stream.CheckCount(Total, 1);
  const std::string Names = Stream.ReadChars(Total);
  // The names have used up bytes since the first check, so the records are checked again before
  // their memory is allocated.
  Stream.CheckCount(Count, ColliderRecordSize);
  std::vector<TSkelCollider> Colliders(static_cast<size_t>(Count));
  size_t At = 0;
  for (size_t i = 0; i < Colliders.size(); ++i) {
    TSkelCollider& c = Colliders[i];
    // With lengths 3 and 5, the names are cut at offsets 0 and 3.
    c.Name = Names.substr(At, static_cast<size_t>(Lengths[i]));
    At += static_cast<size_t>(Lengths[i]);
    c.BoneID = Stream.ReadInt16();
    c.ColliderType = Stream.ReadByte();
    for (TVector& Row : c.Matrix)
      for (float& f : Row) f = Stream.ReadSingle();
    for (size_t row = 0; row < 3; ++row) {
      c.Scale[row] = c.Matrix[row][3];
      // Clears the borrowed column once the scale is out, so the matrix in memory doesn't carry
      // it.
      c.Matrix[row][3] = 0;
    }
    c.Tag = Stream.ReadInt32();
    c.TagFloat = Stream.ReadSingle();
    c.Visible = Stream.ReadByte() != 0;
    c.Axis1 = ReadAxis(Stream);
    c.Axis2 = ReadAxis(Stream);
  }
  // Everything was read into locals, so a throw further up leaves List unchanged.
  List.Name = Name;
  List.Colliders = std::move(Colliders);
}

void WriteCollidersListChunk(TBinaryWriter& Stream, const TSkelCollidersList& Lists) {
  const int64_t Start = BeginChunk(Stream, "CLL1", LengthOf(Lists.size()));
  for (const TSkelColliders& List : Lists) {
    const int64_t Sub = BeginChunk(Stream, "COL1", LengthOf(List.Colliders.size()));
    WriteCollidersChunk(Stream, List);
    EndChunk(Stream, Sub);
  }
  EndChunk(Stream, Start);
}

TSkelCollidersList ReadCollidersListChunk(TBinaryReader& Body, int32_t Count) {
  if (Count < 0) {
    throw EReadError("CLL1. Negative number of collider lists (" + std::to_string(Count) + ")",
                     Body.AbsolutePosition());
  }
  // Each list takes at least a chunk header, which bounds Count before the vector is allocated.
  Body.CheckCount(Count, ChunkHeaderSize);
  TSkelCollidersList Lists(static_cast<size_t>(Count));
  for (TSkelColliders& List : Lists) {
    TChunk Sub = NextChunk(Body);
    if (!Sub.Header.HasTag("COL1"))
      throw EReadError("CLL1. A collider list is not a COL1 chunk", Sub.Body.AbsolutePosition());
    ReadCollidersChunk(Sub.Body, List, Sub.Header.Count);
  }
  return Lists;
}
