#include "formats/x_file.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <regex>

#include "engine/binary_stream.h"
#include "format_test_support.h"
#include "formats/obj_export.h"
#include "texture/material_file_names.h"

using namespace formattest;

namespace {

TPointA Point(float X, float Y, float Z) {
  TPointA p;
  p.SetPosition({X, Y, Z});
  return p;
}

TTrigA Trig(int32_t A, int32_t B, int32_t C, int32_t TA, int32_t TB, int32_t TC) {
  TTrigA t;
  t.P0 = A, t.P1 = B, t.P2 = C;
  t.TexInd[0][0] = TA, t.TexInd[0][1] = TB, t.TexInd[0][2] = TC;
  t.SmoothGroups = 1;
  return t;
}

// A quad whose two triangles meet point 2 with different texture points, and an unused point.
TMeshA SeamQuad(const std::string& Name) {
  TMeshA m;
  m.Name = Name;
  m.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0), Point(5, 5, 5)};
  m.Textr1[0] = {{0, 0, 0}, {1, 0, 0}, {1, 0.25f, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}};
  m.FaceG.resize(2);
  m.FaceG[0].Material = "wood";
  m.FaceG[0].FgTrig = {Trig(0, 1, 2, 0, 1, 2)};
  m.FaceG[1].Material = "nothing";
  m.FaceG[1].FgTrig = {Trig(0, 2, 3, 0, 4, 3)};
  return m;
}

std::string XText(const TMeshAs& Model, const TGLMaterialLibrary& Library,
                  const TMatFileNames& Names) {
  TBinaryWriter w;
  EXPECT_TRUE(ExportXFile(w, Model, &Library, &Names));
  return {w.Data().begin(), w.Data().end()};
}

TEST(XWriter, SplitGivesEveryPointOneTexturePoint) {
  TMeshAs copy;
  const TMeshAs model{SeamQuad("Quad")};
  SplitPointsByTexture(copy, model);
  const TMeshA& m = copy[0];
  ASSERT_EQ(m.Points.size(), 6u);  // point 2 doubled
  EXPECT_EQ(m.Points[5].Position(), m.Points[2].Position());
  ASSERT_EQ(m.Textr1[0].size(), 6u);
  for (const TFaceA& f : m.FaceG)
    for (const TTrigA& t : f.FgTrig)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(t.TexInd[0][c], t.Corner(c));
  EXPECT_EQ(m.FaceG[1].FgTrig[0].P1, 5);
  EXPECT_EQ(float{m.Textr1[0][5].U}, 0.5f);
  EXPECT_EQ(float{m.Textr1[0][4].U}, 0.0f);  // unused point: (0, 0)
  EXPECT_EQ(model[0].Points.size(), 5u);
}

TEST(XWriter, TextHasTheFramesListsAndMaterials) {
  TGLMaterialLibrary library;
  library.Add("wood")->FrontProperties.Diffuse = {0.5f, 0.25f, 1, 1};
  TMatFileNames names;
  names.Add("nothing", "stone.bmp");
  const std::string x = XText({SeamQuad("A"), SeamQuad("B")}, library, names);
  EXPECT_EQ(x.rfind("xof 0302txt 0032\r\n\r\n  // *.x-file exported by Vexmo3D", 0), 0u);
  EXPECT_NE(x.find("Frame Scene_Root {\r\n\r\n  FrameTransformMatrix {\r\n    1.000000, 0.000000, "
                   "0.000000, 0.000000,\r\n"),
            std::string::npos);
  for (const char* expected :
       {"  Frame A {\r\n", "  Frame B {\r\n", "      6;\r\n",
        "      5.000000;5.000000;5.000000;,\r\n",
        "      2;\r\n      3;0,1,2;,\r\n      3;0,5,3;;\r\n",        // faces, each frame from 0
        "        1.000000;-0.250000;,\r\n",                          // V negated
        "        2;\r\n        2;\r\n        0,\r\n        1;\r\n",  // material list
        "        Material wood {\r\n          0.500000;0.250000;1.000000;1.000000;;\r\n",
        "        Material DefaultMat {\r\n          0.800000;0.800000;0.800000;0.000000;;\r\n",
        "          TextureFilename {\r\n            \"stone.bmp\";\r\n          }\r\n",
        "  }  // Frame B end\r\n", "}  // Frame Scene_Root end\r\n"})
    EXPECT_NE(x.find(expected), std::string::npos) << expected;
  // Every block opened is closed.
  EXPECT_EQ(std::count(x.begin(), x.end(), '{'), std::count(x.begin(), x.end(), '}'));
}

// Other readers take a frame's or material's name as one token: names written by other tools
// ("01 - Default", "Box 1") become identifiers.
TEST(XWriter, NamesBecomeIdentifiers) {
  TGLMaterialLibrary library;
  library.Add("01 - Default");
  TMatFileNames names;
  names.Add("01 - Default", "stone.bmp");
  TMeshA mesh = SeamQuad("Box 1");
  mesh.FaceG[0].Material = "01 - Default";
  const std::string x = XText({mesh}, library, names);
  for (const char* expected : {"  Frame Box_1 {\r\n", "        Material _01___Default {\r\n",
                               "            \"stone.bmp\";\r\n", "  }  // Frame Box_1 end\r\n"})
    EXPECT_NE(x.find(expected), std::string::npos) << expected;
}

TEST(XWriter, EmptyModelIsRefusedWithoutAFile) {
  QTemporaryDir dir;
  const std::string name = dir.path().toStdString() + "/empty.x";
  EXPECT_FALSE(SaveAsXFile(name, {}, nullptr, true, nullptr));
  EXPECT_FALSE(std::filesystem::exists(name));
  // A triangle naming a missing point fails the export and leaves no file.
  TMeshA bad = SeamQuad("Bad");
  bad.FaceG[0].FgTrig[0].P2 = 99;
  EXPECT_FALSE(SaveAsXFile(name, {bad}, nullptr, true, nullptr));
  EXPECT_FALSE(std::filesystem::exists(name));
}

// Another tool reads what the writers write (when assimp's command-line tool is installed).
TEST(ExportedFiles, OpenInAnotherTool) {
  const QString assimp = QStandardPaths::findExecutable("assimp");
  if (assimp.isEmpty()) GTEST_SKIP() << "assimp (assimp-utils) not installed";
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  TGLMaterialLibrary library;
  library.Add("wood");
  library.Add("nothing");
  TMeshAs model{SeamQuad("A"), SeamQuad("B")};
  // Two different meshes: the tool folds identical ones together.
  for (TPointA& p : model[1].Points) p.Z += 2;
  ASSERT_TRUE(SaveAsXFile(folder + "/m.x", model, &library, true, nullptr));
  ASSERT_TRUE(ExportModelObjMtl(folder + "/m.obj", folder + "/m.mlb", model, &library, {}));
  for (const char* file : {"/m.x", "/m.obj"}) {
    QProcess p;
    p.start(assimp, {"info", QString::fromStdString(folder + file)});
    ASSERT_TRUE(p.waitForFinished(60000)) << file;
    const std::string out = p.readAllStandardOutput().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << file << out << p.readAllStandardError().toStdString();
    std::smatch faces;
    ASSERT_TRUE(std::regex_search(out, faces, std::regex(R"(Faces:\s+(\d+))"))) << out;
    EXPECT_EQ(faces[1], "4") << file << out;
  }
}

}  // namespace
