#include "model/triangle_joining.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../vxmfile/vxm_fixtures.h"
#include "engine/vector_geometry.h"
#include "mesh_fixtures.h"
#include "mesh_invariants.h"
#include "model/mesh_helpers.h"
#include "model/triangle_subdivision.h"
#include "undo_probe.h"

namespace {

using fixtures::Point;
using TCorners = std::array<int32_t, 3>;

// Triangle i's corner c gets texture index 10 i + c in layer 0 and 100 + 10 i + c in layer 1,
// so that a joined corner shows which triangle it took its texture from.
TMeshA Mesh(std::vector<TPointA> Points, const std::vector<TCorners>& Trigs,
            uint32_t FirstBits = 5) {
  TMeshA m;
  m.Name = "M";
  m.Points = std::move(Points);
  std::vector<TTrigA> t;
  for (size_t i = 0; i < Trigs.size(); ++i) {
    TTrigA x = fixtures::Trig(Trigs[i][0], Trigs[i][1], Trigs[i][2], i == 0 ? FirstBits : 1);
    for (int c = 0; c < 3; ++c) {
      x.TexInd[0][c] = static_cast<int32_t>(10 * i) + c;
      x.TexInd[1][c] = static_cast<int32_t>(100 + 10 * i) + c;
    }
    x.Selected = 1;
    t.push_back(x);
  }
  m.FaceG.push_back(fixtures::Face(t));
  return m;
}

TCorners Corners(const TTrigA& t) {
  return {t.P0, t.P1, t.P2};
}

// A triangle U1 (0,0), S1 (1,0), S2 (1,1) beside S1, U2 (2,0), S2: S1 lies on the line U1-U2.
TMeshA StraightPair() {
  return Mesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(2, 0, 0)},
              {{0, 1, 2}, {1, 3, 2}});
}

// Three triangles around an inner point 3 of the triangle 0, 1, 2 (Z lifts the inner point).
TMeshA FanOfThree(float Z = 0) {
  return Mesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0.3f, 0.3f, Z)},
              {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}});
}

// The quadrilateral 0 (0,0), 1 (4,0), 2 (3,1), 3 (0,1) as four triangles round point 4.
TMeshA FannedQuad() {
  return Mesh(
      {Point(0, 0, 0), Point(4, 0, 0), Point(3, 1, 0), Point(0, 1, 0), Point(1.5f, 0.5f, 0)},
      {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
}

TEST(JoinTrianglesTest, RulesByOutline) {
  struct Case {
    const char* Name;
    TMeshA M;
    std::vector<int> Unselect;
    float Camera;  // +1 or -1: the side of Z the viewer is on, far away
    TJoinOutcome Outcome;
    const char* Caption;
    std::vector<TCorners> Expected;     // the triangles after the join
    std::vector<TCorners> ExpectedTex;  // layer 0 of the joined ones
  };
  const std::vector<Case> Cases = {
      // Rule 1: three border edges; each corner's texture from the lowest triangle using it.
      {"fan",
       FanOfThree(),
       {},
       1,
       TJoinOutcome::Joined,
       "Join triangles",
       {{0, 1, 2}},
       {{0, 1, 11}}},
      // Rule 3: the shared point on the straight line goes; the new one faces the viewer.
      {"straight",
       StraightPair(),
       {},
       1,
       TJoinOutcome::Joined,
       "Join triangles",
       {{2, 0, 3}},
       {{2, 0, 11}}},
      {"straight from below",
       StraightPair(),
       {},
       -1,
       TJoinOutcome::Joined,
       "Join triangles",
       {{3, 0, 2}},
       {{11, 0, 2}}},
      // Rule 4: split along the shorter diagonal 0-2, corners in the order M, N, O, P; texture
      // indices from the last triangle using each point.
      {"quad",
       FannedQuad(),
       {},
       1,
       TJoinOutcome::Joined,
       "Join triangles to plane",
       {{1, 2, 0}, {0, 2, 3}},
       {{10, 20, 31}, {31, 20, 30}}},
      // Two triangles of the quad: rule 3 drops the shared point 4 that lies nearer the line
      // between the free corners 0 and 2; the new one is turned to face the viewer.
      {"pair",
       FannedQuad(),
       {2, 3},
       1,
       TJoinOutcome::Joined,
       "Join triangles",
       {{2, 3, 4}, {3, 0, 4}, {2, 0, 1}},
       {{11, 0, 1}}},
      // Three used points only: nothing.
      {"same points",
       Mesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)}, {{0, 1, 2}, {0, 2, 1}}),
       {},
       1,
       TJoinOutcome::Nothing,
       "",
       {{0, 1, 2}, {0, 2, 1}},
       {}},
      {"one", StraightPair(), {1}, 1, TJoinOutcome::TooFew, "", {{0, 1, 2}, {1, 3, 2}}, {}},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    TMeshA m = c.M;
    for (int i : c.Unselect) m.FaceG[0].FgTrig[static_cast<size_t>(i)].Selected = 0;
    fixtures::TUndoProbe Undo;
    const TAffineVector Camera{0, 0, 1000 * c.Camera};
    const TJoinOutcome Outcome = JoinTriangles(m, 0, &Camera, Undo);
    EXPECT_EQ(Outcome, c.Outcome);
    EXPECT_EQ(Undo.Captions, c.Outcome == TJoinOutcome::Joined ? std::vector<std::string>{c.Caption}
                                                               : std::vector<std::string>{});
    const auto& T = m.FaceG[0].FgTrig;
    ASSERT_EQ(T.size(), c.Expected.size());
    for (size_t i = 0; i < T.size(); ++i) EXPECT_EQ(Corners(T[i]), c.Expected[i]) << i;
    fixtures::ExpectConsistent(m);
    if (c.Outcome != TJoinOutcome::Joined) continue;
    const size_t First = T.size() - c.ExpectedTex.size();
    for (size_t i = First; i < T.size(); ++i) {
      EXPECT_TRUE(T[i].IsSelected());
      EXPECT_EQ(uint32_t{T[i].SmoothGroups}, 5u) << "the first selected triangle's bits";
      const TCorners& Tex = c.ExpectedTex[i - First];
      if (Tex == TCorners{}) continue;
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(int32_t{T[i].TexInd[0][k]}, Tex[static_cast<size_t>(k)]) << i << ' ' << k;
        EXPECT_EQ(int32_t{T[i].TexInd[1][k]}, 100 + Tex[static_cast<size_t>(k)]) << i << ' ' << k;
      }
    }
  }
}

TEST(JoinTrianglesTest, ATriangleCutInFourJoinsBack) {
  TMeshA Plain = Mesh({Point(0, 0, 0), Point(2, 0, 0), Point(0, 2, 1)}, {{0, 1, 2}});
  Plain.Textr1[0] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  Plain.Textr1[1] = Plain.Textr1[0];
  for (int c = 0; c < 3; ++c) {
    Plain.FaceG[0].FgTrig[0].TexInd[0][c] = c;
    Plain.FaceG[0].FgTrig[0].TexInd[1][c] = 2 - c;
  }
  for (const TMeshA& Start : {Plain, fixtures::FrameAnimated(fixtures::Skinned(Plain))}) {
    TMeshA m = Start;
    TSubdivideCounts Counts;
    ASSERT_EQ(
        SubdivideTrianglesTo4(m, 0, {}, false, 0.5f, false, nullptr, fixtures::NoUndo(), Counts),
        "");
    ASSERT_EQ(m.FaceG[0].FgTrig.size(), 4u);
    EXPECT_EQ(JoinTriangles(m, 0, nullptr, fixtures::NoUndo()), TJoinOutcome::Joined);
    fixtures::ExpectConsistent(m);
    ASSERT_EQ(m.FaceG[0].FgTrig.size(), 1u);
    const TTrigA& t = m.FaceG[0].FgTrig[0];
    EXPECT_EQ(Corners(t), (TCorners{0, 1, 2}));
    EXPECT_EQ((TCorners{t.TexInd[0][0], t.TexInd[0][1], t.TexInd[0][2]}), (TCorners{0, 1, 2}));
    EXPECT_EQ((TCorners{t.TexInd[1][0], t.TexInd[1][1], t.TexInd[1][2]}), (TCorners{2, 1, 0}));
    EXPECT_EQ(uint32_t{t.SmoothGroups}, 5u);
  }
}

// The pair the plain loop over i < j finds: the first of the farthest.
bool BruteFarthest(const std::vector<TAffineVector>& P, const std::vector<bool>& Skip, int32_t& A,
                   int32_t& B) {
  float Best = 0.0001f;
  A = B = -1;
  for (size_t i = 0; i < P.size(); ++i)
    for (size_t j = i + 1; j < P.size(); ++j) {
      if ((i < Skip.size() && Skip[i]) || (j < Skip.size() && Skip[j])) continue;
      const float x = P[i][0] - P[j][0], y = P[i][1] - P[j][1], z = P[i][2] - P[j][2];
      const float d = x * x + y * y + z * z;
      if (d > Best) {
        Best = d;
        A = static_cast<int32_t>(i);
        B = static_cast<int32_t>(j);
      }
    }
  return A >= 0;
}

TEST(JoinTrianglesTest, FarthestPairIsThePlainLoopsPairTiesIncluded) {
  std::mt19937 Rng(7);
  for (int Round = 0; Round < 40; ++Round) {
    const int n = 2 + Round * 7;
    std::vector<TAffineVector> P;
    std::uniform_int_distribution<int> Lattice(-3, 3);
    std::uniform_real_distribution<float> Real(-5, 5);
    for (int i = 0; i < n; ++i) {
      if (Round % 3 == 0)  // many equal distances
        P.push_back({float(Lattice(Rng)), float(Lattice(Rng)), 0});
      else if (Round % 3 == 1)  // a sphere: every point nearly as far from the centre
        P.push_back(VectorNormalize(TAffineVector{Real(Rng), Real(Rng), Real(Rng)}));
      else
        P.push_back({Real(Rng), Real(Rng), Real(Rng) * 0.01f});
    }
    std::vector<bool> Skip(P.size());
    for (size_t i = 0; i < Skip.size(); i += 5) Skip[i] = Round % 2 == 1;
    int32_t A, B, BA, BB;
    const bool Found = FarthestPointPair(P, Skip, A, B);
    ASSERT_EQ(Found, BruteFarthest(P, Skip, BA, BB)) << Round;
    EXPECT_EQ(A, BA) << Round;
    EXPECT_EQ(B, BB) << Round;
  }
  int32_t A, B;
  EXPECT_FALSE(FarthestPointPair({{0, 0, 0}, {0.005f, 0, 0}}, {}, A, B)) << "too near";
}

TEST(JoinTrianglesTest, FarthestPairOfALargeSetDoesNotCompareEveryPair) {
  std::vector<TAffineVector> P;
  // A ring: every point as far from the centre as the others, the worst case for stopping early.
  const int n = 200'000;
  for (int i = 0; i < n; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / n;
    P.push_back({std::cos(a), std::sin(a), 0});
  }
  int32_t A, B;
  ASSERT_TRUE(FarthestPointPair(P, {}, A, B));
  const float d = VectorDistance(P[static_cast<size_t>(A)], P[static_cast<size_t>(B)]);
  EXPECT_GT(d, 1.99f);
}

}  // namespace

namespace {

TEST(JoinTrianglesByAnglesTest, StraightBordersFansAndTurnedEdges) {
  struct Case {
    const char* Name;
    TMeshA M;
    std::vector<int> Unselect;
    float Normals, Side;
    TAngleJoinResult Expected;
    std::vector<TCorners> After;
  };
  // S1 on the line between the free corners, but the pair holds the other diagonal: the
  // degenerate (U1, S1, U2) beside (U1, U2, S2). Only turning the edge makes it joinable.
  TMeshA Turned = Mesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(2, 0, 0)},
                       {{0, 1, 3}, {0, 3, 2}});
  const std::vector<Case> Cases = {
      {"straight", StraightPair(), {}, 0.1f, 0.1f, {1, true, false}, {{0, 3, 2}}},
      {"flat fan", FanOfThree(), {}, 0.1f, 0.1f, {2, true, false}, {{0, 1, 2}}},
      // Joining would flatten the lifted point's little pyramid: the limits allow the pair, the
      // surface does not.
      {"lifted fan within the normals' limit",
       FanOfThree(0.2f),
       {},
       70,
       0.1f,
       {0, true, false},
       {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}}},
      {"fan beyond it",
       FanOfThree(0.2f),
       {},
       40,
       0.1f,
       {0, true, false},
       {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}}},
      {"square",
       Mesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)},
            {{0, 1, 2}, {0, 2, 3}}),
       {},
       0.1f,
       0.1f,
       {0, true, false},
       {{0, 1, 2}, {0, 2, 3}}},
      {"one selected", StraightPair(), {1}, 90, 90, {0, false, false}, {{0, 1, 2}, {1, 3, 2}}},
      {"turned edge", Turned, {}, 90, 0.1f, {1, true, true}, {{2, 0, 3}}},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    TMeshA m = c.M;
    for (int i : c.Unselect) m.FaceG[0].FgTrig[static_cast<size_t>(i)].Selected = 0;
    const std::vector<TTrigA> Before = m.FaceG[0].FgTrig;
    fixtures::TUndoProbe Undo;
    Undo.OnTake = [&] {
      // The undo point sees the triangles as they were, also when an edge was turned first.
      ASSERT_EQ(m.FaceG[0].FgTrig.size(), Before.size());
      for (size_t i = 0; i < Before.size(); ++i)
        EXPECT_EQ(Corners(m.FaceG[0].FgTrig[i]), Corners(Before[i]));
    };
    const TAngleJoinResult R = JoinTrianglesByAngles(m, 0, c.Normals, c.Side, Undo);
    EXPECT_EQ(R.Joined, c.Expected.Joined);
    EXPECT_EQ(R.Examined, c.Expected.Examined);
    EXPECT_EQ(R.Turned, c.Expected.Turned);
    EXPECT_EQ(Undo.Captions.size(), R.Joined > 0 ? 1u : 0u);
    const auto& T = m.FaceG[0].FgTrig;
    ASSERT_EQ(T.size(), c.After.size());
    for (size_t i = 0; i < T.size(); ++i) EXPECT_EQ(Corners(T[i]), c.After[i]) << i;
  }
  // The absorbing triangle takes the absorbed corner's texture indices.
  TMeshA m = StraightPair();
  JoinTrianglesByAngles(m, 0, 0.1f, 0.1f, fixtures::NoUndo());
  EXPECT_EQ(int32_t{m.FaceG[0].FgTrig[0].TexInd[0][1]}, 11);
  EXPECT_EQ(int32_t{m.FaceG[0].FgTrig[0].TexInd[1][1]}, 111);
}

// The join as a walk over every pair of selected triangles, as plainly as it reads; OneSided
// lets a point on a line go while triangles on the other side still end at it, and Clean tells
// whether none does in the end.
TAngleJoinResult PairwiseAngleJoinRun(TMeshA& m, float NormalsDegrees, float SideDegrees,
                                      bool OneSided, bool& Clean) {
  auto& T = m.FaceG[0].FgTrig;
  const size_t n = T.size();
  const auto Cos = [](float Degrees) {
    return std::cos(static_cast<float>(Degrees * (3.14159265358979323846 / 180)));
  };
  const float cN = Cos(NormalsDegrees), cS = Cos(SideDegrees);
  std::vector<TAffineVector> N;
  std::vector<uint8_t> Sel;
  for (const TTrigA& t : T) {
    N.push_back(TriangleMeshNormal(m, t));
    Sel.push_back(t.IsSelected() ? 1 : 0);
  }
  const auto P = [&](int32_t p) { return m.Points[static_cast<size_t>(p)].Position(); };
  const auto Has = [](const TTrigA& t, int32_t p) { return t.P0 == p || t.P1 == p || t.P2 == p; };
  const auto CornerOf = [](const TTrigA& t, int32_t p) {
    return t.P0 == p ? 0 : t.P1 == p ? 1 : 2;
  };
  TAngleJoinResult R;
  std::vector<int32_t> Deleted;
  // Corners of the mesh's triangles naming p, the joined ones left out.
  const auto UsesOf = [&](int32_t p) {
    int32_t k = 0;
    for (const TFaceA& f : m.FaceG)
      for (size_t x = 0; x < f.FgTrig.size(); ++x)
        if (&f != &m.FaceG[0] || std::find(Deleted.begin(), Deleted.end(), x) == Deleted.end())
          k += (f.FgTrig[x].P0 == p) + (f.FgTrig[x].P1 == p) + (f.FgTrig[x].P2 == p);
    return k;
  };
  std::vector<int32_t> Gone;
  const auto Straight = [&](int32_t S, int32_t Ua, int32_t Ui) {
    return (OneSided || UsesOf(S) == 2) && LiesOnSegmentWithinRounding(P(S), P(Ua), P(Ui));
  };
  const auto Direct = [&] {
    bool Any = false;
    for (size_t a = 0; a < n; ++a) {
      if (!Sel[a]) continue;
      for (size_t i = a + 1; i < n; ++i) {
        if (!Sel[i]) continue;
        R.Examined = true;
        TJointPoints J;
        if (!(VectorDotProduct(N[a], N[i]) > cN) ||
            !FindJointPoints(m, 0, static_cast<int32_t>(a), static_cast<int32_t>(i), J).empty())
          continue;
        const TAffineVector d = VectorNormalize(VectorSubtract(P(J.U1), P(J.U2)));
        int32_t Remove = -1, c = -1;
        if (VectorDotProduct(d, VectorNormalize(VectorSubtract(P(J.U1), P(J.S1)))) > cS &&
            Straight(J.S1, J.U1, J.U2))
          Remove = J.S1;
        else if (VectorDotProduct(d, VectorNormalize(VectorSubtract(P(J.U1), P(J.S2)))) > cS &&
                 Straight(J.S2, J.U1, J.U2))
          Remove = J.S2;
        else
          for (size_t x = 0; x < n && c < 0; ++x)
            if (x != a && x != i && Sel[x] && Has(T[x], J.U1) && Has(T[x], J.U2) &&
                Has(T[x], J.S1) != Has(T[x], J.S2)) {
              c = static_cast<int32_t>(x);
              Remove = Has(T[x], J.S1) ? J.S1 : J.S2;
            }
        if (Remove < 0) continue;
        if (c >= 0) {
          TTrigA Grown = T[a];
          Grown.SetCorner(CornerOf(Grown, Remove), J.U2);
          if (UsesOf(Remove) != 3 ||
              !CoversTheSameSurface(m, {&T[a], &T[i], &T[static_cast<size_t>(c)]}, {&Grown}))
            continue;
        }
        Gone.push_back(Remove);
        const int b = CornerOf(T[a], Remove), k = CornerOf(T[i], J.U2);
        T[a].SetCorner(b, J.U2);
        for (int l = 0; l < 2; ++l) T[a].TexInd[l][b] = T[i].TexInd[l][k];
        for (const int32_t x : {static_cast<int32_t>(i), c})
          if (x >= 0) {
            Sel[static_cast<size_t>(x)] = 0;
            Deleted.push_back(x);
          }
        Any = true;
      }
    }
    return Any;
  };
  bool Joined = Direct();
  if (!Joined)
    for (size_t a = 0; a < n; ++a)
      for (size_t j = a + 1; j < n && Sel[a]; ++j) {
        TJointPoints J;
        if (!Sel[j] || !(VectorDotProduct(N[a], N[j]) > cN) ||
            !FindJointPoints(m, 0, static_cast<int32_t>(a), static_cast<int32_t>(j), J).empty())
          continue;
        const TAffineVector C = ClosestPointOfSegmentToSegment(P(J.U1), P(J.U2), P(J.S1), P(J.S2));
        const float L = VectorDistance2(P(J.S1), P(J.S2));
        if (!(L > VectorDistance2(P(J.S1), C) && L > VectorDistance2(P(J.S2), C))) continue;
        const TTrigA A0 = T[a], J0 = T[j];
        if (!TurnEdge(m, 0, static_cast<int32_t>(a), static_cast<int32_t>(j), false).empty())
          continue;
        if (!CoversTheSameSurface(m, {&A0, &J0}, {&T[a], &T[j]})) {
          T[a] = A0;
          T[j] = J0;
          continue;
        }
        if (Direct()) {
          Joined = R.Turned = true;
        } else {
          T[a] = A0;
          T[j] = J0;
        }
      }
  Clean = std::all_of(Gone.begin(), Gone.end(), [&](int32_t p) { return UsesOf(p) == 0; });
  R.Joined = static_cast<int32_t>(Deleted.size());
  std::vector<bool> Marked(n);
  for (const int32_t x : Deleted) Marked[static_cast<size_t>(x)] = true;
  RemoveMarked(T, Marked);
  return R;
}

TAngleJoinResult PairwiseAngleJoin(TMeshA& m, float NormalsDegrees, float SideDegrees) {
  const std::vector<TTrigA> Before = m.FaceG[0].FgTrig;
  bool Clean = false;
  const TAngleJoinResult R = PairwiseAngleJoinRun(m, NormalsDegrees, SideDegrees, true, Clean);
  if (Clean) return R;
  m.FaceG[0].FgTrig = Before;
  return PairwiseAngleJoinRun(m, NormalsDegrees, SideDegrees, false, Clean);
}

// A grid of quads in z = 0, part of it cut in four (so that borders run straight through new
// points), some points lifted a little, a random part selected. A flat patch is neither cut
// nor lifted and its quads are all split the same way: with tight limits only turned edges
// join it.
TMeshA RandomPatch(std::mt19937& Rng, bool Flat = false) {
  const int Size = 3 + static_cast<int>(Rng() % 5);
  std::vector<TPointA> Points;
  for (int y = 0; y <= Size; ++y)
    for (int x = 0; x <= Size; ++x) Points.push_back(Point(float(x), float(y), 0));
  std::vector<TCorners> Trigs;
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) {
      const int32_t a = y * (Size + 1) + x, b = a + 1, d = a + Size + 1, e = d + 1;
      if (Flat || Rng() % 2)
        Trigs.insert(Trigs.end(), {{a, b, e}, {a, e, d}});
      else
        Trigs.insert(Trigs.end(), {{a, b, d}, {b, e, d}});
    }
  TMeshA m = Mesh(Points, Trigs);
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = Rng() % 3 != 0;
  if (Flat) return m;
  TSubdivideCounts Counts;
  SubdivideTrianglesTo4(m, 0, {}, false, 0.5f, false, nullptr, fixtures::NoUndo(), Counts);
  for (TPointA& p : m.Points)
    if (Rng() % 4 == 0) p.Z = static_cast<float>(Rng() % 5) * 0.02f;
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = Rng() % 5 != 0;
  return m;
}

// Runs both joins on copies of Start; they must give the same triangles and counts.
TAngleJoinResult ExpectSameAsPairwise(const TMeshA& Start, float NormalsDegrees, float SideDegrees,
                                      const std::string& What) {
  TMeshA a = Start, b = Start;
  const TAngleJoinResult Ra =
      JoinTrianglesByAngles(a, 0, NormalsDegrees, SideDegrees, fixtures::NoUndo());
  const TAngleJoinResult Rb = PairwiseAngleJoin(b, NormalsDegrees, SideDegrees);
  EXPECT_EQ(Ra.Joined, Rb.Joined) << What;
  EXPECT_EQ(Ra.Turned, Rb.Turned) << What;
  EXPECT_EQ(Ra.Examined, Rb.Examined) << What;
  const auto &Ta = a.FaceG[0].FgTrig, &Tb = b.FaceG[0].FgTrig;
  EXPECT_EQ(Ta.size(), Tb.size()) << What;
  for (size_t i = 0; i < std::min(Ta.size(), Tb.size()); ++i) {
    EXPECT_EQ(Corners(Ta[i]), Corners(Tb[i])) << What << ' ' << i;
    for (int l = 0; l < 2; ++l)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(int32_t{Ta[i].TexInd[l][c]}, int32_t{Tb[i].TexInd[l][c]}) << What << ' ' << i;
    if (::testing::Test::HasFailure()) break;
  }
  return Ra;
}

TEST(JoinTrianglesByAnglesTest, VisitingNeighboursGivesWhatTheWalkOverAllPairsGives) {
  std::mt19937 Rng(11);
  const float Limits[][2] = {{0.1f, 0.1f}, {5, 0.1f}, {20, 10}, {45, 30}, {90, 0.1f}, {3, 60}};
  int Turned = 0, Joined = 0;
  for (int Round = 0; Round < 120 && !HasFailure(); ++Round) {
    const auto& L = Limits[Round % 6];
    const TAngleJoinResult R =
        ExpectSameAsPairwise(RandomPatch(Rng), L[0], L[1], "round " + std::to_string(Round));
    Turned += R.Turned;
    Joined += R.Joined > 0;
  }
  // The rounds met both kinds of join.
  EXPECT_GT(Turned, 3);
  EXPECT_GT(Joined - Turned, 20);
}

// A whole flat grid: with tight limits no pair joins directly, so shared edges are turned and
// the joins cascade into long triangles that many others share corners with. On a grid of
// quads the points inside go from both sides of each line in the end; on a grid cut in four
// some would be left with triangles on one side ending at them, and only the points that the
// joined triangles hold alone go (those of the border).
TEST(JoinTrianglesByAnglesTest, AFlatGridThroughTurnedEdgesGivesWhatTheWalkOverAllPairsGives) {
  struct TCase {
    int32_t Columns, Rows;
    bool CutInFour;
    float Normals, Side;
    bool Turned;  // the joins came through turned edges
  };
  const TCase Cases[] = {
      {8, 8, false, 0.1f, 0.1f, true}, {13, 3, false, 0.1f, 0.1f, true},
      {5, 5, true, 0.1f, 0.1f, true},  {9, 4, false, 5, 5, true},
      {4, 9, true, 1, 30, true},
  };
  for (const TCase& c : Cases) {
    TMeshA m =
        vxmfixtures::GridMesh("Flat", {.Columns = c.Columns, .Rows = c.Rows, .LightMap = true});
    for (TPointA& p : m.Points) p.Z = 0;
    for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
    if (c.CutInFour) {
      TSubdivideCounts Counts;
      SubdivideTrianglesTo4(m, 0, {}, false, 0.5f, false, nullptr, fixtures::NoUndo(), Counts);
    }
    const std::string What = std::to_string(c.Columns) + "x" + std::to_string(c.Rows) +
                             (c.CutInFour ? " cut" : "") + " " + std::to_string(c.Normals) + "/" +
                             std::to_string(c.Side);
    const TAngleJoinResult R = ExpectSameAsPairwise(m, c.Normals, c.Side, What);
    EXPECT_EQ(R.Turned, c.Turned) << What;
    if (c.CutInFour) {
      EXPECT_GT(R.Joined, 0) << What;
    } else {
      EXPECT_GT(R.Joined, static_cast<int32_t>(m.FaceG[0].FgTrig.size()) / 2) << What;
    }
  }
  // Flat patches with holes in the selection, and lifted ones in between: turns that lead
  // nowhere are taken back often, and the pairs they were tried on must still be found.
  std::mt19937 Rng(158);
  int Turned = 0;
  for (int Round = 0; Round < 40 && !HasFailure(); ++Round) {
    const bool Flat = Round % 2 != 0;
    const float Limits[][2] = {{0.1f, 0.1f}, {90, 0.1f}, {20, 10}};
    const auto& L = Limits[Flat ? 0 : Round % 3];
    Turned += ExpectSameAsPairwise(RandomPatch(Rng, Flat), L[0], L[1],
                                   "round " + std::to_string(Round) + (Flat ? " flat" : ""))
                  .Turned;
  }
  EXPECT_GT(Turned, 10);
}

}  // namespace

// ---- The angle join keeps the surface ----

namespace {

// A closed sphere of radius 1: a point at each pole, Rings - 1 rings of Segments points between,
// quads cut in two, every triangle facing out.
TMeshA Sphere(int Rings, int Segments) {
  std::vector<TPointA> P{Point(0, 0, 1)};
  for (int r = 1; r < Rings; ++r)
    for (int s = 0; s < Segments; ++s) {
      const double Theta = 3.14159265358979323846 * r / Rings;
      const double Phi = 2 * 3.14159265358979323846 * s / Segments;
      P.push_back(Point(static_cast<float>(std::sin(Theta) * std::cos(Phi)),
                        static_cast<float>(std::sin(Theta) * std::sin(Phi)),
                        static_cast<float>(std::cos(Theta))));
    }
  const auto South = static_cast<int32_t>(P.size());
  P.push_back(Point(0, 0, -1));
  const auto At = [&](int r, int s) { return 1 + (r - 1) * Segments + (s % Segments); };
  std::vector<TCorners> T;
  for (int s = 0; s < Segments; ++s) {
    T.push_back({0, At(1, s), At(1, s + 1)});
    for (int r = 1; r + 1 < Rings; ++r) {
      T.push_back({At(r, s), At(r + 1, s), At(r + 1, s + 1)});
      T.push_back({At(r, s), At(r + 1, s + 1), At(r, s + 1)});
    }
    T.push_back({At(Rings - 1, s), South, At(Rings - 1, s + 1)});
  }
  return Mesh(P, T);
}

// A flat grid, all selected, the triangles of every HoleEvery-th quad left out when given (its
// border then runs round the holes too).
TMeshA FlatGrid(int32_t Columns, int32_t Rows, bool CutInFour, int HoleEvery = 0) {
  TMeshA m = vxmfixtures::GridMesh("Flat", {.Columns = Columns, .Rows = Rows, .LightMap = true});
  for (TPointA& p : m.Points) p.Z = 0;
  auto& T = m.FaceG[0].FgTrig;
  if (HoleEvery > 0)
    for (size_t q = T.size() / 2; q-- > 0;)
      if (q % static_cast<size_t>(HoleEvery) == 3)
        T.erase(T.begin() + 2 * q, T.begin() + 2 * q + 2);
  for (TTrigA& t : T) t.Selected = 1;
  if (CutInFour) {
    TSubdivideCounts Counts;
    SubdivideTrianglesTo4(m, 0, {}, false, 0.5f, false, nullptr, fixtures::NoUndo(), Counts);
  }
  return m;
}

// Joins with the limits given and checks that the surface is the same: the same area, the same
// border. Returns the join's result.
TAngleJoinResult ExpectSurfaceKept(TMeshA& m, float Normals, float Side, const std::string& What) {
  const double Area = fixtures::SurfaceArea(m);
  const auto Border = fixtures::BorderEdges(m);
  const TAngleJoinResult R = JoinTrianglesByAngles(m, 0, Normals, Side, fixtures::NoUndo());
  EXPECT_NEAR(fixtures::SurfaceArea(m), Area, 1e-6 * Area) << What;
  const auto After = fixtures::BorderEdges(m);
  EXPECT_EQ(After.size(), Border.size()) << What;
  EXPECT_TRUE(After == Border) << What;
  fixtures::ExpectConsistent(m);
  return R;
}

TEST(JoinTrianglesByAnglesTest, FlatGridsKeepTheirAreaAndBorder) {
  struct TCase {
    const char* Name;
    TMeshA M;
    float Normals, Side;
  };
  // Two triangles in one plane whose shared point lies 0.001 off the line between the free
  // corners, seen from U1 at far less than 0.1 degrees: joining them would lose 0.5 of area.
  const TMeshA Kinked =
      Mesh({Point(0, 0, 0), Point(500, 0.001f, 0), Point(500, 100, 0), Point(1000, 0, 0)},
           {{0, 1, 2}, {1, 3, 2}});
  // Point 1 lies on the line from 0 to 2; the pair above it could drop it, the pair below keeps
  // it (left unselected, or in a face group of its own): dropping it above would leave the
  // triangles below ending at it.
  TMeshA Line =
      Mesh({Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(1, 1, 0), Point(1, -1, 0)},
           {{0, 1, 3}, {1, 2, 3}, {0, 4, 1}, {1, 4, 2}});
  Line.FaceG[0].FgTrig[2].Selected = Line.FaceG[0].FgTrig[3].Selected = 0;
  TMeshA TwoGroups = Line;
  TwoGroups.FaceG.push_back(TwoGroups.FaceG[0]);
  TwoGroups.FaceG[0].FgTrig.resize(2);
  TwoGroups.FaceG[1].FgTrig.erase(TwoGroups.FaceG[1].FgTrig.begin(),
                                  TwoGroups.FaceG[1].FgTrig.begin() + 2);
  const std::vector<TCase> Cases = {
      {"kinked pair", Kinked, 0.1f, 0.1f},
      {"line with the other side unselected", Line, 0.1f, 0.1f},
      {"line with the other side in another group", TwoGroups, 0.1f, 0.1f},
      {"2 x 2", FlatGrid(2, 2, false), 0.1f, 0.1f},
      {"5 x 5", FlatGrid(5, 5, false), 0.1f, 0.1f},
      {"9 x 4", FlatGrid(9, 4, false), 5, 5},
      {"13 x 3 cut in four", FlatGrid(13, 3, true), 0.1f, 0.1f},
      {"25 x 25", FlatGrid(25, 25, false), 0.1f, 0.1f},
      {"30 x 30", FlatGrid(30, 30, false), 0.1f, 0.1f},
      {"30 x 30 at 20 degrees", FlatGrid(30, 30, false), 20, 20},
      {"40 x 17 with holes", FlatGrid(40, 17, false, 5), 0.1f, 0.1f},
      {"20 x 20 cut in four with holes", FlatGrid(20, 20, true, 7), 1, 30},
  };
  for (const TCase& c : Cases) {
    TMeshA m = c.M;
    const TAngleJoinResult R = ExpectSurfaceKept(m, c.Normals, c.Side, c.Name);
    // The grids' straight borders still lose their inner points.
    if (std::string(c.Name).find(" x ") != std::string::npos) {
      EXPECT_GT(R.Joined, 0) << c.Name;
    } else {
      EXPECT_EQ(R.Joined, 0) << c.Name;
    }
  }
}

TEST(JoinTrianglesByAnglesTest, AClosedSphereStaysClosed) {
  for (const float Limit : {5.0f, 20.0f, 45.0f}) {
    TMeshA m = Sphere(24, 32);
    ASSERT_TRUE(fixtures::BorderEdges(m).empty());
    ExpectSurfaceKept(m, Limit, Limit, "sphere at " + std::to_string(Limit));
  }
}

}  // namespace
