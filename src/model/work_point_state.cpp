#include "model/work_point_state.h"

constinit TWorkPointState WorkPointState;

TMatrix WorkPointMatrix() {
  TMatrix M = WorkPointRotation;
  M[3] = {WorkPointPosition[0], WorkPointPosition[1], WorkPointPosition[2], 1};
  return M;
}
