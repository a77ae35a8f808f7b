/*
 * Works out what the viewport's helpers look like, without drawing. The grid's axis code selects
 * its plane, and the camera distance selects step, extent and caption together, so that the grid
 * grows with the view. Light markers are appended as coloured node pairs for the caller to draw as
 * line segments.
 */
#include "app/grid_display.h"

#include <cmath>

// Only X with Z or Y with Z is special; any other mix, even all three, gives 0. GridPartsFromAxis
// is the inverse for 0, 1 and 2.
int32_t GridAxisFromParts(bool X, bool Y, bool Z) {
  if (X && Z && !Y) return 1;
  if (Y && Z && !X) return 2;
  return 0;
}

void GridPartsFromAxis(int32_t Axis, bool& X, bool& Y, bool& Z) {
  X = Axis != 2;
  Y = Axis != 1;
  Z = Axis == 1 || Axis == 2;
}

TGridStepFigures ComputeGridStep(float D, int32_t GridSize, int32_t GridAxis,
                                 const TAffineVector& Target) {
  static constexpr float StepTable[10] = {1000000, 100000, 10000, 1000,  100,
                                          10,      1,      0.1f,  0.01f, 0.001f};
  static constexpr float SubStepRatio = 1.258925437927246f;
  TGridStepFigures G;
  G.L = 4 * D;
  int32_t Row = -1;
  for (int32_t I = 0; I < 10; ++I) {
    // The first entry below L wins: D = 10 gives L = 40, T = 10 and a step of 1.
    if (G.L > StepTable[I]) {
      Row = I;
      break;
    }
  }
  if (Row < 0) return G;
  G.Changed = true;
  G.T = StepTable[Row];
  G.Step = G.T / 10;
  float Sub = G.T;
  float Factor = 0;
  // Ten ratios multiply to about 10, covering one decade. For L = 40 the seventh product, about
  // 50.1, is the first above it, so the factor is about 5.01.
  for (int32_t K = 0; K <= 10; ++K) {
    if (K > 0) Sub *= SubStepRatio;
    if (Sub > G.L) {
      Factor = Sub / G.T;
      break;
    }
  }
  G.ExtentFactor = Factor > 0 ? Factor : Sub / G.T;
  switch (GridAxis) {
    case 1:
      G.Centre = {Target[0], 0, Target[2]};
      break;
    case 2:
      G.Centre = {0, Target[1], Target[2]};
      break;
    default:
      G.Centre = {Target[0], Target[1], 0};
      break;
  }
  G.StatusText = GridStepStatusText(G.Step);
  G.HalfSize = static_cast<float>(GridSize) * G.Step / 2 * G.ExtentFactor;
  return G;
}

// Thresholds lie just under the powers of ten because a float step may fall slightly short.
std::string GridStepStatusText(float Step) {
  int32_t Decimals = -1;
  if (Step >= 0.99f) {
    Decimals = 0;
  } else if (Step >= 0.099f) {
    Decimals = 1;
  } else if (Step >= 0.0099f) {
    Decimals = 2;
  } else if (Step >= 0.00099f) {
    Decimals = 3;
  } else if (Step >= 0.000099f) {
    Decimals = 4;
  }
  if (Decimals < 0) return {};
  return "Grid step:" + PrintfFixed(Step, Decimals);
}

void AddLightMarker(std::vector<TColoredNode>& Nodes, const TLightOptA& Light, float X) {
  const TAffineVector P = Light.Position;
  const TVector Colors[3] = {Light.Ambient, Light.Specular, Light.Diffuse};
  auto Segment = [&](int K, const TAffineVector& A, const TAffineVector& B) {
    Nodes.push_back({A, Colors[K]});
    Nodes.push_back({B, Colors[K]});
  };
  auto Add = [](const TAffineVector& A, const TAffineVector& B) {
    return TAffineVector{A[0] + B[0], A[1] + B[1], A[2] + B[2]};
  };
  if (Light.Style == lsSpot) {
    const float S = X / 560;
    const TAffineVector D = Light.SpotDirection;
    const TAffineVector V{D[0] * S, D[1] * S, D[2] * S};
    Segment(0, P, Add(P, {V[1], V[2], V[0]}));
    Segment(1, P, Add(P, {-V[1], -V[2], V[0]}));
    Segment(2, P, Add(P, {2 * V[0], 2 * V[1], 2 * V[2]}));
  } else {
    // Half the length of each arm, one arm per axis and colour.
    const float T = X * 0.0025f;
    for (int K = 0; K < 3; ++K) {
      TAffineVector Half{0, 0, 0};
      Half[static_cast<size_t>(K)] = T;
      Segment(K, {P[0] - Half[0], P[1] - Half[1], P[2] - Half[2]}, Add(P, Half));
    }
  }
}

std::string PositionText(const char* Prefix, const TAffineVector& P) {
  return std::string(Prefix) + PrintfFixed(P[0], 4) + ", " + PrintfFixed(P[1], 4) + ", " +
         PrintfFixed(P[2], 4);
}
