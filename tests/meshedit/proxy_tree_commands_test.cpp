/*
 * Checks the commands that change the proxy tree: clone, delete, move, drop and rename, together
 * with the tests that tell beforehand whether a command is possible. The tree is not stored as
 * such; it follows from the parent names in a flat list, and the commands leave that list in tree
 * order, each parent directly followed by its subtree. Items are addressed by list index, with -1
 * for the root, and a command that moves or adds an item returns its index in the new order.
 * Refused commands must leave the list as it was, which the table checks along with the result.
 */
#include "meshedit/proxy_tree_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/vector_geometry.h"

namespace {

TProxyItem Item(const std::string& name, const std::string& parent = "") {
  TProxyItem it;
  it.Name = name;
  it.ParentName = parent;
  it.Visible = true;
  it.Matrix = IdentityHmgMatrix;
  return it;
}

TProxyList List(std::vector<TProxyItem> items) {
  TProxyList l;
  l.Items = std::move(items);
  return l;
}

// Writes each item as name<parent, so a top item ends in a bare < and one comparison covers both
// order and parentage.
std::vector<std::string> Names(const TProxyList& l) {
  std::vector<std::string> names;
  for (const auto& it : l.Items) names.push_back(it.Name + "<" + it.ParentName);
  return names;
}

// Car { Door { Knob }, Wheel1, Wheel12 }, Lamp, in tree order.
TProxyList Garage() {
  // The indices used by the cases below: Car 0, Door 1, Knob 2, Wheel1 3, Wheel12 4, Lamp 5.
  return List({Item("Car"), Item("Door", "Car"), Item("Knob", "Door"), Item("Wheel1", "Car"),
               Item("Wheel12", "Car"), Item("Lamp")});
}

TEST(ProxyTreeCommands, TreeOrderWithLateParentsAndCycles) {
  struct Case {
    const char* Title;
    std::vector<TProxyItem> Items;
    int32_t TreeNodes;  // nodes BuildProxyTree gives, the root included
    std::vector<std::string> Rebuilt;
    int32_t Broken;
  };
  // TreeNodes is counted before the rebuild, when items in a ring cannot be reached from the root:
  // of X, Y, Z and T just T is, which makes 2 with the root. The rebuild then cuts the ring and
  // takes those items in. A parent name that matches nothing, such as Nowhere, is cleared without
  // counting as a broken cycle.
  const std::vector<Case> cases = {
      {"parents later in the list",
       {Item("C", "b"), Item("B", "A"), Item("A"), Item("D", "Nowhere")},
       5,
       {"A<", "B<A", "C<B", "D<"},
       0},
      {"children in list order",
       {Item("A"), Item("Y", "A"), Item("B"), Item("X", "A")},
       5,
       {"A<", "Y<A", "X<A", "B<"},
       0},
      {"a cycle becomes a top item with its chain",
       {Item("X", "Y"), Item("Y", "X"), Item("Z", "x"), Item("T")},
       2,
       {"Y<", "X<Y", "Z<X", "T<"},
       1},
      {"an item naming itself", {Item("S", "s")}, 1, {"S<"}, 1},
      // The tree takes a parent name from the list neighbour first, which can close a cycle
      // that the lookup by name alone does not see.
      {"repeated names closing a cycle through a neighbour",
       {Item("A"), Item("A", "B"), Item("B", "A")},
       2,
       {"A<", "B<", "A<B"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    TProxyList l = List(c.Items);
    EXPECT_EQ(static_cast<int32_t>(BuildProxyTree(l).size()), c.TreeNodes);
    const TProxyRebuildReport report = RebuildProxyListInTreeOrder(l);
    EXPECT_EQ(report.BrokenCycles, c.Broken);
    // The status text is empty exactly when no cycle had to be broken.
    EXPECT_EQ(ProxyRebuildStatusText(report).empty(), c.Broken == 0);
    EXPECT_EQ(Names(l), c.Rebuilt);
    // Node k of the rebuilt list's tree is item k - 1, with the level its parent gives.
    const std::vector<TProxyTreeNode> nodes = BuildProxyTree(l);
    // One node per item plus the root: after the rebuild no item is out of reach. ASSERT guards
    // the loop below, which indexes by node.
    ASSERT_EQ(nodes.size(), l.Items.size() + 1);
    // Starts at 1 because node 0 is the root, which stands for no item.
    for (std::size_t k = 1; k < nodes.size(); ++k) {
      EXPECT_EQ(nodes[k].Item, static_cast<int32_t>(k - 1));
      EXPECT_EQ(nodes[k].Level, nodes[static_cast<std::size_t>(nodes[k].Parent)].Level + 1);
    }
  }
}

TEST(ProxyTreeCommands, CommandsTable) {
  struct Case {
    const char* Title;
    std::function<int32_t(TProxyList&)> Run;
    int32_t Result;  // the command's answer: new index, -1 refused, 1/0 for true/false
    std::vector<std::string> After;
  };
  const std::vector<std::string> garage = Names(Garage());
  // Expected by the rows where a command on the garage is refused.
  auto unchanged = garage;
  // Results are indices after the change. Moving Wheel1 up from 3 gives 1, as it passes Door
  // together with Knob. Dropping Door onto Lamp gives 4: two items leave from before Lamp, which
  // slides from 5 to 3, and Door follows it. Clones get new names throughout, and a cloned child
  // names the cloned parent, as in Knob1<Door1. Wheel12 loses its digits and becomes Wheel2, since
  // Wheel1 is taken.
  const std::vector<Case> cases = {
      {"clone root appends a top item",
       [](TProxyList& l) { return CloneProxyItem(l, -1, TProxyCloneMode::WithSubtree); },
       6,
       {"Car<", "Door<Car", "Knob<Door", "Wheel1<Car", "Wheel12<Car", "Lamp<", "ProxyItem1<"}},
      {"clone with subtree is the parent's last child",
       [](TProxyList& l) { return CloneProxyItem(l, 1, TProxyCloneMode::WithSubtree); },
       5,
       {"Car<", "Door<Car", "Knob<Door", "Wheel1<Car", "Wheel12<Car", "Door1<Car", "Knob1<Door1",
        "Lamp<"}},
      {"clone without subtree strips the digits",
       [](TProxyList& l) { return CloneProxyItem(l, 4, TProxyCloneMode::ItemOnly); },
       5,
       {"Car<", "Door<Car", "Knob<Door", "Wheel1<Car", "Wheel12<Car", "Wheel2<Car", "Lamp<"}},
      {"clone of a list out of tree order",
       [](TProxyList& l) {
         // The child stands before its parent here. The list is brought into tree order as part of
         // the command, so Door moves from 1 to 0, and its clone lands at 2 behind Knob.
         l = List({Item("Knob", "Door"), Item("Door")});
         return CloneProxyItem(l, 1, TProxyCloneMode::WithSubtree);
       },
       2,
       {"Door<", "Knob<Door", "Door1<", "Knob1<Door1"}},
      {"delete a subtree",
       [](TProxyList& l) { return int32_t{DeleteProxySubtree(l, 1)}; },
       1,
       {"Car<", "Wheel1<Car", "Wheel12<Car", "Lamp<"}},
      {"delete with the root empties the list",
       [](TProxyList& l) { return int32_t{DeleteProxySubtree(l, -1)}; },
       1,
       {}},
      {"delete with the root on an empty list",
       [](TProxyList& l) {
         // With nothing to delete even the root is refused, so the answer is 0 and not 1.
         l.Items.clear();
         return int32_t{DeleteProxySubtree(l, -1)};
       },
       0,
       {}},
      {"delete outside the list", [](TProxyList& l) { return int32_t{DeleteProxySubtree(l, 6)}; },
       0, unchanged},
      {"move up takes the subtree along",
       [](TProxyList& l) { return MoveProxyItemUp(l, 3); },
       1,
       {"Car<", "Wheel1<Car", "Door<Car", "Knob<Door", "Wheel12<Car", "Lamp<"}},
      {"move up a top item",
       [](TProxyList& l) { return MoveProxyItemUp(l, 5); },
       0,
       {"Lamp<", "Car<", "Door<Car", "Knob<Door", "Wheel1<Car", "Wheel12<Car"}},
      {"move up the first child", [](TProxyList& l) { return MoveProxyItemUp(l, 1); }, -1,
       unchanged},
      {"move up an only child", [](TProxyList& l) { return MoveProxyItemUp(l, 2); }, -1, unchanged},
      {"move down over a sibling",
       [](TProxyList& l) { return MoveProxyItemDown(l, 1); },
       2,
       {"Car<", "Wheel1<Car", "Door<Car", "Knob<Door", "Wheel12<Car", "Lamp<"}},
      {"move down the second-to-last makes it last",
       [](TProxyList& l) { return MoveProxyItemDown(l, 3); },
       4,
       {"Car<", "Door<Car", "Knob<Door", "Wheel12<Car", "Wheel1<Car", "Lamp<"}},
      {"move down a top item over a subtree",
       [](TProxyList& l) {
         // Lamp has to pass Car and Car's child Door, so it goes from 0 to 2, not to 1.
         l = List({Item("Lamp"), Item("Car"), Item("Door", "Car")});
         return MoveProxyItemDown(l, 0);
       },
       2,
       {"Car<", "Door<Car", "Lamp<"}},
      {"move down the last sibling", [](TProxyList& l) { return MoveProxyItemDown(l, 4); }, -1,
       unchanged},
      {"drop onto another item",
       [](TProxyList& l) { return DropProxyItem(l, 1, 5); },
       4,
       {"Car<", "Wheel1<Car", "Wheel12<Car", "Lamp<", "Door<Lamp", "Knob<Door"}},
      {"drop onto the root",
       [](TProxyList& l) { return DropProxyItem(l, 2, -1); },
       5,
       {"Car<", "Door<Car", "Wheel1<Car", "Wheel12<Car", "Lamp<", "Knob<"}},
      {"drop onto a sibling's child",
       [](TProxyList& l) { return DropProxyItem(l, 4, 2); },
       3,
       {"Car<", "Door<Car", "Knob<Door", "Wheel12<Knob", "Wheel1<Car", "Lamp<"}},
      {"drop onto the parent", [](TProxyList& l) { return DropProxyItem(l, 1, 0); }, -1, unchanged},
      {"drop a top item onto the root", [](TProxyList& l) { return DropProxyItem(l, 0, -1); }, -1,
       unchanged},
      {"drop into the own subtree", [](TProxyList& l) { return DropProxyItem(l, 0, 2); }, -1,
       unchanged},
      {"drop onto itself", [](TProxyList& l) { return DropProxyItem(l, 1, 1); }, -1, unchanged},
      {"rename, children follow",
       [](TProxyList& l) { return int32_t{RenameProxyItem(l, 1, "Gate")}; },
       1,
       {"Car<", "Gate<Car", "Knob<Gate", "Wheel1<Car", "Wheel12<Car", "Lamp<"}},
      {"rename in letter case only",
       [](TProxyList& l) { return int32_t{RenameProxyItem(l, 0, "CAR")}; },
       1,
       {"CAR<", "Door<CAR", "Knob<Door", "Wheel1<CAR", "Wheel12<CAR", "Lamp<"}},
      {"rename onto another name",
       [](TProxyList& l) { return int32_t{RenameProxyItem(l, 1, "wheel1")}; }, 0, unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    // Every case gets a fresh garage, so the rows do not depend on their order.
    TProxyList l = Garage();
    EXPECT_EQ(c.Run(l), c.Result);
    EXPECT_EQ(Names(l), c.After);
  }
}

TEST(ProxyTreeCommands, CanTestsAgreeWithTheCommands) {
  const TProxyList l = Garage();
  // Covers one index below the root, the root itself, the six items and one index past the end.
  for (int32_t item = -2; item <= 6; ++item) {
    SCOPED_TRACE(item);
    // Each command changes its list, so each gets a copy of its own and l stays as it was for the
    // next test.
    TProxyList up = l, down = l, clone = l, del = l;
    // Moves and clones answer with an index or -1, so success is an answer of 0 or more; delete
    // further down returns a bool and is compared directly.
    EXPECT_EQ(CanMoveProxyItemUp(l, item), MoveProxyItemUp(up, item) >= 0);
    EXPECT_EQ(CanMoveProxyItemDown(l, item), MoveProxyItemDown(down, item) >= 0);
    EXPECT_EQ(CanCloneProxyItem(l, item),
              CloneProxyItem(clone, item, TProxyCloneMode::WithSubtree) >= 0);
    EXPECT_EQ(CanDeleteProxySubtree(l, item), DeleteProxySubtree(del, item));
  }
  EXPECT_EQ(CheckProxyDrop(l, 1, 0), TProxyDropCheck::OntoParent);
  // A top item's parent is the root, so dropping it there would change nothing.
  EXPECT_EQ(CheckProxyDrop(l, 0, -1), TProxyDropCheck::OntoParent);
  // Knob lies in Car's subtree by way of Door; making it Car's parent would close a ring.
  EXPECT_EQ(CheckProxyDrop(l, 0, 2), TProxyDropCheck::IntoOwnSubtree);
  EXPECT_EQ(CheckProxyDrop(l, 1, 1), TProxyDropCheck::OntoItself);
  // The root can receive a drop but cannot be dragged itself.
  EXPECT_EQ(CheckProxyDrop(l, -1, 1), TProxyDropCheck::NoItem);
  EXPECT_EQ(CheckProxyDrop(l, 1, 6), TProxyDropCheck::NoItem);
  // Just the direct parent is ruled out: Knob may go to its grandparent Car.
  EXPECT_EQ(CheckProxyDrop(l, 2, 0), TProxyDropCheck::Allowed);
  EXPECT_EQ(CheckProxyRename(l, 1, "Door"), TProxyRenameCheck::Unchanged);
  EXPECT_EQ(CheckProxyRename(l, 1, "LAMP"), TProxyRenameCheck::Clash);
  EXPECT_EQ(CheckProxyRename(l, 1, ""), TProxyRenameCheck::Empty);
  // Differs from the present name in letter case alone, which is a real rename and not a clash
  // with itself.
  EXPECT_EQ(CheckProxyRename(l, 1, "door"), TProxyRenameCheck::Rename);
  EXPECT_EQ(CheckProxyRename(l, 7, "X"), TProxyRenameCheck::NoItem);
}

TEST(ProxyTreeCommands, NewAndEmptyClonesStartFromTheDefaults) {
  TProxyList l = Garage();
  // Used up to the clone and not after it: the insertion may move the items in memory and leave
  // this reference dangling.
  TProxyItem& door = l.Items[1];
  door.ProxyType = ptSpline;
  door.MeshName = "Box";
  door.MeshIndex = 3;
  door.Mirror = 2;
  door.Visible = false;
  door.Matrix[3] = {5, 5, 5, 1};
  door.SplineIndent = {3, 4, 5};
  door.SplineNodes.resize(2);
  const int32_t c = CloneProxyItem(l, 1, TProxyCloneMode::EmptyItem);
  // The clone goes in as Car's last child, after Wheel12 and before Lamp. ASSERT matters because
  // without a clone index 5 would be Lamp, and the checks below would look at the wrong item.
  ASSERT_EQ(c, 5);
  const TProxyItem& e = l.Items[5];
  EXPECT_EQ(e.Name, "Door1");
  EXPECT_EQ(e.ParentName, "Car");
  EXPECT_EQ(e.MeshName, "");
  EXPECT_EQ(e.MeshIndex, -1);
  EXPECT_EQ(e.Mirror, 0);
  EXPECT_TRUE(e.Visible && e.Expand);
  EXPECT_EQ(e.Matrix, IdentityHmgMatrix);
  // Type, spline settings but the scale, and nodes stay.
  EXPECT_EQ(e.ProxyType, ptSpline);
  // The first entry returns to 1 while 4 and 5 are kept from the door.
  EXPECT_EQ(e.SplineIndent, (std::array<float, 3>{1, 4, 5}));
  EXPECT_EQ(e.SplineNodes.size(), 2u);

  // Both numbers are taken, the second in lower case, so the new item gets 3. The function returns
  // the item and the list given is a temporary, so adding it is up to the caller.
  const TProxyItem fresh = NewProxyItem(List({Item("ProxyItem1"), Item("proxyitem2")}));
  EXPECT_EQ(fresh.Name, "ProxyItem3");
  EXPECT_TRUE(fresh.Visible && fresh.ChildsVisible && fresh.Expand);
  EXPECT_EQ(fresh.MeshIndex, -1);
  EXPECT_EQ(fresh.Matrix, IdentityHmgMatrix);
  EXPECT_EQ(fresh.SplineIndent, (std::array<float, 3>{1, 0, 0}));
}

}  // namespace
