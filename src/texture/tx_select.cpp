// Selecting texture coordinates in the texture view: by a rectangle on the plane and all or none
// by a click.

#include "texture/tx_edit.h"

// Modes 0 and 3 add the points inside, 1 and 4 remove them, and 2 makes the selection match the
// rectangle; 3 and 4 also record an undo point. Just the coordinates used by selected triangles of
// the current face group are touched, so even mode 2 leaves the others as they were.
bool TTxEdit::SelectTxPointsInRect(const TPlaneRect& Rect, int32_t Mode) {
  if (!Guard(true, true) || (FModel.TextureCur != 0 && FModel.TextureCur != 1)) return false;
  TMeshA& Mesh = FModel.MeshA1[static_cast<size_t>(FModel.MeshCur)];
  TTexturPoints& Points = Mesh.Textr1[static_cast<size_t>(FModel.TextureCur)];
  if (Points.empty()) return false;
  // Triangles share coordinates, so candidates are flagged first and each point is then handled
  // once.
  std::vector<bool> Candidate(Points.size(), false);
  for (const TTrigA& T : Mesh.FaceG[static_cast<size_t>(FModel.FaceCur)].FgTrig) {
    if (!T.IsSelected()) continue;
    for (const int32_t I : T.TexInd[FModel.TextureCur])
      if (I >= 0 && static_cast<size_t>(I) < Points.size())
        Candidate[static_cast<size_t>(I)] = true;
  }
  bool UndoAdded = false;
  bool Changed = false;
  for (size_t I = 0; I < Points.size(); ++I) {
    if (!Candidate[I]) continue;
    // The undo point is added before the first write, so it is taken while the old selection still
    // stands.
    if ((Mode == 3 || Mode == 4) && !UndoAdded) {
      AddUndoPoint("Select texture coordinages.");
      UndoAdded = true;
    }
    TTexturPoint& P = Points[I];
    // The comparison is made in plane space, so Rect must have been built with the current
    // TxView.Aspect. Points on the border count as inside.
    const TAffineVector Pos = TxPointToPlanePos(P.U, P.V);
    const bool Inside =
        Rect.X1 <= Pos[0] && Pos[0] <= Rect.X2 && Rect.Y1 <= Pos[1] && Pos[1] <= Rect.Y2;
    const uint8_t Before = P.Selected;
    switch (Mode) {
      case 0:
      case 3:
        if (Inside) P.Selected = 1;
        break;
      case 1:
      case 4:
        if (Inside) P.Selected = 0;
        break;
      case 2:
        P.Selected = Inside ? 1 : 0;
        break;
      default:
        break;
    }
    Changed = Changed || P.Selected != Before;
  }
  if (Changed || UndoAdded)
    Mark(TChanges(TChange::Selection) | TChange::RepaintTexCoordList | TChange::RedrawTexPoints);
  return true;
}

// Works as a toggle: one selected coordinate anywhere in the layer, even in another face group,
// makes the call clear the whole layer. With none selected it selects the layer, or without
// AllFlag the coordinates of the current face group's selected triangles.
void TTxEdit::SelectDeselectTxCoords(bool AllFlag) {
  if (!Guard(true, false) || (FModel.TextureCur != 0 && FModel.TextureCur != 1)) return;
  TMeshA& Mesh = FModel.MeshA1[static_cast<size_t>(FModel.MeshCur)];
  TTexturPoints& Points = Mesh.Textr1[static_cast<size_t>(FModel.TextureCur)];
  bool Any = false;
  for (const TTexturPoint& P : Points) Any = Any || P.IsSelected();
  // FaceCur is used as an index further down when AllFlag is off, so the stricter guard has to
  // pass before anything is changed.
  if (!AllFlag && !Guard(true, true)) return;
  if (Any) {
    AddUndoPoint("Deselect all texture coordinates");
    for (TTexturPoint& P : Points) P.Selected = 0;
  } else {
    AddUndoPoint("Select all texture coordinates");
    if (AllFlag) {
      for (TTexturPoint& P : Points) P.Selected = 1;
    } else {
      for (const TTrigA& T : Mesh.FaceG[static_cast<size_t>(FModel.FaceCur)].FgTrig) {
        if (!T.IsSelected()) continue;
        for (const int32_t I : T.TexInd[FModel.TextureCur])
          if (I >= 0 && static_cast<size_t>(I) < Points.size())
            Points[static_cast<size_t>(I)].Selected = 1;
      }
    }
  }
  Mark(TChanges(TChange::Selection) | TChange::RepaintTexCoordList | TChange::RedrawTexPoints);
}
