/*
 * Tests turning a proxy mesh, a list of placed references to other meshes, into real points and
 * triangles, and the appending of one mesh to another. The fixture holds a one-triangle source at
 * index 0 and the proxy at index 1; a test fills the proxy's item list, bakes, and reads the
 * result from the same mesh, which is changed in place. Expected points follow the item order,
 * three for each copy. The append test works on its own pair of meshes and follows corner and
 * texture indices into the target.
 */
#include "meshedit/proxy_baking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/mesh_fixtures.h"
#include "../model/mesh_invariants.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"

namespace {

// One triangle (0,0,0), (1,0,0), (0,1,0) named Name.
TMeshA Tri(const std::string& Name, const std::string& Material = "Mat") {
  TMeshA m;
  m.Name = Name;
  m.Visible = true;
  m.Points = {fixtures::Point(0, 0, 0), fixtures::Point(1, 0, 0), fixtures::Point(0, 1, 0)};
  m.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 1, 2)}, Material));
  return m;
}

// The item refers to its mesh and its parent by name, so an unknown name is possible and simply
// finds nothing. It starts visible, because a hidden item yields no copy.
TProxyItem Item(const std::string& Name, const std::string& Mesh, const TAffineVector& Move,
                const std::string& Parent = "") {
  TProxyItem i;
  i.Name = Name;
  i.MeshName = Mesh;
  i.ParentName = Parent;
  i.Visible = true;
  i.Matrix = CreateTranslationMatrix(Move);
  return i;
}

class ProxyBakingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Meshes = {Tri("Leaf"), TMeshA{}};
    Proxy().Name = "P";
    Proxy().MeshType = mtProxy;
    Proxy().Visible = true;
  }
  // Looks the proxy up in Meshes on each call, so it stays valid after SetUp assigns the list
  // anew.
  TMeshA& Proxy() { return Meshes[1]; }
  std::vector<TAffineVector> Positions() {
    std::vector<TAffineVector> r;
    for (const TPointA& p : Proxy().Points) r.push_back(p.Position());
    return r;
  }

  TMeshAs Meshes;
  fixtures::BeepCounter Beeps;
};

TEST_F(ProxyBakingTest, CopiesArePlacedAndMergedByMaterial) {
  // The names differ from "Leaf" in case only, and both items still find it.
  Proxy().Proxies.Items = {Item("a", "leaf", {1, 0, 0}), Item("b", "LEAF", {5, 0, 0})};
  ASSERT_TRUE(BakeProxyMesh(Meshes, 1));
  EXPECT_EQ(Proxy().MeshType, mtMesh);
  ASSERT_EQ(Proxy().Points.size(), 6u);
  EXPECT_EQ(Proxy().Points[1].Position(), (TAffineVector{2, 0, 0}));
  // Point 4 is point 1 of the second copy: 1 + 5 = 6 along X.
  EXPECT_EQ(Proxy().Points[4].Position(), (TAffineVector{6, 0, 0}));
  ASSERT_EQ(Proxy().FaceG.size(), 1u);
  EXPECT_EQ(Proxy().FaceG[0].FgTrig.size(), 2u);
  // The second copy's corners are shifted by the three points already there, so its corner 0
  // becomes 3.
  EXPECT_EQ(int32_t{Proxy().FaceG[0].FgTrig[1].P0}, 3);
  EXPECT_EQ(Proxy().Proxies.Items.size(), 2u);  // the list stays
  fixtures::ExpectConsistent(Proxy());
  // The source is untouched.
  EXPECT_EQ(Meshes[0].Points[1].Position(), (TAffineVector{1, 0, 0}));
}

TEST_F(ProxyBakingTest, HiddenOrLaterParentsHideTheirChildren) {
  TProxyItem Hidden = Item("hidden", "Leaf", {1, 0, 0});
  Hidden.Visible = false;
  Proxy().Proxies.Items = {
      Hidden,
      Item("child of hidden", "Leaf", {0, 1, 0}, "HIDDEN"),
      Item("child of later", "Leaf", {0, 2, 0}, "later"),
      Item("later", "Leaf", {0, 3, 0}),
      // No mesh of that name, but still a parent.
      Item("empty", "Nothing", {10, 0, 0}),
      Item("child of empty", "Leaf", {0, 0, 1}, "empty"),
  };
  ASSERT_TRUE(BakeProxyMesh(Meshes, 1));
  // Only two items leave points: "later" itself at (0, 3, 0), and the child of "empty" at (10, 0,
  // 0) + (0, 0, 1) = (10, 0, 1). "child of later" is dropped because its parent comes after it in
  // the list.
  EXPECT_EQ(Positions(), (std::vector<TAffineVector>{
                             {0, 3, 0}, {1, 3, 0}, {0, 4, 0}, {10, 0, 1}, {11, 0, 1}, {10, 1, 1}}));
}

TEST_F(ProxyBakingTest, MirroredCopiesAreFlippedThenMoved) {
  TProxyItem m = Item("m", "Leaf", {0, 0, 2});
  m.Mirror = 2;
  Proxy().Proxies.Items = {m};
  ASSERT_TRUE(BakeProxyMesh(Meshes, 1));
  // Mirror 2 negates Y, so (0, 1, 0) becomes (0, -1, 0) and, moved by 2 along Z, (0, -1, 2).
  EXPECT_EQ(Positions(), (std::vector<TAffineVector>{{0, 0, 2}, {1, 0, 2}, {0, -1, 2}}));
  const TTrigA t = Proxy().FaceG[0].FgTrig[0];
  // Mirroring turns a triangle's winding round; reversing the corners from 0, 1, 2 to 2, 1, 0
  // restores its facing.
  EXPECT_EQ((std::vector<int32_t>{t.P0, +t.P1, t.P2}), (std::vector<int32_t>{2, 1, 0}));
}

TEST_F(ProxyBakingTest, SplineItemsAreRepeatedAndBentWithoutChangingTheSource) {
  TProxyItem s = Item("s", "Leaf", {0, 0, 0});
  s.ProxyType = ptSpline;
  s.Mirror = 1;  // a spline copy is never mirrored
  s.SplineMeshCount = 2;
  s.SplineIndent = {1, 0, 0};
  s.SplineNodes.resize(2);
  for (TProxySplineNode& n : s.SplineNodes) {
    n.Scale1 = n.Scale2 = 1;
    n.Up = 1;
  }
  s.SplineNodes[1].Position = TAffineVector{0, 0, 10};
  Proxy().Proxies.Items = {s};
  // A full copy to compare with, since bending works on vertex positions and must not reach the
  // shared source mesh.
  const TMeshA Source = Meshes[0];
  ASSERT_TRUE(BakeProxyMesh(Meshes, 1, 20));
  ASSERT_EQ(Proxy().Points.size(), 6u);
  // Copy 1 of point 2 (0, 1, 0) lies one extent further: distance 2 along +Z.
  fixtures::ExpectNear(Proxy().Points[5].Position(), {0, 0, 2}, 1e-4f);
  fixtures::ExpectNear(Proxy().Points[1].Position(), {-1, 0, 0}, 1e-4f);
  EXPECT_EQ(Proxy().FaceG[0].FgTrig.size(), 2u);
  ASSERT_EQ(Meshes[0].Points.size(), Source.Points.size());
  for (size_t i = 0; i < Source.Points.size(); ++i)
    EXPECT_EQ(Meshes[0].Points[i].Position(), Source.Points[i].Position());
  EXPECT_EQ(Meshes[0].FaceG[0].FgTrig.size(), 1u);
  fixtures::ExpectConsistent(Proxy());
}

// Mesh 0 is an ordinary mesh and index 2 is past the end; each refusal beeps once.
TEST_F(ProxyBakingTest, OnlyProxyMeshesAreBaked) {
  EXPECT_FALSE(BakeProxyMesh(Meshes, 0));
  EXPECT_FALSE(BakeProxyMesh(Meshes, 2));
  EXPECT_EQ(Beeps.Count, 2);
  EXPECT_EQ(Meshes[0].Points.size(), 3u);
}

// ---- Appending meshes ----

TEST(AppendMeshToMesh, MirrorsRemapsAndKeepsEmptyLightmapIndices) {
  TMeshAs Meshes = {Tri("A"), Tri("B", "Other")};
  // The target has two points in layer 1 and none in layer 0, so the two layers need different
  // index offsets.
  Meshes[0].Textr1[1].resize(2);
  Meshes[1].Textr1[0].resize(3);
  Meshes[1].Textr1[1].resize(4);
  TTrigA& t = Meshes[1].FaceG[0].FgTrig[0];
  t.TexInd[0][0] = 2;
  t.TexInd[1][0] = 0;
  t.TexInd[1][1] = 3;
  t.TexInd[1][2] = -1;
  Meshes[1].FaceG[0].Name = "";
  ASSERT_TRUE(AppendMeshToMesh(1, 0, Meshes, true, 1));
  const TMeshA& m = Meshes[0];
  EXPECT_EQ(m.Points[4].Position(), (TAffineVector{-1, 0, 0}));
  ASSERT_EQ(m.FaceG.size(), 2u);
  // The source group has an empty name and gets one from its place in the target, index 1.
  EXPECT_EQ(m.FaceG[1].Name, "Group1");
  const TTrigA a = m.FaceG[1].FgTrig[0];
  // Corners reversed: corner 0 is the source's corner 2.
  EXPECT_EQ((std::vector<int32_t>{a.P0, +a.P1, a.P2}), (std::vector<int32_t>{5, 4, 3}));
  EXPECT_EQ(int32_t{a.TexInd[0][2]}, 2);      // layer 0 has no points before
  EXPECT_EQ(int32_t{a.TexInd[1][2]}, 0);      // 0 stays 0
  EXPECT_EQ(int32_t{a.TexInd[1][1]}, 3 + 2);  // moved by the target's layer-1 count
  EXPECT_EQ(int32_t{a.TexInd[1][0]}, -1);     // -1 stays -1
  // An empty source appends nothing and says so.
  Meshes.push_back(TMeshA{});
  // The push_back above may move the meshes, so the references m and t must not be used from here
  // on.
  EXPECT_FALSE(AppendMeshToMesh(2, 0, Meshes, true));
}

}  // namespace
