#pragma once

// Smoothing-group selection: the smoothing-groups window's buttons select, deselect, associate
// or remove the triangles of one group (1..32, or 0 for "no group") in the current mesh and face
// group, and count which groups are in use. The editing guard (a current mesh, and for the
// command a current face group) is the caller's.

#include <array>
#include <cstdint>

#include "model/document.h"
#include "model/model_records.h"

// Modes of SmoothGroupTrianglesCommand; any other mode removes the selected triangles from the
// group.
enum : int32_t { sgSelect = 0, sgAssociate = 1, sgRemove = 2, sgDeselect = 4 };

// Group 0..32 (other numbers do nothing) in the document's mesh Mesh, face group FaceGroup. One
// undo point before the first change and the change recorded on the document (a new selection
// of triangles, or their smoothing groups); a call that changes nothing adds and records
// nothing and returns false.
bool SmoothGroupTrianglesCommand(TDocument& Doc, int32_t Mesh, int32_t FaceGroup, int32_t Group,
                                 int32_t Mode);

// Adds to Counters[j] the triangles that have bit j: the selected triangles of the face group,
// or all of them, or all triangles of the mesh with AllFaceGroups. The caller zeroes them.
void CountSmoothGroupUse(const TMeshAs& Model, int32_t Mesh, int32_t FaceGroup,
                         std::array<int32_t, 32>& Counters, bool SelectedOnly, bool AllFaceGroups);
