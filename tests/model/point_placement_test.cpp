/*
 * Builds small meshes, runs the point placement calls on them and compares counts, positions and
 * texts with values worked out by hand, or in two tests with a plain search over edges or pairs.
 * Points take part by their selected mark, so meshes usually hold an unselected point that must
 * stay put. The distance, snap, mirror and transform calls take a flag: true counts without
 * moving, false moves, so tests often run the trial first on the same mesh and check that it
 * changed nothing. Grid snapping and moving to the nearest point take an undo callback instead,
 * and a probe counts the captions it receives.
 */
#include "model/point_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "mesh_fixtures.h"
#include "mesh_invariants.h"
#include "undo_probe.h"

namespace {

using fixtures::ExpectNear;
using fixtures::Point;
using fixtures::Trig;

TPointA Selected(float x, float y, float z) {
  TPointA p = Point(x, y, z);
  p.Selected = 1;
  return p;
}

// The work point turned a quarter about Z: its X axis is the scene's Y.
TWorkPointState QuarterTurnWorkPoint(const TAffineVector& Position) {
  // The rows of the rotation are the axes: row 0 is scene Y and row 1 is scene minus X. A scene
  // difference (dx, dy, dz) therefore reads (dy, -dx, dz) in this frame, which tells X from Y and
  // also shows a lost sign.
  TWorkPointState w;
  w.Position = Position;
  w.Rotation = TMatrix{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  return w;
}

// ---- Distance report -------------------------------------------------------------------------

TEST(PointPlacementTest, DistanceReportTextForEachKey) {
  // The key picks the column that orders all four sections: 0 the x distance, 1 y, 2 z, 3 the full
  // distance, and 5 gives the same order as 3. The sections in the work point's axes are ordered
  // by their own numbers, so under key 0 A4W (x 1) comes before A3W (x 2), although A3 comes
  // before A4.
  TMeshA m;
  m.Points = {Selected(1, 0, 0), Point(9, 9, 9), Selected(0, 2, 0.5f), Selected(3, 1, 3)};
  // At x 0.5 the work point is equally far in x from point 1 (x 1) and point 3 (x 0), which gives
  // key 0 a tie to keep in order. The printed numbers count from 1 and include unselected points,
  // so the point at index 2 is 3 and there is no line for 2.
  const TWorkPointState w = QuarterTurnWorkPoint({0.5f, 0, 0});
  // Every line the report can hold, by name: A to the work point, P a pair; a trailing W in
  // the work point's axes.
  const std::map<std::string, std::string> line{
      {"A1", "   1 : 0.5000000 [ 0.5000000, 0.0000000, 0.0000000 ]"},
      {"A3", "   3 : 2.1213202 [ 0.5000000, 2.0000000, 0.5000000 ]"},
      {"A4", "   4 : 4.0311289 [ 2.5000000, 1.0000000, 3.0000000 ]"},
      {"P13", "   1 -    3 : 2.2912879 [ 1.0000000, 2.0000000, 0.5000000 ]"},
      {"P14", "   1 -    4 : 3.7416575 [ 2.0000000, 1.0000000, 3.0000000 ]"},
      {"P34", "   3 -    4 : 4.0311289 [ 3.0000000, 1.0000000, 2.5000000 ]"},
      {"A1W", "   1 : 0.5000000 [ 0.0000000, 0.5000000, 0.0000000 ]"},
      {"A3W", "   3 : 2.1213202 [ 2.0000000, 0.5000000, 0.5000000 ]"},
      {"A4W", "   4 : 4.0311289 [ 1.0000000, 2.5000000, 3.0000000 ]"},
      {"P13W", "   1 -    3 : 2.2912879 [ 2.0000000, 1.0000000, 0.5000000 ]"},
      {"P14W", "   1 -    4 : 3.7416575 [ 1.0000000, 2.0000000, 3.0000000 ]"},
      {"P34W", "   3 -    4 : 4.0311289 [ 1.0000000, 3.0000000, 2.5000000 ]"},
  };
  struct TCase {
    int32_t Key;
    std::vector<std::vector<std::string>> Sections;  // line names of the four sections
  };
  // Equal numbers keep the order of their making (pairs: first point, then second).
  const std::vector<TCase> cases{
      {0,
       {{"A1", "A3", "A4"},
        {"P13", "P14", "P34"},
        {"A1W", "A4W", "A3W"},
        {"P14W", "P34W", "P13W"}}},
      {1,
       {{"A1", "A4", "A3"},
        {"P14", "P34", "P13"},
        {"A1W", "A3W", "A4W"},
        {"P13W", "P14W", "P34W"}}},
      {2,
       {{"A1", "A3", "A4"},
        {"P13", "P34", "P14"},
        {"A1W", "A3W", "A4W"},
        {"P13W", "P34W", "P14W"}}},
      {3,
       {{"A1", "A3", "A4"},
        {"P13", "P14", "P34"},
        {"A1W", "A3W", "A4W"},
        {"P13W", "P14W", "P34W"}}},
      {5,
       {{"A1", "A3", "A4"},
        {"P13", "P14", "P34"},
        {"A1W", "A3W", "A4W"},
        {"P13W", "P14W", "P34W"}}},
  };
  // The texts are compared byte for byte, so the uneven spacing counts: the first header has a
  // space after "Format:" and the second has none. Line ends are CR LF throughout.
  const std::vector<std::string> headers{
      "Distance between Point and selected points\r\nFormat: \r\n"
      "  point1 : distance [dist by x, dist by y, dist by z]\r\n",
      "\r\nDistance between selected points\r\nFormat:\r\n"
      "  point 1 - point 2 : distance [dist by x, dist by y, dist by z]\r\n",
      "\r\n ------- By axis ------\r\n\r\n"
      "Distance between Point and selected points BY AXIS\r\nFormat:\r\n"
      "  point1 : distance [dist by x, dist by y, dist by z]\r\n",
      "\r\nDistance between selected points BY AXIS\r\nFormat: point 1 - \r\n"
      "  point 2 : distance [dist by x, dist by y, dist by z]\r\n"};
  for (const TCase& c : cases) {
    std::string expected;
    // Joins each header with its lines in the order the case names them. Looking names up with
    // at() makes a misspelt name throw rather than add an empty line.
    for (size_t s = 0; s < 4; ++s) {
      expected += headers[s];
      for (const std::string& name : c.Sections[s]) expected += line.at(name) + "\r\n";
    }
    std::string text, error;
    EXPECT_TRUE(PointDistanceReport(m, c.Key, text, w, error));
    EXPECT_EQ(text, expected) << "key " << c.Key;
    EXPECT_EQ(error, "");
  }
}

// An empty result and a refusal differ: with nothing to report the call returns true and leaves no
// headers, while too many points return false with a message. In both cases the caller's text is
// replaced, which is why it starts as "old".
TEST(PointPlacementTest, DistanceReportEmptyAndRefused) {
  const TWorkPointState w;
  std::string text = "old", error;
  TMeshA none;
  none.Points = {Point(1, 2, 3)};
  EXPECT_TRUE(PointDistanceReport(none, 0, text, w, error));
  EXPECT_EQ(text, "");
  // The proxy mesh has a selected point, so the empty text comes from the mesh type and not from a
  // lack of selection.
  TMeshA proxy;
  proxy.MeshType = mtProxy;
  proxy.Points = {Selected(1, 2, 3)};
  text = "old";
  EXPECT_TRUE(PointDistanceReport(proxy, 0, text, w, error));
  EXPECT_EQ(text, "");

  // One point more than the limit: refused before any line is made.
  TMeshA many;
  // The loop includes the limit itself and so makes one point too many. The points stand one unit
  // apart on X, which makes the distance of neighbours exactly 1.
  for (int i = 0; i <= kMaxDistanceReportPoints; ++i)
    many.Points.push_back(Selected(static_cast<float>(i), 0, 0));
  text = "old";
  EXPECT_FALSE(PointDistanceReport(many, 3, text, w, error));
  EXPECT_EQ(text, "");
  EXPECT_EQ(error, "The distance report takes at most 1000 selected points.");
  // Unselecting one point brings the count exactly to the limit, which is accepted. The limit
  // counts selected points and not the size of the mesh. The successful call also has to clear the
  // message left by the refusal.
  many.Points.back().Selected = 0;
  EXPECT_TRUE(PointDistanceReport(many, 3, text, w, error));
  EXPECT_EQ(error, "");
  // The last pair also shows the column width: numbers are padded to four characters, so 999 gets
  // one leading space and 1000 none.
  EXPECT_NE(text.find(" 999 - 1000 : 1.0000000 [ 1.0000000, 0.0000000, 0.0000000 ]"),
            std::string::npos);

  // 1/256 = 0.00390625 ends in an exact half at the eighth decimal: it rounds away from zero.
  TMeshA half;
  // Both fractions are exact in binary, so the half is real and not a rounding artefact. Rounding
  // half to even would print 0.0039062 for 1/256, while 3/256 = 0.01171875 gives 0.0117188 under
  // either rule; the first number is the one that tells them apart.
  half.Points = {Selected(0, 0, 0), Selected(1.f / 256, 3.f / 256, 0)};
  EXPECT_TRUE(PointDistanceReport(half, 3, text, w, error));
  EXPECT_NE(text.find("   1 -    2 : 0.0123526 [ 0.0039063, 0.0117188, 0.0000000 ]"),
            std::string::npos)
      << text;
}

// ---- Keep distance ---------------------------------------------------------------------------

TEST(PointPlacementTest, KeepDistanceToWorkPoint) {
  // Action 0 holds a point at the distance from both sides, 1 only pushes near points out, and 2
  // only pulls far points in. Axes 0 measures in all three directions, 1 along X alone and 6 along
  // Y and Z; coordinates on the other axes stay as they are. With X only, (4, 7, -3) is 3 away
  // from x 1 and goes to x 2. A point with no distance along the chosen axis has no direction to
  // move in and is skipped.
  struct TCase {
    std::string Name;
    int32_t Action, Axes;
    bool InAxes;
    TAffineVector Start, Expected;
    int32_t Moved;
  };
  // Work point at (1, 1, 1), distance 1.
  const std::vector<TCase> cases{
      {"keep max pulls a far point in", 2, 0, false, {4, 1, 1}, {2, 1, 1}, 1},
      {"keep max leaves a near point", 2, 0, false, {1.5f, 1, 1}, {1.5f, 1, 1}, 0},
      {"keep min leaves a far point", 1, 0, false, {4, 1, 1}, {4, 1, 1}, 0},
      {"keep min pushes a near point out", 1, 0, false, {1, 1.5f, 1}, {1, 2, 1}, 1},
      {"keep min and max: far", 0, 0, false, {1, 1, -2}, {1, 1, 0}, 1},
      {"keep min and max: near", 0, 0, false, {1.5f, 1, 1}, {2, 1, 1}, 1},
      {"action clamped to 2", 7, 0, false, {1.5f, 1, 1}, {1.5f, 1, 1}, 0},
      {"X only keeps Y and Z", 0, 1, false, {4, 7, -3}, {2, 7, -3}, 1},
      {"X only skips a point at the work point's X", 0, 1, false, {1, 5, 5}, {1, 5, 5}, 0},
      {"Y and Z", 0, 6, false, {9, 1, 4}, {9, 1, 2}, 1},
      // The work point's X axis is the scene's Y: only the scene Y distance counts.
      {"X in work point axes", 0, 1, true, {5, 4, 2}, {5, 2, 2}, 1},
  };
  const TWorkPointState w = [] {
    TWorkPointState s = QuarterTurnWorkPoint({1, 1, 1});
    return s;
  }();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMeshA m;
    m.Points = {Selected(c.Start[0], c.Start[1], c.Start[2]), Point(3, 3, 3)};
    // The trial must report the same number as the real call that follows, and the real call needs
    // the start position untouched to give the expected result.
    EXPECT_EQ(KeepDistanceToWorkPoint(m, c.Action, c.Axes, 1.f, c.InAxes, true, 0, 1, w), c.Moved);
    ExpectNear(m.Points[0].Position(), c.Start);
    EXPECT_EQ(KeepDistanceToWorkPoint(m, c.Action, c.Axes, 1.f, c.InAxes, false, 0, 1, w), c.Moved);
    ExpectNear(m.Points[0].Position(), c.Expected);
    ExpectNear(m.Points[1].Position(), {3, 3, 3});  // not selected
  }
}

// The two numbers before the work point are the first and last index, both included. A first index
// above the last is an empty range, and a last index past the end stops at the last point.
TEST(PointPlacementTest, KeepDistanceRangeAndBadDistance) {
  const TWorkPointState w;
  TMeshA m;
  m.Points = {Selected(2, 0, 0), Selected(0, 3, 0), Selected(0, 0, 4)};
  EXPECT_EQ(KeepDistanceToWorkPoint(m, 0, 0, 1, false, true, 0, 2, w), 3);
  EXPECT_EQ(KeepDistanceToWorkPoint(m, 0, 0, 1, false, false, 2, 1, w), 0);
  // Points 1 and 2 move to distance 1. Point 0 is also too far away but lies before the range, so
  // it keeps its 2.
  EXPECT_EQ(KeepDistanceToWorkPoint(m, 0, 0, 1, false, false, 1, 99, w), 2);
  ExpectNear(m.Points[0].Position(), {2, 0, 0});
  ExpectNear(m.Points[2].Position(), {0, 0, 1});

  fixtures::BeepCounter beeps;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A distance that is not a number would spoil each position computed from it. The call moves
  // nothing, returns 0 and beeps three times for the three selected points.
  EXPECT_EQ(KeepDistanceToWorkPoint(m, 0, 0, nan, false, false, 0, 2, w), 0);
  EXPECT_EQ(beeps.Count, 3);
  ExpectNear(m.Points[0].Position(), {2, 0, 0});
}

// ---- Snapping --------------------------------------------------------------------------------

TEST(PointPlacementTest, SnapMergeKeepsTheFirstPointAtTheCentre) {
  // Mode 0 merges the selected points into the one with the lowest index and removes the others.
  // The centre is the middle of their bounding box, not their mean: y runs from 0 to 6 and gives
  // 3, where the mean of 0, 2 and 6 would be about 2.67.
  TMeshA m;
  for (int i = 0; i < 10; ++i) m.Points.push_back(Point(static_cast<float>(i), 0, 0));
  m.Points[3] = Selected(0, 0, 0);
  m.Points[8] = Selected(4, 2, 0);
  m.Points[5] = Selected(2, 6, 2);
  m.FaceG = {fixtures::Face({Trig(0, 5, 9), Trig(8, 1, 2), Trig(3, 4, 6)}),
             fixtures::Face({Trig(5, 8, 7)})};
  const TMeshA before = m;
  // The trial returns just 1 here, unlike the real call, so its result says that something would
  // happen and not how much.
  EXPECT_EQ(SnapSelectedPoints(m, 0, 0, true, 0, 9), 1);
  EXPECT_EQ(m.Points.size(), before.Points.size());
  ExpectNear(m.Points[3].Position(), {0, 0, 0});

  EXPECT_EQ(SnapSelectedPoints(m, 0, 0, false, 0, 9), 4);
  ASSERT_EQ(m.Points.size(), 8u);
  // Point 3 lies below the removed indices, so it keeps its index while taking the centre's
  // position.
  ExpectNear(m.Points[3].Position(), {2, 3, 1});
  // 5 and 8 are gone: 6, 7, 9 move down to 5, 6, 7.
  const std::vector<std::vector<int32_t>> corners{{0, 3, 7}, {3, 1, 2}, {3, 4, 5}, {3, 3, 6}};
  // Expected corners follow the triangles through the face groups in order. Removed corners become
  // 3 and later indices shift, so (0, 5, 9) turns into (0, 3, 7). The triangle (5, 8, 7) loses two
  // corners to the merge and stays as (3, 3, 6): merging does not delete collapsed triangles.
  size_t k = 0;
  for (const TFaceA& g : m.FaceG)
    for (const TTrigA& t : g.FgTrig)
      EXPECT_EQ((std::vector<int32_t>{t.P0, t.P1, t.P2}), corners[k++]);
  fixtures::ExpectConsistent(m);
}

// Modes 1 to 3 align on X, Y or Z, 4 on X and Y, 5 on X and Z, 6 on Y and Z. Again the box middle
// counts: y values 0, 4 and 1 give 2. Points and indices are kept, unlike in mode 0.
TEST(PointPlacementTest, SnapAlignTakesTheCentreOnTheChosenAxes) {
  struct TCase {
    int32_t Mode;
    TAffineVector First;
  };
  // Points (0, 0, 0), (2, 4, 6) and (1, 1, 1) selected: the centre is (1, 2, 3).
  for (const TCase& c : std::vector<TCase>{{1, {1, 0, 0}},
                                           {2, {0, 2, 0}},
                                           {3, {0, 0, 3}},
                                           {4, {1, 2, 0}},
                                           {5, {1, 0, 3}},
                                           {6, {0, 2, 3}}}) {
    SCOPED_TRACE(c.Mode);
    TMeshA m;
    m.Points = {Selected(0, 0, 0), Selected(2, 4, 6), Point(9, 9, 9), Selected(1, 1, 1)};
    EXPECT_EQ(SnapSelectedPoints(m, 0, c.Mode, true, 0, 3), 3);
    ExpectNear(m.Points[0].Position(), {0, 0, 0});
    EXPECT_EQ(SnapSelectedPoints(m, 0, c.Mode, false, 0, 3), 3);
    ExpectNear(m.Points[0].Position(), c.First);
    ExpectNear(m.Points[2].Position(), {9, 9, 9});
  }
  TMeshA m;
  m.Points = {Selected(0, 0, 0), Selected(2, 4, 6)};
  // The first range is empty and the second runs past the end. Point 0 is selected but outside
  // both, so it must stay where it is.
  EXPECT_EQ(SnapSelectedPoints(m, 0, 2, false, 1, 0), 0);
  EXPECT_EQ(SnapSelectedPoints(m, 0, 2, false, 1, 5), 1);  // the range holds one point
  ExpectNear(m.Points[0].Position(), {0, 0, 0});
}

// Two triangles in the plane z = 0 (face group 0, the second selected) and one far off in
// z = 5 (face group 1, hidden); points 7 and 8 are free and selected.
TMeshA EdgeMesh() {
  TMeshA m;
  m.Points = {Point(0, 0, 0), Point(4, 0, 0), Point(4, 4, 0),     Point(0, 4, 0),   Point(0, 0, 5),
              Point(4, 0, 5), Point(0, 4, 5), Selected(1, -1, 0), Selected(5, 2, 4)};
  m.FaceG = {fixtures::Face({Trig(0, 1, 2), Trig(0, 2, 3)}), fixtures::Face({Trig(4, 5, 6)})};
  // These two marks set the modes apart: the selected triangle is the only source of edges for
  // mode 10, and the hidden group is seen by mode 7 but not by mode 8.
  m.FaceG[0].FgTrig[1].Selected = 1;
  m.FaceG[1].Visible = false;
  return m;
}

TEST(PointPlacementTest, SnapOntoTheNearestEdge) {
  // The target is the closest spot on an edge, ends included. For point 8 at (5, 2, 4), edge 5-6
  // is met one eighth of the way along, at (3.5, 0.5, 5), with squared distance 5.5. Edge 1-2 is
  // met at (4, 2, 0) with 17, so it wins only when group 1 is hidden from the search. The face
  // group number matters to modes 9 and 10.
  struct TCase {
    int32_t Mode, FaceGroup;
    TAffineVector P7, P8;
    int32_t Moved;
  };
  const std::vector<TCase> cases{
      {7, 0, {1, 0, 0}, {3.5f, 0.5f, 5}, 2},  // all groups: point 8 goes to edge 5-6 (z 5)
      {8, 0, {1, 0, 0}, {4, 2, 0}, 2},        // visible groups only
      {9, 1, {1, 0, 5}, {3.5f, 0.5f, 5}, 2},  // group 1 only
      // The selected triangle 0-2-3: point 7 is as far from 0-2 as from 0-3, at their corner.
      {10, 0, {0, 0, 0}, {3.5f, 3.5f, 0}, 2},
      {10, 1, {1, -1, 0}, {5, 2, 4}, 0},  // no selected triangle
      {9, 5, {1, -1, 0}, {5, 2, 4}, 0},   // no such group
  };
  for (const TCase& c : cases) {
    // Mode and group are packed into one number for the trace: 95 is mode 9 with group 5, 101 is
    // mode 10 with group 1.
    SCOPED_TRACE(c.Mode * 10 + c.FaceGroup);
    TMeshA m = EdgeMesh();
    // As with merging, the trial answers 1 for any number of points that would move, and 0 for
    // none.
    EXPECT_EQ(SnapSelectedPoints(m, c.FaceGroup, c.Mode, true, 0, 8), c.Moved ? 1 : 0);
    ExpectNear(m.Points[7].Position(), {1, -1, 0});
    EXPECT_EQ(SnapSelectedPoints(m, c.FaceGroup, c.Mode, false, 0, 8), c.Moved);
    ExpectNear(m.Points[7].Position(), c.P7);
    ExpectNear(m.Points[8].Position(), c.P8);
  }
  // A corner does not snap to the edges that end at it, and targets are found before any point
  // moves. Corner 2 at (4, 4, 0) is 4 away from both 0-1 and 0-3: 0-1, listed first, wins.
  TMeshA m = EdgeMesh();
  // Clears points 7 and 8 so that the count of 2 comes from the two corners alone.
  for (TPointA& p : m.Points) p.Selected = 0;
  m.Points[2].Selected = 1;
  m.Points[1].Selected = 1;  // goes to the diagonal 0-2
  // Moving points one by one would change the answer. Point 1 goes to (2, 2, 0); if edge 0-1 were
  // read after that, it would end there and corner 2 would land on (2, 2, 0) instead of (4, 0, 0).
  EXPECT_EQ(SnapSelectedPoints(m, 0, 9, false, 0, 8), 2);
  ExpectNear(m.Points[2].Position(), {4, 0, 0});
  ExpectNear(m.Points[1].Position(), {2, 2, 0});
}

TEST(PointPlacementTest, SnapToEdgesFindsWhatALookAtEveryEdgeFinds) {
  // A regular grid with random and cell-centred points: ties between edges at one distance
  // abound, and the first edge in order of appearance must win them as a full search would.
  TMeshA m;
  const int side = 30;
  // The small steps in z keep the grid from being flat, so distances depend on all three
  // coordinates. Neighbouring grid points differ in x or y by 1, so no edge has zero length.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) m.Points.push_back(Point(x * 1.f, y * 1.f, (x * y) % 3 * 0.25f));
  std::vector<TTrigA> trigs;
  for (int y = 0; y + 1 < side; ++y)
    for (int x = 0; x + 1 < side; ++x) {
      const int32_t a = y * side + x;
      trigs.push_back(Trig(a, a + 1, a + side + 1));
      trigs.push_back(Trig(a, a + side + 1, a + side));
    }
  m.FaceG = {fixtures::Face(trigs)};
  // The fixed seed gives the same points on each run with the same library. The range reaches
  // beyond the grid on both sides, so some points project past the ends of the border edges.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-3.f, side + 2.f);
  for (int i = 0; i < 300; ++i) {
    // A third of the points stand over a cell's centre or, outside the grid, at the same half
    // steps. Over a cell the middle of its diagonal is right below or above, and that edge belongs
    // to two triangles.
    const bool centred = i % 3 == 0;
    const float x = centred ? std::floor(u(rng)) + 0.5f : u(rng);
    const float y = centred ? std::floor(u(rng)) + 0.5f : u(rng);
    m.Points.push_back(Selected(x, y, centred ? 0.125f : u(rng) * 0.1f));
  }
  m.Points[31].Selected = 1;  // a grid point: its own edges do not count

  // The full search, in the same arithmetic.
  std::vector<std::pair<int32_t, int32_t>> edges;
  // Edges are listed in triangle order, and shared ones appear twice. Putting the lower index
  // first gives both copies the same direction, so they round alike and the repeat cannot beat the
  // first.
  for (const TTrigA& t : trigs)
    for (int c = 0; c < 3; ++c)
      edges.emplace_back(std::min(t.Corner(c), t.Corner((c + 1) % 3)),
                         std::max(t.Corner(c), t.Corner((c + 1) % 3)));
  std::vector<TAffineVector> expected;
  // Targets are gathered before the call, from unmoved positions. An unselected point has itself
  // as its target, so the final comparison also proves that the grid stayed in place.
  for (int32_t p = 0; p < static_cast<int32_t>(m.Points.size()); ++p) {
    const TAffineVector pp = m.Points[static_cast<size_t>(p)].Position();
    double best = std::numeric_limits<double>::infinity();
    TAffineVector target = pp;
    if (m.Points[static_cast<size_t>(p)].IsSelected())
      for (const auto& [ea, eb] : edges) {
        if (ea == p || eb == p) continue;
        const TAffineVector a = m.Points[static_cast<size_t>(ea)].Position();
        const TAffineVector b = m.Points[static_cast<size_t>(eb)].Position();
        const double abx = double{b[0]} - a[0], aby = double{b[1]} - a[1],
                     abz = double{b[2]} - a[2];
        const double len2 = abx * abx + aby * aby + abz * abz;
        // The share of the way along the edge where the point projects, held between 0 and 1.
        // Below 0 the edge's first end is nearest, above 1 its second, so points beside an edge do
        // not land on its extension.
        const double t = std::clamp(((pp[0] - double{a[0]}) * abx + (pp[1] - double{a[1]}) * aby +
                                     (pp[2] - double{a[2]}) * abz) /
                                        len2,
                                    0.0, 1.0);
        const double qx = a[0] + t * abx, qy = a[1] + t * aby, qz = a[2] + t * abz;
        const double d =
            (pp[0] - qx) * (pp[0] - qx) + (pp[1] - qy) * (pp[1] - qy) + (pp[2] - qz) * (pp[2] - qz);
        // The strict comparison keeps the first of equally distant edges; with <= the last would
        // win.
        if (d < best) {
          best = d;
          target = {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz)};
        }
      }
    expected.push_back(target);
  }
  SnapSelectedPoints(m, 0, 7, false, 0, static_cast<int32_t>(m.Points.size()) - 1);
  for (size_t p = 0; p < m.Points.size(); ++p) {
    SCOPED_TRACE(p);
    // Compared without a tolerance, since a wrong choice between nearly equal edges could
    // otherwise pass.
    EXPECT_EQ(m.Points[p].Position(), expected[p]);
  }
}

// ---- Frames ----------------------------------------------------------------------------------

TEST(PointPlacementTest, MirrorInAFrame) {
  // Modes 0 to 2 negate x, y or z about the origin, 3 swaps x with y, 4 y with z, and 5 x with z.
  // With the origin at x 1, x 3 becomes 2 * 1 - 3 = -1. Mode 6 leaves the point where it is but
  // still returns 1, so the count tells how many selected points were handled, not how many
  // changed place.
  struct TCase {
    int32_t Mode;
    TMatrix Frame;
    TAffineVector Origin, Expected;
  };
  const TMatrix quarter{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  // Rows of any length and a translation: the frame is made orthonormal, the translation
  // dropped.
  const TMatrix scaled{{{0, 3, 0, 0}, {-2, 0, 0, 0}, {0, 0, 5, 0}, {7, 7, 7, 1}}};
  const std::vector<TCase> cases{
      {0, IdentityHmgMatrix, {1, 0, 0}, {-1, 2, 1}},
      {1, IdentityHmgMatrix, {0, 0, 0}, {3, -2, 1}},
      {2, IdentityHmgMatrix, {0, 0, 0}, {3, 2, -1}},
      {3, IdentityHmgMatrix, {0, 0, 0}, {2, 3, 1}},
      {4, IdentityHmgMatrix, {0, 0, 0}, {3, 1, 2}},
      {5, IdentityHmgMatrix, {0, 0, 0}, {1, 2, 3}},
      {6, IdentityHmgMatrix, {0, 0, 0}, {3, 2, 1}},
      // The frame's X is the scene's Y: negating x mirrors the scene's Y about the origin's.
      {0, quarter, {0, 1, 0}, {3, 0, 1}},
      {0, scaled, {0, 1, 0}, {3, 0, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mode);
    TMeshA m;
    m.Points = {Selected(3, 2, 1), Point(3, 2, 1)};
    EXPECT_EQ(MirrorSelectedPoints(m, c.Mode, c.Frame, c.Origin, true), 1);
    ExpectNear(m.Points[0].Position(), {3, 2, 1});
    EXPECT_EQ(MirrorSelectedPoints(m, c.Mode, c.Frame, c.Origin, false), 1);
    ExpectNear(m.Points[0].Position(), c.Expected);
    ExpectNear(m.Points[1].Position(), {3, 2, 1});
  }
}

// With the flag after the mesh false, coordinates are read in the frame and placed in the scene
// around the origin; true goes back. The first axis has length 2 and the matrix a translation of
// 5, yet (1, 0, 0) goes to (10, 1, 0): axes are normalised and only the given origin shifts.
// Returning to the start shows that both directions use the same cleaned frame.
TEST(PointPlacementTest, TransformIntoAndOutOfAFrame) {
  const TMatrix quarter{{{0, 2, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 5, 5, 1}}};
  TMeshA m;
  m.Points = {Selected(1, 0, 0), Selected(0, 1, 2), Point(4, 4, 4)};
  EXPECT_EQ(TransformSelectedPoints(m, false, quarter, {10, 0, 0}, false), 2);
  ExpectNear(m.Points[0].Position(), {10, 1, 0});
  ExpectNear(m.Points[1].Position(), {9, 0, 2});
  EXPECT_EQ(TransformSelectedPoints(m, true, quarter, {10, 0, 0}, false), 2);
  ExpectNear(m.Points[0].Position(), {1, 0, 0});
  ExpectNear(m.Points[1].Position(), {0, 1, 2});
  ExpectNear(m.Points[2].Position(), {4, 4, 4});

  // A frame without axes gives no positions: nothing moves, nothing becomes NaN.
  fixtures::BeepCounter beeps;
  // An all-zero matrix has no direction to normalise. Trial and real call both have to return 0,
  // and mirroring refuses the frame as well.
  TMatrix flat{};
  for (bool inverse : {false, true}) {
    EXPECT_EQ(TransformSelectedPoints(m, inverse, flat, {0, 0, 0}, true), 0);
    EXPECT_EQ(TransformSelectedPoints(m, inverse, flat, {0, 0, 0}, false), 0);
    EXPECT_EQ(MirrorSelectedPoints(m, 0, flat, {0, 0, 0}, false), 0);
  }
  ExpectNear(m.Points[0].Position(), {1, 0, 0});
  EXPECT_GT(beeps.Count, 0);
  // The copy keeps its selected points, so a count of 0 can only come from the mesh type.
  TMeshA proxy = m;
  proxy.MeshType = mtProxy;
  EXPECT_EQ(TransformSelectedPoints(proxy, false, quarter, {0, 0, 0}, false), 0);
  EXPECT_EQ(SnapSelectedPoints(proxy, 0, 1, false, 0, 2), 0);
}

// ---- Snapping to a grid ------------------------------------------------------------------------

TEST(PointPlacementTest, GridSnapRoundsHalvesToEvenOnTheChosenAxes) {
  // Axes 0 means all three, 1 to 3 a single axis, and 4 to 6 the pairs XY, XZ and YZ. A coordinate
  // is divided by the step, rounded and multiplied back: with step 10, 15 gives 1.5 and goes to
  // 20, 25 gives 2.5 and also goes to 20. For 1000000 with step 0.0001 the quotient is ten
  // thousand million.
  struct TCase {
    int32_t Axes;
    double Step;
    TAffineVector From, To;
  };
  const TCase Cases[] = {
      {0, 1, {2.5f, 3.5f, -2.5f}, {2, 4, -2}},
      {1, 1, {2.5f, 3.5f, -2.5f}, {2, 3.5f, -2.5f}},
      {2, 1, {2.5f, 3.5f, -2.5f}, {2.5f, 4, -2.5f}},
      {3, 1, {2.5f, 3.5f, -2.5f}, {2.5f, 3.5f, -2}},
      {4, 1, {2.5f, 3.5f, -2.5f}, {2, 4, -2.5f}},
      {5, 1, {2.5f, 3.5f, -2.5f}, {2, 3.5f, -2}},  // X and Z leave Y
      {6, 1, {2.5f, 3.5f, -2.5f}, {2.5f, 4, -2}},
      {9, 1, {2.5f, 3.5f, -2.5f}, {2.5f, 4, -2}},  // clamped to 6
      {0, 10, {15, 25, -14.9f}, {20, 20, -10}},
      {0, 0.1, {0.26f, -0.04f, 7}, {0.3f, 0, 7}},
      // Quotients beyond 32-bit integers.
      {0, 0.0001, {1000000, -1000000, 123456}, {1000000, -1000000, 123456}},
      {0, 1, {1000000.5f, 1000001.5f, 4194303.5f}, {1000000, 1000002, 4194304}},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(testing::Message() << "axes " << c.Axes << " step " << c.Step);
    TMeshA m;
    m.Points = {Selected(c.From[0], c.From[1], c.From[2]), Point(2.5f, 2.5f, 2.5f)};
    fixtures::TUndoProbe Undo;
    const int32_t Snapped = SnapSelectedPointsToGrid(m, c.Axes, c.Step, Undo);
    ExpectNear(m.Points[0].Position(), c.To, 0);
    EXPECT_EQ(m.Points[1].Position(), (TAffineVector{2.5f, 2.5f, 2.5f}));
    // The expected count comes from the positions themselves: a point already on the grid is not
    // counted, and a call that moves nothing must not leave an undo step.
    const bool Moved = m.Points[0].Position() != c.From;
    EXPECT_EQ(Snapped, Moved ? 1 : 0);
    EXPECT_EQ(Undo.Captions.size(), Moved ? 1u : 0u);
  }
  TMeshA m;
  m.Points = {Selected(0.5f, 0, 0)};
  fixtures::TUndoProbe Undo;
  // A zero, negative or NaN step is refused. The same probe also watches the proxy call, so one
  // check at the end covers the undo steps of all four.
  for (double Bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(SnapSelectedPointsToGrid(m, 0, Bad, Undo), 0);
  m.MeshType = mtProxy;
  EXPECT_EQ(SnapSelectedPointsToGrid(m, 0, 1, Undo), 0);
  EXPECT_TRUE(Undo.Captions.empty());
}

// ---- Moving to the nearest point ----------------------------------------------------------------

TEST(PointPlacementTest, NearestPointsMeetWhereTheLowerIndexOfAPairStands) {
  // Found counts the selected points that have a nearest one, not those that change place: a pair
  // gives 2 although the lower index stays. Four thousand million units between two points is too
  // far to count as near, and a point with a NaN coordinate is neither moved nor chosen by
  // another.
  struct TCase {
    const char* Name;
    std::vector<TPointA> Points;
    int32_t Found;
    std::vector<TAffineVector> After;
  };
  const TCase Cases[] = {
      // Each the other's nearest: they meet instead of changing places.
      {"pair", {Selected(0, 0, 0), Selected(3, 0, 0)}, 2, {{0, 0, 0}, {0, 0, 0}}},
      {"pair, higher first in space",
       {Selected(3, 0, 0), Selected(0, 0, 0)},
       2,
       {{3, 0, 0}, {3, 0, 0}}},
      // Point 2's nearest is point 1, which goes to point 0: all three meet there.
      {"chain",
       {Selected(0, 0, 0), Selected(1, 0, 0), Selected(3, 0, 0)},
       3,
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      // Points 1 and 2 are equally near point 0: the lower index is its nearest.
      {"tie",
       {Selected(0, 0, 0), Selected(0, 2, 0), Selected(2, 0, 0)},
       3,
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      // An unselected point in between does not count.
      {"unselected between",
       {Selected(0, 0, 0), Point(1, 0, 0), Selected(4, 0, 0)},
       2,
       {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}},
      {"two pairs",
       {Selected(10, 0, 0), Selected(0, 0, 0), Selected(11, 0, 0), Selected(1, 0, 0)},
       4,
       {{10, 0, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}}},
      {"one selected", {Selected(0, 0, 0), Point(1, 0, 0)}, 0, {{0, 0, 0}, {1, 0, 0}}},
      {"beyond the farthest",
       {Selected(-2e9f, 0, 0), Selected(2e9f, 0, 0)},
       0,
       {{-2e9f, 0, 0}, {2e9f, 0, 0}}},
      {"not a number", {Selected(NAN, 0, 0), Selected(0, 0, 0)}, 0, {{NAN, 0, 0}, {0, 0, 0}}},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TMeshA m;
    m.Points = c.Points;
    fixtures::TUndoProbe Undo;
    EXPECT_EQ(MoveSelectedPointsToNearest(m, Undo), c.Found);
    // One caption covers the whole move, however many points it takes.
    EXPECT_EQ(Undo.Captions.size(), c.Found > 0 ? 1u : 0u);
    for (size_t i = 0; i < c.After.size(); ++i)
      for (int k = 0; k < 3; ++k) {
        // NaN is unequal even to itself, so that coordinate cannot be compared; the point's other
        // two still are.
        if (!std::isnan(c.After[i][k])) {
          EXPECT_EQ(m.Points[i].Position()[k], c.After[i][k]) << i;
        }
      }
  }
  TMeshA proxy;
  proxy.Points = {Selected(0, 0, 0), Selected(1, 0, 0)};
  proxy.MeshType = mtProxy;
  EXPECT_EQ(MoveSelectedPointsToNearest(proxy, fixtures::NoUndo()), 0);
}

// Many points on a small lattice (ties and duplicates everywhere): every point ends where its
// nearest (found by looking at every pair) ends, and of two points that are each other's
// nearest the lower index keeps its place.
TEST(PointPlacementTest, NearestPointsAgreeWithALookAtEveryPair) {
  // The lattice has 15 * 15 * 3 = 675 places for 3000 points, so duplicates are certain.
  // Coordinates are whole or half numbers, which makes the squared distances exact and ties true
  // ties.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> cell(0, 14);
  TMeshA m;
  for (int i = 0; i < 3000; ++i) {
    TPointA p = Point(static_cast<float>(cell(rng)), static_cast<float>(cell(rng)) * 0.5f,
                      static_cast<float>(cell(rng) % 3));
    p.Selected = i % 7 != 0;
    m.Points.push_back(p);
  }
  // The copy is taken before the call, because the search has to see the positions the call
  // started from.
  const std::vector<TPointA> Before = m.Points;
  const size_t n = Before.size();
  std::vector<int32_t> Nearest(n, -1);
  for (size_t i = 0; i < n; ++i) {
    if (!Before[i].IsSelected()) continue;
    double Best = std::numeric_limits<double>::infinity();
    for (size_t j = 0; j < n; ++j) {
      if (j == i || !Before[j].IsSelected()) continue;
      double d2 = 0;
      for (int k = 0; k < 3; ++k) {
        const double d = double{Before[j].Position()[k]} - Before[i].Position()[k];
        d2 += d * d;
      }
      // Candidates come in rising index order and must be strictly nearer, so the lowest index
      // wins a tie. A duplicate at distance 0 is a valid nearest; only the point itself is left
      // out.
      if (d2 < Best) {
        Best = d2;
        Nearest[i] = static_cast<int32_t>(j);
      }
    }
  }
  const int32_t Found = MoveSelectedPointsToNearest(m, fixtures::NoUndo());
  EXPECT_EQ(Found, static_cast<int32_t>(std::count_if(Nearest.begin(), Nearest.end(),
                                                      [](int32_t t) { return t >= 0; })));
  for (size_t i = 0; i < n; ++i) {
    const int32_t t = Nearest[i];
    if (t < 0) {
      EXPECT_EQ(m.Points[i].Position(), Before[i].Position()) << i;
      continue;
    }
    // Both positions are read after the call, since the nearest point may have moved too.
    // Comparing with its old place would fail for chains, where point 2 follows point 1 to point
    // 0.
    EXPECT_EQ(m.Points[i].Position(), m.Points[static_cast<size_t>(t)].Position()) << i;
    // Following nearest points leads to a pair that choose each other, because the distance never
    // grows along the way. The lower index of that pair is the fixed spot where the whole chain
    // gathers.
    if (Nearest[static_cast<size_t>(t)] == static_cast<int32_t>(i) && static_cast<int32_t>(i) < t) {
      EXPECT_EQ(m.Points[i].Position(), Before[i].Position()) << i;
    }
  }
}

}  // namespace
