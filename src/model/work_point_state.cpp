/*
 * Copies the rotation, then writes the position into row 3.
 */
#include "model/work_point_state.h"

TMatrix WorkPointMatrix(const TWorkPointState& WorkPoint) {
  TMatrix M = WorkPoint.Rotation;
  M[3] = {WorkPoint.Position[0], WorkPoint.Position[1], WorkPoint.Position[2], 1};
  return M;
}
