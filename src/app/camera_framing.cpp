#include "app/camera_framing.h"

#include <algorithm>
#include <cmath>

#include "engine/vector_geometry.h"

namespace {

// A model of one point (or of points closer than this) still gets a view round it.
constexpr float MinFramingRadius = 1e-4f;
// The axis views' zoom range.
constexpr float MinOrthoFocalLength = 0.005f;
constexpr float MaxOrthoFocalLength = 1000000.0f;
// The direction the perspective camera looks from at first.
constexpr TAffineVector DefaultViewFrom{6, 4, 8};

// The shorter side of a viewer over its longer side.
float ShortOverLong(int32_t Width, int32_t Height) {
  const float W = static_cast<float>(std::max(Width, 1));
  const float H = static_cast<float>(std::max(Height, 1));
  return std::min(W, H) / std::max(W, H);
}

}  // namespace

bool FramingOfModel(const TMeshAs& Meshes, TViewFraming& Framing) {
  TAffineVector Min{0, 0, 0}, Max{0, 0, 0};
  bool Any = false;
  for (const TMeshA& Mesh : Meshes) {
    for (const TPointA& P : Mesh.Points) {
      const TAffineVector V = P.Position();
      if (!std::isfinite(V[0]) || !std::isfinite(V[1]) || !std::isfinite(V[2])) continue;
      for (size_t I = 0; I < 3; ++I) {
        if (!Any || V[I] < Min[I]) Min[I] = V[I];
        if (!Any || V[I] > Max[I]) Max[I] = V[I];
      }
      Any = true;
    }
  }
  if (!Any) return false;
  // Halves first: the box of a huge model stays finite.
  for (size_t I = 0; I < 3; ++I) Framing.Centre[I] = Min[I] * 0.5f + Max[I] * 0.5f;
  const float Radius = VectorDistance(Min, Max) * 0.5f;
  Framing.Radius = std::isfinite(Radius) ? std::max(Radius, MinFramingRadius) : 1e18f;
  return true;
}

float PerspectiveFramingDistance(float Radius, float FocalLength, int32_t Width, int32_t Height) {
  const float Focal = FocalLength > 0 && std::isfinite(FocalLength) ? FocalLength : 1.0f;
  // A 36 mm frame behind the lens spans the longer side; the shorter side sees less.
  const float TanHalf = 18.0f / Focal * ShortOverLong(Width, Height);
  const float SinHalf = TanHalf / std::sqrt(1 + TanHalf * TanHalf);
  return Radius * FramingMargin / SinHalf;
}

TAffineVector FramedCameraPosition(const TAffineVector& Camera, const TAffineVector& Target,
                                   const TAffineVector& Centre, float Distance) {
  TAffineVector From = VectorSubtract(Camera, Target);
  const float Length = VectorLength(From);
  if (!(Length > 0) || !std::isfinite(Length)) From = DefaultViewFrom;
  return VectorAdd(Centre, VectorScale(VectorNormalize(From), Distance));
}

float OrthoFramingFocalLength(float Radius, float NearPlaneBias, int32_t Width, int32_t Height) {
  // The view shows 100 x NearPlaneBias / FocalLength across its longer side.
  const float F = 50.0f * NearPlaneBias * ShortOverLong(Width, Height) / (Radius * FramingMargin);
  if (!(F >= MinOrthoFocalLength)) return MinOrthoFocalLength;
  return std::min(F, MaxOrthoFocalLength);
}
