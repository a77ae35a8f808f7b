#include "model/placement_matrices.h"

#include <algorithm>
#include <cmath>

#include "engine/vector_geometry.h"

void MatrixFromPositionAngles(const TAffineVector& Position, const TAffineVector& Angles,
                              TMatrix& Matrix) {
  TMatrix m = Angles[0] != 0 ? CreateRotationMatrixX(Angles[0]) : IdentityHmgMatrix;
  if (Angles[1] != 0) m = MatrixMultiply(m, CreateRotationMatrixY(Angles[1]));
  if (Angles[2] != 0) m = MatrixMultiply(m, CreateRotationMatrixZ(Angles[2]));
  m[3][0] = Position[0];
  m[3][1] = Position[1];
  m[3][2] = Position[2];
  Matrix = m;
}

void MatrixToPositionAngles(const TMatrix& Matrix, TAffineVector* Position, TAffineVector* Angles) {
  if (Position) *Position = {Matrix[3][0], Matrix[3][1], Matrix[3][2]};
  if (!Angles) return;

  TMatrix m = Matrix;
  NormalizeMatrix(m);
  const TVector& r0 = m[0];
  const TVector& r1 = m[1];
  const TVector& r2 = m[2];
  // Zero or parallel first rows leave no third axis, hence no rotation to read.
  if (VectorIsNull(AffineVectorMake(r2))) {
    *Angles = {0, 0, 0};
    return;
  }
  // Rounding can push the sine a hair past 1, where arcsin has no value.
  const double sy = std::clamp(-static_cast<double>(r0[2]), -1.0, 1.0);
  const double y = std::asin(sy);
  double x;
  double z;
  if (std::cos(y) != 0) {
    x = std::atan2(r1[2], r2[2]);
    z = std::atan2(r0[1], r0[0]);
  } else {
    x = std::atan2(r1[0], r1[1]);
    z = 0;
  }
  *Angles = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}
