/*
 * Checks the editing helpers that add, remove and look up points, triangles and texture
 * coordinates of a mesh. Most tests start from a strip of triangles in which triangle i uses
 * points i, i + 1 and i + 2, so the expected renumbering can be read off directly. After an edit
 * ExpectConsistent is run on the mesh where points, animation frames and bone weights have to stay
 * in step. Further tests cover indices out of range, the refusal of proxy meshes and the exchange
 * of positions with point markers.
 */
#include "model/mesh_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include "mesh_fixtures.h"
#include "mesh_invariants.h"

namespace {

using fixtures::ExpectConsistent;
using fixtures::Strip;

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// Compares the whole record, so a change to a field that no expectation names still shows.
bool SameBytes(const TTrigA& a, const TTrigA& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(MeshHelpersTest, DuplicatePointCopiesFramesAndWeightsWhateverTheirLength) {
  TMeshA m = Strip(4);
  m.MAnims[0][0].resize(2);  // frames of wrong lengths are fitted
  m.MAnims[0][1].resize(9);
  // A weight unlike its neighbours', so that the copy at index 4 can be traced back to point 0.
  m.BoneWeights[1][0] = {5, 0.25f};
  ASSERT_EQ(DuplicateMeshPoint(m, 0), 4);
  ExpectConsistent(m);
  EXPECT_EQ(int32_t{m.Points[4].Bone}, 0);
  EXPECT_EQ(m.BoneWeights[1][4].BoneID, 5);
  EXPECT_EQ(m.BoneWeights[1][4].Weight, 0.25f);
  EXPECT_EQ(m.MAnims[0][1][4], m.MAnims[0][1][0]);
  // The mesh has five points by now, so 5 is the first index past the end.
  EXPECT_EQ(DuplicateMeshPoint(m, 5), -1);
  EXPECT_EQ(DuplicateMeshPoint(m, -1), -1);
}

TEST(MeshHelpersTest, DeletePointWithTrianglesRemovesItsTrianglesInEveryGroup) {
  TMeshA m = Strip(6);
  m.FaceG.push_back(m.FaceG[0]);
  // Triangles (0, 1, 2), (1, 2, 3) and (2, 3, 4) go. Old point 3 moves down to index 2 and must
  // bring its frame position and bone along, hence the 3s expected below.
  DeleteMeshPoint(m, 2, true);
  ExpectConsistent(m);
  ASSERT_EQ(m.Points.size(), 5u);
  EXPECT_EQ(float{m.Points[2].X}, 3.f);
  EXPECT_EQ(m.MAnims[0][0][2][0], 3.f);
  EXPECT_EQ(m.BoneWeights[0][2].BoneID, 3);
  for (const TFaceA& g : m.FaceG) {
    // Only the triangle (3, 4, 5) did not use point 2; it is now (2, 3, 4).
    ASSERT_EQ(g.FgTrig.size(), 1u);
    // The braces copy the field into a temporary, because EXPECT_EQ takes its arguments by
    // reference and the fields of this record are packed.
    EXPECT_EQ(int32_t{g.FgTrig[0].P0}, 2);
    EXPECT_EQ(int32_t{g.FgTrig[0].P2}, 4);
  }
}

TEST(MeshHelpersTest, DeletingTheLastPointWithoutTrianglesLeavesThemAlone) {
  TMeshA m = Strip(5);
  // Makes the first triangle use the point about to go. Without the triangle flag it must keep
  // naming index 4, and since no corner lies above 4, no index has to shift either.
  m.FaceG[0].FgTrig[0].P0 = 4;
  const auto before = m.FaceG[0].FgTrig;
  DeleteMeshPoint(m, 4, false);
  EXPECT_EQ(m.Points.size(), 4u);
  ExpectConsistent(m, false);
  for (size_t t = 0; t < before.size(); ++t)
    EXPECT_TRUE(SameBytes(m.FaceG[0].FgTrig[t], before[t]));
}

// The one-pass deletion gives exactly what deleting the points one by one from the highest
// gives, corners out of range included.
TEST(MeshHelpersTest, BatchDeletionEqualsOneByOne) {
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + static_cast<int>(rng() % 12);
    TMeshA m = Strip(n);
    m.FaceG.resize(2);
    for (TFaceA& g : m.FaceG) {
      g.FgTrig.clear();
      // Corners run from -1 to n + 1, so some lie on either side of the valid range 0 to n - 1.
      for (int t = static_cast<int>(rng() % 8); t > 0; --t)
        g.FgTrig.push_back(fixtures::Trig(static_cast<int32_t>(rng() % (n + 3)) - 1,
                                          static_cast<int32_t>(rng() % (n + 3)) - 1,
                                          static_cast<int32_t>(rng() % (n + 3)) - 1));
    }
    // Leaves the first frame anywhere from empty to two entries too long, so both ways of deleting
    // must also agree on fitting it.
    m.MAnims[0][0].resize(rng() % (n + 3));
    std::vector<bool> remove(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) remove[i] = rng() % 3 == 0;
    for (bool withTriangles : {false, true}) {
      TMeshA a = m, b = m;
      const int32_t count = DeleteMeshPoints(a, remove, withTriangles);
      int32_t expected = 0;
      // Going down keeps the remaining indices valid. With 1 and 3 marked, deleting 1 first would
      // turn old point 3 into point 2, and the next call would hit the wrong one.
      for (int i = n - 1; i >= 0; --i)
        if (remove[i]) {
          DeleteMeshPoint(b, i, withTriangles);
          ++expected;
        }
      SCOPED_TRACE("round " + std::to_string(round) + (withTriangles ? " with" : " without"));
      EXPECT_EQ(count, expected);
      ASSERT_EQ(a.Points.size(), b.Points.size());
      for (size_t i = 0; i < a.Points.size(); ++i)
        EXPECT_EQ(float{a.Points[i].X}, float{b.Points[i].X});
      EXPECT_EQ(a.MAnims, b.MAnims);
      EXPECT_EQ(a.BoneWeights[0].size(), b.BoneWeights[0].size());
      for (size_t g = 0; g < 2; ++g) {
        ASSERT_EQ(a.FaceG[g].FgTrig.size(), b.FaceG[g].FgTrig.size());
        for (size_t t = 0; t < a.FaceG[g].FgTrig.size(); ++t)
          EXPECT_TRUE(SameBytes(a.FaceG[g].FgTrig[t], b.FaceG[g].FgTrig[t])) << g << " " << t;
      }
    }
  }
}

TEST(MeshHelpersTest, InsertTriangleClampsAndGivesAFreshTriangle) {
  TMeshA m = Strip(5);
  // Marks the triangle that sits where the new one goes, to show that the new one does not inherit
  // the selection or smoothing of its neighbour.
  m.FaceG[0].FgTrig[0].Selected = 1;
  m.FaceG[0].FgTrig[0].SmoothGroups = 3;
  EXPECT_EQ(FaceGroupInsertTriangle(m, 0, -5, 4, 3, 2), 0);
  const TTrigA first = m.FaceG[0].FgTrig[0];
  EXPECT_EQ(int32_t{first.P0}, 4);
  EXPECT_EQ(int32_t{first.TexInd[0][1]}, 0);
  EXPECT_EQ(first.Selected, 0);
  EXPECT_EQ(uint32_t{first.SmoothGroups}, 0u);
  // The group has four triangles after the first insertion, so an index far past the end is
  // clamped to 4 and the triangle is appended.
  EXPECT_EQ(FaceGroupInsertTriangle(m, 0, kMaxInt, 0, 1, 2), 4);
  const TTrigA last = m.FaceG[0].FgTrig[4];
  EXPECT_EQ(int32_t{last.TexInd[1][2]}, 0);
  EXPECT_EQ(uint32_t{last.SmoothGroups}, 0u);
  EXPECT_EQ(FaceGroupInsertTriangle(m, 1, 0, 0, 1, 2), -1);
}

TEST(MeshHelpersTest, FitBoneWeightsGivesNewEntriesTheFullFirstBone) {
  TMeshA m = Strip(3);
  m.BoneWeights.resize(3, TVertexBoneWeightAs(1, {9, 0.5f}));
  // Cutting the lists to one entry makes entries 1 and 2 new ones. They get weight 1 on bone 0 in
  // the first list and 0 in the others, so the weights of a new point add up to 1.
  m.BoneWeights[0].resize(1);
  m.BoneWeights[1].resize(1);
  m.Points.resize(3);
  m.BoneWeights[2].resize(7);  // a longer list is cut
  ASSERT_TRUE(FitBoneWeightsToMeshPoints(m));
  ExpectConsistent(m);
  EXPECT_EQ(m.BoneWeights[0][2].BoneID, 0);
  EXPECT_EQ(m.BoneWeights[0][2].Weight, 1.f);
  EXPECT_EQ(m.BoneWeights[1][1].Weight, 0.f);
  EXPECT_EQ(m.BoneWeights[2][2].Weight, 0.f);
}

TEST(MeshHelpersTest, FlipTriangleReversesCornersAndTextureIndices) {
  TMeshA m = Strip(3);
  const TTrigA before = m.FaceG[0].FgTrig[0];
  FlipTriangle(m, 0, 0);
  const TTrigA flipped = m.FaceG[0].FgTrig[0];
  EXPECT_EQ(int32_t{flipped.P0}, 2);
  EXPECT_EQ(int32_t{flipped.P2}, 0);
  EXPECT_EQ(int32_t{flipped.TexInd[1][0]}, 2);
  // Reversing twice must restore the triangle byte for byte, which also shows that the flip leaves
  // the other fields alone.
  FlipTriangle(m, 0, 0);
  EXPECT_TRUE(SameBytes(m.FaceG[0].FgTrig[0], before));
}

TEST(MeshHelpersTest, FindTxCoordMatchesStrictlyWithinTheTolerance) {
  TMeshA m;
  m.Textr1[0] = {{0.5003f, 0.5f, 0}, {0.50005f, 0.49995f, 0}, {0.5f, 0.5f, 0}};
  // Point 0 is off by 0.0003 and fails. Point 1 is off by 0.00005 and wins over the exact point 2
  // because it comes first.
  EXPECT_EQ(FindTxCoord(m, 0, 0.5f, 0.5f, 0.0001f), 1);
  // Tolerance 0 still finds an exact match, while a negative tolerance finds nothing.
  EXPECT_EQ(FindTxCoord(m, 0, 0.5f, 0.5f, 0), 2);
  EXPECT_EQ(FindTxCoord(m, 0, 0.5f, 0.5f, -1), -1);
  EXPECT_EQ(FindTxCoord(m, 1, 0.5f, 0.5f, 1), -1);
  EXPECT_EQ(FindTxCoord(m, 2, 0.5f, 0.5f, 1), -1);
  EXPECT_EQ(FindOrAddTxCoord(m, 1, 0.25f, 0.75f, 0.0001f), 0);
  // The first call added the point to the empty layer; the second finds it and returns the same
  // index.
  EXPECT_EQ(FindOrAddTxCoord(m, 1, 0.25f, 0.75f, 0.0001f), 0);
  EXPECT_EQ(InsertTxCoord(m, 0, -3, 1, 1), 0);
  EXPECT_EQ(m.Textr1[0].size(), 4u);
  // Inserting into a layer that does not exist throws, whereas searching one only returns -1.
  EXPECT_THROW(InsertTxCoord(m, 2, 0, 1, 1), std::out_of_range);
}

TEST(MeshHelpersTest, TriangleEdgeIndexEitherDirection) {
  struct Case {
    int32_t a, b, expected;
  };
  // Edge k joins corner k to the next one round: 3-7 is 0, 7-5 is 1 and 5-3 is 2. A pair naming
  // one corner twice is no edge.
  for (const Case& c : {Case{3, 7, 0}, Case{7, 3, 0}, Case{7, 5, 1}, Case{5, 3, 2}, Case{3, 5, 2},
                        Case{3, 9, -1}, Case{3, 3, -1}})
    EXPECT_EQ(TriangleEdgeIndex(c.a, c.b, 3, 7, 5), c.expected) << c.a << "-" << c.b;
}

TEST(MeshHelpersTest, CornerAndTextureLookups) {
  TMeshA m = Strip(4);  // bones 0, 1, 2, 3: all differ
  EXPECT_EQ(CornerForNewPoint(m, 0, 0), 0);
  // Corners 1 and 2 now share bone 1, and the first of the two is chosen in place of the fallback,
  // corner 0.
  m.Points[2].Bone = 1;
  EXPECT_EQ(CornerForNewPoint(m, 0, 0), 1);
  // Triangle i is (i, i + 1, i + 2) with texture indices i + corner.
  EXPECT_EQ(TexIndexOfPointInTriangle(m, 0, 1, 0, 2), 2);
  EXPECT_EQ(TexIndexOfPointInTriangle(m, 0, 0, 0, 3), -1);
  EXPECT_EQ(TexIndexOfPointInFaceGroup(m, 0, 2, 1), 2);
  EXPECT_EQ(TexIndexOfPointInFaceGroup(m, 0, 3, 0), 3);
  EXPECT_EQ(TexIndexOfPointInFaceGroup(m, 0, 9, 0), -1);
  // The first triangle that uses the point decides; a point no triangle uses gives -1.
  m.FaceG[0].FgTrig[1].TexInd[0][1] = 7;
  // Triangle 0 also uses point 2 and comes first, so the 7 just written to triangle 1 shows only
  // when that triangle is asked directly.
  EXPECT_EQ(TexIndexOfPointInFaceGroup(m, 0, 2, 0), 2);
  EXPECT_EQ(TexIndexOfPointInTriangle(m, 0, 1, 0, 2), 7);
  m.Points.push_back(fixtures::Point(9, 9, 9));
  EXPECT_EQ(TexIndexOfPointInFaceGroup(m, 0, static_cast<int32_t>(m.Points.size()) - 1, 0), -1);
}

TEST(MeshHelpersTest, ProxyMeshIsRefusedEverywhere) {
  TMeshA m = Strip(4);
  m.MeshType = mtProxy;
  const TMeshA before = m;
  fixtures::BeepCounter beeps;
  EXPECT_EQ(DuplicateMeshPoint(m, 0), -1);
  DeleteMeshPoint(m, 0, true);
  EXPECT_EQ(DeleteMeshPoints(m, std::vector<bool>(4, true), true), 0);
  DeleteMeshTriangle(m, 0, 0);
  EXPECT_EQ(DuplicateTriangle(m, 0, 0), -1);
  EXPECT_EQ(FaceGroupInsertTriangle(m, 0, 0, 0, 1, 2), -1);
  FlipTriangle(m, 0, 0);
  // The layer is empty, so on an ordinary mesh this call would add a point; the last check of the
  // test shows that it did not.
  EXPECT_EQ(FindOrAddTxCoord(m, 0, 0, 0, 0), -1);
  EXPECT_EQ(TexIndexOfPointInFaceGroup(m, 0, 0, 0), -1);
  // Read before the bone weight call, the only one here that beeps when it refuses; the others
  // fail silently.
  EXPECT_EQ(beeps.Count, 0);
  EXPECT_FALSE(FitBoneWeightsToMeshPoints(m));
  EXPECT_EQ(beeps.Count, 1);
  EXPECT_EQ(m.Points.size(), before.Points.size());
  EXPECT_EQ(m.FaceG[0].FgTrig.size(), before.FaceG[0].FgTrig.size());
  EXPECT_TRUE(SameBytes(m.FaceG[0].FgTrig[0], before.FaceG[0].FgTrig[0]));
  EXPECT_TRUE(m.Textr1[0].empty());
}

TEST(MeshHelpersTest, MarkersSyncBothWaysAndStaleMarkersAreRefilled) {
  TAffineVectorList positions;
  TVectorList colors;
  // Holds pointers to both lists, so the lists must outlive it, and changes made to them directly
  // are seen by the next sync.
  const TPointMarkers markers{&positions, &colors};
  TMeshA m = Strip(3);
  m.Points[1].Selected = 1;
  SyncMeshPointsWithMarkers(m, markers, true);
  ASSERT_EQ(positions.Count(), 3);
  EXPECT_EQ(colors[1], PointMarkerColors.Selected);
  EXPECT_EQ(colors[0], PointMarkerColors.Plain);
  positions[2] = {7, 8, 9};  // a drag moved the marker
  // With false the positions flow from the markers back to the mesh. The selection belongs to the
  // mesh and survives.
  SyncMeshPointsWithMarkers(m, markers, false);
  EXPECT_EQ(m.Points[2].Position(), (TAffineVector{7, 8, 9}));
  EXPECT_EQ(m.Points[1].Selected, 1);
  // Markers of another count: the mesh keeps its points and the markers follow it.
  positions.SetCount(1);
  // One marker for three points cannot be matched up, so the direction turns round and the markers
  // are refilled. The third one shows (7, 8, 9), the position the mesh took over earlier.
  SyncMeshPointsWithMarkers(m, markers, false);
  EXPECT_EQ(m.Points.size(), 3u);
  EXPECT_EQ(positions.Count(), 3);
  EXPECT_EQ(positions[2], (TAffineVector{7, 8, 9}));
  ExpectConsistent(m);
}

}  // namespace
