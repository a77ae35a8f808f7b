#include "app/editing_modes.h"

#include "model/triangle_joining.h"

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
  for (size_t i = static_cast<size_t>(First); i < Trigs.size(); ++i) TurnTriangleOver(Trigs[i]);
}
