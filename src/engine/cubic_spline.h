#pragma once

// Natural cubic splines through 3 or 4 coordinate arrays: node k is reached at parameter k
// (0 <= k <= count - 1), the second derivative is zero at both end nodes, and outside the
// node range the first or the last cubic piece is continued.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/vector_types.h"

class TCubicSpline {
 public:
  // Copies `count` values from each array; W may be null (it is then 0 everywhere). A count
  // below 1 gives a spline that is 0 everywhere; one node gives a constant, two a line.
  TCubicSpline(const float* x, const float* y, const float* z, const float* w, int32_t count);
  TCubicSpline(const std::vector<float>& x, const std::vector<float>& y,
               const std::vector<float>& z, const std::vector<float>& w = {});

  int32_t NodeCount() const { return FCount; }

  float SplineX(float t) const { return Value(0, t); }
  float SplineY(float t) const { return Value(1, t); }
  float SplineZ(float t) const { return Value(2, t); }
  float SplineW(float t) const { return Value(3, t); }
  void SplineXY(float t, float& x, float& y) const;
  void SplineXYZ(float t, float& x, float& y, float& z) const;
  void SplineXYZW(float t, float& x, float& y, float& z, float& w) const;
  TAffineVector SplineAffineVector(float t) const;
  TVector SplineVector(float t) const;
  // Derivatives with respect to t.
  TAffineVector SplineSlopeVector(float t) const;
  float SplineSlope(int32_t axis, float t) const;

 private:
  // Per axis and piece i (t in [i, i + 1]): value = ((a u + b) u + c) u + d with u = t - i.
  using TPiece = std::array<float, 4>;
  void Build(int32_t axis, const float* values);
  int32_t PieceOf(float t) const;
  float Value(int32_t axis, float t) const;

  int32_t FCount = 0;
  std::array<std::vector<TPiece>, 4> FPieces;
};
