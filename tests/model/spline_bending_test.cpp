#include "model/spline_bending.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "mesh_fixtures.h"

namespace {

using fixtures::ExpectNear;

// A spline item through the given node positions, each node with scale 1, the up axis +Y and
// no turn; the mesh's Y maps to the path with scale 1 and no indents.
TProxyItem Path(const std::vector<TAffineVector>& Nodes) {
  TProxyItem Item;
  Item.ProxyType = ptSpline;
  Item.SplineMeshCount = 1;
  Item.SplineIndent = {1, 0, 0};
  for (const TAffineVector& p : Nodes) {
    TProxySplineNode n;
    n.Position = p;
    n.Scale1 = n.Scale2 = 1;
    n.Up = 1;
    Item.SplineNodes.push_back(n);
  }
  return Item;
}

TMeshA Points(const std::vector<TAffineVector>& Ps) {
  TMeshA m;
  for (const TAffineVector& p : Ps) m.Points.push_back(fixtures::Point(p[0], p[1], p[2]));
  return m;
}

TEST(MeshExtentOnAxis, RefusesEmptyMeshesAndBadAxes) {
  const TMeshA Cube = fixtures::Cube([](int) { return 0u; });
  float Min = 5, Max = 5;
  EXPECT_FALSE(MeshExtentOnAxis(TMeshA{}, 1, Min, Max));
  EXPECT_FALSE(MeshExtentOnAxis(Cube, 3, Min, Max));
  EXPECT_EQ(Min, 5.f);
  TMeshA m = Points({{0, 2, 0}, {0, -3, 0}, {0, 7, 0}});
  ASSERT_TRUE(MeshExtentOnAxis(m, 1, Min, Max));
  EXPECT_EQ(Min, -3.f);
  EXPECT_EQ(Max, 7.f);
}

TEST(RepeatMeshForSpline, RepeatsPointsAndTrianglesAndComesBack) {
  TMeshA m = fixtures::Cube([](int) { return 4u; });
  m.Points[3].Selected = 1;
  m.Points[3].Bone = 2;
  m.Textr1[0].resize(3);
  const TMeshA Before = m;
  std::vector<TAffineVector> Saved;
  RepeatMeshForSpline(m, 3, Saved, 5, 2);
  ASSERT_EQ(m.Points.size(), 24u);
  ASSERT_EQ(m.FaceG[0].FgTrig.size(), 36u);
  // Copy 2 of point 3: X and Z kept, Y scaled then moved by 2 steps; no selection, bone 0.
  const TPointA& p = m.Points[2 * 8 + 3];
  EXPECT_EQ(p.Position(),
            (TAffineVector{Before.Points[3].X, Before.Points[3].Y * 2 + 10, Before.Points[3].Z}));
  EXPECT_EQ(int{p.Selected}, 0);
  EXPECT_EQ(int{p.Bone}, 0);
  EXPECT_EQ(float{m.Points[3].Y}, Before.Points[3].Y * 2);
  const TTrigA t = m.FaceG[0].FgTrig[12 + 5], s = Before.FaceG[0].FgTrig[5];
  EXPECT_EQ(int32_t{t.P2}, s.P2 + 8);
  EXPECT_EQ(uint32_t{t.SmoothGroups}, 4u);
  EXPECT_EQ(m.Textr1[0].size(), 3u);

  EXPECT_TRUE(MeshDecForSplines(m, 3, Saved));
  ASSERT_EQ(m.Points.size(), 8u);
  ASSERT_EQ(m.FaceG[0].FgTrig.size(), 12u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(m.Points[i].Position(), Before.Points[i].Position());
  EXPECT_EQ(int{m.Points[3].Bone}, 2);

  // One copy is only scaled; a changed point count is reported and restored as far as it goes.
  RepeatMeshForSpline(m, 1, Saved, 5, 3);
  EXPECT_EQ(m.Points.size(), 8u);
  m.Points.pop_back();
  EXPECT_FALSE(MeshDecForSplines(m, 1, Saved));
  EXPECT_EQ(m.Points[6].Position(), Before.Points[6].Position());
}

TEST(RepeatMeshForSpline, RefusesCopiesBeyond32BitIndices) {
  TMeshA m = fixtures::Cube([](int) { return 0u; });
  std::vector<TAffineVector> Saved;
  EXPECT_THROW(RepeatMeshForSpline(m, 1 << 30, Saved, 1, 2), std::length_error);
  EXPECT_EQ(float{m.Points[7].Y}, 1.f);  // not even scaled
}

TEST(BendMeshAlongSpline, StraightPathMapsYOntoTheLengthAndXZAcross) {
  // Path along +Z: the right vector is -X, the up vector +Y.
  const TProxyItem Item = Path({{0, 0, 0}, {0, 0, 10}});
  TMeshA m = Points({{0, 0, 0}, {1, 4, 0}, {0, 2, 3}, {0, -2, 0}, {0, 13, 0}});
  BendMeshAlongSpline(Item, m, 1);
  EXPECT_EQ(m.Points[0].Position(), (TAffineVector{0, 0, 0}));  // before First
  ExpectNear(m.Points[1].Position(), {-1, 0, 4}, 1e-4f);
  ExpectNear(m.Points[2].Position(), {0, 3, 2}, 1e-4f);
  // Beyond either end the first or last piece goes on.
  ExpectNear(m.Points[3].Position(), {0, 0, -2}, 1e-4f);
  ExpectNear(m.Points[4].Position(), {0, 0, 13}, 1e-4f);
}

TEST(BendMeshAlongSpline, IndentScaleAndTurn) {
  TProxyItem Item = Path({{0, 0, 0}, {0, 0, 10}});
  Item.SplineIndent[1] = 3;  // start indent
  for (TProxySplineNode& n : Item.SplineNodes) {
    n.Scale1 = 2;
    n.Rotation = 90;
  }
  TMeshA m = Points({{1, 1, 0}});
  BendMeshAlongSpline(Item, m, 0);
  // x1 = 2, turned by 90 degrees about the path: all of it goes across to the up side's
  // negative.
  ExpectNear(m.Points[0].Position(), {0, -2, 4}, 1e-4f);

  // No scale along the path: the copies keep the world axes.
  Item.SplineIndent[0] = 0;
  for (TProxySplineNode& n : Item.SplineNodes) n.Rotation = 0;
  m = Points({{1, 1, 1}});
  BendMeshAlongSpline(Item, m, 0);
  ExpectNear(m.Points[0].Position(), {2, 0, 5}, 1e-4f);
}

TEST(BendMeshAlongSpline, TurnsFrom170ToMinus170ThroughZero) {
  TProxyItem Item = Path({{0, 0, 0}, {0, 0, 10}});
  Item.SplineNodes[0].Rotation = 170;
  Item.SplineNodes[1].Rotation = -170;
  TMeshA m = Points({{1, 5, 0}});
  BendMeshAlongSpline(Item, m, 0);
  ExpectNear(m.Points[0].Position(), {-1, 0, 5}, 1e-3f);
}

TEST(BendMeshAlongSpline, BendNodesSplitThePathOnlyInside) {
  const std::vector<TAffineVector> Corner{{0, 0, 0}, {0, 0, 5}, {5, 0, 5}};
  const TProxyItem Smooth = Path(Corner);
  TProxyItem Bent = Smooth, Ends = Smooth;
  Bent.SplineNodes[1].Bend = 1;
  Ends.SplineNodes[0].Bend = Ends.SplineNodes[2].Bend = 1;
  const TMeshA Probe = Points({{0, 2.5f, 0}, {0, 7.5f, 0}});
  TMeshA a = Probe, b = Probe, c = Probe;
  BendMeshAlongSpline(Smooth, a, 0);
  BendMeshAlongSpline(Bent, b, 0);
  BendMeshAlongSpline(Ends, c, 0);
  // With the corner each half is a straight piece through its two nodes.
  ExpectNear(b.Points[0].Position(), {0, 0, 2.5f}, 1e-3f);
  ExpectNear(b.Points[1].Position(), {2.5f, 0, 5}, 1e-3f);
  // The smooth path bulges out at the middle of each half; a bend on an end node does nothing.
  EXPECT_GT(std::abs(a.Points[0].X), 0.05f);
  for (size_t i = 0; i < 2; ++i) ExpectNear(c.Points[i].Position(), a.Points[i].Position());
}

TEST(BendMeshAlongSpline, NeighbouringBendsMakeStraightRunsEachFoundByItsDistance) {
  // Bends on every inner node: four runs of two nodes, each a straight piece four long.
  TProxyItem Item = Path({{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 8}, {8, 0, 8}});
  for (size_t k = 1; k < 4; ++k) Item.SplineNodes[k].Bend = 1;
  TMeshA m = Points({{0, 1, 0}, {0, 6, 0}, {0, 10, 0}, {0, 13, 0}, {0, 16, 0}});
  BendMeshAlongSpline(Item, m, 0);
  const std::vector<TAffineVector> Want{{0, 0, 1}, {2, 0, 4}, {4, 0, 6}, {5, 0, 8}, {8, 0, 8}};
  for (size_t i = 0; i < Want.size(); ++i) ExpectNear(m.Points[i].Position(), Want[i], 1e-3f);
}

TEST(BendMeshAlongSpline, AnUpAxisAlongThePathCollapsesTheCrossSectionOntoIt) {
  TProxyItem Item = Path({{0, 0, 0}, {0, 0, 10}});
  for (TProxySplineNode& n : Item.SplineNodes) n.Up = 2;  // +Z, the path's own direction
  TMeshA m = Points({{3, 4, -2}});
  BendMeshAlongSpline(Item, m, 0);
  ExpectNear(m.Points[0].Position(), {0, 0, 4}, 1e-4f);
}

TEST(BendMeshAlongSpline, PathsWithoutLengthGiveValidPoints) {
  const TProxyItem Item = Path({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
  TMeshA m = Points({{1, 1, 1}, {0, -4, 0}});
  BendMeshAlongSpline(Item, m, 0);
  for (const TPointA& p : m.Points)
    for (float c : p.Position()) EXPECT_TRUE(std::isfinite(c));
  // No nodes: nothing moves.
  TMeshA n = Points({{1, 1, 1}});
  BendMeshAlongSpline(TProxyItem{}, n, 0);
  EXPECT_EQ(n.Points[0].Position(), (TAffineVector{1, 1, 1}));
}

TEST(PrepareSplineCopy, RepeatsOneExtentApartThenBends) {
  TProxyItem Item = Path({{0, 0, 0}, {0, 0, 100}});
  Item.SplineMeshCount = 3;
  Item.SplineIndent = {0.5f, 0, 1};
  TMeshA m = Points({{0, 0, 0}, {0, 4, 0}});
  ASSERT_TRUE(PrepareSplineCopy(m, Item));
  ASSERT_EQ(m.Points.size(), 6u);
  // Scaled by 0.5 along Y, copies 4 * 0.5 + 1 = 3 apart.
  ExpectNear(m.Points[5].Position(), {0, 0, 8}, 1e-3f);
  // Not a spline, one node, or no points: unchanged.
  TMeshA Empty;
  EXPECT_FALSE(PrepareSplineCopy(Empty, Item));
  Item.SplineNodes.pop_back();
  EXPECT_FALSE(PrepareSplineCopy(m, Item));
  EXPECT_EQ(m.Points.size(), 6u);
}

}  // namespace
