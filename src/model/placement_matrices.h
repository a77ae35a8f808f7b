#pragma once

// Placements given as a position and three rotation angles (radians, applied about X, then Y,
// then Z), or as the position, rotation quaternion and row lengths that the proxy block stores,
// and the row-vector 4x4 matrices that the model and the engine use.

#include "engine/vector_types.h"
#include "model/model_records.h"

// Matrix := Rx x Ry x Rz (each factor only when its angle is not 0) with the position in row 3.
void MatrixFromPositionAngles(const TAffineVector& Position, const TAffineVector& Angles,
                              TMatrix& Matrix);

// The position (row 3) and the angles of the matrix's rotation part, scale and shear removed
// first. Either output may be null and is then not computed. A matrix whose first two rows are
// zero or parallel has no defined rotation and gives the angles (0, 0, 0).
void MatrixToPositionAngles(const TMatrix& Matrix, TAffineVector* Position, TAffineVector* Angles);

// The placement fields of a matrix: row 3; the lengths of rows 0 to 2; the unit quaternion of
// those rows made unit length. A mirroring matrix keeps its mirror as a negative last length;
// rows that make no rotation (a row of length 0, sheared rows) give no rotation.
TProxyPlacement ProxyPlacementOfMatrix(const TMatrix& Matrix);

// The fields with every value that is not a finite number replaced by the neutral one (position
// 0, scale 1, the quaternion of no rotation as a whole).
TProxyPlacement SoundProxyPlacement(const TProxyPlacement& Placement);

// The matrix of the fields: the rotation of the quaternion made unit length, rows 0 to 2 times
// the scale, row 3 the position with 1. Damaged values place as SoundProxyPlacement says.
TMatrix ProxyPlacementMatrix(const TProxyPlacement& Placement);

// The same fields to the last bit.
bool SameProxyPlacement(const TProxyPlacement& A, const TProxyPlacement& B);

// The item takes the (sound) fields and the matrix they compose to.
void SetProxyPlacement(TProxyItem& Item, const TProxyPlacement& Placement);

// The fields a save writes for the item: its own while its matrix is exactly their matrix, else
// those of its matrix (ProxyPlacementOfMatrix).
TProxyPlacement StoredProxyPlacement(const TProxyItem& Item);
