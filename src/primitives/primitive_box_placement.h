#pragma once

// Where a new primitive goes: a position, a per-axis scale and a rotation, held by the primitive
// page's editors either as position and scale or (the "bounding box" form) as a position and two
// corners measured in the box's rotated frame. Also the box's outline (a unit box drawn once)
// and the mouse gestures that turn and scale the box in a viewport.

#include <array>
#include <cstdint>

#include "engine/vector_types.h"

// What the three vector editors hold: AFVEdit1, AFVEdit2 and AFVEdit11.
struct TPrimPlacementEdits {
  TAffineVector First{0, 0, 0};   // position
  TAffineVector Second{1, 1, 1};  // scale, or the first corner
  TAffineVector Third{0, 0, 0};   // the second corner (bounding-box form only)
};

// The placement the editors describe. Corners are read when AsBoundingBox differs from Invert;
// Rotation is the box's matrix (only its orthonormal rotation counts).
void GetPrimitivePositionAndScale(const TPrimPlacementEdits& Edits, bool AsBoundingBox,
                                  const TMatrix& Rotation, bool Invert, TAffineVector& Position,
                                  TAffineVector& Scale);
// Writes a placement: scale as is, or as the corners +S/2 and -S/2.
void SetPrimitiveEditorPositionScale(TPrimPlacementEdits& Edits, bool AsBoundingBox,
                                     const TAffineVector& Position, const TAffineVector& Scale);
// The editors after the form switched (AsBoundingBox is the new form): the scale becomes
// corners, or the corners become position and scale.
void SwitchPrimitivePlacementForm(TPrimPlacementEdits& Edits, bool AsBoundingBox,
                                  const TMatrix& Rotation);

// One node of the box outline: consecutive pairs are edges, coloured by their axis.
struct TPrimBoxNode {
  TAffineVector Position;
  TVector Color;
};
// The 24 nodes of the unit box -0.5..0.5: X edges red, Y edges dark green, Z edges blue.
const std::array<TPrimBoxNode, 24>& PrimitiveBoxNodes();

// Fills a lines object (Nodes, AddNode(Position, Color)) with the box outline, only while it
// is empty: the box is drawn once however often the page shows.
template <class TLines>
void DrawPrimitiveBoxLines(TLines& Lines) {
  if (!Lines.Nodes.empty()) return;
  for (const TPrimBoxNode& N : PrimitiveBoxNodes()) Lines.AddNode(N.Position, N.Color);
}

// The rotate gesture: the angle in radians for a horizontal move (LastX - NewX); false when the
// mouse did not move horizontally. Perspective view: the camera's distance to its target sets
// the speed; the axis views: their near-plane bias, size and focal length.
bool PrimitiveRotateAngle(bool Perspective, int32_t LastX, int32_t NewX, float TargetDistance,
                          float NearPlaneBias, int32_t ViewerWidth, int32_t ViewerHeight,
                          float FocalLength, float& Angle);

// The scale gesture. The perspective view scales every unlocked axis by the horizontal move;
// an axis view scales the two axes of its plane (0 Y-Z, 1 X-Z, 2 X-Y), horizontal and vertical
// moves per its flag. 512 pixels double or halve. False when the mouse did not move (the
// perspective view: horizontally); Scale then stays Start.
struct TPrimScaleGesture {
  bool Perspective = true;
  int32_t Plane = 0;
  int32_t Flag = 0;
  std::array<bool, 3> Locked{};
};
bool PrimitiveScaleByMouse(const TPrimScaleGesture& Gesture, int32_t LastX, int32_t LastY,
                           int32_t NewX, int32_t NewY, const TAffineVector& Start,
                           TAffineVector& Scale);
