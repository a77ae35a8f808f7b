// The exporters' entries of the mesh editor: MD2 drawing commands of a mesh by its index and the
// script text of the current face group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "meshedit/mesh_edit.h"

namespace {

class ExportCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Doc.MeshA1.push_back(fixtures::Cube([](int) { return 1u; }));
    Doc.MeshA1[0].Textr1[0].push_back({0.5f, 0.25f, 0});
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
  }
  TDocument Doc;
  TFakeHost Host;
  TMsEdit Ed{Doc, Host};
};

TEST_F(ExportCommandsTest, MD2VerticesOfAMeshByItsIndex) {
  std::vector<TGlVerts> Strips(2);
  TMD2NormAns Normals(1);
  Ed.PrepareMD2Vertices(1, Strips, Normals);
  EXPECT_TRUE(Strips.empty());
  EXPECT_TRUE(Normals.empty());
  Ed.PrepareMD2Vertices(0, Strips, Normals);
  int32_t Vertices = 0;
  for (const TGlVerts& s : Strips) Vertices += s.Count;
  // Twelve triangles: a strip of n vertices holds n - 2.
  EXPECT_EQ(Vertices - 2 * static_cast<int32_t>(Strips.size()), 12);
}

TEST_F(ExportCommandsTest, ScriptTextOfTheCurrentFaceGroup) {
  std::string Text;
  ASSERT_TRUE(Ed.FaceGroupToScriptSource(Text));
  EXPECT_NE(Text.find("  // Add 8 points.\r\n"), std::string::npos);
  EXPECT_NE(Text.find("  // Add 12 faces.\r\n"), std::string::npos);
  EXPECT_TRUE(Host.Messages.empty());

  struct TRow {
    int32_t MeshCur, FaceCur;
  };
  for (const TRow& r : {TRow{-1, 0}, {3, 0}, {0, -1}}) {
    Doc.MeshCur = r.MeshCur;
    Doc.FaceCur = r.FaceCur;
    Host.Messages.clear();
    Text = "old";
    EXPECT_FALSE(Ed.FaceGroupToScriptSource(Text)) << r.MeshCur << " " << r.FaceCur;
    EXPECT_TRUE(Text.empty());
    EXPECT_EQ(Host.Messages,
              std::vector<std::string>{"Error. Select mesh and face and try again."});
  }
  // A mesh without face groups is refused silently.
  Doc.MeshCur = 0;
  Doc.FaceCur = 0;
  Doc.MeshA1[0].FaceG.clear();
  Host.Messages.clear();
  EXPECT_FALSE(Ed.FaceGroupToScriptSource(Text));
  EXPECT_TRUE(Host.Messages.empty());
  EXPECT_TRUE(Doc.Undo.UndoItems().empty());
}

}  // namespace
