#pragma once

// The angle test of a point in a triangle, which the three-way split of a triangle at a point
// uses to snap the point into the triangle. (The "Cut" command of the primitive page decides
// its crossings exactly: exact_geometry.h.)

#include "engine/vector_types.h"

// P inside (or on the border of) triangle A, B, C: the angles P sees between the corners add
// up to 2 pi within 0.005. Meant for points in the triangle's plane (off it the angles shrink).
bool PointInTriangle(const TAffineVector& P, const TAffineVector& A, const TAffineVector& B,
                     const TAffineVector& C);
