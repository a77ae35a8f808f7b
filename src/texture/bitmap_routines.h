#pragma once

// Raster routines of the texture image commands: the box-filter resampler, mirroring and
// transposing, the chess-board fill, channel exchange and the reduction to the Quake 1
// palette. They work in place on 32-bit pixels (0xAARRGGBB), row by row through scan lines, and
// keep the picture's alpha channel: a picture with alpha stays ARGB32, one without becomes
// RGB32.

#include <QImage>
#include <array>
#include <cstdint>
#include <string>

#include "common/bitmap_helpers.h"

// Converts any picture to the two formats the routines work on: ARGB32 (not premultiplied)
// when it has an alpha channel, else RGB32. A null picture stays null.
void To32BitKeepAlpha(QImage& Bitmap);

// The integer part of X plus 1 when the fraction is 0.5 or more; meant for X >= 0.
int32_t RoundHalfUp(double X);

// Box filter whose spans include both ends: each destination pixel is the mean of the source
// pixels in RoundHalfUp(start)..RoundHalfUp(end) on each axis, the steps being source size /
// new size as 32-bit floats. A span that holds no pixel (the last row or column when a size
// grows two times or more) takes the nearest pixel. False, with the picture unchanged, for a
// size below 1 or an empty picture.
bool ResampleBitmap(QImage& Bitmap, int32_t Width, int32_t Height);

// The flip modes, in the order of the "Invert rect" choice.
inline constexpr const char* FlipModeItems =
    "Horizontal\r\nVertical\r\nHorizontal and Vertical\r\nInvert\r\nInvert + Horizontal\r\n"
    "Invert + Vertical\r\nInvert + Horizontal and Vertical";

// Mode 0 mirrors left to right, 1 top to bottom, 2 both; 3 transposes, 4 to 6 transpose and
// then mirror as 0 to 2. The rectangle (right and bottom exclusive) is clipped to the picture
// and only decides whether there is anything to do: false when it is empty. A transposed
// picture that is not square is stretched back to its own size; a square one is not resampled.
bool FlipTransposeBitmap(QImage& Bitmap, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
                         int32_t Mode);

// Cells of CellWidth x CellHeight (0: one cell across that axis): colour 1 where the cell's
// column plus row is odd, colour 2 elsewhere; Centred makes the partial cells at opposite edges
// equally wide. False, with nothing drawn, for a null picture, both sizes 0 or a negative size.
bool DrawChessboard(QImage& Bitmap, int32_t CellWidth, int32_t CellHeight, TColorRef Color1,
                    TColorRef Color2, bool Centred);

// The eleven exchanges and copies of colour channels, in the order of the "Channels mix"
// choice (the blanks are part of the entries).
inline constexpr const char* MixChannelsItems =
    "Red  <--> Green\r\nRed  <--> Blue\r\nBlue <--> Green\r\nRed  --> Green --> Blue --> Red\r\n"
    "Blue --> Green --> Red  --> Blue\r\nRed   --> Green\r\nRed   --> Blue\r\nBlue  --> Red\r\n"
    "Blue  --> Green\r\nGreen --> Red\r\nGreen --> Blue";
// Kind 0..10 as the entries above; other kinds leave the pixels as they are.
void MixChannels(QImage& Bitmap, int32_t Kind);

// The 256 colours (red, green, blue) of the Quake 1 palette.
using TPalette256 = std::array<std::array<uint8_t, 3>, 256>;
const TPalette256& Quake1Palette();
// A picture of Width x Height palette indices, row by row, in the palette's colours; a null
// picture when it is too large to hold.
QImage Quake1PalettePicture(const uint8_t* Pixels, int32_t Width, int32_t Height);
// The first entry nearest to the colour by |dR| + |dG| + |dB|.
int32_t NearestQuake1Entry(uint8_t R, uint8_t G, uint8_t B);
// Every pixel becomes its nearest palette colour (alpha kept). False for a null picture.
bool ApplyQuake1Palette(QImage& Bitmap);
