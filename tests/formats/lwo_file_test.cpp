/*
 * Tests the LWO reader at two depths. ReadObject parses bytes into the chunk tree alone, while
 * LoadLwo and LoadLwoSide run the whole reader, which fills the mesh and material library of a
 * THolder. The input is mostly built in memory as big-endian chunks, so a test can put one odd
 * length, bad index or unusual polygon in an otherwise plain file. The LwoChunks tests look at
 * strings, indexes, normals and surface parameters in the tree; the LwoFile tests look at
 * materials, triangles, messages and refusals. The last test opens sample files and is skipped
 * when their folder is absent.
 */
#include "formats/lwo_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "format_test_support.h"
#include "formats/lwo_chunks.h"
#include "formats/obj_export.h"
#include "formats/obj_file.h"
#include "formats2_test_files.h"

using namespace formats2files;
using formattest::THolder;

namespace {

// The stream reader lives only inside this call, and callers often pass a temporary byte vector,
// so the returned tree has to hold its own data. Read errors pass through as exceptions.
std::unique_ptr<TLWObjectFile> ReadObject(const std::vector<uint8_t>& bytes) {
  auto file = std::make_unique<TLWObjectFile>();
  TBinaryReader r(bytes);
  file->LoadFromStream(r);
  return file;
}

// Drops the side data that LoadLwoSide returns. Nothing is caught here, because the damaged-file
// test needs the reader's exception itself.
void LoadLwo(THolder& h, const std::vector<uint8_t>& bytes) {
  TGLLWOVectorFile file(&h.Mesh);
  file.ResourceName = "model.lwo";
  TBinaryReader r(bytes);
  file.LoadFromStream(r);
}

// Returns the first chunk in list order whose dynamic type is T, or null. It does not descend into
// nested lists, so a POLS is looked up in its layer's Items and a PTAG in the Items of its POLS.
template <class T>
const T* Find(const TLWChunkList& list) {
  for (const auto& c : list)
    if (const auto* t = dynamic_cast<const T*>(c.get())) return t;
  return nullptr;
}

// Takes only the first layer into account. It returns a reference into the tree, so a missing list
// has to throw instead of giving null, and the caller must keep the file object alive while using
// the result.
const TLWPols& FirstPols(const TLWObjectFile& f) {
  const TLWLayr* layer = Find<TLWLayr>(f.Chunks);
  const TLWPols* pols = layer ? Find<TLWPols>(layer->Items) : nullptr;
  if (!pols) throw std::runtime_error("no POLS");
  return *pols;
}

// The empty second field means that the surface has no source surface to inherit from. The angle
// is in radians, as the case that passes pi shows.
TLwoSurface Surface(const std::string& name, float sman) {
  TBytes a;
  a.F4(sman);
  return {name, "", {{"SMAN", a}}};
}

// Two triangles at a right angle sharing the edge of points 0 and 1: plane normals (0, 0, 1) and
// (0, 1, 0).
TLwoLayer Hinge(uint16_t tag0, uint16_t tag1) {
  // The shared edge runs 0 to 1 in the first triangle and 1 to 0 in the second, which keeps their
  // windings consistent. The plane normals are pi/2 (about 1.571) apart, so a smoothing angle of
  // 0.5 is below the crease and pi is above it.
  return {"Hinge",
          {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}},
          {{{0, 1, 2}, tag0}, {{1, 0, 3}, tag1}}};
}

// The tolerance leaves room for rounding in normalised vectors, which an exact comparison would
// reject.
void ExpectVec(const TAffineVector& got, TAffineVector want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "component " << i;
}

std::vector<std::array<float, 3>> Square() {
  return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
}

}  // namespace

TEST(LwoChunks, EvenStringsAndVariableIndexes) {
  struct TCase {
    std::vector<uint8_t> Bytes;
    std::string Text;
    int64_t Used;
  };
  // A string takes its characters, a zero and, if that makes an odd length, one more byte: "abc"
  // uses 4 bytes, "ab" uses 3 + 1, the empty string 1 + 1. The trailing 'x' shows that reading
  // stops before the next item.
  const std::vector<TCase> strings = {
      {{'a', 'b', 'c', 0, 'x'}, "abc", 4},
      {{'a', 'b', 0, 0, 'x'}, "ab", 4},
      {{0, 0, 'x'}, "", 2},
  };
  for (const TCase& c : strings) {
    TBinaryReader r(c.Bytes);
    EXPECT_EQ(ReadEvenString(r), c.Text);
    EXPECT_EQ(r.Position(), c.Used);
  }
  struct TIndex {
    std::vector<uint8_t> Bytes;
    int32_t Value;
    int64_t Used;
  };
  // A first byte of 255 selects the long form, so 0xFEFF (65279) is the largest number that two
  // bytes can carry. The second row checks that limit.
  const std::vector<TIndex> indexes = {
      {{0x12, 0x34}, 0x1234, 2},
      {{0xFE, 0xFF}, 0xFEFF, 2},
      // Four bytes after a first byte of 255: the 24-bit number, kept whole.
      {{0xFF, 0x01, 0x02, 0x03}, 0x010203, 4},
  };
  for (const TIndex& c : indexes) {
    TBinaryReader r(c.Bytes);
    EXPECT_EQ(ReadIndex(r), c.Value);
    EXPECT_EQ(r.Position(), c.Used);
  }
}

TEST(LwoChunks, FormHeaderIsCheckedAndOddChunksArePadded) {
  const auto tags = LwoChunk("TAGS", BE().S0("Red"));
  struct TCase {
    const char* Form;
    const char* Type;
    const char* Error;  // null: read
  };
  // The first id is matched without regard to case, but the type must be exactly "LWO2". Each of
  // the two checks has its own message.
  const std::vector<TCase> cases = {
      {"FORM", "LWO2", nullptr},
      {"form", "LWO2", nullptr},
      {"FORM", "lwo2", "Only Version 6.0+ version objects are supported."},
      {"FORM", "LWOB", "Only Version 6.0+ version objects are supported."},
      {"RIFF", "LWO2", "Invalid magic number. Not a valid Lightwave Object"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Form) + " " + c.Type);
    const auto bytes = LwoForm({tags}, c.Form, c.Type);
    if (!c.Error) {
      EXPECT_NO_THROW(ReadObject(bytes));
    } else {
      // A plain throw check would not compare the text, so the exception is caught here and its
      // message compared. Reaching the line after the read means that the file was wrongly
      // accepted.
      try {
        ReadObject(bytes);
        ADD_FAILURE() << "read";
      } catch (const ELWOError& e) {
        EXPECT_STREQ(e.what(), c.Error);
      }
    }
  }

  // A 3-byte chunk and a 3-byte surface parameter are each followed by a pad byte.
  TBytes surf;
  // XXXX is a parameter with no special meaning to the test. It stands before DIFF so that a
  // reader that forgot its pad byte would look for the next id one byte early and miss DIFF.
  surf.S0("Red").S0("").Raw(LwoChunk("XXXX", BE().Id("abc"), true));
  surf.Raw(LwoChunk("DIFF", BE().F4(0.5f), true));
  const auto file =
      ReadObject(LwoForm({LwoChunk("DESC", BE().Id("odd")), tags, LwoChunk("SURF", surf)}));
  // Pad bytes neither count as chunks nor end up in a chunk's data: DESC keeps exactly its three
  // bytes, and TAGS after it is still found.
  ASSERT_EQ(file->Chunks.size(), 3u);
  EXPECT_EQ(file->Chunks[0]->Data, (std::vector<uint8_t>{'o', 'd', 'd'}));
  const auto* s = Find<TLWSurf>(file->Chunks);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Name, "Red");
  EXPECT_FLOAT_EQ(s->FloatParam("DIFF"), 0.5f);
  EXPECT_EQ(file->TagName(0), "Red");
}

TEST(LwoChunks, PolygonsKeepFlagsAndFourByteIndexes) {
  // 70,000 points and polygons: point and polygon numbers beyond 16 bits come as four-byte
  // indexes and must keep their value.
  const uint32_t n = 70000;
  TLwoLayer layer{"Big"};
  for (uint32_t i = 0; i < n; ++i) layer.Points.push_back({float(i), float(i % 7), 0});
  // Polygon i joins points i, i + 1 and i + 2, wrapping at n, so the last two polygons mix the
  // highest point numbers with the lowest ones.
  for (uint32_t i = 0; i < n; ++i) layer.Polygons.push_back({{i, (i + 1) % n, (i + 2) % n}});
  // The flags share a word with the corner count, which sits in the low ten bits: (1 << 10) + 3 is
  // 0x0403. Indices keeps the whole word, while VertexCount has to mask the flags off and give 3.
  layer.Polygons[0].Flags = 1;  // 0x0403
  // Polygon 69999 does not fit in 16 bits either, so the polygon number in its tag pair also needs
  // the four-byte form.
  layer.Polygons[n - 1].Tag = 1;
  const auto file = ReadObject(MakeLwo({"A", "B"}, {}, {layer}));
  const TLWPols& pols = FirstPols(*file);
  ASSERT_EQ(pols.PolygonCount(), int32_t(n));
  EXPECT_EQ(pols.Indices[0], 0x0403);
  EXPECT_EQ(pols.VertexCount(0), 3);
  // Polygon 69998 has corners 69998, 69999 and 70000 % 70000 = 0. Cut to 16 bits, the first would
  // come back as 4462.
  const auto last = pols.Corners(int32_t(n) - 2);
  EXPECT_EQ(std::vector<int32_t>(last.begin(), last.end()),
            (std::vector<int32_t>{int32_t(n) - 2, int32_t(n) - 1, 0}));
  const auto* ptag = Find<TLWPTag>(pols.Items);
  ASSERT_NE(ptag, nullptr);
  EXPECT_EQ(ptag->Pairs.back().Polygon, int32_t(n) - 1);
  EXPECT_EQ(ptag->Pairs.back().Tag, 1);
}

TEST(LwoChunks, CornerNormalsSmoothWithinTheirOwnSurfacesAngle) {
  const float pi = std::numbers::pi_v<float>;
  // mean is the normalised sum of the two plane normals: (0, 1, 1) divided by the square root of
  // 2.
  const TAffineVector up{0, 0, 1}, side{0, 1, 0}, mean{0, std::sqrt(0.5f), std::sqrt(0.5f)};
  struct TCase {
    const char* Title;
    std::vector<TLwoSurface> Surfaces;
    uint16_t Tag0, Tag1;
    // Corner normals at the shared points of triangle 0 and triangle 1.
    TAffineVector Shared0, Shared1;
  };
  // In the mixed case triangle 0 has tag 1 (surface B, pi) and triangle 1 has tag 0 (surface A,
  // 0). At the same two points the first is therefore smoothed and the second keeps its plane
  // normal, so normals belong to corners and cannot be stored per point.
  const std::vector<TCase> cases = {
      {"angle 0: plane normals", {Surface("A", 0)}, 0, 0, up, side},
      {"angle below the crease: plane normals", {Surface("A", 0.5f)}, 0, 0, up, side},
      {"angle pi: every polygon at the point", {Surface("A", pi)}, 0, 0, mean, mean},
      {"each polygon its own surface's angle",
       {Surface("A", 0), Surface("B", pi)},
       1,
       0,
       mean,
       side},
      {"no surfaces: angle 0", {}, 0, 1, up, side},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    const auto file = ReadObject(MakeLwo({"A", "B"}, c.Surfaces, {Hinge(c.Tag0, c.Tag1)}));
    const TLWPols& pols = FirstPols(*file);
    ExpectVec(pols.PlaneNormals[0], up);
    ExpectVec(pols.PlaneNormals[1], side);
    // Triangle 0 is (0, 1, 2), triangle 1 is (1, 0, 3).
    ExpectVec(pols.CornerNormal(0, 0), c.Shared0);
    ExpectVec(pols.CornerNormal(0, 1), c.Shared0);
    // Point 2 belongs to triangle 0 alone, so no angle can change its normal; point 3 of triangle
    // 1 is the same case. The second argument is the corner's place in the polygon, not a point
    // number.
    ExpectVec(pols.CornerNormal(0, 2), up);
    ExpectVec(pols.CornerNormal(1, 0), c.Shared1);
    ExpectVec(pols.CornerNormal(1, 2), side);
  }
}

TEST(LwoChunks, SurfaceParametersComeFromTheSourceSurface) {
  // Derived sets only LUMI itself. DIFF and COLR have to be found by following its source name to
  // Base.
  TLwoSurface base{"Base", "", {{"DIFF", BE().F4(0.75f)}, {"COLR", BE().Vec(1, 0.5f, 0)}}};
  TLwoSurface derived{"Derived", "Base", {{"LUMI", BE().F4(0.25f)}}};
  // A loop of sources ends.
  TLwoSurface loop1{"L1", "L2"}, loop2{"L2", "L1"};
  // L1 and L2 name each other as source and neither has DIFF, so the search for it must notice
  // that it has come round and give null instead of running on.
  const auto file = ReadObject(MakeLwo({}, {base, derived, loop1, loop2}, {}));
  const TLWSurf* d = file->SurfaceByName("Derived");
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(d->FloatParam("DIFF"), 0.75f);
  EXPECT_FLOAT_EQ(d->FloatParam("LUMI"), 0.25f);
  ExpectVec(d->VectorParam("COLR"), {1, 0.5f, 0});
  const TLWSurf* l = file->SurfaceByName("L1");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->FindParam("DIFF"), nullptr);
  // Absent parameters.
  EXPECT_FLOAT_EQ(l->FloatParam("DIFF"), 0);
  // An absent vector parameter reads as (0, 1, 2), not as zeros. Code that needs to know whether a
  // vector was present must ask FindParam.
  ExpectVec(l->VectorParam("COLR"), {0, 1, 2});
}

TEST(LwoFile, SurfacesBecomeMaterials) {
  struct TCase {
    const char* Title;
    std::vector<std::pair<std::string, TBytes>> Params;
    TVector Diffuse;
    int32_t Shininess;
    TBlendingMode Blending;
  };
  // The colour is scaled by DIFF: (1, 0.5, 0) times 0.8 gives (0.8, 0.4, 0). TRAN goes into the
  // alpha and switches blending on; without it the alpha is 0 but the material stays opaque. The
  // expected shininess follows 2 to the power 7 x gloss, limited to 128: 0 gives 1, 0.5 gives 11.3
  // and so 11, 1 gives 128.
  const std::vector<TCase> cases = {
      {"no colour, no diffuse: black", {}, {0, 0, 0, 0}, 1, bmOpaque},
      {"colour, diffuse and transparency",
       {{"COLR", BE().Vec(1, 0.5f, 0)}, {"DIFF", BE().F4(0.8f)}, {"TRAN", BE().F4(0.25f)}},
       {0.8f, 0.4f, 0, 0.25f},
       1,
       bmTransparency},
      {"gloss 0.5", {{"GLOS", BE().F4(0.5f)}}, {0, 0, 0, 0}, 11, bmOpaque},
      {"gloss 1", {{"GLOS", BE().F4(1)}}, {0, 0, 0, 0}, 128, bmOpaque},
      {"gloss beyond 1 stays at 128", {{"GLOS", BE().F4(3)}}, {0, 0, 0, 0}, 128, bmOpaque},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    THolder h;
    // The file has no layers, so materials must come from the surfaces themselves and not from
    // polygons that use them.
    LoadLwo(h, MakeLwo({"S"}, {{"S", "", c.Params}}, {}));
    const TGLLibMaterial* m = h.Library.LibMaterialByName("S");
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(m->FrontProperties.Diffuse[i], c.Diffuse[i], 1e-6);
    EXPECT_EQ(m->FrontProperties.Shininess(), c.Shininess);
    EXPECT_EQ(m->BlendingMode, c.Blending);
  }

  // Double-sided surfaces copy the front to the back; a surface already in the library is
  // left as it was.
  THolder h;
  // The material has to be in the library before the load. The file's own "Kept" sets DIFF to 1,
  // which would change this diffuse colour if the reader wrote to it.
  h.Library.Add("Kept")->FrontProperties.Diffuse = {0.1f, 0.2f, 0.3f, 1};
  LoadLwo(
      h,
      MakeLwo(
          {},
          {{"Two", "", {{"SIDE", BE().U2(3)}, {"LUMI", BE().F4(1)}, {"COLR", BE().Vec(1, 1, 0)}}},
           {"Kept", "", {{"DIFF", BE().F4(1)}}}},
          {}));
  const TGLLibMaterial* two = h.Library.LibMaterialByName("Two");
  ASSERT_NE(two, nullptr);
  // Emission is the colour times LUMI, here (1, 1, 0) times 1 with alpha 1. Reading it from the
  // back side shows that the front was copied after it had been filled in.
  EXPECT_EQ(two->BackProperties.Emission, (TVector{1, 1, 0, 1}));
  EXPECT_EQ(two->BackProperties.Shininess(), two->FrontProperties.Shininess());
  EXPECT_EQ(h.Library.LibMaterialByName("Kept")->FrontProperties.Diffuse,
            (TVector{0.1f, 0.2f, 0.3f, 1}));
}

// Corners by polygon: the quad gives two triangles, the pair one degenerate triangle, the triangle
// itself, and the lone point nothing.
TEST(LwoFile, LayersBecomeMeshObjectsWithGroupsPerSurface) {
  // Polygons tagged B, A, B; a quad, a two-point polygon, a triangle and a single point.
  TLwoLayer first{"First", Square(), {{{0, 1, 2, 3}, 1}, {{0, 1}, 0}, {{1, 2, 3}, 1}, {{2}, 1}}};
  // The map names point 2 only. The other points still need a texture coordinate, since the groups
  // index vertices and texture coordinates with the same numbers.
  first.UV = {{2, {0.5f, 0.25f}}};
  THolder h;
  LoadLwo(h, MakeLwo({"A", "B"}, {{"A"}, {"B"}}, {first, {"Empty"}}));
  ASSERT_EQ(h.Mesh.MeshObjects.Count(), 2);
  const TMeshObject& m = *h.Mesh.MeshObjects[0];
  EXPECT_EQ(m.Name, "First");
  EXPECT_EQ(h.Mesh.MeshObjects[1]->Name, "Empty");
  EXPECT_EQ(h.Mesh.MeshObjects[1]->Vertices.Count(), 0);
  ASSERT_EQ(m.Vertices.Count(), 4);
  // Points no map names keep (0, 0).
  EXPECT_EQ(m.TexCoords[2], (TAffineVector{0.5f, 0.25f, 0}));
  EXPECT_EQ(m.TexCoords[1], (TAffineVector{0, 0, 0}));
  // Groups are created in the order in which polygons first use a surface, not in tag order:
  // polygon 0 is tagged B, so B comes first, and polygon 2 joins that group again.
  ASSERT_EQ(m.FaceGroups.Count(), 2);
  const auto& b = dynamic_cast<const TFGVertexNormalTexIndexList&>(*m.FaceGroups[0]);
  const auto& a = dynamic_cast<const TFGVertexNormalTexIndexList&>(*m.FaceGroups[1]);
  EXPECT_EQ(b.MaterialName, "B");
  EXPECT_EQ(a.MaterialName, "A");
  // The quad is fanned into 0 1 2 and 0 2 3, and the later triangle 1 2 3 is appended to the same
  // group.
  EXPECT_EQ(b.VertexIndices, (TIntegerList{0, 1, 2, 0, 2, 3, 1, 2, 3}));
  EXPECT_EQ(b.TexCoordIndices, b.VertexIndices);
  // The two-point polygon closes back on its first point and becomes the triangle 0 1 0, which has
  // no area.
  EXPECT_EQ(a.VertexIndices, (TIntegerList{0, 1, 0}));
  // One normal per corner, never shared.
  EXPECT_EQ(b.NormalIndices, (TIntegerList{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // Normals are counted per triangle corner written out: 9 in group B and 3 in group A.
  EXPECT_EQ(m.Normals.Count(), 12);
}

TEST(LwoFile, PolygonsOfMoreThanFourCornersAreSplitByEarClipping) {
  // An L of six corners (concave at corner 3), lying in the plane z = 0 through the origin.
  TLwoLayer layer{"L",
                  {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
                  {{{0, 1, 2, 3, 4, 5}}}};
  THolder h;
  LoadLwo(h, MakeLwo({"S"}, {{"S"}}, {layer}));
  const auto& g =
      dynamic_cast<const TFGVertexNormalTexIndexList&>(*h.Mesh.MeshObjects[0]->FaceGroups[0]);
  // Six corners make 6 - 2 = 4 triangles, hence 12 indices.
  ASSERT_EQ(g.VertexIndices.Count(), 12);
  // The four triangles cover the L's area (3) without overlap.
  const TAffineVectorList& v = h.Mesh.MeshObjects[0]->Vertices;
  float area = 0;
  for (int32_t t = 0; t < 4; ++t) {
    const TAffineVector a = v[g.VertexIndices[3 * t]], b = v[g.VertexIndices[3 * t + 1]],
                        c = v[g.VertexIndices[3 * t + 2]];
    // z is twice the signed area of the triangle in the xy plane: positive for a counter-clockwise
    // turn, which is also the way the L runs.
    const float z = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    EXPECT_GT(z, 0) << "triangle " << t << " keeps the polygon's turn";
    area += z / 2;
  }
  EXPECT_FLOAT_EQ(area, 3);
}

// The same load as LoadLwo, for tests that need what the reader reports besides the mesh: its
// warnings and the reason why nothing was read.
TVectorFileSideData LoadLwoSide(THolder& h, const std::vector<uint8_t>& bytes) {
  TGLLWOVectorFile file(&h.Mesh);
  file.ResourceName = "model.lwo";
  TBinaryReader r(bytes);
  return file.LoadFromStream(r);
}

// A polygon that folds onto a line (or crosses itself) has no ear to cut: it is split as a fan,
// so that the rest of the file opens and the triangle count is the polygon's n - 2, and the
// polygons so split are counted in one warning.
TEST(LwoFile, PolygonsWithoutAnEarAreFannedAndCountedInOneWarning) {
  TLwoLayer layer{"L",
                  {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {0, 1, 0}},
                  {{{0, 1, 2, 3, 4}}, {{4, 3, 2, 1, 0}}, {{0, 1, 5}}}};
  THolder h;
  const TVectorFileSideData side = LoadLwoSide(h, MakeLwo({"S"}, {{"S"}}, {layer}));
  ASSERT_EQ(h.Mesh.MeshObjects.Count(), 1);
  const auto& g =
      dynamic_cast<const TFGVertexNormalTexIndexList&>(*h.Mesh.MeshObjects[0]->FaceGroups[0]);
  // The two five-point lines give 5 - 2 = 3 triangles each and the proper triangle gives 1. All
  // three polygons have the same tag, so they share this group.
  EXPECT_EQ(g.TriangleCount(), 3 + 3 + 1);
  // The fan of the line: every triangle from the polygon's first corner.
  EXPECT_EQ(std::vector<int32_t>(g.VertexIndices.Data.begin(), g.VertexIndices.Data.begin() + 9),
            (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
  ASSERT_EQ(side.Messages.size(), 1u);
  EXPECT_NE(side.Messages[0].find("2 polygons"), std::string::npos) << side.Messages[0];
  // Triangles were produced, so the warning must not come with a reason for refusing the file.
  EXPECT_TRUE(side.NothingReadReason.empty());
}

// A star of eight corners, concave at every other one, is split inside it without a warning,
// whichever way its corners run.
TEST(LwoFile, ConcaveStarIsSplitInsideWithoutAWarning) {
  // Tips lie at distance 1 and notches at 0.3 (0.212132 on both axes). Corners 0, 1 and 2 turn
  // against the outline, so a plain fan from corner 0 would begin with a triangle outside the
  // star.
  const std::vector<std::array<float, 3>> star = {
      {1, 0, 0},  {0.212132f, 0.212132f, 0},   {0, 1, 0},  {-0.212132f, 0.212132f, 0},
      {-1, 0, 0}, {-0.212132f, -0.212132f, 0}, {0, -1, 0}, {0.212132f, -0.212132f, 0}};
  std::vector<TAffineVector> corners;
  for (const auto& p : star) corners.push_back({p[0], p[1], p[2]});
  const std::vector<std::vector<uint32_t>> orders = {{0, 1, 2, 3, 4, 5, 6, 7},
                                                     {7, 6, 5, 4, 3, 2, 1, 0}};
  for (const auto& order : orders) {
    SCOPED_TRACE(order[0]);
    TLwoLayer layer{"Star", star, {{order}}};
    THolder h;
    const TVectorFileSideData side = LoadLwoSide(h, MakeLwo({"S"}, {{"S"}}, {layer}));
    // The streamed text is evaluated only if the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(side.Messages.empty()) << side.Messages.front();
    const auto& g =
        dynamic_cast<const TFGVertexNormalTexIndexList&>(*h.Mesh.MeshObjects[0]->FaceGroups[0]);
    // The outline is rebuilt in the order under test, because the triangles are compared with a
    // polygon running the same way.
    std::vector<TAffineVector> polygon;
    for (const uint32_t k : order) polygon.push_back(corners[k]);
    formattest::ExpectTrianglesSplitThePolygon(h.Mesh.MeshObjects[0]->Vertices, g.VertexIndices,
                                               polygon);
  }
}

// Polygons of types the reader leaves out give no triangles; the side data says why, for the
// open to refuse the file with it.
TEST(LwoFile, FilesOfSubdivisionPatchesOnlyNameWhyNothingWasRead) {
  const auto tags = LwoChunk("TAGS", BE().S0("S"));
  const auto layr = LwoChunk("LAYR", BE().U2(0).U2(0).Vec(0, 0, 0).S0("L"));
  const auto pnts = LwoChunk("PNTS", BE().Vec(0, 0, 0).Vec(1, 0, 0).Vec(0, 1, 0).Vec(1, 1, 0));
  const auto ptag = LwoChunk("PTAG", BE().Id("SURF").U2(0).U2(0));
  struct TCase {
    const char* Title;
    std::vector<uint8_t> Bytes;
    const char* Reason;  // empty: none
  };
  // A reason is expected only if there were polygons and none could be used. FACE polygons beside
  // the patches clear it, and a file without polygons has no type to blame.
  const std::vector<TCase> cases = {
      {"subdivision patches",
       LwoForm({tags, layr, pnts, LwoChunk("POLS", BE().Id("SUBD").U2(4).U2(0).U2(1).U2(3).U2(2)),
                ptag}),
       "its polygons are of the type SUBD, which is not read; only FACE polygons are."},
      {"patches beside faces",
       LwoForm({tags, layr, pnts, LwoChunk("POLS", BE().Id("SUBD").U2(3).U2(0).U2(1).U2(2)), ptag,
                LwoChunk("POLS", BE().Id("FACE").U2(3).U2(0).U2(1).U2(2)), ptag}),
       ""},
      {"no polygons", LwoForm({tags, layr, pnts}), ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    THolder h;
    const TVectorFileSideData side = LoadLwoSide(h, c.Bytes);
    EXPECT_EQ(side.NothingReadReason, c.Reason);
  }
}

// A surface without transparency is drawn opaque, whatever the diffuse alpha the surface gives
// its material: the OBJ export writes it opaque ("d 1"), and a transparent one with its alpha.
TEST(LwoFile, ExportedSurfacesKeepTheOpacityTheyAreDrawnWith) {
  // Each half of the square uses its own surface, so both materials are in use when the mesh is
  // exported.
  TLwoLayer layer{"L", Square(), {{{0, 1, 2}, 0}, {{0, 2, 3}, 1}}};
  THolder h;
  LoadLwo(h, MakeLwo({"Solid", "Glass"},
                     {{"Solid", "", {{"COLR", BE().Vec(1, 0, 0)}, {"DIFF", BE().F4(1)}}},
                      {"Glass", "", {{"COLR", BE().Vec(0, 0, 1)}, {"TRAN", BE().F4(0.25f)}}}},
                     {layer}));
  const std::string mtl = ObjMtlText(h.Mesh, {});
  // Finds the material's block, then the next line starting with "d ". Including the line break in
  // the search keeps it from matching inside "Kd ". The offset of 2 skips that break, and the text
  // up to the next one is returned.
  const auto opacity = [&mtl](const std::string& material) {
    const size_t block = mtl.find("newmtl " + material + "\r\n");
    if (block == std::string::npos) return std::string("no block");
    const size_t d = mtl.find("\r\nd ", block);
    return mtl.substr(d + 2, mtl.find("\r\n", d + 2) - d - 2);
  };
  EXPECT_EQ(opacity("Solid"), "d 1.000000") << mtl;
  EXPECT_EQ(opacity("Glass"), "d 0.250000") << mtl;
  // Read back, the solid surface stays opaque.
  THolder back;
  // The lines must be prepared after the text is set and before a material is read from them. The
  // material is added under the name of the exported block.
  TGLMTLFile file;
  file.SetText(mtl);
  file.PrepareLines();
  TGLLibMaterial& solid = *back.Library.Add("Solid");
  SetMaterialFromMtl(file, solid, back.Library);
  EXPECT_EQ(solid.BlendingMode, bmOpaque);
  EXPECT_EQ(solid.FrontProperties.Diffuse[3], 1);
}

TEST(LwoFile, DamagedFilesAreRefusedWithAMessage) {
  // This file must be valid: its cuts are meant to fail because of the cut alone. The end of the
  // test loads it whole to prove that.
  TLwoLayer good{"L", Square(), {{{0, 1, 2, 3}}}};
  good.UV = {{3, {1, 1}}};
  const auto fixture = MakeLwo({"S"}, {{"S", "", {{"DIFF", BE().F4(1)}}}}, {good});

  struct TCase {
    const char* Title;
    std::vector<uint8_t> Bytes;
    const char* Names;  // a part of the message
  };
  const auto layr = LwoChunk("LAYR", BE().U2(0).U2(0).Vec(0, 0, 0).S0("L"));
  const auto pnts = LwoChunk("PNTS", BE().Vec(0, 0, 0).Vec(1, 0, 0).Vec(0, 1, 0));
  const auto tags = LwoChunk("TAGS", BE().S0("S"));
  const auto pols = LwoChunk("POLS", BE().Id("FACE").U2(3).U2(0).U2(1).U2(2));
  // Each entry is a plain file with one thing wrong, and the expected text names the chunk or the
  // check that must catch it. For example, three points allow indexes 0 to 2, so index 3 is
  // refused, as is any index while the layer has no points yet.
  std::vector<TCase> cases = {
      {"empty file", {}, "Invalid magic number"},
      {"point beyond the points",
       LwoForm({tags, layr, pnts, LwoChunk("POLS", BE().Id("FACE").U2(3).U2(0).U2(1).U2(3))}),
       "POLS"},
      {"polygons before points", LwoForm({tags, layr, pols, pnts}), "POLS"},
      {"polygons outside a layer", LwoForm({tags, pnts, pols}), "POLS"},
      {"tag of a polygon beyond its list",
       LwoForm({tags, layr, pnts, pols, LwoChunk("PTAG", BE().Id("SURF").U2(1).U2(0))}), "PTAG"},
      {"tag beyond the tags",
       LwoForm({tags, layr, pnts, pols, LwoChunk("PTAG", BE().Id("SURF").U2(0).U2(5))}), "TAGS"},
      {"polygon tags before polygons",
       LwoForm({tags, layr, pnts, LwoChunk("PTAG", BE().Id("SURF").U2(0).U2(0))}), "PTAG"},
      {"map of a point beyond the points",
       LwoForm(
           {tags, layr, pnts, LwoChunk("VMAP", BE().Id("TXUV").U2(2).S0("UV").U2(7).F4(0).F4(0))}),
       "VMAP"},
      {"corner count beyond the chunk",
       LwoForm({tags, layr, pnts, LwoChunk("POLS", BE().Id("FACE").U2(900).U2(0))}), "count"},
      {"chunk size beyond the file",
       LwoForm({tags, layr, BE().Id("PNTS").U4(0x7FFFFFF0).Vec(0, 0, 0).B}), "PNTS"},
  };
  // Every cut of a good file.
  for (size_t n = 0; n < fixture.size(); ++n)
    cases.push_back({"cut", std::vector<uint8_t>(fixture.begin(), fixture.begin() + long(n)), ""});

  // The cuts run from 0 bytes to one byte short of the whole file, including those that end
  // exactly between two chunks. Their expected text is empty, which matches any message, so for
  // them only the refusal counts.
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Title) + " (" + std::to_string(c.Bytes.size()) + " bytes)");
    THolder h;
    try {
      LoadLwo(h, c.Bytes);
      ADD_FAILURE() << "read";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.Names), std::string::npos) << e.what();
    }
  }
  THolder h;
  LoadLwo(h, fixture);
  EXPECT_EQ(h.Mesh.MeshObjects[0]->TriangleCount(), 2);
}

TEST(LwoFile, RealFilesOpenWithTheirTriangles) {
  const std::string dir = formattest::ModelsDir("lwo");
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no test data";
  struct TCase {
    const char* File;
    int32_t Triangles;
  };
  // A box has six quads and so 12 triangles; the 66-corner polygon gives 66 - 2 = 64.
  for (const TCase& c : {TCase{"boxuv.lwo", 12}, TCase{"box_2uv_1unused.lwo", 12},
                         TCase{"concave_polygon.lwo", 64}}) {
    SCOPED_TRACE(c.File);
    THolder h;
    LoadLwo(h, ReadFileBytes(dir + "/" + c.File));
    ASSERT_EQ(h.Mesh.MeshObjects.Count(), 1);
    EXPECT_EQ(h.Mesh.MeshObjects[0]->TriangleCount(), c.Triangles);
  }
  // The 66 corners of the concave polygon (a ring cut open, visiting two points twice) lie in
  // the plane x = -1.146: its triangles turn one way and cover the ring's area once.
  THolder h;
  const auto bytes = ReadFileBytes(dir + "/concave_polygon.lwo");
  LoadLwo(h, bytes);
  const TMeshObject& m = *h.Mesh.MeshObjects[0];
  // Twice the signed area seen along the x axis. Only y and z are used, because the polygon lies
  // in a plane of constant x.
  const auto area2 = [&](int32_t a, int32_t b, int32_t c) {
    const TAffineVector p = m.Vertices[a], q = m.Vertices[b], r = m.Vertices[c];
    return double(q[1] - p[1]) * (r[2] - p[2]) - double(q[2] - p[2]) * (r[1] - p[1]);
  };
  const TIntegerList tri = m.ExtractTriangleIndices();
  double sum = 0, smallest = 1e9, largest = -1e9;
  for (int32_t t = 0; t + 2 < tri.Count(); t += 3) {
    const double a = area2(tri[t], tri[t + 1], tri[t + 2]);
    sum += a;
    smallest = std::min(smallest, a);
    largest = std::max(largest, a);
  }
  // The same bytes are parsed a second time as a chunk tree, since the mesh no longer holds the
  // polygon's original corner order.
  const auto file = ReadObject(bytes);
  const auto corners = FirstPols(*file).Corners(0);
  // Signed fan areas from corner 0 add up to the outline's true area even if it is concave,
  // because the parts outside it cancel. The terms with a repeated corner are zero.
  double polygon = 0;
  for (size_t k = 0; k < corners.size(); ++k)
    polygon += area2(corners[0], corners[k], corners[(k + 1) % corners.size()]);
  EXPECT_NEAR(sum, polygon, 1e-4);
  // Equal sums alone would allow overlaps that cancel out, so no two triangles may turn opposite
  // ways. Zero areas are accepted.
  EXPECT_TRUE(smallest >= 0 || largest <= 0) << smallest << " " << largest;
}
