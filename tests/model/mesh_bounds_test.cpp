/*
 * Checks the centres, bounding boxes and selection counts computed from mesh points. Each test
 * builds a small model in memory and compares exact floats, so the inputs are chosen to give
 * exactly predictable results. Much of the attention goes to what a failing call leaves in its
 * outputs: an empty input still writes them, while an index out of range does not touch them.
 */
#include "model/mesh_bounds.h"

#include <gtest/gtest.h>

#include <limits>

#include "mesh_fixtures.h"

namespace {

using fixtures::Point;

// The bounds a box starts from before it takes in a point. They come back unchanged when there is
// nothing to enclose.
const TAffineVector kStartMin{1e6f, 1e6f, 1e6f}, kStartMax{-1e6f, -1e6f, -1e6f};

TMeshA Mesh(std::vector<TPointA> points) {
  TMeshA m;
  m.Points = std::move(points);
  return m;
}

TEST(MeshBoundsTest, CentreOfSelectedPointsReadsOnlyTheSelection) {
  // The unselected third point would pull the mean away from (1.5, 3, 4.5) if it were counted.
  TMeshAs model{Mesh({Point(1, 2, 3), Point(2, 4, 6), Point(9, 9, 9)})};
  model[0].Points[0].Selected = model[0].Points[1].Selected = 1;
  TAffineVector c;
  ASSERT_TRUE(CenterOfSelectedPoints(model, 0, c));
  EXPECT_EQ(c, (TAffineVector{1.5f, 3, 4.5f}));
  EXPECT_EQ(model[0].Points[2].Position(), (TAffineVector{9, 9, 9}));
  model[0].Points[0].Selected = model[0].Points[1].Selected = 0;
  EXPECT_FALSE(CenterOfSelectedPoints(model, 0, c));
  EXPECT_FALSE(CenterOfSelectedPoints(model, 1, c));
}

TEST(MeshBoundsTest, MeansUseTheSingleReciprocal) {
  // Three points: the sum times 0.33333334f, not the sum divided by 3.
  TMeshAs model{Mesh({Point(1, 0, 0), Point(1, 0, 0)}), Mesh({Point(1, 0, 0)}), Mesh({})};
  TAffineVector c;
  ASSERT_TRUE(CenterOfAllPoints(model, c));
  EXPECT_EQ(c[0], 3.f * 0.33333334f);
  EXPECT_FALSE(CenterOfAllPoints(TMeshAs{Mesh({}), Mesh({})}, c));
  // Set to a value other than zero to show that averaging an empty list fails but still clears the
  // output.
  TAffineVector mean{5, 5, 5};
  EXPECT_FALSE(AverageOfVectors({}, mean));
  EXPECT_EQ(mean, (TAffineVector{0, 0, 0}));
  EXPECT_TRUE(AverageOfVectors2({{4, -2, 7}}, mean));
  EXPECT_EQ(mean, (TAffineVector{4, -2, 7}));
}

TEST(MeshBoundsTest, MeshBoxStartsAtTheFixedBounds) {
  struct Case {
    std::vector<TPointA> Points;
    bool Result;
    TAffineVector Min, Max;
  };
  // In the last row X = 2e6 lies above the starting minimum of 1e6, so the minimum stays at 1e6
  // and the box reaches beyond its only point.
  const std::vector<Case> cases{
      {{Point(1, 5, -3), Point(-2, 0, 4)}, true, {-2, 0, -3}, {1, 5, 4}},
      {{}, false, kStartMin, kStartMax},
      {{Point(2e6f, 0, 0)}, true, {1e6f, 0, 0}, {2e6f, 0, 0}},
  };
  for (const Case& c : cases) {
    TAffineVector min, max;
    EXPECT_EQ(MeshBoundingBox(TMeshAs{Mesh(c.Points)}, 0, min, max), c.Result);
    EXPECT_EQ(min, c.Min);
    EXPECT_EQ(max, c.Max);
  }
}

TEST(MeshBoundsTest, FaceGroupBoxUsesOnlyItsCorners) {
  // Point 3 belongs to no triangle, so a box reaching 100 would mean that the whole mesh was
  // measured.
  TMeshA m = Mesh({Point(0, 0, 0), Point(1, 1, 0), Point(0, 2, 1), Point(100, 100, 100)});
  m.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 1, 2)}));
  m.FaceG.push_back(fixtures::Face({}));
  const TMeshAs model{m};
  TAffineVector min, max;
  ASSERT_TRUE(FaceGroupBoundingBox(model, 0, 0, min, max));
  EXPECT_EQ(min, (TAffineVector{0, 0, 0}));
  EXPECT_EQ(max, (TAffineVector{1, 2, 1}));
  // Group 1 exists but has no triangles: the result is false, yet the starting bounds are written.
  EXPECT_FALSE(FaceGroupBoundingBox(model, 0, 1, min, max));
  EXPECT_EQ(min, kStartMin);
  // An index equal to the count leaves the outputs as they were.
  min = max = {7, 7, 7};
  EXPECT_FALSE(FaceGroupBoundingBox(model, 0, 2, min, max));
  EXPECT_FALSE(FaceGroupBoundingBox(model, 1, 0, min, max));
  EXPECT_FALSE(MeshBoundingBox(model, 1, min, max));
  EXPECT_EQ(min, (TAffineVector{7, 7, 7}));
  EXPECT_EQ(max, (TAffineVector{7, 7, 7}));
}

TEST(MeshBoundsTest, CountSelectedClampsTheRange) {
  TMeshA m = Mesh({Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)});
  m.Points[0].Selected = m.Points[2].Selected = 1;
  // The end is the largest int32_t, so it has to be clamped before anything is added to it. Points
  // 0 and 2 are then counted.
  EXPECT_EQ(CountSelectedMeshPoints(m, -5, std::numeric_limits<int32_t>::max()), 2);
  // A reversed range counts nothing, even though point 2 at its start is selected.
  EXPECT_EQ(CountSelectedMeshPoints(m, 2, 1), 0);
  EXPECT_EQ(CountSelectedMeshPoints(m, 1, 1), 0);
  EXPECT_EQ(CountSelectedMeshPoints(TMeshA{}, 0, 5), 0);
}

}  // namespace
