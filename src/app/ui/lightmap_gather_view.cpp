#include "app/ui/lightmap_gather_view.h"

#include "app/ui/main_scene.h"
#include "engine/render/camera.h"
#include "engine/render/lines_points.h"
#include "engine/render/scene_viewer.h"
#include "engine/vector_geometry.h"
#include "meshedit/display_copies.h"

TLightmapGatherView::TLightmapGatherView(TMainScene& Scene, TDisplayCopies& Displays)
    : FScene(Scene), FDisplays(Displays) {}

TLightmapGatherView::~TLightmapGatherView() {
  EndGather();
}

bool TLightmapGatherView::BeginGather(int32_t Size, int32_t WorldColor) {
  if (!FScene.GLCamera2 || !FScene.Viewer || Size <= 0) return false;
  FViewer = std::make_unique<TGLMemoryViewer>(Size, Size);
  if (!FViewer->Valid()) {
    FViewer.reset();
    return false;
  }
  TGLSceneBuffer& B = FViewer->Buffer;
  B.CopySettings(FScene.Viewer->Buffer);
  B.Camera = FScene.GLCamera2;
  B.Lighting = false;
  B.BackgroundColor = {static_cast<float>(WorldColor & 0xFF) / 255,
                       static_cast<float>((WorldColor >> 8) & 0xFF) / 255,
                       static_cast<float>((WorldColor >> 16) & 0xFF) / 255, 1};
  // The main camera's depth range suits the scene's size; a texel sees its neighbours much
  // closer than the main camera sees the model, so the near plane comes a hundred times closer.
  FScene.GLCamera2->NearPlaneBias = FScene.GLCamera1->NearPlaneBias / 100;
  FScene.GLCamera2->DepthOfView = FScene.GLCamera1->DepthOfView;
  FScene.GLCamera2->SceneScale = FScene.GLCamera1->SceneScale;
  return true;
}

void TLightmapGatherView::SetGatherFocal(float Focal) {
  // The window's focal length is in pixels of the gather's view (its field of view spans Size
  // pixels); the engine's camera measures it against a 36 mm frame across the view.
  if (!FScene.GLCamera2 || !FViewer) return;
  FScene.GLCamera2->FocalLength = Focal * 36.0f / static_cast<float>(FViewer->Width());
}

QImage TLightmapGatherView::GatherSnapshot(const TAffineVector& Position,
                                           const TAffineVector& Direction,
                                           const TAffineVector& Up) {
  if (!FViewer) return {};
  TGLCamera& Camera = *FScene.GLCamera2;
  Camera.SetAbsolutePosition(Position);
  FScene.DCCam2Target->SetAbsolutePosition(VectorAdd(Position, VectorScale(Direction, 10)));
  Camera.SetDirection(Direction);
  Camera.SetUp(Up);
  Camera.StructureChanged();
  const QImage Shot = FViewer->Render();
  return Shot.isNull() ? Shot : Shot.convertToFormat(QImage::Format_RGB32);
}

void TLightmapGatherView::EndGather() {
  FViewer.reset();
}

void TLightmapGatherView::DisplaysChanged() {
  // The lightmap coordinates and materials made so far are drawn from now on.
  FDisplays.RequestRebuild(true, true, true);
  FDisplays.DisplayCopiesStructureChanged();
}

void TLightmapGatherView::ClearDebugLines() {
  if (!FScene.DebugLines) return;
  FScene.DebugLines->ClearNodes();
  FScene.DebugLines->StructureChanged();
}

void TLightmapGatherView::AddDebugLine(const TAffineVector& From, const TAffineVector& To) {
  if (!FScene.DebugLines) return;
  FScene.DebugLines->AddNode(From);
  FScene.DebugLines->AddNode(To);
  FScene.DebugLines->StructureChanged();
}
