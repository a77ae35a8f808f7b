#include "engine/cubic_spline.h"

#include <algorithm>
#include <cmath>

TCubicSpline::TCubicSpline(const float* x, const float* y, const float* z, const float* w,
                           int32_t count)
    : FCount(std::max(count, 0)) {
  const float* axes[4] = {x, y, z, w};
  for (int32_t a = 0; a < 4; ++a) Build(a, axes[a]);
}

TCubicSpline::TCubicSpline(const std::vector<float>& x, const std::vector<float>& y,
                           const std::vector<float>& z, const std::vector<float>& w) {
  size_t n = std::min({x.size(), y.size(), z.size()});
  if (!w.empty()) n = std::min(n, w.size());
  FCount = static_cast<int32_t>(n);
  Build(0, x.data());
  Build(1, y.data());
  Build(2, z.data());
  Build(3, w.empty() ? nullptr : w.data());
}

void TCubicSpline::Build(int32_t axis, const float* values) {
  std::vector<TPiece>& pieces = FPieces[static_cast<size_t>(axis)];
  pieces.clear();
  const int32_t n = FCount;
  if (n <= 0) return;
  if (!values || n == 1) {
    pieces.push_back({0, 0, 0, values ? values[0] : 0.0f});
    return;
  }
  // Second derivatives M at the nodes with M[0] = M[n-1] = 0 (natural ends), unit spacing:
  // M[i-1] + 4 M[i] + M[i+1] = 6 (y[i+1] - 2 y[i] + y[i-1]), solved by the Thomas algorithm
  // in double precision.
  std::vector<double> m(static_cast<size_t>(n), 0.0);
  if (n > 2) {
    const size_t k = static_cast<size_t>(n - 2);
    std::vector<double> c(k), d(k);
    for (size_t i = 0; i < k; ++i) {
      const double rhs = 6.0 * (static_cast<double>(values[i + 2]) - 2.0 * values[i + 1] +
                                static_cast<double>(values[i]));
      const double denom = 4.0 - (i > 0 ? c[i - 1] : 0.0);
      c[i] = 1.0 / denom;
      d[i] = (rhs - (i > 0 ? d[i - 1] : 0.0)) / denom;
    }
    for (size_t i = k; i-- > 0;) m[i + 1] = d[i] - (i + 1 < k ? c[i] * m[i + 2] : 0.0);
  }
  pieces.reserve(static_cast<size_t>(n - 1));
  for (int32_t i = 0; i + 1 < n; ++i) {
    const double y0 = values[i], y1 = values[i + 1];
    const double m0 = m[static_cast<size_t>(i)], m1 = m[static_cast<size_t>(i) + 1];
    pieces.push_back({static_cast<float>((m1 - m0) / 6.0), static_cast<float>(m0 / 2.0),
                      static_cast<float>(y1 - y0 - (2.0 * m0 + m1) / 6.0), static_cast<float>(y0)});
  }
}

int32_t TCubicSpline::PieceOf(float t) const {
  const int32_t last = FCount - 2;      // index of the last piece
  if (last <= 0 || !(t > 0)) return 0;  // NaN falls here too
  if (t >= static_cast<float>(last)) return last;
  return static_cast<int32_t>(t);
}

float TCubicSpline::Value(int32_t axis, float t) const {
  const std::vector<TPiece>& pieces = FPieces[static_cast<size_t>(axis)];
  if (pieces.empty()) return 0;
  const int32_t i = std::min(PieceOf(t), static_cast<int32_t>(pieces.size()) - 1);
  const TPiece& p = pieces[static_cast<size_t>(i)];
  const float u = t - static_cast<float>(i);
  return ((p[0] * u + p[1]) * u + p[2]) * u + p[3];
}

float TCubicSpline::SplineSlope(int32_t axis, float t) const {
  if (axis < 0 || axis > 3) return 0;
  const std::vector<TPiece>& pieces = FPieces[static_cast<size_t>(axis)];
  if (pieces.empty()) return 0;
  const int32_t i = std::min(PieceOf(t), static_cast<int32_t>(pieces.size()) - 1);
  const TPiece& p = pieces[static_cast<size_t>(i)];
  const float u = t - static_cast<float>(i);
  return (3 * p[0] * u + 2 * p[1]) * u + p[2];
}

void TCubicSpline::SplineXY(float t, float& x, float& y) const {
  x = Value(0, t);
  y = Value(1, t);
}

void TCubicSpline::SplineXYZ(float t, float& x, float& y, float& z) const {
  x = Value(0, t);
  y = Value(1, t);
  z = Value(2, t);
}

void TCubicSpline::SplineXYZW(float t, float& x, float& y, float& z, float& w) const {
  SplineXYZ(t, x, y, z);
  w = Value(3, t);
}

TAffineVector TCubicSpline::SplineAffineVector(float t) const {
  return {Value(0, t), Value(1, t), Value(2, t)};
}

TVector TCubicSpline::SplineVector(float t) const {
  return {Value(0, t), Value(1, t), Value(2, t), Value(3, t)};
}

TAffineVector TCubicSpline::SplineSlopeVector(float t) const {
  return {SplineSlope(0, t), SplineSlope(1, t), SplineSlope(2, t)};
}
