#include "model/plain_mesh_procedures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>

#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "mesh_fixtures.h"
#include "mesh_invariants.h"

namespace {

using fixtures::Point;
using fixtures::TexturedMesh;
using fixtures::Trig;

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

bool SameTrig(const TTrigA& a, const TTrigA& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Triangles (with every byte) and both texture layers equal.
void ExpectSameSurface(const TMeshA& a, const TMeshA& b, const std::string& Where) {
  ASSERT_EQ(a.FaceG.size(), b.FaceG.size()) << Where;
  for (size_t g = 0; g < a.FaceG.size(); ++g) {
    ASSERT_EQ(a.FaceG[g].FgTrig.size(), b.FaceG[g].FgTrig.size()) << Where;
    for (size_t t = 0; t < a.FaceG[g].FgTrig.size(); ++t)
      EXPECT_TRUE(SameTrig(a.FaceG[g].FgTrig[t], b.FaceG[g].FgTrig[t]))
          << Where << ": triangle " << t;
  }
  for (size_t l = 0; l < 2; ++l) {
    ASSERT_EQ(a.Textr1[l].size(), b.Textr1[l].size()) << Where << ": layer " << l;
    for (size_t i = 0; i < a.Textr1[l].size(); ++i) {
      EXPECT_EQ(float{a.Textr1[l][i].U}, float{b.Textr1[l][i].U}) << Where << ": layer " << l << " point " << i;
      EXPECT_EQ(float{a.Textr1[l][i].V}, float{b.Textr1[l][i].V}) << Where << ": layer " << l << " point " << i;
    }
  }
}

// Strip(6) gives four triangles (i, i+1, i+2) with texture indices i + corner in both layers.
TEST(PlainMeshProceduresTest, InsertedTriangleIsFreshAndTheOthersMoveUpWhole) {
  struct TRow {
    int32_t Position, Expected;
  };
  for (const TRow& r : {TRow{-5, 0}, {2, 2}, {4, 4}, {11, 4}, {kMaxInt, 4}}) {
    TMeshA m = fixtures::Strip(6);
    auto& trigs = m.FaceG[0].FgTrig;
    for (TTrigA& t : trigs) {
      t.Selected = 1;
      t.SmoothGroups = 5;
    }
    const std::vector<TTrigA> before = trigs;
    ASSERT_EQ(InsertTriangleIntoFaceGroup(m, r.Position, 0, 5, 3, 1), r.Expected) << r.Position;
    ASSERT_EQ(trigs.size(), 5u);
    const TTrigA n = trigs[static_cast<size_t>(r.Expected)];
    EXPECT_EQ(int32_t{n.P0}, 5);
    EXPECT_EQ(int32_t{n.P1}, 3);
    EXPECT_EQ(int32_t{n.P2}, 1);
    for (int l = 0; l < 2; ++l)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(int32_t{n.TexInd[l][c]}, 0) << r.Position;
    EXPECT_EQ(int{n.Selected}, 0) << r.Position;
    EXPECT_EQ(uint32_t{n.SmoothGroups}, 0u);
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_TRUE(SameTrig(trigs[i < static_cast<size_t>(r.Expected) ? i : i + 1], before[i]))
          << r.Position << " " << i;
  }
  TMeshA m = fixtures::Strip(4);
  EXPECT_EQ(InsertTriangleIntoFaceGroup(m, 0, 1, 0, 1, 2), -1);
  EXPECT_EQ(InsertTriangleIntoFaceGroup(m, 0, -1, 0, 1, 2), -1);
}

TEST(PlainMeshProceduresTest, FlipWindingTurnsTheClampedRangeWithBothLayers) {
  struct TRow {
    int32_t First, Last;
    std::set<size_t> Flipped;
  };
  const std::vector<TRow> rows = {
      {1, 2, {1, 2}}, {1, kMaxInt, {1, 2, 3}}, {0, 0, {0}}, {2, 1, {}}, {-1, 2, {}}, {4, 9, {}}};
  for (const TRow& r : rows) {
    TMeshA m = fixtures::Strip(6);
    const std::vector<TTrigA> before = m.FaceG[0].FgTrig;
    FlipTriangleWinding(m, 0, r.First, r.Last);
    for (size_t i = 0; i < before.size(); ++i) {
      const TTrigA a = before[i], b = m.FaceG[0].FgTrig[i];
      if (!r.Flipped.contains(i)) {
        EXPECT_TRUE(SameTrig(a, b)) << r.First << ".." << r.Last << " " << i;
        continue;
      }
      EXPECT_EQ(int32_t{b.P0}, int32_t{a.P2});
      EXPECT_EQ(int32_t{b.P1}, int32_t{a.P1});
      EXPECT_EQ(int32_t{b.P2}, int32_t{a.P0});
      for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(int32_t{b.TexInd[l][0]}, int32_t{a.TexInd[l][2]});
        EXPECT_EQ(int32_t{b.TexInd[l][1]}, int32_t{a.TexInd[l][1]});
        EXPECT_EQ(int32_t{b.TexInd[l][2]}, int32_t{a.TexInd[l][0]});
      }
    }
  }
}

TEST(PlainMeshProceduresTest, CountSelectedPointsOfARange) {
  TMeshA m = fixtures::Strip(6);
  for (int i : {0, 2, 3, 5}) m.Points[static_cast<size_t>(i)].Selected = 1;
  struct TRow {
    int32_t First, Last, Expected;
  };
  for (const TRow& r : {TRow{0, kMaxInt, 4}, {2, 3, 2}, {1, 1, 0}, {4, 2, 0}, {5, 99, 1}})
    EXPECT_EQ(CountSelectedPoints(m, r.First, r.Last), r.Expected) << r.First << ".." << r.Last;
}

// A fan around point 0 plus a triangle touching it at one point and one with a repeated corner.
TEST(PlainMeshProceduresTest, TrianglesSharingAnEdgeInGroupOrder) {
  TMeshA m = TexturedMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(-1, 0, 0),
                           Point(0, -1, 0), Point(5, 5, 0)},
                          {Trig(0, 1, 2), Trig(0, 2, 3), Trig(0, 3, 4), Trig(2, 1, 0),
                           Trig(0, 5, 4), Trig(1, 1, 5), Trig(2, 2, 0), Trig(4, 1, 0)});
  m.FaceG[0].FgTrig[1].Selected = 1;
  struct TRow {
    int32_t A, B, C;
    bool SkipSelected;
    TIntegers Expected;
  };
  const std::vector<TRow> rows = {
      // Triangle 0 itself, its twin 3 and the triangles across 0-1 (7) and 0-2 (1, and 6,
      // whose repeated corner leaves it that one edge). 5 has point 1 twice: one point only.
      {0, 1, 2, false, {0, 1, 3, 6, 7}},
      {0, 1, 2, true, {0, 3, 6, 7}},
      // A repeated point in the question leaves the edge 0-3; a single point has none.
      {0, 0, 3, false, {1, 2}},
      {5, 5, 5, false, {}},
      {1, 5, 9, false, {5}},
  };
  TIntegers found{42};
  for (const TRow& r : rows) {
    FindTrianglesSharingEdge(m, 0, r.A, r.B, r.C, found, r.SkipSelected);
    EXPECT_EQ(found, r.Expected) << r.A << " " << r.B << " " << r.C;
  }
  FindTrianglesSharingEdge(m, 1, 0, 1, 2, found, false);
  EXPECT_TRUE(found.empty());
}

TEST(PlainMeshProceduresTest, TriangleNormalIsUnitZeroOrTheDefault) {
  TMeshA m = TexturedMesh({Point(0, 0, 0), Point(2, 0, 0), Point(0, 2, 0), Point(4, 0, 0)},
                          {Trig(0, 1, 2), Trig(0, 1, 3), Trig(0, 1, 7)});
  struct TRow {
    int32_t FaceGroup, Triangle;
    bool Proxy, Check;
    TAffineVector Expected;
  };
  const std::vector<TRow> rows = {
      {0, 0, false, true, {0, 0, 1}},  {0, 1, false, true, {0, 0, 0}},  // no area, no NaN
      {0, 2, false, false, {1, 0, 0}}, {0, 3, false, false, {1, 0, 0}},
      {1, 0, false, false, {1, 0, 0}}, {0, 0, true, true, {1, 0, 0}},
      {0, 0, true, false, {0, 0, 1}},
  };
  for (const TRow& r : rows) {
    m.MeshType = r.Proxy ? mtProxy : mtMesh;
    TAffineVector n{7, 7, 7};
    TriangleNormal(m, r.FaceGroup, r.Triangle, n, r.Check);
    EXPECT_EQ(n, r.Expected) << r.FaceGroup << " " << r.Triangle << " " << r.Proxy;
  }
}

TEST(PlainMeshProceduresTest, SelectionFlagsOutAndBackIn) {
  TMeshA m = fixtures::Strip(5);
  m.Points[1].Selected = 1;
  m.FaceG[0].FgTrig[2].Selected = 9;  // any nonzero byte is selected
  TBooleans p, t;
  ASSERT_TRUE(GetPointsSelection(m, p));
  ASSERT_TRUE(GetFaceTrigsSelection(m, 0, t));
  EXPECT_EQ(p, (TBooleans{0, 1, 0, 0, 0}));
  EXPECT_EQ(t, (TBooleans{0, 0, 1}));
  // Shorter and longer flag lists set what they reach.
  ASSERT_TRUE(SetPointsSelection(m, {1, 0}));
  ASSERT_TRUE(SetFaceTrigsSelection(m, 0, {1, 1, 0, 1, 1}));
  GetPointsSelection(m, p);
  GetFaceTrigsSelection(m, 0, t);
  EXPECT_EQ(p, (TBooleans{1, 0, 0, 0, 0}));
  EXPECT_EQ(t, (TBooleans{1, 1, 0}));
  EXPECT_FALSE(GetFaceTrigsSelection(m, 1, t));
  EXPECT_TRUE(t.empty());
  EXPECT_FALSE(SetFaceTrigsSelection(m, -1, {1}));
  m.MeshType = mtProxy;
  EXPECT_FALSE(GetPointsSelection(m, p));
  EXPECT_TRUE(p.empty());
  EXPECT_FALSE(SetPointsSelection(m, {0}));
  EXPECT_FALSE(GetFaceTrigsSelection(m, 0, t));
  EXPECT_EQ(int{m.Points[0].Selected}, 1);
}

TEST(PlainMeshProceduresTest, SortUnfoldCandidatesByDistanceThenLargerAngle) {
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  TTrs c = {{0, 0, 0.5f, 0.1f}, {1, 0, NaN, 0.9f},  {2, 0, 0.2f, 0.3f}, {3, 0, 0.5f, 0.7f},
            {4, 0, 0.2f, NaN},  {5, 0, 0.2f, 0.3f}, {6, 0, 0.0f, 0.0f}};
  SortUnfoldCandidates(c);
  std::vector<int32_t> order;
  for (const TUnfoldCandidate& x : c) order.push_back(x.Target);
  EXPECT_EQ(order, (std::vector<int32_t>{6, 2, 5, 4, 3, 0, 1}));
}

// ---- Unfolding texture coordinates ----

// The flat square 0..2 x 0..2 in z = 0 (points 3 x 3, point r * 3 + c at (c, r)), two triangles a
// quad; texture point i is point i's (X, Y) in both layers. A triangle unfolded from a flat
// mapped neighbour therefore gets the texture indices of its own points.
TMeshA FlatSquare() {
  std::vector<TPointA> p;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) p.push_back(Point(static_cast<float>(c), static_cast<float>(r), 0));
  std::vector<TTrigA> t;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      const int32_t a = r * 3 + c;
      t.push_back(Trig(a, a + 1, a + 4));
      t.push_back(Trig(a, a + 4, a + 3));
    }
  return TexturedMesh(p, t);
}

// Selected triangles get texture indices 0 in both layers, so that their unfolding shows.
void SelectAndClear(TMeshA& m, std::initializer_list<size_t> Triangles) {
  for (const size_t i : Triangles) {
    TTrigA& t = m.FaceG[0].FgTrig[i];
    t.Selected = 1;
    for (int l = 0; l < 2; ++l)
      for (int c = 0; c < 3; ++c) t.TexInd[l][c] = 0;
  }
}

void ExpectOwnPoints(const TMeshA& m, size_t Triangle) {
  const TTrigA t = m.FaceG[0].FgTrig[Triangle];
  for (int l = 0; l < 2; ++l)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(int32_t{t.TexInd[l][c]}, t.Corner(c)) << Triangle << " layer " << l << " " << c;
}

TEST(UnfoldTexCoordsTest, SelectionWithoutMappedNeighbourChangesNothing) {
  TMeshA m = FlatSquare();
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
  const TMeshA before = m;
  for (const bool testOnly : {true, false}) {
    EXPECT_FALSE(UnfoldTexCoordsFromNeighbours(m, 0, testOnly));
    ExpectSameSurface(m, before, "all selected");
  }
  EXPECT_FALSE(UnfoldTexCoordsFromNeighbours(m, 1, false));
  m.MeshType = mtProxy;
  EXPECT_FALSE(UnfoldTexCoordsFromNeighbours(m, 0, false));
}

TEST(UnfoldTexCoordsTest, UnfoldsAChainFromItsMappedEndAndKeepsTheSelection) {
  TMeshA m = FlatSquare();
  // Everything but triangle 0 selected: the unfolding has to walk across the square.
  for (size_t i = 1; i < 8; ++i) SelectAndClear(m, {i});
  m.FaceG[0].FgTrig[5].Selected = 7;
  const TMeshA before = m;
  EXPECT_TRUE(UnfoldTexCoordsFromNeighbours(m, 0, true));
  ExpectSameSurface(m, before, "test only");
  ASSERT_TRUE(UnfoldTexCoordsFromNeighbours(m, 0, false));
  for (size_t i = 0; i < 8; ++i) {
    ExpectOwnPoints(m, i);
    EXPECT_EQ(int{m.FaceG[0].FgTrig[i].Selected}, int{before.FaceG[0].FgTrig[i].Selected});
  }
  // Found, not appended.
  EXPECT_EQ(m.Textr1[0].size(), 9u);
  EXPECT_EQ(m.Textr1[1].size(), 9u);
}

TEST(UnfoldTexCoordsTest, TestOnlyNeedsAComputableCoordinate) {
  // The only mapped neighbour has no valid texture indices in either layer.
  TMeshA m = FlatSquare();
  SelectAndClear(m, {1});
  for (size_t i : {0, 2, 3, 4, 5, 6, 7}) {
    TTrigA& t = m.FaceG[0].FgTrig[i];
    if (i != 0) t.Selected = 1;
    for (int l = 0; l < 2; ++l) t.TexInd[l][2] = 99;
  }
  // Triangle 0 has no layer-0 angle: it is never chosen.
  EXPECT_FALSE(UnfoldTexCoordsFromNeighbours(m, 0, true));
  // With its layer 0 valid again but layer 1 not, only layer 0 is unfolded.
  m.FaceG[0].FgTrig[0].TexInd[0][2] = 4;
  EXPECT_TRUE(UnfoldTexCoordsFromNeighbours(m, 0, true));
  ASSERT_TRUE(UnfoldTexCoordsFromNeighbours(m, 0, false));
  const TTrigA t = m.FaceG[0].FgTrig[1];
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(int32_t{t.TexInd[0][c]}, t.Corner(c));
    EXPECT_EQ(int32_t{t.TexInd[1][c]}, 0);
  }
}

// Triangle T (1, 4, 3) in z = 0 has two ways in: across 1-3 from the flat triangle F (1, 3, 2)
// and across 1-4 from S, folded up by about 79 degrees. F itself is first unfolded from the
// mapped triangle M (0, 1, 2) when it is selected.
TMeshA SteepNeighbourMesh(bool WithFlatWay) {
  std::vector<TPointA> p = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0),
                            Point(1, 1, 0), Point(2, 0, 0), Point(1.5f, -0.2f, 1)};
  std::vector<TTrigA> t = {Trig(1, 4, 3), Trig(4, 1, 5)};
  if (WithFlatWay) {
    t.push_back(Trig(1, 3, 2));
    t.push_back(Trig(0, 1, 2));
  }
  TMeshA m = TexturedMesh(p, t);
  SelectAndClear(m, {0});
  if (WithFlatWay) SelectAndClear(m, {2});
  return m;
}

TEST(UnfoldTexCoordsTest, ASteepNeighbourServesOnlyWhenNothingBetterIsLeft) {
  {
    TMeshA m = SteepNeighbourMesh(false);
    TAffineVector a, b;
    TriangleNormal(m, 0, 0, a, false);
    TriangleNormal(m, 0, 1, b, false);
    const float d = VectorDistance(a, b);
    ASSERT_GT(d, 0.7081068f);
    ASSERT_LE(d, 1.4132136f);
    ASSERT_TRUE(UnfoldTexCoordsFromNeighbours(m, 0, false));
    // Points 1 and 4 lie on S: their own coordinates; point 3 lies off it and gets a new one.
    const TTrigA t = m.FaceG[0].FgTrig[0];
    EXPECT_EQ(int32_t{t.TexInd[0][0]}, 1);
    EXPECT_EQ(int32_t{t.TexInd[0][1]}, 4);
    EXPECT_EQ(int32_t{t.TexInd[0][2]}, 6);
    EXPECT_EQ(m.Textr1[0].size(), 7u);
  }
  {
    // F comes first (from M), then T from F rather than from S.
    TMeshA m = SteepNeighbourMesh(true);
    ASSERT_TRUE(UnfoldTexCoordsFromNeighbours(m, 0, false));
    ExpectOwnPoints(m, 0);
    ExpectOwnPoints(m, 2);
    EXPECT_EQ(m.Textr1[0].size(), 6u);
  }
}

// The unfolding as the plain rounds describe it: all candidates anew each round, sorted, then
// the three levels scanned.
bool ReferenceUnfold(TMeshA& Mesh, int32_t FaceGroup, bool TestOnly) {
  TBooleans saved;
  if (!GetFaceTrigsSelection(Mesh, FaceGroup, saved)) return false;
  auto& trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  // A triangle's angle is taken when it is mapped: at the start or right after its unfolding.
  std::vector<float> angles(trigs.size());
  const auto Angle = [&](size_t n) {
    const TTrigA t = trigs[n];
    std::array<TAffineVector, 3> q;
    for (int c = 0; c < 3; ++c) {
      const int32_t i = t.TexInd[0][c];
      if (i < 0 || static_cast<size_t>(i) >= Mesh.Textr1[0].size()) return 0.0f;
      q[static_cast<size_t>(c)] = {Mesh.Textr1[0][static_cast<size_t>(i)].U,
                                   Mesh.Textr1[0][static_cast<size_t>(i)].V, 0};
    }
    return static_cast<float>(TriangleMinAngle(q[0], q[1], q[2]));
  };
  for (size_t n = 0; n < trigs.size(); ++n) angles[n] = Angle(n);
  bool result = false;
  for (;;) {
    TTrs cands;
    for (size_t t = 0; t < trigs.size(); ++t) {
      if (!trigs[t].IsSelected()) continue;
      TIntegers found;
      FindTrianglesSharingEdge(Mesh, FaceGroup, trigs[t].P0, trigs[t].P1, trigs[t].P2, found, true);
      for (const int32_t n : found) {
        TAffineVector a, b;
        TriangleNormal(Mesh, FaceGroup, static_cast<int32_t>(t), a, false);
        TriangleNormal(Mesh, FaceGroup, n, b, false);
        cands.push_back(
            {static_cast<int32_t>(t), n, VectorDistance(a, b), angles[static_cast<size_t>(n)]});
      }
    }
    if (cands.empty()) break;
    SortUnfoldCandidates(cands);
    const double dist[3] = {0.1, 0.7081068, 1.4132136}, ang[3] = {0.001, 0.000001, 0.000001};
    int chosen = -1;
    for (int j = 0; j < 3 && chosen < 0; ++j) {
      int best = -1;
      float bestAngle = 0;
      for (size_t k = 0; k < cands.size(); ++k)
        if (static_cast<double>(cands[k].Distance) <= dist[j] && cands[k].MinAngle > bestAngle) {
          best = static_cast<int>(k);
          bestAngle = cands[k].MinAngle;
        }
      if (best >= 0 && static_cast<double>(bestAngle) > ang[j]) chosen = best;
    }
    if (chosen < 0) break;
    const TUnfoldCandidate c = cands[static_cast<size_t>(chosen)];
    const TTrigA n = trigs[static_cast<size_t>(c.Neighbour)];
    for (int k = 0; k < 3; ++k) {
      TAffineVector w;
      BarycentricCoordsSafe(
          Mesh.Points[static_cast<size_t>(n.P0)].Position(),
          Mesh.Points[static_cast<size_t>(n.P1)].Position(),
          Mesh.Points[static_cast<size_t>(n.P2)].Position(),
          Mesh.Points[static_cast<size_t>(trigs[static_cast<size_t>(c.Target)].Corner(k))]
              .Position(),
          w);
      if (std::isnan(w[0]) || std::isnan(w[1]) || std::isnan(w[2])) continue;
      for (int l = 0; l < 2; ++l) {
        const auto& layer = Mesh.Textr1[static_cast<size_t>(l)];
        bool valid = true;
        for (int e = 0; e < 3; ++e)
          valid =
              valid && n.TexInd[l][e] >= 0 && static_cast<size_t>(n.TexInd[l][e]) < layer.size();
        if (!valid) continue;
        float u = 0, v = 0;
        const TTexturPoint t0 = layer[static_cast<size_t>(n.TexInd[l][0])];
        const TTexturPoint t1 = layer[static_cast<size_t>(n.TexInd[l][1])];
        const TTexturPoint t2 = layer[static_cast<size_t>(n.TexInd[l][2])];
        u = w[0] * t0.U + w[1] * t1.U + w[2] * t2.U;
        v = w[0] * t0.V + w[1] * t1.V + w[2] * t2.V;
        if (TestOnly) {
          SetFaceTrigsSelection(Mesh, FaceGroup, saved);
          return true;
        }
        trigs[static_cast<size_t>(c.Target)].TexInd[l][k] =
            FindOrAddTxCoord(Mesh, l, u, v, 0.0001f);
      }
    }
    trigs[static_cast<size_t>(c.Target)].Selected = 0;
    angles[static_cast<size_t>(c.Target)] = Angle(static_cast<size_t>(c.Target));
    result = true;
  }
  SetFaceTrigsSelection(Mesh, FaceGroup, saved);
  return result;
}

// A bumpy grid with coarse heights and texture coordinates (many equal distances and angles, so
// that ties must be broken alike), a few repeated and degenerate triangles and a random
// selection.
TMeshA RandomUnfoldMesh(std::mt19937& Rng) {
  std::uniform_int_distribution<int> size(2, 6), coarse(0, 4), pct(0, 99);
  const int cols = size(Rng), rows = size(Rng);
  std::vector<TPointA> p;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c)
      p.push_back(Point(static_cast<float>(c), static_cast<float>(r),
                        pct(Rng) < 60 ? 0.0f : 0.5f * static_cast<float>(coarse(Rng))));
  std::vector<TTrigA> t;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const int32_t a = r * (cols + 1) + c, b = a + 1, d = a + cols + 1, e = d + 1;
      t.push_back(Trig(a, b, e));
      t.push_back(Trig(a, e, d));
      if (pct(Rng) < 5) t.push_back(Trig(a, e, b));  // a flipped twin
      if (pct(Rng) < 5) t.push_back(Trig(a, a, e));  // a repeated corner
    }
  TMeshA m = TexturedMesh(p, t);
  for (auto& layer : m.Textr1)
    for (TTexturPoint& x : layer)
      if (pct(Rng) < 30) {
        x.U = 0.25f * static_cast<float>(coarse(Rng));
        x.V = 0.25f * static_cast<float>(coarse(Rng));
      }
  m.Textr1[1].resize(m.Textr1[1].size() - 1);  // some layer-1 indices are invalid
  // Some layer-0 indices name no texture point yet, but will once the unfolding appends some.
  for (TTrigA& x : m.FaceG[0].FgTrig)
    if (pct(Rng) < 4) x.TexInd[0][pct(Rng) % 3] = static_cast<int32_t>(m.Textr1[0].size()) + 1;
  for (TTrigA& x : m.FaceG[0].FgTrig) x.Selected = pct(Rng) < 60 ? 1 : 0;
  return m;
}

TEST(UnfoldTexCoordsTest, SameChoicesInTheSameOrderAsThePlainRounds) {
  std::mt19937 rng(2024);
  int unfolded = 0;
  for (int round = 0; round < 300; ++round) {
    const TMeshA start = RandomUnfoldMesh(rng);
    for (const bool testOnly : {true, false}) {
      TMeshA fast = start, reference = start;
      const bool a = UnfoldTexCoordsFromNeighbours(fast, 0, testOnly);
      const bool b = ReferenceUnfold(reference, 0, testOnly);
      const std::string where = "round " + std::to_string(round) + (testOnly ? " test" : "");
      EXPECT_EQ(a, b) << where;
      ExpectSameSurface(fast, reference, where);
      if (testOnly) ExpectSameSurface(fast, start, where);
      unfolded += !testOnly && a;
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(unfolded, 200);
}

}  // namespace
