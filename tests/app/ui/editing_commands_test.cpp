#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "../../main_window_fixture.h"
#include "app/ui/main_window.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/model_state.h"

namespace {

// A quad of two triangles in one face group.
TMeshA Quad(const char* Name) {
  TMeshA m;
  m.Name = Name;
  m.Visible = true;
  m.Points.resize(4);
  for (int i = 0; i < 4; ++i) {
    m.Points[static_cast<size_t>(i)].X = static_cast<float>(i & 1);
    m.Points[static_cast<size_t>(i)].Y = static_cast<float>(i >> 1);
  }
  TFaceA f;
  f.Name = "Face1";
  f.Visible = true;
  TTrigA a, b;
  a.P1 = 1;
  a.P2 = 2;
  b.P0 = 1;
  b.P1 = 3;
  b.P2 = 2;
  f.FgTrig = {a, b};
  m.FaceG.push_back(f);
  return m;
}

struct EditingCommandsTest : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {Quad("Box"), Quad("Cone")};
    Doc.MeshCur = 0;
  }
};

TEST_F(EditingCommandsTest, PointButtonsEditTheCurrentMeshWithUndo) {
  Form->ToolButton9->trigger();  // select all
  for (const TPointA& p : Doc().MeshA1[0].Points) EXPECT_TRUE(p.IsSelected());
  EXPECT_EQ(Form->Undo1->text(), "Undo Select all points");
  Form->ToolButton2->trigger();  // clone
  EXPECT_EQ(Doc().MeshA1[0].Points.size(), 8u);
  EXPECT_EQ(Form->PointPositions.Count(), 8);
  EXPECT_EQ(Form->StatusText(3), "Cloned: 4 points. Points Count: 8");
  Form->ToolButton3->trigger();  // delete the copies
  EXPECT_EQ(Doc().MeshA1[0].Points.size(), 4u);
  EXPECT_EQ(Form->ListView1->model()->rowCount(), 4);
  EXPECT_EQ(Form->Undo1->text(), "Undo Delete points");
  Form->Undo1->trigger();
  EXPECT_EQ(Doc().MeshA1[0].Points.size(), 8u);
}

TEST_F(EditingCommandsTest, ClickingAPointsRowSelectsThePoint) {
  Form->ToolButton1->trigger();  // update the list from the points
  QListView* List = Form->ListView1;
  const QRect R = List->visualRect(List->model()->index(2, 0));
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, R.center());
  EXPECT_TRUE(Doc().MeshA1[0].Points[2].IsSelected());
  EXPECT_FALSE(Doc().MeshA1[0].Points[1].IsSelected());
  EXPECT_EQ(Form->PointColors[2], (TVector{1, 0, 0, 1}));
  Form->ToolButton24->trigger();  // triangles with a selected point
  EXPECT_TRUE(Doc().MeshA1[0].FaceG[0].FgTrig[0].IsSelected());
  EXPECT_EQ(Form->StatusText(3), "2 triangles selected.");
}

TEST_F(EditingCommandsTest, FaceGroupButtons) {
  Form->ToolButton70->trigger();  // clone the current group
  ASSERT_EQ(Doc().MeshA1[0].FaceG.size(), 2u);
  EXPECT_EQ(Doc().MeshA1[0].FaceG[1].Name, "Face2");
  EXPECT_EQ(Form->CheckListBox1->model()->rowCount(), 2);
  Form->ToolButton44->trigger();  // move down
  EXPECT_EQ(Doc().FaceCur, 1);
  EXPECT_EQ(Form->Undo1->text(), "Undo Move group down");
  Form->ToolButton40->trigger();  // delete
  EXPECT_EQ(Doc().MeshA1[0].FaceG.size(), 1u);
  EXPECT_EQ(Form->CheckListBox1->model()->rowCount(), 1);
}

TEST_F(EditingCommandsTest, SelectionAndInsertModes) {
  EXPECT_EQ(Form->SelectionMode, 0);
  EXPECT_TRUE(Form->ToolButton72->isChecked());
  Form->ToolButton74->trigger();
  EXPECT_EQ(Form->SelectionMode, 1);
  Form->ToolButton60->trigger();
  EXPECT_EQ(Form->SelectionMode, 3);
  EXPECT_TRUE(Form->selecttriangles2->isChecked());
  EXPECT_FALSE(Form->ToolButton72->isChecked());
  Form->selectall1->trigger();
  Form->selectall1->trigger();
  EXPECT_EQ(Form->SelectionMode, 3);
  Form->selectpoints1->trigger();
  EXPECT_EQ(Form->SelectionMode, 1);

  Form->Insertmode1->trigger();
  EXPECT_TRUE(Form->InsertMode);
  EXPECT_TRUE(Form->ToolButton77->isChecked());
  Form->ToolButton77->trigger();
  EXPECT_FALSE(Form->InsertMode);
  EXPECT_FALSE(Form->Insertmode1->isChecked());
  EXPECT_EQ(Form->Insertmode1->shortcut(), QKeySequence(Qt::Key_F3));
}

TEST_F(EditingCommandsTest, CommandsNotAvailableAreDisabledWithTheirHints) {
  for (QAction* A : {Form->ToolButton26, Form->ToolButton8, Form->ToolButton59, Form->ToolButton27,
                     Form->ToolButton41, Form->Lightschemes1}) {
    EXPECT_FALSE(A->isEnabled()) << A->objectName().toStdString();
  }
  EXPECT_TRUE(Form->ToolButton8->toolTip().startsWith("Snap selected points together ..."));
  EXPECT_FALSE(Form->ToolButton17->isVisible());
}

TEST_F(EditingCommandsTest, InfoEditorEditsTheDocumentsInfo) {
  std::string Seen;
  Form->AskInfoText = [&Seen](std::string& Text) {
    Seen = Text;
    Text = "Made by hand";
    return true;
  };
  Form->VXMeditinfo1->trigger();
  Form->AskInfoText = [&Seen](std::string& Text) {
    Seen = Text;
    Text = "lost";
    return false;
  };
  Form->VXMeditinfo1->trigger();
  EXPECT_EQ(Seen, "Made by hand");
}

TEST_F(EditingCommandsTest, LightingButtonFollowsTheMenuItem) {
  ASSERT_NE(Form->ToolButton7, nullptr);
  const bool Was = Form->Lighting1->isChecked();
  Form->ToolButton7->click();
  EXPECT_NE(Form->Lighting1->isChecked(), Was);
  EXPECT_EQ(Form->ToolButton7->isChecked(), Form->Lighting1->isChecked());
}

}  // namespace
