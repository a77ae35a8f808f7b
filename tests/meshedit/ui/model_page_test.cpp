#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "../../main_window_fixture.h"
#include "app/ui/main_window.h"
#include "app/ui/viewport_objects.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/model_state.h"

namespace {

TMeshA Triangle(const char* Name) {
  TMeshA m;
  m.Name = Name;
  m.Visible = true;
  m.Points.resize(3);
  m.Points[1].X = 1;
  m.Points[2].Y = 1;
  m.Textr1[0].resize(1);
  TFaceA f;
  f.Name = "FG";
  f.Visible = true;
  TTrigA t;
  t.P1 = 1;
  t.P2 = 2;
  f.FgTrig = {t, t};
  m.FaceG.push_back(f);
  return m;
}

// The main window over a two-mesh model, shown in fresh folders.
struct ModelPageTest : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {Triangle("Box"), Triangle("Cone")};
    Doc.MeshCur = 0;
  }
  static QString Row(QListView* View, int r) {
    return View->model()->index(r, 0).data().toString();
  }
};

TEST_F(ModelPageTest, ListsShowTheModel) {
  ASSERT_EQ(Form->CheckListBox2->model()->rowCount(), 2);
  EXPECT_EQ(Row(Form->CheckListBox2, 1), "m Cone");
  EXPECT_EQ(Form->CheckListBox2->currentIndex().row(), 0);
  EXPECT_EQ(Row(Form->CheckListBox1, 0), "FG - ");
  EXPECT_EQ(Form->ListView1->model()->rowCount(), 3);
  EXPECT_EQ(Form->ListView2->model()->rowCount(), 2);
  EXPECT_EQ(Form->ListView3->model()->rowCount(), 1);
  EXPECT_EQ(Form->PointPositions.Count(), 3);
}

TEST_F(ModelPageTest, ClickingAMeshMakesItCurrent) {
  Doc().MeshA1[1].Points.resize(4);
  const QRect R = Form->CheckListBox2->visualRect(Form->CheckListBox2->model()->index(1, 0));
  QTest::mouseClick(Form->CheckListBox2->viewport(), Qt::LeftButton, {}, R.center());
  EXPECT_EQ(Doc().MeshCur, 1);
  EXPECT_EQ(Form->ListView1->model()->rowCount(), 4);
  EXPECT_EQ(Form->PointPositions.Count(), 4);
}

TEST_F(ModelPageTest, DeleteUndoAndRedoThroughTheMenus) {
  Form->ToolButton54->trigger();
  EXPECT_EQ(Doc().MeshA1.size(), 1u);
  EXPECT_EQ(Form->Undo1->text(), "Undo Delete mesh");
  EXPECT_TRUE(Form->Undo1->isEnabled());
  Form->Undo1->trigger();
  ASSERT_EQ(Doc().MeshA1.size(), 2u);
  EXPECT_EQ(Form->CheckListBox2->model()->rowCount(), 2);
  EXPECT_EQ(Form->Redo1->text(), "Redo  Before undo");
  // Both display copies were rebuilt before the command returned.
  EXPECT_EQ(Form->DisplayCopies->Current->MeshObjects.Count(), 1);
  EXPECT_EQ(Form->DisplayCopies->Upper->MeshObjects.Count(), 1);
  EXPECT_FALSE(Form->Undo1->isEnabled());
  Form->Undo1Click();  // Ctrl+Z with nothing left
  EXPECT_EQ(Dialogs.Messages, QStringList{"There is no any undos."});
  Form->Redo1->trigger();
  EXPECT_EQ(Doc().MeshA1.size(), 1u);
}

TEST_F(ModelPageTest, UndoKeepsTheDocumentsNameAndCaption) {
  Form->ModelFileName = "box.vxm";
  Form->SetFormCaption("box.vxm - Vexmo 3D");
  Form->ToolButton54->trigger();
  Form->Undo1->trigger();
  EXPECT_EQ(Doc().MeshA1.size(), 2u);
  EXPECT_EQ(Form->ModelFileName, "box.vxm");
  EXPECT_EQ(Form->ShownCaption(), "box.vxm - Vexmo 3D");
}

TEST_F(ModelPageTest, UncheckingAMeshHidesItAtOnce) {
  QAbstractItemModel* Model = Form->CheckListBox2->model();
  Model->setData(Model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_FALSE(Doc().MeshA1[1].Visible);
  EXPECT_EQ(Form->DisplayCopies->Upper->MeshObjects.Count(), 0);
}

}  // namespace

namespace {

TEST_F(ModelPageTest, RefreshingPastTheLastMeshEmptiesTheLists) {
  Form->UpdateAllMeshesAndChilds(1, 5);
  EXPECT_EQ(Doc().MeshCur, 1);
  EXPECT_EQ(Doc().FaceCur, -1);
  EXPECT_EQ(Form->CheckListBox2->currentIndex().row(), 1);
  Form->UpdateAllMeshesAndChilds(2, 0);
  EXPECT_EQ(Doc().MeshCur, -1);
  EXPECT_EQ(Form->ListView1->model()->rowCount(), 0);
  EXPECT_EQ(Form->CheckListBox2->model()->rowCount(), 0);
  EXPECT_EQ(Form->PointPositions.Count(), 0);
}

}  // namespace

namespace {

TEST_F(ModelPageTest, TheDisplayCopiesAndPointsAreInTheScene) {
  ASSERT_NE(Form->GLPoints01, nullptr);
  Form->RequestRebuild(true, true, true);
  EXPECT_EQ(Form->DisplayCopies->Current->MeshObjects.Count(), 1);
  EXPECT_EQ(Form->DisplayCopies->Upper->MeshObjects.Count(), 1);
  Form->Loop.Collect(TChange::RedrawPoints);
  Form->Loop.Timer1Timer();
  EXPECT_EQ(Form->GLPoints01->Positions.Count(), 3);
  QTest::qWait(200);
  Form->grab().save(QDir::temp().filePath("vexmo3d_model_page.png"));
}

}  // namespace
