#include "model/triangle_subdivision.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <utility>

#include "engine/vector_geometry.h"
#include "mesh_fixtures.h"
#include "mesh_invariants.h"
#include "model/mesh_helpers.h"
#include "model/triangle_joining.h"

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

}  // namespace
