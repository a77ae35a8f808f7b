/*
 * Drives a colour editor through its edits, bars, mouse wheel and colour picker, then compares its
 * stored colour, texts and change signals. The fixture shows and activates a real window, since
 * focus and child positions matter. It also replaces the wheel clock and allows a test to replace
 * the picker, both of which are undone after each test. Red, green and blue run to 255, but alpha
 * runs to 1000.
 */
#include "common/ui/color_editor_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "../../stepped_time.h"
#include "common/keyboard_helpers.h"
#include "common/ui/color_pick.h"

namespace {

class ColorEditorFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    UseWheelTime(&Time);
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    QApplication::setActiveWindow(&Frame);
  }
  void TearDown() override {
    // The clock belongs to this fixture, so the pointer to it must not remain set once the test is
    // over.
    UseWheelTime(nullptr);
    SetPickColorHandler(nullptr);
  }
  void Wheel(int Delta, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    // The event goes to the frame, not to an edit; the focused edit decides which component moves.
    QWheelEvent E(QPointF(5, 5), Frame.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, Delta),
                  Qt::NoButton, Mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Frame, &E);
  }
  std::string EditText(int I) const { return Frame.Edits[I]->text().toStdString(); }

  // The members below depend on this order: the spy needs the frame and the clock needs Now, so
  // each is built after what it refers to.
  TRColorEditor Frame;
  QSignalSpy Changes{&Frame, &TRColorEditor::OnChange};
  uint32_t Now = 100000;
  TSteppedTime Time{&Now};
};

TEST_F(ColorEditorFrame, SetColorVectorFiresOnceAndClamps) {
  EXPECT_EQ(EditText(0), "200");
  Frame.SetColorVector({1, 0.5f, 0, 0.25f});
  EXPECT_EQ(Changes.count(), 1);
  // 0.5 of 255 is 127.5 and shows as 128; 0.25 of 1000 gives 250. Four edits change, yet only one
  // signal is sent.
  EXPECT_EQ(EditText(0) + " " + EditText(1) + " " + EditText(2) + " " + EditText(3),
            "255 128 0 250");
  Frame.SetColorVector({2, -1, 0.5f, 1.5f});
  EXPECT_EQ(Changes.count(), 2);
  EXPECT_EQ(EditText(0) + " " + EditText(1) + " " + EditText(3), "255 0 1000");
}

TEST_F(ColorEditorFrame, EditsOutOfRangeAreMarkedAndIgnored) {
  Frame.Edits[0]->setText("300");
  EXPECT_EQ(Frame.Color.Red, 200);
  EXPECT_EQ(Changes.count(), 0);
  EXPECT_FALSE(Frame.Edits[0]->styleSheet().isEmpty());
  Frame.Edits[3]->setText("1000");
  EXPECT_EQ(Frame.Color.Alpha, 1000);
  EXPECT_EQ(Changes.count(), 1);
  Frame.Edits[3]->setText("1001");
  EXPECT_EQ(Frame.Color.Alpha, 1000);
  EXPECT_EQ(Changes.count(), 1);
}

TEST_F(ColorEditorFrame, DraggingABarSetsItsComponent) {
  QWidget* Box = Frame.ColorEditorPaintBox;
  // The bars stand after the captions.
  const int Shift = Frame.CaptionShift();
  QTest::mousePress(Box, Qt::LeftButton, Qt::NoModifier, QPoint(41 + Shift, 12));
  EXPECT_EQ(Frame.Color.Red, 0);
  // The move is built by hand to carry a held left button. Although it is lower than the press, it
  // still sets red, the component chosen by the press.
  QMouseEvent Move(QEvent::MouseMove, QPointF(300, 40), Box->mapToGlobal(QPointF(300, 40)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Box, &Move);
  EXPECT_EQ(Frame.Color.Red, 255);  // the pointer may leave the bar; the pixel is clamped
  QTest::mouseRelease(Box, Qt::LeftButton, Qt::NoModifier, QPoint(300, 40));
  // The press and the move each send one change; the release sends none.
  EXPECT_EQ(Changes.count(), 2);
  QTest::mousePress(Box, Qt::LeftButton, Qt::NoModifier, QPoint(167 + Shift, 80));
  EXPECT_EQ(Frame.Color.Alpha, 1000);
  // A press just before a bar's start reaches the picture, also over a caption's last pixels.
  for (int Y : {12, 34, 56, 78}) EXPECT_EQ(Frame.childAt(36 + Shift, Y), Box) << Y;
  // This is five pixels before the bar's start at 41, so the value is held at 0.
  QTest::mousePress(Box, Qt::LeftButton, Qt::NoModifier, QPoint(36 + Shift, 34));
  EXPECT_EQ(Frame.Color.Green, 0);
}

// Each caption shows whole before its bar, in whatever font "Arial" stands for here: the
// frame widens by what the widest caption needs.
TEST_F(ColorEditorFrame, CaptionsStandBeforeTheBars) {
  const char* Captions[] = {"Red", "Green", "Blue", "Alpha"};
  for (int I = 0; I < 4; ++I) {
    const QLabel* L = Frame.Labels[static_cast<size_t>(I)];
    EXPECT_EQ(L->text(), Captions[I]);
    EXPECT_TRUE(L->isVisible());
    EXPECT_GE(L->width(), L->fontMetrics().horizontalAdvance(L->text()));
    // The bar's shadow line is at 39 of the designed frame.
    EXPECT_LT(L->geometry().right(), 39 + Frame.CaptionShift()) << Captions[I];
  }
  EXPECT_EQ(Frame.sizeHint(), QSize(289 + Frame.CaptionShift(), 95));
  EXPECT_EQ(Frame.Edits[0]->x(), 176 + Frame.CaptionShift());
}

TEST_F(ColorEditorFrame, WheelStepsTheFocusedEdit) {
  Frame.Edits[1]->setText("250");
  Frame.Edits[1]->setFocus();
  // Typing 250 has already sent a change, which must not enter the count below.
  Changes.clear();
  Wheel(120, Qt::ShiftModifier);
  EXPECT_EQ(Frame.Color.Green, 255);
  Now += 30;
  Wheel(-120);  // dropped
  EXPECT_EQ(Frame.Color.Green, 255);
  // Now 50 after the accepted step but only 20 after the dropped one: a dropped step does not
  // restart the waiting time.
  Now += 20;
  Wheel(-120);
  EXPECT_EQ(Frame.Color.Green, 254);
  EXPECT_EQ(Changes.count(), 2);
}

TEST_F(ColorEditorFrame, PickedColourComesInOpaque) {
  // The handler takes the place of the dialog, and true means a colour was chosen. QColor is
  // opaque unless told otherwise, which is 1000 on the alpha scale.
  SetPickColorHandler([](QWidget*, QColor& C) {
    C = QColor(10, 20, 30);
    return true;
  });
  Frame.PAPreviewDblClick();
  EXPECT_EQ(Frame.Color.Red, 10);
  EXPECT_EQ(Frame.Color.Blue, 30);
  EXPECT_EQ(Frame.Color.Alpha, 1000);
  EXPECT_EQ(Changes.count(), 1);
}

}  // namespace
