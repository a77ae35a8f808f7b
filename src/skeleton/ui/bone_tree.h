#pragma once

// The bone list shown as a tree, and the selection helpers of the skeleton's lists.

#include <cstdint>

#include "model/model_records_ext.h"

class QAbstractItemView;
class QTreeWidget;
class TGLActor;
class TSkelListA;

// The tree's data role: the top node holds -2, every bone's node the bone's ID.
inline constexpr int32_t kBonesRootData = -2;

// Rebuilds Tree from Bones: the top node "Bone's root", under it the root bones in list order,
// under every bone the bones whose parent is its list position. A bone whose parent is outside
// the list, is itself, or closes a parent cycle is shown as a root, so that every bone appears
// once. ShowIDs appends " ( ID )" to the names; Expand opens every node. The node selected
// before is selected again by its text, ignoring ASCII case, without the tree's change signals.
void FillBonesTree(const TSkelBones& Bones, QTreeWidget* Tree, bool ShowIDs, bool Expand);

// True when a node is selected; otherwise beeps when BeepWhenNone and selects the top node.
bool EnsureTreeSelection(QTreeWidget* Tree, bool BeepWhenNone);

// The row of the first selected item, -1 when none is.
int32_t FirstSelectedIndex(const QAbstractItemView* ListView);

// When the bone list was empty and got its first bone, the actor's skeleton is rebuilt from it
// and the tree refilled; otherwise nothing happens.
void EnsureActorSkeleton(TGLActor& Actor, QTreeWidget* Tree, TSkelListA& Skel);
