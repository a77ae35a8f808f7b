/*
 * Drives the triangle commands and the triangles list of a window whose mesh is a small fan. The
 * tests act by clicking list rows, triggering actions or writing selection flags into the mesh,
 * then read back both the mesh's triangles and the list's rows, so a side that falls behind shows
 * up. The last test runs the shared-edge search and the normal inversion directly on the same fan.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <array>
#include <memory>

#include "../../main_window_fixture.h"
#include "app/ui/main_window.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/triangle_joining.h"
#include "model/model_state.h"

namespace {

// A fan of four triangles around point 0.
TMeshA Fan() {
  TMeshA m;
  m.Name = "Fan";
  m.Visible = true;
  m.Points.resize(6);
  // Points 1 to 5 become (1, 1), (2, 4), (3, 4), (4, 1) and (5, 0); point 0 stays as resize made
  // it.
  for (int i = 1; i < 6; ++i) {
    m.Points[static_cast<size_t>(i)].X = static_cast<float>(i);
    m.Points[static_cast<size_t>(i)].Y = static_cast<float>(i * i % 5);
  }
  m.Textr1[0].resize(1);
  TFaceA f;
  f.Name = "FG";
  f.Visible = true;
  // Triangle i - 1 gets corners (0, i, i + 1), with P0 left at its initial value, so neighbours
  // share point 0 and one rim point. The expected indices below rest on this numbering.
  for (int i = 1; i < 5; ++i) {
    TTrigA t;
    t.P1 = i;
    t.P2 = i + 1;
    f.FgTrig.push_back(t);
  }
  m.FaceG.push_back(f);
  return m;
}

struct TriangleToolBarTest : TOneMeshWindow {
  TMeshA StartMesh() override { return Fan(); }
  // Looked up anew at each call, because a delete or an undo can replace the storage that a kept
  // reference points into.
  std::vector<TTrigA>& Trigs() { return Mesh().FaceG[0].FgTrig; }
  void ClickRow(int Row, Qt::KeyboardModifiers Keys, Qt::MouseButton Button = Qt::LeftButton) {
    QListView* V = Child<QListView>("ListView2");
    // visualRect answers in viewport coordinates, so the click must go to the viewport and not to
    // the list view itself.
    const QRect R = V->visualRect(V->model()->index(Row, 0));
    QTest::mouseClick(V->viewport(), Button, Keys, R.center());
    QCoreApplication::processEvents();
  }
  // Reads the flags in the mesh rather than the view's selection, which proves that a click on a
  // row reached the triangles.
  std::vector<int> Selected() {
    std::vector<int> r;
    for (size_t i = 0; i < Trigs().size(); ++i)
      if (Trigs()[i].IsSelected()) r.push_back(static_cast<int>(i));
    return r;
  }
};

TEST_F(TriangleToolBarTest, TheToolBarSitsAboveTheTrianglesList) {
  auto* Bar = Form->findChild<QToolBar*>(QStringLiteral("ToolBar2"));
  ASSERT_NE(Bar, nullptr);
  // The triangle commands' 18 buttons, and the smoothing-groups window's button once shown.
  EXPECT_GE(Bar->actions().size(), 18);
  EXPECT_TRUE(Bar->actions().contains(Child<QAction>("ToolButton79")));
  EXPECT_EQ(Bar->parentWidget(), Child<QListView>("ListView2")->parentWidget());
}

TEST_F(TriangleToolBarTest, RowsClickedSelectTrianglesAndTheButtonsRunOnThem) {
  ASSERT_EQ(Child<QListView>("ListView2")->model()->rowCount(), 4);
  ClickRow(1, Qt::NoModifier);
  ClickRow(3, Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
  Child<QAction>("ToolButton14")->trigger();
  EXPECT_EQ(Trigs().size(), 2u);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Delete triangles");
  EXPECT_EQ(Child<QListView>("ListView2")->model()->rowCount(), 2);
  Form->MeshEditor().Undo1->trigger();
  Form->MeshEditor().CheckListBox1Click();
  EXPECT_EQ(Trigs().size(), 4u);
  EXPECT_EQ(Child<QListView>("ListView2")->model()->rowCount(), 4);
}

TEST_F(TriangleToolBarTest, RefreshesKeepTheTrianglesSelectionAndTheRowsFollowIt) {
  // Writing the flags directly bypasses the list, so UpdateTriangles has to carry them to the rows
  // without losing them.
  Trigs()[0].Selected = 1;
  Trigs()[2].Selected = 1;
  Form->MeshEditor().UpdateTriangles();
  QCoreApplication::processEvents();
  EXPECT_EQ(Selected(), (std::vector<int>{0, 2}));
  const TModelListModel& Rows = Form->MeshEditor().MeshLists->Triangles;
  EXPECT_TRUE(Rows.RowSelected(0) && Rows.RowSelected(2));
  EXPECT_FALSE(Rows.RowSelected(1));
  // The selection by all: every row follows.
  Child<QAction>("ToolButton22")->trigger();
  EXPECT_TRUE(Selected().empty());
  EXPECT_FALSE(Rows.RowSelected(0));
  // A middle click selects nothing.
  ClickRow(1, Qt::NoModifier, Qt::MiddleButton);
  EXPECT_TRUE(Selected().empty());
}

}  // namespace

namespace {

TEST_F(TriangleToolBarTest, TheMeshLibraryFindsSharedEdgesOfTheCurrentFaceGroup) {
  const TMeshA& Mesh = Doc().MeshA1[static_cast<size_t>(Doc().MeshCur)];
  TJointPoints J;
  EXPECT_EQ(FindJointPoints(Mesh, Doc().FaceCur, 1, 2, J), "");
  // Triangles 1 and 2 are (0, 2, 3) and (0, 3, 4): they share 0 and 3, and 2 and 4 are left over.
  EXPECT_EQ((std::array<int32_t, 4>{J.S1, J.S2, J.U1, J.U2}), (std::array<int32_t, 4>{0, 3, 2, 4}));
  // Triangles 0 and 3, (0, 1, 2) and (0, 4, 5), have only point 0 in common, which makes no edge.
  EXPECT_EQ(FindJointPoints(Mesh, Doc().FaceCur, 0, 3, J), "There is no 2 jointed points !");
  Form->MeshEditor().MsEd1->InvertNormal(0, true);
  // Triangle 0 was (0, 1, 2), so its first corner now holds the former P2.
  EXPECT_EQ(int32_t{Trigs()[0].P0}, 2);
}

}  // namespace
