/*
 * Takes six snapshots of a box through one borrowed camera and packs them into a single picture.
 * PhotographImpostor aims the camera at one view after another inside a block guarded by
 * TCameraKeeper, whose destructor puts the camera's own settings back before the snapshots are
 * checked and composed.
 */
#include "primitives/ui/lod_impostor_view.h"

#include "engine/render/camera.h"
#include "engine/render/scene_viewer.h"

TCameraKeeper::TCameraKeeper(TGLCamera& Camera)
    : FCamera(Camera),
      FPosition(Camera.Position),
      FDirection(Camera.Direction),
      FUp(Camera.Up),
      FScale(Camera.Scale),
      FFocalLength(Camera.FocalLength),
      FNearPlaneBias(Camera.NearPlaneBias),
      FTarget(Camera.TargetObject()),
      FStyle(Camera.CameraStyle) {}

TCameraKeeper::~TCameraKeeper() {
  FCamera.Position = FPosition;
  FCamera.Direction = FDirection;
  FCamera.Up = FUp;
  FCamera.Scale = FScale;
  FCamera.FocalLength = FFocalLength;
  FCamera.NearPlaneBias = FNearPlaneBias;
  FCamera.SetTargetObject(FTarget);
  FCamera.CameraStyle = static_cast<TGLCameraStyle>(FStyle);
  // The camera is told of the change last, once its fields hold the kept values.
  FCamera.StructureChanged();
}

bool PhotographImpostor(TGLMemoryViewer& Viewer, TGLCamera& Camera, const TAffineVector& Min,
                        const TAffineVector& Max, bool Orthographic, bool UpAxis,
                        const QColor& BackColor, TImpostorPicture& Picture) {
  const std::array<TImpostorCamera, 6> Views = ImpostorCameras(Min, Max);
  std::array<QImage, 6> Shots;
  std::array<std::array<int32_t, 2>, 6> Sizes{};
  {
    const TCameraKeeper Keep(Camera);
    TGLCamera* Previous = Viewer.Buffer.Camera;
    Viewer.Buffer.Camera = &Camera;
    Camera.SetTargetObject(nullptr);
    Camera.NearPlaneBias = 0.01f;
    if (Orthographic) Camera.CameraStyle = csOrthogonal;
    for (size_t k = 0; k < 6; ++k) {
      const TImpostorCamera& V = Views[k];
      Camera.SetUp(V.Up);
      Camera.SetDirection(V.Direction);
      Camera.SetUp(V.Up);
      Camera.SetAbsolutePosition(V.Position);
      Camera.FocalLength = V.FocalLength;
      Camera.StructureChanged();
      Shots[k] = Viewer.Render();
      // The snapshots after a failed one stay null too, and the check below the block returns
      // before Picture is touched.
      if (Shots[k].isNull()) break;
      Sizes[k] = {Shots[k].width(), Shots[k].height()};
    }
    // The viewer gets its former camera back first; Keep then restores Camera as the block closes.
    Viewer.Buffer.Camera = Previous;
  }
  for (const QImage& Shot : Shots)
    if (Shot.isNull()) return false;
  Picture.Layout = PackImpostor(Views, Sizes, UpAxis);
  Picture.Image = ComposeImpostorImage(Picture.Layout, Shots, BackColor, UpAxis);
  return true;
}
