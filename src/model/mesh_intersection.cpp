/*
 * Judges whether a point lies in a triangle by adding up the angles it sees between the corners, a
 * full turn when inside.
 */
#include "model/mesh_intersection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/vector_geometry.h"

bool PointInTriangle(const TAffineVector& P, const TAffineVector& A, const TAffineVector& B,
                     const TAffineVector& C) {
  // Unit length makes each dot product below the cosine of the angle between two directions.
  const TAffineVector a = VectorNormalize(VectorSubtract(A, P));
  const TAffineVector b = VectorNormalize(VectorSubtract(B, P));
  const TAffineVector c = VectorNormalize(VectorSubtract(C, P));
  // A cosine rounded just past +-1 would make the arc cosine NaN.
  const auto Angle = [](const TAffineVector& u, const TAffineVector& v) {
    return std::acos(std::clamp(VectorDotProduct(u, v), -1.0f, 1.0f));
  };
  const float Sum = Angle(a, b) + Angle(b, c) + Angle(c, a);
  return std::fabs(Sum - 2 * std::numbers::pi_v<float>) <= 0.005f;
}
