/*
 * Turns wheel events, item texts and list indexes into the values, selections and sizes that
 * dialogs use. The functions keep no state apart from one wheel throttle shared by the whole
 * process. Unusable indexes give -1 or are clamped.
 */
#include "common/input_dialog_rules.h"

#include <QRegularExpression>
#include <array>

#include "common/core_routines.h"

namespace {

constexpr std::array<std::pair<TShiftState, float>, 7> WheelTable{{
    {ssShift, 10.0f},
    {ssAlt, 100.0f},
    {ssCtrl, 0.1f},
    {ssShift | ssCtrl, 0.01f},
    {ssAlt | ssCtrl, 0.001f},
    {ssShift | ssAlt | ssCtrl, 0.0001f},
    {ssShift | ssAlt, 0.00001f},
}};

}  // namespace

float WheelStepFactor(TShiftState Shift) {
  // The whole state must match, so Shift with a mouse button held gives 1.
  for (const auto& [State, Factor] : WheelTable)
    if (Shift == State) return Factor;
  return 1.0f;
}

long double WheelSteppedValue(long double Value, int32_t Delta, TShiftState Shift, int32_t Step,
                              long double Min, long double Max) {
  // Only the sign of Delta counts: with Shift held and Step 2, a Delta of 120 or 240 adds 20.
  const float S = WheelStepFactor(Shift) * static_cast<float>(Step);
  const long double New =
      Value + (Delta > 0 ? 1 : (Delta < 0 ? -1 : 0)) * static_cast<long double>(S);
  if (New < Min) return Min;
  if (New > Max) return Max;
  return New;
}

TWheelThrottle& InputDialogWheelThrottle() {
  static TWheelThrottle Throttle;
  return Throttle;
}

QStringList SplitDialogLines(const QString& Text) {
  if (Text.isEmpty()) return {};
  // CR LF stands first in the pattern so that it counts as one break, not two.
  static const QRegularExpression Breaks("\r\n|\r|\n");
  QStringList Lines = Text.split(Breaks);
  // A text ending in a line break has no empty item after it.
  if (Lines.size() > 1 && Lines.back().isEmpty()) Lines.removeLast();
  return Lines;
}

int32_t DropDownStartIndex(int32_t Index, int32_t Count) {
  if (Count <= 0) return -1;
  return ClampInt(Index, 0, Count - 1);
}

int32_t ListStartIndex(int32_t Index, int32_t Count) {
  return ValueInRange(Index, 0, Count - 1) ? Index : -1;
}

int32_t ListBoxHeight(int32_t Rows) {
  return RoundToInt(Rows * 97.0L / 7.0L) + 2;
}

int32_t MulDiv(int32_t Number, int32_t Numerator, int32_t Denominator) {
  if (Denominator == 0) return -1;
  // The product is formed in long double, beyond the 32-bit range; 7 x 6 / 4 = 10.5 gives 11.
  const long double R = static_cast<long double>(Number) * Numerator / Denominator;
  return static_cast<int32_t>(R < 0 ? R - 0.5L : R + 0.5L);
}

int32_t ListDropTarget(int32_t Count, int32_t Selected, int32_t Target) {
  if (Count <= 0 || !ValueInRange(Selected, 0, Count - 1)) return -1;
  // With 5 items a Target of -1 becomes 4, so item 4 dropped there does not move.
  if (!ValueInRange(Target, 0, Count - 1)) Target = Count - 1;
  return Target == Selected ? -1 : Target;
}
