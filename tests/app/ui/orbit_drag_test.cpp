// A left drag in the perspective view turns the camera around its target by 0.3 degree a pixel
// of the drag, however the pointer's moves fall between the frames and the frames' readings of
// the cursor: a slow drag turns as far as a fast one.
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <functional>
#include <utility>

#include "../../main_window_fixture.h"
#include "app/key_state.h"
#include "app/ui/main_scene.h"

namespace {

// The camera's bearing around its target, in degrees, seen from above.
double Bearing(const TMainScene& S) {
  const TAffineVector C = S.GLCamera1->AbsolutePosition();
  const TAffineVector T = S.DCCameraTarget->AbsolutePosition();
  return std::atan2(C[0] - T[0], C[2] - T[2]) * 180 / M_PI;
}

struct OrbitDrag : TShownMainWindow {
  void SetUp() override {
    TShownMainWindow::SetUp();
    if (HasFatalFailure()) return;
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    S = Form->Scene3D.get();
    ASSERT_NE(S, nullptr);
  }
  TMainScene* S = nullptr;
};

TEST_F(OrbitDrag, TurnsByThePixelsDraggedHoweverTheMovesFallBetweenFrames) {
  const struct {
    const char* Name;
    int Moves, Pixels;
    // The pointer moves right after each reading of the cursor, so that moves land between
    // the readings of one frame as well as between frames; otherwise one move between frames.
    bool AfterEveryReading;
  } cases[] = {
      {"3 moves of 50 pixels between frames", 3, 50, false},
      {"150 moves of 1 pixel between frames", 150, 1, false},
      {"150 moves of 1 pixel, one after every reading", 150, 1, true},
      {"50 moves of 3 pixels, one after every reading", 50, 3, true},
  };
  const QPoint Press = S->Viewer->rect().center();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    S->GLCamera1->SetPosition(6, 5, 7);
    QPoint Cursor = S->Viewer->mapToGlobal(Press);
    // The pointer stays until the button is down.
    int MovesLeft = 0;
    const auto Move = [&] {
      if (MovesLeft == 0) return;
      Cursor.rx() -= c.Pixels;
      --MovesLeft;
    };
    // The pointer of the test: it moves when the drag asks (right after a reading of the
    // cursor, when AfterEveryReading).
    struct TTestPointer : TPointerState {
      QPoint& Cursor_;
      std::function<void()> AfterRead;
      Qt::MouseButtons Held = Qt::NoButton;
      TTestPointer(QPoint& Cursor, std::function<void()> After)
          : Cursor_(Cursor), AfterRead(std::move(After)) {}
      QPoint Cursor() override {
        const QPoint Read = Cursor_;
        AfterRead();
        return Read;
      }
      Qt::MouseButtons Buttons() override { return Held; }
    } Pointer(Cursor, [&] {
      if (c.AfterEveryReading) Move();
    });
    struct TUse {
      TPointerState* Before;
      ~TUse() { UsePointerState(Before); }
    } Use{UsePointerState(&Pointer)};
    double Time = 1;
    const auto Frame = [&] {
      Time += 0.02;
      Form->Loop.MainUpdate(0.02, Time);
    };
    // A frame before the press keeps the cursor where the drag starts.
    Frame();
    QTest::mousePress(S->Viewer, Qt::LeftButton, {}, Press);
    Pointer.Held = Qt::LeftButton;
    MovesLeft = c.Moves;
    ASSERT_TRUE(S->Viewer->hasFocus());
    ASSERT_EQ(Form->CameraMotion.PendingTurnX, 0);
    const double Before = Bearing(*S);
    for (int F = 0;
         F < 10000 && (MovesLeft > 0 || std::fabs(Form->CameraMotion.PendingTurnX) > 0.01f); ++F) {
      if (!c.AfterEveryReading) Move();
      Frame();
    }
    EXPECT_EQ(MovesLeft, 0);
    Pointer.Held = Qt::NoButton;
    QTest::mouseRelease(S->Viewer, Qt::LeftButton, {}, Press);
    double Turn = Bearing(*S) - Before;
    if (Turn > 180) Turn -= 360;
    if (Turn <= -180) Turn += 360;
    EXPECT_NEAR(std::fabs(Turn), 0.3 * c.Moves * c.Pixels, 0.05);
    Form->CameraMotion.PendingTurnX = Form->CameraMotion.PendingTurnY = 0;
  }
}

}  // namespace
