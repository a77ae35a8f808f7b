/*
 * Tests the float edit frame as a user and as calling code would use it: values set from code,
 * arrow and page keys, typed characters, wheel notches and the rounding button. The fixture
 * replaces the global beep, message and wheel time hooks with its own recorders and a clock that
 * moves only when a test changes Now, and takes them out again in TearDown.
 */
#include "common/ui/float_edit_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "../../stepped_time.h"
#include "common/core_routines.h"
#include "common/ui/calc_edit.h"
#include "common/ui/control_helpers.h"
#include "common/vector_text_forms.h"

namespace {

class FloatEditFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    UseWheelTime(&Time);
    SetBeepHandler([this] { ++Beeps; });
    SetShowMessageHandler([this](const QString& Text) { Messages << Text; });
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    Frame.EditF1->setFocus();
    QApplication::setActiveWindow(&Frame);
  }
  void TearDown() override {
    UseWheelTime(nullptr);
    SetBeepHandler(nullptr);
    SetShowMessageHandler(nullptr);
  }
  // Sends one event straight to the frame; a delta of 120 is one notch. The throttle is steered
  // through Now, not through the event.
  void Wheel(int Delta, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QWheelEvent E(QPointF(5, 5), Frame.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, Delta),
                  Qt::NoButton, Mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Frame, &E);
  }
  std::string Text() const { return Frame.EditF1->text().toStdString(); }

  TFFloatEdit Frame;
  uint32_t Now = 100000;
  TSteppedTime Time{&Now};
  int Beeps = 0;
  QStringList Messages;
};

TEST_F(FloatEditFrame, ProgrammaticWritesAreQuietUserChangesNotify) {
  QSignalSpy Changes(&Frame, &TFFloatEdit::OnChange);
  Frame.SetValue(2.5f);
  EXPECT_EQ(Text(), "2.5");
  // Bypasses SetValue, so the frame's stored value is still 2.5 while the edit shows 7.
  Frame.EditF1->setText("7");
  Changes.clear();
  Frame.SetValue(2.5f);  // the stored value: nothing happens, the typed text stays
  EXPECT_EQ(Text(), "7");
  Frame.SetValue(5);
  Frame.SetMinValue(0);
  // The stored 5 is above the new maximum, so it is cut to 1 at once, still without a
  // notification.
  Frame.SetMaxValue(1);
  EXPECT_EQ(Text(), "1");
  Frame.SetShowFormat("%.8f");
  Frame.SetValue(0.5f);
  EXPECT_EQ(Text(), "0.50000000");
  Frame.SetShowFormat("%.8F");
  EXPECT_EQ(Frame.ShowFormat, "%.8f");
  EXPECT_THROW(Frame.SetShowFormat("%d"), EConvertError);
  EXPECT_EQ(Frame.ShowFormat, "%.8f");
  EXPECT_EQ(Changes.count(), 0);

  QTest::keyClick(Frame.EditF1, Qt::Key_Up);  // stepping is a user change
  EXPECT_EQ(Changes.count(), 1);
}

// The edits show a float value by its own digits, which read back to the same float: no noise
// of the double it widens to.
TEST_F(FloatEditFrame, ValuesShowTheirOwnDigitsAndReadBackUnchanged) {
  TRxCalcEdit Calc;
  for (const float V : {0.4f, 0.2f, 0.1f, -1.7f, 123456.7f, 3e-7f}) {
    SCOPED_TRACE(V);
    Frame.SetValue(V);
    EXPECT_EQ(Frame.GetValue(), V);
    Calc.SetValue(V);
    // The edit holds a wider type, so its value is narrowed before comparing: 0.4f widened is
    // about 0.400000006, not 0.4.
    EXPECT_EQ(static_cast<float>(Calc.Value()), V) << Calc.text().toStdString();
  }
  Frame.SetValue(0.4f);
  EXPECT_EQ(Text(), "0.4");
  Calc.SetValue(0.2f);
  EXPECT_EQ(Calc.text().toStdString(), "0.2");
  Calc.SetValue(3e-7f);
  EXPECT_EQ(Calc.text().toStdString(), "3E-007");
}

TEST_F(FloatEditFrame, KeysStepByTheModifierTable) {
  struct TCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    const char* Expected;
  };
  // The result is a base step times a factor. Arrows step by 1 and page keys by 10; Shift gives
  // 10, Ctrl 0.1, Shift with Ctrl 0.01, Shift with Alt 100, and Alt alone changes nothing. Page
  // Down with Ctrl is thus -10 * 0.1 = -1.
  const TCase Cases[] = {
      {Qt::Key_Up, Qt::NoModifier, "1"},
      {Qt::Key_Up, Qt::ShiftModifier, "10"},
      {Qt::Key_Up, Qt::ControlModifier, "0.1"},
      {Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier, "0.01"},
      {Qt::Key_Up, Qt::ShiftModifier | Qt::AltModifier, "100"},
      {Qt::Key_PageUp, Qt::NoModifier, "10"},
      {Qt::Key_PageDown, Qt::ControlModifier, "-1"},
      {Qt::Key_Down, Qt::AltModifier, "-1"},
  };
  for (const auto& C : Cases) {
    Frame.EditF1->setText("0");
    QTest::keyClick(Frame.EditF1, C.Key, C.Mods);
    EXPECT_EQ(Text(), C.Expected) << C.Key << " " << C.Mods;
  }
  // Text that is no number becomes 0 with one beep, and the step is not applied, or the edit would
  // show 1.
  Frame.EditF1->setText("abc");
  QTest::keyClick(Frame.EditF1, Qt::Key_Up);
  EXPECT_EQ(Text(), "0");
  EXPECT_EQ(Beeps, 1);
}

TEST_F(FloatEditFrame, TypedCharactersAreFiltered) {
  QSignalSpy Keys(&Frame, &TFFloatEdit::OnKeyPress);
  Frame.EditF1->setText("1.5");
  Frame.EditF1->end(false);
  // The second decimal point and the letter are each refused with a beep; only the 7 gets through,
  // so OnKeyPress fires once.
  QTest::keyClicks(Frame.EditF1, ".e7");
  EXPECT_EQ(Text(), "1.57");
  EXPECT_EQ(Beeps, 2);
  EXPECT_EQ(Keys.count(), 1);
}

TEST_F(FloatEditFrame, WheelNotchesWithin50msAreDropped) {
  Frame.EditF1->setText("0");
  Wheel(120);
  Now += 30;
  Wheel(120);  // dropped
  EXPECT_EQ(Text(), "1");
  Now += 20;  // exactly 50 ms after the accepted one: still dropped
  Wheel(120);
  EXPECT_EQ(Text(), "1");
  // 60 ms after the accepted notch. Had the dropped ones restarted the delay, this one would be
  // lost too; instead Shift steps by 10, giving 1 - 10 = -9.
  Now += 10;
  Wheel(-120, Qt::ShiftModifier);
  EXPECT_EQ(Text(), "-9");
}

TEST_F(FloatEditFrame, RoundingButtonUsesTheStepOfItsModifiers) {
  struct TCase {
    const char* Text;
    Qt::KeyboardModifiers Mods;
    const char* Expected;
  };
  // The step is 10 with Shift, 1 without a modifier and 0.1 with Ctrl. An exact half goes to the
  // even neighbour, so 2.5 becomes 2 and not 3.
  const TCase Cases[] = {
      {"14.542", Qt::ShiftModifier, "10"},
      {"14.542", Qt::NoModifier, "15"},
      {"2.5", Qt::NoModifier, "2"},
      {"14.542", Qt::ControlModifier, "14.5"},
  };
  QSignalSpy Changes(&Frame, &TFFloatEdit::OnChange);
  for (const auto& C : Cases) {
    Frame.EditF1->setText(C.Text);
    Changes.clear();
    QTest::mouseClick(Frame.Button1, Qt::LeftButton, C.Mods);
    EXPECT_EQ(Text(), C.Expected) << C.Text << " " << C.Mods;
    EXPECT_EQ(Changes.count(), 1);
  }
  // Unlike a step key, the button leaves unreadable text as it is and shows a message.
  Frame.EditF1->setText("abc");
  QTest::mouseClick(Frame.Button1, Qt::LeftButton);
  EXPECT_EQ(Text(), "abc");
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(Messages[0].toStdString(), "'abc' is not a valid floating point value");
}

}  // namespace
