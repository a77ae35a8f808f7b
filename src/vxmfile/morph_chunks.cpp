/*
 * Writes and reads two chunk bodies: the morph collections (MAN1) with bones, animations, matrices
 * and colliders, and the vertex animations of meshes (MMD1). Links that the records hold as names
 * are stored as indices and turned back into names on reading. MMD1 does not store frame counts
 * per animation; its reader takes them from the collections, so those have to be read first. The
 * number of records is not in a body either: the writers return it and the readers are given it as
 * Count. Both readers fill a local list and hand it over at the end, so a refused or malformed
 * body leaves the caller's list as it was.
 */
#include "vxmfile/morph_chunks.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "morph/morph_records.h"

namespace {

constexpr int32_t kMan1Version = 1;
// Bytes per stored record, used to check counts against the bytes left, so they must change
// together with the fields written and read. Seven 4-byte values make 28, and version 0 has an
// eighth.
constexpr int64_t kColRecordBytes = 28;
constexpr int64_t kOldColRecordBytes = 32;
constexpr int64_t kBoneRecordBytes = 8;
// Name length 4, mode 1, interval 4 and frame count 4 make 13.
constexpr int64_t kAnimRecordBytes = 13;
// Twelve singles, as the fourth column of a matrix is not stored; a collider below has ten.
constexpr int64_t kMatrixRecordBytes = 48;
constexpr int64_t kColliderRecordBytes = 40;
constexpr int64_t kVertexAnimRecordBytes = 20;
constexpr int64_t kPositionBytes = 12;
// Bone tracks and frames of animations without stored data (no frames, no vertices) cost
// memory but no bytes of the file: their count is held to the body's size plus this.
constexpr int64_t kFreeEmptyItems = int64_t{1} << 16;

const char* WrongType(const TMorphReadRules& Rules) {
  return Rules.Strict ? "Wrong type of block MAN1. Update the loader."
                      : "Wrong type of block MAN1. Update the program.";
}

int32_t Length32(size_t n, const char* Tag) {
  // Sizes are stored as signed 32-bit values. 2147483647 still passes; one more would wrap to a
  // negative number, which the reader refuses, so it throws here.
  if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EStreamError(std::string(Tag) + ". A name or a count is too large to store");
  return static_cast<int32_t>(n);
}

// Takes a negative count as 0, just as the writer stores it, so the loops write as many records as
// the stored count says.
size_t Size(int32_t n) {
  return static_cast<size_t>(std::max(n, 0));
}

// The first collection (from index 0) named Name; -1 for an empty name or none.
int32_t IndexOfNamed(const TMorphCols& Cols, const std::string& Name) {
  return Name.empty() ? -1 : IndexOfMorphCol(Cols, Name);
}

// A count or length read from the file: negative values come from no writer.
int32_t NonNegative(TBinaryReader& r, int32_t v, const char* What) {
  if (v < 0)
    throw EReadError(std::string("Negative ") + What + " (" + std::to_string(v) + ")",
                     r.AbsolutePosition());
  return v;
}

// Cuts the next Length characters off Names.
std::string Cut(std::string_view Names, int64_t& At, int32_t Length) {
  // No check is needed here as long as Names was read with the sum of all lengths and the cuts
  // follow the order in which the writer put the names.
  std::string s(Names.substr(static_cast<size_t>(At), static_cast<size_t>(Length)));
  At += Length;
  return s;
}

// Positions straight from the body's bytes (which need not be aligned), so that a frame is
// filled once instead of being zeroed first.
struct TStoredPositions {
  using iterator_category = std::forward_iterator_tag;
  using value_type = TAffineVector;
  using difference_type = std::ptrdiff_t;
  using pointer = const TAffineVector*;
  using reference = TAffineVector;
  // Points at the next 12 stored bytes. The forward category above allows assign to measure the
  // range first and allocate once.
  const uint8_t* At = nullptr;
  TAffineVector operator*() const {
    TAffineVector v;
    std::memcpy(v.data(), At, sizeof(v));
    return v;
  }
  TStoredPositions& operator++() {
    At += kPositionBytes;
    return *this;
  }
  TStoredPositions operator++(int) {
    TStoredPositions old = *this;
    ++*this;
    return old;
  }
  // Compares addresses, so the end is only met when the range is a whole multiple of 12 bytes.
  bool operator==(const TStoredPositions&) const = default;
};

// The fixed part of a collection as stored, kept aside until the names have been read: Parent and
// Proxy are indices of collections and can only be turned into names then.
struct TColRecord {
  int32_t NameLength = 0;
  int32_t ColliderNameLength = 0;
  int32_t BonesCount = 0;
  int32_t AnimCount = 0;
  int32_t Parent = -1;
  int32_t ParentBone = 0;
  int32_t Proxy = -1;
};

}  // namespace

// ---- MAN1 ----

int32_t WriteMorphCollectionsChunk(TBinaryWriter& Stream, const TMorphCols& Cols) {
  const int32_t Count = Length32(Cols.size(), "MAN1");
  // The reader relies on this order: version, collection records, bone records, animation records,
  // all names in one run, matrices, colliders.
  Stream.WriteInt32(kMan1Version);
  for (const TMorphCol& c : Cols) {
    Stream.WriteInt32(Length32(c.Name.size(), "MAN1"));
    Stream.WriteInt32(Length32(c.ColliderName.size(), "MAN1"));
    Stream.WriteInt32(std::max(c.BonesCount, 0));
    Stream.WriteInt32(Length32(c.Anims.size(), "MAN1"));
    // Stored as the index of the first collection with that name, or -1 when there is none.
    Stream.WriteInt32(IndexOfNamed(Cols, c.ParentName));
    Stream.WriteInt32(c.ParentBone);
    Stream.WriteInt32(IndexOfNamed(Cols, c.ProxyName));
  }
  // Exactly BonesCount records per collection, as the reader counts them; a bone list that is
  // shorter (a collection without animations) gets empty names.
  const TMorphBoneNames NoBone;
  const auto BoneAt = [&](const TMorphCol& c, size_t b) -> const TMorphBoneNames& {
    return b < c.BonesNames.size() ? c.BonesNames[b] : NoBone;
  };
  for (const TMorphCol& c : Cols) {
    const size_t Bones = Size(c.BonesCount);
    for (size_t b = 0; b < Bones; ++b) {
      const TMorphBoneNames& Bone = BoneAt(c, b);
      int32_t Parent = -1;
      if (!Bone.ParentName.empty()) {
        // The search stops at both the list's end and the stored bone count, so the index always
        // refers to a stored record. The bone itself is skipped, so one that shares its parent's
        // name does not become its own parent.
        for (size_t k = 0; k < c.BonesNames.size() && k < Bones; ++k) {
          const std::string& Name = c.BonesNames[k].Name;
          if (k != b && !Name.empty() && SameTextAscii(Name, Bone.ParentName)) {
            Parent = static_cast<int32_t>(k);
            break;
          }
        }
      }
      Stream.WriteInt32(Length32(Bone.Name.size(), "MAN1"));
      Stream.WriteInt32(Parent);
    }
  }
  for (const TMorphCol& c : Cols)
    for (const TMorphAnim& a : c.Anims) {
      Stream.WriteInt32(Length32(a.Name.size(), "MAN1"));
      Stream.WriteByte(a.Mode);
      Stream.WriteInt32(a.Interval);
      Stream.WriteInt32(std::max(a.FramesCount, 0));
    }
  // The names follow each other without separators, and only the lengths written above tell them
  // apart: "arm" with collider "box" is stored as "armbox". The reader cuts in this same order.
  for (const TMorphCol& c : Cols) {
    Stream.WriteChars(c.Name);
    Stream.WriteChars(c.ColliderName);
    for (size_t b = 0; b < Size(c.BonesCount); ++b) Stream.WriteChars(BoneAt(c, b).Name);
    for (const TMorphAnim& a : c.Anims) Stream.WriteChars(a.Name);
  }
  // Matrices run by collection, bone, animation and frame, and colliders by collection, animation
  // and frame. Two bones with animations of 3 and 5 frames give 2 * 8 = 16 matrices (768 bytes)
  // and 8 colliders (320 bytes).
  for (const TMorphCol& c : Cols)
    for (size_t b = 0; b < Size(c.BonesCount); ++b)
      for (const TMorphAnim& a : c.Anims)
        for (size_t f = 0; f < Size(a.FramesCount); ++f) {
          // A track or frame missing from the record is written as the identity, because the
          // reader expects bones times frames matrices whatever the lists hold.
          const TMatrix& m =
              b < a.Bones.size() && f < a.Bones[b].size() ? a.Bones[b][f] : IdentityHmgMatrix;
          for (size_t row = 0; row < 3; ++row)
            for (size_t col = 0; col < 3; ++col) Stream.WriteSingle(m[row][col]);
          for (size_t col = 0; col < 3; ++col) Stream.WriteSingle(m[3][col]);
        }
  const TMorphColl NoCollider;
  for (const TMorphCol& c : Cols)
    for (const TMorphAnim& a : c.Anims)
      for (size_t f = 0; f < Size(a.FramesCount); ++f) {
        // Frames beyond the collider list get a default collider, again to keep to the frame
        // count.
        const TMorphColl& k = f < a.Colliders.size() ? a.Colliders[f] : NoCollider;
        for (const float v : k.BoxMin) Stream.WriteSingle(v);
        for (const float v : k.BoxMax) Stream.WriteSingle(v);
        for (const float v : k.Position) Stream.WriteSingle(v);
        Stream.WriteSingle(k.Radius);
      }
  return Count;
}

// Works in stages: the fixed records give counts and lengths, the name run then allows the links
// to be resolved, and matrices and colliders come last. An unknown version returns false with a
// message, while malformed data throws.
bool ReadMorphCollectionsChunk(TBinaryReader& Stream, TMorphCols& Cols, int32_t Count,
                               TChunkMessages* Messages, const TMorphReadRules& Rules) {
  // Taken before the first read, so that the limit reflects the whole body.
  const int64_t EmptyLimit = Stream.Remaining() + kFreeEmptyItems;
  const int32_t Version = Stream.ReadInt32();
  if (Version != 0 && Version != 1) {
    AddChunkMessage(Messages, "MAN1", WrongType(Rules));
    return false;
  }
  // Count comes from the caller, so it is held against the bytes left before a list is sized by
  // it.
  Stream.CheckCount(Count, Version == 0 ? kOldColRecordBytes : kColRecordBytes);
  std::vector<TColRecord> Recs(static_cast<size_t>(Count));
  int64_t BoneTotal = 0, AnimTotal = 0;
  for (TColRecord& r : Recs) {
    r.NameLength = NonNegative(Stream, Stream.ReadInt32(), "name length");
    r.ColliderNameLength = NonNegative(Stream, Stream.ReadInt32(), "collider name length");
    r.BonesCount = NonNegative(Stream, Stream.ReadInt32(), "bone count");
    r.AnimCount = NonNegative(Stream, Stream.ReadInt32(), "animation count");
    // Version 0 has one more value here; it is read only to keep the position right.
    if (Version == 0) Stream.ReadInt32();
    r.Parent = Stream.ReadInt32();
    r.ParentBone = Stream.ReadInt32();
    r.Proxy = Stream.ReadInt32();
    // The totals are 64-bit because a few large 32-bit counts could overflow a 32-bit sum.
    BoneTotal += r.BonesCount;
    AnimTotal += r.AnimCount;
  }

  // Bone name lengths and stored parent indices, collection by collection.
  std::vector<int32_t> BoneLengths, BoneParents;
  // Version 0 stores all lengths and then all parents, version 1 stores them in pairs. Two bones
  // are L0 L1 P0 P1 in the old form and L0 P0 L1 P1 in the new one.
  if (Version == 0) {
    BoneLengths = Stream.ReadArray<int32_t>(BoneTotal);
    BoneParents = Stream.ReadArray<int32_t>(BoneTotal);
  } else {
    Stream.CheckCount(BoneTotal, kBoneRecordBytes);
    BoneLengths.resize(static_cast<size_t>(BoneTotal));
    BoneParents.resize(static_cast<size_t>(BoneTotal));
    for (int64_t i = 0; i < BoneTotal; ++i) {
      BoneLengths[static_cast<size_t>(i)] = Stream.ReadInt32();
      BoneParents[static_cast<size_t>(i)] = Stream.ReadInt32();
    }
  }
  for (const int32_t n : BoneLengths) NonNegative(Stream, n, "bone name length");

  // Checked before the animation lists and the reserve below are sized by these counts.
  Stream.CheckCount(AnimTotal, kAnimRecordBytes);
  TMorphCols Read(static_cast<size_t>(Count));
  std::vector<int32_t> AnimNameLengths;
  AnimNameLengths.reserve(static_cast<size_t>(AnimTotal));
  int64_t NamesLength = 0;
  for (size_t i = 0; i < Recs.size(); ++i) {
    TMorphCol& c = Read[i];
    c.BonesCount = Recs[i].BonesCount;
    c.ParentBone = Recs[i].ParentBone;
    c.Anims.resize(static_cast<size_t>(Recs[i].AnimCount));
    for (TMorphAnim& a : c.Anims) {
      AnimNameLengths.push_back(NonNegative(Stream, Stream.ReadInt32(), "animation name length"));
      a.Mode = Stream.ReadByte();
      a.Interval = Stream.ReadInt32();
      a.FramesCount = NonNegative(Stream, Stream.ReadInt32(), "frame count");
      NamesLength += AnimNameLengths.back();
    }
    NamesLength += int64_t{Recs[i].NameLength} + Recs[i].ColliderNameLength;
  }
  for (const int32_t n : BoneLengths) NamesLength += n;

  Stream.CheckCount(NamesLength, 1);
  const std::string Names = Stream.ReadChars(NamesLength);
  int64_t At = 0;
  // Both counters run on across collections because the length lists are flat: after a first
  // collection with 3 bones, the second one's first bone uses entry 3.
  size_t Bone = 0, Anim = 0;
  for (size_t i = 0; i < Recs.size(); ++i) {
    TMorphCol& c = Read[i];
    c.Name = Cut(Names, At, Recs[i].NameLength);
    c.ColliderName = Cut(Names, At, Recs[i].ColliderNameLength);
    c.BonesNames.resize(static_cast<size_t>(c.BonesCount));
    for (TMorphBoneNames& b : c.BonesNames) b.Name = Cut(Names, At, BoneLengths[Bone++]);
    for (TMorphAnim& a : c.Anims) a.Name = Cut(Names, At, AnimNameLengths[Anim++]);
  }
  // Needs a second walk, as a parent may stand after its child in the list and must have its name
  // by then.
  Bone = 0;
  for (TMorphCol& c : Read)
    for (TMorphBoneNames& b : c.BonesNames) {
      const int32_t p = BoneParents[Bone++];
      // The index counts within the same collection; one outside it, such as -1, leaves the parent
      // name empty.
      if (p >= 0 && p < c.BonesCount) b.ParentName = c.BonesNames[static_cast<size_t>(p)].Name;
    }
  for (size_t i = 0; i < Read.size(); ++i)
    for (size_t j = 0; j < Read.size(); ++j) {
      // An index that matches no collection leaves the name empty.
      if (static_cast<int64_t>(j) == Recs[i].Parent) Read[i].ParentName = Read[j].Name;
      // A collection already marked as a proxy is not accepted as a target. If 1 stands for 0 and
      // 2 names 1, then 1 is marked first and 2 gets no proxy.
      if (static_cast<int64_t>(j) == Recs[i].Proxy && !Read[j].IsProxy) {
        Read[i].ProxyName = Read[j].Name;
        Read[i].IsProxy = true;
      }
    }

  // Matrices: bones times frames of each collection, counted against the bytes left before
  // anything is sized by them.
  const int64_t MatrixLimit = Stream.Remaining() / kMatrixRecordBytes;
  int64_t Matrices = 0, Colliders = 0, Tracks = 0;
  for (const TMorphCol& c : Read) {
    // Tracks without frames have no matrix bytes to be checked against. 1000 bones and 1000 such
    // animations take about 21 KB of records but would make a million tracks, which this limit
    // refuses.
    Tracks += int64_t{c.BonesCount} * static_cast<int64_t>(c.Anims.size());
    if (Tracks > EmptyLimit)
      throw EReadError("Too many bone tracks (" + std::to_string(Tracks) + ") for the chunk's size",
                       Stream.AbsolutePosition());
    int64_t Frames = 0;
    for (const TMorphAnim& a : c.Anims) Frames += a.FramesCount;
    Colliders += Frames;
    // Dividing the room left avoids a product that could overflow. With room for 100 matrices, 40
    // already counted and 4 bones, up to 15 frames pass. Otherwise CheckCount gets a count that
    // cannot fit, so that it throws its usual error.
    if (c.BonesCount > 0 && Frames > (MatrixLimit - Matrices) / c.BonesCount)
      Stream.CheckCount(std::numeric_limits<int64_t>::max(), kMatrixRecordBytes);
    Matrices += Frames * c.BonesCount;
  }
  // Has to pass before the subspan below, whose offset must lie within the remaining bytes.
  Stream.CheckCount(Matrices, kMatrixRecordBytes);
  // The colliders follow the matrices: both must fit before anything is sized by them.
  TBinaryReader(Stream.Rest().subspan(static_cast<size_t>(Matrices * kMatrixRecordBytes)))
      .CheckCount(Colliders, kColliderRecordBytes);
  // Tracks are sized for all animations first, because the file runs bone by bone across the
  // animations while memory holds the bones inside each animation.
  for (TMorphCol& c : Read) {
    for (TMorphAnim& a : c.Anims) {
      a.Bones.resize(static_cast<size_t>(c.BonesCount));
      for (TMorphBone& Track : a.Bones)
        Track.assign(static_cast<size_t>(a.FramesCount), IdentityHmgMatrix);
    }
    for (size_t b = 0; b < static_cast<size_t>(c.BonesCount); ++b)
      for (TMorphAnim& a : c.Anims)
        for (TMatrix& m : a.Bones[b]) {
          for (size_t row = 0; row < 3; ++row) {
            for (size_t col = 0; col < 3; ++col) m[row][col] = Stream.ReadSingle();
            // The fourth column is not in the file and is put back here and below as 0, 0, 0, 1.
            m[row][3] = 0;
          }
          for (size_t col = 0; col < 3; ++col) m[3][col] = Stream.ReadSingle();
          m[3][3] = 1;
        }
  }
  Stream.CheckCount(Colliders, kColliderRecordBytes);
  for (TMorphCol& c : Read)
    for (TMorphAnim& a : c.Anims) {
      a.Colliders.resize(static_cast<size_t>(a.FramesCount));
      for (TMorphColl& k : a.Colliders) {
        for (float& v : k.BoxMin) v = Stream.ReadSingle();
        for (float& v : k.BoxMax) v = Stream.ReadSingle();
        for (float& v : k.Position) v = Stream.ReadSingle();
        k.Radius = Stream.ReadSingle();
      }
    }

  // A parent cycle read from a file would never end a walk up the bones.
  for (size_t i = 0; i < Read.size(); ++i) {
    BreakMorphBoneCycles(Read[i]);
    ResolveMorphBoneParents(Read, static_cast<int32_t>(i));
  }
  Cols = std::move(Read);
  return true;
}

// ---- MMD1 ----

int32_t WriteVertexAnimsChunk(TBinaryWriter& Stream, const TGLBaseMesh& Model,
                              const TMAinmNs& Anims) {
  struct TRec {
    const TMAnimN* Entry;
    const TMeshObject* Mesh;
  };
  std::vector<TRec> Recs;
  for (const TMAnimN& e : Anims) {
    // Entries without animations are left out, so the returned number can be smaller than the size
    // of Anims.
    if (e.Anims.empty()) continue;
    // Count is used as the index of the entry's mesh in the model, not as a quantity.
    if (e.Count < 0 || e.Count >= Model.MeshObjects.Count())
      throw EStreamError("MMD1. The vertex animations of mesh " + std::to_string(e.Count) +
                         " have no mesh");
    Recs.push_back({&e, Model.MeshObjects[e.Count]});
  }
  // All frames are checked and counted before the first byte is written, so a throw leaves the
  // stream untouched.
  int64_t Positions = 0;
  for (const TRec& r : Recs) {
    const size_t Vertices = static_cast<size_t>(r.Mesh->Vertices.Count());
    for (const TMAnim& a : r.Entry->Anims)
      for (const TMFrame& f : a) {
        // A record stores one vertex count for all of its frames, so a frame of another size could
        // not be read back.
        if (f.size() != Vertices)
          throw EStreamError("MMD1. A frame of mesh " + r.Mesh->Name + " holds " +
                             std::to_string(f.size()) + " positions for " +
                             std::to_string(Vertices) + " vertices");
        Positions += static_cast<int64_t>(f.size());
      }
  }
  const int32_t PositionCount = Length32(static_cast<size_t>(Positions), "MMD1");

  Stream.WriteInt32(0);
  for (const TRec& r : Recs) {
    size_t Frames = 0;
    for (const TMAnim& a : r.Entry->Anims) Frames += a.size();
    Stream.WriteInt32(Length32(Frames, "MMD1"));
    Stream.WriteInt32(r.Mesh->Vertices.Count());
    Stream.WriteInt32(r.Entry->Count);
    Stream.WriteInt32(Length32(r.Mesh->Name.size(), "MMD1"));
    Stream.WriteInt32(Length32(r.Entry->Name.size(), "MMD1"));
  }
  for (const TRec& r : Recs) {
    Stream.WriteChars(r.Mesh->Name);
    Stream.WriteChars(r.Entry->Name);
  }
  Stream.WriteInt32(PositionCount);
  Stream.Reserve(Stream.Size() + Positions * kPositionBytes);
  for (const TRec& r : Recs)
    for (const TMAnim& a : r.Entry->Anims)
      for (const TMFrame& f : a) Stream.WriteArray(f);
  return static_cast<int32_t>(Recs.size());
}

// Needs the collections in Cols and, unless Rules.Strict is set, the chunk's meshes already in
// Model from FirstMesh on. Data that does not match them gives a message and false; malformed data
// throws.
bool ReadVertexAnimsChunk(TBinaryReader& Stream, const TGLBaseMesh& Model, int32_t FirstMesh,
                          TMAinmNs& Anims, const TMorphCols& Cols, int32_t Count,
                          TChunkMessages* Messages, const TMorphReadRules& Rules) {
  const int64_t EmptyLimit = Stream.Remaining() + kFreeEmptyItems;
  if (Stream.ReadInt32() != 0) {
    AddChunkMessage(Messages, "MMD1", WrongType(Rules));
    return false;
  }
  struct TRec {
    int32_t VertexCount, MeshIndex, MeshNameLength, ColNameLength;
  };
  Stream.CheckCount(Count, kVertexAnimRecordBytes);
  std::vector<TRec> Recs(static_cast<size_t>(Count));
  int64_t NamesLength = 0;
  for (TRec& r : Recs) {
    Stream.ReadInt32();  // the total frame count follows from the collection
    r.VertexCount = Stream.ReadInt32();
    // The other form needs no check here: it accepts a record only when this count equals that of
    // the mesh, which rules out negative values.
    if (Rules.Strict) NonNegative(Stream, r.VertexCount, "vertex count");
    r.MeshIndex = Stream.ReadInt32();
    r.MeshNameLength = NonNegative(Stream, Stream.ReadInt32(), "mesh name length");
    r.ColNameLength = NonNegative(Stream, Stream.ReadInt32(), "collection name length");
    NamesLength += int64_t{r.MeshNameLength} + r.ColNameLength;
  }
  Stream.CheckCount(NamesLength, 1);
  const std::string Names = Stream.ReadChars(NamesLength);
  const int32_t PositionCount = Stream.ReadInt32();
  Stream.CheckCount(PositionCount, kPositionBytes);
  // Only a view of the stored bytes; the frames are filled straight from it below.
  const std::span<const uint8_t> Positions =
      Stream.ReadSpan(int64_t{PositionCount} * kPositionBytes);

  TMAinmNs Read(Recs.size());
  int64_t At = 0, Used = 0, EmptyFrames = 0;
  for (size_t i = 0; i < Recs.size(); ++i) {
    const TRec& r = Recs[i];
    const std::string MeshName = Cut(Names, At, r.MeshNameLength);
    const std::string ColName = Cut(Names, At, r.ColNameLength);
    const int32_t co = IndexOfMorphCol(Cols, ColName);
    // The mesh is the one at the stored index; its name and vertex count only confirm it, as
    // two meshes may share a name.
    int32_t ms = -1;
    // Stored indices count from the chunk's first mesh: with FirstMesh 4, index 2 means object 6.
    // The sum is 64-bit so that a large stored index cannot overflow it.
    const int64_t Object = int64_t{FirstMesh} + r.MeshIndex;
    // The strict form only requires the collection to be found and takes the mesh index as stored,
    // without looking at Model.
    if (Rules.Strict) {
      if (co < 0) {
        AddChunkMessage(Messages, "MMD1",
                        "Wrong data in block MAN1. coInd1: " + std::to_string(co));
        return false;
      }
      ms = r.MeshIndex;
    } else if (r.MeshIndex >= 0 && Object < Model.MeshObjects.Count()) {
      const TMeshObject& m = *Model.MeshObjects[static_cast<int32_t>(Object)];
      if (SameTextAscii(m.Name, MeshName) && m.Vertices.Count() == r.VertexCount) ms = r.MeshIndex;
    }
    if (!Rules.Strict && (co < 0 || ms < 0)) {
      AddChunkMessage(Messages, "MMD1",
                      "Wrong data in block MAN1. coInd1: " + std::to_string(co) +
                          " msInd1: " + std::to_string(ms));
      return false;
    }
    const TMorphCol& c = Cols[static_cast<size_t>(co)];
    TMAnimN& e = Read[i];
    e.Name = c.Name;
    // Keeps the index as stored, without FirstMesh added.
    e.Count = r.MeshIndex;
    const auto Vertices = static_cast<size_t>(r.VertexCount);
    e.Anims.resize(c.Anims.size());
    for (size_t a = 0; a < c.Anims.size(); ++a) {
      // Positions this animation takes, as a 64-bit product. 10 frames of 500 vertices need 5000;
      // with 12000 stored and 8000 used only 4000 are left, and the chunk is refused.
      const int64_t Need = int64_t{c.Anims[a].FramesCount} * r.VertexCount;
      // Without vertices Need is 0 for whatever frame count, so such frames are limited on their
      // own, summed over all records of the chunk.
      if (r.VertexCount == 0 && (EmptyFrames += c.Anims[a].FramesCount) > EmptyLimit)
        throw EReadError("Too many frames of meshes without vertices for the chunk's size",
                         Stream.AbsolutePosition());
      if (Need > PositionCount - Used) {
        AddChunkMessage(Messages, "MMD1",
                        "Wrong vertex number in block MAN1. Count: " + std::to_string(Used));
        return false;
      }
      e.Anims[a].resize(static_cast<size_t>(c.Anims[a].FramesCount));
      for (TMFrame& f : e.Anims[a]) {
        // Used counts positions, not bytes, and runs on over frames, animations and records, so
        // each frame starts where the one before ended.
        const uint8_t* From = Positions.data() + Used * kPositionBytes;
        f.assign(TStoredPositions{From}, TStoredPositions{From + Vertices * kPositionBytes});
        Used += r.VertexCount;
      }
    }
  }
  // Positions left over after the last frame are ignored and do not count as an error.
  Anims = std::move(Read);
  return true;
}
