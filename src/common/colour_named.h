#pragma once

// The pictures and rules of the colour picker's named colours page: the list of 127 named
// colours, the page's own HSL in whole degrees and percents (used to lighten, darken and build
// the harmony grid), the 4 x 4 harmony grid and the 216-colour cube.

#include <QImage>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/colour_shapes.h"

// "Name=BBGGRR": the digits are a colour reference, blue first.
extern const std::array<const char*, 127> kNamedColours;

// The text before the first "=" (the whole text when there is none).
std::string_view NamedColourName(std::string_view Item);
// The digits after the first "=" read as a hexadecimal colour reference; white when they do not
// read.
uint32_t NamedColourValue(std::string_view Item);

// "#" and red, green and blue as two upper-case hexadecimal digits each.
std::string ColourLabelText(uint32_t Color);

// Hue in whole degrees 0..359, saturation and lightness in whole percents 0..100.
struct TWholeHSL {
  int32_t H = 0, S = 0, L = 0;
  bool operator==(const TWholeHSL&) const = default;
};
TWholeHSL WholeRGBToHSL(uint32_t Color);
// The colour reference of the three bytes.
uint32_t WholeHSLToRGB(const TWholeHSL& HSL);

// Lightness 5 percent up (at most 100) or down (at least 0).
uint32_t LightenColor(uint32_t Color);
uint32_t DarkenColor(uint32_t Color);

// Harmony grid: 312 x 138, cells of 48 x 27 in 4 rows of 4, counted row by row from 0.
constexpr int32_t kHarmonyWidth = 312;
constexpr int32_t kHarmonyHeight = 138;
// The cells the twelve hue steps of 30 degrees go to, clockwise from the top-left corner.
constexpr std::array<int32_t, 12> kHarmonyBorder{0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4};
TBox HarmonyCellBox(int32_t Position);
// The sixteen colours of the grid for Color.
std::array<uint32_t, 16> HarmonyColours(uint32_t Color);
QImage BuildHarmonyGrid(uint32_t Color);
// The colour of the picture under (X, Y) when the point lies inside a cell, within its outline.
std::optional<uint32_t> HarmonyPick(const QImage& Grid, int32_t X, int32_t Y);

// Colour cube: 288 x 145, six blocks of 6 x 6 cells of 16 x 12, one block per green level.
constexpr int32_t kWebPaletteWidth = 288;
constexpr int32_t kWebPaletteHeight = 145;
QImage BuildWebPalette();
// The first cell (green levels, then blue columns, then red rows) whose drawn pixels hold the
// point; a shared border belongs to the first of its cells.
std::optional<uint32_t> WebPalettePick(int32_t X, int32_t Y);
