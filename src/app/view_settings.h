#pragma once

// The view and display settings commands of the main window: the rules they share that need no
// widget (the wheel stepping of the calculator edits, the hover-opened drop-down menus, the
// bounds of each value, the colour conversion between the settings and the displays).

#include <array>
#include <cstdint>
#include <optional>

#include "common/keyboard_helpers.h"
#include "engine/vector_types.h"

// A wheel notch over the "power" or "bend" edit: the signed step, or nothing when the notch comes
// less than 50 ms after the last accepted one (or has no direction). An accepted notch restarts
// the delay. The step is ShiftStep of the modifiers (Shift 10, Ctrl 0.1, ...).
std::optional<double> CalcEditWheelDelta(TWheelThrottle& Throttle, uint32_t Now, int32_t WheelDelta,
                                         TShiftState Shift);

// The drop-down buttons open their menu this long after the mouse came over them.
constexpr uint32_t HoverMenuDelay = 250;
enum class THoverEvent : uint8_t { Move, Press, Release, Leave };
// Whether an event on a drop-down button drops its pending menu: a left press, a release and
// leaving it do; a press of another button and a move do not.
bool HoverEventForgetsMenu(THoverEvent Event, bool LeftButton);

// The perspective focal length must be a positive finite number: zero or less leaves the
// projection without extent (nothing is drawn and picking gives NaN).
bool FocalLengthValid(float Value);

// A Windows colour of the settings (red in the low byte) from the display's RGBA: each channel
// rounded to 0..255, alpha dropped. ColorFromWindows is the other direction.
int32_t ColorToWindows(const TVector& Color);
