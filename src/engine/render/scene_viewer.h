#pragma once

// Drawing a scene through a camera: the scene buffer (what one viewer draws with: camera,
// background, lighting, face culling, anti-aliasing, render hooks, conversions between screen
// and world, picking), the on-screen viewer on a QOpenGLWidget, and the off-screen viewer that
// draws into a framebuffer object. Screen coordinates of the conversions count rows from the
// bottom, as GL does; pixel picking takes widget coordinates (rows from the top).

#include <QImage>
#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/render_context.h"

class TGLLightSource;

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

enum TGLAntiAliasing : uint8_t {
  aaDefault,
  aaNone,
  aa2x,
  aa2xHQ,
  aa4x,
  aa4xHQ,
  aa6x,
  aa8x,
  aa16x,
  csa8x,
  csa8xHQ,
  csa16x,
  csa16xHQ
};
constexpr int32_t AntiAliasingModeCount = csa16xHQ + 1;
// The modes' names, in order ("aaDefault" .. "csa16xHQ").
extern const char* const AntiAliasingNames[AntiAliasingModeCount];
enum TVSyncMode : uint8_t { vsmSync, vsmNoSync };

// Samples of a multisampled surface for the anti-aliasing mode (0 for none).
int32_t AntiAliasingSamples(TGLAntiAliasing Mode);
// The surface format of the viewers: OpenGL 2.1 compatibility profile with depth and stencil;
// vertical sync as swap interval 1, none as 0.
QSurfaceFormat ViewerSurfaceFormat(int32_t Samples = 0, TVSyncMode VSync = vsmSync);

class TGLSceneBuffer {
 public:
  TGLSceneBuffer() = default;
  TGLSceneBuffer(const TGLSceneBuffer&) = delete;
  TGLSceneBuffer& operator=(const TGLSceneBuffer&) = delete;

  TGLCamera* Camera = nullptr;  // not owned
  TVector BackgroundColor{0.5f, 0.5f, 0.5f, 1};
  TVector AmbientColor{0.2f, 0.2f, 0.2f, 1};
  bool Lighting = true;
  bool FaceCulling = true;
  bool DepthTest = true;
  TGLAntiAliasing AntiAliasing = aaDefault;
  TVSyncMode VSync = vsmNoSync;
  // The buffer whose view this one draws: objects bound to a viewer take it for that viewer.
  // Null: this buffer itself.
  const TGLSceneBuffer* DrawnAs = nullptr;
  // Called with the camera's matrices loaded, before and after the scene's objects.
  std::function<void(TGLSceneBuffer&, TGLRenderContextInfo&)> OnBeforeRender;
  std::function<void(TGLSceneBuffer&, TGLRenderContextInfo&)> OnAfterRender;

  // Copies the view settings (not the identity, hooks or camera) of another buffer.
  void CopySettings(const TGLSceneBuffer& From);

  // Draws the scene of the camera into the bound framebuffer of the current context.
  void Render(int32_t Width, int32_t Height);
  // Draws the part of a FullWidth x FullHeight picture whose lower-left pixel is (X, Y), rows
  // from the bottom, into a Width x Height framebuffer: the camera sees the whole picture, the
  // framebuffer gets its tile.
  void RenderRegion(int32_t FullWidth, int32_t FullHeight, int32_t X, int32_t Y, int32_t Width,
                    int32_t Height);
  // Draws identification colours and reads the object under pixel (X, Y from the bottom);
  // null for none. The bound framebuffer's content is overwritten.
  TGLBaseSceneObject* PickObject(int32_t Width, int32_t Height, int32_t X, int32_t Y);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void SetSize(int32_t Width, int32_t Height);
  uint64_t FrameCount() const { return FFrameCount; }

  // Conversions with the camera and the buffer's size; rows from the bottom, depth 0 at the
  // near and 1 at the far plane.
  TAffineVector WorldToScreen(const TAffineVector& P) const;
  TAffineVector ScreenToWorld(float X, float Y, float Depth) const;
  // The unit direction of the ray through a pixel, and its start (the camera for a perspective
  // camera, the near plane for an orthographic one).
  TAffineVector ScreenToVector(float X, float Y) const;
  bool ScreenRay(float X, float Y, TAffineVector& Origin, TAffineVector& Direction) const;
  // The world point under a pixel in the plane through the camera target (or, without a
  // target, at the camera's distance 1 in front of the near plane) facing the camera.
  TAffineVector OrthoScreenToWorld(float X, float Y) const;

  // Renders into a new 24-bit picture of round(width x Scale) x round(height x Scale) pixels
  // through an off-screen viewer of its own that draws as this buffer (objects bound to this
  // buffer appear, as in the viewer; lines, points and screen-space objects grow with the
  // picture, so it shows the view at more pixels).
  // The picture is drawn in tiles of at most RenderTileSize pixels a side, so its size is bound
  // by memory only, not by the largest framebuffer. Null when the picture or the off-screen
  // viewer cannot be made.
  QImage RenderToImage(float Scale) const;
  static constexpr int32_t RenderTileSize = 2048;

 private:
  TMatrix ViewProjection() const;
  int32_t FWidth = 1;
  int32_t FHeight = 1;
  uint64_t FFrameCount = 0;
  // The scene's lights of the frame being drawn; kept so that a frame allocates nothing.
  std::vector<const TGLLightSource*> FLights;
};

class TGLSceneViewer : public QOpenGLWidget {
  Q_OBJECT
 public:
  // Samples: of the multisampled surface (0 for none). A GL widget keeps the surface it was
  // made with, so another sample count means another viewer (Recreate).
  explicit TGLSceneViewer(QWidget* Parent = nullptr, int32_t Samples = 0);
  ~TGLSceneViewer() override;

 private:
  // Owned here until a successor takes it; declared before Buffer, which refers to it.
  std::shared_ptr<TGLSceneBuffer> FBuffer;

 public:
  // Scene objects keep the address of their viewer's buffer: it stays the same object when the
  // viewer is made again.
  TGLSceneBuffer& Buffer;
  int32_t Tag = 0;

  int32_t Samples() const { return FSamples; }
  // Makes a viewer with the given sample count in this one's place (parent, geometry,
  // visibility, tag, handlers) that takes over this one's buffer (camera, settings, hooks and
  // the scene objects bound to it). The caller frees this viewer and uses the returned one.
  TGLSceneViewer* Recreate(int32_t Samples);

  TGLCamera* Camera() const { return Buffer.Camera; }
  void SetCamera(TGLCamera* Camera);
  // The buffer keeps the mode; a viewer not drawn yet also takes it into its surface format (a
  // surface once made keeps the swap interval it was made with).
  void SetVSync(TVSyncMode Mode);

  using TMouseEvent = std::function<void(TGLSceneViewer&, QMouseEvent&)>;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  std::function<void(TGLSceneViewer&, QWheelEvent&)> OnMouseWheel;

  // The picture as last drawn.
  QImage Snapshot();
  QImage RenderToImage(float Scale) const { return Buffer.RenderToImage(Scale); }
  // The object under widget pixel (X, Y from the top); null for none.
  TGLBaseSceneObject* GetPickedObject(int32_t X, int32_t Y);

 protected:
  void initializeGL() override;
  void resizeGL(int W, int H) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;

 private:
  TGLSceneViewer(QWidget* Parent, int32_t Samples, std::shared_ptr<TGLSceneBuffer> Shared);
  int32_t FSamples = 0;
};

// Draws a scene buffer off screen, into a framebuffer object of its own context.
class TGLMemoryViewer {
 public:
  TGLMemoryViewer(int32_t Width, int32_t Height, int32_t Samples = 0);
  ~TGLMemoryViewer();
  TGLMemoryViewer(const TGLMemoryViewer&) = delete;
  TGLMemoryViewer& operator=(const TGLMemoryViewer&) = delete;

  TGLSceneBuffer Buffer;
  // Whether the context and framebuffer could be made.
  bool Valid() const { return FValid; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // Renders and returns the picture (RGB, 24 bits); null when not valid.
  QImage Render();
  // Renders the tile of a FullWidth x FullHeight picture whose top-left pixel is (Left, Top)
  // into the framebuffer and copies its rows that lie inside the picture into Target (24-bit,
  // FullWidth x FullHeight). False when not valid.
  bool RenderTile(QImage& Target, int32_t Left, int32_t Top);
  // The object under pixel (X, Y from the top); null for none.
  TGLBaseSceneObject* GetPickedObject(int32_t X, int32_t Y);

 private:
  int32_t FWidth, FHeight;
  bool FValid = false;
  std::unique_ptr<QOffscreenSurface> FSurface;
  std::unique_ptr<QOpenGLContext> FContext;
  std::unique_ptr<QOpenGLFramebufferObject> FFbo;
};
