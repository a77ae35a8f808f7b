#pragma once

// The engine's basic vector and matrix types: 32-bit floats, indexed 0..3 for X, Y, Z, W.
// Matrices are used with row vectors: a point p becomes p x M, row 3 holds the translation.

#include <array>

using TAffineVector = std::array<float, 3>;
using TVector = std::array<float, 4>;
using TMatrix = std::array<TVector, 4>;
using TAffineMatrix = std::array<TAffineVector, 3>;

// A plane (A, B, C, D): points p with A*x + B*y + C*z + D = 0; (A, B, C) is its normal.
using THmgPlane = TVector;

inline constexpr TMatrix IdentityHmgMatrix{
    {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
inline constexpr TAffineMatrix IdentityMatrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// A rotation as a unit quaternion: ImagPart = axis * sin(angle / 2), RealPart = cos(angle / 2).
struct TQuaternion {
  TAffineVector ImagPart{0, 0, 0};
  float RealPart = 1;

  friend bool operator==(const TQuaternion&, const TQuaternion&) = default;
};

inline constexpr TQuaternion IdentityQuaternion{{0, 0, 0}, 1};

// A texture coordinate.
struct TTexPoint {
  float S = 0;
  float T = 0;

  friend bool operator==(const TTexPoint&, const TTexPoint&) = default;
};
