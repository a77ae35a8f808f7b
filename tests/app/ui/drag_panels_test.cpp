// The step panels of the page "all" and the main window's side of a Ctrl-drag under a real
// display: keys, wheel notches and popup items of the panels edit the selected points, and a
// drag through the main viewer moves them, each as one undo step.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <utility>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "../../stepped_time.h"
#include "app/ui/drag_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/viewport_input_controller.h"
#include "app/viewport_input.h"
#include "common/ui/frame_support.h"
#include "common/ui/transform_entry_panel.h"
#include "engine/render/lines_points.h"
#include "engine/render/mesh_scene_objects.h"
#include "engine/render/scene_viewer.h"
#include "engine/vector_geometry.h"
#include "meshedit/command_runner.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/step_transforms.h"
#include "meshedit/ui/step_panels_page.h"
#include "model/document.h"
#include "model/undo_history.h"
#include "model/work_point_state.h"

namespace {

struct NoDialogs : IShellDialogs {
  bool ConfirmYesNo(QWidget*, const QString&) override { return true; }
  void ShowMessage(QWidget*, const QString&) override {}
};

// "Set by" answers 5 after checking its texts; the wheel waits as the window's does.
class TSetByFive : public TStepPanelsQueries {
 public:
  explicit TSetByFive(const TForm1& Form) : Form_(Form) {}
  bool WheelBlocked() const override { return Form_.PointsRedrawPending(); }
  bool AskValue(const QString& Caption, const QString& Prompt, long double& V, double,
                double) override {
    EXPECT_EQ(Caption.toStdString(), "Value entering");
    EXPECT_EQ(Prompt.toStdString(), "Enter new position by axis Y");
    V = 5;
    return true;
  }

 private:
  const TForm1& Form_;
};

// The value dialog answers Value.
struct TAnswerValue : TValueDialogs {
  long double Value = 0;
  bool QueryExtended(const QString&, const QString&, long double& V, double, double,
                     int32_t) override {
    V = Value;
    return true;
  }
};

TMeshA Quad() {
  TMeshA M;
  M.Name = "Quad";
  M.Visible = true;
  for (int I = 0; I < 4; ++I)
    M.Points.push_back(fixtures::Point(static_cast<float>(I & 1), static_cast<float>(I >> 1), 0));
  M.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 1, 3), fixtures::Trig(0, 3, 2)}));
  return M;
}

struct DragPanelsTest : TShownMainWindowWith<NoDialogs> {
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {Quad()};
    Doc.MeshA1[0].Points[1].Selected = 1;
    Doc.MeshA1[0].Points[3].Selected = 1;
    Doc.MeshCur = 0;
  }
  void PrepareWindow() override { Form->resize(1000, 700); }
  void SetUp() override {
    TShownMainWindowWith<NoDialogs>::SetUp();
    if (HasFatalFailure()) return;
    QApplication::setActiveWindow(Form.get());
    ASSERT_NE(Form->Drag().StepTransforms, nullptr);
    Form->Drag().StepTransforms->UseTimeSource(Time);
    UseWheelTime(&Time);
  }
  void TearDown() override {
    UseWheelTime(nullptr);
    TShownMainWindowWith<NoDialogs>::TearDown();
  }
  TAffineVector Point(int I) const {
    return Doc().MeshA1[0].Points[static_cast<size_t>(I)].Position();
  }
  const TUndoItems& UndoItems() const { return Form->MeshEditor().UndoA1->UndoItems(); }
  void Wheel(QWidget* Target, int Delta, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QWheelEvent E(QPointF(5, 5), Target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, Delta),
                  Qt::NoButton, Mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Target, &E);
  }

  uint32_t Now = 100000;
  TSteppedTime Time{&Now};
  TAnswerValue Answer;
};

TEST_F(DragPanelsTest, PanelKeysWheelAndPopupItemsEditTheSelectedPoints) {
  TForm1& F = *Form;
  // Shift + Up in the Move panel's X edit: +10 along X, one undo point.
  QTest::keyClick(F.Drag().AllEditPanel11->Edits[0], Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(Point(1), (TAffineVector{11, 0, 0}));
  EXPECT_EQ(F.MeshEditor().PointPositions[3], (TAffineVector{11, 1, 0}));
  EXPECT_EQ(Point(0), (TAffineVector{0, 0, 0}));
  ASSERT_EQ(UndoItems().size(), 1u);
  EXPECT_EQ(UndoItems().back().Caption, "Move all selected points");
  // A second press 30 ms later is dropped.
  Now += 30;
  QTest::keyClick(F.Drag().AllEditPanel11->Edits[0], Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(Point(1)[0], 11);

  // A wheel notch in the Scale panel's Y edit: Y by 2^(1/8) about the middle of the points.
  Now += 100;
  F.Loop.Timer1Timer();  // the points are redrawn
  F.Drag().AllEditPanel12->Edits[1]->setFocus();
  Wheel(F.Drag().AllEditPanel12, 120);
  EXPECT_NEAR(Point(3)[1], 0.5f + 0.5f * 1.0905077f, 1e-6f);
  EXPECT_EQ(UndoItems().back().Caption, "Scale selected points");
  // The next notch waits until the points were redrawn.
  Now += 100;
  const float Y = Point(3)[1];
  ASSERT_TRUE(F.PointsRedrawPending());
  Wheel(F.Drag().AllEditPanel12, 120);
  EXPECT_EQ(Point(3)[1], Y);

  // The Scale panel's popup item takes the entered value as the factor itself.
  Now += 100;
  F.Loop.Timer1Timer();  // the points are redrawn
  Answer.Value = 2;
  F.Drag().AllEditPanel12->UseDialogs(Answer);
  F.Drag().AllEditPanel12->MovebyX1->trigger();
  EXPECT_EQ(Point(1)[0], 11);                       // both points sit at X = 11: the middle stays
  Child<QCheckBox>("CheckBox2")->setChecked(true);  // round the work point at the origin
  Now += 100;
  F.Drag().AllEditPanel12->MovebyX1->trigger();
  EXPECT_EQ(Point(1)[0], 22);

  // "Set by Y" with 5.
  Now += 100;
  F.Drag().TabSheet6->SetQueries(std::make_unique<TSetByFive>(F));
  F.Drag().TabSheet6->SetbyY1->trigger();
  EXPECT_EQ(Point(1)[1], 5);
  EXPECT_EQ(Point(3)[1], 5);

  // A quarter turn about Z entered in the Rotate panel, round the work point.
  Now += 100;
  Answer.Value = 90;
  F.Drag().AllEditPanel13->UseDialogs(Answer);
  F.Drag().AllEditPanel13->MovebyZ1->trigger();
  EXPECT_NEAR(Point(1)[0], 5, 1e-4f);
  EXPECT_NEAR(Point(1)[1], -22, 1e-4f);
  EXPECT_EQ(UndoItems().back().Caption, "Rotate all selected points");

  // The texture page hides the Z edits and the rotate panel's X and Y edits.
  F.Drag().TabSheet10Show();
  EXPECT_TRUE(F.Drag().AllEditPanel11->Edits[2]->isHidden());
  EXPECT_TRUE(F.Drag().AllEditPanel13->Edits[0]->isHidden());
  F.Drag().TabSheet9Show();
  EXPECT_FALSE(F.Drag().AllEditPanel11->Edits[2]->isHidden());
}

TEST_F(DragPanelsTest, CtrlDragThroughTheMainViewerIsOneUndoStep) {
  TForm1& F = *Form;
  TMainScene& S = *F.Scene3D;
  // The camera looks down the Z axis at the origin from 10 away.
  S.GLCamera1->SetPosition(0, 0, 10);
  S.DCCameraTarget->SetPosition(0, 0, 0);
  QApplication::processEvents();
  const TDragView View = F.Drag().ActiveDragView();
  ASSERT_TRUE(View.HasViewer);
  ASSERT_NEAR(View.DistanceToTarget, 10, 1e-4f);
  const QPoint C(View.Width / 2, View.Height / 2);

  TGLSceneBuffer& B = S.Viewer->Buffer;
  const TAffineVector Before = B.WorldToScreen(Point(1));
  ASSERT_NE(F.ViewportInput().ViewportInput, nullptr);
  TMouseConstraints& M = F.ViewportInput().ViewportInput->Constraints;
  M = TMouseConstraints{};
  M.KeepGrid = false;
  F.Drag().MouseDragDown(C);
  for (int I = 1; I <= 5; ++I)
    F.Drag().MouseDragStep(TDragController::TMouseDragKind::Move, C + QPoint(8 * (I - 1), 0),
                           C + QPoint(8 * I, 0));
  F.Drag().MouseDragUp();
  // The point follows the cursor 40 pixels to the right.
  const TAffineVector P = Point(1);
  const TAffineVector After = B.WorldToScreen(P);
  EXPECT_NEAR(After[0] - Before[0], 40, 1.0f);
  EXPECT_NEAR(After[1] - Before[1], 0, 1.0f);
  EXPECT_EQ(F.MeshEditor().PointPositions[1], P);
  ASSERT_EQ(UndoItems().size(), 1u);
  EXPECT_EQ(UndoItems()[0].Caption, "Move points by mouse");

  // With every axis blocked nothing moves and no undo point is added.
  M.BlockX = M.BlockY = M.BlockZ = true;
  F.Drag().MouseDragDown(C);
  F.Drag().MouseDragStep(TDragController::TMouseDragKind::Move, C, C + QPoint(20, 0));
  F.Drag().MouseDragUp();
  EXPECT_EQ(Point(1), P);
  EXPECT_EQ(UndoItems().size(), 1u);

  F.Undo1Click();
  EXPECT_EQ(Point(1), (TAffineVector{1, 0, 0}));
}

TEST_F(DragPanelsTest, CtrlMouseEventsOnTheViewerMoveRotateAndScaleOneUndoStepEach) {
  TForm1& F = *Form;
  TMainScene& S = *F.Scene3D;
  S.GLCamera1->SetPosition(0, 0, 10);
  S.DCCameraTarget->SetPosition(0, 0, 0);
  QApplication::processEvents();
  ASSERT_NE(F.ViewportInput().ViewportInput, nullptr);
  TMouseConstraints& M = F.ViewportInput().ViewportInput->Constraints;
  M = TMouseConstraints{};
  M.KeepGrid = false;
  TGLSceneViewer* Viewer = S.Viewer;
  const auto Send = [Viewer](QEvent::Type Type, QPoint At, Qt::MouseButton Button,
                             Qt::MouseButtons Held) {
    QMouseEvent E(Type, QPointF(At), QPointF(Viewer->mapToGlobal(At)), Button, Held,
                  Qt::ControlModifier);
    QApplication::sendEvent(Viewer, &E);
  };
  // A Ctrl drag in steps, as the mouse delivers it.
  const auto Drag = [&](Qt::MouseButton Button, QPoint A, QPoint B) {
    Send(QEvent::MouseButtonPress, A, Button, Button);
    for (int I = 1; I <= 4; ++I) Send(QEvent::MouseMove, A + (B - A) * I / 4, Qt::NoButton, Button);
    Send(QEvent::MouseButtonRelease, B, Button, Qt::NoButton);
  };
  // Away from the work point's marker at the centre.
  const QPoint A(Viewer->width() / 4, Viewer->height() / 4);
  const TAffineVector Start1 = Point(1);

  Drag(Qt::LeftButton, A, A + QPoint(40, 0));
  const TAffineVector Moved = Point(1);
  EXPECT_GT(VectorDistance(Moved, Start1), 0.1f);
  ASSERT_EQ(UndoItems().size(), 1u);
  EXPECT_EQ(UndoItems().back().Caption, "Move points by mouse");

  Drag(Qt::RightButton, A, A + QPoint(30, 0));
  ASSERT_EQ(UndoItems().size(), 2u);
  EXPECT_EQ(UndoItems().back().Caption, "Rotate points by mouse");
  // Both points turned about their middle: their distance stays.
  EXPECT_NEAR(VectorDistance(Point(1), Point(3)), 1, 1e-4f);

  const float Before = VectorDistance(Point(1), Point(3));
  Drag(Qt::MiddleButton, A, A + QPoint(32, 0));
  ASSERT_EQ(UndoItems().size(), 3u);
  EXPECT_EQ(UndoItems().back().Caption, "Scale points by mouse");
  EXPECT_GT(VectorDistance(Point(1), Point(3)), Before * 1.01f);

  // Each drag undoes in one step.
  F.Undo1Click();
  EXPECT_NEAR(VectorDistance(Point(1), Point(3)), 1, 1e-4f);
  F.Undo1Click();
  EXPECT_EQ(Point(1), Moved);
  F.Undo1Click();
  EXPECT_EQ(Point(1), Start1);
}

TEST_F(DragPanelsTest, StepsAndSelectionWriteIntoTheDrawnBuffersInPlace) {
  TForm1& F = *Form;
  TMainScene& S = *F.Scene3D;
  S.GLCamera1->SetPosition(0.5f, 0.5f, 4);
  S.DCCameraTarget->SetPosition(0.5f, 0.5f, 0);
  F.Loop.Timer1Timer();
  auto* Shown = dynamic_cast<TGLSceneFreeForm*>(F.MeshEditor().DisplayCopies->Current);
  ASSERT_NE(Shown, nullptr);
  ASSERT_NE(F.MeshEditor().GLPoints01, nullptr);
  TGLPoints& Markers = *F.MeshEditor().GLPoints01;
  const auto Picture = [&] { return S.Viewer->grabFramebuffer(); };
  const QImage Before = Picture();
  ASSERT_EQ(Shown->MeshObjects.Count(), 1);
  const uint64_t Uploads = Shown->UploadCount(), MarkerUploads = Markers.UploadCount();
  uint64_t Refills = Shown->RefillCount(), MarkerRefills = Markers.RefillCount();

  // A step of the Move panel: positions and normals are written into the buffers that exist.
  Now += 100;
  QTest::keyClick(F.Drag().AllEditPanel11->Edits[0], Qt::Key_Up);
  ASSERT_EQ(Point(1), (TAffineVector{2, 0, 0}));
  F.Loop.Timer1Timer();
  EXPECT_NE(Picture(), Before);
  EXPECT_EQ(Shown->UploadCount(), Uploads);
  EXPECT_GT(Shown->RefillCount(), Refills);
  EXPECT_EQ(Markers.UploadCount(), MarkerUploads);
  // The positions only: the colours did not change.
  EXPECT_EQ(Markers.RefillCount(), MarkerRefills + 1);
  // The markers are held once: the points object draws the window's lists.
  EXPECT_EQ(&Markers.DrawnPositions(), &F.MeshEditor().PointPositions);
  EXPECT_EQ(&Markers.DrawnColors(), &F.MeshEditor().PointColors);
  EXPECT_TRUE(Markers.Positions.Empty());
  EXPECT_TRUE(Markers.Colors.Empty());
  EXPECT_EQ(Markers.DrawnPositions()[1], Point(1));
  Refills = Shown->RefillCount();
  MarkerRefills = Markers.RefillCount();

  // Selecting points changes only the markers' colours.
  Now += 100;
  F.Runner->Run([&F] { F.MeshEditor().MsEd1->SelectDeselectAllPoints(); });
  F.Loop.Timer1Timer();
  const QImage InPlace = Picture();
  EXPECT_EQ(Shown->UploadCount(), Uploads);
  EXPECT_EQ(Shown->RefillCount(), Refills);
  EXPECT_EQ(Markers.UploadCount(), MarkerUploads);
  EXPECT_EQ(Markers.RefillCount(), MarkerRefills + 1);

  // The same picture as buffers built anew.
  Shown->StructureChanged();
  Markers.StructureChanged();
  EXPECT_EQ(Picture(), InPlace);
  EXPECT_GT(Shown->UploadCount(), Uploads);
  EXPECT_GT(Markers.UploadCount(), MarkerUploads);

  // The selected triangles' edges: a selection change writes only their point pairs, a step
  // only the positions, a frame nothing. Each picture is the one of buffers written anew and of
  // node lines through the same segments.
  ASSERT_NE(F.MeshEditor().GLLinesTrigs, nullptr);
  TGLIndexedLines& Edges = *F.MeshEditor().GLLinesTrigs;
  auto* Nodes = S.DCModel->AddNewChild<TGLLines>();
  Nodes->SplineMode = lsmSegments;
  Nodes->NodesAspect = lnaInvisible;
  Nodes->LineWidth = Edges.LineWidth;
  Nodes->LineColor = Edges.LineColor;
  Nodes->Visible = false;
  const auto Writes = [&] { return std::pair{Edges.PositionWrites(), Edges.IndexWrites()}; };
  const auto Checked = [&](const QImage& Shown) {
    Edges.StructureChanged();
    EXPECT_EQ(Picture(), Shown);
    Nodes->ClearNodes();
    for (uint32_t I : Edges.Indices) Nodes->AddNode(Edges.Positions[I]);
    Edges.Visible = false;
    Nodes->Visible = true;
    EXPECT_EQ(Picture(), Shown);
    Edges.Visible = true;
    Nodes->Visible = false;
    Picture();
  };
  const auto SelectDeselectAll = [&F] {
    F.Runner->Run([&F] { F.MeshEditor().MsEd1->SelectDeselectTriangles(0); });
  };
  struct TStep {
    const char* What;
    std::function<void()> Command;
    size_t Indices;
    std::pair<uint64_t, uint64_t> Cost;
  };
  // Two triangles with one side in common: five sides, the shared one drawn once.
  const TStep Steps[] = {
      {"select all triangles", SelectDeselectAll, 10, {0, 1}},
      {"select all points",
       [&F] { F.Runner->Run([&F] { F.MeshEditor().MsEd1->SelectDeselectAllPoints(); }); },
       10,
       {0, 0}},
      {"a Move step",
       [&] {
         Now += 100;
         QTest::keyClick(F.Drag().AllEditPanel11->Edits[0], Qt::Key_Up);
       },
       10,
       {1, 0}},
      {"deselect all triangles", SelectDeselectAll, 0, {0, 1}},
  };
  QImage Last = InPlace;
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.What);
    const auto [P, I] = Writes();
    Step.Command();
    F.Loop.Timer1Timer();
    const QImage Shown = Picture();
    EXPECT_NE(Shown, Last);
    Picture();
    EXPECT_EQ(Edges.Indices.size(), Step.Indices);
    EXPECT_EQ(Writes(), std::pair(P + Step.Cost.first, I + Step.Cost.second));
    ASSERT_EQ(Edges.Positions.size(), 4u);
    for (size_t K = 0; K < 4; ++K) EXPECT_EQ(Edges.Positions[K], Point(static_cast<int>(K)));
    Checked(Shown);
    Last = Shown;
  }
  S.DCModel->DeleteChild(Nodes);
}

// The page "Texture coord" beside the triangles turns the panels onto the selected texture
// coordinates (U and V only); "Points" turns them back onto the points.
TEST_F(DragPanelsTest, TheTextureCoordPageStepsTextureCoordinates) {
  TForm1& F = *Form;
  TMeshA& M = Doc().MeshA1[0];
  M.Textr1[0] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  for (TTrigA& T : M.FaceG[0].FgTrig) {
    for (int C = 0; C < 3; ++C) T.TexInd[0][static_cast<size_t>(C)] = T.Corner(C);
    T.Selected = 1;
  }
  F.MeshEditor().UpdateTextureCoord();
  auto* Pages = Child<QTabWidget>("PageControl3");
  auto* TexturePage = Child<QWidget>("TabSheet10");
  auto* Editors = Child<QTabWidget>("PageControl2");
  const int PointTab = Editors->indexOf(Child<QWidget>("TabSheet5"));
  const int TexturePointTab = Editors->indexOf(Child<QWidget>("TabSheet11"));
  EXPECT_FALSE(Editors->isTabVisible(TexturePointTab));
  ASSERT_TRUE(Pages->isVisible());
  ASSERT_FALSE(Pages->tabBar()->geometry().isEmpty());
  ASSERT_TRUE(Pages->isTabVisible(Pages->indexOf(TexturePage)));
  QTest::mouseClick(Pages->tabBar(), Qt::LeftButton, {},
                    Pages->tabBar()->tabRect(Pages->indexOf(TexturePage)).center());
  ASSERT_EQ(Pages->currentWidget(), TexturePage);
  EXPECT_TRUE(Editors->isTabVisible(TexturePointTab));
  EXPECT_FALSE(Editors->isTabVisible(PointTab));
  EXPECT_TRUE(F.Drag().AllEditPanel11->Edits[2]->isHidden());

  QLineEdit* MoveX = F.Drag().AllEditPanel11->Edits[0];
  ASSERT_TRUE(MoveX->isVisible());
  ASSERT_FALSE(MoveX->geometry().isEmpty());
  QTest::keyClick(MoveX, Qt::Key_Up);
  EXPECT_FLOAT_EQ(float{M.Textr1[0][1].U}, 2);
  EXPECT_FLOAT_EQ(float{M.Textr1[0][2].V}, 1);
  EXPECT_EQ(Point(1), (TAffineVector{1, 0, 0}));
  ASSERT_EQ(UndoItems().size(), 1u);
  EXPECT_EQ(UndoItems().back().Caption, "Move points");

  Now += 100;
  Pages->setCurrentIndex(0);
  EXPECT_FALSE(F.Drag().AllEditPanel11->Edits[2]->isHidden());
  EXPECT_TRUE(Editors->isTabVisible(PointTab));
  QTest::keyClick(MoveX, Qt::Key_Up);
  EXPECT_EQ(Point(1), (TAffineVector{2, 0, 0}));
  EXPECT_FLOAT_EQ(float{M.Textr1[0][1].U}, 2);
  EXPECT_EQ(UndoItems().back().Caption, "Move all selected points");
}

}  // namespace
