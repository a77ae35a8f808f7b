#pragma once

// The capsule solid of the collider preview: a cylinder body along the local Y axis with a
// half-sphere on each end. Height counts both ends: the straight body is Height - (top radius +
// bottom radius) long, from -body/2 (bottom radius) to +body/2 (top radius).

#include <cstdint>
#include <vector>

#include "engine/render/basic_shapes.h"

// One corner of a cap's latitude strips: texture coordinate and unit-sphere position, which is
// also the normal.
struct TCapsuleCapVertex {
  float S = 0;
  float T = 0;
  TAffineVector Position{0, 0, 0};
};

// The straight part of a capsule of that height and radii.
float CapsuleBodyLength(float Height, float TopRadius, float BottomRadius);

// The triangle strips of one cap on the unit sphere: Rings strips from latitude 90 (top cap)
// or 0 (bottom cap) downwards by 90 / Rings degrees, each 2 x (Slices + 1) corners. Nothing
// for fewer than 1 ring or slice.
std::vector<TCapsuleCapVertex> CapsuleCapStrips(int32_t Rings, int32_t Slices, bool Top);

class TGLCapsule : public TGLCylinder {
 public:
  // Latitude rings of each cap; below 1 no caps are drawn.
  int32_t Stacks2() const { return FStacks2; }
  void SetStacks2(int32_t Value);
  void BuildList(TGLRenderContextInfo& Rci) override;

 protected:
  bool LocalRayCast(const TAffineVector& Start, const TAffineVector& Vector, float& T,
                    TAffineVector& Normal) const override;

 private:
  int32_t FStacks2 = 0;
};
