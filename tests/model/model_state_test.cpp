/*
 * Checks that a document exposes the very model state it holds, and that ResetModelState brings
 * this state back to its start values except for the texture layer. The tests write through the
 * document's own names and read back through those names or through Model(), which must reach the
 * same objects.
 */
#include "model/model_state.h"

#include <gtest/gtest.h>

#include "model/document.h"

namespace {

// The test framework builds a new fixture object for each test, so Doc starts fresh and no test
// depends on another.
class ModelStateTest : public ::testing::Test {
 protected:
  TDocument Doc;
};

TEST_F(ModelStateTest, DocumentNamesAreTheModelItself) {
  Doc.MeshA1.resize(2);
  Doc.MeshCur = 1;
  Doc.FaceCur = 0;
  Doc.MorphCols.push_back(NewMorphCol("Anim1"));
  Doc.Scenarios.resize(3);
  Doc.CurBoneID = 4;
  const TModelState& model = Doc.Model();
  // Comparing addresses rules out a second copy, which could have equal contents now and drift
  // apart later.
  EXPECT_EQ(&Doc.MeshA1, &model.MeshA1);
  EXPECT_EQ(model.MeshA1.size(), 2u);
  EXPECT_EQ(model.MeshCur, 1);
  EXPECT_EQ(model.MorphCols.size(), 1u);
  EXPECT_EQ(model.Scenarios.size(), 3u);
  EXPECT_EQ(model.CurBoneID, 4);
  // The document's history works on the document's own model.
  EXPECT_EQ(&Doc.Undo.Model(), &model);
}

TEST_F(ModelStateTest, StartValues) {
  EXPECT_TRUE(Doc.MeshA1.empty());
  // Here -1 means that nothing is current, as index 0 would already name the first mesh.
  EXPECT_EQ(Doc.MeshCur, -1);
  EXPECT_EQ(Doc.FaceCur, -1);
  EXPECT_EQ(Doc.TextureCur, 0);
  EXPECT_EQ(TextureLayersUsed, 2);
  EXPECT_EQ(Doc.CurBoneID, -1);
  EXPECT_EQ(Doc.CurAnim, 0);
  EXPECT_EQ(Doc.CurFrame, 0);
  EXPECT_EQ(Doc.MorphPanelSel, (TMorphPanelSel{0, 0, 0, 0}));
  EXPECT_EQ(Doc.ScenarioPanelSel, (TScenarioPanelSel{0, 0, 0}));
}

TEST_F(ModelStateTest, ResetEmptiesEverythingButTheTextureLayer) {
  // The fields get values other than their start values, because a field the reset missed would
  // otherwise go unnoticed.
  Doc.MeshA1.resize(3);
  Doc.MeshA1[2].Points.resize(100);
  Doc.MeshCur = 2;
  Doc.FaceCur = 5;
  Doc.TextureCur = 1;
  Doc.SkelBones.resize(4);
  Doc.SkelAnims.push_back(NewSkelAnim("Walk"));
  Doc.CollidersList.resize(2);
  Doc.MorphCols.push_back(NewMorphCol("Anim1"));
  Doc.MorphSel.assign(10, true);
  Doc.MorphPanelSel = {1, 2, 3, 4};
  Doc.Scenarios.resize(1);
  Doc.ScenarioPanelSel = {1, 2, 3};
  Doc.CurBoneID = 3;
  Doc.CurAnim = 1;
  Doc.CurFrame = 7;

  ResetModelState(Doc);

  EXPECT_TRUE(Doc.MeshA1.empty());
  EXPECT_EQ(Doc.MeshCur, -1);
  EXPECT_EQ(Doc.FaceCur, -1);
  // Still the 1 set above, not the start value 0.
  EXPECT_EQ(Doc.TextureCur, 1);
  EXPECT_TRUE(Doc.SkelBones.empty());
  EXPECT_TRUE(Doc.SkelAnims.empty());
  EXPECT_TRUE(Doc.CollidersList.empty());
  // New and Open leave no morph collection and no scenario behind.
  EXPECT_TRUE(Doc.MorphCols.empty());
  EXPECT_TRUE(Doc.MorphSel.empty());
  EXPECT_TRUE(Doc.Scenarios.empty());
  EXPECT_EQ(Doc.MorphPanelSel, (TMorphPanelSel{0, 0, 0, 0}));
  EXPECT_EQ(Doc.ScenarioPanelSel, (TScenarioPanelSel{0, 0, 0}));
  EXPECT_EQ(Doc.CurBoneID, -1);
  EXPECT_EQ(Doc.CurAnim, 0);
  EXPECT_EQ(Doc.CurFrame, 0);
  // The document is still the live model after the reset.
  Doc.MeshA1.resize(1);
  EXPECT_EQ(Doc.Model().MeshA1.size(), 1u);
}

}  // namespace
