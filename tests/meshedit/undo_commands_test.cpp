/*
 * Checks what the undo and redo commands restore and which views they refresh. The fixture is
 * itself the editor host: its overrides append a word to one string, so a single comparison covers
 * both which calls were made and their order, while a signal handler collects the change masks.
 * Each test prepares the history, runs a command through the runner and compares the two records
 * with the document's meshes.
 */
#include "meshedit/undo_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/mesh_fixtures.h"
#include "meshedit/command_runner.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/model_state.h"
#include "model/texture_undo.h"
#include "model/undo_history.h"

namespace {

// Undo and Redo with every page refresh asked of the host recorded in call order, and the
// change masks the document emits.
class UndoCommandsTest : public ::testing::Test, public TEditorHost {
 protected:
  void SetUp() override {
    Undo.Host = this;
    // Runs ahead of a restore and empties the mesh list.
    Undo.BeforeRestore = [this] { Doc.MeshA1.clear(); };
    // No texture history by default; the painting test supplies its own.
    Commands.UndoTx = nullptr;
    QObject::connect(&Doc, &TDocument::Changed, [this](TChanges C) { Masks.push_back(C); });
  }
  // The brackets set a message apart from the page calls, which end in a comma.
  void ShowMessage(const std::string& t) override { Calls += "[" + t + "]"; }
  bool TexturePaintingMode() const override { return Painting; }
  std::string PaintedMaterialName() const override {
    Calls += "name,";
    return "Mat";
  }
  void ApplySkeletonState() override { Calls += "skeleton,"; }
  bool PlaceBoneAxes() override {
    Calls += "axes,";
    return true;
  }
  void RefreshEditorPage(TEditorPage P) override {
    Calls += P == TEditorPage::Morph       ? "morph,"
             : P == TEditorPage::Scenario  ? "scenario,"
             : P == TEditorPage::Primitive ? "preview,"
                                           : "other,";
  }
  void ShowPanelOfCurrentMesh() override { Calls += "panel,"; }
  TEditorPage CurrentPage() const override { return Page; }

  TDocument Doc;
  // A reference into Doc, as are the arguments of the two members below, so Doc has to be declared
  // first.
  TUndoA& Undo = Doc.Undo;
  TUndoRedoCommands Commands{Doc, *this};
  // Undo and Redo run as the menu runs them: one command each.
  TCommandRunner Runner{Doc, *this};
  void RunUndo() {
    Runner.Run([this] { Commands.Undo1Click(); });
  }
  void RunRedo() {
    Runner.Run([this] { Commands.Redo1Click(); });
  }
  // Mutable because the const PaintedMaterialName also records its call.
  mutable std::string Calls;
  std::vector<TChanges> Masks;
  bool Painting = false;
  TEditorPage Page = TEditorPage::Other;
  fixtures::BeepCounter Beeps;
};

// Every list, both displays and the pages follow the restored model.
const TChanges EveryView = ModelChangeBits | TChange::Selection | TChange::RebuildAll |
                           TChange::RepaintPointList | TChange::RepaintTriangleList |
                           TChange::RepaintTexCoordList | TChange::RedrawPoints |
                           TChange::RedrawTriangles;

TEST_F(UndoCommandsTest, RestoresAndRefreshesEveryViewAtOnce) {
  // Undo and redo differ on the same page. On Morph, undo refreshes the page before the panel and
  // places no axes, while redo places the axes and refreshes the page last; on Primitive only undo
  // asks for the preview.
  struct {
    bool Redo;
    TEditorPage Page;
    const char* Calls;
  } Cases[] = {
      {false, TEditorPage::Other, "skeleton,panel,"},
      {true, TEditorPage::Other, "skeleton,panel,"},
      {false, TEditorPage::Skeleton, "skeleton,axes,panel,"},
      {false, TEditorPage::Morph, "skeleton,morph,panel,"},
      {true, TEditorPage::Morph, "skeleton,axes,panel,morph,"},
      {true, TEditorPage::Scenario, "skeleton,axes,panel,scenario,"},
      {false, TEditorPage::Primitive, "skeleton,preview,panel,"},
      {true, TEditorPage::Primitive, "skeleton,panel,"},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(testing::Message() << c.Redo << " " << static_cast<int>(c.Page));
    Doc.MeshA1.clear();
    Undo.ClearUndoHistory();
    // The point is taken with no meshes and one is added after it, so an undo must end with 0
    // meshes. For redo the step is first taken back on the history itself, and the command must
    // bring the 1 mesh back.
    Undo.AddUndoPoint("A");
    Doc.MeshA1.push_back(TMeshA{});
    if (c.Redo) Undo.UndoStep();
    Page = c.Page;
    // Cleared only after the preparation, so that nothing recorded by UndoStep counts towards the
    // case.
    Calls.clear();
    Masks.clear();
    if (c.Redo)
      RunRedo();
    else
      RunUndo();
    EXPECT_EQ(Calls, c.Calls);
    ASSERT_EQ(Masks.size(), 1u);
    // Masking with EveryView requires all of its bits but lets the command emit others too.
    EXPECT_EQ(Masks[0] & EveryView, EveryView);
    EXPECT_EQ(Doc.MeshA1.size(), c.Redo ? 1u : 0u);
  }
}

TEST_F(UndoCommandsTest, NothingToUndoStillRefreshes) {
  RunUndo();
  // rfind from position 0 can match only at the start, so this is a prefix test and the calls
  // after the skeleton are left open.
  EXPECT_EQ(Calls.rfind("[There is no any undos.]skeleton,", 0), 0u) << Calls;
  ASSERT_EQ(Masks.size(), 1u);
  EXPECT_EQ(Masks[0] & EveryView, EveryView);
  // A refused step leaves the document as it was: not modified.
  EXPECT_FALSE(Doc.IsModified());
  EXPECT_EQ(Beeps.Count, 1);
}

TEST_F(UndoCommandsTest, PaintingModeLeavesTheModel) {
  Undo.AddUndoPoint("A");
  Doc.MeshA1.push_back(TMeshA{});
  Painting = true;
  TUndoTx Textures(Doc.GLMaterialLibrary);
  Commands.UndoTx = &Textures;
  RunUndo();
  RunRedo();
  // Each command asks for the painted material once, and no skeleton, page or panel call follows.
  EXPECT_EQ(Calls, "name,name,");
  ASSERT_EQ(Masks.size(), 2u);
  // Compared whole, unlike the masks above: no bit besides Materials may be set.
  EXPECT_EQ(Masks[0], TChanges(TChange::Materials));
  // The mesh added after point "A" is still there, so the model's own history was not stepped.
  EXPECT_EQ(Doc.MeshA1.size(), 1u);
}

TEST_F(UndoCommandsTest, CustomAndSkeletonUndoPoints) {
  Commands.Createcustomundo1Click();
  Commands.OnSkelUndoAdd("Move a bone");
  ASSERT_EQ(Undo.UndoItems().size(), 2u);
  // Items are kept oldest first with the bare caption; Undo1 describes the newest one and puts
  // "Undo " in front.
  EXPECT_EQ(Undo.UndoItems()[0].Caption, "Custom undo");
  EXPECT_EQ(Undo.Undo1().Caption, "Undo Move a bone");
}

}  // namespace
