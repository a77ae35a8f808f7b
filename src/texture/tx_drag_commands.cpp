// Dragging texture coordinates with Ctrl and a mouse button, and the step panels' moves: one undo
// point per drag and operation, taken before the split of shared coordinates.

#include <cmath>

#include "texture/tx_edit.h"

namespace {

// Both indices are checked here before any use, so the callers may index MeshA1 and FaceG without
// a test of their own; proxy meshes are refused.
bool DraggableMesh(const TModelState& Model, int32_t Mesh, int32_t FaceGroup) {
  if (Mesh < 0 || static_cast<size_t>(Mesh) >= Model.MeshA1.size()) return false;
  const TMeshA& M = Model.MeshA1[static_cast<size_t>(Mesh)];
  return M.MeshType != mtProxy && FaceGroup >= 0 && static_cast<size_t>(FaceGroup) < M.FaceG.size();
}

constexpr TChanges DragChanges = TChanges(TChange::TexturePoints) | TChange::RepaintTexCoordList |
                                 TChange::RedrawTexPoints | TChange::RedrawTexTriangles |
                                 TChange::RebuildCurrent;

}  // namespace

bool TTxEdit::MoveTxCoords(TPoint Delta, int32_t Mesh, float Factor, int32_t FaceGroup,
                           int32_t Layer, bool& First, int32_t Mode) {
  if (!DraggableMesh(FModel, Mesh, FaceGroup) || (Layer != 0 && Layer != 1)) return false;
  // With both texture axes locked a move moves nothing, and starts nothing either.
  if (Mode < 0 && (TxView.Locks.Code == 4 || TxView.Locks.Code == 7)) return false;
  TMeshA& M = FModel.MeshA1[static_cast<size_t>(Mesh)];
  bool Split = false;
  // The undo point comes before the split because the split already changes the mesh. Later steps
  // of the same drag find First set and skip both, so one undo takes back the whole drag.
  if (!First) {
    First = true;
    AddUndoPoint("Move points");
    Split = SplitSharedTxCoords(M, FaceGroup, Layer);
  }
  // With Factor 0.01 a Delta of (3, -2) gives about 0.03 and -0.02; in Mode 0 or 1 the product is
  // the new value itself, not a distance.
  const auto DU = static_cast<float>(static_cast<double>(Factor) * Delta.X);
  const auto DV = static_cast<float>(static_cast<double>(Factor) * Delta.Y);
  // The set is gathered after the split, so it holds the indices of the fresh copies and not those
  // of the shared originals.
  const bool Moved =
      MoveTxCoordSet(M, Layer, TxMovingSet(M, FaceGroup, Layer), DU, DV, Mode, TxView.Locks.Code);
  if (Split || Moved) Mark(DragChanges);
  return Split || Moved;
}

bool TTxEdit::RotateTxCoords(TPoint Previous, TPoint Current, bool& First, int32_t Layer,
                             int32_t FaceGroup, int32_t Mesh, float Factor) {
  // Only horizontal movement turns the set. A purely vertical step leaves before First is touched
  // and so stores no undo point.
  if (Previous.X == Current.X) return false;
  if (!DraggableMesh(FModel, Mesh, FaceGroup) || (Layer != 0 && Layer != 1)) return false;
  TMeshA& M = FModel.MeshA1[static_cast<size_t>(Mesh)];
  bool Split = false;
  if (!First) {
    First = true;
    AddUndoPoint("Rotate texture coordinates by mouse");
    Split = SplitSharedTxCoords(M, FaceGroup, Layer);
  }
  // Moving right gives a negative angle: from X 100 to 110 with Factor 0.01 it is -0.1 radians.
  const double Angle = (static_cast<double>(Previous.X) - Current.X) * Factor;
  const bool Turned = RotateTxCoordSet(M, Layer, TxMovingSet(M, FaceGroup, Layer), Angle);
  if (Split || Turned) Mark(DragChanges);
  return Split || Turned;
}

bool TTxEdit::ScaleTxCoords(TPoint Previous, TPoint Current, bool& First, int32_t Layer,
                            int32_t FaceGroup, int32_t Mesh, float F) {
  if (F >= 0 && Previous.X == Current.X && Previous.Y == Current.Y) return false;
  // One locked axis passes and is kept by ScaleTxCoordSet; with both locked nothing could change,
  // so no undo point is taken.
  if (!DraggableMesh(FModel, Mesh, FaceGroup) || (Layer != 0 && Layer != 1) ||
      (TxView.Locks.X && TxView.Locks.Y))
    return false;
  double KX, KY;
  TxScaleFactors(Previous, Current, F, KX, KY);
  TMeshA& M = FModel.MeshA1[static_cast<size_t>(Mesh)];
  bool Split = false;
  if (!First) {
    First = true;
    AddUndoPoint("Scale texture coordinates");
    Split = SplitSharedTxCoords(M, FaceGroup, Layer);
  }
  const bool Scaled = ScaleTxCoordSet(M, Layer, TxMovingSet(M, FaceGroup, Layer), KX, KY,
                                      TxView.Locks.X, TxView.Locks.Y);
  if (Split || Scaled) Mark(DragChanges);
  return Split || Scaled;
}
