// The main window's side of the viewport input: the viewers' mouse events and the key releases
// go into the gesture dispatch, whose services reach the viewport manager, the camera, the mesh
// editor's picking and the drags; the "Mouse" page keeps the drag constraints; the selection
// rectangle is drawn over the active viewer.

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <limits>

#include "app/key_state.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/main_window_host.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/model_page.h"
#include "app/ui/mouse_page.h"
#include "app/ui/scene_pick_view.h"
#include "app/ui/selection_modes_controller.h"
#include "app/ui/view_settings_controller.h"
#include "app/viewport_input.h"
#include "common/keyboard_helpers.h"
#include "engine/render/gl_headers.h"
#include "engine/vector_geometry.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "model/model_state.h"
#include "model/undo_history.h"
#include "model/work_point_state.h"
#include "primitives/ui/primitive_page_controller.h"

namespace {

TMouseButton ButtonOf(Qt::MouseButton B) {
  if (B == Qt::RightButton) return mbRight;
  if (B == Qt::MiddleButton) return mbMiddle;
  return mbLeft;
}

}  // namespace

void TForm1::BuildMousePage() {
  // The page sits under the model lists until the model page gets its own page control.
  MousePage = new TMousePage(*Runner, MeshEditor().ModelPage);
  ViewSettings_->RxCalcEdit1MouseWheel(MousePage->findChild<QDoubleSpinBox*>(QStringLiteral("RxCalcEdit2")));
  connect(MousePage, &TMousePage::Changed, this, [this] { UpdateMoveRotStatusBarText(); });
  if (auto* Layout = qobject_cast<QVBoxLayout*>(MeshEditor().ModelPage->layout()))
    Layout->addWidget(MousePage);
}

void TForm1::UpdateMoveRotStatusBarText() {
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

void TForm1::CreateViewportInput() {
  if (!Scene3D || !MeshEditor().MsEd1 || !MeshEditor().DisplayCopies) return;
  BuildMousePage();
  ViewportInput = std::make_unique<TViewportInput>(*Doc, *Host_);
  auto Pick = std::make_unique<TScenePickView>(*Scene3D, MeshEditor().DisplayCopies.get());
  // A Ctrl press on the primitive preview starts the box's gestures.
  Pick->Preview = Primitives_->GLFreeFormPrev;
  ScenePickView = std::move(Pick);
  PickOctrees = std::make_unique<TPickOctrees>();
  TPickOctrees& O = *PickOctrees;
  O.Current = MeshEditor().DisplayCopies->Current;
  O.Lower = MeshEditor().DisplayCopies->Lower;
  O.Upper = MeshEditor().DisplayCopies->Upper;
  O.Preview = Primitives_->GLFreeFormPrev;
  O.CurrentStale = &MeshEditor().DisplayCopies->CurrentOctreeStale;
  O.PassiveStale = &MeshEditor().DisplayCopies->PassiveOctreeStale;
  O.FaceCulling = &Scene3D->FaceCulling;

  TMsEdit& E = *MeshEditor().MsEd1;
  E.PickView = ScenePickView.get();
  E.SelectionGesture = &ViewportInput->Gesture.Selection;
  E.Octrees = PickOctrees.get();
  E.MinDistancePointSelection = Settings.MinDistancePointSelection;
  E.SelectionMode = &SelectionModes_->SelectionMode;

  InstallViewportInputServices();
  Scene3D->GLDirectOpenGL1->OnRender = [this](TGLDirectOpenGL&, TGLRenderContextInfo& Rci) {
    // What comes after it (the overlays) is drawn without blending.
    glDisable(GL_BLEND);
    GLDirectOpenGL100Render(Rci);
  };
  UpdateMoveRotStatusBarText();
}

void TForm1::InstallViewportInputServices() {
  TViewportInput& In = *ViewportInput;
  In.View = ScenePickView.get();
  In.Octrees = PickOctrees.get();
  In.Markers = {&MeshEditor().PointPositions, &MeshEditor().PointColors};
}

// ---- Events ----

void TForm1::ViewerMouseDown(TGLSceneViewer& Sender, QMouseEvent& Event) {
  if (!ViewportInput) return;
  InputSender_ = &Sender;
  Primitives_->ResetScaleDrag();
  const QPoint P = Event.position().toPoint();
  ViewportInput->MouseDown(ButtonOf(Event.button()),
                           ShiftStateFromQt(Event.modifiers(), Event.buttons()), P.x(), P.y());
}

void TForm1::ViewerMouseMove(TGLSceneViewer& Sender, QMouseEvent& Event) {
  if (!ViewportInput) return;
  InputSender_ = &Sender;
  InputButtons_ = Event.buttons();
  InputModifiers_ = Event.modifiers();
  const QPoint P = Event.position().toPoint();
  ViewportInput->MouseMove(ShiftStateFromQt(Event.modifiers(), Event.buttons()), P.x(), P.y());
}

void TForm1::ViewerMouseUp(TGLSceneViewer& Sender, QMouseEvent& Event) {
  if (!ViewportInput) {
    CameraMotion.OrbitArmed = false;
    return;
  }
  InputSender_ = &Sender;
  const QPoint P = Event.position().toPoint();
  ViewportInput->MouseUp(ButtonOf(Event.button()),
                         ShiftStateFromQt(Event.modifiers(), Event.buttons()), P.x(), P.y());
}

void TForm1::ViewerMouseWheel(TGLSceneViewer& Sender, QWheelEvent& Event) {
  if (!ViewportInput) return;
  InputSender_ = &Sender;
  ViewportInput->MouseWheel(ShiftStateFromQt(Event.modifiers(), Event.buttons()),
                            Event.angleDelta().y());
}

void TForm1::ViewerMouseLeave() {
  if (ViewportInput) ViewportInput->MouseLeave();
}

void TForm1::FormKeyUp(int Key, Qt::KeyboardModifiers Modifiers) {
  if (ViewportInput) ViewportInput->KeyUp(Key, ShiftStateFromQt(Modifiers, Qt::NoButton));
}

void TForm1::ViewportInputEvent(QObject* Watched, QEvent* Event) {
  if (!Watched->isWidgetType()) return;
  if (Event->type() == QEvent::Leave) {
    if (qobject_cast<TGLSceneViewer*>(Watched) != nullptr)
      Runner->Run([this] { ViewerMouseLeave(); });
    return;
  }
  if (Event->type() != QEvent::KeyRelease) return;
  auto* Key = static_cast<QKeyEvent*>(Event);
  if (Key->isAutoRepeat()) return;
  // Looked at once, on its first delivery, for this window only.
  auto* Target = static_cast<QWidget*>(Watched);
  QWidget* Focus = QApplication::focusWidget();
  const bool First = Focus != nullptr && Focus->window() == this ? Target == Focus : Target == this;
  if (!First) return;
  Runner->Run([&] { FormKeyUp(Key->key(), Key->modifiers()); });
}

void TForm1::SetFocus3DViewer(int32_t X, int32_t Y) {
  if (ViewportInput) ViewportInput->SetFocus3DViewer(X, Y);
}

// The selection rectangle: a 2D overlay of the viewer's size, drawn twice with opposite dashes.
void TForm1::GLDirectOpenGL100Render(TGLRenderContextInfo&) {
  if (!ViewportInput || !ViewportInput->Gesture.SelectionRunning) return;
  const TSelectionGesture& G = ViewportInput->Gesture.Selection;
  const float W = static_cast<float>(std::max(G.ViewerSize.X, 1));
  const float H = static_cast<float>(std::max(G.ViewerSize.Y, 1));
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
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
    glColor3ub(static_cast<GLubyte>(Pass.Color >> 16), static_cast<GLubyte>(Pass.Color >> 8),
               static_cast<GLubyte>(Pass.Color));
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
  Loop.RenewActivity();
  Loop.FrameClock.SetEnabled(true);
}
