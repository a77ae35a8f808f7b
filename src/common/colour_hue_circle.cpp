/*
 * Turns points on a hue ring and a saturation and lightness square into a colour, and paints the
 * pictures that show it. A press chooses the part to drag, and the press, the moves and the
 * release all reach the colour through Apply. Apply and the setters change FColour first and then
 * repaint from it. ShowMarks has to come after DrawSquare, because it copies the base picture that
 * the square is painted into.
 */
#include "common/colour_hue_circle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kRingSize = 195;
constexpr int32_t kRingWidth = 20;
constexpr int32_t kRingHitInnerEnd = 174;  // one short of the drawn inner edge (175)
constexpr int32_t kRingDrawCentre = 98;
constexpr int32_t kPickCentre = 97;  // plus the square's offset across
constexpr int32_t kSquareFirst = 44;
constexpr int32_t kSquareLast = 150;
// Steps between the 107 columns or rows 44..150, so the last one gives exactly 106 / 106 = 1.
constexpr double kSquareSpan = 106;
constexpr double kHueMarkPath = 87;
constexpr int32_t kMarkRadius = 5;

double Wrap360(double A) {
  // fmod keeps the sign of its dividend, so -90 stays -90 here and becomes 270 on return.
  A = std::fmod(A, 360.0);
  return A < 0 ? A + 360.0 : A;
}

// Nearest whole degree, 360 counting as 0.
int32_t WholeDegrees(double A) {
  const int32_t D = ColourNearest(A);
  return D == 360 ? 0 : D;
}

TBox MarkBox(const QPoint& C) {
  return {C.x() - kMarkRadius, C.y() - kMarkRadius, C.x() + kMarkRadius, C.y() + kMarkRadius};
}

}  // namespace

double ClockwiseAngleFromUp(double Px, double Py, double Cx, double Cy) {
  const double Dx = Px - Cx, Dy = Py - Cy;
  double A = 0;
  // With y growing downwards atan2 gives right 0, down 90 and up 270, so taking off 270 makes up 0
  // and right 90.
  if (std::hypot(Dx, Dy) >= 1e-8) A = Wrap360(std::atan2(Dy, Dx) * 180.0 / std::numbers::pi);
  return Wrap360(A - 270.0);
}

THueCirclePicture::THueCirclePicture(QRgb ButtonFace) : FFace(ButtonFace) {
  FColour.SetRGB(0, 0, 0);
  FRingLeft = (kHueCircleWidth - kRingSize) / 2;
  FSquareLeft = FRingLeft;
  FSwatches = QImage(kHueSwatchesWidth, kHueSwatchesHeight, QImage::Format_RGB888);
  FSwatches.fill(FFace);
  DrawSwatches();
  FCircleBase = QImage(kHueCircleWidth, kHueCircleHeight, QImage::Format_RGB32);
  // DrawRing fills the whole base picture with FFace, so it has to come before DrawSquare. It runs
  // only here, since the ring does not depend on FColour.
  DrawRing();
  DrawSquare();
  ShowMarks();
}

void THueCirclePicture::DrawRing() {
  FCircleBase.fill(FFace);
  std::array<TRGBBytes, 360> Table;
  // One colour per whole degree, worked out once instead of for each pixel; dividing by 359 makes
  // both ends of the table red.
  for (int32_t K = 0; K < 360; ++K) Table[static_cast<size_t>(K)] = HSLToRGB(K / 359.0, 1.0, 0.47);
  const TBox Outer{0, 0, kRingSize, kRingSize};
  const TBox Inner{kRingWidth, kRingWidth, kRingSize - kRingWidth, kRingSize - kRingWidth};
  for (int32_t Y = 0; Y <= kRingSize; ++Y) {
    uchar* Row = FCircleBase.scanLine(Y);
    for (int32_t X = 0; X <= kRingSize; ++X) {
      if (!EllipseRegionContains(Outer, X, Y) || EllipseRegionContains(Inner, X, Y)) continue;
      // Hues grow counter-clockwise from red at the top.
      const int32_t A = WholeDegrees(ClockwiseAngleFromUp(X, Y, kRingDrawCentre, kRingDrawCentre));
      // The top takes entry 359; right of the centre A is 90 and takes entry 269, a hue of about
      // 0.75.
      PutRGB(Row, FCircleBase.format(), FRingLeft + X, Table[static_cast<size_t>(359 - A)]);
    }
  }
}

void THueCirclePicture::DrawSquare() {
  const double Hue = FColour.HSL[0];
  for (int32_t R = kSquareFirst; R <= kSquareLast; ++R) {
    uchar* Row = FCircleBase.scanLine(R);
    const double L = (R - kSquareFirst) / kSquareSpan;
    for (int32_t C = kSquareFirst; C <= kSquareLast; ++C) {
      PutRGB(Row, FCircleBase.format(), FSquareLeft + C,
             HSLToRGB(Hue, (C - kSquareFirst) / kSquareSpan, L));
    }
  }
}

void THueCirclePicture::DrawSwatches() {
  DrawFilledRect(FSwatches, kNewSwatchBox, 0xFF000000, ColorToRgb(FColour.Color));
  DrawFilledRect(FSwatches, kCurrentSwatchBox, 0xFF000000, ColorToRgb(FCurrentColor));
}

QPoint THueCirclePicture::SquareMark() const {
  // The inverse of the square pick in Apply: full saturation and half lightness give x = 106 + 77
  // + 44 = 227 and y = 53 + 44 = 97.
  return {ColourNearest(kSquareSpan * FColour.HSL[1] + FSquareLeft + kSquareFirst),
          ColourNearest(kSquareSpan * FColour.HSL[2] + kSquareFirst)};
}

QPoint THueCirclePicture::RingMark() const {
  const double H = ColourNearest(FColour.HSL[0] * 360);
  // Here 0 is right and angles grow clockwise, so hue 0 lands at 270, the top, and hue 0.25 at
  // 180, the left, in step with the ring's colours.
  const double Rad = (270.0 - H) * std::numbers::pi / 180.0;
  return {ColourNearest(FSquareLeft + kPickCentre + kHueMarkPath * std::cos(Rad)),
          ColourNearest(kPickCentre + kHueMarkPath * std::sin(Rad))};
}

void THueCirclePicture::ShowMarks() {
  FCircle = FCircleBase.copy();
  XorPixels(FCircle, EllipseOutline(MarkBox(SquareMark())));
  XorPixels(FCircle, EllipseOutline(MarkBox(RingMark())));
}

void THueCirclePicture::SetCurrentColor(uint32_t Color) {
  // FColour stays as it is, so the circle picture needs no repaint.
  FCurrentColor = Color;
  DrawSwatches();
}

void THueCirclePicture::SetColour(const TCouleur& Colour) {
  FColour.Assign(Colour);
  DrawSquare();
  ShowMarks();
  DrawSwatches();
}

uint8_t THueCirclePicture::RingHueByte(int32_t X, int32_t Y) const {
  const int32_t A =
      WholeDegrees(ClockwiseAngleFromUp(X, Y, FSquareLeft + kPickCentre, kPickCentre));
  // The top gives byte 255, the right (A = 90) gives 269 / 359 * 255, about 191, and byte 0 is
  // reached at A = 359.
  return static_cast<uint8_t>(ColourNearest((359 - A) / 359.0 * 255));
}

bool THueCirclePicture::Apply(int32_t X, int32_t Y) {
  if (FDragMode == 1) {
    // The point may leave the ring while dragging: only its angle counts.
    const uint8_t Hue = RingHueByte(X, Y);
    // Moves that stay within one hue byte skip the repaint.
    if (Hue == FColour.HSLBytes[0]) return false;
    FColour.SetHSLBytes(Hue, FColour.HSLBytes[1], FColour.HSLBytes[2]);
    DrawSquare();
    ShowMarks();
    DrawSwatches();
    return true;
  }
  if (FDragMode == 2) {
    // A drag may leave the square, so the point is held to its edges. X = 174 gives 53 / 106 * 255
    // = 127.5, which rounds to the even 128.
    X = std::clamp(X, FSquareLeft + kSquareFirst, FSquareLeft + kSquareLast);
    Y = std::clamp(Y, kSquareFirst, kSquareLast);
    const auto S =
        static_cast<uint8_t>(ColourNearest((X - FSquareLeft - kSquareFirst) / kSquareSpan * 255));
    const auto L = static_cast<uint8_t>(ColourNearest((Y - kSquareFirst) / kSquareSpan * 255));
    // The hue stays, so the square keeps its pixels.
    FColour.SetHSLBytes(FColour.HSLBytes[0], S, L);
    DrawSwatches();
    ShowMarks();
    return true;
  }
  return false;
}

bool THueCirclePicture::MouseDown(int32_t X, int32_t Y, bool Left) {
  const TBox Square{FSquareLeft + kSquareFirst, kSquareFirst, FSquareLeft + kSquareLast,
                    kSquareLast};
  const TBox Outer{FRingLeft, 0, FRingLeft + kRingSize, kRingSize};
  const TBox Inner{FRingLeft + kRingWidth, kRingWidth, FRingLeft + kRingHitInnerEnd,
                   kRingHitInnerEnd};
  // The mode is set whichever button was pressed, but only a left press applies the point.
  if (RectRegionContains(Square, X, Y)) {
    FDragMode = 2;
  } else if (EllipseRegionContains(Outer, X, Y) && !EllipseRegionContains(Inner, X, Y)) {
    FDragMode = 1;
  } else {
    FDragMode = 0;
  }
  return Left && Apply(X, Y);
}

bool THueCirclePicture::MouseMove(int32_t X, int32_t Y, bool LeftHeld) {
  return LeftHeld && Apply(X, Y);
}

bool THueCirclePicture::MouseUp(int32_t X, int32_t Y, bool Left) {
  // The release point is applied before the mode is cleared, because Apply does nothing in mode 0.
  const bool Changed = Left && Apply(X, Y);
  FDragMode = 0;
  return Changed;
}

bool THueCirclePicture::SwatchMouseDown(int32_t X, int32_t Y) {
  if (!RectRegionContains(kCurrentSwatchBox, X, Y)) return false;
  FColour.SetColor(FCurrentColor);
  DrawSquare();
  ShowMarks();
  DrawSwatches();
  return true;
}

void THueCirclePicture::SetFromRGB(uint8_t R, uint8_t G, uint8_t B) {
  FColour.SetRGB(R, G, B);
  DrawSquare();
  ShowMarks();
  DrawSwatches();
}

void THueCirclePicture::SetFromHSLBytes(uint8_t H, uint8_t S, uint8_t L) {
  FColour.SetHSLBytes(H, S, L);
  DrawSquare();
  ShowMarks();
  DrawSwatches();
}
