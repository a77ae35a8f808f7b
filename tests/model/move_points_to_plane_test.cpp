/*
 * Checks two ways of flattening part of a mesh: the corners of the selected triangles go onto the
 * plane of three selected points, or the selected points go onto the plane of one selected
 * triangle. Each table row builds a mesh, sets the selection flags, asks for the moves and
 * compares the error, the silent flag and the moved points. The old positions are read from the
 * mesh after the call, so the test counts on the moves being returned and not applied. A second
 * test covers the projection of a single point.
 */
#include "model/move_points_to_plane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../meshedit/trig_test_meshes.h"
#include "../vxmfile/vxm_fixtures.h"
#include "engine/vector_geometry.h"

namespace {

// Clears the flags of face group 0 and of the points first, so that a selection made by a fixture
// can't add to the row's lists.
void Select(TMeshA& m, const std::vector<int>& Trigs, const std::vector<int>& Points) {
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 0;
  for (TPointA& p : m.Points) p.Selected = 0;
  for (int t : Trigs) m.FaceG[0].FgTrig[static_cast<size_t>(t)].Selected = 1;
  for (int p : Points) m.Points[static_cast<size_t>(p)].Selected = 1;
}

TAffineVector At(const TMeshA& m, int32_t p) {
  return m.Points[static_cast<size_t>(p)].Position();
}

// Make is a function, so each test builds its own mesh. A row that expects moves must name a
// usable plane: a triangle first in Trigs with Shift, three points in Points without it.
struct PlaneCase {
  const char* Name;
  std::function<TMeshA()> Make;
  bool Shift;  // the plane of one triangle, the selected points move
  std::vector<int> Trigs, Points;
  std::string Error;
  // Tells apart rows with neither error text nor moves: two plane points set it, three collinear
  // ones don't.
  bool Silent;
  std::vector<int32_t> Moved;  // in the order of the moves
};

void PrintTo(const PlaneCase& c, std::ostream* os) {
  *os << c.Name;
}

// The quad with point 2 lifted off z = 0.
TMeshA BentQuad() {
  TMeshA m = trigfix::Quad();
  m.Points[2].Z = 0.7f;
  return m;
}

// A flat fan of five with point 3 above and point 4 below z = 0.
TMeshA UpDownFan() {
  TMeshA m = trigfix::Fan(5);
  m.Points[3].Z = 1;
  m.Points[4].Z = -2;
  return m;
}

TMeshA Cube() {
  return trigfix::Cube();
}

TMeshA Grid() {
  return vxmfixtures::GridMesh("Grid", {3, 3});
}

// The cube's points: X, Y, Z from bits 2, 1, 0; its triangles 0, 1 form the -X side, 8, 9 -Z
// and 2, 3 +X.
const PlaneCase PlaneCases[] = {
    {"quad: the lifted corner comes down", BentQuad, false, {0, 1}, {0, 1, 3}, "", false, {2}},
    // Triangles of the +X side onto the -Z side's plane through 0, 2, 4: point 4 is a plane
    // point, point 6 lies on the plane already.
    {"cube: only the other corners move", Cube, false, {2, 3}, {0, 2, 4}, "", false, {7, 5}},
    {"fan: from above and from below", UpDownFan, false, {2, 3}, {0, 1, 2}, "", false, {3, 4}},
    {"grid: every corner off the plane",
     Grid,
     false,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
     {0, 1, 4},
     "",
     false,
     {5, 2, 6, 3, 7, 9, 8, 10, 11, 13, 12, 14, 15}},
    {"animated quad: base positions only",
     [] { return trigfix::SkinnedAnimated(BentQuad()); },
     false,
     {0, 1},
     {0, 1, 3},
     "",
     false,
     {2}},
    {"four points",
     BentQuad,
     false,
     {0, 1},
     {0, 1, 2, 3},
     "Error ! Select just 3 points !",
     false,
     {}},
    {"two points", BentQuad, false, {0, 1}, {0, 3}, "", true, {}},
    {"collinear plane points",
     [] { return trigfix::Strip(4); },
     false,
     {0, 1, 2, 3},
     {0, 2, 4},
     "",
     false,
     {}},
    {"shift: points onto the triangle's plane", Cube, true, {8}, {0, 5, 7}, "", false, {5, 7}},
    {"shift: skinned quad",
     [] { return trigfix::Skinned(BentQuad()); },
     true,
     {1},
     {1, 2},
     "",
     false,
     {1}},
    {"shift: no point selected", Cube, true, {8}, {}, "", false, {}},
    {"shift: two triangles", Cube, true, {8, 9}, {5}, "Error ! Select one triangle !", false, {}},
    {"shift: no triangle", Cube, true, {}, {5}, "Error ! Select one triangle !", false, {}},
};

class PlaneTable : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneTable, MovesOntoThePlaneAlongItsNormal) {
  const PlaneCase& c = GetParam();
  TMeshA m = c.Make();
  Select(m, c.Trigs, c.Points);
  const TPointsToPlane Moves =
      c.Shift ? SelectedPointsToTrianglePlane(m, 0) : TrianglesToPointsPlane(m, 0);
  EXPECT_EQ(Moves.Error, c.Error);
  EXPECT_EQ(Moves.Silent, c.Silent);
  // The order counts, and a shared corner is listed once: the grid row's 18 triangles have 54
  // corners but give 13 moves, its 16 points less the plane points 0, 1 and 4.
  EXPECT_EQ(Moves.Points, c.Moved);
  ASSERT_EQ(Moves.Positions.size(), Moves.Points.size());
  // Rows without moves may lack a plane, such as the one with two points, and the indexing below
  // would run past their lists.
  if (Moves.Points.empty()) return;

  TAffineVector Origin, Normal;
  if (c.Shift) {
    const TTrigA& t = m.FaceG[0].FgTrig[static_cast<size_t>(c.Trigs[0])];
    Origin = At(m, t.P0);
    Normal = CalcPlaneNormal(Origin, At(m, t.P1), At(m, t.P2));
  } else {
    Origin = At(m, c.Points[0]);
    Normal = CalcPlaneNormal(Origin, At(m, c.Points[1]), At(m, c.Points[2]));
  }
  for (size_t i = 0; i < Moves.Points.size(); ++i) {
    SCOPED_TRACE("point " + std::to_string(Moves.Points[i]));
    const TAffineVector& To = Moves.Positions[i];
    EXPECT_NEAR(VectorDotProduct(VectorSubtract(To, Origin), Normal), 0, 1e-5f);
    const TAffineVector Step = VectorSubtract(To, At(m, Moves.Points[i]));
    // A point already on the plane must be left out, not returned with a zero step.
    EXPECT_GT(VectorLength(Step), 1e-4f);
    // A zero cross product means the step runs along the normal. With the check of To above, this
    // leaves one possible target: the bent quad's corner goes from Z 0.7 to 0 by the step (0, 0,
    // -0.7).
    EXPECT_NEAR(VectorLength(VectorCrossProduct(Step, Normal)), 0, 1e-5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Selections, PlaneTable, ::testing::ValuesIn(PlaneCases));

TEST(MovePointsToPlaneTest, ProjectionFromEitherSideAndOnThePlane) {
  const TAffineVector Origin{0, 0, 5}, Normal{0, 0, 1};
  const struct {
    TAffineVector From, To;
    bool Moved;
  } Cases[] = {
      {{1, 2, 9}, {1, 2, 5}, true},
      {{1, 2, -3}, {1, 2, 5}, true},
      {{1, 2, 5}, {1, 2, 5}, false},
  };
  for (const auto& c : Cases) {
    TAffineVector P = c.From;
    // P changes in place and the result tells whether it moved: Z 9 and Z -3 both end at 5, while
    // Z 5 returns false.
    EXPECT_EQ(ProjectPointToPlane(P, Origin, Normal), c.Moved);
    EXPECT_EQ(P, c.To);
  }
  TAffineVector P{1, 2, 3};
  // A zero normal describes no plane, so the point must stay put.
  EXPECT_FALSE(ProjectPointToPlane(P, Origin, {0, 0, 0}));
  EXPECT_EQ(P, (TAffineVector{1, 2, 3}));
}

}  // namespace
