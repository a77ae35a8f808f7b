#pragma once

// What the morph page shows of its selection and the edits it writes back: the positions of the
// shown frame of a member mesh, or a bone's path through the frames of an animation; the bone's
// matrix as position, rotation and scale; the frame collider as a box and a sphere; and the
// edited position of the one selected vertex of the shown frame.
//
// The selection comes as plain indices (the page's guards resolved them): collection, animation,
// frame, and the node data of the meshes-and-bones tree (-1 the first node, 0..99999 a bone,
// 100000 and above a mesh). Every routine checks them against the data and refuses what does not
// fit; the edits call BeforeChange right before their first change, so a caller can take one undo
// point per edit, and none for an edit that changes nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"
#include "model/point_markers.h"
#include "morph/morph_views.h"

struct TMorphViewSel {
  int32_t Col = -1;
  int32_t Anim = -1;
  int32_t Frame = -1;
  // The meshes-and-bones tree's selected node data (-1: the first node or none).
  int32_t Node = -1;
};

// The points object of the page: one position per vertex of the shown frame, or one per frame
// of a bone's path.
struct TMorphPointsView {
  std::vector<TAffineVector> Positions;
  // One colour per position: the selected or the plain marker colour.
  std::vector<TVector> Colors;
  // The selected entries, and the position of the first of them.
  int32_t SelectedCount = 0;
  TAffineVector FirstSelected{0, 0, 0};
  // The vertex position edit is shown: a frame of a mesh with exactly one vertex selected.
  bool ShowVertexEdit = false;
  // The positions are a bone's path (not a frame's vertices).
  bool BonePath = false;
  // No member or bone is chosen: the positions are the shown frame of every visible member
  // mesh, in mesh order, so that the page shows the frame although the model's displays are
  // empty. They are a view only: nothing of them is picked or edited.
  bool AllMembers = false;
};

// Builds the points view and fits Sel to it (kept flags stay, new ones are false; emptied when
// nothing can be selected).
TMorphPointsView UpdateMorphPointsView(const TMeshAs& Meshes, TMorphCols& Cols, TMorphSel& Sel,
                                       const TMorphViewSel& S,
                                       const TPointMarkerColors& Colours = {});

// Moves the key of bone S.Node in frame Frame of animation S.Anim to World (the collection's
// space), as a drag of the bone's path does: the translation row of the bone's matrix takes
// World brought into its parent's space. False when the frame names no key.
bool SetMorphBoneKeyPosition(TMorphCols& Cols, const TMorphViewSel& S, int32_t Frame,
                             const TAffineVector& World);

// Bone b of a non-proxy collection in frame f of animation a: its matrix, or null when any
// index does not fit (the bone must lie below BonesCount and within the animation's tracks).
TMatrix* MorphBoneFrameMatrix(TMorphCols& Cols, const TMorphViewSel& S);

// The bone's matrix as the bone tab shows it: the translation row and the lengths of the three
// axis rows.
struct TMorphBoneEdits {
  TAffineVector Position{0, 0, 0};
  TAffineVector Scale{1, 1, 1};
};
TMorphBoneEdits MorphBoneEditsOf(const TMatrix& L);
// The matrix the bone tab's values give: each axis row of Rotation scaled by its scale
// component, the translation row (Position, 1).
TMatrix MorphBoneMatrixFromEdits(const TMatrix& Rotation, const TMorphBoneEdits& Edits);

// The bone's world matrix in the selected frame (its matrix composed with its ancestors', parent
// cycles broken first); false, and identity, when the selection names no bone matrix.
bool ShowMorphBoneMatrix(TMorphCols& Cols, const TMorphViewSel& S, TMatrix& World, TMatrix& Local);
// Stores L as the bone's matrix in the selected frame. False, nothing stored, when the selection
// names no bone matrix; true without a change (and without BeforeChange) when L is stored
// already.
bool ApplyMorphBoneEdits(TMorphCols& Cols, const TMorphViewSel& S, const TMatrix& L,
                         const std::function<void()>& BeforeChange);

// The collider of the selected frame (non-proxy collection, animation a, frame f below the
// animation's frame count and collider count); null when none.
TMorphColl* MorphFrameCollider(TMorphCols& Cols, const TMorphViewSel& S);
// The box a collider shows: its size (BoxMax - BoxMin) and its centre (the middle of the two
// corners moved by Position).
void MorphColliderBox(const TMorphColl& K, TAffineVector& Size, TAffineVector& Centre);
// Stores the collider of the selected frame and the collection's collider name. False, nothing
// stored, without such a collider.
bool ApplyMorphFrameCollider(TMorphCols& Cols, const TMorphViewSel& S, const TMorphColl& K,
                             const std::string& ColliderName,
                             const std::function<void()>& BeforeChange);

// Writes P into the one selected vertex of the shown frame: the member mesh of the selected node
// in animation a, frame f. False, nothing written, unless the collection (not a proxy), the
// animation, the frame, the mesh, its frame and exactly one selected vertex all exist.
bool SetSelMorphVertexPos(TMeshAs& Meshes, const TMorphCols& Cols, const TMorphSel& Sel,
                          const TMorphViewSel& S, const TAffineVector& P,
                          const std::function<void()>& BeforeChange);
