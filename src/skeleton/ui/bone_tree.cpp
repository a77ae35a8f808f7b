#include "skeleton/ui/bone_tree.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <deque>
#include <string>
#include <vector>

#include "common/core_routines.h"
#include "common/model_text.h"
#include "engine/actor.h"
#include "engine/ascii_text.h"
#include "skeleton/skel_list.h"
#include "skeleton/skel_view.h"

namespace {

std::string NodeText(const QTreeWidgetItem* Item) {
  return Item->text(0).toUtf8().toStdString();
}

}  // namespace

void FillBonesTree(const TSkelBones& Bones, QTreeWidget* Tree, bool ShowIDs, bool Expand) {
  if (!Tree) return;
  std::string remembered;
  QTreeWidgetItem* selected = Tree->currentItem();
  if (!selected || !selected->isSelected()) {
    const QList<QTreeWidgetItem*> items = Tree->selectedItems();
    selected = items.isEmpty() ? nullptr : items.first();
  }
  if (selected) remembered = NodeText(selected);

  // A refill is no user's choice: no change handler runs for the nodes that go and come back,
  // so what the selection switched on (the pose edits among them) stays as it was. Only the
  // tree's own signals are held; the tree keeps its items' selected state through the
  // selection model's signals.
  const QSignalBlocker blocker(Tree);
  Tree->clear();
  auto* top = new QTreeWidgetItem(Tree, QStringList(QStringLiteral("Bone's root")));
  top->setData(0, Qt::UserRole, kBonesRootData);

  const std::vector<int32_t> parents = BoneTreeParents(Bones);
  std::vector<std::vector<int32_t>> children(Bones.size());
  std::vector<int32_t> roots;
  for (size_t i = 0; i < Bones.size(); ++i)
    (parents[i] < 0 ? roots : children[static_cast<size_t>(parents[i])])
        .push_back(static_cast<int32_t>(i));

  // Breadth first, without recursion: a chain of thousands of bones is as deep as it is long.
  std::deque<std::pair<int32_t, QTreeWidgetItem*>> pending;
  const auto add = [&](int32_t b, QTreeWidgetItem* parent) {
    const TSkelBone& bone = Bones[static_cast<size_t>(b)];
    std::string text = bone.Name;
    if (ShowIDs) text += " ( " + std::to_string(bone.ID) + " )";
    auto* item = new QTreeWidgetItem(parent, QStringList(FromModel(text)));
    item->setData(0, Qt::UserRole, static_cast<int>(bone.ID));
    pending.emplace_back(b, item);
  };
  for (const int32_t r : roots) add(r, top);
  while (!pending.empty()) {
    const auto [b, item] = pending.front();
    pending.pop_front();
    for (const int32_t c : children[static_cast<size_t>(b)]) add(c, item);
  }

  if (Expand) Tree->expandAll();

  if (remembered.empty()) return;
  for (QTreeWidgetItemIterator it(Tree); *it; ++it) {
    if (!SameTextAscii(NodeText(*it), remembered)) continue;
    Tree->setCurrentItem(*it);
    break;
  }
}

bool EnsureTreeSelection(QTreeWidget* Tree, bool BeepWhenNone) {
  if (Tree && !Tree->selectedItems().isEmpty()) return true;
  if (BeepWhenNone) Beep();
  if (Tree && Tree->topLevelItemCount() > 0) Tree->setCurrentItem(Tree->topLevelItem(0));
  return false;
}

int32_t FirstSelectedIndex(const QAbstractItemView* ListView) {
  const QItemSelectionModel* selection = ListView ? ListView->selectionModel() : nullptr;
  if (!selection) return -1;
  int32_t first = -1;
  for (const QItemSelectionRange& range : selection->selection())
    if (range.isValid() && (first < 0 || range.top() < first)) first = range.top();
  return first;
}

void EnsureActorSkeleton(TGLActor& Actor, QTreeWidget* Tree, TSkelListA& Skel) {
  if (EnsureActorBones(Actor, Skel)) FillBonesTree(Skel.Bones, Tree, true, true);
}
