#include "model/auto_smooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "engine/vector_geometry.h"
#include "mesh_fixtures.h"

namespace {

using fixtures::Point;
using fixtures::Trig;

constexpr float kPi = std::numbers::pi_v<float>;

// Appends triangle (a, b, c), wound so that its normal points along Outward.
void AddFacing(TMeshA& m, int32_t a, int32_t b, int32_t c, const TAffineVector& Outward) {
  const auto P = [&](int32_t i) { return m.Points[static_cast<size_t>(i)].Position(); };
  if (VectorDotProduct(CalcPlaneNormal(P(a), P(b), P(c)), Outward) < 0) std::swap(b, c);
  m.FaceG[0].FgTrig.push_back(Trig(a, b, c));
}

TMeshA OneGroup() {
  TMeshA m;
  m.Name = "M";
  m.FaceG.push_back(fixtures::Face({}));
  return m;
}

// The flat unit quad of two triangles.
TMeshA Quad() {
  TMeshA m = OneGroup();
  m.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)};
  m.FaceG[0].FgTrig = {Trig(0, 1, 2), Trig(0, 2, 3)};
  return m;
}

// A closed cylinder of 8 segments: the bottom and top centres (points 0, 1), then the bottom
// and top rings. Triangles: the bottom cap (0..7), the top cap (8..15), the side (16..31).
TMeshA Cylinder() {
  constexpr int N = 8;
  TMeshA m = OneGroup();
  m.Points = {Point(0, 0, 0), Point(0, 0, 1)};
  for (int z = 0; z < 2; ++z)
    for (int i = 0; i < N; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / N;
      m.Points.push_back(Point(std::cos(a), std::sin(a), static_cast<float>(z)));
    }
  const auto Ring = [](int z, int i) { return 2 + z * N + (i % N); };
  for (int z = 0; z < 2; ++z)
    for (int i = 0; i < N; ++i) AddFacing(m, z, Ring(z, i), Ring(z, i + 1), {0, 0, z ? 1.f : -1.f});
  for (int i = 0; i < N; ++i) {
    const TAffineVector Out = m.Points[static_cast<size_t>(Ring(0, i))].Position();
    const TAffineVector Out2 = m.Points[static_cast<size_t>(Ring(0, i + 1))].Position();
    const TAffineVector Mid = VectorAdd(Out, Out2);
    AddFacing(m, Ring(0, i), Ring(0, i + 1), Ring(1, i + 1), Mid);
    AddFacing(m, Ring(0, i), Ring(1, i + 1), Ring(1, i), Mid);
  }
  return m;
}

// Four triangles joined in a chain through single points, X - Z - W - Y, numbered so that the
// sweep over the points first gives each its own group and then meets them in the order
// (X, Z), (Y, W), (Z, W). All four face up, a few degrees apart: one smooth region.
TMeshA Chain() {
  TMeshA m = OneGroup();
  m.Points = {Point(0, -1, 0),    Point(4, -1, 0.1f),   Point(1.5f, 1, 0.05f),
              Point(2.5f, -1, 0), Point(1, 0, 0),       Point(3, 0, 0.05f),
              Point(2, 0, 0),     Point(0.5f, 1, 0.1f), Point(4, 1, 0.2f)};
  AddFacing(m, 0, 4, 7, {0, 0, 1});  // X
  AddFacing(m, 1, 5, 8, {0, 0, 1});  // Y
  AddFacing(m, 2, 4, 6, {0, 0, 1});  // Z
  AddFacing(m, 3, 5, 6, {0, 0, 1});  // W
  return m;
}

// Triangles that share only point 0: triangle t faces along (sin a, 0, cos a), with a in a
// cluster of its own for t % Clusters. Within a cluster the angles run Step apart (in a mixed
// order, so that they join only as a chain); clusters lie Gap apart.
TMeshA Fan(int Count, int Clusters, float StepDegrees, float GapDegrees) {
  TMeshA m = OneGroup();
  m.Points = {Point(0, 0, 0)};
  const int PerCluster = Count / Clusters;
  for (int t = 0; t < Count; ++t) {
    const int k = t / Clusters;
    const int Rank = (k * 7) % PerCluster;  // 7 is prime to the cluster sizes used
    const float a =
        (static_cast<float>(t % Clusters) * GapDegrees + static_cast<float>(Rank) * StepDegrees) *
        kPi / 180;
    const TAffineVector n{std::sin(a), 0, std::cos(a)};
    const TAffineVector u{0, 1, 0};
    const int32_t First = static_cast<int32_t>(m.Points.size());
    m.Points.push_back(Point(0, 1, 0));
    const TAffineVector v = VectorCrossProduct(n, u);
    m.Points.push_back(Point(v[0], v[1], v[2]));
    m.FaceG[0].FgTrig.push_back(Trig(0, First, First + 1));
  }
  return m;
}

std::vector<uint32_t> Bits(const TMeshA& m) {
  std::vector<uint32_t> r;
  for (const TTrigA& t : m.FaceG[0].FgTrig) r.push_back(uint32_t{t.SmoothGroups});
  return r;
}

struct SmoothCase {
  const char* Name;
  std::function<TMeshA()> Make;
  float Angle;
  bool SmoothFlat;
  int32_t Created;
  // Expected bits of triangle t.
  std::function<uint32_t(size_t)> Expected;
};

void PrintTo(const SmoothCase& c, std::ostream* os) {
  *os << c.Name;
}

// Cylinder: bits of the side and of the caps.
std::function<uint32_t(size_t)> SideAndCaps(uint32_t Side, uint32_t Caps) {
  return [=](size_t t) { return t >= 16 ? Side : Caps; };
}

class AutoSmoothTable : public ::testing::TestWithParam<SmoothCase> {};

TEST_P(AutoSmoothTable, GivesEachSmoothRegionOneBitDistinctFromItsNeighbours) {
  const SmoothCase& c = GetParam();
  TMeshA m = c.Make();
  // Stale bits everywhere: every triangle's bits are set anew or cleared.
  for (TTrigA& t : m.FaceG[0].FgTrig) t.SmoothGroups = 0x80000006u;
  const TMeshA Before = m;
  EXPECT_EQ(AutoSmoothTriangles(m, 0, false, c.Angle, 0, true, c.SmoothFlat), 1)
      << "a test run finds the work";
  EXPECT_EQ(Bits(m), Bits(Before)) << "a test run changes nothing";

  std::vector<std::string> Messages;
  EXPECT_EQ(AutoSmoothTriangles(m, 0, false, c.Angle, 0, false, c.SmoothFlat, &Messages),
            c.Created);
  const std::vector<uint32_t> Got = Bits(m);
  for (size_t t = 0; t < Got.size(); ++t) EXPECT_EQ(Got[t], c.Expected(t)) << "triangle " << t;
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(m.Points.size(), Before.Points.size());

  // Once smoothed, a flat or lone result leaves nothing to do; bits given stay as they are.
  const int32_t Again = AutoSmoothTriangles(m, 0, false, c.Angle, 0, true, c.SmoothFlat);
  EXPECT_EQ(Again, c.Created > 0 ? 1 : 0);
  AutoSmoothTriangles(m, 0, false, c.Angle, 0, false, c.SmoothFlat);
  EXPECT_EQ(Bits(m), Got) << "the same bits again";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, AutoSmoothTable,
    ::testing::Values(
        SmoothCase{"QuadFlat", Quad, 30, false, 0, [](size_t) { return 0u; }},
        SmoothCase{"QuadSmoothFlat", Quad, 30, true, 1, [](size_t) { return 1u; }},
        // No two sides meet at less than 90 degrees; each side is a flat pair.
        SmoothCase{"Cube30", [] { return fixtures::Cube([](int) { return 0u; }); }, 30, false, 0,
                   [](size_t) { return 0u; }},
        // The side turns 45 degrees per segment: one group; the caps are flat.
        SmoothCase{"Cylinder60", Cylinder, 60, false, 1, SideAndCaps(1, 0)},
        // With flat groups smoothed the side, the largest group, takes bit 0 though the caps'
        // groups came first; both caps touch the side but not each other.
        SmoothCase{"Cylinder60SmoothFlat", Cylinder, 60, true, 3, SideAndCaps(1, 2)},
        SmoothCase{"CylinderAngle0", Cylinder, 0, true, 0, [](size_t) { return 0u; }},
        // Every pair of normals is closer than the chord of 180 degrees but the opposite caps.
        SmoothCase{"CylinderAngle180", Cylinder, 180, false, 1, [](size_t) { return 1u; }},
        SmoothCase{"CylinderAngleAbove180", Cylinder, 400, false, 1, [](size_t) { return 1u; }},
        // Groups met as (1, 3), (2, 4), (3, 4): one region, one bit.
        SmoothCase{"Chain", Chain, 30, false, 1, [](size_t) { return 1u; }},
        // Four chains of normals 0.8 degrees apart (40 degrees end to end) meet at one point:
        // four groups, four bits in the order the groups first appear. Pair by pair at a point
        // of 40 triangles, through cells of normals at one of 200.
        SmoothCase{"FanOf40", [] { return Fan(40, 4, 0.8f, 90); }, 10, false, 4,
                   [](size_t t) { return 1u << (t % 4); }},
        SmoothCase{"FanOf200", [] { return Fan(200, 4, 0.8f, 90); }, 10, false, 4,
                   [](size_t t) { return 1u << (t % 4); }},
        // Chains whose ends come 11.3 degrees close stay apart; 9.3 degrees close they join.
        SmoothCase{"FanOf200Apart", [] { return Fan(200, 4, 0.8f, 50.5f); }, 10, false, 4,
                   [](size_t t) { return 1u << (t % 4); }},
        SmoothCase{"FanOf200Joined", [] { return Fan(200, 4, 0.8f, 48.5f); }, 10, false, 1,
                   [](size_t) { return 1u; }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(AutoSmooth, ThirtyThreeGroupsAtOnePointRunOutOfBits) {
  // 33 chains of two triangles, 5 degrees apart, all at point 0.
  TMeshA m = Fan(66, 33, 0.8f, 5);
  fixtures::BeepCounter Beeps;
  std::vector<std::string> Messages;
  EXPECT_EQ(AutoSmoothTriangles(m, 0, false, 1, 0, false, false, &Messages), 33);
  EXPECT_EQ(Messages, std::vector<std::string>{"Error BitInd1."});
  EXPECT_EQ(Beeps.Count, 1);
  // The 33rd group takes bit 0 again.
  EXPECT_EQ(uint32_t{m.FaceG[0].FgTrig[32].SmoothGroups}, 1u);
  EXPECT_EQ(uint32_t{m.FaceG[0].FgTrig[31].SmoothGroups}, 1u << 31);
}

TEST(AutoSmooth, FlatnessFollowsTheFlatValue) {
  // Two triangles folded by about 2.8 degrees: flat under a threshold of 4 degrees, not under 1.
  TMeshA m = OneGroup();
  const float z = std::tan(2 * kPi / 180);
  m.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(1, 1, z)};
  AddFacing(m, 0, 1, 2, {0, 0, 1});
  AddFacing(m, 1, 3, 2, {0, 0, 1});
  EXPECT_EQ(AutoSmoothTriangles(m, 0, true, 30, 4, false, false), 0);
  EXPECT_EQ(Bits(m), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(AutoSmoothTriangles(m, 0, true, 30, 1, false, false), 1);
  EXPECT_EQ(Bits(m), (std::vector<uint32_t>{1, 1}));
  // Without a flat value the threshold is 0.01 radians (0.57 degrees).
  m.FaceG[0].FgTrig[0].SmoothGroups = m.FaceG[0].FgTrig[1].SmoothGroups = 0;
  EXPECT_EQ(AutoSmoothTriangles(m, 0, false, 30, 4, false, false), 1);
}

TEST(AutoSmooth, RefusesAndSurvivesBadRecords) {
  TMeshA Proxy = Quad();
  Proxy.MeshType = mtProxy;
  Proxy.FaceG[0].FgTrig[0].SmoothGroups = 5;
  EXPECT_EQ(AutoSmoothTriangles(Proxy, 0, false, 30, 0, true, true), 0);
  EXPECT_EQ(AutoSmoothTriangles(Proxy, 0, false, 30, 0, false, true), 0);
  EXPECT_EQ(uint32_t{Proxy.FaceG[0].FgTrig[0].SmoothGroups}, 5u);
  TMeshA m = Quad();
  EXPECT_EQ(AutoSmoothTriangles(m, 1, false, 30, 0, false, true), 0);
  EXPECT_EQ(AutoSmoothTriangles(m, -1, false, 30, 0, false, true), 0);

  // A zero-area triangle, one with a corner beyond the points and a NaN angle: no crash, and the
  // quad still smooths as one flat group.
  m.FaceG[0].FgTrig.push_back(Trig(0, 0, 1, 7));
  m.FaceG[0].FgTrig.push_back(Trig(0, 2, 99, 7));
  EXPECT_EQ(AutoSmoothTriangles(m, 0, false, 30, 0, false, true), 1);
  EXPECT_EQ(Bits(m), (std::vector<uint32_t>{1, 1, 0, 0}));
  EXPECT_EQ(AutoSmoothTriangles(m, 0, false, std::nanf(""), 0, false, true), 0);
  EXPECT_EQ(Bits(m), (std::vector<uint32_t>{0, 0, 0, 0}));
}

}  // namespace
