#include "meshedit/undo_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/mesh_fixtures.h"
#include "model/document.h"
#include "model/model_state.h"
#include "model/texture_undo.h"
#include "model/undo_history.h"

namespace {

// Undo and Redo with every main-window refresh recorded in call order.
class UndoCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Commands.Undo = &Undo;
    Undo.Hooks.ClearMeshAll = [this] { Doc.MeshA1.clear(); };
    Undo.Hooks.ShowMessage = [this](const std::string& t) { Calls += "[" + t + "]"; };
    auto& S = Commands.Services;
    const auto Rec = [this](const char* Name) { return [this, Name] { Calls += Name; }; };
    S.TexturePaintingMode = [this] { return Painting; };
    S.UndoMaterialName = [this] {
      Calls += "name,";
      return std::string("Mat");
    };
    S.UpdateMaterials = Rec("materials,");
    S.UpdateMeshes = [this](bool Silent) { Calls += Silent ? "meshes(silent)," : "meshes,"; };
    S.UpdatePoints = Rec("points,");
    S.UpdatePointsColors = Rec("colors,");
    S.UpdateTextureCoord = Rec("tex,");
    S.UpdateGroups = Rec("groups,");
    S.BuildFreeForm = Rec("build,");
    S.BuildFreeFormPassive = Rec("passive,");
    S.ApplySkeletonState = Rec("skeleton,");
    S.PlaceBoneAxes = [this] {
      Calls += "axes,";
      return true;
    };
    S.RequestRebuildAll = Rec("all,");
    S.SwitchProxyOrMeshPanel = Rec("panel,");
    S.RefreshMorphPage = Rec("morph,");
    S.RefreshScenarioPage = Rec("scenario,");
    S.RefreshPrimitivePreview = Rec("preview,");
    S.ShownPage = [this] { return Page; };
  }

  TDocument Doc;
  TUndoA& Undo = Doc.Undo;
  TUndoRedoCommands Commands;
  std::string Calls;
  bool Painting = false;
  TUndoPage Page = TUndoPage::Other;
  fixtures::BeepCounter Beeps;
};

TEST_F(UndoCommandsTest, RestoresAndRefreshesEveryViewAtOnce) {
  struct {
    bool Redo;
    TUndoPage Page;
    const char* Tail;  // after the common refresh
  } Cases[] = {
      {false, TUndoPage::Other, "skeleton,panel,"},
      {true, TUndoPage::Other, "skeleton,panel,"},
      {false, TUndoPage::Skeleton, "skeleton,axes,all,panel,"},
      {false, TUndoPage::Morph, "skeleton,morph,panel,"},
      {true, TUndoPage::Morph, "skeleton,axes,all,panel,morph,"},
      {true, TUndoPage::Scenario, "skeleton,axes,all,panel,scenario,"},
      {false, TUndoPage::Primitive, "skeleton,preview,panel,"},
      {true, TUndoPage::Primitive, "skeleton,panel,"},
  };
  const std::string Common = "meshes,points,colors,materials,tex,groups,build,passive,";
  for (const auto& c : Cases) {
    SCOPED_TRACE(testing::Message() << c.Redo << " " << static_cast<int>(c.Page));
    Doc.MeshA1.clear();
    Undo.ClearUndoHistory();
    Undo.AddUndoPoint("A");
    Doc.MeshA1.push_back(TMeshA{});
    if (c.Redo) Undo.UndoStep();
    Page = c.Page;
    Calls.clear();
    if (c.Redo)
      Commands.Redo1Click();
    else
      Commands.Undo1Click();
    EXPECT_EQ(Calls, Common + c.Tail);
    EXPECT_EQ(Doc.MeshA1.size(), c.Redo ? 1u : 0u);
  }
}

TEST_F(UndoCommandsTest, NothingToUndoStillRefreshes) {
  Commands.Undo1Click();
  EXPECT_EQ(Calls.rfind("[There is no any undos.]meshes,", 0), 0u) << Calls;
  EXPECT_EQ(Beeps.Count, 1);
}

TEST_F(UndoCommandsTest, PaintingModeLeavesTheModel) {
  Undo.AddUndoPoint("A");
  Doc.MeshA1.push_back(TMeshA{});
  Painting = true;
  TUndoTx Textures;
  Commands.UndoTx = &Textures;
  Commands.Undo1Click();
  Commands.Redo1Click();
  EXPECT_EQ(Calls, "name,materials,name,materials,");
  EXPECT_EQ(Doc.MeshA1.size(), 1u);
}

TEST_F(UndoCommandsTest, CustomAndSkeletonUndoPoints) {
  Commands.Createcustomundo1Click();
  Commands.OnSkelUndoAdd("Move a bone");
  ASSERT_EQ(Undo.UndoItems().size(), 2u);
  EXPECT_EQ(Undo.UndoItems()[0].Caption, "Custom undo");
  EXPECT_EQ(Undo.Undo1().Caption, "Undo Move a bone");
}

}  // namespace
