#pragma once

// Placements given as a position and three rotation angles (radians, applied about X, then Y,
// then Z) and the row-vector 4x4 matrices that the model and the engine use.

#include "engine/vector_types.h"

// Matrix := Rx x Ry x Rz (each factor only when its angle is not 0) with the position in row 3.
void MatrixFromPositionAngles(const TAffineVector& Position, const TAffineVector& Angles,
                              TMatrix& Matrix);

// The position (row 3) and the angles of the matrix's rotation part, scale and shear removed
// first. Either output may be null and is then not computed. A matrix whose first two rows are
// zero or parallel has no defined rotation and gives the angles (0, 0, 0).
void MatrixToPositionAngles(const TMatrix& Matrix, TAffineVector* Position, TAffineVector* Angles);
