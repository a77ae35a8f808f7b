/*
 * Converts colour components between numbers, bar pixels, edit texts and floats, and finds the bar
 * under the mouse. The functions keep no state, so the caller holds the current colour.
 */
#include "common/color_editor_logic.h"

#include <charconv>

#include "common/core_routines.h"

int32_t ColourToPixel(int32_t V) {
  // A bar has fewer pixels than a colour has values, so a round trip can shift the value: 200 goes
  // to pixel 98, which reads back as 198.
  return RoundToInt(V * 0.4921875L);
}

int32_t AlphaToPixel(int32_t A) {
  return RoundToInt(A * 0.1258741258741259L);
}

int32_t PixelToColour(int32_t P) {
  return RoundToInt(ClampInt(P, 0, ColorBarPixels) / 0.49411764705882355L);
}

int32_t PixelToAlpha(int32_t P) {
  return RoundToInt(ClampInt(P, 0, ColorBarPixels) / 0.126L);
}

uint8_t ColorEditorBarAt(int32_t X, int32_t Y) {
  if (X < 36 || X > 170) return 0;
  // The bounds are exclusive, so the first bar takes rows 9..23 and rows 24..30 belong to none.
  if (Y > 8 && Y < 24) return 1;
  if (Y > 30 && Y < 46) return 2;
  if (Y > 52 && Y < 68) return 3;
  if (Y > 74 && Y < 90) return 4;
  return 0;
}

int32_t ReadColorEditText(std::string_view Text) {
  // A decimal integer: an optional sign and digits, nothing else.
  if (!Text.empty() && Text[0] == '+') Text.remove_prefix(1);
  int32_t Value = 0;
  const auto Read = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Text.empty() || Read.ec != std::errc() || Read.ptr != Text.data() + Text.size()) return -1;
  return Value;
}

std::string WheelColorEditText(std::string_view Text, int32_t Step, int32_t Max) {
  // The sum is 64-bit so that a huge typed number cannot overflow. Unreadable text with a Step of
  // 5 gives 4.
  const int64_t Value = static_cast<int64_t>(ReadColorEditText(Text)) + Step;
  return std::to_string(Value < 0 ? 0 : (Value > Max ? Max : Value));
}

TColorEditorRGBA ColorFromVector(const TVector& C) {
  const auto Unit = [](float V) { return ClampFloat(V, 0, 1); };
  return {RoundToInt(Unit(C[0]) * 255), RoundToInt(Unit(C[1]) * 255), RoundToInt(Unit(C[2]) * 255),
          RoundToInt(Unit(C[3]) * 1000)};
}

TVector ColorToVector(const TColorEditorRGBA& C) {
  return {C.Red / 255.0f, C.Green / 255.0f, C.Blue / 255.0f, C.Alpha / 1000.0f};
}

TCheckerColours CheckerColours(const TColorEditorRGBA& C) {
  const long double O = C.Alpha / 1000.0L;
  const int32_t Rgb[3] = {C.Red, C.Green, C.Blue};
  TCheckerColours Out{};
  for (int I = 0; I < 3; ++I) {
    Out.Dark[I] = RoundToInt(Rgb[I] * O);
    // Red 200 at alpha 450 gives 90 over black and 230 over white.
    Out.Light[I] = RoundToInt(Rgb[I] * O + (1 - O) * 255);
  }
  return Out;
}
