// The scenario page in the shown window: its lists follow the scenarios through the commands,
// undo, redo, saving and opening again, and New; a click on an option box is one undo point,
// choosing a list line only shows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "../../floor_fixture.h"
#include "../../main_window_fixture.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/morph_preview.h"
#include "app/ui/viewport_objects.h"
#include "engine/render/camera.h"
#include "morph/morph_records.h"
#include "morph/scenario_player.h"
#include "morph/ui/morph_controller.h"
#include "morph/ui/scenario_controller.h"
#include "morph/ui/scenario_page.h"
#include "skeleton/ui/bone_display_controller.h"

namespace {

TSCColAnim Pair(const char* Col, const char* Anim, bool Once) {
  TSCColAnim E;
  E.ColName = Col;
  E.AnimName = Anim;
  E.PlayOnce = Once;
  return E;
}

// Collection "Legs" with "walk" and "run"; scenario "Chase": scene Legs & walk with the part
// Legs & run (play once), then scene Legs & run.
struct ScenarioPageWindow : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    TMorphCol C = NewMorphCol("Legs");
    C.Anims = {NewMorphAnim("walk"), NewMorphAnim("run")};
    C.Anims[0].FramesCount = 3;
    C.Anims[1].FramesCount = 2;
    Doc.MorphCols = {C};
    TSceneB S;
    S.Name = "Chase";
    S.Scenes = {{Pair("Legs", "walk", false), {Pair("Legs", "run", true)}},
                {Pair("Legs", "run", false), {}}};
    Doc.Scenarios = {S};
    // The collection's one member, also what the model is saved with.
    TMeshA M = fixtures::FloorSquare(1);
    M.VertexAnim = true;
    M.MorphName = "Legs";
    Doc.MeshA1 = {M};
    Doc.MeshCur = 0;
    CheckMeshVertexAnims(Doc.MeshA1, Doc.MorphCols);
  }
  TScenarioPage& Page() const { return *Form->Scenario().ScenarioPage; }
  void Open() {
    Form->PageControl1->setCurrentWidget(Form->TabSheet4);
    Form->PageControl7->setCurrentWidget(Form->TabSheet27);
    ASSERT_NE(Form->Scenario().ScenarioPage, nullptr);
    Form->Scenario().RefreshScenarioPanel();
  }
  // Chooses a line as the user does: the list's click handler runs.
  static void Choose(QListWidget* List, int Row) { List->setCurrentRow(Row); }
  static std::vector<int> Rows(const TScenarioPage& P) {
    return {P.ListBox4->currentRow(), P.ListBox5->currentRow(), P.ListBox6->currentRow()};
  }
  static std::vector<int> Counts(const TScenarioPage& P) {
    return {P.ListBox4->count(), P.ListBox5->count(), P.ListBox6->count()};
  }
  TMorphPreview& Preview() const { return *Form->Morph().MorphPreview; }
  std::string Playing() const {
    const TMorphPreviewActor* A = Preview().ActorObject(0);
    return A ? A->CurrentAnimation() : "";
  }
  // Frame steps of one interval each until actor 0 plays Anim or the actors are to be freed.
  void PlayUntil(const std::string& Anim) {
    for (int I = 0; I < 20 && Playing() != Anim && !Preview().FreeRequested(); ++I) {
      Preview().Step(Doc().MorphCols, 1.0, nullptr);
      Form->Scenario().ScenarioPage->repaint();
    }
  }
  TGLCamera& Camera() const { return *Form->Scene3D->GLCamera1; }
  // The lock: visible main and inner animation tabs | enabled tool bars, lists, option panels
  // and "Move camera" | Play's caption | the bone-sketch lines shown.
  std::string LockState() const {
    QString S = VisibleMainAndAnimationTabs(*Form) + "|";
    for (QWidget* W : std::initializer_list<QWidget*>{
             Page().ToolBar20, Page().ToolBar21, Page().ToolBar22, Page().ListBox4, Page().ListBox5,
             Page().ListBox6, Page().Panel45, Page().Panel46, Page().CheckBox25})
      S += W->isEnabled() ? "1" : "0";
    S += "|" + Page().Button11->text();
    S += Form->BoneDisplay().GLLines1 != nullptr && Form->BoneDisplay().GLLines1->Visible
             ? "|lines"
             : "|no lines";
    return S.toStdString();
  }
};

}  // namespace

TEST_F(ScenarioPageWindow, OptionClickIsOneUndoPointAndChoosingOnlyShows) {
  Open();
  EXPECT_FALSE(Page().ToolButton185->isEnabled());
  EXPECT_FALSE(Page().ToolButton186->isEnabled());
  Choose(Page().ListBox4, 0);
  Choose(Page().ListBox5, 0);
  Choose(Page().ListBox6, 0);
  EXPECT_EQ(Counts(Page()), (std::vector<int>{1, 2, 1}));
  EXPECT_TRUE(Page().CheckBox28->isChecked());
  EXPECT_FALSE(Page().CheckBox27->isChecked());

  const int32_t Before = Doc().Undo.UndoPos();
  Choose(Page().ListBox5, 1);
  EXPECT_EQ(Page().ListBox6->count(), 0);
  Choose(Page().ListBox5, 0);
  EXPECT_EQ(Doc().Undo.UndoPos(), Before);
  EXPECT_FALSE(Doc().IsModified());

  Page().CheckBox27->click();
  EXPECT_EQ(Doc().Undo.UndoPos(), Before + 1);
  EXPECT_EQ(Doc().Undo.UndoItems().back().Caption, "Set opeions to scene");
  EXPECT_TRUE(Doc().Scenarios[0].Scenes[0].Main.PlayOnce);
  Choose(Page().ListBox6, 0);
  Page().CheckBox16->click();
  EXPECT_EQ(Doc().Undo.UndoPos(), Before + 2);
  EXPECT_TRUE(Doc().Scenarios[0].Scenes[0].Parts[0].BreakOnEnd);
  EXPECT_TRUE(Doc().Scenarios[0].Scenes[0].Parts[0].PlayOnce);

  // Undo brings the boxes back with the model.
  Form->Undo1Click();
  EXPECT_FALSE(Page().CheckBox16->isChecked());
  EXPECT_TRUE(Page().CheckBox27->isChecked());
  Form->Undo1Click();
  EXPECT_FALSE(Page().CheckBox27->isChecked());
  EXPECT_TRUE(Page().CheckBox28->isChecked());
}

TEST_F(ScenarioPageWindow, ListsFollowUndoRedoOpenAndNew) {
  Open();
  Choose(Page().ListBox4, 0);
  Choose(Page().ListBox5, 1);
  Page().ToolButton187->click();  // a scenario after "Chase"
  ASSERT_EQ(Doc().Scenarios.size(), 2u);
  EXPECT_EQ(Page().ListBox4->item(1)->text(), QStringLiteral("Chase1"));
  EXPECT_EQ(Rows(Page()), (std::vector<int>{1, -1, -1}));

  Form->Undo1Click();
  EXPECT_EQ(Counts(Page()), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(Rows(Page()), (std::vector<int>{0, 1, -1}));
  Form->Redo1Click();
  EXPECT_EQ(Counts(Page()), (std::vector<int>{2, 0, 0}));
  EXPECT_EQ(Rows(Page()), (std::vector<int>{1, -1, -1}));

  // Saved and opened again: the lists show the file's scenarios with the saved selection.
  Choose(Page().ListBox4, 0);
  Choose(Page().ListBox5, 0);
  Choose(Page().ListBox6, 0);
  const QString File = QDir(Launch.path()).filePath(QStringLiteral("chase.vxm"));
  ASSERT_TRUE(Form->FileCommands().SaveToFile(File));
  Form->FileCommands().New1Click();
  EXPECT_EQ(Counts(Page()), (std::vector<int>{0, 0, 0}));
  ASSERT_TRUE(Form->FileCommands().OpenFileCommand(File, false, QString(), false));
  EXPECT_EQ(Counts(Page()), (std::vector<int>{2, 2, 1}));
  EXPECT_EQ(Page().ListBox5->item(0)->text(), QStringLiteral("Legs & walk"));
  EXPECT_EQ(Rows(Page()), (std::vector<int>{0, 0, 0}));
}

TEST_F(ScenarioPageWindow, ShowingThePageAgainShowsNamesChangedElsewhere) {
  Open();
  Choose(Page().ListBox4, 0);
  ASSERT_EQ(Page().ListBox5->count(), 2);
  // What renaming "run" on the morph page does to the scenario records.
  Doc().MorphCols[0].Anims[1].Name = "sprint";
  Doc().Scenarios[0].Scenes[1].Main.AnimName = "sprint";
  Form->PageControl7->setCurrentWidget(Form->TabSheet23);
  Form->PageControl7->setCurrentWidget(Form->TabSheet27);
  ASSERT_EQ(Page().ListBox5->count(), 2);
  EXPECT_TRUE(Page().ListBox5->item(1)->text().contains(QStringLiteral("sprint")))
      << Page().ListBox5->item(1)->text().toStdString();
}

TEST_F(ScenarioPageWindow, PlaysTheScenesInTurnAndTheCameraReturns) {
  // The part would switch the same actor: the main entries alone lead.
  Doc().Scenarios[0].Scenes[0].Parts.clear();
  Open();
  Choose(Page().ListBox4, 0);
  Page().CheckBox25->setChecked(true);
  Camera().SetPosition(1, 2, 3);
  const TAffineVector Start = Camera().Position;
  const std::string Unlocked = LockState();
  EXPECT_EQ(Unlocked.substr(0, Unlocked.rfind('|')),
            "model material primitive animation physics skeleton morph scenario |111111111|Play");

  Page().Button11->click();
  ASSERT_TRUE(Preview().ScenarioPlaying());
  EXPECT_EQ(LockState(), "animation scenario |000000000|Stop|no lines");
  EXPECT_EQ(Playing(), "walk");
  // The first scene names no actor for the camera: it keeps its place.
  ASSERT_NE(Form->Scenario().ScenarioPlayer(), nullptr);
  EXPECT_EQ(Form->Scenario().ScenarioPlayer()->PositionActor(), -1);

  // The main entry's end starts the second scene; the end of that, the last, frees the actors
  // at the next deferred tick and the camera goes back.
  PlayUntil("run");
  EXPECT_EQ(Playing(), "run");
  Camera().SetPosition(7, 7, 7);
  PlayUntil("none");
  EXPECT_TRUE(Preview().FreeRequested());
  EXPECT_TRUE(Preview().Active());
  Form->Loop.Timer1Timer();
  EXPECT_FALSE(Preview().Active());
  EXPECT_EQ(LockState(), Unlocked);
  EXPECT_EQ(Camera().Position, Start);

  // "Stop" mid-way: the actors go at once and the camera returns to where Play found it.
  Page().Button11->click();
  ASSERT_TRUE(Preview().Active());
  Camera().SetPosition(5, 5, 5);
  Page().Button11->click();
  EXPECT_FALSE(Preview().Active());
  EXPECT_EQ(Camera().Position, Start);

  // A missing animation ends it with the message.
  Doc().Scenarios[0].Scenes[1].Main.AnimName = "jump";
  Page().Button11->click();
  PlayUntil("none");
  Form->Loop.Timer1Timer();
  EXPECT_FALSE(Preview().Active());
  EXPECT_EQ(Form->StatusText(2), QStringLiteral("Error! Scenarion playing terminated."));
}
