#pragma once

// The RGBA colour edit frame without pixels: the maps between values and bar pixels, which bar a
// press hits, the edits' number rules and the four-float exchange with the frame's owners.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/vector_types.h"

// Red, green and blue 0..255, alpha 0..1000 (thousandths of opacity).
struct TColorEditorRGBA {
  int32_t Red = 200;
  int32_t Green = 120;
  int32_t Blue = 60;
  int32_t Alpha = 450;
};

// Bar geometry: bar i spans x 40..167 at y 8 + 22 i; its marker's tip stands at x 40 + pixel.
constexpr int32_t ColorBarLeft = 40;
constexpr int32_t ColorBarPixels = 126;

// Value to pixel offset along a bar and back. The two directions use slightly different factors,
// so that 255 and 1000 both sit on pixel 126 and pixel 126 reads back as 255 and 1000.
int32_t ColourToPixel(int32_t V);
int32_t AlphaToPixel(int32_t A);
int32_t PixelToColour(int32_t P);
int32_t PixelToAlpha(int32_t P);

// The bar that a left press at (X, Y) grabs: 1 red, 2 green, 3 blue, 4 alpha, 0 none.
uint8_t ColorEditorBarAt(int32_t X, int32_t Y);

// A component's edit text as a decimal integer; -1 when it is not one.
int32_t ReadColorEditText(std::string_view Text);

// The edit's text after one wheel notch of Step: (its value, -1 when unreadable) + Step,
// clamped to 0..Max.
std::string WheelColorEditText(std::string_view Text, int32_t Step, int32_t Max);

// Four floats, normally 0..1, to the frame's integers. Each component is clamped to 0..1 first
// (NaN to 0), so a colour out of range can never leave the bars' ranges.
TColorEditorRGBA ColorFromVector(const TVector& C);
TVector ColorToVector(const TColorEditorRGBA& C);

// The colour over black (Dark) and over white (Light) at its opacity, as 0..255 triples.
struct TCheckerColours {
  int32_t Dark[3];
  int32_t Light[3];
};
TCheckerColours CheckerColours(const TColorEditorRGBA& C);
