#pragma once

// The one-or-four viewport manager: viewport 0 is the main window's perspective viewer; 1, 2
// and 3 are orthographic views along X, Y and Z, made at the first switch to four views. It
// lays them out, pans and zooms the axis views smoothly from the per-frame update, fits their
// grids, keeps their labels, orientation pictures and background pictures, and forwards view
// settings to every viewer.

#include <QObject>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/camera_framing.h"
#include "app/ui/viewport_objects.h"
#include "app/viewport_layout.h"

class QWidget;
class QFrame;

// The background pictures of the axis views, kept by the options window.
struct TAxisPictureOptions {
  struct TView {
    std::string FileName;
    bool Show = true;
    bool ReloadRequested = false;
    float Width = 1;
    float Height = 1;
    int32_t Corner = 0;
  };
  // Entries 1..3 (entry 0 unused).
  std::array<TView, 4> Views;
  TAffineVector Offsets{0, 0, 0};
};

// How long ago the user last acted; the viewports keep redrawing for a while after it.
class TActivityClock {
 public:
  virtual ~TActivityClock() = default;
  virtual uint32_t MsSinceActivity() const = 0;
};

class TA4View : public QObject {
  Q_OBJECT
 public:
  // Grids parent (cameras, grids, axis lines and background planes go under it), HUD parent
  // (labels and orientation pictures), the control that holds the viewers and the activity
  // clock (none: always recent).
  TA4View(TGLBaseSceneObject* GridsParent, TGLBaseSceneObject* HudParent, QWidget* ParentControl,
          const TActivityClock* Clock = nullptr);
  ~TA4View() override;

  // ---- Program-wide values it reads and services it calls ----
  float SmoothCamera = 10;
  bool FrontGrid = true;
  bool AxisPictureRefresh = false;
  TAxisPictureOptions PictureOptions;
  void SetActivityClock(const TActivityClock* Clock) { Clock_ = Clock; }

  // ---- State ----
  std::array<QPoint, 4> LastOrbitPoint{};
  TGLBitmapFont* HudFont = nullptr;
  bool FourViews = false;
  bool Maximised = false;
  std::array<TGLSceneViewer*, 4> Viewers{};
  std::array<TGLCamera*, 4> Cameras{};
  std::array<TGLHUDTextVis*, 4> Labels{};
  std::array<TGLHUDSpriteVis*, 4> Pictures{};
  std::array<int32_t, 4> ViewAxis{};
  std::array<int32_t, 4> UpAxis{};
  std::array<int32_t, 4> UpSign{};
  std::array<float, 4> GridStep{};
  std::array<float, 4> PendingZoom{};
  std::array<TGLPlaneVis*, 4> Planes{};
  std::array<float, 4> PendingPanH{};
  std::array<float, 4> PendingPanV{};
  std::array<QPoint, 4> LastCursor{};
  std::array<bool, 4> Dragging{};
  int32_t ActiveViewport = 0;
  std::array<TViewRect, 4> Rects{};
  std::array<TMyXYZGrid*, 6> Grids{};
  TGLLinesInVis* AxisLines = nullptr;
  TGLBaseSceneObject* GridsParent = nullptr;
  TGLBaseSceneObject* HudParent = nullptr;
  QFrame* Frame = nullptr;
  QWidget* ParentControl = nullptr;
  float AxisLength = AxisLineLength;
  float GridExtentFactor = 1;
  bool GridRefitRequested = false;
  bool Panning = false;
  // The step of the main grid, as last handed over.
  float MainGridStep = 1;

  // ---- Operations ----
  void ToggleFourViews(bool WantFour);
  void Relayout();
  void UpdateFrame(bool SuppressRedraw, double DeltaTime);
  void MouseDown(TGLSceneViewer* Viewer, int32_t X, int32_t Y);
  // Orbits the perspective camera while exactly the left button is held.
  void MouseMove(TGLSceneViewer* Viewer, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers,
                 int32_t X, int32_t Y);
  void MouseWheel(int32_t WheelDelta);
  void PanActiveViewTo(const TAffineVector& P);
  void FlipActiveView();
  void FlipActiveUp();
  void ResetActiveView();
  void ApplyAxisTable();
  void SetGridsVisible(bool Visible);
  void SetLighting(bool On);
  void SetBackgroundColor(const TVector& Color);
  // Viewers whose surface has another sample count are made again in their place (the
  // caller's own viewer pointers are taken from Viewers afterwards).
  void SetAntiAliasing(TGLAntiAliasing Mode);
  void SetVSync(bool On);
  void UpdateBackgroundPlanes();
  TVector GetActiveCameraDirection() const;
  std::string ViewLabel(int32_t Viewport) const;
  void SetHudFont(TGLBitmapFont* Font);
  void UpdateGridStep(int32_t Viewport);
  void SetMainGridStep(float Step) { MainGridStep = Step; }
  // The active viewer (null when it does not exist).
  TGLSceneViewer* ActiveViewer() const;
  // Index of a viewer among the four, -1 for another.
  int32_t IndexOfViewer(const TGLSceneViewer* Viewer) const;
  // Redraws the orientation picture of an axis view from its label.
  void UpdateViewPicture(int32_t Viewport);
  // Centres every axis view on the sphere and zooms it to show the sphere whole; axis views made
  // later are framed as they first appear.
  void FrameAxisViews(const TViewFraming& Framing);

 signals:
  // Text for a status bar panel (0..3).
  void StatusTextRequested(int Panel, const QString& Text);
  // A camera moved, panned or zoomed: the user is active.
  void ActivityRenewed();
  // The viewers were laid out again for a new size of their panel (a resize, Maximize or
  // Restore of the window), before they draw at that size.
  void ViewsResized();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void CreateGrids();
  void PlaceGrids();
  void BuildAxisLines();
  void PlaceFrame();
  void SetupAxisCamera(int32_t Viewport);
  TGLSceneViewer* CreateAxisViewer(int32_t Viewport);
  void FillParent(TGLSceneViewer* Viewer);
  // World units per pixel and the horizontal axis of an axis view.
  float PanScale(int32_t Viewport) const;
  bool ActivityRecent() const;
  void FrameAxisView(int32_t Viewport);

  const TActivityClock* Clock_ = nullptr;
  double RedrawTime_ = 0;
  std::optional<TViewFraming> Framing_;
  std::array<bool, 4> FramePending_{};
};
