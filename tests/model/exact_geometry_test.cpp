// The cut's exact points and tests: a point made two ways is one place, a point lies exactly on
// the lines and planes it was made from, whatever the floats' last bits and sizes.

#include "model/exact_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

TExactPlane Plane(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C) {
  return {{A, B, C}};
}

// The projection in which the plane shows its largest face.
int Axis(const TExactPlane& P) {
  int Best = 0;
  double Largest = -1;
  for (int k = 0; k < 3; ++k) {
    const size_t i = static_cast<size_t>((k + 1) % 3), j = static_cast<size_t>((k + 2) % 3);
    const double n = std::fabs((double{P.P[1][i]} - P.P[0][i]) * (double{P.P[2][j]} - P.P[0][j]) -
                               (double{P.P[1][j]} - P.P[0][j]) * (double{P.P[2][i]} - P.P[0][i]));
    if (n > Largest) {
      Largest = n;
      Best = k;
    }
  }
  return Best;
}

TEST(ExactGeometry, APointLiesExactlyOnWhatItWasMadeFrom) {
  // Floats with all their bits in use, and the same at the size of a far model and of a huge
  // one (1e36: products of the three-plane points' coordinates overflow double precision).
  for (const float Size : {1.0f, 700.0f, 1e36f}) {
    SCOPED_TRACE(Size);
    const auto At = [Size](float x, float y, float z) {
      return TAffineVector{x * Size, y * Size, z * Size};
    };
    const TExactPlane T = Plane(At(0.1f, 0.2f, 0.3f), At(1.7f, -0.4f, 0.9f), At(0.3f, 1.9f, -0.7f));
    const TExactPlane S = Plane(At(0.9f, -1.3f, 2.1f), At(0.7f, 2.3f, -1.1f), At(1.3f, 0.1f, 0.2f));
    const TExactPlane U = Plane(At(-0.6f, 0.4f, 1.1f), At(2.2f, 0.8f, -0.3f), At(0.5f, 2.6f, 0.7f));
    // Where T's edge crosses S, made from either end.
    const TExactPoint X = TExactPoint::LinePlane(T.P[0], T.P[1], S);
    EXPECT_TRUE(SamePlace(X, TExactPoint::LinePlane(T.P[1], T.P[0], S)));
    EXPECT_EQ(Orient3d(S, X), 0);
    EXPECT_EQ(Orient3d(T, X), 0);
    EXPECT_EQ(Orient2d(TExactPoint::Input(T.P[0]), TExactPoint::Input(T.P[1]), X, Axis(T)), 0);
    // Where the three planes meet: on each of them, and on the line where two of them cross.
    const TExactPoint Y = TExactPoint::ThreePlanes(T, S, U);
    EXPECT_TRUE(SamePlace(Y, TExactPoint::ThreePlanes(U, T, S)));
    for (const TExactPlane* P : {&T, &S, &U}) EXPECT_EQ(Orient3d(*P, Y), 0);
    const TExactPoint Z = TExactPoint::LinePlane(T.P[1], T.P[2], S);
    EXPECT_EQ(Orient2d(X, Z, Y, Axis(T)), 0);
    // The same line's points in order, and a point beside it on its side.
    EXPECT_NE(Orient2d(X, Z, TExactPoint::Input(T.P[1]), Axis(T)), 0);
  }
}

TEST(ExactGeometry, APrimitiveEdgeThroughAMeshEdgeMeetsItAtOnePlace) {
  // The mesh edge A-B and a primitive edge C-D through its point X (floats that hold X, A, B,
  // C and D exactly): the crossing of A-B with the primitive triangle's plane is the crossing
  // of C-D with the mesh triangle's plane.
  const TAffineVector X{0.375f, 0.625f, 0.25f}, d{0.25f, -0.125f, 0.5f}, e{0.0625f, 0.1875f, -0.5f};
  const TAffineVector A{X[0] - d[0], X[1] - d[1], X[2] - d[2]},
      B{X[0] + d[0], X[1] + d[1], X[2] + d[2]};
  const TAffineVector C{X[0] - e[0], X[1] - e[1], X[2] - e[2]},
      D{X[0] + 3 * e[0], X[1] + 3 * e[1], X[2] + 3 * e[2]};
  const TExactPlane Mesh = Plane(A, B, {0.1f, 0.9f, -0.3f});
  const TExactPlane Primitive = Plane(C, D, {1.3f, -0.2f, 0.4f});
  const TExactPoint OnMeshEdge = TExactPoint::LinePlane(A, B, Primitive);
  const TExactPoint OnPrimitiveEdge = TExactPoint::LinePlane(C, D, Mesh);
  EXPECT_TRUE(SamePlace(OnMeshEdge, OnPrimitiveEdge));
  EXPECT_TRUE(SamePlace(OnMeshEdge, TExactPoint::Input(X)));
  EXPECT_EQ(OnMeshEdge.Rounded(), X);
  // A point a float's step away is another place.
  const TExactPoint Beside = TExactPoint::Input({std::nextafter(X[0], 1.0f), X[1], X[2]});
  EXPECT_FALSE(SamePlace(OnMeshEdge, Beside));
  EXPECT_EQ(CompareCoordinate(OnMeshEdge, Beside, 0), -1);
}

TEST(ExactGeometry, RoundedIsAFloatBesideThePoint) {
  // Where x = y crosses x = 1, and x + 2 y = 1.
  const TExactPoint One =
      TExactPoint::LinePlane({0, 0, 0}, {3, 3, 0}, Plane({1, 0, 0}, {1, 1, 0}, {1, 0, 1}));
  EXPECT_EQ(One.Rounded(), (TAffineVector{1, 1, 0}));
  const TExactPoint Third =
      TExactPoint::LinePlane({0, 0, 0}, {1, 1, 0}, Plane({1, 0, 0}, {0, 0.5f, 0}, {0, 0.5f, 1}));
  for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(Third.Rounded()[k], 1.0 / 3, 3e-8);
  EXPECT_EQ(Third.Rounded()[2], 0.0f);
}

// Where a primitive triangle S crosses a mesh triangle T, seen from T.
TEST(ExactGeometry, TriangleCrossings) {
  const TExactPlane Floor = Plane({-2, -2, 0}, {2, -2, 0}, {0, 2, 0});
  struct TCase {
    const char* Name;
    TExactPlane S;
    bool Crosses;
    // The ends, in either order: a corner of the floor (0..2), inside an edge (10..12) or
    // inside the floor (-1).
    std::array<int, 2> Ends;
  };
  const TCase Cases[] = {
      {"through two edges", Plane({0.5f, -5, -1}, {0.5f, 5, -1}, {0.5f, 0, 3}), true, {10, 11}},
      {"from a corner", Plane({0, -5, -1}, {0, 5, -1}, {0, 0, 3}), true, {2, 10}},
      {"inside", Plane({0, 0, -1}, {-1, 0, 1}, {1, 0, 1}), true, {-1, -1}},
      {"from an edge to inside", Plane({0, 0, -1}, {-3, 0, 1}, {1, 0, 1}), true, {-1, 12}},
      {"above", Plane({0, 0, 1}, {-1, 0, 2}, {1, 0, 2}), false, {}},
      {"touching at a point", Plane({0, 0, 0}, {-1, 0, 1}, {1, 0, 1}), false, {}},
      {"in its plane", Plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), false, {}},
      {"along its edge", Plane({-3, -2, 0}, {3, -2, 0}, {0, -2, 3}), false, {}},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    std::array<TCrossingEnd, 2> Ends;
    ASSERT_EQ(CrossTriangles(Floor, c.S, Ends), c.Crosses);
    if (!c.Crosses) continue;
    std::array<int, 2> Got;
    for (size_t e = 0; e < 2; ++e) {
      const TCrossingEnd& End = Ends[e];
      Got[e] = End.Corner >= 0 ? End.Corner : End.Edge >= 0 ? 10 + End.Edge : -1;
      EXPECT_EQ(Orient3d(Floor, End.Point), 0);
      EXPECT_EQ(Orient3d(c.S, End.Point), 0);
    }
    std::sort(Got.begin(), Got.end());
    EXPECT_EQ(Got, c.Ends);
  }
}

// The ray from the middle of a piece: through a face's inside at a distance, leaving or
// entering it by the way the face looks; at its start on a face (inside or on its border);
// through a face's border or along its plane, which tells nothing.
TEST(ExactGeometry, RaysFromAPiecesMiddle) {
  // A piece of the plane z = 0 with its middle at (1, 1, 0); the ray goes down.
  const std::array<TExactPoint, 3> Piece{
      TExactPoint::Input({0, 0, 0}), TExactPoint::Input({3, 0, 0}), TExactPoint::Input({0, 3, 0})};
  const TCentroidRay Down(Piece, {0, 0, -1});
  struct TCase {
    const char* Name;
    TExactPlane S;
    TRayCrossing Want;
  };
  const TCase Cases[] = {
      {"below, facing up", Plane({-5, -5, -1}, {5, -5, -1}, {0, 5, -1}), TRayCrossing::Enters},
      {"below, facing down", Plane({-5, -5, -1}, {0, 5, -1}, {5, -5, -1}), TRayCrossing::Leaves},
      {"above", Plane({-5, -5, 1}, {5, -5, 1}, {0, 5, 1}), TRayCrossing::Miss},
      {"below, beside the ray", Plane({2, 2, -1}, {5, 2, -1}, {2, 5, -1}), TRayCrossing::Miss},
      {"below, an edge through the ray", Plane({1, -5, -1}, {5, 0, -1}, {1, 5, -1}),
       TRayCrossing::Unclear},
      {"below, a corner on the ray", Plane({1, 1, -1}, {5, 0, -1}, {5, 3, -1}),
       TRayCrossing::Unclear},
      {"in the piece's plane", Plane({-5, -5, 0}, {5, -5, 0}, {0, 5, 0}), TRayCrossing::AtStart},
      {"in the piece's plane, the middle on its border", Plane({1, 1, 0}, {5, 0, 0}, {5, 3, 0}),
       TRayCrossing::AtStart},
      {"slanting through the middle", Plane({0, -5, -5}, {0, 5, -5}, {2, 0, 5}),
       TRayCrossing::AtStart},
      {"upright, along the ray", Plane({1, -5, -5}, {1, 5, -5}, {1, 0, 5}), TRayCrossing::Unclear},
      {"upright, beside the ray", Plane({2, -5, -5}, {2, 5, -5}, {2, 0, 5}), TRayCrossing::Miss},
  };
  for (const TCase& c : Cases) EXPECT_EQ(Down.Cross(c.S), c.Want) << c.Name;

  // A piece with corners where lines cross a tilted plane, floats with all their bits in use:
  // its middle lies exactly in the plane, whose own triangle holds it at the ray's start; a ray
  // along the plane's normal meets a face beyond at a distance.
  const TExactPlane Tilted = Plane({0.1f, 0.2f, 0.3f}, {4.7f, -0.4f, 0.9f}, {0.3f, 4.9f, -0.7f});
  const std::array<TExactPoint, 3> Crossings{
      TExactPoint::LinePlane({1.1f, 1.3f, -5}, {1.2f, 0.9f, 5}, Tilted),
      TExactPoint::LinePlane({2.3f, 0.7f, -5}, {2.1f, 0.8f, 5}, Tilted),
      TExactPoint::LinePlane({1.7f, 2.9f, -5}, {1.3f, 2.6f, 5}, Tilted)};
  const TCentroidRay Slanted(Crossings, {0.01f, -0.02f, -1});
  EXPECT_EQ(Slanted.Cross(Tilted), TRayCrossing::AtStart);
  EXPECT_EQ(Slanted.Cross(Plane(Tilted.P[0], Tilted.P[2], Tilted.P[1])), TRayCrossing::AtStart);
  EXPECT_EQ(Slanted.Cross(Plane({-9, -9, -20}, {9, -9, -20}, {0, 9, -20})), TRayCrossing::Enters);
}

}  // namespace
