// The animation and frame lists and the commands on animations and frames, on the collection's
// records and on the member meshes' vertex animations.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/string_toolkit.h"
#include "engine/ascii_text.h"
#include "morph/morph_command_parts.h"
#include "morph/morph_commands.h"
#include "morph/scenarios.h"

namespace {

// Keeps the animation and frame lists in step with the selected collection and edits its
// animations and frames. An edit has two halves: the collection's record (names, frame counts,
// bone tracks, colliders) and the vertex frames of its member meshes. The collection half returns
// the index it acted on and the mesh half takes that index, with -1 standing for nothing done. The
// button methods at the end clear FChanged, run the halves and, for cloning and deleting, finish
// with Repair. Guards check the tree, then the animation list, then the frame list; a stale view
// is refilled but the guard still fails, so that call changes no record.
std::vector<std::string> FrameCaptions(int32_t Count) {
  std::vector<std::string> Lines;
  Lines.reserve(static_cast<size_t>(std::max(Count, 0)));
  for (int32_t k = 1; k <= Count; ++k) Lines.push_back(std::to_string(k));
  return Lines;
}

// Takes the captions as they stand in the list, not fresh numbers, so marks added by earlier frame
// edits survive the next edit.
std::vector<std::string> ListCaptions(const TMorphList& List) {
  std::vector<std::string> Lines;
  const int32_t N = List.Count();
  Lines.reserve(static_cast<size_t>(std::max(N, 0)));
  for (int32_t k = 0; k < N; ++k) Lines.push_back(List.Caption(k));
  return Lines;
}

// Gives the mesh's rest pose as one frame, one position per point in point order.
// CloneMorphFrameInMesh fills an empty animation with it.
std::vector<TAffineVector> BasePositions(const TMeshA& M) {
  std::vector<TAffineVector> Out;
  Out.reserve(M.Points.size());
  for (const TPointA& P : M.Points) Out.push_back(P.Position());
  return Out;
}

}  // namespace

// ---- Lists and guards ----

void FillMorphAnimList(TMorphCols& Cols, TMorphTree& Tree, TMorphList& List, int32_t Sel) {
  // Read before SetLines replaces the lines and the selection with them.
  const int32_t Remembered = List.ItemIndex();
  int32_t C = -1;
  if (!MorphColTreeIsValid(Cols, Tree) || !GetTreeViewSelData(Tree, C)) {
    List.SetLines({}, -1);
    return;
  }
  // The names come from the collection AnimSourceCol picks for C, while the stored selection below
  // is read from C itself. A proxy therefore shows another collection's animations but keeps its
  // own SelAnim.
  const int32_t Src = AnimSourceCol(Cols, C);
  if (!MorphInRange(Src, Cols.size())) {
    List.SetLines({}, -1);
    return;
  }
  std::vector<std::string> Lines;
  for (const TMorphAnim& A : Cols[static_cast<size_t>(Src)].Anims) Lines.push_back(A.Name);
  const int32_t N = MorphCount(Lines.size());
  int32_t Index = Remembered;
  if (Sel == -3) {
    Index = Cols[static_cast<size_t>(C)].SelAnim;
  } else if (Sel >= -1 && Sel < N) {
    Index = Sel;
  }
  List.SetLines(std::move(Lines), MorphClampSel(Index, N));
}

// Sel follows the same code as in FillMorphAnimList, with SelFrame behind -3. A proxy, or an
// animation index outside the collection, leaves the frame list empty, so the frame commands find
// no selection there.
void FillMorphFrameList(TMorphCols& Cols, TMorphTree& Tree, TMorphList& List, int32_t Sel,
                        TMorphList& Frames) {
  const int32_t Remembered = Frames.ItemIndex();
  int32_t C = -1;
  const int32_t A = List.ItemIndex();
  if (!MorphColTreeIsValid(Cols, Tree) || !GetTreeViewSelData(Tree, C) ||
      Cols[static_cast<size_t>(C)].IsProxy ||
      !MorphInRange(A, Cols[static_cast<size_t>(C)].Anims.size())) {
    Frames.SetLines({}, -1);
    return;
  }
  const TMorphCol& Col = Cols[static_cast<size_t>(C)];
  // A negative FramesCount counts as no frames, which keeps the captions and the clamp working
  // from zero.
  const int32_t N = std::max(Col.Anims[static_cast<size_t>(A)].FramesCount, 0);
  int32_t Index = Remembered;
  if (Sel == -3) {
    Index = Col.SelFrame;
  } else if (Sel >= -1 && Sel < N) {
    Index = Sel;
  }
  Frames.SetLines(FrameCaptions(N), MorphClampSel(Index, N));
}

// Index is written even when the result is false, so a caller that ignores the result may be left
// with -1.
bool GetListBoxSelIndex(const TMorphList& List, int32_t& Index) {
  Index = List.ItemIndex();
  return Index >= 0 && Index <= List.Count() - 1;
}

bool GetListViewSelIndex(const TMorphList& List, int32_t& Index) {
  return GetListBoxSelIndex(List, Index);
}

// Compares only the number of lines with the number of animations, so a rename or a swap goes
// unnoticed here and those commands refill the list themselves. A mismatch refills the list and
// still returns false; the same call made again can then succeed.
bool MorphAnimListIsValid(TMorphCols& Cols, TMorphTree& Tree, TMorphList& List) {
  int32_t C = -1;
  if (!MorphColTreeIsValid(Cols, Tree) || !GetTreeViewSelData(Tree, C)) return false;
  const TMorphCol& Col = Cols[static_cast<size_t>(C)];
  bool Valid = List.Count() == MorphCount(Col.Anims.size());
  // A proxy holds no animations of its own to compare with. If its target has some, the list
  // counts as stale on every call and is filled again.
  if (Col.IsProxy) {
    const int32_t T = IndexOfMorphCol(Cols, Col.ProxyName);
    if (T >= 0 && !Cols[static_cast<size_t>(T)].Anims.empty()) Valid = false;
  }
  if (!Valid) FillMorphAnimList(Cols, Tree, List, -2);
  return Valid;
}

// The animation list is checked first, because the frame count is looked up through its selected
// line. As with that list, a refill is reported as false.
bool MorphFrameListIsValid(TMorphCols& Cols, TMorphTree& Tree, TMorphList& List,
                           TMorphList& Frames) {
  int32_t C = -1, A = -1;
  if (!MorphColTreeIsValid(Cols, Tree) || !GetTreeViewSelData(Tree, C) ||
      !MorphAnimListIsValid(Cols, Tree, List) || !GetListBoxSelIndex(List, A)) {
    return false;
  }
  const TMorphCol& Col = Cols[static_cast<size_t>(C)];
  if (MorphInRange(A, Col.Anims.size()) &&
      Frames.Count() == Col.Anims[static_cast<size_t>(A)].FramesCount) {
    return true;
  }
  FillMorphFrameList(Cols, Tree, List, -2, Frames);
  return false;
}

// ---- Guards ----

bool TMorphCommands::TreeGuard(int32_t& C) {
  return MorphColTreeIsValid(FDoc.MorphCols, FViews.ColTree) &&
         GetTreeViewSelData(FViews.ColTree, C);
}

// For the mesh half of a frame command: an animation index outside the collection, including -1
// for no selection, ends in a beep and no change.
bool TMorphCommands::MeshAnimGuard(int32_t A, int32_t& C) {
  if (!TreeGuard(C)) return false;
  if (MorphInRange(A, FDoc.MorphCols[static_cast<size_t>(C)].Anims.size())) return true;
  FHost.Beep();
  return false;
}

// Turns proxies away, since InsertMorphCol leaves them without animations or bones of their own to
// edit.
bool TMorphCommands::ColGuard(int32_t& C) {
  return TreeGuard(C) && !FDoc.MorphCols[static_cast<size_t>(C)].IsProxy;
}

bool TMorphCommands::AnimGuard(int32_t& C, int32_t& A) {
  return ColGuard(C) && MorphAnimListIsValid(FDoc.MorphCols, FViews.ColTree, FViews.AnimList) &&
         GetListBoxSelIndex(FViews.AnimList, A);
}

bool TMorphCommands::FrameGuard(int32_t& C, int32_t& A, int32_t& F) {
  return AnimGuard(C, A) &&
         MorphFrameListIsValid(FDoc.MorphCols, FViews.ColTree, FViews.AnimList, FViews.FrameList) &&
         GetListViewSelIndex(FViews.FrameList, F);
}

// Runs only after MorphUndoHook has set FChanged, so a cancelled or refused command leaves the
// records untouched. It brings member meshes and bone tracks back into line with the collections
// after one half of an edit may have skipped some of them.
void TMorphCommands::Repair() {
  if (!FChanged) return;
  CheckMeshVertexAnims(FDoc.MeshA1, FDoc.MorphCols);
  CheckMorphColBones(FDoc.MorphCols);
}

// ---- Settings ----

int32_t TMorphCommands::ShowMorphAnimSettings(bool Store, TMorphAnimSettings& Shown) {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1;
  if (!TreeGuard(C)) return -1;
  TMorphCol& Col = Cols[static_cast<size_t>(C)];
  const int32_t I = FViews.AnimList.ItemIndex();
  Shown.Show = false;
  if (Col.IsProxy) {
    // For a proxy the list index is stored before the target is looked up, so even -1 is kept.
    // With Store false, the earlier SelAnim must still lie within the target's animations or
    // nothing is shown.
    if (Store) Col.SelAnim = I;
    Shown.Enabled = false;
    const int32_t T = IndexOfMorphCol(Cols, Col.ProxyName);
    if (T < 0) return -1;
    const TMorphAnims& Anims = Cols[static_cast<size_t>(T)].Anims;
    if (!MorphInRange(Col.SelAnim, Anims.size()) || !MorphInRange(I, Anims.size())) return -1;
    Shown.Show = true;
    Shown.Mode = Anims[static_cast<size_t>(I)].Mode;
    Shown.Interval = Anims[static_cast<size_t>(I)].Interval;
    return I;
  }
  Shown.Enabled = true;
  int32_t A = -1;
  if (!MorphAnimListIsValid(Cols, FViews.ColTree, FViews.AnimList) ||
      !GetListBoxSelIndex(FViews.AnimList, A) || !MorphInRange(A, Col.Anims.size())) {
    return -1;
  }
  Shown.Show = true;
  Shown.Mode = Col.Anims[static_cast<size_t>(A)].Mode;
  Shown.Interval = Col.Anims[static_cast<size_t>(A)].Interval;
  if (Store) Col.SelAnim = A;
  return A;
}

// Does not go through MorphUndoHook, so it marks the document itself and leaves FChanged as it
// was. Equal values return early and mark nothing.
void TMorphCommands::SetMorphAnimModeInterval(uint8_t Mode, int32_t Interval) {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1, A = -1;
  if (!ColGuard(C) || !GetListBoxSelIndex(FViews.AnimList, A)) return;
  TMorphAnims& Anims = Cols[static_cast<size_t>(C)].Anims;
  // The list was not checked against the records here, so its index may lie past the last
  // animation.
  if (!MorphInRange(A, Anims.size())) return;
  TMorphAnim& Anim = Anims[static_cast<size_t>(A)];
  if (Anim.Mode == Mode && Anim.Interval == Interval) return;
  Anim.Mode = Mode;
  Anim.Interval = Interval;
  FDoc.MarkModified();
  FDoc.Mark(TChange::Morph);
}

void TMorphCommands::StoreMorphSelFrame() {
  int32_t C = -1, A = -1, F = -1;
  if (FrameGuard(C, A, F)) FDoc.MorphCols[static_cast<size_t>(C)].SelFrame = F;
}

// ---- Animations ----

int32_t TMorphCommands::CloneMorphAnim(bool Refresh) {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1;
  if (!ColGuard(C) || !MorphAnimListIsValid(Cols, FViews.ColTree, FViews.AnimList)) return -1;
  TMorphAnims& Anims = Cols[static_cast<size_t>(C)].Anims;
  int32_t A = 0;
  if (FViews.AnimList.Count() > 0) {
    if (!GetListBoxSelIndex(FViews.AnimList, A)) return -1;
    MorphUndoHook("Clone vertex animation");
    // The copy is built in a local first, because the insert shifts the elements and may
    // reallocate the vector it is read from.
    TMorphAnim Copy;
    CopyMorphAnim(Copy, Anims[static_cast<size_t>(A)]);
    Anims.insert(Anims.begin() + A, std::move(Copy));
    // The copy at the selected place takes the new name; the one after it keeps the old.
    TMorphAnim& New = Anims[static_cast<size_t>(A)];
    New.Name = FreeMorphAnimName(Anims, StripTrailingDigits(New.Name));
  } else {
    MorphUndoHook("Clone vertex animation");
    Anims.push_back(NewMorphAnim(FreeMorphAnimName(Anims, "Morph")));
  }
  if (Refresh) FillMorphAnimList(Cols, FViews.ColTree, FViews.AnimList, -2);
  return A;
}

// Duplicates animation A in each member at the same place as the collection's clone, so index A
// means the same animation in both. A member whose list is too short is skipped here and left to
// Repair.
bool TMorphCommands::CloneMeshVertexAnim(int32_t A) {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1;
  if (!ColGuard(C)) return false;
  const TMorphAnims& Anims = Cols[static_cast<size_t>(C)].Anims;
  const std::vector<size_t> Members = MorphMembers(FDoc.MeshA1, Cols, C);
  if (!Anims.empty()) {
    if (!MorphInRange(A, Anims.size())) {
      FHost.Beep();
      return false;
    }
    for (const size_t m : Members) {
      TMAinms& MA = FDoc.MeshA1[m].MAnims;
      if (!MorphInRange(A, MA.size())) continue;
      MorphUndoHook("Clone vertex animation");
      // Inserting an element of the same vector is allowed: std::vector's insert handles a
      // reference into itself.
      MA.insert(MA.begin() + A, MA[static_cast<size_t>(A)]);
    }
  } else {
    for (const size_t m : Members) {
      MorphUndoHook("Clone vertex animation");
      FDoc.MeshA1[m].MAnims.assign(1, TMAnim());
    }
  }
  return true;
}

// Returns the index the animation had before it was erased, which is what DeleteMeshVertexAnim
// needs to find the members' counterpart.
int32_t TMorphCommands::DeleteMorphAnim(bool Refresh) {
  int32_t C = -1, A = -1;
  if (!AnimGuard(C, A)) return -1;
  TMorphAnims& Anims = FDoc.MorphCols[static_cast<size_t>(C)].Anims;
  MorphUndoHook("Delete vertex animation");
  Anims.erase(Anims.begin() + A);
  if (Refresh) FillMorphAnimList(FDoc.MorphCols, FViews.ColTree, FViews.AnimList, -2);
  return A;
}

bool TMorphCommands::DeleteMeshVertexAnim(int32_t A) {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1;
  if (!ColGuard(C)) return false;
  // The collection's animation is already gone: its old index may equal the count now.
  if (A < 0 || A > MorphCount(Cols[static_cast<size_t>(C)].Anims.size())) {
    FHost.Beep();
    return false;
  }
  for (const size_t m : MorphMembers(FDoc.MeshA1, Cols, C)) {
    TMAinms& MA = FDoc.MeshA1[m].MAnims;
    if (!MorphInRange(A, MA.size())) continue;
    MorphUndoHook("Delete vertex animation");
    MA.erase(MA.begin() + A);
  }
  return true;
}

// Asks again while the name is taken, offering the last answer; cancelling, an empty name or the
// old name ends it without change. Scenarios refer to the animation by collection and name, so
// they are rewritten too. Member meshes go by index and need nothing.
bool TMorphCommands::RenameMorphAnim(bool Refresh) {
  int32_t C = -1, A = -1;
  if (!AnimGuard(C, A)) return false;
  TMorphCol& Col = FDoc.MorphCols[static_cast<size_t>(C)];
  const std::string Old = Col.Anims[static_cast<size_t>(A)].Name;
  std::string Answer = Old;
  for (;;) {
    if (!FHost.InputQuery("Rename vertex animation", "Enter a new name", Answer) ||
        Answer.empty() || Answer == Old) {
      return false;
    }
    if (IndexOfMorphAnim(Col.Anims, Answer) < 0) break;
  }
  MorphUndoHook("Rename morph animation");
  RenameMorphAnimInScenarios(FDoc.Scenarios, Col.Name, Old, Answer);
  Col.Anims[static_cast<size_t>(A)].Name = Answer;
  if (Refresh) FillMorphAnimList(FDoc.MorphCols, FViews.ColTree, FViews.AnimList, -2);
  return true;
}

// Returns the index before the move, not the new one; MoveMeshVertexAnim works out the neighbour
// itself. The refill selects A - 1 so the selection follows the moved animation.
int32_t TMorphCommands::MoveMorphAnimUp(bool Refresh) {
  int32_t C = -1, A = -1;
  if (!AnimGuard(C, A)) return -1;
  if (A == 0) {
    FHost.Beep();
    return A;
  }
  TMorphAnims& Anims = FDoc.MorphCols[static_cast<size_t>(C)].Anims;
  MorphUndoHook("Move vertex animation up");
  std::swap(Anims[static_cast<size_t>(A)], Anims[static_cast<size_t>(A) - 1]);
  if (Refresh) FillMorphAnimList(FDoc.MorphCols, FViews.ColTree, FViews.AnimList, A - 1);
  return A;
}

int32_t TMorphCommands::MoveMorphAnimDown(bool Refresh) {
  int32_t C = -1, A = -1;
  if (!AnimGuard(C, A)) return -1;
  TMorphAnims& Anims = FDoc.MorphCols[static_cast<size_t>(C)].Anims;
  if (A >= MorphCount(Anims.size()) - 1) {
    FHost.Beep();
    return A;
  }
  MorphUndoHook("Move vertex animation down");
  std::swap(Anims[static_cast<size_t>(A)], Anims[static_cast<size_t>(A) + 1]);
  if (Refresh) FillMorphAnimList(FDoc.MorphCols, FViews.ColTree, FViews.AnimList, A + 1);
  return A;
}

// A is the place before the move. With 3 animations, up accepts 1 and 2 and down accepts 0 and 1.
// An index the collection half returned at the end of the list is refused here by the same limits,
// so the meshes stay as they were too.
bool TMorphCommands::MoveMeshVertexAnim(bool Up, int32_t A) {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1;
  if (!TreeGuard(C)) return false;
  const int32_t N = MorphCount(Cols[static_cast<size_t>(C)].Anims.size());
  if (Up ? (A < 1 || A > N - 1) : (A < 0 || A > N - 2)) {
    FHost.Beep();
    return false;
  }
  const int32_t B = Up ? A - 1 : A + 1;
  for (const size_t m : MorphMembers(FDoc.MeshA1, Cols, C)) {
    TMAinms& MA = FDoc.MeshA1[m].MAnims;
    // Testing the larger of the two indices covers both, since the smaller is already known not to
    // be negative.
    if (!MorphInRange(std::max(A, B), MA.size())) continue;
    MorphUndoHook(Up ? "Move vertex animation up" : "Move vertex animation down");
    std::swap(MA[static_cast<size_t>(A)], MA[static_cast<size_t>(B)]);
  }
  return true;
}

// ---- Frames ----

int32_t TMorphCommands::CloneMorphFrame() {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1, A = -1;
  if (!AnimGuard(C, A)) return -1;
  TMorphAnim& Anim = Cols[static_cast<size_t>(C)].Anims[static_cast<size_t>(A)];
  // With no frames there is nothing to copy: frame 0 is made with an identity matrix in each track
  // and a default collider.
  if (Anim.FramesCount <= 0) {
    MorphUndoHook("Clone vertex animation frame");
    Anim.FramesCount = 1;
    for (TMorphBone& Track : Anim.Bones) Track.assign(1, IdentityHmgMatrix);
    Anim.Colliders.assign(1, TMorphColl{});
    FillMorphFrameList(Cols, FViews.ColTree, FViews.AnimList, -2, FViews.FrameList);
    return 0;
  }
  int32_t F = -1;
  // Must run before FramesCount is raised; otherwise the list would look one line short and be
  // refilled.
  if (!MorphFrameListIsValid(Cols, FViews.ColTree, FViews.AnimList, FViews.FrameList) ||
      !GetListViewSelIndex(FViews.FrameList, F)) {
    return -1;
  }
  MorphUndoHook("Clone vertex animation frame");
  Anim.FramesCount += 1;
  const auto f = static_cast<size_t>(F);
  for (TMorphBone& Track : Anim.Bones) {
    // A track too short to hold frame F is left alone here; the CloneFrame button calls Repair
    // afterwards.
    if (f < Track.size()) Track.insert(Track.begin() + F + 1, TMatrix(Track[f]));
  }
  if (f < Anim.Colliders.size())
    Anim.Colliders.insert(Anim.Colliders.begin() + F + 1, TMorphColl(Anim.Colliders[f]));
  Anim.Colliders.resize(static_cast<size_t>(Anim.FramesCount));
  std::vector<std::string> Lines = ListCaptions(FViews.FrameList);
  // Captions 1, 2, 3 with F = 1 become 1, 2, 2+, 3, with 2+ selected. The numbers are renewed when
  // the list is next filled.
  Lines.insert(Lines.begin() + F + 1, Lines[f] + "+");
  FViews.FrameList.SetLines(std::move(Lines), F + 1);
  return F;
}

bool TMorphCommands::CloneMorphFrameInMesh(int32_t A, int32_t F) {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1;
  if (!TreeGuard(C)) return false;
  const TMorphAnims& Anims = Cols[static_cast<size_t>(C)].Anims;
  if (!MorphInRange(A, Anims.size())) {
    FHost.Beep();
    return false;
  }
  // Read after the collection half has already grown. For the first frame it is 1, so an empty
  // member animation gets a single rest-pose frame instead of a copy.
  const int32_t Frames = std::max(Anims[static_cast<size_t>(A)].FramesCount, 0);
  for (const size_t m : MorphMembers(FDoc.MeshA1, Cols, C)) {
    TMeshA& Mesh = FDoc.MeshA1[m];
    if (!MorphInRange(A, Mesh.MAnims.size())) continue;
    TMAnim& MA = Mesh.MAnims[static_cast<size_t>(A)];
    if (MA.empty()) {
      MorphUndoHook("Clone vertex animation frame");
      MA.assign(static_cast<size_t>(Frames), BasePositions(Mesh));
      continue;
    }
    if (!MorphInRange(F, MA.size())) {
      FHost.ShowMessage("Error CloneMorphFrameInMesh");
      continue;
    }
    MorphUndoHook("Clone vertex animation frame");
    MA.insert(MA.begin() + F + 1, TMFrame(MA[static_cast<size_t>(F)]));
  }
  return true;
}

// Removes the frame from the tracks, colliders and captions and returns its old index. FrameGuard
// has matched the list with FramesCount, so the count is at least 1 before it drops.
int32_t TMorphCommands::DeleteMorphFrame() {
  int32_t C = -1, A = -1, F = -1;
  if (!FrameGuard(C, A, F)) return -1;
  TMorphAnim& Anim = FDoc.MorphCols[static_cast<size_t>(C)].Anims[static_cast<size_t>(A)];
  MorphUndoHook("Delete vertex animation frame");
  Anim.FramesCount -= 1;
  const auto f = static_cast<size_t>(F);
  for (TMorphBone& Track : Anim.Bones)
    if (f < Track.size()) Track.erase(Track.begin() + F);
  if (f < Anim.Colliders.size()) Anim.Colliders.erase(Anim.Colliders.begin() + F);
  Anim.Colliders.resize(static_cast<size_t>(std::max(Anim.FramesCount, 0)));
  std::vector<std::string> Lines = ListCaptions(FViews.FrameList);
  Lines.erase(Lines.begin() + F);
  // FramesCount is already lowered, so the clamp uses the new length. Deleting F = 1 from 1, 2, 3
  // leaves captions 1, 3 and the line now at index 1 selected.
  FViews.FrameList.SetLines(std::move(Lines), MorphClampSel(F, Anim.FramesCount));
  return F;
}

// A member lacking animation A or frame F is skipped in silence, and so is F = -1 from a
// collection half that did nothing.
bool TMorphCommands::DeleteMorphFrameInMesh(int32_t A, int32_t F) {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1;
  if (!MeshAnimGuard(A, C)) return false;
  for (const size_t m : MorphMembers(FDoc.MeshA1, Cols, C)) {
    TMAinms& MAs = FDoc.MeshA1[m].MAnims;
    if (!MorphInRange(A, MAs.size())) continue;
    TMAnim& MA = MAs[static_cast<size_t>(A)];
    if (!MorphInRange(F, MA.size())) continue;
    MorphUndoHook("Delete vertex animation frame");
    MA.erase(MA.begin() + F);
  }
  return true;
}

namespace {

// Moves frame F of the collection's animation one place (Step -1 up, +1 down): captions and
// bone tracks always, colliders and the selection only when the neighbour has a collider.
int32_t MoveCollectionFrame(TMorphAnim& Anim, TMorphList& Frames, TEditorHost& Host, int32_t F,
                            int32_t Step) {
  const int32_t G = F + Step;
  std::vector<std::string> Lines = ListCaptions(Frames);
  if (MorphInRange(G, Lines.size()) && MorphInRange(F, Lines.size()))
    std::swap(Lines[static_cast<size_t>(F)], Lines[static_cast<size_t>(G)]);
  for (TMorphBone& Track : Anim.Bones) {
    if (MorphInRange(F, Track.size()) && MorphInRange(G, Track.size()))
      std::swap(Track[static_cast<size_t>(F)], Track[static_cast<size_t>(G)]);
  }
  int32_t Sel = F;
  if (MorphInRange(F, Anim.Colliders.size()) && MorphInRange(G, Anim.Colliders.size())) {
    std::swap(Anim.Colliders[static_cast<size_t>(F)], Anim.Colliders[static_cast<size_t>(G)]);
    Sel = G;
  } else {
    Host.Beep();
  }
  Frames.SetLines(std::move(Lines), Sel);
  // The old place, even after a swap, because MoveMorphFrameInMesh derives the neighbour from it.
  return F;
}

}  // namespace

int32_t TMorphCommands::MoveMorphFrameUp() {
  int32_t C = -1, A = -1, F = -1;
  if (!FrameGuard(C, A, F)) return -1;
  // Returning 0 is harmless to the meshes: their half looks for neighbour -1, which is out of
  // range, and swaps nothing.
  if (F == 0) {
    FHost.Beep();
    return F;
  }
  MorphUndoHook("Move morph animation frame up");
  return MoveCollectionFrame(FDoc.MorphCols[static_cast<size_t>(C)].Anims[static_cast<size_t>(A)],
                             FViews.FrameList, FHost, F, -1);
}

int32_t TMorphCommands::MoveMorphFrameDown() {
  int32_t C = -1, A = -1, F = -1;
  if (!FrameGuard(C, A, F)) return -1;
  if (F >= FViews.FrameList.Count() - 1) {
    FHost.Beep();
    return F;
  }
  MorphUndoHook("Move vertex animation frame down");
  return MoveCollectionFrame(FDoc.MorphCols[static_cast<size_t>(C)].Anims[static_cast<size_t>(A)],
                             FViews.FrameList, FHost, F, 1);
}

bool TMorphCommands::MoveMorphFrameInMesh(bool Up, int32_t F, int32_t A) {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1;
  if (!MeshAnimGuard(A, C)) return false;
  const int32_t G = Up ? F - 1 : F + 1;
  for (const size_t m : MorphMembers(FDoc.MeshA1, Cols, C)) {
    TMAinms& MAs = FDoc.MeshA1[m].MAnims;
    if (!MorphInRange(A, MAs.size())) continue;
    TMAnim& MA = MAs[static_cast<size_t>(A)];
    if (!MorphInRange(F, MA.size()) || !MorphInRange(G, MA.size())) continue;
    MorphUndoHook(Up ? "Move morph animation frame up" : "Move vertex animation frame down");
    std::swap(MA[static_cast<size_t>(F)], MA[static_cast<size_t>(G)]);
  }
  return true;
}

// Appends a copy of the selected frame to the end of another animation of the same collection, in
// the tracks, the colliders and each member mesh.
bool TMorphCommands::CopyMorphFrameToAnim() {
  TMorphCols& Cols = FDoc.MorphCols;
  int32_t C = -1, A = -1, F = -1;
  if (!FrameGuard(C, A, F)) return false;
  std::string Lines;
  std::vector<std::string> Names;
  const TMorphAnims& Anims = Cols[static_cast<size_t>(C)].Anims;
  for (size_t k = 0; k < Anims.size(); ++k) {
    // The source is left out, so rows of the offered list are not animation indices. With 3
    // animations and A = 1, row 1 means animation 2; the choice is turned back into an index by
    // name.
    if (MorphCount(k) == A) continue;
    Names.push_back(Anims[k].Name);
    Lines += Anims[k].Name + "\r\n";
  }
  if (Names.empty()) return false;
  // The last target is remembered by name and offered again. If this collection has no such name,
  // the first row is offered.
  if (CopyFrameTarget.empty()) CopyFrameTarget = Names.front();
  int32_t Chosen = 0;
  for (size_t k = 0; k < Names.size(); ++k) {
    if (Names[k] == CopyFrameTarget) {
      Chosen = MorphCount(k);
      break;
    }
  }
  if (!FHost.InputQueryComboIndex("Copy frame", "Select destanation animation", Lines, Chosen) ||
      !MorphInRange(Chosen, Names.size()) || Names[static_cast<size_t>(Chosen)].empty()) {
    return false;
  }
  CopyFrameTarget = Names[static_cast<size_t>(Chosen)];
  const int32_t D = IndexOfMorphAnim(Anims, CopyFrameTarget);
  MorphUndoHook("Move vertex frame");
  // Tracks, colliders and member frames must all exist before one is read.
  CheckMorphColBones(Cols);
  CheckMeshVertexAnims(FDoc.MeshA1, Cols);
  // These references are taken after the two checks, which work on the same records and may resize
  // what the references point into.
  TMorphCol& Col = Cols[static_cast<size_t>(C)];
  TMorphAnim& Src = Col.Anims[static_cast<size_t>(A)];
  TMorphAnim& Dst = Col.Anims[static_cast<size_t>(D)];
  const auto f = static_cast<size_t>(F);
  for (size_t b = 0; b < static_cast<size_t>(std::max(Col.BonesCount, 0)); ++b) {
    const TMatrix M = Src.Bones[b][f];
    Dst.Bones[b].push_back(M);
  }
  const TMorphColl Coll = Src.Colliders[f];
  Dst.FramesCount += 1;
  Dst.Colliders.push_back(Coll);
  for (const size_t m : MorphMembers(FDoc.MeshA1, Cols, C)) {
    TMAinms& MAs = FDoc.MeshA1[m].MAnims;
    // Copied out before the push, then moved into the target, so each member gains one frame like
    // the collection.
    TMFrame Frame = MAs[static_cast<size_t>(A)][f];
    MAs[static_cast<size_t>(D)].push_back(std::move(Frame));
  }
  return true;
}

// ---- The animation and frame buttons ----

void TMorphCommands::UpdateAnimList() {
  FChanged = false;
  std::string Text;
  if (FHost.ShiftDown()) {
    DumpMorphCols(FDoc.MorphCols, Text);
    FHost.ShowTextReport("Statistic", "All meshes", Text, 48);
  } else if (FHost.AltDown()) {
    DumpMeshVertexAnims(FDoc.MeshA1, Text);
    FHost.ShowTextReport("Statistic", "All meshes", Text, 48);
  } else {
    FillMorphAnimList(FDoc.MorphCols, FViews.ColTree, FViews.AnimList, -2);
  }
}

void TMorphCommands::CloneAnim() {
  FChanged = false;
  CloneMeshVertexAnim(CloneMorphAnim(true));
  Repair();
}

void TMorphCommands::DeleteAnim() {
  FChanged = false;
  DeleteMeshVertexAnim(DeleteMorphAnim(true));
  Repair();
  // MorphPanelSel[1] keeps the animation list's line and [2] the frame list's. It is read after
  // the refill, when the selection may have changed, and before the frame list is filled from the
  // newly selected animation.
  FDoc.MorphPanelSel[1] = FViews.AnimList.ItemIndex();
  FillMorphFrameList(FDoc.MorphCols, FViews.ColTree, FViews.AnimList, -2, FViews.FrameList);
  if (FChanged) FDoc.Mark(TChanges(TChange::RebuildCurrent) | TChange::RebuildPassive);
}

void TMorphCommands::RenameAnim() {
  FChanged = false;
  RenameMorphAnim(true);
}

void TMorphCommands::MoveAnim(bool Up) {
  FChanged = false;
  // The collection half runs first, as the argument. A swap changes no counts, so no Repair
  // follows.
  MoveMeshVertexAnim(Up, Up ? MoveMorphAnimUp(true) : MoveMorphAnimDown(true));
  FDoc.MorphPanelSel[1] = FViews.AnimList.ItemIndex();
}

void TMorphCommands::CloneFrame() {
  FChanged = false;
  // Read before the collection half, whose guards may refill the animation list and change its
  // selection.
  const int32_t A = FViews.AnimList.ItemIndex();
  CloneMorphFrameInMesh(A, CloneMorphFrame());
  Repair();
}

void TMorphCommands::DeleteFrame() {
  FChanged = false;
  const int32_t A = FViews.AnimList.ItemIndex();
  DeleteMorphFrameInMesh(A, DeleteMorphFrame());
  Repair();
  FDoc.MorphPanelSel[2] = FViews.FrameList.ItemIndex();
}

void TMorphCommands::MoveFrame(bool Up) {
  FChanged = false;
  const int32_t A = FViews.AnimList.ItemIndex();
  MoveMorphFrameInMesh(Up, Up ? MoveMorphFrameUp() : MoveMorphFrameDown(), A);
  FDoc.MorphPanelSel[2] = FViews.FrameList.ItemIndex();
}

void TMorphCommands::CopyFrame() {
  FChanged = false;
  CopyMorphFrameToAnim();
}

void TMorphCommands::UpdateFrameList() {
  FChanged = false;
  // Replaces the captions with plain numbers, so marks such as 2+ and an order left by moves
  // become 1, 2, 3 again.
  FillMorphFrameList(FDoc.MorphCols, FViews.ColTree, FViews.AnimList, -2, FViews.FrameList);
}
