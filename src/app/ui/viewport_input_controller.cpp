/*
 * Turns Qt mouse, wheel, leave and key-release events of the scene viewers into calls on one
 * gesture dispatch, and draws the selection rectangle that a running gesture describes.
 * CreateViewportInput has to run first: it builds the constraint page, the dispatch, the picking
 * view and the ray-cast trees and wires them to the mesh editor by pointer. Until then the
 * dispatch pointer is null and the handlers forward nothing to it. Constraints travel both ways,
 * from the page to the dispatch when the page changes and back through ShowMouseConstraints.
 */
#include "app/ui/viewport_input_controller.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "app/main_loop.h"
#include "app/shell_settings.h"
#include "app/ui/main_scene.h"
#include "app/ui/model_page.h"
#include "app/ui/mouse_page.h"
#include "app/ui/scene_pick_view.h"
#include "app/ui/window_services.h"
#include "app/viewport_input.h"
#include "common/keyboard_helpers.h"
#include "engine/render/gl_headers.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/command_runner.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"

namespace {

// Buttons other than right and middle, the extra side buttons included, count as left.
TMouseButton ViewportInputButtonOf(Qt::MouseButton B) {
  if (B == Qt::RightButton) return mbRight;
  if (B == Qt::MiddleButton) return mbMiddle;
  return mbLeft;
}

}  // namespace

// SelectionMode and ModelPage are kept as references, so both must outlive the controller.
TViewportInputController::TViewportInputController(TWindowServices& Services, TModelPage& ModelPage,
                                                   const uint8_t& SelectionMode,
                                                   TPointMarkers Markers)
    : Services_(Services),
      ModelPage_(ModelPage),
      SelectionMode_(SelectionMode),
      Markers_(Markers) {}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
TViewportInputController::~TViewportInputController() = default;

void TViewportInputController::BuildMousePage() {
  // The page sits under the model lists until the model page gets its own page control.
  MousePage = new TMousePage(Services_.Runner(), &ModelPage_);
  // Sent during CreateViewportInput, so a receiver must be connected before that call. findChild
  // gives null if the page has no spin box of that name.
  emit BendExponentEditMade(MousePage->findChild<QDoubleSpinBox*>(QStringLiteral("RxCalcEdit2")));
  connect(MousePage, &TMousePage::Changed, this, [this] { UpdateMoveRotStatusBarText(); });
  if (auto* Layout = qobject_cast<QVBoxLayout*>(ModelPage_.layout())) Layout->addWidget(MousePage);
}

// Overwrites the eight constraint fields with the page's values, then has the dispatch rewrite its
// status text. Returns early while either side is still missing, as when the page signals a change
// during its own construction.
void TViewportInputController::UpdateMoveRotStatusBarText() {
  if (!ViewportInput || MousePage == nullptr) return;
  TMouseConstraints& C = ViewportInput->Constraints;
  const TMouseConstraints Page = MousePage->Constraints();
  C.BlockX = Page.BlockX;
  C.BlockY = Page.BlockY;
  C.BlockZ = Page.BlockZ;
  C.KeepGrid = Page.KeepGrid;
  C.RotateAxis = Page.RotateAxis;
  C.RecalcTx = Page.RecalcTx;
  C.Bend = Page.Bend;
  C.BendExponent = Page.BendExponent;
  ViewportInput->UpdateMoveRotStatusBarText();
}

void TViewportInputController::ShowMouseConstraints() {
  if (MousePage == nullptr || !ViewportInput) return;
  MousePage->ShowConstraints(ViewportInput->Constraints);
}

// Without a scene, mesh editor or display copies it returns before building anything, which leaves
// the public pointers null.
void TViewportInputController::CreateViewportInput(const TGLBaseMesh* PrimitivePreview) {
  TMainScene* Scene = Services_.Scene();
  TMsEdit* MsEd1 = Services_.MeshEditor();
  TDisplayCopies* DisplayCopies = Services_.DisplayCopies();
  if (Scene == nullptr || MsEd1 == nullptr || DisplayCopies == nullptr) return;
  BuildMousePage();
  ViewportInput = std::make_unique<TViewportInput>(Services_.Document(), Services_.Host());
  auto Pick = std::make_unique<TScenePickView>(*Scene, DisplayCopies);
  // A Ctrl press on the primitive preview starts the box's gestures.
  Pick->Preview = PrimitivePreview;
  // Preview is set before this move because the member has the base type TPickView and Pick is
  // empty afterwards.
  ScenePickView = std::move(Pick);
  PickOctrees = std::make_unique<TPickOctrees>();
  TPickOctrees& O = *PickOctrees;
  O.Current = DisplayCopies->Current;
  O.Lower = DisplayCopies->Lower;
  O.Upper = DisplayCopies->Upper;
  O.Preview = PrimitivePreview;
  // The stale flags and the culling setting are passed by address, so later changes to them are
  // seen without wiring the trees again.
  O.CurrentStale = &DisplayCopies->CurrentOctreeStale;
  O.PassiveStale = &DisplayCopies->PassiveOctreeStale;
  O.FaceCulling = &Scene->FaceCulling;

  TMsEdit& E = *MsEd1;
  // The mesh editor receives plain pointers into objects this controller owns; replacing or
  // freeing one of them means setting these again.
  E.PickView = ScenePickView.get();
  E.SelectionGesture = &ViewportInput->Gesture.Selection;
  E.Octrees = PickOctrees.get();
  E.MinDistancePointSelection = Services_.Settings().MinDistancePointSelection;
  E.SelectionMode = &SelectionMode_;

  InstallViewportInputServices();
  Scene->GLDirectOpenGL1->OnRender = [this](TGLDirectOpenGL&, TGLRenderContextInfo& Rci) {
    // What comes after it (the overlays) is drawn without blending.
    glDisable(GL_BLEND);
    GLDirectOpenGL100Render(Rci);
  };
  // The page's starting values reach the dispatch here, since no Changed signal has to come before
  // the user edits something.
  UpdateMoveRotStatusBarText();
}

void TViewportInputController::InstallViewportInputServices() {
  TViewportInput& In = *ViewportInput;
  In.View = ScenePickView.get();
  In.Octrees = PickOctrees.get();
  In.Markers = Markers_;
}

// ---- Events ----

void TViewportInputController::ViewerMouseDown(TGLSceneViewer& Sender, QMouseEvent& Event) {
  if (!ViewportInput) return;
  // Set before the signal and the dispatch call, so that code run by either already finds the
  // current viewer.
  InputSender_ = &Sender;
  emit ViewerPressed();
  const QPoint P = Event.position().toPoint();
  ViewportInput->MouseDown(ViewportInputButtonOf(Event.button()),
                           ShiftStateFromQt(Event.modifiers(), Event.buttons()), P.x(), P.y());
}

void TViewportInputController::ViewerMouseMove(TGLSceneViewer& Sender, QMouseEvent& Event) {
  if (!ViewportInput) return;
  InputSender_ = &Sender;
  InputButtons_ = Event.buttons();
  InputModifiers_ = Event.modifiers();
  const QPoint P = Event.position().toPoint();
  ViewportInput->MouseMove(ShiftStateFromQt(Event.modifiers(), Event.buttons()), P.x(), P.y());
}

void TViewportInputController::ViewerMouseUp(TGLSceneViewer& Sender, QMouseEvent& Event) {
  if (!ViewportInput) {
    // Even without a dispatch, a release still disarms the orbit.
    Services_.Host().ArmOrbit(false);
    return;
  }
  InputSender_ = &Sender;
  const QPoint P = Event.position().toPoint();
  ViewportInput->MouseUp(ViewportInputButtonOf(Event.button()),
                         ShiftStateFromQt(Event.modifiers(), Event.buttons()), P.x(), P.y());
}

void TViewportInputController::ViewerMouseWheel(TGLSceneViewer& Sender, QWheelEvent& Event) {
  if (!ViewportInput) return;
  InputSender_ = &Sender;
  // Only the vertical delta is passed on; a usual wheel notch gives 120 or -120, a purely
  // horizontal scroll 0.
  ViewportInput->MouseWheel(ShiftStateFromQt(Event.modifiers(), Event.buttons()),
                            Event.angleDelta().y());
}

void TViewportInputController::ViewerMouseLeave() {
  if (ViewportInput) ViewportInput->MouseLeave();
}

void TViewportInputController::FormKeyUp(int Key, Qt::KeyboardModifiers Modifiers) {
  if (ViewportInput) ViewportInput->KeyUp(Key, ShiftStateFromQt(Modifiers, Qt::NoButton));
}

void TViewportInputController::ViewportInputEvent(QObject* Watched, QEvent* Event) {
  if (!Watched->isWidgetType()) return;
  if (Event->type() == QEvent::Leave) {
    if (qobject_cast<TGLSceneViewer*>(Watched) != nullptr)
      Services_.Runner().Run([this] { ViewerMouseLeave(); });
    return;
  }
  if (Event->type() != QEvent::KeyRelease) return;
  auto* Key = static_cast<QKeyEvent*>(Event);
  // A held key may produce repeated releases; these are dropped, so one hold counts as one key-up.
  if (Key->isAutoRepeat()) return;
  // Looked at once, on its first delivery, for the main window only.
  QWidget* Window = Services_.Window();
  auto* Target = static_cast<QWidget*>(Watched);
  QWidget* Focus = QApplication::focusWidget();
  // An unaccepted key event climbs from the focus widget through its parents, and the filter can
  // see it at each step. With the focus inside the main window only the focus widget's delivery
  // counts; with no focus, or focus in another window, only the delivery to the main window
  // itself.
  const bool First =
      Focus != nullptr && Focus->window() == Window ? Target == Focus : Target == Window;
  if (!First || Event == KeyUpPropagating_) return;
  const QWidget* FocusBefore = Focus;
  // The lambda captures by reference and the focus is compared right after, so this relies on Run
  // finishing the work before it returns.
  Services_.Runner().Run([&] { FormKeyUp(Key->key(), Key->modifiers()); });
  // A dialog the key opened (a rename) took the focus, and the window system may give it back
  // only later: the release, still on its way up to the window, must not count as a new one
  // there. The mark goes once this event is through.
  if (QApplication::focusWidget() != FocusBefore) {
    KeyUpPropagating_ = Event;
    // The zero timer fires once control is back in the event loop. The mark must be cleared
    // because a later event could be allocated at the same address and would be ignored. It is
    // only compared, never dereferenced.
    QTimer::singleShot(0, this, [this] { KeyUpPropagating_ = nullptr; });
  }
}

void TViewportInputController::SetFocus3DViewer(int32_t X, int32_t Y) {
  if (ViewportInput) ViewportInput->SetFocus3DViewer(X, Y);
}

// The selection rectangle: a 2D overlay of the viewer's size, drawn twice with opposite dashes.
void TViewportInputController::GLDirectOpenGL100Render(TGLRenderContextInfo&) {
  if (!ViewportInput || !ViewportInput->Gesture.SelectionRunning) return;
  const TSelectionGesture& G = ViewportInput->Gesture.Selection;
  // At least 1, because glOrtho rejects a volume of zero width or height.
  const float W = static_cast<float>(std::max(G.ViewerSize.X, 1));
  const float H = static_cast<float>(std::max(G.ViewerSize.Y, 1));
  // Saves the enables, line state and current colour. The matrices are not covered by it and are
  // pushed separately.
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Bottom is H and top is 0, so y grows downwards as in mouse coordinates: in an 800 by 600
  // viewer, (0, 0) is the top left corner and (800, 600) the bottom right.
  glOrtho(0, W, H, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glLineWidth(SelectionRectPenWidth);
  glEnable(GL_LINE_STIPPLE);
  const float X1 = static_cast<float>(G.Start.X), Y1 = static_cast<float>(G.Start.Y);
  const float X2 = static_cast<float>(G.End.X), Y2 = static_cast<float>(G.End.Y);
  for (const TStipplePass& Pass : SelectionRectPasses) {
    glLineStipple(1, Pass.Pattern);
    // Red sits in the high byte: 0xFF8000 gives 255, 128, 0.
    glColor3ub(static_cast<GLubyte>(Pass.Color >> 16), static_cast<GLubyte>(Pass.Color >> 8),
               static_cast<GLubyte>(Pass.Color));
    // The corners are joined in a closed loop, so the drag may run in any direction and End may
    // lie left of or above Start.
    glBegin(GL_LINE_LOOP);
    glVertex2f(X1, Y1);
    glVertex2f(X2, Y1);
    glVertex2f(X2, Y2);
    glVertex2f(X1, Y2);
    glEnd();
  }
  glDisable(GL_LINE_STIPPLE);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
  TMainLoop& Loop = Services_.Loop();
  // Reached only while a selection is running, so each drawing of the rectangle renews the loop's
  // activity and enables the frame clock again.
  Loop.RenewActivity();
  Loop.FrameClock.SetEnabled(true);
}
