#include "model/hollow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "../meshedit/trig_test_meshes.h"
#include "../model/mesh_fixtures.h"
#include "../vxmfile/vxm_fixtures.h"
#include "engine/vector_geometry.h"
#include "model/triangle_joining.h"

namespace {

using fixtures::ExpectNear;

std::vector<TTrigA>& Trigs(TMeshA& m) {
  return m.FaceG[0].FgTrig;
}

void SelectTriangles(TMeshA& m, const std::vector<int>& Rows) {
  for (TTrigA& t : Trigs(m)) t.Selected = 0;
  for (int r : Rows) Trigs(m)[static_cast<size_t>(r)].Selected = 1;
}

void SelectAll(TMeshA& m) {
  for (TTrigA& t : Trigs(m)) t.Selected = 1;
}

TAffineVector At(const TMeshA& m, int32_t p) {
  return m.Points[static_cast<size_t>(p)].Position();
}

TAffineVector Normal(const TMeshA& m, const TTrigA& t) {
  return CalcPlaneNormal(At(m, t.P0), At(m, t.P1), At(m, t.P2));
}

// The points the selected triangles use, in index order: the sources of the copies.
std::vector<int32_t> UsedPoints(const TMeshA& m) {
  std::set<int32_t> Used;
  for (const TTrigA& t : m.FaceG[0].FgTrig)
    if (t.IsSelected())
      for (int c = 0; c < 3; ++c) Used.insert(t.Corner(c));
  return {Used.begin(), Used.end()};
}

bool SameTrig(const TTrigA& a, const TTrigA& b) {
  for (int l = 0; l < 2; ++l)
    for (int c = 0; c < 3; ++c)
      if (a.TexInd[l][c] != b.TexInd[l][c]) return false;
  return a.P0 == b.P0 && a.P1 == b.P1 && a.P2 == b.P2 && a.Selected == b.Selected &&
         a.SmoothGroups == b.SmoothGroups;
}

// The records the hollow must leave as they were: every field of the first points and
// triangles.
void ExpectPrefixKept(const TMeshA& Before, const TMeshA& After) {
  ASSERT_GE(After.Points.size(), Before.Points.size());
  for (size_t i = 0; i < Before.Points.size(); ++i) {
    EXPECT_EQ(After.Points[i].Position(), Before.Points[i].Position()) << "point " << i;
    EXPECT_EQ(After.Points[i].Selected, Before.Points[i].Selected) << "point " << i;
    EXPECT_EQ(+After.Points[i].Bone, +Before.Points[i].Bone) << "point " << i;
  }
  const auto& B = Before.FaceG[0].FgTrig;
  const auto& A = After.FaceG[0].FgTrig;
  ASSERT_GE(A.size(), B.size());
  for (size_t t = 0; t < B.size(); ++t) EXPECT_TRUE(SameTrig(A[t], B[t])) << "triangle " << t;
}

void ExpectSameMesh(const TMeshA& a, const TMeshA& b) {
  ExpectPrefixKept(a, b);
  EXPECT_EQ(a.Points.size(), b.Points.size());
  EXPECT_EQ(a.FaceG[0].FgTrig.size(), b.FaceG[0].FgTrig.size());
}

// ---- Every mesh and kind: counts, the records kept, the copies' places and facing ----

struct HollowCase {
  const char* Name;
  std::function<TMeshA()> Make;
  std::vector<int> Selection;  // empty: every triangle
  THollowKind Kind;
  int PointsAdded;
  int TrianglesAfter;
};

void PrintTo(const HollowCase& c, std::ostream* os) {
  *os << c.Name << " kind " << static_cast<int>(c.Kind);
}

TMeshA Grid3() {
  TMeshA m = vxmfixtures::GridMesh("Grid", {3, 3});
  m.FaceG[0].Name = "FG";
  return m;
}

constexpr THollowKind Side = THollowKind::OtherSide, Walls = THollowKind::Countur,
                      Both = THollowKind::OtherSideAndCountur;

const HollowCase HollowCases[] = {
    // Quad: 4 points, 2 triangles, 4 border edges.
    {"Quad", [] { return trigfix::Quad(); }, {}, Side, 4, 4},
    {"Quad", [] { return trigfix::Quad(); }, {}, Walls, 4, 10},
    {"Quad", [] { return trigfix::Quad(); }, {}, Both, 4, 12},
    // Fan of four: 6 points, 6 border edges (the rim and the two outer spokes).
    {"Fan", [] { return trigfix::Fan(4); }, {}, Side, 6, 8},
    {"Fan", [] { return trigfix::Fan(4); }, {}, Walls, 6, 16},
    {"Fan", [] { return trigfix::Fan(4); }, {}, Both, 6, 20},
    // A closed selection has no border: no walls, and the walls alone keep nothing.
    {"Cube", [] { return trigfix::Cube(); }, {}, Side, 8, 24},
    {"Cube", [] { return trigfix::Cube(); }, {}, Walls, 0, 12},
    {"Cube", [] { return trigfix::Cube(); }, {}, Both, 8, 24},
    {"CubeSide", [] { return trigfix::Cube(); }, {0, 1}, Both, 4, 22},
    // A 3 x 3 grid: 16 points, 18 triangles, 12 border edges on 12 border points.
    {"Grid", Grid3, {}, Side, 16, 36},
    {"Grid", Grid3, {}, Walls, 12, 42},
    {"Grid", Grid3, {}, Both, 16, 60},
    {"GridPart", Grid3, {0, 1, 2, 3}, Both, 6, 18 + 4 + 12},
    {"Skinned", [] { return trigfix::Skinned(trigfix::Quad()); }, {}, Both, 4, 12},
    {"SkinnedWalls", [] { return trigfix::Skinned(trigfix::Quad()); }, {}, Walls, 4, 10},
    {"Animated", [] { return trigfix::SkinnedAnimated(trigfix::Quad()); }, {}, Both, 4, 12},
    {"AnimatedWalls", [] { return trigfix::SkinnedAnimated(trigfix::Quad()); }, {}, Walls, 4, 10},
};

class HollowTable : public ::testing::TestWithParam<HollowCase> {};

TEST_P(HollowTable, CountsKeptRecordsPlacesAndFacing) {
  const HollowCase& c = GetParam();
  for (const float Thickness : {0.25f, -0.25f}) {
    SCOPED_TRACE(Thickness);
    TMeshA m = c.Make();
    if (c.Selection.empty())
      SelectAll(m);
    else
      SelectTriangles(m, c.Selection);
    const TMeshA Before = m;
    const int n = static_cast<int>(m.Points.size());
    const int T = static_cast<int>(Trigs(m).size());
    ASSERT_TRUE(HollowFaceGroup(m, 0, c.Kind, Thickness));

    trigfix::ExpectMeshInvariants(m);
    EXPECT_EQ(static_cast<int>(m.Points.size()), n + c.PointsAdded);
    EXPECT_EQ(static_cast<int>(Trigs(m).size()), c.TrianglesAfter);
    ExpectPrefixKept(Before, m);
    for (size_t t = static_cast<size_t>(T); t < Trigs(m).size(); ++t)
      EXPECT_EQ(Trigs(m)[t].Selected, 0) << "new triangle " << t;
    if (c.Kind == Walls) continue;

    // The copies: each at the thickness from its source, with its selection, bone and weights;
    // the copied triangles keep their smoothing bits and face away from their sources (toward
    // them again when the thickness is negative).
    const std::vector<int32_t> Used = UsedPoints(Before);
    for (size_t k = 0; k < Used.size(); ++k) {
      const TPointA& Copy = m.Points[static_cast<size_t>(n) + k];
      const TPointA& Src = m.Points[static_cast<size_t>(Used[k])];
      EXPECT_NEAR(VectorDistance(Copy.Position(), Src.Position()), std::fabs(Thickness), 1e-5f);
      EXPECT_EQ(Copy.Selected, Src.Selected);
      EXPECT_EQ(+Copy.Bone, +Src.Bone);
      for (const TVertexBoneWeightAs& List : m.BoneWeights) {
        EXPECT_EQ(List[static_cast<size_t>(n) + k].BoneID,
                  List[static_cast<size_t>(Used[k])].BoneID);
        EXPECT_EQ(List[static_cast<size_t>(n) + k].Weight,
                  List[static_cast<size_t>(Used[k])].Weight);
      }
    }
    int k = 0;
    for (int t = 0; t < T; ++t) {
      const TTrigA& Src = Trigs(m)[static_cast<size_t>(t)];
      if (!Src.IsSelected()) continue;
      const TTrigA& Copy = Trigs(m)[static_cast<size_t>(T + k++)];
      EXPECT_EQ(uint32_t{Copy.SmoothGroups}, uint32_t{Src.SmoothGroups});
      const float Facing = VectorDotProduct(Normal(m, Copy), Normal(m, Src));
      if (Thickness > 0)
        EXPECT_LT(Facing, 0) << "copy of " << t;
      else
        EXPECT_GT(Facing, 0) << "copy of " << t;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Meshes, HollowTable, ::testing::ValuesIn(HollowCases));

// ---- The one-triangle case in full ----

TEST(HollowTest, OneTriangleGivesEightWithCopyAndWallsInPlace) {
  TMeshA m = trigfix::Quad();
  Trigs(m).pop_back();
  m.Points.pop_back();
  trigfix::TextureFromPoints(m);
  m.FaceG[0].FgTrig[0].SmoothGroups = 5;
  SelectAll(m);
  ASSERT_TRUE(HollowFaceGroup(m, 0, Both, 1.0f));
  ASSERT_EQ(Trigs(m).size(), 8u);
  ASSERT_EQ(m.Points.size(), 6u);
  // The triangle (0, 1, 2) faces +Z: its copies lie one unit behind it.
  for (int i = 0; i < 3; ++i) ExpectNear(At(m, 3 + i), VectorSubtract(At(m, i), {0, 0, 1}));
  // The copy turned over (with its texture indices), then two walls per edge in the order
  // (P1, P0), (P0, P2), (P2, P1); texture index = point index of the source corner.
  struct Row {
    std::array<int32_t, 3> P, Tex;
    uint32_t Smooth;
  };
  const Row Expected[] = {
      {{5, 4, 3}, {2, 1, 0}, 5}, {{1, 0, 4}, {1, 0, 1}, 0}, {{3, 4, 0}, {0, 1, 0}, 0},
      {{0, 2, 3}, {0, 2, 0}, 0}, {{5, 3, 2}, {2, 0, 2}, 0}, {{2, 1, 5}, {2, 1, 2}, 0},
      {{4, 5, 1}, {1, 2, 1}, 0},
  };
  for (size_t r = 0; r < std::size(Expected); ++r) {
    const TTrigA& t = Trigs(m)[r + 1];
    EXPECT_EQ((std::array<int32_t, 3>{t.P0, t.P1, t.P2}), Expected[r].P) << "triangle " << r + 1;
    for (int l = 0; l < 2; ++l)
      EXPECT_EQ((std::array<int32_t, 3>{t.TexInd[l][0], t.TexInd[l][1], t.TexInd[l][2]}),
                Expected[r].Tex)
          << "triangle " << r + 1 << " layer " << l;
    EXPECT_EQ(uint32_t{t.SmoothGroups}, Expected[r].Smooth);
  }
  // Every wall faces out of the prism: away from the triangle's centre.
  const TAffineVector Centre =
      VectorScale(VectorAdd(VectorAdd(At(m, 0), At(m, 1)), At(m, 2)), 1.0f / 3);
  for (size_t t = 2; t < 8; ++t) {
    const TTrigA& w = Trigs(m)[t];
    const TAffineVector Mid =
        VectorScale(VectorAdd(VectorAdd(At(m, w.P0), At(m, w.P1)), At(m, w.P2)), 1.0f / 3);
    EXPECT_GT(VectorDotProduct(Normal(m, w), VectorSubtract(Mid, Centre)), 0) << "wall " << t;
  }
}

// ---- A flat patch stays flat: the angle weighting gives every point the patch's normal ----

TEST(HollowTest, NoBulgeOnAFlatPatch) {
  const std::function<TMeshA()> Flat[] = {
      [] {
        TMeshA m = vxmfixtures::GridMesh("Grid", {6, 5});
        for (TPointA& p : m.Points) p.Z = 0;
        return m;
      },
      [] { return trigfix::Fan(9); },
  };
  for (const auto& Make : Flat) {
    TMeshA m = Make();
    SelectAll(m);
    const size_t n = m.Points.size();
    ASSERT_TRUE(HollowFaceGroup(m, 0, Both, 0.5f));
    for (size_t k = 0; k < n; ++k) {
      SCOPED_TRACE(m.Name + " point " + std::to_string(k));
      ExpectNear(m.Points[n + k].Position(), VectorSubtract(m.Points[k].Position(), {0, 0, 0.5f}),
                 1e-6f);
    }
  }
}

// ---- A negative thickness: the same construction in front of the skin, turned over once more

TEST(HollowTest, NegativeThicknessTurnsEveryNewTriangleOverOnceMore) {
  for (const THollowKind Kind : {Side, Walls, Both}) {
    TMeshA Behind = trigfix::Fan(3), Front = trigfix::Fan(3);
    SelectTriangles(Behind, {0, 2});
    SelectTriangles(Front, {0, 2});
    const size_t T = Trigs(Behind).size(), n = Behind.Points.size();
    ASSERT_TRUE(HollowFaceGroup(Behind, 0, Kind, 2.0f));
    ASSERT_TRUE(HollowFaceGroup(Front, 0, Kind, -2.0f));
    ASSERT_EQ(Trigs(Behind).size(), Trigs(Front).size());
    for (size_t t = T; t < Trigs(Behind).size(); ++t) {
      TTrigA b = Trigs(Behind)[t];
      TurnTriangleOver(b);
      EXPECT_TRUE(SameTrig(b, Trigs(Front)[t])) << "triangle " << t;
    }
    for (size_t p = n; p < Behind.Points.size(); ++p) {
      EXPECT_FLOAT_EQ(+Behind.Points[p].Z, -2.0f);
      EXPECT_FLOAT_EQ(+Front.Points[p].Z, 2.0f);
    }
  }
}

// ---- Animated meshes: the other side follows every frame ----

TEST(HollowTest, CopiesFollowEveryAnimationFrameAtTheThickness) {
  TMeshA m = trigfix::SkinnedAnimated(trigfix::Quad());
  // Frame 1 of animation 1 stands the quad up in the XZ plane, so its normal there is -Y.
  for (TAffineVector& p : m.MAnims[1][1]) p = {p[0], 0, p[1] - 2};
  SelectAll(m);
  const size_t n = m.Points.size();
  ASSERT_TRUE(HollowFaceGroup(m, 0, Both, 0.5f));
  trigfix::ExpectMeshInvariants(m);
  for (size_t a = 0; a < m.MAnims.size(); ++a)
    for (size_t f = 0; f < m.MAnims[a].size(); ++f) {
      const TMFrame& Frame = m.MAnims[a][f];
      const TAffineVector Down =
          a == 1 && f == 1 ? TAffineVector{0, 0.5f, 0} : TAffineVector{0, 0, -0.5f};
      for (size_t k = 0; k < n; ++k) {
        SCOPED_TRACE("animation " + std::to_string(a) + " frame " + std::to_string(f) + " point " +
                     std::to_string(k));
        ExpectNear(Frame[n + k], VectorAdd(Frame[k], Down));
      }
    }
}

// ---- Degenerate triangles never give NaN ----

TEST(HollowTest, ZeroAreaTrianglesGiveNoNaNAndOneBeep) {
  TMeshA m = trigfix::Quad();
  m.Points.push_back(fixtures::Point(2, 0, 0));
  m.Points.push_back(fixtures::Point(2, 0, 0));
  // A triangle on one line and one with two corners in the same place.
  Trigs(m).push_back(trigfix::TexturedTrig(0, 1, 4));
  Trigs(m).push_back(trigfix::TexturedTrig(1, 4, 5));
  trigfix::TextureFromPoints(m);
  SelectAll(m);
  fixtures::BeepCounter Beeps;
  ASSERT_TRUE(HollowFaceGroup(m, 0, Both, 1.0f));
  EXPECT_EQ(Beeps.Count, 1);
  for (const TPointA& p : m.Points)
    EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z));
  trigfix::ExpectMeshInvariants(m);
}

// ---- Refusals leave the mesh as it was ----

TEST(HollowTest, RefusalsChangeNothing) {
  struct Case {
    const char* Name;
    std::function<void(TMeshA&)> Spoil;
    int32_t FaceGroup;
  };
  const Case Cases[] = {
      {"no selection", [](TMeshA& m) { SelectTriangles(m, {}); }, 0},
      {"proxy mesh", [](TMeshA& m) { m.MeshType = mtProxy; }, 0},
      {"face group -1", [](TMeshA&) {}, -1},
      {"face group past the end", [](TMeshA&) {}, 1},
      {"corners naming no point",
       [](TMeshA& m) {
         Trigs(m)[0].P1 = 99;
         Trigs(m)[1].P2 = -1;
       },
       0},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    TMeshA m = trigfix::Quad();
    SelectAll(m);
    c.Spoil(m);
    const TMeshA Before = m;
    THollowPlan Plan;
    EXPECT_FALSE(PlanHollow(m, c.FaceGroup, Both, Plan));
    EXPECT_FALSE(HollowFaceGroup(m, c.FaceGroup, Both, 1.0f));
    ExpectSameMesh(Before, m);
  }
}

TEST(HollowTest, ResultsBeyondThirtyTwoBitIndicesAreRefused) {
  THollowPlan Plan;
  Plan.PointsAfter = Plan.TrianglesAfter = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(HollowLimitError(Plan), "");
  Plan.TrianglesAfter += 1;
  EXPECT_NE(HollowLimitError(Plan), "");
}

// ---- The border list: edges in either direction, walls in the order the edges were met ----

TEST(HollowTest, BorderEdgesMatchInEitherDirection) {
  TBorderAs Border;
  AddBorderEdge(1, 2, 7, Border);
  AddBorderEdge(2, 1, 8, Border);
  AddBorderEdge(1, 3, 8, Border);
  AddBorderEdge(1, 2, 9, Border);
  ASSERT_EQ(Border.Edges.size(), 2u);
  EXPECT_EQ((std::array<int32_t, 4>{Border.Edges[0].A, Border.Edges[0].B, Border.Edges[0].Count,
                                    Border.Edges[0].Triangle}),
            (std::array<int32_t, 4>{1, 2, 3, 7}));
  EXPECT_EQ(Border.Edges[1].Count, 1);
}

TEST(HollowTest, WallsFollowTheOrderAPlainEdgeListGives) {
  TMeshA m = vxmfixtures::GridMesh("Grid", {7, 6});
  std::vector<int> Rows;
  for (int t = 0; t < static_cast<int>(Trigs(m).size()); ++t)
    if ((t * 7) % 5 != 0) Rows.push_back(t);
  SelectTriangles(m, Rows);
  // The edge list searched from its start, as a plain list is.
  struct Edge {
    int32_t A, B, Count, Triangle;
  };
  std::vector<Edge> Plain;
  const auto Add = [&Plain](int32_t a, int32_t b, int32_t t) {
    for (Edge& e : Plain)
      if ((e.A == a && e.B == b) || (e.A == b && e.B == a)) {
        ++e.Count;
        return;
      }
    Plain.push_back({a, b, 1, t});
  };
  for (int t : Rows) {
    const TTrigA& x = Trigs(m)[static_cast<size_t>(t)];
    Add(x.P1, x.P0, t);
    Add(x.P0, x.P2, t);
    Add(x.P2, x.P1, t);
  }
  THollowPlan Plan;
  ASSERT_TRUE(PlanHollow(m, 0, Walls, Plan));
  std::vector<std::array<int32_t, 3>> Expected, Got;
  for (const Edge& e : Plain)
    if (e.Count == 1) Expected.push_back({e.A, e.B, e.Triangle});
  for (const TBorderA& e : Plan.Walls) Got.push_back({e.A, e.B, e.Triangle});
  EXPECT_EQ(Got, Expected);
  EXPECT_GT(Got.size(), 20u);
}

TEST(HollowTest, CountSelectedTrianglesClampsItsRange) {
  TMeshA m = trigfix::Fan(5);
  SelectTriangles(m, {0, 2, 4});
  const struct {
    int32_t First, Last, Count;
  } Cases[] = {{-5, 100, 3}, {1, 3, 1}, {2, 2, 1}, {3, 1, 0}, {5, 9, 0}, {-9, -1, 0}};
  for (const auto& c : Cases)
    EXPECT_EQ(CountSelectedTriangles(m, 0, c.First, c.Last), c.Count) << c.First << ".." << c.Last;
  EXPECT_EQ(CountSelectedTriangles(m, 1, 0, 100), 0);
  m.MeshType = mtProxy;
  EXPECT_EQ(CountSelectedTriangles(m, 0, 0, 100), 0);
}

TEST(HollowTest, CornerAngles) {
  EXPECT_NEAR(TriangleCornerAngle({0, 0, 0}, {1, 0, 0}, {0, 2, 0}), std::numbers::pi / 2, 1e-6);
  EXPECT_NEAR(TriangleCornerAngle({0, 0, 0}, {1, 0, 0}, {-3, 0, 0}), std::numbers::pi, 1e-6);
  EXPECT_EQ(TriangleCornerAngle({1, 1, 1}, {1, 1, 1}, {0, 2, 0}), 0.0f);
}

}  // namespace
