#pragma once

// The figures of the one-or-four viewport layout that need no display: the 2 x 2 rectangles,
// the fixed axis table of the three orthographic views, the grid step fitted to a visible
// extent, the views' orientation labels and pictures, the smooth pan and zoom steps, and the
// placement of the axis lines, grids and background pictures.

#include <QImage>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"

struct TViewRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;

  friend bool operator==(const TViewRect&, const TViewRect&) = default;
};

// The 2 x 2 layout of a W x H parent: [1] top left, [2] top right, [3] bottom left and [0], the
// perspective view, bottom right.
std::array<TViewRect, 4> GetQuarterRects(int32_t Width, int32_t Height);

// One row of the axis table: the axis the view looks along (0 X, 1 Y, 2 Z), the axis that is up
// on screen and its sign.
struct TAxisViewSetup {
  int32_t ViewAxis = 0;
  int32_t UpAxis = 2;
  int32_t UpSign = 1;
  TAffineVector Direction{0, 0, 0};
  TAffineVector Position{0, 0, 0};
  TAffineVector Up{0, 0, 0};
};

inline constexpr float AxisCameraDistance = 10000;
inline constexpr float AxisCameraFocalLength = 5;
inline constexpr float AxisCameraDepthOfView = 200004;
inline constexpr float AxisLineLength = 100000;

// The fixed setup of axis viewport 1..3 (any other index gives viewport 1's).
TAxisViewSetup AxisTable(int32_t Viewport);

// The axis that is neither the view axis nor the up axis.
int32_t HorizontalAxis(int32_t ViewAxis, int32_t UpAxis);

// Grid spacing for a visible extent g (first matching row of the step table, bounds
// inclusive); false when g lies outside every row.
bool GridStepForExtent(float Extent, float& Step);

// Fits an axis view's grid to the world points under two opposite screen corners: the smallest
// positive component of their distance (below 1000000) times the extent factor, the middle of
// the two points and the step for that extent.
struct TAxisGridFit {
  bool Found = false;
  float Extent = 0;
  float Step = 0;
  TAffineVector Centre{0, 0, 0};
};
TAxisGridFit FitAxisGrid(const TAffineVector& Corner0, const TAffineVector& Corner1,
                         float ExtentFactor);

// The letter of the dominant axis of a vector, as the labels use it.
char DominantAxisLetter(const TAffineVector& V);
// "+Z/+Y": the sign and letter of the up vector's dominant axis, "/", then those of the right
// vector (direction x up).
std::string ViewLabelFor(const TAffineVector& Direction, const TAffineVector& Up);

// The value's general text form shortened to at most Digits significant digits after the
// separator (digits before the separator are kept), e.g. 0.0123456 -> "0.01234" for 4.
std::string FormatFloatDigits(double Value, int32_t Digits);
// "%.<Decimals>f" with "." whatever the locale (a negative zero keeps its sign, unlike the edit
// frames' FormatFixed).
std::string PrintfFixed(double Value, int32_t Decimals);

// The orientation picture of an axis view: a yellow square with a white disc, a line for the up
// axis and one for the right axis coloured by axis (X red, Y lime, Z blue). Yellow is the
// colour that the sprite makes transparent.
QImage DrawViewGizmoBitmap(int32_t Width, int32_t Height, const std::string& Label);

// World units per mouse pixel of an orthographic view (0 when the figures give none).
float AxisPanScale(float NearPlaneBias, int32_t ViewerWidth, int32_t ViewerHeight,
                   float FocalLength);

// The focal length after a zoom of Step wheel notches: divided by 1.03^Step, kept within
// 0.005 .. 1000000.
float ZoomedFocalLength(float FocalLength, float Step);

// The pending pan (in pixels) that brings an axis camera from Position onto point P along the
// horizontal axis H and the up axis V.
void PanPendingToPoint(const TAffineVector& Position, const TAffineVector& P, int32_t H, int32_t V,
                       const TAffineVector& Right, const TAffineVector& Up, float Scale,
                       float& PendingH, float& PendingV);

// The coloured half-axes of the axis views: 12 segments (24 nodes) with their colours.
struct TColoredNode {
  TAffineVector Position{0, 0, 0};
  TVector Color{1, 1, 1, 1};
};
std::vector<TColoredNode> AxisLineNodes(bool FrontGrid, float Length);

// Distance of the axis views' grids from the origin along the view axis.
float AxisGridOffset(bool FrontGrid);

// Placement of an axis view's background picture plane from the camera direction, the
// options' offsets (per axis), size, picture aspect and corner code.
struct TBackgroundPlacement {
  TAffineVector Position{0, 0, 0};
  TAffineVector Direction{0, 0, 1};
  TAffineVector Up{0, 1, 0};
  float ScaleX = 1;
  float ScaleY = 1;
};
TBackgroundPlacement PlaceBackgroundPlane(const TAffineVector& CameraDirection,
                                          const TAffineVector& Offsets, float Width, float Height,
                                          float Aspect, int32_t Corner);

// -1, 0 or +1.
inline int32_t SignOf(float X) {
  return X > 0 ? 1 : (X < 0 ? -1 : 0);
}
