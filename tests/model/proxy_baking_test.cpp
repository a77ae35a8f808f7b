/*
 * Tests how a proxy mesh, whose items place copies of other meshes found by name, is baked into a
 * plain mesh with points and triangles of its own. The fixture keeps a source triangle at index 0
 * and the proxy at index 1; a test fills the items, bakes index 1 and reads the result from that
 * same element. The table tests cross five source meshes with four kinds of item and work out the
 * expected points from the item matrices. There the predicted size has to be asked for before the
 * bake, because a plain mesh reports its own size.
 */
#include "model/proxy_baking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/vector_geometry.h"
#include "grid_meshes.h"
#include "mesh_fixtures.h"
#include "mesh_invariants.h"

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

// Move becomes a pure translation; tests that need a turn overwrite Matrix afterwards. An empty
// Parent leaves the item at the top level.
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
  // A reference into Meshes, good only while that vector keeps its storage.
  TMeshA& Proxy() { return Meshes[1]; }
  std::vector<TAffineVector> Positions() {
    std::vector<TAffineVector> r;
    for (const TPointA& p : Proxy().Points) r.push_back(p.Position());
    return r;
  }

  TMeshAs Meshes;
  fixtures::BeepCounter Beeps;
};

// Both items spell "Leaf" in another case, so the lookup by name has to ignore case.
TEST_F(ProxyBakingTest, CopiesArePlacedAndMergedByMaterial) {
  Proxy().Proxies.Items = {Item("a", "leaf", {1, 0, 0}), Item("b", "LEAF", {5, 0, 0})};
  ASSERT_TRUE(BakeProxyMesh(Meshes, 1));
  EXPECT_EQ(Proxy().MeshType, mtMesh);
  ASSERT_EQ(Proxy().Points.size(), 6u);
  // Source point 1 is (1, 0, 0): the first copy moves it by 1 to x = 2, the second by 5 to x = 6.
  // The second copy starts at index 3, which makes its point 1 number 4.
  EXPECT_EQ(Proxy().Points[1].Position(), (TAffineVector{2, 0, 0}));
  EXPECT_EQ(Proxy().Points[4].Position(), (TAffineVector{6, 0, 0}));
  ASSERT_EQ(Proxy().FaceG.size(), 1u);
  EXPECT_EQ(Proxy().FaceG[0].FgTrig.size(), 2u);
  // Corner 0 of the second copy is raised by the three points before it; unshifted, it would name
  // the first copy's points.
  EXPECT_EQ(int32_t{Proxy().FaceG[0].FgTrig[1].P0}, 3);
  EXPECT_EQ(Proxy().Proxies.Items.size(), 2u);  // the list stays
  fixtures::ExpectConsistent(Proxy());
  // The source is untouched.
  EXPECT_EQ(Meshes[0].Points[1].Position(), (TAffineVector{1, 0, 0}));
}

// A parent has to be visible and stand earlier in the list than its child, so only "later" and
// "child of empty" give points.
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
  // "child of empty" adds its own (0, 0, 1) to the parent's (10, 0, 0), which puts the triangle's
  // first point at (10, 0, 1).
  EXPECT_EQ(Positions(), (std::vector<TAffineVector>{
                             {0, 3, 0}, {1, 3, 0}, {0, 4, 0}, {10, 0, 1}, {11, 0, 1}, {10, 1, 1}}));
}

TEST_F(ProxyBakingTest, MirroredCopiesAreFlippedThenMoved) {
  TProxyItem m = Item("m", "Leaf", {0, 0, 2});
  // Mirror counts axes from 1, so 2 negates Y: (0, 1, 0) becomes (0, -1, 0) and then moves to (0,
  // -1, 2).
  m.Mirror = 2;
  Proxy().Proxies.Items = {m};
  ASSERT_TRUE(BakeProxyMesh(Meshes, 1));
  EXPECT_EQ(Positions(), (std::vector<TAffineVector>{{0, 0, 2}, {1, 0, 2}, {0, -1, 2}}));
  const TTrigA t = Proxy().FaceG[0].FgTrig[0];
  // Mirroring turns the winding over, so the corners are stored in reverse order to keep the
  // face's front side in front.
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
  const TMeshA Source = Meshes[0];
  ASSERT_TRUE(BakeProxyMesh(Meshes, 1, 20));
  ASSERT_EQ(Proxy().Points.size(), 6u);
  // Copy 1 of point 2 (0, 1, 0) lies one extent further: distance 2 along +Z.
  fixtures::ExpectNear(Proxy().Points[5].Position(), {0, 0, 2}, 1e-4f);
  // The bend takes the mesh's X to -X here. Negating X first, as Mirror 1 does for a plain item,
  // would put the point at (1, 0, 0).
  fixtures::ExpectNear(Proxy().Points[1].Position(), {-1, 0, 0}, 1e-4f);
  EXPECT_EQ(Proxy().FaceG[0].FgTrig.size(), 2u);
  ASSERT_EQ(Meshes[0].Points.size(), Source.Points.size());
  for (size_t i = 0; i < Source.Points.size(); ++i)
    EXPECT_EQ(Meshes[0].Points[i].Position(), Source.Points[i].Position());
  EXPECT_EQ(Meshes[0].FaceG[0].FgTrig.size(), 1u);
  fixtures::ExpectConsistent(Proxy());
}

// Index 0 is a plain mesh and index 2 lies past the two meshes; each refusal beeps once.
TEST_F(ProxyBakingTest, OnlyProxyMeshesAreBaked) {
  EXPECT_FALSE(BakeProxyMesh(Meshes, 0));
  EXPECT_FALSE(BakeProxyMesh(Meshes, 2));
  EXPECT_EQ(Beeps.Count, 2);
  EXPECT_EQ(Meshes[0].Points.size(), 3u);
}

// ---- Items of every kind over meshes of every kind ----

TProxyItem SplineItem(const std::string& Name, const std::string& Mesh, int32_t Count) {
  TProxyItem s = Item(Name, Mesh, {0, 0, 0});
  s.ProxyType = ptSpline;
  s.SplineMeshCount = Count;
  s.SplineIndent = {1, 0, 0.5f};
  s.SplineNodes.resize(3);
  for (size_t k = 0; k < 3; ++k) {
    TProxySplineNode& n = s.SplineNodes[k];
    n.Scale1 = n.Scale2 = 1;
    n.Up = 1;
    // The nodes are (0, 0, 0), (4, 0, 1) and (8, 0, 4), so the path bends in the XZ plane.
    n.Position = TAffineVector{float(k) * 4, 0, float(k * k)};
  }
  return s;
}

enum class Kind { Plain, Mirrored, Nested, Spline };

// Source builds a new mesh for each test. Name doesn't own its text, which belongs to the static
// list in BakeCases.
struct BakeCase {
  const char* Name;
  std::function<TMeshA()> Source;
  Kind Items;
};

// GoogleTest finds this by the argument's type; without it a failing case would be printed as raw
// bytes.
void PrintTo(const BakeCase& c, std::ostream* os) {
  *os << c.Name;
}

class ProxyBakeTable : public ::testing::TestWithParam<BakeCase> {};

// Copies: the source's points moved by the item's matrices (mirrored first), or repeated along
// the path; the predicted size is the baked one; the parallel arrays stay consistent and the
// source is not touched.
TEST_P(ProxyBakeTable, BakedCopiesMatchTheirItems) {
  const BakeCase& c = GetParam();
  TMeshAs Meshes = {c.Source(), TMeshA{}};
  Meshes[0].Name = "Src";
  TMeshA& P = Meshes[1];
  P.Name = "P";
  P.MeshType = mtProxy;
  P.VertexAnim = true;
  // The left matrix applies first: (1, 0, 0) turns to (0, 1, 0) and then rises to (0, 1, 2).
  const TMatrix Turn = MatrixMultiply(CreateRotationMatrixZ(1.5707964f),
                                      CreateTranslationMatrix(TAffineVector{0, 0, 2}));
  // The expected world matrix of each copy, in baked order. It stays empty for splines, whose
  // points are checked for count, consistency and finite values but not for place.
  std::vector<TMatrix> Worlds;
  std::vector<int> Axes;  // negated axis per copy, -1 none
  switch (c.Items) {
    case Kind::Plain:
      P.Proxies.Items = {Item("a", "src", {1, 2, 3})};
      Worlds = {P.Proxies.Items[0].Matrix};
      Axes = {-1};
      break;
    case Kind::Mirrored:
      P.Proxies.Items = {Item("m", "Src", {0, 0, 0})};
      P.Proxies.Items[0].Matrix = Turn;
      P.Proxies.Items[0].Mirror = 3;
      Worlds = {Turn};
      Axes = {2};
      break;
    case Kind::Nested:
      P.Proxies.Items = {Item("root", "Src", {0, 0, 0}), Item("child", "Src", {1, 0, 0}, "ROOT"),
                         Item("grandchild", "Src", {0, 5, 0}, "child")};
      P.Proxies.Items[0].Matrix = Turn;
      P.Proxies.Items[2].Mirror = 1;
      // A child's own matrix comes first, then its parent's, up to the root. The grandchild's
      // origin moves to (0, 5, 0), then (1, 5, 0), and Turn takes it to (-5, 1, 2).
      Worlds = {Turn, MatrixMultiply(P.Proxies.Items[1].Matrix, Turn),
                MatrixMultiply(P.Proxies.Items[2].Matrix,
                               MatrixMultiply(P.Proxies.Items[1].Matrix, Turn))};
      Axes = {-1, -1, 0};
      break;
    case Kind::Spline:
      P.Proxies.Items = {SplineItem("s", "Src", 3)};
      break;
  }
  const TMeshA Source = Meshes[0];
  const TMeshGrowth Predicted = ProxyBakeSize(Meshes, 1);
  ASSERT_TRUE(BakeProxyMesh(Meshes, 1, 20));
  const TMeshA& m = Meshes[1];
  EXPECT_EQ(m.MeshType, mtMesh);
  EXPECT_FALSE(m.VertexAnim);
  const size_t n = Source.Points.size();
  const size_t Copies = c.Items == Kind::Spline ? 3 : Worlds.size();
  ASSERT_EQ(m.Points.size(), n * Copies);
  const TMeshGrowth Baked = MeshSizeOf(m);
  EXPECT_EQ(Predicted.Points, Baked.Points);
  EXPECT_EQ(Predicted.Triangles, Baked.Triangles);
  EXPECT_EQ(Predicted.TexturePoints[0], Baked.TexturePoints[0]);
  EXPECT_EQ(Predicted.TexturePoints[1], Baked.TexturePoints[1]);
  EXPECT_EQ(Predicted.WeightLists, Baked.WeightLists);
  fixtures::ExpectConsistent(m);
  for (size_t k = 0; k < Worlds.size(); ++k)
    for (size_t i = 0; i < n; ++i) {
      TAffineVector p = Source.Points[i].Position();
      // The mirror works in the source's space; negating after the world matrix would flip the
      // translation too.
      if (Axes[k] >= 0) p[size_t(Axes[k])] = -p[size_t(Axes[k])];
      fixtures::ExpectNear(m.Points[k * n + i].Position(), VectorTransform(p, Worlds[k]), 1e-4f);
    }
  for (const TPointA& p : m.Points)
    for (float v : p.Position()) ASSERT_TRUE(std::isfinite(v));
  // The source is as it was.
  ASSERT_EQ(Meshes[0].Points.size(), n);
  for (size_t i = 0; i < n; ++i)
    EXPECT_EQ(Meshes[0].Points[i].Position(), Source.Points[i].Position());
  for (size_t g = 0; g < Source.FaceG.size(); ++g)
    EXPECT_EQ(Meshes[0].FaceG[g].FgTrig.size(), Source.FaceG[g].FgTrig.size());
}

TMeshA CubeMesh() {
  return fixtures::Cube([](int s) { return 1u << s; });
}
TMeshA AnimatedMesh() {
  return fixtures::Strip(5);
}

std::vector<BakeCase> BakeCases() {
  const std::vector<std::pair<const char*, std::function<TMeshA()>>> Sources = {
      {"Quad", fixtures::QuadMesh},
      {"Cube", CubeMesh},
      {"Grid", fixtures::LightmappedGrid},
      {"Skinned", fixtures::SkinnedGrid},
      {"Animated", AnimatedMesh}};
  const std::vector<std::pair<const char*, Kind>> Kinds = {{"Plain", Kind::Plain},
                                                           {"Mirrored", Kind::Mirrored},
                                                           {"Nested", Kind::Nested},
                                                           {"Spline", Kind::Spline}};
  // Static, because each case keeps only a pointer to its name and the tests run after this
  // function has returned.
  static std::vector<std::string> Names;
  std::vector<BakeCase> r;
  // All names go in before the first c_str() is taken: a growing vector moves its strings, which
  // can leave earlier pointers dangling.
  for (const auto& s : Sources)
    for (const auto& k : Kinds) Names.push_back(std::string(s.first) + k.first);
  // The same nesting as above pairs each case with its name: 0 is QuadPlain, 5 is CubeMirrored.
  size_t i = 0;
  for (const auto& s : Sources)
    for (const auto& k : Kinds) r.push_back({Names[i++].c_str(), s.second, k.second});
  return r;
}

INSTANTIATE_TEST_SUITE_P(Meshes, ProxyBakeTable, ::testing::ValuesIn(BakeCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ProxyBakingTest, NestedItemsApplyTheirOwnMatrixBeforeTheirParents) {
  Proxy().Proxies.Items = {Item("root", "", {0, 0, 0}), Item("leaf", "Leaf", {1, 0, 0}, "root")};
  Proxy().Proxies.Items[0].Matrix = CreateRotationMatrixZ(1.5707964f);
  ASSERT_TRUE(BakeProxyMesh(Meshes, 1));
  // (1, 0, 0) moved by one along X, then turned a quarter about Z.
  ASSERT_EQ(Proxy().Points.size(), 3u);
  // Turning before moving would give (1, 1, 0) instead.
  fixtures::ExpectNear(Proxy().Points[1].Position(), {0, 2, 0}, 1e-5f);
}

TEST_F(ProxyBakingTest, ASkinnedSplineProxyBakesConsistentWeights) {
  Meshes[0] = fixtures::SkinnedGrid();
  Meshes[0].Name = "Leaf";
  const TMeshA Source = Meshes[0];
  Proxy().Proxies.Items = {SplineItem("s", "Leaf", 3)};
  ASSERT_TRUE(BakeProxyMesh(Meshes, 1));
  const TMeshA& m = Proxy();
  ASSERT_EQ(m.Points.size(), 3 * Source.Points.size());
  ASSERT_EQ(m.BoneWeights.size(), Source.BoneWeights.size());
  fixtures::ExpectConsistent(m);
  const size_t n = Source.Points.size();
  for (size_t i = 0; i < n; ++i) {
    // The first copy carries the source's skin; the repeated ones are bone 0's, as their points.
    EXPECT_EQ(m.BoneWeights[0][i].BoneID, Source.BoneWeights[0][i].BoneID);
    EXPECT_EQ(m.BoneWeights[1][i].Weight, Source.BoneWeights[1][i].Weight);
    EXPECT_EQ(+m.Points[n + i].Bone, 0);
    EXPECT_EQ(m.BoneWeights[0][2 * n + i].BoneID, 0);
    EXPECT_EQ(m.BoneWeights[0][2 * n + i].Weight, 1.f);
    EXPECT_EQ(m.BoneWeights[1][2 * n + i].Weight, 0.f);
  }
  EXPECT_EQ(Meshes[0].BoneWeights[0].size(), n);
}

TEST_F(ProxyBakingTest, TheSizeIsPredictedWithoutChangingTheModel) {
  Proxy().Proxies.Items = {Item("a", "leaf", {1, 0, 0}), SplineItem("s", "Leaf", 1000)};
  // An arbitrary mark: a prediction that wrote its lookup into the real items would overwrite the
  // 9.
  Proxy().Proxies.Items[0].MeshIndex = 9;
  const TMeshGrowth Size = ProxyBakeSize(Meshes, 1);
  EXPECT_EQ(Size.Points, 3 + 3000);
  EXPECT_EQ(Size.Triangles, 1 + 1000);
  EXPECT_EQ(Proxy().Proxies.Items[0].MeshIndex, 9);
  EXPECT_EQ(ProxyBakeSize(Meshes, 0).Points, 3);  // a plain mesh: its own size
  EXPECT_EQ(ProxyBakeSize(Meshes, 5).Points, 0);
  // Beyond 32-bit indices the bake itself refuses before any change.
  Proxy().Proxies.Items[1].SplineMeshCount = 1'000'000'000;
  // A billion copies of 3 points need 3,000,000,000 indices, more than the 2,147,483,647 a signed
  // 32-bit one can reach. The checks below show that the type, the points and MeshIndex were still
  // unchanged at the throw.
  EXPECT_THROW(BakeProxyMesh(Meshes, 1), std::length_error);
  EXPECT_EQ(Proxy().MeshType, mtProxy);
  EXPECT_TRUE(Proxy().Points.empty());
  EXPECT_EQ(Proxy().Proxies.Items[0].MeshIndex, 9);
}

}  // namespace
