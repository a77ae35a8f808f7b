/*
 * Runs FindTriangleJoint over pairs of triangles with two, three or too few points in common, and
 * InvertTriangleNormal over a cube. The error text steers each joint case: it is compared first,
 * and a non-empty one ends the test, so the -1 fields of those cases are placeholders.
 */
#include "meshedit/joint_triangles.h"

#include <gtest/gtest.h>

#include <string>

#include "../model/mesh_fixtures.h"

namespace {

struct JointCase {
  TTrigA First, Second;
  std::string Error;
  int32_t S1, S2, U1, U2, FirstFree, SecondFree;
};

class TriangleJoint : public ::testing::TestWithParam<JointCase> {};

TEST_P(TriangleJoint, SharedPointsAndFreeCorners) {
  const JointCase& c = GetParam();
  TTriangleJoint J;
  EXPECT_EQ(FindTriangleJoint(c.First, c.Second, J), c.Error);
  if (!c.Error.empty()) return;
  EXPECT_EQ(J.S1, c.S1);
  EXPECT_EQ(J.S2, c.S2);
  EXPECT_EQ(J.U1, c.U1);
  EXPECT_EQ(J.U2, c.U2);
  EXPECT_EQ(J.FirstFree, c.FirstFree);
  EXPECT_EQ(J.SecondFree, c.SecondFree);
  // FirstS1 and SecondS2 are corner positions, not point numbers. For (1, 2, 3) and (3, 4, 1), S1
  // = 1 sits at corner 0 of the first triangle and S2 = 3 at corner 0 of the second.
  EXPECT_EQ(c.First.Corner(J.FirstS1), c.S1);
  EXPECT_EQ(c.Second.Corner(J.SecondS2), c.S2);
}

using fixtures::Trig;
INSTANTIATE_TEST_SUITE_P(
    Cases, TriangleJoint,
    ::testing::Values(
        // Sharing the edge through corners 0 and 2 of the first triangle: its free corner is 1.
        JointCase{Trig(1, 2, 3), Trig(3, 4, 1), "", 1, 3, 2, 4, 1, 1},
        JointCase{Trig(5, 6, 7), Trig(6, 5, 9), "", 5, 6, 7, 9, 2, 2},
        JointCase{Trig(1, 2, 3), Trig(3, 2, 1), "Triangles must have just two jointed points !", -1,
                  -1, -1, -1, -1, -1},
        JointCase{Trig(1, 2, 3), Trig(3, 4, 5), "There is no 2 jointed points !", -1, -1, -1, -1,
                  -1, -1},
        // A triangle naming one point twice shares no edge.
        JointCase{Trig(1, 2, 3), Trig(1, 1, 5), "There is no 2 jointed points !", -1, -1, -1, -1,
                  -1, -1}));

TEST(InvertTriangleNormal, SwapsCornersZeroAndTwoOfTheClampedTriangle) {
  TMeshA m = fixtures::Cube([](int) { return 0u; });
  TTrigA& Last = m.FaceG[0].FgTrig[11];
  // This mark must travel with its point from corner 0 to corner 2.
  Last.TexInd[1][0] = 4;
  const TTrigA Before = Last;
  InvertTriangleNormal(m, 0, 99);
  EXPECT_EQ(int32_t{Last.P0}, +Before.P2);
  EXPECT_EQ(int32_t{Last.P2}, +Before.P0);
  EXPECT_EQ(int32_t{Last.TexInd[1][2]}, 4);
  InvertTriangleNormal(m, 0, 99);
  EXPECT_EQ(int32_t{Last.P0}, +Before.P0);
  // Last refers into this vector, so it must not be read after the clear.
  m.FaceG[0].FgTrig.clear();
  InvertTriangleNormal(m, 0, 0);  // an empty face group is left alone
  InvertTriangleNormal(m, 3, 0);
}

}  // namespace
