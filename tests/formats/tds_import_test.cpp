/*
 * Feeds 3DS files made in memory to the importer and checks the engine meshes, materials and side
 * data that come out. The central rule under test is when two faces share a vertex and when a
 * corner gets a copy, which the vertex counts show. Other tests cover face groups, opacity and
 * shininess, where textures are looked for, and bad input. The last ones load files from the test
 * data folder by way of the registered formats, and are skipped when that data is not there.
 */
#include "formats/tds_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>

#include "../test_paths.h"
#include "common/engine_mesh_conversion.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "engine/vector_geometry.h"
#include "formats/format_registry.h"
#include "formats/tds_chunks.h"
#include "model/model_records.h"
#include "tds_test_files.h"
#include "vxmfile/engine_to_model.h"

using namespace tdsfiles;

namespace {

// Library is declared before Holder, which keeps a pointer to it, so it is destroyed after it.
struct TImported {
  TGLMaterialLibrary Library;
  TGLFreeForm Holder;
  TImported() { Holder.MaterialLibrary = &Library; }

  // Keeps the read's side data in Side.
  void Load(const std::vector<uint8_t>& bytes, const std::string& resourceName = {}) {
    TGL3DSVectorFile file(&Holder);
    // Must be set before the read: textures are looked for in the folder of this path.
    file.ResourceName = resourceName;
    TBinaryReader r(bytes);
    Side = file.LoadFromStream(r);
  }
  TVectorFileSideData Side;
  TMeshObject& Object(int32_t i) { return *Holder.MeshObjects[i]; }
};

TEST(TDSImport, SmoothingDecidesWhichCornersShareVertices) {
  struct TCase {
    const char* Title;
    std::vector<uint32_t> Words;
    int32_t Vertices;
  };
  // A cube has 8 vertices and 36 corners. Without sharing, 8 corners use the original vertices and
  // 28 get copies. With one group per side each side has its own 4, so 24. With {1, 1} one side
  // keeps 4 and the other 10 faces need 30.
  const std::vector<TCase> cases = {
      {"no smoothing chunk: every later use of a vertex is a copy", {}, 36},
      {"all faces in group 1", std::vector<uint32_t>(12, 1), 8},
      {"all faces without group", std::vector<uint32_t>(12, 0), 8 + 28},
      // Faces of one side share their lowest bit; sides differ.
      {"one group per side", {1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32}, 24},
      {"fewer words than faces count as 0", {1, 1}, 4 + 30},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TImported im;
    im.Load(Make3ds({}, {Cube("Box", c.Words)}));
    ASSERT_EQ(im.Holder.MeshObjects.Count(), 1);
    TMeshObject& obj = im.Object(0);
    EXPECT_EQ(obj.Vertices.Count(), c.Vertices);
    EXPECT_EQ(obj.Normals.Count(), c.Vertices);
    ASSERT_EQ(obj.FaceGroups.Count(), 1);
    const auto& g = dynamic_cast<const TFGVertexNormalTexIndexList&>(*obj.FaceGroups[0]);
    ASSERT_EQ(g.VertexIndices.Count(), 36);
    // Every corner keeps its position and gets a unit normal facing out of the cube.
    const TAffineVector centre{0.5f, 0.5f, 0.5f};
    for (int32_t k = 0; k < 36; ++k) {
      const int32_t v = g.VertexIndices[k];
      ASSERT_TRUE(v >= 0 && v < obj.Vertices.Count());
      // Normals are made one for each vertex, so both indices of a corner agree.
      EXPECT_EQ(g.NormalIndices[k], v);
      const TAffineVector n = obj.Normals[v];
      EXPECT_NEAR(VectorLength(n), 1, 1e-5);
      // The centre is inside the cube, so a positive product means the normal points away from it;
      // a normal turned inwards would make it negative.
      EXPECT_GT(VectorDotProduct(n, VectorSubtract(obj.Vertices[v], centre)), 0);
    }
    const TSmooth3DsMeshs& smoothing = im.Side.SmoothGroups;
    ASSERT_EQ(smoothing.Items.size(), 1u);
    ASSERT_EQ(smoothing.Items[0].Items.size(), 1u);
    std::vector<uint32_t> expected = c.Words;
    // Missing words are filled with 0 up to the 12 faces, but a file without the words gives an
    // empty list, so the two cases stay apart.
    if (!expected.empty()) expected.resize(12, 0);
    EXPECT_EQ(smoothing.Items[0].Items[0].Items, expected);
    // The 3DS reader names no face groups and gives no default material.
    EXPECT_TRUE(im.Side.FaceGroupNames.empty());
    EXPECT_TRUE(im.Side.DefaultMaterialName.empty());
  }
}

TEST(TDSImport, LowestSmoothingBitDecidesSharing) {
  // Two faces sharing the edge 1-2.
  for (auto [w1, w2, shared] : {std::tuple{1u, 3u, true}, std::tuple{2u, 3u, false}}) {
    // Both faces use vertices 1 and 2. Unshared, the second face gets copies of these two: 4 + 2 =
    // 6.
    TObjSpec o{.Name = "Pair",
               .Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
               .Faces = {{0, 1, 2, 7}, {1, 3, 2, 7}},
               .Words = {w1, w2}};
    TImported im;
    im.Load(Make3ds({}, {o}));
    // 1 and 3 have the same lowest bit and share. 2 and 3 have a bit in common, but their lowest
    // bits are 2 and 1, so they do not.
    EXPECT_EQ(im.Object(0).Vertices.Count(), shared ? 4 : 6) << w1 << " " << w2;
  }
}

TEST(TDSImport, ObjectsGroupsAndMaterials) {
  TObjSpec box = Cube("Box");
  box.TexVertices.assign(8, {0.25f, 0.75f});
  // Face 11 is in no group; face 0 is in two; index 40 names no face.
  box.Groups = {{"Red", {0, 1, 2, 3, 4}}, {"Glass", {5, 6, 7, 8, 9, 0, 40}}, {"Faded", {10}}};
  TObjSpec plain = Cube("Plain");
  // Gives no mesh object, as the count of 2 below shows, and neither does the hidden cube.
  TObjSpec twoVertices{.Name = "Line", .Vertices = {{0, 0, 0}, {1, 0, 0}}};
  TObjSpec hidden = Cube("Hidden");
  hidden.Hidden = true;
  const std::vector<TMatSpec> materials = {
      {.Name = "RED", .Diffuse = {1, 0, 0}, .Shininess = 1.5f, .ShinStrength = -0.5f},
      {.Name = "Glass", .Transparency = 0.5f, .ShinStrength = 0.25f},
      {.Name = "Faded", .Transparency = 0.3f, .Falloff = true},
  };
  TImported im;
  im.Library.Add("Glass");  // a material already in the library is kept as it is
  im.Load(Make3ds(materials, {twoVertices, box, hidden, plain}));

  ASSERT_EQ(im.Holder.MeshObjects.Count(), 2);
  ASSERT_EQ(im.Side.SmoothGroups.Items.size(), 2u);
  TMeshObject& obj = im.Object(0);
  EXPECT_EQ(obj.Name, "Box");
  EXPECT_EQ(obj.Mode, momFaceGroups);
  // Texture coordinates follow the vertices, so a copied vertex brings its own.
  EXPECT_EQ(obj.TexCoords.Count(), obj.Vertices.Count());
  EXPECT_EQ(obj.TexCoords[obj.TexCoords.Count() - 1], (TAffineVector{0.25f, 0.75f, 0}));
  ASSERT_EQ(obj.FaceGroups.Count(), 3);
  // Three corners for each valid face: Red has 5 faces, Glass has 5 to 9 and 0, which makes 6 with
  // index 40 dropped, and Faded has 1. Face 11 appears in none of them.
  const std::vector<std::pair<std::string, int32_t>> groups = {
      {"Red", 15}, {"Glass", 18}, {"Faded", 3}};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(obj.FaceGroups[i]->MaterialName, groups[static_cast<size_t>(i)].first);
    EXPECT_EQ(obj.FaceGroups[i]->CornerCount(), groups[static_cast<size_t>(i)].second);
  }
  // Without smoothing words the side data holds empty entries, one per group.
  EXPECT_EQ(im.Side.SmoothGroups.Items[0].Items.size(), 3u);
  EXPECT_TRUE(im.Side.SmoothGroups.Items[0].Items[0].Items.empty());

  // Box and Plain are left, so index 1 is Plain. It has no material groups, and its faces go to
  // one group without a name.
  TMeshObject& other = im.Object(1);
  ASSERT_EQ(other.FaceGroups.Count(), 1);
  EXPECT_EQ(other.FaceGroups[0]->MaterialName, "");
  EXPECT_EQ(other.FaceGroups[0]->CornerCount(), 36);
  ASSERT_EQ(other.TexCoords.Count(), 1);  // one zero coordinate for every corner

  ASSERT_EQ(im.Library.Count(), 3);  // Glass kept, "Red" (from "RED") and "Faded" made
  const TGLLibMaterial* red = im.Library.LibMaterialByName("Red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->FrontProperties.Diffuse, (TVector{1, 0, 0, 1}));
  EXPECT_EQ(red->FrontProperties.Specular, (TVector{0, 0, 0, 0}));  // shininess above 100 %
  EXPECT_EQ(red->FrontProperties.Shininess(), 128);  // negative strength clamps to the range
  EXPECT_EQ(red->BlendingMode, bmOpaque);
  const TGLLibMaterial* glass = im.Library.LibMaterialByName("Glass");
  // The file's Glass is half transparent; still opaque means the library's own material was not
  // overwritten.
  EXPECT_EQ(glass->BlendingMode, bmOpaque);
  const TGLLibMaterial* faded = im.Library.LibMaterialByName("Faded");
  ASSERT_NE(faded, nullptr);
  // 30 % transparent is 70 % opaque, with or without the falloff flag's sign.
  EXPECT_FLOAT_EQ(faded->FrontProperties.Diffuse[3], 0.7f);
  EXPECT_EQ(faded->BlendingMode, bmTransparency);
}

TEST(TDSImport, OpacityAndShininessOfMaterials) {
  struct TCase {
    float Transparency;
    bool Falloff;
    float ShinStrength;
    float Alpha;
    TBlendingMode Blending;
    int32_t Shininess;
  };
  // Alpha is 1 - transparency and shininess (1 - strength) * 128, each held within its range:
  // strength 0.5 gives 64, transparency 1.5 gives alpha 0, strength 2 gives 0. A NaN transparency
  // counts as opaque and a NaN strength as shininess 0. The falloff flag does not change the
  // alpha.
  const std::vector<TCase> cases = {
      {0, false, 0, 1, bmOpaque, 128},          {0.5f, false, 0.5f, 0.5f, bmTransparency, 64},
      {0.5f, true, 1, 0.5f, bmTransparency, 0}, {1.5f, false, 2, 0, bmTransparency, 0},
      {NAN, false, NAN, 1, bmOpaque, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Transparency);
    TObjSpec box = Cube("Box");
    box.Groups = {{"M", {0}}};
    TImported im;
    im.Load(Make3ds({{.Name = "M",
                      .Transparency = c.Transparency,
                      .Falloff = c.Falloff,
                      .ShinStrength = c.ShinStrength}},
                    {box}));
    const TGLLibMaterial& m = im.Library.Items(0);
    EXPECT_FLOAT_EQ(m.FrontProperties.Diffuse[3], c.Alpha);
    EXPECT_EQ(m.BlendingMode, c.Blending);
    EXPECT_EQ(m.FrontProperties.Shininess(), c.Shininess);
  }
}

TEST(TDSImport, FaceNamingAMissingVertexIsRefused) {
  TObjSpec box = Cube("Box");
  // The cube's vertices are 0 to 7, so 8 is the first index out of range.
  box.Faces[3].V2 = 8;
  TImported im;
  try {
    im.Load(Make3ds({}, {box}));
    FAIL() << "no error";
  } catch (const E3DSError& e) {
    EXPECT_NE(std::string(e.what()).find("vertex 8 of 8"), std::string::npos) << e.what();
  }
}

TEST(TDSImport, SplitBeyondSixteenBitsKeepsEveryVertex) {
  // 30000 faces over three vertices without smoothing: every corner after the first three
  // gets its own vertex, far more than 16-bit indices address.
  TObjSpec fan{.Name = "Fan", .Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  // The same face again and again gives 3 * 30000 = 90000 corners, above the 65536 values of a
  // 16-bit index.
  fan.Faces.assign(30000, {0, 1, 2, 7});
  TImported im;
  im.Load(Make3ds({}, {fan}));
  const TMeshObject& obj = im.Object(0);
  ASSERT_EQ(obj.Vertices.Count(), 90000);
  const auto& g = *obj.FaceGroups[0];
  const TIntegerList corners = g.TriangleVertexIndices();
  ASSERT_EQ(corners.Count(), 90000);
  for (int32_t k = 0; k < corners.Count(); ++k) {
    // New vertices are appended in corner order, so corner k uses vertex k: corner 3 uses vertex
    // 3, a copy of vertex 0.
    ASSERT_EQ(corners[k], k);
    ASSERT_EQ(obj.Vertices[corners[k]], obj.Vertices[k % 3]);
  }
}

TEST(TDSImport, TextureNamesAreLookedUpAsPlainNamesInTheModelFolder) {
  // Both kinds of slash separate folders, blanks around the name go and case stays. A name that
  // ends in a slash or in ".." leaves nothing to look up.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"wood.png", "wood.png"},
      {"  C:\\Maps\\Wood.PNG ", "Wood.PNG"},
      {"../../etc/passwd", "passwd"},
      {"/abs/path/x.bmp", "x.bmp"},
      {"maps\\..", ""},
      {"dir/", ""},
      {"..", ""},
  };
  for (const auto& [in, out] : names) EXPECT_EQ(PlainTextureFileName(in), out) << in;

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string root = dir.path().toStdString();
  ASSERT_TRUE(QDir(dir.path()).mkdir("model"));
  // Unequal sides, so that swapping width and height would show.
  QImage image(4, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(root + "/model/wood.png")));
  // One level above the model folder, exactly where "../outside.png" leads from there.
  ASSERT_TRUE(image.save(QString::fromStdString(root + "/outside.png")));

  TObjSpec box = Cube("Box");
  box.Groups = {{"Wood", {0}}, {"Escape", {1}}};
  TImported im;
  // box.3ds itself is not on disk: Load reads from memory, and the path serves to find the folder.
  im.Load(Make3ds({{.Name = "Wood", .Texture = "C:\\textures\\wood.png"},
                   {.Name = "Escape", .Texture = "../outside.png"}},
                  {box}),
          root + "/model/box.3ds");
  const TGLLibMaterial* wood = im.Library.LibMaterialByName("Wood");
  ASSERT_NE(wood, nullptr);
  EXPECT_TRUE(wood->Texture.Enabled());
  EXPECT_EQ(wood->Texture.TextureMode, tmModulate);
  EXPECT_EQ(wood->Texture.Image.size(), QSize(4, 2));
  // "../outside.png" is looked for as "outside.png" in the model's folder only.
  EXPECT_FALSE(im.Library.LibMaterialByName("Escape")->Texture.HasImage());
  EXPECT_TRUE(im.Library.TexturePaths.empty());  // the search path is put back
}

// The triangle counts another importer reads from the test models.
TEST(TDSImport, TestModelsGiveTheirTriangleCounts) {
  const std::string folder = TestDataDir() + "/models/3ds/";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no test data in " << folder;
  RegisterVectorFileFormats();
  const std::vector<std::pair<std::string, int32_t>> files = {
      {"fels.3ds", 768},
      {"test1.3ds", 108},
      {"cubes_with_alpha.3DS", 60},
      {"RotatingCube.3DS", 12},
      {"cube_with_diffuse_texture.3DS", 12},
  };
  for (const auto& [name, triangles] : files) {
    SCOPED_TRACE(name);
    TImported im;
    const TVectorFileSideData side = LoadVectorFile(&im.Holder, folder + name);
    std::string log;
    ConvertMeshToFaceGroups(im.Holder, true, false, true, log);
    TMeshAs model;
    TMorphCols morph;
    ActorMorphToModel(im.Holder, model, side.SmoothGroups, false, morph);
    size_t count = 0;
    for (const TMeshA& mesh : model)
      for (const TFaceA& face : mesh.FaceG) {
        count += face.FgTrig.size();
        // Each corner must name a point of its own mesh after the conversions.
        for (const TTrigA& t : face.FgTrig)
          for (int c = 0; c < 3; ++c)
            ASSERT_LT(t.Corner(c), static_cast<int32_t>(mesh.Points.size()));
      }
    EXPECT_EQ(count, static_cast<size_t>(triangles));
  }
}

TEST(TDSImport, EmptyFileIsRefusedWithAMessage) {
  const std::string file = TestDataDir() + "/models/invalid/empty.3ds";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no test data";
  RegisterVectorFileFormats();
  TImported im;
  try {
    LoadVectorFile(&im.Holder, file);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()), "");
  }
  // A refused file leaves no half-made mesh behind.
  EXPECT_EQ(im.Holder.MeshObjects.Count(), 0);
}

}  // namespace
