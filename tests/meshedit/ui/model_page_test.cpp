/*
 * Drives the main window over a small two-mesh document and checks that the document, the list
 * models, the point positions and the display copies agree after each command. MakeModel supplies
 * the document, and the tests then work through the window: Child finds actions, lists and tool
 * bars by object name, while Form gives access to the mesh editor and the loop. Results are read
 * straight after a command, so the expectations also fix what must be finished before it returns.
 * Deferred redraws are instead looked up among the pending requests, or carried out by calling the
 * timer handler by hand.
 */
#include "app/ui/model_page.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <memory>
#include <stdexcept>

#include "../../main_window_fixture.h"
#include "app/main_loop.h"
#include "app/ui/main_window.h"
#include "app/ui/viewport_objects.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/document.h"

namespace {

// The sizes differ on purpose of use: three points, two triangles and one Textr1 entry match the
// 3, 2 and 1 rows expected in ListView1 to ListView3. Changing a size here changes those
// expectations.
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
  // The same triangle is put in twice, as the tests need only the count.
  f.FgTrig = {t, t};
  m.FaceG.push_back(f);
  return m;
}

// The main window over a two-mesh model, shown in fresh folders.
struct ModelPageTest : TShownMainWindow {
  // Box at index 0 starts as the current mesh, so Cone at index 1 is the one to click, uncheck or
  // refresh to.
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {Triangle("Box"), Triangle("Cone")};
    Doc.MeshCur = 0;
  }
  // A row past the end gives an invalid index, whose data is empty, so a wrong row shows up as a
  // text mismatch.
  static QString Row(QListView* View, int r) {
    return View->model()->index(r, 0).data().toString();
  }
};

TEST_F(ModelPageTest, ListsShowTheModel) {
  ASSERT_EQ(Child<QListView>("CheckListBox2")->model()->rowCount(), 2);
  EXPECT_EQ(Row(Child<QListView>("CheckListBox2"), 1), "m Cone");
  EXPECT_EQ(Child<QListView>("CheckListBox2")->currentIndex().row(), 0);
  EXPECT_EQ(Row(Child<QListView>("CheckListBox1"), 0), "FG - ");
  EXPECT_EQ(Child<QListView>("ListView1")->model()->rowCount(), 3);
  EXPECT_EQ(Child<QListView>("ListView2")->model()->rowCount(), 2);
  EXPECT_EQ(Child<QListView>("ListView3")->model()->rowCount(), 1);
  EXPECT_EQ(Form->MeshEditor().PointPositions.Count(), 3);
}

TEST_F(ModelPageTest, ClickingAMeshMakesItCurrent) {
  // Cone gets a fourth point so that the counts tell the meshes apart: 3 would mean Box is still
  // shown, 4 means Cone is.
  Doc().MeshA1[1].Points.resize(4);
  const QRect R = Child<QListView>("CheckListBox2")
                      ->visualRect(Child<QListView>("CheckListBox2")->model()->index(1, 0));
  // visualRect is in viewport coordinates, so the click goes to the viewport and not to the view
  // itself.
  QTest::mouseClick(Child<QListView>("CheckListBox2")->viewport(), Qt::LeftButton, {}, R.center());
  EXPECT_EQ(Doc().MeshCur, 1);
  EXPECT_EQ(Child<QListView>("ListView1")->model()->rowCount(), 4);
  EXPECT_EQ(Form->MeshEditor().PointPositions.Count(), 4);
}

TEST_F(ModelPageTest, DeleteUndoAndRedoThroughTheMenus) {
  Child<QAction>("ToolButton54")->trigger();
  EXPECT_EQ(Doc().MeshA1.size(), 1u);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Delete mesh");
  EXPECT_TRUE(Form->MeshEditor().Undo1->isEnabled());
  Form->MeshEditor().Undo1->trigger();
  ASSERT_EQ(Doc().MeshA1.size(), 2u);
  EXPECT_EQ(Child<QListView>("CheckListBox2")->model()->rowCount(), 2);
  EXPECT_EQ(Form->MeshEditor().Redo1->text(), "Redo  Before undo");
  // Both display copies were rebuilt before the command returned.
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->Current->MeshObjects.Count(), 1);
  // One object in Current and one in Upper account for both meshes: Box is current again and Cone
  // comes after it.
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->Upper->MeshObjects.Count(), 1);
  EXPECT_FALSE(Form->MeshEditor().Undo1->isEnabled());
  // The handler is called directly because triggering the disabled action would do nothing.
  Form->Undo1Click();  // Ctrl+Z with nothing left
  EXPECT_EQ(Dialogs.Messages, QStringList{"There is no any undos."});
  Form->MeshEditor().Redo1->trigger();
  EXPECT_EQ(Doc().MeshA1.size(), 1u);
}

TEST_F(ModelPageTest, DeletingTheLastMeshEmptiesTheDisplaysAndLists) {
  Child<QAction>("ToolButton54")->trigger();
  Form->MeshEditor().DisplayCopies->BuildFreeForm();
  // Starting from one object makes the zero expected below a real change.
  ASSERT_EQ(Form->MeshEditor().DisplayCopies->Current->MeshObjects.Count(), 1);
  Child<QAction>("ToolButton54")->trigger();
  ASSERT_TRUE(Doc().MeshA1.empty());
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->Current->MeshObjects.Count(), 0);
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->Lower->MeshObjects.Count(), 0);
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->Upper->MeshObjects.Count(), 0);
  EXPECT_EQ(Child<QListView>("ListView1")->model()->rowCount(), 0);
  EXPECT_EQ(Child<QListView>("CheckListBox2")->model()->rowCount(), 0);
  EXPECT_EQ(Form->MeshEditor().PointPositions.Count(), 0);
  // The deferred redraws are asked for.
  const TChanges Asked = DeferredRequests(Form->Loop.Pending() | Doc().Pending());
  // Asked joins the requests pending in the loop and in the document, so it does not matter which
  // of the two holds them.
  EXPECT_TRUE(Asked.testFlag(TChange::RedrawPoints));
  EXPECT_TRUE(Asked.testFlag(TChange::RedrawTriangles));
}

TEST_F(ModelPageTest, UndoKeepsTheDocumentsNameAndCaption) {
  Form->MeshEditor().ModelFileName = "box.vxm";
  Form->SetFormCaption("box.vxm - Vexmo 3D");
  Child<QAction>("ToolButton54")->trigger();
  Form->MeshEditor().Undo1->trigger();
  EXPECT_EQ(Doc().MeshA1.size(), 2u);
  EXPECT_EQ(Form->MeshEditor().ModelFileName, "box.vxm");
  EXPECT_EQ(Form->ShownCaption(), "box.vxm - Vexmo 3D");
}

TEST_F(ModelPageTest, UncheckingAMeshHidesItAtOnce) {
  QAbstractItemModel* Model = Child<QListView>("CheckListBox2")->model();
  Model->setData(Model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_FALSE(Doc().MeshA1[1].Visible);
  // Cone was the only object in Upper, and no timer or event runs in between, so setData itself
  // must bring the count from 1 to 0.
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->Upper->MeshObjects.Count(), 0);
}

}  // namespace

namespace {

TEST_F(ModelPageTest, RefreshingPastTheLastMeshEmptiesTheLists) {
  // Mesh 1 exists, but its only face group has index 0, so asking for 5 leaves no current group.
  Form->MeshEditor().UpdateAllMeshesAndChilds(1, 5);
  EXPECT_EQ(Doc().MeshCur, 1);
  EXPECT_EQ(Doc().FaceCur, -1);
  EXPECT_EQ(Child<QListView>("CheckListBox2")->currentIndex().row(), 1);
  // Index 2 is one past the last mesh. The mesh list empties too, although nothing here deletes a
  // mesh.
  Form->MeshEditor().UpdateAllMeshesAndChilds(2, 0);
  EXPECT_EQ(Doc().MeshCur, -1);
  EXPECT_EQ(Child<QListView>("ListView1")->model()->rowCount(), 0);
  EXPECT_EQ(Child<QListView>("CheckListBox2")->model()->rowCount(), 0);
  EXPECT_EQ(Form->MeshEditor().PointPositions.Count(), 0);
}

}  // namespace

namespace {

TEST_F(ModelPageTest, TheDisplayCopiesAndPointsAreInTheScene) {
  ASSERT_NE(Form->MeshEditor().GLPoints01, nullptr);
  Form->MeshEditor().RequestRebuild(true, true, true);
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->Current->MeshObjects.Count(), 1);
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->Upper->MeshObjects.Count(), 1);
  // The request is queued and the timer handler called by hand, so the points are drawn without
  // waiting for a real tick.
  Form->Loop.Collect(TChange::RedrawPoints);
  Form->Loop.Timer1Timer();
  EXPECT_EQ(Form->MeshEditor().GLPoints01->DrawnPositions().Count(), 3);
  // Waiting runs the event loop, which lets the window paint before it is grabbed.
  QTest::qWait(200);
  Form->grab().save(QDir::temp().filePath("vexmo3d_model_page.png"));
}

}  // namespace

namespace {

// The page's tool bars, built from their tables: the buttons in order, the ones not available yet
// disabled, the hints on several lines.
TEST_F(ModelPageTest, ToolBarsCarryTheirButtonsInOrder) {
  // Captions are compared in order, while Disabled holds object names.
  const struct {
    const char* Bar;
    QStringList Captions;
    QStringList Disabled;
  } Bars[] = {
      {"ToolBar6",
       {"Update", "Insert ...", "Clone", "Delete", "Rename ...", "Move up", "Move down",
        "Centrate ..."},
       {}},
      {"ToolBar4", {"Update", "Insert", "Clone", "Delete", "Up", "Down", "Rename", "Material"}, {}},
      {"ToolBar1",
       {"Update", "Add", "Clone", "Delete", "Up", "Down", "All", "Inv", "Trigs", "Trigs3",
        "Combine", "Unused", "Snap", "Mirror", "Delaunay"},
       {}},
      {"ToolBar2",
       {"Update", "Clone", "Delete", "Up", "Down", "All", "Inverse", "To group", "Invert",
        "3 parts", "Turn edge", "To camera", "2 to 4", "Extract points", "Select points",
        "Extract tx", "Select tx", "Clean", "Smoothing groups panel ..."},
       {}},
      {"ToolBar2Library", {"Sub4", "Join", "Contour", "To plane", "Texturate"}, {"ToolButton17"}},
  };
  for (const auto& B : Bars) {
    auto* Bar = Child<QToolBar>(B.Bar);
    ASSERT_NE(Bar, nullptr);
    QStringList Captions, Disabled;
    // Separators and hidden buttons are actions as well, so either would add an entry to Captions.
    for (QAction* A : Bar->actions()) {
      Captions << A->text();
      if (!A->isEnabled()) Disabled << A->objectName();
    }
    // The loop goes on after a mismatch, so the bar's name is added to tell which one failed.
    EXPECT_EQ(Captions, B.Captions) << B.Bar;
    EXPECT_EQ(Disabled, B.Disabled) << B.Bar;
  }
  EXPECT_EQ(Child<QAction>("ToolButton4")->toolTip(),
            "Add point ...\n+Shift - at the work point\n+Ctrl - insert at the current row");
  EXPECT_EQ(Child<QAction>("ToolButton70")->toolTip(), "Clone\n+Shift - Clone to another mesh ...");
  // This button is hidden as well as disabled, yet it still counts among the five captions of
  // ToolBar2Library.
  EXPECT_FALSE(Child<QAction>("ToolButton17")->isVisible());
  // The triangle's "Move down" keeps its own name beside the mesh tool bar's "Clone".
  EXPECT_EQ(Child<QAction>("ToolButton16")->text(), "Clone");
  EXPECT_EQ(Child<QAction>("ToolButton16Trig")->text(), "Down");
}

// A command's failure goes to the status bar, not to the event loop: the page's commands run
// through the window's command runner.
TEST_F(ModelPageTest, PageCommandsReportFailuresInTheStatusBar) {
  ASSERT_NE(Child<TModelPage>("TabSheet1"), nullptr);
  // Run has to catch the exception itself: if it escaped, the test would fail before the status
  // text is read.
  Form->Runner->Run([] { throw std::runtime_error("Broken command"); });
  EXPECT_EQ(Form->StatusText(3), "Broken command");
}

}  // namespace
