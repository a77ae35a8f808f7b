// The main window as the editors' host: the dialogs, messages, status texts, key state, camera
// and pages that the editing commands ask for.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <limits>

#include "app/camera_framing.h"
#include "app/editing_modes.h"
#include "app/file_dispatch.h"
#include "app/key_state.h"
#include "app/selection_extents.h"
#include "app/ui/drag_controller.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/model_page.h"
#include "app/ui/mouse_page.h"
#include "app/ui/proxy_editor_controller.h"
#include "app/ui/selection_modes_controller.h"
#include "app/ui/viewport_manager.h"
#include "app/ui/viewport_objects.h"
#include "app/ui/work_point_controller.h"
#include "common/core_routines.h"
#include "common/engine_mesh_conversion.h"
#include "common/model_text.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/list_dialogs.h"
#include "engine/base_mesh.h"
#include "engine/face_groups.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "engine/message_text.h"
#include "engine/render/camera.h"
#include "engine/render/scene_viewer.h"
#include "engine/vector_geometry.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/ui/clone_faces_dialog.h"
#include "meshedit/ui/model_commands_controller.h"
#include "model/undo_history.h"
#include "morph/ui/morph_controller.h"
#include "primitives/ui/primitive_page_controller.h"
#include "skeleton/coll_edit.h"
#include "skeleton/ui/bone_display_controller.h"
#include "skeleton/ui/collider_page.h"
#include "skeleton/ui/colliders_controller.h"
#include "skeleton/ui/physics_controller.h"
#include "skeleton/ui/physics_page.h"
#include "skeleton/ui/skeleton_controller.h"
#include "texture/material_file_names.h"
#include "texture/tx_edit.h"
#include "texture/ui/light_schemes_controller.h"
#include "texture/ui/material_page.h"
#include "texture/ui/material_page_controller.h"
#include "texture/ui/texture_editor_controller.h"

namespace {

QPoint ToQPoint(TPoint P) {
  return {P.X, P.Y};
}

}  // namespace

// ---- Messages, the status bar and the keys ----

void TForm1::ShowMessage(const std::string& Text) {
  ShowCommandMessage(*Dialogs_, this, FromModel(DisplayLineBreaks(Text)));
}

void TForm1::ShowError(const std::string& Text) {
  Dialogs_->ShowError(this, FromModel(DisplayLineBreaks(Text)));
}

void TForm1::StatusText(int Panel, const std::string& Text) {
  SetStatusText(Panel, FromModel(Text));
}

void TForm1::StatusTextNow(int Panel, const std::string& Text) {
  SetStatusText(Panel, FromModel(Text));
  if (Panel >= 0 && Panel < 4 && StatusPanels_[Panel]->isVisible()) StatusPanels_[Panel]->repaint();
}

void TForm1::Beep() {
  ::Beep();
}

bool TForm1::ShiftDown() const {
  return IsKeyDown(TStateKey::Shift);
}

bool TForm1::CtrlDown() const {
  return IsKeyDown(TStateKey::Ctrl);
}

bool TForm1::AltDown() const {
  return IsKeyDown(TStateKey::Alt);
}

// ---- Input dialogs ----

bool TForm1::InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Text) {
  bool Ok = false;
  const QString Answer = QInputDialog::getText(this, FromModel(Caption), FromModel(Prompt),
                                               QLineEdit::Normal, FromModel(Text), &Ok);
  if (Ok) Text = Answer.toStdString();
  return Ok;
}

bool TForm1::InputQueryRadio(const std::string& Caption, const std::string& Prompt,
                             const std::vector<std::string>& Items, int32_t& Index) {
  QStringList Names;
  for (const std::string& i : Items) Names << FromModel(i);
  bool Ok = false;
  const QString Answer =
      QInputDialog::getItem(this, FromModel(Caption), FromModel(Prompt), Names,
                            ClampInt(Index, 0, static_cast<int32_t>(Names.size()) - 1), false, &Ok);
  if (Ok) Index = static_cast<int32_t>(Names.indexOf(Answer));
  return Ok && Index >= 0;
}

bool TForm1::InputQuerySingle(const std::string& Caption, const std::string& Prompt, float& Value,
                              float Min, float Max, int32_t Step) {
  return ::InputQuerySingle(FromModel(Caption), FromModel(Prompt), Value, Min, Max, Step);
}

bool TForm1::InputQueryTwoSingles(const std::string& Caption, const std::string& Prompt,
                                  float& Value1, float& Value2, float Min, float Max,
                                  int32_t Step) {
  return ::InputQueryTwoSingles(FromModel(Caption), FromModel(Prompt), Value1, Value2, Min, Max,
                                Min, Max, Step, Step);
}

bool TForm1::InputQueryThreeSingles(const std::string& Caption, const std::string& Prompt,
                                    TAffineVector& V) {
  return ::InputQueryThreeSingles(FromModel(Caption), FromModel(Prompt), V[0], V[1], V[2], -1000000,
                                  1000000, -1000000, 1000000, -1000000, 1000000, 1, 1, 1);
}

bool TForm1::InputQueryTwoCombos(const std::string& Caption, const std::string& Prompt,
                                 const std::string& Label2, const std::string& Items1,
                                 const std::string& Items2, int32_t& Index1, int32_t& Index2) {
  return ::InputQueryTwoCombos(FromModel(Caption), FromModel(Prompt), FromModel(Label2), Items1,
                               Items2, Index1, Index2);
}

bool TForm1::InputQueryTwoLists(const std::string& Caption, const std::string& Prompt,
                                const std::string& Label2, const std::string& Items1,
                                const std::string& Items2, int32_t& Index1, int32_t& Index2,
                                int32_t Rows) {
  return ::InputQueryTwoLists(FromModel(Caption), FromModel(Prompt), FromModel(Label2), Items1,
                              Items2, Index1, Index2, Rows);
}

bool TForm1::InputQueryComboAndSingle(const std::string& Caption, const std::string& Label1,
                                      const std::string& Label2, const std::string& Items,
                                      int32_t& Index, float& Value, float Min, float Max,
                                      int32_t Step) {
  return ::InputQueryComboAndSingle(FromModel(Caption), FromModel(Label1), FromModel(Label2), Items,
                                    Index, Value, Min, Max, Step);
}

bool TForm1::InputQueryRadioAndSingle(const std::string& Caption, const std::string& Prompt,
                                      const std::string& Label2, const std::string& Items,
                                      int32_t& Index, float& Value, float Min, float Max,
                                      int32_t Step) {
  return ::InputQueryRadioAndSingle(FromModel(Caption), FromModel(Prompt), FromModel(Label2), Items,
                                    Index, Value, Min, Max, Step);
}

bool TForm1::InputQueryListIndex(const std::string& Caption, const std::string& Prompt,
                                 const std::string& Items, int32_t& Index, int32_t Rows) {
  return ::InputQueryListIndex(FromModel(Caption), FromModel(Prompt), Items, Index, Rows, false);
}

bool TForm1::AskCloneInItself(TCloneInItselfParams& Params) {
  return Form2 && Form2->Execute(Params);
}

// ---- Views and pages ----

int32_t TForm1::ActiveViewport() const {
  return Scene3D && Scene3D->A4View ? Scene3D->A4View->ActiveViewport : 0;
}

bool TForm1::CameraPositions(TAffineVector& Camera, TAffineVector& Target) {
  if (!Scene3D || !Scene3D->GLCamera1 || !Scene3D->DCCameraTarget) return false;
  Camera = Scene3D->GLCamera1->AbsolutePosition();
  Target = Scene3D->DCCameraTarget->AbsolutePosition();
  return true;
}

bool TForm1::InputQueryComboIndex(const std::string& Caption, const std::string& Prompt,
                                  const std::string& Items, int32_t& Index) {
  return ::InputQueryComboIndex(FromModel(Caption), FromModel(Prompt), Items, Index);
}

bool TForm1::InputQueryComboAndCheck(const std::string& Caption, const std::string& Prompt,
                                     const std::string& Items, const std::string& CheckCaption,
                                     int32_t& Index, bool& Checked) {
  return ::InputQueryComboAndCheck(FromModel(Caption), FromModel(Prompt), Items, CheckCaption,
                                   Index, Checked);
}

bool TForm1::InputQueryThreeCombos(const std::string& Caption, const std::string& Prompt,
                                   const std::string& Label2, const std::string& Label3,
                                   const std::string& Items1, const std::string& Items2,
                                   const std::string& Items3, int32_t& Index1, int32_t& Index2,
                                   int32_t& Index3) {
  return ::InputQueryThreeCombos(FromModel(Caption), FromModel(Prompt), FromModel(Label2),
                                 FromModel(Label3), Items1, Items2, Items3, Index1, Index2, Index3);
}

bool TForm1::InputQueryTwoCombosAndSingle(const std::string& Caption, const std::string& Prompt,
                                          const std::string& Label2, const std::string& Label3,
                                          const std::string& Items1, const std::string& Items2,
                                          int32_t& Index1, int32_t& Index2, float& Value, float Min,
                                          float Max, int32_t Step) {
  return ::InputQueryTwoCombosAndSingle(FromModel(Caption), FromModel(Prompt), FromModel(Label2),
                                        FromModel(Label3), Items1, Items2, Index1, Index2, Value,
                                        Min, Max, Step);
}

bool TForm1::InputQueryInteger(const std::string& Caption, const std::string& Prompt,
                               int32_t& Value, int32_t Min, int32_t Max) {
  return ::InputQueryInteger(FromModel(Caption), FromModel(Prompt), Value, Min, Max, 1, true);
}

void TForm1::ShowTextReport(const std::string& Caption, const std::string& Prompt,
                            const std::string& Text, int32_t Rows) {
  ShowMemoDialog(FromModel(Caption), FromModel(Prompt), FromModel(Text), Rows, true, true);
}

bool TForm1::ActiveCameraAxes(TAffineVector& Direction, TAffineVector& Up) {
  if (!Scene3D || !Scene3D->A4View) return false;
  const TA4View& V = *Scene3D->A4View;
  if (V.ActiveViewport < 0 || V.ActiveViewport > 3) return false;
  const TGLCamera* C = V.Cameras[static_cast<size_t>(V.ActiveViewport)];
  if (C == nullptr) return false;
  Direction = C->ViewDirection();
  Up = C->ViewUp();
  return true;
}

bool TForm1::ViewCentreDirection(TAffineVector& Direction) {
  if (!Scene3D || !Scene3D->A4View) return false;
  TGLSceneViewer* Viewer = Scene3D->A4View->ActiveViewer();
  if (!Viewer || !Viewer->Buffer.Camera) return false;
  const TGLSceneBuffer& B = Viewer->Buffer;
  Direction =
      B.ScreenToVector(static_cast<float>(B.Width()) / 2, static_cast<float>(B.Height()) / 2);
  return true;
}

void TForm1::FlyCameraTo(const TAffineVector& Target, const TAffineVector& CameraPos) {
  if (Scene3D) Scene3D->FlyCameraTo(Target, CameraPos);
}

bool TForm1::TextureViewShown() const {
  return Scene3D && Scene3D->TextureEditorMode;
}

bool TForm1::CurrentDisplayHasMeshShape() const {
  if (!DisplayCopies || !DisplayCopies->Current || Doc->MeshCur < 0 ||
      Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
    return false;
  const TMeshObjectList& Objects = DisplayCopies->Current->MeshObjects;
  if (Objects.Empty()) return false;
  const TMeshObject& O = *Objects[0];
  const TMeshA& M = Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)];
  // The lean display holds a texture coordinate per point, the indexed one per layer-0 entry.
  const bool Lean = O.FaceGroups.Count() > 0 &&
                    dynamic_cast<const TFGVertexNormalTexIndexList*>(O.FaceGroups.Items(0)) == nullptr;
  if (O.Vertices.Count() != static_cast<int32_t>(M.Points.size()) ||
      O.TexCoords.Count() !=
          static_cast<int32_t>(Lean ? M.Points.size() : M.Textr1[0].size()) ||
      O.FaceGroups.Count() != static_cast<int32_t>(M.FaceG.size()))
    return false;
  for (int32_t g = 0; g < O.FaceGroups.Count(); ++g)
    if (O.FaceGroups.Items(g)->TriangleCount() !=
        static_cast<int32_t>(M.FaceG[static_cast<size_t>(g)].FgTrig.size()))
      return false;
  return true;
}

TEditorPage TForm1::CurrentPage() const {
  QWidget* Page = PageControl1 ? PageControl1->currentWidget() : nullptr;
  if (!Page || Page == static_cast<QWidget*>(ModelPage)) return TEditorPage::Model;
  if (Page == TabSheet2) return TEditorPage::Material;
  if (Page == TabSheet3) return TEditorPage::Primitive;
  if (Page == TabSheet17) return TEditorPage::Physics;
  if (Page != TabSheet4) return TEditorPage::Other;
  QWidget* Inner = PageControl7 ? PageControl7->currentWidget() : nullptr;
  if (Inner == TabSheet22) return TEditorPage::Skeleton;
  if (Inner == TabSheet23) return TEditorPage::Morph;
  if (Inner == TabSheet27) return TEditorPage::Scenario;
  return TEditorPage::Other;
}

// ---- The mesh editor's section ----

std::vector<std::string> TForm1::MaterialNames() {
  std::vector<std::string> Names;
  for (const auto& M : Doc->GLMaterialLibrary.Materials()) Names.push_back(M->Name);
  return Names;
}

void TForm1::MaterialForNewFaceGroup(std::string& Name) {
  TGLMaterialLibrary& Library = Doc->GLMaterialLibrary;
  if (Library.Count() == 0) Library.Add(UniqueMaterialName(&Library, "material"));
  Name = Library.Items(0).Name;
}

uint8_t TForm1::CurrentEditScope() const {
  return EditScope;
}

bool TForm1::RotateAroundCenterOfMass() const {
  return Drag_->Rotatearoundcenterofmass1 && Drag_->Rotatearoundcenterofmass1->isChecked();
}

// ---- Messages, status bar, camera, pages ----

bool TForm1::ConfirmYesNo(const std::string& Text) {
  return Dialogs_->ConfirmYesNo(this, FromModel(Text));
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
  return Dialogs_->AskWorkPointLive(
      this, FromModel(Caption), FromModel(Prompt), Values, Min, Max, objectName(),
      [this](QObject* Sender) { Runner->Run([&] { WorkPoint_->OnPointNewPos(Sender); }); });
}

bool TForm1::AskFocusPosition(TAffineVector& Position) {
  return Dialogs_->AskCameraFocusPosition(this, Position);
}

bool TForm1::ChooseHistoryLine(const std::string& Lines, int32_t& Index) {
  return Dialogs_->AskHistoryLine(this, Lines, Index);
}

void TForm1::FrameWholeModel() {
  TViewFraming Framing;
  if (Scene3D && FramingOfModel(Doc->MeshA1, Framing)) Scene3D->FrameModel(Framing);
}

void TForm1::UndoStateRestored(uint64_t From, uint64_t To) {
  if (TFileDispatch* Files = FileCommands_->Files.get()) Files->RestoreMaterials(From, To);
}

void TForm1::ShowUndoMenu(const TUndoMenuItem& Undo, const TUndoMenuItem& Redo) {
  if (Undo1 == nullptr || Redo1 == nullptr) return;
  // While painting, the two commands step through the texture's pictures instead.
  const bool Painting = TexturePaintingMode();
  Undo1->setText(FromModel(Undo.Caption));
  Undo1->setEnabled(Undo.Enabled || Painting);
  Redo1->setText(FromModel(Redo.Caption));
  Redo1->setEnabled(Redo.Enabled || Painting);
}

void TForm1::ShowPanelOfCurrentMesh() {
  if (MsEd1) MsEd1->SwitchProxyOrMeshPanel();
}

// ---- The views after a change of the document ----

// What an open, a New command, undo and redo and an added point record on the document, brought
// into the lists and displays. The main loop's deferred-update table takes over these bits.
void TForm1::FollowDocumentChanges(TChanges Changes) {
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
  UpdateTriangles();
  UpdateTextureCoord();
  // The displays are built before the command returns: the whole rebuild this mask asked the
  // deferred updates for is served now, not once more on the next tick. What the refreshes
  // above ask for again finds the displays built from the same model and leaves them as they are.
  Loop.ServeNow(TChange::RebuildAll);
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
  if (TGLSceneViewer* V = A.ActiveViewer()) {
    Scene3D->GLDirectOpenGL1->Buffer = &V->Buffer;
    Scene3D->OctreeRenderer->Buffer = &V->Buffer;
  }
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

bool TForm1::InsertModeOn() const {
  return SelectionModes_ && SelectionModes_->InsertMode;
}

uint8_t TForm1::CurrentSelectionMode() const {
  return SelectionModes_ ? SelectionModes_->SelectionMode : 0;
}

void TForm1::SetSelectionMode(bool Points, bool All) {
  SelectionModes_->ChangeSelectionMode(Points, All);
}

TBoneDisplayController& TForm1::BoneDisplay() {
  return *BoneDisplay_;
}

TCollidersController& TForm1::Colliders() {
  return *Colliders_;
}

bool TForm1::PickCollider(const TPickedObject& Object, const TPickRay& Ray, TAffineVector& Hit) {
  return Colliders_ && Colliders_->PickCollider(Object, Ray, Hit);
}

bool TForm1::BoneEditAvailable() const {
  return BoneDisplay_ && BoneDisplay_->BoneEditAvailable();
}

void TForm1::DragBone(TViewportDrag Kind, TPoint From, TPoint To) {
  if (BoneDisplay_) BoneDisplay_->DragBone(Kind, From, To);
}

bool TForm1::SkeletonPickEnabled() const {
  return BoneDisplay_ && BoneDisplay_->SkeletonPickEnabled();
}

void TForm1::PickBone(const TAffineVector& Start, const TAffineVector& Vector, bool Select) {
  if (BoneDisplay_) BoneDisplay_->PickBone(Start, Vector, Select);
}

void TForm1::BeginViewportDrag() {
  // A new Ctrl press drags the work point or a light from where it then stands.
  Scene3D->ResetPointDrag();
  BoneDisplay_->BoneDragPress();
  Drag_->MouseDragDown(ToQPoint(ViewportInput->Gesture.DownPos));
}

void TForm1::EndViewportDrag() {
  // The texture recalculation ran before, where the release asked for it.
  if (MsEd1) MsEd1->MouseDragEnd(false);
  // The texture view's rectangle drag and coordinate drags end too.
  if (TTxEdit* E = TxEditor()) E->TxViewRelease();
}

void TForm1::DragSelection(TViewportDrag Kind, TPoint From, TPoint To) {
  using TKind = TDragController::TMouseDragKind;
  const TKind K = Kind == TViewportDrag::Scale    ? TKind::Scale
                  : Kind == TViewportDrag::Rotate ? TKind::Rotate
                                                  : TKind::Move;
  Drag_->MouseDragStep(K, ToQPoint(From), ToQPoint(To));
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
  LightSchemes_->LightConeDragged(Cone);
}

void TForm1::RecalcDraggedTexCoords() {
  if (MsEd1) MsEd1->RecalcMovedPointsTxCoords(Drag_->CurrentDragOptions().RecalcTx);
}

int32_t TForm1::InsertPointAt(const TAffineVector& Position, TUndoPointOnce& Undo) {
  Undo.BeforeChange();
  return MsEd1->InsertPoint(std::numeric_limits<int32_t>::max(), Position, true);
}

bool TForm1::SubdivideBorderAt(int32_t Triangle, bool RightButton, const TAffineVector& Hit,
                               TUndoPointOnce& Undo) {
  return ModelCommands_->Subdivide2Custom(Triangle, RightButton, true, Hit, Undo);
}

bool TForm1::SubdivideTriangleAt(int32_t Triangle, const TAffineVector& Hit, TUndoPointOnce& Undo) {
  return ModelCommands_->Subdivide3Custom(Triangle, true, Hit, Undo);
}

bool TForm1::RenameFocusedListItem() {
  const QWidget* Focus = QApplication::focusWidget();
  if (Focus == nullptr) return false;
  if (Focus == Primitives_->ComboBox7) {
    Primitives_->Viewselectedscript1Click();
    return true;
  }
  if (MaterialPage_ != nullptr && Focus == MaterialPage_->MaterialPage1->ListBox1) {
    MaterialPage_->ToolButton68Click();
    return true;
  }
  if (ModelPage->IsFaceGroupsList(Focus)) {
    MsEd1->RenameSelectedGroup();
    return true;
  }
  if (ModelPage->IsMeshesList(Focus)) {
    MsEd1->RenameSelectedMesh();
    return true;
  }
  if (Morph_ && Morph_->RenameFocusedMorphItem()) return true;
  if (Colliders_->RenameFocusedItem()) return true;
  if (Physics_ && Physics_->PhysicsPage->TreeFocused(Focus)) {
    Physics_->PhysicsPage->ToolButton109Click();
    return true;
  }
  // The primitive list takes the key even while its script view is not there.
  return Focus == Primitives_->ComboBox7;
}

void TForm1::CheckModelAgainstLists() {
  TestPointsMeshEqu();
  // The skeletal actor's end frame.
  if (Skeleton_) Skeleton_->CheckActorEndFrame();
  CorrectTriangles(true);
}

void TForm1::ShowMouseConstraints() {
  if (MousePage == nullptr || !ViewportInput) return;
  MousePage->ShowConstraints(ViewportInput->Constraints);
}

// ---- The physics page's answers, from its controller ----
bool TForm1::PhysicsPickEnabled() const {
  return Physics_ && Physics_->PhysicsPickEnabled();
}

void TForm1::SelectPhysicsObject(const TPickedObject& Object) {
  if (Physics_) Physics_->SelectPhysicsObject(Object);
}

bool TForm1::PickPhysics(const TPickedObject& Object, const TPickRay& Ray, TAffineVector& Hit) {
  return Physics_ && Physics_->PickPhysics(Object, Ray, Hit);
}

void TForm1::PhysicsLoaded(bool Read) {
  if (Physics_) Physics_->PhysicsLoaded(Read);
}

void TForm1::MeshNamesChanged(const std::string& MeshNames) {
  if (Physics_) Physics_->MeshNamesChanged(MeshNames);
}

void TForm1::MeshRenamed(const std::string& OldName, const std::string& NewName) {
  if (Physics_) Physics_->MeshRenamed(OldName, NewName);
}

void TForm1::DragPrimitive(TViewportDrag Kind, TPoint From, TPoint To) {
  Primitives_->DragPrimitive(Kind, From, To);
}

// The primitive page's values follow the restored model.
void TForm1::Undo1Click() {
  UndoCommands->Undo1Click();
  Primitives_->PrimDataChange();
}

void TForm1::Redo1Click() {
  UndoCommands->Redo1Click();
  Primitives_->PrimDataChange();
}

// ---- The skeleton page's side of the host (TSkeletonController) ----

bool TForm1::AnimationPlays() const {
  return Skeleton_ && Skeleton_->SkelPlaying;
}

void TForm1::SetSkeletonEnabled(bool On) {
  if (Skeleton_) Skeleton_->SetSkeletonEnabled(On);
}

int32_t TForm1::SelectedBoneData() const {
  return Skeleton_ ? Skeleton_->SelectedBoneData() : -1;
}

std::vector<bool> TForm1::FrameListSelection() const {
  return Skeleton_ ? Skeleton_->FrameListSelection() : std::vector<bool>{};
}

void TForm1::ApplySkeletonState() {
  if (Skeleton_) Skeleton_->ApplySkeletonState();
}

bool TForm1::PlaceBoneAxes() {
  return Skeleton_ && Skeleton_->PlaceBoneAxes();
}

// ---- The texture page's host and image host methods, served by its controller ----

std::string TForm1::PaintedMaterialName() const {
  return TextureEditor_ ? TextureEditor_->PaintedMaterialName() : std::string();
}

void TForm1::ShowFaceGroupMaterialInTextureView() {
  if (TextureEditor_) TextureEditor_->ShowFaceGroupMaterialInTextureView();
}

void TForm1::TexRectEdgesAt(int32_t X, int32_t Y, int32_t& EdgeX, int32_t& EdgeY) {
  if (TextureEditor_) TextureEditor_->TexRectEdgesAt(X, Y, EdgeX, EdgeY);
}

void TForm1::DragTexRect(TShiftState Shift, int32_t X, int32_t Y) {
  if (TextureEditor_) TextureEditor_->DragTexRect(Shift, X, Y);
}

void TForm1::TexViewGestureEnd(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (TextureEditor_) TextureEditor_->TexViewGestureEnd(Button, Shift, X, Y);
}

bool TForm1::MoveTexCoordsBy(float DX, float DY) {
  return TextureEditor_ && TextureEditor_->MoveTexCoordsBy(DX, DY);
}

void TForm1::ScaleTexCoordsByMouse(TPoint From, TPoint To, int32_t Zone) {
  if (TextureEditor_) TextureEditor_->ScaleTexCoordsByMouse(From, To, Zone);
}

void TForm1::RotateTexCoordsByMouse(TPoint From, TPoint To, float Factor) {
  if (TextureEditor_) TextureEditor_->RotateTexCoordsByMouse(From, To, Factor);
}

bool TForm1::MoveTexturePoints(QPoint Delta, float Scale, int32_t Index, bool& FirstStep) {
  return TextureEditor_ && TextureEditor_->MoveTexturePoints(Delta, Scale, Index, FirstStep);
}

bool TForm1::ScaleTexturePoints(QPoint Start, QPoint End, float Scale, bool& FirstStep) {
  return TextureEditor_ && TextureEditor_->ScaleTexturePoints(Start, End, Scale, FirstStep);
}

bool TForm1::RotateTexturePoints(QPoint Start, QPoint End, float Scale, bool& FirstStep) {
  return TextureEditor_ && TextureEditor_->RotateTexturePoints(Start, End, Scale, FirstStep);
}

int32_t TForm1::TextureMaterialIndex() const {
  return TextureEditor_ ? TextureEditor_->TextureMaterialIndex() : -1;
}

TRect TForm1::TextureRectPixels(int32_t W, int32_t H) const {
  return TextureEditor_ ? TextureEditor_->TextureRectPixels(W, H) : TRect{0, 0, W, H};
}

TUndoTx* TForm1::TextureUndoList() const {
  return TextureEditor_ ? TextureEditor_->UndoTx1.get() : nullptr;
}

std::string TForm1::RecordedTextureFileName(const std::string& Material) const {
  const TFileDispatch* Files = FileCommands_->Files.get();
  return Files && Files->TextureNames ? Files->TextureNames->GetFileName(Material) : std::string();
}

void TForm1::TextureImageChanged(bool CoordsChanged) {
  if (TextureEditor_) TextureEditor_->TextureImageChanged(CoordsChanged);
}

bool TForm1::AskTwoIntegers(const std::string& Caption, const std::string& Label1,
                            const std::string& Label2, int32_t& Value1, int32_t& Value2,
                            int32_t Min1, int32_t Max1, int32_t Min2, int32_t Max2) {
  return TextureEditor_ && TextureEditor_->AskTwoIntegers(Caption, Label1, Label2, Value1, Value2,
                                                          Min1, Max1, Min2, Max2);
}

bool TForm1::AskThreeIntegers(const std::string& Caption, const std::string& Prompt,
                              int32_t& Value1, int32_t& Value2, int32_t& Value3, int32_t Min,
                              int32_t Max) {
  return TextureEditor_ &&
         TextureEditor_->AskThreeIntegers(Caption, Prompt, Value1, Value2, Value3, Min, Max);
}

bool TForm1::AskIntegerAndCheck(const std::string& Caption, const std::string& Prompt,
                                const std::string& CheckCaption, int32_t& Value, bool& Checked,
                                int32_t Min, int32_t Max) {
  return TextureEditor_ && TextureEditor_->AskIntegerAndCheck(Caption, Prompt, CheckCaption, Value,
                                                              Checked, Min, Max);
}

bool TForm1::AskFontText(const std::string& Caption, const std::string& Prompt, const QFont& Font,
                         std::string& Text) {
  return TextureEditor_ && TextureEditor_->AskFontText(Caption, Prompt, Font, Text);
}

bool TForm1::AskTwoCombosTwoIntegers(const std::string& Caption, const std::string& List1,
                                     const std::string& List2, const std::string& Field1,
                                     const std::string& Field2, const std::string& Items1,
                                     const std::string& Items2, int32_t& Index1, int32_t& Index2,
                                     int32_t& Value1, int32_t& Value2, int32_t Min, int32_t Max) {
  return TextureEditor_ &&
         TextureEditor_->AskTwoCombosTwoIntegers(Caption, List1, List2, Field1, Field2, Items1,
                                                 Items2, Index1, Index2, Value1, Value2, Min, Max);
}

bool TForm1::ChooseFont(QFont& Font, TColorRef Color) {
  return TextureEditor_ && TextureEditor_->ChooseFont(Font, Color);
}

bool TForm1::PickDrawColor(TColorRef& Color) {
  return TextureEditor_ && TextureEditor_->PickDrawColor(Color);
}

void TForm1::DrawColorsChanged(int32_t Part) {
  if (TextureEditor_) TextureEditor_->DrawColorsChanged(Part);
}

void TForm1::PaintOnTexturePress(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (TextureEditor_) TextureEditor_->PaintOnTexturePress(Button, Shift, X, Y);
}

void TForm1::PaintOnTextureMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (TextureEditor_) TextureEditor_->PaintOnTextureMove(Shift, X, Y);
}

// The texture view shown alone in insert mode; the window's state, with or without the texture
// editor.
bool TForm1::TexturePaintingMode() const {
  return Scene3D && Scene3D->A4View &&
         PaintingPanelVisible(Scene3D->TextureEditorMode, SelectionModes_->InsertMode,
                              Scene3D->A4View->ActiveViewport);
}

// ---- The morph page's side of the host (TMorphController) ----

TMorphController& TForm1::Morph() { return *Morph_; }

bool TForm1::MorphPreviewPlays() const { return Morph_ && Morph_->MorphPreviewPlays(); }

bool TForm1::MorphFrameSelected() const { return Morph_ && Morph_->MorphFrameSelected(); }

bool TForm1::MorphPickPositions(std::vector<TAffineVector>& Positions) {
  return Morph_ && Morph_->MorphPickPositions(Positions);
}

bool TForm1::MorphDragTarget(bool AllowBone, TMorphDragTarget& Target) {
  return Morph_ && Morph_->MorphDragTarget(AllowBone, Target);
}

bool TForm1::MorphShownFrame(int32_t& Mesh, int32_t& Anim, int32_t& Frame) const {
  return Morph_ && Morph_->MorphShownFrame(Mesh, Anim, Frame);
}

bool TForm1::MorphModeMismatch() const { return Morph_ && Morph_->MorphModeMismatch(); }

bool TForm1::ShowStaticMeshes() const { return Morph_ && Morph_->ShowStaticMeshes(); }

void TForm1::RefreshEditorPage(TEditorPage Page) {
  if (Page == TEditorPage::Scenario && Scenario_) Scenario_->RefreshScenarioPanel();
  if (Page != TEditorPage::Morph || !Morph_) return;
  Morph_->RefreshMorphPanel();
  Morph_->ListBox3Click();
}

// ---- What the open and save dispatch asks of the window ----

bool TForm1::ChooseMaterialFileName(std::string& FileName) {
  return FileCommands_->ChooseMaterialFileName(FileName);
}

bool TForm1::ChooseAnimationConfigFile(std::string& FileName) {
  return FileCommands_->ChooseAnimationConfigFile(FileName);
}

void TForm1::ShowDocumentTitle(const std::string& FileName) {
  SetFormCaption(FromModel(CaptionForModelName(FileName)));
}

void TForm1::RememberRecentFile(const std::string& FileName, const std::string& Extra) {
  if (!FilesHistory) return;
  const QByteArray Bytes(FileName.data(), static_cast<qsizetype>(FileName.size()));
  FilesHistory->Add(QFile::decodeName(Bytes), FromModel(Extra));
}

void TForm1::BeginLongOperation() { FileCommands_->BeginLongOperation(); }

void TForm1::EndLongOperation() { FileCommands_->EndLongOperation(); }

// ---- The proxy editor ----

void TForm1::FocusCameraOnPoint(const TAffineVector& Point) {
  if (!Scene3D || !Scene3D->A4View) return;
  if (!Scene3D->A4View->FourViews && Scene3D->TextureEditorMode) return;
  TAffineVector Camera{}, Target{};
  if (!CameraPositions(Camera, Target)) return;
  const TAffineVector NewCamera{Camera[0] + Point[0] - Target[0], Camera[1] + Point[1] - Target[1],
                                Camera[2] + Point[2] - Target[2]};
  FlyCameraTo(Point, NewCamera);
}

int32_t TForm1::ProxySelectedIndex() const {
  return ProxyEditor_->ProxySelectedIndex();
}

void TForm1::ShowProxyPanel(int32_t Mesh) {
  ProxyEditor_->ShowProxyPanel(Mesh);
}

void TForm1::ShowMeshPanel() {
  ProxyEditor_->ShowMeshPanel();
}

void TForm1::ProxySourceRenamed(const std::string& OldName, const std::string& NewName) {
  ProxyEditor_->ProxySourceRenamed(OldName, NewName);
}
