/*
 * Holds the small rules behind the view settings: wheel steps, hover menus, focal length and
 * colour conversion.
 */
#include "app/view_settings.h"

#include <algorithm>
#include <cmath>

std::optional<double> CalcEditWheelDelta(TWheelThrottle& Throttle, uint32_t Now, int32_t WheelDelta,
                                         TShiftState Shift) {
  if (WheelDelta == 0) return std::nullopt;
  // Asked only for a notch with a direction, so a zero delta does not restart the delay.
  if (!Throttle.Accept(Now, 50)) return std::nullopt;
  const double Step = static_cast<double>(ShiftStep(Shift));
  return WheelDelta > 0 ? Step : -Step;
}

bool HoverEventForgetsMenu(THoverEvent Event, bool LeftButton) {
  switch (Event) {
    case THoverEvent::Move:
      return false;
    case THoverEvent::Press:
      return LeftButton;
    case THoverEvent::Release:
    case THoverEvent::Leave:
      return true;
  }
  return true;
}

bool FocalLengthValid(float Value) {
  return std::isfinite(Value) && Value > 0;
}

namespace {

int32_t Channel(float V) {
  // NaN counts as 0; the rest is clamped before rounding.
  if (!(V > 0)) return 0;
  return static_cast<int32_t>(std::lround(std::min(V, 1.0f) * 255.0f));
}

}  // namespace

int32_t ColorToWindows(const TVector& Color) {
  // For example (1, 0.5, 0) gives 255 | 128 << 8, which is 33023, as 127.5 rounds up to 128.
  return Channel(Color[0]) | (Channel(Color[1]) << 8) | (Channel(Color[2]) << 16);
}
