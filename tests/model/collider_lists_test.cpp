/*
 * Checks the editing operations on collider lists by running them in sequence on small in-memory
 * lists and comparing names, order and row text after the steps. Later expectations build on the
 * state left by earlier calls, so reordering the steps within a test changes the results. Renaming
 * is driven through a fake host that replays queued answers and records what was asked.
 */
#include "model/collider_lists.h"

#include <gtest/gtest.h>

#include "../fake_host.h"

namespace {

std::string Names(const TSkelColliders& l) {
  std::string s;
  for (const TSkelCollider& c : l.Colliders) s += c.Name + ",";
  return s;
}

TEST(ColliderLists, InsertMakesTheFirstOrClonesUnderANewName) {
  TSkelColliders l;
  EXPECT_TRUE(InsertCollider(-1, l));
  ASSERT_EQ(l.Colliders.size(), 1u);
  const TSkelCollider& c = l.Colliders[0];
  EXPECT_EQ(c.Name, "Collider1");
  EXPECT_EQ(c.BoneID, -1);
  EXPECT_EQ(c.Matrix, IdentityHmgMatrix);
  EXPECT_EQ(c.Scale, (TAffineVector{1, 1, 1}));
  EXPECT_TRUE(c.Visible);
  EXPECT_EQ(c.Axis1.Dir, (TAffineVector{0, 0, 1}));
  EXPECT_EQ(c.Axis2.MaxAngle, 0.0f);

  // The lower-case name makes the search for a free name prove that it ignores case: the clone
  // below becomes Collider3, not Collider2.
  l.Colliders.push_back(NewSkelCollider("collider2"));
  l.Colliders[0].TagFloat = 2.5f;
  // With two colliders the valid indices are 0 and 1, so 2 is refused and adds nothing.
  EXPECT_FALSE(InsertCollider(2, l));
  // The clone goes in before its source and keeps its other values, hence TagFloat 2.5 at index 0.
  EXPECT_TRUE(InsertCollider(0, l));
  EXPECT_EQ(Names(l), "Collider3,Collider1,collider2,");
  EXPECT_EQ(l.Colliders[0].TagFloat, 2.5f);
  EXPECT_FALSE(MoveColliderUp(0, l));
  EXPECT_FALSE(MoveColliderDown(2, l));
  EXPECT_TRUE(MoveColliderDown(0, l));
  EXPECT_EQ(Names(l), "Collider1,Collider3,collider2,");
  EXPECT_EQ(l.Colliders[1].TagFloat, 2.5f);
  EXPECT_TRUE(MoveColliderUp(2, l));
  EXPECT_EQ(Names(l), "Collider1,collider2,Collider3,");
  EXPECT_FALSE(DeleteCollider(3, l));
  EXPECT_TRUE(DeleteCollider(0, l));
  EXPECT_EQ(Names(l), "collider2,Collider3,");
  EXPECT_EQ(IndexOfColliderName("COLLIDER3", l), 1);
}

// The own name in another case counts as taken; empty or unchanged answers change nothing.
TEST(ColliderLists, RenameAsksAgainForATakenName) {
  TSkelColliders l{"L", {NewSkelCollider("Collider1"), NewSkelCollider("Other")}};
  TFakeHost host;
  struct Case {
    std::vector<std::string> Answers;
    std::string Name;
    size_t Asked;
  };
  for (const Case& c : std::vector<Case>{{{"collider1", "OTHER", "Neck"}, "Neck", 3},
                                         {{""}, "Collider1", 1},
                                         {{"Collider1"}, "Collider1", 1},
                                         {{}, "Collider1", 1}}) {
    // An earlier case may have renamed the collider, so each case starts from the same name.
    l.Colliders[0].Name = "Collider1";
    host.Answers.clear();
    host.Asked.clear();
    for (const std::string& a : c.Answers) host.Answers.push_back({.Ok = true, .Text = a});
    EXPECT_TRUE(AskRenameCollider(0, l, host));
    EXPECT_EQ(l.Colliders[0].Name, c.Name);
    EXPECT_EQ(host.Asked.size(), c.Asked);
    EXPECT_EQ(host.Asked[0].Caption, "Rename collider");
    EXPECT_EQ(host.Asked[0].Text, "Collider1");
  }
  // False means a bad index; an unchanged name still returned true above.
  EXPECT_FALSE(AskRenameCollider(2, l, host));
}

TEST(ColliderLists, RowsListsAndCopies) {
  TSkelCollider c = NewSkelCollider("Head");
  c.BoneName = "Neck";
  c.ColliderType = ctCylinder;
  EXPECT_EQ(ColliderRowText(c), "+ c Head Neck");
  c.Visible = false;
  // A type without a letter of its own shows as U, and a hidden collider starts with \x96 instead
  // of +.
  c.ColliderType = 9;
  EXPECT_EQ(ColliderRowText(c), "\x96 U Head Neck");

  TSkelCollidersList lists;
  EXPECT_TRUE(InsertColliderList(0, lists));
  lists[0].Colliders = {c};
  // Clones list 0 with its colliders and puts the copy in front.
  EXPECT_TRUE(InsertColliderList(0, lists));
  EXPECT_EQ(ColliderListsText(lists), "CollList2\r\nCollList1\r\n");
  EXPECT_EQ(CollidersText(lists[0]), "\x96 U Head Neck\r\n");
  // Starting with three lists shows that copying replaces the target and shrinks it to two;
  // appending then gives 2 + 2 = 4.
  TSkelCollidersList copy = {TSkelColliders{"Gone", {}}, TSkelColliders{}, TSkelColliders{}};
  CopyCollidersList(copy, lists);
  EXPECT_EQ(ColliderListsText(copy), ColliderListsText(lists));
  AppendCollidersList(copy, lists);
  EXPECT_EQ(copy.size(), 4u);
  EXPECT_EQ(copy[3].Colliders[0].BoneName, "Neck");
}

}  // namespace
