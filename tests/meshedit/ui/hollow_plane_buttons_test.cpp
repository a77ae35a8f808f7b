/*
 * Presses the contour and to-plane toolbar buttons on a bent square and checks the mesh, the point
 * markers and the undo captions. Shift selects the variant of the to-plane button: without it
 * selected triangles move onto a plane of points, with it selected points move onto a triangle's
 * plane. Tests that edit selection flags directly call CheckListBox1Click before the button, so
 * that the window takes the flags over.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "../../main_window_fixture.h"
#include "../trig_test_meshes.h"
#include "app/ui/main_window.h"
#include "common/keyboard_helpers.h"
#include "meshedit/mesh_edit.h"
#include "model/model_state.h"

namespace {

// The textured unit square in z = 0 as two selected triangles, with its corner 2 lifted to
// z = 0.7.
TMeshA BentQuad() {
  TMeshA m = trigfix::Quad();
  m.Points[2].Z = 0.7f;
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
  return m;
}

struct HollowPlaneButtonsTest : TOneMeshWindow {
  TMeshA StartMesh() override { return BentQuad(); }
  size_t TriangleCount() { return Mesh().FaceG[0].FgTrig.size(); }
  // Undo alone is followed by the list's click handler and the pending events, so that the checks
  // see a refreshed window.
  void UndoAndShow() {
    Form->MeshEditor().Undo1->trigger();
    Form->MeshEditor().CheckListBox1Click();
    QCoreApplication::processEvents();
  }
};

TEST_F(HollowPlaneButtonsTest, ContourButtonWithoutShiftMakesTheSelectionHollow) {
  // The dialog's own values: both kinds of the hollow, one unit thick.
  QTimer::singleShot(0, [] {
    if (auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget())) D->accept();
  });
  // The answer has to be queued before this call, because the modal dialog holds trigger() until
  // it closes.
  Child<QAction>("ToolButton64")->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(Mesh().Points.size(), 8u);
  // Two outer and two inner triangles plus two for each of the four outline edges: 2 + 2 + 8 = 12.
  EXPECT_EQ(TriangleCount(), 12u);
  EXPECT_EQ(Form->MeshEditor().MsEd1->Markers.Positions->Count(), 8);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Hollow function");
  UndoAndShow();
  EXPECT_EQ(Mesh().Points.size(), 4u);
  EXPECT_EQ(TriangleCount(), 2u);
  EXPECT_EQ(Form->MeshEditor().MsEd1->Markers.Positions->Count(), 4);
}

TEST_F(HollowPlaneButtonsTest, ToPlaneButtonPutsTheTrianglesOntoThePlaneOfThreePoints) {
  // These three points span z = 0. Of the selected triangles' points only point 2 lies off it, so
  // the status reports one moved point.
  for (int p : {0, 1, 3}) Mesh().Points[static_cast<size_t>(p)].Selected = 1;
  Form->MeshEditor().CheckListBox1Click();
  Child<QAction>("ToolButton128")->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(+Mesh().Points[2].Z, 0.0f);
  // The marker has to follow the model, or the drawn point would stay at the old height.
  EXPECT_EQ((*Form->MeshEditor().MsEd1->Markers.Positions)[2][2], 0.0f);
  EXPECT_TRUE(Form->StatusText(3).startsWith("Moved 1 points of selected triangles Time:"))
      << Form->StatusText(3).toStdString();
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Move triangles to plane");
  UndoAndShow();
  EXPECT_EQ(+Mesh().Points[2].Z, 0.7f);
}

TEST_F(HollowPlaneButtonsTest, ToPlaneButtonWithShiftPutsThePointsOntoThePlaneOfOneTriangle) {
  // Triangle 0 (points 0, 1 and the lifted 2) gives the plane -0.7 y + z = 0; point 3 goes
  // onto it along the plane's normal.
  Mesh().FaceG[0].FgTrig[1].Selected = 0;
  Mesh().Points[3].Selected = 1;
  Form->MeshEditor().CheckListBox1Click();
  {
    const TModifierOverride Shift(Qt::ShiftModifier);
    Child<QAction>("ToolButton128")->trigger();
  }
  QCoreApplication::processEvents();
  const TAffineVector P = Mesh().Points[3].Position();
  EXPECT_NEAR(-0.7f * P[1] + P[2], 0.0f, 1e-5f);
  // Moving (0, 1, 0) along the normal (0, -0.7, 1) by 0.7 / 1.49 ends at z of about 0.47. A shift
  // straight up would reach the plane at 0.7 instead, so this check fixes the direction.
  EXPECT_NEAR(P[2], 0.7f / 1.49f, 1e-5f);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Move points to plane");
  UndoAndShow();
  EXPECT_EQ(Mesh().Points[3].Position(), (TAffineVector{0, 1, 0}));
}

}  // namespace
