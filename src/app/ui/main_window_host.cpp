// The main window as the editing commands' host: the messages and questions go through the
// window's dialog layer, the status bar, the camera and the pages are the window's own, and the
// viewport gestures reach the viewport manager, the camera motion and the mesh editor.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QListView>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <limits>

#include "app/camera_framing.h"
#include "app/selection_extents.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/viewport_manager.h"
#include "common/core_routines.h"
#include "engine/message_text.h"
#include "engine/vector_geometry.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "model/undo_history.h"

namespace {

QString FromModel(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

QPoint ToQPoint(TPoint P) {
  return {P.X, P.Y};
}

}  // namespace

// ---- Messages, status bar, camera, pages ----

void TForm1::ShowMessage(const std::string& Text) {
  ShowCommandMessage(*Dialogs_, this, FromModel(DisplayLineBreaks(Text)));
}

void TForm1::ShowError(const std::string& Text) {
  Dialogs_->ShowError(this, FromModel(DisplayLineBreaks(Text)));
}

bool TForm1::ConfirmYesNo(const std::string& Text) {
  return Dialogs_->ConfirmYesNo(this, FromModel(Text));
}

void TForm1::StatusText(int Panel, const std::string& Text) {
  SetStatusText(Panel, FromModel(Text));
}

void TForm1::Beep() {
  ::Beep();
}

int32_t TForm1::ActiveViewport() const {
  return Scene3D ? Scene3D->A4View->ActiveViewport : 0;
}

bool TForm1::CameraPositions(TAffineVector& Camera, TAffineVector& Target) {
  if (!Scene3D || !Scene3D->GLCamera1 || Scene3D->GLCamera1->TargetObject() == nullptr)
    return false;
  Camera = Scene3D->GLCamera1->AbsolutePosition();
  Target = Scene3D->GLCamera1->TargetObject()->AbsolutePosition();
  return true;
}

void TForm1::FlyCameraTo(const TAffineVector& Target, const TAffineVector& CameraPos) {
  if (Scene3D) Scene3D->FlyCameraTo(Target, CameraPos);
}

bool TForm1::TextureViewShown() const {
  return Scene3D && Scene3D->TextureEditorMode;
}

TEditorPage TForm1::CurrentPage() const {
  const QWidget* Page = PageControl1 ? PageControl1->currentWidget() : nullptr;
  if (Page == nullptr) return TEditorPage::Other;
  if (Page == TabSheet1) return TEditorPage::Model;
  if (Page == TabSheet3) return TEditorPage::Primitive;
  if (Page == TabSheet17) return TEditorPage::Physics;
  if (Page != TabSheet4 || PageControl7 == nullptr) return TEditorPage::Other;
  const QWidget* Inner = PageControl7->currentWidget();
  if (Inner == TabSheet22) return TEditorPage::Skeleton;
  if (Inner == TabSheet23) return TEditorPage::Morph;
  return Inner == TabSheet27 ? TEditorPage::Scenario : TEditorPage::Other;
}

bool TForm1::AnimationPageShown() const {
  return PageControl1 && PageControl1->currentWidget() == TabSheet4;
}

bool TForm1::ReadClipboardText(std::string& Text) {
  const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
  if (Data == nullptr || !Data->hasText()) return false;
  Text = Data->text().toStdString();
  return true;
}

void TForm1::WriteClipboardText(const std::string& Text) {
  QGuiApplication::clipboard()->setText(FromModel(Text));
}

void TForm1::SetCameraFocus(const TAffineVector& Position) {
  if (!Scene3D) return;
  Scene3D->DCCameraTarget->SetAbsolutePosition(Position);
  Scene3D->Viewer->update();
}

void TForm1::RefitToCamera() {
  if (Scene3D) Scene3D->ChangeGridStep();
}

bool TForm1::SelectedPointsPlaneNormal(TAffineVector& Normal) {
  return MsEd1 && MsEd1->GetSelectedPointsPlaneNormal(Doc->MeshCur, Normal, true);
}

bool TForm1::SelectedPointsDirection(TAffineVector& Direction) {
  return MsEd1 && MsEd1->GetSelectedPointsDirection(Doc->MeshCur, Direction, true);
}

void TForm1::ResetActiveView() {
  if (Scene3D) Scene3D->A4View->ResetActiveView();
}

bool TForm1::DisplayedMeshCentre(TAffineVector& Centre) {
  if (!DisplayCopies || DisplayCopies->Current == nullptr) return false;
  TAffineVector Min, Max;
  DisplayCopies->Current->GetExtents(Min, Max);
  Centre = ExtentsCentre(Min, Max);
  return true;
}

bool TForm1::AskThreeValuesLive(const std::string& Caption, const std::string& Prompt,
                                TAffineVector& Values, float Min, float Max) {
  return AskWorkPointLive && AskWorkPointLive(Caption, Prompt, Values, Min, Max);
}

bool TForm1::AskFocusPosition(TAffineVector& Position) {
  return AskCameraFocusPosition && AskCameraFocusPosition(Position);
}

bool TForm1::ChooseHistoryLine(const std::string& Lines, int32_t& Index) {
  return AskHistoryLine && AskHistoryLine(Lines, Index);
}

void TForm1::FrameWholeModel() {
  TViewFraming Framing;
  if (Scene3D && FramingOfModel(Doc->MeshA1, Framing)) Scene3D->FrameModel(Framing);
}

void TForm1::ShowUndoMenu(const TUndoMenuItem& Undo, const TUndoMenuItem& Redo) {
  if (Undo1 == nullptr || Redo1 == nullptr) return;
  Undo1->setText(FromModel(Undo.Caption));
  Undo1->setEnabled(Undo.Enabled);
  Redo1->setText(FromModel(Redo.Caption));
  Redo1->setEnabled(Redo.Enabled);
}

void TForm1::ShowPanelOfCurrentMesh() {
  if (MsEd1) MsEd1->SwitchProxyOrMeshPanel();
}

// ---- The views after a change of the document ----

// What an open, a New command, undo and redo and an added point record on the document, brought
// into the lists and displays. The main loop's deferred-update table takes over these bits.
void TForm1::FollowDocumentChanges(TChanges Changes) {
  if (Changes.testFlag(TChange::RedrawPoints)) Loop.Flags.NeedRedrawPoints = true;
  if (!MsEd1 || !Changes.testFlag(TChange::Meshes) || !Changes.testFlag(TChange::RebuildAll))
    return;
  MsEd1->UpdateMeshes(false);
  MsEd1->UpdateGroups();
  // A model put in place of the emptied one has no point markers yet; a restored snapshot
  // refilled them.
  const bool MarkersStale =
      Doc->MeshCur >= 0 && Doc->MeshCur < static_cast<int32_t>(Doc->MeshA1.size()) &&
      PointPositions.Count() !=
          static_cast<int32_t>(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].Points.size());
  if (MarkersStale || Doc->MeshA1.empty()) MsEd1->ClickOnMesh();
  UpdatePoints();
  UpdatePointsColors();
  UpdateTriangles();
  UpdateTextureCoord();
  Loop.Flags.NeedRedrawTriangles = true;
  Loop.Flags.NeedRebuildCurrent = true;
  Loop.Flags.NeedRebuildPassive = true;
  if (DisplayCopies) {
    DisplayCopies->BuildFreeForm();
    DisplayCopies->BuildFreeFormPassive();
  }
}

// ---- Viewport gestures ----

bool TForm1::ViewerHasFocus() const {
  return Scene3D && Scene3D->Viewer->hasFocus();
}

void TForm1::ViewportPressed(int32_t X, int32_t Y) {
  TA4View& A = *Scene3D->A4View;
  if (InputSender_ != nullptr) A.MouseDown(InputSender_, X, Y);
  const bool Axis = A.ActiveViewport != 0;
  ToolButton125->setEnabled(Axis);
  ToolButton126->setEnabled(Axis);
  // The selection rectangle shows in the viewer that was pressed.
  if (TGLSceneViewer* V = A.ActiveViewer()) Scene3D->GLDirectOpenGL1->Buffer = &V->Buffer;
}

void TForm1::OrbitAxisView(TShiftState, int32_t X, int32_t Y) {
  Scene3D->A4View->MouseMove(InputSender_, InputButtons_, InputModifiers_, X, Y);
}

void TForm1::StepAxisViewZoom(int32_t Delta) {
  Scene3D->A4View->MouseWheel(Delta);
}

void TForm1::ViewportReleased() {
  TA4View& A = *Scene3D->A4View;
  if (A.ActiveViewport >= 0 && A.ActiveViewport <= 3)
    A.Dragging[static_cast<size_t>(A.ActiveViewport)] = false;
}

void TForm1::ArmOrbit(bool Armed) {
  CameraMotion.OrbitArmed = Armed;
}

void TForm1::ResyncOrbit() {
  const QPoint Cursor = QCursor::pos();
  CameraMotion.LastMouseX = Cursor.x();
  CameraMotion.LastMouseY = Cursor.y();
}

void TForm1::ZoomCamera(float Steps) {
  CameraMotion.PendingZoom += Steps;
}

void TForm1::StopCameraFollow() {
  Scene3D->Flight.CameraFollows = false;
}

void TForm1::PanCamera(const TAffineVector& Offset) {
  TMainScene& M = *Scene3D;
  TAffineVector Target = M.DCCameraTarget->AbsolutePosition();
  TAffineVector Camera = M.GLCamera1->AbsolutePosition();
  // A running flight moves its goals; otherwise the pan starts from where things are.
  if (M.Flight.TargetFlight) {
    Target = M.Flight.TargetGoal;
    if (M.Flight.CameraFollows) Camera = M.Flight.CameraGoal;
  }
  M.FlyCameraTo(VectorAdd(Target, Offset), VectorAdd(Camera, Offset));
}

void TForm1::RepaintActiveViewer() {
  if (TGLSceneViewer* V = Scene3D->A4View->ActiveViewer()) V->update();
}

void TForm1::KeepFramesRunning() {
  Loop.RenewActivity();
  Loop.FrameClock.SetEnabled(true);
}

void TForm1::SelectByGesture(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  MsEd1->SelectByMouse(Button, Shift, X, Y);
}

void TForm1::FocusOnPickedPoint(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  MsEd1->SetFocusOnPickedPoint(Button, Shift, X, Y);
}

void TForm1::ToggleAllPointsSelected() {
  MsEd1->SelectDeselectAllPoints();
}

void TForm1::SelectAllTriangles(int32_t Mode) {
  MsEd1->SelectDeselectTriangles(Mode);
}

void TForm1::SetSelectionMode(bool Points, bool All) {
  ChangeSelectionMode(Points, All);
}

void TForm1::BeginViewportDrag() {
  // A new Ctrl press drags the work point or a light from where it then stands.
  Scene3D->ResetPointDrag();
  MouseDragDown(ToQPoint(ViewportInput->Gesture.DownPos));
}

void TForm1::EndViewportDrag() {
  // The texture recalculation ran before, where the release asked for it.
  if (MsEd1) MsEd1->MouseDragEnd(false);
}

void TForm1::DragSelection(TViewportDrag Kind, TPoint From, TPoint To) {
  const TMouseDragKind K = Kind == TViewportDrag::Scale    ? TMouseDragKind::Scale
                           : Kind == TViewportDrag::Rotate ? TMouseDragKind::Rotate
                                                           : TMouseDragKind::Move;
  MouseDragStep(K, ToQPoint(From), ToQPoint(To));
}

// The work point and the lights follow the work point's own axes when they are on.
void TForm1::DragWorkPoint(TPoint From, TPoint To, bool Preview) {
  const TMouseConstraints& C = ViewportInput->Constraints;
  Scene3D->MoveWorkPointByMouse(ToQPoint(From), ToQPoint(To), C.BlockX, C.BlockY, C.BlockZ,
                                C.KeepGrid, Preview, Doc->WorkPoint.Axes,
                                WorkPointMatrix(Doc->WorkPoint));
}

void TForm1::DragLightCone(TPoint From, TPoint To, int32_t Cone) {
  const TMouseConstraints& C = ViewportInput->Constraints;
  Scene3D->MoveLigthConeWithMouse(ToQPoint(From), ToQPoint(To), Cone, Doc->WorkPoint.Axes, C.BlockX,
                                  C.BlockY, C.BlockZ, C.KeepGrid, WorkPointMatrix(Doc->WorkPoint));
}

void TForm1::RecalcDraggedTexCoords() {
  if (MsEd1) MsEd1->RecalcMovedPointsTxCoords(CurrentDragOptions().RecalcTx);
}

int32_t TForm1::InsertPointAt(const TAffineVector& Position, TUndoPointOnce& Undo) {
  Undo.BeforeChange();
  return MsEd1->InsertPoint(std::numeric_limits<int32_t>::max(), Position, true);
}

bool TForm1::RenameFocusedListItem() {
  const QWidget* Focus = QApplication::focusWidget();
  if (Focus == nullptr) return false;
  if (Focus == CheckListBox1) {
    MsEd1->RenameSelectedGroup();
    return true;
  }
  if (Focus == CheckListBox2) {
    MsEd1->RenameSelectedMesh();
    return true;
  }
  // The primitive list takes the key even while its script view is not there.
  return Focus == ComboBox7;
}

void TForm1::CheckModelAgainstLists() {
  TestPointsMeshEqu();
  CorrectTriangles(true);
}

void TForm1::ShowMouseConstraints() {
  if (CheckBox21 == nullptr || !ViewportInput) return;
  const TMouseConstraints& C = ViewportInput->Constraints;
  const QSignalBlocker B1(CheckBox21), B2(CheckBox22), B3(CheckBox23), B4(CheckBox24),
      B5(RadioButton8), B6(RadioButton9), B7(RadioButton10), B8(RadioButton1);
  CheckBox21->setChecked(C.BlockX);
  CheckBox22->setChecked(C.BlockY);
  CheckBox23->setChecked(C.BlockZ);
  CheckBox24->setChecked(C.KeepGrid);
  QRadioButton* Axes[4] = {RadioButton8, RadioButton9, RadioButton10, RadioButton1};
  Axes[ClampInt(C.RotateAxis, 0, 3)]->setChecked(true);
}
