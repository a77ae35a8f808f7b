// The light-scheme window in the main window: its commands light the scene, a dragged light
// shows in its editor, the model's schemes belong to the document, and the program's schemes
// survive a restart in the user's folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QTabWidget>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "../../test_paths.h"
#include "app/file_dispatch.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/selection_modes_controller.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/render/lines_points.h"
#include "texture/light_schemes.h"
#include "texture/ui/light_scheme_window.h"
#include "texture/ui/light_schemes_controller.h"

namespace {

using LightSchemesWindow = TShownMainWindow;

// Covers both directions between editor and scene: an edit in the window must reach the scene's
// lights, and a light moved in the scene must reach the editor.
TEST_F(LightSchemesWindow, SchemeEditsAndDragsLightTheScene) {
  ASSERT_NE(Form->LightSchemes().FLightScheme, nullptr);
  EXPECT_TRUE(Form->SelectionModes().Lightschemes1->isEnabled());
  Form->SelectionModes().Lightschemes1->trigger();
  TFLightScheme& W = *Form->LightSchemes().FLightScheme;
  ASSERT_TRUE(W.isVisible());
  TMainScene& S = *Form->Scene3D;
  // Shows that the light starts switched on, so that finding it off below proves the checkbox did
  // it.
  EXPECT_TRUE(S.Lights[1]->Shining);
  // Rows count from 0, so this selects the second light; the checkbox and the vector editor then
  // act on that one.
  W.ListBox1->setCurrentRow(1);
  W.CheckBox1->setChecked(false);
  EXPECT_FALSE(S.Lights[1]->Shining);
  W.AFVEdit1->SetVector({1, 2, 3}, true);
  EXPECT_EQ(S.Lights[1]->Position, (TAffineVector{1, 2, 3}));

  // A light moved in the viewport shows in the editor when it is the selected one.
  W.ProgramSchemes[0].Lights[1].Position = TAffineVector{4, 5, 6};
  // Stands in for a drag: the position is written into the scheme first, then the handler is told
  // which light moved.
  Form->LightSchemes().LightConeDragged(1);
  EXPECT_EQ(W.AFVEdit1->GetVector(), (TAffineVector{4, 5, 6}));
  // The list numbers lights from 1, so index 1 reads "2", and coordinates are shown with one
  // decimal.
  EXPECT_EQ(W.ListBox1->item(1)->text(), QString::fromUtf8("2 \u2014 S [4.0 5.0 6.0]"));
  W.ProgramSchemes[0].Lights[0].Position = TAffineVector{7, 7, 7};
  Form->LightSchemes().LightConeDragged(0);
  // Light 0 moved while light 1 is selected, so the editor must still show 4, 5, 6 and not 7, 7,
  // 7.
  EXPECT_EQ(W.AFVEdit1->GetVector(), (TAffineVector{4, 5, 6}));

  // The "File" page without schemes leaves the scene as it was.
  W.PageControl2->setCurrentIndex(1);
  // The scene now points at the document's own list, which is empty, and light 1 stays off as it
  // was set above.
  EXPECT_EQ(Form->Scene3D->CurrentSchemes(), &Form->FileCommands().Files->Document.LightSchemes);
  EXPECT_FALSE(S.Lights[1]->Shining);
}

TEST_F(LightSchemesWindow, NewModelEmptiesTheModelsSchemes) {
  TFLightScheme& W = *Form->LightSchemes().FLightScheme;
  // The argument picks the list: true adds a scheme to the model's, false to the program's.
  W.ToolButton1Click(true);
  ASSERT_EQ(Form->FileCommands().Files->Document.LightSchemes.size(), 1u);
  EXPECT_EQ(W.ListBox3->count(), 1);
  // The model file keeps its schemes: New asks before it lets them go.
  EXPECT_TRUE(Form->isWindowModified());
  // Answers the question in advance, so New goes through without waiting for a user.
  Dialogs.Yes = true;
  Form->FileCommands().Newdocument1Click();
  EXPECT_EQ(Dialogs.Asked.size(), 1);
  EXPECT_TRUE(Form->FileCommands().Files->Document.LightSchemes.empty());
  EXPECT_EQ(W.ListBox3->count(), 0);
  // With no scheme left, the index must not keep pointing into the emptied list.
  EXPECT_EQ(W.FileIndex, -1);
}

TEST_F(LightSchemesWindow, ProgramSchemesSurviveARestartAndADamagedFileLeavesDefault) {
  TFLightScheme& W = *Form->LightSchemes().FLightScheme;
  // The added scheme joins "Default" as "Default1", at index 1. Selecting it lets the restart show
  // that the choice is kept along with the list.
  W.ToolButton1Click(false);
  W.ListBox2->setCurrentRow(1);
  W.ListBox2Click();
  Form.reset();
  // Checked once the window is destroyed, when the schemes must have been written.
  ASSERT_TRUE(QFile::exists(Home.filePath(QStringLiteral("light.dat"))));
  Form = std::make_unique<TForm1>(nullptr, TShellStart{{}, &Dialogs});
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  ASSERT_NE(Form->LightSchemes().FLightScheme, nullptr);
  EXPECT_EQ(Form->LightSchemes().FLightScheme->ProgramSchemes.size(), 2u);
  EXPECT_EQ(Form->LightSchemes().FLightScheme->ListBox2->currentItem()->text(), "Default1");
  EXPECT_EQ(Form->LightSchemes().FLightScheme->ProgramIndex, 1);
  // The window goes before the file is overwritten, so that its own saving cannot replace the
  // damaged content.
  Form.reset();

  QFile F(Home.filePath(QStringLiteral("light.dat")));
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  // The length is given because the data contains zero bytes: without it, write would stop at the
  // first one, after 5 of the 12 bytes.
  F.write("LGS1\x0c\0\0\0\x09\0\0\0", 12);
  F.close();
  Form = std::make_unique<TForm1>(nullptr, TShellStart{{}, &Dialogs});
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  // The two schemes saved before are gone and the built-in one stands alone, with its light on, so
  // the scene is not left dark.
  ASSERT_EQ(Form->LightSchemes().FLightScheme->ProgramSchemes.size(), 1u);
  EXPECT_EQ(Form->LightSchemes().FLightScheme->ProgramSchemes[0].Name, "Default");
  EXPECT_TRUE(Form->Scene3D->Lights[0]->Shining);
}

TEST_F(LightSchemesWindow, TypedWordsSwitchTheLightmapRays) {
  // The word arrives one key at a time, as when typed, with no modifier held.
  for (QChar C : QStringLiteral("slmray")) Form->FormKeyPress(C, Qt::NoModifier);
  EXPECT_TRUE(Form->LightSchemes().LightMapRays);
  // Gives the second word something to clear: hiding the rays must also empty the lines already
  // drawn.
  Form->Scene3D->DebugLines->AddNode(TAffineVector{0, 0, 0});
  for (QChar C : QStringLiteral("hlmray")) Form->FormKeyPress(C, Qt::NoModifier);
  EXPECT_FALSE(Form->LightSchemes().LightMapRays);
  EXPECT_TRUE(Form->Scene3D->DebugLines->Nodes.empty());
}

struct LightSchemesModelWindow : TShownMainWindow {
  // Gives the window one cube as its model, so there is a mesh to save along with the schemes.
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {fixtures::Cube([](int) { return 0u; })};
    Doc.MeshCur = 0;
  }
};

TEST_F(LightSchemesModelWindow, FileSchemesTravelWithTheModelAndLeaveWithIt) {
  TFLightScheme& W = *Form->LightSchemes().FLightScheme;
  W.ToolButton1Click(true);
  const QString Path = Launch.filePath(QStringLiteral("lit.vxm"));
  ASSERT_TRUE(Form->FileCommands().SaveToFile(Path));
  Form->FileCommands().Newdocument1Click();
  // Proves the list is empty before opening, so the scheme found afterwards can only have come
  // from the file.
  ASSERT_TRUE(Form->FileCommands().Files->Document.LightSchemes.empty());
  ASSERT_TRUE(Form->FileCommands().OpenFileCommand(Path, false, QString(), false));
  ASSERT_EQ(Form->FileCommands().Files->Document.LightSchemes.size(), 1u);
  EXPECT_EQ(W.ListBox3->count(), 1);
  EXPECT_EQ(W.ListBox3->item(0)->text(), "Default");

  // A model without schemes opened in its place takes them away.
  const QString Tds = QString::fromStdString(TestDataDir() + "/models/3ds/test1.3ds");
  // Only this last part needs the test data; the save and open checks above have already run by
  // then.
  if (!QFile::exists(Tds)) GTEST_SKIP() << "no test data";
  ASSERT_TRUE(Form->FileCommands().OpenFileCommand(Tds, false, QString(), false));
  EXPECT_TRUE(Form->FileCommands().Files->Document.LightSchemes.empty());
  EXPECT_EQ(W.ListBox3->count(), 0);
}

}  // namespace
