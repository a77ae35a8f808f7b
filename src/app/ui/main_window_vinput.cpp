// The main window's side of the viewport input: the viewers' mouse events and the key releases
// go into the gesture dispatch, whose services reach the viewport manager, the camera, the mesh
// editor's picking and the drags; the "Mouse" page keeps the drag constraints; the selection
// rectangle is drawn over the active viewer.

#include <QApplication>
#include <QComboBox>
#include <QCursor>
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
#include "app/ui/model_page.h"
#include "app/ui/mouse_page.h"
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

// Feeds Qt mouse, wheel and key-release events into ViewportInput and supplies the callbacks
// through which that dispatch acts on the scene, the mesh editor, the document and the undo
// history. CreateViewportInput does the wiring and needs the scene, the mesh editor and the
// display copies first; until it has run, the event handlers pass nothing on. Sender, buttons and
// modifiers that the callbacks do not carry wait in window fields, set just before the dispatch is
// called. Drag constraints go from the mouse page to the dispatch and back, and the render
// callback draws the rectangle from the gesture state.
TMouseButton ButtonOf(Qt::MouseButton B) {
  if (B == Qt::RightButton) return mbRight;
  if (B == Qt::MiddleButton) return mbMiddle;
  // Whatever is neither right nor middle counts as left, extra side buttons included.
  return mbLeft;
}

QPoint ToQPoint(TPoint P) {
  return {P.X, P.Y};
}

}  // namespace

// CreateViewportInput calls this before it first makes ViewportInput, so a Changed signal in
// between ends at the first check of UpdateMoveRotStatusBarText.
void TForm1::BuildMousePage() {
  // The page sits under the model lists until the model page gets its own page control.
  MousePage = new TMousePage(ModelPage);
  // The page only borrows the runner: the window keeps ownership, and Runner has to exist before
  // this call.
  MousePage->Runner = Runner.get();
  connect(MousePage, &TMousePage::Changed, this, [this] { UpdateMoveRotStatusBarText(); });
  connect(MousePage, &TMousePage::CommandFailed, this,
          [this](const QString& Message) { SetStatusText(3, Message); });
  // With any other layout type the cast gives null, and the page stays a child of ModelPage that
  // no layout places.
  if (auto* Layout = qobject_cast<QVBoxLayout*>(ModelPage->layout())) Layout->addWidget(MousePage);
}

// Copies the page's constraints into the dispatch's own set, then lets the dispatch rewrite its
// status text. ConstraintsChanged is the way back.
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
  // The pick view is built on the scene, the octrees take their data from the display copies and
  // the mesh editor receives both. If one of the three is absent ViewportInput stays unset and the
  // handlers ignore input.
  if (!Scene3D || !MsEd1 || !DisplayCopies) return;
  BuildMousePage();
  ViewportInput = std::make_unique<TViewportInput>();
  ScenePickView = std::make_unique<TScenePickView>(*Scene3D, DisplayCopies.get());
  PickOctrees = std::make_unique<TPickOctrees>();
  TPickOctrees& O = *PickOctrees;
  // Current, Lower and Upper are assigned once, here; the stale marks and the face culling go by
  // address, so later changes to those are seen without another call.
  O.Current = DisplayCopies->Current;
  O.Lower = DisplayCopies->Lower;
  O.Upper = DisplayCopies->Upper;
  O.CurrentStale = &DisplayCopies->CurrentOctreeStale;
  O.PassiveStale = &DisplayCopies->PassiveOctreeStale;
  O.FaceCulling = &Scene3D->FaceCulling;

  TMsEdit& E = *MsEd1;
  E.PickView = ScenePickView.get();
  // The mesh editor, the dispatch and the rectangle drawing share this one selection object. It
  // lives inside ViewportInput, so replacing ViewportInput means setting this pointer again.
  E.SelectionGesture = &ViewportInput->Gesture.Selection;
  E.Octrees = PickOctrees.get();
  // This takes the setting's value as it is now, whereas SelectionMode below goes by address and
  // follows the window's field.
  E.MinDistancePointSelection = Settings.MinDistancePointSelection;
  E.SelectionMode = &SelectionMode;
  E.PickServices.NeedRedrawPoints = &Loop.Flags.NeedRedrawPoints;
  E.PickServices.UpdatePointEditor = [this] { MsEd1->UpdatePointEditor(); };
  E.PickServices.DiscardMeshBeforeMove = [this] { MsEd1->DiscardMeshBeforeMove(); };
  E.PickServices.NeedUpdateMorphPoints = &Loop.Flags.NeedUpdateMorphPoints;

  // The services go in before the status update at the end, so that the dispatch already has them
  // when it is first called.
  InstallViewportInputServices();
  Scene3D->GLDirectOpenGL1->OnRender = [this](TGLDirectOpenGL&, TGLRenderContextInfo& Rci) {
    GLDirectOpenGL100Render(Rci);
  };
  // Brings the page's starting constraints into the new dispatch; without it they would arrive
  // only with the first Changed signal.
  UpdateMoveRotStatusBarText();
}

// The callbacks capture the window and read its state at each call, so they give the present mode,
// page or focus and not the one at installation. Those that use Scene3D or MsEd1 without a test
// rely on the check in CreateViewportInput, so both objects must stay while the dispatch takes
// events.
void TForm1::InstallViewportInputServices() {
  TViewportInputServices& S = ViewportInput->Services;
  // The same pick view and octrees that the mesh editor got, so both sides pick against the same
  // data.
  S.View = ScenePickView.get();
  S.Octrees = PickOctrees.get();
  S.TextureEditorMode = [this] { return Scene3D->TextureEditorMode; };
  S.IsMeshMesh = [this] { return isMeshMesh(); };
  S.TestEnter = [this](bool m, bool f) { return TestEnter(m, f); };
  S.InsertMode = [this] { return InsertMode; };
  S.SelectionMode = [this] { return SelectionMode; };
  S.AnimationPageShown = [this] { return PageControl1->currentWidget() == TabSheet4; };
  S.SkeletonPageShown = [this] { return PageControl7->currentWidget() == TabSheet22; };
  S.ViewerHasFocus = [this] { return Scene3D->Viewer->hasFocus(); };
  S.UndoEnabled = [this] { return Undo1->isEnabled(); };
  S.RedoEnabled = [this] { return Redo1->isEnabled(); };

  S.ViewportsMouseDown = [this](int32_t X, int32_t Y) {
    TA4View& A = *Scene3D->A4View;
    if (InputSender_ != nullptr) A.MouseDown(InputSender_, X, Y);
    // Read after A.MouseDown, so a change of the active viewport made by the press counts.
    // Viewport 0 disables both buttons, 2 for example enables them.
    const bool Axis = A.ActiveViewport != 0;
    ToolButton125->setEnabled(Axis);
    ToolButton126->setEnabled(Axis);
    // The selection rectangle shows in the viewer that was pressed.
    if (TGLSceneViewer* V = A.ActiveViewer()) Scene3D->GLDirectOpenGL1->Buffer = &V->Buffer;
  };
  // The shift state is left unused because the viewport manager takes Qt's own buttons and
  // modifiers, which ViewerMouseMove stored just before.
  S.ViewportsMouseMove = [this](TShiftState, int32_t X, int32_t Y) {
    Scene3D->A4View->MouseMove(InputSender_, InputButtons_, InputModifiers_, X, Y);
  };
  S.ViewportsMouseWheel = [this](int32_t Delta) { Scene3D->A4View->MouseWheel(Delta); };
  S.ViewportsMouseUp = [this] {
    TA4View& A = *Scene3D->A4View;
    // Dragging is indexed by the viewport number, and -1 cast to size_t would become a huge index.
    if (A.ActiveViewport >= 0 && A.ActiveViewport <= 3)
      A.Dragging[static_cast<size_t>(A.ActiveViewport)] = false;
  };
  S.SetOrbitArmed = [this](bool Armed) { CameraMotion.OrbitArmed = Armed; };
  // The reference is in screen coordinates, and the Cursor given to ViewportsMainUpdate must be
  // too, since that subtracts one from the other: 500 stored and a cursor at 488 give a StepX of
  // 12.
  S.StoreOrbitReference = [this] {
    const QPoint Cursor = QCursor::pos();
    CameraMotion.LastMouseX = Cursor.x();
    CameraMotion.LastMouseY = Cursor.y();
  };
  // Only adds up; the per-frame update takes the pending zoom through TakeZoomStep. Two wheel
  // events of 1 between frames leave 2 pending.
  S.AddZoom = [this](float Steps) { CameraMotion.PendingZoom += Steps; };
  S.StopTargetFollow = [this] { Scene3D->Flight.CameraFollows = false; };
  S.PanFlightGoals = [this](const TAffineVector& Offset) {
    TMainScene& M = *Scene3D;
    TAffineVector Target = M.DCCameraTarget->AbsolutePosition();
    TAffineVector Camera = M.GLCamera1->AbsolutePosition();
    // A running flight moves its goals; otherwise the pan starts from where things are.
    if (M.Flight.TargetFlight) {
      // With the target at x = 10 on its way to 50, an offset of 5 gives a new goal of 55 and not
      // 15, so quick pans add up. The camera's goal counts only while the camera follows;
      // otherwise its actual position is the start.
      Target = M.Flight.TargetGoal;
      if (M.Flight.CameraFollows) Camera = M.Flight.CameraGoal;
    }
    // The same offset on both points keeps the distance and direction from camera to target.
    M.FlyCameraTo(VectorAdd(Target, Offset), VectorAdd(Camera, Offset));
  };
  S.FlyCameraTo = [this](const TAffineVector& T, const TAffineVector& C) {
    Scene3D->FlyCameraTo(T, C);
  };
  S.StoreFocusNormal = [this](const TAffineVector& N) { Doc->WorkPoint.FocusNormal = N; };
  S.RepaintViewer = [this] {
    // update() only schedules a paint, so several requests in one pass of the event loop can merge
    // into one.
    if (TGLSceneViewer* V = Scene3D->A4View->ActiveViewer()) V->update();
  };
  S.RenewActivity = [this] {
    Loop.RenewActivity();
    // Renewing the activity does not by itself start a stopped frame clock here, so the clock is
    // enabled as well.
    Loop.FrameClock.SetEnabled(true);
  };
  S.StatusText = [this](int Panel, const std::string& T) {
    SetStatusText(Panel, QString::fromStdString(T));
  };

  S.SelectByMouse = [this](TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
    MsEd1->SelectByMouse(B, Sh, X, Y);
  };
  S.SetFocusOnPickedPoint = [this](TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
    MsEd1->SetFocusOnPickedPoint(B, Sh, X, Y);
  };
  S.ChangeSelectionMode = [this](bool Points, bool All) { ChangeSelectionMode(Points, All); };
  S.SelectDeselectAllPoints = [this] { MsEd1->SelectDeselectAllPoints(); };
  S.TrigsSelection = [this](int32_t Mode) { MsEd1->SelectDeselectTriangles(Mode); };

  // A new Ctrl press drags the work point or a light from where it then stands.
  S.BeginDrag = [this] { Scene3D->ResetPointDrag(); };
  // The work point and the lights follow the work point's own axes when they are on.
  S.MoveWorkPointByMouse = [this](TPoint A, TPoint B, bool Preview, const TMouseConstraints& C) {
    // The axes option and the matrix are read from the document at each call, so the move uses the
    // work point's orientation of that moment.
    Scene3D->MoveWorkPointByMouse(ToQPoint(A), ToQPoint(B), C.BlockX, C.BlockY, C.BlockZ,
                                  C.KeepGrid, Preview, Doc->WorkPoint.Axes, WorkPointMatrix(Doc->WorkPoint));
  };
  S.MoveLigthConeWithMouse = [this](TPoint A, TPoint B, int32_t Cone, const TMouseConstraints& C) {
    Scene3D->MoveLigthConeWithMouse(ToQPoint(A), ToQPoint(B), Cone, Doc->WorkPoint.Axes, C.BlockX,
                                    C.BlockY, C.BlockZ, C.KeepGrid, WorkPointMatrix(Doc->WorkPoint));
  };

  S.AddUndoPoint = [this](const std::string& Caption) { UndoA1->AddUndoPoint(Caption); };
  S.InsertPoint = [this](const TAffineVector& P) {
    return MsEd1->InsertPoint(std::numeric_limits<int32_t>::max(), P, true);
  };
  // Selects a point of the current mesh, puts it on bone 0 and colours its marker. A missing mesh
  // or an index outside the mesh's points leaves everything as it was.
  S.TouchInsertedPoint = [this](int32_t Point) {
    if (!TestEnter(true, false) || Doc->MeshCur < 0 || Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
      return;
    TMeshA& Mesh = Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)];
    if (Point < 0 || static_cast<size_t>(Point) >= Mesh.Points.size()) return;
    Mesh.Points[static_cast<size_t>(Point)].Selected = 1;
    Mesh.Points[static_cast<size_t>(Point)].Bone = 0;
    // The colour array has its own count, which need not match the mesh's points, so an index
    // beyond it gets no colour here.
    if (Point < PointColors.Count()) PointColors[Point] = PointMarkerColors.Selected;
    // Marked last, so that the redraw finds the selection and the colour already set.
    Doc->Mark(TChange::RedrawPoints);
  };
  S.TriangleCount = [this]() -> int32_t {
    // A count of 0 keeps a caller's loop from running when there is no current mesh or face group.
    if (!TestEnter(true, true)) return 0;
    return static_cast<int32_t>(
        Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].FaceG[static_cast<size_t>(Doc->FaceCur)].FgTrig.size());
  };
  // Indexes the current mesh and face group without testing them, so it may be called only after
  // TriangleCount gave more than 0. On false the three corners are left untouched.
  S.TriangleCorners = [this](int32_t I, TAffineVector& A, TAffineVector& B, TAffineVector& C) {
    const auto& T = Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].FaceG[static_cast<size_t>(Doc->FaceCur)].FgTrig;
    if (I < 0 || static_cast<size_t>(I) >= T.size()) return false;
    const TTrigA& t = T[static_cast<size_t>(I)];
    const int32_t N = PointPositions.Count();
    // Corner numbers must lie within the displayed positions: with N = 4 a triangle 0, 2, 4 is
    // refused, because the last valid index is 3.
    if (t.P0 < 0 || t.P1 < 0 || t.P2 < 0 || t.P0 >= N || t.P1 >= N || t.P2 >= N) return false;
    A = PointPositions[t.P0];
    B = PointPositions[t.P1];
    C = PointPositions[t.P2];
    return true;
  };

  S.Undo1Click = [this] { Undo1Click(); };
  S.Redo1Click = [this] { Redo1Click(); };
  // The result tells whether the focused list took the key; with no focused widget, or another
  // one, it is false.
  S.RenameFocusedItem = [this] {
    const QWidget* Focus = QApplication::focusWidget();
    if (Focus == nullptr) return false;
    if (ModelPage->IsFaceGroupsList(Focus)) {
      MsEd1->RenameSelectedGroup();
      return true;
    }
    if (ModelPage->IsMeshesList(Focus)) {
      MsEd1->RenameSelectedMesh();
      return true;
    }
    // The primitive list takes the key even while its script view is not there.
    return Focus == ComboBox7;
  };
  S.Viewlines1Click = [this] { Viewlines1Click(); };
  S.CheckModel = [this] {
    TestPointsMeshEqu();
    CorrectTriangles(true);
  };
  // Shows constraints the dispatch changed itself on the page. Otherwise the next copy from the
  // page would put the old ones back.
  S.ConstraintsChanged = [this](const TMouseConstraints& C) {
    if (MousePage == nullptr) return;
    MousePage->ShowConstraints(C);
  };
}

// ---- Events ----

void TForm1::ViewerMouseDown(TGLSceneViewer& Sender, QMouseEvent& Event) {
  if (!ViewportInput) return;
  // Set before the dispatch runs, because the ViewportsMouseDown service hands this viewer to the
  // viewport manager.
  InputSender_ = &Sender;
  // The position is relative to the viewer and rounded to whole pixels, so 10.6 becomes 11.
  const QPoint P = Event.position().toPoint();
  ViewportInput->MouseDown(ButtonOf(Event.button()),
                           ShiftStateFromQt(Event.modifiers(), Event.buttons()), P.x(), P.y());
}

void TForm1::ViewerMouseMove(TGLSceneViewer& Sender, QMouseEvent& Event) {
  if (!ViewportInput) return;
  InputSender_ = &Sender;
  // Kept for the ViewportsMouseMove service, so these must be set before the dispatch is called.
  InputButtons_ = Event.buttons();
  InputModifiers_ = Event.modifiers();
  const QPoint P = Event.position().toPoint();
  ViewportInput->MouseMove(ShiftStateFromQt(Event.modifiers(), Event.buttons()), P.x(), P.y());
}

void TForm1::ViewerMouseUp(TGLSceneViewer& Sender, QMouseEvent& Event) {
  if (!ViewportInput) {
    // Even without a dispatch a release ends the orbit, or the per-frame update could go on
    // turning the camera with another button held.
    CameraMotion.OrbitArmed = false;
    return;
  }
  InputSender_ = &Sender;
  const QPoint P = Event.position().toPoint();
  // On a release Qt's buttons() no longer holds the released button, so it goes separately as the
  // first argument.
  ViewportInput->MouseUp(ButtonOf(Event.button()),
                         ShiftStateFromQt(Event.modifiers(), Event.buttons()), P.x(), P.y());
}

void TForm1::ViewerMouseWheel(TGLSceneViewer& Sender, QWheelEvent& Event) {
  if (!ViewportInput) return;
  InputSender_ = &Sender;
  // Only the vertical wheel counts. Qt gives the angle in eighths of a degree, so a usual notch of
  // 15 degrees arrives as 120.
  ViewportInput->MouseWheel(ShiftStateFromQt(Event.modifiers(), Event.buttons()),
                            Event.angleDelta().y());
}

void TForm1::ViewerMouseLeave() {
  if (ViewportInput) ViewportInput->MouseLeave();
}

void TForm1::FormKeyUp(int Key, Qt::KeyboardModifiers Modifiers) {
  // A key event carries no mouse buttons, so the shift state shows none even if one is held.
  if (ViewportInput) ViewportInput->KeyUp(Key, ShiftStateFromQt(Modifiers, Qt::NoButton));
}

void TForm1::ViewportInputEvent(QObject* Watched, QEvent* Event) {
  // Windows and other plain objects receive events too; this test is what makes the cast to
  // QWidget below valid.
  if (!Watched->isWidgetType()) return;
  if (Event->type() == QEvent::Leave) {
    if (qobject_cast<TGLSceneViewer*>(Watched) != nullptr) Guarded([this] { ViewerMouseLeave(); });
    return;
  }
  if (Event->type() != QEvent::KeyRelease) return;
  auto* Key = static_cast<QKeyEvent*>(Event);
  // A held key makes Qt send repeated releases; only the real one at the end goes on.
  if (Key->isAutoRepeat()) return;
  // Looked at once, on its first delivery, for this window only.
  auto* Target = static_cast<QWidget*>(Watched);
  QWidget* Focus = QApplication::focusWidget();
  // An ignored key event climbs from the focused widget through its parents and would be seen at
  // each of them. It counts at the focused widget if that is in this window, otherwise only at the
  // window itself.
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
  // At least 1, because glOrtho refuses a volume of zero width or height.
  const float W = static_cast<float>(std::max(G.ViewerSize.X, 1));
  const float H = static_cast<float>(std::max(G.ViewerSize.Y, 1));
  // Saves the enable switches, the line width and stipple and the current colour, which the
  // scene's later drawing would otherwise inherit.
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Puts the origin at the top left with Y downwards, as in mouse coordinates, so the gesture's
  // points are used unchanged: (10, 20) lies 10 from the left and 20 from the top.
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
    // Red sits in the third byte, green in the second, blue in the lowest; each cast keeps the low
    // 8 bits. 0xFF8000 gives 255, 128, 0.
    glColor3ub(static_cast<GLubyte>(Pass.Color >> 16), static_cast<GLubyte>(Pass.Color >> 8),
               static_cast<GLubyte>(Pass.Color));
    // A closed loop needs no sorted corners, so a drag to the left or upwards draws the same way.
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
  // The saved attribute groups do not include the matrix mode, so it is set back by hand.
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
  // Keeps frames coming while the rectangle is shown, so that it follows the drag.
  Loop.RenewActivity();
  Loop.FrameClock.SetEnabled(true);
}
