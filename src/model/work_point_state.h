#pragma once

// The document's work point: a frame in model space that the user places. Mesh operations use
// its position as a pivot and a reference (distances, cut planes), its rotation as an optional
// coordinate frame; the viewport code records the surface normal of the last camera-focus pick.
// The main window's work-point commands are the only writers of the frame; the display (marker,
// axis lines) follows it.

#include "engine/vector_types.h"

struct TWorkPointState {
  TAffineVector Position{0, 0, 0};
  // Rows 0..2 the unit X, Y, Z axes of the work point (a pure rotation), row 3 (0, 0, 0, 1).
  TMatrix Rotation = IdentityHmgMatrix;
  // The work-axes option: drags and step panels work along the work point's own axes.
  bool Axes = false;
  // The pivot option: rotations and scalings turn round the work point.
  bool RotateAround = false;
  // The surface normal at the last point picked as camera focus.
  TAffineVector FocusNormal{1, 0, 0};
};


// The frame as the axis commands and the drags take it: the rotation with the position in row 3.
TMatrix WorkPointMatrix(const TWorkPointState& WorkPoint);
