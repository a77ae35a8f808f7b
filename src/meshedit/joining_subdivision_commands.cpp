// The triangles tool bar's library commands: subdividing the selected triangles into four and
// joining them into fewer, by their outline or by their angles.

#include <string>

#include "common/core_routines.h"
#include "common/edit_frame_logic.h"
#include "meshedit/mesh_edit.h"
#include "model/mesh_helpers.h"
#include "model/triangle_joining.h"
#include "model/triangle_subdivision.h"

// Shift selects the smooth variant and asks for its scale first; without Shift the remembered
// scale is still passed on, with Smooth false. Cancelling the prompt returns before the model is
// touched.
void TMsEdit::SubdivideTrianglesTo4Command() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  const bool Smooth = ShiftDown();
  if (Smooth) {
    // The prompt edits a local copy, so a cancelled dialog leaves the remembered factor as it was.
    float Scale = SubdivideScale;
    if (!FHost->InputQuerySingle("Scale factor", "Enter scale factor", Scale, -1000000, 1000000, 1))
      return;
    SubdivideScale = Scale;
  }
  StartTicks();
  TSubdivideCounts Counts;
  TUndoPointOnce Undo(&FDoc.Undo, "Subdivide triangles to 4 parts");
  const std::string Refusal = SubdivideTrianglesTo4(
      CurMesh(), FModel.FaceCur, Markers, Smooth, SubdivideScale, FHost->FlatShaded(),
      [this](int32_t i) { return ClonePointFn(i); }, Undo, Counts);
  // A non-empty string is the reason for a refusal and goes to the status panel. An empty one with
  // no triangles counted means nothing was subdivided, which only beeps.
  if (!Refusal.empty()) {
    Beep();
    Status(3, Refusal);
    return;
  }
  if (Counts.Triangles == 0) {
    Beep();
    return;
  }
  ShowAddedVertices(Counts.Points, Counts.Triangles);
}

// Shift picks joining by outline, a plain click joining by angles.
void TMsEdit::JoinSelectedTriangles() {
  if (ShiftDown())
    JoinTrianglesCommand();
  else
    JoinTrianglesByAnglesCommand();
}

void TMsEdit::JoinTrianglesCommand() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  // The points display holds the positions being edited.
  SyncronizePointsToMesh(FModel.MeshCur);
  // New triangles are turned towards the viewer.
  TAffineVector Camera{}, Target{};
  // When the host has no camera positions, JoinTriangles gets a null pointer, so the zeroed Camera
  // is not mistaken for a real viewpoint.
  const bool Viewer = FHost->CameraPositions(Camera, Target);
  TUndoPointOnce Undo(&FDoc.Undo, "Join triangles");
  const TJoinOutcome Outcome =
      JoinTriangles(CurMesh(), FModel.FaceCur, Viewer ? &Camera : nullptr, Undo);
  if (Outcome == TJoinOutcome::TooFew) {
    Beep();
    Status(3, "Error ! Select two or more trianlges.");
    return;
  }
  if (Outcome == TJoinOutcome::Nothing) {
    Beep();
    return;
  }
  UpdateTextureCoord();
  UpdateTriangles();
  SyncTrianglesList();
  Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false);
  if (TextureViewMode()) Mark(TChange::RedrawTexPoints);
}

void TMsEdit::JoinTrianglesByAnglesCommand() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  // Both angles are edited as copies and stored only once the dialog is accepted. They then become
  // the defaults of the next call, even if nothing gets joined.
  float Normals = JoinNormalsAngle, Side = JoinSideAngle;
  if (!FHost->InputQueryTwoSingles("Triangle joining Type 2",
                                   "Enter max. normals angle degree\r\nand max side angle degree",
                                   Normals, Side, 0, 90, 1))
    return;
  JoinNormalsAngle = Normals;
  JoinSideAngle = Side;
  TUndoPointOnce Undo(&FDoc.Undo, "Join selected triangles together");
  const TAngleJoinResult R = JoinTrianglesByAngles(CurMesh(), FModel.FaceCur, Normals, Side, Undo);
  // Examined separates the two failures: triangles were looked at but none could be joined, or
  // there were none to look at.
  if (R.Joined == 0) {
    Status(3, R.Examined ? "Error ! Nothing to joint." : "Error ! Triangles are not selected.");
    Beep();
    return;
  }
  Status(3, "Joined triangles: " + std::to_string(R.Joined) + "  Joining type " +
                (R.Turned ? "2" : "1"));
  UpdateTextureCoord();
  UpdateTriangles();
  Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false);
  UpdatePoints();
  PointsSelectionChanged();
  SyncTrianglesList();
  Mark(TChange::RedrawTexPoints);
}
