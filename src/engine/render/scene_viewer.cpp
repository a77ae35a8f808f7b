/*
 * Draws a scene through a camera into whatever framebuffer is current, and answers questions about
 * the picture: which object lies under a pixel, and how pixels and world points correspond.
 * TGLSceneBuffer does this work and needs a current context for drawing and picking; the on-screen
 * and off-screen viewers supply the context and framebuffer around it. The buffer remembers the
 * size of its last render, pick or resize, and the coordinate conversions use that size. Large
 * pictures are put together from tiles that an off-screen viewer draws one at a time.
 */
#include "engine/render/scene_viewer.h"

#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/core_routines.h"
#include "engine/render/gl_headers.h"
#include "engine/render/gl_materials.h"
#include "engine/render/light_source.h"
#include "engine/vector_geometry.h"

const char* const AntiAliasingNames[AntiAliasingModeCount] = {
    "aaDefault", "aaNone", "aa2x",  "aa2xHQ",  "aa4x",   "aa4xHQ",  "aa6x",
    "aa8x",      "aa16x",  "csa8x", "csa8xHQ", "csa16x", "csa16xHQ"};

int32_t AntiAliasingSamples(TGLAntiAliasing Mode) {
  // Coverage-sampled modes ask for their colour sample count; drivers without coverage
  // sampling give plain multisampling with it.
  switch (Mode) {
    case aa2x:
    case aa2xHQ:
      return 2;
    case aa4x:
    case aa4xHQ:
      return 4;
    case aa6x:
      return 6;
    case aa8x:
    case csa8x:
    case csa8xHQ:
      return 8;
    case aa16x:
    case csa16x:
    case csa16xHQ:
      return 16;
    // aaDefault and aaNone ask for no samples; ViewerSurfaceFormat turns the 0 into -1, with which
    // Qt leaves the count unset.
    default:
      return 0;
  }
}

QSurfaceFormat ViewerSurfaceFormat(int32_t Samples, TVSyncMode VSync) {
  QSurfaceFormat F;
  F.setRenderableType(QSurfaceFormat::OpenGL);
  // The drawing relies on fixed-function GL such as the matrix stack and the built-in lights,
  // which a core profile lacks.
  F.setVersion(2, 1);
  F.setProfile(QSurfaceFormat::CompatibilityProfile);
  F.setDepthBufferSize(24);
  F.setStencilBufferSize(8);
  F.setSamples(Samples > 0 ? Samples : -1);
  F.setSwapInterval(VSync == vsmSync ? 1 : 0);
  return F;
}

namespace {

// The shining light sources of the visible part of the tree, in tree order, at most eight.
void CollectLights(const TGLBaseSceneObject& O, std::vector<const TGLLightSource*>& Out) {
  // A hidden object takes its whole subtree out, while a light that is merely not shining still
  // has its children searched. The limit is tested again after each recursion and at most one
  // light is added per step, so it is never passed.
  for (int32_t I = 0; I < O.Count() && Out.size() < MaxGLLights; ++I) {
    const TGLBaseSceneObject* C = O.Children(I);
    if (!C->Visible) continue;
    if (const auto* L = dynamic_cast<const TGLLightSource*>(C); L != nullptr && L->Shining) {
      Out.push_back(L);
    }
    CollectLights(*C, Out);
  }
}

}  // namespace

// Camera, size, DrawnAs and the render handlers are not copied; RenderToImage sets what it needs
// of these itself.
void TGLSceneBuffer::CopySettings(const TGLSceneBuffer& From) {
  BackgroundColor = From.BackgroundColor;
  AmbientColor = From.AmbientColor;
  Lighting = From.Lighting;
  FaceCulling = From.FaceCulling;
  DepthTest = From.DepthTest;
  AntiAliasing = From.AntiAliasing;
  VSync = From.VSync;
}

void TGLSceneBuffer::SetSize(int32_t Width, int32_t Height) {
  // Never below 1, because the pixel conversions and PixelScale divide by the size.
  FWidth = Width > 0 ? Width : 1;
  FHeight = Height > 0 ? Height : 1;
}

TMatrix TGLSceneBuffer::ViewProjection() const {
  if (Camera == nullptr) return IdentityHmgMatrix;
  return MatrixMultiply(Camera->ViewMatrix(), Camera->ProjectionMatrix(FWidth, FHeight));
}

void TGLSceneBuffer::Render(int32_t Width, int32_t Height) {
  RenderRegion(Width, Height, 0, 0, Width, Height);
}

// The full size decides the projection, and Width and Height the part that is drawn. X and Y give
// the tile's lower left corner counted from the bottom of the picture, as GL does, and may be
// negative when the tile hangs over the edge.
void TGLSceneBuffer::RenderRegion(int32_t FullWidth, int32_t FullHeight, int32_t X, int32_t Y,
                                  int32_t Width, int32_t Height) {
  SetSize(FullWidth, FullHeight);
  ++FFrameCount;
  GLResources::CollectGarbage();
  AdvanceTextureCacheFrame();
  const int32_t TileW = Width > 0 ? Width : 1, TileH = Height > 0 ? Height : 1;
  glViewport(0, 0, TileW, TileH);
  glClearColor(BackgroundColor[0], BackgroundColor[1], BackgroundColor[2], BackgroundColor[3]);
  // glClear obeys the depth mask, so with writing off the old depths would stay.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  TGLScene* Scene = Camera != nullptr ? Camera->Scene() : nullptr;
  if (Scene == nullptr) return;

  TGLRenderContextInfo Rci;
  Rci.Buffer = DrawnAs != nullptr ? DrawnAs : this;
  Rci.Camera = Camera;
  // Screen-space objects are placed in the pixels of the viewer whose view is drawn, so a
  // larger picture of that view shows them scaled with it.
  Rci.ViewportWidth = DrawnAs != nullptr ? DrawnAs->Width() : FWidth;
  Rci.ViewportHeight = DrawnAs != nullptr ? DrawnAs->Height() : FHeight;
  // A view 800 pixels wide drawn as a picture of 2400 gives 3. The full width is used, so the
  // tiles of one picture agree.
  Rci.PixelScale = static_cast<float>(FWidth) / static_cast<float>(std::max(Rci.ViewportWidth, 1));
  Rci.CameraPosition = Camera->AbsolutePosition();
  Rci.CameraDirection = Camera->ViewDirection();
  Rci.ViewMatrix = Camera->ViewMatrix();
  Rci.ProjectionMatrix = Camera->ProjectionMatrix(FWidth, FHeight);
  if (X != 0 || Y != 0 || TileW != FWidth || TileH != FHeight) {
    // Maps the tile's part of the picture onto the whole framebuffer, after the projection.
    const float Fw = static_cast<float>(FWidth), Fh = static_cast<float>(FHeight);
    const float Tw = static_cast<float>(TileW), Th = static_cast<float>(TileH);
    TMatrix T = IdentityHmgMatrix;
    // For a picture 2000 wide and a tile of 1000 at X = 1000, the scale is 2 and the offset (2000
    // - 2000 - 1000) / 1000 = -1. The tile's left edge, at 0 in the whole picture, goes to -1 and
    // its right edge stays at 1.
    T[0][0] = Fw / Tw;
    T[1][1] = Fh / Th;
    T[3][0] = (Fw - 2 * static_cast<float>(X) - Tw) / Tw;
    T[3][1] = (Fh - 2 * static_cast<float>(Y) - Th) / Th;
    Rci.TileMatrix = T;
    Rci.ProjectionMatrix = MatrixMultiply(Rci.ProjectionMatrix, T);
  }
  Rci.BufferFaceCulling = FaceCulling;
  Rci.BufferLighting = Lighting;
  Rci.FrameNumber = FFrameCount;

  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(&Rci.ProjectionMatrix[0][0]);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&Rci.ViewMatrix[0][0]);

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDepthFunc(GL_LEQUAL);
  // What draws lines or points without a width of its own (a wire frame) draws one pixel of the
  // view wide.
  glLineWidth(Rci.PixelScale);
  glPointSize(Rci.PixelScale);
  if (DepthTest) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // The depth test was just set by direct GL calls, which the cache does not see.
  Rci.GLStates.Reset();
  glShadeModel(GL_SMOOTH);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  if (FaceCulling) {
    glEnable(GL_CULL_FACE);
  } else {
    glDisable(GL_CULL_FACE);
  }
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE1);
  glDisable(GL_TEXTURE_2D);
  // Unit 0 must be left active, as later texture calls act on the active unit.
  glActiveTexture(GL_TEXTURE0);
  if (AntiAliasingSamples(AntiAliasing) > 0) {
    glEnable(GL_MULTISAMPLE);
  } else {
    glDisable(GL_MULTISAMPLE);
  }
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, AmbientColor.data());
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
  std::vector<const TGLLightSource*>& Lights = FLights;
  Lights.clear();
  CollectLights(Scene->Objects(), Lights);
  // Lights beyond the collected ones are switched off, or those of an earlier frame would go on
  // shining. This must follow the loading of the view matrix, because GL transforms a light's
  // position by the model-view matrix current when it is set.
  for (int32_t I = 0; I < MaxGLLights; ++I) {
    if (static_cast<size_t>(I) < Lights.size()) {
      Lights[static_cast<size_t>(I)]->SetupGLLight(I);
    } else {
      glDisable(GL_LIGHT0 + static_cast<GLenum>(I));
    }
  }
  if (Lighting) {
    glEnable(GL_LIGHTING);
  } else {
    glDisable(GL_LIGHTING);
  }
  glColor4f(1, 1, 1, 1);

  if (OnBeforeRender) OnBeforeRender(*this, Rci);
  Scene->Objects().RenderChildren(Rci);
  if (OnAfterRender) OnAfterRender(*this, Rci);
  glPopAttrib();
}

// Draws each pickable object in a colour made from its place in the list, then reads one pixel
// back and turns it into that place. X and Y count from the lower left corner. The render handlers
// are not called, so what they draw cannot be hit.
TGLBaseSceneObject* TGLSceneBuffer::PickObject(int32_t Width, int32_t Height, int32_t X,
                                               int32_t Y) {
  SetSize(Width, Height);
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return nullptr;
  TGLScene* Scene = Camera != nullptr ? Camera->Scene() : nullptr;
  if (Scene == nullptr) return nullptr;
  std::vector<TGLBaseSceneObject*> Picked;
  TGLRenderContextInfo Rci;
  Rci.Buffer = this;
  Rci.Camera = Camera;
  Rci.ViewportWidth = FWidth;
  Rci.ViewportHeight = FHeight;
  Rci.CameraPosition = Camera->AbsolutePosition();
  Rci.CameraDirection = Camera->ViewDirection();
  Rci.ViewMatrix = Camera->ViewMatrix();
  Rci.ProjectionMatrix = Camera->ProjectionMatrix(FWidth, FHeight);
  Rci.IgnoreMaterials = true;
  Rci.PickMode = true;
  Rci.PickList = &Picked;
  Rci.BufferFaceCulling = FaceCulling;
  Rci.BufferLighting = false;

  glViewport(0, 0, FWidth, FHeight);
  glClearColor(0, 0, 0, 0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(&Rci.ProjectionMatrix[0][0]);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&Rci.ViewMatrix[0][0]);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  // On whatever the DepthTest setting says, so that the nearest object wins the pixel.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Lighting, textures, blending, dithering, multisampling and smooth shading could each alter a
  // colour, and an altered colour names another object.
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_DITHER);
  glDisable(GL_MULTISAMPLE);
  glShadeModel(GL_FLAT);
  if (FaceCulling) {
    glEnable(GL_CULL_FACE);
  } else {
    glDisable(GL_CULL_FACE);
  }
  Scene->Objects().RenderChildren(Rci);
  glPopAttrib();
  GLubyte Pixel[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(X, Y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, Pixel);
  const uint32_t Id = Pixel[0] | (Pixel[1] << 8) | (Pixel[2] << 16);
  // 0 is the background or an object that is not pickable. A number past the end can come from an
  // object that set a colour of its own.
  if (Id == 0 || Id > Picked.size()) return nullptr;
  return Picked[Id - 1];
}

TAffineVector TGLSceneBuffer::WorldToScreen(const TAffineVector& P) const {
  const TVector C = VectorTransform(VectorMake(P, 1), ViewProjection());
  // The zero result looks like a real corner point, so callers cannot tell this case apart.
  if (C[3] == 0) return {0, 0, 0};
  return {(C[0] / C[3] + 1) / 2 * static_cast<float>(FWidth),
          (C[1] / C[3] + 1) / 2 * static_cast<float>(FHeight), (C[2] / C[3] + 1) / 2};
}

TAffineVector TGLSceneBuffer::ScreenToWorld(float X, float Y, float Depth) const {
  TMatrix Inverse = ViewProjection();
  if (!InvertMatrix(Inverse)) return {0, 0, 0};
  const TVector Ndc{X / static_cast<float>(FWidth) * 2 - 1, Y / static_cast<float>(FHeight) * 2 - 1,
                    Depth * 2 - 1, 1};
  const TVector W = VectorTransform(Ndc, Inverse);
  if (W[3] == 0) return {0, 0, 0};
  return {W[0] / W[3], W[1] / W[3], W[2] / W[3]};
}

bool TGLSceneBuffer::ScreenRay(float X, float Y, TAffineVector& Origin,
                               TAffineVector& Direction) const {
  if (Camera == nullptr) return false;
  const TAffineVector Near = ScreenToWorld(X, Y, 0);
  const TAffineVector Far = ScreenToWorld(X, Y, 1);
  const TAffineVector D = VectorSubtract(Far, Near);
  // Also taken when the view cannot be inverted: both points are then zero. The outputs are left
  // untouched.
  if (!(VectorLength(D) > 0)) return false;
  Direction = VectorNormalize(D);
  // Perspective rays all start at the eye; orthogonal ones are parallel, so each starts at its own
  // point on the near plane.
  Origin = Camera->CameraStyle == csOrthogonal ? Near : Camera->AbsolutePosition();
  return true;
}

TAffineVector TGLSceneBuffer::ScreenToVector(float X, float Y) const {
  TAffineVector Origin, Direction;
  if (!ScreenRay(X, Y, Origin, Direction)) return {0, 0, -1};
  return Direction;
}

TAffineVector TGLSceneBuffer::OrthoScreenToWorld(float X, float Y) const {
  TAffineVector Origin, Direction;
  if (Camera == nullptr || !ScreenRay(X, Y, Origin, Direction)) return {0, 0, 0};
  const TAffineVector Forward = Camera->ViewDirection();
  const TAffineVector Eye = Camera->AbsolutePosition();
  // The point is sought on a plane facing the camera: through the target when there is one, else
  // just behind the near plane.
  float Distance = Camera->NearPlane() + 1;
  if (const TGLBaseSceneObject* T = Camera->TargetObject()) {
    Distance = VectorDotProduct(VectorSubtract(T->AbsolutePosition(), Eye), Forward);
  }
  const float Along = VectorDotProduct(Direction, Forward);
  if (std::fabs(Along) < 1e-12f) return Origin;
  // Solves for the step along the ray that reaches the plane. With the origin at the eye, Distance
  // 10 and Along 0.8, it is 12.5.
  const float T = (Distance - VectorDotProduct(VectorSubtract(Origin, Eye), Forward)) / Along;
  return VectorAdd(Origin, VectorScale(Direction, T));
}

QImage TGLSceneBuffer::RenderToImage(float Scale) const {
  const double Sw = static_cast<double>(FWidth) * Scale, Sh = static_cast<double>(FHeight) * Scale;
  // Checked as doubles before the conversion to int, and written so that NaN fails too.
  if (!(Sw >= 0.5 && Sh >= 0.5 && Sw < 2.0e9 && Sh < 2.0e9)) return {};
  const int32_t W = RoundToInt(Sw), H = RoundToInt(Sh);
  QImage Picture(W, H, QImage::Format_RGB888);
  if (Picture.isNull()) return {};
  TGLMemoryViewer Memory(std::min(W, RenderTileSize), std::min(H, RenderTileSize),
                         AntiAliasingSamples(AntiAliasing));
  Memory.Buffer.CopySettings(*this);
  Memory.Buffer.Camera = Camera;
  // Objects bound to this buffer recognise it through DrawnAs and appear in the picture as they do
  // in the view.
  Memory.Buffer.DrawnAs = this;
  Memory.Buffer.OnBeforeRender = OnBeforeRender;
  Memory.Buffer.OnAfterRender = OnAfterRender;
  // Tiles keep their full size at the right and bottom edges; RenderTile copies only the part
  // inside. With tiles of 1000, a width of 2500 starts them at 0, 1000 and 2000.
  for (int32_t Top = 0; Top < H; Top += Memory.Height()) {
    for (int32_t Left = 0; Left < W; Left += Memory.Width()) {
      if (!Memory.RenderTile(Picture, Left, Top)) return {};
    }
  }
  return Picture;
}

// ---- On-screen viewer ----

TGLSceneViewer::TGLSceneViewer(QWidget* Parent, int32_t Samples)
    : TGLSceneViewer(Parent, Samples, std::make_shared<TGLSceneBuffer>()) {}

// Buffer refers to what FBuffer owns, so FBuffer must be declared before it in the class. The
// format is set here because it has no effect once the widget has its context.
TGLSceneViewer::TGLSceneViewer(QWidget* Parent, int32_t Samples,
                               std::shared_ptr<TGLSceneBuffer> Shared)
    : QOpenGLWidget(Parent), FBuffer(std::move(Shared)), Buffer(*FBuffer), FSamples(Samples) {
  setFormat(ViewerSurfaceFormat(Samples, FBuffer->VSync));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}

// The sample count is fixed when the context is made, so changing it takes a new widget. Both
// widgets share one buffer, which carries the camera and settings over. Visibility and focus are
// read before this widget is hidden, since hiding loses them. The old widget is not deleted; that
// is left to the caller.
TGLSceneViewer* TGLSceneViewer::Recreate(int32_t Samples) {
  auto* V = new TGLSceneViewer(parentWidget(), Samples, FBuffer);
  V->Tag = Tag;
  V->OnMouseDown = OnMouseDown;
  V->OnMouseMove = OnMouseMove;
  V->OnMouseUp = OnMouseUp;
  V->OnMouseWheel = OnMouseWheel;
  V->setObjectName(objectName());
  V->setGeometry(geometry());
  V->setVisible(isVisible());
  if (hasFocus()) V->setFocus();
  hide();
  return V;
}

TGLSceneViewer::~TGLSceneViewer() {
  // GL names of this viewer's group are freed while its context still exists.
  makeCurrent();
  GLResources::CollectGarbage();
  doneCurrent();
}

void TGLSceneViewer::SetCamera(TGLCamera* Camera) {
  Buffer.Camera = Camera;
  update();
}

void TGLSceneViewer::SetVSync(TVSyncMode Mode) {
  Buffer.VSync = Mode;
  // With a context already made, the mode is only stored in the buffer, where a viewer made by
  // Recreate picks it up.
  if (context() == nullptr) setFormat(ViewerSurfaceFormat(FSamples, Mode));
}

QImage TGLSceneViewer::Snapshot() {
  return grabFramebuffer().convertToFormat(QImage::Format_RGB888);
}

namespace {

// Picks in a single-sampled framebuffer of its own (the identification colours must be read
// back exactly), with the buffer's context current. X and Y count from the top.
TGLBaseSceneObject* PickInOwnFramebuffer(TGLSceneBuffer& Buffer, int W, int H, int X, int Y) {
  QOpenGLFramebufferObjectFormat F;
  F.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  QOpenGLFramebufferObject Fbo(W > 0 ? W : 1, H > 0 ? H : 1, F);
  if (!Fbo.isValid() || !Fbo.bind()) return nullptr;
  // Turns the row counted from the top into GL's: with H = 100, row 0 becomes 99.
  TGLBaseSceneObject* Result = Buffer.PickObject(W, H, X, H - 1 - Y);
  Fbo.release();
  return Result;
}

}  // namespace

TGLBaseSceneObject* TGLSceneViewer::GetPickedObject(int32_t X, int32_t Y) {
  if (!isValid()) return nullptr;
  makeCurrent();
  const qreal Ratio = devicePixelRatioF();
  // Mouse positions are in logical pixels and the picture in device pixels: at a ratio of 1.5,
  // (100, 40) becomes (150, 60). The size is worked out as in paintGL, so a hit matches what is
  // seen.
  const int W = static_cast<int>(width() * Ratio), H = static_cast<int>(height() * Ratio);
  TGLBaseSceneObject* Result =
      PickInOwnFramebuffer(Buffer, W, H, static_cast<int>(X * Ratio), static_cast<int>(Y * Ratio));
  doneCurrent();
  return Result;
}

void TGLSceneViewer::initializeGL() {}

void TGLSceneViewer::resizeGL(int W, int H) {
  Buffer.SetSize(W, H);
}

void TGLSceneViewer::paintGL() {
  const qreal Ratio = devicePixelRatioF();
  Buffer.Render(static_cast<int32_t>(width() * Ratio), static_cast<int32_t>(height() * Ratio));
}

void TGLSceneViewer::mousePressEvent(QMouseEvent* Event) {
  if (OnMouseDown) OnMouseDown(*this, *Event);
}

void TGLSceneViewer::mouseMoveEvent(QMouseEvent* Event) {
  if (OnMouseMove) OnMouseMove(*this, *Event);
}

void TGLSceneViewer::mouseReleaseEvent(QMouseEvent* Event) {
  if (OnMouseUp) OnMouseUp(*this, *Event);
}

void TGLSceneViewer::wheelEvent(QWheelEvent* Event) {
  if (OnMouseWheel) {
    OnMouseWheel(*this, *Event);
  } else {
    QOpenGLWidget::wheelEvent(Event);
  }
}

// ---- Off-screen viewer ----

TGLMemoryViewer::TGLMemoryViewer(int32_t Width, int32_t Height, int32_t Samples)
    : FWidth(Width > 0 ? Width : 1), FHeight(Height > 0 ? Height : 1) {
  FContext = std::make_unique<QOpenGLContext>();
  // No samples here, because the drawing goes to the framebuffer object, which has its own count.
  FContext->setFormat(ViewerSurfaceFormat(0));
  // Sharing has to be set before create() and lets this context use buffers and textures made in
  // the other contexts of that group.
  if (QOpenGLContext* Shared = QOpenGLContext::globalShareContext()) {
    FContext->setShareContext(Shared);
  }
  if (!FContext->create()) return;
  FSurface = std::make_unique<QOffscreenSurface>();
  FSurface->setFormat(FContext->format());
  FSurface->create();
  if (!FSurface->isValid() || !FContext->makeCurrent(FSurface.get())) return;
  QOpenGLFramebufferObjectFormat F;
  F.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  if (Samples > 0) F.setSamples(Samples);
  FFbo = std::make_unique<QOpenGLFramebufferObject>(FWidth, FHeight, F);
  // The early returns above do not reach this; the drawing and picking methods test FValid before
  // they touch the context.
  FValid = FFbo->isValid();
  FContext->doneCurrent();
}

TGLMemoryViewer::~TGLMemoryViewer() {
  if (FContext && FSurface && FContext->makeCurrent(FSurface.get())) {
    // The framebuffer object is released while its context is current, before the members are
    // destroyed.
    FFbo.reset();
    GLResources::CollectGarbage();
    FContext->doneCurrent();
  }
}

TGLBaseSceneObject* TGLMemoryViewer::GetPickedObject(int32_t X, int32_t Y) {
  if (!FValid || !FContext->makeCurrent(FSurface.get())) return nullptr;
  TGLBaseSceneObject* Result = PickInOwnFramebuffer(Buffer, FWidth, FHeight, X, Y);
  FContext->doneCurrent();
  return Result;
}

bool TGLMemoryViewer::RenderTile(QImage& Target, int32_t Left, int32_t Top) {
  if (!FValid || !FContext->makeCurrent(FSurface.get())) return false;
  const int32_t W = Target.width(), H = Target.height();
  FFbo->bind();
  // Top counts downwards and GL upwards. With H = 2500, a tile height of 1000 and Top = 2000, Y is
  // -500: the tile hangs below the picture and its upper 500 rows hold the part that counts.
  Buffer.RenderRegion(W, H, Left, H - Top - FHeight, FWidth, FHeight);
  glFinish();
  const QImage Tile = FFbo->toImage().convertToFormat(QImage::Format_RGB888);
  FFbo->release();
  GLResources::CollectGarbage();
  // Leaves no context current, so a caller that had one must make it current again.
  FContext->doneCurrent();
  const int32_t Columns = std::min(FWidth, W - Left), Rows = std::min(FHeight, H - Top);
  if (Tile.width() < Columns || Tile.height() < Rows) return false;
  for (int32_t R = 0; R < Rows; ++R) {
    // Target must be Format_RGB888, three bytes a pixel. Rows are copied one by one because QImage
    // pads them to a multiple of four bytes.
    std::memcpy(Target.scanLine(Top + R) + static_cast<ptrdiff_t>(Left) * 3, Tile.constScanLine(R),
                static_cast<size_t>(Columns) * 3);
  }
  return true;
}

QImage TGLMemoryViewer::Render() {
  if (!FValid || !FContext->makeCurrent(FSurface.get())) return {};
  FFbo->bind();
  Buffer.Render(FWidth, FHeight);
  glFinish();
  QImage Image = FFbo->toImage().convertToFormat(QImage::Format_RGB888);
  FFbo->release();
  // Frees names given up during the drawing while the context is still current.
  GLResources::CollectGarbage();
  FContext->doneCurrent();
  return Image;
}
