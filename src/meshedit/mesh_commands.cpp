// The mesh list and the commands of the mesh tool bar: insert, clone, clone in itself,
// delete, move, rename, merge all meshes into the current one, clear, camera flights.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/core_routines.h"
#include "common/string_toolkit.h"
#include "engine/random_generator.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "meshedit/proxy_list.h"
#include "model/mesh_bounds.h"
#include "model/mesh_helpers.h"
#include "model/proxy_baking.h"
#include "model/undo_history.h"

// True means refused, with the user already told, so the caller only has to return. The callers
// here ask before they take an undo point or change a mesh, so a refusal leaves nothing to undo.
bool TMsEdit::RefuseTooBig(const TMeshGrowth& Size) {
  const std::string Refusal = MeshGrowthRefusal(Size);
  if (Refusal.empty()) return false;
  Beep();
  Status(3, Refusal);
  FHost->ShowMessage(Refusal);
  return true;
}

// Without a list attached the current mesh stands in for the selected row, so the commands also
// work with no views.
int32_t TMsEdit::MeshListItemIndex() const {
  return Lists ? Lists->Meshes.ItemIndex() : FModel.MeshCur;
}

void TMsEdit::SetMeshListItemIndex(int32_t Row) {
  if (Lists) Lists->Meshes.SetItemIndex(Row);
}

// Passes the mesh names, one per line and in list order, to the physics data and the host.
// Commands that add, remove or reorder meshes call it last, when the array is final.
void TMsEdit::PhysicsMeshNames() {
  std::string Text;
  JoinMeshNames(FModel.MeshA1, "\r\n", Text);
  SetPhysicsMeshNames(FDoc.Physics, Text);
  FHost->MeshNamesChanged(Text);
}

void TMsEdit::UpdateMeshes(bool Silent) {
  TMeshAs& Meshes = FModel.MeshA1;
  // MeshCur is repaired before the list is touched, because the selected row is taken from it
  // below. An empty model gives -1, and an index past the end falls back to the first mesh.
  if (Meshes.empty())
    FModel.MeshCur = -1;
  else if (!ValidMesh(FModel.MeshCur))
    FModel.MeshCur = 0;
  if (!Lists) return;
  // Check callbacks come only from the views, so a refill needs no detaching.
  (void)Silent;
  Lists->Meshes.SetCount(0);
  Lists->Meshes.Refresh();
  Lists->Meshes.SetItemIndex(FModel.MeshCur);
}

void TMsEdit::UpdateMeshesAndRebuild() {
  UpdateMeshes(false);
  RequestRebuild(true, true);
}

// Makes the selected row the current mesh: edited positions go back to the mesh being left, the
// markers are loaded from the new one, then the lists and panels follow. Other commands call it
// too, after setting MeshCur themselves, so it must also cope with the row already being current.
void TMsEdit::ClickOnMesh() {
  if (!TestEnter(true, false) || FModel.MeshA1.empty()) return;
  const int32_t n = static_cast<int32_t>(FModel.MeshA1.size());
  if (Lists && Lists->Meshes.Count() != n) {
    // A stale list is rebuilt from the model; the model is never fitted to the list.
    Beep();
    // UpdateMeshes selects MeshCur, so the clicked row is saved first and put back afterwards, cut
    // to the model: row 5 of a model with 3 meshes becomes row 2.
    const int32_t Item = Lists->Meshes.ItemIndex();
    UpdateMeshes(false);
    Lists->Meshes.SetItemIndex(ClampInt(Item, -1, n - 1));
  }
  const int32_t b = ClampInt(MeshListItemIndex(), -1, n - 1);
  const int32_t Old = FModel.MeshCur;
  // Markers that differ in number from the points of the chosen mesh cannot belong to it, as after
  // an insert or a proxy conversion.
  const bool Stale = Markers.Installed() && ValidMesh(b) &&
                     Markers.Positions->Count() !=
                         static_cast<int32_t>(FModel.MeshA1[static_cast<size_t>(b)].Points.size());
  // The current mesh was changed behind the display, so the markers are refilled and nothing is
  // written back.
  if (b == Old && Stale) {
    SyncronizeMeshToPoints(b);
    RequestRebuild(true, false);
  } else {
    // The write-back has to come before the refill, which overwrites the markers and with them any
    // positions not yet stored in the old mesh.
    if (ValidMesh(Old)) SyncronizePointsToMesh(Old);
    FModel.MeshCur = b;
    SyncronizeMeshToPoints(b);
    RequestRebuild(true, true);
  }
  if (b < 0) return;
  TMeshA& Mesh = CurMesh();
  // The face group index carries over from the previous mesh and is dropped if this one has fewer
  // groups.
  if (FModel.FaceCur >= static_cast<int32_t>(Mesh.FaceG.size())) FModel.FaceCur = -1;
  if (Mesh.MeshType == mtMesh) {
    UpdateGroups();
    UpdatePoints();
    UpdateTriangles();
    Mark(TChange::RedrawTriangles);
    UpdateTextureCoord();
    UpdateGroups();
  } else {
    // A proxy mesh has no points: the markers of the mesh shown before go with its points.
    if (Lists) Lists->Points.SetCount(0);
    Mark(TChanges(TChange::RedrawPoints) | TChange::RepaintPointList);
  }
  SwitchProxyOrMeshPanel();
  if (TextureViewMode()) {
    FHost->ShowFaceGroupMaterialInTextureView();
    Mark(TChange::RedrawTexTriangles);
    Mark(TChange::RedrawTexPoints);
  }
}

void TMsEdit::MeshesListClick() {
  ClickOnMesh();
  Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false);
  RequestRebuild(false, true);
}

void TMsEdit::MeshesListClickCheck(int32_t Row, bool Visible) {
  if (!TestEnter(true, false)) return;
  if (Lists && Lists->Meshes.Count() != static_cast<int32_t>(FModel.MeshA1.size())) {
    Beep();
    UpdateMeshes(false);
  }
  if (!ValidMesh(Row)) return;
  TMeshA& Mesh = FModel.MeshA1[static_cast<size_t>(Row)];
  // The native file keeps the flag: a change of it is an edit of the model.
  if (Mesh.Visible == Visible) return;
  // Taken before the flag changes, so that undo returns to the old visibility.
  AddUndoPoint(Visible ? "Show mesh" : "Hide mesh");
  Mesh.Visible = Visible;
  Mark(TChange::Meshes);
  RequestRebuild(true, true);
}

// Direction 0 copies marker positions into the mesh, any other value loads the markers from it.
// With 8 points and 6 markers, direction 0 also loads: the markers become 8 and the mesh stays as
// it is. Only positions travel back to the mesh; the selection reaches the markers as colours.
void TMsEdit::SyncronizeMesh(int32_t Index, int32_t Direction) {
  if (!ValidMesh(Index)) {
    Beep();
    return;
  }
  if (!Markers.Installed()) return;
  TMeshA& Mesh = FModel.MeshA1[static_cast<size_t>(Index)];
  const int32_t n = static_cast<int32_t>(Mesh.Points.size());
  // Markers of another count than the mesh are stale: they are refilled from the mesh rather
  // than the mesh cut or padded to them.
  if (Direction == 0 && Markers.Positions->Count() == n) {
    for (int32_t i = 0; i < n; ++i)
      Mesh.Points[static_cast<size_t>(i)].SetPosition((*Markers.Positions)[i]);
    return;
  }
  // Positions and colours are rebuilt together, one entry per point in mesh order, so that marker
  // i stands for point i.
  Markers.Positions->Clear();
  Markers.Colors->Clear();
  Markers.Positions->SetCapacity(n);
  Markers.Colors->SetCapacity(n);
  for (const TPointA& p : Mesh.Points) {
    Markers.Positions->Add(p.Position());
    Markers.Colors->Add(p.IsSelected() ? PointMarkerColors.Selected : PointMarkerColors.Plain);
  }
}

void TMsEdit::SwitchProxyOrMeshPanel() {
  if (!ValidMesh(FModel.MeshCur)) return;
  if (CurMesh().MeshType == mtProxy) {
    FHost->ShowProxyPanel(FModel.MeshCur);
  } else {
    FHost->ShowMeshPanel();
  }
}

// Shift bakes the current proxy into a real mesh; otherwise the user picks a type and a new empty
// mesh or proxy is inserted at the selected row.
void TMsEdit::InsertMeshOrConvertProxy() {
  if (ShiftDown()) {
    if (!ValidMesh(FModel.MeshCur) || CurMesh().MeshType != mtProxy) return;
    if (RefuseTooBig(ProxyBakeSize(FModel.MeshA1, FModel.MeshCur))) return;
    if (const int32_t Chosen = FHost->ProxySelectedIndex(); Chosen >= 0)
      CurMesh().ProxyInd = Chosen;
    AddUndoPoint("Convert proxy to mesh");
    BakeProxyMesh(FModel.MeshA1, FModel.MeshCur);
    UpdateMeshes(false);
    ClickOnMesh();
    return;
  }
  int32_t Choice = InsertMeshType;
  if (!FHost->InputQueryRadio("Type of mesh selection", "Select type of mesh", {"Mesh", "Proxy"},
                              Choice))
    return;
  InsertMeshType = Choice;
  const bool IsMesh = Choice != 1;
  const int32_t New = InsertMesh(MeshListItemIndex(), IsMesh ? "Mesh" : "Proxy", IsMesh);
  // InsertMesh has already written the markers back to the previous mesh. With MeshCur on the new,
  // empty mesh, ClickOnMesh finds any leftover markers stale and refills them.
  FModel.MeshCur = New;
  UpdateMeshes(false);
  SetMeshListItemIndex(New);
  MeshesListClick();
  PhysicsMeshNames();
}

// Inserts an empty mesh in front of the mesh at Position and returns its index; -1, or an empty
// model, puts it at 0. The caller decides whether it becomes current.
int32_t TMsEdit::InsertMesh(int32_t Position, const std::string& BaseName, bool IsMesh) {
  TMeshAs& Meshes = FModel.MeshA1;
  std::string Name;
  MakeUniqueMeshName(Meshes, BaseName, Name);
  AddUndoPoint("Insert mesh");
  if (ValidMesh(FModel.MeshCur)) SyncronizePointsToMesh(FModel.MeshCur);
  const int32_t p = ClampInt(Position, -1, static_cast<int32_t>(Meshes.size()) - 1);
  const int32_t At = std::max(p, 0);
  TMeshA Mesh;
  Mesh.Name = Name;
  Mesh.MeshType = IsMesh ? mtMesh : mtProxy;
  Mesh.Visible = true;
  Meshes.insert(Meshes.begin() + At, std::move(Mesh));
  // MeshCur keeps naming the same mesh, whose markers the display still holds.
  if (FModel.MeshCur >= At) ++FModel.MeshCur;
  return At;
}

void TMsEdit::CloneMeshOrClonesInItself() {
  if (!Guard(true, false)) return;
  if (!ShiftDown()) {
    CloneSelectedMesh(true);
    UpdateMeshes(false);
  } else {
    TCloneInItselfParams Params;
    if (!FHost->AskCloneInItself(Params)) return;
    CloneMeshInItself(Params);
  }
  RequestRebuild(true, true);
  PhysicsMeshNames();
}

// Repeats the triangles of the current mesh over a grid of steps, with random shift and rotation
// for each copy, inside the same mesh. Returns the number of copies, or -1 when nothing was done.
// The size checks come before the undo point, so a refusal leaves the model alone.
int32_t TMsEdit::CloneMeshInItself(const TCloneInItselfParams& Params) {
  if (!Guard(true, false)) return -1;
  TMeshA& Mesh = CurMesh();
  if (Mesh.MeshType == mtProxy) return -1;
  std::array<int64_t, 3> n{};
  for (size_t a = 0; a < 3; ++a) n[a] = ClampInt(Params.Counts[a], 0, 1000);
  // The grid has one more cell than the count along each axis, and the cell 0,0,0 is the original.
  // Counts 2,1,0 give 3 * 2 * 1 - 1 = 5 copies; with 100 triangles these add 1500 points. The
  // products are 64-bit because counts of 1000 on all axes already make about 10^9 copies.
  const int64_t Copies = (n[0] + 1) * (n[1] + 1) * (n[2] + 1) - 1;
  int64_t Trigs = 0;
  for (const TFaceA& f : Mesh.FaceG) Trigs += static_cast<int64_t>(f.FgTrig.size());
  if (Copies <= 0 || Trigs == 0) {
    Beep();
    return -1;
  }
  // Every copy adds three points per triangle; a count product of up to 10^9 copies would
  // exhaust memory long before it finished.
  if (Copies * Trigs * 3 > MaxClonedPoints) {
    Beep();
    const std::string Text = "Error! Too many clones: " + std::to_string(Copies) + " copies of " +
                             std::to_string(Trigs) + " triangles would add " +
                             std::to_string(Copies * Trigs * 3) + " points (at most " +
                             std::to_string(MaxClonedPoints) + ").";
    FHost->ShowMessage(Text);
    return -1;
  }
  AddUndoPoint("Clone mesh in itself");
  // The clones are computed from Mesh.Points, so positions edited in the display must be stored
  // there first.
  SyncronizePointsToMesh(FModel.MeshCur);
  const auto Rand = [] { return RandomSingle(); };
  const float Deg = std::numbers::pi_v<float> / 180.0f;
  // Only the triangles that existed before the command are cloned.
  std::vector<size_t> Counts;
  for (const TFaceA& f : Mesh.FaceG) Counts.push_back(f.FgTrig.size());
  const size_t FirstNew = Mesh.Points.size();
  const TAffineVector& S = Params.Step;
  const TAffineVector& R = Params.RotateCenter;
  for (int64_t i = 0; i <= n[0]; ++i)
    for (int64_t j = 0; j <= n[1]; ++j)
      for (int64_t k = 0; k <= n[2]; ++k) {
        if (i == 0 && j == 0 && k == 0) continue;
        TAffineVector d;
        // Scales a random value around 0.5 to a share of the step: with step 10, 50 percent and a
        // random value of 0.75 the extra shift is 0.25 * 2 * 10 * 0.5 = 2.5.
        for (size_t a = 0; a < 3; ++a)
          d[a] = (Rand() - 0.5f) * 2 * S[a] * static_cast<float>(Params.RandomPercent[a]) / 100;
        // One set of angles is drawn per copy, so all its triangles turn together and keep their
        // shape.
        TAffineVector Angle;
        for (size_t a = 0; a < 3; ++a)
          Angle[a] =
              (Params.RotateMin[a] + Rand() * (Params.RotateMax[a] - Params.RotateMin[a])) * Deg;
        const TMatrix Rot = MatrixMultiply(
            MatrixMultiply(CreateRotationMatrixX(Angle[0]), CreateRotationMatrixY(Angle[1])),
            CreateRotationMatrixZ(Angle[2]));
        const TAffineVector Shift{static_cast<float>(i) * S[0] + d[0],
                                  static_cast<float>(j) * S[1] + d[1],
                                  static_cast<float>(k) * S[2] + d[2]};
        for (size_t g = 0; g < Mesh.FaceG.size(); ++g) {
          auto& Face = Mesh.FaceG[g].FgTrig;
          // Counts[g] keeps the loop off the triangles appended by earlier copies, which would
          // otherwise be cloned again and multiply.
          for (size_t t = Counts[g]; t-- > 0;) {
            // Held by value, because the push_back on Face below may reallocate the array and
            // leave a reference dangling.
            const TTrigA Src = Face[t];
            // A triangle naming a missing point is skipped, so fewer points may be added than the
            // size check reckoned with.
            if (!ValidPoint(Mesh, Src.P0) || !ValidPoint(Mesh, Src.P1) || !ValidPoint(Mesh, Src.P2))
              continue;
            TTrigA New;
            for (int c = 0; c < 3; ++c) {
              const TAffineVector p = Mesh.Points[static_cast<size_t>(Src.Corner(c))].Position();
              // The point is turned about RotateCenter, by moving that centre to the origin and
              // back, and only then shifted; shifting first would swing the copy around the
              // centre.
              const TAffineVector q =
                  VectorAdd(VectorAdd(VectorRotate(VectorSubtract(p, R), Rot), R), Shift);
              TPointA Point;
              Point.SetPosition(q);
              // The size before the push_back is the index the new point will get. Corners are not
              // shared between cloned triangles.
              New.SetCorner(c, static_cast<int32_t>(Mesh.Points.size()));
              Mesh.Points.push_back(Point);
              New.TexInd[0][c] = Src.TexInd[0][c];
            }
            New.SmoothGroups = Src.SmoothGroups;
            Face.push_back(New);
          }
        }
      }
  // The parallel arrays follow the points.
  FitBoneWeightsOfMesh(FModel.MeshA1, FModel.MeshCur);
  if (Mesh.VertexAnim)
    for (TMAnim& Anim : Mesh.MAnims)
      for (TMFrame& Frame : Anim) {
        // Entries from Had on take the mesh position, so the clones stand still in every frame.
        // With 100 old and 60 new points, a full frame gets entries 100 to 159, and one holding
        // only 80 gets 80 to 159.
        const size_t Had = std::min(Frame.size(), FirstNew);
        Frame.resize(Mesh.Points.size());
        for (size_t i = Had; i < Frame.size(); ++i) Frame[i] = Mesh.Points[i].Position();
      }
  // The mesh has outgrown the markers, so they are reloaded before the lists are refreshed.
  SyncronizeMeshToPoints(FModel.MeshCur);
  Status(3, "Added clones:" + std::to_string(Copies));
  UpdatePoints();
  Mark(TChange::RepaintPointList);
  UpdateTriangles();
  Mark(TChange::RedrawTriangles);
  Mark(TChange::RepaintTexCoordList);
  RequestRebuild(true, false);
  return static_cast<int32_t>(Copies);
}

// Inserts the copy behind the current mesh and then renames the one in front, so MeshCur needs no
// change.
void TMsEdit::CloneSelectedMesh(bool WithUndo) {
  if (!Guard(true, false)) return;
  if (WithUndo) AddUndoPoint("Clone mesh");
  SyncronizePointsToMesh(FModel.MeshCur);
  TMeshAs& Meshes = FModel.MeshA1;
  const size_t Cur = static_cast<size_t>(FModel.MeshCur);
  TMeshA Copy;
  CopyMeshA(Copy, Meshes[Cur]);
  Meshes.insert(Meshes.begin() + static_cast<std::ptrdiff_t>(Cur) + 1, std::move(Copy));
  // The copy after it keeps the name, and with it whatever names the mesh (proxies, physics
  // links); the current mesh, which stays selected, is the new one.
  std::string Base = StripTrailingDigits(Meshes[Cur].Name);
  if (Base.empty()) Base = "Mesh";
  MakeUniqueMeshName(Meshes, Base, Meshes[Cur].Name);
}

// Returns the index that should become current: the mesh that moved into the gap, or the new last
// one. Of 4 meshes, deleting 1 returns 1 and deleting 3 returns 2. -1 means the model is now
// empty, -2 that nothing was deleted. MeshCur is left to the caller.
int32_t TMsEdit::DeleteMesh(int32_t Index, bool WithUndo, bool WriteBack) {
  TMeshAs& Meshes = FModel.MeshA1;
  if (Meshes.empty()) return -2;
  const int32_t i = ClampInt(Index, -1, static_cast<int32_t>(Meshes.size()) - 1);
  if (i < 0) return -2;
  if (WithUndo) AddUndoPoint("Delete mesh");
  if (WriteBack && ValidMesh(FModel.MeshCur)) SyncronizePointsToMesh(FModel.MeshCur);
  Meshes.erase(Meshes.begin() + i);
  return ClampInt(i, -1, static_cast<int32_t>(Meshes.size()) - 1);
}

void TMsEdit::DeleteSelectedMesh() {
  if (!Guard(true, false)) return;
  TMeshAs& Meshes = FModel.MeshA1;
  if (Meshes.size() == 1 && FModel.MeshCur == 0) {
    // The last mesh goes like any other: it can be brought back.
    AddUndoPoint("Delete mesh");
    ClearMeshAll();
    PhysicsMeshNames();
    return;
  }
  const int32_t r = DeleteMesh(MeshListItemIndex(), true, true);
  if (r < -1) return;
  FModel.MeshCur = r;
  // The markers must be loaded before MeshesListClick. If the deleted mesh and its successor both
  // had 8 points, ClickOnMesh would not see the markers as stale and would write the deleted
  // mesh's positions into the successor.
  SyncronizeMeshToPoints(FModel.MeshCur);
  UpdateMeshes(false);
  SetMeshListItemIndex(r);
  MeshesListClick();
  UpdateGroups();
  RequestRebuild(true, false);
  RequestRebuild(false, true);
  PhysicsMeshNames();
}

// Empties the model, markers and lists and forgets the file name. It takes no undo point, so a
// caller that wants one takes it first, as DeleteSelectedMesh does.
void TMsEdit::ClearMeshAll() {
  FModel.MeshCur = -1;
  FModel.FaceCur = -1;
  FModel.MeshA1.clear();
  if (Markers.Installed()) {
    Markers.Positions->Clear();
    Markers.Colors->Clear();
  }
  // The displays are built anew from the empty model.
  Mark(TChanges(TChange::Meshes) | TChange::Selection | TChange::RebuildAll |
       TChange::RedrawTriangles | TChange::RedrawPoints);
  if (Lists)
    for (TModelListModel* List : {&Lists->Points, &Lists->Triangles, &Lists->TexturePoints,
                                  &Lists->Meshes, &Lists->FaceGroups}) {
      List->SetItemIndex(-1);
      List->SetCount(0);
    }
  Mark(TChange::RepaintPointList);
  Mark(TChange::RepaintTriangleList);
  Mark(TChange::RepaintTexCoordList);
  if (DocumentFileName) DocumentFileName->clear();
  FHost->ShowDocumentTitle("");
}

void TMsEdit::MoveMeshUp() {
  const int32_t i = MeshListItemIndex();
  if (!ValidMesh(i) || i == 0) return;
  AddUndoPoint("Move mesh up");
  // Stored before the swap, while MeshCur still names the mesh the markers belong to.
  if (ValidMesh(FModel.MeshCur)) SyncronizePointsToMesh(FModel.MeshCur);
  std::swap(FModel.MeshA1[static_cast<size_t>(i)], FModel.MeshA1[static_cast<size_t>(i - 1)]);
  FModel.MeshCur = i - 1;
  UpdateMeshes(false);
  SetMeshListItemIndex(i - 1);
  RequestRebuild(true, true);
  PhysicsMeshNames();
}

void TMsEdit::MoveMeshDown() {
  const int32_t i = MeshListItemIndex();
  // Both tests are needed: with no row selected, i is -1 and i + 1 would be a valid first mesh.
  if (!ValidMesh(i) || !ValidMesh(i + 1)) return;
  AddUndoPoint("Move mesh down");
  if (ValidMesh(FModel.MeshCur)) SyncronizePointsToMesh(FModel.MeshCur);
  std::swap(FModel.MeshA1[static_cast<size_t>(i)], FModel.MeshA1[static_cast<size_t>(i + 1)]);
  FModel.MeshCur = i + 1;
  UpdateMeshes(false);
  SetMeshListItemIndex(i + 1);
  RequestRebuild(true, true);
  PhysicsMeshNames();
}

// Asks until the name is unused, keeping the rejected text in the field, and returns the renamed
// index. Cancelling or leaving the name unchanged returns -1 with no undo point.
int32_t TMsEdit::MeshRename(int32_t Index) {
  TMeshAs& Meshes = FModel.MeshA1;
  const int32_t i = ClampInt(Index, -1, static_cast<int32_t>(Meshes.size()) - 1);
  if (i < 0) return -1;
  const std::string Old = Meshes[static_cast<size_t>(i)].Name;
  std::string Name = Old;
  for (;;) {
    if (!FHost->InputQuery("Mesh renaming", "Enter a new mesh name", Name) || Name == Old)
      return -1;
    if (FindMeshByName(Meshes, Name) < 0) break;
  }
  AddUndoPoint("Rename mesh");
  // Physics links and proxies refer to a mesh by name, so they are moved from the old name to the
  // new one along with the mesh.
  RenameMeshLinks(FDoc.Physics, Old, Name);
  FHost->MeshRenamed(Old, Name);
  if (Meshes[static_cast<size_t>(i)].MeshType == mtMesh) {
    RenameProxySourceMesh(Meshes, Old, Name);
    FHost->ProxySourceRenamed(Old, Name);
  }
  Meshes[static_cast<size_t>(i)].Name = Name;
  return i;
}

void TMsEdit::RenameSelectedMesh() {
  const int32_t i = MeshRename(MeshListItemIndex());
  if (i < 0) return;
  FModel.MeshCur = i;
  UpdateMeshes(false);
  SetMeshListItemIndex(i);
}

void TMsEdit::AllMeshToFirst() {
  TMeshAs& Meshes = FModel.MeshA1;
  if (!ValidMesh(FModel.MeshCur)) {
    Status(2, "Error! Select any mesh.");
    Beep();
    return;
  }
  if (CurMesh().MeshType != mtMesh) {
    Status(2, "Error! Mesh type is wrong.");
    Beep();
    return;
  }
  int32_t Choice = 0;
  if (!FHost->InputQueryRadio("Move all meshes to current", "What meshes to copy?",
                              {"all meshes", "selected meshes"}, Choice))
    return;
  const bool OnlyVisible = Choice == 1;
  const int32_t Cur = FModel.MeshCur;
  // "Selected" in the dialog means visible here. The same test picks the sources and the meshes to
  // delete, and excludes the current mesh and proxies.
  const auto Takes = [&](int32_t i) {
    const TMeshA& m = Meshes[static_cast<size_t>(i)];
    return i != Cur && m.MeshType == mtMesh && (!OnlyVisible || m.Visible);
  };
  std::vector<int32_t> Sources;
  // A mesh without points has nothing to append, but if another source exists it is still deleted
  // below.
  for (int32_t i = 0; i < static_cast<int32_t>(Meshes.size()); ++i)
    if (Takes(i) && !Meshes[static_cast<size_t>(i)].Points.empty()) Sources.push_back(i);
  if (Sources.empty()) {
    Status(2, "Error! Nothing to copy.");
    Beep();
    return;
  }
  TMeshGrowth Size = MeshSizeOf(Meshes[static_cast<size_t>(Cur)]);
  // The sizes are summed over all sources first, so a result that is too big is refused before
  // anything has been appended.
  for (int32_t i : Sources) AddAppendedSize(Size, Meshes[static_cast<size_t>(i)]);
  if (RefuseTooBig(Size)) return;
  AddUndoPoint(OnlyVisible ? "Move all selected meshes to current." : "Move all meshes to current");
  SyncronizePointsToMesh(Cur);
  for (int32_t s : Sources) AppendMeshToMesh(s, Cur, Meshes, true);
  int32_t NewCur = Cur;
  // Going from the end keeps the indexes still to be visited valid. With Cur 3 and meshes 0, 1 and
  // 5 taken, deleting 5 changes nothing, while 1 and 0 bring NewCur to 1.
  for (int32_t i = static_cast<int32_t>(Meshes.size()) - 1; i >= 0; --i)
    if (Takes(i)) {
      // No write-back here: the markers were stored before the merge, and MeshCur may point at
      // another mesh until the loop ends.
      DeleteMesh(i, false, false);
      if (i < NewCur) --NewCur;
    }
  FModel.MeshCur = NewCur;
  SyncronizeMeshToPoints(NewCur);
  UpdateMeshes(false);
  UpdateGroups();
  if (Lists) Lists->Points.SetCount(static_cast<int32_t>(CurMesh().Points.size()));
  RequestRebuild(true, true);
  PhysicsMeshNames();
}

// Moves the camera by the same offset as its target, which keeps viewing direction and distance.
// With the camera at (0,0,10), the target at the origin and P (5,0,0), the camera goes to
// (5,0,10).
void TMsEdit::FlyTo(const TAffineVector& P) {
  TAffineVector Camera{}, Target{};
  if (!FHost->CameraPositions(Camera, Target)) return;
  FHost->FlyCameraTo(P, VectorAdd(Camera, VectorSubtract(P, Target)));
}

void TMsEdit::SetFocusOnMeshCenter(int32_t Index) {
  TAffineVector Min{}, Max{};
  if (!MeshBoundingBox(FModel.MeshA1, Index, Min, Max)) return;
  FlyTo(VectorScale(VectorAdd(Min, Max), 0.5f));
}

void TMsEdit::SetFocusOnModelCenter() {
  bool Any = false;
  TAffineVector Min{}, Max{};
  for (int32_t i = 0; i < static_cast<int32_t>(FModel.MeshA1.size()); ++i) {
    TAffineVector a{}, b{};
    if (!MeshBoundingBox(FModel.MeshA1, i, a, b)) continue;
    // The first box is taken as it is. Merged with the zeroed Min, a single mesh from 10 to 20
    // would be centred at 10 and not at 15.
    Min = Any ? MinVector(Min, a) : a;
    Max = Any ? MaxVector(Max, b) : b;
    Any = true;
  }
  if (Any) FlyTo(VectorScale(VectorAdd(Min, Max), 0.5f));
}

void TMsEdit::MeshesListMouseDown(bool MiddleOnly, int32_t Row) {
  if (MiddleOnly && !TextureViewMode()) SetFocusOnMeshCenter(Row);
}

void TMsEdit::MeshLabelMouseDown(bool MiddleOnly) {
  if (MiddleOnly && !TextureViewMode()) SetFocusOnModelCenter();
}

// Flies to the centre of the current face group, and stays put if no bounding box can be had for
// it.
void TMsEdit::GroupLabelMouseDown(bool MiddleOnly) {
  if (!MiddleOnly || TextureViewMode() || !ValidMesh(FModel.MeshCur)) return;
  TAffineVector Min{}, Max{};
  if (FaceGroupBoundingBox(FModel.MeshA1, FModel.MeshCur, FModel.FaceCur, Min, Max))
    FlyTo(VectorScale(VectorAdd(Min, Max), 0.5f));
}
