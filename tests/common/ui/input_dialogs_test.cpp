/*
 * Runs the input query functions against their dialogs and checks the returned flag and the
 * caller's variables. A query blocks until its dialog closes, so a callback given to
 * WhenDialogOpens beforehand edits the fields and presses OK or Esc. The calculator fields are
 * found by object name, and the expectations after the call show what was written back. Variables
 * often carry over from one query to the next within a test, so the order of the blocks matters.
 */
#include "common/ui/input_dialogs.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>

#include "../../stepped_time.h"
#include "common/ui/calc_edit.h"
#include "common/vector_text_forms.h"
#include "dialog_test_support.h"

namespace {

TRxCalcEdit* Calc(QWidget& D, const char* Name) {
  return D.findChild<TRxCalcEdit*>(Name);
}

}  // namespace

TEST(InputDialogs, OkWritesAndCancelLeavesTheValues) {
  float A = 1, B = 2, C = 3;
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    // The field evaluates arithmetic, so this text reads as 8.
    Calc(D, "calc2")->setText("2*4");
    ClickOk(D);
  });
  EXPECT_TRUE(
      InputQueryThreeSingles("Move", "Offset", A, B, C, -100, 100, -100, 100, -100, 100, 1, 1, 1));
  EXPECT_EQ(B, 8);
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    Calc(D, "calc1")->setText("42");
    PressEsc(D);
  });
  EXPECT_FALSE(
      InputQueryThreeSingles("Move", "Offset", A, B, C, -100, 100, -100, 100, -100, 100, 1, 1, 1));
  // The typed 42 is dropped because Esc closes the dialog without writing back.
  EXPECT_EQ(A, 1);
}

// A float starts as the decimal the user typed, not as its binary value written out; OK
// without an edit gives the same float back.
TEST(InputDialogs, FloatsStartAsTheirShortestDecimal) {
  float A = 0.1f, B = -1e-7f;
  QString Shown1, Shown2;
  WhenDialogOpens<TInputDialog>([&](TInputDialog& D) {
    Shown1 = Calc(D, "calc1")->text();
    Shown2 = Calc(D, "calc2")->text();
    ClickOk(D);
  });
  EXPECT_TRUE(InputQueryTwoSingles("Join", "Angles", A, B, -10, 10, -10, 10, 1, 1));
  EXPECT_EQ(Shown1, "0.1");
  // The text is compared as a number, so either spelling, with or without an exponent, passes.
  EXPECT_EQ(Shown2.toDouble(), -1e-7) << Shown2.toStdString();
  EXPECT_EQ(A, 0.1f);
  EXPECT_EQ(B, -1e-7f);
}

TEST(InputDialogs, UnreadableFloatIsMarkedAndKeepsOkFromClosing) {
  long double V = 7;
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    TRxCalcEdit* E = Calc(D, "calc");
    E->setText("seven");
    ClickOk(D);
    // The failed OK must leave the dialog open, otherwise the corrected text below could not be
    // entered.
    EXPECT_TRUE(D.isVisible());
    EXPECT_TRUE(E->InvalidMark());
    E->setText("12.5");
    ClickOk(D);
  });
  EXPECT_TRUE(InputQueryExtended("Value", "Enter", V, 0, 100, 1));
  EXPECT_EQ(V, 12.5L);
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    Calc(D, "calc")->setText("junk");
    ClickOk(D);
    // OK was refused, so the dialog has to be closed explicitly or the query would not return.
    D.reject();
  });
  EXPECT_FALSE(InputQueryExtended("Value", "Enter", V, 0, 100, 1));
  EXPECT_EQ(V, 12.5L);  // kept, not turned into the minimum
}

TEST(InputDialogs, IntegersUseTheWhole32BitRange) {
  int32_t V = 500;
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    EXPECT_EQ(D.findChild<QSpinBox*>()->value(), 100);  // clamped start
    ClickOk(D);
  });
  EXPECT_TRUE(InputQueryInteger("N", "Count", V, 1, 100, 1, true));
  EXPECT_EQ(V, 100);
  V = 0;
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    EXPECT_EQ(D.findChild<QSpinBox*>()->value(), 5);  // crossed bounds: the upper one
    PressEsc(D);
  });
  EXPECT_FALSE(InputQueryInteger("N", "Count", V, 10, 5, 1, true));
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    // 3000000 does not fit in 16 bits, so a narrower field or conversion would lose it.
    D.findChild<QSpinBox*>()->setValue(3000000);
    ClickOk(D);
  });
  EXPECT_TRUE(InputQueryInteger("N", "Count", V, -100000, 5000000, 1, true));
  EXPECT_EQ(V, 3000000);
}

TEST(InputDialogs, DropDownsAndRadios) {
  int32_t Index = 7;
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    // Index 7 lies past the last of the three entries, so the dialog starts on entry 2.
    EXPECT_EQ(D.findChild<QComboBox*>()->currentIndex(), 2);
    ClickOk(D);
  });
  EXPECT_TRUE(InputQueryComboIndex("C", "Pick", "a\r\nb\r\nc", Index));
  EXPECT_EQ(Index, 2);
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) { ClickOk(D); });
  EXPECT_TRUE(InputQueryComboIndex("C", "Pick", "", Index));
  // With no entries there is nothing to select, and OK reports -1.
  EXPECT_EQ(Index, -1);

  std::string Text = "B";
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) { ClickOk(D); });
  EXPECT_TRUE(InputQueryComboText("C", "Pick", "a\nb\nc", Text));
  // The start text matches an entry without regard to case, and the result takes the spelling of
  // the list.
  EXPECT_EQ(Text, "b");

  Index = 1;
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    const auto Radios = D.findChildren<QRadioButton*>();
    ASSERT_EQ(Radios.size(), 3);
    EXPECT_TRUE(Radios[1]->isChecked());
    // An exclusive group does not let its checked button be cleared, so exclusivity is turned off
    // first to reach OK with no choice made.
    Radios[1]->setAutoExclusive(false);
    Radios[1]->setChecked(false);
    ClickOk(D);
  });
  EXPECT_FALSE(InputQueryRadio("R", "Pick", "x\ny\nz", Index));
  EXPECT_EQ(Index, -1);
  // Another choice than the one preselected is the answer.
  Index = 0;
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    const auto Radios = D.findChildren<QRadioButton*>();
    ASSERT_EQ(Radios.size(), 3);
    Radios[2]->click();
    EXPECT_FALSE(Radios[0]->isChecked());
    ClickOk(D);
  });
  EXPECT_TRUE(InputQueryRadio("R", "Pick", "x\ny\nz", Index));
  EXPECT_EQ(Index, 2);
  Index = 2;
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) { PressEsc(D); });
  EXPECT_FALSE(InputQueryRadio("R", "Pick", "x\ny\nz", Index));
  EXPECT_EQ(Index, 2);
  EXPECT_FALSE(InputQueryRadio("R", "Pick", "", Index));  // no dialog at all
  EXPECT_EQ(Index, -1);

  float Value = 1;
  Index = -1;
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    Calc(D, "calc")->setText("4.5");
    ClickOk(D);
  });
  EXPECT_FALSE(InputQueryRadioAndSingle("R", "Pick", "Value", "x\ny", Index, Value, 0, 10, 1));
  EXPECT_EQ(Value, 4.5f);  // written although no button was checked
}

TEST(InputDialogs, VectorNeedsThreeElements) {
  std::vector<float> Two{1, 2};
  // No callback is set up here: with fewer than three elements the query must return false without
  // waiting for an answer.
  EXPECT_FALSE(InputQueryVector("V", "Vector", Two, 0, 1, 0, 1, 0, 1, 1, 1, 1));
  std::vector<float> Three{1, 2, 3};
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    Calc(D, "calc3")->setText("-3");
    ClickOk(D);
  });
  EXPECT_TRUE(InputQueryVector("V", "Vector", Three, -9, 9, -9, 9, -9, 9, 1, 1, 1));
  EXPECT_EQ(Three, (std::vector<float>{1, 2, -3}));
}

TEST(InputDialogs, WheelAndClipboard) {
  uint32_t Now = 500000;
  const TSteppedTime Time(&Now);
  UseWheelTime(&Time);
  long double A = 1, B = 2.5L, C = -3;
  WhenDialogOpens<TInputDialog>([&](TInputDialog& D) {
    TRxCalcEdit* E1 = Calc(D, "calc1");
    E1->setFocus();
    D.HandleWheel(120, ssShift);
    // A notch with Shift steps by 10, so 1 becomes 11.
    EXPECT_EQ(E1->Value(), 11);
    Now += 30;
    D.HandleWheel(120, ssShift);  // within 50 ms: dropped
    EXPECT_EQ(E1->Value(), 11);
    Now += 30;
    // 60 ms have passed since the accepted notch but only 30 since the dropped one, so a dropped
    // notch does not restart the wait. Without Shift the step is 1, and 11 becomes 10.
    D.HandleWheel(-120, 0);
    EXPECT_EQ(E1->Value(), 10);
    E1->SetValue(1);

    D.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), FormatXYZ(1, 2.5f, -3));
    QApplication::clipboard()->setText("(4; 500; -6)");
    D.PasteFromClipboard();
    EXPECT_EQ(Calc(D, "calc2")->Value(), 100);  // held by the field's bounds
    QApplication::clipboard()->setText("no vector");
    D.PasteFromClipboard();
    // Text that is no vector leaves the fields as the previous paste set them.
    EXPECT_EQ(Calc(D, "calc1")->Value(), 4);
    ClickOk(D);
  });
  EXPECT_TRUE(
      InputQueryThreeExtended("T", "Three", A, B, C, -100, 100, -100, 100, -100, 100, 1, 1, 1));
  EXPECT_EQ(A, 4);
  EXPECT_EQ(B, 100);
  EXPECT_EQ(C, -6);
  // The clock is a local object, so it must be unhooked before it goes out of scope.
  UseWheelTime(nullptr);
}

TEST(InputDialogs, LongPromptPushesTheRowsDown) {
  int32_t I1 = 0, I2 = 0;
  int ShortTop = 0, LongTop = 0;
  WhenDialogOpens<TInputDialog>([&](TInputDialog& D) {
    ShortTop = D.OkButton()->y();
    PressEsc(D);
  });
  InputQueryTwoCombos("C", "Short", "Second", "a", "b", I1, I2);
  WhenDialogOpens<TInputDialog>([&](TInputDialog& D) {
    LongTop = D.OkButton()->y();
    EXPECT_LE(D.PromptLabel()->width(), D.U(164));
    PressEsc(D);
  });
  // A space after every nine letters gives the prompt places to wrap; one unbroken word of 200
  // letters would have none.
  InputQueryTwoCombos("C", QString(200, 'w').replace(QRegularExpression("(w{9})"), "\\1 "),
                      "Second", "a", "b", I1, I2);
  EXPECT_GT(LongTop, ShortTop);
}
