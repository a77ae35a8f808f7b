// The place-to-plane command: flattens the selected triangles onto the plane of three selected
// points, or with Shift the selected points onto the plane of one selected triangle.

#include "common/core_routines.h"
#include "common/edit_frame_logic.h"
#include "meshedit/mesh_edit.h"
#include "model/move_points_to_plane.h"

// Computes all new positions before touching anything, so a silent, failed or empty result returns
// with the mesh unchanged and no undo point added. After that the undo point is taken, the
// positions are written to the mesh and, where they match it, to the point markers, and the lists,
// the display and the point editor are brought up to date.
void TMsEdit::MovePointsToPlaneCommand() {
  if (!Guard(true, true)) return;
  StartTicks();
  const bool Shift = ShiftDown();
  TMeshA& Mesh = CurMesh();
  const TPointsToPlane Moves = Shift ? SelectedPointsToTrianglePlane(Mesh, FModel.FaceCur)
                                     : TrianglesToPointsPlane(Mesh, FModel.FaceCur);
  if (Moves.Silent) return;
  if (!Moves.Error.empty() || Moves.Points.empty()) {
    Beep();
    Status(3, !Moves.Error.empty() ? Moves.Error
              : Shift              ? "Error ! Select one or more points !"
                                   : "Error ! Select one or more triangles !");
    return;
  }
  AddUndoPoint(Shift ? "Move points to plane" : "Move triangles to plane");
  // Markers are written by mesh point index, so this needs exactly one marker per point. With 8
  // points and 6 markers, a move of point 7 would land outside the marker list.
  const bool MarkersInStep =
      Markers.Installed() && Markers.Positions->Count() == static_cast<int32_t>(Mesh.Points.size());
  for (size_t i = 0; i < Moves.Points.size(); ++i) {
    const int32_t p = Moves.Points[i];
    Mesh.Points[static_cast<size_t>(p)].SetPosition(Moves.Positions[i]);
    if (MarkersInStep) (*Markers.Positions)[p] = Moves.Positions[i];
  }
  UpdateTriangles();
  UpdatePoints();
  Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false);
  UpdatePointEditor();
  Status(3, "Moved " + std::to_string(Moves.Points.size()) + " points of selected triangles Time:" +
                FormatFixed(static_cast<long double>(ElapsedTicks()) / 1000, 3) + " sec.");
}
