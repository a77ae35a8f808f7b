/*
 * Turns one mouse event into numbers a drag can apply to points: a world-space motion, a rotation
 * angle or a scale factor. For motion, two pixels become world points and their difference can
 * then be cut to grid steps, stripped of locked axes or weighted by bend. Bend weights are built
 * once from the full set of positions and then asked for each point. The functions keep no state
 * of their own; the grid remainder lives with the caller and must be passed back in for each
 * event.
 */
#include "meshedit/mouse_drag.h"

#include <algorithm>
#include <cmath>

#include "common/core_routines.h"
#include "common/edit_frame_logic.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"

TAffineVector DragWorldPoint(const TDragView& View, QPoint P) {
  const float X = static_cast<float>(P.x());
  const float Y = static_cast<float>(View.Height) - static_cast<float>(P.y());
  if (View.AxisView()) {
    // Without a conversion callback both ends of a motion land on the origin, so the motion comes
    // out as zero.
    return View.OrthoScreenToWorld ? View.OrthoScreenToWorld(X, Y) : TAffineVector{0, 0, 0};
  }
  if (!View.ScreenToWorld) return {0, 0, 0};
  const TAffineVector Q = View.ScreenToWorld(X, Y);
  TAffineVector Result;
  PointTowards(View.CameraPosition, Q, Result, View.DistanceToTarget);
  return Result;
}

TAffineVector DragScreenMotion(const TDragView& View, QPoint Start, QPoint End) {
  return VectorSubtract(DragWorldPoint(View, End), DragWorldPoint(View, Start));
}

TAffineVector TakeGridSteps(TAffineVector& Remainder, const TAffineVector& Motion, float Step) {
  // A viewport without a grid of its own (the perspective view) has nothing to snap to; a zero
  // step would turn every position into NaN.
  if (!(Step > 0) || !std::isfinite(Step)) return Motion;
  TAffineVector Taken;
  for (size_t C = 0; C < 3; ++C) {
    // What rounding drops is carried over, so slow drags still advance. With Step 1 and two
    // motions of 0.4, the first takes 0 and leaves 0.4; the second reaches 0.8, takes 1 and leaves
    // -0.2.
    Remainder[C] += Motion[C];
    Taken[C] = static_cast<float>(RoundToStep(Remainder[C], Step));
    Remainder[C] -= Taken[C];
  }
  return Taken;
}

TAffineVector WithoutLocked(const TAffineVector& V, const TMouseDragOptions& O) {
  TAffineVector R = V;
  for (int32_t C = 0; C < 3; ++C)
    if (O.Locked(C)) R[static_cast<size_t>(C)] = 0;
  return R;
}

TAffineVector AddUnlocked(const TAffineVector& P, const TAffineVector& D,
                          const TMouseDragOptions& O) {
  TAffineVector R = P;
  for (int32_t C = 0; C < 3; ++C)
    if (!O.Locked(C)) R[static_cast<size_t>(C)] += D[static_cast<size_t>(C)];
  return R;
}

TAffineVector ApplyFrameLocks(const TAffineVector& Old, const TAffineVector& New,
                              const TMatrix& Frame, const TMouseDragOptions& O) {
  // Returning early spares an unlocked point the rounding of a trip through the matrix and back.
  if (!O.LockX && !O.LockY && !O.LockZ) return New;
  TMatrix M = Frame;
  // With the origin at New, LocalNew is about zero and LocalOld is the way back to Old. For an
  // identity rotation, Old (1,2,3), New (4,6,3) and X locked, LocalOld is (-3,-4,0), LocalNew
  // becomes (-3,0,0) and the result is (1,6,3).
  M[3] = VectorMake(New, 1);
  TMatrix Inverse = M;
  if (!InvertMatrix(Inverse)) return New;
  const TAffineVector LocalOld = VectorTransform(Old, Inverse);
  TAffineVector LocalNew = VectorTransform(New, Inverse);
  for (int32_t C = 0; C < 3; ++C)
    if (O.Locked(C)) LocalNew[static_cast<size_t>(C)] = LocalOld[static_cast<size_t>(C)];
  return VectorTransform(LocalNew, M);
}

float DistanceToLine(const TAffineVector& P, const TAffineVector& Origin,
                     const TAffineVector& UnitDirection) {
  const TAffineVector V = VectorSubtract(P, Origin);
  // The projection is only right for a direction of length 1, which is why MakeBendWeights
  // normalizes before measuring.
  const TAffineVector Along = VectorScale(UnitDirection, VectorDotProduct(V, UnitDirection));
  return VectorLength(VectorSubtract(V, Along));
}

float TBendWeights::Weight(const TAffineVector& P) const {
  if (!Active) return 1;
  const float D = DistanceToLine(P, Origin, Direction);
  // With Power 2 and MaxDistance 10, a point at distance 5 gets 1 - 25/100 = 0.75.
  const float W = static_cast<float>(1.0L - RealPower(D, Power) / RealPower(MaxDistance, Power));
  // An exponent that gives no number (0^-k) must not write NaN or infinities into the model.
  return std::isfinite(W) ? W : 0.0f;
}

TBendWeights MakeBendWeights(bool Bend, float Power, const TAffineVector& Origin,
                             const TAffineVector& Direction,
                             std::span<const TAffineVector> Positions) {
  TBendWeights W;
  if (!Bend || VectorIsNull(Direction)) return W;
  W.Origin = Origin;
  W.Direction = VectorNormalize(Direction);
  W.Power = Power;
  for (const TAffineVector& P : Positions)
    W.MaxDistance = std::max(W.MaxDistance, DistanceToLine(P, Origin, W.Direction));
  // An empty set of positions also ends here as inactive, which keeps Weight from dividing by a
  // zero distance.
  W.Active = W.MaxDistance > 0;
  return W;
}

float RotateSpeedFactor(int32_t MouseDownY, int32_t Height) {
  if (Height < 1) return 1;
  return 2.0f * (1.0f - static_cast<float>(MouseDownY) / static_cast<float>(Height));
}

float MouseRotateAngle(const TDragView& View, QPoint Start, QPoint End, float Speed) {
  // Start minus End makes a drag to the right a negative angle.
  const float Dx = static_cast<float>(Start.x() - End.x());
  if (View.AxisView()) {
    const float Side = static_cast<float>(std::max(View.Width, View.Height));
    const float R = 100.0f * View.NearPlaneBias / (Side * View.FocalLength);
    return Dx * R * Speed;
  }
  // 0.017453292 converts degrees to radians, so at a target distance of 10 each pixel turns one
  // degree at speed 1.
  return Dx * View.DistanceToTarget * 0.1f * 0.017453292f * Speed;
}

int32_t ScaleSpeedLevel(int32_t MouseDownY, int32_t Height) {
  if (Height < 1) return 4;
  return RoundToInt(static_cast<long double>(MouseDownY) * 4 / Height);
}

// Each level's factor is the square root of the one before. Levels outside 0..4, negative ones
// included, get the slowest.
float ScaleSpeedFactor(int32_t Level) {
  switch (Level) {
    case 0:
      return 1.0218972f;
    case 1:
      return 1.0108893f;
    case 2:
      return 1.0054299f;
    case 3:
      return 1.0027113f;
    case 4:
      return 1.0013547f;
    default:
      return 1.0006771f;
  }
}

TAffineVector RotateAboutVector(const TAffineVector& V, const TAffineVector& Axis, float A) {
  const TAffineVector U = VectorNormalize(Axis);
  const float C = std::cos(A), S = std::sin(A), T = 1 - C;
  const float X = U[0], Y = U[1], Z = U[2];
  const float M[3][3] = {{T * X * X + C, T * X * Y - S * Z, T * X * Z + S * Y},
                         {T * X * Y + S * Z, T * Y * Y + C, T * Y * Z - S * X},
                         {T * X * Z - S * Y, T * Y * Z + S * X, T * Z * Z + C}};
  TAffineVector R;
  // V multiplies as a row vector, so about +Z a positive A takes (1,0,0) to (cos A, -sin A, 0);
  // swapping the indices of M would reverse every turn.
  for (size_t J = 0; J < 3; ++J) R[J] = V[0] * M[0][J] + V[1] * M[1][J] + V[2] * M[2][J];
  return R;
}
