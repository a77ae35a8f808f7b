/*
 * Checks the matrix, vector, triangle and bounds helpers against values worked out by hand.
 * Matrices act on row vectors: in a product the left factor applies first, the first three rows
 * hold the axes and the fourth the translation. Many tests build a known rotation from three
 * angles, put a scale in front or a translation behind, and expect the function to find or blend
 * those parts again. Results are compared exactly where the arithmetic allows it, otherwise within
 * a small tolerance for each component. Two kinds of state last beyond a test, the beep handler
 * and the random seed.
 */
#include "common/geometry_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "common/core_routines.h"
#include "engine/random_generator.h"
#include "engine/vector_geometry.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// NaN is not equal to itself, so results are tested with std::isnan and not with EXPECT_EQ.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Compares only the first three components, with an absolute tolerance. Expected values should
// therefore stay near 1 in size, as they do here.
void ExpectNear(const TAffineVector& A, const TAffineVector& B, float Tol = 1e-5f) {
  for (int I = 0; I < 3; ++I) EXPECT_NEAR(A[I], B[I], Tol) << "component " << I;
}

void ExpectMatrixNear(const TMatrix& A, const TMatrix& B, float Tol = 1e-5f) {
  for (int R = 0; R < 4; ++R)
    for (int C = 0; C < 4; ++C) EXPECT_NEAR(A[R][C], B[R][C], Tol) << "at " << R << "," << C;
}

TMatrix AnglesMatrix(float X, float Y, float Z) {
  TMatrix M;
  AnglesToMatrix({X, Y, Z}, M);
  return M;
}

// --- Rotations and transforms -------------------------------------------------------------

TEST(Geometry3D, RotationMatrixXYZTurnsXThenYThenZ) {
  struct Case {
    TAffineVector Angles, Point, Expected;
  };
  const std::vector<Case> Cases = {
      {{kPi / 2, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, kPi / 2}, {1, 0, 0}, {0, 1, 0}},
      // X first: (0, 1, 0) -> (0, 0, 1) about X, then about Y by pi/2 -> (1, 0, 0).
      {{kPi / 2, kPi / 2, 0}, {0, 1, 0}, {1, 0, 0}},
  };
  for (const auto& C : Cases) {
    TMatrix M;
    RotationMatrixXYZ(M, C.Angles[0], C.Angles[1], C.Angles[2]);
    ExpectNear(VectorTransform(C.Point, M), C.Expected);
    // The version that takes a vector has to use the same order of turns as the one with three
    // numbers.
    ExpectMatrixNear(AnglesMatrix(C.Angles[0], C.Angles[1], C.Angles[2]), M);
  }
}

TEST(Geometry3D, AnglesToMatrixAndBack) {
  EXPECT_EQ(AnglesMatrix(0, 0, 0), IdentityHmgMatrix);
  // Y stays within a quarter turn either way, and X and Z within half a turn. Outside that range
  // other angles describe the same rotation, and the round trip could return those instead.
  const std::vector<TAffineVector> Cases = {
      {0.3f, -0.2f, 1.1f}, {0, 0, 0}, {-2.5f, 1.2f, 3.0f}, {1, 0, 0}, {0, -1.4f, 0}};
  for (const auto& A : Cases) {
    TAffineVector Back;
    MatrixToAngles(AnglesMatrix(A[0], A[1], A[2]), Back);
    ExpectNear(Back, A);
  }
  // Scale does not change the angles.
  TAffineVector Back;
  // The scale stands in front, so it only changes the length of the rows, and the rotation can be
  // recovered by dividing by that length.
  MatrixToAngles(MatrixMultiply(CreateScaleMatrix({2, 3, 0.5f}), AnglesMatrix(0.3f, -0.2f, 1.1f)),
                 Back);
  ExpectNear(Back, {0.3f, -0.2f, 1.1f});
}

TEST(Geometry3D, MatrixToAnglesWithoutDecompositionGivesZero) {
  // The 9s show that zeros are really written and are not just what the variable held before.
  TAffineVector Angles{9, 9, 9};
  MatrixToAngles(TMatrix{}, Angles);
  EXPECT_EQ(Angles, (TAffineVector{0, 0, 0}));
  Angles = {9, 9, 9};
  // The zero scale on Y leaves a row without length or direction, so no rotation can be found.
  MatrixToAngles(CreateScaleMatrix({1, 0, 1}), Angles);
  EXPECT_EQ(Angles, (TAffineVector{0, 0, 0}));
}

TEST(Geometry3D, AnglesPosToMatrixSetsTheTranslation) {
  TMatrix M;
  AnglesPosToMatrix({0, 0, 0}, {1, 2, 3}, M);
  EXPECT_EQ(M, CreateTranslationMatrix({1, 2, 3}));
}

TEST(Geometry3D, InterpolateMatrix) {
  TMatrix M;
  const TMatrix R =
      MatrixMultiply(AnglesMatrix(0.3f, -0.2f, 1.1f), CreateTranslationMatrix({4, 5, 6}));
  // With the same matrix at both ends every factor must give it back, even 1.7, which lies beyond
  // the end.
  for (float T : {0.0f, 0.3f, 0.5f, 1.0f, 1.7f}) {
    InterpolateMatrix(R, R, M, T);
    ExpectMatrixNear(M, R);
  }
  // Scale is blended linearly: halfway from 1 to 3 is 2. The translation below goes a quarter of
  // the way from 0 to (4, -8, 12), which is (1, -2, 3).
  InterpolateMatrix(IdentityHmgMatrix, CreateScaleMatrix({3, 3, 3}), M, 0.5f);
  ExpectMatrixNear(M, CreateScaleMatrix({2, 2, 2}));
  InterpolateMatrix(CreateTranslationMatrix({0, 0, 0}), CreateTranslationMatrix({4, -8, 12}), M,
                    0.25f);
  ExpectMatrixNear(M, CreateTranslationMatrix({1, -2, 3}));
  // Row 0 of length 2 and of length 4 with the same rotation: length 3.
  const TMatrix Rot = AnglesMatrix(0.4f, 0.1f, -0.6f);
  InterpolateMatrix(MatrixMultiply(CreateScaleMatrix({2, 1, 1}), Rot),
                    MatrixMultiply(CreateScaleMatrix({4, 1, 1}), Rot), M, 0.5f);
  EXPECT_NEAR(VectorLength(M[0]), 3, 1e-5f);
  ExpectMatrixNear(M, MatrixMultiply(CreateScaleMatrix({3, 1, 1}), Rot));
  // Rotation halfway about Z.
  InterpolateMatrix(IdentityHmgMatrix, AnglesMatrix(0, 0, 1.2f), M, 0.5f);
  // Tells a real rotation from a plain average of the elements. Averaging the two matrices would
  // shorten the turned rows to cos(0.6), about 0.83, and not keep them at length 1.
  ExpectMatrixNear(M, AnglesMatrix(0, 0, 0.6f));
}

TEST(Geometry3D, RowScalesAndOrthonormalize) {
  TMatrix M = MatrixMultiply(CreateScaleMatrix({2, 3, 4}), AnglesMatrix(0.3f, 0.2f, -0.4f));
  // Gives the matrix a translation, to show that it does not disturb the row scales and that
  // OrthonormalizeMatrix clears it.
  M[3] = {7, 8, 9, 1};
  TAffineVector S;
  MatrixRowScales(M, S);
  ExpectNear(S, {2, 3, 4});
  OrthonormalizeMatrix(M);
  ExpectMatrixNear(M, AnglesMatrix(0.3f, 0.2f, -0.4f));
  EXPECT_EQ(M[3], WHmgVector);
}

TEST(Geometry3D, RowShuffles) {
  // Sixteen different numbers make a misplaced element or a wrong sign visible.
  const TMatrix M{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
  TMatrix Out{};
  RotateMatrixRowsX(M, Out);
  // Row 2 moves up into row 1, and the old row 1 goes to row 2 with X, Y and Z negated. The W of
  // that row is not written: it is 0 here because Out was cleared.
  EXPECT_EQ(Out, (TMatrix{{{1, 2, 3, 4}, {9, 10, 11, 12}, {-5, -6, -7, 0}, {13, 14, 15, 16}}}));
  Out = {};
  RotateMatrixRowsY(M, Out);
  EXPECT_EQ(Out, (TMatrix{{{9, 10, 11, 12}, {5, 6, 7, 8}, {-1, -2, -3, 0}, {13, 14, 15, 16}}}));
  Out = {};
  RotateMatrixRowsZ(M, Out);
  EXPECT_EQ(Out, (TMatrix{{{5, 6, 7, 8}, {-1, -2, -3, 0}, {9, 10, 11, 12}, {13, 14, 15, 16}}}));
  CycleMatrixRows(M, Out);
  EXPECT_EQ(Out, (TMatrix{{{5, 6, 7, 8}, {9, 10, 11, 12}, {1, 2, 3, 4}, {13, 14, 15, 16}}}));
  // The W of the negated row is what Out held; Out may be M itself.
  TMatrix Same = M;
  // Working in place, the old row 1 has to be kept before row 2 overwrites it. The negated row
  // keeps the 12 that row 2 held as its W.
  RotateMatrixRowsX(Same, Same);
  EXPECT_EQ(Same[2], (TVector{-5, -6, -7, 12}));
  // On a rotation matrix the shuffle is a quarter turn about X.
  const TMatrix Rot = AnglesMatrix(0.3f, 0.5f, 0.7f);
  // Starting from a copy puts 0 into the W that the shuffle leaves alone, as the matrix product
  // expects.
  TMatrix Turned = Rot;
  RotateMatrixRowsX(Rot, Turned);
  ExpectMatrixNear(Turned, MatrixMultiply(CreateRotationMatrixX(kPi / 2), Rot));
}

TEST(Geometry3D, FixDirectionPair) {
  struct Case {
    TAffineVector Dir, Up, NewDir, NewUp;
  };
  // A zero vector is replaced by an axis that does not lie along the other one: Dir becomes X, or
  // Y if Up lies along X. If both are equal or exactly opposite, Dir is kept and Up is replaced.
  // The test is for equal components, not for parallel directions, so (0, 0, 1) with (0, 0, 5)
  // passes unchanged.
  const std::vector<Case> Cases = {
      {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}},
      {{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
      {{0, 0, 0}, {0, 0, 2}, {1, 0, 0}, {0, 0, 2}},
      {{0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
      {{0, 0, 3}, {0, 0, 0}, {0, 0, 3}, {0, 1, 0}},
      {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {{0, 2, 0}, {0, 2, 0}, {0, 2, 0}, {1, 0, 0}},
      {{0, 0, 1}, {0, 0, -1}, {0, 0, 1}, {1, 0, 0}},
      {{-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
      {{0, 0, 1}, {0, 0, 5}, {0, 0, 1}, {0, 0, 5}},  // parallel, other length: kept
      {{1, 2, 3}, {0, 1, 0}, {1, 2, 3}, {0, 1, 0}},
  };
  for (const auto& C : Cases) {
    TAffineVector Dir = C.Dir, Up = C.Up;
    FixDirectionPair(Dir, Up);
    EXPECT_EQ(Dir, C.NewDir);
    EXPECT_EQ(Up, C.NewUp);
  }
  TMatrix M = IdentityHmgMatrix;
  // Direction is row 0 of the matrix. The 7 and the 5 show that the repair leaves the W of both
  // vectors alone.
  M[0] = {0, 0, 0, 7};
  TVector Up{0, 0, 0, 5};
  FixMatrixDirection(M, Up);
  EXPECT_EQ(M[0], (TVector{1, 0, 0, 7}));
  EXPECT_EQ(Up, (TVector{0, 1, 0, 5}));
}

// --- Points and triangles -----------------------------------------------------------------

TEST(Geometry3D, PointsAndCentroids) {
  TAffineVector P;
  MidPoint({0, 0, 0}, {2, 4, -6}, P);
  EXPECT_EQ(P, (TAffineVector{1, 2, -3}));
  // The last argument is a distance, not a fraction: 3 units along a line of length 10 lead from Z
  // = 1 to Z = 4.
  PointTowards({1, 1, 1}, {1, 1, 11}, P, 3);
  EXPECT_EQ(P, (TAffineVector{1, 1, 4}));
  // Equal points give no direction, so the start point is returned rather than a division by zero.
  PointTowards({1, 1, 1}, {1, 1, 1}, P, 3);
  EXPECT_EQ(P, (TAffineVector{1, 1, 1}));
  TriangleCentroid({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, P);
  ExpectNear(P, {1, 1, 0});
  // The preset Z of 9 shows that the flat version also writes Z, as 0.
  P = {9, 9, 9};
  TriangleCentroid2D(P, 0, 0, 3, 0, 0, 3);
  ExpectNear(P, {1, 1, 0});
  EXPECT_EQ(P[2], 0);
}

TEST(Geometry3D, DominantAxes) {
  // Sizes are compared without sign, and when X ties with Y or Z the later axis wins. The version
  // for four components ignores W, even if it is 100.
  EXPECT_EQ(DominantAxis({1, 1, 0}), 1);
  EXPECT_EQ(DominantAxis({1, 0, 1}), 2);
  EXPECT_EQ(DominantAxis({2, 1, 1}), 0);
  EXPECT_EQ(DominantAxis({0, -3, 1}), 1);
  EXPECT_EQ(DominantAxis4({0, 0, -1, 100}), 2);
  // The result is a code for the plane, not the index of the normal's axis: a triangle in XY has
  // its normal along Z, yet gives 0.
  EXPECT_EQ(TriangleNormalAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 0);  // XY plane
  EXPECT_EQ(TriangleNormalAxis({0, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1);  // YZ plane
  EXPECT_EQ(TriangleNormalAxis({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), 2);  // XZ plane
}

TEST(Geometry3D, IsDegenerateTriangle) {
  struct Case {
    TAffineVector A, B, C;
    float Tolerance;
    bool Expected;
  };
  // The same right triangle is accepted at tolerance 0.1 and called degenerate at 1. Two equal
  // corners count as degenerate even at tolerance 0.
  const std::vector<Case> Cases = {
      {{0, 0, 0}, {1, 0, 0}, {2, 0.01f, 0}, 0.1f, true},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.1f, false},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, true},
      {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 0.5f, true},
      {{1, 1, 1}, {1, 1, 1}, {5, 0, 0}, 0, true},  // two equal corners
  };
  for (const auto& C : Cases)
    EXPECT_EQ(IsDegenerateTriangle(C.A, C.B, C.C, C.Tolerance), C.Expected);
}

TEST(Geometry3D, TriangleMinAngle) {
  EXPECT_NEAR(TriangleMinAngle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), std::numbers::pi / 4, 1e-7);
  // With two equal corners, one side has no direction and no angle can be measured, so the result
  // is 0.
  EXPECT_EQ(TriangleMinAngle({0, 0, 0}, {1, 0, 0}, {0, 0, 0}), 0);
  EXPECT_EQ(TriangleMinAngle({1, 2, 3}, {1, 2, 3}, {4, 5, 6}), 0);
  EXPECT_NEAR(TriangleMinAngle({0, 0, 0}, {2, 0, 0}, {1, std::sqrt(3.0f), 0}), std::numbers::pi / 3,
              1e-6);
  // A flat triangle: 0, not NaN.
  EXPECT_NEAR(TriangleMinAngle({0, 0, 0}, {1, 0, 0}, {3, 0, 0}), 0, 1e-7);
}

TEST(Geometry3D, BarycentricCoords) {
  const TAffineVector A{1, 2, 3}, B{4, 2, 3}, C{1, 6, 3};
  // A quarter of each edge added to A gives P = (1.75, 3, 3). The weights for B and C are then
  // 0.25 each, and A gets the remaining 0.5.
  const TAffineVector P = VectorAdd(A, VectorAdd(VectorScale(VectorSubtract(B, A), 0.25f),
                                                 VectorScale(VectorSubtract(C, A), 0.25f)));
  TAffineVector W;
  BarycentricCoords(A, B, C, P, W);
  ExpectNear(W, {0.5f, 0.25f, 0.25f});
  BarycentricCoordsSafe(A, B, C, P, W);
  ExpectNear(W, {0.5f, 0.25f, 0.25f});

  // The plain version cannot handle P lying on corner A. The other one tries the corners in
  // another order and hands the weights back in the order A, B, C.
  BarycentricCoords(A, B, C, A, W);
  EXPECT_TRUE(std::isnan(W[0]) && std::isnan(W[1]) && std::isnan(W[2]));
  BarycentricCoordsSafe(A, B, C, A, W);
  ExpectNear(W, {1, 0, 0});
  BarycentricCoordsSafe(A, B, C, B, W);
  ExpectNear(W, {0, 1, 0});
  BarycentricCoordsSafe(A, B, C, C, W);
  ExpectNear(W, {0, 0, 1});

  // A point off the plane is projected into it.
  BarycentricCoords(A, B, C, VectorAdd(P, TAffineVector{0, 0, 5}), W);
  ExpectNear(W, {0.5f, 0.25f, 0.25f});
  // A triangle without area: every order fails.
  BarycentricCoordsSafe({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, W);
  EXPECT_TRUE(std::isnan(W[0]) && std::isnan(W[1]) && std::isnan(W[2]));
}

TEST(Geometry3D, AngleChordLength) {
  // The chord on a unit circle is 2 * |sin(angle / 2)|: half a turn gives 2 and a sixth of a turn
  // gives 1. The absolute value matters for negative angles and for those past a full turn, where
  // the sine is negative.
  EXPECT_NEAR(AngleChordLength(kPi), 2, 1e-6f);
  EXPECT_EQ(AngleChordLength(0), 0);
  EXPECT_NEAR(AngleChordLength(2 * kPi + 0.1f), AngleChordLength(0.1f), 1e-5f);
  EXPECT_NEAR(AngleChordLength(kPi / 3), 1, 1e-6f);
  EXPECT_NEAR(AngleChordLength(-kPi / 2), std::sqrt(2.0f), 1e-6f);
}

// --- Bounds -------------------------------------------------------------------------------

class BeepCounter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler captures this fixture, so TearDown has to remove it before the object is
    // destroyed.
    SetBeepHandler([this] { ++Beeps; });
  }
  void TearDown() override { SetBeepHandler(nullptr); }
  int Beeps = 0;
};

TEST_F(BeepCounter, PointsBounds) {
  TAffineVector Min{7, 7, 7}, Max{8, 8, 8};
  // An empty list has no bounds: it beeps once and leaves both outputs as they were.
  PointsBounds({}, Min, Max);
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(Min, (TAffineVector{7, 7, 7}));
  EXPECT_EQ(Max, (TAffineVector{8, 8, 8}));

  const std::vector<TAffineVector> One{{1, -2, 3}};
  PointsBounds(One, Min, Max);
  EXPECT_EQ(Min, One[0]);
  EXPECT_EQ(Max, One[0]);
  const std::vector<TAffineVector> Many{{1, -2, 3}, {-4, 5, 0}, {2, 0, 9}};
  PointsBounds(Many, Min, Max);
  EXPECT_EQ(Min, (TAffineVector{-4, -2, 0}));
  EXPECT_EQ(Max, (TAffineVector{2, 5, 9}));
  EXPECT_EQ(Beeps, 1);
}

TEST(Geometry3D, InitAndIncludeInBounds) {
  TAffineVector Min, Max;
  bool Changed = true;
  // Starts with an inverted box, Min at 1e9 and Max at -1e9, so the first point becomes both
  // corners. That works for coordinates between these two limits.
  InitBounds(Min, Max, &Changed);
  EXPECT_FALSE(Changed);
  EXPECT_EQ(Min, (TAffineVector{1e9f, 1e9f, 1e9f}));
  EXPECT_EQ(Max, (TAffineVector{-1e9f, -1e9f, -1e9f}));

  IncludeInBounds({1, 2, 3}, Min, Max, &Changed);
  EXPECT_TRUE(Changed);
  EXPECT_EQ(Min, (TAffineVector{1, 2, 3}));
  EXPECT_EQ(Max, (TAffineVector{1, 2, 3}));
  // Cleared by hand, so that the check below shows whether this one call sets it.
  Changed = false;
  IncludeInBounds({1, 2, 3}, Min, Max, &Changed);  // inside: no change
  EXPECT_FALSE(Changed);
  // The change flag is optional and may be null. This point lowers X to 0 and raises Y to 5, so
  // both corners move in one call.
  IncludeInBounds({0, 5, 3}, Min, Max, nullptr);
  EXPECT_EQ(Min, (TAffineVector{0, 2, 3}));
  EXPECT_EQ(Max, (TAffineVector{1, 5, 3}));
  // NaN is taken into Min, never into Max.
  IncludeInBounds({kNaN, 2, 3}, Min, Max, &Changed);
  EXPECT_TRUE(Changed);
  EXPECT_TRUE(std::isnan(Min[0]));
  EXPECT_EQ(Max[0], 1);

  TAffineVector Center, Size;
  // The centre is halfway, (-1 + 3) / 2 = 1 on X, and the size is the full extent, 4. A box that
  // is flat on Z has size 0 there.
  CenterAndSize({-1, 0, 2}, {3, 4, 2}, Center, Size);
  EXPECT_EQ(Center, (TAffineVector{1, 2, 2}));
  EXPECT_EQ(Size, (TAffineVector{4, 4, 0}));
}

// --- Helpers ------------------------------------------------------------------------------

TEST(Geometry3D, RandomColorIsOpaqueAndRepeatableFromASeed) {
  SetRandomSeed(42);
  TVector First;
  RandomColor(First);
  // Setting the same seed again restarts the sequence, so the second colour has to equal the first
  // exactly.
  SetRandomSeed(42);
  TVector Again;
  RandomColor(Again);
  EXPECT_EQ(First, Again);
  for (int I = 0; I < 1000; ++I) {
    TVector C;
    RandomColor(C);
    for (int K = 0; K < 3; ++K) {
      EXPECT_GE(C[K], 0.0f);
      // The upper limit is exclusive: 1 itself must not occur in a colour channel, while the
      // fourth component is exactly 1.
      EXPECT_LT(C[K], 1.0f);
    }
    EXPECT_EQ(C[3], 1.0f);
  }
}

TEST(Geometry3D, DoubleMinAndSingleIsNan) {
  EXPECT_EQ(DoubleMin(1, 2), 1);
  EXPECT_EQ(DoubleMin(2, 1), 1);
  EXPECT_TRUE(std::isnan(DoubleMin(1, std::nan(""))));  // B >= A fails: B
  // The result depends on the order of the arguments: 1 >= NaN is false as well, so B is returned,
  // which is 1 this time.
  EXPECT_EQ(DoubleMin(std::nan(""), 1), 1);
  EXPECT_TRUE(SingleIsNan(kNaN));
  // Infinity shares its exponent bits with NaN and differs only in the fraction, so a test of the
  // exponent alone would get this wrong.
  EXPECT_FALSE(SingleIsNan(std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(SingleIsNan(0));
}

}  // namespace
