/*
 * Turns one surface point and normal, or one rendered picture, into a lightmap texel colour. The
 * direct path starts from the emission and adds the shining lights, casting shadow rays only for
 * those with positive strength that the surface faces. The radiosity path needs the fall-off table
 * built beforehand with at least the rows and columns the picture is then weighted by. No state is
 * kept between calls; debug lines go to the caller's list.
 */
#include "texture/lightmap_lighting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/core_routines.h"
#include "engine/vector_geometry.h"

namespace {

bool IsFinite(const TAffineVector& V) {
  return std::isfinite(V[0]) && std::isfinite(V[1]) && std::isfinite(V[2]);
}

int32_t ClampChannel(int64_t V) {
  return static_cast<int32_t>(std::clamp<int64_t>(V, 0, 255));
}

// Whether the light at LightPos reaches a point Dist away along Toward (unit, from the light).
bool LightReaches(const TLightmapShadowTrees& Trees, const TAffineVector& LightPos,
                  const TAffineVector& Toward, float Dist, float Accuracy,
                  const TLightmapDebugRequest* Debug) {
  // Hits closer to the light than the point itself, less the accuracy, cast the shadow; the
  // surface the point lies on hits within the accuracy and does not.
  const float Reach = std::nextafter(std::fabs(Dist - Accuracy), INFINITY);
  bool Visible = true;
  for (size_t i = 0; i < Trees.Trees.size(); ++i) {
    const TRayCastMesh& Tree = Trees.Trees[i];
    if (Tree.TriangleCount() == 0) continue;
    // The line needs the hit point, so tree 0 uses a full ray cast here in place of the plain yes
    // or no of Occluded.
    if (i == 0 && Debug && Debug->RayLines && Debug->Lines) {
      TRayCastHit Hit;
      if (Tree.RayCast(LightPos, Toward, Hit, false)) {
        Debug->Lines->push_back({LightPos, Hit.Point});
        // Reach lies one float step above the limit, so a hit exactly on it still shadows: with
        // Dist 10 and accuracy 0.1, hits up to 9.9 count.
        if (Hit.Distance < Reach) Visible = false;
      }
      continue;
    }
    if (Visible && Tree.Occluded(LightPos, Toward, false, 0, Reach)) Visible = false;
  }
  return Visible;
}

}  // namespace

TLightmapColor DirectLightAtPoint(const TAffineVector& P, const TAffineVector& N,
                                  const TLightMapOptions& Options, const TLightOptAs& Scheme,
                                  const TLightmapShadowTrees* Trees,
                                  const TLightmapDebugRequest* Debug) {
  // The sums are 64-bit and clamped only at the end, so many bright lights cannot overflow a
  // channel on the way.
  int64_t R = Options.EmissionR;
  int64_t G = Options.EmissionG;
  int64_t B = Options.EmissionB;
  if (!IsFinite(P) || !IsFinite(N)) return {ClampChannel(R), ClampChannel(G), ClampChannel(B)};
  const TAffineVector n = VectorNormalize(N);
  bool FirstShining = true;
  for (const TLightOptA& Light : Scheme.Lights) {
    if (!Light.Shining) continue;
    const bool DrawDebug = FirstShining && Debug && Debug->Lines;
    // Cleared before the strength test, so a first light that adds nothing does not pass its debug
    // lines on to the next one. The shadow ray lines are not limited to this light.
    FirstShining = false;
    const TAffineVector Pos = Light.Position;
    const TAffineVector d = VectorSubtract(Pos, P);
    float Dist = VectorLength(d);
    // A light exactly on the point would otherwise divide by zero when it has only linear or
    // quadratic attenuation.
    if (Dist == 0) Dist = 1;
    const TAffineVector L = VectorNormalize(d);
    const float Denominator = Light.ConstAttenuation + Light.LinearAttenuation * Dist +
                              Light.QuadraticAttenuation * Dist * Dist;
    const bool Unattenuated = Light.ConstAttenuation == 0 && Light.LinearAttenuation == 0 &&
                              Light.QuadraticAttenuation == 0;
    float a = Unattenuated ? 1.0f : 1.0f / Denominator;
    a = a / LightsPerScheme * Options.Brightness;
    // Written as a negation so that a NaN strength is skipped as well as zero and negative ones.
    if (!(a > 0)) continue;
    const float f = VectorDotProduct(n, L);
    if (DrawDebug) {
      if (Debug->Debug1) Debug->Lines->push_back({P, VectorAdd(P, n)});
      if (Debug->Debug2) Debug->Lines->push_back({P, VectorAdd(P, VectorScale(n, f))});
      if (Debug->Debug3) Debug->Lines->push_back({P, VectorAdd(P, L)});
    }
    if (!(f > 0)) continue;
    const TAffineVector Toward = VectorScale(L, -1);
    float Visible = 1;
    if (Options.CalcShadows && Trees &&
        !LightReaches(*Trees, Pos, Toward, Dist, Options.OctreeAccuracy, Debug))
      Visible = 0;
    const float k = Visible * 255;
    float s = 1;
    if (Light.Style == lsSpot && Light.SpotCutOff < 180) {
      const float c = VectorDotProduct(VectorNormalize(Light.SpotDirection), Toward);
      const float C = Light.SpotCutOff;
      // Only whether this ramp is above zero matters, as the next line replaces its value. With a
      // cutoff of 45, c must exceed 0.5; c = 0.75 then gives 1 for exponent 0 and 0.5625 for
      // exponent 2.
      s = std::clamp((c - (90 - C) / 90) / (C / 90), 0.0f, 1.0f);
      if (s > 0) s = Light.SpotExponent == 0 ? 1.0f : std::pow(std::fabs(c), Light.SpotExponent);
    }
    const float Common = f * s * a * k;
    // Each light is rounded on its own before it is added: f = 0.5, s = 1, a = 0.5 and diffuse 1
    // make 63.75, which adds 64.
    R += RoundDoubleToInt(static_cast<float>(Light.Diffuse[0] * Common));
    G += RoundDoubleToInt(static_cast<float>(Light.Diffuse[1] * Common));
    B += RoundDoubleToInt(static_cast<float>(Light.Diffuse[2] * Common));
  }
  return {ClampChannel(R), ClampChannel(G), ClampChannel(B)};
}

void BuildSpotFalloffTable(TSpotFFA& Table, int32_t Rows, int32_t Columns) {
  Rows = std::max(Rows, 0);
  Columns = std::max(Columns, 0);
  Table.assign(Rows, std::vector<float>(Columns, 1.0f));
  for (int32_t i = 0; i < Rows; ++i)
    for (int32_t j = 0; j < Columns; ++j) {
      // A single row or column has no border: its weight is the middle's.
      const double Si = Rows > 1 ? std::sin(std::numbers::pi * i / (Rows - 1)) : 1.0;
      const double Sj = Columns > 1 ? std::sin(std::numbers::pi * j / (Columns - 1)) : 1.0;
      // In a 5 x 5 table, row 1 and column 2 give 0.5 * 0.707 * 1 + 0.5, about 0.854.
      Table[i][j] = static_cast<float>(0.5 * Si * Sj + 0.5);
    }
}

TLightmapColor WeightedSnapshotColor(const QImage& Snapshot, const TSpotFFA& Table, int32_t Rows,
                                     int32_t Columns, float Factor) {
  if (Snapshot.isNull() || Rows <= 0 || Columns <= 0 || Snapshot.height() < Rows ||
      Snapshot.width() < Columns || static_cast<int64_t>(Table.size()) < Rows)
    return {};
  // Both accepted formats store a pixel as one QRgb, which the cast of the scan line below relies
  // on.
  const QImage Image =
      Snapshot.format() == QImage::Format_RGB32 || Snapshot.format() == QImage::Format_ARGB32
          ? Snapshot
          : Snapshot.convertToFormat(QImage::Format_RGB32);
  double Sum[3] = {0, 0, 0};  // blue, green, red
  for (int32_t r = 0; r < Rows; ++r) {
    if (static_cast<int64_t>(Table[r].size()) < Columns) return {};
    const QRgb* Line = reinterpret_cast<const QRgb*>(Image.constScanLine(r));
    for (int32_t c = 0; c < Columns; ++c) {
      const double w = Table[r][c];
      Sum[0] += qBlue(Line[c]) * w;
      Sum[1] += qGreen(Line[c]) * w;
      Sum[2] += qRed(Line[c]) * w;
    }
  }
  // Divides by the pixel count, not by the sum of the weights. With Factor 255, an even picture of
  // 200 under weights of 0.5 gives 100.
  const double Scale = static_cast<double>(Factor) / (static_cast<double>(Rows) * Columns * 255);
  auto Channel = [&](double S) { return ClampChannel(RoundToInt(S * Scale)); };
  return {Channel(Sum[2]), Channel(Sum[1]), Channel(Sum[0])};
}

TAffineVector GatherUpVector(const TAffineVector& D) {
  const float x = std::fabs(D[0]), y = std::fabs(D[1]), z = std::fabs(D[2]);
  // An up vector parallel to the view direction would leave the camera's roll undefined, so a view
  // straight along Y takes Z as up.
  if (y >= x && y > z) return {0, 0, 1};
  return {0, 1, 0};
}
