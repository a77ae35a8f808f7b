// The main window's side of the viewport input: the viewers' mouse events and the key releases
// go into the gesture dispatch, whose services reach the viewport manager, the camera, the mesh
// editor's picking and the drags; the "Mouse" page keeps the drag constraints; the selection
// rectangle is drawn over the active viewer.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <limits>

#include "app/key_state.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/scene_pick_view.h"
#include "app/viewport_input.h"
#include "common/keyboard_helpers.h"
#include "engine/render/gl_headers.h"
#include "engine/vector_geometry.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "model/model_state.h"
#include "model/undo_history.h"
#include "model/work_point_state.h"

namespace {

TMouseButton ButtonOf(Qt::MouseButton B) {
  if (B == Qt::RightButton) return mbRight;
  if (B == Qt::MiddleButton) return mbMiddle;
  return mbLeft;
}

}  // namespace

void TForm1::BuildMousePage() {
  // The page sits under the model lists until the model page gets its own page control.
  TabSheet16 = new QGroupBox(QStringLiteral("Mouse"), TabSheet1);
  TabSheet16->setObjectName(QStringLiteral("TabSheet16"));
  auto* Grid = new QGridLayout(TabSheet16);
  const auto Check = [this](const char* Name, const char* Caption, bool Checked) {
    auto* B = new QCheckBox(QLatin1String(Caption), TabSheet16);
    B->setObjectName(QLatin1String(Name));
    B->setChecked(Checked);
    connect(B, &QCheckBox::toggled, this,
            [this] { Guarded([this] { UpdateMoveRotStatusBarText(); }); });
    return B;
  };
  const auto Radio = [this](const char* Name, const char* Caption, bool Checked) {
    auto* B = new QRadioButton(QLatin1String(Caption), TabSheet16);
    B->setObjectName(QLatin1String(Name));
    B->setChecked(Checked);
    connect(B, &QRadioButton::toggled, this,
            [this] { Guarded([this] { UpdateMoveRotStatusBarText(); }); });
    return B;
  };
  Grid->addWidget(new QLabel(QStringLiteral("block move and scale by:"), TabSheet16), 0, 0, 1, 4);
  CheckBox21 = Check("CheckBox21", "x", false);
  CheckBox22 = Check("CheckBox22", "y", false);
  CheckBox23 = Check("CheckBox23", "z", false);
  CheckBox24 = Check("CheckBox24", "grid", true);
  Grid->addWidget(CheckBox21, 1, 0);
  Grid->addWidget(CheckBox22, 1, 1);
  Grid->addWidget(CheckBox23, 1, 2);
  Grid->addWidget(CheckBox24, 1, 3);
  Grid->addWidget(new QLabel(QStringLiteral("rotate by:"), TabSheet16), 2, 0, 1, 4);
  RadioButton8 = Radio("RadioButton8", "x", true);
  RadioButton9 = Radio("RadioButton9", "y", false);
  RadioButton10 = Radio("RadioButton10", "z", false);
  RadioButton1 = Radio("RadioButton1", "screen", false);
  Grid->addWidget(RadioButton8, 3, 0);
  Grid->addWidget(RadioButton9, 3, 1);
  Grid->addWidget(RadioButton10, 3, 2);
  Grid->addWidget(RadioButton1, 3, 3);
  CheckBox29 = Check("CheckBox29", "tx", false);
  CheckBox12 = Check("CheckBox12", "bend", false);
  RxCalcEdit2 = new QDoubleSpinBox(TabSheet16);
  RxCalcEdit2->setObjectName(QStringLiteral("RxCalcEdit2"));
  RxCalcEdit2->setRange(0.001, 1000);
  RxCalcEdit2->setDecimals(3);
  RxCalcEdit2->setValue(1);
  connect(RxCalcEdit2, &QDoubleSpinBox::valueChanged, this,
          [this] { Guarded([this] { UpdateMoveRotStatusBarText(); }); });
  Grid->addWidget(CheckBox29, 4, 0);
  Grid->addWidget(CheckBox12, 4, 1);
  Grid->addWidget(RxCalcEdit2, 4, 2, 1, 2);
  if (auto* Layout = qobject_cast<QVBoxLayout*>(TabSheet1->layout())) Layout->addWidget(TabSheet16);
}

void TForm1::UpdateMoveRotStatusBarText() {
  if (!ViewportInput || CheckBox21 == nullptr) return;
  TMouseConstraints& C = ViewportInput->Constraints;
  C.BlockX = CheckBox21->isChecked();
  C.BlockY = CheckBox22->isChecked();
  C.BlockZ = CheckBox23->isChecked();
  C.KeepGrid = CheckBox24->isChecked();
  C.RotateAxis = RadioButton8->isChecked()    ? 0
                 : RadioButton9->isChecked()  ? 1
                 : RadioButton10->isChecked() ? 2
                                              : 3;
  C.RecalcTx = CheckBox29->isChecked();
  C.Bend = CheckBox12->isChecked();
  C.BendExponent = static_cast<float>(RxCalcEdit2->value());
  ViewportInput->UpdateMoveRotStatusBarText();
}

void TForm1::CreateViewportInput() {
  if (!Scene3D || !MsEd1 || !DisplayCopies) return;
  BuildMousePage();
  ViewportInput = std::make_unique<TViewportInput>(*Doc, *this);
  ScenePickView = std::make_unique<TScenePickView>(*Scene3D, DisplayCopies.get());
  PickOctrees = std::make_unique<TPickOctrees>();
  TPickOctrees& O = *PickOctrees;
  O.Current = DisplayCopies->Current;
  O.Lower = DisplayCopies->Lower;
  O.Upper = DisplayCopies->Upper;
  O.CurrentStale = &DisplayCopies->CurrentOctreeStale;
  O.PassiveStale = &DisplayCopies->PassiveOctreeStale;
  O.FaceCulling = &Scene3D->FaceCulling;

  TMsEdit& E = *MsEd1;
  E.PickView = ScenePickView.get();
  E.SelectionGesture = &ViewportInput->Gesture.Selection;
  E.Octrees = PickOctrees.get();
  E.MinDistancePointSelection = Settings.MinDistancePointSelection;
  E.SelectionMode = &SelectionMode;
  E.PickServices.NeedRedrawPoints = &Loop.Flags.NeedRedrawPoints;
  E.PickServices.UpdatePointEditor = [this] { MsEd1->UpdatePointEditor(); };
  E.PickServices.DiscardMeshBeforeMove = [this] { MsEd1->DiscardMeshBeforeMove(); };
  E.PickServices.NeedUpdateMorphPoints = &Loop.Flags.NeedUpdateMorphPoints;

  InstallViewportInputServices();
  Scene3D->GLDirectOpenGL1->OnRender = [this](TGLDirectOpenGL&, TGLRenderContextInfo& Rci) {
    GLDirectOpenGL100Render(Rci);
  };
  UpdateMoveRotStatusBarText();
}

void TForm1::InstallViewportInputServices() {
  TViewportInput& In = *ViewportInput;
  In.View = ScenePickView.get();
  In.Octrees = PickOctrees.get();
  In.Markers = {&PointPositions, &PointColors};
}

// ---- Events ----

void TForm1::ViewerMouseDown(TGLSceneViewer& Sender, QMouseEvent& Event) {
  if (!ViewportInput) return;
  InputSender_ = &Sender;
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
    if (qobject_cast<TGLSceneViewer*>(Watched) != nullptr) Guarded([this] { ViewerMouseLeave(); });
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
  Guarded([&] { FormKeyUp(Key->key(), Key->modifiers()); });
}

void TForm1::SetFocus3DViewer(int32_t X, int32_t Y) {
  if (ViewportInput) ViewportInput->SetFocus3DViewer(X, Y);
}

bool TForm1::IsRamkaEnable() const {
  // The texture view's rectangle belongs to the texture editor, which is not part of the window
  // yet.
  return false;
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
