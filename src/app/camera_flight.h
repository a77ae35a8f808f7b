#pragma once

// The perspective camera's services that need no display: the smooth flight of the camera
// focus (and the camera with it), the depth of view that follows the camera distance, the
// placement of HUD sprites, the point drag of the work point, the primitive box and light
// sources, and the orientation picture of the perspective view.

#include <QImage>
#include <array>
#include <cstdint>

#include "engine/vector_types.h"

// The state of a camera flight.
struct TFlightState {
  bool TargetFlight = false;
  bool CameraFollows = false;
  TAffineVector TargetGoal{0, 0, 0};
  TAffineVector CameraGoal{0, 0, 0};
  float TargetStartDistance = 0;
  float CameraStartDistance = 0;
  float FlightTime = 0;
};

// Starts a flight of the target towards TargetGoal (only when there is a target) and sets the
// camera goal; the camera follows the target's steps.
void StartCameraFlight(TFlightState& State, const TAffineVector* TargetPosition,
                       const TAffineVector& CameraPosition, const TAffineVector& TargetGoal,
                       const TAffineVector& CameraGoal);

// One frame of a flight: each 5 ms of elapsed time moves the target by SmoothRate x 0.005
// (kept within 0.00001..1) of the remaining way, the camera by the same offset while it follows.
// TargetPosition is null when the camera has no target. True in the frame in which the target
// reaches its goal (closer than 1 % of its start distance).
bool MoveCameraTargetSmoothly(TAffineVector& CameraPosition, TAffineVector* TargetPosition,
                              TFlightState& State, float SmoothRate, double DeltaTime);

// Near-plane bias and depth of view for a camera at distance D from its target: from the first
// table row [t_i, t_i+1] holding D, v = t_i+1 (10000 when none): bias v / 100, depth v x 1000.
void CameraDepthForDistance(float D, float& NearPlaneBias, float& DepthOfView);

// The centre of a W x H sprite placed in a ControlW x ControlH control by anchor 0..8 (top
// left, top centre, top right, middle left, centre, middle right, bottom left, bottom centre,
// bottom right) with offsets; false for another anchor.
bool HudSpriteCentre(int32_t Anchor, bool CentreExactly, float W, float H, float ControlW,
                     float ControlH, float OffsetX, float OffsetY, float& X, float& Y);

// The point drag: where an object that started at Start lands after the world offset Delta.
struct TPointDragInput {
  TAffineVector Start{0, 0, 0};
  TAffineVector Delta{0, 0, 0};
  std::array<bool, 3> Blocked{false, false, false};
  // 0 perspective, 1..3 the axis view along X, Y, Z.
  int32_t ActiveViewport = 0;
  bool OwnAxes = false;
  bool Snap = false;
  // The active viewport's grid step (0 in the perspective view); HasManager false gives 1.
  float GridStep = 0;
  bool HasManager = true;
  // The work point's matrix; rows 0..2 its axes.
  TMatrix WorkMatrix = IdentityHmgMatrix;
};
TAffineVector DragPointTo(const TPointDragInput& In);

// The orientation picture of the perspective view: an A x A yellow square with a white disc and
// the three axes drawn from the centre along their screen offsets (X red, Y lime, Z blue),
// scaled so that the longest reaches 3/8 of A.
QImage DrawAxesGizmoImage(int32_t A, const std::array<std::array<float, 2>, 3>& ScreenOffsets);
