#include "model/triangle_subdivision.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "../vxmfile/vxm_fixtures.h"
#include "engine/vector_geometry.h"
#include "mesh_fixtures.h"
#include "mesh_invariants.h"
#include "model/mesh_helpers.h"
#include "model/triangle_joining.h"
#include "undo_probe.h"

namespace {

using fixtures::Point;

// The unit square as (0, 1, 2) and (0, 2, 3), texture point i at point i's X and Y, in both
// layers; point i on bone i.
TMeshA Quad() {
  TMeshA m;
  m.Name = "Quad";
  m.Points = {Point(0, 0, 0, 0), Point(1, 0, 0, 1), Point(1, 1, 0, 2), Point(0, 1, 0, 3)};
  for (auto& Layer : m.Textr1)
    for (const TPointA& p : m.Points) Layer.push_back({p.X, p.Y, 0});
  std::vector<TTrigA> t{fixtures::Trig(0, 1, 2, 3), fixtures::Trig(0, 2, 3, 4)};
  for (TTrigA& x : t)
    for (int l = 0; l < 2; ++l)
      for (int c = 0; c < 3; ++c) x.TexInd[l][c] = x.Corner(c);
  m.FaceG.push_back(fixtures::Face(t));
  return m;
}

std::array<int32_t, 3> Corners(const TTrigA& t) {
  return {t.P0, t.P1, t.P2};
}

TAffineVector Normal(const TMeshA& m, const TTrigA& t) {
  return CalcPlaneNormal(m.Points[static_cast<size_t>(t.P0)].Position(),
                         m.Points[static_cast<size_t>(t.P1)].Position(),
                         m.Points[static_cast<size_t>(t.P2)].Position());
}

TEST(TriangleJoiningTest, FindJointPoints) {
  struct Case {
    std::array<int32_t, 3> A, B;
    const char* Error;
    TJointPoints J;
  };
  for (const Case& c : {
           Case{{0, 1, 2}, {0, 2, 3}, "", {0, 2, 1, 3, {0, 2, 1}, {0, 1, 2}}},
           Case{{1, 2, 0}, {3, 2, 0}, "", {2, 0, 1, 3, {1, 2, 0}, {1, 2, 0}}},
           Case{{0, 1, 2}, {0, 3, 4}, "There is no 2 jointed points !", {}},
           Case{{0, 1, 2}, {2, 1, 0}, "Triangles must have just two jointed points !", {}},
           Case{{0, 1, 3}, {0, 0, 2}, "2 points is not defined.", {}},
       }) {
    TMeshA m = Quad();
    m.Points.push_back(Point(2, 2, 0));
    m.FaceG[0].FgTrig = {fixtures::Trig(c.A[0], c.A[1], c.A[2]),
                         fixtures::Trig(c.B[0], c.B[1], c.B[2])};
    TJointPoints J;
    EXPECT_EQ(FindJointPoints(m, 0, 0, 1, J), c.Error);
    if (*c.Error) continue;
    EXPECT_EQ(J.S1, c.J.S1);
    EXPECT_EQ(J.S2, c.J.S2);
    EXPECT_EQ(J.U1, c.J.U1);
    EXPECT_EQ(J.U2, c.J.U2);
    EXPECT_EQ(J.FirstCorners, c.J.FirstCorners);
    EXPECT_EQ(J.SecondCorners, c.J.SecondCorners);
  }
  TJointPoints J;
  EXPECT_EQ(FindJointPoints(Quad(), 0, 0, 5, J), "There is no 2 jointed points !");
}

TEST(TriangleJoiningTest, TurnEdgeTakesTheOtherDiagonalAndKeepsFacing) {
  for (const auto& Second : {std::array<int32_t, 3>{0, 2, 3}, std::array<int32_t, 3>{3, 0, 2}}) {
    TMeshA m = Quad();
    m.FaceG[0].FgTrig[1] = fixtures::Trig(Second[0], Second[1], Second[2], 4);
    for (int l = 0; l < 2; ++l)
      for (int c = 0; c < 3; ++c) m.FaceG[0].FgTrig[1].TexInd[l][c] = Second[c];
    const TMeshA Before = m;
    EXPECT_EQ(TurnEdge(m, 0, 0, 1, true), "");
    EXPECT_EQ(Corners(m.FaceG[0].FgTrig[0]), Corners(Before.FaceG[0].FgTrig[0]));
    EXPECT_EQ(TurnEdge(m, 0, 0, 1, false), "");
    for (const TTrigA& t : m.FaceG[0].FgTrig) {
      // Both now hold the diagonal 1-3 and still face +Z.
      int Has1 = 0, Has3 = 0;
      for (int c = 0; c < 3; ++c) {
        Has1 += t.Corner(c) == 1;
        Has3 += t.Corner(c) == 3;
        for (int l = 0; l < 2; ++l) EXPECT_EQ(int32_t{t.TexInd[l][c]}, t.Corner(c));
      }
      EXPECT_EQ(Has1 + Has3, 2);
      EXPECT_GT(Normal(m, t)[2], 0.99f);
    }
    EXPECT_EQ(uint32_t{m.FaceG[0].FgTrig[0].SmoothGroups}, 3u);
    EXPECT_EQ(uint32_t{m.FaceG[0].FgTrig[1].SmoothGroups}, 4u);
  }
  TMeshA m = Quad();
  m.FaceG[0].FgTrig[1] = fixtures::Trig(0, 3, 3);
  EXPECT_EQ(TurnEdge(m, 0, 0, 1, false),
            "Error. Points of triangles is different. Joint them before.");
}

TEST(TriangleSubdivisionTest, CenterOfTriangleOnASkinnedAnimatedMesh) {
  TMeshA m = Quad();
  m.Points[2].Bone = 1;  // bones 0, 1, 1: the majority is 1, cloned from corner 1
  m.BoneWeights.assign(1, {{0, 1}, {5, 0.5f}, {6, 1}, {7, 1}});
  m.VertexAnim = true;
  m.MAnims = {{TMFrame{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}}};
  TAffineVectorList Positions;
  TVectorList Colors;
  for (const TPointA& p : m.Points) {
    Positions.Add(p.Position());
    Colors.Add(PointMarkerColors.Selected);
  }
  std::string Message;
  const int32_t n = FindCenterOfTriangle(m, 0, 0, {&Positions, &Colors}, nullptr, &Message);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(Message, "");
  fixtures::ExpectConsistent(m);
  const TPointA& C = m.Points[4];
  EXPECT_FLOAT_EQ(float{C.X}, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(float{C.Y}, 1.0f / 3.0f);
  EXPECT_EQ(int32_t{C.Bone}, 1);
  EXPECT_EQ(int32_t{C.Selected}, 0);
  EXPECT_EQ(m.BoneWeights[0][4].BoneID, 5);
  // In the frame the new point sits at the centroid of the frame's corners, not on its source.
  fixtures::ExpectNear(m.MAnims[0][0][4], {2.0f / 3.0f, 1.0f / 3.0f, 1});
  EXPECT_EQ(Positions[4], C.Position());
  EXPECT_EQ(Colors[4], PointMarkerColors.Plain);
  // Three selected pieces replace the cut triangle, with its smoothing bits.
  const auto& T = m.FaceG[0].FgTrig;
  ASSERT_EQ(T.size(), 4u);
  EXPECT_EQ(Corners(T[1]), (std::array<int32_t, 3>{0, 1, 4}));
  EXPECT_EQ(Corners(T[2]), (std::array<int32_t, 3>{0, 4, 2}));
  EXPECT_EQ(Corners(T[3]), (std::array<int32_t, 3>{4, 1, 2}));
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_TRUE(T[i].IsSelected());
    EXPECT_EQ(uint32_t{T[i].SmoothGroups}, 3u);
    EXPECT_GT(Normal(m, T[i])[2], 0.99f);
  }
  // The texture centroid was appended to both layers.
  EXPECT_EQ(int32_t{T[1].TexInd[1][2]}, 4);
  EXPECT_FLOAT_EQ(float{m.Textr1[1][4].U}, 2.0f / 3.0f);
  // A layer without valid indices gives its new corners index -1.
  m.Textr1[1].clear();
  EXPECT_EQ(FindCenterOfTriangle(m, 0, 0, {&Positions, &Colors}, nullptr, nullptr), 5);
  EXPECT_EQ(int32_t{m.FaceG[0].FgTrig.back().TexInd[1][0]}, -1);
}

TEST(TriangleSubdivisionTest, SplitPairIntoFourThroughTheSharedEdge) {
  struct Case {
    bool AsCross;
    TAffineVector M;
  };
  for (const Case& c : {Case{false, {0.5f, 0.5f, 0}}, Case{true, {0.75f, 0.75f, 0}}}) {
    TMeshA m = Quad();
    m.Points[3].SetPosition({0, 3, 0});
    // A texture seam along the diagonal: the second triangle has texture points of its own.
    m.Textr1[0].push_back({10, 10, 0});
    m.Textr1[0].push_back({12, 14, 0});
    m.FaceG[0].FgTrig[1].TexInd[0][0] = 4;
    m.FaceG[0].FgTrig[1].TexInd[0][1] = 5;
    m.FaceG[0].FgTrig[1].Selected = 1;
    const int32_t M = SplitTrianglePairToFour(m, 0, {}, 0, 1, c.AsCross, nullptr);
    ASSERT_EQ(M, 4);
    fixtures::ExpectConsistent(m);
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(m.Points[4].Position()[k], c.M[k], 1e-6f);
    // (F1, S1, M), (F1, M, S2), (F2, M, S1), (F2, S2, M), each turned to face +Z like its source.
    const auto& T = m.FaceG[0].FgTrig;
    ASSERT_EQ(T.size(), 4u);
    EXPECT_EQ(Corners(T[0]), (std::array<int32_t, 3>{4, 0, 1}));
    EXPECT_EQ(Corners(T[1]), (std::array<int32_t, 3>{2, 4, 1}));
    EXPECT_EQ(Corners(T[2]), (std::array<int32_t, 3>{0, 4, 3}));
    EXPECT_EQ(Corners(T[3]), (std::array<int32_t, 3>{4, 2, 3}));
    for (const TTrigA& t : T) EXPECT_GT(Normal(m, t)[2], 0.0f);
    EXPECT_FALSE(T[0].IsSelected());
    EXPECT_TRUE(T[3].IsSelected());
    EXPECT_EQ(uint32_t{T[3].SmoothGroups}, 4u);
    // Texture indices follow their corners through the turn; each side's new corner takes the
    // midpoint of its own texture points.
    EXPECT_EQ(int32_t{T[0].TexInd[0][1]}, 0);
    EXPECT_EQ(int32_t{T[0].TexInd[0][2]}, 1);
    const TTexturPoint A = m.Textr1[0][static_cast<size_t>(T[0].TexInd[0][0])];
    const TTexturPoint B = m.Textr1[0][static_cast<size_t>(T[3].TexInd[0][0])];
    EXPECT_EQ(float{A.U}, 0.5f);
    EXPECT_EQ(float{B.U}, 11.0f);
    EXPECT_EQ(float{B.V}, 12.0f);
    EXPECT_EQ(int32_t{T[3].TexInd[0][1]}, 5);
  }
  TMeshA m = Quad();
  m.FaceG[0].FgTrig[1] = fixtures::Trig(0, 3, 3);
  EXPECT_EQ(SplitTrianglePairToFour(m, 0, {}, 0, 1, false, nullptr), -1);
  EXPECT_EQ(m.Points.size(), 4u);
}

TEST(TriangleSubdivisionTest, ClosestPointOfSegmentToSegment) {
  struct Case {
    TAffineVector A0, A1, B0, B1, Expected;
  };
  for (const Case& c : {Case{{0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, {1, 0, 0}},
                        Case{{0, 0, 0}, {2, 0, 0}, {5, -1, 0}, {5, 1, 0}, {2, 0, 0}},
                        Case{{0, 0, 0}, {2, 0, 0}, {-1, 1, 0}, {3, 1, 0}, {0, 0, 0}},
                        Case{{1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {2, 0, 0}, {1, 1, 1}},
                        Case{{0, 0, 0}, {4, 0, 0}, {3, 2, 0}, {3, 2, 0}, {3, 0, 0}}}) {
    const TAffineVector P = ClosestPointOfSegmentToSegment(c.A0, c.A1, c.B0, c.B1);
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(P[k], c.Expected[k], 1e-6f);
  }
}

}  // namespace

namespace {

TEST(TriangleSubdivisionTest, TexturePointFinderAgreesWithTheLinearLookup) {
  const float Tol = 0.0001f;
  TMeshA a;
  for (auto [u, v] : std::initializer_list<std::pair<float, float>>{
           {0.5f, 0.5f}, {0.50005f, 0.5f}, {0.5f, 0.5f}, {0.2f, 0.9f}, {1e30f, 2}, {-3, 7}})
    a.Textr1[0].push_back({u, v, 0});
  a.Textr1[0].push_back({std::numeric_limits<float>::quiet_NaN(), 0, 0});
  TMeshA b = a;
  TTexturePointFinder Finder(Tol);
  const std::pair<float, float> Queries[] = {
      {0.5f, 0.5f},     {0.50009f, 0.5f},
      {0.5001f, 0.5f},  {0.49995f, 0.50005f},
      {0.2f, 0.9f},     {0.7f, 0.1f},
      {0.7f, 0.1f},     {1e30f, 2},
      {-3.00005f, 7},   {std::numeric_limits<float>::quiet_NaN(), 0},
      {0.70009f, 0.1f}, {std::numeric_limits<float>::infinity(), 1}};
  for (const auto& [u, v] : Queries) {
    EXPECT_EQ(Finder.FindOrAdd(a, 0, u, v), FindOrAddTxCoord(b, 0, u, v, Tol)) << u << ' ' << v;
    // Points appended by others are found as well.
    b.Textr1[0].push_back({u + 1, v, 0});
    a.Textr1[0].push_back({u + 1, v, 0});
  }
  EXPECT_EQ(a.Textr1[0].size(), b.Textr1[0].size());
}

// Tolerance 0 finds equal values only (-0 equals 0; a value that is not a number never does).
TEST(TriangleSubdivisionTest, TexturePointFinderOfToleranceZeroAgreesWithTheLinearLookup) {
  const float Nan = std::numeric_limits<float>::quiet_NaN();
  TMeshA a;
  for (auto [u, v] : std::initializer_list<std::pair<float, float>>{
           {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -0.0f}, {0.25f, 1e30f}, {Nan, 1}})
    a.Textr1[1].push_back({u, v, 0});
  TMeshA b = a;
  TTexturePointFinder Finder(0);
  const std::pair<float, float> Queries[] = {{0.5f, 0.5f},   {0.50001f, 0.5f}, {-0.0f, 0},
                                             {0.25f, 1e30f}, {Nan, 1},         {0.7f, 0.1f},
                                             {0.7f, 0.1f},   {0.5f, 0.5f}};
  for (const auto& [u, v] : Queries)
    EXPECT_EQ(Finder.FindOrAdd(a, 1, u, v), FindOrAddTxCoord(b, 1, u, v, 0)) << u << ' ' << v;
  EXPECT_EQ(a.Textr1[1].size(), b.Textr1[1].size());
}

// Many look-ups in layers that grow as they go (the finder's own additions and others'), over
// points spread evenly, in clusters, along a line and on top of each other: each answer is the
// linear look-up's.
TEST(TriangleSubdivisionTest, TexturePointFinderAgreesWithTheLinearLookupAsTheLayerGrows) {
  std::mt19937 Rng(7);
  std::uniform_real_distribution<float> Unit(0, 1);
  for (const float Tol : {0.001f, 0.02f, 0.0f}) {
    for (int Shape = 0; Shape < 5; ++Shape) {
      SCOPED_TRACE(std::to_string(Tol) + " shape " + std::to_string(Shape));
      // Shape 0: even; 1: a few tight clusters; 2: along a line; 3: a coarse lattice of
      // repeated values; 4: spreading out from a small square as the layer grows.
      int Drawn = 0;
      const auto Draw = [&]() -> std::pair<float, float> {
        const float u = Unit(Rng), v = Unit(Rng);
        const float Spread = std::min(1.0f, 0.05f + 0.002f * static_cast<float>(Drawn++));
        switch (Shape) {
          case 0:
            return {u, v};
          case 1:
            return {std::floor(u * 4) / 4 + v * 0.003f, std::floor(v * 3) / 3 + u * 0.004f};
          case 2:
            return {u, 0.5f + u * 0.25f};
          case 3:
            return {std::floor(u * 40) / 40, std::floor(v * 40) / 40};
          default:
            return {u * Spread - 0.5f, v * Spread};
        }
      };
      TMeshA a;
      for (int i = 0; i < 100; ++i) {
        const auto [u, v] = Draw();
        a.Textr1[0].push_back({u, v, 0});
      }
      TMeshA b = a;
      TTexturePointFinder Finder(Tol);
      int Mismatches = 0;
      for (int k = 0; k < 2500; ++k) {
        auto [u, v] = Draw();
        // Half the look-ups land near a point already there.
        if (k % 2 == 0) {
          const TTexturPoint& t = b.Textr1[0][Rng() % b.Textr1[0].size()];
          u = t.U + (Unit(Rng) - 0.5f) * 3 * Tol;
          v = t.V + (Unit(Rng) - 0.5f) * 3 * Tol;
        }
        const int32_t Found = Finder.FindOrAdd(a, 0, u, v),
                      Linear = FindOrAddTxCoord(b, 0, u, v, Tol);
        if (Found != Linear && Mismatches++ == 0)
          ADD_FAILURE() << "look-up " << k << " at " << u << ' ' << v << ": " << Found << ", not "
                        << Linear;
        if (k % 3 == 0) {
          const auto [x, y] = Draw();
          a.Textr1[0].push_back({x, y, 0});
          b.Textr1[0].push_back({x, y, 0});
        }
      }
      EXPECT_EQ(Mismatches, 0);
      EXPECT_EQ(a.Textr1[0].size(), b.Textr1[0].size());
      EXPECT_GT(a.Textr1[0].size(), 900u) << "the layer grew past a few resizings of the grid";
    }
  }
}

// The midpoints Sub4 looks up in a layer of n x n texture points over the unit square, as a
// grid of n x n quads gives them: a look-up reads about as many texture points whether the layer
// holds a few thousand of them or hundreds of thousands, which the old grid of fixed cells did
// not (some 160 a look-up at 490,000).
TEST(TriangleSubdivisionTest, TexturePointFinderReadsAFewPointsALookupAtAnySize) {
  for (const int n : {60, 200, 700}) {
    SCOPED_TRACE(n);
    TMeshA m;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        m.Textr1[0].push_back({static_cast<float>(x) / n, static_cast<float>(y) / n, 0});
    TTexturePointFinder Finder(0.001f);
    int64_t Lookups = 0;
    // Every seventh quad's three edges from its lower left corner.
    for (int i = 0; i < n * n; i += 7) {
      const int x = i % n, y = i / n;
      if (x + 1 >= n || y + 1 >= n) continue;
      const auto At = [&](int dx, int dy) {
        return m.Textr1[0][static_cast<size_t>((y + dy) * n + x + dx)];
      };
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}}) {
        const TTexturPoint p = At(0, 0), q = At(dx, dy);
        Finder.FindOrAdd(m, 0, (p.U + q.U) * 0.5f, (p.V + q.V) * 0.5f);
        ++Lookups;
      }
    }
    EXPECT_LT(static_cast<double>(Finder.Compared()) / static_cast<double>(Lookups), 8.0);
  }
}

}  // namespace

namespace {

TAffineVector Mid(const TAffineVector& a, const TAffineVector& b) {
  return VectorScale(VectorAdd(a, b), 0.5f);
}

TAffineVector At(const TMeshA& m, int32_t p) {
  return m.Points[static_cast<size_t>(p)].Position();
}

float Area(const TMeshA& m, const TTrigA& t) {
  return 0.5f * VectorLength(VectorCrossProduct(VectorSubtract(At(m, t.P1), At(m, t.P0)),
                                                VectorSubtract(At(m, t.P2), At(m, t.P0))));
}

// Four triangles around point 0 on a ring, textured by position, smoothing bit i + 1 each.
TMeshA Fan4() {
  TMeshA m;
  m.Name = "Fan";
  m.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(-1, 0, 0), Point(0, -1, 0)};
  for (auto& Layer : m.Textr1)
    for (const TPointA& p : m.Points) Layer.push_back({p.X, p.Y, 0});
  std::vector<TTrigA> t;
  for (int i = 1; i <= 4; ++i) {
    TTrigA x = fixtures::Trig(0, i, i % 4 + 1, 1u << i);
    for (int l = 0; l < 2; ++l)
      for (int c = 0; c < 3; ++c) x.TexInd[l][c] = x.Corner(c);
    t.push_back(x);
  }
  m.FaceG.push_back(fixtures::Face(t));
  return m;
}

TMeshA Grid() {
  vxmfixtures::TGridOptions o;
  o.Columns = 3;
  o.Rows = 2;
  o.LightMap = true;
  o.Smoothing = true;
  return vxmfixtures::GridMesh("Grid", o);
}

TEST(TriangleSubdivisionTest, SubdivideTo4CutsEverySelectedTriangleThroughItsEdgeMidpoints) {
  struct Case {
    const char* Name;
    TMeshA M;
    int32_t Edges;  // distinct edges of the triangles: the new points
  };
  const std::vector<Case> Cases = {
      {"quad", Quad(), 5},
      {"fan", Fan4(), 8},
      {"cube", fixtures::Cube([](int s) { return 1u << s; }), 18},
      {"grid", Grid(), 23},
      {"skinned quad", fixtures::Skinned(Quad()), 5},
      {"frame-animated skinned cube",
       fixtures::FrameAnimated(fixtures::Skinned(fixtures::Cube([](int) { return 1u; }))), 18},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    TMeshA m = c.M;
    for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 2;
    const TMeshA Before = m;
    const size_t n = Before.FaceG[0].FgTrig.size(), Points = Before.Points.size();
    fixtures::TUndoProbe Undo;
    TSubdivideCounts Counts;
    ASSERT_EQ(SubdivideTrianglesTo4(m, 0, {}, false, 0.5f, false, nullptr, Undo, Counts), "");
    EXPECT_EQ(Undo.Captions.size(), 1u);
    EXPECT_EQ(Counts.Points, c.Edges);
    EXPECT_EQ(Counts.Triangles, static_cast<int32_t>(3 * n));
    fixtures::ExpectConsistent(m);
    ASSERT_EQ(m.Points.size(), Points + static_cast<size_t>(c.Edges));
    const auto& T = m.FaceG[0].FgTrig;
    ASSERT_EQ(T.size(), 4 * n);
    float AreaBefore = 0, AreaAfter = 0;
    for (const TTrigA& t : Before.FaceG[0].FgTrig) AreaBefore += Area(Before, t);
    for (const TTrigA& t : T) AreaAfter += Area(m, t);
    EXPECT_NEAR(AreaAfter, AreaBefore, 1e-4f * AreaBefore);
    // The walk goes from the last triangle down: triangle k's pieces follow those of k + 1.
    for (size_t k = 0; k < n; ++k) {
      const TTrigA& o = Before.FaceG[0].FgTrig[k];
      const TTrigA& Middle = T[k];
      const TTrigA* Piece = &T[n + 3 * (n - 1 - k)];
      const int32_t mA = Middle.P0, mB = Middle.P1, mC = Middle.P2;
      fixtures::ExpectNear(At(m, mA), Mid(At(Before, o.P1), At(Before, o.P2)));
      fixtures::ExpectNear(At(m, mB), Mid(At(Before, o.P0), At(Before, o.P2)));
      fixtures::ExpectNear(At(m, mC), Mid(At(Before, o.P0), At(Before, o.P1)));
      EXPECT_EQ(Corners(Piece[0]), (std::array<int32_t, 3>{o.P2, mB, mA}));
      EXPECT_EQ(Corners(Piece[1]), (std::array<int32_t, 3>{mC, o.P1, mA}));
      EXPECT_EQ(Corners(Piece[2]), (std::array<int32_t, 3>{mC, mB, o.P0}));
      EXPECT_EQ(int32_t{Middle.Selected}, 2);
      const TAffineVector Facing = Normal(Before, o);
      for (const TTrigA* t : {&Middle, Piece, Piece + 1, Piece + 2}) {
        EXPECT_EQ(uint32_t{t->SmoothGroups}, uint32_t{o.SmoothGroups});
        EXPECT_GT(VectorDotProduct(Normal(m, *t), Facing), 0.99f);
      }
      for (int i = 0; i < 3; ++i) EXPECT_EQ(int32_t{Piece[i].Selected}, 1);
      // Texture points: the corners' own, and the midpoints of the edges' two.
      for (int l = 0; l < 2; ++l) {
        const auto& Tx = m.Textr1[static_cast<size_t>(l)];
        const auto Uv = [&](int32_t i) {
          return TAffineVector{Tx[static_cast<size_t>(i)].U, Tx[static_cast<size_t>(i)].V, 0};
        };
        if (Before.Textr1[static_cast<size_t>(l)].empty()) {
          EXPECT_EQ(int32_t{Middle.TexInd[l][0]}, -1) << "no texture points: no midpoint";
          EXPECT_EQ(int32_t{Piece[0].TexInd[l][0]}, int32_t{o.TexInd[l][2]});
          continue;
        }
        EXPECT_EQ(int32_t{Piece[0].TexInd[l][0]}, int32_t{o.TexInd[l][2]});
        EXPECT_EQ(int32_t{Piece[1].TexInd[l][1]}, int32_t{o.TexInd[l][1]});
        EXPECT_EQ(int32_t{Piece[2].TexInd[l][2]}, int32_t{o.TexInd[l][0]});
        fixtures::ExpectNear(Uv(Middle.TexInd[l][0]), Mid(Uv(o.TexInd[l][1]), Uv(o.TexInd[l][2])));
        fixtures::ExpectNear(Uv(Middle.TexInd[l][1]), Mid(Uv(o.TexInd[l][0]), Uv(o.TexInd[l][2])));
        fixtures::ExpectNear(Uv(Middle.TexInd[l][2]), Mid(Uv(o.TexInd[l][0]), Uv(o.TexInd[l][1])));
        EXPECT_EQ(int32_t{Piece[0].TexInd[l][1]}, int32_t{Middle.TexInd[l][1]});
        EXPECT_EQ(int32_t{Piece[1].TexInd[l][2]}, int32_t{Middle.TexInd[l][0]});
      }
    }
    // New points copy the corner whose bone most corners share, and in every frame sit where
    // the frame's own positions put the midpoint.
    for (size_t p = Points; p < m.Points.size(); ++p) {
      EXPECT_EQ(int32_t{m.Points[p].Selected}, 0);
      if (m.VertexAnim)
        for (int f = 0; f < 2; ++f)
          fixtures::ExpectNear(m.MAnims[0][static_cast<size_t>(f)][p],
                               fixtures::FrameImage(f, m.Points[p].Position()));
    }
    if (!m.BoneWeights.empty()) {
      const TTrigA& o = Before.FaceG[0].FgTrig[n - 1];  // the first cut; its points come first
      const int32_t Source = o.Corner(CornerForNewPoint(Before, 0, static_cast<int32_t>(n - 1)));
      EXPECT_EQ(int32_t{m.Points[Points].Bone},
                int32_t{Before.Points[static_cast<size_t>(Source)].Bone});
      EXPECT_EQ(m.BoneWeights[0][Points].BoneID,
                Before.BoneWeights[0][static_cast<size_t>(Source)].BoneID);
    }
  }
}

TEST(TriangleSubdivisionTest, SubdivideTo4SharesEdgesAndLeavesUnselectedTrianglesWhole) {
  TMeshA m = Quad();
  m.FaceG[0].FgTrig[1].Selected = 1;
  TSubdivideCounts Counts;
  ASSERT_EQ(
      SubdivideTrianglesTo4(m, 0, {}, false, 0.5f, false, nullptr, fixtures::NoUndo(), Counts), "");
  EXPECT_EQ(Counts.Points, 3);
  EXPECT_EQ(Counts.Triangles, 3);
  EXPECT_EQ(Corners(m.FaceG[0].FgTrig[0]), (std::array<int32_t, 3>{0, 1, 2}));
  EXPECT_EQ(m.FaceG[0].FgTrig.size(), 5u);
  // A texture index out of its layer gives -1 at the new corners of that layer only.
  m = Quad();
  m.FaceG[0].FgTrig[0].Selected = 1;
  m.FaceG[0].FgTrig[0].TexInd[1][2] = 99;
  ASSERT_EQ(
      SubdivideTrianglesTo4(m, 0, {}, false, 0.5f, false, nullptr, fixtures::NoUndo(), Counts), "");
  const TTrigA& Middle = m.FaceG[0].FgTrig[0];
  EXPECT_EQ(int32_t{Middle.TexInd[1][0]}, -1);  // edge P1-P2
  EXPECT_EQ(int32_t{Middle.TexInd[1][1]}, -1);  // edge P0-P2
  EXPECT_GE(int32_t{Middle.TexInd[1][2]}, 4);   // edge P0-P1
  EXPECT_GE(int32_t{Middle.TexInd[0][0]}, 4);
  // Nothing selected: nothing changes and no undo point is asked for.
  m = Quad();
  const TMeshA Before = m;
  fixtures::TUndoProbe Undo;
  ASSERT_EQ(SubdivideTrianglesTo4(m, 0, {}, true, 0.5f, false, nullptr, Undo, Counts), "");
  EXPECT_EQ(Counts.Triangles, 0);
  EXPECT_TRUE(Undo.Captions.empty());
  EXPECT_EQ(m.Points.size(), Before.Points.size());
}

TEST(TriangleSubdivisionTest, SmoothSubdivisionRoundsCurvedSurfacesOnly) {
  // A flat patch: all normals equal, the same as plain subdivision, in every frame too.
  for (const bool Flat : {false, true}) {
    TMeshA Plain = fixtures::FrameAnimated(Grid()), Smooth = Plain;
    for (TMeshA* m : {&Plain, &Smooth}) {
      for (TPointA& p : m->Points) p.Z = 0;
      *m = fixtures::FrameAnimated(*m);
      for (TTrigA& t : m->FaceG[0].FgTrig) t.Selected = 1;
    }
    TSubdivideCounts Counts;
    SubdivideTrianglesTo4(Plain, 0, {}, false, 0.5f, Flat, nullptr, fixtures::NoUndo(), Counts);
    SubdivideTrianglesTo4(Smooth, 0, {}, true, 0.5f, Flat, nullptr, fixtures::NoUndo(), Counts);
    for (size_t p = 0; p < Plain.Points.size(); ++p) {
      fixtures::ExpectNear(Smooth.Points[p].Position(), Plain.Points[p].Position());
      fixtures::ExpectNear(Smooth.MAnims[0][1][p], Plain.MAnims[0][1][p]);
    }
  }
  // A smooth cube: the new points move out from the edge midpoints, never to NaN; flat shading
  // leaves them on the edges.
  for (const bool Flat : {false, true}) {
    TMeshA m = fixtures::Cube([](int) { return 1u; });
    for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
    TSubdivideCounts Counts;
    ASSERT_EQ(
        SubdivideTrianglesTo4(m, 0, {}, true, 0.5f, Flat, nullptr, fixtures::NoUndo(), Counts), "");
    for (size_t p = 8; p < m.Points.size(); ++p) {
      const TAffineVector q = m.Points[p].Position();
      ASSERT_TRUE(std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]));
      // Every new point halves an edge or a side's diagonal: its distance from the centre.
      const float Plain = VectorLength(q);
      if (Flat)
        EXPECT_TRUE(std::fabs(std::max({std::fabs(q[0]), std::fabs(q[1]), std::fabs(q[2])}) - 1) <
                    1e-5f);
      else
        EXPECT_GT(Plain, 1.0f) << p;
    }
  }
  // A triangle of one point: no normal, no bulge, no NaN.
  TMeshA m = Quad();
  m.Points[1] = m.Points[2] = m.Points[0];
  m.FaceG[0].FgTrig[0].Selected = 1;
  TSubdivideCounts Counts;
  ASSERT_EQ(SubdivideTrianglesTo4(m, 0, {}, true, 0.5f, false, nullptr, fixtures::NoUndo(), Counts),
            "");
  for (const TPointA& p : m.Points)
    EXPECT_FALSE(std::isnan(p.X) || std::isnan(p.Y) || std::isnan(p.Z));
}

TEST(TriangleSubdivisionTest, EdgeBulge) {
  struct Case {
    TAffineVector A, B, nA, nB;
    float Expected;
  };
  const float r2 = std::sqrt(0.5f);
  for (const Case& c : {
           Case{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}, 0},  // equal normals
           Case{{1, 1, 1}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, 0},  // no length
           Case{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0},  // no normals
           // A quarter turn: (1 - h) r / L with h = sqrt(1/2), r = 2, L = sqrt(2).
           Case{{0, 0, 0}, {2, 0, 0}, {-r2, 0, r2}, {r2, 0, r2}, std::sqrt(2.0f) - 1},
       }) {
    const float s = EdgeBulge(c.A, c.B, c.nA, c.nB);
    EXPECT_FALSE(std::isnan(s));
    EXPECT_NEAR(s, c.Expected, 1e-5f);
  }
}

TEST(TriangleSubdivisionTest, CentreAndPairSplitsFollowTheFramesOfAnAnimatedMesh) {
  for (const bool AsCross : {false, true}) {
    TMeshA m = fixtures::FrameAnimated(fixtures::Skinned(Quad()));
    m.Points[3].SetPosition({-1, 2, 0.5f});
    m = fixtures::FrameAnimated(m);
    const int32_t M = SplitTrianglePairToFour(m, 0, {}, 0, 1, AsCross, nullptr);
    ASSERT_EQ(M, 4);
    fixtures::ExpectConsistent(m);
    for (int f = 0; f < 2; ++f) {
      const TMFrame& F = m.MAnims[0][static_cast<size_t>(f)];
      const TAffineVector Expected = AsCross
                                         ? ClosestPointOfSegmentToSegment(F[0], F[2], F[1], F[3])
                                         : fixtures::FrameImage(f, m.Points[4].Position());
      fixtures::ExpectNear(F[4], Expected);
    }
    const TTrigA Cut = m.FaceG[0].FgTrig[0];
    const int32_t C = FindCenterOfTriangle(m, 0, 0, {}, nullptr, nullptr);
    ASSERT_EQ(C, 5);
    for (const TMFrame& F : m.MAnims[0]) {
      const TAffineVector a = F[static_cast<size_t>(Cut.P0)], b = F[static_cast<size_t>(Cut.P1)],
                          c = F[static_cast<size_t>(Cut.P2)];
      fixtures::ExpectNear(F[5], VectorScale(VectorAdd(VectorAdd(a, b), c), 1.0f / 3.0f));
    }
  }
}

}  // namespace

namespace {

// FNV-1a over the values that make up what Sub4 leaves: points, texture points, triangles.
class TDigest {
 public:
  template <class T>
  void Add(T Value) {
    unsigned char Bytes[sizeof(T)];
    std::memcpy(Bytes, &Value, sizeof(T));
    for (unsigned char b : Bytes) FHash = (FHash ^ b) * 1099511628211ull;
  }
  uint64_t Value() const { return FHash; }

 private:
  uint64_t FHash = 14695981039346656037ull;
};

uint64_t MeshDigest(const TMeshA& m) {
  TDigest d;
  for (const TPointA& p : m.Points) {
    d.Add(p.X);
    d.Add(p.Y);
    d.Add(p.Z);
    d.Add(p.Selected);
    d.Add(p.Bone);
  }
  for (const TTexturPoints& Layer : m.Textr1) {
    d.Add(Layer.size());
    for (const TTexturPoint& t : Layer) {
      d.Add(t.U);
      d.Add(t.V);
    }
  }
  for (const TTrigA& t : m.FaceG[0].FgTrig) {
    for (int c = 0; c < 3; ++c) {
      d.Add(t.Corner(c));
      d.Add(t.TexInd[0][c]);
      d.Add(t.TexInd[1][c]);
    }
    d.Add(t.Selected);
    d.Add(t.SmoothGroups);
  }
  return d.Value();
}

// A wavy grid whose texture points lie about as far apart as the look-up's tolerance (0.001),
// so that some midpoints find a texture point that is already there and others are added, and
// part of it selected; subdivided twice. The result was recorded before the texture-point index
// was sized to the layers: a faster index must give the same points, texture points and
// triangles.
TEST(TriangleSubdivisionTest, SubdivideTo4GivesTheSameMeshAsItAlwaysDid) {
  vxmfixtures::TGridOptions o;
  o.Columns = 90;
  o.Rows = 70;
  o.LightMap = true;
  o.Smoothing = true;
  TMeshA m = vxmfixtures::GridMesh("Dense", o);
  for (TTexturPoint& t : m.Textr1[0]) {
    t.U *= 0.19f;
    t.V *= 0.13f;
  }
  for (TTexturPoint& t : m.Textr1[1]) {
    t.U = t.U * 0.09f + 0.3f;
    t.V *= 0.2f;
  }
  auto& T = m.FaceG[0].FgTrig;
  for (size_t i = 0; i < T.size(); ++i) T[i].Selected = i % 7 != 3;
  TSubdivideCounts Counts;
  ASSERT_EQ(
      SubdivideTrianglesTo4(m, 0, {}, false, 0.5f, false, nullptr, fixtures::NoUndo(), Counts), "");
  for (size_t i = 0; i < T.size(); ++i) T[i].Selected = i % 5 != 1;
  ASSERT_EQ(
      SubdivideTrianglesTo4(m, 0, {}, false, 0.5f, false, nullptr, fixtures::NoUndo(), Counts), "");
  EXPECT_EQ(m.Points.size(), 95826u);
  EXPECT_EQ(m.Textr1[0].size(), 12836u);
  EXPECT_EQ(m.Textr1[1].size(), 8721u);
  EXPECT_EQ(T.size(), 153000u);
  EXPECT_EQ(MeshDigest(m), 3067939015479736220u);
}

}  // namespace
