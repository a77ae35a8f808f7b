#include "primitives/script_primitive.h"

#include "meshedit/mesh_edit.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/undo_history.h"
#include "primitives/script_bridge.h"

TPrimPlacement ScriptPlacement(const TPrimPlacement& Box, const TDWSPrim& Bridge) {
  TPrimPlacement P = Box;
  if (Bridge.PrimIgnorePosition) P.Position = {0, 0, 0};
  if (Bridge.PrimIgnoreScale) P.Scale = {1, 1, 1};
  if (Bridge.PrimIgnoreRotation) P.Rotation = IdentityHmgMatrix;
  return P;
}

bool CreateScriptPrimitive(const TScriptCreateRequest& Request, TMsEdit& Ed, TDWSPrim& Bridge,
                           std::string& Msg) {
  TEditorHost& Host = Ed.Host();
  TModelState& Model = Ed.Model();
  Msg.clear();
  if (!PrimitiveTargetMeshGuards(Ed)) return false;
  if (!Request.NewFaceGroup && !Ed.TestEnter(true, true)) {
    Host.ShowMessage("Error ! Facegroup is not selected. Do: Model->Face->Insert.");
    return false;
  }
  if (!Bridge.ScratchMesh) return false;
  Bridge.PrimIgnorePosition = Bridge.PrimIgnoreScale = Bridge.PrimIgnoreRotation = false;
  // The model is touched only after the script ran to its end.
  if (!Bridge.RunScriptEntry(Request.ScriptName, "VXMPCreatePrimitive", &Msg, false, true)) {
    Bridge.ClearScratchMesh();
    return false;
  }
  Host.StatusText(3, Msg);
  Ed.Doc().Undo.AddUndoPoint("Create primitive '" + Request.ScriptName + "'");
  if (!PrimitiveTargetFaceGroup(Ed, Request.NewFaceGroup, Request.FaceGroupName, false)) {
    Host.ShowMessage("Error ! Facegroup is not selected.");
    Bridge.ClearScratchMesh();
    return false;
  }
  TMeshA& Mesh = Model.MeshA1[static_cast<size_t>(Model.MeshCur)];
  const TMeshA& Scratch = *Bridge.ScratchMesh;
  const TPrimCopyCounts Added = CopyPrimitiveIntoMesh(
      Scratch, Mesh, Model.FaceCur, ScriptPlacement(Request.Placement, Bridge),
      Request.SelectPoints, Request.SelectTriangles, true);
  Bridge.ClearScratchMesh();
  FinishPrimitiveCopy(Ed, Added);
  return true;
}
