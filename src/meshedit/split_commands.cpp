// Insert-mode splits of a picked triangle, the plane cut of the selected triangles and the
// contour: each asks what it needs, checks with a test run that there is something to change,
// and only then takes its undo point.

#include <algorithm>
#include <cmath>

#include "common/core_routines.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "model/contour.h"
#include "model/mesh_helpers.h"
#include "model/triangle_splitting.h"
#include "model/undo_history.h"

// Runs after the mesh has gained points or triangles. The points display is matched to the mesh
// first, because the later updates and the next step or drag address points by index and need
// equal counts. With TexturePoints false the texture coordinate update is left out.
void TMsEdit::RefreshAfterCut(bool TexturePoints) {
  SyncMeshPointsWithMarkers(CurMesh(), Markers, true);
  if (TexturePoints) UpdateTextureCoord();
  UpdateTriangles();
  UpdatePoints();
  PointsSelectionChanged();
  SyncTrianglesList();
  RequestRebuild(true, false);
  if (TextureViewMode()) Mark(TChange::RedrawTexPoints);
}

// Splits in two passes over the same arguments: the first, with the trailing true, only tests, and
// the second changes the mesh. A refused point therefore leaves neither a change nor an undo
// point. With Refresh false the caller has to call RefreshAfterCut itself.
bool TMsEdit::SubdivideTriangleBy2AtPoint(int32_t Triangle, const TAffineVector& Point,
                                          bool Refresh, bool Snap, TUndoPointOnce& Undo) {
  if (!Guard(true, true)) return false;
  TMeshA& Mesh = CurMesh();
  // A point with nothing to snap to is refused (with a beep) before the undo point.
  if (!SplitTriangleOnEdge(Mesh, FModel.FaceCur, Triangle, Point, true, Snap, true)) return false;
  // Must come between the two runs: earlier it would record a split that is then refused, later it
  // would record the mesh already split.
  Undo.BeforeChange();
  if (!SplitTriangleOnEdge(Mesh, FModel.FaceCur, Triangle, Point, true, Snap)) return false;
  if (Refresh) RefreshAfterCut(true);
  return true;
}

// Same test, undo point, change order as the split in two, but the refresh is unconditional. Both
// calls must get the same snap arguments, or the test would judge another point than the one
// inserted.
bool TMsEdit::SubdivideTriangleBy3AtPoint(int32_t Triangle, const TAffineVector& Point,
                                          bool MoveToEnd, bool GridSnap, float GridStep,
                                          TUndoPointOnce& Undo) {
  if (!Guard(true, true)) return false;
  TMeshA& Mesh = CurMesh();
  if (!SplitTriangleAtPoint(Mesh, FModel.FaceCur, Triangle, Point, MoveToEnd, GridSnap, true,
                            GridStep))
    return false;
  Undo.BeforeChange();
  if (!SplitTriangleAtPoint(Mesh, FModel.FaceCur, Triangle, Point, MoveToEnd, GridSnap, false,
                            GridStep))
    return false;
  RefreshAfterCut(true);
  return true;
}

bool TMsEdit::CutSelectionByPlaneCommand(float MinimumDistance) {
  if (!Guard(true, true)) return false;
  // A negative distance means none has been chosen yet, so the caller's minimum becomes the first
  // proposal. Later calls propose the last accepted value.
  if (PlaneCutDistance < 0) PlaneCutDistance = MinimumDistance;
  int32_t Axis = PlaneCutAxis;
  float Distance = PlaneCutDistance;
  if (!FHost->InputQueryComboAndSingle("Cut plane selection", "Select plane normal",
                                       "Minimum distance", " X\r\n Y\r\n Z\r\n", Axis, Distance, 0,
                                       1000000, 1))
    return false;
  // Axis indexes both Normal and the rows of the work point's rotation, so it has to stay within
  // 0..2.
  Axis = std::clamp(Axis, 0, 2);
  PlaneCutAxis = Axis;
  PlaneCutDistance = Distance;
  const TWorkPointState& WorkPoint = FDoc.WorkPoint;
  // The plane passes through the work point only while RotateAround is on, otherwise through the
  // origin.
  const TAffineVector PlanePoint = WorkPoint.RotateAround ? WorkPoint.Position : NullVector;
  TAffineVector Normal = NullVector;
  Normal[static_cast<size_t>(Axis)] = 1;
  // With the work axes on, the chosen axis is a row of the rotation: choice 1 takes Rotation[1]
  // instead of (0, 1, 0).
  if (WorkPoint.Axes) {
    const TVector& Row = WorkPoint.Rotation[static_cast<size_t>(Axis)];
    Normal = {Row[0], Row[1], Row[2]};
  }
  const float Length = VectorLength(Normal);
  // Written as a negated comparison so that a NaN length, which compares false with everything, is
  // refused along with zero.
  if (!(Length > 0) || !std::isfinite(Length)) {
    Beep();
    Status(3, "The plane has no normal.");
    return false;
  }
  TMeshA& Mesh = CurMesh();
  if (!PlaneCutFaceGroup(Mesh, FModel.FaceCur, PlanePoint, true, Distance, Normal)) {
    Beep();
    Status(3, "The plane cuts no selected triangle.");
    return false;
  }
  AddUndoPoint("Plane cut.");
  const bool Cut = PlaneCutFaceGroup(Mesh, FModel.FaceCur, PlanePoint, false, Distance, Normal);
  if (Cut) RefreshAfterCut(true);
  return Cut;
}

int32_t TMsEdit::BuildContourCommand() {
  if (!Guard(true, true)) return 0;
  int32_t Choice = ContourDirection;
  float Distance = ContourDistance;
  // Asks again until the distance is not zero or the dialog is cancelled. The choice is stored
  // before the zero check, so a rejected entry is still remembered.
  for (;;) {
    if (!FHost->InputQueryRadioAndSingle("Choose direction for moving", "Contour move direction",
                                         "Distance",
                                         "X\r\nY\r\nZ\r\nCamera vector\r\nCamera vector Block X "
                                         "axis\r\nCamera vector Block Y axis\r\nCamera vector "
                                         "Block Z axis\r\n",
                                         Choice, Distance, -1000000, 1000000, 1))
      return 0;
    Choice = std::clamp(Choice, 0, 6);
    ContourDirection = Choice;
    ContourDistance = Distance;
    if (Distance != 0) break;
    Beep();
    FHost->ShowMessage("Error! Contour distance = 0.");
  }
  TAffineVector Direction = NullVector;
  if (Choice <= 2) {
    // Choice 1 with distance 5 gives (0, 5, 0); a negative distance moves the other way.
    Direction[static_cast<size_t>(Choice)] = Distance;
  } else {
    // The direction from the active viewport's camera to its target.
    TAffineVector Camera, Target, View = NullVector;
    if (FHost->CameraPositions(Camera, Target))
      View = VectorNormalize(VectorSubtract(Target, Camera));
    // Choices 4, 5 and 6 clear X, Y and Z of the view direction; choice 3 keeps it whole.
    if (Choice >= 4) View[static_cast<size_t>(Choice - 4)] = 0;
    // Without a camera, or blocked to nothing, there is no direction (and no NaN to move by).
    const float Length = VectorLength(View);
    if (!(Length > 0) || !std::isfinite(Length)) {
      FHost->ShowMessage("Error! VectorLength = 0");
      return 0;
    }
    // Clearing a component shortens the vector, so it is normalized again: (0.6, 0, 0.8) with X
    // blocked becomes (0, 0, 0.8), then (0, 0, 1), and distance 10 gives (0, 0, 10).
    Direction = VectorScale(VectorNormalize(View), Distance);
  }
  TMeshA& Mesh = CurMesh();
  // The test run's count decides whether there is a border to extend, before the undo point is
  // taken.
  if (BuildContour(Mesh, FModel.FaceCur, Direction, true) < 1) {
    Status(3, "The selected triangles have no border.");
    return 0;
  }
  AddUndoPoint("Build a contour");
  const int32_t Added = BuildContour(Mesh, FModel.FaceCur, Direction, false);
  // The contour can add points, so the bone weights are fitted to the new point count before the
  // refresh reads the mesh.
  FitBoneWeightsToMeshPoints(Mesh);
  RefreshAfterCut(false);
  return Added;
}
