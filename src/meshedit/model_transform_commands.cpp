// Edit > Model's whole-model commands: scale, move and rotate all meshes by values typed into a
// dialog, the quarter turn of the model with its skeleton, and centring one mesh or all meshes
// on the origin axis by axis (also the mesh tool bar's "Centrate ...").

#include <cmath>
#include <vector>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "model/mesh_bounds.h"
#include "model/model_transforms.h"
#include "model/undo_history.h"

namespace {

// A single NaN or infinite component would spread to the coordinates it is combined with, so the
// commands test typed values before changing the model.
bool AllFinite(const TAffineVector& V) {
  return std::isfinite(V[0]) && std::isfinite(V[1]) && std::isfinite(V[2]);
}

// What a whole-model change leaves stale: the points, the frames and morph keys with them, and
// every display copy.
constexpr TChanges WholeModelChanges = TChanges(TChange::Points) | TChange::Morph |
                                       TChange::UpdateMorphPoints | TChange::RebuildCurrent |
                                       TChange::RebuildPassive;

// The position of an item is the number CentreModesOf casts to TCentreMode, so the two orders must
// stay in step.
const char* const CentreModeItems = "none\r\nby up\r\nby center\r\nby down\r\n";

// Clamping keeps the cast within the four items: 5 becomes 3 and -1 becomes 0.
TCentreModes CentreModesOf(const std::array<int32_t, 3>& Indices) {
  TCentreModes Modes{};
  for (size_t K = 0; K < 3; ++K) Modes[K] = static_cast<TCentreMode>(ClampInt(Indices[K], 0, 3));
  return Modes;
}

}  // namespace

// Stops the command only for a current proxy mesh. CurMesh is reached only once Guard has
// accepted; when it refuses, nothing is synchronised and the command goes on.
bool TMsEdit::BeginWholeModelCommand() {
  if (!Guard(true, false)) return true;
  SyncronizePointsToMesh(FModel.MeshCur);
  return CurMesh().MeshType != mtProxy;
}

// The callers run this even after a cancelled dialog. The mesh goes to the points here, the
// reverse of BeginWholeModelCommand, so that the points take up the changed coordinates.
void TMsEdit::EndWholeModelCommand() {
  if (Guard(true, false)) SyncronizeMeshToPoints(FModel.MeshCur);
  Mark(TChanges(TChange::RedrawTriangles) | TChange::RedrawPoints | TChange::RepaintPointList);
  RequestRebuild(true, true);
}

// Tag 0 asks for one factor for all axes, any other value for three.
void TMsEdit::ScaleMenuClick(int32_t Tag) {
  if (!BeginWholeModelCommand()) return;
  ScaleAllMeshes(Tag == 0);
  EndWholeModelCommand();
}

void TMsEdit::MoveMenuClick() {
  if (!BeginWholeModelCommand()) return;
  MoveAllMeshes();
  EndWholeModelCommand();
}

void TMsEdit::RotateMenuClick() {
  if (!BeginWholeModelCommand()) return;
  RotateAllMeshes();
  EndWholeModelCommand();
}

void TMsEdit::ScaleAllMeshes(bool Uniform) {
  // The dialog edits a copy, so cancelling leaves the remembered factors as they were.
  TAffineVector Factors = ModelScaleFactors;
  if (Uniform) {
    float Factor = Factors[0];
    if (!FHost->InputQuerySingle("Scale all meshes", "Input scele factor", Factor, -1000000,
                                 1000000, 1))
      return;
    Factors = {Factor, Factor, Factor};
  } else if (!FHost->InputQueryThreeSingles("Scale all meshes", "Scele by X, Y, Z", Factors)) {
    return;
  }
  ModelScaleFactors = Factors;
  TAffineVector Min, Max, Centre;
  if (!AllFinite(Factors)) {
    Beep();
    return;
  }
  // Without a box there is nothing to scale, and the command ends before an undo point is made or
  // a change marked.
  if (!ModelPointsBox(FModel.MeshA1, Min, Max)) return;
  // The middle of the box is the centre handed to the scaling: 0 to 10 in X gives 5.
  MidPoint(Min, Max, Centre);
  TUndoPointOnce Undo(&FDoc.Undo, "Scale model");
  ScaleModel(FModel, Centre, Factors, Undo);
  Mark(WholeModelChanges);
}

void TMsEdit::MoveAllMeshes() {
  TAffineVector Offset = ModelMoveVector;
  if (!FHost->InputQueryThreeSingles("Move model", "Move by X, Y, Z", Offset)) return;
  ModelMoveVector = Offset;
  // A zero offset would change nothing, so it ends here and leaves no undo step.
  if (VectorIsNull(Offset) || !AllFinite(Offset)) {
    Beep();
    return;
  }
  TUndoPointOnce Undo(&FDoc.Undo, "Move model");
  MoveModel(FModel, Offset, Undo);
  Mark(WholeModelChanges);
}

void TMsEdit::RotateAllMeshes() {
  TAffineVector Degrees = ModelRotateAngles;
  if (!FHost->InputQueryThreeSingles("Rotate model", "Rotate by X, Y, Z", Degrees)) return;
  ModelRotateAngles = Degrees;
  if (ModelPointsCount(FModel.MeshA1) < 2 || !AllFinite(Degrees)) {
    Beep();
    return;
  }
  TAffineVector Pivot{0, 0, 0};
  // The work point comes first, then the centre of all points if the host asks for it, Guard
  // accepts and it can be computed. Otherwise the middle of the box is used.
  if (FDoc.WorkPoint.RotateAround) {
    Pivot = FDoc.WorkPoint.Position;
  } else if (!(FHost->RotateAroundCenterOfMass() && Guard(true, false) &&
               CenterOfAllPoints(FModel.MeshA1, Pivot))) {
    TAffineVector Min, Max;
    // The result needs no test, since fewer than two points were refused above.
    ModelPointsBox(FModel.MeshA1, Min, Max);
    MidPoint(Min, Max, Pivot);
  }
  TAffineVector Angles;
  // The dialog and the remembered angles stay in degrees; only this copy is in radians, 90
  // becoming about 1.5708.
  for (size_t K = 0; K < 3; ++K) Angles[K] = WrapAngle(Degrees[K] * DegToRad);
  TUndoPointOnce Undo(&FDoc.Undo, "Rotate model");
  RotateModel(FModel, Pivot, Angles, Undo);
  Mark(WholeModelChanges);
}

void TMsEdit::ModelChangeAxis() {
  if (!Guard(true, false) || CurMesh().MeshType == mtProxy) return;
  int32_t Choice = ModelChangeAxisChoice;
  // The position of an entry is the number given to ChangeAxisMatrix, so 0 is X by 90 and 5 is Z
  // by -90. Reordering the texts would change what each one does.
  if (!FHost->InputQueryRadio(
          "Model points reposition", "Select reposition type",
          {"Rotate by X to  90\xC2\xB0", "Rotate by X to -90\xC2\xB0 ( default )",
           "Rotate by Y to  90\xC2\xB0", "Rotate by Y to -90\xC2\xB0", "Rotate by Z to  90\xC2\xB0",
           "Rotate by Z to -90\xC2\xB0"},
          Choice) ||
      Choice < 0 || Choice >= ChangeAxisChoices)
    return;
  ModelChangeAxisChoice = Choice;
  TUndoPointOnce Undo(&FDoc.Undo, "Mirror points");
  ChangeModelAxis(FModel, ChangeAxisMatrix(Choice), Undo);
  SyncronizeMeshToPoints(FModel.MeshCur);
  UpdateMeshes(false);
  UpdateGroups();
  // The bone tree and the skeleton's display follow the turned root keys.
  Mark(WholeModelChanges | TChange::Skeleton | TChange::Animation | TChange::RebuildAll);
}

// Index counts only for a single mesh and VisibleOnly only for all of them. The current mesh's
// points are not synchronised here; CentrateRefresh does that afterwards.
void TMsEdit::CentrateMesh(int32_t Index, bool AllMeshes, bool VisibleOnly) {
  if (!AllMeshes && !ValidMesh(Index)) {
    Beep();
    return;
  }
  const char* const Caption = AllMeshes ? "Centrate all meshes" : "Centrate mesh";
  std::array<int32_t, 3> Chosen = CentrateModes;
  if (!FHost->InputQueryThreeCombos(Caption, "Axiz X", "Axiz Y", "Axiz Z", CentreModeItems,
                                    CentreModeItems, CentreModeItems, Chosen[0], Chosen[1],
                                    Chosen[2])) {
    Beep();
    return;
  }
  CentrateModes = Chosen;
  if (Chosen == std::array<int32_t, 3>{0, 1, 2}) {
    Beep();
    return;
  }
  std::vector<int32_t> Meshes;
  if (AllMeshes) {
    for (size_t I = 0; I < FModel.MeshA1.size(); ++I)
      if (!VisibleOnly || FModel.MeshA1[I].Visible) Meshes.push_back(static_cast<int32_t>(I));
  } else {
    Meshes.push_back(Index);
  }
  TUndoPointOnce Undo(&FDoc.Undo, Caption);
  // A false result ends the command with a beep and marks no change.
  if (!CentreMeshes(FModel.MeshA1, Meshes, CentreModesOf(Chosen), Undo)) {
    Beep();
    return;
  }
  Mark(TChanges(TChange::Points) | TChange::UpdateMorphPoints | TChange::RebuildCurrent);
}

// Runs whatever CentrateMesh did, as that gives no result. AllShown widens the rebuild beyond the
// current mesh.
void TMsEdit::CentrateRefresh(bool AllShown) {
  if (Guard(true, false)) SyncronizeMeshToPoints(FModel.MeshCur);
  Mark(TChanges(TChange::RedrawTriangles) | TChange::RedrawPoints | TChange::RepaintPointList);
  RequestRebuild(true, AllShown);
}

void TMsEdit::CentrateCommand() {
  if (!Guard(true, false)) return;
  if (CurMesh().MeshType == mtProxy) {
    Beep();
    Status(3, "Centration for the proxy doesn't supported.");
    return;
  }
  // Read once before the dialog opens: the key may be released by the time it closes, and the
  // refresh must match what was centred.
  const bool Shift = ShiftDown();
  if (Shift) {
    // With Shift all visible meshes are centred and the list index is ignored.
    CentrateMesh(MeshListItemIndex(), true, true);
  } else if (Guard(true, true)) {
    SyncronizePointsToMesh(FModel.MeshCur);
    CentrateMesh(MeshListItemIndex(), false, false);
  }
  CentrateRefresh(Shift);
}

// Takes hidden meshes too, unlike the Shift form of CentrateCommand, and does not ask whether the
// current mesh is a proxy.
void TMsEdit::CentrateMenuClick() {
  CentrateMesh(MeshListItemIndex(), true, false);
  CentrateRefresh(true);
}
