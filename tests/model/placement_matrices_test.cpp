/*
 * Checks the conversion between a position with three angles in radians and a 4x4 matrix for row
 * vectors, whose last row is the position. The forward direction is compared with separate turns
 * about X, Y and Z, written out by hand. The way back is compared by angles where these are
 * unique, and elsewhere by building the matrix again and comparing rotations. Scaled and
 * degenerate matrices and omitted outputs are covered too.
 */
#include "model/placement_matrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float kDeg = std::numbers::pi_v<float> / 180;

// Turns a row vector about one axis, written out from the rotation matrices' rows.
TAffineVector TurnX(const TAffineVector& p, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c};
}
// A positive angle turns Z towards X: at 90 degrees (0, 0, 1) becomes (1, 0, 0).
TAffineVector TurnY(const TAffineVector& p, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {p[0] * c + p[2] * s, p[1], -p[0] * s + p[2] * c};
}
TAffineVector TurnZ(const TAffineVector& p, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2]};
}

// The point is a row vector multiplied from the left, so rows 0 to 2 are the images of the axes
// and row 3 is added as the translation.
TAffineVector Apply(const TMatrix& m, const TAffineVector& p) {
  TAffineVector r;
  for (int j = 0; j < 3; ++j) r[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
  return r;
}

// Components are compared as plain numbers with no wrap at a full turn, so 179 and -181 degrees
// would count as different angles.
void ExpectNear(const TAffineVector& a, const TAffineVector& b, float tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

void ExpectSameRotation(const TMatrix& a, const TMatrix& b, float tol) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[r][c], b[r][c], tol) << r << "," << c;
}

TEST(MatrixFromPositionAngles, ZeroAnglesGiveIdentityWithPosition) {
  TMatrix m;
  // Filled with 9 so that an element the call fails to write shows up in the comparison.
  m.fill({9, 9, 9, 9});
  MatrixFromPositionAngles({1, -2, 3}, {0, 0, 0}, m);
  const TMatrix expected{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, -2, 3, 1}}};
  EXPECT_EQ(m, expected);
}

TEST(MatrixFromPositionAngles, AppliesXThenYThenZ) {
  const std::vector<TAffineVector> angleSets = {
      {90 * kDeg, 0, 0},
      {0, 90 * kDeg, 0},
      {0, 0, 90 * kDeg},
      {90 * kDeg, 0, 90 * kDeg},
      {30 * kDeg, -45 * kDeg, 120 * kDeg},
      {-170 * kDeg, 80 * kDeg, 5 * kDeg},
  };
  const std::vector<TAffineVector> points = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}};
  const TAffineVector pos{10, 20, 30};
  for (const TAffineVector& a : angleSets) {
    SCOPED_TRACE(testing::Message() << a[0] / kDeg << " " << a[1] / kDeg << " " << a[2] / kDeg);
    TMatrix m;
    MatrixFromPositionAngles(pos, a, m);
    EXPECT_EQ(m[3], (TVector{10, 20, 30, 1}));
    for (const TAffineVector& p : points) {
      // The order matters for the set 90, 0, 90: (0, 1, 0) turns about X to (0, 0, 1), which Z
      // leaves alone, whereas Z first would give (-1, 0, 0).
      TAffineVector q = TurnZ(TurnY(TurnX(p, a[0]), a[1]), a[2]);
      q = {q[0] + pos[0], q[1] + pos[1], q[2] + pos[2]};
      ExpectNear(Apply(m, p), q, 1e-5f);
    }
  }
}

TEST(MatrixToPositionAngles, RoundTripsWithinTheUniqueRange) {
  // The angles come back only while Y stays inside +-90 degrees and X and Z inside +-180; beyond
  // that another triple describes the same rotation.
  const std::vector<TAffineVector> angleSets = {
      {0, 0, 0},
      {10 * kDeg, 20 * kDeg, 30 * kDeg},
      {-170 * kDeg, 89 * kDeg, 179 * kDeg},
      {179 * kDeg, -89 * kDeg, -179 * kDeg},
      {-90 * kDeg, 45 * kDeg, 90 * kDeg},
      {0.001f, -0.002f, 0.003f},
  };
  for (const TAffineVector& a : angleSets) {
    SCOPED_TRACE(testing::Message() << a[0] / kDeg << " " << a[1] / kDeg << " " << a[2] / kDeg);
    const TAffineVector p{-1.5f, 2.25f, 1e6f};
    TMatrix m;
    MatrixFromPositionAngles(p, a, m);
    TAffineVector pos, ang;
    MatrixToPositionAngles(m, &pos, &ang);
    EXPECT_EQ(pos, p);
    // At a Y angle of 89 degrees the entries that carry Z are scaled by cos 89, about 0.017, so
    // rounding weighs more there and the tolerance is wider than in the other tests.
    ExpectNear(ang, a, 2e-3f);
  }
}

TEST(MatrixToPositionAngles, ScaleDoesNotChangeTheAngles) {
  const TAffineVector a{25 * kDeg, -60 * kDeg, 135 * kDeg};
  TMatrix m;
  MatrixFromPositionAngles({0, 0, 0}, a, m);
  const float scale[3] = {3, 0.5f, 20};
  // Scaling a whole row changes an axis's length but not its direction, which is what the angles
  // depend on.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] *= scale[r];
  m[0][3] = 7;  // junk in the W column of the axes is ignored as well
  TAffineVector ang;
  MatrixToPositionAngles(m, nullptr, &ang);
  ExpectNear(ang, a, 1e-4f);
}

TEST(MatrixToPositionAngles, StraightUpOrDownStillRebuildsTheRotation) {
  // At a Y angle of +-90 degrees X and Z turn about the same axis; the angles need not come
  // back, but they must describe the same rotation.
  for (float y : {90 * kDeg, -90 * kDeg}) {
    // At +90 only X minus Z matters, so 20 and -50 give the same rotation as 70 and 0; at -90 only
    // their sum does, here -30.
    for (const TAffineVector& a : std::vector<TAffineVector>{
             {0, y, 0}, {30 * kDeg, y, 0}, {0, y, 40 * kDeg}, {20 * kDeg, y, -50 * kDeg}}) {
      SCOPED_TRACE(testing::Message() << a[0] / kDeg << " " << a[1] / kDeg << " " << a[2] / kDeg);
      TMatrix m, back;
      MatrixFromPositionAngles({0, 0, 0}, a, m);
      TAffineVector ang;
      MatrixToPositionAngles(m, nullptr, &ang);
      EXPECT_FALSE(std::isnan(ang[0]) || std::isnan(ang[1]) || std::isnan(ang[2]));
      MatrixFromPositionAngles({0, 0, 0}, ang, back);
      ExpectSameRotation(back, m, 1e-3f);
    }
  }
}

TEST(MatrixToPositionAngles, WithoutARotationTheAnglesAreZero) {
  const std::vector<TMatrix> degenerate = {
      TMatrix{},                                                          // all zero
      TMatrix{{{1, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}}},  // parallel rows 0, 1
      TMatrix{{{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},  // row 0 missing
  };
  for (const TMatrix& m : degenerate) {
    // Starting from 9 proves that both outputs are written: the angles become zero and the
    // position is still taken from row 3.
    TAffineVector pos{9, 9, 9}, ang{9, 9, 9};
    MatrixToPositionAngles(m, &pos, &ang);
    EXPECT_EQ(ang, (TAffineVector{0, 0, 0}));
    EXPECT_EQ(pos, (TAffineVector{m[3][0], m[3][1], m[3][2]}));
  }
}

TEST(MatrixToPositionAngles, EitherOutputMayBeLeftOut) {
  TMatrix m;
  MatrixFromPositionAngles({4, 5, 6}, {0.1f, 0.2f, 0.3f}, m);
  TAffineVector pos{}, ang{};
  MatrixToPositionAngles(m, &pos, nullptr);
  EXPECT_EQ(pos, (TAffineVector{4, 5, 6}));
  MatrixToPositionAngles(m, nullptr, &ang);
  ExpectNear(ang, {0.1f, 0.2f, 0.3f}, 1e-5f);
  // With both outputs left out there is nothing to compare; the call just has to return.
  MatrixToPositionAngles(m, nullptr, nullptr);
}

}  // namespace
