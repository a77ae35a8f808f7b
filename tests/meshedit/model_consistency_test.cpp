/*
 * Checks that CorrectTriangles repairs broken indices and coordinates in a mesh, and that
 * TestPointsMeshEqu reports where a mesh and its markers differ. The correction tests start from
 * the small mesh of FivePoints, break it, run the correction in place and compare the result, the
 * returned repair count or the number of beeps. The table cases each plant a small fault in one
 * mesh; two larger tests spread faults at a fixed stride and add one at the very end.
 */
#include "meshedit/model_consistency.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "../model/mesh_fixtures.h"

namespace {

// Layer 0 gets three texture points and layer 1 stays empty, which the cases on the second layer
// rely on. With five points the last valid corner is 4, the value an index that is too large is
// expected to become.
TMeshA FivePoints() {
  TMeshA m;
  m.Name = "m";
  for (int i = 0; i < 5; ++i) m.Points.push_back(fixtures::Point(static_cast<float>(i), 0, 0));
  m.Textr1[0] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 1, 2)}));
  return m;
}

// Repairs is the expected return value, not the number of changed fields: an index reset because
// its layer is empty, a triangle dropped for lack of points and a cleared coordinate are changes
// that count as 0.
struct CorrectCase {
  const char* Name;
  void (*Break)(TMeshA&);
  void (*Expect)(const TMeshA&);
  int32_t Repairs;
};

const CorrectCase kCases[] = {
    {"corner past the points", [](TMeshA& m) { m.FaceG[0].FgTrig[0].P1 = 7; },
     [](const TMeshA& m) { EXPECT_EQ(int32_t{m.FaceG[0].FgTrig[0].P1}, 4); }, 1},
    {"negative corner", [](TMeshA& m) { m.FaceG[0].FgTrig[0].P2 = -3; },
     [](const TMeshA& m) { EXPECT_EQ(int32_t{m.FaceG[0].FgTrig[0].P2}, 0); }, 1},
    {"no points", [](TMeshA& m) { m.Points.clear(); },
     [](const TMeshA& m) {
       ASSERT_EQ(m.FaceG.size(), 1u);
       EXPECT_TRUE(m.FaceG[0].FgTrig.empty());
     },
     0},
    {"no texture points",
     [](TMeshA& m) {
       m.Textr1[0].clear();
       m.FaceG[0].FgTrig[0].TexInd[0][2] = 5;
     },
     [](const TMeshA& m) {
       // One zero texture point is put into the empty layer, so index 5 can become 0 and be valid;
       // with both faults present the expected count is 2.
       ASSERT_EQ(m.Textr1[0].size(), 1u);
       EXPECT_EQ(float{m.Textr1[0][0].U}, 0.f);
       for (int c = 0; c < 3; ++c) EXPECT_EQ(int32_t{m.FaceG[0].FgTrig[0].TexInd[0][c]}, 0);
     },
     2},
    {"empty second layer", [](TMeshA& m) { m.FaceG[0].FgTrig[0].TexInd[1][1] = 9; },
     [](const TMeshA& m) { EXPECT_EQ(int32_t{m.FaceG[0].FgTrig[0].TexInd[1][1]}, 0); }, 0},
    {"second layer past its end",
     [](TMeshA& m) {
       // Two points make 1 the last valid index, so 6 becomes 1 and counts, unlike 9 in the empty
       // layer of the case before.
       m.Textr1[1] = {{0, 0, 0}, {1, 1, 0}};
       m.FaceG[0].FgTrig[0].TexInd[1][0] = 6;
     },
     [](const TMeshA& m) { EXPECT_EQ(int32_t{m.FaceG[0].FgTrig[0].TexInd[1][0]}, 1); }, 1},
    {"not a number",
     [](TMeshA& m) {
       m.Points[1].X = std::numeric_limits<float>::quiet_NaN();
       m.Textr1[0][2].V = std::numeric_limits<float>::quiet_NaN();
     },
     [](const TMeshA& m) {
       EXPECT_EQ(float{m.Points[1].X}, 0.f);
       EXPECT_EQ(float{m.Textr1[0][2].V}, 0.f);
     },
     0},
};

TEST(CorrectTrianglesTest, RepairsEachFault) {
  for (const CorrectCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    fixtures::BeepCounter Beeps;
    TMeshAs Meshes = {FivePoints()};
    c.Break(Meshes[0]);
    EXPECT_EQ(CorrectTriangles(Meshes, true), c.Repairs);
    c.Expect(Meshes[0]);
    EXPECT_EQ(Beeps.Count, c.Repairs > 0 ? 1 : 0);
  }
}

TEST(CorrectTrianglesTest, SilentWithoutReport) {
  fixtures::BeepCounter Beeps;
  TMeshAs Meshes = {FivePoints(), FivePoints()};
  Meshes[1].FaceG[0].FgTrig[0].P0 = 40;
  EXPECT_EQ(CorrectTriangles(Meshes, false), 1);
  EXPECT_EQ(Beeps.Count, 0);
}

// A big face group is checked in ranges on several threads: the faults of every range are
// repaired and counted, the sound triangles stay as they were, and the report beeps once.
TEST(CorrectTrianglesTest, BigGroupRepairsEveryRange) {
  fixtures::BeepCounter Beeps;
  TMeshAs Meshes = {FivePoints()};
  std::vector<TTrigA>& trigs = Meshes[0].FaceG[0].FgTrig;
  trigs.assign(400000, fixtures::Trig(0, 1, 2));
  int32_t broken = 0;
  for (size_t i = 0; i < trigs.size(); i += 997, ++broken) trigs[i].P2 = 9;
  // The last index, 399999, is no multiple of 997, so this triangle has just this one fault and
  // adds exactly 1 to the count.
  trigs.back().TexInd[0][1] = -1;
  EXPECT_EQ(CorrectTriangles(Meshes, true), broken + 1);
  EXPECT_EQ(Beeps.Count, 1);
  int32_t wrong = 0;
  for (size_t i = 0; i < trigs.size(); ++i) {
    const TTrigA& t = trigs[i];
    const int32_t p2 = i % 997 == 0 ? 4 : 2;
    if (t.P0 != 0 || t.P1 != 1 || t.P2 != p2 || t.TexInd[0][1] != 0) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

// A big mesh's points and texture points are checked in ranges on several threads too: every
// number that is not one becomes 0 wherever it lies, and the others stay.
TEST(CorrectTrianglesTest, BigMeshClearsNotANumberInEveryRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TMeshAs Meshes = {FivePoints()};
  TMeshA& m = Meshes[0];
  m.Points.assign(300001, fixtures::Point(1, 2, 3));
  m.Textr1[0].assign(300001, TTexturPoint{0.5f, 0.25f, 0});
  for (size_t i = 0; i < m.Points.size(); i += 991) {
    m.Points[i].Y = nan;
    m.Textr1[0][i].U = nan;
  }
  // Index 300000 is no multiple of 991, so the last elements test Z and V alone, at the very end
  // of both arrays.
  m.Points.back().Z = nan;
  m.Textr1[0].back().V = nan;
  EXPECT_EQ(CorrectTriangles(Meshes, false), 0);
  int32_t wrong = 0;
  for (size_t i = 0; i < m.Points.size(); ++i) {
    const bool hit = i % 991 == 0;
    const bool last = i + 1 == m.Points.size();
    const TPointA& p = m.Points[i];
    const TTexturPoint& t = m.Textr1[0][i];
    if (p.X != 1 || p.Y != (hit ? 0 : 2) || p.Z != (last ? 0 : 3) || t.U != (hit ? 0 : 0.5f) ||
        t.V != (last ? 0 : 0.25f))
      ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(TestPointsMeshEquTest, ReportsCountAndPositionMismatches) {
  fixtures::BeepCounter Beeps;
  const TMeshA m = FivePoints();
  TAffineVectorList Positions;
  TVectorList Colors;
  // Markers holds pointers, so the positions added and changed below are seen without building it
  // again.
  const TPointMarkers Markers{&Positions, &Colors};
  EXPECT_EQ(TestPointsMeshEqu(m, Markers),
            "Length(MeshA1[MeshCur].Points) <> GLPoints01.Positions.Count");
  for (const TPointA& p : m.Points) Positions.Add(p.Position());
  EXPECT_EQ(TestPointsMeshEqu(m, Markers), "");
  Positions[3] = {3, 0.01f, 0};
  EXPECT_EQ(TestPointsMeshEqu(m, Markers), "Errors: 1");
  // Two mismatches in three calls; the matching call in between is silent.
  EXPECT_EQ(Beeps.Count, 2);
}

}  // namespace
