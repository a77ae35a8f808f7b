/*
 * Checks the basic operations on a proxy list: finding items and parents by name, making unique
 * names, copying, linking items to source meshes, and working out world matrices. Items refer to
 * their parent and source mesh by name, with ASCII letter case ignored, so most of the cases turn
 * on how a name is resolved when it is missing, repeated or written differently. A parent chain is
 * followed through repeated name lookups and can therefore run in a circle. The last test checks
 * that the walk ends on such lists and that cutting leaves chains that reach a root.
 */
#include "meshedit/proxy_list.h"

#include <gtest/gtest.h>

#include "common/string_toolkit.h"
#include "engine/vector_geometry.h"

namespace {

TProxyItem Item(const std::string& name, const std::string& parent = "") {
  TProxyItem it;
  it.Name = name;
  it.ParentName = parent;
  it.Matrix = IdentityHmgMatrix;
  return it;
}

TProxyList List(std::vector<TProxyItem> items) {
  TProxyList l;
  l.Items = std::move(items);
  return l;
}

// The offset goes in row 3, as these matrices transform row vectors.
TMatrix Translation(float x, float y, float z) {
  TMatrix m = IdentityHmgMatrix;
  m[3] = {x, y, z, 1};
  return m;
}

TEST(ProxyList, NamesCompareWithAsciiLettersFolded) {
  // The hex escape stops at x, which is not a hex digit, so the name is the byte C4 followed by a
  // letter that can be folded.
  const TProxyList l = List({Item("Box"), Item("wheel1"), Item("\xC4x")});
  EXPECT_EQ(FindProxyItemByName("box", l), 0);
  // This overload takes the bare item vector instead of the list.
  EXPECT_EQ(FindProxyItemByName("WHEEL1", l.Items), 1);
  EXPECT_EQ(FindProxyItemByName("\xC4X", l), 2);
  EXPECT_EQ(FindProxyItemByName("\xE4x", l), -1);  // non-ASCII bytes must match exactly
  EXPECT_EQ(FindProxyItemByName("Box", TProxyList{}), -1);
}

TEST(ProxyList, ParentIndex) {
  const TProxyList l = List({Item("Root"), Item("Child", "ROOT"), Item("Orphan", "Nobody")});
  EXPECT_EQ(FindProxyParentIndex(1, l), 0);
  // An empty parent name, an unknown one and an index outside the list on either side all answer
  // -1.
  EXPECT_EQ(FindProxyParentIndex(0, l), -1);
  EXPECT_EQ(FindProxyParentIndex(2, l), -1);
  EXPECT_EQ(FindProxyParentIndex(-1, l), -1);
  EXPECT_EQ(FindProxyParentIndex(3, l), -1);
}

TEST(ProxyList, UniqueNames) {
  EXPECT_EQ(UniqueProxyItemName(TProxyList{}, "ProxyItem"), "ProxyItem1");
  const TProxyList l = List({Item("Wheel1"), Item("Wheel12"), Item("box1")});
  // A clone of Wheel12 strips its digits and takes the first free number.
  EXPECT_EQ(UniqueProxyItemName(l, StripTrailingDigits("Wheel12")), "Wheel2");
  // box1 counts as taken for Box, because letter case is ignored, so the first free number is 2.
  EXPECT_EQ(UniqueProxyItemName(l, "Box"), "Box2");
  const TProxyList other = List({Item("BOX2"), Item("Box3")});
  // A number has to be free in both lists: 1 is taken in the first, 2 and 3 in the second, which
  // leaves 4.
  EXPECT_EQ(UniqueProxyItemNameInLists(l, other, "Box"), "Box4");
}

TEST(ProxyList, CopiesAreDeepAndKeepTheSelectedNode) {
  TProxyItem src = Item("A", "P");
  src.ProxyType = ptSpline;
  src.SplineNodes.resize(2);
  src.SplineNodes[1].Up = 4;
  src.WayPoints.resize(1);
  src.WayPoints[0].Links.resize(2);
  src.SelNode = 1;
  src.Spare1 = 7;
  src.Spare2 = 9;
  TProxyItem dst;
  dst.SelNode = 5;
  CopyProxyItem(dst, src);
  // The target's own selection survives, even though 5 lies beyond the two nodes it has just
  // received.
  EXPECT_EQ(dst.SelNode, 5);
  EXPECT_EQ(dst.SplineNodes.size(), 2u);
  EXPECT_EQ(int32_t{dst.SplineNodes[1].Up}, 4);
  EXPECT_EQ(dst.WayPoints[0].Links.size(), 2u);
  EXPECT_EQ(dst.Spare1, 7);
  EXPECT_EQ(dst.Spare2, 9);
  // Changing the source after the copy shows that the nodes are not shared.
  src.SplineNodes[1].Up = 0;
  EXPECT_EQ(int32_t{dst.SplineNodes[1].Up}, 4);

  TProxyList into = List({Item("x")});
  CopyProxyItemInto(into, 1, src);  // outside: nothing
  CopyProxyItemInto(into, 0, src);
  EXPECT_EQ(into.Items[0].Name, "A");

  TProxyList a = List({Item("1"), Item("2")});
  // The list's selection is treated like the item's: b keeps 1 and does not take over 3.
  a.SelProxy = 3;
  TProxyList b;
  b.SelProxy = 1;
  CopyProxyList(b, a);
  EXPECT_EQ(b.Items.size(), 2u);
  EXPECT_EQ(b.SelProxy, 1);
}

TEST(ProxyList, ResolveAndRenameSourceMeshes) {
  TMeshAs meshes(3);
  meshes[0].Name = "Wheel";
  meshes[0].MeshType = mtProxy;
  meshes[1].Name = "wheel";
  meshes[2].Name = "Car";
  meshes[2].MeshType = mtProxy;
  meshes[2].Proxies = List({Item("a"), Item("b"), Item("c")});
  // A reference into meshes[2], which stays valid because the vector is not resized below.
  auto& items = meshes[2].Proxies.Items;
  items[0].MeshName = "WHEEL";  // the proxy mesh of that name is skipped
  items[1].MeshName = "Car";    // names only a proxy mesh
  items[2].MeshName = "";
  ResolveProxyMeshIndices(meshes, meshes[2].Proxies);
  EXPECT_EQ(items[0].MeshIndex, 1);
  EXPECT_EQ(items[1].MeshIndex, -1);
  EXPECT_EQ(items[2].MeshIndex, -1);

  // The item's WHEEL matches wheel with case ignored and becomes Tyre; the item naming Car is left
  // alone.
  RenameProxySourceMesh(meshes, "wheel", "Tyre");
  EXPECT_EQ(items[0].MeshName, "Tyre");
  EXPECT_EQ(items[1].MeshName, "Car");
}

TEST(ProxyList, WorldMatrixFollowsTheParentChain) {
  TProxyList l = List({Item("Root"), Item("Mid", "root"), Item("Leaf", "Mid"), Item("Lost", "x")});
  l.Items[0].Matrix = Translation(100, 0, 0);
  // A quarter turn, as 1.5707963 is half of pi.
  l.Items[1].Matrix = CreateRotationMatrixZ(1.5707963f);
  l.Items[2].Matrix = Translation(1, 0, 0);
  l.Items[3].Matrix = Translation(0, 5, 0);
  const TMatrix w = ProxyItemWorldMatrix(l, 2);
  // (1,0,0) turned a quarter about Z is (0,1,0), then moved by the root.
  EXPECT_NEAR(w[3][0], 100, 1e-4);
  EXPECT_NEAR(w[3][1], 1, 1e-4);
  // Lost names a parent that does not exist, so its world matrix is its own matrix, exactly.
  EXPECT_EQ(ProxyItemWorldMatrix(l, 3), l.Items[3].Matrix);
}

// Chains that come back to themselves must end, in the walk and after cutting.
TEST(ProxyList, ParentCyclesEndTheWalkAndAreCut) {
  struct Case {
    const char* Title;
    std::vector<TProxyItem> Items;
    int32_t Cuts;
  };
  // The ring below a tail is A to C to B to A with T hanging on A, so one cut is enough. With
  // duplicate names, Y's parent x resolves to the first match X, which closes a ring with Y.
  const std::vector<Case> cases = {
      {"self", {Item("A", "a")}, 1},
      {"pair", {Item("A", "B"), Item("B", "A")}, 1},
      {"ring below a tail", {Item("T", "A"), Item("A", "C"), Item("B", "A"), Item("C", "B")}, 1},
      {"two rings", {Item("A", "B"), Item("B", "A"), Item("C", "C"), Item("D", "A")}, 2},
      {"duplicate names", {Item("X", "Y"), Item("Y", "x"), Item("x")}, 1},
      {"tree", {Item("A"), Item("B", "A"), Item("C", "B")}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    TProxyList l = List(c.Items);
    // With every item shifted by 1 along X, the world X counts the matrices multiplied in, so a
    // walk that went round a ring again would exceed the list's length.
    for (auto& it : l.Items) it.Matrix = Translation(1, 0, 0);
    for (int32_t i = 0; i < static_cast<int32_t>(l.Items.size()); ++i) {
      const TMatrix w = ProxyItemWorldMatrix(l, i);
      EXPECT_LE(w[3][0], static_cast<float>(l.Items.size()));
    }
    EXPECT_EQ(BreakProxyParentCycles(l), c.Cuts);
    // A second pass finds nothing, so the first one cut every ring.
    EXPECT_EQ(BreakProxyParentCycles(l), 0);
    // Every chain now ends at a root within the list's length.
    for (int32_t i = 0; i < static_cast<int32_t>(l.Items.size()); ++i) {
      int32_t steps = 0;
      for (int32_t p = FindProxyParentIndex(i, l); p >= 0; p = FindProxyParentIndex(p, l)) {
        // ASSERT leaves the test at once; with EXPECT a ring that was still there would keep this
        // loop running for ever. In the three-item tree the longest chain, C to B to A, takes 2
        // steps.
        ASSERT_LT(++steps, static_cast<int32_t>(l.Items.size()));
      }
    }
  }
}

}  // namespace
