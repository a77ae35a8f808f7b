// Mouse events on the main viewer select points and triangles of a cube by click and rectangle,
// draw the dashed rectangle while it runs, and fly the camera focus to the surface.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "../../model/mesh_invariants.h"
#include "app/ui/main_scene.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/selection_modes_controller.h"
#include "app/ui/viewport_input_controller.h"
#include "app/ui/work_point_controller.h"
#include "app/viewport_input.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/viewport_picking.h"
#include "model/document.h"
#include "model/work_point_state.h"

namespace {

struct NoDialogs : IShellDialogs {
  bool ConfirmYesNo(QWidget*, const QString&) override { return true; }
  void ShowMessage(QWidget*, const QString&) override {}
};

struct ViewportSelection : TShownMainWindowWith<NoDialogs> {
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {fixtures::Cube([](int) { return 0u; })};
    Doc.MeshA1[0].FaceG[0].Name = "FG";
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
  }
  void PrepareWindow() override { Form->resize(1000, 700); }
  void SetUp() override {
    TShownMainWindowWith<NoDialogs>::SetUp();
    if (HasFatalFailure()) return;
    S = Form->Scene3D.get();
    ASSERT_NE(S, nullptr);
    ASSERT_NE(Form->ViewportInput().ViewportInput, nullptr);
    Viewer = S->Viewer;
    S->DCCameraTarget->SetPosition(0, 0, 0);
    S->GLCamera1->SetPosition(0, 0, 8);
    Form->MeshEditor().DisplayCopies->BuildFreeForm();
    Viewer->update();
    QApplication::processEvents();
    ASSERT_EQ(Form->MeshEditor().PointPositions.Count(), 8);
  }

  // The widget pixel where a world point shows.
  QPoint PixelOf(const TAffineVector& P) const {
    const TAffineVector Sc = Form->ViewportInput().ScenePickView->WorldToScreen(P);
    return {qRound(Sc[0]), qRound(static_cast<float>(Viewer->height()) - Sc[1])};
  }
  void Send(QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held,
            Qt::KeyboardModifiers Keys) {
    QMouseEvent E(Type, QPointF(At), QPointF(Viewer->mapToGlobal(At)), Button, Held, Keys);
    QApplication::sendEvent(Viewer, &E);
  }
  // Press at A, move to B with the button and keys held, release at B.
  void Drag(Qt::MouseButton Button, Qt::KeyboardModifiers Keys, QPoint A, QPoint B) {
    Send(QEvent::MouseButtonPress, A, Button, Button, Keys);
    Send(QEvent::MouseMove, B, Qt::NoButton, Button, Keys);
    Send(QEvent::MouseButtonRelease, B, Button, Qt::NoButton, Keys);
  }
  int SelectedPoints() const {
    int N = 0;
    for (const TPointA& P : Doc().MeshA1[0].Points) N += P.Selected != 0;
    return N;
  }
  int SelectedTriangles() const {
    int N = 0;
    for (const TTrigA& T : Doc().MeshA1[0].FaceG[0].FgTrig) N += T.Selected != 0;
    return N;
  }
  void KeyUp(int Key) {
    QWidget* Target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                             : static_cast<QWidget*>(Form.get());
    QTest::keyRelease(Target, static_cast<Qt::Key>(Key));
  }

  TMainScene* S = nullptr;
  TGLSceneViewer* Viewer = nullptr;
};

TEST_F(ViewportSelection, ClickAndRectangleSelectPoints) {
  // Corner 7 (1, 1, 1) faces the camera; a Shift click selects it alone.
  const QPoint P7 = PixelOf({1, 1, 1});
  Drag(Qt::LeftButton, Qt::ShiftModifier, P7, P7 + QPoint(1, 1));
  EXPECT_EQ(Doc().MeshA1[0].Points[7].Selected, 1);
  EXPECT_EQ(SelectedPoints(), 1);
  EXPECT_EQ(Form->StatusText(2), QStringLiteral("Point: 7"));
  // A right-button rectangle round the whole cube clears it again.
  const QPoint A = PixelOf({-2, 2, 1}), B = PixelOf({2, -2, 1});
  Drag(Qt::RightButton, Qt::ShiftModifier, A, B);
  EXPECT_EQ(SelectedPoints(), 0);
  // "only visible" (F2) takes the four corners of the front face; all takes eight.
  KeyUp(Qt::Key_F2);
  ASSERT_EQ(Form->SelectionModes().SelectionMode, 1);
  Drag(Qt::LeftButton, Qt::ShiftModifier, A, B);
  EXPECT_EQ(SelectedPoints(), 4);
  for (int I : {1, 3, 5, 7})
    EXPECT_EQ(Doc().MeshA1[0].Points[static_cast<size_t>(I)].Selected, 1) << I;
  KeyUp(Qt::Key_F2);
  ASSERT_EQ(Form->SelectionModes().SelectionMode, 0);
  Drag(Qt::LeftButton, Qt::ShiftModifier, A, B);
  EXPECT_EQ(SelectedPoints(), 8);
  // The rectangle and the click each undo in one step.
  Form->MeshEditor().Undo1->trigger();
  EXPECT_EQ(SelectedPoints(), 4);
}

TEST_F(ViewportSelection, ClickAndRectangleSelectTriangles) {
  KeyUp(Qt::Key_F1);
  ASSERT_EQ(Form->SelectionModes().SelectionMode, 2);
  // Off the faces' diagonals: the ray crosses one triangle in front and one at the back.
  const QPoint C = PixelOf({0.4f, -0.1f, 1});
  Drag(Qt::LeftButton, Qt::ShiftModifier, C, C);
  EXPECT_EQ(SelectedTriangles(), 2);
  Drag(Qt::RightButton, Qt::ShiftModifier, C, C);
  EXPECT_EQ(SelectedTriangles(), 0);
  KeyUp(Qt::Key_F2);
  ASSERT_EQ(Form->SelectionModes().SelectionMode, 3);
  Drag(Qt::LeftButton, Qt::ShiftModifier, C, C);
  EXPECT_EQ(SelectedTriangles(), 1);
  // A rectangle over the front face takes both its triangles and none of the hidden ones.
  Drag(Qt::LeftButton, Qt::ShiftModifier, PixelOf({-1.5f, 1.5f, 1}), PixelOf({1.5f, -1.5f, 1}));
  EXPECT_EQ(SelectedTriangles(), 2);
}

TEST_F(ViewportSelection, TheRunningRectangleIsDrawnDashed) {
  const QPoint A(100, 100), B(300, 250);
  Send(QEvent::MouseButtonPress, A, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  Send(QEvent::MouseMove, B, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
  ASSERT_TRUE(Form->ViewportInput().ViewportInput->Gesture.SelectionRunning);
  Viewer->update();
  QApplication::processEvents();
  const QImage Shot = Viewer->Snapshot();
  int White = 0;
  for (int X = 120; X < 280; ++X) {
    const QRgb Px = Shot.pixel(X, 100);
    White += qRed(Px) > 240 && qGreen(Px) > 240 && qBlue(Px) > 240;
  }
  // About half of the top edge is white dashes.
  EXPECT_GT(White, 40);
  EXPECT_LT(White, 130);
  // Letting Shift go cancels it: nothing is selected at the release.
  Send(QEvent::MouseMove, B, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  EXPECT_FALSE(Form->ViewportInput().ViewportInput->Gesture.SelectionRunning);
  Send(QEvent::MouseButtonRelease, B, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  EXPECT_EQ(SelectedPoints(), 0);
}

TEST_F(ViewportSelection, AMiddleClickFliesTheFocusToTheSurface) {
  const QPoint C = PixelOf({0.3f, 0.2f, 1});
  Send(QEvent::MouseButtonPress, C, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
  Send(QEvent::MouseButtonRelease, C, Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
  ASSERT_TRUE(S->Flight.TargetFlight);
  EXPECT_NEAR(S->Flight.TargetGoal[2], 1, 0.01);
  EXPECT_NEAR(S->Flight.TargetGoal[0], 0.3f, 0.05);
  // The camera keeps its offset to the target.
  EXPECT_NEAR(S->Flight.CameraGoal[2], 9, 0.01);
  EXPECT_NEAR(Doc().WorkPoint.FocusNormal[2], 1, 1e-4);
}

TEST_F(ViewportSelection, InsertModeAddsAPointOnTheSurfaceOnly) {
  Form->SelectionModes().Insertmode1->trigger();
  ASSERT_TRUE(Form->SelectionModes().InsertMode);
  // Off the cube the perspective view adds nothing.
  Drag(Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5), QPoint(5, 5));
  EXPECT_EQ(Doc().MeshA1[0].Points.size(), 8u);
  EXPECT_EQ(SelectedPoints(), 0);
  const QPoint C = PixelOf({0.3f, 0.2f, 1});
  Drag(Qt::LeftButton, Qt::ShiftModifier, C, C);
  ASSERT_EQ(Doc().MeshA1[0].Points.size(), 9u);
  // Packed records: the fields are read through a copy of the position.
  const TAffineVector P = Doc().MeshA1[0].Points[8].Position();
  EXPECT_NEAR(P[2], 1, 1e-4);
  EXPECT_NEAR(P[0], 0.3f, 0.05);
  EXPECT_EQ(Doc().MeshA1[0].Points[8].Selected, 1);
  EXPECT_EQ(SelectedPoints(), 1);
  EXPECT_EQ(Form->MeshEditor().PointPositions.Count(), 9);
  Form->MeshEditor().Undo1->trigger();
  EXPECT_EQ(Doc().MeshA1[0].Points.size(), 8u);
}

TEST_F(ViewportSelection, ACtrlDragFromTheWorkPointMarkerMovesTheWorkPointOnly) {
  // The main grid, seen edge-on from this camera, runs through the marker's pixel in front of
  // it; whether a grid line covers that pixel depends on the viewer's size.
  S->SetGridVisible(false);
  Form->WorkPoint().PlaceWorkPoint({0, 0, 2});
  Child<QCheckBox>("CheckBox2")->setChecked(true);  // shows the marker
  ASSERT_TRUE(S->WorkPointMarker->Visible);
  S->ChangeGridStep();
  Doc().MeshA1[0].Points[7].Selected = 1;
  const TAffineVector Before7 = Doc().MeshA1[0].Points[7].Position();
  const QPoint A = PixelOf({0, 0, 2});
  Viewer->update();
  QApplication::processEvents();
  Send(QEvent::MouseButtonPress, A, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
  ASSERT_TRUE(Form->ViewportInput().ViewportInput->Gesture.PickedWorkPoint);
  Send(QEvent::MouseMove, A + QPoint(20, 0), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
  Send(QEvent::MouseMove, A + QPoint(40, 0), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
  Send(QEvent::MouseButtonRelease, A + QPoint(40, 0), Qt::LeftButton, Qt::NoButton,
       Qt::ControlModifier);
  // The marker stays under the cursor: it moved right along x, in the screen by 40 pixels.
  EXPECT_GT(Doc().WorkPoint.Position[0], 0.05f);
  EXPECT_NEAR(Doc().WorkPoint.Position[1], 0, 0.05f);
  const QPoint Moved = PixelOf(Doc().WorkPoint.Position);
  EXPECT_NEAR(Moved.x(), A.x() + 40, 2);
  EXPECT_NEAR(Moved.y(), A.y(), 2);
  EXPECT_EQ(Doc().MeshA1[0].Points[7].Position(), Before7);
  // Pressed off the marker, the same drag moves the selected point instead.
  const QPoint B = PixelOf({0.6f, -0.6f, 1});
  Send(QEvent::MouseButtonPress, B, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_FALSE(Form->ViewportInput().ViewportInput->Gesture.PickedWorkPoint);
  Send(QEvent::MouseMove, B + QPoint(20, 0), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
  Send(QEvent::MouseButtonRelease, B + QPoint(20, 0), Qt::LeftButton, Qt::NoButton,
       Qt::ControlModifier);
  EXPECT_GT(Doc().MeshA1[0].Points[7].Position()[0], Before7[0]);
}

TEST_F(ViewportSelection, KeysSetTheMouseConstraintsAndTheirPage) {
  Viewer->setFocus();
  KeyUp(Qt::Key_1);
  EXPECT_EQ(Form->StatusText(1), QStringLiteral("...g | x"));
  QWidget* Target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                           : static_cast<QWidget*>(Form.get());
  QTest::keyRelease(Target, Qt::Key_2, Qt::ControlModifier);
  EXPECT_TRUE(Child<QCheckBox>("CheckBox22")->isChecked());
  EXPECT_EQ(Form->StatusText(1), QStringLiteral(".y.g | x"));
  Child<QRadioButton>("RadioButton10")->setChecked(true);
  EXPECT_EQ(Form->ViewportInput().ViewportInput->Constraints.RotateAxis, 2);
  EXPECT_EQ(Form->StatusText(1), QStringLiteral(".y.g | z"));
}

}  // namespace

// Insert mode: Shift + Ctrl + left splits the picked triangle in two at its nearest edge, with
// the neighbour across it through the same new point (the box stays closed); Shift + right
// splits it in three at the click, on the grid of a tenth of the view's step ("grid" is on).
// Each click undoes in one step.
TEST_F(ViewportSelection, InsertModeClicksSplitTriangles) {
  Form->SelectionModes().Insertmode1->trigger();
  ASSERT_TRUE(Form->SelectionModes().InsertMode);
  const auto& Mesh = Doc().MeshA1[0];
  // Near the diagonal of the front side, which its two triangles share.
  const QPoint Border = PixelOf({0.3f, 0.22f, 1});
  Drag(Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, Border, Border);
  ASSERT_EQ(Mesh.Points.size(), 9u);
  EXPECT_EQ(Mesh.FaceG[0].FgTrig.size(), 14u);
  EXPECT_NEAR(Mesh.Points[8].Position()[0], Mesh.Points[8].Position()[1], 1e-4);
  EXPECT_TRUE(fixtures::OpenEdges(Mesh).empty());
  EXPECT_EQ(fixtures::MostEdgeUses(Mesh), 2);
  EXPECT_EQ(Form->MeshEditor().PointPositions.Count(), 9);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Subdivide border by mouse");
  Form->MeshEditor().Undo1->trigger();
  EXPECT_EQ(Doc().MeshA1[0].Points.size(), 8u);
  EXPECT_EQ(Doc().MeshA1[0].FaceG[0].FgTrig.size(), 12u);

  const QPoint Inner = PixelOf({0.32f, -0.47f, 1});
  Drag(Qt::RightButton, Qt::ShiftModifier, Inner, Inner);
  const auto& After = Doc().MeshA1[0];
  ASSERT_EQ(After.Points.size(), 9u);
  EXPECT_EQ(After.FaceG[0].FgTrig.size(), 14u);
  const TAffineVector P = After.Points[8].Position();
  EXPECT_NEAR(P[0], 0.3f, 1e-5);
  EXPECT_NEAR(P[1], -0.5f, 1e-5);
  EXPECT_NEAR(P[2], 1, 1e-5);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Subdivide triangle by mouse");
  Form->MeshEditor().Undo1->trigger();
  EXPECT_EQ(Doc().MeshA1[0].Points.size(), 8u);
}
