// The hollow command of the triangles tool bar: asks what to build and how thick, then gives
// the selected triangles of the current face group their other side and walls.

#include <algorithm>
#include <limits>
#include <new>

#include "common/core_routines.h"
#include "meshedit/mesh_edit.h"
#include "model/hollow.h"
#include "model/mesh_helpers.h"

bool TMsEdit::HollowCommand() {
  if (!Guard(true, true)) return false;
  TMeshA& Mesh = CurMesh();
  const int32_t Group = FModel.FaceCur;
  if (!ValidFaceGroup(Mesh, Group)) return false;
  if (CountSelectedTriangles(Mesh, Group, 0, std::numeric_limits<int32_t>::max()) == 0) {
    FHost->ShowMessage("Error. No selected triangles. Select on or more triangle and try again.");
    return false;
  }
  int32_t Kind = HollowKind;
  float Thickness = HollowThickness;
  if (!FHost->InputQueryComboAndSingle("Thickness and type", "Select what to create",
                                       "Enter the thickness",
                                       "other side\r\ncountur\r\nother side and countur\r\n", Kind,
                                       Thickness, -1000000, 1000000, 1))
    return false;
  HollowKind = std::clamp(Kind, 0, 2);
  HollowThickness = Thickness;

  // Everything that could stop the hollow is known before the undo point.
  THollowPlan Plan;
  if (!PlanHollow(Mesh, Group, static_cast<THollowKind>(HollowKind), Plan)) {
    Beep();
    return false;
  }
  if (const std::string Error = HollowLimitError(Plan); !Error.empty()) {
    Beep();
    FHost->ShowMessage(Error);
    return false;
  }
  try {
    ReserveHollow(Mesh, Plan);
  } catch (const std::bad_alloc&) {
    Beep();
    FHost->ShowMessage("Error. Not enough memory for the hollow of " +
                       std::to_string(Plan.Selected.size()) + " triangles.");
    return false;
  }
  AddUndoPoint("Hollow function");
  ApplyHollow(Mesh, Plan, Thickness);

  SyncMeshPointsWithMarkers(Mesh, Markers, true);
  UpdatePoints();
  UpdateTriangles();
  SyncTrianglesList();
  Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false);
  return true;
}
