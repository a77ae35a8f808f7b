// Extents measured along a turned box, the alignment of a box axis and the box fitted to four
// points.
#include "app/selection_extents.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/vector_geometry.h"

namespace {

constexpr float kQuarterPi = 0.78539816f;

TPointA Point(float X, float Y, float Z, bool Selected) {
  TPointA P;
  P.SetPosition({X, Y, Z});
  P.Selected = Selected ? 1 : 0;
  return P;
}

void ExpectNear(const TAffineVector& A, const TAffineVector& B, float Tolerance = 1e-4f) {
  for (size_t I = 0; I < 3; ++I) EXPECT_NEAR(A[I], B[I], Tolerance) << "component " << I;
}

TAffineVector Row(const TMatrix& M, size_t I) {
  return AffineVectorMake(M[I]);
}

void ExpectRotation(const TMatrix& M) {
  for (size_t I = 0; I < 3; ++I) EXPECT_NEAR(VectorLength(Row(M, I)), 1, 1e-5f) << "row " << I;
  EXPECT_NEAR(VectorDotProduct(Row(M, 0), Row(M, 1)), 0, 1e-5f);
  ExpectNear(VectorCrossProduct(Row(M, 0), Row(M, 1)), Row(M, 2));
  EXPECT_EQ(M[3], (TVector{0, 0, 0, 1}));
}

// A 2 x 2 x 2 square turned 45 degrees about Z around (10, 0, 0), selected but for one point
// far away, and a face group whose one selected triangle uses three of its corners.
TMeshA TurnedSquare() {
  TMeshA M;
  const float H = std::sqrt(2.0f);
  M.Points = {Point(10 + H, 0, -1, true), Point(10, H, -1, true), Point(10 - H, 0, 1, true),
              Point(10, -H, 1, true), Point(50, 50, 50, false)};
  TFaceA F;
  TTrigA T;
  T.P0 = 0, T.P1 = 1, T.P2 = 2, T.Selected = 1;
  TTrigA U;
  U.P0 = 2, U.P1 = 3, U.P2 = 4, U.Selected = 0;
  F.FgTrig = {T, U};
  M.FaceG.push_back(F);
  return M;
}

TEST(ExtentsInMatrix, AlongTheBoxAxesTheTurnedSquareFitsExactly) {
  const TMeshA M = TurnedSquare();
  // The frame's translation and scale play no part.
  TMatrix Frame = CreateRotationMatrixZ(kQuarterPi);
  Frame[0] = VectorScale(Frame[0], 3.0f);
  Frame[3] = {7, 8, 9, 1};
  struct TCase {
    const char* Name;
    bool Triangles;
    TMatrix Frame;
    TAffineVector Size, Centre;
  } const Cases[] = {
      {"points, turned", false, Frame, {2, 2, 2}, {10, 0, 0}},
      {"points, unturned",
       false,
       IdentityHmgMatrix,
       {2 * std::sqrt(2.0f), 2 * std::sqrt(2.0f), 2},
       {10, 0, 0}},
      // Corners 0, 1, 2: in the turned frame one half of the square's side along X.
      {"triangle corners, turned", true, Frame, {2, 2, 2}, {10, 0, 0}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TAffineVector Min, Max;
    const bool Any = C.Triangles ? ExtentsOfTriangleCornersInMatrix(M, 0, C.Frame, true, Min, Max)
                                 : ExtentsOfPointsInMatrix(M, C.Frame, true, Min, Max);
    ASSERT_TRUE(Any);
    ExpectNear(VectorSubtract(Max, Min), C.Size);
    if (!C.Triangles) ExpectNear(ExtentsCentreInMatrix(Min, Max, C.Frame), C.Centre);
  }
}

TEST(ExtentsInMatrix, NothingTakenGivesFalse) {
  TMeshA M = TurnedSquare();
  for (TPointA& P : M.Points) P.Selected = 0;
  M.FaceG[0].FgTrig[0].Selected = 0;
  TAffineVector Min, Max;
  EXPECT_FALSE(ExtentsOfPointsInMatrix(M, IdentityHmgMatrix, true, Min, Max));
  EXPECT_FALSE(ExtentsOfTriangleCornersInMatrix(M, 0, IdentityHmgMatrix, true, Min, Max));
  EXPECT_FALSE(ExtentsOfTriangleCornersInMatrix(M, 1, IdentityHmgMatrix, false, Min, Max));
  EXPECT_FALSE(ExtentsOfPointsInMatrix(TMeshA{}, IdentityHmgMatrix, false, Min, Max));
}

TEST(AlignBoxAxis, TheAxisTakesTheDirectionAndTheOtherStaysNearest) {
  const TAffineVector Diagonal = VectorNormalize(TAffineVector{1, 1, 0});
  struct TCase {
    const char* Name;
    TMatrix Start;
    TAffineVector V;
    bool YAxis;
    TAffineVector Aligned, Other;  // the axis aligned, the other of X and Y
  } const Cases[] = {
      // Y keeps too little of itself off the diagonal: rebuilt from the old X, in the XY plane.
      {"X on the diagonal", IdentityHmgMatrix, Diagonal, false, Diagonal,
       VectorNormalize(TAffineVector{1, -1, 0})},
      {"Y on Z keeps X", IdentityHmgMatrix, {0, 0, 1}, true, {0, 0, 1}, {1, 0, 0}},
      // Y lies along the new X direction: it cannot be kept and is rebuilt from the old X.
      {"X on the old Y", IdentityHmgMatrix, {0, 1, 0}, false, {0, 1, 0}, {1, 0, 0}},
      {"X on minus the old Y", IdentityHmgMatrix, {0, -1, 0}, false, {0, -1, 0}, {1, 0, 0}},
      {"Y on the old X", IdentityHmgMatrix, {1, 0, 0}, true, {1, 0, 0}, {0, -1, 0}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TMatrix M = AlignBoxAxis(C.Start, C.V, C.YAxis);
    ExpectRotation(M);
    ExpectNear(Row(M, C.YAxis ? 1 : 0), C.Aligned);
    ExpectNear(Row(M, C.YAxis ? 0 : 1), C.Other);
  }
}

TEST(FourPointBox, FitsTheBoxAndSwapsBAndCWhenDIsBelow) {
  struct TCase {
    const char* Name;
    std::array<TAffineVector, 4> Points;
    TAffineVector Position, Scale, X, Y, Z;
  } const Cases[] = {
      {"upright box",
       {{{1, 1, 1}, {5, 1, 1}, {3, 3, 1}, {0, 0, 4}}},
       {3, 2, 2.5f},
       {4, 2, 3},
       {1, 0, 0},
       {0, 1, 0},
       {0, 0, 1}},
      // D below the plane of A, B, C: B and C swap and the box stands on the other side.
      {"D below",
       {{{0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {1, 1, -3}}},
       {2, 1, -1.5f},
       {2, 4, 3},
       {0, 1, 0},
       {1, 0, 0},
       {0, 0, -1}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFourPointBox Box;
    ASSERT_TRUE(FitBoxToFourPoints(C.Points, Box));
    ExpectNear(Box.Position, C.Position);
    ExpectNear(Box.Scale, C.Scale);
    ExpectNear(Row(Box.Rotation, 0), C.X);
    ExpectNear(Row(Box.Rotation, 1), C.Y);
    ExpectNear(Row(Box.Rotation, 2), C.Z);
    ExpectNear(Box.Edges[0], C.Points[0]);
    ExpectNear(Box.Edges[5], VectorCombine(C.Points[0], C.Z, 1, C.Scale[2]));
  }
}

TEST(FourPointBox, TooFewOrDegeneratePointsGiveNoBox) {
  TMeshA M = TurnedSquare();
  std::array<TAffineVector, 4> Points;
  EXPECT_TRUE(FirstFourSelectedPoints(M, Points));
  ExpectNear(Points[3], M.Points[3].Position());
  M.Points[3].Selected = 0;
  EXPECT_FALSE(FirstFourSelectedPoints(M, Points));

  const std::array<TAffineVector, 4> Degenerate[] = {
      {{{0, 0, 0}, {0, 0, 0}, {0, 2, 0}, {0, 0, 3}}},  // A = B
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 3}}},  // A, B, C on one line
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 0, 0}}},  // D on the X edge
  };
  TFourPointBox Box;
  for (const auto& P : Degenerate) EXPECT_FALSE(FitBoxToFourPoints(P, Box));
}

}  // namespace
