#pragma once

// The rules of the numeric edit frames that need no widget: number texts, step tables per
// modifier keys, rounding to a step, bounds, the clipboard vector text and the pending step of
// the transform entry panel. The frames in common/ui/ only translate events into these calls.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/keyboard_helpers.h"
#include "engine/vector_types.h"

// --- Number texts ----------------------------------------------------------------------------

// The decimal number that a Single stands for: the shortest text that reads back to V, taken
// as an extended value (0.1f gives 0.1, not 0.100000001490116). Steps and values that come from
// Single tables go through this so that stepping writes clean texts.
long double DecimalOfSingle(float V);

// Reads a whole text as one number in extended precision: blanks around it, an optional sign,
// digits with an optional "." and an optional exponent; "." alone is 0. Anything else fails.
bool TryReadFloatText(std::string_view Text, long double& Value);

// The general float text of the float edit: the shown number form ("0.4" for 0.4f), "."
// always, and a scientific exponent without leading zeros (1E-5).
std::string FloatEditGeneralText(long double Value);

// Formats Value by a format text with exactly one float placeholder
// "%[0:][-][width][.precision]f|e|g|n" and any literal text ("%%" is a percent sign). "." is
// the decimal point whatever the user's locale. Throws EConvertError for any other format.
std::string FormatFloatArg(std::string_view Format, long double Value);

// Fixed form with Decimals digits after the point (halves away from zero on the exact value),
// "," between thousands when Thousands is set.
std::string FormatFixed(long double Value, int32_t Decimals, bool Thousands = false);

// Value rounded to the nearest multiple of Step, an exact half going to the even multiple. Works
// in floating point, so values beyond the 32-bit integer range keep their size. A zero Step or a
// value that is not finite comes back unchanged.
long double RoundToStep(long double Value, long double Step);

// --- Float edit frame --------------------------------------------------------------------------

// The step table of one float edit, by modifier keys.
struct TFloatEditSteps {
  float StepNone = 1.0f;
  float StepShift = 10.0f;
  float StepCtrl = 0.1f;
  float StepShiftCtrl = 0.01f;
  float PageFactor = 10.0f;
  float StepShiftAlt = 100.0f;

  // StepNone = S, StepShift = 10 S, StepCtrl = 0.1 S, StepShiftCtrl = 0.01 S, PageFactor = 10 S,
  // StepShiftAlt = 100 S.
  void SetStepBase(float S);
  // The step of a modifier set compared as a whole: Shift, Ctrl, Shift+Ctrl and Shift+Alt have
  // their own; anything else (nothing, Alt alone, a mouse button held) gives StepNone.
  float StepFor(TShiftState Shift) const;
  // The signed amount of a key: Up and Down StepFor x StepNone, the page keys that times
  // PageFactor. False for any other key.
  bool KeyDelta(TShiftState Shift, uint16_t Key, long double& Delta) const;
  // The amount of one wheel notch: StepFor x StepNone, negative unless WheelDelta > 0.
  long double WheelDelta(TShiftState Shift, int32_t WheelDelta) const;
};

// The bounds of a float edit. They apply only once a bound was set.
struct TFloatEditLimits {
  float MinValue = -3.4e38f;
  float MaxValue = 3.4e38f;
  bool LimitsOn = false;

  // Raised to MinValue, then lowered to MaxValue (MaxValue wins when they cross; NaN gives
  // MinValue); unchanged while LimitsOn is false.
  long double Clamp(long double Value) const;
  // MinValue = V, MaxValue raised to V when below it; LimitsOn.
  void SetMin(float V);
  // MaxValue = V, MinValue lowered to V when above it; LimitsOn.
  void SetMax(float V);
};

// Whether a typed character may enter the float edit holding Text: control characters, "+",
// "-", digits, and "." while Text holds none yet.
bool FloatEditAcceptsChar(char32_t C, std::string_view Text);

// The text after stepping Text by Delta (clamped by Limits); false, with NewText "0", when Text
// is not a number.
bool StepFloatEditText(std::string_view Text, long double Delta, const TFloatEditLimits& Limits,
                       std::string& NewText);

// --- Vector edit frame -------------------------------------------------------------------------

// A clipboard text as a vector: 7 to 70 characters read by TryTextToVector. False otherwise,
// with V unchanged.
bool ReadClipboardVector(std::string_view Text, TAffineVector& V);

enum class TVectorExchange { XY, XZ, YZ, Cycle };

// X <-> Y gives (Y, X, Z), X <-> Z (Z, Y, X), Y <-> Z (X, Z, Y); the cycle X -> Y -> Z -> X moves
// the old X to Y, Y to Z and Z to X: (Z, X, Y).
TAffineVector ExchangeVector(const TAffineVector& V, TVectorExchange How);

// --- Transform entry panel ---------------------------------------------------------------------

// The step that the panel's owner applies: only the component of Axis (all three for 3); Axis -1
// means nothing to apply.
struct TPendingMove {
  TAffineVector Move{0, 0, 0};
  int32_t Axis = 0;
};

// Box 0..2 for the X, Y, Z step boxes, 3 for the All box, anything else for another control.
// Box 0..2 sets that component and the axis, 3 all three components and axis 3, another
// control only axis -1; the components not named keep their values.
void SetPendingStep(TPendingMove& Pending, int32_t Box, float D);

// The step of a key in a step box: the arrows and S/W keys F x StepFactor, the page keys ten
// times that, with F = ShiftStep of the modifiers. False for any other key.
bool PanelKeyStep(TShiftState Shift, uint16_t Key, float StepFactor, float& D);

// The repeat item's caption for an entered value: "Repeat  X: %.6f" and so on; Axis 3 is "All".
std::string PanelRepeatCaption(int32_t Axis, float Value);
