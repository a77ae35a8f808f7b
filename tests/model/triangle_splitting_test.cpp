#include "model/triangle_splitting.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "../primitives/primitive_test_support.h"
#include "engine/vector_geometry.h"
#include "mesh_fixtures.h"
#include "mesh_invariants.h"
#include "model/mesh_helpers.h"
#include "model/triangle_subdivision.h"
#include "undo_probe.h"

namespace {

using fixtures::ExpectNear;
using fixtures::Point;

// The unit square in z = 0 as (0, 1, 2) and (0, 2, 3), both facing +Z; point i on bone i.
TMeshA Quad() {
  return fixtures::TexturedMesh(
      {Point(0, 0, 0, 0), Point(1, 0, 0, 1), Point(1, 1, 0, 2), Point(0, 1, 0, 3)},
      {fixtures::Trig(0, 1, 2, 5), fixtures::Trig(0, 2, 3, 5)});
}

// One animation of two frames; frame f holds every point at (f + 2) times its place plus
// (0, 0, f + 1), so that a point copied from a corner shows where it was not built.
void Animate(TMeshA& m) {
  m.VertexAnim = true;
  m.MAnims.assign(1, TMAnim(2));
  for (size_t f = 0; f < 2; ++f)
    for (const TPointA& p : m.Points)
      m.MAnims[0][f].push_back(VectorAdd(VectorScale(p.Position(), static_cast<float>(f + 2)),
                                         {0, 0, static_cast<float>(f + 1)}));
}

TAffineVector FramePlace(const TAffineVector& Base, size_t Frame) {
  return VectorAdd(VectorScale(Base, static_cast<float>(Frame + 2)),
                   {0, 0, static_cast<float>(Frame + 1)});
}

TAffineVector At(const TMeshA& m, int32_t p) {
  return m.Points[static_cast<size_t>(p)].Position();
}

TAffineVector NormalOf(const TMeshA& m, const TTrigA& t) {
  return CalcPlaneNormal(At(m, t.P0), At(m, t.P1), At(m, t.P2));
}

double Area(const TMeshA& m, const TTrigA& t) {
  return 0.5 * VectorLength(VectorCrossProduct(VectorSubtract(At(m, t.P1), At(m, t.P0)),
                                               VectorSubtract(At(m, t.P2), At(m, t.P0))));
}

double TotalArea(const TMeshA& m) {
  double a = 0;
  for (const TTrigA& t : m.FaceG[0].FgTrig) a += Area(m, t);
  return a;
}

// Every new point sits in every frame where the base construction puts it: since each frame
// is the same affine map of the base, that is the map of the point's base position.
void ExpectFramesFollow(const TMeshA& m, size_t FirstNew) {
  for (size_t p = FirstNew; p < m.Points.size(); ++p)
    for (size_t f = 0; f < 2; ++f)
      ExpectNear(m.MAnims[0][f][p], FramePlace(m.Points[p].Position(), f), 1e-4f);
}

// The texture point of every corner of every triangle is the corner's X and Y (the quad's
// texture is its positions), in both layers.
void ExpectTextureOnPositions(const TMeshA& m) {
  for (const TTrigA& t : m.FaceG[0].FgTrig)
    for (int l = 0; l < 2; ++l)
      for (int c = 0; c < 3; ++c) {
        const TTexturPoint& tx =
            m.Textr1[static_cast<size_t>(l)][static_cast<size_t>(t.TexInd[l][c])];
        EXPECT_NEAR(tx.U, At(m, t.Corner(c))[0], 1e-4f);
        EXPECT_NEAR(tx.V, At(m, t.Corner(c))[1], 1e-4f);
      }
}

TEST(TriangleSplittingTest, SegmentCrossesPlane) {
  struct Case {
    const char* Name;
    TAffineVector A, B, Point, Normal;
    bool Crosses;
    TAffineVector At;
  };
  for (const Case& c : {
           Case{"middle", {0, 0, 0}, {2, 0, 0}, {1, 5, 5}, {1, 0, 0}, true, {1, 0, 0}},
           Case{"slanted normal", {0, 0, 0}, {0, 4, 0}, {0, 1, 0}, {0, -3, 0}, true, {0, 1, 0}},
           Case{"from the far end",
                {2, 0, 0},
                {0, 0, 0},
                {0.5f, 0, 0},
                {1, 0, 0},
                true,
                {0.5f, 0, 0}},
           Case{"beyond the end", {0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 0, 0}, false, {}},
           Case{"behind the start", {0, 0, 0}, {2, 0, 0}, {-1, 0, 0}, {1, 0, 0}, false, {}},
           Case{"parallel", {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 1, 0}, false, {}},
           Case{"zero length", {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, false, {}},
       }) {
    SCOPED_TRACE(c.Name);
    TAffineVector X{9, 9, 9};
    EXPECT_EQ(SegmentCrossesPlane(c.A, c.B, c.Point, c.Normal, X), c.Crosses);
    if (c.Crosses) ExpectNear(X, c.At);
  }
}

// Two-way splits of the quad: which triangles result, where the new points go, and that the
// pieces cover the old area, face like the old triangles and carry their texture.
TEST(TriangleSplittingTest, SplitOnEdge) {
  struct Case {
    const char* Name;
    int32_t Triangle;
    TAffineVector Click;
    bool Neighbours, Snap;
    std::vector<TAffineVector> Extra;  // unused points added to the quad
    bool Splits;
    std::vector<std::array<int32_t, 3>> Trigs;
    std::vector<TAffineVector> NewPoints;
  };
  const TAffineVector Mid{0.5f, 0.5f, 0};
  for (const Case& c : std::vector<Case>{
           {"border edge",
            0,
            {0.25f, 0.1f, 0},
            true,
            false,
            {},
            true,
            {{4, 1, 2}, {0, 2, 3}, {0, 4, 2}},
            {{0.25f, 0, 0}}},
           // Both sides of the shared edge share the new point.
           {"shared edge with neighbours",
            0,
            {0.55f, 0.45f, 0},
            true,
            false,
            {},
            true,
            {{0, 1, 4}, {4, 2, 3}, {4, 1, 2}, {0, 4, 3}},
            {Mid}},
           {"shared edge alone",
            1,
            {0.5f, 0.5f, 0},
            false,
            false,
            {},
            true,
            {{0, 1, 2}, {4, 2, 3}, {0, 4, 3}},
            {Mid}},
           // At a corner the new point coincides with it; nothing is removed.
           {"corner",
            0,
            {1, 0, 0},
            true,
            false,
            {},
            true,
            {{4, 1, 2}, {0, 2, 3}, {0, 4, 2}},
            {{1, 0, 0}}},
           {"snapped to a near point",
            0,
            {0.45f, -0.1f, 0},
            true,
            true,
            {{0.4f, 0.02f, 0}},
            true,
            {{5, 1, 2}, {0, 2, 3}, {0, 5, 2}},
            {{0.4f, 0.02f, 0}}},
           // Closer than the nearer end there is nothing: a point away from it closer than the
           // farther end serves.
           {"snapped beyond the nearer end",
            0,
            {0.2f, -0.1f, 0},
            true,
            true,
            {{0.5f, 0.1f, 0}},
            true,
            {{5, 1, 2}, {0, 2, 3}, {0, 5, 2}},
            {{0.5f, 0.1f, 0}}},
           {"nothing to snap to",
            0,
            {0.5f, -0.1f, 0},
            true,
            true,
            {},
            false,
            {{0, 1, 2}, {0, 2, 3}},
            {}},
       }) {
    SCOPED_TRACE(c.Name);
    TMeshA m = Quad();
    for (const TAffineVector& p : c.Extra) m.Points.push_back(Point(p[0], p[1], p[2]));
    m = fixtures::TexturedMesh(m.Points, m.FaceG[0].FgTrig);
    // The texture lookups of the neighbours' copies must find the first one's texture point.
    const size_t Points = m.Points.size();
    fixtures::BeepCounter Beeps;
    EXPECT_EQ(SplitTriangleOnEdge(m, 0, c.Triangle, c.Click, c.Neighbours, c.Snap, true), c.Splits);
    EXPECT_EQ(m.Points.size(), Points) << "a test run changes nothing";
    const double Before = TotalArea(m);
    EXPECT_EQ(SplitTriangleOnEdge(m, 0, c.Triangle, c.Click, c.Neighbours, c.Snap), c.Splits);
    EXPECT_EQ(Beeps.Count, c.Splits ? 0 : 2);
    std::vector<std::array<int32_t, 3>> Got;
    for (const TTrigA& t : m.FaceG[0].FgTrig) {
      Got.push_back({t.P0, t.P1, t.P2});
      EXPECT_EQ(+t.SmoothGroups, 5u);
      if (!c.Snap && Area(m, t) > 1e-6) {
        EXPECT_GT(NormalOf(m, t)[2], 0.99f) << "winding kept";
      }
    }
    EXPECT_EQ(Got, c.Trigs);
    ASSERT_EQ(m.Points.size(), Points + c.NewPoints.size());
    for (size_t i = 0; i < c.NewPoints.size(); ++i) {
      const TPointA& p = m.Points[Points + i];
      ExpectNear(p.Position(), c.NewPoints[i]);
      EXPECT_EQ(p.Selected, 1);
    }
    if (!c.Snap) {
      EXPECT_NEAR(TotalArea(m), Before, 1e-5);
      ExpectTextureOnPositions(m);
    }
    fixtures::ExpectConsistent(m);
  }
}

// The new point copies a corner's bone (one that most corners share) and weights; the texture
// point of a shared edge is found, not added twice.
TEST(TriangleSplittingTest, SplitOnEdgeCopiesBoneAndSharesTexturePoint) {
  TMeshA m = Quad();
  m.Points[1].Bone = 7;
  m.Points[2].Bone = 7;
  m.BoneWeights.assign(1, TVertexBoneWeightAs{{0, 1}, {7, 0.5f}, {7, 0.25f}, {3, 1}});
  ASSERT_TRUE(SplitTriangleOnEdge(m, 0, 0, {0.5f, 0.5f, 0}, true, false));
  ASSERT_EQ(m.Points.size(), 5u);
  // Triangle (0, 1, 2): corner 1 shares its bone with corner 2, so point 1 is copied; the
  // neighbour (0, 2, 3) takes the same point.
  EXPECT_EQ(+m.Points[4].Bone, 7);
  EXPECT_EQ(m.BoneWeights[0][4].Weight, 0.5f);
  EXPECT_EQ(m.Textr1[0].size(), 5u);
  EXPECT_EQ(m.Textr1[1].size(), 5u);
  fixtures::ExpectConsistent(m);
}

// "Subdivide border by mouse" on a closed cube: the clicked triangle and the one across the
// edge share the one new point on it, also across face groups; the cube stays closed.
TEST(TriangleSplittingTest, ABorderSplitKeepsAClosedCubeClosed) {
  struct Case {
    const char* Name;
    bool TwoGroups;  // the last three sides in a face group of their own
    int Edge;        // of triangle 0: 0 the cube's edge, 2 the side's diagonal
  };
  for (const Case& c : {Case{"side's diagonal", false, 2}, Case{"edge between sides", false, 0},
                        Case{"edge between face groups", true, 0}}) {
    SCOPED_TRACE(c.Name);
    TMeshA m = fixtures::Cube([](int) { return 0u; });
    if (c.TwoGroups) {
      m.FaceG.push_back(m.FaceG[0]);
      m.FaceG[0].FgTrig.resize(6);
      m.FaceG[1].FgTrig.erase(m.FaceG[1].FgTrig.begin(), m.FaceG[1].FgTrig.begin() + 6);
    }
    ASSERT_TRUE(fixtures::OpenEdges(m).empty());
    // A click a little inside triangle 0, next to the middle of the edge.
    const TTrigA& T = m.FaceG[0].FgTrig[0];
    const TAffineVector A = m.Points[static_cast<size_t>(T.Corner(c.Edge))].Position(),
                        B = m.Points[static_cast<size_t>(T.Corner((c.Edge + 1) % 3))].Position(),
                        C = m.Points[static_cast<size_t>(T.Corner((c.Edge + 2) % 3))].Position();
    const TAffineVector Click = VectorLerp(VectorLerp(A, B, 0.4f), C, 0.05f);
    ASSERT_TRUE(SplitTriangleOnEdge(m, 0, 0, Click, true, false));
    EXPECT_EQ(m.Points.size(), 9u);
    EXPECT_TRUE(fixtures::OpenEdges(m).empty());
    EXPECT_EQ(fixtures::MostEdgeUses(m), 2);
    EXPECT_NEAR(fixtures::SurfaceArea(m), 24, 1e-5);
    fixtures::ExpectConsistent(m);
  }
}

// "Subdivide border by mouse" on a cube with a seam on every edge (each side on points of its
// own): the side across the clicked edge is split there too, through a copy of the point, so
// the cube stays closed by position; once through the middle of each triangle's edge, and
// snapped to a point of the mesh. Only the clicked side was split, leaving three open edges.
TEST(TriangleSplittingTest, ABorderSplitKeepsACubeWithSeamsClosed) {
  const TMeshA Cube = fixtures::WithSeams(fixtures::Cube([](int) { return 0u; }));
  ASSERT_EQ(Cube.Points.size(), 24u);
  for (const bool Snap : {false, true})
    for (int32_t Tri = 0; Tri < 12; ++Tri)
      for (int Edge = 0; Edge < 3; ++Edge) {
        SCOPED_TRACE("triangle " + std::to_string(Tri) + ", edge " + std::to_string(Edge) +
                     (Snap ? ", snapped" : ""));
        TMeshA m = Cube;
        const TTrigA& T = m.FaceG[0].FgTrig[static_cast<size_t>(Tri)];
        const TAffineVector A = At(m, T.Corner(Edge)), B = At(m, T.Corner((Edge + 1) % 3)),
                            C = At(m, T.Corner((Edge + 2) % 3));
        // A click a little inside the triangle, next to the edge; the snapped split goes to
        // the nearest other point of the mesh, the middle of the side's diagonal or a corner.
        const TAffineVector Click = VectorLerp(VectorLerp(A, B, 0.4f), C, 0.05f);
        if (!SplitTriangleOnEdge(m, 0, Tri, Click, true, Snap)) continue;
        EXPECT_GT(m.FaceG[0].FgTrig.size(), 12u);
        const fixtures::TEdgesByPosition Edges = fixtures::EdgesByPosition(m, 1e-6);
        EXPECT_EQ(Edges.Open, 0);
        EXPECT_EQ(Edges.Overfull, 0);
        EXPECT_NEAR(fixtures::SurfaceArea(m), 24, 1e-5);
        EXPECT_NEAR(primtest::SignedVolume(m), 8, 1e-5);
        fixtures::ExpectConsistent(m);
      }
}

// Three-way splits: the pieces, their order, where the point goes with the grid.
TEST(TriangleSplittingTest, SplitAtPoint) {
  struct Case {
    const char* Name;
    TMeshA Mesh;
    TAffineVector Click;
    bool MoveToEnd, Grid;
    float Step;
    bool Splits;
    std::vector<std::array<int32_t, 3>> Trigs;
    TAffineVector NewPoint;
  };
  // A slanted triangle in z = x / 2, for the grid's axis rays.
  const TMeshA Slanted = fixtures::TexturedMesh(
      {Point(0, 0, 0), Point(1, 0, 0.5f), Point(1, 1, 0.5f)}, {fixtures::Trig(0, 1, 2)});
  for (Case& c : std::vector<Case>{
           {"in place",
            Quad(),
            {0.7f, 0.3f, 0},
            false,
            false,
            0,
            true,
            {{4, 1, 2}, {0, 2, 3}, {0, 4, 2}, {0, 1, 4}},
            {0.7f, 0.3f, 0}},
           // The old index then holds what followed it.
           {"moved to the end",
            Quad(),
            {0.7f, 0.3f, 0},
            true,
            false,
            0,
            true,
            {{0, 2, 3}, {4, 1, 2}, {0, 4, 2}, {0, 1, 4}},
            {0.7f, 0.3f, 0}},
           {"grid point inside",
            Quad(),
            {0.7f, 0.2f, 0},
            false,
            true,
            0.25f,
            true,
            {{4, 1, 2}, {0, 2, 3}, {0, 4, 2}, {0, 1, 4}},
            {0.75f, 0.25f, 0}},
           // The grid point (0.75, 0.25, 0.25) is off the triangle: of the axis hits inside it,
           // the one along Z is nearest to the click.
           {"grid point onto the triangle",
            Slanted,
            {0.7f, 0.3f, 0.35f},
            false,
            true,
            0.25f,
            true,
            {{3, 1, 2}, {0, 3, 2}, {0, 1, 3}},
            {0.75f, 0.25f, 0.375f}},
           // The grid point is a corner, in the plane: no ray hits inside.
           {"grid point without a hit",
            Quad(),
            {0.9f, 0.1f, 0},
            false,
            true,
            1,
            false,
            {{0, 1, 2}, {0, 2, 3}},
            {}},
       }) {
    SCOPED_TRACE(c.Name);
    TMeshA& m = c.Mesh;
    const size_t Points = m.Points.size();
    const TAffineVector Normal = NormalOf(m, m.FaceG[0].FgTrig[0]);
    fixtures::BeepCounter Beeps;
    EXPECT_EQ(SplitTriangleAtPoint(m, 0, 0, c.Click, c.MoveToEnd, c.Grid, true, c.Step), c.Splits);
    EXPECT_EQ(m.Points.size(), Points);
    EXPECT_EQ(SplitTriangleAtPoint(m, 0, 0, c.Click, c.MoveToEnd, c.Grid, false, c.Step), c.Splits);
    EXPECT_EQ(Beeps.Count, c.Splits ? 0 : 2);
    std::vector<std::array<int32_t, 3>> Got;
    for (const TTrigA& t : m.FaceG[0].FgTrig) {
      Got.push_back({t.P0, t.P1, t.P2});
      ExpectNear(NormalOf(m, t), Normal);
    }
    EXPECT_EQ(Got, c.Trigs);
    if (!c.Splits) continue;
    ASSERT_EQ(m.Points.size(), Points + 1);
    ExpectNear(m.Points[Points].Position(), c.NewPoint);
    ExpectTextureOnPositions(m);
    fixtures::ExpectConsistent(m);
  }
}

// The plane cuts of one selected triangle (0, 0, 0), (2, 0, 0), (0, 2, 0).
TEST(TriangleSplittingTest, PlaneCut) {
  struct Case {
    const char* Name;
    TAffineVector Point, Normal;
    float MinimumDistance;
    bool Selected;
    bool Cuts;
    size_t Trigs;
  };
  for (const Case& c : {
           Case{"through two edges", {1, 0, 0}, {1, 0, 0}, 0.0001f, true, true, 3},
           Case{"through a corner", {0, 0, 0}, {1, -1, 0}, 0.0001f, true, true, 2},
           // Within the minimum distance the corner counts as on the plane.
           Case{"near a corner", {0.00005f, 0, 0}, {1, -1, 0}, 0.0001f, true, true, 2},
           Case{"all on one side", {5, 0, 0}, {1, 0, 0}, 0.0001f, true, false, 1},
           Case{"two corners on the plane", {0, 0, 0}, {1, 0, 0}, 0.0001f, true, false, 1},
           Case{"unselected", {1, 0, 0}, {1, 0, 0}, 0.0001f, false, false, 1},
           Case{"zero normal", {1, 0, 0}, {0, 0, 0}, 0.0001f, true, false, 1},
       }) {
    SCOPED_TRACE(c.Name);
    TMeshA m = fixtures::TexturedMesh({Point(0, 0, 0), Point(2, 0, 0), Point(0, 2, 0)},
                                      {fixtures::Trig(0, 1, 2)});
    m.FaceG[0].FgTrig[0].Selected = c.Selected;
    Animate(m);
    EXPECT_EQ(PlaneCutFaceGroup(m, 0, c.Point, true, c.MinimumDistance, c.Normal), c.Cuts);
    EXPECT_EQ(m.Points.size(), 3u);
    EXPECT_EQ(PlaneCutFaceGroup(m, 0, c.Point, false, c.MinimumDistance, c.Normal), c.Cuts);
    ASSERT_EQ(m.FaceG[0].FgTrig.size(), c.Trigs);
    EXPECT_EQ(m.Points.size(), 3 + c.Trigs - 1);
    EXPECT_NEAR(TotalArea(m), 2, 1e-5);
    const TAffineVector n = VectorNormalize(c.Normal);
    for (const TTrigA& t : m.FaceG[0].FgTrig) {
      EXPECT_GT(NormalOf(m, t)[2], 0.99f);
      EXPECT_EQ(t.IsSelected(), c.Selected);
      if (!c.Cuts) continue;
      // Each piece lies on one side of the plane.
      float Low = 0, High = 0;
      for (int k = 0; k < 3; ++k) {
        const float s = VectorDotProduct(VectorSubtract(At(m, t.Corner(k)), c.Point), n);
        Low = std::min(Low, s);
        High = std::max(High, s);
      }
      EXPECT_TRUE(Low > -1e-4f || High < 1e-4f) << Low << " " << High;
    }
    ExpectTextureOnPositions(m);
    ExpectFramesFollow(m, 3);
    fixtures::ExpectConsistent(m);
  }
}

// Only the triangles present at the start are cut; the pieces stay selected and are not cut
// again, and a strip cut across gives three pieces per crossed triangle. The edge the two
// crossed triangles share gets one point, and the strip keeps its one border, split where the
// plane crosses it.
TEST(TriangleSplittingTest, PlaneCutAcrossAStrip) {
  TMeshA m = fixtures::TexturedMesh({Point(0, 0, 0), Point(0, 1, 0), Point(1, 0, 0), Point(1, 1, 0),
                                     Point(2, 0, 0), Point(2, 1, 0)},
                                    {fixtures::Trig(0, 2, 1), fixtures::Trig(1, 2, 3),
                                     fixtures::Trig(2, 4, 3), fixtures::Trig(3, 4, 5)});
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
  // The plane x = 0.5 crosses the first two triangles through two edges each.
  ASSERT_TRUE(PlaneCutFaceGroup(m, 0, {0.5f, 0, 0}, false, 0.0001f, {1, 0, 0}));
  EXPECT_EQ(m.FaceG[0].FgTrig.size(), 8u);
  EXPECT_EQ(m.Points.size(), 9u);
  EXPECT_NEAR(TotalArea(m), 2, 1e-5);
  EXPECT_EQ(fixtures::BorderLoops(m), 1);
  EXPECT_NEAR(fixtures::BorderLength(m), 6, 1e-5);
  EXPECT_EQ(fixtures::MostEdgeUses(m), 2);
  ExpectTextureOnPositions(m);
  fixtures::ExpectConsistent(m);
}

// A plane cut of a closed surface leaves it closed: each crossed edge gets one point, which the
// triangles on both sides share, also a triangle that is not selected or lies in another face
// group (it is split there in two). The border (none, or the seams where a primitive's copied
// points meet) keeps its length, no edge gains a third triangle, the copies along a seam stay
// together, and area and volume stay.
TEST(TriangleSplittingTest, APlaneCutKeepsClosedSurfacesClosed) {
  TMeshA CubeInFour = fixtures::Cube([](int) { return 0u; });
  for (int Round = 0; Round < 2; ++Round) {
    for (TTrigA& t : CubeInFour.FaceG[0].FgTrig) t.Selected = 1;
    TSubdivideCounts Counts;
    SubdivideTrianglesTo4(CubeInFour, 0, {}, false, 0.5f, false, nullptr, fixtures::NoUndo(),
                          Counts);
  }
  struct Shape {
    const char* Name;
    TMeshA M;
  };
  const Shape Shapes[] = {
      {"cube", fixtures::Cube([](int) { return 0u; })},
      {"cube cut in four", CubeInFour},
      {"sphere", primtest::Build(TPrimType::Sphere, primtest::Defaults(TPrimType::Sphere))},
      {"cylinder", primtest::Build(TPrimType::Cylinder, primtest::Defaults(TPrimType::Cylinder))},
      {"torus", primtest::Build(TPrimType::Torus, primtest::Defaults(TPrimType::Torus))},
  };
  struct Plane {
    TAffineVector Point, Normal;
  };
  // Slanted; through points of the cube cut in four; slanted the other way.
  const Plane Planes[] = {{{0.1f, 0.05f, 0.02f}, {0.3f, 1, 0.2f}},
                          {{0.5f, 0, 0}, {1, 1, 0}},
                          {{0.2f, -0.3f, 0.1f}, {-1, 0.4f, 0.7f}}};
  enum class Selection { All, EveryOther, TwoGroups };
  for (const Shape& Sh : Shapes)
    for (const Plane& Pl : Planes)
      for (const Selection Sel : {Selection::All, Selection::EveryOther, Selection::TwoGroups}) {
        SCOPED_TRACE(std::string(Sh.Name) + ", plane " + std::to_string(&Pl - Planes) +
                     ", selection " + std::to_string(static_cast<int>(Sel)));
        // Every other triangle unselected, or in a face group of its own.
        TMeshA m = Sh.M;
        std::vector<TTrigA> Odd;
        std::vector<TTrigA>& T = m.FaceG[0].FgTrig;
        for (size_t i = 0; i < T.size(); ++i) {
          T[i].Selected = Sel != Selection::EveryOther || i % 2 == 0;
          if (Sel == Selection::TwoGroups && i % 2 == 1) Odd.push_back(T[i]);
        }
        if (Sel == Selection::TwoGroups) {
          std::erase_if(T, [&](const TTrigA& t) { return (&t - T.data()) % 2 == 1; });
          m.FaceG.push_back(fixtures::Face(Odd));
        }
        const double Border = fixtures::BorderLength(m), Area = fixtures::SurfaceArea(m),
                     Volume = primtest::SignedVolume(m);
        const int Apart = fixtures::UnpairedEdgesWelded(m, 1e-6);
        const size_t Triangles = primtest::TriangleCount(m);
        ASSERT_TRUE(PlaneCutFaceGroup(m, 0, Pl.Point, false, 0.0001f, Pl.Normal));
        EXPECT_GT(primtest::TriangleCount(m), Triangles);
        EXPECT_NEAR(fixtures::BorderLength(m), Border, 1e-5);
        EXPECT_LE(fixtures::MostEdgeUses(m), 2);
        EXPECT_EQ(fixtures::UnpairedEdgesWelded(m, 1e-6), Apart);
        EXPECT_NEAR(fixtures::SurfaceArea(m), Area, 1e-5 * Area);
        EXPECT_NEAR(primtest::SignedVolume(m), Volume, 1e-5 * std::fabs(Volume));
        fixtures::ExpectConsistent(m);
      }
}

// A vertex-animated mesh: in every frame the new points sit where the split builds them among
// the frame's positions (not at the copied corner's frame position), so the cut mesh keeps
// its shape in the animation.
TEST(TriangleSplittingTest, NewPointsFollowTheAnimationFrames) {
  struct Case {
    const char* Name;
    bool (*Split)(TMeshA&);
    size_t NewPoints;
  };
  for (const Case& c : {
           Case{"two-way with neighbour",
                [](TMeshA& m) {
                  return SplitTriangleOnEdge(m, 0, 0, {0.3f, 0.3f, 0}, true, false);
                },
                1},
           Case{"two-way snapped",
                [](TMeshA& m) {
                  return SplitTriangleOnEdge(m, 0, 0, {0.45f, -0.1f, 0}, true, true);
                },
                1},
           Case{"three-way",
                [](TMeshA& m) {
                  return SplitTriangleAtPoint(m, 0, 0, {0.7f, 0.2f, 0}, true, false, false, 0);
                },
                1},
           Case{"three-way on the grid",
                [](TMeshA& m) {
                  return SplitTriangleAtPoint(m, 0, 0, {0.7f, 0.2f, 0}, false, true, false, 0.25f);
                },
                1},
       }) {
    SCOPED_TRACE(c.Name);
    TMeshA m = Quad();
    m.Points.push_back(Point(0.4f, 0.02f, 0));  // a point to snap to
    m = fixtures::TexturedMesh(m.Points, m.FaceG[0].FgTrig);
    Animate(m);
    ASSERT_TRUE(c.Split(m));
    ASSERT_EQ(m.Points.size(), 5 + c.NewPoints);
    ExpectFramesFollow(m, 5);
    fixtures::ExpectConsistent(m);
  }
}

// Bad input changes nothing and never writes a NaN position.
TEST(TriangleSplittingTest, RefusesBadInput) {
  const float NaN = std::nanf("");
  TMeshA Proxy = Quad();
  Proxy.MeshType = mtProxy;
  // A triangle without area: its corners' weights fall back to the place along an edge.
  TMeshA Flat = fixtures::TexturedMesh({Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)},
                                       {fixtures::Trig(0, 1, 2)});
  Flat.FaceG[0].FgTrig[0].Selected = 1;
  TMeshA m = Quad();
  EXPECT_FALSE(SplitTriangleOnEdge(Proxy, 0, 0, {0.5f, 0, 0}, true, false));
  EXPECT_FALSE(SplitTriangleOnEdge(m, 0, 2, {0.5f, 0, 0}, true, false));
  EXPECT_FALSE(SplitTriangleOnEdge(m, 1, 0, {0.5f, 0, 0}, true, false));
  EXPECT_FALSE(SplitTriangleOnEdge(m, 0, 0, {NaN, 0, 0}, true, false));
  EXPECT_FALSE(SplitTriangleAtPoint(m, 0, -1, {0.5f, 0.2f, 0}, false, false, false, 0));
  EXPECT_FALSE(SplitTriangleAtPoint(m, 0, 0, {0.5f, NaN, 0}, false, false, false, 0));
  EXPECT_FALSE(PlaneCutFaceGroup(m, 0, {0.5f, 0, 0}, false, 0.0001f, {NaN, 0, 0}));
  EXPECT_FALSE(PlaneCutFaceGroup(m, 0, {NaN, 0, 0}, false, 0.0001f, {1, 0, 0}));
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
  EXPECT_FALSE(PlaneCutFaceGroup(Proxy, 0, {0.5f, 0, 0}, false, 0.0001f, {1, 0, 0}));
  EXPECT_EQ(m.Points.size(), 4u);
  EXPECT_EQ(m.FaceG[0].FgTrig.size(), 2u);

  ASSERT_TRUE(SplitTriangleAtPoint(Flat, 0, 0, {0.5f, 0, 0}, false, true, false, 0));
  ASSERT_TRUE(SplitTriangleOnEdge(Flat, 0, 0, {1.5f, 0, 0}, true, false));
  for (const TPointA& p : Flat.Points) EXPECT_TRUE(std::isfinite(p.X + p.Y + p.Z));
  for (const auto& Layer : Flat.Textr1)
    for (const TTexturPoint& t : Layer) EXPECT_TRUE(std::isfinite(t.U + t.V));
  fixtures::ExpectConsistent(Flat);
}

}  // namespace
