#pragma once

// Extents and centres of the points a command is about: all or the selected points of a mesh,
// or the corners of all or the selected triangles of one of its face groups. The work point and
// the primitive box are placed from them.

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
