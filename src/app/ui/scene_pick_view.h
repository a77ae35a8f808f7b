#pragma once

// The active viewport of the main window's scene as the picking code sees it: the active
// viewer's camera conversions in widget pixels and the scene object under a pixel, classified
// as a display copy, another mesh, the work-point marker, a light cone or an actor.

#include "meshedit/viewport_picking.h"

class TMainScene;
class TGLSceneViewer;
class TDisplayCopies;

class TScenePickView : public TPickView {
 public:
  TScenePickView(TMainScene& Scene, const TDisplayCopies* Copies)
      : FScene(Scene), FCopies(Copies) {}

  // The primitive preview, picked as the preview slot.
  const TGLBaseMesh* Preview = nullptr;

  int32_t ActiveViewport() const override;
  bool HasCamera() const override;
  TPoint ViewerSize() const override;
  TAffineVector CameraPosition() const override;
  bool CameraTarget(TAffineVector& Target) const override;
  TAffineVector CameraDirection() const override;
  bool Orthogonal() const override;
  TAffineVector WorldToScreen(const TAffineVector& P) const override;
  TAffineVector ScreenToWorld(float X, float Y, float Depth) const override;
  TAffineVector ScreenToVector(float X, float Y) const override;
  TAffineVector OrthoScreenToWorld(float X, float Y) const override;
  TPickedObject PickObject(int32_t X, int32_t Y) override;

 private:
  TGLSceneViewer* Active() const;
  // Device pixels per widget pixel of the active viewer.
  float Ratio() const;

  TMainScene& FScene;
  const TDisplayCopies* FCopies;
};
