/*
 * Drives the panel that turns keys, wheel notches and menu entries into a pending move: three
 * values plus the axis they belong to, with 0 to 2 for X, Y and Z, 3 for all and -1 for none.
 * Steps are announced through OnPendingMove, which the fixture counts. Time comes from a variable
 * that the tests advance, since the wheel rule depends on the gap between notches.
 */
#include "common/ui/transform_entry_panel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "../../stepped_time.h"

namespace {

class TransformEntryPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    UseWheelTime(&Time);
    Panel.Edits[3]->show();
    Panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel));
    QApplication::setActiveWindow(&Panel);
  }
  void TearDown() override { UseWheelTime(nullptr); }
  // The event goes to the panel, not to a box, so the axis comes from the box that has the focus.
  void Wheel(int Delta, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QWheelEvent E(QPointF(5, 5), Panel.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, Delta),
                  Qt::NoButton, Mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Panel, &E);
  }
  // The value dialogs: they answer Value (or cancel) and record the prompts and values offered.
  struct TAnswers : TValueDialogs {
    bool Ok = false;
    long double Value = 0;
    QStringList Prompts;
    std::vector<float> Offered;
    bool QueryExtended(const QString&, const QString& Prompt, long double& V, double, double,
                       int32_t) override {
      Prompts << Prompt;
      // Recorded before V is overwritten, so Offered holds what the panel proposed, not the
      // answer.
      Offered.push_back(static_cast<float>(V));
      if (Ok) V = Value;
      return Ok;
    }
  } Dialogs;
  // The next dialogs of P answer Value, or cancel.
  void Answer(bool Ok, long double Value, TAllEditPanel1& P) {
    Dialogs.Ok = Ok;
    Dialogs.Value = Value;
    P.UseDialogs(Dialogs);
  }

  TAllEditPanel1 Panel;
  QSignalSpy Steps{&Panel, &TAllEditPanel1::OnPendingMove};
  uint32_t Now = 100000;
  TSteppedTime Time{&Now};
};

TEST_F(TransformEntryPanel, KeysInTheStepBoxes) {
  struct TCase {
    int Box;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    TAffineVector Move;
    int Axis;
  };
  // The cases run in order on one panel and build on each other's values. Shift with Up sets X to
  // 10, Ctrl with PageDown sets Y to -1, a bare PageUp in the last box sets all three to 10, and W
  // then sets Z to -1.
  const TCase Cases[] = {
      {0, Qt::Key_Up, Qt::ShiftModifier, {10, 0, 0}, 0},
      {1, Qt::Key_PageDown, Qt::ControlModifier, {10, -1, 0}, 1},  // X keeps its earlier value
      {3, Qt::Key_PageUp, Qt::NoModifier, {10, 10, 10}, 3},
      {2, Qt::Key_W, Qt::NoModifier, {10, 10, -1}, 2},
  };
  for (const auto& C : Cases) {
    QTest::keyClick(Panel.Edits[C.Box], C.Key, C.Mods);
    EXPECT_EQ(Panel.PendingMove(), C.Move) << C.Box;
    EXPECT_EQ(Panel.PendingAxis(), C.Axis);
  }
  EXPECT_EQ(Steps.count(), 4);
  QTest::keyClick(Panel.Edits[0], Qt::Key_A);  // not a step key: nothing changes
  EXPECT_EQ(Panel.PendingMove(), (TAffineVector{10, 10, -1}));
  EXPECT_EQ(Panel.PendingAxis(), 2);
  EXPECT_EQ(Steps.count(), 4);
}

TEST_F(TransformEntryPanel, WheelNotchTooSoonClearsTheStep) {
  Panel.Edits[1]->setFocus();
  Wheel(-120, Qt::ShiftModifier);
  EXPECT_EQ(Panel.PendingMove()[1], -10);
  EXPECT_EQ(Panel.PendingAxis(), 1);
  Now += 20;
  Wheel(120);
  EXPECT_EQ(Panel.PendingAxis(), -1);
  EXPECT_EQ(Panel.PendingMove(), (TAffineVector{0, 0, 0}));
  Now += 51;
  Panel.StepFactor = 5;  // not applied to wheel steps
  Wheel(120);
  EXPECT_EQ(Panel.PendingMove()[1], 1);
  // The cleared step is signalled too, which makes three for two accepted notches and one refused.
  EXPECT_EQ(Steps.count(), 3);
}

TEST_F(TransformEntryPanel, MenuEntriesAndTheSharedRepeat) {
  Answer(true, 2.5L, Panel);
  Panel.MovebyY1->trigger();
  EXPECT_EQ(Dialogs.Prompts.last().toStdString(), "Enter Y :");
  EXPECT_EQ(Panel.PendingMove(), (TAffineVector{0, 2.5f, 0}));
  EXPECT_EQ(Panel.PendingAxis(), 1);
  EXPECT_TRUE(Panel.Move1->isVisible());
  EXPECT_EQ(Panel.Move1->text().toStdString(), "Repeat  Y: 2.500000");

  Answer(true, 3, Panel);
  Panel.MovebyX1->trigger();
  EXPECT_EQ(Dialogs.Offered.back(), 2.5f);  // the last answer is offered again

  TAllEditPanel1 Other;
  Answer(false, 9, Panel);
  Panel.MovebyZ1->trigger();  // cancelled: nothing changes, nothing is signalled
  // The axis is still X from the last accepted answer.
  EXPECT_EQ(Panel.PendingAxis(), 0);
  EXPECT_EQ(Steps.count(), 2);
  Other.Move1Click();  // the repeat move is shared by all panels
  // Other has asked nothing yet; the 3 along X is the last move accepted in Panel.
  EXPECT_EQ(Other.PendingMove(), (TAffineVector{3, 0, 0}));
  EXPECT_EQ(Other.PendingAxis(), 0);

  Answer(true, -1.5L, Other);
  Other.All1->trigger();
  EXPECT_EQ(Other.PendingMove(), (TAffineVector{-1.5f, -1.5f, -1.5f}));
  EXPECT_EQ(Other.Move1->text().toStdString(), "Repeat  All: -1.500000");
  Panel.Move1Click();
  // Sharing works in the other direction as well: Panel repeats the move for all axes that was
  // entered in Other.
  EXPECT_EQ(Panel.PendingAxis(), 3);
}

}  // namespace
