// What the exporters take from the mesh editor: MD2 drawing commands and a face group's script.
#include "meshedit/mesh_edit.h"
#include "model/face_group_script.h"

void TMsEdit::PrepareMD2Vertices(int32_t MeshIndex, std::vector<TGlVerts>& Strips,
                                 TMD2NormAns& Normals) {
  Strips.clear();
  Normals.clear();
  if (ValidMesh(MeshIndex))
    ::PrepareMD2Vertices(FModel.MeshA1[static_cast<size_t>(MeshIndex)], Strips, Normals);
}

bool TMsEdit::FaceGroupToScriptSource(std::string& Text) {
  Text.clear();
  if (!ValidMesh(FModel.MeshCur) || FModel.FaceCur < 0) {
    FHost->ShowMessage("Error. Select mesh and face and try again.");
    return false;
  }
  return TestFaceCur() && ::FaceGroupToScriptSource(CurMesh(), FModel.FaceCur, Text);
}
