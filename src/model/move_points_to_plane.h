#pragma once

// Move points to plane: flattens points of a mesh onto a plane that the selection defines,
// either the plane of the one selected triangle (its selected points move) or the plane of
// exactly three selected points (the corners of the selected triangles move). Worked out without
// changing the mesh, so that the command refuses before its undo point.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"

// Moves P along the plane's normal onto the plane through Origin with unit normal Normal. False
// (P unchanged) when P lies on the plane already or the normal is zero.
bool ProjectPointToPlane(TAffineVector& P, const TAffineVector& Origin,
                         const TAffineVector& Normal);

// The points that move and where to, each point once; or why nothing may move.
struct TPointsToPlane {
  // A refusal text; empty when the selection defines a plane.
  std::string Error;
  // Nothing to do and nothing to say (fewer than three points selected).
  bool Silent = false;
  std::vector<int32_t> Points;
  std::vector<TAffineVector> Positions;
};

// The selected points of the mesh onto the plane of the face group's one selected triangle
// (normal (P1 - P0) x (P2 - P0), through P0).
TPointsToPlane SelectedPointsToTrianglePlane(const TMeshA& Mesh, int32_t FaceGroup);

// The corners of the face group's selected triangles onto the plane of the mesh's three
// selected points A, B, C in index order (normal (B - A) x (C - A), through A); the three stay.
TPointsToPlane TrianglesToPointsPlane(const TMeshA& Mesh, int32_t FaceGroup);
