#pragma once

// The data of the bone animation curve view: one channel of one bone over the frames, the cubic
// spline through it sampled ten times a frame, the ranges, and a sine fitted to the spline's
// turning points with its formula text. The window (TSplinePictureForm) only paints them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records_ext.h"

// One value per frame.
using TDrawDataA = std::vector<float>;
// The channels: position X, Y, Z, rotation X, Y, Z.
using TDrawDataAs = std::array<TDrawDataA, 6>;
struct TBnDrawDataA {
  std::string Name;
  TDrawDataAs Data;
};
using TBnDrawDataAs = std::vector<TBnDrawDataA>;
// The spline's samples: (value, frame, 0).
using TDrawDataB = std::vector<TAffineVector>;

struct TCurvePlot {
  int32_t Frames = 0;
  // The data's range; a constant channel (ConstData) widened around its value.
  float DataLo = 0, DataHi = 0;
  bool ConstData = false;
  float ConstValue = 0;
  TDrawDataB Samples;
  float CurveLo = 0, CurveHi = 0;
  bool ConstCurve = false;
  // The sine fitted: period T and phase Phi in frames, amplitude A, centre Cs.
  bool Fitted = false;
  float T = 0, Phi = 0, A = 0, Cs = 0;
  std::string Formula;
  // The plot's range.
  float Lo = 0, Hi = 0, Centre = 0, Height = 0;
};

// False (nothing to draw) for an empty channel.
bool BuildCurvePlot(const TDrawDataA& Values, bool SearchFormula, TCurvePlot& Plot);
// "%.6f", then trailing "0" characters and after them a trailing "." cut off.
std::string TrimmedFixed6(double Value);
// The text above the plot.
std::string CurveHeaderText(const TCurvePlot& Plot);
// The fitted sine at a sample position, 0 .. 1 over the plot's height.
float FittedSineLevel(const TCurvePlot& Plot, int32_t Sample);

// The channels of an animation, one entry per element of the first frame's track, named "%.2d "
// and the bone's name at that position (only the number beyond the bone list); each channel
// holds a value for every frame of the first Rows (the frame list's rows) whose track has the
// element.
TBnDrawDataAs BoneCurveData(const TSkelBones& Bones, const std::vector<TAniFrames>& Frames,
                            size_t Rows);
