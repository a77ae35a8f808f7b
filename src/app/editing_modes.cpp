#include "app/editing_modes.h"

bool SelectionModeAfterClick(int Tag, uint8_t Mode, uint8_t& NewMode) {
  switch (Tag) {
    case 0:
    case 1:
      NewMode = SelectionModeFromFlags(Tag == 0, SelectionModeAll(Mode));
      return true;
    case 2:
    case 3:
      NewMode = SelectionModeFromFlags(SelectionModePoints(Mode), !SelectionModeAll(Mode));
      return true;
    default:
      return false;
  }
}

void InverseNormalsForPrim(TMeshA& Mesh, int32_t Group, int32_t First) {
  if (Group < 0 || static_cast<size_t>(Group) >= Mesh.FaceG.size()) return;
  auto& Trigs = Mesh.FaceG[static_cast<size_t>(Group)].FgTrig;
  if (First < 0 || static_cast<size_t>(First) >= Trigs.size()) return;
  for (size_t i = static_cast<size_t>(First); i < Trigs.size(); ++i) {
    TTrigA& t = Trigs[i];
    const int32_t p = t.P0;
    t.P0 = t.P2;
    t.P2 = p;
    for (int l = 0; l < 2; ++l) {
      const int32_t x = t.TexInd[l][0];
      t.TexInd[l][0] = t.TexInd[l][2];
      t.TexInd[l][2] = x;
    }
  }
}
