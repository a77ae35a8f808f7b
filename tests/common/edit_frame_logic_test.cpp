/*
 * These tests fix the rules behind number and vector edit fields without any window: a key and its
 * modifiers become a step, the step is added to the field's text, and the sum is clamped and
 * written back as short text. The same goes for the panel, where a key gives a distance that is
 * then stored as a pending move for a box. Other tests cover reading typed or pasted text,
 * formatting and rounding. Several of them preset an output and check that a refused input leaves
 * it alone.
 */
#include "common/edit_frame_logic.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/vector_text_forms.h"

namespace {

struct TStepCase {
  TShiftState Shift;
  float Expected;
};

TEST(FloatEditSteps, StepForComparesTheWholeModifierSet) {
  const TFloatEditSteps Steps;
  // A step is chosen only when the set of modifiers matches exactly. Shift together with the left
  // mouse button therefore falls back to 1 instead of the 10 that Shift alone gives.
  const TStepCase Cases[] = {
      {0, 1.0f},
      {ssShift, 10.0f},
      {ssCtrl, 0.1f},
      {ssShift | ssCtrl, 0.01f},
      {ssShift | ssAlt, 100.0f},
      {ssAlt, 1.0f},
      {ssCtrl | ssAlt, 1.0f},
      {ssShift | ssLeft, 1.0f},
      {ssShift | ssCtrl | ssAlt, 1.0f},
  };
  for (const auto& C : Cases) EXPECT_EQ(Steps.StepFor(C.Shift), C.Expected) << C.Shift;
}

TEST(FloatEditSteps, KeyDeltasWithInitialStepsAndAfterStepBase) {
  struct TKeyCase {
    float Base;  // 0: initial steps
    TShiftState Shift;
    uint16_t Key;
    long double Expected;
  };
  // With the initial steps the page keys move ten times as far as the arrows, so Ctrl with Page
  // Down gives -(0.1 x 10) = -1. After a step base of 0.1 the plain step is a tenth of it, 0.01,
  // Shift gives the base itself, and Page Up moves no further than Up.
  const TKeyCase Cases[] = {
      {0, 0, VK_UP, 1},
      {0, ssShift, VK_UP, 10},
      {0, ssCtrl, VK_UP, 0.1L},
      {0, ssShift | ssCtrl, VK_UP, 0.01L},
      {0, ssShift | ssAlt, VK_UP, 100},
      {0, 0, VK_PRIOR, 10},
      {0, ssCtrl, VK_NEXT, -1},
      {0, 0, VK_DOWN, -1},
      {0.1f, 0, VK_UP, 0.01L},
      {0.1f, ssShift, VK_UP, 0.1L},
      {0.1f, 0, VK_PRIOR, 0.01L},
  };
  for (const auto& C : Cases) {
    TFloatEditSteps Steps;
    if (C.Base != 0) Steps.SetStepBase(C.Base);
    long double Delta = 0;
    ASSERT_TRUE(Steps.KeyDelta(C.Shift, C.Key, Delta));
    EXPECT_NEAR(static_cast<double>(Delta), static_cast<double>(C.Expected), 1e-15)
        << C.Key << " " << C.Shift;
  }
  // For a key that is no step key the result is false and the caller's value stays untouched.
  long double Delta = 7;
  EXPECT_FALSE(TFloatEditSteps().KeyDelta(0, 'A', Delta));
  EXPECT_EQ(Delta, 7);
}

TEST(FloatEditText, SteppingWritesCleanTextsAndResetsNonNumbers) {
  TFloatEditLimits Limits;
  std::string Text;
  // The sum is written in its shortest form, without binary noise: 0.5 + 0.1 gives "0.6". Blanks
  // around the old text are ignored.
  EXPECT_TRUE(StepFloatEditText("0.5", 0.1L, Limits, Text));
  EXPECT_EQ(Text, "0.6");
  EXPECT_TRUE(StepFloatEditText(" -2 ", 1e-6L, Limits, Text));
  EXPECT_EQ(Text, "-1.999999");
  EXPECT_TRUE(StepFloatEditText("0", 0.00001L, Limits, Text));
  EXPECT_EQ(Text, "1E-5");
  // Text that is no number is replaced by "0" and the step is not added; false tells the caller
  // so.
  EXPECT_FALSE(StepFloatEditText("abc", 1, Limits, Text));
  EXPECT_EQ(Text, "0");
  Limits.SetMin(0);
  Limits.SetMax(1);
  // Limits apply after the step: 0.5 + 10 is cut to 1.
  EXPECT_TRUE(StepFloatEditText("0.5", 10, Limits, Text));
  EXPECT_EQ(Text, "1");
}

TEST(FloatEditText, ReadsOnlyWholeNumbers) {
  // The whole text must be a number with a point as separator. A lone point passes, while an
  // exponent without digits, a comma, hex and "inf" do not.
  const std::pair<const char*, bool> Cases[] = {
      {"1.5", true}, {"-.5", true},  {".", true},    {"+3e2", true},  {"1e", false},
      {"", false},   {"1,5", false}, {"inf", false}, {"0x10", false}, {"1 2", false},
  };
  for (const auto& [Text, Ok] : Cases) {
    long double V = 0;
    EXPECT_EQ(TryReadFloatText(Text, V), Ok) << Text;
  }
  long double V = 0;
  // A number too large for long double still reads successfully, as infinity, so callers have to
  // expect that value.
  ASSERT_TRUE(TryReadFloatText("1e5000", V));
  EXPECT_TRUE(std::isinf(V));
}

TEST(FloatEditLimits, CrossedBoundsAndNaN) {
  TFloatEditLimits L;
  EXPECT_EQ(L.Clamp(5e38L), 5e38L);  // no bounds until one is set
  L.SetMin(0);
  // The last bound set wins: a maximum of -1 pulls the minimum of 0 down with it, which keeps the
  // two in order. NaN then comes out as -1 as well.
  L.SetMax(-1);  // lowers the minimum too
  EXPECT_EQ(L.MinValue, -1);
  EXPECT_EQ(L.Clamp(5), -1);
  EXPECT_EQ(L.Clamp(NAN), -1);
}

TEST(FloatEditChars, TypedCharacterFilter) {
  EXPECT_TRUE(FloatEditAcceptsChar('7', "1"));
  EXPECT_TRUE(FloatEditAcceptsChar('-', ""));
  EXPECT_TRUE(FloatEditAcceptsChar(8, "1.5"));  // backspace
  EXPECT_TRUE(FloatEditAcceptsChar('.', "15"));
  // The second argument is the text already in the field; it is needed to refuse a second decimal
  // point.
  EXPECT_FALSE(FloatEditAcceptsChar('.', "1.5"));
  EXPECT_FALSE(FloatEditAcceptsChar('e', "1"));
  EXPECT_FALSE(FloatEditAcceptsChar(U'\u0436', "1"));
}

TEST(FormatFloatArg, PlaceholdersAndErrors) {
  // Without a precision two decimals are written, %e and %g count significant digits, and
  // exponents have three digits. A value that rounds to zero loses its minus sign.
  EXPECT_EQ(FormatFloatArg("%.8f", 0.5L), "0.50000000");
  EXPECT_EQ(FormatFloatArg("%f", 2.125L), "2.13");  // exact half: away from zero
  EXPECT_EQ(FormatFloatArg("v=%6.2f%%", -1.5L), "v= -1.50%");
  EXPECT_EQ(FormatFloatArg("%.2n", 1234567.891L), "1,234,567.89");
  EXPECT_EQ(FormatFloatArg("%.3e", 1234.5L), "1.23E+003");
  EXPECT_EQ(FormatFloatArg("%g", 0.5L), "0.5");
  EXPECT_EQ(FormatFloatArg("%.3g", 0.000012345L), "1.23E-005");
  EXPECT_EQ(FormatFloatArg("%.1f", -0.04L), "0.0");
  // The format must hold exactly one floating-point placeholder; none, two, a bare percent sign or
  // one of another type throws.
  for (const char* Bad : {"", "abc", "%d", "%s", "%f %f", "%"}) {
    EXPECT_THROW(FormatFloatArg(Bad, 1), EConvertError) << Bad;
  }
}

TEST(RoundToStep, HalvesToEvenAndLargeValues) {
  struct TCase {
    long double Value, Step, Expected;
  };
  // The value is divided by the step, rounded and multiplied back: 0.25 / 0.1 = 2.5 goes to the
  // even 2 and gives 0.2. 3e12 would not survive a 32-bit integer on the way, and a step of 0
  // returns the value as it is.
  const TCase Cases[] = {
      {14.542L, 1, 15}, {14.542L, 10, 10},   {2.5L, 1, 2},      {3.5L, 1, 4},
      {-2.5L, 1, -2},   {0.25L, 0.1L, 0.2L}, {3e12L, 1, 3e12L}, {7, 0, 7},
  };
  for (const auto& C : Cases) {
    EXPECT_NEAR(static_cast<double>(RoundToStep(C.Value, C.Step)), static_cast<double>(C.Expected),
                1e-12)
        << static_cast<double>(C.Value) << " / " << static_cast<double>(C.Step);
  }
}

TEST(VectorEditLogic, ClipboardTextBoundsAndExchange) {
  TAffineVector V{7, 8, 9};
  EXPECT_FALSE(ReadClipboardVector("(1;2;)", V));  // 6 characters: never read
  EXPECT_FALSE(ReadClipboardVector("(1; 2)", V));
  // This text is well formed but 79 characters long, which is over the accepted length.
  EXPECT_FALSE(ReadClipboardVector("(1; 2; " + std::string(70, ' ') + "3)", V));
  EXPECT_EQ(V, (TAffineVector{7, 8, 9}));
  EXPECT_TRUE(ReadClipboardVector("(1; 2; 3)", V));
  EXPECT_EQ(V, (TAffineVector{1, 2, 3}));
  EXPECT_EQ(ExchangeVector(V, TVectorExchange::XY), (TAffineVector{2, 1, 3}));
  EXPECT_EQ(ExchangeVector(V, TVectorExchange::XZ), (TAffineVector{3, 2, 1}));
  EXPECT_EQ(ExchangeVector(V, TVectorExchange::YZ), (TAffineVector{1, 3, 2}));
  // Cycling moves each component one place on and the last to the front.
  EXPECT_EQ(ExchangeVector(V, TVectorExchange::Cycle), (TAffineVector{3, 1, 2}));
}

TEST(PanelLogic, KeyStepsFillThePendingMove) {
  struct TCase {
    int32_t Box;
    TShiftState Shift;
    uint16_t Key;
    TAffineVector Move;
    int32_t Axis;
  };
  // Boxes 0 to 2 move one axis and box 3 all three. Box 7 belongs to no axis: the key still yields
  // a distance, but the move stays zero and the axis becomes -1. Letter keys step too, S forwards
  // and W backwards.
  const TCase Cases[] = {
      {0, ssShift, VK_UP, {10, 0, 0}, 0},  {1, ssCtrl, VK_NEXT, {0, -1, 0}, 1},
      {3, 0, VK_PRIOR, {10, 10, 10}, 3},   {2, 0, 'S', {0, 0, 1}, 2},
      {2, ssAlt, 'W', {0, 0, -0.001f}, 2}, {7, 0, VK_UP, {0, 0, 0}, -1},
  };
  for (const auto& C : Cases) {
    TPendingMove P;
    float D = 0;
    ASSERT_TRUE(PanelKeyStep(C.Shift, C.Key, 1.0f, D));
    SetPendingStep(P, C.Box, D);
    EXPECT_EQ(P.Axis, C.Axis);
    for (size_t I = 0; I < 3; ++I) EXPECT_FLOAT_EQ(P.Move[I], C.Move[I]) << C.Box;
  }
  float D = 5;
  EXPECT_FALSE(PanelKeyStep(0, 'A', 1.0f, D));
  EXPECT_EQ(D, 5);
}

TEST(PanelLogic, RepeatCaptions) {
  // The first argument is the axis number as stored in the pending move, where 3 stands for all
  // axes.
  EXPECT_EQ(PanelRepeatCaption(1, 2.5f), "Repeat  Y: 2.500000");
  EXPECT_EQ(PanelRepeatCaption(3, -1), "Repeat  All: -1.000000");
}

}  // namespace
