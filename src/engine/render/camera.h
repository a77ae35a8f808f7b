#pragma once

// The camera: a scene object that looks along its direction, or at its target object when it
// has one. Perspective cameras open wider for a shorter focal length; orthographic cameras show
// 100 x NearPlaneBias / FocalLength world units across the viewer's larger side. The near plane
// lies NearPlaneBias in front of the camera, the far plane DepthOfView behind that.

#include <memory>

#include "engine/render/scene_graph.h"

enum TGLCameraStyle : uint8_t { csPerspective, csOrthogonal };

class TGLCamera : public TGLBaseSceneObject {
 public:
  TGLCamera();

  TGLCameraStyle CameraStyle = csPerspective;
  float FocalLength = 50;
  float NearPlaneBias = 1;
  float DepthOfView = 100;
  float SceneScale = 1;

  // The object the camera looks at; null for none. Held weakly: a freed target reads null.
  TGLBaseSceneObject* TargetObject() const { return FTarget ? *FTarget : nullptr; }
  void SetTargetObject(TGLBaseSceneObject* Target);

  // World-space view direction and up (unit vectors, perpendicular).
  TAffineVector ViewDirection() const;
  TAffineVector ViewUp() const;
  // Distance to the target; 0 without one.
  float DistanceToTarget() const;
  // Moves round the target (degrees); nothing without a target.
  void MoveAroundTarget(float PitchDelta, float TurnDelta);
  // Puts the camera at Factor times its distance from the target; nothing without a target.
  void AdjustDistanceToTarget(float Factor);

  float NearPlane() const;
  float FarPlane() const { return NearPlane() + DepthOfView; }
  // World to eye (row vectors, as glLoadMatrixf takes them).
  TMatrix ViewMatrix() const;
  // The projection for a viewer of Width x Height pixels.
  TMatrix ProjectionMatrix(int32_t Width, int32_t Height) const;

  // Cameras draw nothing.
  void BuildList(TGLRenderContextInfo&) override {}

 private:
  std::shared_ptr<TGLBaseSceneObject* const> FTarget;
};
