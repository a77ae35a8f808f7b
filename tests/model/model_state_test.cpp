#include "model/model_state.h"

#include <gtest/gtest.h>

namespace {

class ModelStateTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetModelState(); }
  void TearDown() override {
    ResetModelState();
    TextureCur = 0;
  }
};

TEST_F(ModelStateTest, GlobalNamesAreTheStateItself) {
  MeshA1.resize(2);
  MeshCur = 1;
  FaceCur = 0;
  MorphCols.push_back(NewMorphCol("Anim1"));
  Scenarios.resize(3);
  CurBoneID = 4;
  EXPECT_EQ(&MeshA1, &ModelState.MeshA1);
  EXPECT_EQ(ModelState.MeshA1.size(), 2u);
  EXPECT_EQ(ModelState.MeshCur, 1);
  EXPECT_EQ(ModelState.MorphCols.size(), 1u);
  EXPECT_EQ(ModelState.Scenarios.size(), 3u);
  EXPECT_EQ(ModelState.CurBoneID, 4);
}

TEST_F(ModelStateTest, StartValues) {
  EXPECT_TRUE(MeshA1.empty());
  EXPECT_EQ(MeshCur, -1);
  EXPECT_EQ(FaceCur, -1);
  EXPECT_EQ(TextureCur, 0);
  EXPECT_EQ(TextureLayersUsed, 2);
  EXPECT_EQ(CurBoneID, -1);
  EXPECT_EQ(CurAnim, 0);
  EXPECT_EQ(CurFrame, 0);
  EXPECT_EQ(MorphPanelSel, (TMorphPanelSel{0, 0, 0, 0}));
  EXPECT_EQ(ScenarioPanelSel, (TScenarioPanelSel{0, 0, 0}));
}

TEST_F(ModelStateTest, ResetEmptiesEverythingButTheTextureLayer) {
  MeshA1.resize(3);
  MeshA1[2].Points.resize(100);
  MeshCur = 2;
  FaceCur = 5;
  TextureCur = 1;
  ModelState.SkelBones.resize(4);
  ModelState.SkelAnims.push_back(NewSkelAnim("Walk"));
  ModelState.CollidersList.resize(2);
  MorphCols.push_back(NewMorphCol("Anim1"));
  MorphSel.assign(10, true);
  MorphPanelSel = {1, 2, 3, 4};
  Scenarios.resize(1);
  ScenarioPanelSel = {1, 2, 3};
  CurBoneID = 3;
  CurAnim = 1;
  CurFrame = 7;

  ResetModelState();

  EXPECT_TRUE(MeshA1.empty());
  EXPECT_EQ(MeshCur, -1);
  EXPECT_EQ(FaceCur, -1);
  EXPECT_EQ(TextureCur, 1);
  EXPECT_TRUE(ModelState.SkelBones.empty());
  EXPECT_TRUE(ModelState.SkelAnims.empty());
  EXPECT_TRUE(ModelState.CollidersList.empty());
  // New and Open leave no morph collection and no scenario behind.
  EXPECT_TRUE(MorphCols.empty());
  EXPECT_TRUE(MorphSel.empty());
  EXPECT_TRUE(Scenarios.empty());
  EXPECT_EQ(MorphPanelSel, (TMorphPanelSel{0, 0, 0, 0}));
  EXPECT_EQ(ScenarioPanelSel, (TScenarioPanelSel{0, 0, 0}));
  EXPECT_EQ(CurBoneID, -1);
  EXPECT_EQ(CurAnim, 0);
  EXPECT_EQ(CurFrame, 0);
  // The names still refer to the live state after the reset.
  MeshA1.resize(1);
  EXPECT_EQ(ModelState.MeshA1.size(), 1u);
}

}  // namespace
