/*
 * Turns a channel of per-frame values into what a curve plot needs, and splits an animation into
 * such channels. BuildCurvePlot runs a spline through the values, samples it ten times a frame,
 * takes the ranges and, on request, has FitSine look for a sine in the samples. The results travel
 * in TCurvePlot, which CurveHeaderText and FittedSineLevel read, so the plot must be built first.
 * BoneCurveData supplies the channels.
 */
#include "skeleton/anim_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "common/edit_frame_logic.h"
#include "engine/cubic_spline.h"

namespace {

// A range that is one value c becomes -2|c| .. 2|c| (-1 .. 1 for 0).
void WidenConstant(float& Lo, float& Hi, bool& Const) {
  Const = Lo == Hi;
  if (!Const) return;
  const float c = std::fabs(Lo);
  Lo = c != 0 ? -2 * c : -1;
  Hi = c != 0 ? 2 * c : 1;
}

void FitSine(TCurvePlot& P) {
  const TDrawDataB& s = P.Samples;
  if (s.size() < 2) return;
  // Collects the samples where the direction changes, with both ends counted as turns. The
  // comparisons are strict, so a flat stretch alone does not end a rise or fall; the turn is then
  // its last sample.
  std::vector<size_t> turns{0};
  bool rising = s[1][0] > s[0][0];
  for (size_t i = 1; i < s.size(); ++i) {
    if (rising && s[i][0] < s[i - 1][0]) {
      turns.push_back(i - 1);
      rising = false;
    } else if (!rising && s[i][0] > s[i - 1][0]) {
      turns.push_back(i - 1);
      rising = true;
    }
  }
  turns.push_back(s.size() - 1);
  size_t iMax = 0, iMin = 0;
  for (size_t k = 1; k < turns.size(); ++k) {
    if (s[turns[k]][0] > s[turns[iMax]][0]) iMax = k;
    if (s[turns[k]][0] < s[turns[iMin]][0]) iMin = k;
  }
  if (iMax == iMin) return;
  // The steps between the highest and the lowest turn count half periods. With the maximum at
  // frame 2 and the minimum at frame 6 as neighbours, k is 1, half is 4 and T is 8.
  const float k = static_cast<float>(iMax > iMin ? iMax - iMin : iMin - iMax);
  const float fMax = s[turns[iMax]][1], fMin = s[turns[iMin]][1];
  const float half = std::fabs(fMax - fMin) / k;
  if (!(half > 0)) return;
  P.T = 2 * half;
  P.Cs = (s[turns[iMax]][0] + s[turns[iMin]][0]) / 2;
  P.A = (s[turns[iMax]][0] - s[turns[iMin]][0]) / 2;
  // A quarter period after the minimum the sine crosses its centre going up; Phi is that frame
  // brought into the first period. In the example q is 6 + 2 = 8, so Phi is 0.
  const float q = fMin + half / 2;
  P.Phi = q - std::floor(q / P.T) * P.T;
  P.Fitted = true;
  const bool unitPeriod = std::fabs(P.T - 1) <= 1e-5f;
  const std::string period = unitPeriod ? "" : " /" + TrimmedFixed6(P.T);
  std::string phase;
  if (std::fabs(P.Phi) > 1e-5f)
    phase =
        " +2*Pi *(1 -" + TrimmedFixed6(P.Phi) + (unitPeriod ? "" : "/" + TrimmedFixed6(P.T)) + ")";
  const std::string amplitude = std::fabs(P.A - 1) <= 1e-5f ? "" : " *" + TrimmedFixed6(P.A);
  const std::string centre = std::fabs(P.Cs) <= 1e-5f ? "" : " +" + TrimmedFixed6(P.Cs);
  P.Formula = "Sin( N *2*Pi" + period + phase + " )" + amplitude + centre;
}

}  // namespace

std::string TrimmedFixed6(double Value) {
  std::string s = FormatFixed(Value, 6);
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The point stops the loop above, so 10.000000 becomes 10 and not 1.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

bool BuildCurvePlot(const TDrawDataA& Values, bool SearchFormula, TCurvePlot& Plot) {
  Plot = TCurvePlot{};
  const auto n = static_cast<int32_t>(Values.size());
  if (n == 0) return false;
  Plot.Frames = n;
  const auto [lo, hi] = std::minmax_element(Values.begin(), Values.end());
  Plot.DataLo = *lo;
  Plot.DataHi = *hi;
  Plot.ConstValue = *lo;
  WidenConstant(Plot.DataLo, Plot.DataHi, Plot.ConstData);

  std::vector<float> frames(static_cast<size_t>(n)), zeros(static_cast<size_t>(n), 0.0f);
  for (int32_t i = 0; i < n; ++i) frames[static_cast<size_t>(i)] = static_cast<float>(i);
  const TCubicSpline spline(Values, frames, zeros);
  const int32_t count = (n - 1) * 10 + 1;
  Plot.Samples.resize(static_cast<size_t>(count));
  for (int32_t s = 0; s < count; ++s) {
    float x = 0, y = 0, z = 0;
    spline.SplineXYZ(static_cast<float>(s) / 10, x, y, z);
    Plot.Samples[static_cast<size_t>(s)] = {x, y, z};
  }
  Plot.CurveLo = Plot.CurveHi = Plot.Samples[0][0];
  for (const TAffineVector& p : Plot.Samples) {
    Plot.CurveLo = std::min(Plot.CurveLo, p[0]);
    Plot.CurveHi = std::max(Plot.CurveHi, p[0]);
  }
  WidenConstant(Plot.CurveLo, Plot.CurveHi, Plot.ConstCurve);
  // A constant curve passes this test once widened; FitSine then leaves it unfitted because its
  // highest and lowest turns coincide.
  if (SearchFormula && Plot.CurveHi > Plot.CurveLo) FitSine(Plot);
  Plot.Lo = std::min(Plot.DataLo, Plot.CurveLo);
  Plot.Hi = std::max(Plot.DataHi, Plot.CurveHi);
  Plot.Centre = (Plot.Hi + Plot.Lo) / 2;
  Plot.Height = Plot.Hi - Plot.Lo;
  return true;
}

std::string CurveHeaderText(const TCurvePlot& Plot) {
  return "  Max: " + FormatFixed(Plot.Hi, 3) + "  Min: " + FormatFixed(Plot.Lo, 3) +
         "  Center: " + FormatFixed(Plot.Centre, 3) + "  Height: " + FormatFixed(Plot.Height, 3) +
         "  " + (Plot.ConstData ? "Line: " + FormatFixed(Plot.ConstValue, 6) : std::string());
}

// Needs a plot with Fitted set, since T is a divisor. A and Cs are left out: with T 8 and Phi 0,
// sample 20 is frame 2 and gives 1, sample 60 gives 0.
float FittedSineLevel(const TCurvePlot& Plot, int32_t Sample) {
  constexpr double kTwoPi = 2 * std::numbers::pi;
  const double t = Plot.T;
  return static_cast<float>(
      (std::sin(kTwoPi * (Sample / 10.0) / t + kTwoPi * (1 - Plot.Phi / t)) + 1) / 2);
}

TBnDrawDataAs BoneCurveData(const TSkelBones& Bones, const std::vector<TAniFrames>& Frames,
                            size_t Rows) {
  TBnDrawDataAs out(Frames.empty() ? 0 : Frames.front().size());
  const size_t last = std::min(Rows, Frames.size());
  for (size_t b = 0; b < out.size(); ++b) {
    char number[16];
    std::snprintf(number, sizeof number, "%.2d", static_cast<int>(b));
    out[b].Name = b < Bones.size() ? std::string(number) + " " + Bones[b].Name : number;
    for (size_t j = 0; j < last; ++j) {
      // A frame whose track is too short adds no value, so later ones move up and an index in Data
      // need not be the frame number.
      if (b >= Frames[j].size()) continue;
      const TAniFrame& e = Frames[j][b];
      for (size_t c = 0; c < 3; ++c) {
        out[b].Data[c].push_back(e.Position[c]);
        out[b].Data[c + 3].push_back(e.Rotation[c]);
      }
    }
  }
  return out;
}
