/*
 * Edits the colliders attached to a skeleton's bones, keeping the document's collider lists, the
 * row views, the value controls and the preview solids in step. A command checks that it can run,
 * changes the document through a free function, marks it with Changed, patches the rows, then
 * refreshes controls and solids. An edit in the controls goes the other way: ApplyCollider writes
 * one field into the selected collider and rebuilds its solid. Place later ties the solids to bone
 * matrices by bone name. FUpdating and FApplying are raised around view and control updates so
 * that their change events don't loop back.
 */
#include "skeleton/coll_edit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/core_routines.h"
#include "engine/ascii_text.h"
#include "engine/random_generator.h"
#include "engine/skeleton.h"
#include "engine/vector_geometry.h"
#include "model/collider_lists.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/physics_description.h"
#include "skeleton/skel_view.h"

namespace {

// Gives -1 only when there are no rows; otherwise some row is chosen. With 3 rows, -1 becomes 0
// and 5 becomes 2.
int32_t ClampRow(int32_t Row, int32_t Count) {
  return Count <= 0 ? -1 : std::clamp(Row, 0, Count - 1);
}

// A negative index stands for "nothing selected" throughout, so it is refused before the cast to
// an unsigned type.
bool ValidIndex(int32_t Index, size_t Count) {
  return Index >= 0 && static_cast<size_t>(Index) < Count;
}

}  // namespace

// ---- Controls ----

TColliderSizeRows ColliderSizeRows(int32_t TypeIndex) {
  switch (TypeIndex) {
    case ctCapsule:
    case ctCylinder:
      return {2, {"Radius", "Length", ""}};
    case ctBox:
      return {3, {"Width", "Height", "Depth"}};
    default:
      return {1, {"Radius", "", ""}};
  }
}

// Values the controls can't hold are replaced in the returned copy only; the collider keeps its
// own until that field is applied.
TColliderControls ColliderToControls(const TSkelCollider& Collider, bool Axis1,
                                     const std::vector<std::string>& BoneNames) {
  TColliderControls V;
  // A type number above ctBox is shown as a sphere, which matches the single Radius row
  // ColliderSizeRows gives for unknown types.
  V.TypeIndex = Collider.ColliderType <= ctBox ? int32_t{Collider.ColliderType} : int32_t{ctSphere};
  V.BoneIndex = -1;
  // The first name that matches wins, ignoring ASCII case. A bone name missing from the list
  // leaves -1, so no bone is shown as chosen.
  for (size_t I = 0; I < BoneNames.size(); ++I)
    if (SameTextAscii(BoneNames[I], Collider.BoneName)) {
      V.BoneIndex = static_cast<int32_t>(I);
      break;
    }
  V.Visible = Collider.Visible;
  V.Rotation = Collider.Matrix;
  // Row 3 of the matrix is the translation; rows 0 to 2 hold the rotation.
  V.Position = {Collider.Matrix[3][0], Collider.Matrix[3][1], Collider.Matrix[3][2]};
  V.Size = Collider.Scale;
  // Limited to the 16-bit range: a Tag of 40000 is shown as 32767.
  V.Tag = std::clamp(Collider.Tag, int32_t{std::numeric_limits<int16_t>::min()},
                     int32_t{std::numeric_limits<int16_t>::max()});
  V.TagFloat = Collider.TagFloat;
  const TColliderAxis& Axis = Axis1 ? Collider.Axis1 : Collider.Axis2;
  V.AxisDir = Axis.Dir;
  V.MinAngle = Axis.MinAngle;
  V.MaxAngle = Axis.MaxAngle;
  return V;
}

void ApplyColliderField(TSkelCollider& Collider, TColliderField Field,
                        const TColliderControls& Values, bool Axis1,
                        const std::vector<std::string>& BoneNames) {
  TColliderAxis& Axis = Axis1 ? Collider.Axis1 : Collider.Axis2;
  switch (Field) {
    case TColliderField::Type:
      // An index of -1, as from an empty choice, becomes type 0.
      Collider.ColliderType = static_cast<uint8_t>(std::clamp(Values.TypeIndex, 0, 3));
      break;
    case TColliderField::Bone:
      // An index outside the names clears the bone name, and Place then hides the collider's
      // solid.
      Collider.BoneName = ValidIndex(Values.BoneIndex, BoneNames.size())
                              ? BoneNames[static_cast<size_t>(Values.BoneIndex)]
                              : std::string();
      break;
    case TColliderField::Visible:
      Collider.Visible = Values.Visible;
      break;
    case TColliderField::Rotation:
      // Only the upper 3x3 part is copied, so the position in row 3 survives a rotation edit. The
      // fourth column is set to 0 to keep the matrix affine.
      for (size_t R = 0; R < 3; ++R) {
        for (size_t C = 0; C < 3; ++C) Collider.Matrix[R][C] = Values.Rotation[R][C];
        Collider.Matrix[R][3] = 0;
      }
      break;
    case TColliderField::Position:
      Collider.Matrix[3] = {Values.Position[0], Values.Position[1], Values.Position[2], 1};
      break;
    case TColliderField::Size:
      Collider.Scale = Values.Size;
      break;
    case TColliderField::Tag:
      // The up-down holds a 16-bit value.
      Collider.Tag =
          static_cast<int16_t>(std::clamp(Values.Tag, int32_t{std::numeric_limits<int16_t>::min()},
                                          int32_t{std::numeric_limits<int16_t>::max()}));
      break;
    case TColliderField::TagFloat:
      Collider.TagFloat = Values.TagFloat;
      break;
    case TColliderField::AxisDir:
      Axis.Dir = Values.AxisDir;
      break;
    case TColliderField::AxisMin:
      Axis.MinAngle = Values.MinAngle;
      break;
    case TColliderField::AxisMax:
      Axis.MaxAngle = Values.MaxAngle;
      break;
  }
}

// The modifier set must match exactly: a combination not listed, such as Ctrl with Alt, uses the
// plain step of 1. The result is signed by the wheel direction and is not 0 for any input.
float ColliderWheelStep(TShiftState Shift, int32_t Delta) {
  float Step = 1;
  if (Shift == ssShift)
    Step = 10;
  else if (Shift == ssCtrl)
    Step = 0.1f;
  else if (Shift == (ssShift | ssCtrl))
    Step = 0.01f;
  else if (Shift == ssAlt)
    Step = 0.001f;
  else if (Shift == (ssShift | ssAlt))
    Step = 0.0001f;
  return Delta > 0 ? Step : -Step;
}

// ---- Preview description ----

TColliderSolid ColliderSolidOf(const TSkelCollider& Collider) {
  TColliderSolid S;
  const float X = FiniteOrZero(Collider.Scale[0]);
  const float Y = FiniteOrZero(Collider.Scale[1]);
  const float Z = FiniteOrZero(Collider.Scale[2]);
  switch (Collider.ColliderType) {
    case ctCapsule:
      S.Kind = TColliderSolidKind::Capsule;
      S.TopRadius = S.BottomRadius = X;
      // Length leaves out the round ends, while Height covers the whole capsule: radius 0.5 and
      // length 2 give 2 + 2 * 0.5 = 3.
      S.Height = Y + 2 * X;
      S.Stacks = 1;
      S.Stacks2 = 4;
      break;
    case ctCylinder:
      S.Kind = TColliderSolidKind::Cylinder;
      S.TopRadius = S.BottomRadius = X;
      S.Height = Y + 2 * X;
      S.Stacks = 4;
      break;
    case ctSphere:
      S.Kind = TColliderSolidKind::Sphere;
      S.Radius = X;
      break;
    case ctBox:
      S.Kind = TColliderSolidKind::Box;
      S.Width = X;
      S.Height = Y;
      S.Depth = Z;
      break;
    default:
      // An unknown type leaves before the matrix is set, so the solid keeps its default kind and
      // placement.
      return S;
  }
  // A matrix that fails the finite test is replaced as a whole, which puts the solid at its bone's
  // origin without rotation.
  S.Matrix = MatrixIsFinite(Collider.Matrix) ? Collider.Matrix : IdentityHmgMatrix;
  return S;
}

// Alpha below 1 is stored and blended additively. At 1 or more only the blending mode changes and
// Color[3] keeps its earlier value.
void SetSolidTransparency(TColliderSolid& Solid, float Alpha) {
  if (Alpha < 1) {
    Solid.Color[3] = Alpha;
    Solid.Blending = bmAdditive;
  } else {
    Solid.Blending = bmOpaque;
  }
}

void TBoneNameMap::Build(const std::vector<std::string>& Names) {
  FIndex.clear();
  FIndex.reserve(Names.size());
  // try_emplace keeps the first index when names repeat: "Hip" at 0 and "hip" at 4 share one key,
  // and Find returns 0. This is the same choice as the linear search in FindBoneMatrixByName.
  for (size_t I = 0; I < Names.size(); ++I)
    FIndex.try_emplace(LowerAsciiText(Names[I]), static_cast<int32_t>(I));
}

int32_t TBoneNameMap::Find(const std::string& Name) const {
  // An empty map answers without building a lower-case copy of the name.
  if (FIndex.empty()) return -1;
  const auto It = FIndex.find(LowerAsciiText(Name));
  return It == FIndex.end() ? -1 : It->second;
}

// M is written in both outcomes: the first matching bone's matrix, or identity with a false
// result. Bones beyond the end of BoneMatrices aren't searched, so a name found only there counts
// as missing.
bool FindBoneMatrixByName(const std::string& Name, TMatrix& M, const TSkelBones& Bones,
                          const TMatrixes& BoneMatrices) {
  for (size_t I = 0; I < Bones.size() && I < BoneMatrices.size(); ++I)
    if (SameTextAscii(Bones[I].Name, Name)) {
      M = BoneMatrices[I];
      return true;
    }
  M = IdentityHmgMatrix;
  return false;
}

// ---- The editor ----

TCollEdit::TCollEdit(TDocument& Doc, TEditorHost& Host) : FDoc(Doc), FHost(Host) {}

TSkelCollidersList& TCollEdit::Lists() {
  return FDoc.CollidersList;
}

// The pointer goes into the document's vector, so adding or removing lists can invalidate it.
// Fetch it again after such a change. It is null without a lists view, even if the document has
// lists.
TSkelColliders* TCollEdit::CurrentColliders() {
  return HasCurrentList() ? &FDoc.CollidersList[static_cast<size_t>(FCurrentList)] : nullptr;
}

void TCollEdit::Changed() {
  FDoc.MarkModified();
  FDoc.Mark(TChange::Display);
}

// The pointers are kept, not copied from, so the views must outlive their use here. Each may be
// null, and the methods test for that.
void TCollEdit::SetViews(TSkelRowList* Lists, TSkelRowList* Colliders,
                         TColliderControlsView* Controls) {
  FListsView = Lists;
  FCollidersView = Colliders;
  FControls = Controls;
}

void TCollEdit::SetShown(bool Shown) {
  if (Shown == FShown) return;
  FShown = Shown;
  if (!Shown) {
    // FVisible is left alone, so BuildPreview and Place can bring the root back when the editor is
    // shown again.
    FRootVisible = false;
    if (FSink) FSink->SetRootVisible(false);
    return;
  }
  // Filling the bone list and rows can raise change events; with FUpdating set, ApplyCollider
  // ignores them instead of writing to a collider.
  FUpdating = true;
  if (FControls) FControls->SetBoneItems(FBoneNames, FBoneNames.empty() ? -1 : 0);
  RefreshLists(true);
  // The refresh may have moved the selection, so the current list is read back from the view
  // before its colliders are filled in.
  const int32_t Row = FListsView ? FListsView->FirstSelected() : -1;
  FCurrentList = ValidIndex(Row, FDoc.CollidersList.size()) ? Row : -1;
  if (FCollidersView && HasCurrentList()) RefreshColliders(true);
  FUpdating = false;
  if (const int32_t C = SelectedColliderRow(); C >= 0) ShowCollider(C);
  BuildPreview(-1);
}

// With Clamp the old choice is pulled into the new list: index 4 with 3 names left becomes 2, and
// with no names it becomes -1. Without it the index is passed on as it was.
void TCollEdit::SetBoneNamesText(const std::string& Text, bool Clamp) {
  FBoneNames = TextLines(Text);
  if (!FControls) return;
  int32_t Index = FControls->BoneItemIndex();
  if (Clamp) Index = std::clamp(Index, -1, static_cast<int32_t>(FBoneNames.size()) - 1);
  // The flag is restored rather than cleared, because a caller may already have it raised.
  const bool Was = FUpdating;
  FUpdating = true;
  FControls->SetBoneItems(FBoneNames, Index);
  FUpdating = Was;
}

void TCollEdit::SetBoneNames(const std::string& Text) {
  SetBoneNamesText(Text, true);
}

void TCollEdit::SetBoneNamesKeepIndex(const std::string& Text) {
  SetBoneNamesText(Text, false);
}

void TCollEdit::Clear() {
  FDoc.CollidersList.clear();
  FCurrentList = -1;
  if (FListsView) FListsView->Clear();
  if (FCollidersView) FCollidersView->Clear();
  FSolids.clear();
  FAxisNodes.clear();
  if (FSink) FSink->SolidsRebuilt(-1);
}

bool TCollEdit::ControlsReady() const {
  return FShown && FCollidersView != nullptr && FControls != nullptr;
}

bool TCollEdit::HasCurrentList() const {
  return FListsView != nullptr && ValidIndex(FCurrentList, FDoc.CollidersList.size());
}

void TCollEdit::FillView(TSkelRowList& View, const std::string& Text) {
  View.Clear();
  for (const std::string& Line : TextLines(Text)) View.Add(Line);
}

void TCollEdit::SelectRow(TSkelRowList& View, int32_t Row) {
  View.SelectOnly(ClampRow(Row, View.Count()));
}

// The two modes differ only when nothing was selected before: KeepSelection then picks row 0 if
// there is one, the other mode leaves nothing selected. Both pull a row past the end back to the
// last one.
void TCollEdit::RefreshView(TSkelRowList& View, const std::string& Text, bool KeepSelection) {
  // Must be read before FillView, which clears the rows.
  const int32_t Previous = View.FirstSelected();
  FillView(View, Text);
  const int32_t Last = View.Count() - 1;
  View.SelectOnly(KeepSelection ? ClampRow(Previous, View.Count())
                                : std::clamp(Previous, -1, Last));
}

void TCollEdit::RefreshLists(bool KeepSelection) {
  if (!FListsView) return;
  RefreshView(*FListsView, ColliderListsText(FDoc.CollidersList), KeepSelection);
}

void TCollEdit::RefreshColliders(bool KeepSelection) {
  TSkelColliders* List = CurrentColliders();
  if (!FCollidersView || !List) return;
  RefreshView(*FCollidersView, CollidersText(*List), KeepSelection);
}

// Row is stored unchecked, since HasCurrentList tests it at each use; -1 therefore means no list
// and empties the colliders view.
void TCollEdit::ListsViewChange(int32_t Row) {
  FCurrentList = Row;
  if (FCollidersView) {
    // Refilling can raise CollidersViewChange for passing selections; FApplying holds those back.
    // It must be lowered before the ShowCollider call below, which does nothing while it is set.
    FApplying = true;
    if (TSkelColliders* List = CurrentColliders())
      RefreshView(*FCollidersView, CollidersText(*List), true);
    else
      FCollidersView->Clear();
    FApplying = false;
  }
  ShowCollider(SelectedColliderRow());
  BuildPreview(-1);
}

void TCollEdit::CollidersViewChange(int32_t Row) {
  if (FApplying) return;
  ShowCollider(Row);
}

// The collider selection isn't stored anywhere here; the view is the one source for it.
int32_t TCollEdit::SelectedColliderRow() const {
  return FCollidersView ? FCollidersView->FirstSelected() : -1;
}

// Null unless both a list and a collider row are valid. The pointer lasts only until the list's
// colliders are added, removed or replaced.
const TSkelCollider* TCollEdit::SelectedCollider() const {
  if (!HasCurrentList()) return nullptr;
  const auto& List = FDoc.CollidersList[static_cast<size_t>(FCurrentList)].Colliders;
  const int32_t Row = SelectedColliderRow();
  return ValidIndex(Row, List.size()) ? &List[static_cast<size_t>(Row)] : nullptr;
}

// Exchanges the captions instead of refilling the view. The document's entries must already be
// swapped, or rows and data would disagree.
void TCollEdit::SwapRows(TSkelRowList& View, int32_t A, int32_t B, int32_t Selected) {
  const std::string T = View.Caption(A);
  View.SetCaption(A, View.Caption(B));
  View.SetCaption(B, T);
  SelectRow(View, Selected);
}

// ---- Commands on the lists ----

void TCollEdit::AddColliderList() {
  // No current list is accepted only when the view is empty, so that the first list can be made.
  // As in the other commands, a refusal is a beep with nothing changed.
  if (!ControlsReady() || !FListsView || (!HasCurrentList() && FListsView->Count() > 0)) {
    FHost.Beep();
    return;
  }
  const int32_t Row = FListsView->FirstSelected();
  if (!::InsertColliderList(Row, FDoc.CollidersList)) {
    FHost.Beep();
    return;
  }
  Changed();
  if (FListsView->Count() == 0) {
    FListsView->Add(FDoc.CollidersList.front().Name);
    SelectRow(*FListsView, 0);
    ListsViewChange(0);
    return;
  }
  // The new list is expected right after the selected one: adding at row 1 selects row 2, and
  // ListsViewChange then makes that the current list.
  FCurrentList = Row;
  FillView(*FListsView, ColliderListsText(FDoc.CollidersList));
  SelectRow(*FListsView, Row + 1);
  ListsViewChange(FListsView->FirstSelected());
}

void TCollEdit::RenameColliderList() {
  const int32_t Row = FListsView ? FListsView->FirstSelected() : -1;
  if (!ControlsReady() || !HasCurrentList() || !ValidIndex(Row, FDoc.CollidersList.size())) {
    FHost.Beep();
    return;
  }
  // Copied because the name is changed in place; confirming the same text then doesn't mark the
  // document modified.
  const std::string Before = FDoc.CollidersList[static_cast<size_t>(Row)].Name;
  if (!::AskRenameColliderList(Row, FDoc.CollidersList, FHost)) {
    FHost.Beep();
    return;
  }
  const std::string& Name = FDoc.CollidersList[static_cast<size_t>(Row)].Name;
  if (Name != Before) Changed();
  FListsView->SetCaption(Row, Name);
  SelectRow(*FListsView, Row);
}

void TCollEdit::DeleteColliderList() {
  const int32_t Row = FListsView ? FListsView->FirstSelected() : -1;
  // The free function does the actual removal, so it stands last: the earlier tests stop it from
  // running when the editor isn't ready. The :: is needed because the method of the same name
  // would hide it.
  if (!ControlsReady() || !HasCurrentList() || !::DeleteColliderList(Row, FDoc.CollidersList)) {
    FHost.Beep();
    return;
  }
  Changed();
  FListsView->Remove(Row);
  // The same row number now points at the list that followed. Removing row 2 of 3 selects row 1,
  // and removing the only row gives -1, which clears the colliders view.
  SelectRow(*FListsView, Row);
  ListsViewChange(FListsView->FirstSelected());
}

void TCollEdit::MoveColliderListUp() {
  const int32_t Row = FListsView ? FListsView->FirstSelected() : -1;
  if (!ControlsReady() || !HasCurrentList() || !::MoveColliderListUp(Row, FDoc.CollidersList)) {
    FHost.Beep();
    return;
  }
  Changed();
  // For Row 2 the captions of rows 1 and 2 are exchanged and row 1 is selected, so the selection
  // follows the moved list.
  SwapRows(*FListsView, Row - 1, Row, Row - 1);
  ListsViewChange(Row - 1);
}

void TCollEdit::MoveColliderListDown() {
  const int32_t Row = FListsView ? FListsView->FirstSelected() : -1;
  if (!ControlsReady() || !HasCurrentList() || !::MoveColliderListDown(Row, FDoc.CollidersList)) {
    FHost.Beep();
    return;
  }
  Changed();
  SwapRows(*FListsView, Row, Row + 1, Row + 1);
  ListsViewChange(Row + 1);
}

// ---- Commands on the colliders ----

void TCollEdit::AddCollider() {
  TSkelColliders* List = CurrentColliders();
  if (!ControlsReady() || !List) {
    FHost.Beep();
    return;
  }
  // Taken before the insertion, since the new collider's row is worked out from it.
  const int32_t Row = FCollidersView->FirstSelected();
  if (!::InsertCollider(Row, *List)) {
    FHost.Beep();
    return;
  }
  Changed();
  if (List->Colliders.size() > 1) {
    FillView(*FCollidersView, CollidersText(*List));
    SelectRow(*FCollidersView, Row + 1);
  } else {
    FCollidersView->Clear();
    FCollidersView->Add(ColliderRowText(List->Colliders.front()));
    SelectRow(*FCollidersView, 0);
  }
  ShowCollider(FCollidersView->FirstSelected());
  BuildPreview(-1);
}

void TCollEdit::RenameCollider() {
  TSkelColliders* List = CurrentColliders();
  const int32_t Row = SelectedColliderRow();
  if (!ControlsReady() || !List || !ValidIndex(Row, List->Colliders.size())) {
    FHost.Beep();
    return;
  }
  const std::string Before = List->Colliders[static_cast<size_t>(Row)].Name;
  if (!::AskRenameCollider(Row, *List, FHost)) {
    FHost.Beep();
    return;
  }
  const TSkelCollider& C = List->Colliders[static_cast<size_t>(Row)];
  if (C.Name != Before) Changed();
  FCollidersView->SetCaption(Row, ColliderRowText(C));
  SelectRow(*FCollidersView, Row);
}

void TCollEdit::DeleteCollider() {
  TSkelColliders* List = CurrentColliders();
  const int32_t Row = SelectedColliderRow();
  if (!ControlsReady() || !List || !::DeleteCollider(Row, *List)) {
    FHost.Beep();
    return;
  }
  Changed();
  FCollidersView->Remove(Row);
  SelectRow(*FCollidersView, Row);
  if (FCollidersView->Count() > 0) ShowCollider(FCollidersView->FirstSelected());
  // Solids are matched to colliders by position, so a removal shifts those after it and all must
  // be rebuilt. Insertions and moves do the same.
  BuildPreview(-1);
}

void TCollEdit::MoveColliderUp() {
  TSkelColliders* List = CurrentColliders();
  const int32_t Row = SelectedColliderRow();
  if (!ControlsReady() || !List || !::MoveColliderUp(Row, *List)) {
    FHost.Beep();
    return;
  }
  Changed();
  SwapRows(*FCollidersView, Row - 1, Row, Row - 1);
  ShowCollider(Row - 1);
  BuildPreview(-1);
}

void TCollEdit::MoveColliderDown() {
  TSkelColliders* List = CurrentColliders();
  const int32_t Row = SelectedColliderRow();
  if (!ControlsReady() || !List || !::MoveColliderDown(Row, *List)) {
    FHost.Beep();
    return;
  }
  Changed();
  SwapRows(*FCollidersView, Row, Row + 1, Row + 1);
  ShowCollider(Row + 1);
  BuildPreview(-1);
}

// ---- Showing and applying ----

void TCollEdit::ShowCollider(int32_t Index) {
  if (FApplying || !FControls) return;
  TSkelColliders* List = CurrentColliders();
  if (!List || !ValidIndex(Index, List->Colliders.size())) {
    // An empty list or no selected row is nothing to show; a stale row is a refusal.
    if (Index >= 0) FHost.Beep();
    return;
  }
  const TSkelCollider& C = List->Colliders[static_cast<size_t>(Index)];
  // Show sets many controls, and each may report a change. Without the flag ApplyCollider would
  // write half-loaded values back into the collider.
  FUpdating = true;
  const TColliderControls V = ColliderToControls(C, FControls->Axis1Checked(), FBoneNames);
  FControls->Show(V);
  FControls->SetSizeRows(ColliderSizeRows(V.TypeIndex));
  FUpdating = false;
}

// The controls show one axis at a time, so switching axes reloads them from the collider.
void TCollEdit::AxisClick() {
  if (FApplying) return;
  ShowCollider(SelectedColliderRow());
}

// Handles an edit made by the user; FUpdating being set means the change came from this code and
// is dropped.
void TCollEdit::ApplyCollider(TColliderField Field) {
  if (FUpdating || !FControls) return;
  TSkelColliders* List = CurrentColliders();
  const int32_t Row = SelectedColliderRow();
  if (!List || !ValidIndex(Row, List->Colliders.size())) {
    FHost.Beep();
    return;
  }
  TSkelCollider& C = List->Colliders[static_cast<size_t>(Row)];
  const bool Axis1 = FControls->Axis1Checked();
  ApplyColliderField(C, Field, FControls->Read(), Axis1, FBoneNames);
  // Setting the caption may raise a selection event, and ShowCollider would then reload the
  // controls in the middle of the edit.
  FApplying = true;
  FCollidersView->SetCaption(Row, ColliderRowText(C));
  FUpdating = true;
  FControls->SetSizeRows(
      ColliderSizeRows(C.ColliderType <= ctBox ? int32_t{C.ColliderType} : int32_t{ctSphere}));
  FUpdating = false;
  FApplying = false;
  Changed();
  // Passing the row rebuilds one solid and leaves the others with their colours.
  BuildPreview(Row);
}

// Returns 0 when FWheel doesn't accept the event, which the caller can tell from a real step
// because ColliderWheelStep gives no 0.
float TCollEdit::CalcEditMouseWheel(TShiftState Shift, int32_t Delta, uint32_t Now) {
  if (!FWheel.Accept(Now, 50)) return 0;
  return ColliderWheelStep(Shift, Delta);
}

// ---- Preview ----

void TCollEdit::SetVisible(bool Visible) {
  if (Visible == FVisible) return;
  FVisible = Visible;
  FRootVisible = Visible;
  if (FSink) FSink->SetRootVisible(Visible);
}

void TCollEdit::ApplyLook(TColliderSolid& Solid) const {
  Solid.PolygonMode = FViewLines ? pmLines : pmFill;
  SetSolidTransparency(Solid, FTransparency);
}

void TCollEdit::SetTransparency(float Alpha) {
  // Alpha == Alpha is false only for NaN. It has to be caught here, as std::clamp would let it
  // through.
  if (!(Alpha == Alpha) || Alpha == FTransparency) return;
  FTransparency = std::clamp(Alpha, 0.0f, 1.0f);
  for (TColliderSolid& S : FSolids)
    if (S.Kind != TColliderSolidKind::None) SetSolidTransparency(S, FTransparency);
  if (FSink) FSink->LooksChanged();
}

void TCollEdit::SetViewLines(bool Lines) {
  if (Lines == FViewLines) return;
  FViewLines = Lines;
  for (TColliderSolid& S : FSolids) S.PolygonMode = Lines ? pmLines : pmFill;
  if (FSink) FSink->LooksChanged();
}

// A negative Index rebuilds all solids with new random colours; otherwise just that one is remade.
// Without a current list nothing is touched, and the old solids stay until Place drops them.
void TCollEdit::BuildPreview(int32_t Index) {
  TSkelColliders* List = CurrentColliders();
  if (!List) return;
  if (Index >= 0 && !ValidIndex(Index, FSolids.size())) return;
  FRootVisible = FVisible && FShown;
  if (FSink) FSink->SetRootVisible(FRootVisible);
  const auto Make = [this](const TSkelCollider& C, TColliderSolid& Holder, bool KeepColor) {
    const TVector Old = Holder.Color;
    const bool Remembered = KeepColor && (Holder.Kind == TColliderSolidKind::Capsule ||
                                          Holder.Kind == TColliderSolidKind::Box ||
                                          Holder.Kind == TColliderSolidKind::Sphere);
    TColliderSolid S = ColliderSolidOf(C);
    // ColliderSolidOf knows nothing of the pose, so the bone matrix and shown state are carried
    // over; an edited solid stays where it was until the next Place.
    S.BoneMatrix = Holder.BoneMatrix;
    S.Shown = Holder.Shown;
    if (Remembered) {
      S.Color = Old;
    } else {
      S.Color = {static_cast<float>(Random()), static_cast<float>(Random()),
                 static_cast<float>(Random()), S.Color[3]};
    }
    if (S.Kind != TColliderSolidKind::None) ApplyLook(S);
    Holder = S;
  };
  if (Index < 0) {
    FSolids.assign(List->Colliders.size(), TColliderSolid{});
    for (size_t I = 0; I < FSolids.size(); ++I) Make(List->Colliders[I], FSolids[I], false);
  } else {
    const auto I = static_cast<size_t>(Index);
    // Index was tested against the solids above; the colliders need their own test because the two
    // counts can differ until the next full rebuild.
    if (I < List->Colliders.size()) Make(List->Colliders[I], FSolids[I], true);
  }
  if (FSink) FSink->SolidsRebuilt(Index);
}

// Poses the solids: Names[I] and Matrices[I] describe the same bone. It runs on each preview
// update, so it avoids rebuilding what hasn't changed.
void TCollEdit::Place(const std::vector<std::string>& Names, const TMatrixes& Matrices) {
  FRootVisible = FVisible && FShown;
  if (FSink) FSink->SetRootVisible(FRootVisible);
  TSkelColliders* List = CurrentColliders();
  if (!List) {
    // The sink hears of a rebuild only when there were solids to drop, not on each update without
    // a list.
    if (!FSolids.empty()) {
      FSolids.clear();
      if (FSink) FSink->SolidsRebuilt(-1);
    }
    FAxisNodes.clear();
    if (FSink) FSink->Placed();
    return;
  }
  // Only a differing count is noticed here. A change that keeps the count, such as a move, needs
  // its own BuildPreview call.
  if (FSolids.size() != List->Colliders.size()) BuildPreview(-1);
  FAxisNodes.clear();
  // The lookup map is rebuilt only when the names differ from those it was made from.
  if (Names != FMappedNames) {
    FMappedNames = Names;
    FBoneMap.Build(Names);
  }
  const size_t N = std::min(FSolids.size(), List->Colliders.size());
  for (size_t I = 0; I < N; ++I) {
    const TSkelCollider& C = List->Colliders[I];
    TColliderSolid& S = FSolids[I];
    const int32_t Bone = C.Visible && !C.BoneName.empty() ? FBoneMap.Find(C.BoneName) : -1;
    // A hidden collider, an empty or unknown bone name (-1) and a bone without a matrix all end up
    // not shown, and their axes are left out too.
    S.Shown = ValidIndex(Bone, Matrices.size());
    if (!S.Shown) continue;
    S.BoneMatrix = Matrices[static_cast<size_t>(Bone)];
    const TAffineVector Origin{S.BoneMatrix[3][0], S.BoneMatrix[3][1], S.BoneMatrix[3][2]};
    // Each limited axis adds two points, one on either side of the bone's origin: origin (1, 2, 3)
    // with Dir (0, 1, 0) gives (1, 3, 3) and (1, 1, 3). Consumers can read the nodes in pairs.
    for (const TColliderAxis* A : {&C.Axis1, &C.Axis2}) {
      if (!A->HasLimit()) continue;
      FAxisNodes.push_back({Origin[0] + A->Dir[0], Origin[1] + A->Dir[1], Origin[2] + A->Dir[2]});
      FAxisNodes.push_back({Origin[0] - A->Dir[0], Origin[1] - A->Dir[1], Origin[2] - A->Dir[2]});
    }
  }
  if (FSink) FSink->Placed();
}

void TCollEdit::UpdatePreviewFromSkeleton(const TMatrixes& BoneMatrices, const TSkelBones& Bones) {
  // The names are copied into a kept vector: equal strings reuse their storage.
  FActorNames.resize(Bones.size());
  for (size_t I = 0; I < Bones.size(); ++I) FActorNames[I] = Bones[I].Name;
  Place(FActorNames, BoneMatrices);
}

void TCollEdit::UpdatePreviewFromActor(const TSkeleton& Skeleton) {
  size_t N = 0;
  // Visits each bone before its children. The lambda takes itself as Self because it can't name
  // itself while its type is being deduced.
  const auto Walk = [&](const auto& Self, const TSkeletonBoneList& Bones) -> void {
    for (const auto& B : Bones) {
      if (N >= FActorNames.size()) {
        FActorNames.emplace_back();
        FActorMatrices.emplace_back();
      }
      FActorNames[N] = B->Name;
      FActorMatrices[N] = B->GlobalMatrix;
      ++N;
      Self(Self, *B);
    }
  };
  Walk(Walk, Skeleton.RootBones);
  // N is the number of bones visited; the cut drops entries left from a larger skeleton, which
  // Place could otherwise match by name.
  FActorNames.resize(N);
  FActorMatrices.resize(N);
  Place(FActorNames, FActorMatrices);
}

// The result tells whether Index is a solid, not whether a row was selected: it is true even when
// the view has no such row. Solids and collider rows share their numbering.
bool TCollEdit::SelectPickedHolder(int32_t Index) {
  if (!ValidIndex(Index, FSolids.size())) return false;
  if (FCollidersView && HasCurrentList() && Index < FCollidersView->Count()) {
    SelectRow(*FCollidersView, Index);
    ShowCollider(Index);
  }
  return true;
}
