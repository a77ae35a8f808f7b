/*
 * Checks the functions that select or clear points and triangles by index range, by sphere or box,
 * and from one kind to the other. They return how many elements changed, so repeating a call gives
 * 0 and the order of calls on one mesh matters. The strips have known point positions and corner
 * numbers, from which the expected counts can be worked out by hand.
 */
#include "model/selection_helpers.h"

#include <gtest/gtest.h>

#include "mesh_fixtures.h"
#include "mesh_invariants.h"

namespace {

int SelectedPoints(const TMeshA& m) {
  int n = 0;
  for (const TPointA& p : m.Points) n += p.IsSelected();
  return n;
}

TEST(SelectionHelpersTest, PointRanges) {
  struct Case {
    int32_t First, Last, Expected;
  };
  // With -1 at both ends all points are meant; otherwise the range is cut to the points there are.
  // So 3..99 gives points 3 and 4, -7..1 gives 0 and 1, and 0..-1 is empty.
  for (const Case& c :
       {Case{0, -1, 0}, Case{-1, -1, 5}, Case{3, 99, 2}, Case{-7, 1, 2}, Case{4, 2, 0}}) {
    TMeshA m = fixtures::Strip(5);
    EXPECT_EQ(SelectPointsInRange(m, 1, c.First, c.Last), c.Expected) << c.First << ".." << c.Last;
    // Points already holding the value are not counted.
    EXPECT_EQ(SelectPointsInRange(m, 1, c.First, c.Last), 0);
  }
}

TEST(SelectionHelpersTest, SphereAndBoxBordersAreOutsideBothTests) {
  TMeshA m = fixtures::Strip(3);                                           // points at x = 0, 1, 2
  EXPECT_EQ(SelectPointsInSphere(m, {0, 0, 0}, 1, 1.f, true, -1, -1), 1);  // x = 1 on the sphere
  EXPECT_EQ(SelectPointsInSphere(m, {0, 0, 0}, 1, 1.f, false, -1, -1), 1);
  EXPECT_EQ(SelectedPoints(m), 2);
  EXPECT_FALSE(m.Points[1].IsSelected());

  TMeshA b = fixtures::Strip(3);
  EXPECT_EQ(SelectPointsInBox(b, {0, -1, -1}, {2, 1, 1}, 1, true, -1, -1, nullptr), 1);
  EXPECT_TRUE(b.Points[1].IsSelected());
  // The box counts its border as outside, so false picks x = 0 and x = 2, while the sphere above
  // left its border point alone both times.
  EXPECT_EQ(SelectPointsInBox(b, {0, -1, -1}, {2, 1, 1}, 1, false, -1, -1, nullptr), 2);
  // With a matrix the points are moved first: a shift by 1 in X puts x = 0 inside.
  TMatrix shift = IdentityHmgMatrix;
  shift[3][0] = 1;
  TMeshA c = fixtures::Strip(3);
  EXPECT_EQ(SelectPointsInBox(c, {0, -1, -1}, {2, 1, 1}, 1, true, -1, -1, &shift), 1);
  EXPECT_TRUE(c.Points[0].IsSelected());
}

TEST(SelectionHelpersTest, TrianglesByRangeAndSphere) {
  TMeshA m = fixtures::Strip(6);  // triangles 0..3, centroids at x = 1, 2, 3, 4
  // A last index of -1 runs to the end here, even from 0, where the point range is empty.
  EXPECT_EQ(SelectTrianglesInRange(m, 0, 1, 0, -1), 4);
  EXPECT_EQ(SelectTrianglesInRange(m, 0, 0, 2, -1), 2);
  EXPECT_EQ(SelectTrianglesInRange(m, 1, 1, 0, -1), 0);
  EXPECT_EQ(SelectTrianglesInSphere(m, 0, {3, 0, 0}, 0.5f, 1, true, -1, -1), 1);  // x = 3
  EXPECT_TRUE(m.FaceG[0].FgTrig[2].IsSelected());
  // A triangle naming a missing point stops the run with a beep.
  fixtures::BeepCounter beeps;
  m.FaceG[0].FgTrig[3].P2 = 99;
  EXPECT_EQ(SelectTrianglesInSphere(m, 0, {0, 0, 0}, 100, 1, true, -1, -1), 0);
  EXPECT_EQ(beeps.Count, 1);
}

TEST(SelectionHelpersTest, SelectionCarriedBetweenPointsAndTriangles) {
  TMeshA m = fixtures::Strip(5);  // triangles (0,1,2), (1,2,3), (2,3,4)
  m.Points[1].Selected = m.Points[2].Selected = m.Points[3].Selected = 1;
  EXPECT_EQ(SelectTrianglesBySelectedPoints(m, 0, 3, true, true), 1);
  EXPECT_EQ(SelectTrianglesBySelectedPoints(m, 0, 3, true, false), 1);
  EXPECT_TRUE(m.FaceG[0].FgTrig[1].IsSelected());
  // Triangles 0 and 2 have two selected corners each; triangle 1 is selected already and isn't
  // counted.
  EXPECT_EQ(SelectTrianglesBySelectedPoints(m, 0, 1, true, false), 2);
  m.Points[1].Selected = m.Points[2].Selected = m.Points[3].Selected = 0;
  m.Points[0].Selected = 1;
  EXPECT_EQ(SelectTrianglesBySelectedPoints(m, 0, 1, false, false), 1);  // only (0, 1, 2)
  EXPECT_FALSE(m.FaceG[0].FgTrig[0].IsSelected());

  TMeshA p = fixtures::Strip(5);
  p.FaceG[0].FgTrig[0].Selected = 1;
  EXPECT_EQ(SelectPointsOfSelectedTriangles(p, 0, true, false), 3);
  EXPECT_EQ(SelectPointsOfSelectedTriangles(p, 0, true, true), 0);
  // A true last argument only asks whether anything would change: the answer is 1, not 3, and the
  // next call still finds all three points to clear.
  EXPECT_EQ(SelectPointsOfSelectedTriangles(p, 0, false, true), 1);
  EXPECT_EQ(SelectPointsOfSelectedTriangles(p, 0, false, false), 3);
  EXPECT_EQ(SelectedPoints(p), 0);
}

TEST(SelectionHelpersTest, ProxyMeshIsRefused) {
  TMeshA m = fixtures::Strip(4);
  m.MeshType = mtProxy;
  // The strip's points and triangles are still there, so these zeros come from MeshType alone.
  EXPECT_EQ(SelectPointsInRange(m, 1, -1, -1), 0);
  EXPECT_EQ(SelectTrianglesInRange(m, 0, 1, -1, -1), 0);
  EXPECT_EQ(SelectTrianglesBySelectedPoints(m, 0, 0, true, false), 0);
  EXPECT_EQ(SelectedPoints(m), 0);
}

}  // namespace
