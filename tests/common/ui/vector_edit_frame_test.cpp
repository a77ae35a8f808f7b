/*
 * Drives a live TAFVEdit with made-up clipboard, key, mouse and wheel input, then checks the
 * vector it reports and the OnChange signals it sends. The fixture starts each test from a shown,
 * active frame holding (1, 2, 3), set without notifying so that the spy is still empty. Time reads
 * Now through a pointer, so a test moves the wheel clock by adding to Now.
 */
#include "common/ui/vector_edit_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "../../stepped_time.h"
#include "common/core_routines.h"
#include "common/ui/calc_edit.h"

namespace {

class VectorEditFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    UseWheelTime(&Time);
    SetBeepHandler([this] { ++Beeps; });
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    QApplication::setActiveWindow(&Frame);
    Frame.SetVector({1, 2, 3}, false);
  }
  // Both hooks live outside the fixture and refer to its members, so they must be cleared before
  // it is destroyed.
  void TearDown() override {
    UseWheelTime(nullptr);
    SetBeepHandler(nullptr);
  }
  // The event goes to the frame, not to an edit; the edit that has the focus takes the step. A
  // Delta of 120 is one notch.
  void Wheel(int Delta, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QWheelEvent E(QPointF(5, 5), Frame.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, Delta),
                  Qt::NoButton, Mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Frame, &E);
  }

  TAFVEdit Frame;
  QSignalSpy Changes{&Frame, &TAFVEdit::OnChange};
  uint32_t Now = 100000;
  TSteppedTime Time{&Now};
  int Beeps = 0;
};

TEST_F(VectorEditFrame, SetVectorNotifiesOnlyWhenAsked) {
  EXPECT_EQ(Changes.count(), 0);
  Frame.SetVector({4, 5, 6}, true);
  ASSERT_EQ(Changes.count(), 3);
  EXPECT_EQ(Changes[0][0].toInt(), 0);  // X first
  EXPECT_EQ(Changes[2][0].toInt(), 2);
  EXPECT_EQ(Frame.GetVector(), (TAffineVector{4, 5, 6}));
}

TEST_F(VectorEditFrame, PasteSetsAllThreeOrBeepsAndKeepsThem) {
  QApplication::clipboard()->setText("(7; 8; 9)");
  Frame.PasteVector3fToClipboard1Click();
  EXPECT_EQ(Frame.GetVector(), (TAffineVector{7, 8, 9}));
  EXPECT_EQ(Changes.count(), 3);
  // Two parts, an empty third, an unreadable third: each beeps once and changes nothing, although
  // the 1 and the 2 could be read.
  for (const char* Bad : {"(1; 2)", "(1;2;)", "(1; 2; x)"}) {
    QApplication::clipboard()->setText(Bad);
    Frame.PasteVector3fToClipboard1Click();
  }
  EXPECT_EQ(Beeps, 3);
  EXPECT_EQ(Frame.GetVector(), (TAffineVector{7, 8, 9}));
  Frame.CopyVector3fToClipboard1Click();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "(7; 8; 9)");
}

TEST_F(VectorEditFrame, ExchangeItems) {
  Frame.Exchange(TVectorExchange::Cycle);
  EXPECT_EQ(Frame.GetVector(), (TAffineVector{3, 1, 2}));
  EXPECT_EQ(Changes.count(), 3);
}

TEST_F(VectorEditFrame, KeysStepTheEditThatHasThem) {
  struct TCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    float Expected;  // Y after the key, starting from 2
  };
  // The step is 1, with Shift 10, Control 0.1, Alt 0.001 and Shift+Alt 100. A page key takes ten
  // of them: Control+PageDown gives 2 - 10 * 0.1 = 1.
  const TCase Cases[] = {
      {Qt::Key_Up, Qt::ShiftModifier, 12},
      {Qt::Key_PageDown, Qt::ControlModifier, 1},
      {Qt::Key_Up, Qt::AltModifier, 2.001f},
      {Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier, -98},
      {Qt::Key_PageUp, Qt::NoModifier, 12},
  };
  for (const auto& C : Cases) {
    Frame.SetVector({1, 2, 3}, false);
    Changes.clear();
    QTest::keyClick(Frame.Edits[1], C.Key, C.Mods);
    EXPECT_EQ(Frame.GetVector()[1], C.Expected) << C.Key << " " << C.Mods;
    ASSERT_EQ(Changes.count(), 1);
    EXPECT_EQ(Changes[0][0].toInt(), 1);
  }
  Frame.StepFactor = 0.5f;
  QTest::keyClick(Frame.Edits[0], Qt::Key_Up);
  EXPECT_EQ(Frame.GetVector()[0], 1.5f);
}

TEST_F(VectorEditFrame, WheelNotchesBelow50msAreDropped) {
  Frame.Edits[2]->setFocus();
  Wheel(120);
  Now += 40;
  Wheel(120);  // dropped
  EXPECT_EQ(Frame.GetVector()[2], 4);
  // The dropped notch must not restart the wait: this one comes only 10 ms after it and still
  // counts.
  Now += 10;  // 50 ms after the accepted one
  Wheel(-120, Qt::ControlModifier);
  EXPECT_FLOAT_EQ(Frame.GetVector()[2], 3.9f);
}

TEST_F(VectorEditFrame, RoundingButtonsUseTheirModifiers) {
  // Shift rounds to tens, no modifier to whole numbers, Control to tenths.
  const std::pair<Qt::KeyboardModifiers, float> Cases[] = {
      {Qt::ShiftModifier, 10}, {Qt::NoModifier, 15}, {Qt::ControlModifier, 14.5f}};
  for (const auto& [Mods, Expected] : Cases) {
    Frame.SetVector({14.542f, 0, 0}, false);
    QTest::mouseClick(Frame.Buttons[0], Qt::LeftButton, Mods);
    EXPECT_FLOAT_EQ(Frame.GetVector()[0], Expected) << Mods;
  }
}

TEST_F(VectorEditFrame, UnreadableFieldKeepsItsValueAndIsMarked) {
  Frame.Edits[1]->setFocus();
  // The text no longer reads as a number, so the vector keeps the last readable Y, 2.
  QTest::keyClicks(Frame.Edits[1], "x");  // "2x"
  EXPECT_TRUE(Frame.Edits[1]->InvalidMark());
  EXPECT_EQ(Frame.GetVector(), (TAffineVector{1, 2, 3}));
  QTest::keyClick(Frame.Edits[1], Qt::Key_Backspace);
  QTest::keyClicks(Frame.Edits[1], "*4");  // arithmetic reads
  EXPECT_FALSE(Frame.Edits[1]->InvalidMark());
  EXPECT_EQ(Frame.GetVector(), (TAffineVector{1, 8, 3}));
}

}  // namespace
