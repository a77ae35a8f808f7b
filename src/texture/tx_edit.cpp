/*
 * Lets a command run only when the host agrees and the needed selection exists; needing a face
 * group implies checking the mesh before it.
 */
#include "texture/tx_edit.h"

bool TTxEdit::Guard(bool NeedMesh, bool NeedFaceGroup) {
  if (!FHost->TestEnter(NeedMesh, NeedFaceGroup)) return false;
  const int32_t m = FModel.MeshCur;
  if ((NeedMesh || NeedFaceGroup) && (m < 0 || static_cast<size_t>(m) >= FModel.MeshA1.size()))
    return false;
  if (NeedFaceGroup) {
    const int32_t f = FModel.FaceCur;
    if (f < 0 || static_cast<size_t>(f) >= FModel.MeshA1[static_cast<size_t>(m)].FaceG.size())
      return false;
  }
  return true;
}
