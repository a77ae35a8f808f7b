/*
 * Checks the point-in-triangle test on one right triangle in the plane z = 0: its border counts as
 * inside, and a point off the plane is outside even where its X and Y fit.
 */
#include "model/mesh_intersection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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

}  // namespace
