/*
 * Carries out the skeleton editor's commands on animations, frames and bones, and holds the plain
 * routines for bone order, matrices and the line drawing. A typical command checks the selection
 * and the document's current indices, beeps and returns false when they do not fit, adds an undo
 * point, edits the skeleton, refreshes the lists and marks the document through Changed. The undo
 * point has to come before the first edit, and the lists are refreshed after it. CurAnim, CurFrame
 * and CurBoneID in the document are shared by the commands. CurFrame counts frames across the
 * animations, so it is converted to an animation and a frame in it before any track is indexed.
 */
#include "skeleton/skel_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/edit_frame_logic.h"
#include "common/geometry_3d.h"
#include "common/string_toolkit.h"
#include "engine/ascii_text.h"
#include "engine/vector_geometry.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/mesh_helpers.h"
#include "skeleton/skel_list.h"

// ---- Lists ----

int32_t TSkelRowList::FirstSelected() const {
  for (int32_t r = 0; r < Count(); ++r)
    if (Selected(r)) return r;
  return -1;
}

// A Row outside the list matches no row, so the call clears the selection and sets the item index
// to -1.
void TSkelRowList::SelectOnly(int32_t Row) {
  for (int32_t r = 0; r < Count(); ++r) SetSelected(r, r == Row);
  SetItemIndex(Row >= 0 && Row < Count() ? Row : -1);
}

std::vector<bool> TSkelRowList::SelectedFlags() const {
  std::vector<bool> flags(static_cast<size_t>(Count()));
  for (int32_t r = 0; r < Count(); ++r) flags[static_cast<size_t>(r)] = Selected(r);
  return flags;
}

// The row is clamped into 0..Count, so a Row past the end appends. The new row starts unselected,
// and an item index at or below the insertion point moves down by one to stay on the same item.
void TSkelRows::Insert(int32_t Row, const std::string& Caption) {
  Rows.insert(Rows.begin() + std::clamp(Row, 0, Count()), TRow{Caption, false});
  if (Index >= Row) ++Index;
}

// Row must exist. Removing the indexed row leaves Index on the row that moves up into its place;
// if it was the last row, Index steps back by one, which gives -1 once the list is empty.
void TSkelRows::Remove(int32_t Row) {
  Rows.erase(Rows.begin() + Row);
  if (Index > Row || Index >= Count()) --Index;
}

void TSkelRows::Clear() {
  Rows.clear();
  Index = -1;
}

std::vector<std::string> TSkelRows::Captions() const {
  std::vector<std::string> out;
  for (const TRow& r : Rows) out.push_back(r.Caption);
  return out;
}

// Reads each bone's Parent as a position in the list and returns a forest that can be walked
// upwards without looping. A parent out of range or equal to the bone itself becomes -1, a root.
std::vector<int32_t> BoneTreeParents(const TSkelBones& Bones) {
  const auto n = static_cast<int32_t>(Bones.size());
  std::vector<int32_t> parents(Bones.size(), -1);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t p = Bones[static_cast<size_t>(i)].Parent;
    if (p >= 0 && p < n && p != i) parents[static_cast<size_t>(i)] = p;
  }
  // One walk per bone up to the first bone already placed, so every bone is visited a bounded
  // number of times; a walk that closes a cycle makes the cycle's bones roots.
  std::vector<uint8_t> state(Bones.size(), 0);  // 0 open, 1 on the current walk, 2 placed
  std::vector<int32_t> walk;
  // With parents 0 to 1, 1 to 2 and 2 to 1, the walk from 0 visits 0, 1, 2 and meets 1 again.
  // Bones 1 and 2 become roots, while bone 0, which only led into the cycle, keeps parent 1.
  for (int32_t s = 0; s < n; ++s) {
    walk.clear();
    int32_t b = s;
    while (b >= 0 && state[static_cast<size_t>(b)] == 0) {
      state[static_cast<size_t>(b)] = 1;
      walk.push_back(b);
      b = parents[static_cast<size_t>(b)];
    }
    // State 1 here means the walk ran into itself, and the cycle is the part of the walk from b
    // onwards. Stopping at a placed bone has state 2 and changes nothing.
    if (b >= 0 && state[static_cast<size_t>(b)] == 1)
      for (auto it = std::find(walk.begin(), walk.end(), b); it != walk.end(); ++it)
        parents[static_cast<size_t>(*it)] = -1;
    for (const int32_t w : walk) state[static_cast<size_t>(w)] = 2;
  }
  return parents;
}

// Lists every bone once, each parent before its children, which FrameModelMatrices depends on.
// With bones 1 and 2 under 0 and bone 3 under 1, the order is 0, 1, 3, 2.
std::vector<int32_t> BoneDisplayOrder(const TSkelBones& Bones) {
  const std::vector<int32_t> parents = BoneTreeParents(Bones);
  std::vector<std::vector<int32_t>> children(Bones.size());
  std::vector<int32_t> stack;
  for (size_t i = Bones.size(); i-- > 0;)
    (parents[i] < 0 ? stack : children[static_cast<size_t>(parents[i])])
        .push_back(static_cast<int32_t>(i));
  // Children were collected last first, so the stack pops them in list order.
  std::vector<int32_t> order;
  order.reserve(Bones.size());
  while (!stack.empty()) {
    const int32_t b = stack.back();
    stack.pop_back();
    order.push_back(b);
    const std::vector<int32_t>& c = children[static_cast<size_t>(b)];
    stack.insert(stack.end(), c.begin(), c.end());
  }
  return order;
}

int32_t TBoneTreeRows::SelectedData() const {
  return HasSelection() ? Nodes[static_cast<size_t>(Sel)].Data : -1;
}

// Rebuilds the nodes and finds the old selection again by its full caption. The caption holds the
// ID, so a bone whose number or name changed is no longer found and the selection ends empty;
// callers that renumber then select by name.
void TBoneTreeRows::Fill(const TSkelBones& Bones) {
  const std::string remembered = HasSelection() ? Nodes[static_cast<size_t>(Sel)].Text : "";
  Nodes.clear();
  // The top node is fixed at index 0 and carries -2, which keeps it apart from the -1 that
  // SelectedData gives when nothing is selected.
  Nodes.push_back({"Bone's root", "", -2});
  for (const int32_t b : BoneDisplayOrder(Bones)) {
    const TSkelBone& bone = Bones[static_cast<size_t>(b)];
    Nodes.push_back({bone.Name + " ( " + std::to_string(bone.ID) + " )", bone.Name, bone.ID});
  }
  Sel = -1;
  if (remembered.empty()) return;
  for (size_t i = 0; i < Nodes.size(); ++i)
    if (SameTextAscii(Nodes[i].Text, remembered)) {
      Sel = static_cast<int32_t>(i);
      return;
    }
}

// When no node matches, the selection stays as it was and the result is false. SelectBoneName
// behaves the same way.
bool TBoneTreeRows::SelectData(int32_t Data) {
  for (size_t i = 0; i < Nodes.size(); ++i)
    if (Nodes[i].Data == Data) {
      Sel = static_cast<int32_t>(i);
      return true;
    }
  return false;
}

bool TBoneTreeRows::SelectBoneName(const std::string& Name) {
  // Starts after the top node, whose empty Name would otherwise match a search for an empty name.
  for (size_t i = 1; i < Nodes.size(); ++i)
    if (SameTextAscii(Nodes[i].Name, Name)) {
      Sel = static_cast<int32_t>(i);
      return true;
    }
  return false;
}

void TBoneTreeRows::SetSelectedText(const std::string& Text) {
  if (HasSelection()) Nodes[static_cast<size_t>(Sel)].Text = Text;
}

// ---- Plain routines ----

void CollectBoneSubtree(const TSkelListA& Skel, int32_t BoneIndex, std::vector<int32_t>& Indices) {
  // Gives positions in the bone list, not IDs, with BoneIndex itself first. A bone index out of
  // range leaves the result empty.
  Indices.clear();
  const auto n = static_cast<int32_t>(Skel.Bones.size());
  if (BoneIndex < 0 || BoneIndex >= n) return;
  std::vector<std::vector<int32_t>> children(Skel.Bones.size());
  for (int32_t i = 0; i < n; ++i) {
    const int32_t p = Skel.Bones[static_cast<size_t>(i)].Parent;
    if (p >= 0 && p < n && p != i) children[static_cast<size_t>(p)].push_back(i);
  }
  // Depth first without recursion; a bone reached twice (a parent cycle) is taken once.
  std::vector<bool> taken(Skel.Bones.size(), false);
  std::vector<int32_t> stack{BoneIndex};
  while (!stack.empty()) {
    const int32_t b = stack.back();
    stack.pop_back();
    if (taken[static_cast<size_t>(b)]) continue;
    taken[static_cast<size_t>(b)] = true;
    Indices.push_back(b);
    const std::vector<int32_t>& c = children[static_cast<size_t>(b)];
    // Pushed in reverse so that the first child is popped first and the result keeps list order
    // among siblings.
    stack.insert(stack.end(), c.rbegin(), c.rend());
  }
}

// The result tells whether the animation exists, not whether the mode was taken: a Mode outside
// 0..6 is ignored and still returns true.
bool SetAnimationMode(TSkelListA& Skel, int32_t Anim, int32_t Mode) {
  if (Anim < 0 || Anim >= static_cast<int32_t>(Skel.Anims.size())) {
    Beep();
    return false;
  }
  if (Mode >= 0 && Mode <= 6)
    Skel.Anims[static_cast<size_t>(Anim)].Mode = static_cast<uint8_t>(Mode);
  return true;
}

// An interval outside 1..100000 is ignored with a true result. Unlike SetAnimationMode, a bad
// animation index gives no beep.
bool SetAnimationInterval(TSkelListA& Skel, int32_t Anim, int32_t Interval) {
  if (Anim < 0 || Anim >= static_cast<int32_t>(Skel.Anims.size())) return false;
  if (Interval >= 1 && Interval <= 100000)
    Skel.Anims[static_cast<size_t>(Anim)].Interval = Interval;
  return true;
}

// Resets each weight entry whose bone lies outside 0..MaxBone and reports whether any was reset.
// With MaxBone -1 even bone 0 is out of range, so the second half of the test keeps an entry with
// bone 0 and weight 0 from being counted as a change.
bool ClearInvalidBoneWeights(TMeshA& Mesh, int32_t MaxBone) {
  bool any = false;
  for (TVertexBoneWeightAs& layer : Mesh.BoneWeights)
    for (TVertexBoneWeightA& w : layer)
      if ((w.BoneID < 0 || w.BoneID > MaxBone) && (w.BoneID != 0 || w.Weight != 0)) {
        w = {};
        any = true;
      }
  return any;
}

namespace {

// The translation sits in the fourth row, the row vector layout. That is why matrices here are
// multiplied as local times parent.
TAffineVector Translation(const TMatrix& M) {
  return {M[3][0], M[3][1], M[3][2]};
}

// Every bone's model-space matrix in one frame, each parent's once (parents by tree position,
// so a parent cycle cannot loop).
void FrameModelMatrices(const TSkelListA& Skel, const std::vector<int32_t>& Parents,
                        const std::vector<int32_t>& Order, int32_t Anim, int32_t Frame,
                        TMatrixes& Out) {
  Out.assign(Parents.size(), IdentityHmgMatrix);
  // The track stays null for an animation or frame out of range. Every local matrix is then the
  // identity, and all bones land on the origin instead of the call failing.
  const TAniFrames* track = nullptr;
  if (Anim >= 0 && Anim < static_cast<int32_t>(Skel.Anims.size()) && Frame >= 0 &&
      Frame < static_cast<int32_t>(Skel.Anims[static_cast<size_t>(Anim)].Frames.size()))
    track = &Skel.Anims[static_cast<size_t>(Anim)].Frames[static_cast<size_t>(Frame)];
  // Order must name a parent before its children, since Out of the parent is read here. A bone
  // beyond the end of a short track keeps an identity local matrix and so coincides with its
  // parent.
  for (const int32_t b : Order) {
    TMatrix local = IdentityHmgMatrix;
    if (track && static_cast<size_t>(b) < track->size()) {
      const TAniFrame& e = (*track)[static_cast<size_t>(b)];
      TSkelListA::ElementToMatrix(e.Position, e.Rotation, local);
    }
    const int32_t p = Parents[static_cast<size_t>(b)];
    Out[static_cast<size_t>(b)] =
        p < 0 ? local : MatrixMultiply(local, Out[static_cast<size_t>(p)]);
  }
}

// A bone's model-space matrix by walking up the tree parents.
TMatrix ModelMatrix(const TSkelListA& Skel, const std::vector<int32_t>& Parents, int32_t Anim,
                    int32_t Frame, int32_t Bone) {
  // A negative or too large Bone returns the identity before the track is touched, so callers can
  // pass -1 for "no parent". For a valid bone, Anim and Frame must be valid too, as they are not
  // checked.
  TMatrix m = IdentityHmgMatrix;
  if (Bone < 0 || Bone >= static_cast<int32_t>(Parents.size())) return m;
  const TAniFrames& track =
      Skel.Anims[static_cast<size_t>(Anim)].Frames[static_cast<size_t>(Frame)];
  // Each ancestor is multiplied on the right: for bone 3 under 1 under 0 the result is L3 * L1 *
  // L0. The walk ends only because Parents comes from BoneTreeParents, which has no cycles.
  for (int32_t b = Bone; b >= 0; b = Parents[static_cast<size_t>(b)]) {
    if (static_cast<size_t>(b) >= track.size()) continue;
    const TAniFrame& e = track[static_cast<size_t>(b)];
    TMatrix local;
    TSkelListA::ElementToMatrix(e.Position, e.Rotation, local);
    m = MatrixMultiply(m, local);
  }
  return m;
}

}  // namespace

// Segments holds pairs of points, bone then parent, and Joints one point per bone in list order.
// Three bones with a single root give 4 segment points and 3 joints.
void BuildSkelLines(TSkelListA& Skel, int32_t Anim, int32_t Frame, TSkelLines& Lines) {
  Lines.Segments.clear();
  Lines.Joints.clear();
  const std::vector<int32_t> parents = BoneTreeParents(Skel.Bones);
  TMatrixes m;
  FrameModelMatrices(Skel, parents, BoneDisplayOrder(Skel.Bones), Anim, Frame, m);
  for (size_t b = 0; b < m.size(); ++b) {
    const TAffineVector p = Translation(m[b]);
    if (parents[b] >= 0) {
      Lines.Segments.push_back(p);
      Lines.Segments.push_back(Translation(m[static_cast<size_t>(parents[b])]));
    }
    Lines.Joints.push_back(p);
  }
}

// ---- The editor ----

TSkelViewA::TSkelViewA(TDocument& Doc, TSkelListA& Skel, TEditorHost& Host, TBoneTreeList& BoneTree,
                       TSkelRowList& AnimationList, TSkelRowList& FrameList,
                       TSkelModeCombo& ModeCombo)
    : FDoc(Doc),
      FSkel(Skel),
      FHost(Host),
      FTree(BoneTree),
      FAnimations(AnimationList),
      FFrames(FrameList),
      FModes(ModeCombo) {}

void TSkelViewA::Beep() const {
  FHost.Beep();
}

// Points is passed as true by commands that also change the mesh points or their bone links, so
// those get rebuilt and redrawn as well.
void TSkelViewA::Changed(bool Points) {
  TChanges c = TChanges(TChange::Skeleton) | TChange::Animation | TChange::SkelRebuild;
  if (Points) c |= TChanges(TChange::Points) | TChange::RebuildAll | TChange::RedrawPoints;
  FDoc.Mark(c);
}

int32_t TSkelViewA::FrameCount(int32_t Anim) const {
  if (Anim < 0 || Anim >= static_cast<int32_t>(FSkel.Anims.size())) return 0;
  return static_cast<int32_t>(FSkel.Anims[static_cast<size_t>(Anim)].Frames.size());
}

// Requires the current animation to exist both as a row in the list and in the skeleton, so either
// can be indexed with CurAnim afterwards.
bool TSkelViewA::HasCurrentAnimation() const {
  const int32_t a = FDoc.CurAnim;
  return FAnimations.Count() > 0 && a >= 0 && a < FAnimations.Count() &&
         a < static_cast<int32_t>(FSkel.Anims.size());
}

// Returns false even though it then selects the top node. The command that found no selection is
// dropped, and it works on the top node only when it is given again.
bool TSkelViewA::EnsureTreeSelection() {
  if (FTree.HasSelection()) return true;
  Beep();
  FTree.SelectTop();
  return false;
}

// Rebuilds the rows from the current animation and keeps the selection by row number, not by frame
// content. Captions count from 1, so row 0 reads "1". Without a valid animation the list ends up
// empty.
void TSkelViewA::UpdateFrameList() {
  const std::vector<bool> old = FFrames.SelectedFlags();
  FFrames.Clear();
  const int32_t a = FDoc.CurAnim;
  if (a < 0 || a >= static_cast<int32_t>(FSkel.Anims.size())) return;
  const int32_t n = FrameCount(a);
  for (int32_t r = 0; r < n; ++r) {
    FFrames.Add(std::to_string(r + 1));
    if (static_cast<size_t>(r) < old.size() && old[static_cast<size_t>(r)])
      FFrames.SetSelected(r, true);
  }
}

void TSkelViewA::RefreshFrames() {
  if (HasCurrentAnimation()) {
    UpdateFrameList();
    return;
  }
  Beep();
  FFrames.Clear();
}

void TSkelViewA::UpdateAnimationList() {
  const int32_t sel = SelectedAnimationRow();
  // The name has to be read before Clear, because it is the only link between the old selection
  // and the new rows.
  const std::string remembered = sel >= 0 ? FAnimations.Caption(sel) : std::string();
  FAnimations.Clear();
  for (const TSkelAnim& a : FSkel.Anims) FAnimations.Add(a.Name);
  if (sel < 0) return;
  // The current animation follows the remembered name to its new row, which is how the move
  // commands keep their selection. If the name is gone, no row is selected and CurAnim is left
  // alone.
  for (int32_t r = 0; r < FAnimations.Count(); ++r)
    if (SameTextAscii(FAnimations.Caption(r), remembered)) {
      FAnimations.SelectOnly(r);
      FDoc.CurAnim = r;
      return;
    }
}

void TSkelViewA::SetAnimModeCombo(int32_t Mode) {
  // Drops the high bit of the low byte before choosing the entry, so 0x83 selects entry 3. A value
  // beyond the combo's entries leaves its choice unchanged.
  const int32_t m = Mode & 0x7F;
  if (m < FModes.Count()) FModes.SetIndex(m);
}

// Compares only the number of rows with the number of frames. The frame commands call it before
// they use rows as frame numbers and again after editing both sides in step.
void TSkelViewA::Resync() {
  if (FrameCount(FDoc.CurAnim) == FFrames.Count()) return;
  Beep();
  UpdateFrameList();
}

// ---- Frames ----

bool TSkelViewA::CloneFrames() {
  if (!HasCurrentAnimation()) {
    Beep();
    return false;
  }
  Resync();
  TUndoPointOnce undo(&FDoc.Undo, "Clone frames");
  // Goes from the bottom up so that an inserted row does not shift the rows still to be visited.
  // With rows 1, 2, 3 and the outer two selected, the captions become 1, 1+, 2, 3, 3+.
  for (int32_t r = FFrames.Count() - 1; r >= 0; --r) {
    if (!FFrames.Selected(r)) continue;
    // Reached only for a selected row, so a call with nothing selected makes no edit; undo.Added()
    // then decides both the change mark and the result.
    undo.BeforeChange();
    FSkel.CloneFrame(FDoc.CurAnim, r);
    FFrames.Insert(r + 1, FFrames.Caption(r) + "+");
  }
  Resync();
  if (undo.Added()) Changed();
  return undo.Added();
}

bool TSkelViewA::DeleteFrames() {
  // The first frame of animation 0 is the reference pose that other commands read, so its last
  // frame may not be deleted.
  if (!HasCurrentAnimation() || (FDoc.CurAnim == 0 && FrameCount(0) < 2)) {
    Beep();
    return false;
  }
  Resync();
  const int32_t index = FFrames.ItemIndex();
  TUndoPointOnce undo(&FDoc.Undo, "Delete frames");
  // Bottom up again, so the row numbers still to come stay valid. At least one row is kept: with
  // all of three rows selected, the third and second go and the first stays.
  for (int32_t r = FFrames.Count() - 1; r >= 0; --r) {
    if (FFrames.Count() < 2) break;
    if (!FFrames.Selected(r)) continue;
    undo.BeforeChange();
    FSkel.DeleteFrame(FDoc.CurAnim, r);
    FFrames.Remove(r);
  }
  // The item index goes back to its old number, limited to the last row. Index 4 with three rows
  // left becomes 2, and that row is selected so the next command has a target.
  const int32_t now = std::clamp(index, -1, FFrames.Count() - 1);
  FFrames.SetItemIndex(now);
  if (now >= 0) FFrames.SetSelected(now, true);
  Resync();
  if (undo.Added()) Changed();
  return undo.Added();
}

bool TSkelViewA::MoveFramesUp() {
  return MoveFrames(true);
}

bool TSkelViewA::MoveFramesDown() {
  return MoveFrames(false);
}

bool TSkelViewA::MoveFrames(bool Up) {
  if (!HasCurrentAnimation()) {
    Beep();
    return false;
  }
  Resync();
  TUndoPointOnce undo(&FDoc.Undo, Up ? "Move skeleton frames up" : "Move skeleton frames down");
  // The current frame's row in this animation, followed as the rows move.
  int32_t anim = -1;
  int32_t cur = FDoc.CurFrame >= 0 ? FSkel.GlobalFrameToAnimFrame(FDoc.CurFrame, anim) : -1;
  // A current frame that belongs to another animation is not affected by the moves, so it is not
  // followed.
  if (anim != FDoc.CurAnim) cur = -1;
  // Rows are visited from the end they move towards; selected rows before the first unselected
  // one stay where they are.
  const int32_t n = FFrames.Count();
  const int32_t step = Up ? -1 : 1;
  bool free = false;
  // Moving up with B and C selected in A, B, C swaps B with A, then C with A, giving B, C, A.
  // Visiting from the far end instead would swap selected rows with each other and lose their
  // order.
  for (int32_t i = 0; i < n; ++i) {
    const int32_t r = Up ? i : n - 1 - i;
    if (!FFrames.Selected(r)) {
      free = true;
      continue;
    }
    if (!free) continue;
    undo.BeforeChange();
    if (Up)
      FSkel.MoveFrameUp(FDoc.CurAnim, r);
    else
      FSkel.MoveFrameDown(FDoc.CurAnim, r);
    // The row swapped with is never a selected one: a selected neighbour has already moved on,
    // because free was set before it was reached.
    const int32_t other = r + step;
    if (cur == r)
      cur = other;
    else if (cur == other)
      cur = r;
    const std::string c = FFrames.Caption(r);
    FFrames.SetCaption(r, FFrames.Caption(other));
    FFrames.SetCaption(other, c);
    FFrames.SetSelected(r, false);
    FFrames.SetSelected(other, true);
  }
  Resync();
  // With a tree node, a current frame and an animation row selected, the current frame becomes the
  // first selected row. Otherwise the frame that was current stays current under its new number.
  // EnsureTreeSelection also beeps and selects the top node when the tree has no selection.
  if (EnsureTreeSelection() && FDoc.CurFrame >= 0 && SelectedAnimationRow() >= 0)
    FDoc.CurFrame = FSkel.AnimFrameToGlobalFrame(FDoc.CurAnim, FFrames.FirstSelected());
  else if (cur >= 0)
    FDoc.CurFrame = FSkel.AnimFrameToGlobalFrame(FDoc.CurAnim, cur);
  if (undo.Added()) Changed();
  return undo.Added();
}

bool TSkelViewA::CopyFramesToAnimation() {
  const int32_t cur = FDoc.CurAnim;
  if (!HasCurrentAnimation() || FSkel.Anims.size() < 2 || SelectedAnimationRow() != cur) {
    Beep();
    return false;
  }
  // The current animation is left out of the choices, so the index that comes back has to be
  // mapped to an animation position below.
  std::string items;
  for (size_t i = 0; i < FSkel.Anims.size(); ++i)
    if (static_cast<int32_t>(i) != cur) items += FSkel.Anims[i].Name + "\r\n";
  int32_t index = LastCopyFramesIndex;
  if (!FHost.InputQueryComboIndex("Frames copying", "Copy selected frames to:", items, index))
    return false;
  // Kept so that the next prompt opens on the same choice.
  LastCopyFramesIndex = index;
  // The chosen name, counted over the animations without the current one.
  int32_t target = index < cur ? index : index + 1;
  if (index < 0 || target >= static_cast<int32_t>(FSkel.Anims.size())) return false;
  // With three animations and cur 1 the choices are 0 and 2, so index 0 gives target 0 and index 1
  // gives target 2. The name is kept because the loop looks the target up again for each copied
  // frame.
  const std::string name = FSkel.Anims[static_cast<size_t>(target)].Name;
  FDoc.Undo.AddUndoPoint("Copy frames");
  for (int32_t r = 0; r < FFrames.Count(); ++r) {
    if (!FFrames.Selected(r)) continue;
    target = FSkel.FindAnimation(name);
    if (target >= 0) FSkel.CopyFrameToAnimation(cur, target, r);
  }
  Changed();
  return true;
}

// Compares every later frame with the first one and marks bones whose position, or rotation with
// Rotated set, differs by more than 0.0001. Marked receives positions in the track, while the
// status text shows bone IDs.
bool TSkelViewA::ReportMovedBones(int32_t BonePointCount, bool Rotated,
                                  std::vector<int32_t>& Marked) {
  Marked.clear();
  if (BonePointCount != static_cast<int32_t>(FSkel.Bones.size()) || !HasCurrentAnimation()) {
    Beep();
    return false;
  }
  const TSkelAnim& anim = FSkel.Anims[static_cast<size_t>(FDoc.CurAnim)];
  // With no frames there is nothing to compare: the call succeeds with Marked empty and leaves the
  // status text as it was.
  if (anim.Frames.empty()) return true;
  const TAniFrames& first = anim.Frames[0];
  const size_t n = first.size();
  std::vector<bool> moved(n, false), turned(n, false);
  for (size_t f = 1; f < anim.Frames.size(); ++f) {
    const TAniFrames& track = anim.Frames[f];
    for (size_t b = 0; b < n && b < track.size(); ++b) {
      if (VectorDistance(track[b].Position, first[b].Position) > 0.0001f) moved[b] = true;
      if (VectorDistance(track[b].Rotation, first[b].Rotation) > 0.0001f) turned[b] = true;
    }
  }
  int32_t movedCount = 0, turnedCount = 0, both = 0;
  std::string ids;
  for (size_t b = 0; b < n; ++b) {
    movedCount += moved[b];
    turnedCount += turned[b];
    // Counts bones that moved, turned or did both. If bone 1 moved and turned and bone 2 only
    // turned, the three counts are 1, 2 and 2.
    both += moved[b] || turned[b];
    if (Rotated ? turned[b] : moved[b]) {
      Marked.push_back(static_cast<int32_t>(b));
      const int32_t id = b < FSkel.Bones.size() ? FSkel.Bones[b].ID : static_cast<int32_t>(b);
      if (!ids.empty()) ids += ' ';
      ids += std::to_string(id);
    }
  }
  const std::string m = std::to_string(movedCount), t = std::to_string(turnedCount),
                    c = std::to_string(both);
  FHost.StatusText(
      3, Rotated ? "Moved bones: " + m + " Roteted bones: " + t + " [" + ids + "] Both: " + c
                 : "Moved bones: " + m + " [" + ids + "] Roteted bones: " + t + " Both: " + c);
  return true;
}

// ---- Animations ----

bool TSkelViewA::CloneAnimation() {
  // Works on the selected row, which need not be the same as CurAnim.
  const int32_t row = SelectedAnimationRow();
  if (row < 0 || row >= static_cast<int32_t>(FSkel.Anims.size())) {
    Beep();
    return false;
  }
  FDoc.Undo.AddUndoPoint("Clone the animation");
  FSkel.CloneAnimation(row);
  UpdateAnimationList();
  Changed();
  return true;
}

bool TSkelViewA::DeleteAnimation() {
  const int32_t row = SelectedAnimationRow();
  // The last remaining animation cannot be deleted, so animation 0 continues to exist.
  if (row < 0 || row >= static_cast<int32_t>(FSkel.Anims.size()) || FSkel.Anims.size() < 2) {
    Beep();
    return false;
  }
  FDoc.Undo.AddUndoPoint("Delete the animation");
  FSkel.DeleteAnimation(row);
  // If the deleted animation was the last one and current, the index moves to the new last one: 2
  // with two animations left becomes 1. The current frame then restarts at that animation's first
  // frame.
  FDoc.CurAnim = std::clamp(FDoc.CurAnim, -1, static_cast<int32_t>(FSkel.Anims.size()) - 1);
  FDoc.CurFrame = FSkel.AnimFrameToGlobalFrame(FDoc.CurAnim, 0);
  FAnimations.SelectOnly(FDoc.CurAnim);
  // Filled from scratch rather than through UpdateFrameList, which would carry the row selection
  // over from the previous animation's frames.
  FFrames.Clear();
  for (int32_t r = 0; r < FrameCount(FDoc.CurAnim); ++r) FFrames.Add(std::to_string(r + 1));
  if (FFrames.Count() > 0) FFrames.SelectOnly(0);
  UpdateAnimationList();
  Changed();
  return true;
}

bool TSkelViewA::RenameAnimation() {
  if (!HasCurrentAnimation()) {
    Beep();
    return false;
  }
  const int32_t row = SelectedAnimationRow();
  TSkelAnim& anim = FSkel.Anims[static_cast<size_t>(FDoc.CurAnim)];
  std::string text;
  // Asks again until the name is unused or unchanged, starting each time from the present name.
  // Cancelling leaves the animation untouched, as no undo point has been added yet.
  do {
    text = anim.Name;
    if (!FHost.InputQuery("Animation name", "Enter a new animation name", text)) {
      Beep();
      return false;
    }
  } while (text != anim.Name && FSkel.FindAnimation(text) >= 0);
  FDoc.Undo.AddUndoPoint("Rename the animation");
  anim.Name = text;
  UpdateAnimationList();
  // UpdateAnimationList searches for the old caption, which the rename has just replaced, so the
  // row is selected again by its number.
  if (row >= 0 && row < FAnimations.Count()) FAnimations.SelectOnly(row);
  Changed();
  return true;
}

bool TSkelViewA::MakeTranslationStatic(bool Invert) {
  // Needs both a current animation and a selected row; the edit itself applies to the selected
  // row.
  const int32_t row = SelectedAnimationRow();
  if (!HasCurrentAnimation() || row < 0 || row >= static_cast<int32_t>(FSkel.Anims.size())) {
    Beep();
    return false;
  }
  FDoc.Undo.AddUndoPoint("Make skeletal translation static");
  FSkel.MakeTranslationStatic(row, Invert);
  UpdateAnimationList();
  Changed();
  return true;
}

bool TSkelViewA::MoveAnimationUp() {
  const int32_t row = SelectedAnimationRow();
  // Row 0 has nothing above it, so the first movable row is 1. UpdateAnimationList afterwards
  // finds the moved animation by name and makes it the current one.
  if (!HasCurrentAnimation() || row < 1 || row >= static_cast<int32_t>(FSkel.Anims.size())) {
    Beep();
    return false;
  }
  FDoc.Undo.AddUndoPoint("Move animation up");
  FSkel.MoveAnimationUp(row);
  UpdateAnimationList();
  Changed();
  return true;
}

bool TSkelViewA::MoveAnimationDown() {
  const int32_t row = SelectedAnimationRow();
  if (!HasCurrentAnimation() || row < 0 || row + 1 >= static_cast<int32_t>(FSkel.Anims.size())) {
    Beep();
    return false;
  }
  FDoc.Undo.AddUndoPoint("Move animation down");
  FSkel.MoveAnimationDown(row);
  UpdateAnimationList();
  Changed();
  return true;
}

// ---- Bones ----

void TSkelViewA::UpdateBones() {
  FSkel.RenumberBones(FDoc.MeshA1);
  FTree.Fill(FSkel.Bones);
}

bool TSkelViewA::AddBone() {
  if (!EnsureTreeSelection()) return false;
  FDoc.Undo.AddUndoPoint("Add a new bone");
  FSkel.EnsureAnimation();
  // The Data of the selected node is passed on as it is, so with the top node selected AddBone
  // receives -2.
  FDoc.CurBoneID = FTree.SelectedData();
  FSkel.AddBone(FDoc.CurBoneID);
  FTree.Fill(FSkel.Bones);
  Changed();
  return true;
}

bool TSkelViewA::SetMatrixFromBone() {
  if (!EnsureTreeSelection()) return false;
  const std::string names = FSkel.BoneNamesText(false);
  // A names text of nothing but blanks and line ends means there is no bone to offer.
  if (names.find_first_not_of(" \t\r\n") == std::string::npos) {
    Beep();
    return false;
  }
  int32_t bone = FromBoneIndex, kind = FromBoneKind;
  if (!FHost.InputQueryTwoCombos("Set matrix from bone", "Select bone", "Get type", names,
                                 kPoseKindItems, bone, kind)) {
    Beep();
    return false;
  }
  // The choices are stored only after the dialog is confirmed, so a cancelled one does not alter
  // the next prompt's defaults.
  FromBoneIndex = bone;
  FromBoneKind = kind;
  FDoc.Undo.AddUndoPoint("Copy matrix to another bone");
  FSkel.CopyReferenceElement(kind, FDoc.CurBoneID, bone);
  Changed();
  return true;
}

// Moves the current bone so that its model-space origin is Centre and its axes line up with the
// model axes, by changing only its local element in the current frame. Placed receives the
// resulting model matrix.
bool TSkelViewA::SetCurBoneToPoint(const TAffineVector& Centre, TMatrix& Placed) {
  if (!FTree.HasSelection() || !VectorIsFinite(Centre)) {
    Beep();
    return false;
  }
  const int32_t bone = FDoc.CurBoneID;
  int32_t a = -1;
  const int32_t f = FDoc.CurFrame >= 0 ? FSkel.GlobalFrameToAnimFrame(FDoc.CurFrame, a) : -1;
  // The order of the tests matters: with f below 0 the animation index may be -1, so the track is
  // looked at last.
  if (bone < 0 || f < 0 || bone >= static_cast<int32_t>(FSkel.Bones.size()) ||
      static_cast<size_t>(bone) >=
          FSkel.Anims[static_cast<size_t>(a)].Frames[static_cast<size_t>(f)].size()) {
    Beep();
    return false;
  }
  const std::vector<int32_t> parents = BoneTreeParents(FSkel.Bones);
  const int32_t parent = parents[static_cast<size_t>(bone)];
  // Only a bone with a parent is accepted; a root is refused with a beep.
  if (parent < 0) {
    Beep();
    return false;
  }
  const TMatrix p = ModelMatrix(FSkel, parents, a, f, parent);
  // The wanted model matrix W equals L * P, so the local one is L = W * inverse(P). With an
  // unrotated parent at (10, 0, 0) and Centre (12, 0, 0), the local position becomes (2, 0, 0).
  const TMatrix l = MatrixMultiply(CreateTranslationMatrix(Centre), MatrixInvert(p));
  TAffineVector pos, angles;
  pos = Translation(l);
  MatrixToAngles(l, angles);
  // A parent matrix that cannot be inverted properly can give values that are not finite; they are
  // stopped here, before the undo point and the edit.
  if (!VectorIsFinite(pos) || !VectorIsFinite(angles)) {
    Beep();
    return false;
  }
  // A pose edit like the numeric one, and undone like it.
  FDoc.Undo.AddUndoPoint("Move/rotate a bone");
  FSkel.SetBoneElement(a, f, bone, pos, angles);
  // Computed again from the stored position and angles, so the caller sees what the skeleton now
  // holds and not the matrix that was asked for.
  Placed = ModelMatrix(FSkel, parents, a, f, bone);
  Changed();
  return true;
}

bool TSkelViewA::DeleteBone() {
  if (!EnsureTreeSelection()) return false;
  const int32_t data = FTree.SelectedData();
  // The top node stands for the whole skeleton. This path asks first and goes through
  // ResetSkeleton, which keeps one bone.
  if (data == -2) {
    if (!FHost.ConfirmYesNo("Delete all bones ?")) return false;
    FDoc.Undo.AddUndoPoint("Delete all bones");
    ResetSkeleton();
    Changed(true);
    return true;
  }
  const int32_t start = FSkel.IndexOfBoneID(data);
  // Two nodes are the top node and a single bone, so the last bone cannot be removed this way.
  if (FTree.NodeCount() <= 2 || data < 0 || data > 1000 || start < 0) {
    Beep();
    return false;
  }
  FDoc.Undo.AddUndoPoint("Delete a bone");
  // The bone and its descendants by Parent (IDs), recursively.
  std::vector<bool> gone(FSkel.Bones.size(), false);
  std::vector<int32_t> stack{start};
  std::vector<int32_t> goneIDs;
  while (!stack.empty()) {
    const int32_t b = stack.back();
    stack.pop_back();
    // A bone can be pushed twice, and bad parent links can form a cycle; the mark makes sure each
    // bone is handled once.
    if (gone[static_cast<size_t>(b)]) continue;
    gone[static_cast<size_t>(b)] = true;
    const int32_t id = FSkel.Bones[static_cast<size_t>(b)].ID;
    goneIDs.push_back(id);
    for (size_t c = 0; c < FSkel.Bones.size(); ++c)
      if (FSkel.Bones[c].Parent == id && !gone[c]) stack.push_back(static_cast<int32_t>(c));
  }
  const int16_t parentID = FSkel.Bones[static_cast<size_t>(start)].Parent;
  // Looked up before the removal, since positions and IDs change with it. A name survives the
  // renumbering and can be used to select the parent afterwards.
  const std::string parentName =
      FSkel.IndexOfBoneID(parentID) >= 0
          ? FSkel.Bones[static_cast<size_t>(FSkel.IndexOfBoneID(parentID))].Name
          : std::string();
  // Elements leave every track that holds them; a shorter track loses what it holds.
  for (TSkelAnim& anim : FSkel.Anims)
    for (TAniFrames& track : anim.Frames) RemoveMarked(track, gone);
  RemoveMarked(FSkel.Bones, gone);
  // Sorted because isGone uses a binary search, which is called for each point and each weight
  // entry.
  std::sort(goneIDs.begin(), goneIDs.end());
  const auto isGone = [&](int32_t id) {
    return std::binary_search(goneIDs.begin(), goneIDs.end(), id);
  };
  // Links to deleted bones are cut while the old IDs are still in force. After RenumberBones the
  // same number could belong to a surviving bone, and the points would silently attach to it.
  for (TMeshA& mesh : FDoc.MeshA1) {
    for (TPointA& p : mesh.Points)
      if (isGone(p.Bone)) p.Bone = -1;
    for (TVertexBoneWeightAs& layer : mesh.BoneWeights)
      for (TVertexBoneWeightA& e : layer)
        if (isGone(e.BoneID)) e.BoneID = -1;
  }
  FSkel.RenumberBones(FDoc.MeshA1);
  FTree.Fill(FSkel.Bones);
  if (parentName.empty() || !FTree.SelectBoneName(parentName)) FTree.SelectTop();
  // The bone selected now is the current one; with the top node none is, since the number the
  // deleted bone had may now be another bone's.
  FDoc.CurBoneID = std::max(FTree.SelectedData(), -1);
  Changed(true);
  return true;
}

void TSkelViewA::ResetSkeleton() {
  // Deletes from the end so that the remaining indices stay valid, and stops before animation 0.
  for (auto i = static_cast<int32_t>(FSkel.Anims.size()) - 1; i >= 1; --i) FSkel.DeleteAnimation(i);
  if (!FSkel.Bones.empty()) {
    FSkel.Bones.resize(1);
    FSkel.Bones[0].Parent = -1;
    FSkel.Bones[0].ID = 0;
    if (!FSkel.Anims.empty()) {
      // Every track of the animation holds one element per bone: the one bone left.
      std::vector<TAniFrames>& frames = FSkel.Anims[0].Frames;
      for (size_t f = 0; f < frames.size(); ++f) {
        // The first frame gets a default element, as does any frame without elements. Other frames
        // keep the element of the first bone and drop the rest.
        if (f == 0 || frames[f].empty())
          frames[f].assign(1, TAniFrame{});
        else
          frames[f].resize(1);
      }
    }
    FTree.Fill(FSkel.Bones);
  }
  FAnimations.Clear();
  for (const TSkelAnim& a : FSkel.Anims) FAnimations.Add(a.Name);
  if (FAnimations.Count() > 0) FAnimations.SelectOnly(0);
  FDoc.CurFrame = 0;
  FDoc.CurAnim = 0;
  FDoc.CurBoneID = 0;
  // Called after CurAnim is set, because the rows are built from the current animation.
  UpdateFrameList();
}

bool TSkelViewA::RenameBone() {
  const int32_t data = FTree.HasSelection() ? FTree.SelectedData() : -1;
  // The top node's -2 and a missing selection's -1 both end as -1 here, so only a real bone can be
  // renamed.
  const int32_t b = data >= 0 && data <= 1000 ? FSkel.IndexOfBoneID(data) : -1;
  if (b < 0) {
    Beep();
    return false;
  }
  TSkelBone& bone = FSkel.Bones[static_cast<size_t>(b)];
  std::string text = bone.Name;
  for (;;) {
    if (!FHost.InputQuery("Bone name", "Enter a new bone name", text)) {
      Beep();
      return false;
    }
    // Keeping the present name is accepted even though it is in use, by this very bone. A name
    // taken by another bone asks again with the entered text still in place.
    if (text == bone.Name || FSkel.IndexOfBoneName(text) < 0) break;
  }
  FDoc.Undo.AddUndoPoint("Rename a bone");
  bone.Name = text;
  FTree.SetSelectedText(text + " ( " + std::to_string(bone.ID) + " )");
  Changed();
  return true;
}

// Hangs the dragged bone and its subtree under Target, both given as bone IDs, with -2 as target
// meaning no parent. Shift copies the subtree instead of moving it. Alt keeps the model-space
// pose, Ctrl keeps the orientation and the offset from the parent, and without either the local
// element is kept, so the bone follows its new parent.
bool TSkelViewA::DropBone(bool HasNodes, int32_t Target, int32_t Dragged, bool Shift, bool Ctrl,
                          bool Alt) {
  if (!EnsureTreeSelection() || !HasNodes || Dragged == Target || Dragged == 0) {
    Beep();
    return false;
  }
  const int32_t start = FSkel.IndexOfBoneID(Dragged);
  const int32_t targetPos = Target == -2 ? -1 : FSkel.IndexOfBoneID(Target);
  if (start < 0 || (Target != -2 && targetPos < 0)) {
    Beep();
    return false;
  }
  std::vector<int32_t> members;
  CollectBoneSubtree(FSkel, start, members);
  // A bone cannot hang under itself or one of its descendants, as that would close a parent cycle.
  if (targetPos >= 0 && std::find(members.begin(), members.end(), targetPos) != members.end()) {
    Beep();
    return false;
  }
  // The matrices before anything changes: the pose is kept against the old parent.
  const std::vector<int32_t> oldParents = BoneTreeParents(FSkel.Bones);
  const int32_t oldParent = oldParents[static_cast<size_t>(start)];
  const auto newParentID = static_cast<int16_t>(Target == -2 ? -1 : Target);
  int32_t posed = start;  // the bone that hangs under the target
  std::string selectName = FSkel.Bones[static_cast<size_t>(start)].Name;
  if (Shift) {
    FDoc.Undo.AddUndoPoint("Copy bones");
    const auto n = static_cast<int32_t>(FSkel.Bones.size());
    for (size_t k = 0; k < members.size(); ++k) {
      // This reference is only valid until the push_back at the end of the pass, which may move
      // the vector's storage.
      const TSkelBone& src = FSkel.Bones[static_cast<size_t>(members[k])];
      TSkelBone copy;
      copy.Name = FSkel.UniqueBoneName(StripTrailingDigits(src.Name));
      copy.Name2 = src.Name2;
      copy.ID = static_cast<int16_t>(n + static_cast<int32_t>(k));
      if (k == 0) {
        copy.Parent = newParentID;
      } else {
        const auto it =
            std::find(members.begin(), members.end(), oldParents[static_cast<size_t>(members[k])]);
        // Points the copy at the copy of its parent. With 5 bones and members 2 and 4, where 4
        // hangs under 2, the copies get IDs 5 and 6, and the second one gets parent 5.
        copy.Parent = static_cast<int16_t>(n + (it - members.begin()));
      }
      FSkel.Bones.push_back(copy);
    }
    for (TSkelAnim& anim : FSkel.Anims)
      for (TAniFrames& track : anim.Frames) {
        // A short track is first padded to one element per old bone, so each copy's element lands
        // at the same position as its bone.
        track.resize(static_cast<size_t>(n) + members.size());
        for (size_t k = 0; k < members.size(); ++k)
          if (static_cast<size_t>(members[k]) < static_cast<size_t>(n))
            track[static_cast<size_t>(n) + k] = track[static_cast<size_t>(members[k])];
      }
    posed = n;
    selectName = FSkel.Bones[static_cast<size_t>(n)].Name;
  } else {
    FDoc.Undo.AddUndoPoint("Move bone");
  }
  if (Alt || Ctrl) {
    for (TSkelAnim& anim : FSkel.Anims)
      for (TAniFrames& track : anim.Frames) {
        if (static_cast<size_t>(posed) >= track.size()) continue;
        const auto a = static_cast<int32_t>(&anim - FSkel.Anims.data());
        const auto f = static_cast<int32_t>(&track - anim.Frames.data());
        // Neither matrix depends on the bone being changed: the target is outside its subtree and
        // the old parent is above it. Changing the element therefore does not disturb them. A
        // missing parent or target position of -1 gives the identity.
        const TMatrix o = ModelMatrix(FSkel, oldParents, a, f, oldParent);
        const TMatrix q = ModelMatrix(FSkel, oldParents, a, f, targetPos);
        TAniFrame& e = track[static_cast<size_t>(posed)];
        TMatrix l;
        TSkelListA::ElementToMatrix(e.Position, e.Rotation, l);
        const TMatrix qInv = MatrixInvert(q);
        // Solves L * O = L' * Q for the new local matrix. Without rotations, a local x of 1 under
        // an old parent at 5 lies at 6, so under a target at 2 it becomes 4.
        const TMatrix lNew = MatrixMultiply(MatrixMultiply(l, o), qInv);
        TAffineVector pos, angles;
        pos = Translation(lNew);
        MatrixToAngles(lNew, angles);
        if (Ctrl) {
          TMatrix r = qInv;
          // Clears the translation so that the difference between the two parents is only rotated
          // into the target's axes.
          r[3] = {0, 0, 0, 1};
          // Adds the step from the old parent to the new one, which restores the old offset. In
          // the numbers above 4 + (2 - 5) gives 1, so the bone travels with the target but keeps
          // its direction.
          pos = VectorAdd(pos, VectorTransform(VectorSubtract(Translation(q), Translation(o)), r));
        }
        if (VectorIsFinite(pos) && VectorIsFinite(angles)) {
          e.Position = pos;
          e.Rotation = angles;
        }
      }
  }
  if (!Shift) FSkel.Bones[static_cast<size_t>(start)].Parent = newParentID;
  FSkel.RenumberBones(FDoc.MeshA1);
  FTree.Fill(FSkel.Bones);
  // Selected by name because renumbering may have changed the ID that is part of the caption.
  FTree.SelectBoneName(selectName);
  Changed();
  return true;
}

bool TSkelViewA::SetMatrixToAllAnimations() {
  if (!EnsureTreeSelection()) return false;
  FDoc.CurBoneID = FTree.SelectedData();
  const int32_t bone = FDoc.CurBoneID;
  // The source is the bone's element in the first frame of animation 0, so that frame must hold
  // the bone, and a second animation must exist to receive it.
  if (bone < 0 || FSkel.Anims.size() < 2 || FSkel.Anims[0].Frames.empty() ||
      static_cast<size_t>(bone) >= FSkel.Anims[0].Frames[0].size()) {
    Beep();
    return false;
  }
  int32_t kind = SpreadKind;
  if (!FHost.InputQueryComboIndex("Copy type selection", "Copy type", kPoseKindItems, kind)) {
    Beep();
    return false;
  }
  SpreadKind = kind;
  FDoc.Undo.AddUndoPoint("Copy rotations to another bone");
  FSkel.SpreadReferenceElement(bone, kind);
  Changed();
  return true;
}

bool TSkelViewA::CopyMatrixToBone() {
  const int32_t cur = FDoc.CurAnim;
  // The selected frame rows belong to the current animation only if its own row is the selected
  // one, so any other row is refused.
  if (!HasCurrentAnimation() || FAnimations.Count() < 2 || SelectedAnimationRow() != cur) {
    Beep();
    return false;
  }
  const std::string names = FSkel.BoneNamesText(false);
  int32_t src = CloneSource, dst = CloneDest, kind = CloneKind;
  if (!FHost.InputQueryThreeCombos("Clone matrix", "Source bone", "Destanation bone", "Copy type",
                                   names, names, kPoseKindItems, src, dst, kind)) {
    Beep();
    return false;
  }
  CloneSource = src;
  CloneDest = dst;
  CloneKind = kind;
  TUndoPointOnce undo(&FDoc.Undo, "Copy rotation to another bone");
  for (int32_t r = 0; r < FFrames.Count(); ++r) {
    if (!FFrames.Selected(r)) continue;
    undo.BeforeChange();
    FSkel.CopyBoneElement(cur, r, kind, dst, src);
  }
  if (undo.Added()) Changed();
  return undo.Added();
}

// ---- Pose of the current bone ----

bool TSkelViewA::BonePose(int32_t BoneID, int32_t GlobalFrame, TMatrix& Local, TMatrix& Model,
                          int32_t& Anim, int32_t& Frame) const {
  // For a negative global frame the comma expression sets Anim to -1 and yields -1 for Frame.
  Frame = GlobalFrame >= 0 ? FSkel.GlobalFrameToAnimFrame(GlobalFrame, Anim) : (Anim = -1, -1);
  const int32_t b = FSkel.IndexOfBoneID(BoneID);
  // On failure Anim and Frame have already been written, while Local and Model have not. Frame is
  // tested before the track is indexed with Anim.
  if (b < 0 || Frame < 0 ||
      static_cast<size_t>(b) >=
          FSkel.Anims[static_cast<size_t>(Anim)].Frames[static_cast<size_t>(Frame)].size())
    return false;
  FSkel.GetLocalMatrix(Anim, Frame, Local, b);
  Model = ModelMatrix(FSkel, BoneTreeParents(FSkel.Bones), Anim, Frame, b);
  return true;
}

// Writes a pose into the current bone's element in the current frame. UndoArmed lets a series of
// edits share one undo point: the first accepted edit adds it and clears the flag, and a refused
// edit leaves the flag set.
bool TSkelViewA::EditBonePose(const TMatrix& Rotation, const TAffineVector& Position,
                              bool& UndoArmed) {
  const int32_t bone = FDoc.CurBoneID;
  if (FDoc.CurFrame < 0 || bone < 0) {
    Beep();
    return false;
  }
  int32_t a = -1;
  const int32_t f = FSkel.GlobalFrameToAnimFrame(FDoc.CurFrame, a);
  if (f < 0 ||
      bone >= static_cast<int32_t>(
                  FSkel.Anims[static_cast<size_t>(a)].Frames[static_cast<size_t>(f)].size())) {
    Beep();
    return false;
  }
  TAffineVector angles;
  MatrixToAngles(Rotation, angles);
  if (!VectorIsFinite(angles) || !VectorIsFinite(Position)) {
    Beep();
    return false;
  }
  if (UndoArmed) {
    FDoc.Undo.AddUndoPoint("Move/rotate a bone");
    UndoArmed = false;
  }
  FSkel.SetBoneElement(a, f, bone, Position, angles);
  Changed();
  return true;
}

bool TSkelViewA::ScaleSkeleton() {
  if (!EnsureTreeSelection()) {
    UpdateBones();
    return false;
  }
  int32_t type = ScaleType;
  float factor = ScaleFactor;
  if (!FHost.InputQueryComboAndSingle("Scale skeleton", "Scale type", "Scale factor (default = 1)",
                                      kScaleTypeItems, type, factor, -1000000.0f, 1000000.0f, 1))
    return false;
  if (type < 0 || type > 5 || !std::isfinite(factor) || std::fabs(factor) > 1000000.0f) {
    Beep();
    return false;
  }
  // Kept as defaults for the next prompt only after the answer has passed the checks.
  ScaleType = type;
  ScaleFactor = factor;
  return ScaleSkeleton(type, factor);
}

// Type combines two choices. Types 0 and 1 take all bones, 2 and 3 the current one, 4 and 5 the
// current one with its descendants; even types change only the reference frame, odd ones every
// frame of every animation.
bool TSkelViewA::ScaleSkeleton(int32_t Type, float Factor) {
  if (Type < 0 || Type > 5 || !std::isfinite(Factor) || FSkel.Anims.empty() ||
      FSkel.Anims[0].Frames.empty()) {
    Beep();
    return false;
  }
  std::vector<int32_t> bones;  // empty: every element
  // CollectBoneSubtree puts at least the current bone in the list for a valid index, so the empty
  // list cannot come up here and be read as "every element".
  if (Type >= 2) {
    const int32_t cur = FDoc.CurBoneID;
    if (cur < 0 || cur >= static_cast<int32_t>(FSkel.Bones.size())) {
      Beep();
      return false;
    }
    if (Type >= 4)
      CollectBoneSubtree(FSkel, cur, bones);
    else
      bones = {cur};
  }
  const std::string value = FormatFixed(Factor, 2);
  FDoc.Undo.AddUndoPoint(Type >= 4 ? "Skale current and child bones to " + value
                                   : "Skale skeleton to " + value);
  const auto scale = [&](TAniFrames& track) {
    if (bones.empty()) {
      // Only positions are scaled. They are relative to the parent, so a factor of 2 turns (1, 0,
      // 0) into (2, 0, 0) and the rotations stay as they are.
      for (TAniFrame& e : track) e.Position = VectorScale(e.Position, Factor);
      return;
    }
    for (const int32_t b : bones)
      if (static_cast<size_t>(b) < track.size())
        track[static_cast<size_t>(b)].Position =
            VectorScale(track[static_cast<size_t>(b)].Position, Factor);
  };
  if (Type % 2 == 0) {
    scale(FSkel.Anims[0].Frames[0]);
  } else {
    for (TSkelAnim& anim : FSkel.Anims)
      for (TAniFrames& track : anim.Frames) scale(track);
  }
  Changed();
  return true;
}

// Makes the selected frame the new reference pose and moves the mesh points along, so they keep
// their places relative to the bones. The first frame of animation 0 is refused, as it already is
// the reference.
bool TSkelViewA::SetFrameAsReferencePose() {
  const int32_t cur = FDoc.CurAnim;
  const int32_t s = FFrames.FirstSelected();
  if (cur < 0 || cur >= static_cast<int32_t>(FSkel.Anims.size()) || s < 0 || s >= FrameCount(cur) ||
      (cur == 0 && s == 0) || FSkel.Anims[0].Frames.empty()) {
    Beep();
    return false;
  }
  const std::vector<int32_t> parents = BoneTreeParents(FSkel.Bones);
  const std::vector<int32_t> order = BoneDisplayOrder(FSkel.Bones);
  TMatrixes rest, posed;
  FrameModelMatrices(FSkel, parents, order, 0, 0, rest);
  FrameModelMatrices(FSkel, parents, order, cur, s, posed);
  const TAniFrames& track = FSkel.Anims[static_cast<size_t>(cur)].Frames[static_cast<size_t>(s)];
  // A bone takes part only if both tracks and the bone list hold it, which keeps the indexing
  // below in range.
  const size_t usable = std::min({track.size(), FSkel.Anims[0].Frames[0].size(), rest.size()});
  // Per bone the move from the rest pose into the frame's pose.
  TMatrixes move(usable);
  // The inverse takes a point into the bone's space and the second matrix brings it out in the new
  // pose. A bone going from x 1 to x 3 moves a point at 1.5 to 3.5. This must be computed before
  // the reference frame is overwritten.
  for (size_t b = 0; b < usable; ++b) move[b] = MatrixMultiply(MatrixInvert(rest[b]), posed[b]);
  FDoc.Undo.AddUndoPoint("Change reference position.");
  bool missed = false;
  for (TMeshA& mesh : FDoc.MeshA1) {
    const bool weighted = !mesh.BoneWeights.empty();
    for (size_t i = 0; i < mesh.Points.size(); ++i) {
      TPointA& p = mesh.Points[i];
      // A mesh without weight layers uses the single bone of each point. With layers, only the
      // weights count and p.Bone is not read.
      if (!weighted) {
        if (p.Bone < 0 || static_cast<size_t>(p.Bone) >= usable) {
          missed = true;
          continue;
        }
        p.SetPosition(VectorTransform(p.Position(), move[static_cast<size_t>(p.Bone)]));
        continue;
      }
      // A skinned point moves by the weighted sum of its bones' moves.
      TMatrix sum{};
      bool any = false;
      for (const TVertexBoneWeightAs& layer : mesh.BoneWeights) {
        if (i >= layer.size()) continue;
        const TVertexBoneWeightA& e = layer[i];
        if (e.Weight == 0 || e.BoneID < 0 || static_cast<size_t>(e.BoneID) >= usable) continue;
        const TMatrix& m = move[static_cast<size_t>(e.BoneID)];
        // Weights of 0.5 and 0.5 on moves of 2 and 4 along x sum to a matrix that moves the point
        // by 3.
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c) sum[r][c] += e.Weight * m[r][c];
        any = true;
      }
      if (!any) {
        missed = true;
        continue;
      }
      p.SetPosition(VectorTransform(p.Position(), sum));
    }
  }
  // Points without a usable bone stay where they were. The beep reports them, but the new
  // reference pose is still set.
  if (missed) Beep();
  TAniFrames& ref = FSkel.Anims[0].Frames[0];
  const TAniFrames pose = track;  // the reference frame may be the frame's own track
  for (size_t d = 0; d < ref.size() && d < pose.size(); ++d) ref[d] = pose[d];
  Changed(true);
  return true;
}

bool TSkelViewA::CheckBoneMatrix(bool Ctrl, TMatrix& M, std::string& Text) const {
  int32_t a = -1;
  const int32_t f = FDoc.CurFrame >= 0 ? FSkel.GlobalFrameToAnimFrame(FDoc.CurFrame, a) : -1;
  if (f < 0) {
    Beep();
    return false;
  }
  // With Ctrl only Text is filled, with the text of the whole frame, and M is left alone. Without
  // it M receives the current bone's model matrix and Text is left alone.
  if (Ctrl) {
    Text = FSkel.FrameText(a, f);
    return true;
  }
  int32_t anim = -1, frame = -1;
  TMatrix local;
  if (!BonePose(FDoc.CurBoneID, FDoc.CurFrame, local, M, anim, frame)) {
    Beep();
    return false;
  }
  return true;
}
