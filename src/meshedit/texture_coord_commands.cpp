// The texture-points tool bar's clone button: the focused texture coordinate cloned, or with
// Shift the two texture layers exchanged.

#include "common/core_routines.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/texture_layers.h"

void TMsEdit::CloneSelectedTxCoords() {
  if (ShiftDown()) {
    ExchangeTxCoord1and2();
    return;
  }
  if (!Guard(true, true) || CurMesh().MeshType == mtProxy ||
      (FModel.TextureCur != 0 && FModel.TextureCur != 1)) {
    Beep();
    return;
  }
  AddUndoPoint("Clone Texcture coord");
  CloneTextureCoordinate(CurMesh(), FModel.TextureCur,
                         Lists ? Lists->TexturePoints.ItemIndex() : 0);
  UpdateTextureCoord();
}

void TMsEdit::ExchangeTxCoord1and2() {
  if (!Guard(true, false) || CurMesh().MeshType == mtProxy) {
    Beep();
    return;
  }
  // The clamp of the new layer-0 indices cannot be taken back by a second exchange (a layer-1
  // index of -1 becomes 0): only the undo point restores them.
  AddUndoPoint(ExchangeTxCoordUndoCaption);
  SwapTextureLayers(CurMesh());
  Status(3, "Texture coordinates was swaped");
  UpdateTextureCoord();
  // The triangles' texture indices and the face groups' materials changed with the layers.
  Mark(TChanges(TChange::Triangles) | TChange::FaceGroups | TChange::RedrawTexTriangles);
  RequestRebuild(true, true);
}
