// The smoothing-groups window's "Auto smooth".

#include "common/core_routines.h"
#include "common/edit_frame_logic.h"
#include "meshedit/mesh_edit.h"
#include "model/auto_smooth.h"

// Smooths in two passes over the same arguments: the first result decides whether there is work,
// and only then come the undo point, the second pass and the change marks for the views.
int32_t TMsEdit::AutoSmoothCommand(int32_t Mesh, int32_t FaceGroup, bool SmoothFlat, float Angle) {
  const bool UseFlatValue = ShiftDown();
  if (UseFlatValue) {
    // Edited as a local, so a cancelled prompt leaves the remembered value as it was.
    float Value = AutoSmoothFlatValue;
    if (!FHost->InputQuerySingle("Plane normal", "Enter a plane normal [0..1]", Value, 0, 1, 1))
      return 0;
    AutoSmoothFlatValue = Value;
  }
  // An invalid mesh index counts as 0 and leaves below, so the later indexing needs no check of
  // its own.
  const int32_t Found =
      ValidMesh(Mesh)
          ? AutoSmoothTriangles(FModel.MeshA1[static_cast<size_t>(Mesh)], FaceGroup, UseFlatValue,
                                Angle, AutoSmoothFlatValue, true, SmoothFlat)
          : 0;
  if (Found < 1) {
    FHost->Beep();
    Status(3, "Nothing to smooth");
    return Found;
  }
  // Taken only once work is certain, so a fruitless call adds no undo step.
  AddUndoPoint(FormatFloatArg("AutoSmooth Level %.3f", Angle));
  StartTicks();
  std::vector<std::string> Messages;
  const int32_t Created =
      AutoSmoothTriangles(FModel.MeshA1[static_cast<size_t>(Mesh)], FaceGroup, UseFlatValue, Angle,
                          AutoSmoothFlatValue, false, SmoothFlat, &Messages);
  for (const std::string& Text : Messages) FHost->ShowMessage(Text);
  // Ticks are divided by 1000 for seconds: 1500 shows as 1.500.
  Status(3, "Created Smooth Groups:" + std::to_string(Created) + " Time:" +
                FormatFloatArg("%.3f", static_cast<long double>(ElapsedTicks()) / 1000) + " sec.");
  // The smooth normals of the display follow the new bits.
  Mark(TChanges(TChange::Triangles) |
       (Mesh == FModel.MeshCur ? TChange::RebuildCurrent : TChange::RebuildAll));
  return Created;
}
