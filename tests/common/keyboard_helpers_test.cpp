/*
 * Covers keyboard and wheel input on its way to a number: modifier states become step factors, Qt
 * keys become virtual keys, and typed text becomes a limited value. The wheel helpers keep state
 * between calls: a throttle remembers its last accepted tick, a notch waits as a key press until
 * queried, and the clock can be replaced. Tests touching that shared state therefore depend on the
 * order of their calls and on resetting or restoring it.
 */
#include "common/keyboard_helpers.h"

#include <gtest/gtest.h>

#include "../stepped_time.h"
#include "common/calc_edit_logic.h"
#include "common/core_routines.h"

TEST(KeyboardHelpers, ShiftStepMatchesWholeStatesOnly) {
  struct Case {
    TShiftState Shift;
    long double Factor;
  };
  const Case Cases[] = {
      {0, 1.0L},
      {ssShift, 10.0L},
      {ssCtrl, 0.1f},
      {ssShift | ssCtrl, 0.01f},
      {ssAlt, 0.001f},
      {ssShift | ssAlt, 100.0L},
      {ssAlt | ssCtrl, 0.0001f},
      {ssShift | ssAlt | ssCtrl, 1.0L},
      {ssShift | ssLeft, 1.0L},
      {ssCtrl | ssDouble, 1.0L},
  };
  // A state must match as a whole: Shift alone gives 10, but Shift with the left button held falls
  // back to 1, as do all three modifiers together.
  for (const Case& C : Cases) EXPECT_EQ(ShiftStep(C.Shift), C.Factor) << C.Shift;
  // The factors are Singles, so 0.1 is the nearest float, not the nearest extended.
  EXPECT_NE(ShiftStep(ssCtrl), 0.1L);
}

TEST(KeyboardHelpers, KeyStep) {
  struct Case {
    TShiftState Shift;
    uint16_t Key;
    bool AllowWS;
    float Step;
  };
  const Case Cases[] = {
      {0, VK_PRIOR, false, 10.0f},
      {0, VK_NEXT, false, -10.0f},
      {ssCtrl, VK_NEXT, false, -1.0f},
      {ssShift, VK_UP, false, 10.0f},
      {0, VK_DOWN, false, -1.0f},
      {0, 'w', false, 0.0f},
      {0, 'w', true, -1.0f},
      {ssShift, 'S', true, 10.0f},
      {0, 0x153, true, 1.0f},
      {0, VK_LEFT, true, 0.0f},
      {ssAlt | ssCtrl, VK_UP, false, 0.0001f},
  };
  // The step is the key's base times the modifier factor: Ctrl with VK_NEXT is -10 * 0.1 = -1. W
  // steps down and S up, the reverse of what the arrow keys might suggest, and both count only
  // when AllowWS is set. 0x153 has the low byte of 'S' and steps like it.
  for (const Case& C : Cases) EXPECT_EQ(KeyStep(C.Shift, C.Key, C.AllowWS), C.Step) << C.Key;
}

TEST(KeyboardHelpers, CalcEditWheelFactorTable) {
  // These factors are a separate table from ShiftStep: Shift+Alt is 1000 here but 100 there, and
  // Shift+Ctrl is 100 against 0.01. The two can't be swapped.
  EXPECT_EQ(CalcEditWheelFactor(ssShift | ssAlt), 1000.0f);
  EXPECT_EQ(CalcEditWheelFactor(ssShift | ssCtrl), 100.0f);
  EXPECT_EQ(CalcEditWheelFactor(ssAlt), 0.01f);
  EXPECT_EQ(CalcEditWheelFactor(ssAlt | ssCtrl), 0.001f);
  EXPECT_EQ(CalcEditWheelFactor(ssShift | ssMiddle), 1.0f);
}

TEST(KeyboardHelpers, WheelThrottleDropsEarlyNotchesWithoutRestartingTheDelay) {
  TWheelThrottle T;
  EXPECT_TRUE(T.Accept(5));  // the first notch always passes, even near the clock's start
  EXPECT_FALSE(T.Accept(35));
  EXPECT_FALSE(T.Accept(54));
  EXPECT_TRUE(T.Accept(55));  // 50 ms after the accepted notch, not after the dropped ones
  EXPECT_EQ(T.LastTick(), 55u);
  // The counter wraps after 49.7 days; elapsed times still count right across the wrap.
  T.Touch(0xFFFFFFF0u);
  // From 0xFFFFFFF0 to 0x10 is 32 ms in unsigned arithmetic, too early; 0x22 makes it exactly 50.
  EXPECT_FALSE(T.Accept(0x10));
  EXPECT_TRUE(T.Accept(0x22));
  // The stricter form drops a notch exactly MinDelay after the last one.
  TWheelThrottle S;
  EXPECT_TRUE(S.AcceptAfter(100));
  EXPECT_FALSE(S.AcceptAfter(150));
  EXPECT_TRUE(S.AcceptAfter(151));
}

TEST(KeyboardHelpers, InjectedClock) {
  const uint32_t Now = 1234;
  const TSteppedTime Time(&Now);
  UseWheelTime(&Time);
  EXPECT_EQ(WheelClockNow(), 1234u);
  // The call returns the clock it replaces. Passing null brings the system clock back, which must
  // happen before Time, a local, goes out of scope.
  EXPECT_EQ(UseWheelTime(nullptr), &Time);
  // The two clocks are read at different moments, hence the tolerance.
  EXPECT_NEAR(WheelClockNow(), GetTickCount32(), 1000);
}

TEST(KeyboardHelpers, WheelAnswersAsF23AndF24Once) {
  // Start from a known state, as a pending notch or held key outlives the call that reported it.
  KeyboardReset();
  EXPECT_FALSE(IsKeyDown(VK_MOUSEWHEELUP));
  KeyboardNotifyWheelMoved(120);
  // Asking for the other direction must not use up the pending notch.
  EXPECT_FALSE(IsKeyDown(VK_MOUSEWHEELDOWN));
  EXPECT_TRUE(IsKeyDown(VK_MOUSEWHEELUP));
  EXPECT_FALSE(IsKeyDown(VK_MOUSEWHEELUP));  // consumed by the query
  KeyboardNotifyWheelMoved(-240);
  EXPECT_TRUE(IsKeyDown(VK_F24));
  KeyboardNotifyKey(VirtualKeyFromQtKey(Qt::Key_W), true);
  EXPECT_TRUE(IsKeyDown('W'));
  KeyboardNotifyKey('W', false);
  EXPECT_FALSE(IsKeyDown('W'));
  EXPECT_FALSE(IsKeyDown(0xFFFF));
  EXPECT_FALSE(IsKeyDown(VK_SHIFT));  // no GUI application in this test program
}

TEST(KeyboardHelpers, VirtualKeysOfQtKeys) {
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_PageUp), VK_PRIOR);
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Down), VK_DOWN);
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_F24), VK_F24);
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_7), '7');
  // The keypad modifier matters: it turns minus into VK_SUBTRACT.
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Minus, Qt::KeypadModifier), VK_SUBTRACT);
  EXPECT_EQ(ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton),
            ssShift | ssCtrl | ssLeft);
}

TEST(KeyboardHelpers, LatinKeyForCyrillic) {
  const std::pair<char32_t, char32_t> Cases[] = {
      {U'й', U'q'}, {U'Ж', U';'}, {U'ё', U'~'}, {U'Ё', U'`'}, {U'.', U'/'}, {U',', U'?'},
      {U'q', U'q'}, {U'№', U'#'}, {U'э', U'"'}, {U'Ъ', U']'}, {U'/', U'|'}, {U'Z', U'Z'},
  };
  // Punctuation is mapped as well, so apply the function once per key: '.' becomes '/', and a
  // second pass would make that '|'. Latin letters stay as they are.
  for (const auto& [In, Out] : Cases) EXPECT_EQ(LatinKeyForCyrillic(In), Out) << uint32_t(In);
  for (char32_t D = U'0'; D <= U'9'; ++D) EXPECT_EQ(LatinKeyForCyrillic(D), D);
  // Windows-1251 bytes: 0xE9 is й, 0xA8 Ё, 0xB9 №; other high bytes pass through.
  EXPECT_EQ(LatinKeyForCyrillic(static_cast<char>(0xE9)), 'q');
  EXPECT_EQ(LatinKeyForCyrillic(static_cast<char>(0xA8)), '`');
  EXPECT_EQ(LatinKeyForCyrillic(static_cast<char>(0xB9)), '#');
  EXPECT_EQ(LatinKeyForCyrillic(static_cast<char>(0x99)), static_cast<char>(0x99));
}

TEST(CalcEditLogic, Evaluate) {
  struct Case {
    const char* Text;
    bool Ok;
    long double Value;
  };
  const Case Cases[] = {
      {"12.5", true, 12.5L},    {" -3 ", true, -3.0L},  {"2*3.5", true, 7.0L},
      {"(1+2)/4", true, 0.75L}, {"1-2-3", true, -4.0L}, {"8/2/2", true, 2.0L},
      {"2+3*4", true, 14.0L},   {"--2", true, 2.0L},    {"1e3", true, 1000.0L},
      {".5", true, 0.5L},       {"", false, 0},         {"abc", false, 0},
      {"1,5", false, 0},        {"1/0", false, 0},      {"(1+2", false, 0},
      {"1e", false, 0},         {"1e99999", false, 0},  {"2 3", false, 0},
      {".", false, 0},
  };
  for (const Case& C : Cases) {
    // A value no case yields, to show that a failed evaluation leaves the output untouched.
    long double V = -99;
    EXPECT_EQ(TryEvaluateCalcText(C.Text, V), C.Ok) << C.Text;
    EXPECT_EQ(V, C.Ok ? C.Value : -99) << C.Text;
  }
  long double V;
  // Both texts are well formed, like the shorter "(1+2)/4" and "--2", yet must be refused: nesting
  // and runs of signs have a limit, without which a recursive parser could exhaust the stack.
  EXPECT_FALSE(TryEvaluateCalcText(std::string(1000, '(') + "1" + std::string(1000, ')'), V));
  EXPECT_FALSE(TryEvaluateCalcText(std::string(100000, '-') + "1", V));
}

TEST(CalcEditLogic, LimitAndRead) {
  struct Case {
    const char* Text;
    long double Min, Max, Value;
  };
  const Case Cases[] = {
      {"5", 0, 10, 5},  {"50", 0, 10, 10}, {"-5", 0, 10, 0}, {"junk", 2, 10, 2}, {"50", 3, 3, 50},
      {"-50", 5, 0, 5}, {"50", 0, -5, -5}, {"50", 2, 1, 50}, {"-50", 2, 1, -50}, {"junk", 7, 7, 7},
  };
  // Unreadable text gives Min. Equal bounds switch limiting off, so "50" with 3 and 3 stays 50.
  // With Min above Max, the bound that isn't 0 still holds if the other is 0: (5, 0) lifts -50 to
  // 5, and (0, -5) lowers 50 to -5. With (2, 1) neither applies.
  for (const Case& C : Cases)
    EXPECT_EQ(CalcEditReadValue(C.Text, C.Min, C.Max), C.Value) << C.Text << " " << C.Min;
}
