// "Reposit selected TxCoords ..." of the "Texture coord" page: the selected triangles of the
// current face group get new coordinates in the edited layer, fitted into the texture view's
// rectangle, by a plane, a cylinder, a box, the lightmap packing, a fixed pattern per triangle
// or unfolding from their neighbours.

#include <chrono>

#include "engine/vector_geometry.h"
#include "model/plain_mesh_procedures.h"
#include "model/tx_projections.h"
#include "texture/lightmap_packing.h"
#include "texture/tx_edit.h"

namespace {

constexpr float ReprojectTolerance = 0.002f;

// The methods in the order of the dialog's first list.
enum class TReproject : int32_t {
  // The values are the indexes of MethodItems, so a new method must go into both at the same
  // place, and MethodCount must grow with them.
  Plane,
  Cylinder,
  Box,
  Lightmap,
  // This and the next two must stay adjacent: the pattern number is the distance from here, so
  // EachToBorder gives 5 - 4 = 1.
  EachToCorners,
  EachToBorder,
  EachToCentre,
  FindNearest
};

constexpr const char* MethodItems =
    "Plane ( Axis1 - U )\r\n"
    "Cylinder ( Axis1 = normal to Tx center )\r\n"
    "Pack as box\r\n"
    "Pack as lightmap\r\n"
    "Each triangel  All points to corners\r\n"
    "Each triangel  One point to center of border\r\n"
    "Each triangel  Center of triangle to center of rect\r\n"
    "Find nearest\r\n";
constexpr int32_t MethodCount = 8;
// The minus items carry an en dash.
constexpr const char* AxisItems = " + X\r\n + Y\r\n + Z\r\n \u2013 X\r\n \u2013 Y\r\n \u2013 Z\r\n";

// The command shows no progress and has no "Cancel": only the question after many failed
// passes can stop it.
class TCommandPackProgress : public TLightmapPackProgress {
 public:
  explicit TCommandPackProgress(TEditorHost& Host) : FHost(Host) {}
  // A yes to the question is returned as the wish to stop.
  bool AskStop(const std::string& Question) override {
    FHost.Beep();
    return FHost.ConfirmYesNo(Question);
  }

 private:
  // Not owned; the host must outlive this object, which LMTextureTriangles keeps as a local.
  TEditorHost& FHost;
};

}  // namespace

// Asks for method and axes until they fit together, then hands the selected triangles to one
// projection. Each branch sets Changed, and only a real change refreshes the triangles and the
// coordinates.
void TTxEdit::ReprojectTexCoords() {
  // Comes first because Centre and Size of this rectangle are the target of the projections below.
  TxView.Ramka.Recalc();
  if (!Guard(true, true) || !TxLayerOk()) return;
  if (CountSelectedTriangles(CurTxMesh(), FModel.FaceCur) == 0) {
    FHost->ShowError("Error. No selected triangles. Select one or more triangle and try again.");
    return;
  }
  // The dialog works on copies, so Cancel leaves the remembered choice alone.
  int32_t Method = ReprojectMethod, Axis1 = ReprojectAxis1, AxisV = ReprojectAxisV;
  for (;;) {
    if (!FHost->InputQueryThreeCombos("Reposit TxCoords", "Reposit selected TxCoords as ...",
                                      "Axis1", "V-axis ( up axis )", MethodItems, AxisItems,
                                      AxisItems, Method, Axis1, AxisV))
      return;
    // Also guards the cast to TReproject and the reads from TxProjectionAxes below against an
    // index outside the lists.
    if (Method < 0 || Method >= MethodCount || Axis1 < 0 || Axis1 > 5 || AxisV < 0 || AxisV > 5)
      return;
    // Stored before the axes are compared, so even a rejected combination is remembered for the
    // next call.
    ReprojectMethod = Method;
    ReprojectAxis1 = Axis1;
    ReprojectAxisV = AxisV;
    const auto How = static_cast<TReproject>(Method);
    // Just these two methods are refused for equal axes; the others may run with the same axis in
    // both lists.
    if ((How == TReproject::Plane || How == TReproject::Cylinder) && Axis1 == AxisV) {
      FHost->ShowError("Error. 'Axis 1' and 'V-axis' must not be equal. Reselect, please.");
      continue;
    }
    break;
  }
  const auto How = static_cast<TReproject>(Method);
  // Leaves before the common part, since the packing has its own checks, undo point and refresh.
  if (How == TReproject::Lightmap) {
    LMTextureTriangles(0);
    return;
  }
  TAffineVector A1 = TxProjectionAxes[Axis1], A2 = TxProjectionAxes[AxisV];
  // With the work point's axes in use, X, Y and Z mean its turned axes, so both directions get the
  // same rotation.
  if (FDoc.WorkPoint.Axes) {
    A1 = VectorRotate(A1, FDoc.WorkPoint.Rotation);
    A2 = VectorRotate(A2, FDoc.WorkPoint.Rotation);
  }
  TMeshA& Mesh = CurTxMesh();
  const int32_t Group = FModel.FaceCur, Layer = FModel.TextureCur;
  const TVector& Centre = TxView.Ramka.Centre;
  const TVector& Size = TxView.Ramka.Size;
  // The projection receives the undo object, and Added() afterwards serves as the answer to
  // whether it changed something.
  const auto Undo = [this](const char* Caption) { return TUndoPointOnce(&FDoc.Undo, Caption); };
  bool Changed = false;
  switch (How) {
    case TReproject::Plane: {
      TUndoPointOnce U = Undo("Reposit selected tx coord as plane");
      CoverTxByPlane(Mesh, Group, Layer, A1, A2, ReprojectTolerance, Centre, Size, &U);
      Changed = U.Added();
      break;
    }
    case TReproject::Cylinder: {
      TUndoPointOnce U = Undo("Reposit selected tx coord as cylinder");
      CoverTxByCylinder(Mesh, Group, Layer, A1, A2, ReprojectTolerance, FDoc.WorkPoint.Position,
                        FDoc.WorkPoint.RotateAround, Centre, Size, &U);
      Changed = U.Added();
      break;
    }
    case TReproject::Box: {
      TUndoPointOnce U = Undo("Reposit selected tx coord as box");
      CoverTxByBox(Mesh, Group, Layer, ReprojectTolerance, Centre, Size, &U);
      Changed = U.Added();
      break;
    }
    case TReproject::EachToCorners:
    case TReproject::EachToBorder:
    case TReproject::EachToCentre: {
      TUndoPointOnce U = Undo("Reposit selected tx coord each triangle");
      CoverTxByTrianglePattern(Mesh, Group, Layer,
                               Method - static_cast<int32_t>(TReproject::EachToCorners),
                               ReprojectTolerance, Centre, Size, &U);
      Changed = U.Added();
      break;
    }
    case TReproject::FindNearest:
      // Called twice: the answer of the first call, with true, decides whether an undo point is
      // made at all, and the second call, with false, gives the final result.
      if (UnfoldTexCoordsFromNeighbours(Mesh, Group, true)) {
        AddUndoPoint("Reposit selected tx coord from near triangles");
        Changed = UnfoldTexCoordsFromNeighbours(Mesh, Group, false);
      }
      break;
    // Already handled by the return above; listed so that the switch names each method.
    case TReproject::Lightmap:
      break;
  }
  if (!Changed) {
    Beep();
    return;
  }
  TrianglesChanged();
  UpdateTextureCoord();
}

void TTxEdit::LMTextureTriangles(int32_t /*Unused*/) {
  const auto Started = std::chrono::steady_clock::now();
  if (!Guard(true, true)) {
    Beep();
    return;
  }
  TMeshA& Mesh = CurTxMesh();
  if (Mesh.MeshType == mtProxy) return;
  const int32_t Layer = FModel.TextureCur;
  // The lightmap goes only into layer 0 or 1; another current layer ends with a beep before any
  // packing.
  if (Layer != 0 && Layer != 1) {
    Beep();
    return;
  }
  TLightmapPackSettings Settings;
  Settings.TextureSize = 1024;
  Settings.Padding = 3;
  Settings.NormalsThreshold = 0;
  TLightmapPacking Work;
  TCommandPackProgress Progress(*FHost);
  // Work carries the outcome from the packing to WriteLightmapCoords and to the status line, so it
  // must live until the end.
  const TLightmapPackResult R =
      PackFaceGroupLightmap(Mesh, FModel.FaceCur, Settings, LightmapStartScale, Work, Progress);
  if (R == TLightmapPackResult::TooSmall) {
    FHost->ShowError(LightmapTooSmallMessage(Work.Groups, Settings));
    return;
  }
  if (R == TLightmapPackResult::BadPoints) {
    FHost->ShowError(LightmapBadPointsMessage);
    return;
  }
  // A result other than the two reported above ends without a message, and before the undo object
  // exists.
  if (R != TLightmapPackResult::Packed) return;
  TUndoPointOnce Undo(&FDoc.Undo, "Reposit texture points");
  WriteLightmapCoords(Mesh, FModel.FaceCur, Layer, Work, true, &Undo);
  // If no undo point was added, no coordinates count as changed, and the refresh and rebuild are
  // skipped.
  if (!Undo.Added()) return;
  TrianglesChanged();
  UpdateTextureCoord();
  Mark(TChanges(TChange::RebuildCurrent) | TChange::RebuildPassive);
  // Measured from the start of the method, so the time a question from AskStop stays open counts
  // too.
  const double Seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
  // Iterations shows the failed passes, so a packing without a failed pass reports 0.
  Status(3, "LigthMap packing  LMGroops: " + std::to_string(Work.Groups) +
                "  Iterations: " + std::to_string(Work.FailedPasses) +
                "  Time:" + TxFixed(Seconds, 3) + " sec  ScaleFactor:" + TxFixed(Work.Scale, 7));
}
