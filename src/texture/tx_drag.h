#pragma once

// Dragging texture coordinates: the moving set (the selected coordinates of the selected
// triangles of one face group in one layer), the split that gives those triangles their own
// copies of coordinates shared with anything else, and the move, rotation and scale of the set.
// Plain routines on one mesh; the controller adds guard, undo point and change report.

#include <cstdint>
#include <vector>

#include "common/core_routines.h"
#include "model/model_records.h"

// The axis locks of the "Mouse" page: the code 0..7 (0 none, 1 x, 2 y, 3 z, 4 x and y, 5 x and
// z, 6 y and z, 7 all) for the move, the x and y flags for the scale. x is U, y is V.
struct TTxAxisLocks {
  int32_t Code = 0;
  bool X = false;
  bool Y = false;
};

// The indices of the moving set, ascending; empty for a face group or layer that is not there.
std::vector<int32_t> TxMovingSet(const TMeshA& Mesh, int32_t FaceGroup, int32_t Layer);

// Coordinates used both by the moving set's triangles and by any other corner get a copy at the
// end of the layer; the selected triangles' corners take the selected copy, the original is
// deselected and stays for the others. True when the layer grew. Corner indices outside the layer
// (a layer-1 -1) are skipped.
bool SplitSharedTxCoords(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer);

// Adds (DU, DV) to the set under the lock code (Mode -1), or sets U to DU (Mode 0) or V to DV
// (Mode 1). True when a coordinate changed.
bool MoveTxCoordSet(TMeshA& Mesh, int32_t Layer, const std::vector<int32_t>& Set, float DU,
                    float DV, int32_t Mode, int32_t LockCode);
// Turns the set by Angle (radians) round the middle of its bounding box.
bool RotateTxCoordSet(TMeshA& Mesh, int32_t Layer, const std::vector<int32_t>& Set, double Angle);
// Scales the set round the middle of its bounding box; a locked axis keeps its values.
bool ScaleTxCoordSet(TMeshA& Mesh, int32_t Layer, const std::vector<int32_t>& Set, double KX,
                     double KY, bool LockX, bool LockY);

// The scale factors of a mouse step from Previous to Current: for F >= 0 a base per speed zone
// (2^(1/32) for 0, halving the exponent per zone up to 4, then 2^(1/1024)) raised to the
// horizontal and upward pixel distance; for F < 0 the numeric panel's factors abs(F) x distance.
double TxScaleBase(float F);
void TxScaleFactors(TPoint Previous, TPoint Current, float F, double& KX, double& KY);
