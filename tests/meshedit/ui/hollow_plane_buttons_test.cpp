#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "../../main_window_fixture.h"
#include "app/ui/main_window.h"
#include "meshedit/mesh_edit.h"
#include "model/model_state.h"

namespace {

// The unit square in z = 0 as two triangles, with its corner 2 lifted to z = 0.7.
TMeshA BentQuad() {
  TMeshA m;
  m.Name = "Quad";
  m.Visible = true;
  m.Points.resize(4);
  m.Points[1].X = m.Points[2].X = 1;
  m.Points[2].Y = m.Points[3].Y = 1;
  m.Points[2].Z = 0.7f;
  m.Textr1[0].resize(1);
  TFaceA f;
  f.Name = "FG";
  f.Visible = true;
  for (const auto& c : {std::array<int32_t, 3>{0, 1, 2}, std::array<int32_t, 3>{0, 2, 3}}) {
    TTrigA t;
    t.P0 = c[0];
    t.P1 = c[1];
    t.P2 = c[2];
    t.Selected = 1;
    f.FgTrig.push_back(t);
  }
  m.FaceG.push_back(f);
  return m;
}

struct HollowPlaneButtonsTest : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {BentQuad()};
    Doc.MeshCur = 0;
  }
  void SetUp() override {
    TShownMainWindow::SetUp();
    if (HasFatalFailure()) return;
    Form->CheckListBox1Click();
  }
  TMeshA& Mesh() { return Doc().MeshA1[0]; }
  size_t TriangleCount() { return Mesh().FaceG[0].FgTrig.size(); }
  void UndoAndShow() {
    Form->Undo1->trigger();
    Form->CheckListBox1Click();
    QCoreApplication::processEvents();
  }
};

TEST_F(HollowPlaneButtonsTest, ContourButtonWithoutShiftMakesTheSelectionHollow) {
  // The dialog's own values: both kinds of the hollow, one unit thick.
  QTimer::singleShot(0, [] {
    if (auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget())) D->accept();
  });
  Child<QAction>("ToolButton64")->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(Mesh().Points.size(), 8u);
  EXPECT_EQ(TriangleCount(), 12u);
  EXPECT_EQ(Form->MsEd1->Markers.Positions->Count(), 8);
  EXPECT_EQ(Form->Undo1->text(), "Undo Hollow function");
  UndoAndShow();
  EXPECT_EQ(Mesh().Points.size(), 4u);
  EXPECT_EQ(TriangleCount(), 2u);
  EXPECT_EQ(Form->MsEd1->Markers.Positions->Count(), 4);
}

TEST_F(HollowPlaneButtonsTest, ToPlaneButtonPutsTheTrianglesOntoThePlaneOfThreePoints) {
  for (int p : {0, 1, 3}) Mesh().Points[static_cast<size_t>(p)].Selected = 1;
  Form->CheckListBox1Click();
  Child<QAction>("ToolButton128")->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(Mesh().Points[2].Z, 0.0f);
  EXPECT_EQ((*Form->MsEd1->Markers.Positions)[2][2], 0.0f);
  EXPECT_TRUE(Form->StatusText(3).startsWith("Moved 1 points of selected triangles Time:"))
      << Form->StatusText(3).toStdString();
  EXPECT_EQ(Form->Undo1->text(), "Undo Move triangles to plane");
  UndoAndShow();
  EXPECT_EQ(Mesh().Points[2].Z, 0.7f);
}

}  // namespace
