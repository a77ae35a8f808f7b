/*
 * Builds small B3D files from nested chunks, loads them through TGLB3DVectorFile and compares the
 * resulting meshes, materials, lightmaps and vertex positions with values worked out by hand.
 * Node, Brushes and Textures make the chunks, B3dFile wraps them and LoadB3d reads the bytes into
 * a THolder, which owns the mesh and the material library under test. The expected values are in
 * engine axes, where the file's x and y are swapped. One test cuts and falsifies files to see them
 * refused, and the last one needs a model on disk and is skipped without it.
 */
#include "formats/b3d_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "format_test_support.h"
#include "formats2_test_files.h"

using namespace formats2files;
using formattest::THolder;

namespace {

// Lets the reader's exceptions through, which the test of damaged files depends on. The resource
// name is fixed because the bytes come from memory.
void LoadB3d(THolder& h, const std::vector<uint8_t>& bytes) {
  TGLB3DVectorFile file(&h.Mesh);
  file.ResourceName = "model.b3d";
  TBinaryReader r(bytes);
  file.LoadFromStream(r);
}

// The three points lie on one line, so this triangle has no area; it suits tests of indices,
// materials and counts, not of shape.
const std::vector<std::array<float, 3>> kTriangle = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};

// Child chunks go after the node's own fields and inside its body, so the size B3dChunk gets
// covers the whole subtree. The rotation has w first: {1, 0, 0, 0} is no turn.
TBytes Node(std::string_view name, const std::vector<TBytes>& children,
            std::array<float, 3> pos = {0, 0, 0}, std::array<float, 3> scale = {1, 1, 1},
            std::array<float, 4> rot = {1, 0, 0, 0}, std::string_view tag = "NODE") {
  TBytes n = B3dNodeFields(name, pos, scale, rot);
  for (const TBytes& c : children) n.Raw(c.B);
  return B3dChunk(tag, n);
}

// The slot count is written as given and not taken from the lists, so a test can make them
// disagree. In a well-formed file each brush lists exactly slotCount textures, with -1 for an
// unused slot.
TBytes Brushes(int32_t slotCount,
               const std::vector<std::pair<std::string, std::vector<int32_t>>>& b, float alpha = 1,
               float shininess = 0.5f) {
  TBytes c = LE();
  c.I4(slotCount);
  for (const auto& [name, textures] : b) {
    c.Str(name).F4(1).F4(0.5f).F4(0.25f).F4(alpha).F4(shininess).I4(0).I4(0);
    for (int32_t t : textures) c.I4(t);
  }
  return B3dChunk("BRUS", c);
}

// The 0.5, 0.25 and 2, 3 given to each texture come back as TextureOffset and TextureScale of the
// brush's material.
TBytes Textures(const std::vector<std::string>& names) {
  TBytes c = LE();
  for (const std::string& n : names) c.Str(n).I4(1).I4(2).F4(0.5f).F4(0.25f).F4(2).F4(3).F4(0);
  return B3dChunk("TEXS", c);
}

// Compares with a tolerance, since turns built from sqrt(0.5) don't come out exact.
void ExpectVec(const TAffineVector& got, TAffineVector want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "component " << i;
}

}  // namespace

TEST(B3dFile, MeshesTrianglesAndTextureCoordinates) {
  // Lower-case tags read like upper-case ones; seven indices keep six, reversed.
  const auto bytes = B3dFile(
      {Node("Body",
            {B3dMesh({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
                     {{-1, {0, 1, 2, 3, 4, 5, 0}}},
                     {{0.25f, 0.75f}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, "vrts", "tris")},
            {0, 0, 0}, {1, 1, 1}, {1, 0, 0, 0}, "node")});
  THolder h;
  LoadB3d(h, bytes);
  ASSERT_EQ(h.Mesh.MeshObjects.Count(), 1);
  const TMeshObject& m = *h.Mesh.MeshObjects[0];
  EXPECT_EQ(m.Name, "Body");
  ASSERT_EQ(m.Vertices.Count(), 6);
  // File (x, y, z) is the engine's (y, x, z).
  EXPECT_EQ(m.Vertices[0], (TAffineVector{2, 1, 3}));
  ASSERT_EQ(m.TexCoords.Count(), 6);
  // The second coordinate changes its sign: 0.75 in the file is -0.75 here.
  EXPECT_EQ(m.TexCoords[0], (TAffineVector{0.25f, -0.75f, 0}));
  ASSERT_EQ(m.FaceGroups.Count(), 1);
  const auto& g = dynamic_cast<const TFGVertexIndexList&>(*m.FaceGroups[0]);
  // Seven indices hold two whole triangles and one left over, which is dropped. Swapping x and y
  // mirrors the model, so the reversed order keeps each face's front side in front.
  EXPECT_EQ(g.VertexIndices, (TIntegerList{5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(g.MaterialName, "");
  EXPECT_EQ(g.LightMapIndex, -1);
}

// One set of two or three numbers gives texture coordinates, and two sets of two give lightmap
// coordinates as well. The other shapes in the table load without an error but leave both lists
// empty.
TEST(B3dFile, TextureSetsDecideTheCoordinates) {
  struct TCase {
    int32_t Sets, Size;
    bool Coords, Lightmap;
    TAffineVector First, Light;
  };
  const std::vector<TCase> cases = {
      {1, 2, true, false, {1, -2, 0}, {}},
      {1, 3, true, false, {1, -2, 3}, {}},
      {2, 2, true, true, {1, -2, 0}, {3, -4, 0}},
      {3, 2, false, false, {}, {}},
      {1, 4, false, false, {}, {}},
      {0, 0, false, false, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Sets) + " x " + std::to_string(c.Size));
    TBytes v = LE();
    v.I4(0).I4(c.Sets).I4(c.Size).Vec(0, 0, 0);
    // The numbers count up from 1, so a value shows which place it was read from: with 2 x 2 the
    // sets are (1, 2) and (3, 4), expected as (1, -2) and (3, -4).
    for (int k = 0; k < c.Sets * c.Size; ++k) v.F4(float(k + 1));
    TBytes mesh = LE();
    mesh.I4(-1).Raw(B3dChunk("VRTS", v).B);
    THolder h;
    LoadB3d(h, B3dFile({Node("N", {B3dChunk("MESH", mesh)})}));
    // The mesh has vertices but no TRIS chunk and must still give a mesh object.
    const TMeshObject& m = *h.Mesh.MeshObjects[0];
    ASSERT_EQ(m.TexCoords.Count(), c.Coords ? 1 : 0);
    if (c.Coords) ExpectVec(m.TexCoords[0], c.First);
    ASSERT_EQ(m.LightMapTexCoords.Count(), c.Lightmap ? 1 : 0);
    if (c.Lightmap) ExpectVec(m.LightMapTexCoords[0], c.Light);
  }
}

TEST(B3dFile, BrushesBecomeMaterials) {
  THolder h;
  TGLMaterialLibrary lightmaps;
  // Has to be set before loading, as the reader puts the lightmaps into this library.
  h.Mesh.LightmapLibrary = &lightmaps;
  const auto bytes =
      B3dFile({Textures({"a.png", "b.png", "c/tex.png", "d.png", "e.png", "light.png"}),
               Brushes(3, {{"Plain", {-1, -1, -1}},
                           {"Skin", {2, -1, 5}},
                           {"Glass", {-1, -1, -1}},
                           {"Metal", {0, 4, -1}}}),
               Node("N", {B3dMesh(kTriangle, {{3, {0, 1, 2}}, {1, {0, 1, 2}}})})});
  LoadB3d(h, bytes);
  // Brush names with their index; the triangle sets name them.
  for (const char* name : {"Plain0", "Skin1", "Glass2", "Metal3"})
    EXPECT_NE(h.Library.LibMaterialByName(name), nullptr) << name;
  const TMeshObject& m = *h.Mesh.MeshObjects[0];
  ASSERT_EQ(m.FaceGroups.Count(), 2);
  EXPECT_EQ(m.FaceGroups[0]->MaterialName, "Metal3");
  EXPECT_EQ(m.FaceGroups[1]->MaterialName, "Skin1");
  // Slots (2, -1, 5): texture 2 is the first texture, texture 5 the lightmap.
  ASSERT_EQ(lightmaps.Count(), 2);
  // Lightmaps are numbered in brush order, not in the order of the triangle sets: Skin comes
  // before Metal, so light.png is 0 and e.png is 1, although Metal's face group is the first. The
  // slot isn't fixed either: it is Skin's third and Metal's second.
  EXPECT_EQ(lightmaps.Items(0).Name, "light.png");
  EXPECT_EQ(lightmaps.Items(0).Texture.TextureMode, tmReplace);
  EXPECT_EQ(lightmaps.Items(1).Name, "e.png");
  EXPECT_EQ(m.FaceGroups[1]->LightMapIndex, 0);
  EXPECT_EQ(m.FaceGroups[0]->LightMapIndex, 1);
  const TGLLibMaterial& skin = *h.Library.LibMaterialByName("Skin1");
  EXPECT_TRUE(skin.Texture.Enabled());
  EXPECT_EQ(skin.TextureOffset, (TAffineVector{0.5f, 0.25f, 0}));
  EXPECT_EQ(skin.TextureScale, (TAffineVector{2, 3, 1}));
  EXPECT_EQ(skin.FrontProperties.Diffuse, (TVector{1, 0.5f, 0.25f, 1}));
  // The file's 0.5 is scaled by 100.
  EXPECT_EQ(skin.FrontProperties.Shininess(), 50);
  EXPECT_EQ(skin.MaterialOptions, moNoLighting);
  EXPECT_FALSE(h.Library.LibMaterialByName("Plain0")->Texture.Enabled());

  // The same file again reuses the materials; a translucent brush blends, and a shininess
  // beyond 1.28 stays at 128.
  LoadB3d(h, bytes);
  EXPECT_EQ(h.Library.Count(), 4);
  THolder t;
  // There is no node here, so the material must come from the brush chunk alone. Shininess 3 would
  // be 300 without the limit.
  LoadB3d(t, B3dFile({Brushes(0, {{"Glass", {}}}, 0.5f, 3)}));
  const TGLLibMaterial& glass = *t.Library.LibMaterialByName("Glass0");
  EXPECT_EQ(glass.BlendingMode, bmTransparency);
  EXPECT_EQ(glass.FaceCulling, fcNoCull);
  EXPECT_EQ(glass.FrontProperties.Shininess(), 128);
}

TEST(B3dFile, NodesArePlacedByTheirOwnAndTheirParentsTransforms) {
  const float h2 = std::sqrt(0.5f);
  // A quarter turn about the file's z axis (the engine's z as well).
  const std::array<float, 4> quarter{h2, 0, 0, h2};
  // In engine axes this point is (0, 1, 0). All three vertices are equal because only the first is
  // checked.
  const std::vector<std::array<float, 3>> point = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  struct TCase {
    const char* Title;
    TBytes File;
    int32_t Mesh;
    TAffineVector Want;  // engine axes
  };
  // Traced for the nested case in engine axes: the quarter turn takes (0, 1, 0) to (-1, 0, 0), the
  // inner position (5, 0, 0) moves it to (4, 0, 0), the outer scale makes it (8, 0, 0) and the
  // outer position adds (0, 100, 0).
  const std::vector<TCase> cases = {
      {"own scale, then position",
       {Node("N", {B3dMesh(point, {})}, {10, 20, 30}, {2, 3, 4})},
       0,
       {20 + 0, 10 + 2, 30}},
      {"zero rotation leaves it unrotated",
       {Node("N", {B3dMesh(point, {})}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0, 0})},
       0,
       {0, 1, 0}},
      {"quarter turn",
       {Node("N", {B3dMesh(point, {})}, {0, 0, 0}, {1, 1, 1}, quarter)},
       0,
       {-1, 0, 0}},
      {"ENT_ keeps rotation and scale, not its position",
       {Node("Lamp_ent_1", {B3dMesh(point, {})}, {10, 20, 30}, {2, 2, 2}, quarter)},
       0,
       {-2, 0, 0}},
      {"nested: own transform, then the parents'",
       {Node("Outer", {Node("Inner", {B3dMesh(point, {})}, {0, 5, 0}, {1, 1, 1}, quarter)},
             {100, 0, 0}, {2, 2, 2})},
       0,
       {2 * (5 - 1), 2 * 0 + 100, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    THolder h;
    LoadB3d(h, B3dFile({c.File}));
    ASSERT_GT(h.Mesh.MeshObjects.Count(), c.Mesh);
    ExpectVec(h.Mesh.MeshObjects[c.Mesh]->Vertices[0], c.Want);
  }
}

TEST(B3dFile, DamagedFilesAreRefusedWithAMessage) {
  const auto fixture = B3dFile({Textures({"a.png"}), Brushes(1, {{"B", {0}}}),
                                Node("N", {B3dMesh(kTriangle, {{0, {0, 1, 2}}})})});
  struct TCase {
    const char* Title;
    std::vector<uint8_t> Bytes;
    // Text the error message must contain, mostly the tag of the chunk at fault.
    const char* Names;
  };
  TBytes negative = LE();
  negative.Id("NODE").I4(-5);
  TBytes deep = Node("leaf", {});
  for (int i = 0; i < 1100; ++i) deep = Node("n", {deep});
  // The product of the two counts is 2^60, which wraps to 0 in 32 bits; a size check done in 32
  // bits would let it pass.
  TBytes hugeSets = LE();
  hugeSets.I4(0).I4(0x40000000).I4(0x40000000).Vec(0, 0, 0);
  TBytes mesh = LE();
  mesh.I4(-1).Raw(B3dChunk("VRTS", hugeSets).B);
  std::vector<TCase> cases = {
      {"brush texture beyond the textures", B3dFile({Brushes(1, {{"B", {3}}})}), "BRUS"},
      {"negative slot count", B3dFile({Brushes(-2, {{"B", {}}})}), "BRUS"},
      {"triangle brush beyond the brushes",
       B3dFile({Node("N", {B3dMesh(kTriangle, {{2, {0, 1, 2}}})})}), "TRIS"},
      {"vertex beyond the vertices", B3dFile({Node("N", {B3dMesh(kTriangle, {{-1, {0, 1, 3}}})})}),
       "TRIS"},
      {"negative chunk size", B3dFile({negative}), "NODE"},
      {"texture sets beyond the chunk", B3dFile({Node("N", {B3dChunk("MESH", mesh)})}), "VRTS"},
      {"nodes nested too deep", B3dFile({deep}), "nested"},
  };
  // Adds every proper prefix of the good file, from no bytes to one byte short.
  for (size_t n = 0; n < fixture.size(); ++n)
    cases.push_back({"cut", std::vector<uint8_t>(fixture.begin(), fixture.begin() + long(n)), ""});
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Title) + " (" + std::to_string(c.Bytes.size()) + " bytes)");
    THolder h;
    try {
      LoadB3d(h, c.Bytes);
      // Cuts before the first chunk's header leave nothing to read.
      EXPECT_LT(c.Bytes.size(), 8u) << "read";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.Names), std::string::npos) << e.what();
    }
  }
  // The uncut file must load, or the refusals above would prove nothing about the cuts.
  THolder h;
  LoadB3d(h, fixture);
  EXPECT_EQ(h.Mesh.MeshObjects[0]->TriangleCount(), 1);
}

TEST(B3dFile, RealFileOpensWithItsTriangles) {
  const std::string file = formattest::ModelsDir("b3d") + "/WusonBlitz.b3d";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no test data";
  THolder h;
  LoadB3d(h, ReadFileBytes(file));
  int32_t triangles = 0;
  for (int32_t i = 0; i < h.Mesh.MeshObjects.Count(); ++i) {
    const TMeshObject& m = *h.Mesh.MeshObjects[i];
    triangles += m.TriangleCount();
    // An index outside the vertices ends the test at once, before the total is compared.
    for (int32_t v : m.ExtractTriangleIndices()) ASSERT_TRUE(v >= 0 && v < m.Vertices.Count());
  }
  EXPECT_EQ(triangles, 3732);
}
