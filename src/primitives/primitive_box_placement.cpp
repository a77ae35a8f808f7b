/*
 * Converts a primitive's placement between two forms of the same edit fields, supplies the edges
 * of a unit box, and turns mouse movement into a rotation angle or a new scale. In the plain form
 * First and Second are position and scale; in the bounding-box form First is an origin and Second
 * and Third are opposite corners relative to it. The conversions are written as inverses, so a
 * change to one must be matched in the others.
 */
#include "primitives/primitive_box_placement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/vector_geometry.h"

namespace {

TAffineVector Scaled(const TAffineVector& V, float F) {
  return {V[0] * F, V[1] * F, V[2] * F};
}

// One pixel's factor: 512 pixels make 2.
constexpr double kPixelFactor = 1.0013547198;

}  // namespace

void GetPrimitivePositionAndScale(const TPrimPlacementEdits& Edits, bool AsBoundingBox,
                                  const TMatrix& Rotation, bool Invert, TAffineVector& Position,
                                  TAffineVector& Scale) {
  // Invert says that the fields still hold the form opposite to AsBoundingBox, so equal flags mean
  // the plain form. SwitchPrimitivePlacementForm uses this to read corners after the choice has
  // already changed.
  if (AsBoundingBox == Invert) {
    Position = Edits.First;
    Scale = Edits.Second;
    return;
  }
  // A normalised copy is used, so that scaling in the rotation matrix does not stretch the
  // centre's offset.
  TMatrix R = Rotation;
  NormalizeMatrix(R);
  const TAffineVector& C1 = Edits.Second;
  const TAffineVector& C2 = Edits.Third;
  const TAffineVector Mid = Scaled(VectorAdd(C1, C2), 0.5f);
  // Corners (3, 1, 1) and (1, -1, -1) have the middle (2, 0, 0) and give the scale (2, 2, 2). The
  // sign follows the order of the corners: swapping them negates the scale. The middle, once
  // rotated, is added to the origin.
  Scale = Scaled(VectorSubtract(C1, Mid), 2);
  Position = VectorAdd(Edits.First, VectorRotate(Mid, R));
}

void SetPrimitiveEditorPositionScale(TPrimPlacementEdits& Edits, bool AsBoundingBox,
                                     const TAffineVector& Position, const TAffineVector& Scale) {
  Edits.First = Position;
  if (AsBoundingBox) {
    // Symmetric corners have their middle at zero, so reading them back returns the same position
    // whatever the rotation.
    Edits.Second = Scaled(Scale, 0.5f);
    Edits.Third = Scaled(Scale, -0.5f);
  } else {
    Edits.Second = Scale;
  }
}

// AsBoundingBox is the form being switched to. Call it once for each change: a second call in the
// same direction would convert fields that are already converted.
void SwitchPrimitivePlacementForm(TPrimPlacementEdits& Edits, bool AsBoundingBox,
                                  const TMatrix& Rotation) {
  if (AsBoundingBox) {
    // A copy, because Second is overwritten before Third is computed from it.
    const TAffineVector S = Edits.Second;
    Edits.Second = Scaled(S, 0.5f);
    Edits.Third = Scaled(S, -0.5f);
    return;
  }
  TAffineVector P, S;
  GetPrimitivePositionAndScale(Edits, AsBoundingBox, Rotation, true, P, S);
  Edits.First = P;
  Edits.Second = S;
}

const std::array<TPrimBoxNode, 24>& PrimitiveBoxNodes() {
  static const std::array<TPrimBoxNode, 24> Nodes = [] {
    std::array<TPrimBoxNode, 24> N{};
    // Per axis the four edges run through (+,+), (-,+), (+,-), (-,-) of the other two
    // coordinates, in the order Y Z for X edges, X Z for Y edges and X Y for Z edges.
    constexpr float S[4][2] = {{0.5f, 0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
    const TVector Colors[3] = {{1, 0, 0, 1}, {0, 0.5f, 0, 1}, {0, 0, 1, 1}};
    for (size_t Axis = 0; Axis < 3; ++Axis) {
      const size_t A = Axis == 0 ? 1 : 0;
      const size_t B = Axis == 2 ? 1 : 2;
      for (size_t E = 0; E < 4; ++E) {
        TAffineVector From{}, To{};
        From[A] = To[A] = S[E][0];
        From[B] = To[B] = S[E][1];
        From[Axis] = -0.5f;
        To[Axis] = 0.5f;
        // Eight nodes per axis, two for each edge: axis 1, edge 2 fills nodes 12 and 13.
        const size_t I = Axis * 8 + E * 2;
        N[I] = {From, Colors[Axis]};
        N[I + 1] = {To, Colors[Axis]};
      }
    }
    return N;
  }();
  return Nodes;
}

bool PrimitiveRotateAngle(bool Perspective, int32_t LastX, int32_t NewX, float TargetDistance,
                          float NearPlaneBias, int32_t ViewerWidth, int32_t ViewerHeight,
                          float FocalLength, float& Angle) {
  // Moving left gives a positive angle. Without horizontal movement the function returns false and
  // leaves Angle as it was.
  const double Dx = static_cast<double>(LastX) - NewX;
  if (Dx == 0) return false;
  if (Perspective) {
    // The angle grows with the distance: 10 pixels at distance 5 make 5 degrees, stored as about
    // 0.087 radians.
    Angle = static_cast<float>(Dx * TargetDistance * 0.1 * std::numbers::pi / 180);
  } else {
    const double Size = std::max(ViewerWidth, ViewerHeight);
    Angle = static_cast<float>(Dx * 100 * NearPlaneBias / std::max(Size, 1.0) /
                               (FocalLength != 0 ? FocalLength : 1.0f));
  }
  return true;
}

bool PrimitiveScaleByMouse(const TPrimScaleGesture& Gesture, int32_t LastX, int32_t LastY,
                           int32_t NewX, int32_t NewY, const TAffineVector& Start,
                           TAffineVector& Scale) {
  Scale = Start;
  const bool MovedX = NewX != LastX, MovedY = NewY != LastY;
  // A perspective view reacts to horizontal movement only. On false, Scale already holds Start.
  if (Gesture.Perspective ? !MovedX : !(MovedX || MovedY)) return false;
  // The factor is a power, so it stays positive and equal moves back and forth cancel: +512 pixels
  // double the scale, -512 halve it. Fy takes the difference the other way round, so a smaller Y
  // enlarges.
  const float Fx = static_cast<float>(std::pow(kPixelFactor, static_cast<double>(NewX) - LastX));
  const float Fy = static_cast<float>(std::pow(kPixelFactor, static_cast<double>(LastY) - NewY));
  if (Gesture.Perspective) {
    for (size_t A = 0; A < 3; ++A)
      if (!Gesture.Locked[A]) Scale[A] = Start[A] * Fx;
    return true;
  }
  // The plane's two axes in the order Y, Z / X, Z / X, Y.
  static constexpr size_t Axes[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  const size_t Plane = static_cast<size_t>(std::clamp(Gesture.Plane, 0, 2));
  // Straight gives the plane's first axis the vertical movement and the second the horizontal;
  // otherwise they trade. Plane 0 does so for Flag 1, the others for Flag 0: in plane 2 with Flag
  // 0, X follows vertical movement and Y horizontal.
  const bool Straight = Plane == 0 ? Gesture.Flag == 1 : Gesture.Flag == 0;
  const size_t First = Axes[Plane][0], Second = Axes[Plane][1];
  const float FFirst = Straight ? Fy : Fx, FSecond = Straight ? Fx : Fy;
  if (!Gesture.Locked[First]) Scale[First] = Start[First] * FFirst;
  if (!Gesture.Locked[Second]) Scale[Second] = Start[Second] * FSecond;
  return true;
}
