/*
 * Checks the MAN1 and MMD1 chunk bodies in both directions: the bytes the writers emit, and what
 * the readers make of good, older, cut and altered bodies. The MAN1 tests turn collections into
 * bytes with ManBody or write them by hand, then pass them to ReadMan. The MMD1 tests do the same
 * with TMmd and ReadMmd, whose reader also needs built meshes and the collections the body refers
 * to. Both read helpers start from a sentinel entry, so a failed read that touches its output list
 * shows up.
 */
#include "vxmfile/morph_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base_mesh.h"
#include "morph/morph_records.h"
#include "morph_expect.h"
#include "vxm_fixtures.h"

namespace {

using vxmfixtures::GridMesh;
using vxmfixtures::MorphTestMatrix;

// The body does not hold the number of collections. The writer returns it, and a reader must be
// given the same number beside the bytes.
std::vector<uint8_t> ManBody(const TMorphCols& cols, int32_t* count = nullptr) {
  TBinaryWriter w;
  const int32_t n = WriteMorphCollectionsChunk(w, cols);
  if (count) *count = n;
  return w.Take();
}

// Reads a MAN1 body into a list that holds a sentinel, which stays unless the read succeeds.
struct TManRead {
  // Ok and Threw tell two kinds of refusal apart: an unknown version returns false with a message,
  // while a size the body cannot bear throws and leaves Ok false.
  bool Ok = false;
  bool Threw = false;
  TMorphCols Cols = {NewMorphCol("Sentinel")};
  TChunkMessages Messages;
};
TManRead ReadMan(const std::vector<uint8_t>& body, int32_t count) {
  TManRead r;
  TBinaryReader in(body);
  try {
    r.Ok = ReadMorphCollectionsChunk(in, r.Cols, count, &r.Messages);
  } catch (const EStreamError&) {
    r.Threw = true;
  }
  return r;
}

// One collection "Legs", collider "LegsBoxes", bones "Hip01" and "Knee1" (on Hip01), animation
// "Walk" of 3 frames.
TMorphCol GoldenCol() {
  TMorphCol c = NewMorphCol("Legs");
  c.ColliderName = "LegsBoxes";
  c.BonesCount = 2;
  // Set without a ParentName on purpose: the record then holds parent index -1 next to bone 4, so
  // neither field depends on the other.
  c.ParentBone = 4;
  c.BonesNames = {{"Hip01", "", -1}, {"Knee1", "Hip01", 0}};
  TMorphAnim a = NewMorphAnim("Walk");
  a.FramesCount = 3;
  a.Mode = maBounceBackward;
  a.Interval = 250;
  for (int b = 0; b < 2; ++b) {
    a.Bones.emplace_back();
    // Each matrix has its own seed, 10 * b + f: bone 1 in frame 2 uses 12, and a swap of bones and
    // frames would meet another seed.
    for (int f = 0; f < 3; ++f) a.Bones.back().push_back(MorphTestMatrix(float(10 * b + f)));
  }
  for (int f = 0; f < 3; ++f) a.Colliders.push_back({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, float(f)});
  c.Anims = {a};
  return c;
}

// Writes 12 floats, 48 bytes: the first three columns of rows 0 to 2, then those of row 3. The
// fourth column is left out, so the reader has to supply it.
void PutMatrix(TBinaryWriter& w, const TMatrix& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) w.WriteSingle(m[r][c]);
  for (int c = 0; c < 3; ++c) w.WriteSingle(m[3][c]);
}

TEST(Man1Chunk, GoldenBytesOfOneCollection) {
  const TMorphCol col = GoldenCol();
  TBinaryWriter w;
  w.WriteInt32(1);
  // The 28-byte collection record: name lengths 4 and 9, 2 bones, 1 animation, parent index -1 for
  // none, ParentBone 4, proxy index -1 for none.
  for (int32_t v : {4, 9, 2, 1, -1, 4, -1}) w.WriteInt32(v);
  // Bone records pair a name length with a parent index: Hip01 has no parent, Knee1 sits on bone
  // 0.
  for (int32_t v : {5, -1, 5, 0}) w.WriteInt32(v);
  w.WriteInt32(4);
  w.WriteByte(maBounceBackward);
  w.WriteInt32(250);
  w.WriteInt32(3);
  // Names are joined without separators, so the lengths written above are the one way to split
  // them again.
  w.WriteChars("LegsLegsBoxesHip01Knee1Walk");
  for (int b = 0; b < 2; ++b)
    for (int f = 0; f < 3; ++f) PutMatrix(w, col.Anims[0].Bones[size_t(b)][size_t(f)]);
  for (const TMorphColl& k : col.Anims[0].Colliders) {
    for (float v : {1, 2, 3, 4, 5, 6, 7, 8, 9}) w.WriteSingle(v);
    w.WriteSingle(k.Radius);
  }
  int32_t count = 0;
  const std::vector<uint8_t> body = ManBody({col}, &count);
  // Version 4, collection 28, bones 2 * 8, animation 13, names 27, matrices 6 * 48 and colliders 3
  // * 40 add up to 496.
  EXPECT_EQ(body.size(), 496u);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(body, w.Data());

  const TManRead back = ReadMan(body, 1);
  ASSERT_TRUE(back.Ok);
  ExpectSameMorphCols(back.Cols, {col});
  EXPECT_EQ(back.Cols[0].SelAnim, 0);
}

TEST(Man1Chunk, VersionZeroReadsAsVersionOne) {
  const std::vector<uint8_t> v1 = ManBody({GoldenCol()});
  TBinaryWriter w;
  w.WriteInt32(0);
  // Version 0 has one more integer before the parent index. The value 12345 must be skipped; read
  // as the parent, it would shift the fields after it.
  for (int32_t v : {4, 9, 2, 1, 12345, -1, 4, -1}) w.WriteInt32(v);
  for (int32_t v : {5, 5, -1, 0}) w.WriteInt32(v);  // the lengths, then the parents
  // Both layouts agree after the bone records, so the bytes of version 1 are reused from 48 on.
  // The version 0 head is 4 bytes longer, which does not matter to this offset into v1.
  const size_t tail = 4 + 28 + 16;
  w.WriteBuffer(v1.data() + tail, int64_t(v1.size() - tail));
  const TManRead a = ReadMan(v1, 1), b = ReadMan(w.Data(), 1);
  ASSERT_TRUE(a.Ok && b.Ok);
  ExpectSameMorphCols(b.Cols, a.Cols);
}

TEST(Man1Chunk, ReferencesAndMatricesReadBack) {
  TMorphCol legs = GoldenCol();
  // Four bones, the fourth on the third.
  legs.BonesCount = 4;
  // D names its parent as "c" and starts with index 0, yet the body must hold 2 and the name must
  // read back as "C": parents are matched without case and stored as indices.
  legs.BonesNames = {{"A", "", 0}, {"B", "", 0}, {"C", "", 0}, {"D", "c", 0}};
  TMorphCols cols = {legs};
  CheckMorphColBones(cols);
  // Values in the fourth column are not stored.
  cols[0].Anims[0].Bones[0][0][0][3] = 7;
  cols[0].Anims[0].Bones[0][0][3][3] = 5;
  TMorphCol proxy = NewMorphCol("Shadow");
  proxy.IsProxy = true;
  // The file stores the index of the target, so "LEGS" here and "legs" below both read back in the
  // spelling of the collection itself, "Legs".
  proxy.ProxyName = "LEGS";
  TMorphCol child = NewMorphCol("Arm");
  child.ParentName = "legs";
  child.ParentBone = 3;
  cols.push_back(proxy);
  cols.push_back(child);
  const std::vector<uint8_t> body = ManBody(cols);
  const auto at = [&](size_t offset) { return vxmfixtures::ValueAt<int32_t>(body, offset); };
  // Collection records start at 4 and take 28 bytes each, with the parent index at 16 and the
  // proxy index at 24. Bone records start at 4 + 84 and take 8 bytes, so D's parent index lies 3 *
  // 8 + 4 = 28 further on.
  EXPECT_EQ(at(4 + 28 + 24), 0);  // Shadow's proxy index
  EXPECT_EQ(at(4 + 56 + 16), 0);  // Arm's parent index
  EXPECT_EQ(at(4 + 84 + 28), 2);  // bone D's parent index
  const TManRead back = ReadMan(body, 3);
  ASSERT_TRUE(back.Ok);
  EXPECT_TRUE(back.Cols[1].IsProxy);
  EXPECT_EQ(back.Cols[1].ProxyName, "Legs");
  EXPECT_FALSE(back.Cols[2].IsProxy);
  EXPECT_EQ(back.Cols[2].ParentName, "Legs");
  EXPECT_EQ(back.Cols[2].ParentBone, 3);
  EXPECT_EQ(back.Cols[0].BonesNames[3].ParentName, "C");
  // The reader fills the fourth column with 0, 0, 0, 1, so the 7 and the 5 set above must be gone.
  for (const TMorphBone& track : back.Cols[0].Anims[0].Bones)
    for (const TMatrix& m : track)
      EXPECT_EQ((TVector{m[0][3], m[1][3], m[2][3], m[3][3]}), (TVector{0, 0, 0, 1}));
}

// A collection without animations keeps fewer bone names than BonesCount; the collection after
// it must still read as written.
TEST(Man1Chunk, BoneRecordsFollowTheBoneCount) {
  TMorphCol bare = NewMorphCol("Bare");
  // Three bones but one name: the writer has to emit three 8-byte records, two of them with empty
  // names. With a single record the reader would take the next 16 bytes for bones and lose its
  // place.
  bare.BonesCount = 3;
  bare.BonesNames = {{"Only", "", 0}};
  const TMorphCols cols = {bare, GoldenCol()};
  const TManRead back = ReadMan(ManBody(cols), 2);
  ASSERT_TRUE(back.Ok);
  ASSERT_EQ(back.Cols[0].BonesNames.size(), 3u);
  EXPECT_EQ(back.Cols[0].BonesNames[0].Name, "Only");
  EXPECT_EQ(back.Cols[0].BonesNames[2].Name, "");
  ExpectSameMorphCols({back.Cols[1]}, {GoldenCol()});
}

TEST(Man1Chunk, ParentCyclesReadFromAFileAreBroken) {
  // A, B on A, C on D, D on C.
  TBinaryWriter w;
  w.WriteInt32(1);
  for (int32_t v : {1, 0, 4, 0, -1, 0, -1}) w.WriteInt32(v);
  // Pairs of name length and parent index: A on none, B on 0, C on 3, D on 2.
  for (int32_t v : {1, -1, 1, 0, 1, 3, 1, 2}) w.WriteInt32(v);
  w.WriteChars("XABCD");
  const TManRead back = ReadMan(w.Data(), 1);
  ASSERT_TRUE(back.Ok);
  std::vector<std::string> parents;
  std::vector<int32_t> indices;
  for (const TMorphBoneNames& b : back.Cols[0].BonesNames) {
    parents.push_back(b.ParentName);
    indices.push_back(b.ParentIndex);
  }
  // Both members of the cycle lose their parent, while B, which is outside it, keeps A.
  EXPECT_EQ(parents, (std::vector<std::string>{"", "A", "", ""}));
  EXPECT_EQ(indices, (std::vector<int32_t>{-1, 0, -1, -1}));
}

TEST(Man1Chunk, DamagedBodiesChangeNothing) {
  const std::vector<uint8_t> good = ManBody(vxmfixtures::Fixtures().back().second.MorphCols);
  // Cut at every length: refused, the list as it was.
  for (size_t n = 0; n < good.size(); ++n) {
    const TManRead r = ReadMan(std::vector<uint8_t>(good.begin(), good.begin() + long(n)), 3);
    ASSERT_FALSE(r.Ok) << n;
    ASSERT_EQ(r.Cols.size(), 1u) << n;
    ASSERT_EQ(r.Cols[0].Name, "Sentinel");
  }
  const auto poked = [&](size_t at, int32_t v) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  // Many bones and animations without frames: no bytes each, but memory.
  TBinaryWriter wide;
  wide.WriteInt32(1);
  // 100000 bones in 100000 animations ask for 10^10 empty tracks. The records themselves are
  // present and empty tracks need no further bytes, so comparing sizes with the bytes left cannot
  // catch this; the product needs a limit of its own.
  for (int32_t v : {0, 0, 100000, 100000, -1, 0, -1}) wide.WriteInt32(v);
  for (int i = 0; i < 100000; ++i) wide.WriteInt32(0), wide.WriteInt32(-1);
  // The 64-bit zero covers the interval and the frame count, 4 bytes each.
  for (int i = 0; i < 100000; ++i) wide.WriteInt32(0), wide.WriteByte(0), wide.WriteInt64(0);
  struct Case {
    const char* Title;
    std::vector<uint8_t> Body;
    int32_t Count;
    // Null means the read must throw; a text means it must return without throwing and leave
    // exactly this message.
    const char* Message;
  };
  // After the version, a record has its name length at 0, bone count at 8 and animation count at
  // 12. The frame count lies past three collection records (84) and 24 bytes of bone records, 9
  // bytes into an animation: name length 4, mode 1, interval 4.
  const std::vector<Case> cases = {
      {"version 2", poked(0, 2), 3, "MAN1. Wrong type of block MAN1. Update the program."},
      {"huge count", good, 0x7FFFFFFF, nullptr},
      {"negative count", good, -1, nullptr},
      {"huge name length", poked(4, 0x7FFFFFFF), 3, nullptr},
      {"negative name length", poked(4, -4), 3, nullptr},
      {"huge bone count", poked(4 + 8, 0x7FFFFFFF), 3, nullptr},
      {"huge animation count", poked(4 + 12, 0x7FFFFFFF), 3, nullptr},
      {"negative bone count", poked(4 + 8, -1), 3, nullptr},
      {"huge frame count", poked(4 + 84 + 24 + 9, 0x7FFFFFFF), 3, nullptr},
      {"negative frame count", poked(4 + 84 + 24 + 9, -3), 3, nullptr},
      {"tracks without frames", wide.Data(), 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    const TManRead r = ReadMan(c.Body, c.Count);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Cols[0].Name, "Sentinel");
    if (c.Message) {
      EXPECT_EQ(r.Messages, TChunkMessages{c.Message});
    } else {
      EXPECT_TRUE(r.Threw);
    }
  }
}

// ---- MMD1 ----

struct TMmd {
  // Meshes is the source and Holder is built from it, so a change to Meshes reaches Holder only
  // through Build.
  TMeshAs Meshes;
  TMorphCols Cols;
  TGLFreeForm Holder;

  void Build() {
    // Cleared first so that indices in Holder match those in Meshes when Build runs again.
    Holder.MeshObjects.Clear();
    ModelToLightMapMeshes(Meshes, Holder, false);
  }
  TMAinmNs Entries() const {
    TMAinmNs e;
    // The last field takes the index of the mesh, not of the entry: with "Still" passed over,
    // "Legs" is entry 0 with index 1.
    for (size_t i = 0; i < Meshes.size(); ++i)
      if (Meshes[i].VertexAnim) e.push_back({Meshes[i].MorphName, Meshes[i].MAnims, int32_t(i)});
    return e;
  }
  std::vector<uint8_t> Body(int32_t* count = nullptr) {
    // The writer works on Holder, so it must be current. ReadMmd does not build; it relies on this
    // call or on an explicit Build.
    Build();
    TBinaryWriter w;
    const int32_t n = WriteVertexAnimsChunk(w, Holder, Entries());
    if (count) *count = n;
    return w.Take();
  }
};

// Two animations of 4 and 2 frames on a mesh of 10 points.
void TenPoints(TMmd& m) {
  TMorphCol c = NewMorphCol("Legs");
  c.Anims = {NewMorphAnim("Walk"), NewMorphAnim("Run")};
  c.Anims[0].FramesCount = 4;
  c.Anims[1].FramesCount = 2;
  m.Cols = {c};
  m.Meshes.push_back(GridMesh("Still", {.Columns = 1, .Rows = 1}));
  m.Meshes.push_back(GridMesh("Legs", {.Columns = 4, .Rows = 1}));
  m.Meshes[1].VertexAnim = true;
  m.Meshes[1].MorphName = "Legs";
  // Has to run after the collections and MorphName are set and before the next line, which indexes
  // into the frames of MAnims.
  CheckMeshVertexAnims(m.Meshes, m.Cols);
  // The last of the 60 positions: Run's second frame, tenth point. A short copy would miss it.
  m.Meshes[1].MAnims[1][1][9] = {1, 2, 3};
}

struct TMmdRead {
  bool Ok = false;
  bool Threw = false;
  TMAinmNs Anims = {TMAnimN{"Sentinel", {}, 0}};
  TChunkMessages Messages;
};
TMmdRead ReadMmd(const std::vector<uint8_t>& body, const TMmd& m, int32_t count,
                 int32_t firstMesh = 0) {
  TMmdRead r;
  TBinaryReader in(body);
  try {
    r.Ok = ReadVertexAnimsChunk(in, m.Holder, firstMesh, r.Anims, m.Cols, count, &r.Messages);
  } catch (const EStreamError&) {
    r.Threw = true;
  }
  return r;
}

TEST(Mmd1Chunk, RecordsNamesAndPositions) {
  TMmd m;
  TenPoints(m);
  int32_t count = 0;
  const std::vector<uint8_t> body = m.Body(&count);
  EXPECT_EQ(count, 1);
  const auto at = [&](size_t offset) { return vxmfixtures::ValueAt<int32_t>(body, offset); };
  // Version 0, then 4 + 2 frames over both animations, 10 points per frame and mesh index 1.
  EXPECT_EQ(at(0), 0);
  EXPECT_EQ(at(4), 6);
  EXPECT_EQ(at(8), 10);
  EXPECT_EQ(at(12), 1);
  // A 24-byte header and 8 bytes of names ("Legs" twice) come before the position count, 6 * 10 =
  // 60. With 12 bytes per position the body has 24 + 8 + 4 + 720 = 756 bytes.
  EXPECT_EQ(at(24 + 8), 60);
  EXPECT_EQ(body.size(), 24u + 8 + 4 + 60 * 12);

  const TMmdRead r = ReadMmd(body, m, 1);
  ASSERT_TRUE(r.Ok);
  ASSERT_EQ(r.Anims.size(), 1u);
  EXPECT_EQ(r.Anims[0].Name, "Legs");
  // Count carries the mesh index here, as Entries filled it.
  EXPECT_EQ(r.Anims[0].Count, 1);
  EXPECT_EQ(r.Anims[0].Anims, m.Meshes[1].MAnims);
}

// The mesh is the one at the stored index: two meshes may share a name.
TEST(Mmd1Chunk, TheStoredMeshIndexDecidesBetweenMeshesOfOneName) {
  TMmd m;
  TenPoints(m);
  // Both meshes are now called "Legs"; a search by name alone would stop at mesh 0.
  m.Meshes[0].Name = "Legs";
  const std::vector<uint8_t> body = m.Body();
  const TMmdRead r = ReadMmd(body, m, 1);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Anims[0].Count, 1);
  EXPECT_EQ(r.Anims[0].Anims, m.Meshes[1].MAnims);

  // Counted after the meshes that were there before the file's.
  TMmd added;
  TenPoints(added);
  // "Legs" moves to index 2, which the stored index 1 reaches with a firstMesh of 1.
  added.Meshes.insert(added.Meshes.begin(), GridMesh("Old", {}));
  added.Build();
  EXPECT_TRUE(ReadMmd(body, added, 1, 1).Ok);
}

TEST(Mmd1Chunk, DataThatDoesNotFitIsRefusedWithItsMessage) {
  TMmd m;
  TenPoints(m);
  const std::vector<uint8_t> good = m.Body();
  // Reads the unchanged body against an altered model. Build comes after the change, or the reader
  // would still see the old meshes.
  const auto refused = [&](const std::function<void(TMmd&)>& change, const char* says) {
    TMmd other;
    TenPoints(other);
    change(other);
    other.Build();
    const TMmdRead r = ReadMmd(good, other, 1);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Anims[0].Name, "Sentinel");
    EXPECT_EQ(r.Messages, TChunkMessages{says});
  };
  // In the messages -1 marks what was not found: coInd1 the collection, msInd1 the mesh. A mesh is
  // not found if the name at the stored index differs, the index is past the end, or the point
  // count differs, as with the 8 points of the 3 by 1 grid.
  refused([](TMmd& o) { o.Cols[0].Name = "Arms"; },
          "MMD1. Wrong data in block MAN1. coInd1: -1 msInd1: 1");
  refused([](TMmd& o) { o.Meshes[1].Name = "Other"; },
          "MMD1. Wrong data in block MAN1. coInd1: 0 msInd1: -1");
  refused([](TMmd& o) { o.Meshes.pop_back(); },
          "MMD1. Wrong data in block MAN1. coInd1: 0 msInd1: -1");
  refused([](TMmd& o) { o.Meshes[1] = GridMesh("Legs", {.Columns = 3, .Rows = 1}); },
          "MMD1. Wrong data in block MAN1. coInd1: 0 msInd1: -1");
  // Frames the file does not hold: 40 of Walk, 20 of Run, and 10 more.
  refused([](TMmd& o) { o.Cols[0].Anims.push_back(o.Cols[0].Anims[1]); },
          "MMD1. Wrong vertex number in block MAN1. Count: 60");
  // The message counts the positions of animations that fitted: 40 for Walk here, 40 + 20 in the
  // case before. This frame count times 10 points is beyond 32 bits.
  refused([](TMmd& o) { o.Cols[0].Anims[1].FramesCount = 0x7FFFFFFF; },
          "MMD1. Wrong vertex number in block MAN1. Count: 40");

  std::vector<uint8_t> version = good;
  version[0] = 1;
  EXPECT_EQ(ReadMmd(version, m, 1).Messages,
            TChunkMessages{"MMD1. Wrong type of block MAN1. Update the program."});

  for (size_t n = 0; n < good.size(); ++n) {
    const TMmdRead r = ReadMmd(std::vector<uint8_t>(good.begin(), good.begin() + long(n)), m, 1);
    ASSERT_FALSE(r.Ok) << n;
    ASSERT_EQ(r.Anims[0].Name, "Sentinel");
  }
  const auto poked = [&](size_t at, int32_t v) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  // Bad counts and lengths throw, unlike a model that does not fit. Offsets 16 and 20 are the end
  // of the header; 24 + 8 is the position count.
  for (const auto& [body, count] :
       std::vector<std::pair<std::vector<uint8_t>, int32_t>>{{good, 0x7FFFFFFF},
                                                             {good, -1},
                                                             {poked(16, 0x7FFFFFFF), 1},
                                                             {poked(20, -1), 1},
                                                             {poked(24 + 8, 0x7FFFFFFF), 1},
                                                             {poked(24 + 8, -1), 1}}) {
    const TMmdRead r = ReadMmd(body, m, count);
    EXPECT_TRUE(r.Threw);
    EXPECT_EQ(r.Anims[0].Name, "Sentinel");
  }
}

// A file whose vertex animations name a collection it does not hold still loads, with the
// chunk's message; so does one whose collections are damaged.
TEST(Mmd1Chunk, TheRestOfTheFileLoadsAfterAFailedChunk) {
  vxmfixtures::TVXMModel m;
  vxmfixtures::AddMorph(m);
  m.Meshes[0].MorphName = "Ghost";
  TBinaryWriter w;
  ASSERT_TRUE(vxmfixtures::SaveModel(m, w, {}));
  TBinaryReader r(w.Data());
  vxmfixtures::TVXMModel back;
  TGLMaterialLibrary lib;
  TChunkMessages messages;
  // A refused chunk costs its own data and adds a message, but the load still succeeds.
  ASSERT_TRUE(vxmfixtures::LoadModel(r, back, lib, nullptr, &messages));
  EXPECT_EQ(messages, TChunkMessages{"MMD1. Wrong data in block MAN1. coInd1: -1 msInd1: 0"});
  EXPECT_EQ(back.Meshes.size(), 3u);
  EXPECT_EQ(back.MorphCols.size(), 3u);
  EXPECT_FALSE(back.Meshes[2].VertexAnim);

  // The MAN1 body's version is its first four bytes.
  std::vector<uint8_t> bytes = w.Data();
  const auto man = std::search(bytes.begin(), bytes.end(), "MAN1", "MAN1" + 4) - bytes.begin();
  // The body starts 12 bytes after the start of the tag: the tag's 4 and 8 more.
  bytes[size_t(man) + 12] = 9;
  TBinaryReader damaged(bytes);
  vxmfixtures::TVXMModel back2;
  ASSERT_TRUE(vxmfixtures::LoadModel(damaged, back2, lib, nullptr, &messages));
  EXPECT_EQ(messages.front(), "MAN1. Wrong type of block MAN1. Update the program.");
  EXPECT_TRUE(back2.MorphCols.empty());
  EXPECT_EQ(back2.Meshes.size(), 3u);
}

}  // namespace
