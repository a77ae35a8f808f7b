#include "model/undo_history.h"

#include <algorithm>

#include "common/core_routines.h"
#include "common/same_bytes.h"

namespace {

// A weight slot must hold as many entries as slot 0; a shorter or longer one is fitted to it
// so that the snapshot (and every later reader) sees consistent slots.
void RepairWeightSlots(TUndoA& History, TMeshA& Mesh) {
  auto& weightSlots = Mesh.BoneWeights;
  for (size_t s = 1; s < weightSlots.size(); ++s) {
    if (weightSlots[s].size() == weightSlots[0].size()) continue;
    History.Host->ShowMessage(
        "Error BoneW in set undo ! BonesPerVertex:" + std::to_string(weightSlots.size()) +
        "Bone[0].Count:" + std::to_string(weightSlots[0].size()) + "  Bone[" + std::to_string(s) +
        "].Count: " + std::to_string(weightSlots[s].size()));
    weightSlots[s].resize(weightSlots[0].size());
  }
}

// The known mesh that mesh k of the model most likely continues: the one at the same place,
// or next to it when a mesh was added or removed before it. Only a hint for sharing: columns
// are shared only when their bytes are equal.
const TUndoMesh* KnownMeshFor(const TUndoMeshes& Known, const TMeshA& Mesh, size_t k) {
  for (const size_t c : {k, k + 1, k - 1})
    if (c < Known.size() && Known[c].Name == Mesh.Name &&
        Known[c].PointCount() == Mesh.Points.size())
      return &Known[c];
  return k < Known.size() ? &Known[k] : nullptr;
}

// The morph collections as a snapshot holds them, with one frame collider per frame of each
// animation: the known ones when they hold the same, else a copy.
std::shared_ptr<const TMorphCols> ShareOrCopySizedMorphCols(
    const TMorphCols& Cols, const std::shared_ptr<const TMorphCols>& Known, size_t& Added) {
  const auto Unsized = [](const TMorphCols& Cols) {
    for (const TMorphCol& c : Cols)
      for (const TMorphAnim& a : c.Anims)
        if (a.Colliders.size() != static_cast<size_t>(std::max(a.FramesCount, 0))) return true;
    return false;
  };
  TMorphCols Sized;
  if (Unsized(Cols)) {
    Sized = Cols;
    for (TMorphCol& c : Sized)
      for (TMorphAnim& a : c.Anims)
        a.Colliders.resize(static_cast<size_t>(std::max(a.FramesCount, 0)));
  }
  return ShareOrCopy(Sized.empty() ? Cols : Sized, Known, SameMorphCols, MorphColsBytes, Added);
}

bool SameWayPoint(const TWayPointNode& A, const TWayPointNode& B) {
  return A.Value == B.Value && A.Flag == B.Flag && SameBytes(A.Position, B.Position) &&
         SameBytes(A.VectorA, B.VectorA) && SameArrayBytes(A.Links, B.Links) &&
         SameBytes(A.VectorB, B.VectorB) && SameBytes(A.VectorC, B.VectorC);
}

// Every field of the items; the list's own choice of item is the page's, not the file's.
bool SameProxyItems(const std::vector<TProxyItem>& A, const std::vector<TProxyItem>& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    const TProxyItem& X = A[i];
    const TProxyItem& Y = B[i];
    if (X.Visible != Y.Visible || X.ChildsVisible != Y.ChildsVisible ||
        X.MeshIndex != Y.MeshIndex || !SameBytes(X.Matrix, Y.Matrix) ||
        !SameBytes(X.Placement.Position, Y.Placement.Position) ||
        !SameBytes(X.Placement.Rotation, Y.Placement.Rotation) ||
        !SameBytes(X.Placement.Scale, Y.Placement.Scale) || X.Expand != Y.Expand ||
        X.ParentName != Y.ParentName || X.Name != Y.Name || X.MeshName != Y.MeshName ||
        X.Text1 != Y.Text1 || X.Text2 != Y.Text2 || X.Text3 != Y.Text3 || X.Mirror != Y.Mirror ||
        X.ProxyType != Y.ProxyType || X.SplineMeshCount != Y.SplineMeshCount ||
        !SameBytes(X.SplineIndent, Y.SplineIndent) || X.Spare1 != Y.Spare1 ||
        X.SelNode != Y.SelNode || X.Spare2 != Y.Spare2 ||
        !SameArrayBytes(X.SplineNodes, Y.SplineNodes) || X.WayPoints.size() != Y.WayPoints.size())
      return false;
    for (size_t k = 0; k < X.WayPoints.size(); ++k)
      if (!SameWayPoint(X.WayPoints[k], Y.WayPoints[k])) return false;
  }
  return true;
}

// The parts of two snapshot meshes that the model file keeps are the same: Now was taken with
// Was as its predecessor, so each unchanged column is Was's own.
bool SameSavedMesh(const TUndoMesh& Now, const TUndoMesh& Was) {
  if (Now.Name != Was.Name || Now.Positions != Was.Positions || Now.Bones != Was.Bones ||
      (!Now.Bones && Now.BonesAll != Was.BonesAll) || Now.Visible != Was.Visible ||
      Now.MeshType != Was.MeshType || Now.VertexAnim != Was.VertexAnim ||
      Now.MorphName != Was.MorphName || Now.FaceG.size() != Was.FaceG.size() ||
      Now.BoneWeights != Was.BoneWeights || Now.MAnims != Was.MAnims)
    return false;
  for (size_t l = 0; l < Now.Textr1.size(); ++l)
    if (Now.Textr1[l].UV != Was.Textr1[l].UV) return false;
  for (size_t g = 0; g < Now.FaceG.size(); ++g) {
    const TUndoFaceG& A = Now.FaceG[g];
    const TUndoFaceG& B = Was.FaceG[g];
    if (A.Corners != B.Corners || A.TexIndices != B.TexIndices ||
        A.SmoothGroups != B.SmoothGroups ||
        (!A.SmoothGroups && A.SmoothGroupsAll != B.SmoothGroupsAll) || A.Name != B.Name ||
        A.Material != B.Material || A.Material2 != B.Material2 || A.Visible != B.Visible)
      return false;
  }
  return SameProxyItems(Now.Proxies.Items, Was.Proxies.Items);
}

bool SameSkelBones(const TSkelBones& A, const TSkelBones& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (A[i].Name != B[i].Name || A[i].ID != B[i].ID || A[i].Parent != B[i].Parent ||
        A[i].Name2 != B[i].Name2 || A[i].Ind != B[i].Ind)
      return false;
  return true;
}

bool SameColAnim(const TSCColAnim& A, const TSCColAnim& B) {
  return A.ColName == B.ColName && A.AnimName == B.AnimName && A.Extra == B.Extra &&
         A.StartSmooth == B.StartSmooth && A.BreakOnEnd == B.BreakOnEnd &&
         A.PlayOnce == B.PlayOnce && A.Focus == B.Focus && A.SetPosition == B.SetPosition;
}

bool SameScenarios(const TSceneBs& A, const TSceneBs& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    if (A[i].Name != B[i].Name || A[i].Value != B[i].Value ||
        A[i].Scenes.size() != B[i].Scenes.size())
      return false;
    for (size_t k = 0; k < A[i].Scenes.size(); ++k) {
      const TSceneBItem& X = A[i].Scenes[k];
      const TSceneBItem& Y = B[i].Scenes[k];
      if (!SameColAnim(X.Main, Y.Main) || X.Parts.size() != Y.Parts.size()) return false;
      for (size_t p = 0; p < X.Parts.size(); ++p)
        if (!SameColAnim(X.Parts[p], Y.Parts[p])) return false;
    }
  }
  return true;
}

}  // namespace

void TUndoPointOnce::BeforeChange(const std::string& Caption) {
  if (FAdded) return;
  FAdded = true;
  Take(Caption);
}

void TUndoPointOnce::Take(const std::string& Caption) {
  if (FUndo) FUndo->AddUndoPoint(Caption);
}

void TUndoA::Know(const TUndoItem& S) {
  FKnownMeshes = S.Meshes;
  FKnownAnims = S.Anims;
  FKnownMorphCols = S.MorphCols;
}

bool StoreUndoSnapshot(TUndoA& History, TUndoItem& S, const std::string& Caption) {
  TModelState& m = *History.FModel;
  S.AddedBytes = 0;
  S.Bones = m.SkelBones;
  S.Anims =
      ShareOrCopy(m.SkelAnims, History.FKnownAnims, SameSkelAnims, SkelAnimsBytes, S.AddedBytes);
  S.SelBone = History.Host->SelectedBoneData();
  S.CurAnim = m.CurAnim;
  S.CurFrame = m.CurFrame;
  S.FrameSel = History.Host->FrameListSelection();
  S.Caption = Caption;
  S.StateId = History.FStateId;

  for (TMeshA& mesh : m.MeshA1) RepairWeightSlots(History, mesh);
  TUndoMeshes meshes;
  meshes.reserve(m.MeshA1.size());
  for (size_t k = 0; k < m.MeshA1.size(); ++k) {
    const TMeshA& mesh = m.MeshA1[k];
    // The markers carry the current mesh's positions while points are dragged; the mesh editor
    // keeps their count equal to the points. Should the counts differ, the mesh is the truth.
    const TAffineVectorList* markers = History.Markers.Positions;
    const TAffineVector* positions =
        static_cast<int32_t>(k) == m.MeshCur && markers &&
                static_cast<size_t>(markers->Count()) == mesh.Points.size()
            ? markers->Data.data()
            : nullptr;
    meshes.push_back(
        TakeUndoMesh(mesh, positions, KnownMeshFor(History.FKnownMeshes, mesh, k), S.AddedBytes));
  }
  S.Meshes = std::move(meshes);

  S.MorphCols = ShareOrCopySizedMorphCols(m.MorphCols, History.FKnownMorphCols, S.AddedBytes);
  S.MorphPanelSel = m.MorphPanelSel;
  S.MorphSel = m.MorphSel;
  S.Scenarios = m.Scenarios;
  S.ScenarioPanelSel = m.ScenarioPanelSel;
  S.FaceCur = m.FaceCur;
  S.MeshCur = m.MeshCur;
  S.Valid = true;
  History.Know(S);
  return true;
}

bool RestoreUndoSnapshot(TUndoA& History, const TUndoItem& S) {
  TModelState& m = *History.FModel;
  const uint64_t from = History.FStateId;
  History.FStateId = S.StateId;
  m.SkelBones = S.Bones;
  if (S.Anims)
    m.SkelAnims = *S.Anims;
  else
    m.SkelAnims.clear();
  History.SelBone = S.SelBone;
  History.CurAnim = S.CurAnim;
  History.CurFrame = S.CurFrame;
  History.FrameSel = S.FrameSel;

  // Restored in place: the model's arrays are reused, not given back and allocated again.
  m.MeshA1.resize(S.Meshes.size());
  for (size_t k = 0; k < S.Meshes.size(); ++k) RestoreUndoMesh(m.MeshA1[k], S.Meshes[k]);
  const TPointMarkers& markers = History.Markers;
  if (markers.Installed()) {
    markers.Positions->Clear();
    markers.Colors->Clear();
    if (S.MeshCur >= 0 && S.MeshCur < static_cast<int32_t>(m.MeshA1.size())) {
      const auto& points = m.MeshA1[static_cast<size_t>(S.MeshCur)].Points;
      markers.Positions->SetCapacity(static_cast<int32_t>(points.size()));
      markers.Colors->SetCapacity(static_cast<int32_t>(points.size()));
      for (const TPointA& p : points) {
        markers.Positions->Add(p.Position());
        markers.Colors->Add(p.IsSelected() ? TVector{1, 0, 0, 1} : TVector{1, 1, 1, 1});
      }
    }
  }

  if (S.MorphCols)
    m.MorphCols = *S.MorphCols;
  else
    m.MorphCols.clear();
  m.MorphPanelSel = S.MorphPanelSel;
  m.MorphSel = S.MorphSel;
  m.Scenarios = S.Scenarios;
  m.ScenarioPanelSel = S.ScenarioPanelSel;
  m.FaceCur = S.FaceCur;
  m.MeshCur = S.MeshCur;
  History.Know(S);
  if (History.StateRestored) History.StateRestored(from, S.StateId);
  History.Host->UndoStateRestored(from, S.StateId);
  return true;
}

void FreeUndoItem(TUndoItem& S) {
  S = TUndoItem{};
}

int32_t TUndoA::MaxLength() const {
  return ClampInt(MaxLengthSetting, 2, 10000);
}

void TUndoA::SetUndo1(bool Enabled, std::string Caption) {
  FUndo1 = {Enabled, std::move(Caption)};
  Host->ShowUndoMenu(FUndo1, FRedo1);
}

void TUndoA::SetRedo1(bool Enabled, std::string Caption) {
  FRedo1 = {Enabled, std::move(Caption)};
  Host->ShowUndoMenu(FUndo1, FRedo1);
}

void TUndoA::BeginCommand() {
  if (FCommandDepth++ == 0) FCommandPointTaken = false;
}

void TUndoA::EndCommand() {
  if (FCommandDepth > 0 && --FCommandDepth == 0) FCommandPointTaken = false;
}

void TUndoA::AddUndoPoint(const std::string& Caption) {
  if (FCommandDepth > 0) {
    if (FCommandPointTaken) return;
    FCommandPointTaken = true;
  }
  const int32_t n = Count();
  if (FUndoState == 3 && FUndoPos >= 0 && FUndoPos < n) {
    // After a redo the model equals snapshot UndoPos: the new snapshot replaces it, else the
    // history would hold the same state twice and one undo would change nothing.
    FItems.resize(static_cast<size_t>(FUndoPos) + 1);
  } else if (FUndoPos < n - 1) {
    FUndoPos = std::max(FUndoPos + 1, 0);
    FItems.resize(static_cast<size_t>(FUndoPos) + 1);
  } else {
    FItems.emplace_back();
    FUndoPos = n;
  }

  // Ageing: snapshots more than the limit behind are emptied but keep their places; the
  // columns they shared with younger snapshots stay with those.
  const int32_t limit = MaxLength();
  for (int32_t i = std::max(0, FUndoPos - FCachedMaxLength); i <= FUndoPos - limit; ++i)
    FreeUndoItem(FItems[static_cast<size_t>(i)]);
  FCachedMaxLength = limit;
  if (FUndoPos - limit > 0) FreeUndoItem(FItems[static_cast<size_t>(FUndoPos - limit)]);

  StoreUndoSnapshot(*this, FItems[static_cast<size_t>(FUndoPos)], Caption);
  FStateId = ++FNextStateId;
  Log("Undo point: " + Caption);

  SetUndo1(true, "Undo " + Caption);
  SetRedo1(false, "Redo");
  FUndoState = 1;
}

bool TUndoA::UndoStep() {
  const int32_t n = Count();
  FUndoPos = ClampInt(FUndoPos, -1, n - 1);
  // After a redo the model equals snapshot UndoPos, so the step goes one further back.
  const int32_t b = FUndoState == 3 ? FUndoPos - 1 : FUndoPos;
  if (n == 0 || !ValidAt(b)) {
    // The Redo item stays as it is: what can be redone still can.
    SetUndo1(false, "Undo");
    Beep();
    Message("There is no any undos.");
    return false;
  }
  // Keep the newest state for a redo past the end; after an undo or a redo the model equals
  // a listed snapshot, and overwriting BeforeUndo then would lose the newest state for good.
  if (FUndoPos == n - 1 && FUndoState != 2 && FUndoState != 3)
    StoreUndoSnapshot(*this, FBeforeUndo, "");
  // The model's arrays are set aside while the main window empties the model, so that the
  // restore copies into memory already in use instead of fresh pages.
  TMeshAs reuse;
  reuse.swap(FModel->MeshA1);
  if (BeforeRestore) BeforeRestore();
  FModel->MeshA1.swap(reuse);
  Log("Undo");
  FUndoPos = b - 1;
  RestoreUndoSnapshot(*this, FItems[static_cast<size_t>(b)]);

  if (ValidAt(b - 1))
    SetUndo1(true, "Undo " + FItems[static_cast<size_t>(b - 1)].Caption);
  else
    SetUndo1(false, "Undo");
  if (n - 1 >= FUndoPos + 2)
    SetRedo1(true, "Redo " + FItems[static_cast<size_t>(FUndoPos + 2)].Caption);
  else if (n - 1 >= FUndoPos + 1)
    SetRedo1(true, "Redo  Before undo");
  else
    SetRedo1(false, "Redo");
  FUndoState = 2;
  return true;
}

bool TUndoA::RedoStep() {
  const int32_t n = Count();
  const int32_t t = FUndoState == 3 ? FUndoPos + 1 : FUndoPos + 2;
  // Only an undo makes something to redo; after a new point BeforeUndo is stale.
  if (n == 0 || !FRedo1.Enabled || t < 0 || (t <= n - 1 && !ValidAt(t))) {
    Beep();
    Message("There is no any redos.");
    return false;
  }
  Log("Redo");
  if (t <= n - 1) {
    FUndoPos = t;
    RestoreUndoSnapshot(*this, FItems[static_cast<size_t>(t)]);
    if (ValidAt(t - 1))
      SetUndo1(true, "Undo " + FItems[static_cast<size_t>(t - 1)].Caption);
    else
      SetUndo1(false, "Undo");
    if (t < n - 1)
      SetRedo1(true, "Redo " + FItems[static_cast<size_t>(t + 1)].Caption);
    else
      SetRedo1(true, "Redo  Before Undo");
    FUndoState = 3;
  } else {
    RestoreUndoSnapshot(*this, FBeforeUndo);
    FUndoPos = n - 1;
    SetUndo1(true, "Undo " + FItems[static_cast<size_t>(FUndoPos)].Caption);
    SetRedo1(false, "Redo");
    FUndoState = 4;
  }
  return true;
}

bool TUndoA::RevertToLastPoint() {
  if (FUndoState != 1 || !ValidAt(FUndoPos)) return false;
  TMeshAs reuse;
  reuse.swap(FModel->MeshA1);
  if (BeforeRestore) BeforeRestore();
  FModel->MeshA1.swap(reuse);
  RestoreUndoSnapshot(*this, FItems[static_cast<size_t>(FUndoPos)]);
  FreeUndoItem(FItems[static_cast<size_t>(FUndoPos)]);
  FItems.resize(static_cast<size_t>(FUndoPos));
  --FUndoPos;
  Log("Undo point dropped");
  if (ValidAt(FUndoPos))
    SetUndo1(true, "Undo " + FItems[static_cast<size_t>(FUndoPos)].Caption);
  else
    SetUndo1(false, "Undo");
  SetRedo1(false, "Redo");
  return true;
}

void TUndoA::KnowCurrentModel() {
  const TModelState& m = *FModel;
  size_t Added = 0;
  TUndoMeshes Known;
  Known.reserve(m.MeshA1.size());
  for (size_t k = 0; k < m.MeshA1.size(); ++k) {
    const TMeshA& mesh = m.MeshA1[k];
    const auto& weightSlots = mesh.BoneWeights;
    const bool Consistent =
        std::all_of(weightSlots.begin(), weightSlots.end(),
                    [&](const auto& Slot) { return Slot.size() == weightSlots.front().size(); });
    // An empty mesh in its place keeps the order: mesh k is matched with known mesh k.
    Known.push_back(Consistent ? TakeUndoMesh(mesh, nullptr, nullptr, Added) : TUndoMesh{});
  }
  FKnownMeshes = std::move(Known);
  FKnownAnims = ShareOrCopy(m.SkelAnims, FKnownAnims, SameSkelAnims, SkelAnimsBytes, Added);
  FKnownMorphCols = ShareOrCopySizedMorphCols(m.MorphCols, FKnownMorphCols, Added);
}

bool TUndoA::ChangedOnlySelections() const {
  if (FUndoState != 1 || !ValidAt(FUndoPos)) return false;
  const TUndoItem& Was = FItems[static_cast<size_t>(FUndoPos)];
  const TModelState& m = *FModel;
  if (Was.Meshes.size() != m.MeshA1.size() || !SameSkelBones(Was.Bones, m.SkelBones) ||
      !SameScenarios(Was.Scenarios, m.Scenarios))
    return false;
  size_t Added = 0;
  if (ShareOrCopy(m.SkelAnims, Was.Anims, SameSkelAnims, SkelAnimsBytes, Added) != Was.Anims ||
      ShareOrCopySizedMorphCols(m.MorphCols, Was.MorphCols, Added) != Was.MorphCols)
    return false;
  for (size_t k = 0; k < m.MeshA1.size(); ++k) {
    const TMeshA& Mesh = m.MeshA1[k];
    // The current mesh's positions are the markers' while points are dragged, as a snapshot
    // takes them.
    const TAffineVectorList* Dragged = Markers.Positions;
    const TAffineVector* Positions =
        static_cast<int32_t>(k) == m.MeshCur && Dragged &&
                static_cast<size_t>(Dragged->Count()) == Mesh.Points.size()
            ? Dragged->Data.data()
            : nullptr;
    // Weight slots of another length than slot 0's are repaired by the next snapshot: a
    // change.
    for (const auto& Slot : Mesh.BoneWeights)
      if (Slot.size() != Mesh.BoneWeights.front().size()) return false;
    if (!SameSavedMesh(TakeUndoMesh(Mesh, Positions, &Was.Meshes[k], Added), Was.Meshes[k]))
      return false;
  }
  return true;
}

void TUndoA::ClearUndoHistory() {
  TUndoItems().swap(FItems);
  FreeUndoItem(FBeforeUndo);
  FKnownMeshes.clear();
  FKnownAnims = nullptr;
  FKnownMorphCols = nullptr;
  FUndoPos = -1;
  FUndoState = 0;
  SetUndo1(false, "Undo");
  SetRedo1(false, "Redo");
}
