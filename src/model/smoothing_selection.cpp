/*
 * Selects or deselects the triangles of one smoothing group in a face group, adds or removes that
 * group on the selected triangles, and counts how many triangles use each of the 32 groups. The
 * command announces each change to one undo object before writing it, and marks the document only
 * if something changed. Counting reads the same bits and leaves the model as it is.
 */
#include "model/smoothing_selection.h"

#include <string>

#include "engine/checked_index.h"
#include "model/mesh_helpers.h"
#include "model/undo_history.h"

namespace {

// Group N: bit N - 1 set; group 0: no bit set.
bool InGroup(const TTrigA& t, int32_t Group) {
  return Group == 0 ? t.SmoothGroups == 0 : t.InSmoothGroup(Group);
}

void CountBits(const TTrigA& t, std::array<int32_t, 32>& Counters) {
  // Group N is counted in Counters[N - 1]: SmoothGroups 5 raises Counters[0] and Counters[2], and
  // a triangle without bits raises nothing.
  for (int j = 0; j < 32; ++j)
    if (t.SmoothGroups & (uint32_t{1} << j)) ++Counters[static_cast<size_t>(j)];
}

}  // namespace

bool SmoothGroupTrianglesCommand(TDocument& Doc, int32_t Mesh, int32_t FaceGroup, int32_t Group,
                                 int32_t Mode) {
  if (Group < 0 || Group > 32 || !ValidIndex(Doc.MeshA1, Mesh)) return false;
  TMeshA& mesh = Doc.MeshA1[static_cast<size_t>(Mesh)];
  if (!ValidFaceGroup(mesh, FaceGroup)) return false;

  const char* caption = Mode == sgSelect     ? "Select triangles of smooth group "
                        : Mode == sgDeselect ? "DeSelect triangles of smooth group "
                                             : "Associate triangles of smooth group ";
  TUndoPointOnce undo(&Doc.Undo, caption + std::to_string(Group));
  const uint32_t bit = SmoothGroupBit(Group);
  for (TTrigA& t : mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig) {
    if (Mode == sgSelect) {
      // Triangles already in the wanted state are skipped, so a command without effect never
      // reaches BeforeChange.
      if (!InGroup(t, Group) || t.IsSelected()) continue;
      undo.BeforeChange();
      t.Selected = 1;
    } else if (Mode == sgDeselect) {
      if (!InGroup(t, Group) || !t.IsSelected()) continue;
      undo.BeforeChange();
      t.Selected = 0;
    } else if (Mode == sgAssociate) {
      if (!t.IsSelected()) continue;
      if (Group == 0 ? t.SmoothGroups == 0 : (t.SmoothGroups & bit) != 0) continue;
      undo.BeforeChange();
      // Joining group 2 turns 5 into 7, keeping the other groups; group 0 clears them all.
      t.SmoothGroups = Group == 0 ? 0 : t.SmoothGroups | bit;
    } else {
      // Every other Mode value lands here. Group 0 has no bit to take away, so it changes nothing.
      if (!t.IsSelected() || Group == 0 || (t.SmoothGroups & bit) == 0) continue;
      undo.BeforeChange();
      t.SmoothGroups = t.SmoothGroups & ~bit;
    }
  }
  if (!undo.Added()) return false;
  if (Mode == sgSelect || Mode == sgDeselect)
    Doc.Mark(TChanges(TChange::Selection) | TChange::RepaintTriangleList |
             TChange::RedrawTriangles);
  else
    Doc.Mark(TChanges(TChange::Triangles) | TChange::RebuildCurrent | TChange::RedrawTexPoints);
  return true;
}

// Adds to Counters without zeroing them, so the caller clears them first or accumulates over
// several calls.
void CountSmoothGroupUse(const TMeshAs& Model, int32_t Mesh, int32_t FaceGroup,
                         std::array<int32_t, 32>& Counters, bool SelectedOnly, bool AllFaceGroups) {
  if (!ValidIndex(Model, Mesh)) return;
  const TMeshA& mesh = Model[static_cast<size_t>(Mesh)];
  if (mesh.MeshType == mtProxy) return;
  // SelectedOnly wins over AllFaceGroups: with both set, only FaceGroup is counted.
  if (!SelectedOnly && AllFaceGroups) {
    for (const TFaceA& group : mesh.FaceG)
      for (const TTrigA& t : group.FgTrig) CountBits(t, Counters);
    return;
  }
  // Without a valid face group (the guard asks only for a mesh) there is nothing to count.
  if (!ValidFaceGroup(mesh, FaceGroup)) return;
  for (const TTrigA& t : mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig)
    if (!SelectedOnly || t.IsSelected()) CountBits(t, Counters);
}
