#pragma once

// Pixel rules shared by the colour picker's pages: which pixels a rectangle or an ellipse region
// holds, which pixels an outlined ellipse, rectangle or closed polyline covers, XOR marks, the
// sunken and group frames, and fast writes of whole colours into 24- and 32-bit pictures.
//
// Boxes are (Left, Top)-(Right, Bottom) in the classic window-system sense: a rectangle covers
// columns Left..Right-1 and rows Top..Bottom-1. An ellipse region of a box covers one column and
// one row less than the drawn ellipse of the same box (the region stops short at the right and
// bottom), so a point test and a drawing with the same box differ at the edge, as they always
// have on that system.

#include <QImage>
#include <QPoint>
#include <cstdint>
#include <vector>

#include "common/colour_model.h"

// Fixed system colours the pictures are drawn in.
constexpr QRgb kButtonFaceColour = 0xFFF0F0F0;
constexpr QRgb kAppWorkSpaceColour = 0xFFABABAB;
constexpr QRgb kFrameGreyColour = 0xFF808080;

struct TBox {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Point in the region of a rectangle: Left <= X < Right and Top <= Y < Bottom.
bool RectRegionContains(const TBox& Box, int32_t X, int32_t Y);
// Point in the region of the ellipse inscribed in Box: the pixel's centre lies within the
// ellipse through the box less its last column and row.
bool EllipseRegionContains(const TBox& Box, int32_t X, int32_t Y);

// The outline pixels of an ellipse drawn in Box with a one-pixel pen, each pixel once.
std::vector<QPoint> EllipseOutline(const TBox& Box);
// The pixels of the closed outline through Points with a one-pixel pen, each pixel once.
std::vector<QPoint> ClosedPolylinePixels(const std::vector<QPoint>& Points);
// Inverts the colour of each pixel inside the picture (a white pen in XOR mode).
void XorPixels(QImage& Picture, const std::vector<QPoint>& Pixels);

// A colour reference (red in the low byte) as a picture colour.
QRgb ColorToRgb(uint32_t Color);
QRgb BytesToRgb(const TRGBBytes& C);

// One pixel, ignored outside the picture.
void PutPixel(QImage& Picture, int32_t X, int32_t Y, QRgb C);
// Outline of a rectangle drawn in Box with a one-pixel pen.
void DrawRectOutline(QImage& Picture, const TBox& Box, QRgb Pen);
// A rectangle drawn with a pen and a solid brush: the fill inside, the pen on the outline.
void DrawFilledRect(QImage& Picture, const TBox& Box, QRgb Pen, QRgb Brush);
// The four-step sunken frame around (A, B)-(C, D): white, grey, white and black outlines.
void DrawSunkenFrame(QImage& Picture, int32_t A, int32_t B, int32_t C, int32_t D);
// The lines of a group frame over Box (its title is drawn by the widget).
void DrawGroupFrameLines(QImage& Picture, const TBox& Box);

// Row writers for the pixel loops of 24- and 32-bit pictures.
inline void PutRGB(uchar* Row, QImage::Format Format, int32_t X, const TRGBBytes& C) {
  if (Format == QImage::Format_RGB888) {
    uchar* P = Row + 3 * X;
    P[0] = C[0];
    P[1] = C[1];
    P[2] = C[2];
  } else {
    reinterpret_cast<QRgb*>(Row)[X] = BytesToRgb(C);
  }
}
