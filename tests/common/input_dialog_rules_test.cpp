/*
 * Checks dialog rules as plain function calls, with no window or event loop. Wheel notches scale
 * by modifier keys and stay within bounds; text, start indices, sizes and list drops are checked
 * for edge input. ListDropTarget yields either an index or -1 for no move, and MoveListItem does
 * the moving.
 */
#include "common/input_dialog_rules.h"

#include <gtest/gtest.h>

#include <QStringList>

TEST(InputDialogRules, WheelFactorsAndSteps) {
  struct Case {
    TShiftState Shift;
    int32_t Delta, Step;
    long double Value, Min, Max, Result;
  };
  const Case Cases[] = {
      {0, 120, 1, 5, 0, 100, 6},
      {0, -120, 1, 5, 0, 100, 4},
      {0, 0, 1, 5, 0, 100, 5},
      {ssShift, 120, 1, 5, 0, 100, 15},
      {ssAlt, 120, 1, 5, 0, 1000, 105},
      {ssShift | ssAlt, 120, 1, 5, 0, 100, 5 + static_cast<long double>(0.00001f)},
      {ssShift | ssAlt | ssCtrl, 120, 1, 5, 0, 100, 5 + static_cast<long double>(0.0001f)},
      {ssCtrl | ssLeft, 120, 1, 5, 0, 100, 6},  // a mouse button held: factor 1
      {ssCtrl, 120, 3, 0, -10, 10, static_cast<long double>(0.1f * 3)},
      {0, 120, 1, 99.5L, 0, 100, 100},
      {0, -120, 1, 0.5L, 0, 100, 0},
      {0, 120, 1, 7, 0, 0, 0},  // equal bounds still hold the wheel
  };
  // The expected 0.1f * 3 is rounded to float before widening; a product taken in long double
  // would differ and fail EXPECT_EQ.
  for (const Case& C : Cases)
    EXPECT_EQ(WheelSteppedValue(C.Value, C.Delta, C.Shift, C.Step, C.Min, C.Max), C.Result)
        << C.Shift << " " << C.Value;
  EXPECT_EQ(WheelStepFactor(ssShift | ssCtrl), 0.01f);
  EXPECT_EQ(WheelStepFactor(ssAlt | ssCtrl), 0.001f);
}

TEST(InputDialogRules, LinesIndicesAndSizes) {
  EXPECT_TRUE(SplitDialogLines("").isEmpty());
  EXPECT_EQ(SplitDialogLines("a\r\nb\rc\nd"), QStringList({"a", "b", "c", "d"}));
  EXPECT_EQ(SplitDialogLines("a\r\n"), QStringList({"a"}));
  // A single final break closes the last line; the second one adds an empty line.
  EXPECT_EQ(SplitDialogLines("a\n\n"), QStringList({"a", ""}));
  EXPECT_EQ(DropDownStartIndex(7, 3), 2);
  EXPECT_EQ(DropDownStartIndex(-5, 3), 0);
  EXPECT_EQ(DropDownStartIndex(0, 0), -1);
  // Out of range selects nothing here, while the drop-down clamps 7 to 2.
  EXPECT_EQ(ListStartIndex(3, 3), -1);
  EXPECT_EQ(ListStartIndex(2, 3), 2);
  // Both heights fit 14 per row plus 1: 14 * 10 + 1 = 141.
  EXPECT_EQ(ListBoxHeight(10), 141);
  EXPECT_EQ(ListBoxHeight(7), 99);
  EXPECT_EQ(MulDiv(164, 7, 4), 287);
  EXPECT_EQ(MulDiv(14, 13, 8), 23);  // 22.75
  // -2.5 becomes -3: halves round away from zero.
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
}

TEST(InputDialogRules, ListDrop) {
  struct Case {
    int32_t Count, Selected, Target, Result;
  };
  const Case Cases[] = {
      {5, 0, -1, 4},  // below the items: to the end
      {5, 0, 9, 4},  {5, 2, 2, -1}, {5, 4, 0, 0}, {0, 0, 0, -1}, {5, -1, 2, -1}, {5, 4, -1, -1},
  };
  // {5, 4, -1} gives -1 because the end, index 4, is where the item already is.
  for (const Case& C : Cases)
    EXPECT_EQ(ListDropTarget(C.Count, C.Selected, C.Target), C.Result) << C.Selected;
  QStringList L{"a", "b", "c", "d", "e"};
  MoveListItem(L, 0, 4);
  EXPECT_EQ(L, QStringList({"b", "c", "d", "e", "a"}));
}
