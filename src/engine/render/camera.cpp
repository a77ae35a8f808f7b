/*
 * Turns the camera's place in the scene and its lens settings into view and projection matrices.
 * ViewDirection prefers the target over the object's own direction, ViewUp builds on it, and
 * ViewMatrix combines both with the position. Both matrices are laid out for row vectors, with the
 * translation in the last row.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/vector_geometry.h"

TGLCamera::TGLCamera() {
  Direction = {0, 0, -1};
}

void TGLCamera::SetTargetObject(TGLBaseSceneObject* Target) {
  // A camera aimed at itself would have no direction to look in, so this counts as no target.
  if (Target == this) Target = nullptr;
  FTarget = Target != nullptr ? Target->LifeToken() : nullptr;
}

TAffineVector TGLCamera::ViewDirection() const {
  if (const TGLBaseSceneObject* T = TargetObject()) {
    const TAffineVector D = VectorSubtract(T->AbsolutePosition(), AbsolutePosition());
    // A target at the camera's own position gives no direction, so the object's own is used.
    if (VectorLength(D) > 1e-12f) return VectorNormalize(D);
  }
  return AbsoluteDirection();
}

TAffineVector TGLCamera::ViewUp() const {
  const TAffineVector F = ViewDirection();
  // Up is held in the parent's space and must be rotated into the world before it is crossed with
  // F.
  TAffineVector U = Parent() != nullptr ? VectorRotate(Up, Parent()->AbsoluteMatrix()) : Up;
  TAffineVector R = VectorCrossProduct(F, U);
  if (VectorLength(R) < 1e-6f) {
    // Looking along the up vector: take the object's own frame instead.
    U = AbsoluteUp();
    R = VectorCrossProduct(F, U);
    // F cannot be parallel to both X and Y, so one of these last two always yields a usable side
    // vector for a unit F.
    if (VectorLength(R) < 1e-6f) R = VectorCrossProduct(F, TAffineVector{1, 0, 0});
    if (VectorLength(R) < 1e-6f) R = VectorCrossProduct(F, TAffineVector{0, 1, 0});
  }
  return VectorNormalize(VectorCrossProduct(VectorNormalize(R), F));
}

float TGLCamera::DistanceToTarget() const {
  const TGLBaseSceneObject* T = TargetObject();
  return T != nullptr ? VectorDistance(AbsolutePosition(), T->AbsolutePosition()) : 0.0f;
}

void TGLCamera::MoveAroundTarget(float PitchDelta, float TurnDelta) {
  if (const TGLBaseSceneObject* T = TargetObject()) MoveObjectAround(*T, PitchDelta, TurnDelta);
}

void TGLCamera::AdjustDistanceToTarget(float Factor) {
  const TGLBaseSceneObject* T = TargetObject();
  if (T == nullptr || !std::isfinite(Factor) || Factor <= 0) return;
  const TAffineVector C = T->AbsolutePosition();
  const TAffineVector P = AbsolutePosition();
  SetAbsolutePosition(VectorAdd(C, VectorScale(VectorSubtract(P, C), Factor)));
}

float TGLCamera::NearPlane() const {
  const float N = NearPlaneBias * SceneScale;
  // A zero, negative, NaN or infinite product falls back to the smallest distance, since the
  // perspective matrix needs a near plane above 0.
  return N > 1e-6f && std::isfinite(N) ? N : 1e-6f;
}

TMatrix TGLCamera::ViewMatrix() const {
  const TAffineVector E = AbsolutePosition();
  const TAffineVector F = ViewDirection();
  const TAffineVector U = ViewUp();
  const TAffineVector R = VectorNormalize(VectorCrossProduct(F, U));
  TMatrix V = IdentityHmgMatrix;
  for (size_t I = 0; I < 3; ++I) {
    V[I][0] = R[I];
    V[I][1] = U[I];
    // Eye space looks along -Z, hence the negated F here and the positive dot product in the last
    // row.
    V[I][2] = -F[I];
    V[I][3] = 0;
  }
  V[3] = {-VectorDotProduct(R, E), -VectorDotProduct(U, E), VectorDotProduct(F, E), 1};
  return V;
}

TMatrix TGLCamera::ProjectionMatrix(int32_t Width, int32_t Height) const {
  const float W = static_cast<float>(Width > 0 ? Width : 1);
  const float H = static_cast<float>(Height > 0 ? Height : 1);
  const float MaxDim = std::max(W, H);
  const float N = NearPlane();
  float Far = N + DepthOfView;
  // A depth of zero, below zero or NaN would make Far - N useless as a divisor.
  if (!(Far > N)) Far = N * 2;
  float Focal = FocalLength;
  if (!(Focal > 0) || !std::isfinite(Focal)) Focal = 1;
  TMatrix M{};
  if (CameraStyle == csOrthogonal) {
    const float Half = 50.0f * NearPlaneBias / Focal;
    const float HalfW = Half * W / MaxDim, HalfH = Half * H / MaxDim;
    M[0][0] = 1 / HalfW;
    M[1][1] = 1 / HalfH;
    M[2][2] = -2 / (Far - N);
    M[3][2] = -(Far + N) / (Far - N);
    M[3][3] = 1;
    return M;
  }
  // A 36 mm wide frame behind a lens of the focal length (in mm) spans the larger side.
  const float TanHalf = 18.0f / Focal;
  // At 800 x 600 and focal length 50, the half sizes are 0.36 N and 0.27 N, so the scales are
  // about 2.78 and 3.70, and pixels stay square.
  const float HalfW = N * TanHalf * W / MaxDim, HalfH = N * TanHalf * H / MaxDim;
  M[0][0] = N / HalfW;
  M[1][1] = N / HalfH;
  M[2][2] = -(Far + N) / (Far - N);
  M[2][3] = -1;
  M[3][2] = -2 * Far * N / (Far - N);
  return M;
}
