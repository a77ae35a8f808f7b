// A triangle split along the segments where cutting triangles cross it: the pieces cover it
// once and turn as it does, no piece reaches across a cut, and each region between cuts tells
// which side of them it lies on.

#include "model/cut_triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// A mesh triangle in a tilted plane, its corners floats with all their bits in use.
const TExactPlane Tri{{TAffineVector{0.1f, 0.2f, 0.3f}, {4.7f, -0.4f, 0.9f}, {0.3f, 4.9f, -0.7f}}};

int AxisOf(const TExactPlane& P) {
  int Best = 0;
  for (int k = 1; k < 3; ++k) {
    const auto N = [&](int a) {
      const size_t i = static_cast<size_t>((a + 1) % 3), j = static_cast<size_t>((a + 2) % 3);
      return std::fabs((double{P.P[1][i]} - P.P[0][i]) * (double{P.P[2][j]} - P.P[0][j]) -
                       (double{P.P[1][j]} - P.P[0][j]) * (double{P.P[2][i]} - P.P[0][i]));
    };
    if (N(k) > N(Best)) Best = k;
  }
  return Best;
}

// Splits T along its crossings with the cutters, as the cut does: the crossings' ends on T's
// edges in order along them first, then the segments. The cutters' planes, by segment.
std::vector<TExactPlane> SplitAlong(TCutTriangulation& Out, const TExactPlane& T,
                                    const std::vector<TExactPlane>& Cutters) {
  std::vector<std::array<TCrossingEnd, 2>> Segments;
  std::vector<TExactPlane> Planes;
  std::array<std::vector<TExactPoint>, 3> OnEdges;
  for (const TExactPlane& S : Cutters) {
    std::array<TCrossingEnd, 2> Ends;
    if (!CrossTriangles(T, S, Ends)) continue;
    Segments.push_back(Ends);
    Planes.push_back(S);
    for (const TCrossingEnd& End : Ends)
      if (End.Edge >= 0) OnEdges[static_cast<size_t>(End.Edge)].push_back(End.Point);
  }
  for (size_t k = 0; k < 3; ++k) {
    const TExactPoint From = TExactPoint::Input(T.P[k]);
    std::vector<TExactPoint>& L = OnEdges[k];
    const auto Nearer = [&](const TExactPoint& a, const TExactPoint& b) {
      for (int c = 0; c < 3; ++c) {
        const int Towards = CompareCoordinate(TExactPoint::Input(T.P[(k + 1) % 3]), From, c);
        if (Towards != 0) return CompareCoordinate(a, b, c) * Towards < 0;
      }
      return false;
    };
    std::sort(L.begin(), L.end(), Nearer);
    L.erase(std::unique(L.begin(), L.end(), SamePlace), L.end());
  }
  Out.Reset(T, OnEdges);
  for (size_t s = 0; s < Segments.size(); ++s) {
    std::array<int32_t, 2> V;
    for (size_t e = 0; e < 2; ++e) {
      const TCrossingEnd& End = Segments[s][e];
      V[e] = End.Corner;
      if (End.Edge >= 0) {
        int32_t Number = 3;
        for (int k = 0; k < End.Edge; ++k) Number += static_cast<int32_t>(OnEdges[k].size());
        const auto& L = OnEdges[static_cast<size_t>(End.Edge)];
        for (size_t i = 0; i < L.size(); ++i)
          if (SamePlace(L[i], End.Point)) V[e] = Number + static_cast<int32_t>(i);
      } else if (End.Corner < 0) {
        V[e] = Out.AddPoint(End.Point);
      }
      EXPECT_GE(V[e], 0);
    }
    EXPECT_TRUE(Out.AddSegment(V[0], V[1], Planes[s]));
  }
  return Planes;
}

double AreaOf(const std::array<TAffineVector, 3>& C) {
  double d1[3], d2[3];
  for (size_t k = 0; k < 3; ++k) {
    d1[k] = double{C[1][k]} - C[0][k];
    d2[k] = double{C[2][k]} - C[0][k];
  }
  const double x = d1[1] * d2[2] - d1[2] * d2[1], y = d1[2] * d2[0] - d1[0] * d2[2],
               z = d1[0] * d2[1] - d1[1] * d2[0];
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

// The pieces cover the triangle once: their area is its area and each turns as it does.
void ExpectCover(const TCutTriangulation& Out, const TExactPlane& T) {
  const std::vector<TCutTriangulation::TPiece> Pieces = Out.Pieces();
  const int Axis = AxisOf(T);
  const int Turn = Orient2d(TExactPoint::Input(T.P[0]), TExactPoint::Input(T.P[1]),
                            TExactPoint::Input(T.P[2]), Axis);
  double Area = 0;
  for (const TCutTriangulation::TPiece& P : Pieces) {
    std::array<TAffineVector, 3> C;
    for (size_t k = 0; k < 3; ++k) C[k] = Out.Vertex(P.V[k]).Rounded();
    Area += AreaOf(C);
    EXPECT_EQ(Orient2d(Out.Vertex(P.V[0]), Out.Vertex(P.V[1]), Out.Vertex(P.V[2]), Axis), Turn);
  }
  EXPECT_NEAR(Area, AreaOf(T.P), 1e-5);
}

// The side of the plane that a piece's corners off it lie on; 0 when on both.
int SideOf(const TCutTriangulation& Out, const TCutTriangulation::TPiece& P,
           const TExactPlane& Plane) {
  int Above = 0, Below = 0;
  for (const int32_t v : P.V) {
    const int s = Orient3d(Plane, Out.Vertex(v));
    Above += s > 0;
    Below += s < 0;
  }
  return Above && Below ? 0 : Above ? 1 : -1;
}

TEST(CutTriangulation, TwoCrossingCutsMeetWhereTheirPlanesDo) {
  // Two blades through the whole triangle, crossing inside it.
  const std::vector<TExactPlane> Blades{
      {{TAffineVector{2.1f, -3, -4}, {2.3f, 9, -4}, {1.9f, 2, 5}}},
      {{TAffineVector{-3, 1.9f, -4}, {9, 2.2f, -4}, {2, 1.7f, 6}}}};
  TCutTriangulation Out;
  const std::vector<TExactPlane> Planes = SplitAlong(Out, Tri, Blades);
  ASSERT_EQ(Planes.size(), 2u);
  ExpectCover(Out, Tri);
  // Four points on the edges, and where the blades cross.
  ASSERT_EQ(Out.VertexCount(), 8u);
  EXPECT_EQ(Out.Vertex(7).Kind(), TExactPoint::TKind::ThreePlanes);
  // No piece reaches across a blade; a region in front of both or behind both says so, the two
  // between them do not.
  int Sides[3] = {0, 0, 0};
  for (const TCutTriangulation::TPiece& P : Out.Pieces()) {
    const int A = SideOf(Out, P, Blades[0]), B = SideOf(Out, P, Blades[1]);
    ASSERT_NE(A, 0);
    ASSERT_NE(B, 0);
    EXPECT_EQ(P.Side, A == B ? A : 0);
    ++Sides[P.Side + 1];
  }
  EXPECT_GT(Sides[0], 0);
  EXPECT_GT(Sides[1], 0);
  EXPECT_GT(Sides[2], 0);
}

TEST(CutTriangulation, ABoxThroughTheTriangleCutsOutItsSection) {
  // A box crossing the triangle's plane inside it, its faces outwards: its section is a loop
  // of segments inside the triangle whose ends the neighbouring faces make each their own way.
  const TAffineVector Lo{1.1f, 0.9f, -1.3f}, Hi{2.3f, 2.1f, 1.7f};
  const auto C = [&](int i) {
    return TAffineVector{(i & 1) ? Hi[0] : Lo[0], (i & 2) ? Hi[1] : Lo[1], (i & 4) ? Hi[2] : Lo[2]};
  };
  const int Faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<TExactPlane> Box;
  for (const auto& F : Faces) {
    Box.push_back({{C(F[0]), C(F[1]), C(F[2])}});
    Box.push_back({{C(F[0]), C(F[2]), C(F[3])}});
  }
  TCutTriangulation Out;
  SplitAlong(Out, Tri, Box);
  ExpectCover(Out, Tri);
  double Inside = 0;
  for (const TCutTriangulation::TPiece& P : Out.Pieces()) {
    std::array<TAffineVector, 3> V;
    double Middle[3] = {0, 0, 0};
    for (size_t k = 0; k < 3; ++k) {
      V[k] = Out.Vertex(P.V[k]).Rounded();
      for (size_t c = 0; c < 3; ++c) Middle[c] += V[k][c] / 3.0;
    }
    bool In = true;
    for (size_t c = 0; c < 3; ++c) In = In && Middle[c] > Lo[c] && Middle[c] < Hi[c];
    EXPECT_EQ(P.Side, In ? -1 : 1);
    if (In) Inside += AreaOf(V);
  }
  EXPECT_GT(Inside, 0.5);
}

TEST(CutTriangulation, ACutEndingInsideTellsNoSide) {
  // A blade from one edge to the middle of the triangle.
  const std::vector<TExactPlane> Blade{
      {{TAffineVector{2.1f, -3, -4}, {2.3f, 2, -4}, {1.9f, 2, 5}}}};
  TCutTriangulation Out;
  SplitAlong(Out, Tri, Blade);
  ExpectCover(Out, Tri);
  EXPECT_EQ(Out.VertexCount(), 5u);
  for (const TCutTriangulation::TPiece& P : Out.Pieces()) EXPECT_EQ(P.Side, 0);
}

TEST(CutTriangulation, FanAlongEdges) {
  // (0, 0), (4, 0), (0, 4) with points (1, 0), (2, 0) on the first edge and (0, 2) on the last.
  const std::array<std::array<double, 2>, 6> At{{{0, 0}, {4, 0}, {0, 4}, {1, 0}, {2, 0}, {0, 2}}};
  const std::vector<std::array<int32_t, 3>> Pieces = FanAlongEdges({0, 1, 2}, {{{3, 4}, {}, {5}}});
  ASSERT_EQ(Pieces.size(), 4u);
  double Area = 0;
  for (const auto& P : Pieces) {
    const auto& a = At[static_cast<size_t>(P[0])];
    const auto& b = At[static_cast<size_t>(P[1])];
    const auto& c = At[static_cast<size_t>(P[2])];
    const double Twice = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    EXPECT_GT(Twice, 0);
    Area += Twice / 2;
  }
  EXPECT_DOUBLE_EQ(Area, 8);
}

}  // namespace
