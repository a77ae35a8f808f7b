/*
 * Lays texture coordinates on small hand-built meshes by plane, box, cylinder and triangle
 * pattern, and compares them with values worked out by hand. Each test builds a mesh, marks
 * triangles as selected, calls a cover function for one face group and layer, and then reads the
 * result back through the triangles' texture indices. The covers add to the layer's coordinate
 * list and rewrite indices in place, so tests that need an unspoilt mesh build or copy a new one.
 * Other tests pin down how box sides are chosen, what zero extents and unusable axes give, and
 * that refused input leaves coordinates, indices and undo untouched.
 */
#include "model/tx_projections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <vector>

#include "engine/vector_geometry.h"
#include "mesh_fixtures.h"
#include "model/undo_history.h"
#include "undo_probe.h"

namespace {

using fixtures::Face;
using fixtures::Point;
using fixtures::Trig;

// The centre is an offset from the middle of the texture, so zero with size 1 gives the rectangle
// (0, 0) .. (1, 1). Centre 0.25 with size 0.5 puts the middle at 0.75 and the edges at 0.5 and 1.
const TVector DefaultCentre{0, 0, 0, 0};
const TVector DefaultSize{1, 1, 0, 0};

using UndoProbe = fixtures::TUndoProbe;

// Takes the mesh by value and returns the marked copy, so a caller has to use the result; the mesh
// passed in keeps its selection.
TMeshA Selected(TMeshA M) {
  for (TFaceA& F : M.FaceG)
    for (TTrigA& T : F.FgTrig) T.Selected = 1;
  return M;
}

// The quad (0, 0, 0) - (2, 0, 1) in the XZ plane, two selected triangles.
TMeshA Quad() {
  TMeshA M;
  M.Points = {Point(0, 0, 0), Point(2, 0, 0), Point(2, 0, 1), Point(0, 0, 1)};
  M.FaceG.push_back(Face({Trig(0, 1, 2), Trig(0, 2, 3)}));
  return Selected(M);
}

// The texture coordinate of a triangle's corner in a layer.
std::array<float, 2> UV(const TMeshA& M, int32_t Layer, size_t Triangle, int Corner,
                        size_t Group = 0) {
  // The triangle holds an index per layer and corner, and the coordinate sits in that layer's
  // list. Nothing checks the index here, so call this only after a cover has succeeded: a new quad
  // has index 0 and an empty list.
  const TTexturPoint& P =
      M.Textr1[static_cast<size_t>(Layer)]
              [static_cast<size_t>(M.FaceG[Group].FgTrig[Triangle].TexInd[Layer][Corner])];
  return {P.U, P.V};
}

// The coordinate every corner at point Index got (all the same).
std::array<float, 2> UVAtPoint(const TMeshA& M, int32_t Layer, int32_t Index) {
  // The set keeps distinct pairs and compares them exactly, so two corners that differ in the last
  // bit already count as two. A point that no triangle of group 0 uses gives NaN, which also fails
  // any later near comparison.
  std::set<std::array<float, 2>> Seen;
  for (size_t t = 0; t < M.FaceG[0].FgTrig.size(); ++t)
    for (int c = 0; c < 3; ++c)
      if (M.FaceG[0].FgTrig[t].Corner(c) == Index) Seen.insert(UV(M, Layer, t, c));
  EXPECT_EQ(Seen.size(), 1u) << "point " << Index;
  return Seen.empty() ? std::array<float, 2>{NAN, NAN} : *Seen.begin();
}

void ExpectUV(std::array<float, 2> Got, float U, float V) {
  EXPECT_NEAR(Got[0], U, 1e-5f);
  EXPECT_NEAR(Got[1], V, 1e-5f);
}

// Each axis is stretched on its own: x 0..2 and z 0..1 both fill the full rectangle. In the
// quarter case point 1 has x fraction 1 and z fraction 0, so it lands at u = 0.5 + 1 * 0.5 = 1 and
// v = 0.5.
TEST(TxProjectionsTest, PlaneFitsTheQuadIntoTheRectangle) {
  struct Case {
    const char* Name;
    TVector Centre, Size;
    std::array<std::array<float, 2>, 4> Expected;  // at points 0..3
  };
  const Case Cases[] = {
      {"whole texture", DefaultCentre, DefaultSize, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
      {"upper right quarter",
       {0.25f, 0.25f, 0, 0},
       {0.5f, 0.5f, 0, 0},
       {{{0.5f, 0.5f}, {1, 0.5f}, {1, 1}, {0.5f, 1}}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (int32_t Layer : {0, 1}) {
      TMeshA M = Quad();
      ASSERT_TRUE(CoverTxByPlane(M, 0, Layer, {1, 0, 0}, {0, 0, 1}, 0.002f, C.Centre, C.Size));
      for (int32_t p = 0; p < 4; ++p)
        ExpectUV(UVAtPoint(M, Layer, p), C.Expected[static_cast<size_t>(p)][0],
                 C.Expected[static_cast<size_t>(p)][1]);
      // Six triangle corners end up on four entries, because corners at the same point share a
      // coordinate.
      EXPECT_EQ(M.Textr1[static_cast<size_t>(Layer)].size(), 4u);
      // The other layer must stay as it was.
      EXPECT_TRUE(M.Textr1[static_cast<size_t>(1 - Layer)].empty());
    }
  }
}

TEST(TxProjectionsTest, NearValuesShareACoordinateAndOldOnesStay) {
  TMeshA M = Quad();
  // A fifth point 0.001 from point 1 (0.001 in v): within the tolerance of its coordinate.
  M.Points.push_back(Point(2, 0, 0.001f));
  M.FaceG[0].FgTrig.push_back(Trig(1, 4, 2));
  M.FaceG[0].FgTrig.back().Selected = 1;
  // A coordinate already at (0.5, 0.5) and one near the quad's (0, 0) corner.
  M.Textr1[0] = {{0.5f, 0.5f, 0}, {0.0015f, -0.0015f, 0}};
  // The old coordinate is 0.0015 away in u and in v, which is about 0.0021 in a straight line. It
  // is still taken at a tolerance of 0.002, so u and v are compared separately and not by
  // distance.
  ASSERT_TRUE(CoverTxByPlane(M, 0, 0, {1, 0, 0}, {0, 0, 1}, 0.002f, DefaultCentre, DefaultSize));
  // The near one is taken, the old one stays; points 1 and 4 share one coordinate.
  ExpectUV(UVAtPoint(M, 0, 0), 0.0015f, -0.0015f);
  EXPECT_EQ(int32_t{M.FaceG[0].FgTrig[0].TexInd[0][0]}, 1);
  EXPECT_EQ(UVAtPoint(M, 0, 1), UVAtPoint(M, 0, 4));
  // Two old entries plus three new ones at (1, 0), (1, 1) and (0, 1); the corner at (0, 0) reused
  // an old entry and point 4 added none.
  EXPECT_EQ(M.Textr1[0].size(), 5u);
  EXPECT_EQ(float{M.Textr1[0][0].U}, 0.5f);
}

TEST(TxProjectionsTest, BoxSidesOfTheCube) {
  // Per side of TxProjectionAxes: the points of the cube at the rectangle's (0, 0) and (1, 0)
  // corners (u grows from the first to the second).
  struct Side {
    int32_t Index;
    // VEnd is the point at the rectangle's (0, 1) corner, so v grows from Origin to VEnd.
    TAffineVector Origin, UEnd, VEnd;
  };
  // Sides 0 to 5 face +X, +Y, +Z, -X, -Y and -Z. On every side the u direction crossed with the v
  // direction points outwards, so the texture is not mirrored when seen from outside. For side 0,
  // u runs along +Y and v along +Z, and Y x Z = X.
  const Side Sides[] = {
      {0, {1, -1, -1}, {1, 1, -1}, {1, -1, 1}},    {1, {1, 1, -1}, {-1, 1, -1}, {1, 1, 1}},
      {2, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}},    {3, {-1, 1, -1}, {-1, -1, -1}, {-1, 1, 1}},
      {4, {-1, -1, -1}, {1, -1, -1}, {-1, -1, 1}}, {5, {1, -1, -1}, {-1, -1, -1}, {1, 1, -1}},
  };
  TMeshA M = Selected(fixtures::Cube([](int) { return 0u; }));
  std::vector<int32_t> Classes;
  // Gives one side number per triangle, in the order of FgTrig, which is what lets the loop below
  // look up Classes[t].
  ASSERT_TRUE(ClassifyBoxSides(M, 0, Classes, true));
  UndoProbe Undo;
  EXPECT_FALSE(CoverTxByBox(M, 0, 0, 0.002f, DefaultCentre, DefaultSize, &Undo));
  // One undo entry stands for the whole box, not one for each side.
  EXPECT_EQ(Undo.Captions.size(), 1u);
  const auto& Trigs = M.FaceG[0].FgTrig;
  for (const Side& S : Sides) {
    SCOPED_TRACE(S.Index);
    int Found = 0;
    for (size_t t = 0; t < Trigs.size(); ++t) {
      if (Classes[t] != S.Index) continue;
      ++Found;
      for (int c = 0; c < 3; ++c) {
        const TAffineVector P = M.Points[static_cast<size_t>(Trigs[t].Corner(c))].Position();
        const std::array<float, 2> Got = UV(M, 0, t, c);
        // Only three corners of the rectangle are compared; they are enough to fix the origin and
        // both directions, and a corner at the fourth point passes through without a check.
        if (VectorEquals(P, S.Origin)) ExpectUV(Got, 0, 0);
        if (VectorEquals(P, S.UEnd)) ExpectUV(Got, 1, 0);
        if (VectorEquals(P, S.VEnd)) ExpectUV(Got, 0, 1);
      }
    }
    // A cube side has two triangles. Without this count a side that no triangle was assigned to
    // would pass with nothing compared.
    EXPECT_EQ(Found, 2);
  }
  // The selection is as it was.
  EXPECT_TRUE(std::all_of(Trigs.begin(), Trigs.end(), [](const TTrigA& T) { return T.Selected; }));
}

TEST(TxProjectionsTest, ClassifyingTiesGoToTheLowerSide) {
  TMeshA M;
  // Normals (1, 1, 0) / sqrt 2, (0, -1, -1) / sqrt 2 and a degenerate triangle.
  M.Points = {Point(0, 0, 0), Point(-1, 1, 0), Point(0, 0, 1), Point(0, 1, -1), Point(1, 0, 0)};
  // The first normal ties between +X (0) and +Y (1) and goes to 0; the second ties between -Y (4)
  // and -Z (5) and goes to 4. The third triangle uses point 0 twice, has no normal and gets 0.
  M.FaceG.push_back(Face({Trig(0, 1, 2), Trig(0, 3, 4), Trig(0, 0, 2)}));
  M.FaceG[0].FgTrig[0].Selected = 1;
  std::vector<int32_t> Sides;
  ASSERT_TRUE(ClassifyBoxSides(M, 0, Sides, false));
  EXPECT_EQ(Sides, (std::vector<int32_t>{0, 4, 0}));
  // With the flag set only selected triangles are classified and the others get 0. The second
  // triangle shows it by going from 4 to 0.
  ASSERT_TRUE(ClassifyBoxSides(M, 0, Sides, true));
  EXPECT_EQ(Sides, (std::vector<int32_t>{0, 0, 0}));
  // With the flag set and nothing selected there is nothing to classify, and the call returns
  // false.
  M.FaceG[0].FgTrig[0].Selected = 0;
  EXPECT_FALSE(ClassifyBoxSides(M, 0, Sides, true));
}

// Twelve points round the Z axis (radius 1, two rings at z 0 and 1), the first on +X.
TMeshA Cylinder() {
  // Point i is on the lower ring and N + i on the upper one, 30 degrees apart, so p % 12 gives the
  // direction: 0 is +X, 3 is +Y, 6 is -X and 9 is -Y.
  TMeshA M;
  constexpr int N = 12;
  for (int z = 0; z < 2; ++z)
    for (int i = 0; i < N; ++i) {
      const double a = 2 * std::numbers::pi * i / N;
      M.Points.push_back(Point(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)),
                               static_cast<float>(z)));
    }
  std::vector<TTrigA> T;
  for (int i = 0; i < N; ++i) {
    // The last column wraps back to point 0, so the mesh is closed and has no doubled points where
    // a texture seam could sit.
    const int j = (i + 1) % N;
    T.push_back(Trig(i, j, N + j));
    T.push_back(Trig(i, N + j, N + i));
  }
  M.FaceG.push_back(Face(T));
  return Selected(M);
}

TEST(TxProjectionsTest, CylinderRoundZ) {
  TMeshA M = Cylinder();
  // The flag is false, so the work point (9, 9, 9) must have no effect; the axis goes through the
  // middle of the bounding box.
  ASSERT_TRUE(CoverTxByCylinder(M, 0, 0, {1, 0, 0}, {0, 0, 1}, 0.002f, {9, 9, 9}, false,
                                DefaultCentre, DefaultSize));
  const auto& Trigs = M.FaceG[0].FgTrig;
  for (size_t t = 0; t < Trigs.size(); ++t) {
    // The start values lie outside the expected range of u, so the first corner replaces both.
    float MinU = 2, MaxU = -2;
    for (int c = 0; c < 3; ++c) {
      const int32_t p = Trigs[t].Corner(c);
      // Read per triangle corner and not per point, because a point at -X has u 0 in the triangles
      // on one side of the seam and 1 in those on the other.
      const std::array<float, 2> Got = UV(M, 0, t, c);
      MinU = std::min(MinU, Got[0]);
      MaxU = std::max(MaxU, Got[0]);
      EXPECT_EQ(Got[1], p < 12 ? 0.0f : 1.0f);
      // +X in the middle, +Y and -Y at a quarter from either end.
      if (p % 12 == 0) {
        EXPECT_NEAR(Got[0], 0.5f, 1e-5f);
      } else if (p % 12 == 3) {
        EXPECT_NEAR(Got[0], 0.75f, 1e-5f);
      } else if (p % 12 == 9) {
        EXPECT_NEAR(Got[0], 0.25f, 1e-5f);
      } else if (p % 12 == 6) {
        // -X at an end.
        EXPECT_TRUE(std::fabs(Got[0]) < 1e-5f || std::fabs(Got[0] - 1) < 1e-5f);
      }
    }
    // No triangle spans the texture: the ones across the seam at -X have their lone corner
    // moved by one width.
    EXPECT_LT(MaxU - MinU, 0.1f) << t;
  }
}

TEST(TxProjectionsTest, CylinderRoundTheWorkPoint) {
  // The same cylinder moved by (5, 0, 0); the axis through (5, 0, 0.5) gives what the middle of
  // the bounding box gives.
  TMeshA A = Cylinder(), B = Cylinder();
  for (TPointA& P : B.Points) P.X += 5;
  ASSERT_TRUE(CoverTxByCylinder(A, 0, 0, {1, 0, 0}, {0, 0, 1}, 0.002f, {0, 0, 0}, false,
                                DefaultCentre, DefaultSize));
  // Here the flag is true, so the axis passes through the given point. The bounding box of B has
  // its middle at (5, 0, 0.5) too.
  ASSERT_TRUE(CoverTxByCylinder(B, 0, 0, {1, 0, 0}, {0, 0, 1}, 0.002f, {5, 0, 0.5f}, true,
                                DefaultCentre, DefaultSize));
  // The loop indexes both lists by A's size, so a difference has to stop the test here. Entries
  // can be compared one by one because both meshes list their triangles in the same order.
  ASSERT_EQ(A.Textr1[0].size(), B.Textr1[0].size());
  for (size_t i = 0; i < A.Textr1[0].size(); ++i) {
    EXPECT_NEAR(A.Textr1[0][i].U, B.Textr1[0][i].U, 1e-5f);
    EXPECT_NEAR(A.Textr1[0][i].V, B.Textr1[0][i].V, 1e-5f);
  }
}

TEST(TxProjectionsTest, TrianglePatterns) {
  struct Case {
    int32_t Pattern;
    std::array<std::array<float, 2>, 3> Corners;  // in the rectangle (0.5, 0.5) .. (1, 1)
  };
  // Corners are given in the unit square and then scaled into the rectangle: u 0.25 of pattern 2
  // becomes 0.5 + 0.25 * 0.5 = 0.625. Pattern 7 is expected to give the same corners as pattern 2.
  const Case Cases[] = {
      {0, {{{0.5f, 0.5f}, {0.5f, 1}, {1, 0.5f}}}},
      {1, {{{0.5f, 0.5f}, {0.75f, 1}, {1, 0.5f}}}},
      {2, {{{1, 0.75f}, {0.625f, 1}, {0.625f, 0.5f}}}},
      {7, {{{1, 0.75f}, {0.625f, 1}, {0.625f, 0.5f}}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Pattern);
    TMeshA M = Quad();
    M.FaceG[0].FgTrig[1].Selected = 0;
    // The index 5 is a marker on the unselected triangle; it must survive the call, and it is
    // never used to look up a coordinate.
    M.FaceG[0].FgTrig[1].TexInd[0][0] = 5;
    ASSERT_TRUE(CoverTxByTrianglePattern(M, 0, 0, C.Pattern, 0.002f, {0.25f, 0.25f, 0, 0},
                                         {0.5f, 0.5f, 0, 0}));
    for (int c = 0; c < 3; ++c)
      ExpectUV(UV(M, 0, 0, c), C.Corners[static_cast<size_t>(c)][0],
               C.Corners[static_cast<size_t>(c)][1]);
    EXPECT_EQ(int32_t{M.FaceG[0].FgTrig[1].TexInd[0][0]}, 5);
  }
  // Pattern 2 with the whole texture puts every triangle's centroid in the middle.
  TMeshA M = Quad();
  // In the unit square the corners average to u = (1 + 0.25 + 0.25) / 3 = 0.5 and v = (0.5 + 1 +
  // 0) / 3 = 0.5.
  ASSERT_TRUE(CoverTxByTrianglePattern(M, 0, 1, 2, 0.002f, DefaultCentre, DefaultSize));
  for (size_t t = 0; t < 2; ++t) {
    float U = 0, V = 0;
    for (int c = 0; c < 3; ++c) {
      U += UV(M, 1, t, c)[0] / 3;
      V += UV(M, 1, t, c)[1] / 3;
    }
    EXPECT_NEAR(U, 0.5f, 1e-6f);
    EXPECT_NEAR(V, 0.5f, 1e-6f);
  }
}

TEST(TxProjectionsTest, ZeroExtentsGoToTheMiddle) {
  // Points on a line along X: no extent along Z (the plane's V, the cylinder's axis) nor Y.
  TMeshA Line;
  Line.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)};
  Line.FaceG.push_back(Face({Trig(0, 1, 2)}));
  Line = Selected(Line);
  // One point thrice: no extent at all.
  TMeshA Dot = Line;
  Dot.FaceG[0].FgTrig[0] = Trig(1, 1, 1);
  // The replaced triangle is a new one, so it has to be selected again.
  Dot = Selected(Dot);
  // Puts the middle of the rectangle at (0.6, 0.7), away from 0 and 0.5, so a value that skipped
  // the centre would show.
  const TVector Centre{0.1f, 0.2f, 0, 0};
  for (TMeshA* M : {&Line, &Dot}) {
    TMeshA P = *M, C = *M;
    ASSERT_TRUE(CoverTxByPlane(P, 0, 0, {1, 0, 0}, {0, 0, 1}, 0.002f, Centre, DefaultSize));
    ASSERT_TRUE(CoverTxByCylinder(C, 0, 0, {1, 0, 0}, {0, 0, 1}, 0.002f, {0, 0, 0}, false, Centre,
                                  DefaultSize));
    for (const TMeshA* R : {&P, &C})
      for (const TTexturPoint& T : R->Textr1[0]) {
        // Dividing by a zero extent would give NaN or infinity here.
        EXPECT_TRUE(std::isfinite(T.U));
        EXPECT_FLOAT_EQ(T.V, 0.7f);
      }
    if (M == &Dot) ExpectUV({P.Textr1[0][0].U, P.Textr1[0][0].V}, 0.6f, 0.7f);
    // The line still has extent along X, so its u is spread over the full width and point 0 sits
    // on the left edge, 0.6 - 0.5 = 0.1, while v stays in the middle.
    if (M == &Line) ExpectUV(UVAtPoint(P, 0, 0), 0.1f, 0.7f);
  }
}

TEST(TxProjectionsTest, BadInputChangesNothing) {
  // Being constexpr, it can be read inside the lambdas below without a capture; a lambda with a
  // capture would not convert to the function pointer in Case.
  constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* Name;
    void (*Spoil)(TMeshA&, int32_t& FaceGroup, int32_t& Layer, TVector& Centre);
    bool PatternToo = true;  // the pattern reads no points
  };
  // Each case spoils one thing in an otherwise good call, so a refusal can be put down to that one
  // thing.
  const Case Cases[] = {
      {"proxy mesh", [](TMeshA& M, int32_t&, int32_t&, TVector&) { M.MeshType = mtProxy; }},
      {"face group past the mesh", [](TMeshA&, int32_t& G, int32_t&, TVector&) { G = 1; }},
      {"negative face group", [](TMeshA&, int32_t& G, int32_t&, TVector&) { G = -1; }},
      {"layer 2", [](TMeshA&, int32_t&, int32_t& L, TVector&) { L = 2; }},
      {"no selected triangle",
       [](TMeshA& M, int32_t&, int32_t&, TVector&) {
         for (TTrigA& T : M.FaceG[0].FgTrig) T.Selected = 0;
       }},
      {"a missing point",
       [](TMeshA& M, int32_t&, int32_t&, TVector&) { M.FaceG[0].FgTrig[1].P2 = 4; }, false},
      {"a point not a number", [](TMeshA& M, int32_t&, int32_t&, TVector&) { M.Points[3].Y = Nan; },
       false},
      {"an infinite point",
       [](TMeshA& M, int32_t&, int32_t&, TVector&) {
         M.Points[2].X = std::numeric_limits<float>::infinity();
       },
       false},
      {"a centre not a number", [](TMeshA&, int32_t&, int32_t&, TVector& C) { C[1] = Nan; }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMeshA M = Quad();
    // One old coordinate makes it visible if a refused call adds to the list or clears it.
    M.Textr1[0] = {{0.5f, 0.5f, 0}};
    int32_t Group = 0, Layer = 0;
    TVector Centre = DefaultCentre;
    C.Spoil(M, Group, Layer, Centre);
    const TMeshA Before = M;
    // All the refused calls of a case share this probe, so a single caption from any of them fails
    // the check below.
    UndoProbe Undo;
    EXPECT_FALSE(
        CoverTxByPlane(M, Group, Layer, {1, 0, 0}, {0, 0, 1}, 0.002f, Centre, DefaultSize, &Undo));
    EXPECT_FALSE(CoverTxByCylinder(M, Group, Layer, {1, 0, 0}, {0, 0, 1}, 0.002f, {0, 0, 0}, true,
                                   Centre, DefaultSize, &Undo));
    EXPECT_FALSE(CoverTxByBox(M, Group, Layer, 0.002f, Centre, DefaultSize, &Undo));
    // The pattern needs no points.
    if (C.PatternToo) {
      EXPECT_FALSE(
          CoverTxByTrianglePattern(M, Group, Layer, 0, 0.002f, Centre, DefaultSize, &Undo));
    }
    EXPECT_TRUE(Undo.Captions.empty());
    EXPECT_EQ(M.Textr1[0].size(), 1u);
    EXPECT_TRUE(M.Textr1[1].empty());
    for (size_t t = 0; t < 2; ++t)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(int32_t{M.FaceG[0].FgTrig[t].TexInd[0][c]}, 0);
  }
  // Axes that are not numbers.
  TMeshA M = Quad();
  // The axes are tried one at a time: the first vector for the plane, the second for the cylinder.
  EXPECT_FALSE(CoverTxByPlane(M, 0, 0, {Nan, 0, 0}, {0, 0, 1}, 0.002f, DefaultCentre, DefaultSize));
  EXPECT_FALSE(CoverTxByCylinder(M, 0, 0, {1, 0, 0}, {0, Nan, 1}, 0.002f, {0, 0, 0}, false,
                                 DefaultCentre, DefaultSize));
  EXPECT_TRUE(M.Textr1[0].empty());
}

TEST(TxProjectionsTest, EqualOrZeroAxesAreMadeUsable) {
  // Equal axes: the V axis becomes (1, 0, 0).
  TMeshA M = Quad(), Fixed = Quad();
  ASSERT_TRUE(CoverTxByPlane(M, 0, 0, {0, 0, 1}, {0, 0, 1}, 0.002f, DefaultCentre, DefaultSize));
  ASSERT_TRUE(
      CoverTxByPlane(Fixed, 0, 0, {0, 0, 1}, {1, 0, 0}, 0.002f, DefaultCentre, DefaultSize));
  // Exact equality is meant: once the second axis is replaced, both calls work with the same
  // numbers.
  for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(UVAtPoint(M, 0, p), UVAtPoint(Fixed, 0, p));
  TMeshA C = Quad();
  // With both axes zero no particular layout is expected, only that the call succeeds and yields
  // finite coordinates.
  ASSERT_TRUE(CoverTxByCylinder(C, 0, 0, {0, 0, 0}, {0, 0, 0}, 0.002f, {0, 0, 0}, false,
                                DefaultCentre, DefaultSize));
  for (const TTexturPoint& T : C.Textr1[0]) EXPECT_TRUE(std::isfinite(T.U) && std::isfinite(T.V));
}

}  // namespace
