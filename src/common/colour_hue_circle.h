#pragma once

// The hue circle page of the colour picker without widgets: a ring of hues around a square in
// which saturation grows to the right and lightness downwards, the "New" and "Current" swatches,
// and what a press, a drag or a number field does to the page's colour. The page works in the
// HSL bytes of its colour.
//
// The circle picture is kept twice: the ring and square as drawn, and the shown copy with the
// two XOR marks over it, so the marks are never left behind or drawn twice.

#include <QImage>
#include <cstdint>

#include "common/colour_model.h"
#include "common/colour_shapes.h"

constexpr int32_t kHueCircleWidth = 350;
constexpr int32_t kHueCircleHeight = 216;
constexpr int32_t kHueSwatchesWidth = 93;
constexpr int32_t kHueSwatchesHeight = 147;

// The "New" and "Current" swatches and their caption boxes in the swatch picture.
constexpr TBox kNewSwatchBox{21, 20, 69, 70};
constexpr TBox kCurrentSwatchBox{21, 95, 69, 145};
constexpr TBox kNewCaptionBox{0, 5, kHueSwatchesWidth, 25};
constexpr TBox kCurrentCaptionBox{0, 80, kHueSwatchesWidth, 100};

// The angle of P around C, clockwise on the screen from straight up, in 0 <= a < 360 degrees;
// a point within 1e-8 of C counts as straight right (90).
double ClockwiseAngleFromUp(double Px, double Py, double Cx, double Cy);

class THueCirclePicture {
 public:
  // Makes the page's colour (black) and draws the ring, the square, the swatches and the marks.
  explicit THueCirclePicture(QRgb ButtonFace = kButtonFaceColour);

  const TCouleur& Colour() const { return FColour; }
  // The ring and square with the marks.
  const QImage& Circle() const { return FCircle; }
  // The swatch picture; the widget writes the two captions into it once.
  QImage& Swatches() { return FSwatches; }
  int32_t RingLeft() const { return FRingLeft; }
  int32_t SquareLeft() const { return FSquareLeft; }
  // 0 nothing, 1 ring, 2 square: what the last press started on.
  uint8_t DragMode() const { return FDragMode; }
  uint32_t CurrentColor() const { return FCurrentColor; }

  // The colour of the window's last OK, shown in the "Current" swatch.
  void SetCurrentColor(uint32_t Color);
  // The window hands the page a colour.
  void SetColour(const TCouleur& Colour);

  // Mouse on the circle picture; each returns true when the page's colour changed.
  bool MouseDown(int32_t X, int32_t Y, bool Left);
  bool MouseMove(int32_t X, int32_t Y, bool LeftHeld);
  bool MouseUp(int32_t X, int32_t Y, bool Left);
  // A press on the swatch picture: the "Current" swatch makes its colour the page's again.
  bool SwatchMouseDown(int32_t X, int32_t Y);

  // The number fields (values already within 0..255).
  void SetFromRGB(uint8_t R, uint8_t G, uint8_t B);
  void SetFromHSLBytes(uint8_t H, uint8_t S, uint8_t L);

  // Where the two marks are centred for the page's colour.
  QPoint SquareMark() const;
  QPoint RingMark() const;
  // The hue byte a ring pick at (X, Y) selects.
  uint8_t RingHueByte(int32_t X, int32_t Y) const;

 private:
  void DrawRing();
  void DrawSquare();
  void DrawSwatches();
  void ShowMarks();
  bool Apply(int32_t X, int32_t Y);

  TCouleur FColour;
  QImage FCircleBase;
  QImage FCircle;
  QImage FSwatches;
  QRgb FFace;
  int32_t FRingLeft = 0;
  int32_t FSquareLeft = 0;
  uint8_t FDragMode = 0;
  uint32_t FCurrentColor = 0;
};
