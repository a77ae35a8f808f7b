/*
 * Checks the helpers that show a bone list as a tree, keep or force a selection in it, and give an
 * actor its first bone. Trees are turned into text, so one string comparison covers node order,
 * nesting, labels and the bone IDs stored in the nodes. Each test runs a table of cases with a new
 * widget per case, which keeps selection and expansion from leaking from one case to the next.
 */
#include "skeleton/ui/bone_tree.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <string>
#include <vector>

#include "../../model/mesh_fixtures.h"
#include "engine/actor.h"
#include "engine/skeleton.h"
#include "skeleton/skel_list.h"

using fixtures::BeepCounter;
using fixtures::Bone;

namespace {

// "text #data" and a line end.
std::string NodeLine(const QTreeWidgetItem* item) {
  // A node without stored data reads as 0, which is why a plain item shows up as "#0".
  return item->text(0).toStdString() + " #" + std::to_string(item->data(0, Qt::UserRole).toInt()) +
         "\n";
}

// The tree as text: one line per node in display order, indented by depth.
std::string Dump(QTreeWidget& tree) {
  std::string out;
  // The iterator walks parents before children and also visits the children of closed nodes, so a
  // collapsed tree gives the same text as an open one.
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
    int depth = 0;
    // Depth is the number of ancestors: "Hand" lies below "Arm", "Hip" and the top node, so it is
    // indented by six spaces.
    for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + NodeLine(*it);
  }
  return out;
}

// Nodes with children that are open, and those that are closed.
std::pair<int, int> OpenAndClosed(QTreeWidget& tree) {
  std::pair<int, int> r{0, 0};
  for (QTreeWidgetItemIterator it(&tree); *it; ++it)
    if ((*it)->childCount() > 0) ((*it)->isExpanded() ? r.first : r.second)++;
  return r;
}

// The selected nodes, one line each.
std::string Selected(QTreeWidget& tree) {
  std::string out;
  for (const QTreeWidgetItem* item : tree.selectedItems()) out += NodeLine(item);
  return out;
}

// The match is exact, including case and any ID in the text; the result is the first hit in
// display order, or null.
QTreeWidgetItem* FindNode(QTreeWidget& tree, const QString& text) {
  for (QTreeWidgetItemIterator it(&tree); *it; ++it)
    if ((*it)->text(0) == text) return *it;
  return nullptr;
}

// Beeps counted and heard while a test runs.
struct BeepsOn {
  // The old option is saved before it is switched on and put back by the destructor, so a test
  // leaves the global as it found it.
  BeepsOn() : Was(BeepOption) { BeepOption = true; }
  ~BeepsOn() { BeepOption = Was; }
  bool Was;
  BeepCounter Beeps;
};

// The IDs 0, 3, 2, 1 differ from the list positions on purpose. Hand's parent 1 is the position of
// Arm; read as an ID it would mean Leg, and the expected trees would not match.
const TSkelBones kArm = {Bone("Hip", 0, -1), Bone("Arm", 3, 0), Bone("Hand", 2, 1),
                         Bone("Leg", 1, 0)};

}  // namespace

TEST(BoneTree, FillShowsEveryBoneOnceUnderItsParentPosition) {
  struct Case {
    const char* What;
    TSkelBones Bones;
    bool ShowIDs, Expand;
    const char* Expected;
  };
  // The top node is there even for an empty list and carries -2, which no bone in these cases uses
  // as its ID. A bone whose parent cannot be used hangs directly under it instead of getting lost.
  const std::vector<Case> cases = {
      {"empty list", {}, true, true, "Bone's root #-2\n"},
      {"IDs shown, children in list order", kArm, true, true,
       "Bone's root #-2\n  Hip ( 0 ) #0\n    Arm ( 3 ) #3\n      Hand ( 2 ) #2\n"
       "    Leg ( 1 ) #1\n"},
      {"IDs hidden, closed", kArm, false, false,
       "Bone's root #-2\n  Hip #0\n    Arm #3\n      Hand #2\n    Leg #1\n"},
      // A parent is a list position, whatever IDs the bones have.
      {"parent taken as a list position",
       {Bone("A", 5, -1), Bone("B", 7, 0)},
       false,
       true,
       "Bone's root #-2\n  A #5\n    B #7\n"},
      {"parent outside the list or the bone itself: a root",
       {Bone("A", 0, -1), Bone("Lost", 1, 9), Bone("Self", 2, 2), Bone("Neg", 3, -5)},
       false,
       true,
       "Bone's root #-2\n  A #0\n  Lost #1\n  Self #2\n  Neg #3\n"},
      {"two bones that are each other's parent, with a child",
       {Bone("A", 0, 1), Bone("B", 1, 0), Bone("C", 2, 0), Bone("D", 3, -1)},
       false,
       true,
       "Bone's root #-2\n  A #0\n    C #2\n  B #1\n  D #3\n"},
      // Only the bones of the cycle become roots; the bone that leads into it stays a child.
      {"a cycle reached through another bone",
       {Bone("A", 0, 1), Bone("B", 1, 2), Bone("C", 2, 1)},
       false,
       true,
       "Bone's root #-2\n  B #1\n    A #0\n  C #2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    QTreeWidget tree;
    FillBonesTree(c.Bones, &tree, c.ShowIDs, c.Expand);
    EXPECT_EQ(Dump(tree), c.Expected);
    const auto [open, closed] = OpenAndClosed(tree);
    // Only the count that must be zero is checked: no closed node after expanding, no open one
    // otherwise. The empty list passes because its top node has no children.
    EXPECT_EQ(c.Expand ? closed : open, 0);
  }
}

TEST(BoneTree, FillReplacesTheOldNodes) {
  QTreeWidget tree;
  FillBonesTree(kArm, &tree, true, true);
  // The second list is shorter, so any node left over from the first fill would show in the text.
  FillBonesTree({Bone("Solo", 0, -1)}, &tree, false, true);
  EXPECT_EQ(Dump(tree), "Bone's root #-2\n  Solo #0\n");
}

TEST(BoneTree, FillSelectsTheNodeOfTheSameTextIgnoringCaseWithoutChangeSignals) {
  struct Case {
    const char* What;
    const char* SelectedBefore;  // null: none
    TSkelBones Bones;
    const char* SelectedAfter;
  };
  // The compared text includes the ID when IDs are shown, so "Arm ( 3 )" does not match the new
  // "Arm ( 4 )" and nothing is selected afterwards.
  const std::vector<Case> cases = {
      {"other case", "Hand ( 2 )", {Bone("hip", 0, -1), Bone("HAND", 2, 0)}, "HAND ( 2 ) #2\n"},
      {"the top node", "Bone's root", kArm, "Bone's root #-2\n"},
      // "LEG" under A comes before the root "leg" in display order, though not in list order.
      {"first match in display order",
       "Leg ( 1 )",
       {Bone("A", 0, -1), Bone("leg", 1, -1), Bone("LEG", 1, 0)},
       "LEG ( 1 ) #1\n"},
      {"text gone", "Arm ( 3 )", {Bone("Arm", 4, -1)}, ""},
      {"none before", nullptr, kArm, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    QTreeWidget tree;
    // The first fill and the initial selection come before the signals are connected, so only the
    // second fill can be counted.
    FillBonesTree(kArm, &tree, true, true);
    if (c.SelectedBefore) tree.setCurrentItem(FindNode(tree, c.SelectedBefore));
    // Clearing the tree reports the old selection gone; no signal may report the new one.
    int changes = 0;
    QObject::connect(&tree, &QTreeWidget::itemSelectionChanged, [&] {
      if (!tree.selectedItems().isEmpty()) ++changes;
    });
    QObject::connect(&tree, &QTreeWidget::currentItemChanged,
                     [&](QTreeWidgetItem* current) { changes += current != nullptr; });
    FillBonesTree(c.Bones, &tree, true, true);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Selected(tree), c.SelectedAfter);
    // The current item and the selected one must not drift apart: a current item, if there is one,
    // has to be selected.
    EXPECT_TRUE(!tree.currentItem() || tree.currentItem()->isSelected());
  }
}

TEST(BoneTree, EnsureTreeSelectionSelectsTheTopNodeWhenNoneIs) {
  struct Case {
    const char* What;
    bool Nodes;
    const char* SelectedBefore;  // null: none
    bool BeepWhenNone;
    bool Result;
    int Beeps;
    const char* SelectedAfter;
  };
  // The result tells whether something was selected before the call, not after it: with no
  // selection it is false even though the top node gets selected. The beep needs both a missing
  // selection and the flag.
  const std::vector<Case> cases = {
      {"selected, beep asked", true, "Arm", true, true, 0, "Arm #3\n"},
      {"none, beep", true, nullptr, true, false, 1, "Bone's root #-2\n"},
      {"none, no beep", true, nullptr, false, false, 0, "Bone's root #-2\n"},
      {"empty tree, beep", false, nullptr, true, false, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    QTreeWidget tree;
    if (c.Nodes) FillBonesTree(kArm, &tree, false, true);
    if (c.SelectedBefore) tree.setCurrentItem(FindNode(tree, c.SelectedBefore));
    // Created after the setup, so that only beeps from the call under test are counted.
    BeepsOn beeps;
    EXPECT_EQ(EnsureTreeSelection(&tree, c.BeepWhenNone), c.Result);
    EXPECT_EQ(beeps.Beeps.Count, c.Beeps);
    EXPECT_EQ(Selected(tree), c.SelectedAfter);
  }
}

TEST(BoneTree, FirstSelectedIndexIsTheLowestSelectedRow) {
  struct Case {
    const char* What;
    std::vector<int> Selected;
    int Expected;
  };
  const std::vector<Case> cases = {
      {"none", {}, -1}, {"one", {2}, 2}, {"several, lowest not selected first", {4, 1, 3}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    QListWidget list;
    // The default mode keeps a single selected row, so the case with three rows would not be
    // possible without this.
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int i = 0; i < 5; ++i) list.addItem(QString::number(i));
    // Rows are selected in the order given; with 4, 1, 3 the answer must be 1, not the first row
    // selected.
    for (const int row : c.Selected) list.item(row)->setSelected(true);
    EXPECT_EQ(FirstSelectedIndex(&list), c.Expected);
  }
}

TEST(BoneTree, EnsureActorSkeletonRebuildsOnlyWhenTheFirstBoneWasAdded) {
  struct Case {
    const char* What;
    TSkelBones Bones;
    bool Rebuilt;
  };
  const std::vector<Case> cases = {{"empty list", {}, true}, {"full list", kArm, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TSkelBones bones = c.Bones;
    TSkelAnims anims;
    TSkelListA skel(bones, anims);
    TGLActor actor;
    // The bone, the frame and the tree node named "Old" are markers: they vanish if the skeleton
    // and tree are rebuilt and remain if they are left alone.
    actor.Skeleton.RootBones.Add(5, "Old");
    actor.Skeleton.Frames.Add("Old");
    QTreeWidget tree;
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList("Old node")));

    EnsureActorSkeleton(actor, &tree, skel);

    if (c.Rebuilt) {
      ASSERT_EQ(bones.size(), 1u);
      EXPECT_EQ(bones[0].Name, "Bone1");
      ASSERT_EQ(actor.Skeleton.BoneCount(), 1);
      EXPECT_EQ(actor.Skeleton.RootBones[0]->Name, "Bone1");
      EXPECT_EQ(actor.Skeleton.RootBones[0]->BoneID, 0);
      // A rebuild drops the old frames as well, since they belonged to the replaced bones.
      EXPECT_TRUE(actor.Skeleton.Frames.Empty());
      EXPECT_EQ(Dump(tree), "Bone's root #-2\n  Bone1 ( 0 ) #0\n");
      EXPECT_EQ(OpenAndClosed(tree).second, 0);
    } else {
      // The "Old" skeleton does not match this bone list, yet it stays: only an empty list
      // triggers the rebuild, and the two are not compared.
      EXPECT_EQ(bones.size(), c.Bones.size());
      ASSERT_EQ(actor.Skeleton.BoneCount(), 1);
      EXPECT_EQ(actor.Skeleton.RootBones[0]->Name, "Old");
      EXPECT_EQ(actor.Skeleton.Frames.Count(), 1);
      EXPECT_EQ(Dump(tree), "Old node #0\n");
    }
  }
}
