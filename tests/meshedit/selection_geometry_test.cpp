// Directions taken from the selected points: the plane normal and the direction of two points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "meshedit/mesh_edit.h"

namespace {

// Each test starts with one empty mesh, and Add appends points to it, so the order of the Add
// calls is the order in which the points are searched. Messages is bound to Host's member, so it
// has to stay declared after Host.
class SelectionGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Doc.MeshA1.resize(1);
  }
  void Add(float X, float Y, float Z, bool Selected) {
    TPointA P = fixtures::Point(X, Y, Z);
    P.Selected = Selected ? 1 : 0;
    Doc.MeshA1[0].Points.push_back(P);
  }
  TDocument Doc;
  TFakeHost Host;
  TMsEdit Ed{Doc, Host};
  std::vector<std::string>& Messages = Host.Messages;
};

TEST_F(SelectionGeometryTest, PlaneNormalOfTheFirstThreeDifferentPoints) {
  Add(0, 0, 5, false);
  // The same place as the unselected point before it: not taken.
  Add(0, 0, 5, true);
  Add(0, 0, 0, true);
  Add(0, 0, 0, true);  // repeats the point before
  Add(2, 0, 0, true);
  Add(0, 3, 0, true);
  Add(9, 9, 9, true);  // beyond the first three
  TAffineVector N;
  ASSERT_TRUE(Ed.GetSelectedPointsPlaneNormal(0, N, true));
  // (p0 - p2) x (p1 - p2) with p0 = (0, 0, 0), p1 = (2, 0, 0), p2 = (0, 3, 0).
  EXPECT_NEAR(N[0], 0, 1e-6f);
  EXPECT_NEAR(N[1], 0, 1e-6f);
  EXPECT_NEAR(N[2], 1, 1e-6f);
  // The same selection gives the direction from its first two different points: (0, 0, 0) - (2, 0,
  // 0) = (-2, 0, 0), scaled to length 1.
  TAffineVector D;
  ASSERT_TRUE(Ed.GetSelectedPointsDirection(0, D, true));
  EXPECT_EQ(D, (TAffineVector{-1, 0, 0}));
  EXPECT_TRUE(Messages.empty());
}

TEST_F(SelectionGeometryTest, TooFewPointsOrNoMeshGiveTheirMessages) {
  Add(1, 1, 1, true);
  Add(1, 1, 1, true);
  Add(-0.0f, 0, 0, false);
  // Only (1, 1, 1) is left as a different point, one short for a direction and two short for a
  // plane.
  Add(0, 0, 0, true);  // -0 and 0 are one place
  TAffineVector V{7, 7, 7};
  EXPECT_FALSE(Ed.GetSelectedPointsPlaneNormal(0, V, true));
  EXPECT_FALSE(Ed.GetSelectedPointsDirection(0, V, true));
  EXPECT_FALSE(Ed.GetSelectedPointsDirection(1, V, true));
  // With the last argument false a failure stays silent, so four failed calls leave three
  // messages. V keeps its sevens because a failure does not write the result.
  EXPECT_FALSE(Ed.GetSelectedPointsPlaneNormal(-1, V, false));
  EXPECT_EQ(V, (TAffineVector{7, 7, 7}));
  EXPECT_EQ(Messages,
            (std::vector<std::string>{"Error. Select 3 or more different points and try again.",
                                      "Error. Select 2 or more different points and try again.",
                                      "Error. Mesh is not selected."}));
}

TEST_F(SelectionGeometryTest, PointsOnOneLineGiveAZeroNormal) {
  Add(0, 0, 0, true);
  Add(1, 1, 1, true);
  Add(3, 3, 3, true);
  TAffineVector N{7, 7, 7};
  ASSERT_TRUE(Ed.GetSelectedPointsPlaneNormal(0, N, true));
  // The differences (-3, -3, -3) and (-2, -2, -2) are parallel, so their cross product is zero.
  // The call still returns true, so a caller that needs a unit normal must test for zero itself.
  EXPECT_EQ(N, (TAffineVector{0, 0, 0}));
  EXPECT_TRUE(Messages.empty());
}

TEST_F(SelectionGeometryTest, PointsWithoutANumberAreNeverRepeats) {
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  // NaN compares unequal even to itself, so both points count as different and the two needed are
  // found.
  Add(NaN, 0, 0, true);
  Add(NaN, 0, 0, true);
  TAffineVector D;
  EXPECT_TRUE(Ed.GetSelectedPointsDirection(0, D, false));
  EXPECT_TRUE(Messages.empty());
}

}  // namespace
