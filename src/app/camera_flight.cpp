#include "app/camera_flight.h"

#include <QPainter>
#include <cmath>

#include "common/core_routines.h"
#include "engine/vector_geometry.h"

void StartCameraFlight(TFlightState& State, const TAffineVector* TargetPosition,
                       const TAffineVector& CameraPosition, const TAffineVector& TargetGoal,
                       const TAffineVector& CameraGoal) {
  if (TargetPosition != nullptr) {
    State.TargetStartDistance = VectorDistance(*TargetPosition, TargetGoal);
    State.TargetGoal = TargetGoal;
    State.TargetFlight = true;
  }
  State.CameraStartDistance = VectorDistance(CameraPosition, CameraGoal);
  State.CameraGoal = CameraGoal;
  State.CameraFollows = true;
}

bool MoveCameraTargetSmoothly(TAffineVector& CameraPosition, TAffineVector* TargetPosition,
                              TFlightState& State, float SmoothRate, double DeltaTime) {
  if (TargetPosition == nullptr) State.TargetFlight = false;
  if (!State.TargetFlight) {
    State.CameraFollows = false;
    return false;
  }
  TAffineVector& Target = *TargetPosition;
  if (VectorDistance(Target, State.TargetGoal) < 0.01f * State.TargetStartDistance) {
    if (State.CameraFollows) {
      CameraPosition = VectorAdd(CameraPosition, VectorSubtract(State.TargetGoal, Target));
    }
    Target = State.TargetGoal;
    State.TargetFlight = false;
    State.CameraFollows = false;
    State.FlightTime = 0;
    return true;
  }
  // A non-finite or negative time step would never let the loop below end or would move back.
  if (std::isfinite(DeltaTime) && DeltaTime > 0) State.FlightTime += static_cast<float>(DeltaTime);
  float F = SmoothRate * 0.005f;
  if (!(F >= 0.00001f)) F = 0.00001f;
  if (F > 1) F = 1;
  while (State.FlightTime > 0.005f) {
    const TAffineVector Step = VectorScale(VectorSubtract(State.TargetGoal, Target), F);
    Target = VectorAdd(Target, Step);
    if (State.CameraFollows) CameraPosition = VectorAdd(CameraPosition, Step);
    State.FlightTime -= 0.005f;
  }
  return false;
}

void CameraDepthForDistance(float D, float& NearPlaneBias, float& DepthOfView) {
  static constexpr float Table[10] = {0, 0.0001f, 0.001f, 0.01f, 0.1f, 1, 10, 100, 1000, 10000};
  float V = 10000;
  for (int I = 0; I <= 8; ++I) {
    if (Table[I] <= D && D <= Table[I + 1]) {
      V = Table[I + 1];
      break;
    }
  }
  NearPlaneBias = V / 100;
  DepthOfView = V * 1000;
}

bool HudSpriteCentre(int32_t Anchor, bool CentreExactly, float W, float H, float ControlW,
                     float ControlH, float OffsetX, float OffsetY, float& X, float& Y) {
  if (Anchor < 0 || Anchor > 8) return false;
  const float Left = OffsetX + W / 2, Right = ControlW - W / 2 - OffsetX,
              MidX = OffsetX + ControlW / 2;
  const float Top = OffsetY + H / 2, Bottom = ControlH - H / 2 - OffsetY,
              MidY = OffsetY + ControlH / 2;
  switch (Anchor % 3) {
    case 0:
      X = Left;
      break;
    case 1:
      X = MidX;
      break;
    default:
      X = Right;
      break;
  }
  switch (Anchor / 3) {
    case 0:
      Y = Top;
      break;
    case 1:
      Y = MidY;
      break;
    default:
      Y = Bottom;
      break;
  }
  if (Anchor == 4 && CentreExactly) {
    X = ControlW / 2;
    Y = ControlH / 2;
  }
  return true;
}

TAffineVector DragPointTo(const TPointDragInput& In) {
  auto Free = [&In](size_t A) {
    return !In.Blocked[A] && In.ActiveViewport != static_cast<int32_t>(A) + 1;
  };
  TAffineVector P;
  for (size_t A = 0; A < 3; ++A) {
    P[A] = In.Start[A] + ((In.OwnAxes || Free(A)) ? In.Delta[A] : 0.0f);
  }
  const float S = In.HasManager ? In.GridStep * 0.1f : 1.0f;
  if (In.Snap && S > 0) {
    for (float& C : P) C = std::round(C / S) * S;
  }
  if (!In.OwnAxes) return P;

  TMatrix M = In.WorkMatrix;
  TAffineVector Ax[3];
  for (size_t R = 0; R < 3; ++R) Ax[R] = VectorNormalize(AffineVectorMake(M[R]));
  Ax[2] = VectorCrossProduct(Ax[0], Ax[1]);
  Ax[0] = VectorCrossProduct(Ax[1], Ax[2]);
  for (size_t R = 0; R < 3; ++R) M[R] = VectorMake(Ax[R], 0);
  M[3][3] = 1;
  TMatrix Inverse = M;
  // A matrix without volume has no frame to work in: keep the world result.
  if (!InvertMatrix(Inverse)) return P;
  const TAffineVector LocalStart = VectorTransform(In.Start, Inverse);
  TAffineVector Local = VectorTransform(P, Inverse);
  for (size_t A = 0; A < 3; ++A) {
    if (!Free(A)) Local[A] = LocalStart[A];
  }
  return VectorTransform(Local, M);
}

QImage DrawAxesGizmoImage(int32_t A, const std::array<std::array<float, 2>, 3>& ScreenOffsets) {
  const int32_t Size = A > 0 ? A : 1;
  QImage Image(Size, Size, QImage::Format_RGB888);
  Image.fill(QColor(255, 255, 0));
  QPainter P(&Image);
  P.setPen(QPen(QColor(0, 0, 255), 1));
  P.setBrush(QColor(255, 255, 255));
  P.drawEllipse(0, 0, Size - 1, Size - 1);
  const int32_t C = Size / 2;
  const int32_t R = RoundToInt(0.75 * Size) / 2;
  float M = 0;
  for (const auto& V : ScreenOffsets) M = std::max(M, std::fabs(V[0] * V[0] + V[1] * V[1]));
  const float F = M > 0 && std::isfinite(M) ? 1.0f / std::sqrt(M) : 1.0f;
  static const QColor Colors[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
  for (size_t K = 0; K < 3; ++K) {
    P.setPen(QPen(Colors[K], 2));
    P.drawLine(C, C, C + RoundToInt(R * ScreenOffsets[K][0] * F),
               C - RoundToInt(R * ScreenOffsets[K][1] * F));
  }
  P.end();
  return Image;
}
