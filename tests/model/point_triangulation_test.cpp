#include "model/point_triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "mesh_fixtures.h"
#include "mesh_invariants.h"
#include "undo_probe.h"

namespace {

using fixtures::Point;
using fixtures::Trig;

// A selected N x N grid of unit spacing in the plane through the origin spanned by A and B,
// after a textured triangle on three extra unselected points (indices 0..2) in face group 0.
TMeshA GridIn(const TAffineVector& A, const TAffineVector& B, int N) {
  TMeshA m;
  m.Name = "Grid";
  m.Visible = true;
  for (int i = 0; i < 3; ++i) m.Points.push_back(Point(50.0f + static_cast<float>(i), 50, 50));
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      TPointA p = Point(0, 0, 0);
      p.SetPosition(
          VectorAdd(VectorScale(A, static_cast<float>(i)), VectorScale(B, static_cast<float>(j))));
      p.Selected = 1;
      m.Points.push_back(p);
    }
  m.Textr1[0] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  TTrigA t = Trig(0, 1, 2);
  t.TexInd[0][0] = 0, t.TexInd[0][1] = 1, t.TexInd[0][2] = 2;
  m.FaceG.push_back(fixtures::Face({t}));
  return m;
}

std::set<std::array<int32_t, 3>> SortedCorners(const std::vector<TTrigA>& Trigs, size_t From) {
  std::set<std::array<int32_t, 3>> s;
  for (size_t i = From; i < Trigs.size(); ++i) {
    std::array<int32_t, 3> c{Trigs[i].P0, Trigs[i].P1, Trigs[i].P2};
    std::sort(c.begin(), c.end());
    s.insert(c);
  }
  return s;
}

TAffineVector NormalOf(const TMeshA& m, const TTrigA& t) {
  return CalcPlaneNormal(m.Points[static_cast<size_t>(t.P0)].Position(),
                         m.Points[static_cast<size_t>(t.P1)].Position(),
                         m.Points[static_cast<size_t>(t.P2)].Position());
}

// ---- Every axis and both sides: the grid's 2 (N - 1)^2 triangles, all turned to the normal ----

TEST(TriangulateSelectedPoints, GridSeenAlongEachAxisFacesTheNormal) {
  struct TCase {
    const char* Name;
    TAffineVector A, B;  // the grid's plane
    TAffineVector Normal, Direction;
  };
  const TCase Cases[] = {
      {"+X", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}},
      {"+Y", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}},
      {"+Z", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}},
      {"-X", {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 1}},
      {"-Y", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 1}},
      {"-Z", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}},
      // A slanted view: the normal need not be a unit vector nor the direction at right angles.
      {"slanted", {1, 0, 0}, {0, 1, 0}, {0.3f, 0.2f, 4}, {1, 1, 0.5f}},
      {"slanted from below", {1, 0, 0}, {0, 1, 0}, {0.3f, 0.2f, -4}, {1, 1, 0.5f}},
  };
  constexpr int N = 5;
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TMeshA m = GridIn(c.A, c.B, N);
    fixtures::TUndoProbe Undo;
    ASSERT_TRUE(TriangulateSelectedPoints(m, 0, c.Normal, c.Direction, Undo));
    EXPECT_EQ(Undo.Captions.size(), 1u);
    const auto& t = m.FaceG[0].FgTrig;
    // Seen slanted, the grid's border rows are lines only up to rounding: no slivers join
    // their points.
    ASSERT_EQ(t.size(), 1u + 2 * (N - 1) * (N - 1));
    EXPECT_EQ(SortedCorners(t, 1).size(), t.size() - 1);  // no triangle twice
    const TAffineVector Unit = VectorNormalize(c.Normal);
    for (size_t i = 1; i < t.size(); ++i) {
      EXPECT_GE(std::min({t[i].P0, t[i].P1, t[i].P2}), 3);  // only selected points
      EXPECT_GT(VectorDotProduct(NormalOf(m, t[i]), Unit), 0) << "triangle " << i;
    }
    fixtures::ExpectConsistent(m);
  }
}

// ---- Texture indices of the new corners ----

TEST(TriangulateSelectedPoints, CornersTakeTheTextureOfTheFirstOldTriangleUsingThePoint) {
  TMeshA m;
  for (const auto& p : std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}})
    m.Points.push_back(Point(p[0], p[1], 0));
  for (size_t i = 0; i < 6; ++i) m.Textr1[0].push_back({0.1f * static_cast<float>(i), 0, 0});
  // Point 1 appears first in triangle 0 (texture 4), then in triangle 1 (texture 5); point 2 in
  // triangle 1 only; points 0 and 3 in none.
  TTrigA a = Trig(5, 1, 6), b = Trig(2, 1, 7);
  a.TexInd[0][1] = 4;
  b.TexInd[0][0] = 3, b.TexInd[0][1] = 5;
  m.Points.resize(8, Point(9, 9, 9));
  m.FaceG.push_back(fixtures::Face({a, b}));
  for (int p : {0, 1, 2, 3}) m.Points[static_cast<size_t>(p)].Selected = 1;
  ASSERT_TRUE(TriangulateSelectedPoints(m, 0, {0, 0, 1}, {0, 1, 0}, fixtures::NoUndo()));
  const auto& t = m.FaceG[0].FgTrig;
  ASSERT_EQ(t.size(), 4u);
  const std::array<int32_t, 4> Expected{0, 4, 3, 0};
  for (size_t i = 2; i < 4; ++i)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(int32_t{t[i].TexInd[0][c]}, Expected[static_cast<size_t>(t[i].Corner(c))]);
      EXPECT_EQ(int32_t{t[i].TexInd[1][c]}, 0);
    }
}

// ---- Nothing to triangulate: refused, or no triangle and no undo point ----

TEST(TriangulateSelectedPoints, RefusalsAndPointsOnALine) {
  struct TCase {
    const char* Name;
    int Selected;  // the first points of a row along X
    bool Proxy;
    int32_t FaceGroup;
    TAffineVector Normal, Direction;
    bool Result;
  };
  const TCase Cases[] = {
      {"two points", 2, false, 0, {0, 0, 1}, {0, 1, 0}, false},
      {"proxy mesh", 4, true, 0, {0, 0, 1}, {0, 1, 0}, false},
      {"no such face group", 4, false, 1, {0, 0, 1}, {0, 1, 0}, false},
      {"zero normal", 4, false, 0, {0, 0, 0}, {0, 1, 0}, false},
      {"not a number", 4, false, 0, {0, NAN, 1}, {0, 1, 0}, false},
      {"direction along the normal", 4, false, 0, {0, 0, 1}, {0, 0, -3}, false},
      {"points on one line", 4, false, 0, {0, 0, 1}, {0, 1, 0}, true},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TMeshA m;
    for (int i = 0; i < 4; ++i) m.Points.push_back(Point(static_cast<float>(i), 0, 0));
    for (int i = 0; i < c.Selected; ++i) m.Points[static_cast<size_t>(i)].Selected = 1;
    m.FaceG.push_back(fixtures::Face({}));
    if (c.Proxy) m.MeshType = mtProxy;
    TFakeHost Host;
    fixtures::TUndoProbe Undo;
    EXPECT_EQ(TriangulateSelectedPoints(m, c.FaceGroup, c.Normal, c.Direction, Undo, Host),
              c.Result);
    EXPECT_TRUE(m.FaceG[0].FgTrig.empty());
    EXPECT_TRUE(Undo.Captions.empty());
    // Points on one line are told about once, not at every scale tried.
    EXPECT_EQ(Host.Messages.size(), c.Result ? 1u : 0u);
  }
}

// Points on a slanted line are on one line in the plane but for rounding: they add no
// triangle and no undo point.
TEST(TriangulateSelectedPoints, SlantedLineAddsNoSliver) {
  TMeshA m;
  for (int i = 0; i < 12; ++i) {
    const float f = static_cast<float>(i);
    m.Points.push_back(Point(100 + 0.1f * f, -50 + 0.37f * f, 7 + 0.73f * f));
    m.Points.back().Selected = 1;
  }
  m.FaceG.push_back(fixtures::Face({}));
  fixtures::TUndoProbe Undo;
  ASSERT_TRUE(TriangulateSelectedPoints(m, 0, {0.3f, -0.5f, 0.8f}, {1, 0.2f, 0}, Undo));
  EXPECT_TRUE(m.FaceG[0].FgTrig.empty());
  EXPECT_TRUE(Undo.Captions.empty());
}

// A patch smaller than the triangulator's tolerance is triangulated at a larger scale.
TEST(TriangulateSelectedPoints, TinyPatchIsScaledUp) {
  TMeshA m;
  for (const auto& p : std::vector<std::array<float, 2>>{{0, 0}, {4e-7f, 0}, {0, 4e-7f}}) {
    m.Points.push_back(Point(p[0], p[1], 0));
    m.Points.back().Selected = 1;
  }
  m.FaceG.push_back(fixtures::Face({}));
  ASSERT_TRUE(TriangulateSelectedPoints(m, 0, {0, 0, 1}, {0, 1, 0}, fixtures::NoUndo()));
  ASSERT_EQ(m.FaceG[0].FgTrig.size(), 1u);
  EXPECT_GT(NormalOf(m, m.FaceG[0].FgTrig[0])[2], 0);
}

}  // namespace
