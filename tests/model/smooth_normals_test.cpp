#include "model/smooth_normals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <random>
#include <stdexcept>

#include "mesh_fixtures.h"

namespace {

using namespace fixtures;

struct CubeCase {
  const char* Name;
  uint32_t (*SideBits)(int);
  bool Flat;
  bool Share;
  size_t NormalCount;
  // Whether each corner's normal is its side's normal (else the cube diagonal of its point).
  bool SideNormals;
};

const CubeCase kCubeCases[] = {
    {"OwnBitPerSide", [](int s) { return 1u << s; }, false, false, 24, true},
    {"AllInGroup1", [](int) { return 1u; }, false, false, 8, false},
    {"BitsZero", [](int) { return 0u; }, false, false, 12, true},
    {"BitsZeroShared", [](int) { return 0u; }, false, true, 6, true},
    {"FlatIgnoresGroups", [](int) { return 1u; }, true, false, 12, true},
    {"FlatShared", [](int) { return 1u; }, true, true, 6, true},
};

class CubeNormals : public testing::TestWithParam<CubeCase> {};

TEST_P(CubeNormals, CountAndDirections) {
  const CubeCase& c = GetParam();
  TMeshA cube = Cube(c.SideBits);
  TSmoothNormalsA n;
  ASSERT_TRUE(CalcSmoothNormals(n, cube, c.Share, true, c.Flat, -1, -1, 0));
  EXPECT_EQ(n.Normals.size(), c.NormalCount);
  ASSERT_EQ(n.CornerNormals.size(), 1u);
  ASSERT_EQ(n.CornerNormals[0].size(), 36u);
  const auto& trigs = cube.FaceG[0].FgTrig;
  for (size_t t = 0; t < trigs.size(); ++t)
    for (int k = 0; k < 3; ++k) {
      const TAffineVector got = n.Normals.at(n.CornerNormals[0][t * 3 + k]);
      const TAffineVector want = c.SideNormals
                                     ? CubeSideNormal(static_cast<int>(t / 2))
                                     : VectorNormalize(cube.Points[trigs[t].Corner(k)].Position());
      ExpectNear(got, want);
    }
}

INSTANTIATE_TEST_SUITE_P(SmoothNormals, CubeNormals, testing::ValuesIn(kCubeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A right triangle at the origin in the XY plane: corner angles 90, 45, 45 degrees.
TMeshA RightTriangle(uint32_t bits) {
  TMeshA m;
  m.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)};
  m.FaceG.push_back(Face({Trig(0, 1, 2, bits)}));
  return m;
}

// Before normalising, a triangle in groups 1 and 2 alone at its points gives each point twice
// its weighted face normal, one in groups 1, 2 and 3 three times.
TEST(SmoothNormals, TriangleInSeveralGroupsCountsOncePerGroup) {
  for (const auto& [bits, times] : {std::pair{3u, 2.0f}, {7u, 3.0f}, {(1u << 31) | 4u, 2.0f}}) {
    TMeshA m = RightTriangle(bits);
    TSmoothNormalsA n;
    CalcSmoothNormals(n, m, false, false, false, -1, -1, 0);
    ASSERT_EQ(n.Normals.size(), 3u) << bits;
    EXPECT_THAT(n.CornerNormals[0], testing::ElementsAre(0, 1, 2));
    ExpectNear(n.Normals[0], {0, 0, 0.5f * times});
    ExpectNear(n.Normals[1], {0, 0, 0.25f * times});
    ExpectNear(n.Normals[2], {0, 0, 0.25f * times});
  }
}

TEST(SmoothNormals, SmoothingCrossesFaceGroups) {
  TMeshA m;
  m.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1)};
  m.FaceG.push_back(Face({Trig(0, 1, 2, 1)}));
  m.FaceG.push_back(Face({Trig(0, 3, 1, 1)}));
  TSmoothNormalsA n;
  CalcSmoothNormals(n, m, false, true, false, -1, -1, 0);
  EXPECT_EQ(n.CornerNormals[0][0], n.CornerNormals[1][0]);  // point 0
  EXPECT_EQ(n.CornerNormals[0][1], n.CornerNormals[1][2]);  // point 1
  // Both faces are right angles at point 0: the normal there bisects +Z and +Y.
  ExpectNear(n.Normals[n.CornerNormals[0][0]], VectorNormalize(TAffineVector{0, 1, 1}));
}

// Point 0 is a right angle of a triangle in groups 1 and 2 (normal +Z) and of one in group 1
// (normal +Y): the first weighs twice, whichever comes first.
TEST(SmoothNormals, CornerInSeveralGroupsWeighsOncePerGroup) {
  TMeshA m;
  m.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1)};
  for (const bool twoGroupsFirst : {true, false}) {
    m.FaceG.assign(1, twoGroupsFirst ? Face({Trig(0, 1, 2, 3), Trig(0, 3, 1, 1)})
                                     : Face({Trig(0, 3, 1, 1), Trig(0, 1, 2, 3)}));
    TSmoothNormalsA n;
    CalcSmoothNormals(n, m, false, false, false, -1, -1, 0);
    const auto& c = n.CornerNormals[0];
    EXPECT_EQ(c[0], c[3]);
    ExpectNear(n.Normals[c[0]], {0, 0.5f, 1});
  }
}

TEST(SmoothNormals, TriangleInTwoGroupsJoinsThemAtItsPoints) {
  // A triangle in group 2 (face group 0) and one in group 1 (face group 1) meet at point 0; a
  // third triangle in both groups (face group 1) joins them there, and at point 3.
  TMeshA m;
  m.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(-1, 0, 0), Point(0, -1, 0)};
  m.FaceG.push_back(Face({Trig(0, 3, 4, 2)}));
  m.FaceG.push_back(Face({Trig(0, 1, 2, 1), Trig(0, 2, 3, 3)}));
  TSmoothNormalsA n;
  CalcSmoothNormals(n, m, false, false, false, -1, -1, 0);
  const auto& c0 = n.CornerNormals[0];
  const auto& c1 = n.CornerNormals[1];
  ASSERT_EQ(n.Normals.size(), 5u);
  // Point 0: a right angle of each triangle, the earlier face group too; the third one's second
  // group joins group 2 in instead of counting again.
  EXPECT_EQ(c0[0], c1[0]);
  EXPECT_EQ(c1[0], c1[3]);
  ExpectNear(n.Normals[c1[0]], {0, 0, 1.5f});
  // Point 3: 45 degrees of the first and of the third triangle, joined the same way.
  EXPECT_EQ(c0[1], c1[5]);
  ExpectNear(n.Normals[c0[1]], {0, 0, 0.5f});
  // Point 2: 45 degrees of the second triangle, and of the third once for each of its groups,
  // group 2 having no normal there yet.
  ExpectNear(n.Normals[c1[4]], {0, 0, 0.75f});
}

// Random meshes against a plain restatement of the rule, by sets of groups per point instead
// of normal entries: walking the triangles in order, a triangle's first group at a point gets
// a normal there; each further group of it is joined to the first when it had a normal of its
// own there, and otherwise joins without one and counts the triangle once more. A corner's
// normal is then the sum, over the corners at its point whose first group ended up joined with
// its own, of their weighted face normals times their counts.
TEST(SmoothNormals, MatchesJoinedGroupsOfEveryPoint) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-1, 1);
  const uint32_t bitChoices[] = {0, 1, 2, 3, 4, 6, 8, 12, 5, 7, 1u << 31};
  for (int round = 0; round < 50; ++round) {
    TMeshA m;
    for (int i = 0; i < 6; ++i)
      m.Points.push_back(Point(coordinate(random), coordinate(random), coordinate(random)));
    m.FaceG.resize(3, Face({}));
    for (int i = 0; i < 12; ++i) {
      std::array<int32_t, 6> order{0, 1, 2, 3, 4, 5};
      std::shuffle(order.begin(), order.end(), random);
      m.FaceG[random() % 3].FgTrig.push_back(
          Trig(order[0], order[1], order[2], bitChoices[random() % std::size(bitChoices)]));
    }
    TSmoothNormalsA n;
    CalcSmoothNormals(n, m, false, false, false, -1, -1, 0);

    // joined[p][g]: the groups joined with group g at point p, as bits (0 while g has no
    // normal there); counts[(k, t, c)]: how often that corner's weighted normal was added.
    std::vector<std::array<uint32_t, 32>> joined(m.Points.size());
    for (auto& j : joined) j.fill(0);
    std::map<std::array<size_t, 3>, int> counts;
    const auto join = [](std::array<uint32_t, 32>& at, int a, int b) {
      const uint32_t set = at[a] | at[b];
      for (int g = 0; g < 32; ++g)
        if (set >> g & 1) at[g] = set;
    };
    for (size_t k = 0; k < m.FaceG.size(); ++k)
      for (size_t t = 0; t < m.FaceG[k].FgTrig.size(); ++t) {
        const TTrigA& trig = m.FaceG[k].FgTrig[t];
        if (trig.SmoothGroups == 0) continue;
        const int first = std::countr_zero(trig.SmoothGroups);
        for (int c = 0; c < 3; ++c) {
          auto& at = joined[static_cast<size_t>(trig.Corner(c))];
          if (at[first] == 0) at[first] = 1u << first;
          int count = 1;
          for (int g = first + 1; g < 32; ++g) {
            if (!(trig.SmoothGroups >> g & 1)) continue;
            if (at[g] == 0 || (at[g] >> first & 1)) ++count;
            if (at[g] == 0) at[g] = 1u << g;
            join(at, first, g);
          }
          counts[{k, t, static_cast<size_t>(c)}] = count;
        }
      }
    for (size_t k = 0; k < m.FaceG.size(); ++k)
      for (size_t t = 0; t < m.FaceG[k].FgTrig.size(); ++t) {
        const TTrigA& trig = m.FaceG[k].FgTrig[t];
        if (trig.SmoothGroups == 0) continue;
        for (int c = 0; c < 3; ++c) {
          const int32_t p = trig.Corner(c);
          const uint32_t set = joined[static_cast<size_t>(p)][std::countr_zero(trig.SmoothGroups)];
          TAffineVector want{0, 0, 0};
          for (size_t ok = 0; ok < m.FaceG.size(); ++ok)
            for (size_t ot = 0; ot < m.FaceG[ok].FgTrig.size(); ++ot) {
              const TTrigA& o = m.FaceG[ok].FgTrig[ot];
              for (int oc = 0; oc < 3; ++oc)
                if (o.Corner(oc) == p && o.SmoothGroups != 0 &&
                    (set >> std::countr_zero(o.SmoothGroups) & 1)) {
                  const TAffineVector a = m.Points[o.P0].Position(), b = m.Points[o.P1].Position(),
                                      d = m.Points[o.P2].Position();
                  CombineVector(want, TriangleFaceNormal(a, b, d),
                                CornerWeights(a, b, d)[oc] *
                                    static_cast<float>(counts[{ok, ot, static_cast<size_t>(oc)}]));
                }
            }
          ExpectNear(n.Normals.at(n.CornerNormals[k].at(t * 3 + c)), want);
        }
      }
    // Every entry is used: joins leave no stale normals behind.
    std::vector<bool> used(n.Normals.size());
    for (const auto& corners : n.CornerNormals)
      for (int32_t i : corners) used.at(i) = true;
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
  }
}

TEST(SmoothNormals, BitsOverrideReplacesTheTrianglesGroups) {
  TMeshA cube = Cube([](int s) { return 1u << s; });
  TSmoothNormalsA n;
  CalcSmoothNormals(n, cube, true, true, false, -1, -1, 1);
  EXPECT_EQ(n.Normals.size(), 8u);
}

TEST(SmoothNormals, MeshIndexOutsideTheModelLeavesTheResult) {
  TMeshAs model{RightTriangle(1)};
  TSmoothNormalsA n;
  n.Normals = {{9, 9, 9}};
  EXPECT_FALSE(CalcMeshSmoothNormals(n, false, model, 1, false, true));
  EXPECT_FALSE(CalcMeshSmoothNormals(n, false, model, -1, false, true));
  ASSERT_EQ(n.Normals.size(), 1u);
  EXPECT_TRUE(CalcMeshSmoothNormals(n, false, model, 0, false, true));
  ExpectNear(n.Normals[0], {0, 0, 1});
}

TEST(SmoothNormals, MissingFrameBeepsAndUsesTheBasePoints) {
  TMeshA m = RightTriangle(0);
  BeepCounter beeps;
  TSmoothNormalsA n;
  CalcSmoothNormals(n, m, false, true, false, 0, 2, 0);
  EXPECT_EQ(beeps.Count, 1);
  ExpectNear(n.Normals.at(0), {0, 0, 1});
}

TEST(SmoothNormals, UsedFrameIsFittedToThePointCount) {
  TMeshA m = RightTriangle(0);
  // A frame of the triangle turned into the XZ plane, one position short.
  m.MAnims = {{{{0, 0, 0}, {1, 0, 0}}}};
  TSmoothNormalsA n;
  CalcSmoothNormals(n, m, false, true, false, 0, 0, 0);
  ASSERT_EQ(m.MAnims[0][0].size(), 3u);
  EXPECT_EQ(m.MAnims[0][0][2], (TAffineVector{0, 0, 0}));
  // The new zero entry makes the triangle degenerate: a zero normal, no NaN.
  ExpectNear(n.Normals.at(0), {0, 0, 0});

  m.MAnims[0][0][2] = {0, 0, 1};
  m.MAnims[0][0].push_back({5, 5, 5});  // a surplus entry is dropped
  CalcSmoothNormals(n, m, false, true, false, 0, 0, 0);
  EXPECT_EQ(m.MAnims[0][0].size(), 3u);
  ExpectNear(n.Normals.at(0), {0, -1, 0});
}

TEST(SmoothNormals, ZeroLengthEdgeWeighsNothing) {
  // A triangle with two corners on one place shares point 0 with a proper triangle.
  TMeshA m;
  m.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 0)};
  m.FaceG.push_back(Face({Trig(0, 1, 2, 1), Trig(0, 3, 1, 1), Trig(0, 0, 2, 1)}));
  TSmoothNormalsA n;
  CalcSmoothNormals(n, m, false, false, false, -1, -1, 0);
  for (const auto& v : n.Normals)
    for (float c : v) EXPECT_TRUE(std::isfinite(c));
  ExpectNear(n.Normals[n.CornerNormals[0][0]], {0, 0, 0.5f});
}

TEST(SmoothNormals, CornerWeightsAreAnglesOverPi) {
  const auto w = CornerWeights({0, 0, 0}, {1, 0, 0}, {0.5f, std::sqrt(3.f) / 2, 0});
  for (float x : w) EXPECT_NEAR(x, 1.f / 3, 1e-6);
  // Collinear corners: 180 degrees at the middle one, 0 at the ends.
  const auto s = CornerWeights({0, 0, 0}, {2, 0, 0}, {1, 0, 0});
  EXPECT_NEAR(s[2], 1.f, 1e-6);
  EXPECT_NEAR(s[0], 0.f, 1e-6);
}

TEST(SmoothNormals, TrianglePointOutsideTheMeshThrows) {
  TMeshA m = RightTriangle(1);
  m.FaceG[0].FgTrig[0].P2 = 3;
  TSmoothNormalsA n;
  EXPECT_THROW(CalcSmoothNormals(n, m, false, true, false, -1, -1, 0), std::out_of_range);
}

TEST(SmoothNormals, APointOutsideTheMeshIsNamedByItsFirstFaceGroup) {
  // Large face groups are looked over on several threads; the message still names the first
  // face group in order that has a bad triangle, and hidden groups count only when asked.
  constexpr size_t kLarge = 70000;
  struct TCase {
    const char* Name;
    std::vector<size_t> Sizes;
    std::vector<std::pair<size_t, size_t>> Bad;  // face group, triangle
    bool VisibleOnly;
    int Named;  // -1: no error
  };
  const TCase Cases[] = {
      {"none", {10, kLarge, kLarge}, {}, false, -1},
      {"large after small", {10, kLarge, kLarge}, {{1, kLarge - 1}, {2, 0}}, false, 1},
      {"small after large", {kLarge, 10}, {{1, 9}}, false, 1},
      {"large before small", {kLarge, 10}, {{0, 40000}, {1, 0}}, false, 0},
      {"hidden large", {10, kLarge, kLarge}, {{1, 5}, {2, kLarge - 1}}, true, 2},
      {"hidden only", {10, kLarge}, {{1, 5}}, true, -1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMeshA m = RightTriangle(1);
    const TTrigA good = m.FaceG[0].FgTrig[0];
    m.FaceG.resize(C.Sizes.size());
    for (size_t g = 0; g < C.Sizes.size(); ++g) {
      m.FaceG[g].FgTrig.assign(C.Sizes[g], good);
      m.FaceG[g].Visible = !(C.VisibleOnly && g == 1);
    }
    for (const auto& [Group, Triangle] : C.Bad) m.FaceG[Group].FgTrig[Triangle].P1 = -1;
    try {
      CheckTrianglePoints(m, m.Points.size(), C.VisibleOnly);
      EXPECT_EQ(C.Named, -1);
    } catch (const std::out_of_range& E) {
      EXPECT_THAT(E.what(), ::testing::HasSubstr("face group " + std::to_string(C.Named) + " "));
    }
  }
}

TEST(SmoothNormals, ResultHelpers) {
  TSmoothNormalsA n;
  EXPECT_EQ(FindNormal(n, {0, 0, 1}), -1);
  EXPECT_EQ(FindOrAppendNormal(n, {0, 0, 1}), 0);
  EXPECT_EQ(FindOrAppendNormal(n, {0, 0, -0.f}), 1);  // bit-for-bit: -0 is not 0
  EXPECT_EQ(FindOrAppendNormal(n, {0, 0, 1}), 0);
  n.CornerNormals.resize(2);
  EXPECT_EQ(AppendCornerNormal(n, 1, 7), 0);
  EXPECT_EQ(AppendCornerNormal(n, 1, 8), 1);
  ClearSmoothNormals(n);
  EXPECT_TRUE(n.Normals.empty() && n.CornerNormals.empty());
}

TEST(FaceNormalIndex, SharesEqualNormalsAcrossGrowth) {
  for (const bool bitExact : {true, false}) {
    TFaceNormalIndex index(bitExact);
    std::vector<TAffineVector> normals;
    for (int i = 0; i < 5000; ++i) index.FindOrAdd(normals, {float(i), 0, 1});
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(index.FindOrAdd(normals, {float(i), 0, 1}), i);
    EXPECT_EQ(index.FindOrAdd(normals, {-0.f, 0, 1}), bitExact ? 5000 : 0);
    const float nan = std::nanf("");
    const int32_t a = index.FindOrAdd(normals, {nan, 0, 0});
    EXPECT_EQ(index.FindOrAdd(normals, {nan, 0, 0}) == a, bitExact);
  }
}

TEST(SmoothNormals, LargeMeshGivesEveryTileWhatASmallOneGives) {
  // One bumpy tile of 8 x 8 quads with several smoothing groups and flat triangles, alone and
  // repeated in a mesh large enough to be worked on in parallel (its own points per copy,
  // spread over face groups of uneven sizes, one of them hidden).
  constexpr int kN = 8;
  const auto addTile = [](TMeshA& m, std::vector<TTrigA>& trigs) {
    const auto base = static_cast<int32_t>(m.Points.size());
    for (int y = 0; y <= kN; ++y)
      for (int x = 0; x <= kN; ++x)
        m.Points.push_back(fixtures::Point(x * 0.3f, y * 0.7f, std::sin(x * 1.3f + y * 0.4f)));
    for (int y = 0; y < kN; ++y)
      for (int x = 0; x < kN; ++x) {
        const int32_t a = base + y * (kN + 1) + x, b = a + 1, c = a + kN + 2, d = a + kN + 1;
        const uint32_t bits[5] = {1u, 2u, 5u, 0u, 1u << 31};
        trigs.push_back(fixtures::Trig(a, b, c, bits[(x + 2 * y) % 5]));
        trigs.push_back(fixtures::Trig(a, c, d, bits[(x + y) % 5]));
      }
  };
  TMeshA one;
  one.FaceG.emplace_back();
  addTile(one, one.FaceG[0].FgTrig);
  one.FaceG[0].Visible = true;

  TMeshA big;
  const int groupSizes[] = {1, 700, 3, 1500, 2};  // tiles per face group
  for (const int tiles : groupSizes) {
    TFaceA& f = big.FaceG.emplace_back();
    f.Visible = true;
    for (int t = 0; t < tiles; ++t) addTile(big, f.FgTrig);
  }
  big.FaceG[2].Visible = false;
  ASSERT_GT(big.Points.size() * 2, 200000u);

  TCornerNormalsOptions options;
  options.VisibleOnly = true;
  options.ShareFlat = TFlatNormalSharing::Equal;
  for (const bool flat : {false, true}) {
    options.Flat = flat;
    TSmoothNormalsA a, b;
    CalcCornerNormals(a, one, options);
    CalcCornerNormals(b, big, options);
    const std::vector<int32_t>& ca = a.CornerNormals[0];
    for (size_t g = 0; g < big.FaceG.size(); ++g) {
      const std::vector<int32_t>& cb = b.CornerNormals[g];
      if (!big.FaceG[g].Visible) {
        EXPECT_TRUE(cb.empty());
        continue;
      }
      ASSERT_EQ(cb.size() % ca.size(), 0u);
      for (size_t i = 0; i < cb.size(); ++i) {
        const TAffineVector& na = a.Normals[static_cast<size_t>(ca[i % ca.size()])];
        const TAffineVector& nb = b.Normals[static_cast<size_t>(cb[i])];
        ASSERT_EQ(std::memcmp(na.data(), nb.data(), sizeof na), 0)
            << "flat " << flat << ", group " << g << ", corner " << i;
      }
    }
  }
}

// The sums made on several threads (each owning a range of points) against the single-thread
// walk: the same list, numbered alike, to the bit. Random triangles put a point's corners in
// several threads' walks and number entries out of point order; the small point counts put
// points on the ranges' edges (one point, fewer points than threads, one more).
TEST(SmoothNormals, ParallelSumsAreTheSingleThreadBits) {
  struct Case {
    const char* Name;
    int Points;
    int Triangles;
    std::vector<uint32_t> Bits;  // chosen at random per triangle
    bool Degenerate;             // some triangles repeat a point
    uint32_t BitsOverride;
    bool NormalsOnly;
  };
  const Case cases[] = {
      {"OnePoint", 1, 5, {1}, true, 0, false},
      {"FewerPointsThanThreads", 3, 9, {1, 2}, true, 0, false},
      {"RangeEdges", 9, 40, {1, 4, 1u << 31}, false, 0, false},
      {"FlatAndSmoothed", 17, 60, {0, 1, 2}, true, 0, false},
      {"SeveralBitsWalkAlone", 30, 90, {1, 3, 6}, false, 0, false},
      {"OverrideJoinsAll", 30, 90, {0, 1, 2}, false, 8, false},
      {"Grid", 20000, 50000, {1}, false, 0, true},  // several ranges of triangles too
      {"ManyGroups", 5000, 20000, {1, 2, 4, 8, 16, 0}, true, 0, true},
  };
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMeshA m;
    for (int i = 0; i < c.Points; ++i)
      m.Points.push_back(Point(coordinate(random), coordinate(random), coordinate(random)));
    m.FaceG.resize(3, Face({}));
    m.FaceG[1].Visible = false;
    for (int i = 0; i < c.Triangles; ++i) {
      std::array<int32_t, 3> p;
      for (int32_t& q : p) q = static_cast<int32_t>(random() % static_cast<uint32_t>(c.Points));
      if (c.Degenerate && i % 4 == 0) p[1] = p[0];
      m.FaceG[random() % 3].FgTrig.push_back(
          Trig(p[0], p[1], p[2], c.Bits[random() % c.Bits.size()]));
    }
    for (const bool visibleOnly : {false, true}) {
      TCornerNormalsOptions options;
      options.VisibleOnly = visibleOnly;
      options.BitsOverride = c.BitsOverride;
      options.NormalsOnly = c.NormalsOnly;
      options.ShareFlat = TFlatNormalSharing::Equal;
      TSmoothNormalsA one, several;
      options.ParallelFrom = SIZE_MAX;
      CalcCornerNormals(one, m, options);
      options.ParallelFrom = 0;
      CalcCornerNormals(several, m, options);
      ASSERT_EQ(one.Normals.size(), several.Normals.size());
      EXPECT_EQ(std::memcmp(one.Normals.data(), several.Normals.data(),
                            one.Normals.size() * sizeof(TAffineVector)),
                0);
      EXPECT_EQ(one.CornerNormals, several.CornerNormals);
      EXPECT_EQ(one.CornerNormals.empty(), c.NormalsOnly && c.Bits[0] != 0 && c.Bits.back() != 0);
    }
  }
}

}  // namespace
