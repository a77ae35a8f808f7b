/*
 * Covers how face groups turn their drawing modes into plain triangles, how a mesh object's list
 * owns them, and how they are written to and read from a binary stream. The expansion works on
 * corner positions, and the same positions then reorder each per-corner list of a group, so
 * vertex, normal, texture and light map data stay in step. The stream tests write a group, read it
 * into a fresh one and compare, then feed in altered or shortened data.
 */
#include "engine/face_groups.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/binary_stream.h"
#include "engine/mesh_objects.h"

namespace {

std::vector<int32_t> Vec(const TIntegerList& l) {
  return l.Data;
}

// `corners` is the length of the index list, and `expected` holds positions in that list, three
// per triangle, not vertex numbers.
struct ModeCase {
  const char* name;
  TFaceGroupMeshMode mode;
  int32_t corners;
  std::vector<int32_t> expected;
};

class FaceGroupModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(FaceGroupModeTest, ExpandsToTriangleCorners) {
  const ModeCase& c = GetParam();
  EXPECT_EQ(Vec(FaceGroupTriangleCorners(c.mode, c.corners)), c.expected);
  EXPECT_EQ(FaceGroupTriangleCount(c.mode, c.corners), static_cast<int32_t>(c.expected.size() / 3));
}

// Leftover corners are dropped: nine quad corners give two quads, hence four triangles, and the
// ninth is ignored. A strip of five gives 0 1 2, then 3 2 1, then 2 3 4. A mode outside the
// enumeration gives no triangles.
INSTANTIATE_TEST_SUITE_P(
    Modes, FaceGroupModeTest,
    testing::Values(ModeCase{"Triangles", fgmmTriangles, 6, {0, 1, 2, 3, 4, 5}},
                    ModeCase{"TrianglesDropIncompleteTail", fgmmTriangles, 7, {0, 1, 2, 3, 4, 5}},
                    ModeCase{"FlatTriangles", fgmmFlatTriangles, 3, {0, 1, 2}},
                    // Winding alternates: odd triangles are listed backwards.
                    ModeCase{"Strip", fgmmTriangleStrip, 5, {0, 1, 2, 3, 2, 1, 2, 3, 4}},
                    ModeCase{"StripTooShort", fgmmTriangleStrip, 2, {}},
                    ModeCase{"Fan", fgmmTriangleFan, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
                    ModeCase{"Quads", fgmmQuads, 9, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
                    ModeCase{"Empty", fgmmTriangles, 0, {}},
                    ModeCase{"UnknownMode", static_cast<TFaceGroupMeshMode>(9), 6, {}}),
    [](const auto& info) { return info.param.name; });

TEST(FaceGroups, CreatingAppendsToOwnerAndRemovingFrees) {
  TMeshObject mo;
  auto* a = mo.FaceGroups.Add<TFGVertexIndexList>();
  auto* b = mo.FaceGroups.Add<TFGVertexNormalTexIndexListLigthMaps>();
  auto* c = mo.FaceGroups.Add<TFGIndexTexCoordList>();
  ASSERT_EQ(mo.FaceGroups.Count(), 3);
  EXPECT_EQ(mo.FaceGroups[0], a);
  EXPECT_EQ(mo.FaceGroups[2], c);
  EXPECT_EQ(b->Owner(), &mo.FaceGroups);
  EXPECT_EQ(b->MeshObject(), &mo);
  EXPECT_EQ(b->LightMapIndex, -1);
  EXPECT_NE(dynamic_cast<TFGVertexNormalTexIndexList*>(mo.FaceGroups[1]), nullptr);

  // The later groups move down, so `b` is now at index 0; `a` must not be used after this.
  mo.FaceGroups.Remove(a);
  ASSERT_EQ(mo.FaceGroups.Count(), 2);
  EXPECT_EQ(mo.FaceGroups[0], b);
  EXPECT_THROW(mo.FaceGroups.Items(2), std::out_of_range);

  // Extracting hands ownership to the caller and clears the owner; adding the group to another
  // list sets it again, and the mesh object is then reached through the new list.
  auto taken = mo.FaceGroups.Extract(0);
  EXPECT_EQ(taken->Owner(), nullptr);
  TMeshObject other;
  other.FaceGroups.Add(std::move(taken));
  EXPECT_EQ(other.FaceGroups[0]->MeshObject(), &other);
}

TEST(FaceGroups, StripConvertsEveryIndexListAlike) {
  TMeshObject mo;
  auto* fg = mo.FaceGroups.Add<TFGVertexNormalTexIndexListLigthMaps>();
  fg->Mode = fgmmTriangleStrip;
  for (int32_t i = 0; i < 4; ++i) {
    // The offsets of 10, 20 and 30 show which list a value came from, so swapped lists would be
    // noticed.
    fg->Add(i, 10 + i, 20 + i);
    fg->LightMapIndices.Add(30 + i);
  }
  EXPECT_EQ(Vec(fg->TriangleVertexIndices()), (std::vector<int32_t>{0, 1, 2, 3, 2, 1}));
  // Four strip corners become two triangles, with positions 0 1 2 and 3 2 1. The mode has to
  // change along with the lists, or the six indices would be expanded as a strip again.
  fg->ConvertToTriangles();
  EXPECT_EQ(fg->Mode, fgmmTriangles);
  EXPECT_EQ(Vec(fg->VertexIndices), (std::vector<int32_t>{0, 1, 2, 3, 2, 1}));
  EXPECT_EQ(Vec(fg->NormalIndices), (std::vector<int32_t>{10, 11, 12, 13, 12, 11}));
  EXPECT_EQ(Vec(fg->TexCoordIndices), (std::vector<int32_t>{20, 21, 22, 23, 22, 21}));
  EXPECT_EQ(Vec(fg->LightMapIndices), (std::vector<int32_t>{30, 31, 32, 33, 32, 31}));

  // Corners are reversed within each triangle while the triangles keep their order: 0 1 2, 3 2 1
  // becomes 2 1 0, 1 2 3. Reversing the whole list would give 1 2 3 2 1 0 instead.
  fg->Reverse();
  EXPECT_EQ(Vec(fg->VertexIndices), (std::vector<int32_t>{2, 1, 0, 1, 2, 3}));
  EXPECT_EQ(Vec(fg->LightMapIndices), (std::vector<int32_t>{32, 31, 30, 31, 32, 33}));
}

TEST(FaceGroups, ShortPerCornerListsNeverReadPastTheirEnd) {
  TFGIndexTexCoordList fg;
  fg.Mode = fgmmQuads;
  for (int32_t i = 0; i < 4; ++i) fg.VertexIndices.Add(i);
  fg.TexCoords.Add(TAffineVector{1, 1, 0});  // one coordinate for four corners
  fg.ConvertToTriangles();
  EXPECT_EQ(Vec(fg.VertexIndices), (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(fg.TexCoords.Count(), 6);
  EXPECT_EQ(fg.TexCoords[0], (TAffineVector{1, 1, 0}));
  // Output corner 1 comes from input corner 1, which has no coordinate, so a zero vector fills the
  // gap and the list still matches the six vertex indices.
  EXPECT_EQ(fg.TexCoords[1], (TAffineVector{0, 0, 0}));
}

TEST(FaceGroups, FallbackIndicesUseTheVertexIndex) {
  TFGVertexNormalTexIndexList fg;
  fg.VertexIndices = {4, 5, 6};
  fg.TexCoordIndices = {7, 8, 9};
  // The normal list is empty, so the vertex index 5 stands in, while the filled texture list gives
  // its own 8.
  EXPECT_EQ(fg.NormalIndexAt(1), 5);
  EXPECT_EQ(fg.TexCoordIndexAt(1), 8);
}

}  // namespace

namespace {

TEST(FaceGroupStream, LightMapGroupRoundTrip) {
  TFGVertexNormalTexIndexListLigthMaps fg;
  fg.MaterialName = "Stone";
  fg.LightMapMaterialName = "LM1";
  fg.LightMapIndex = 3;
  fg.Mode = fgmmTriangleStrip;
  fg.Add(0, 1, 2);
  fg.Add(3, 4, 5);
  fg.Add(6, 7, 8);
  // Three entries in each list, all with different values, so that lists read back in the wrong
  // order cannot compare equal.
  fg.LightMapIndices = {9, 10, 11};
  TBinaryWriter w;
  fg.WriteToFiler(w);
  w.WriteInt32(0x5A5A5A5A);  // what follows must stay unread

  const std::vector<uint8_t> bytes = w.Data();
  TBinaryReader r(bytes);
  TFGVertexNormalTexIndexListLigthMaps back;
  back.ReadFromFiler(r);
  EXPECT_EQ(r.ReadInt32(), 0x5A5A5A5A);
  EXPECT_EQ(back.MaterialName, "Stone");
  EXPECT_EQ(back.LightMapMaterialName, "");  // kept by the native file, not here
  EXPECT_EQ(back.LightMapIndex, 3);
  EXPECT_EQ(back.Mode, fgmmTriangleStrip);
  EXPECT_EQ(back.VertexIndices, fg.VertexIndices);
  EXPECT_EQ(back.NormalIndices, fg.NormalIndices);
  EXPECT_EQ(back.TexCoordIndices, fg.TexCoordIndices);
  EXPECT_EQ(back.LightMapIndices, fg.LightMapIndices);
}

TEST(FaceGroupStream, UnknownVersionAndTruncationFail) {
  TFGVertexNormalTexIndexListLigthMaps fg;
  fg.Add(0, 0, 0);
  TBinaryWriter base;
  // The qualified call bypasses the override and writes just the base class part, so each block
  // below can append its own version, count and values.
  static_cast<const TFGVertexNormalTexIndexList&>(fg).TFGVertexNormalTexIndexList::WriteToFiler(
      base);
  TBinaryWriter w = base;
  w.WriteInt32(1);  // a later version of the extra list
  w.WriteInt32(1);
  w.WriteInt32(7);
  {
    const std::vector<uint8_t> bytes = w.Data();
    TBinaryReader r(bytes);
    TFGVertexNormalTexIndexListLigthMaps back;
    back.LightMapIndices = {1, 2};
    // The exception is caught by hand because its text is checked too, including the class name
    // and the version number.
    try {
      back.ReadFromFiler(r);
      FAIL() << "version 1 accepted";
    } catch (const EStreamError& e) {
      EXPECT_STREQ(e.what(), "TFGVertexNormalTexIndexListLigthMaps : unknown archive version 1");
    }
    EXPECT_EQ(back.VertexIndices, fg.VertexIndices);  // base data read so far stays
    // The list held two values beforehand, so being empty shows that a refused version does not
    // leave old light map indices beside the new vertex data.
    EXPECT_TRUE(back.LightMapIndices.Empty());
  }
  {
    // A count far beyond the data is refused before anything is allocated.
    TBinaryWriter t = base;
    t.WriteInt32(0);
    // At four bytes per index, 2^30 entries would need 4 GiB, a size that also wraps to 0 in 32
    // bits.
    t.WriteInt32(1 << 30);
    const std::vector<uint8_t> bytes = t.Data();
    TBinaryReader r(bytes);
    TFGVertexNormalTexIndexListLigthMaps back;
    EXPECT_THROW(back.ReadFromFiler(r), EReadError);
  }
  {
    // Only the first nine bytes are kept, so the reader runs out of data and has to throw instead
    // of returning a partly filled group as if it were complete.
    const std::vector<uint8_t> bytes(base.Data().begin(), base.Data().begin() + 9);
    TBinaryReader r(bytes);
    TFGVertexNormalTexIndexListLigthMaps back;
    EXPECT_THROW(back.ReadFromFiler(r), EReadError);
  }
}

}  // namespace
