#pragma once

// Extents and centres of the points a command is about: all or the selected points of a mesh,
// or the corners of all or the selected triangles of one of its face groups. The work point and
// the primitive box are placed from them.

#include <array>
#include <cstdint>

#include "engine/vector_types.h"
#include "model/model_records.h"

// Per-coordinate minimum and maximum, starting from (1e10, ...) and (-1e10, ...); a coordinate
// replaces a bound only when it is beyond it. False when no point was taken.
bool ExtentsOfPoints(const TMeshA& Mesh, bool OnlySelected, TAffineVector& Min, TAffineVector& Max);
// The same over the corner points of the triangles of face group FaceGroup (corner indices outside
// the points are skipped); false for a face group outside the mesh.
bool ExtentsOfTriangleCorners(const TMeshA& Mesh, int32_t FaceGroup, bool OnlySelected,
                              TAffineVector& Min, TAffineVector& Max);
// The middle of the extents.
TAffineVector ExtentsCentre(const TAffineVector& Min, const TAffineVector& Max);

// The same extents measured along the axes of a box frame: every point is first turned by the
// inverse of Frame's rotation (Frame orthonormalised, its translation dropped), so Min and Max
// stay in the turned frame.
bool ExtentsOfPointsInMatrix(const TMeshA& Mesh, const TMatrix& Frame, bool OnlySelected,
                             TAffineVector& Min, TAffineVector& Max);
bool ExtentsOfTriangleCornersInMatrix(const TMeshA& Mesh, int32_t FaceGroup, const TMatrix& Frame,
                                      bool OnlySelected, TAffineVector& Min, TAffineVector& Max);
// The middle of extents measured in Frame, turned back into model space.
TAffineVector ExtentsCentreInMatrix(const TAffineVector& Min, const TAffineVector& Max,
                                    const TMatrix& Frame);

// Turns the box rotation Rotation so that its X axis (YAxis false) or its Y axis (YAxis true)
// runs along the unit direction V, keeping the other of the two axes as near to where it was as
// possible; the result is orthonormal with no translation.
TMatrix AlignBoxAxis(const TMatrix& Rotation, const TAffineVector& V, bool YAxis);

// A box fitted to four points: A a corner, B along its X edge, C in its XY face and D above that
// face. The rows of Rotation are the box axes.
struct TFourPointBox {
  TMatrix Rotation{};
  TAffineVector Position{};
  TAffineVector Scale{};
  // The three edges from A: A, A + X sx, A, A + Y sy, A, A + Z sz.
  std::array<TAffineVector, 6> Edges{};
};
// The first four selected points of the mesh in index order; false with fewer.
bool FirstFourSelectedPoints(const TMeshA& Mesh, std::array<TAffineVector, 4>& Points);
// Fits the box; when D lies below the plane of A, B, C, B and C swap once. False when A, B and C
// span no plane (two of them equal or all on one line): such points give no box.
bool FitBoxToFourPoints(const std::array<TAffineVector, 4>& Points, TFourPointBox& Box);
