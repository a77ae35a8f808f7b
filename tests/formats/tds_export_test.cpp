/*
 * Writes small models to 3DS and checks the result by reading it back, either through the importer
 * into a model again or through the chunk reader to see tags and raw records. TestModel and
 * FillLibrary supply the data, TExported converts it to engine meshes and writes the file, and
 * TReadBack takes the opposite way. Tests of skipped or refused groups build engine meshes by hand
 * and write to a memory stream. One test lets an installed assimp judge the file.
 */
#include "formats/tds_export.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <map>

#include "common/engine_mesh_conversion.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "formats/format_registry.h"
#include "formats/tds_chunks.h"
#include "formats/tds_import.h"
#include "model/model_records.h"
#include "vxmfile/engine_to_model.h"
#include "vxmfile/model_to_engine.h"

namespace {

// Texture corners take the same indices as the vertices, so a mesh built with this needs a texture
// coordinate for each point.
TTrigA Trig(int32_t a, int32_t b, int32_t c, uint32_t smooth) {
  TTrigA t;
  t.P0 = a;
  t.P1 = b;
  t.P2 = c;
  t.TexInd[0][0] = a;
  t.TexInd[0][1] = b;
  t.TexInd[0][2] = c;
  t.SmoothGroups = smooth;
  return t;
}

// A cube of three face groups (two spellings of one material, one textured and transparent
// material) and a mesh without material.
TMeshAs TestModel() {
  TMeshAs model(2);
  TMeshA& wheel = model[0];
  wheel.Name = "Wheel";
  wheel.Visible = true;
  // The bits of i are the coordinates: i = 5 gives (1, 0, 1).
  for (int i = 0; i < 8; ++i) {
    wheel.Points.push_back(
        {static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), static_cast<float>(i >> 2)});
    // Eighths are exact in a float, and so is 1 minus them, which lets the round trip compare for
    // equality.
    wheel.Textr1[0].push_back({i * 0.125f, 1 - i * 0.125f});
  }
  const int32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                               {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  const char* materials[3] = {"Rubber", "RUBBER", "Chrome"};
  // One word for both triangles of a side. They cover a single group, two groups at once (3), the
  // top bit and no group.
  const uint32_t words[6] = {1, 1, 2, 3, 1u << 31, 0};
  wheel.FaceG.resize(3);
  for (int q = 0; q < 6; ++q) {
    TFaceA& face = wheel.FaceG[static_cast<size_t>(q / 2)];
    face.Material = materials[q / 2];
    face.Visible = true;
    face.FgTrig.push_back(Trig(quads[q][0], quads[q][1], quads[q][2], words[q]));
    face.FgTrig.push_back(Trig(quads[q][0], quads[q][2], quads[q][3], words[q]));
  }
  TMeshA& body = model[1];
  body.Name = "Body";
  body.Visible = true;
  body.Points = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  body.Textr1[0] = {{0, 0}, {1, 0}, {0, 1}};
  body.FaceG.resize(1);
  body.FaceG[0].FgTrig.push_back(Trig(0, 1, 2, 5));
  body.FaceG[0].Visible = true;
  return model;
}

void FillLibrary(TGLMaterialLibrary& lib) {
  TGLLibMaterial& rubber = *lib.Add("Rubber");
  rubber.FrontProperties.Ambient = {0.1f, 0.2f, 0.3f, 1};
  rubber.FrontProperties.Diffuse = {0.2f, 0.4f, 0.6f, 1};
  rubber.FrontProperties.Specular = {1.5f, -1, NAN, 1};  // out of range: clamped
  TGLLibMaterial& chrome = *lib.Add("Chrome");
  chrome.FrontProperties.Diffuse = {0.8f, 0.8f, 0.9f, 0.25f};
  chrome.BlendingMode = bmTransparency;
  // No image is loaded here; being enabled and having a file name in kMaterialText is enough for
  // the texture to be written.
  chrome.Texture.SetEnabled(true);
}

// One line for each library material, with its name and its texture file; for Rubber the file is
// left empty.
const std::string kMaterialText = "Chrome=chrome.bmp\r\nRubber=\r\n";

// Holder points to Library, so Library is declared first and outlives it. The directory and the
// file in it go away with the object, so a reader must finish while it lives.
struct TExported {
  QTemporaryDir Dir;
  std::string FileName;
  TGLMaterialLibrary Library;
  TGLFreeForm Holder;

  TExported(const TMeshAs& model, bool withMaterials = true) {
    FileName = Dir.path().toStdString() + "/model.3ds";
    FillLibrary(Library);
    Holder.MaterialLibrary = &Library;
    ModelToBaseMesh(model, Holder, true);
    // EXPECT, since the ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(Export3dsFile(FileName, &Holder, kMaterialText, withMaterials));
  }
};

// Loads the file, converts it to face groups and then to model records. The smoothing words travel
// beside the mesh, from the loader's side data to the last step, so the side data must be kept
// until then.
struct TReadBack {
  TGLMaterialLibrary Library;
  TGLFreeForm Holder;
  TMeshAs Model;
  explicit TReadBack(const std::string& fileName) {
    RegisterVectorFileFormats();
    Holder.MaterialLibrary = &Library;
    const TVectorFileSideData side = LoadVectorFile(&Holder, fileName);
    std::string log;
    ConvertMeshToFaceGroups(Holder, true, false, true, log);
    TMorphCols morph;
    ActorMorphToModel(Holder, Model, side.SmoothGroups, false, morph);
  }
};

// Counts the chunks of the whole tree by tag, nested ones included. Callers use operator[], which
// gives 0 for a tag that is not there.
std::map<uint16_t, int> TagCounts(const std::string& fileName) {
  const std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  TFile3DS db;
  db.LoadFromStream(TBinaryReader(bytes));
  std::map<uint16_t, int> counts;
  for (const TChunk3DS& c : db.Chunks()) ++counts[c.Tag];
  return counts;
}

TEST(TDSExport, ModelSurvivesExportAndImport) {
  const TMeshAs model = TestModel();
  TExported out(model);
  TReadBack in(out.FileName);

  // Every face group comes back as an object of its own, in order.
  std::vector<std::pair<const TMeshA*, const TFaceA*>> before, after;
  for (const TMeshA& m : model)
    for (const TFaceA& f : m.FaceG) before.emplace_back(&m, &f);
  for (const TMeshA& m : in.Model)
    for (const TFaceA& f : m.FaceG) after.emplace_back(&m, &f);
  // Must stop here on a mismatch, since the loop below indexes after by the size of before.
  ASSERT_EQ(after.size(), before.size());
  std::vector<std::string> names;
  for (const TMeshA& m : in.Model) names.push_back(m.Name);
  // An object after the first of its mesh gets a number: the three groups of Wheel become three
  // objects.
  EXPECT_EQ(names, (std::vector<std::string>{"Wheel", "Wheel2", "Wheel3", "Body"}));

  for (size_t g = 0; g < before.size(); ++g) {
    SCOPED_TRACE(g);
    const auto& [m0, f0] = before[g];
    const auto& [m1, f1] = after[g];
    // The spelling is kept as well: the second group must come back as "RUBBER", though the file
    // holds one material for both.
    EXPECT_EQ(f1->Material, f0->Material);
    ASSERT_EQ(f1->FgTrig.size(), f0->FgTrig.size());
    for (size_t t = 0; t < f0->FgTrig.size(); ++t) {
      const TTrigA a = f0->FgTrig[t], b = f1->FgTrig[t];
      EXPECT_EQ(uint32_t{b.SmoothGroups}, uint32_t{a.SmoothGroups});
      for (int c = 0; c < 3; ++c) {
        // Positions are compared, not indices, as the importer copies vertices where smoothing
        // differs and so may number them anew.
        EXPECT_EQ(m1->Points[static_cast<size_t>(b.Corner(c))].Position(),
                  m0->Points[static_cast<size_t>(a.Corner(c))].Position());
        const TTexturPoint ta = m0->Textr1[0][static_cast<size_t>(a.TexInd[0][c])];
        const TTexturPoint tb = m1->Textr1[0][static_cast<size_t>(b.TexInd[0][c])];
        EXPECT_EQ(float{tb.U}, float{ta.U});
        EXPECT_EQ(float{tb.V}, float{ta.V});
      }
    }
  }

  // Materials: colours to a byte, opacity to a percent, the texture file from the table.
  const TGLLibMaterial* rubber = in.Library.LibMaterialByName("Rubber");
  const TGLLibMaterial* chrome = in.Library.LibMaterialByName("Chrome");
  ASSERT_NE(rubber, nullptr);
  ASSERT_NE(chrome, nullptr);
  for (int i = 0; i < 3; ++i) {
    const auto k = static_cast<size_t>(i);
    EXPECT_NEAR(rubber->FrontProperties.Diffuse[k], out.Library.Items(0).FrontProperties.Diffuse[k],
                0.5 / 255);
    EXPECT_NEAR(rubber->FrontProperties.Ambient[k], out.Library.Items(0).FrontProperties.Ambient[k],
                0.5 / 255);
  }
  EXPECT_EQ(rubber->BlendingMode, bmOpaque);
  // Opacity and transparency add up to 1: 0.25 here stands as 0.75 in the file.
  EXPECT_FLOAT_EQ(chrome->FrontProperties.Diffuse[3], 0.25f);
  EXPECT_EQ(chrome->BlendingMode, bmTransparency);

  const std::vector<uint8_t> bytes = ReadFileBytes(out.FileName);
  TFile3DS db;
  db.LoadFromStream(TBinaryReader(bytes));
  EXPECT_EQ(db.MaterialRecordCount(), 2);  // "RUBBER" is the material met first as "Rubber"
  EXPECT_EQ(db.FindMaterialRecord("chrome")->Texture.Map.NameStr, "chrome.bmp");
  EXPECT_EQ(db.FindMaterialRecord("rubber")->Texture.Map.NameStr, "");
  const TMaterial3DS* r = db.FindMaterialRecord("rubber");
  // 1.5, -1 and NaN went in; NaN ends at the low limit.
  EXPECT_FLOAT_EQ(r->Specular.R, 1);
  EXPECT_FLOAT_EQ(r->Specular.G, 0);
  EXPECT_FLOAT_EQ(r->Specular.B, 0);
}

TEST(TDSExport, WithoutMaterialsNoMaterialChunksAreWritten) {
  for (bool withMaterials : {true, false}) {
    TExported out(TestModel(), withMaterials);
    std::map<uint16_t, int> tags = TagCounts(out.FileName);
    EXPECT_EQ(tags[0xAFFF], withMaterials ? 2 : 0);
    // One for each object, Body's group without a material included.
    EXPECT_EQ(tags[0x4130], withMaterials ? 4 : 0);
    EXPECT_EQ(tags[0xA200], withMaterials ? 1 : 0);
    EXPECT_EQ(tags[0x4000], 4);
    EXPECT_EQ(tags[0xB00A], 1);
  }
  // A disabled texture is not written.
  TMeshAs model = TestModel();
  TExported out(model);
  // The library is changed after the first export, and the second overwrites the file.
  out.Library.LibMaterialByName("Chrome")->Texture.SetEnabled(false);
  ASSERT_TRUE(Export3dsFile(out.FileName, &out.Holder, kMaterialText, true));
  EXPECT_EQ(TagCounts(out.FileName)[0xA200], 0);
}

TEST(TDSExport, GroupsFailingTheCountCheckAreLeftOutAndNamesCount) {
  TGLFreeForm holder;
  TMeshObject& obj = *holder.MeshObjects.Add<TMeshObject>();
  obj.Name = "Wheel";
  obj.Mode = momFaceGroups;
  for (int i = 0; i < 3; ++i) obj.Vertices.Add(static_cast<float>(i), static_cast<float>(i * i), 0);
  for (int g = 0; g < 3; ++g) {
    auto* group = obj.FaceGroups.Add<TFGVertexNormalTexIndexList>();
    for (int c = 0; c < 3; ++c) group->Add(c, 0, g == 1 && c == 2 ? -1 : 0);
    // Leaves group 1 with 3 vertex indices against 2 texture indices, the mismatch the message
    // below reports.
    if (g == 1) group->TexCoordIndices.SetCount(2);
  }
  std::vector<std::string> messages;
  TBinaryWriter w;
  ASSERT_TRUE(
      Save3dsToStream(w, &holder, "", true, [&](const std::string& m) { messages.push_back(m); }));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "Error !Mesh:0 FaceGroup:1   VertexIndicesCount:3  TexCoordIndicesCount:2");
  TFile3DS db;
  db.LoadFromStream(TBinaryReader(w.Data()));
  ASSERT_EQ(db.MeshRecordCount(), 2);
  EXPECT_EQ(db.MeshRecord(0).Name, "Wheel");
  // Numbers go to objects written, not to groups: the third group is Wheel2, as the second was
  // left out.
  EXPECT_EQ(db.MeshRecord(1).Name, "Wheel2");
  EXPECT_EQ(db.MeshRecord(1).Vertices.size(), 3u);
}

TEST(TDSExport, LargeGroupIsWrittenAsSeveralObjects) {
  // 22000 triangles of distinct corners: more vertices than one 3DS object holds.
  TMeshAs model(1);
  model[0].Name = "Big";
  model[0].FaceG.resize(1);
  for (int t = 0; t < 22000; ++t) {
    for (int c = 0; c < 3; ++c)
      model[0].Points.push_back({static_cast<float>(t), static_cast<float>(c), 0});
    // Triangle t has x = t at its corners, which the read-back uses to check the order.
    model[0].FaceG[0].FgTrig.push_back(Trig(3 * t, 3 * t + 1, 3 * t + 2, 1));
  }
  model[0].Textr1[0].resize(model[0].Points.size());
  TExported out(model);
  TReadBack in(out.FileName);
  ASSERT_EQ(in.Model.size(), 2u);
  EXPECT_EQ(in.Model[0].Name, "Big");
  EXPECT_EQ(in.Model[1].Name, "Big2");
  // 21844 * 3 = 65532; the other 156 triangles go to Big2.
  EXPECT_EQ(in.Model[0].FaceG[0].FgTrig.size(), 21844u);  // 65532 vertices
  size_t t = 0;
  for (const TMeshA& m : in.Model)
    for (const TTrigA& trig : m.FaceG[0].FgTrig) {
      ASSERT_EQ(float{m.Points[static_cast<size_t>(trig.P0)].X}, static_cast<float>(t));
      ++t;
    }
  EXPECT_EQ(t, 22000u);
}

TEST(TDSExport, ABadVertexIndexInALongGroupIsTheFirstOneInOrder) {
  // Objects of a long group are made side by side: the error must still name the first bad
  // corner in the group's order, whichever object was made first.
  constexpr int32_t kVertices = 3000, kObjectFaces = 65534;
  struct TCase {
    const char* Name;
    std::vector<std::pair<int64_t, int32_t>> Bad;  // corner, index put there
    int32_t Named;
  };
  // The group fills nine objects of 65534 faces and puts 100 in a tenth. Corner 4 * 65534 * 3 + 11
  // lies in the fifth object, and 9 * 65534 * 3 + 299 is the very last corner. Index 3000 is the
  // first one past the valid 0 to 2999.
  const TCase Cases[] = {
      {"first object", {{7, -5}}, -5},
      {"fifth object before a worse seventh",
       {{4 * kObjectFaces * 3 + 11, kVertices}, {6 * kObjectFaces * 3, -1}},
       kVertices},
      {"last triangle", {{9 * kObjectFaces * 3 + 299, 123456}}, 123456},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TGLFreeForm holder;
    TMeshObject& obj = *holder.MeshObjects.Add<TMeshObject>();
    obj.Name = "Long";
    obj.Mode = momFaceGroups;
    for (int32_t i = 0; i < kVertices; ++i)
      obj.Vertices.Add(static_cast<float>(i % 61), static_cast<float>(i / 61), 0);
    auto* group = obj.FaceGroups.Add<TFGVertexNormalTexIndexList>();
    const int64_t corners = (9 * int64_t{kObjectFaces} + 100) * 3;
    for (int64_t c = 0; c < corners; ++c) {
      // Three neighbouring vertices per triangle, wrapping at 3000, so that each index is valid
      // before the damage: face 2998 uses 2998, 2999 and 0. The three lists grow together and keep
      // equal counts.
      group->VertexIndices.Data.push_back(static_cast<int32_t>((c / 3 + c % 3) % kVertices));
      group->TexCoordIndices.Data.push_back(0);
      group->NormalIndices.Data.push_back(1);
    }
    for (const auto& [Corner, Index] : C.Bad)
      group->VertexIndices.Data[static_cast<size_t>(Corner)] = Index;
    TBinaryWriter w;
    try {
      Save3dsToStream(w, &holder, "", false);
      ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& E) {
      EXPECT_EQ(std::string(E.what()), "3DS export: vertex index " + std::to_string(C.Named) +
                                           " outside the 3000 vertices of \"Long\"");
    }
    // The indices are checked before the first byte goes out, so a failed export leaves the stream
    // empty.
    EXPECT_EQ(w.Size(), 0);
  }
}

TEST(TDSExport, NothingToWriteLeavesTheFileAlone) {
  QTemporaryDir dir;
  const std::string file = dir.path().toStdString() + "/keep.3ds";
  TBinaryWriter old;
  old.WriteChars("old");
  old.SaveToFile(file);
  TGLFreeForm empty;
  // No meshes, then a mesh without face groups, then no holder: each returns false and leaves the
  // old bytes in place.
  EXPECT_FALSE(Export3dsFile(file, &empty, "", true));
  empty.MeshObjects.Add<TMeshObject>();
  EXPECT_FALSE(Export3dsFile(file, &empty, "", true));
  EXPECT_FALSE(Export3dsFile(file, nullptr, "", true));
  EXPECT_EQ(ReadFileBytes(file), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST(TDSExport, AnotherToolReadsTheFile) {
  const QString assimp = QStandardPaths::findExecutable("assimp");
  if (assimp.isEmpty()) GTEST_SKIP() << "assimp is not installed";
  TExported out(TestModel());
  QProcess p;
  p.start(assimp, {"info", QString::fromStdString(out.FileName)});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString text = QString::fromLocal8Bit(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0) << text.toStdString();
  // Six sides of two triangles and the single one of Body: 12 + 1 = 13.
  EXPECT_TRUE(text.contains(QRegularExpression("Faces:\\s+13\\b"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("Materials:\\s+[23]\\b"))) << text.toStdString();
}

}  // namespace
