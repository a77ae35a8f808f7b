/*
 * Checks merging, deleting and cloning of selected points and triangles on small meshes built in
 * memory. The tests select some elements, call one of the mesh functions, then compare the
 * returned count and the corner indices left in the triangles. Several calls are made first as a
 * test run, which must leave the mesh as it was, and then for real on the same mesh, so their
 * order matters. After operations that renumber or append points, ExpectConsistent checks the
 * whole mesh.
 */
#include "model/welding.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mesh_fixtures.h"
#include "mesh_invariants.h"

namespace {

using fixtures::ExpectConsistent;
using fixtures::Point;
using fixtures::Trig;

// Points along X at the given positions, all selected, one triangle per point (p, p, p) so that
// every point is a used corner.
TMeshA Line(const std::vector<float>& xs) {
  TMeshA m;
  TFaceA f;
  f.Visible = true;
  for (size_t i = 0; i < xs.size(); ++i) {
    m.Points.push_back(Point(xs[i], 0, 0));
    m.Points.back().Selected = 1;
    const auto p = static_cast<int32_t>(i);
    f.FgTrig.push_back(Trig(p, p, p));
  }
  m.FaceG.push_back(f);
  return m;
}

// Reads one corner per triangle, which is enough for meshes from Line: there the three corners are
// equal, so P0 shows which point the triangle was redirected to.
std::vector<int32_t> FirstCorners(const TMeshA& m, size_t Group = 0) {
  std::vector<int32_t> v;
  for (const TTrigA& t : m.FaceG[Group].FgTrig) v.push_back(int32_t{t.P0});
  return v;
}

// Merging does not chain. Point 1 lies 0.4 from point 0 and is taken; point 2 is only 0.4 from
// point 1 but 0.8 from the survivor, beyond the 0.5 tolerance, so it keeps its own corner.
TEST(WeldingTest, SurvivorTakesPointsWithinToleranceOfItselfOnly) {
  TMeshA m = Line({0, 0.4f, 0.8f});
  EXPECT_EQ(CombineNearestPoints(m, 0, 1, 0.5f, false, 0, 2), 3);  // three corners of triangle 1
  EXPECT_EQ(FirstCorners(m), (std::vector<int32_t>{0, 0, 2}));
  EXPECT_EQ(m.Points.size(), 3u);  // merged points stay
}

TEST(WeldingTest, UnselectedPointsAreNotMerged) {
  TMeshA m = Line({0, 0.1f});
  m.Points[1].Selected = 0;
  EXPECT_EQ(CombineNearestPoints(m, 0, 1, 0.5f, true, 0, 1), 0);
  m.Points[1].Selected = 1;
  // A test run answers 1 here, although a real run would redirect the three corners of triangle 1.
  EXPECT_EQ(CombineNearestPoints(m, 0, 1, 0.5f, true, 0, 1), 1);
  EXPECT_EQ(FirstCorners(m), (std::vector<int32_t>{0, 1}));  // the test run changed nothing
}

TEST(WeldingTest, ScopeZeroTakesCandidatesFromItsGroupButRedirectsEverywhere) {
  TMeshA m = Line({0, 0.1f, 0.2f});
  TFaceA other;
  other.FgTrig = {Trig(1, 2, 2)};
  m.FaceG.push_back(other);
  m.FaceG[0].FgTrig.pop_back();  // group 0 uses points 0 and 1 only
  // Point 1 merges into point 0, which redirects three corners in group 0 and one in group 1.
  // Point 2 is also within 0.5 of point 0, but group 0 no longer uses it.
  EXPECT_EQ(CombineNearestPoints(m, 0, 0, 0.5f, false, 0, 2), 4);
  EXPECT_EQ(FirstCorners(m), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(int32_t{m.FaceG[1].FgTrig[0].P0}, 0);
  EXPECT_EQ(int32_t{m.FaceG[1].FgTrig[0].P1}, 2);  // point 2 was no candidate
  // A face group that does not exist is refused in every scope.
  EXPECT_EQ(CombineNearestPoints(m, 5, 1, 0.5f, false, 0, 2), 0);
}

// The cell grid used for large selections gives the same welds as comparing every pair.
TEST(WeldingTest, LargeSelectionsWeldLikeThePairwiseRule) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> coord(0, 4);
  std::vector<float> unused;
  TMeshA m;
  TFaceA f;
  for (int i = 0; i < 600; ++i) {
    m.Points.push_back(Point(coord(rng), coord(rng), coord(rng)));
    // Leaves roughly one point in five unselected, so the comparison also covers points that may
    // neither survive nor be merged.
    m.Points.back().Selected = rng() % 5 != 0;
    f.FgTrig.push_back(Trig(i, i, i));
  }
  m.FaceG.push_back(f);
  const float tol = 0.3f;
  // The rule itself: survivors in ascending order take later unmarked points within tol.
  std::vector<int32_t> mark(600, -1);
  // An entry of mark holds the index of the survivor that took the point, or -1. A point already
  // taken is skipped as a survivor, which keeps redirects one step deep.
  for (int i = 0; i < 600; ++i) {
    if (mark[i] != -1 || !m.Points[i].IsSelected()) continue;
    for (int j = i + 1; j < 600; ++j) {
      if (mark[j] != -1 || !m.Points[j].IsSelected()) continue;
      const double dx = double{m.Points[j].X} - m.Points[i].X,
                   dy = double{m.Points[j].Y} - m.Points[i].Y,
                   dz = double{m.Points[j].Z} - m.Points[i].Z;
      if (dx * dx + dy * dy + dz * dz <= double{tol} * tol) mark[j] = i;
    }
  }
  int expected = 0;
  // Every merged point i is used by just the triangle (i, i, i), so it adds three redirected
  // corners.
  for (int i = 0; i < 600; ++i) expected += mark[i] >= 0 ? 3 : 0;
  // Without at least one merge the comparison below would prove nothing.
  ASSERT_GT(expected, 0);
  EXPECT_EQ(CombineNearestPoints(m, 0, 1, tol, false, 0, 599), expected);
  for (int i = 0; i < 600; ++i)
    EXPECT_EQ(int32_t{m.FaceG[0].FgTrig[i].P0}, mark[i] >= 0 ? mark[i] : i);
}

TEST(WeldingTest, DeleteUnusedPointsCountsAllInATestRunAndRenumbers) {
  TMeshA m = fixtures::Strip(6);
  m.FaceG[0].FgTrig = {Trig(1, 3, 5)};
  for (TPointA& p : m.Points) p.Selected = 1;
  m.Points[4].Selected = 0;
  EXPECT_EQ(DeleteUnusedPoints(m, false, true, 0, 5), 2);  // points 0 and 2
  // With true as the second argument the selection no longer matters, so unselected point 4 joins
  // points 0 and 2.
  EXPECT_EQ(DeleteUnusedPoints(m, true, true, 0, 5), 3);
  EXPECT_EQ(m.Points.size(), 6u);
  EXPECT_EQ(DeleteUnusedPoints(m, true, false, 0, 5), 3);
  ExpectConsistent(m);
  EXPECT_EQ(int32_t{m.FaceG[0].FgTrig[0].P0}, 0);
  EXPECT_EQ(int32_t{m.FaceG[0].FgTrig[0].P1}, 1);
  EXPECT_EQ(int32_t{m.FaceG[0].FgTrig[0].P2}, 2);
  // Points 1, 3 and 5 close up to 0, 1 and 2, so the last one still carries the x of old point 5.
  EXPECT_EQ(float{m.Points[2].X}, 5.f);
  EXPECT_EQ(DeleteUnusedPoints(m, true, false, 3, 2), 0);
}

TEST(WeldingTest, DeleteSelectedPointsRanges) {
  struct Case {
    int32_t First, Last, Expected;
  };
  // Points 1 and 3 are selected. The range 0 to -1 is empty, -1 to -1 means the whole mesh, 0 to 2
  // reaches only point 1, and an end of 99 is cut to the last point.
  for (const Case& c : {Case{0, -1, 0}, Case{-1, -1, 2}, Case{0, 2, 1}, Case{2, 99, 1}}) {
    TMeshA m = fixtures::Strip(5);
    m.Points[1].Selected = m.Points[3].Selected = 1;
    // The test run only tells whether there is something to delete, hence 1 even where two points
    // would go.
    EXPECT_EQ(DeleteSelectedPoints(m, c.First, c.Last, true), c.Expected ? 1 : 0);
    EXPECT_EQ(DeleteSelectedPoints(m, c.First, c.Last, false), c.Expected)
        << c.First << ".." << c.Last;
    EXPECT_EQ(m.Points.size(), static_cast<size_t>(5 - c.Expected));
    ExpectConsistent(m);
  }
}

TEST(WeldingTest, DeleteAndCloneSelectedTriangles) {
  TMeshA m = fixtures::Strip(6);  // triangles 0..3
  m.FaceG[0].FgTrig[1].Selected = m.FaceG[0].FgTrig[3].Selected = 1;
  // For triangles, unlike points, a range of 0 to -1 covers the whole group.
  EXPECT_EQ(CloneSelectedTriangles(m, 0, 0, -1, false), 2);
  ASSERT_EQ(m.FaceG[0].FgTrig.size(), 6u);
  EXPECT_EQ(int32_t{m.FaceG[0].FgTrig[4].P0}, 3);  // copies in descending order
  EXPECT_EQ(int32_t{m.FaceG[0].FgTrig[5].P0}, 1);
  EXPECT_EQ(DeleteSelectedTriangles(m, 0, 0, -1, true), 1);
  // The clones are selected like their sources, so triangles 1 and 3 go together with copies 4 and
  // 5, leaving the old triangles 0 and 2.
  EXPECT_EQ(DeleteSelectedTriangles(m, 0, 0, -1, false), 4);
  ASSERT_EQ(m.FaceG[0].FgTrig.size(), 2u);
  EXPECT_EQ(int32_t{m.FaceG[0].FgTrig[1].P0}, 2);
  EXPECT_EQ(m.Points.size(), 6u);
  EXPECT_EQ(DeleteSelectedTriangles(m, 1, 0, -1, false), 0);
}

TEST(WeldingTest, CloneSelectedPointsCopiesEachOnce) {
  TMeshA m = fixtures::Strip(4);
  m.Points[0].Selected = m.Points[2].Selected = 1;
  // The copies are selected too, so a count of 2 also shows that freshly appended points are not
  // cloned again.
  EXPECT_EQ(CloneSelectedMeshPoints(m, -1, -1, false), 2);
  ASSERT_EQ(m.Points.size(), 6u);
  EXPECT_EQ(float{m.Points[5].X}, 2.f);
  EXPECT_EQ(m.Points[5].Selected, 1);
  // Animation frames must grow along with the points: the copy of point 2 has the same position in
  // frame 1 as its source.
  EXPECT_EQ(m.MAnims[0][1][5], m.MAnims[0][1][2]);
  ExpectConsistent(m);
}

TEST(WeldingTest, CloneWithPointsMakesADetachedCopySharingCopiedEdges) {
  TMeshA m = fixtures::Strip(4);  // triangles (0, 1, 2) and (1, 2, 3) share the edge 1-2
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
  m.Points[1].Selected = 1;
  EXPECT_EQ(CloneSelectedTrianglesWithPoints(m, 0, 0, 99, true), 1);
  EXPECT_EQ(CloneSelectedTrianglesWithPoints(m, 0, 0, 99, false), 2);
  ExpectConsistent(m);
  // The two triangles have six corners but four distinct points, so the copy of point p lands at p
  // + 4 and the shared edge 1-2 becomes 5-6 in both copies.
  ASSERT_EQ(m.Points.size(), 8u);  // one copy per distinct corner
  ASSERT_EQ(m.FaceG[0].FgTrig.size(), 4u);
  EXPECT_EQ(m.Points[1].Selected, 0);
  EXPECT_EQ(m.Points[5].Selected, 1);  // the copy of point 1 kept its selection
  const TTrigA a = m.FaceG[0].FgTrig[2], b = m.FaceG[0].FgTrig[3];
  // Copies in descending order: (1, 2, 3) first, then (0, 1, 2), on points 4..7.
  EXPECT_EQ(int32_t{a.P0}, 5);
  EXPECT_EQ(int32_t{a.P2}, 7);
  EXPECT_EQ(int32_t{b.P0}, 4);
  EXPECT_EQ(int32_t{b.P1}, 5);
  EXPECT_EQ(int32_t{b.P2}, 6);
  EXPECT_EQ(a.Selected, 1);
  // The selection moves from the source triangles to their copies, as it does for point 1.
  EXPECT_EQ(m.FaceG[0].FgTrig[0].Selected, 0);
  EXPECT_EQ(int32_t{a.TexInd[0][1]}, 2);  // texture indices stay the source's
}

TEST(WeldingTest, ProxyMeshIsRefused) {
  TMeshA m = fixtures::Strip(4);
  m.MeshType = mtProxy;
  for (TPointA& p : m.Points) p.Selected = 1;
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
  // Everything is selected and the tolerance is wide, so the mesh type is what makes this merge
  // return 0.
  EXPECT_EQ(CombineNearestPoints(m, 0, 1, 10, false, 0, 3), 0);
  EXPECT_EQ(DeleteUnusedPoints(m, true, false, 0, 3), 0);
  EXPECT_EQ(DeleteSelectedPoints(m, -1, -1, false), 0);
  EXPECT_EQ(DeleteSelectedTriangles(m, 0, -1, -1, false), 0);
  EXPECT_EQ(CloneSelectedMeshPoints(m, -1, -1, false), 0);
  EXPECT_EQ(CloneSelectedTriangles(m, 0, -1, -1, false), 0);
  EXPECT_EQ(CloneSelectedTrianglesWithPoints(m, 0, 0, 9, false), 0);
  EXPECT_EQ(m.Points.size(), 4u);
  EXPECT_EQ(m.FaceG[0].FgTrig.size(), 2u);
}

}  // namespace
