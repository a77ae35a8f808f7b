/*
 * Decides whether an editing command may run and provides the list refreshes and the single point
 * and triangle operations those commands build on. Guarded operations first pass through Guard,
 * which asks TestEnter and then checks the indices against the model itself. They change the
 * current mesh in place; the refreshes adjust the lists and markers and record change bits through
 * Mark. With lists attached, a successful test for a face group also moves FaceCur to the list's
 * row, so a test can change state that later steps read.
 */
#include "meshedit/mesh_edit.h"

#include <algorithm>

#include "common/core_routines.h"
#include "engine/vector_geometry.h"
#include "meshedit/enter_guard.h"
#include "meshedit/model_lists.h"
#include "model/mesh_helpers.h"
#include "model/texture_layers.h"
#include "model/undo_history.h"

// Judges by the list rows and counts alone and never looks at the model. FaceCur is written only
// after both tests passed, so a refusal leaves it as it was: row 2 of 3 with FaceCur 0 sets
// FaceCur to 2, while row -1 refuses.
bool TestEnterGuard(bool NeedMesh, bool NeedFaceGroup, int MeshItemIndex, int MeshItemCount,
                    int FaceItemIndex, int FaceItemCount, int32_t& FaceCur) {
  if (NeedMesh && !(MeshItemIndex >= 0 && MeshItemIndex <= MeshItemCount - 1)) return false;
  if (NeedFaceGroup) {
    if (!(FaceItemIndex >= 0 && FaceItemIndex <= FaceItemCount - 1)) return false;
    if (FaceItemIndex != FaceCur) FaceCur = FaceItemIndex;
  }
  return true;
}

bool TMsEdit::TestEnter(bool NeedMesh, bool NeedFaceGroup) {
  if (Lists) {
    const TModelListModel& M = Lists->Meshes;
    const TModelListModel& F = Lists->FaceGroups;
    return TestEnterGuard(NeedMesh, NeedFaceGroup, M.ItemIndex(), M.Count(), F.ItemIndex(),
                          F.Count(), FModel.FaceCur);
  }
  if (NeedMesh && !ValidMesh(FModel.MeshCur)) return false;
  // The mesh is tested again because a caller may ask for a face group without asking for a mesh,
  // and CurMesh() needs a valid MeshCur.
  if (NeedFaceGroup && (!ValidMesh(FModel.MeshCur) || FModel.FaceCur < 0 ||
                        static_cast<size_t>(FModel.FaceCur) >= CurMesh().FaceG.size()))
    return false;
  return true;
}

bool TMsEdit::TestFaceCur() {
  // Only a mesh is asked for, because FaceCur may be out of range here and is to be repaired, not
  // refused.
  if (!TestEnter(true, false) || !ValidMesh(FModel.MeshCur)) return false;
  const int32_t n = static_cast<int32_t>(CurMesh().FaceG.size());
  if (n == 0) return false;
  // With 3 face groups, 5 becomes 2 and -1 becomes 0. The empty case has to leave earlier, as the
  // upper bound would be -1.
  FModel.FaceCur = ClampInt(FModel.FaceCur, 0, n - 1);
  return true;
}

void TMsEdit::RequestRebuild(bool Current, bool Passive) {
  if (Current) Mark(TChange::RebuildCurrent);
  if (Passive) Mark(TChange::RebuildPassive);
}

void TMsEdit::UpdatePoints() {
  // Recorded before the guard, so the displays are also told when no current mesh is left and the
  // list is emptied.
  Mark(TChanges(TChange::Points) | TChange::RedrawPoints | TChange::RebuildCurrent |
       TChange::RepaintPointList);
  if (!TestEnter(true, false) || !ValidMesh(FModel.MeshCur)) {
    if (Lists) Lists->Points.SetCount(0);
    return;
  }
  const auto& Points = CurMesh().Points;
  const int32_t n = static_cast<int32_t>(Points.size());
  // Markers of another count than the mesh are stale: they are rebuilt from the mesh.
  if (Markers.Installed() && Markers.Positions->Count() != n)
    SyncronizeMeshToPoints(FModel.MeshCur);
  if (Lists) Lists->Points.Refresh();
  // Colours come after the resynchronisation, so that they are applied to markers matching the
  // mesh's points.
  ColorMarkersBySelection(Markers, Points);
}

void TMsEdit::PointsSelectionChanged() {
  // Unlike UpdatePoints, this leaves without recording anything when no face group is current.
  if (!TestEnter(true, true) || !ValidMesh(FModel.MeshCur)) return;
  const int32_t n = static_cast<int32_t>(CurMesh().Points.size());
  if (Lists && Lists->Points.Count() != n) Lists->Points.SetCount(n);
  Mark(TChanges(TChange::Selection) | TChange::RedrawTriangles);
  UpdatePoints();
}

void TMsEdit::UpdateTriangles() {
  // A refresh of the list: what the triangles' change needs beyond it (a rebuild, the lines),
  // the command asks for itself.
  Mark(TChange::RepaintTriangleList);
  // TestEnter may have compared the row with the list's count only, so FaceCur is compared with
  // the mesh's own face groups before the list is refreshed.
  if (!TestEnter(true, true) || !ValidMesh(FModel.MeshCur) || FModel.FaceCur < 0 ||
      static_cast<size_t>(FModel.FaceCur) >= CurMesh().FaceG.size()) {
    if (Lists) Lists->Triangles.SetCount(0);
    return;
  }
  if (Lists) Lists->Triangles.Refresh();
}

void TMsEdit::UpdateTextureCoord() {
  Mark(TChanges(TChange::TexturePoints) | TChange::RepaintTexCoordList | TChange::RebuildCurrent |
       TChange::RedrawTexPoints);
  if (!TestEnter(true, false) || !ValidMesh(FModel.MeshCur)) {
    if (Lists) Lists->TexturePoints.SetCount(0);
    return;
  }
  if (!Lists) return;
  TModelListModel& List = Lists->TexturePoints;
  List.Refresh();
  // The first selected texture point becomes the current row. -1 remains, and clears the row, when
  // none is selected or TextureCur is neither 0 nor 1.
  int32_t First = -1;
  if (FModel.TextureCur == 0 || FModel.TextureCur == 1) {
    const TTexturPoints& Tx = CurMesh().Textr1[static_cast<size_t>(FModel.TextureCur)];
    for (size_t i = 0; i < Tx.size() && First < 0; ++i)
      if (Tx[i].IsSelected()) First = static_cast<int32_t>(i);
  }
  if (First != List.ItemIndex()) List.SetItemIndex(First);
  List.Hint = QStringLiteral("ItemIndex : %1").arg(List.ItemIndex());
}

void TMsEdit::UpdateAll() {
  // This test moves FaceCur to the list's row before the three refreshes run. If it fails none of
  // them runs, so the lists are not emptied either.
  if (!TestEnter(true, true)) return;
  UpdatePoints();
  UpdateTriangles();
  UpdateTextureCoord();
}

void TMsEdit::AddOneTxCoordIfNeedIt(bool OnlyWithPoints) {
  if (!TestEnter(true, false) || !ValidMesh(FModel.MeshCur)) return;
  TMeshA& Mesh = CurMesh();
  if (OnlyWithPoints && Mesh.Points.empty()) return;
  if (AddOneTxCoordIfNeedItShort(Mesh)) Mark(TChange::TexturePoints);
}

bool TMsEdit::Guard(bool NeedMesh, bool NeedFaceGroup) {
  if (!TestEnter(NeedMesh, NeedFaceGroup)) return false;
  // The lists may hold a current item while MeshCur names no mesh (a stale list): no command
  // may index the model with it.
  if ((NeedMesh || NeedFaceGroup) && !ValidMesh(FModel.MeshCur)) return false;
  // FaceCur may just have been copied from a list row: row 3 of a four-row list passes TestEnter
  // but is refused here when the mesh has 3 face groups.
  if (NeedFaceGroup) {
    const int32_t f = FModel.FaceCur;
    if (f < 0 || static_cast<size_t>(f) >= CurMesh().FaceG.size()) return false;
  }
  return true;
}

void TMsEdit::AddUndoPoint(const std::string& Caption) {
  FDoc.Undo.AddUndoPoint(Caption);
}

// Returns the copy's index, or -1 when refused, and takes no undo point. ToEnd appends and refuses
// a bad Index; otherwise Index is clamped and the copy goes in front of its source. With 4
// triangles and Index 9 the copy lands at 3 and the source moves to 4.
int32_t TMsEdit::CloneTriangle(int32_t Index, bool Refresh, bool ToEnd) {
  if (!Guard(true, true)) return -1;
  auto& Trigs = CurMesh().FaceG[static_cast<size_t>(FModel.FaceCur)].FgTrig;
  const int32_t n = static_cast<int32_t>(Trigs.size());
  if (n == 0) return -1;
  int32_t Result;
  if (ToEnd) {
    if (Index < 0 || Index >= n) return -1;
    const TTrigA Copy = Trigs[static_cast<size_t>(Index)];
    Trigs.push_back(Copy);
    Result = n;
  } else {
    // An index past the end clones the last triangle rather than leaving an empty one.
    Result = ClampInt(Index, 0, n - 1);
    const TTrigA Copy = Trigs[static_cast<size_t>(Result)];
    Trigs.insert(Trigs.begin() + Result, Copy);
  }
  if (Refresh) UpdateTriangles();
  return Result;
}

// Appends the copy, selection included, so that the point indices in existing triangles keep their
// meaning. Markers, animation frames and bone weights run parallel to the points and must grow
// with them.
int32_t TMsEdit::ClonePoint(int32_t Index) {
  if (!Guard(true, false)) return -1;
  TMeshA& Mesh = CurMesh();
  if (!ValidPoint(Mesh, Index)) return -1;
  // Taken by value because it is still read after push_back, which may move the points' storage.
  const TPointA Source = Mesh.Points[static_cast<size_t>(Index)];
  const int32_t N = static_cast<int32_t>(Mesh.Points.size());
  Mesh.Points.push_back(Source);
  if (Markers.Installed()) {
    Markers.Positions->Add(Source.Position());
    Markers.Colors->Add(Source.IsSelected() ? PointMarkerColors.Selected : PointMarkerColors.Plain);
  }
  if (Mesh.VertexAnim) {
    // Every frame keeps one position per point; the copy starts at the base position.
    for (TMAnim& Anim : Mesh.MAnims)
      for (TMFrame& Frame : Anim) {
        // The resize also evens out a frame of another length: with 5 old points, a frame of 3
        // positions grows to 6 and entries 3 to 5 get the source position. Entry N is then set
        // explicitly, as a frame that was already long enough keeps its old value there.
        Frame.resize(Mesh.Points.size(), Source.Position());
        Frame[static_cast<size_t>(N)] = Source.Position();
      }
  }
  if (!Mesh.BoneWeights.empty()) {
    // Has to follow the append, since the loop below indexes entry N of each list without a test.
    FitBoneWeightsOfMesh(FModel.MeshA1, FModel.MeshCur);
    for (TVertexBoneWeightAs& List : Mesh.BoneWeights)
      List[static_cast<size_t>(N)] = List[static_cast<size_t>(Index)];
  }
  return N;
}

void TMsEdit::FitBoneWeightsToPoints() {
  if (!Guard(true, false)) return;
  FitBoneWeightsOfMesh(FModel.MeshA1, FModel.MeshCur);
}

void TMsEdit::FitBoneWeightsOfMesh(TMeshAs& Meshes, int32_t Index) {
  FitBoneWeightListsToPoints(Meshes, Index);
}

// FaceGroup may differ from the current face group, but the guard still needs a current one, and
// the refresh concerns that one only.
void TMsEdit::DeleteTriangle(int32_t Index, int32_t FaceGroup, bool Refresh) {
  if (!Guard(true, true)) return;
  TMeshA& Mesh = CurMesh();
  if (FaceGroup < 0 || static_cast<size_t>(FaceGroup) >= Mesh.FaceG.size()) return;
  auto& Trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  if (Trigs.empty()) return;
  // An index out of range is clamped, not refused: of 3 triangles, 7 removes number 2 and -1
  // removes number 0. Later triangles move down by one.
  Trigs.erase(Trigs.begin() + ClampInt(Index, 0, static_cast<int32_t>(Trigs.size()) - 1));
  if (Refresh) {
    UpdateTriangles();
    SyncTrianglesList();
  }
}

// Returns the index where the triangle landed, or -1 when refused. The corner indices are stored
// as given, so the caller must pass points of this mesh.
int32_t TMsEdit::InsertTriangle(int32_t Position, int32_t FaceGroup, int32_t I0, int32_t I1,
                                int32_t I2, bool Refresh) {
  if (!Guard(true, true)) return -1;
  TMeshA& Mesh = CurMesh();
  if (Mesh.MeshType == mtProxy || FaceGroup < 0 ||
      static_cast<size_t>(FaceGroup) >= Mesh.FaceG.size())
    return -1;
  auto& Trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  // The upper bound is the count itself, not the last index, so a position at or past the end
  // appends.
  const int32_t Pos = ClampInt(Position, 0, static_cast<int32_t>(Trigs.size()));
  // A new triangle has no texture indices, selection or smoothing wherever it lands.
  TTrigA t;
  t.P0 = I0;
  t.P1 = I1;
  t.P2 = I2;
  Trigs.insert(Trigs.begin() + Pos, t);
  if (Refresh) {
    // The list shows the current face group, so inserting into another one must not change its row
    // count.
    if (Lists && FaceGroup == FModel.FaceCur)
      Lists->Triangles.SetCount(static_cast<int32_t>(Trigs.size()));
    UpdateTriangles();
    SyncTrianglesList();
  }
  return Pos;
}

void TMsEdit::SetSourceBoneWLenToDest(TMeshAs& Meshes, int32_t Source, int32_t Dest) {
  MatchBoneWeightLists(Meshes, Source, Dest);
}

void TMsEdit::SyncTrianglesList() {
  if (!Guard(true, true) || CurMesh().MeshType == mtProxy || !Lists) return;
  auto& Trigs = CurMesh().FaceG[static_cast<size_t>(FModel.FaceCur)].FgTrig;
  TModelListModel& List = Lists->Triangles;
  const int32_t n = static_cast<int32_t>(Trigs.size());
  if (List.Count() != n) List.SetCount(n);
  const int32_t Item = List.ItemIndex();
  if (Item >= 0 && Item < n) List.Hint = QStringLiteral("ItemIndex : %1").arg(Item);
  Mark(TChange::RedrawTriangles);
}

bool TMsEdit::IsNormalVisible(int32_t Index) {
  if (!Guard(true, true)) return false;
  TAffineVector Camera{}, Target{};
  if (!FHost->CameraPositions(Camera, Target)) return false;
  const TMeshA& Mesh = CurMesh();
  const auto& Trigs = Mesh.FaceG[static_cast<size_t>(FModel.FaceCur)].FgTrig;
  if (Trigs.empty()) {
    Beep();
    Status(3, "No triangles");
    return false;
  }
  const TTrigA t =
      Trigs[static_cast<size_t>(ClampInt(Index, 0, static_cast<int32_t>(Trigs.size()) - 1))];
  // The markers carry the positions being edited; a corner they lack comes from the mesh.
  const auto Position = [&](int32_t p) -> TAffineVector {
    if (Markers.Positions && p >= 0 && p < Markers.Positions->Count())
      return (*Markers.Positions)[p];
    if (ValidPoint(Mesh, p)) return Mesh.Points[static_cast<size_t>(p)].Position();
    // A corner that neither the markers nor the mesh know counts as the origin, so the calculation
    // still gets three positions.
    return {0, 0, 0};
  };
  const TAffineVector a = Position(t.P0), b = Position(t.P1), c = Position(t.P2);
  const TAffineVector Normal = CalcPlaneNormal(a, b, c);
  const TAffineVector Centre = VectorScale(VectorAdd(VectorAdd(a, b), c), 1.0f / 3.0f);
  // The face counts as visible when its normal points against the line from camera to centre.
  // Camera (0,0,10), centre at the origin and normal (0,0,1) give -10, so true; the opposite
  // normal gives 10, so false. Edge-on gives 0 and counts as visible.
  return VectorDotProduct(Normal, VectorSubtract(Centre, Camera)) <= 0;
}

void TMsEdit::UpdateGroups() {
  if (!Guard(true, false)) return;
  TMeshA& Mesh = CurMesh();
  const int32_t n = static_cast<int32_t>(Mesh.FaceG.size());
  // A stale index returns to the first face group, not to the nearest one as in TestFaceCur.
  // Without face groups it stays unchanged.
  if (n > 0 && (FModel.FaceCur < 0 || FModel.FaceCur >= n)) FModel.FaceCur = 0;
  if (Lists) {
    Lists->FaceGroups.SetCount(0);
    Lists->FaceGroups.Refresh();
    // The row must be set before UpdateTriangles, whose guard reads it back into FaceCur.
    Lists->FaceGroups.SetItemIndex(FModel.FaceCur);
  }
  UpdateTriangles();
  Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false);
}
