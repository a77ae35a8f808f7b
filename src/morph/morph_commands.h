#pragma once

// The morph page's commands: collections (insert or proxy, delete, rename, re-parent, parent
// bone), member meshes and bones (add, remove, rename, re-parent), the frame collider's name,
// animations (clone, delete, rename, move, mode and interval) and frames (clone, delete, move,
// copy to another animation); the builders and guards of the page's trees and lists; the dumps.
//
// Each command works on two levels that must stay in step: the collection's records (the
// animations with their bone tracks and frame colliders) and the member meshes' vertex
// animations; the page's button commands run both and then the repairs CheckMeshVertexAnims and
// CheckMorphColBones. Every command first checks that the tree or list it reads still matches
// the records; a stale view is rebuilt and the command does nothing (one more click repeats it).
// Dialogs go through the host; a refusal or a cancel changes nothing and adds no undo point.
// Run every command through the command runner: the undo point is taken right before the first
// change, and the runner keeps one per command.

#include <cstdint>
#include <string>

#include "model/document.h"
#include "model/editor_host.h"
#include "morph/morph_views.h"

// ---- The collections tree ----

// Rebuilds the tree: "Root" (data -1), each collection under its parent ("Bone %d) %s %s":
// ParentBone + 1, the name, "[target]" for a proxy). A collection whose parent does not exist,
// or that sits on a parent cycle, loses its ParentName and hangs under "Root". Selects the
// node with data Sel when Sel is within -1 .. count - 1, else the node with the data of the
// node selected before.
void FillMorphColTree(TMorphCols& Cols, TMorphTree& Tree, int32_t Sel);
// True when the tree holds a node per collection plus "Root"; else rebuilds it and false.
bool MorphColTreeIsValid(TMorphCols& Cols, TMorphTree& Tree);
// The selected node's data (-1 when none); true when a collection node is selected.
bool GetTreeViewSelData(const TMorphTree& Tree, int32_t& Index);

// ---- The meshes-and-bones tree ----

// Rebuilds the tree of the collection selected in ColTree: "Meshes and bones" (data -1), the
// member meshes ("%d mesh) %s", data kMorphMeshNodeBase + mesh index), then the bones under
// their parents ("%d bone) %s", data the bone index). A bone whose parent cannot be reached
// loses its ParentName and hangs under the first node. Sel -2 reselects the node at the
// position selected before. False (only the first node) for no collection or a proxy.
bool FillMorphMeshBoneTree(const TMeshAs& Meshes, TMorphCols& Cols, TMorphTree& ColTree,
                           int32_t Sel, TMorphTree& Tree);
bool GetSelMorphBoneIndex(const TMorphTree& Tree, int32_t& Bone);
bool IsMorphMeshNodeSelected(const TMorphTree& Tree, int32_t& Mesh);
// As IsMorphMeshNodeSelected, and the mesh is one of the model.
bool GetSelMorphMeshIndex(const TMeshAs& Meshes, const TMorphTree& Tree, int32_t& Mesh);
// The selected mesh node's mesh, -1 when none.
int32_t GetMorphMeshNodeIndex(const TMeshAs& Meshes, const TMorphTree& Tree);

// Whether the page lets a drag start: on the collections tree a collection node is selected;
// on the meshes-and-bones tree a bone node (never a mesh node).
bool MorphColDragAllowed(const TMorphTree& Tree);
bool MorphBoneDragAllowed(const TMorphTree& Tree);

// ---- The animation and frame lists ----

// The animations of the selected collection (a proxy's target's). Sel -3: the collection's
// SelAnim; -1 .. n - 1: that row; else (-2) the row selected before; clamped to the rows.
void FillMorphAnimList(TMorphCols& Cols, TMorphTree& Tree, TMorphList& List, int32_t Sel);
// Rows "1", "2", ... for the frames of the selected animation (none for a proxy). Sel as
// above, -3 taking the collection's SelFrame.
void FillMorphFrameList(TMorphCols& Cols, TMorphTree& Tree, TMorphList& List, int32_t Sel,
                        TMorphList& Frames);
bool GetListBoxSelIndex(const TMorphList& List, int32_t& Index);
bool GetListViewSelIndex(const TMorphList& List, int32_t& Index);
// True when the list shows the selected collection's animations (a proxy's never count: its
// list is refilled whenever the target has animations); else refilled and false.
bool MorphAnimListIsValid(TMorphCols& Cols, TMorphTree& Tree, TMorphList& List);
// True when the frames list shows the selected animation's frames; else refilled and false.
bool MorphFrameListIsValid(TMorphCols& Cols, TMorphTree& Tree, TMorphList& List,
                           TMorphList& Frames);

// The page's mode list and interval edit for the selected animation.
struct TMorphAnimSettings {
  // The three controls are enabled (a collection that is no proxy).
  bool Enabled = false;
  // Mode and Interval hold an animation's values to show; else the controls keep theirs.
  bool Show = false;
  uint8_t Mode = maLoop;
  int32_t Interval = 1000;
};

// ---- Page state ----

// Empties the four views as a new model does: the collections tree keeps "Root".
void ClearMorphViews(TMorphViews& Views);
// Rebuilds every view of the morph page at the saved selection (collections tree node
// position, animation row, frame row) and gives the selected animation's settings.
TMorphAnimSettings RefreshMorphPanel(const TMeshAs& Meshes, TMorphCols& Cols,
                                     const TMorphPanelSel& Sel, TMorphViews& Views);

// ---- Dumps: lines ended by CR LF, appended to Text ----

void DumpMorphCols(const TMorphCols& Cols, std::string& Text);
void DumpMorphColsBrief(const TMorphCols& Cols, std::string& Text);
void DumpMorphColBones(const TMorphCols& Cols, std::string& Text);
void DumpMeshVertexAnims(const TMeshAs& Meshes, std::string& Text);

// ---- Commands ----

class TMorphCommands {
 public:
  TMorphCommands(TDocument& Doc, TEditorHost& Host, TMorphViews Views)
      : FDoc(Doc), FHost(Host), FViews(Views) {}

  // ---- Collections ----
  // The new collection's index; -1 when nothing was inserted. Asks "Collection" or "Proxy"
  // (and the proxy's target) when a collection that is no proxy exists.
  int32_t InsertMorphCol(bool Refresh = true);
  // The deleted index, -1 when none; its children move up to its parent.
  int32_t DeleteMorphCol(bool Refresh = true);
  // Renames the collection with its children's parents, proxies' targets, member meshes and
  // scenario entries.
  bool RenameMorphCol(bool Refresh = true);
  // Hangs the collection at DraggedNode under the one at TargetNode ("Root": a root). Refused
  // (-1) for a drop onto itself or its own descendant. Else the target's position.
  int32_t MorphColTreeDragDrop(int32_t TargetNode, bool Refresh, int32_t DraggedNode);
  // Asks which bone of the parent collection this one hangs on.
  bool SetMorphColParentBone();

  // ---- Member meshes, bones, collider name ----
  // The added mesh's index, -2 for a new bone, -1 when nothing changed.
  int32_t AddMorphColMeshOrBone();
  // The removed mesh's index, -2 for a deleted bone, -1 when nothing changed.
  int32_t DeleteMorphColMeshOrBone();
  bool RenameMorphBoneOrCollider(bool Collider);
  // Hangs the bone at DraggedNode under the bone at TargetNode (the first node: a root).
  // Refused (false) for a drop onto itself or its own descendant.
  bool MorphBoneTreeDragDrop(bool Refresh, int32_t DraggedNode, int32_t TargetNode);
  // Parents before children in the selected collection's bones (not for a proxy); the parts
  // hanging on a moved bone follow it. True.
  bool SortSelMorphColBones();

  // ---- Animations: collection level (the index worked on, -1 when a guard failed) ----
  int32_t CloneMorphAnim(bool Refresh = true);
  int32_t DeleteMorphAnim(bool Refresh = true);
  bool RenameMorphAnim(bool Refresh = true);
  int32_t MoveMorphAnimUp(bool Refresh = true);
  int32_t MoveMorphAnimDown(bool Refresh = true);
  // ---- Animations: mesh level ----
  bool CloneMeshVertexAnim(int32_t A);
  bool DeleteMeshVertexAnim(int32_t A);
  bool MoveMeshVertexAnim(bool Up, int32_t A);

  // ---- Frames: collection level (the frame index worked on, -1 when a guard failed) ----
  int32_t CloneMorphFrame();
  int32_t DeleteMorphFrame();
  int32_t MoveMorphFrameUp();
  int32_t MoveMorphFrameDown();
  // ---- Frames: mesh level ----
  bool CloneMorphFrameInMesh(int32_t A, int32_t F);
  bool DeleteMorphFrameInMesh(int32_t A, int32_t F);
  bool MoveMorphFrameInMesh(bool Up, int32_t F, int32_t A);
  // Both levels: appends the selected frame to another animation of the collection.
  bool CopyMorphFrameToAnim();

  // ---- The selected animation's settings ----
  // Shows the selected animation's mode and interval (Store: the collection remembers the
  // list's row). The animation index, -1 when none.
  int32_t ShowMorphAnimSettings(bool Store, TMorphAnimSettings& Shown);
  // Mode and interval of the selected animation (no proxy). Like the page's other settings
  // this adds no undo point; the document counts as modified.
  void SetMorphAnimModeInterval(uint8_t Mode, int32_t Interval);
  // The collection remembers the frames list's row.
  void StoreMorphSelFrame();

  // ---- The page's buttons: each one command, repairs included ----
  void InsertCollection();  // "Insert (clone animations ..."
  void DeleteCollection();  // collections "Delete"
  void RenameCollection();  // collections "Rename ..."
  bool DropOnCollectionTree(int32_t TargetNode, int32_t DraggedNode);
  void SelectParentBone();      // "Select parent bone ..."
  void UpdateCollectionTree();  // Ctrl: sort; Shift: brief dump
  void AddMeshOrBone();         // "Insert mesh or matrix ..."
  void DeleteMeshOrBone();      // meshes-and-bones "Delete"
  void RenameBone();            // Shift: rename the collider
  bool DropOnMeshBoneTree(int32_t DraggedNode, int32_t TargetNode);
  void UpdateMeshBoneTree();  // Shift: dump; Ctrl: sort
  void UpdateAnimList();      // Shift, Alt: dumps
  void CloneAnim();           // animations "Clone or Insert"
  void DeleteAnim();
  void RenameAnim();
  void MoveAnim(bool Up);
  void CloneFrame();  // frames "Clone or Insert"
  // The page then runs its frames list's selection handler.
  void DeleteFrame();
  void MoveFrame(bool Up);
  void CopyFrame();  // "Copy selected frame to ..."
  void UpdateFrameList();

  // Kept while the program runs: the insert dialog's last choice (0 "Collection", 1 "Proxy")
  // and the frame copy's last destination.
  int32_t InsertChoice = 0;
  std::string CopyFrameTarget;

 private:
  // Adds the command's undo point (the first one only, inside the runner) right before a
  // change, and marks the morph data changed.
  void MorphUndoHook(const std::string& Caption);
  // The guard chain: the selected collection (TreeGuard; ColGuard: no proxy), its animation,
  // its frame.
  bool TreeGuard(int32_t& C);
  bool ColGuard(int32_t& C);
  bool AnimGuard(int32_t& C, int32_t& A);
  bool FrameGuard(int32_t& C, int32_t& A, int32_t& F);
  // The mesh-level guard: the selected collection, of which A is an animation (else a beep).
  bool MeshAnimGuard(int32_t A, int32_t& C);
  // The two repairs after a change of shape, when the command changed something (a refused
  // command changes nothing, not even by a repair).
  void Repair();

  TDocument& FDoc;
  TEditorHost& FHost;
  TMorphViews FViews;
  // The running button command took its undo point.
  bool FChanged = false;
};
