/*
 * Copies the viewer's size and camera values into a plain view and adds conversions that call back
 * into its scene buffer.
 */
#include "app/ui/drag_view.h"

#include "engine/render/scene_viewer.h"

TDragView MakeDragView(TGLSceneViewer* Viewer, int32_t Viewport, float GridStep) {
  TDragView V;
  if (Viewer == nullptr) return V;
  V.HasViewer = true;
  V.Viewport = Viewport;
  V.Width = Viewer->width();
  V.Height = Viewer->height();
  V.GridStep = GridStep;
  if (const TGLCamera* C = Viewer->Camera()) {
    V.HasCamera = true;
    V.CameraPosition = C->AbsolutePosition();
    // Without a target object TargetPosition keeps its default, while the distance still comes
    // from the camera.
    if (const TGLBaseSceneObject* T = C->TargetObject()) V.TargetPosition = T->AbsolutePosition();
    V.DistanceToTarget = C->DistanceToTarget();
    V.NearPlaneBias = C->NearPlaneBias;
    V.FocalLength = C->FocalLength;
  }
  // The lambdas keep this bare pointer and own nothing.
  const TGLSceneBuffer* B = &Viewer->Buffer;
  V.ScreenToWorld = [B](float X, float Y) { return B->ScreenToWorld(X, Y, 0); };
  V.OrthoScreenToWorld = [B](float X, float Y) { return B->OrthoScreenToWorld(X, Y); };
  return V;
}
