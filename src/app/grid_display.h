#pragma once

// The main grid and the light-source markers, without a display: the grid step, extent and
// centre that follow the camera distance, the grid orientation read from the grid's parts, and
// the line markers of the lights of a scheme.

#include <cstdint>
#include <string>
#include <vector>

#include "app/viewport_layout.h"
#include "engine/vector_types.h"
#include "model/model_records_ext.h"

// Orientation of the main grid: 0 "X Y", 1 "X Z", 2 "Y Z".
int32_t GridAxisFromParts(bool X, bool Y, bool Z);
// The parts (X, Y, Z lines) of an orientation; values other than 1 and 2 give "X Y".
void GridPartsFromAxis(int32_t Axis, bool& X, bool& Y, bool& Z);

struct TGridStepFigures {
  float L = 0;
  // False when L is 0.001 or less: the grid stays as it was.
  bool Changed = false;
  float T = 0;
  float Step = 0;
  float ExtentFactor = 0;
  float HalfSize = 0;
  TAffineVector Centre{0, 0, 0};
  std::string StatusText;
};

// The grid for a camera at distance D from its target: L = 4 D, the largest step-table entry T
// below L, step T / 10, the extent factor from the sub-steps T x 1.2589^k, half size = grid size
// x step / 2 x factor, centred under the target in the grid's plane.
TGridStepFigures ComputeGridStep(float D, int32_t GridSize, int32_t GridAxis,
                                 const TAffineVector& Target);

// "Grid step:%.0f" ... "Grid step:%.4f" by the size of the step; empty below 0.000099.
std::string GridStepStatusText(float Step);

// Adds the three segments that mark one shining light (size X) to Nodes: a spot shows its
// direction, the others a small cross. Colours: ambient, specular, diffuse.
void AddLightMarker(std::vector<TColoredNode>& Nodes, const TLightOptA& Light, float X);

// "%s : %.4f, %.4f, %.4f"-style texts of the drags ("WorkPoint pos : ", "Primitive pos : ",
// "LigthSrc pos: ").
std::string PositionText(const char* Prefix, const TAffineVector& P);
