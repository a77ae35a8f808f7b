#pragma once

// The engine's basic vector and matrix types: 32-bit floats, indexed 0..3 for X, Y, Z, W.
// Matrices are used with row vectors: a point p becomes p x M, row 3 holds the translation.

#include <array>

using TAffineVector = std::array<float, 3>;
using TVector = std::array<float, 4>;
using TMatrix = std::array<TVector, 4>;
using TAffineMatrix = std::array<TAffineVector, 3>;

inline constexpr TMatrix IdentityHmgMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
