// The work point's menus in the running main window: the clipboard, the option boxes, the axis
// commands on the axis lines, the live dialog's preview, the size of the marker and the camera
// focus.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "../../main_window_fixture.h"
#include "app/ui/main_scene.h"
#include "app/ui/work_point_controller.h"
#include "engine/vector_geometry.h"
#include "model/work_point_state.h"

namespace {

// Confirms everything; the work-point dialogs answer what the test set (Cancel when unset).
struct NoDialogs : IShellDialogs {
  using TPreview = std::function<void(QObject*)>;
  // Runs while the live dialog is open, with the dialog's preview event; its result is OK.
  std::function<bool(const TPreview&)> WhileLiveOpen;
  std::optional<float> WorkPointSize;
  std::optional<TAffineVector> FocusPosition;

  bool ConfirmYesNo(QWidget*, const QString&) override { return true; }
  void ShowMessage(QWidget*, const QString&) override {}
  // Only the preview callback is used; the position and the texts passed in are ignored. The test
  // on WhileLiveOpen comes first because calling an empty std::function throws, so with none set
  // the dialog counts as cancelled.
  bool AskWorkPointLive(QWidget*, const QString&, const QString&, TAffineVector&, float, float,
                        const QString&, const TPreview& Preview) override {
    return WhileLiveOpen && WhileLiveOpen(Preview);
  }
  bool AskWorkPointSize(QWidget*, float& Size) override {
    if (!WorkPointSize) return false;
    Size = *WorkPointSize;
    return true;
  }
  bool AskCameraFocusPosition(QWidget*, TAffineVector& Position) override {
    if (!FocusPosition) return false;
    Position = *FocusPosition;
    return true;
  }
};

// Compares component by component, so that a failure names the one that differs. The tolerance
// covers the float rounding of rotated and normalized vectors.
void ExpectNear(const TAffineVector& A, const TAffineVector& B, float Tolerance = 1e-4f) {
  for (size_t I = 0; I < 3; ++I) EXPECT_NEAR(A[I], B[I], Tolerance) << "component " << I;
}

struct WorkPointWindow : TShownMainWindowWith<NoDialogs> {
  void PrepareWindow() override { Form->resize(1000, 700); }
  // A fatal failure inside the base SetUp only returns from that function, so it is checked here
  // before Form is used. S is a borrowed pointer into the window and must not outlive Form.
  void SetUp() override {
    TShownMainWindowWith<NoDialogs>::SetUp();
    if (HasFatalFailure()) return;
    S = Form->Scene3D.get();
    ASSERT_NE(S, nullptr);
  }
  // Finds a menu action by its object name and triggers it. A missing name ends only Run, not the
  // calling test, which goes on with the failure recorded.
  void Run(const char* Item) {
    auto* A = Child<QAction>(Item);
    ASSERT_NE(A, nullptr) << Item;
    A->trigger();
  }
  // The matrix rows also carry the marker's scale, so the row is normalized to leave the direction
  // alone.
  TAffineVector AxisLine(size_t Row) const {
    return VectorNormalize(AffineVectorMake(S->WorkPointAxes->LocalMatrix()[Row]));
  }

  TMainScene* S = nullptr;
};

TEST_F(WorkPointWindow, ClipboardMovesTheWorkPointAndBadTextIsRefused) {
  QApplication::clipboard()->setText(QStringLiteral("(1; 2; 3)"));
  Run("Pastefromclipboard1");
  EXPECT_EQ(S->DCWorkPoint->Position, (TAffineVector{1, 2, 3}));
  EXPECT_EQ(Doc().WorkPoint.Position, (TAffineVector{1, 2, 3}));
  EXPECT_EQ(Form->StatusText(2), QStringLiteral("Work point pos: 1.00 2.00 3.00"));

  // Two components instead of three: both paste commands must leave the work point at (1, 2, 3)
  // and put some text in panel 3.
  QApplication::clipboard()->setText(QStringLiteral("(1;2)"));
  Run("Pastefromclipboard1");
  Run("Pastecamerafocusfromclipboard1");
  EXPECT_EQ(S->DCWorkPoint->Position, (TAffineVector{1, 2, 3}));
  EXPECT_FALSE(Form->StatusText(3).isEmpty());

  // The main menu's and the point menu's "Set on camera focus" agree.
  S->DCCameraTarget->SetPosition(4, 0, -1);
  Run("Userpointsetoncamerafocus1");
  EXPECT_EQ(Doc().WorkPoint.Position, (TAffineVector{4, 0, -1}));
  Doc().WorkPoint.Position = {0, 0, 0};
  Run("Setoncamerafocus1");
  EXPECT_EQ(S->DCWorkPoint->Position, (TAffineVector{4, 0, -1}));

  // The copied text has the bracketed, semicolon-separated form that pasting reads, with plain
  // numbers ("4") where the status bar shows two decimals.
  Run("Copycamerafocustoclipboard1");
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("(4; 0; -1)"));
}

TEST_F(WorkPointWindow, OptionBoxesShowTheMarkerAndTheAxes) {
  Child<QCheckBox>("CheckBox2")->setChecked(true);
  EXPECT_TRUE(Doc().WorkPoint.RotateAround);
  EXPECT_TRUE(S->WorkPointMarker->Visible);
  EXPECT_FALSE(S->WorkPointAxes->Visible);
  Child<QCheckBox>("CheckBox31")->setChecked(true);
  EXPECT_TRUE(Doc().WorkPoint.Axes);
  EXPECT_TRUE(S->WorkPointAxes->Visible);
  Child<QCheckBox>("CheckBox2")->setChecked(false);
  EXPECT_FALSE(S->WorkPointMarker->Visible);
}

TEST_F(WorkPointWindow, AxisCommandsTurnTheAxisLines) {
  Doc().WorkPoint.FocusNormal = {0, 0, 1};
  Run("SetZonfocusnormal1");
  // The Z line points against the stored normal: (0, 0, 1) gives (0, 0, -1), while X stays where
  // it was.
  ExpectNear(AxisLine(2), {0, 0, -1});
  ExpectNear(AxisLine(0), {1, 0, 0});
  // Starts again from the unturned axes, so that a quarter turn about Z takes X to (0, 1, 0) and Y
  // to (-1, 0, 0).
  Run("Reset1");
  Run("RotatearoundZon901");
  ExpectNear(AxisLine(0), {0, 1, 0});
  ExpectNear(AxisLine(1), {-1, 0, 0});
  EXPECT_EQ(AffineVectorMake(Doc().WorkPoint.Rotation[0]), (TAffineVector{0, 1, 0}));
  // The lines keep the marker's size while they turn.
  EXPECT_NEAR(VectorLength(AffineVectorMake(S->WorkPointAxes->LocalMatrix()[0])),
              S->WorkPointAxes->Scale[0], 1e-5f);
}

TEST_F(WorkPointWindow, LiveDialogPreviewsOnlyFromItsTimer) {
  // As the viewport's click does: a command, shown at its end.
  Form->Runner->Run([this] { Form->WorkPoint().PlaceWorkPoint({1, 1, 1}); });
  Dialogs.WhileLiveOpen = [this](const NoDialogs::TPreview& Preview) {
    // The previewed position is read from the sender's tool tip. The form carries the text here,
    // but as it is no timer the first call must change nothing.
    Form->setToolTip(QStringLiteral("(5; 6; 7)"));
    Preview(Form.get());
    EXPECT_EQ(S->DCWorkPoint->Position, (TAffineVector{1, 1, 1}));
    // The timer is never started; being the sender is enough for the second call to show (5, 6,
    // 7).
    QTimer Timer;
    Preview(&Timer);
    EXPECT_EQ(S->DCWorkPoint->Position, (TAffineVector{5, 6, 7}));
    // False stands for Cancel, so the previewed (5, 6, 7) must give way to (1, 1, 1) in the scene
    // and in the document.
    return false;
  };
  Run("Setposition1");
  EXPECT_EQ(S->DCWorkPoint->Position, (TAffineVector{1, 1, 1}));
  EXPECT_EQ(Doc().WorkPoint.Position, (TAffineVector{1, 1, 1}));
}

TEST_F(WorkPointWindow, ScaleGivesTheMarkerTheSizeOfTheNextCameraMove) {
  Dialogs.WorkPointSize = 3.0f;
  Run("Userpointsetsize1");
  const TAffineVector After = S->WorkPointMarker->Scale;
  // The scale is size times camera distance over 40: at a distance of 40, size 3 would give a
  // scale of 3.
  EXPECT_NEAR(After[0], S->GLCamera1->DistanceToTarget() * 3 / 40, 1e-5f);
  // Recomputes the scale as a camera move would. The exact comparison shows that the marker does
  // not jump after the command.
  S->ChangeGridStep();
  EXPECT_EQ(S->WorkPointMarker->Scale, After);
  EXPECT_EQ(Form->FormStorage1.StoredValue(QStringLiteral("UserPointSize")).toFloat(), 3.0f);
}

TEST_F(WorkPointWindow, CameraFocusCommands) {
  // Written straight into the document, since the command takes the new focus from there.
  Doc().WorkPoint.Position = {2, 3, 4};
  Run("Setcamerafocustopoint1");
  EXPECT_EQ(S->DCCameraTarget->Position, (TAffineVector{2, 3, 4}));
  EXPECT_EQ(Form->StatusText(2), QStringLiteral("Focus pos: 2.00 3.00 4.00"));
  Dialogs.FocusPosition = TAffineVector{-1, 0, 1};
  Run("CameraFocusSet1");
  EXPECT_EQ(S->DCCameraTarget->Position, (TAffineVector{-1, 0, 1}));
  Run("Camerafocusresetposition1");
  EXPECT_EQ(S->DCCameraTarget->Position, (TAffineVector{0, 0, 0}));
  Run("CamerafocusVisible1");
  EXPECT_TRUE(S->CameraTargetAxes->Visible);
}

}  // namespace
