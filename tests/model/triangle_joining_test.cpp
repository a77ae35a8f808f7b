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
  // The straight pair with the shared point a little off the line: 0.05 over a length of 1,
  // seen at 2.9 degrees from either free corner.
  TMeshA Bent = StraightPair();
  Bent.Points[1].Y = 0.05f;
  // The straight pair, the texture coordinates of the point they share differing beside it.
  TMeshA Seam = StraightPair();
  Seam.Textr1[0] = {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {1, 0, 0}, {0.6f, 1, 0}};
  for (size_t i = 0; i < 2; ++i)
    for (int c = 0; c < 3; ++c) {
      TTrigA& t = Seam.FaceG[0].FgTrig[i];
      t.TexInd[0][c] = i == 1 && t.Corner(c) == 2 ? 4 : t.Corner(c);
    }
  const std::vector<Case> Cases = {
      {"straight", StraightPair(), {}, 0.1f, 0.1f, {1, true, false}, {{0, 3, 2}}},
      {"bent at 0.1 degrees", Bent, {}, 0.1f, 0.1f, {0, true, false}, {{0, 1, 2}, {1, 3, 2}}},
      {"bent within 5 degrees", Bent, {}, 10, 5, {1, true, false}, {{0, 3, 2}}},
      {"across a texture seam", Seam, {}, 90, 90, {0, true, false}, {{0, 1, 2}, {1, 3, 2}}},
      {"flat fan", FanOfThree(), {}, 0.1f, 0.1f, {2, true, false}, {{0, 1, 2}}},
      // Its faces lean 44 to 51 degrees, and 82 to 87 from each other.
      {"lifted fan within the normals' limit",
       FanOfThree(0.2f),
       {},
       89,
       0.1f,
       {2, true, false},
       {{0, 1, 2}}},
      {"lifted fan beyond it",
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

// A point that a triangle outside the join uses stays, with every triangle round it: one
// unselected, or in another face group.
TEST(JoinTrianglesByAnglesTest, APointThatOtherTrianglesUseStays) {
  // Point 1 lies on the line from 0 to 2, between the pair above it and the pair below.
  TMeshA Line =
      Mesh({Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(1, 1, 0), Point(1, -1, 0)},
           {{0, 1, 3}, {1, 2, 3}, {0, 4, 1}, {1, 4, 2}});
  TMeshA Unselected = Line;
  Unselected.FaceG[0].FgTrig[2].Selected = 0;
  TMeshA TwoGroups = Line;
  TwoGroups.FaceG.push_back(TwoGroups.FaceG[0]);
  TwoGroups.FaceG[0].FgTrig.resize(2);
  TwoGroups.FaceG[1].FgTrig.erase(TwoGroups.FaceG[1].FgTrig.begin(),
                                  TwoGroups.FaceG[1].FgTrig.begin() + 2);
  for (const TMeshA* Case : {&Unselected, &TwoGroups}) {
    TMeshA m = *Case;
    EXPECT_EQ(JoinTrianglesByAngles(m, 0, 90, 90, fixtures::NoUndo()).Joined, 0);
    EXPECT_EQ(m.FaceG[0].FgTrig.size(), Case->FaceG[0].FgTrig.size());
  }
  // All four selected: the point goes from both sides at once, the outline staying.
  TMeshA m = Line;
  EXPECT_EQ(JoinTrianglesByAngles(m, 0, 0.1f, 0.1f, fixtures::NoUndo()).Joined, 2);
  const std::vector<std::pair<int32_t, int32_t>> Outline = {{0, 3}, {0, 4}, {2, 3}, {2, 4}};
  EXPECT_EQ(fixtures::OpenEdges(m), Outline);
}

}  // namespace

// ---- The angle join keeps the surface whole ----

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

// A closed torus about the Z axis (ring radius 1, tube radius Tube), Rings x Sides quads cut in
// two along alternating diagonals, every triangle facing out. With Seam its last ring of
// quads ends at copies of the first ring's points (as a texture seam has them): the surface is
// closed where the copies lie, not through shared points.
TMeshA Torus(int Rings, int Sides, float Tube, bool Seam = false) {
  std::vector<TPointA> P;
  for (int r = 0; r < Rings + (Seam ? 1 : 0); ++r)
    for (int s = 0; s < Sides; ++s) {
      const double a = 2 * 3.14159265358979323846 * r / Rings;
      const double b = 2 * 3.14159265358979323846 * s / Sides;
      const double R = 1 + Tube * std::cos(b);
      P.push_back(Point(static_cast<float>(R * std::cos(a)), static_cast<float>(R * std::sin(a)),
                        static_cast<float>(Tube * std::sin(b))));
    }
  const auto At = [&](int r, int s) { return (Seam ? r : r % Rings) * Sides + (s % Sides); };
  std::vector<TCorners> T;
  for (int r = 0; r < Rings; ++r)
    for (int s = 0; s < Sides; ++s) {
      const int32_t a = At(r, s), b = At(r + 1, s), c = At(r + 1, s + 1), d = At(r, s + 1);
      if ((r + s) % 2 == 0)
        T.insert(T.end(), {{a, b, c}, {a, c, d}});
      else
        T.insert(T.end(), {{a, b, d}, {b, c, d}});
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

// The wavy grid, all selected.
TMeshA WavyGrid(int32_t Columns, int32_t Rows) {
  TMeshA m = vxmfixtures::GridMesh("Wavy", {.Columns = Columns, .Rows = Rows, .LightMap = true});
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
  return m;
}

struct TJoinCase {
  std::string Name;
  TMeshA M;
};

std::vector<TJoinCase> ClosedCases() {
  return {{"sphere 24 x 32", Sphere(24, 32)},
          {"sphere 8 x 12", Sphere(8, 12)},
          {"torus 36 x 18", Torus(36, 18, 0.3f)}};
}

std::vector<TJoinCase> OpenCases() {
  return {{"flat 12 x 9 with holes", FlatGrid(12, 9, false, 5)},
          {"flat 8 x 8 cut in four", FlatGrid(8, 8, true)},
          {"wavy 20 x 14", WavyGrid(20, 14)}};
}

constexpr float kLimits[] = {0.1f, 1, 5, 10, 20, 30, 45, 60, 90};

// On a closed surface every edge keeps two triangles at every angle; the sphere's volume (a
// measure of the shape) only shrinks, by less at smaller angles.
TEST(JoinTrianglesByAnglesTest, ClosedSurfacesStayClosedAtEveryAngle) {
  for (const TJoinCase& c : ClosedCases()) {
    ASSERT_TRUE(fixtures::OpenEdges(c.M).empty()) << c.Name;
    for (const float Limit : kLimits) {
      TMeshA m = c.M;
      const TAngleJoinResult R = JoinTrianglesByAngles(m, 0, Limit, Limit, fixtures::NoUndo());
      const std::string What = c.Name + " at " + std::to_string(Limit);
      EXPECT_TRUE(fixtures::OpenEdges(m).empty()) << What;
      EXPECT_EQ(fixtures::MostEdgeUses(m), 2) << What;
      EXPECT_EQ(m.FaceG[0].FgTrig.size() + static_cast<size_t>(R.Joined),
                c.M.FaceG[0].FgTrig.size())
          << What;
      fixtures::ExpectConsistent(m);
    }
  }
}

// An open surface keeps its holes (as many border loops) and no edge gains a third triangle; a
// flat one keeps its area wherever its straight borders lose points (below 45 degrees its
// corners stay).
TEST(JoinTrianglesByAnglesTest, OpenSurfacesKeepTheirHoles) {
  for (const TJoinCase& c : OpenCases()) {
    const int Loops = fixtures::BorderLoops(c.M);
    const double Area = fixtures::SurfaceArea(c.M);
    const bool Flat = c.Name.starts_with("flat");
    for (const float Limit : kLimits) {
      TMeshA m = c.M;
      const TAngleJoinResult R = JoinTrianglesByAngles(m, 0, Limit, Limit, fixtures::NoUndo());
      const std::string What = c.Name + " at " + std::to_string(Limit);
      EXPECT_EQ(fixtures::BorderLoops(m), Loops) << What;
      EXPECT_LE(fixtures::MostEdgeUses(m), 2) << What;
      if (Flat && Limit < 45) {
        EXPECT_NEAR(fixtures::SurfaceArea(m), Area, 1e-9 * Area) << What;
        EXPECT_GT(R.Joined, 0) << What;
      }
      fixtures::ExpectConsistent(m);
    }
  }
}

// A seam of copied points stays where it was: the points along it keep their places on both
// sides, so that the surface stays closed across it (the copies coincide) at every angle.
TEST(JoinTrianglesByAnglesTest, ASeamStaysClosed) {
  const TMeshA Start = Torus(36, 18, 0.3f, true);
  const auto Seam = fixtures::OpenEdges(Start);
  ASSERT_EQ(Seam.size(), 36u);
  ASSERT_EQ(fixtures::UnpairedEdgesWelded(Start, 1e-6), 0);
  for (const float Limit : kLimits) {
    TMeshA m = Start;
    const TAngleJoinResult R = JoinTrianglesByAngles(m, 0, Limit, Limit, fixtures::NoUndo());
    EXPECT_EQ(fixtures::OpenEdges(m), Seam) << Limit;
    EXPECT_EQ(fixtures::UnpairedEdgesWelded(m, 1e-6), 0) << Limit;
    if (Limit >= 20) {
      EXPECT_GT(R.Joined, 0) << Limit;
    }
  }
}

// The limits only let more points go as they widen.
TEST(JoinTrianglesByAnglesTest, AWiderAngleNeverJoinsLess) {
  std::vector<TJoinCase> Cases = ClosedCases();
  for (TJoinCase& c : OpenCases()) Cases.push_back(std::move(c));
  for (const TJoinCase& c : Cases) {
    int32_t Last = 0;
    for (float Limit = 0.5f; Limit <= 90; Limit += 4.5f) {
      TMeshA m = c.M;
      const int32_t Joined = JoinTrianglesByAngles(m, 0, Limit, Limit, fixtures::NoUndo()).Joined;
      EXPECT_GE(Joined, Last) << c.Name << " at " << Limit;
      Last = Joined;
    }
  }
}

// A curved surface whose neighbours lean up to 11 degrees from each other: at 20 degrees the
// points that lie on a straight enough line between their neighbours go; at 0.1 none does.
TEST(JoinTrianglesByAnglesTest, ACurvedSurfaceJoinsWithinItsLimits) {
  for (const auto& [Limit, Joins] : {std::pair{0.1f, false}, std::pair{20.0f, true}}) {
    TMeshA m = Sphere(24, 32);
    const TAngleJoinResult R = JoinTrianglesByAngles(m, 0, Limit, Limit, fixtures::NoUndo());
    EXPECT_EQ(R.Joined > 0, Joins) << Limit;
    EXPECT_FALSE(R.Turned) << Limit;
  }
}

}  // namespace
