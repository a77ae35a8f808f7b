#include "model/placement_matrices.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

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

TProxyPlacement ProxyPlacementOfMatrix(const TMatrix& m) {
  TProxyPlacement p;
  p.Position = AffineVectorMake(m[3]);
  TMatrix rows = IdentityHmgMatrix;
  for (int j = 0; j < 3; ++j) {
    const TAffineVector row = AffineVectorMake(m[j]);
    const float len = VectorLength(row);
    // A row too long for a float (or not a number) is damaged: scale 1, no direction.
    const bool finite = std::isfinite(len);
    p.Scale[j] = finite ? len : 1;
    for (int c = 0; c < 3; ++c) rows[j][c] = finite && len != 0 ? row[c] / len : 0.0f;
  }
  // A damaged placement (a row of length 0, or rows that are no rotation) would give a quaternion
  // that is no rotation: the rows are made a right-handed orthonormal frame, a mirror kept as a
  // negative last scale.
  const TAffineVector x = AffineVectorMake(rows[0]), y = AffineVectorMake(rows[1]),
                      z = AffineVectorMake(rows[2]);
  const TAffineVector cross = VectorCrossProduct(x, y);
  const bool frame = VectorLength(cross) > 0.999f && VectorLength(cross) < 1.001f &&
                     std::fabs(VectorDotProduct(x, y)) < 1e-3f &&
                     std::fabs(std::fabs(VectorDotProduct(cross, z)) - 1) < 1e-3f;
  if (!frame) {
    rows = IdentityHmgMatrix;
  } else if (VectorDotProduct(cross, z) < 0) {
    for (int c = 0; c < 3; ++c) rows[2][c] = -z[c];
    p.Scale[2] = -p.Scale[2];
  }
  // The trace form alone loses the axis of turns near 180 degrees (trace near -1); the
  // engine's conversion switches to the largest diagonal there.
  p.Rotation = QuaternionFromMatrix(rows);
  return p;
}

TProxyPlacement SoundProxyPlacement(const TProxyPlacement& Placement) {
  TProxyPlacement p = Placement;
  for (int j = 0; j < 3; ++j) {
    if (!std::isfinite(p.Position[j])) p.Position[j] = 0;
    if (!std::isfinite(p.Scale[j])) p.Scale[j] = 1;
  }
  if (!VectorIsFinite(p.Rotation.ImagPart) || !std::isfinite(p.Rotation.RealPart))
    p.Rotation = IdentityQuaternion;
  return p;
}

TMatrix ProxyPlacementMatrix(const TProxyPlacement& Placement) {
  const TProxyPlacement p = SoundProxyPlacement(Placement);
  TQuaternion q = p.Rotation;
  NormalizeQuaternion(q);
  TMatrix m = QuaternionToMatrix(q);
  for (int j = 0; j < 3; ++j)
    for (int c = 0; c < 3; ++c) m[j][c] *= p.Scale[j];
  m[3] = {p.Position[0], p.Position[1], p.Position[2], 1.0f};
  return m;
}

bool SameProxyPlacement(const TProxyPlacement& A, const TProxyPlacement& B) {
  const auto same = [](const TAffineVector& x, const TAffineVector& y) {
    return std::memcmp(x.data(), y.data(), sizeof(TAffineVector)) == 0;
  };
  return same(A.Position, B.Position) && same(A.Scale, B.Scale) &&
         same(A.Rotation.ImagPart, B.Rotation.ImagPart) &&
         std::bit_cast<uint32_t>(A.Rotation.RealPart) ==
             std::bit_cast<uint32_t>(B.Rotation.RealPart);
}

void SetProxyPlacement(TProxyItem& Item, const TProxyPlacement& Placement) {
  Item.Placement = SoundProxyPlacement(Placement);
  Item.Matrix = ProxyPlacementMatrix(Item.Placement);
}

TProxyPlacement StoredProxyPlacement(const TProxyItem& Item) {
  const TMatrix m = ProxyPlacementMatrix(Item.Placement);
  if (std::memcmp(&m, &Item.Matrix, sizeof(TMatrix)) == 0)
    return SoundProxyPlacement(Item.Placement);
  return ProxyPlacementOfMatrix(Item.Matrix);
}
