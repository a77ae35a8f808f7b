/*
 * Pins down the binary body of a mesh chunk from both sides: exact bytes where the layout matters,
 * and write-then-read comparisons elsewhere. MakeStrip supplies a mesh with known pool sizes,
 * Write turns it into a body, and Read parses that body into a TMeshRead, which the test then
 * inspects. Several tests compute byte offsets from the strip's sizes to probe or damage one
 * field, so changing MakeStrip or the field order shifts those offsets too. Later tests cover
 * older layouts, refused input, corrupt bodies and recovery at the next chunk.
 */
#include "vxmfile/mesh_chunks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using TLM = TFGVertexNormalTexIndexListLigthMaps;

// A strip of quads along X: 2 * (quads + 1) vertices, 2 triangles per quad in one face group.
template <class T = TMeshObject>
std::unique_ptr<T> MakeStrip(int32_t quads) {
  // The pools differ in size on purpose: n quads give 2n + 2 vertices and texture coordinates but
  // only n + 1 normals, one per column. Reading an index list against the wrong pool therefore
  // shows up. MakeStrip(1) has 4 vertices, 2 normals, 4 texture coordinates and 6 corners, the
  // numbers behind the hand-computed offsets further down.
  auto m = std::make_unique<T>();
  m->Name = "Strip";
  m->Mode = momFaceGroups;
  for (int32_t i = 0; i <= quads; ++i) {
    m->Vertices.Add(static_cast<float>(i), 0, 0);
    m->Vertices.Add(static_cast<float>(i), 1, 0);
    m->Normals.Add(0, 0, 1);
    m->TexCoords.Add(0.5f * static_cast<float>(i), 0, 0);
    m->TexCoords.Add(0.5f * static_cast<float>(i), 1, 0);
  }
  auto* fg = m->FaceGroups.template Add<TLM>();
  fg->MaterialName = "wood";
  for (int32_t i = 0; i < quads; ++i) {
    const int32_t a = 2 * i;
    // Both triangles of a quad wind the same way, so their face normals point along +Z like the
    // stored ones. For a = 0 the corners are 0, 2, 1 and 1, 2, 3.
    for (int32_t v : {a, a + 2, a + 1, a + 1, a + 2, a + 3}) {
      fg->VertexIndices.Add(v);
      // The two vertices of a column share a normal, so vertices 2 and 3 both map to normal 1.
      fg->NormalIndices.Add(v / 2);
      fg->TexCoordIndices.Add(v);
    }
  }
  return m;
}

// Results are filled in through a reference, so a test can still look at them after the reader has
// thrown; Ok then keeps its initial false.
struct TMeshRead {
  TMeshObjectList Objects;
  TVXMGroupsExs Groups;
  TNormalsMhA Smoothing;
  TChunkMessages Messages;
  bool Ok = false;
};

struct TOptions {
  bool Normals = true;
  bool Weights = false;
  // The plain number of bones. Write passes one more than this to the writer, while Read hands the
  // plain number to the reader.
  int32_t Bones = 0;
  bool Smoothing = true;
};

std::vector<uint8_t> Write(const TMeshObject& m, const TVXMGroupsExs& groups,
                           const TNormalsMhA& smoothing, TOptions o = {}) {
  TBinaryWriter w;
  WriteMeshesChunk(w, m, groups, smoothing, o.Normals, o.Weights, o.Bones + 1, o.Smoothing);
  return w.Take();
}

void Read(const std::vector<uint8_t>& bytes, TMeshRead& out, bool skeleton = false,
          int32_t bones = 0) {
  TBinaryReader r(bytes);
  out.Ok =
      ReadMeshesChunk(r, out.Objects, out.Groups, skeleton, out.Smoothing, bones, &out.Messages);
  // A body that was refused may be left partly unread, so the end position is checked only after
  // success.
  if (out.Ok) {
    EXPECT_TRUE(r.Eof()) << "body not read to its end";
  }
}

// Normal indices are left out because a mesh saved without normals gets new ones on reading;
// callers compare them separately. The ASSERT leaves only this helper, so the calling test carries
// on after a count mismatch.
void ExpectSameGroups(const TMeshObject& a, const TMeshObject& b) {
  ASSERT_EQ(a.FaceGroups.Count(), b.FaceGroups.Count());
  for (int32_t k = 0; k < a.FaceGroups.Count(); ++k) {
    const auto& x = dynamic_cast<const TLM&>(*a.FaceGroups[k]);
    const auto& y = dynamic_cast<const TLM&>(*b.FaceGroups[k]);
    EXPECT_EQ(x.Mode, y.Mode);
    EXPECT_EQ(x.MaterialName, y.MaterialName);
    EXPECT_EQ(x.LightMapMaterialName, y.LightMapMaterialName);
    EXPECT_EQ(x.VertexIndices, y.VertexIndices);
    EXPECT_EQ(x.TexCoordIndices, y.TexCoordIndices);
    EXPECT_EQ(x.LightMapIndices, y.LightMapIndices);
  }
}

TEST(MeshChunks, IndexWidthFollowsThePoolSize) {
  // Format 2 goes by the largest index: 256 items end at index 255 and fit one byte, while 257
  // need two. Format 1 widens one item earlier at both limits, so a reader that applied the format
  // 2 rule to it would misread pools of exactly 256 or 65536 items. An empty pool still yields
  // width 1.
  struct TCase {
    int64_t Pool;
    int32_t Format;
    int32_t Width;
  };
  for (const TCase& c : std::vector<TCase>{{0, 2, 1},
                                           {256, 2, 1},
                                           {257, 2, 2},
                                           {65536, 2, 2},
                                           {65537, 2, 4},
                                           {255, 1, 1},
                                           {256, 1, 2},
                                           {65535, 1, 2},
                                           {65536, 1, 4}}) {
    EXPECT_EQ(MeshIndexWidth(c.Pool, c.Format), c.Width) << c.Pool << " format " << c.Format;
  }
}

TEST(MeshChunks, GoldenBytesOfOneTriangle) {
  TMeshObject m;
  m.Name = "T";
  m.Vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  m.TexCoords = {{0.5f, 0.25f, 0}};
  auto* fg = m.FaceGroups.Add<TLM>();
  fg->MaterialName = "M";
  fg->VertexIndices = {0, 1, 2};
  fg->TexCoordIndices = {0, 0, 0};
  TBinaryWriter expected;
  expected.WriteString("T");
  // The second of these bytes is the mesh layout, 3 here; the hand-written older body further down
  // has 2 in the same place.
  for (int b : {0, 3, 1}) expected.WriteByte(static_cast<uint8_t>(b));
  expected.WriteInt32(3);
  for (float f : {1, 2, 3, 4, 5, 6, 7, 8, 9}) expected.WriteSingle(f);
  expected.WriteInt32(0);  // normals not saved
  expected.WriteByte(1);   // one texture layer
  expected.WriteInt32(1);
  // Only X and Y of a texture coordinate are stored. Z reads back as 0, which is why the samples
  // keep it 0.
  expected.WriteSingle(0.5f);
  expected.WriteSingle(0.25f);
  expected.WriteInt32(0);  // no weights
  expected.WriteInt32(0);
  expected.WriteInt32(1);  // face groups
  expected.WriteInt32(2);  // format
  expected.WriteByte(0);   // mode
  expected.WriteString("Top");
  expected.WriteByte(0);
  expected.WriteInt32(1);
  expected.WriteChars("M");
  expected.WriteInt32(3);
  for (int b : {0, 1, 2}) expected.WriteByte(static_cast<uint8_t>(b));
  expected.WriteInt32(1);  // smoothing
  // The top bit is set so that a smoothing value handled as a signed or narrower number would be
  // noticed.
  expected.WriteUInt32(0x80000001u);
  expected.WriteInt32(0);  // normal indices
  expected.WriteInt32(3);
  for (int b : {0, 0, 0}) expected.WriteByte(static_cast<uint8_t>(b));
  EXPECT_EQ(Write(m, {{"Top", 0}}, {{0x80000001u}}, {.Normals = false}), expected.Data());
}

// One write-and-read case. Make builds the mesh only when the case runs, and the mesh is released
// before the next case, so the large strips are not held together.
struct TRoundTrip {
  const char* Name;
  std::function<std::unique_ptr<TMeshObject>()> Make;
  TVXMGroupsExs Groups;
  TNormalsMhA Smoothing;
  TOptions Options;
};

TEST(MeshChunks, RoundTrips) {
  std::vector<TRoundTrip> cases;
  // Three quads make six triangles, matching the six smoothing values.
  cases.push_back({"flat", [] { return MakeStrip(3); }, {{"Body", 1}}, {{1, 1, 2, 2, 4, 4}}, {}});
  cases.push_back({"smoothing groups and two face groups",
                   [] {
                     auto m = MakeStrip(2);
                     m->Visible = false;
                     auto* g = m->FaceGroups.Add<TLM>();
                     g->Mode = fgmmTriangleStrip;
                     g->MaterialName = "metal";
                     g->VertexIndices = {0, 1, 2, 3};
                     g->NormalIndices = {0, 0, 1, 1};
                     return std::unique_ptr<TMeshObject>(std::move(m));
                   },
                   {{"Left", 0}, {"Right", 1}},
                   {{0xFFFFFFFFu, 0x10000u, 3, 0}, {7}},
                   {}});
  cases.push_back({"lightmap layer",
                   [] {
                     auto m = MakeStrip(1);
                     m->LightMapTexCoords = {{0.1f, 0.2f, 0}, {0.3f, 0.4f, 0}};
                     // Six lightmap indices, one per corner of the two triangles, point into a
                     // pool of two coordinates. They differ from the texture indices, so mixing up
                     // the two layers would fail the comparison.
                     auto& fg = dynamic_cast<TLM&>(*m->FaceGroups[0]);
                     fg.LightMapMaterialName = "LightMap1";
                     fg.LightMapIndices = {0, 1, 1, 1, 0, 0};
                     return std::unique_ptr<TMeshObject>(std::move(m));
                   },
                   {{"Lit", 1}},
                   {{5, 6}},
                   {}});
  // 149 quads give 2 * 150 = 300 vertices, past the 256 that one-byte indices can address.
  cases.push_back({"300 vertices: 16-bit indices",
                   [] { return MakeStrip(149); },
                   {},
                   {},
                   {.Smoothing = false}});
  // 32768 quads give 2 * 32769 = 65538 vertices, just past the 65536 that two-byte indices can
  // address.
  cases.push_back({"65538 vertices: 32-bit indices",
                   [] { return MakeStrip(32768); },
                   {},
                   {},
                   {.Normals = false, .Smoothing = false}});
  for (const TRoundTrip& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = c.Make();
    TMeshRead got;
    Read(Write(*m, c.Groups, c.Smoothing, c.Options), got);
    ASSERT_TRUE(got.Ok);
    ASSERT_EQ(got.Objects.Count(), 1);
    const TMeshObject& b = *got.Objects[0];
    EXPECT_EQ(b.Name, m->Name);
    EXPECT_EQ(b.Visible, m->Visible);
    EXPECT_EQ(b.Mode, momFaceGroups);
    EXPECT_EQ(b.Vertices, m->Vertices);
    EXPECT_EQ(b.TexCoords, m->TexCoords);
    EXPECT_EQ(b.LightMapTexCoords, m->LightMapTexCoords);
    ExpectSameGroups(*m, b);
    // Without saved normals the reader computes its own, so there is nothing in the source mesh to
    // compare them with.
    if (c.Options.Normals) {
      EXPECT_EQ(b.Normals, m->Normals);
      for (int32_t k = 0; k < m->FaceGroups.Count(); ++k) {
        EXPECT_EQ(dynamic_cast<const TLM&>(*b.FaceGroups[k]).NormalIndices,
                  dynamic_cast<const TLM&>(*m->FaceGroups[k]).NormalIndices);
      }
    }
    // Face groups without an entry come back unnamed and visible.
    TVXMGroupsExs groups = c.Groups;
    groups.resize(static_cast<std::size_t>(m->FaceGroups.Count()), TVXMGroupsEx{"", 1});
    EXPECT_EQ(got.Groups, groups);
    ASSERT_EQ(got.Smoothing.size(), static_cast<std::size_t>(m->FaceGroups.Count()));
    for (int32_t k = 0; k < m->FaceGroups.Count(); ++k) {
      // Expect one value per three corners, starting from zero. Values that were given are copied
      // over the front, a short list leaves zeros at its end, and a face group without a list, or
      // a save without smoothing, stays all zero.
      TNormalsFGA want(static_cast<std::size_t>(m->FaceGroups[k]->CornerCount() / 3), 0);
      if (c.Options.Smoothing && k < static_cast<int32_t>(c.Smoothing.size())) {
        std::copy_n(c.Smoothing[k].begin(), std::min(want.size(), c.Smoothing[k].size()),
                    want.begin());
      }
      EXPECT_EQ(got.Smoothing[k], want) << "face group " << k;
    }
  }
}

TEST(MeshChunks, SavedWithoutNormalsReadsFlatNormalsForEveryFaceGroup) {
  auto m = MakeStrip(1);
  auto* g = m->FaceGroups.Add<TLM>();
  // This group has no normal indices of its own, and the mesh is saved without normals, so the
  // reader must supply both. The strip contributes two flat normals and this triangle the third.
  g->VertexIndices = {1, 2, 3};
  TMeshRead got;
  Read(Write(*m, {}, {}, {.Normals = false, .Smoothing = false}), got);
  ASSERT_TRUE(got.Ok);
  const TMeshObject& b = *got.Objects[0];
  ASSERT_EQ(b.Normals.Count(), 3);  // one per triangle, the second face group's too
  for (int32_t k = 0; k < 2; ++k) {
    const auto& fg = dynamic_cast<const TLM&>(*b.FaceGroups[k]);
    ASSERT_EQ(fg.NormalIndices.Count(), fg.VertexIndices.Count());
    for (int32_t i : fg.NormalIndices) {
      ASSERT_LT(i, b.Normals.Count());
      // The strip lies in the plane Z = 0, so a unit face normal has Z of 1 or -1; the absolute
      // value accepts either direction.
      EXPECT_NEAR(std::fabs(b.Normals[i][2]), 1.0f, 1e-6f);
    }
  }
  EXPECT_TRUE(got.Messages.empty());
}

// RecordSize is the bone index plus a four-byte weight. The index shares its byte with a 0x80 end
// mark, leaving seven bits, so the 127-bone case has 5-byte records and the 128-bone case 6-byte
// ones. Records counts non-zero weights, but a vertex with none still takes one: 3 + 1 + 1 + 4 = 9
// in the 127-bone case.
struct TSkinCase {
  const char* Name;
  int32_t BonesPerVertex;
  int32_t Bones;
  std::vector<std::vector<TVertexBoneWeight>> Weights;  // per vertex
  int32_t RecordSize;
  int32_t Records;
};

TEST(MeshChunks, SkinnedRoundTrips) {
  const std::vector<TSkinCase> cases = {
      {"one weight", 1, 3, {{{0, 1}}, {{1, 1}}, {{2, 1}}, {{2, 1}}}, 5, 4},
      {"four weights, 127 bones",
       4,
       127,
       {{{0, 0.5f}, {1, 0.25f}, {126, 0.25f}, {0, 0}},
        {{3, 1}, {0, 0}, {0, 0}, {0, 0}},
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}},  // no weights at all
        {{1, 0.25f}, {2, 0.25f}, {3, 0.25f}, {4, 0.25f}}},
       5,
       9},
      {"four weights, 128 bones",
       4,
       128,
       {{{127, 1}, {0, 0}, {0, 0}, {0, 0}},
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {{0, 0}, {5, 0.5f}, {0, 0}, {6, 0.5f}},
        {{0, 1}, {0, 0}, {0, 0}, {0, 0}}},
       6,
       5},
  };
  for (const TSkinCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = MakeStrip<TSkeletonMeshObject>(1);
    m->SetBonesPerVertex(c.BonesPerVertex);
    for (const auto& w : c.Weights) m->AddWeightedBones(w);
    const auto bytes = Write(*m, {}, {}, {.Weights = true, .Bones = c.Bones});
    // The records end the weight block: name 4+5, flags 3, vertices 4+48, normals 4+24,
    // layer 1, count 4+32, then 0, 1, B, R.
    TBinaryReader probe(bytes);
    probe.Seek(4 + 5 + 3 + 4 + 48 + 4 + 24 + 1 + 4 + 32);
    EXPECT_EQ(probe.ReadInt32(), 0);
    EXPECT_EQ(probe.ReadInt32(), 1);
    EXPECT_EQ(probe.ReadInt32(), c.BonesPerVertex);
    EXPECT_EQ(probe.ReadInt32(), c.Records);
    // Landing exactly on the face group count proves both the record size and the number of
    // records; an error in either would put this read somewhere else.
    probe.Skip(static_cast<int64_t>(c.Records) * c.RecordSize);
    EXPECT_EQ(probe.ReadInt32(), 1) << "face group count after the records";

    TMeshRead got;
    Read(bytes, got, true, c.Bones);
    ASSERT_TRUE(got.Ok);
    const auto& b = dynamic_cast<const TSkeletonMeshObject&>(*got.Objects[0]);
    ASSERT_EQ(b.BonesPerVertex(), c.BonesPerVertex);
    ASSERT_EQ(b.VerticeBoneWeightCount(), 4);
    for (int32_t v = 0; v < 4; ++v) {
      // Non-zero weights come back in slot order, packed to the front.
      std::vector<TVertexBoneWeight> want;
      for (const auto& w : c.Weights[v]) {
        // Slots {0,0}, {5,0.5}, {0,0}, {6,0.5} are expected back as {5,0.5}, {6,0.5} and two
        // default entries, so slot positions are not kept when a zero weight stands between
        // others.
        if (w.Weight != 0) want.push_back(w);
      }
      want.resize(static_cast<std::size_t>(c.BonesPerVertex));
      for (int32_t s = 0; s < c.BonesPerVertex; ++s) {
        EXPECT_EQ(b.VerticesBonesWeights(v, s), want[s]) << "vertex " << v << " slot " << s;
      }
    }
    // Skinned normals are the unit face normals.
    for (const auto& n : b.Normals) EXPECT_NEAR(std::fabs(n[2]), 1.0f, 1e-6f);
  }
}

TEST(MeshChunks, WeightRecordGoldenBytes) {
  auto m = MakeStrip<TSkeletonMeshObject>(0);  // two vertices
  // With no face groups the body ends in a single zero count, so everything after the weight
  // header can be compared in one go.
  m->FaceGroups.Clear();
  m->SetBonesPerVertex(4);
  // The zero entry in the middle is dropped, so this vertex stores two records although three
  // entries are given and four slots are allowed.
  m->AddWeightedBones({{2, 0.5f}, {0, 0}, {3, 0.5f}});
  m->AddWeightedBones({});
  const auto bytes = Write(*m, {}, {}, {.Normals = false, .Weights = true, .Bones = 10});
  TBinaryReader r(bytes);
  // Skips to the weight block: name 4 + 5, three bytes, two vertices 4 + 24, an empty normal count
  // 4, the layer byte, and two texture coordinates 4 + 16.
  r.Seek(4 + 5 + 3 + 4 + 24 + 4 + 1 + 4 + 16);
  TBinaryWriter want;
  // The last two numbers are the slots per vertex, 4, and the total records, 3: two for the first
  // vertex and one for the second.
  for (int32_t v : {0, 1, 4, 3}) want.WriteInt32(v);
  want.WriteByte(2);
  want.WriteSingle(0.5f);
  // 0x83 is the end mark 0x80 combined with bone 3. A vertex that fills all its slots needs no
  // mark, since the reader can stop at the slot count.
  want.WriteByte(0x83);  // last of fewer than B weights
  want.WriteSingle(0.5f);
  want.WriteByte(0x80);  // a vertex without weights: bone 0, weight 0, last
  want.WriteSingle(0);
  want.WriteInt32(0);  // no face groups
  EXPECT_EQ(std::vector<uint8_t>(r.Rest().begin(), r.Rest().end()), want.Data());
}

TEST(MeshChunks, PerVertexBoneForm) {
  auto m = MakeStrip<TSkeletonMeshObject>(1);
  m->AddWeightedBone(2, 1);  // entries for one vertex only: one bone per vertex
  TMeshRead got;
  Read(Write(*m, {}, {}, {.Weights = true, .Bones = 3}), got, true, 3);
  ASSERT_TRUE(got.Ok);
  const auto& b = dynamic_cast<const TSkeletonMeshObject&>(*got.Objects[0]);
  ASSERT_EQ(b.VerticeBoneWeightCount(), 4);
  EXPECT_EQ(b.VerticesBonesWeights(0, 0), (TVertexBoneWeight{2, 1}));
  // A vertex without an entry comes back on bone 0 with full weight here, unlike the multi-slot
  // form, where a vertex without weights gets weight 0.
  EXPECT_EQ(b.VerticesBonesWeights(3, 0), (TVertexBoneWeight{0, 1}));
}

// Older layouts, written by hand: mesh layout 2 (one texture layer, the material as a string,
// one texture index list) with face groups of format 1 (no smoothing, limits 255 / 65535) and 2.
TEST(MeshChunks, ReadsLayoutTwoAndFaceGroupFormatOne) {
  TBinaryWriter w;
  w.WriteString("Old");
  w.WriteByte(0);
  w.WriteByte(2);
  w.WriteByte(1);
  // 255 is the largest pool for which format 1 still uses one byte per index, and index 254 below
  // is its last valid entry.
  w.WriteInt32(255);
  for (int i = 0; i < 255; ++i) {
    for (float f : {static_cast<float>(i), 0.0f, static_cast<float>(i % 2)}) w.WriteSingle(f);
  }
  w.WriteInt32(0);  // no normals
  // Layout 2 goes straight to the coordinate count; layout 3 puts a byte with the number of
  // texture layers before it.
  w.WriteInt32(2);  // texture coordinates
  for (float f : {0.0f, 0.0f, 1.0f, 1.0f}) w.WriteSingle(f);
  w.WriteInt32(0);
  w.WriteInt32(0);
  w.WriteInt32(2);
  // Format 1: 255 vertices still take one byte per index.
  w.WriteInt32(1);
  w.WriteByte(0);
  w.WriteString("");
  w.WriteByte(1);
  w.WriteString("brick");
  w.WriteInt32(3);
  for (int b : {0, 1, 254}) w.WriteByte(static_cast<uint8_t>(b));
  // Format 1 has no smoothing block, so the normal index count follows the vertex indices
  // directly. The reader is expected to fill in a smoothing value of 0 for the triangle.
  w.WriteInt32(0);  // normal indices
  w.WriteInt32(3);
  for (int b : {0, 1, 1}) w.WriteByte(static_cast<uint8_t>(b));
  // Format 2 in layout 2: with smoothing.
  w.WriteInt32(2);
  w.WriteByte(0);
  w.WriteString("Second");
  w.WriteByte(0);
  w.WriteString("stone");
  w.WriteInt32(3);
  for (int b : {2, 3, 4}) w.WriteByte(static_cast<uint8_t>(b));
  // Here the smoothing count and its value stand between the vertex indices and the two empty
  // index lists for normals and texture coordinates.
  w.WriteInt32(1);
  w.WriteUInt32(8);
  w.WriteInt32(0);
  w.WriteInt32(0);

  TMeshRead got;
  Read(w.Data(), got);
  ASSERT_TRUE(got.Ok);
  const TMeshObject& b = *got.Objects[0];
  EXPECT_EQ(b.Vertices.Count(), 255);
  EXPECT_EQ(b.TexCoords, (TAffineVectorList{{0, 0, 0}, {1, 1, 0}}));
  ASSERT_EQ(b.FaceGroups.Count(), 2);
  const auto& f0 = dynamic_cast<const TLM&>(*b.FaceGroups[0]);
  const auto& f1 = dynamic_cast<const TLM&>(*b.FaceGroups[1]);
  EXPECT_EQ(f0.MaterialName, "brick");
  EXPECT_EQ(f0.VertexIndices, (TIntegerList{0, 1, 254}));
  EXPECT_EQ(f0.TexCoordIndices, (TIntegerList{0, 1, 1}));
  EXPECT_EQ(f1.MaterialName, "stone");
  EXPECT_TRUE(f1.TexCoordIndices.Empty());
  EXPECT_EQ(got.Groups, (TVXMGroupsExs{{"", 1}, {"Second", 0}}));
  EXPECT_EQ(got.Smoothing, (TNormalsMhA{{0}, {8}}));
  EXPECT_EQ(b.Normals.Count(), 2);  // flat normals, one per triangle
}

TEST(MeshChunks, WriterRefusesWhatCannotBeStored) {
  auto m = MakeStrip(1);
  // The added group is of a type the body has no form for, so the writer must throw even though
  // the first group is fine.
  m->FaceGroups.Add<TFGVertexIndexList>();
  try {
    Write(*m, {}, {});
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_STREQ(e.what(), "Error ! Not TFGVertexNormalTexIndexListLigthMaps");
  }
  auto n = MakeStrip(1);
  // Valid texture indices run from 0 to 3, so 4 is the first one outside.
  dynamic_cast<TLM&>(*n->FaceGroups[0]).TexCoordIndices[2] = 4;  // 4 texture coordinates
  EXPECT_THROW(Write(*n, {}, {}), EStreamError);
}

TEST(MeshChunks, ALongListNamesItsFirstIndexOutsideThePool) {
  // Long index lists are looked over and written on several threads; the error still names the
  // first bad index in the list's order, and nothing after it decides the message.
  constexpr int32_t kQuads = 100000;  // 600,000 corners, 200,002 vertices and normals
  // Describes bad indices planted in an otherwise valid strip and the message expected for them.
  // In the first case the later corner is listed first: 300000 precedes 500000 in the index list,
  // so -2 must be reported, not 999999, whichever thread meets its error sooner. The normal cases
  // put the error at the very last and very first corner, the ends of the split work.
  struct TCase {
    const char* Name;
    std::vector<std::pair<size_t, int32_t>> Bad;  // corner, index put there
    bool TexCoords;                               // else the normal list
    std::string Message;
  };
  const TCase Cases[] = {
      {"texture, two bad",
       {{500000, 999999}, {300000, -2}},
       true,
       "texture index -2 outside its 200002 items"},
      {"normal, last corner",
       {{599999, 100001}},
       false,
       "normal index 100001 outside its 100001 items"},
      {"normal, first corner",
       {{0, -7}, {420000, -8}},
       false,
       "normal index -7 outside its 100001 items"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto m = MakeStrip(kQuads);
    auto& fg = dynamic_cast<TLM&>(*m->FaceGroups[0]);
    for (const auto& [Corner, Index] : C.Bad)
      (C.TexCoords ? fg.TexCoordIndices : fg.NormalIndices).Data[Corner] = Index;
    try {
      Write(*m, {}, {});
      // ADD_FAILURE records the failure without leaving the test, so the remaining cases still
      // run.
      ADD_FAILURE() << "written";
    } catch (const EStreamError& e) {
      EXPECT_EQ(std::string(e.what()), "Mesh \"" + m->Name + "\": " + C.Message);
    }
  }
  // The same lists without the bad indices are read back as they were.
  auto good = MakeStrip(kQuads);
  TMeshRead got;
  Read(Write(*good, {}, {}), got);
  ASSERT_TRUE(got.Ok);
  ASSERT_EQ(got.Objects.Count(), 1);
  EXPECT_EQ(got.Objects[0]->Vertices.Data, good->Vertices.Data);
  ExpectSameGroups(*got.Objects[0], *good);
}

TEST(MeshChunks, MissingSmoothingValuesAreWrittenAsZeroWithAMessage) {
  auto m = MakeStrip(2);
  TBinaryWriter w;
  TChunkMessages messages;
  // The writer is called directly because the Write helper passes no message list. Two quads make
  // four triangles and only one value is given, so three must be filled with zero under a single
  // message.
  WriteMeshesChunk(w, *m, {}, {{9}}, true, false, 1, true, &messages);
  ASSERT_EQ(messages.size(), 1u);
  // rfind with position 0 can only match at the start, so this checks the prefix and leaves the
  // rest of the wording free.
  EXPECT_EQ(messages[0].rfind("MSH1. ", 0), 0u);
  TMeshRead got;
  Read(w.Data(), got);
  EXPECT_EQ(got.Smoothing, (TNormalsMhA{{9, 0, 0, 0}}));
}

// Offsets into the body of MakeStrip(1) written with normals and smoothing.
constexpr int64_t VertexCountAt = 4 + 5 + 3;
// Adds four vertices of 12 bytes, two normals of 12, the layer byte, four texture coordinates of 8
// and two zero weight counts, each pool with its four-byte count. The result, 137, is where the
// face group count starts.
constexpr int64_t FaceGroupsAt = VertexCountAt + 4 + 48 + 4 + 24 + 1 + 4 + 32 + 8;

// Overwrites four bytes in the host's byte order. Copying avoids an alignment requirement, as
// offsets such as 137 are odd; there is no bounds check, so at + 4 must not exceed the vector's
// size.
void Poke32(std::vector<uint8_t>& b, int64_t at, int32_t v) {
  std::memcpy(b.data() + at, &v, 4);
}

TEST(MeshChunks, CorruptBodiesFailCleanly) {
  auto m = MakeStrip(1);
  const auto good = Write(*m, {{"G", 1}}, {{1, 2}});
  // Face group: format 4, mode 1, name 4+1, visible 1, length 4, "wood" 4, nI 4, 6 indices.
  const int64_t indicesAt = FaceGroupsAt + 4 + 4 + 1 + 5 + 1 + 4 + 4 + 4;
  // Throws separates two kinds of refusal. Counts and indices that contradict the data raise
  // EReadError, while a layout or format number the reader does not know makes it return false
  // with one message. Index 4 is the smallest one outside a pool of four vertices.
  struct TCase {
    const char* Name;
    std::function<void(std::vector<uint8_t>&)> Corrupt;
    bool Throws;
  };
  const std::vector<TCase> cases = {
      {"huge vertex count", [](auto& b) { Poke32(b, VertexCountAt, 0x7FFFFFFF); }, true},
      {"negative vertex count", [](auto& b) { Poke32(b, VertexCountAt, -4); }, true},
      {"huge face group count", [](auto& b) { Poke32(b, FaceGroupsAt, 100000000); }, true},
      {"vertex index outside the pool", [=](auto& b) { b[indicesAt + 1] = 4; }, true},
      {"unknown mesh version", [](auto& b) { b[4 + 5 + 1] = 4; }, false},
      {"unknown face group format", [](auto& b) { Poke32(b, FaceGroupsAt + 4, 3); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto bytes = good;
    c.Corrupt(bytes);
    TMeshRead got;
    // Filled beforehand to show that a failed read leaves the caller's groups as they were and
    // does not clear them first.
    got.Groups = {{"keep", 1}};
    if (c.Throws) {
      EXPECT_THROW(Read(bytes, got), EReadError);
    } else {
      Read(bytes, got);
      EXPECT_FALSE(got.Ok);
      ASSERT_EQ(got.Messages.size(), 1u);
      EXPECT_EQ(got.Messages[0].rfind("MSH1. Unknown", 0), 0u) << got.Messages[0];
    }
    EXPECT_EQ(got.Objects.Count(), 0);
    EXPECT_EQ(got.Groups, (TVXMGroupsExs{{"keep", 1}}));
  }
  // Every truncation is a format error.
  for (std::size_t n = 0; n < good.size(); ++n) {
    // Includes the empty body and the one lacking only its last byte, so no trailing field may be
    // treated as optional.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    TMeshRead got;
    EXPECT_THROW(Read(cut, got), EReadError) << n << " bytes";
    EXPECT_EQ(got.Objects.Count(), 0);
  }
}

TEST(MeshChunks, BadMeshChunkLeavesTheListAtTheNextOne) {
  auto m = MakeStrip(1);
  TBinaryWriter w;
  for (int i = 0; i < 2; ++i) {
    // The value BeginChunk returns has to be kept and given to EndChunk once the body has been
    // written.
    const int64_t start = BeginChunk(w, "MSH1", 1);
    WriteMeshesChunk(w, *m, {}, {}, true, false, 1, false);
    EndChunk(w, start);
  }
  std::vector<uint8_t> bytes = w.Take();
  // The 12 skips the chunk header in front of the first body. A count of 1000 would need 12000
  // bytes of vertices, far more than this body has, while the second chunk stays intact.
  Poke32(bytes, 12 + VertexCountAt, 1000);  // the first claims more vertices than it holds
  TBinaryReader r(bytes);
  TMeshObjectList objects;
  TChunkMessages messages;
  for (int i = 0; i < 2; ++i) {
    TChunkHeader h = ReadChunkHeader(r);
    TVXMGroupsExs groups;
    TNormalsMhA smoothing;
    // The failure must end as a message and leave the reader at the end of this chunk; otherwise
    // the next header would be read from the middle of the damaged body. One object, one message
    // and a reader at its end together show that only the first mesh was lost.
    TryReadChunkBody(
        r, h,
        [&](TBinaryReader& body) {
          return ReadMeshesChunk(body, objects, groups, false, smoothing, 0, &messages);
        },
        &messages);
  }
  EXPECT_EQ(objects.Count(), 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("MSH1. ", 0), 0u);
  EXPECT_TRUE(r.Eof());
}

}  // namespace
