#include "model/mesh_merging.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "grid_meshes.h"
#include "mesh_fixtures.h"
#include "mesh_invariants.h"

namespace {

TMeshA Named(const std::string& Name) {
  TMeshA m;
  m.Name = Name;
  return m;
}

TEST(MeshNames, LookupIgnoresCaseAndNewNamesTakeTheFirstFreeNumber) {
  TMeshAs Meshes = {Named("Body"), Named("Mesh1"), Named("BODY"), Named("mesh3")};
  EXPECT_EQ(FindMeshByName(Meshes, "body"), 0);  // the first of two equal names
  EXPECT_EQ(FindMeshByName(Meshes, "Bod"), -1);
  std::string Name;
  MakeUniqueMeshName(Meshes, "Mesh", Name);
  EXPECT_EQ(Name, "Mesh2");
  MakeUniqueMeshName(Meshes, "Free", Name);
  EXPECT_EQ(Name, "Free1");  // the base itself is never given
  // The name may be written straight into a mesh whose name is among those searched.
  MakeUniqueMeshName(Meshes, "Mesh", Meshes[1].Name);
  EXPECT_EQ(Meshes[1].Name, "Mesh2");
  TMeshA Groups;
  Groups.FaceG = {fixtures::Face({}), fixtures::Face({})};
  Groups.FaceG[0].Name = "Group1";
  MakeUniqueFaceGroupName(Groups, "Group", Groups.FaceG[1].Name);
  EXPECT_EQ(Groups.FaceG[1].Name, "Group2");

  std::string Text = "old";
  JoinMeshNames(Meshes, "\r\n", Text);
  EXPECT_EQ(Text, "Body\r\nMesh2\r\nBODY\r\nmesh3\r\n");
  JoinMeshNames(TMeshAs{}, ";", Text);
  EXPECT_EQ(Text, "");
}

// ---- Bone-weight lists ----

TMeshA WithLists(int Points, const std::vector<int>& ListLengths) {
  TMeshA m;
  for (int i = 0; i < Points; ++i) m.Points.push_back(fixtures::Point(0, 0, 0, int16_t(i + 5)));
  for (int n : ListLengths) m.BoneWeights.emplace_back(size_t(n), TVertexBoneWeightA{7, 0.5f});
  return m;
}

TEST(BoneWeightLists, FitCutsAndLengthensEvenOnProxyMeshes) {
  TMeshAs Meshes = {WithLists(3, {1, 5, 3})};
  Meshes[0].MeshType = mtProxy;
  FitBoneWeightListsToPoints(Meshes, 0);
  FitBoneWeightListsToPoints(Meshes, 4);  // no such mesh
  const auto& w = Meshes[0].BoneWeights;
  ASSERT_EQ(w.size(), 3u);
  for (const auto& l : w) EXPECT_EQ(l.size(), 3u);
  EXPECT_EQ(w[0][2].BoneID, 0);
  EXPECT_EQ(w[0][2].Weight, 1.f);
  EXPECT_EQ(w[0][0].BoneID, 7);
  EXPECT_EQ(w[1][2].BoneID, 7);  // the longer list was cut
  // A mesh without lists gets none.
  Meshes.push_back(WithLists(2, {}));
  FitBoneWeightListsToPoints(Meshes, 1);
  EXPECT_TRUE(Meshes[1].BoneWeights.empty());
}

TEST(BoneWeightLists, MatchAddsListsAndBindsAListlessTargetToItsBones) {
  struct Case {
    std::vector<int> Source, Target;
    std::vector<size_t> Lengths;  // of the target's lists after the match
    bool FirstFromBones;
  };
  const std::vector<Case> Cases = {
      {{4, 4}, {}, {3, 3}, true},          // none: the first list from the points' bones
      {{4, 4, 4}, {2}, {2, 2, 2}, false},  // added lists as long as the one before
      {{4}, {3, 3}, {3, 3}, false},        // the target has enough already
      {{}, {}, {}, false},
  };
  for (const Case& c : Cases) {
    TMeshAs Meshes = {WithLists(4, c.Source), WithLists(3, c.Target)};
    MatchBoneWeightLists(Meshes, 0, 1);
    const auto& w = Meshes[1].BoneWeights;
    ASSERT_EQ(w.size(), c.Lengths.size());
    for (size_t k = 0; k < w.size(); ++k) EXPECT_EQ(w[k].size(), c.Lengths[k]) << k;
    if (c.FirstFromBones) {
      EXPECT_EQ(w[0][2].BoneID, 7);
      EXPECT_EQ(w[0][2].Weight, 1.f);
      EXPECT_EQ(w[1][2].Weight, 0.f);
    } else if (w.size() > c.Target.size()) {
      EXPECT_EQ(w.back()[0].BoneID, 0);
      EXPECT_EQ(w.back()[0].Weight, 0.f);
      EXPECT_EQ(w[0][0].BoneID, 7);  // the lists it had stay
    }
  }
}

// ---- Appending ----

TMeshA CubeMesh() {
  return fixtures::Cube([](int s) { return 1u << s; });
}

struct AppendCase {
  const char* Name;
  std::function<TMeshA()> Source, Target;
  uint8_t Mirror;
};

void PrintTo(const AppendCase& c, std::ostream* os) {
  *os << c.Name;
}

class AppendMeshTable : public ::testing::TestWithParam<AppendCase> {};

// Every appended triangle is its source triangle with its indices moved by the target's former
// counts (lightmap -1 kept), in reversed corner order when mirrored, in the face group of its
// materials; the target's own triangles and points stay.
TEST_P(AppendMeshTable, AppendedTrianglesNameTheAppendedPointsAndCoordinates) {
  const AppendCase& c = GetParam();
  TMeshAs Meshes = {c.Target(), c.Source()};
  const TMeshA Before = Meshes[0], S = Meshes[1];
  ASSERT_TRUE(AppendMeshToMesh(1, 0, Meshes, true, c.Mirror));
  const TMeshA& m = Meshes[0];
  const size_t nT = Before.Points.size();
  ASSERT_EQ(m.Points.size(), nT + S.Points.size());
  for (size_t l = 0; l < 2; ++l)
    EXPECT_EQ(m.Textr1[l].size(), Before.Textr1[l].size() + S.Textr1[l].size());
  const int Axis = c.Mirror == 0 ? -1 : c.Mirror == 1 ? 0 : c.Mirror == 2 ? 1 : 2;
  for (size_t i = 0; i < S.Points.size(); ++i) {
    TAffineVector p = S.Points[i].Position();
    if (Axis >= 0) p[size_t(Axis)] = -p[size_t(Axis)];
    EXPECT_EQ(m.Points[nT + i].Position(), p);
    EXPECT_EQ(+m.Points[nT + i].Bone, +S.Points[i].Bone);
  }
  for (size_t i = 0; i < nT; ++i) EXPECT_EQ(m.Points[i].Position(), Before.Points[i].Position());
  for (const TFaceA& sf : S.FaceG) {
    // The group that took it: the first with its materials and visibility.
    size_t g = 0;
    while (g < m.FaceG.size() &&
           !(m.FaceG[g].Material == sf.Material && m.FaceG[g].Material2 == sf.Material2 &&
             m.FaceG[g].Visible == sf.Visible))
      ++g;
    ASSERT_LT(g, m.FaceG.size()) << sf.Name;
    const size_t Had = g < Before.FaceG.size() ? Before.FaceG[g].FgTrig.size() : 0;
    // Earlier source groups of the same materials came first.
    size_t Offset = Had;
    for (const TFaceA& e : S.FaceG) {
      if (&e == &sf) break;
      if (e.Material == sf.Material && e.Material2 == sf.Material2 && e.Visible == sf.Visible)
        Offset += e.FgTrig.size();
    }
    for (size_t t = 0; t < sf.FgTrig.size(); ++t) {
      const TTrigA& a = m.FaceG[g].FgTrig[Offset + t];
      const TTrigA& s = sf.FgTrig[t];
      for (int k = 0; k < 3; ++k) {
        const int From = c.Mirror ? 2 - k : k;
        EXPECT_EQ(a.Corner(k), s.Corner(From) + int32_t(nT));
        EXPECT_EQ(int32_t{a.TexInd[0][k]}, s.TexInd[0][From] + int32_t(Before.Textr1[0].size()));
        const int32_t L = s.TexInd[1][From];
        EXPECT_EQ(int32_t{a.TexInd[1][k]}, L == -1 ? -1 : L + int32_t(Before.Textr1[1].size()));
      }
      EXPECT_EQ(a.Selected, s.Selected);
      EXPECT_EQ(uint32_t{a.SmoothGroups}, uint32_t{s.SmoothGroups});
    }
  }
  fixtures::ExpectConsistent(m);
  // Weights: the target's points keep theirs, the appended ones carry the source's.
  for (size_t k = 0; k < m.BoneWeights.size(); ++k)
    for (size_t i = 0; i < S.Points.size(); ++i) {
      const TVertexBoneWeightA w = m.BoneWeights[k][nT + i];
      if (k < S.BoneWeights.size()) {
        EXPECT_EQ(w.BoneID, S.BoneWeights[k][i].BoneID);
        EXPECT_EQ(w.Weight, S.BoneWeights[k][i].Weight);
      } else {
        EXPECT_EQ(w.BoneID, k == 0 ? S.Points[i].Bone : 0);
        EXPECT_EQ(w.Weight, k == 0 ? 1.f : 0.f);
      }
    }
  // The source is untouched.
  EXPECT_EQ(Meshes[1].Points.size(), S.Points.size());
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, AppendMeshTable,
    ::testing::Values(
        AppendCase{"QuadToCube", fixtures::QuadMesh, CubeMesh, 0},
        AppendCase{"CubeToQuadMirroredX", CubeMesh, fixtures::QuadMesh, 1},
        AppendCase{"GridToGridMirroredY", fixtures::LightmappedGrid, fixtures::LightmappedGrid, 2},
        AppendCase{"GridToQuadMirroredZ", fixtures::LightmappedGrid, fixtures::QuadMesh, 3},
        AppendCase{"SkinnedToPlain", fixtures::SkinnedGrid, CubeMesh, 0},
        AppendCase{"PlainToSkinned", CubeMesh, fixtures::SkinnedGrid, 0},
        AppendCase{"SkinnedToAnimated", fixtures::SkinnedGrid, [] { return fixtures::Strip(5); },
                   0},
        AppendCase{"AnimatedToEmpty", [] { return fixtures::Strip(4); }, [] { return TMeshA{}; },
                   1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(AppendMeshToMesh, LightmapIndexZeroMovesWithTheOthers) {
  TMeshAs Meshes = {fixtures::QuadMesh(), fixtures::QuadMesh()};
  Meshes[0].Textr1[1].resize(5);
  TTrigA& s = Meshes[1].FaceG[0].FgTrig[0];
  s.TexInd[1][0] = 0;
  s.TexInd[1][1] = 2;
  s.TexInd[1][2] = -1;
  ASSERT_TRUE(AppendMeshToMesh(1, 0, Meshes, true));
  const TTrigA& a = Meshes[0].FaceG[0].FgTrig[2];
  // The appended triangle points at its own first lightmap coordinate, not the target's.
  EXPECT_EQ(+a.TexInd[1][0], 5);
  EXPECT_EQ(+a.TexInd[1][1], 7);
  EXPECT_EQ(+a.TexInd[1][2], -1);
}

TEST(AppendMeshToMesh, FaceGroupsMergeByMaterialOrGetAFreeName) {
  TMeshA Target = fixtures::Cube([](int) { return 0u; });
  Target.FaceG[0].Name = "Legs";
  Target.FaceG[0].Material = "Skin";
  TMeshA Source = Target;
  Source.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 1, 2)}, "Cloth"));
  Source.FaceG.back().Name = "Legs";  // taken
  Source.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 2, 3)}, "SKIN"));
  Source.FaceG.back().Visible = false;  // other visibility: a group of its own
  Source.FaceG.back().Name = "";
  TMeshAs Meshes = {Target, Source};
  ASSERT_TRUE(AppendMeshToMesh(1, 0, Meshes, false));
  const TMeshA& m = Meshes[0];
  ASSERT_EQ(m.FaceG.size(), 3u);
  EXPECT_EQ(m.FaceG[0].FgTrig.size(), 24u);  // same materials: merged
  EXPECT_EQ(m.FaceG[1].Name, "Legs1");
  EXPECT_EQ(m.FaceG[1].Material, "Cloth");
  EXPECT_EQ(m.FaceG[2].Name, "Group1");
  EXPECT_FALSE(m.FaceG[2].Visible);
}

TEST(AppendMeshToMesh, AListlessTargetTakesTheSourcesLists) {
  TMeshAs Meshes = {fixtures::Cube([](int) { return 0u; }), fixtures::Strip(3)};
  for (size_t i = 0; i < 8; ++i) Meshes[0].Points[i].Bone = int16_t(i % 3);
  ASSERT_TRUE(AppendMeshToMesh(1, 0, Meshes, true));
  const auto& w = Meshes[0].BoneWeights;
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0][5].BoneID, 2);  // former point 5: its own bone at full weight
  EXPECT_EQ(w[0][5].Weight, 1.f);
  EXPECT_EQ(w[1][5].Weight, 0.f);
  EXPECT_EQ(w[0][10].BoneID, 2);  // appended point 2 carries the source's entry
  fixtures::ExpectConsistent(Meshes[0]);
}

TEST(AppendMeshToMesh, RefusalsChangeNothing) {
  TMeshAs Meshes = {fixtures::QuadMesh(), fixtures::QuadMesh(), TMeshA{}};
  Meshes[1].MeshType = mtProxy;
  const size_t n = Meshes[0].Points.size();
  EXPECT_FALSE(AppendMeshToMesh(1, 0, Meshes, true));  // proxy refused when asked
  EXPECT_FALSE(AppendMeshToMesh(0, 1, Meshes, true));
  EXPECT_FALSE(AppendMeshToMesh(0, 0, Meshes, false));  // onto itself
  EXPECT_FALSE(AppendMeshToMesh(0, 3, Meshes, false));
  EXPECT_FALSE(AppendMeshToMesh(-1, 0, Meshes, false));
  EXPECT_EQ(Meshes[0].Points.size(), n);
  EXPECT_FALSE(AppendMeshToMesh(2, 0, Meshes, false));  // nothing to append: false
  EXPECT_TRUE(AppendMeshToMesh(1, 0, Meshes, false));   // a proxy mesh when allowed
  EXPECT_EQ(Meshes[0].Points.size(), 2 * n);
}

TEST(MeshGrowthRefusal, IndicesBeyond32BitsOrMemoryAreRefused) {
  constexpr int64_t Max = std::numeric_limits<int32_t>::max();
  constexpr int64_t Plenty = std::numeric_limits<int64_t>::max();
  struct Case {
    TMeshGrowth Size;
    int64_t Available;
    const char* Refused;  // a word of the message; nullptr: allowed
  };
  const std::vector<Case> Cases = {
      {{Max, {Max, Max}, Max, 2, 3}, Plenty, nullptr},
      {{Max + 1, {0, 0}, 0, 0, 0}, Plenty, "2147483648 points"},
      {{0, {0, 0}, Max + 1, 0, 0}, Plenty, "2147483648 triangles"},
      {{0, {0, Max + 1}, 0, 0, 0}, Plenty, "2147483648 texture points"},
      // 1 MiB of points without lists or frames fits 1 MiB, not a byte less.
      {{(1 << 20) / int64_t(sizeof(TPointA)), {0, 0}, 0, 0, 0}, 1 << 20, nullptr},
      {{1 << 16, {0, 0}, 0, 0, 0}, 1 << 16, "MB of memory"},
      // Each weight list and frame costs per point.
      {{1000, {0, 0}, 0, 100, 0}, 800'000, "MB of memory"},
      {{1000, {0, 0}, 0, 0, 100}, 1'200'000, "MB of memory"},
  };
  for (size_t i = 0; i < Cases.size(); ++i) {
    const std::string Text = MeshGrowthRefusal(Cases[i].Size, Cases[i].Available);
    if (Cases[i].Refused)
      EXPECT_NE(Text.find(Cases[i].Refused), std::string::npos) << i << ": " << Text;
    else
      EXPECT_EQ(Text, "") << i;
  }
  EXPECT_GT(AvailableMemoryBytes(), 0);
}

TEST(MeshGrowth, CountsWhatAnAppendAdds) {
  TMeshAs Meshes = {fixtures::Strip(4), fixtures::LightmappedGrid()};
  TMeshGrowth Size = MeshSizeOf(Meshes[0]);
  EXPECT_EQ(Size.Frames, 2);
  AddAppendedSize(Size, Meshes[1], 3);
  ASSERT_TRUE(AppendMeshToMesh(1, 0, Meshes, true));
  const TMeshGrowth After = MeshSizeOf(Meshes[0]);
  EXPECT_EQ(Size.Points, After.Points + 2 * 12);  // points and triangles counted three times
  EXPECT_EQ(Size.Triangles, After.Triangles + 2 * 12);
  EXPECT_EQ(Size.TexturePoints[1], After.TexturePoints[1]);  // coordinates once
  EXPECT_EQ(Size.WeightLists, After.WeightLists);
}

}  // namespace
