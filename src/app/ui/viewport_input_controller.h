#pragma once

// The viewers' input in the main window: their mouse events and the window's key releases go
// into the gesture dispatch, whose services reach the viewport manager, the camera, the mesh
// editor's picking and the drags; the picking view over the active viewport and the display
// copies' ray-cast trees; the "Mouse" page of drag constraints; the selection rectangle drawn
// over the active viewer.

#include <QObject>
#include <Qt>
#include <cstdint>
#include <memory>

#include "model/point_markers.h"

class QDoubleSpinBox;
class QEvent;
class QMouseEvent;
class QWheelEvent;
class TGLBaseMesh;
class TGLSceneViewer;
class TModelPage;
class TMousePage;
class TPickOctrees;
class TPickView;
class TViewportInput;
class TWindowServices;
struct TGLRenderContextInfo;

class TViewportInputController : public QObject {
  Q_OBJECT
 public:
  // The "Mouse" page goes under ModelPage's lists; the mesh editor's picking reads SelectionMode
  // (the selection bar's); insert mode marks its points in Markers.
  TViewportInputController(TWindowServices& Services, TModelPage& ModelPage,
                           const uint8_t& SelectionMode, TPointMarkers Markers);
  ~TViewportInputController() override;

  // The gesture dispatch, the picking view and the ray-cast trees; null until the first show
  // made them (never without viewports or the mesh editor).
  std::unique_ptr<TViewportInput> ViewportInput;
  std::unique_ptr<TPickView> ScenePickView;
  std::unique_ptr<TPickOctrees> PickOctrees;
  TMousePage* MousePage = nullptr;  // "Mouse", made with the viewport input
  // The viewer and event the dispatch is serving.
  TGLSceneViewer* InputSender_ = nullptr;
  Qt::MouseButtons InputButtons_;
  Qt::KeyboardModifiers InputModifiers_;

  // At the first show, once the scene, the mesh editor and its display copies exist; a Ctrl
  // press on PrimitivePreview (the primitive page's preview) starts the box's gestures.
  void CreateViewportInput(const TGLBaseMesh* PrimitivePreview);

  void ViewerMouseDown(TGLSceneViewer& Sender, QMouseEvent& Event);
  void ViewerMouseMove(TGLSceneViewer& Sender, QMouseEvent& Event);
  void ViewerMouseUp(TGLSceneViewer& Sender, QMouseEvent& Event);
  void ViewerMouseWheel(TGLSceneViewer& Sender, QWheelEvent& Event);
  void ViewerMouseLeave();
  void FormKeyUp(int Key, Qt::KeyboardModifiers Modifiers);
  // Key releases for FormKeyUp and the viewers' leave events, from the window's event filter;
  // never swallows the event.
  void ViewportInputEvent(QObject* Watched, QEvent* Event);
  // The "Mouse" page's settings go to the dispatch, which writes the status text.
  void UpdateMoveRotStatusBarText();
  // The "Mouse" page shows the dispatch's constraints (keys change them).
  void ShowMouseConstraints();
  void SetFocus3DViewer(int32_t X, int32_t Y);

 signals:
  // A viewer was pressed, before the dispatch serves the press.
  void ViewerPressed();
  // The "Mouse" page's bend exponent edit was made.
  void BendExponentEditMade(QDoubleSpinBox* Edit);

 private:
  void BuildMousePage();
  void InstallViewportInputServices();
  void GLDirectOpenGL100Render(TGLRenderContextInfo& Rci);

  TWindowServices& Services_;
  TModelPage& ModelPage_;
  const uint8_t& SelectionMode_;
  TPointMarkers Markers_;
  // A key release that has been served while it still goes up the widgets (see
  // ViewportInputEvent).
  const QEvent* KeyUpPropagating_ = nullptr;
};
