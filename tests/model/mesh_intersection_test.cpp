#include "model/mesh_intersection.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/vector_geometry.h"
#include "mesh_fixtures.h"

namespace {

using TTri = std::array<TAffineVector, 3>;

// A horizontal triangle facing up (or down, Flipped) in z = 0.
TTri Floor(bool Flipped = false) {
  if (Flipped) return {TAffineVector{-2, -2, 0}, {0, 2, 0}, {2, -2, 0}};
  return {TAffineVector{-2, -2, 0}, {2, -2, 0}, {0, 2, 0}};
}
// A vertical triangle in y = 0, apex down at (0, 0, -1), whose two lower edges pass through the
// floor at (-0.5, 0, 0) and (0.5, 0, 0).
const TTri Blade{TAffineVector{0, 0, -1}, {-1, 0, 1}, {1, 0, 1}};

TInters Load(const TTri& A, const TTri& B) {
  TInters R;
  SetIntersTriangles(R, A[0], A[1], A[2], B[0], B[1], B[2]);
  return R;
}

float Area(const std::vector<TAffineVector>& Pieces) {
  float Sum = 0;
  for (size_t i = 0; i + 2 < Pieces.size(); i += 3)
    Sum += 0.5f * VectorLength(VectorCrossProduct(VectorSubtract(Pieces[i + 1], Pieces[i]),
                                                  VectorSubtract(Pieces[i + 2], Pieces[i])));
  return Sum;
}

float Area(const TTri& T) {
  return Area(std::vector<TAffineVector>(T.begin(), T.end()));
}

// The pieces of triangle t tile it and each faces like it.
void ExpectTiles(const TInters& R, int t) {
  const TTri& T = t == 0 ? R.TriA : R.TriB;
  const auto& S1 = R.PiecesSide1[static_cast<size_t>(t)];
  const auto& S2 = R.PiecesSide2[static_cast<size_t>(t)];
  EXPECT_NEAR(Area(S1) + Area(S2), Area(T), 1e-4f) << "triangle " << t;
  const TAffineVector n = CalcPlaneNormal(T[0], T[1], T[2]);
  for (const auto* List : {&S1, &S2})
    for (size_t i = 0; i + 2 < List->size(); i += 3)
      EXPECT_GT(VectorDotProduct(CalcPlaneNormal((*List)[i], (*List)[i + 1], (*List)[i + 2]), n),
                0.99f)
          << "triangle " << t << " piece " << i / 3;
}

// Every point of the list lies on the given side of the plane (1 above, -1 below).
void ExpectSide(const std::vector<TAffineVector>& Pieces, const THmgPlane& Plane, int Side) {
  for (const TAffineVector& P : Pieces)
    EXPECT_GE(Side * PlaneEvaluatePoint(Plane, P), -1e-5f) << P[0] << " " << P[1] << " " << P[2];
}

bool Contains(const std::vector<TAffineVector>& Pieces, const TAffineVector& P) {
  for (const TAffineVector& Q : Pieces)
    if (Q == P) return true;
  return false;
}

// ---- The blade through the floor: the blade cut through two edges, the floor around the
// segment ----

TEST(IntersectTrianglePair, BladeThroughTheFloorCutsBothByTheirSchemes) {
  for (const bool Flipped : {false, true}) {
    SCOPED_TRACE(Flipped ? "floor facing down" : "floor facing up");
    TInters R = Load(Blade, Floor(Flipped));
    std::vector<std::string> Messages;
    ASSERT_TRUE(IntersectTrianglePair(R, 2, 2, false, &Messages));
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(R.HitCount, (std::array<int32_t, 2>{2, 0}));
    fixtures::ExpectNear(R.Hits[0][0], {-0.5f, 0, 0});
    fixtures::ExpectNear(R.Hits[0][1], {0.5f, 0, 0});

    // The blade: the apex piece on one side of the floor, the two upper pieces on the other;
    // side 1 is the side the floor faces.
    const auto& ApexSide = Flipped ? R.PiecesSide1[0] : R.PiecesSide2[0];
    const auto& TopSide = Flipped ? R.PiecesSide2[0] : R.PiecesSide1[0];
    EXPECT_EQ(ApexSide.size(), 3u);
    EXPECT_EQ(TopSide.size(), 6u);
    EXPECT_TRUE(Contains(ApexSide, Blade[0]));
    ExpectSide(R.PiecesSide1[0], R.UnitPlanes[1], 1);
    ExpectSide(R.PiecesSide2[0], R.UnitPlanes[1], -1);
    ExpectTiles(R, 0);

    // The floor: a fan of five around the segment, the pieces reaching beyond the blade's
    // plane in the blade's facing direction on side 1.
    EXPECT_EQ(R.PiecesSide1[1].size() + R.PiecesSide2[1].size(), 15u);
    EXPECT_EQ(R.PiecesSide1[1].size(), 9u);
    ExpectTiles(R, 1);

    // Mode 1 takes the other sides; mode 0 leaves a triangle's lists alone.
    TInters R1 = Load(Blade, Floor(Flipped));
    ASSERT_TRUE(IntersectTrianglePair(R1, 1, 0, false));
    EXPECT_EQ(R1.PiecesSide1[0], R.PiecesSide2[0]);
    EXPECT_EQ(R1.PiecesSide2[0], R.PiecesSide1[0]);
    EXPECT_TRUE(R1.PiecesSide1[1].empty() && R1.PiecesSide2[1].empty());
  }
}

TEST(IntersectTrianglePair, CrossedLinksEachCutFromEdgeToInside) {
  // A in y = 0 and B in x = 0, each piercing the other with one edge: the segment runs from
  // (0, 0, 0) on A's bottom edge to (0, 0, 1) on B's top edge.
  const TTri A{TAffineVector{-1, 0, 0}, {1, 0, 0}, {0, 0, 2}};
  const TTri B{TAffineVector{0, -1, 1}, {0, 1, 1}, {0, 0, -1}};
  TInters R = Load(A, B);
  ASSERT_TRUE(IntersectTrianglePair(R, 2, 2, false));
  EXPECT_EQ(R.HitCount, (std::array<int32_t, 2>{1, 1}));
  fixtures::ExpectNear(R.Hits[0][0], {0, 0, 0});
  fixtures::ExpectNear(R.Hits[1][0], {0, 0, 1});
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(R.PiecesSide1[static_cast<size_t>(t)].size(), 6u) << t;
    EXPECT_EQ(R.PiecesSide2[static_cast<size_t>(t)].size(), 6u) << t;
    ExpectTiles(R, t);
  }
}

TEST(IntersectTrianglePair, AHitNextToACornerOfTheOtherTriangleIsThatCorner) {
  // A in x = 0: its left lower edge meets the floor at (0, 0, 0), its right one a few 1e-7
  // beyond the floor's corner (0, 2, 0).
  const TTri A{TAffineVector{0, 1, -1}, {0, -1, 1}, {0, 3.0000005f, 1}};
  const TTri B = Floor();
  TInters R = Load(A, B);
  ASSERT_TRUE(IntersectTrianglePair(R, 2, 2, false));
  EXPECT_EQ(R.CornerHitCount[0], 1);
  ASSERT_EQ(R.HitCount, (std::array<int32_t, 2>{2, 0}));
  EXPECT_EQ(R.Hits[0][1], B[2]);
  EXPECT_TRUE(Contains(R.PiecesSide1[0], B[2]) || Contains(R.PiecesSide2[0], B[2]));
  // The floor's fan ends at its own corner: three pieces, no sliver next to it.
  EXPECT_EQ(R.PiecesSide1[1].size() + R.PiecesSide2[1].size(), 9u);
  ExpectTiles(R, 0);
  ExpectTiles(R, 1);
}

TEST(IntersectTrianglePair, ACutThatStopsLeavesThatTriangleNoPieces) {
  // B stands on A with its top edge lying in A: both of B's ends are its own corners.
  const TTri A{TAffineVector{-3, -3, 0}, {3, -3, 0}, {0, 3, 0}};
  const TTri B{TAffineVector{0, 0, -1}, {-1, 0, 0}, {1, 0, 0}};
  TInters R = Load(A, B);
  // Pieces of an earlier pair must not survive.
  R.PiecesSide1[1] = {B[0], B[1], B[2]};
  fixtures::BeepCounter Beeps;
  std::vector<std::string> Messages;
  EXPECT_TRUE(IntersectTrianglePair(R, 2, 2, false, &Messages));
  EXPECT_EQ(Messages, std::vector<std::string>{"Error 123"});
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_TRUE(R.PiecesSide1[1].empty());
  EXPECT_TRUE(R.PiecesSide2[1].empty());
  // A is still cut around the segment.
  ExpectTiles(R, 0);
}

// Two triangles meeting along x = 0 in z = 0, and a blade hanging below the plane whose top edge
// lies in it a hair right of the shared edge, inside the right triangle. The angle test, with its
// tolerance, takes the blade's top corners in the left triangle as well, and in the right one
// takes the upper corner in the fan piece beside the thin one along the shared edge that holds
// it. Cut so, the pieces overlapped (the two triangles' pieces covered 8.0034 for 8).
TEST(IntersectTrianglePair, ABladeBesideASharedEdgeCutsOnlyTheTriangleItLiesIn) {
  const TTri Left{TAffineVector{-2, -2, 0}, {0, -2, 0}, {0, 2, 0}};
  const TTri Right{TAffineVector{0, -2, 0}, {2, 2, 0}, {0, 2, 0}};
  const TTri Blades[] = {{TAffineVector{0.0007f, -0.5f, 0}, {0.0002f, 0.5f, 0}, {0.0016f, 0, -1}},
                         {TAffineVector{0.000708898122f, -0.499898076f, 0},
                          {0.000190393359f, 0.499064624f, 0},
                          {0.0015749645f, -0.00234442856f, -1}}};
  for (const TTri& Cutter : Blades) {
    // The left triangle does not hold the segment: a fan from outside it would fold over itself.
    TInters L = Load(Left, Cutter);
    EXPECT_FALSE(IntersectTrianglePair(L, 2, 0, false));
    EXPECT_TRUE(L.PiecesSide1[0].empty() && L.PiecesSide2[0].empty());
    // The right one is cut round the segment; its pieces cover it once, each facing like it.
    TInters R = Load(Right, Cutter);
    ASSERT_TRUE(IntersectTrianglePair(R, 2, 0, false));
    double Sum = 0;
    for (const auto* List : {&R.PiecesSide1[0], &R.PiecesSide2[0]})
      for (size_t i = 0; i + 2 < List->size(); i += 3) {
        const TAffineVector n = VectorCrossProduct(VectorSubtract((*List)[i + 1], (*List)[i]),
                                                   VectorSubtract((*List)[i + 2], (*List)[i]));
        EXPECT_GT(n[2], 0) << "piece " << i / 3;
        Sum += 0.5 * std::sqrt(double{n[0]} * n[0] + double{n[1]} * n[1] + double{n[2]} * n[2]);
      }
    EXPECT_NEAR(Sum, 4, 1e-5);
  }
}

// Triangles of a sphere's cutter hanging just above or below a large face of a box: a corner
// 0.002 to 0.013 off the face's plane sees the face's corners at an angle sum within the
// point-in-triangle test's tolerance, but lies off the face; the cut must follow the plane
// crossing instead. Each face is cut along the crossing of the cutter with its plane: every
// piece lies in the face, and the pieces cover it once.
TEST(IntersectTrianglePair, ACornerNearALargeFaceIsNoHitOnIt) {
  struct TCase {
    TTri A, B;
  };
  const TCase Cases[] = {
      {{TAffineVector{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}},
       {TAffineVector{-0.196431652f, -0.4783701f, 0.137299672f},
        {-0.200475886f, -0.488133699f, 0.0299999993f},
        {0.00999999978f, -0.519431889f, 0.137299672f}}},
      {{TAffineVector{-0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}},
       {TAffineVector{-0.498133719f, 0.0199999996f, 0.240475893f},
        {-0.488370121f, 0.226431653f, 0.137299672f},
        {-0.52943188f, 0.0199999996f, 0.137299672f}}},
      {{TAffineVector{-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}},
       {TAffineVector{0.0905456394f, -0.174454376f, 0.538133681f},
        {0.00999999978f, -0.285563618f, 0.487308294f},
        {0.126934141f, -0.262303978f, 0.487308294f}}},
      {{TAffineVector{0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}},
       {TAffineVector{0.479454368f, -0.174454376f, 0.240475893f},
        {0.508370101f, -0.186431661f, 0.137299672f},
        {0.5181337f, 0.0199999996f, 0.240475893f}}},
  };
  for (const TCase& c : Cases) {
    TInters R = Load(c.A, c.B);
    ASSERT_TRUE(IntersectTrianglePair(R, 2, 0, false));
    ExpectTiles(R, 0);
    const TAffineVector n = CalcPlaneNormal(c.A[0], c.A[1], c.A[2]);
    for (const auto* List : {&R.PiecesSide1[0], &R.PiecesSide2[0]})
      for (const TAffineVector& P : *List)
        EXPECT_NEAR(VectorDotProduct(VectorSubtract(P, c.A[0]), n), 0, 1e-6f)
            << P[0] << " " << P[1] << " " << P[2];
    // The pieces' areas add up to the face's to the rounding of its corners.
    EXPECT_NEAR(Area(R.PiecesSide1[0]) + Area(R.PiecesSide2[0]), Area(c.A), 1e-6f);
  }
}

struct RefusedCase {
  const char* Name;
  TTri A, B;
  bool FoundByTestRun;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.Name;
}

class IntersectRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(IntersectRefused, GivesFalseAndNoPieces) {
  const RefusedCase& c = GetParam();
  TInters R = Load(c.A, c.B);
  EXPECT_EQ(IntersectTrianglePair(R, 2, 2, true), c.FoundByTestRun);
  std::vector<std::string> Messages;
  EXPECT_FALSE(IntersectTrianglePair(R, 2, 2, false, &Messages));
  EXPECT_TRUE(Messages.empty());
  for (int t = 0; t < 2; ++t)
    EXPECT_TRUE(R.PiecesSide1[static_cast<size_t>(t)].empty() &&
                R.PiecesSide2[static_cast<size_t>(t)].empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, IntersectRefused,
    ::testing::Values(
        RefusedCase{
            "ParallelPlanes", Floor(), {TAffineVector{-2, -2, 1}, {2, -2, 1}, {0, 2, 1}}, false},
        RefusedCase{
            "SharedEdge", Floor(), {TAffineVector{-2, -2, 0}, {2, -2, 0}, {0, 0, 3}}, false},
        RefusedCase{"DegenerateA", {TAffineVector{0, 0, -1}, {0, 0, 0}, {0, 0, 1}}, Floor(), false},
        // Touching at one shared corner only: no segment.
        RefusedCase{
            "SharedCornerOnly", Floor(), {TAffineVector{0, 2, 0}, {0, 3, -1}, {0, 3, 1}}, false},
        // The blade pulled back so that it only crosses the floor's plane beside it.
        RefusedCase{"CrossesThePlaneOnly",
                    {TAffineVector{0, 5, -1}, {-1, 5, 1}, {1, 5, 1}},
                    Floor(),
                    false},
        // A lying inside the floor: a segment between two of A's corners, which cuts nothing.
        RefusedCase{"BothEndsAtCornersOfA",
                    {TAffineVector{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}},
                    Floor(),
                    true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(IntersectTrianglePair, SwappingSidesTwiceRestoresTheLists) {
  TInters R = Load(Blade, Floor());
  ASSERT_TRUE(IntersectTrianglePair(R, 2, 2, false));
  const TInters Before = R;
  SwapIntersSides(R);
  EXPECT_EQ(R.PiecesSide1, Before.PiecesSide2);
  EXPECT_EQ(R.PiecesSide2, Before.PiecesSide1);
  SwapIntersSides(R);
  EXPECT_EQ(R.PiecesSide1, Before.PiecesSide1);
  EXPECT_EQ(R.PiecesSide2, Before.PiecesSide2);
}

// ---- The point tests ----

TEST(IntersectionHelpers, PointInTriangle) {
  const TAffineVector A{0, 0, 0}, B{3, 0, 0}, C{0, 3, 0};
  struct Case {
    TAffineVector P;
    bool Inside;
  };
  for (const Case& c : std::vector<Case>{{{1, 1, 0}, true},
                                         {{1.5f, 0, 0}, true},  // on an edge
                                         {{1.5f, -0.01f, 0}, false},
                                         {{2, 2, 0}, false},
                                         {{1, 1, 1}, false}})  // off the plane
    EXPECT_EQ(PointInTriangle(c.P, A, B, C), c.Inside) << c.P[0] << " " << c.P[1] << " " << c.P[2];
}

TEST(IntersectionHelpers, DistanceOutsideTriangle) {
  const TAffineVector A{0, 0, 0}, B{3, 0, 0}, C{0, 3, 0};
  struct Case {
    TAffineVector P;
    double Outside;
  };
  for (const Case& c : std::vector<Case>{{{1, 1, 0}, 0},
                                         {{1.5f, 0, 0}, 0},  // on an edge
                                         {{1, 1, 5}, 0},     // above the inside
                                         {{1.5f, -0.25f, 0}, 0.25},
                                         {{-1, 1, 2}, 1},   // beyond one edge, lifted
                                         {{-1, -2, 0}, 2},  // beyond a corner
                                         {{2, 2, 0}, std::sqrt(0.5)}})
    EXPECT_NEAR(DistanceOutsideTriangle(c.P, A, B, C), c.Outside, 1e-6)
        << c.P[0] << " " << c.P[1] << " " << c.P[2];
  EXPECT_TRUE(std::isinf(DistanceOutsideTriangle({1, 1, 0}, A, B, {6, 0, 0})));
}

TEST(IntersectionHelpers, SegmentPlaneHit) {
  const THmgPlane Plane{0, 0, 1, -1};  // z = 1
  struct Case {
    TAffineVector A, B;
    bool Hit;
    TAffineVector Point;
  };
  for (const Case& c : std::vector<Case>{{{0, 0, 0}, {2, 0, 2}, true, {1, 0, 1}},
                                         {{0, 0, 0}, {2, 0, 0}, false, {}},   // parallel
                                         {{0, 0, 0}, {0, 0, 1}, false, {}},   // at an end
                                         {{0, 0, 2}, {0, 0, 3}, false, {}}})  // beyond the ends
  {
    TAffineVector P{9, 9, 9};
    EXPECT_EQ(SegmentPlaneHit(c.A, c.B, Plane, P), c.Hit);
    if (c.Hit) fixtures::ExpectNear(P, c.Point);
  }
}

TEST(IntersectionHelpers, CoincidentCornerTakesTheFirstWithinTheTolerance) {
  const TAffineVector A{0, 0, 0}, B{1, 0, 0}, C{1, 0, 0};
  int32_t Index = -1;
  EXPECT_TRUE(CoincidentCorner({1, 2e-7f, 2e-7f}, A, B, Index, C));
  EXPECT_EQ(Index, 1);
  EXPECT_FALSE(CoincidentCorner({1, 4e-7f, 4e-7f}, A, B, Index, C));
  EXPECT_TRUE(CoincidentCorner({0, 0, 0}, A, B, Index, C));
  EXPECT_EQ(Index, 0);
}

}  // namespace
