// The main window as the editors' host: the dialogs, messages, status texts, key state, camera
// and pages that the editing commands ask for.

#include "app/ui/main_window_host.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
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
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/model_page.h"
#include "app/ui/proxy_editor_controller.h"
#include "app/ui/selection_modes_controller.h"
#include "app/ui/view_menu_controller.h"
#include "app/ui/viewport_input_controller.h"
#include "app/ui/viewport_manager.h"
#include "app/ui/viewport_objects.h"
#include "app/ui/work_point_controller.h"
#include "app/viewport_input.h"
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
#include "meshedit/undo_commands.h"
#include "model/texture_undo.h"
#include "model/undo_history.h"
#include "morph/ui/morph_controller.h"
#include "morph/ui/scenario_controller.h"
#include "primitives/ui/primitive_page_controller.h"
#include "skeleton/ui/bone_display_controller.h"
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

// Gestures and the host interface carry positions as TPoint, while the drag controller and the
// scene take QPoint. The drag methods below convert here, at the last step before the call.
QPoint ToQPoint(TPoint P) {
  return {P.X, P.Y};
}

}  // namespace

// This accessor and TxImageHost hand out the same Host_ object under two interfaces, so both see
// the same window. Each dereferences Host_ without a test, so Host_ has to be set before any
// editor asks for it.
TEditorHost& TForm1::EditorHost() const {
  return *Host_;
}

TTxImageHost& TForm1::TxImageHost() const {
  return *Host_;
}

// ---- Messages, the status bar and the keys ----

void TForm1::THost::ShowMessage(const std::string& Text) {
  // DisplayLineBreaks works on the model's std::string, so it has to run before FromModel turns
  // the text into a QString. ShowError keeps the same order.
  ShowCommandMessage(*Wnd.Dialogs_, &Wnd, FromModel(DisplayLineBreaks(Text)));
}

void TForm1::THost::ShowError(const std::string& Text) {
  Wnd.Dialogs_->ShowError(&Wnd, FromModel(DisplayLineBreaks(Text)));
}

void TForm1::THost::StatusText(int Panel, const std::string& Text) {
  Wnd.SetStatusText(Panel, FromModel(Text));
}

void TForm1::THost::StatusTextNow(int Panel, const std::string& Text) {
  // SetStatusText gets the panel number as it came. The range test below protects only the direct
  // access to StatusPanels_.
  Wnd.SetStatusText(Panel, FromModel(Text));
  // repaint() draws the panel at once, while an ordinary label change waits for the event loop. A
  // command that keeps the loop busy needs this to show its progress. Only panels 0 to 3 exist
  // here, and a hidden panel has nothing to draw.
  if (Panel >= 0 && Panel < 4 && Wnd.StatusPanels_[Panel]->isVisible())
    Wnd.StatusPanels_[Panel]->repaint();
}

// The leading :: in the body matters: a plain Beep() would find this method again and recurse
// without end.
void TForm1::THost::Beep() {
  ::Beep();
}

bool TForm1::THost::ShiftDown() const {
  // The three key queries ask for the key's state at the moment of the call, not for the modifiers
  // stored with a mouse event. The answer can therefore change between two calls within one
  // gesture.
  return IsKeyDown(TStateKey::Shift);
}

bool TForm1::THost::CtrlDown() const {
  return IsKeyDown(TStateKey::Ctrl);
}

bool TForm1::THost::AltDown() const {
  return IsKeyDown(TStateKey::Alt);
}

// ---- Input dialogs ----

bool TForm1::THost::InputQuery(const std::string& Caption, const std::string& Prompt,
                               std::string& Text) {
  // The dialog edits a copy, so Text keeps its old value when the user cancels. It is written back
  // only after the dialog returns true.
  QString Answer = FromModel(Text);
  if (!AskTextLine(&Wnd, FromModel(Caption), FromModel(Prompt), Answer)) return false;
  Text = Answer.toStdString();
  return true;
}

bool TForm1::THost::InputQueryRadio(const std::string& Caption, const std::string& Prompt,
                                    const std::vector<std::string>& Items, int32_t& Index) {
  QStringList Names;
  for (const std::string& i : Items) Names << FromModel(i);
  // The proposed index is brought into the list's range before the dialog opens. With three items,
  // an Index of 7 preselects row 2 and an Index of -1 preselects row 0.
  int32_t Chosen = ClampInt(Index, 0, static_cast<int32_t>(Names.size()) - 1);
  // An accepted dialog without a chosen row counts as a cancel. A caller that gets true can
  // therefore rely on Index being 0 or more.
  if (!AskListItem(&Wnd, FromModel(Caption), FromModel(Prompt), Names, Chosen) || Chosen < 0)
    return false;
  Index = Chosen;
  return true;
}

bool TForm1::THost::InputQuerySingle(const std::string& Caption, const std::string& Prompt,
                                     float& Value, float Min, float Max, int32_t Step) {
  // The dialog functions share their names with these methods, and inside the class the method's
  // name hides the free function. The :: prefix reaches the free one, which takes QString
  // captions. The same holds for the other InputQuery forwards.
  return ::InputQuerySingle(FromModel(Caption), FromModel(Prompt), Value, Min, Max, Step);
}

bool TForm1::THost::InputQueryTwoSingles(const std::string& Caption, const std::string& Prompt,
                                         float& Value1, float& Value2, float Min, float Max,
                                         int32_t Step) {
  // The free function takes a range and a step for each field. The host's interface has only one
  // of each, so both fields get the same limits and the same step.
  return ::InputQueryTwoSingles(FromModel(Caption), FromModel(Prompt), Value1, Value2, Min, Max,
                                Min, Max, Step, Step);
}

bool TForm1::THost::InputQueryThreeSingles(const std::string& Caption, const std::string& Prompt,
                                           TAffineVector& V) {
  // The three components go in as separate fields and are edited in place in V. Each has the range
  // -1000000 to 1000000 and a step of 1, so a caller that needs narrower limits has to check the
  // result itself.
  return ::InputQueryThreeSingles(FromModel(Caption), FromModel(Prompt), V[0], V[1], V[2], -1000000,
                                  1000000, -1000000, 1000000, -1000000, 1000000, 1, 1, 1);
}

bool TForm1::THost::InputQueryTwoCombos(const std::string& Caption, const std::string& Prompt,
                                        const std::string& Label2, const std::string& Items1,
                                        const std::string& Items2, int32_t& Index1,
                                        int32_t& Index2) {
  // Only the captions and labels are converted to QString. The item lists stay model strings,
  // because the dialog function takes them in that form. The other list and combo dialogs here
  // divide their arguments in the same way.
  return ::InputQueryTwoCombos(FromModel(Caption), FromModel(Prompt), FromModel(Label2), Items1,
                               Items2, Index1, Index2);
}

bool TForm1::THost::InputQueryTwoLists(const std::string& Caption, const std::string& Prompt,
                                       const std::string& Label2, const std::string& Items1,
                                       const std::string& Items2, int32_t& Index1, int32_t& Index2,
                                       int32_t Rows) {
  return ::InputQueryTwoLists(FromModel(Caption), FromModel(Prompt), FromModel(Label2), Items1,
                              Items2, Index1, Index2, Rows);
}

bool TForm1::THost::InputQueryComboAndSingle(const std::string& Caption, const std::string& Label1,
                                             const std::string& Label2, const std::string& Items,
                                             int32_t& Index, float& Value, float Min, float Max,
                                             int32_t Step) {
  return ::InputQueryComboAndSingle(FromModel(Caption), FromModel(Label1), FromModel(Label2), Items,
                                    Index, Value, Min, Max, Step);
}

bool TForm1::THost::InputQueryRadioAndSingle(const std::string& Caption, const std::string& Prompt,
                                             const std::string& Label2, const std::string& Items,
                                             int32_t& Index, float& Value, float Min, float Max,
                                             int32_t Step) {
  return ::InputQueryRadioAndSingle(FromModel(Caption), FromModel(Prompt), FromModel(Label2), Items,
                                    Index, Value, Min, Max, Step);
}

bool TForm1::THost::InputQueryListIndex(const std::string& Caption, const std::string& Prompt,
                                        const std::string& Items, int32_t& Index, int32_t Rows) {
  return ::InputQueryListIndex(FromModel(Caption), FromModel(Prompt), Items, Index, Rows, false);
}

bool TForm1::THost::AskCloneInItself(TCloneInItselfParams& Params) {
  // A missing dialog gives the same false as a cancelled one, so the clone command simply does
  // nothing in both cases.
  return Wnd.MeshEditor().Form2 && Wnd.MeshEditor().Form2->Execute(Params);
}

// ---- Views and pages ----

int32_t TForm1::THost::ActiveViewport() const {
  // Without a scene the answer is 0, the same number as the viewport that ViewportPressed treats
  // as not being an axis view. A caller cannot tell the two cases apart.
  return Wnd.Scene3D && Wnd.Scene3D->A4View ? Wnd.Scene3D->A4View->ActiveViewport : 0;
}

bool TForm1::THost::CameraPositions(TAffineVector& Camera, TAffineVector& Target) {
  // All three objects are tested before either output is written. On false, Camera and Target
  // still hold what the caller put there.
  if (!Wnd.Scene3D || !Wnd.Scene3D->GLCamera1 || !Wnd.Scene3D->DCCameraTarget) return false;
  Camera = Wnd.Scene3D->GLCamera1->AbsolutePosition();
  Target = Wnd.Scene3D->DCCameraTarget->AbsolutePosition();
  return true;
}

bool TForm1::THost::InputQueryComboIndex(const std::string& Caption, const std::string& Prompt,
                                         const std::string& Items, int32_t& Index) {
  return ::InputQueryComboIndex(FromModel(Caption), FromModel(Prompt), Items, Index);
}

bool TForm1::THost::InputQueryComboAndCheck(const std::string& Caption, const std::string& Prompt,
                                            const std::string& Items,
                                            const std::string& CheckCaption, int32_t& Index,
                                            bool& Checked) {
  // CheckCaption goes on as a model string like the item list, unlike the caption and the prompt.
  return ::InputQueryComboAndCheck(FromModel(Caption), FromModel(Prompt), Items, CheckCaption,
                                   Index, Checked);
}

bool TForm1::THost::InputQueryThreeCombos(const std::string& Caption, const std::string& Prompt,
                                          const std::string& Label2, const std::string& Label3,
                                          const std::string& Items1, const std::string& Items2,
                                          const std::string& Items3, int32_t& Index1,
                                          int32_t& Index2, int32_t& Index3) {
  return ::InputQueryThreeCombos(FromModel(Caption), FromModel(Prompt), FromModel(Label2),
                                 FromModel(Label3), Items1, Items2, Items3, Index1, Index2, Index3);
}

bool TForm1::THost::InputQueryTwoCombosAndSingle(
    const std::string& Caption, const std::string& Prompt, const std::string& Label2,
    const std::string& Label3, const std::string& Items1, const std::string& Items2,
    int32_t& Index1, int32_t& Index2, float& Value, float Min, float Max, int32_t Step) {
  return ::InputQueryTwoCombosAndSingle(FromModel(Caption), FromModel(Prompt), FromModel(Label2),
                                        FromModel(Label3), Items1, Items2, Index1, Index2, Value,
                                        Min, Max, Step);
}

bool TForm1::THost::InputQueryInteger(const std::string& Caption, const std::string& Prompt,
                                      int32_t& Value, int32_t Min, int32_t Max) {
  return ::InputQueryInteger(FromModel(Caption), FromModel(Prompt), Value, Min, Max, 1, true);
}

void TForm1::THost::ShowTextReport(const std::string& Caption, const std::string& Prompt,
                                   const std::string& Text, int32_t Rows) {
  ShowMemoDialog(FromModel(Caption), FromModel(Prompt), FromModel(Text), Rows, true, true);
}

bool TForm1::THost::ActiveCameraAxes(TAffineVector& Direction, TAffineVector& Up) {
  if (!Wnd.Scene3D || !Wnd.Scene3D->A4View) return false;
  const TA4View& V = *Wnd.Scene3D->A4View;
  // The number is tested before the cast to size_t. A negative value would otherwise become a huge
  // index into Cameras.
  if (V.ActiveViewport < 0 || V.ActiveViewport > 3) return false;
  const TGLCamera* C = V.Cameras[static_cast<size_t>(V.ActiveViewport)];
  // A viewport may have no camera. Direction and Up are written only after this last test, so a
  // false result leaves both as they were.
  if (C == nullptr) return false;
  Direction = C->ViewDirection();
  Up = C->ViewUp();
  return true;
}

// Gives the direction through the middle of the active viewer, worked out from that viewer's own
// buffer. It fails while the viewer has no camera, since there is nothing to project with.
bool TForm1::THost::ViewCentreDirection(TAffineVector& Direction) {
  if (!Wnd.Scene3D || !Wnd.Scene3D->A4View) return false;
  TGLSceneViewer* Viewer = Wnd.Scene3D->A4View->ActiveViewer();
  if (!Viewer || !Viewer->Buffer.Camera) return false;
  const TGLSceneBuffer& B = Viewer->Buffer;
  // The sizes become float before the division, so an odd size keeps its half pixel. A buffer of
  // 801 by 600 gives the point 400.5, 300, where integer division would give 400, 300.
  Direction =
      B.ScreenToVector(static_cast<float>(B.Width()) / 2, static_cast<float>(B.Height()) / 2);
  return true;
}

void TForm1::THost::FlyCameraTo(const TAffineVector& Target, const TAffineVector& CameraPos) {
  if (Wnd.Scene3D) Wnd.Scene3D->FlyCameraTo(Target, CameraPos);
}

bool TForm1::THost::TextureViewShown() const {
  return Wnd.Scene3D && Wnd.Scene3D->TextureEditorMode;
}

// Tells whether the current display copy still has the same layout as the document's current mesh.
// It compares counts only, never positions or indices, so a moved point still gives true while an
// added point or triangle gives false.
bool TForm1::THost::CurrentDisplayHasMeshShape() const {
  if (!Wnd.MeshEditor().DisplayCopies || !Wnd.MeshEditor().DisplayCopies->Current ||
      Wnd.Doc->MeshCur < 0 || Wnd.Doc->MeshCur >= static_cast<int32_t>(Wnd.Doc->MeshA1.size()))
    return false;
  // Only the first mesh object of the display copy is compared. An empty list has to be ruled out
  // before Objects[0] is read.
  const TMeshObjectList& Objects = Wnd.MeshEditor().DisplayCopies->Current->MeshObjects;
  if (Objects.Empty()) return false;
  const TMeshObject& O = *Objects[0];
  const TMeshA& M = Wnd.Doc->MeshA1[static_cast<size_t>(Wnd.Doc->MeshCur)];
  // The lean display holds a texture coordinate per point, the indexed one per layer-0 entry.
  const bool Lean = O.FaceGroups.Count() > 0 && dynamic_cast<const TFGVertexNormalTexIndexList*>(
                                                    O.FaceGroups.Items(0)) == nullptr;
  // The expected number of texture coordinates depends on the kind of display. For a mesh with 8
  // points and 24 layer-0 entries, the lean display must hold 8 and the indexed one 24. A display
  // without face groups is measured as an indexed one.
  if (O.Vertices.Count() != static_cast<int32_t>(M.Points.size()) ||
      O.TexCoords.Count() != static_cast<int32_t>(Lean ? M.Points.size() : M.Textr1[0].size()) ||
      O.FaceGroups.Count() != static_cast<int32_t>(M.FaceG.size()))
    return false;
  // The number of groups is already known to match, so g is a valid index on both sides. Triangles
  // are compared group by group because totals can hide a change: groups of 10 and 2 against 6 and
  // 6 both make 12, yet the result must be false.
  for (int32_t g = 0; g < O.FaceGroups.Count(); ++g)
    if (O.FaceGroups.Items(g)->TriangleCount() !=
        static_cast<int32_t>(M.FaceG[static_cast<size_t>(g)].FgTrig.size()))
      return false;
  return true;
}

TEditorPage TForm1::THost::CurrentPage() const {
  // A missing page control and a control without a current page both count as the model page. Past
  // the next line Page is not null, so a sheet pointer that is still null can never match it.
  QWidget* Page = Wnd.PageControl1 ? Wnd.PageControl1->currentWidget() : nullptr;
  if (!Page || Page == static_cast<QWidget*>(Wnd.MeshEditor().ModelPage)) return TEditorPage::Model;
  if (Page == Wnd.TabSheet2) return TEditorPage::Material;
  if (Page == Wnd.TabSheet3) return TEditorPage::Primitive;
  if (Page == Wnd.TabSheet17) return TEditorPage::Physics;
  // Only TabSheet4 has an inner page control. Any other sheet left at this point has no value of
  // its own and is reported as Other.
  if (Page != Wnd.TabSheet4) return TEditorPage::Other;
  // The inner control refines TabSheet4 into the skeleton, morph and scenario pages. An inner
  // sheet that is none of these gives Other, although AnimationPageShown still answers true for
  // it.
  QWidget* Inner = Wnd.PageControl7 ? Wnd.PageControl7->currentWidget() : nullptr;
  if (Inner == Wnd.TabSheet22) return TEditorPage::Skeleton;
  if (Inner == Wnd.TabSheet23) return TEditorPage::Morph;
  if (Inner == Wnd.TabSheet27) return TEditorPage::Scenario;
  return TEditorPage::Other;
}

// ---- The mesh editor's section ----

std::vector<std::string> TForm1::THost::MaterialNames() {
  // The names are copied in library order, so an index into this list is also the material's index
  // in the library. That holds until the library changes. The copy does not follow later renames.
  std::vector<std::string> Names;
  for (const auto& M : Wnd.Doc->GLMaterialLibrary.Materials()) Names.push_back(M->Name);
  return Names;
}

void TForm1::THost::MaterialForNewFaceGroup(std::string& Name) {
  TGLMaterialLibrary& Library = Wnd.Doc->GLMaterialLibrary;
  // An empty library gets a material first, so that Items(0) below exists. Asking for a name can
  // therefore change the document's library.
  if (Library.Count() == 0) Library.Add(UniqueMaterialName(&Library, "material"));
  // Name is output only. Whatever the caller passed in is replaced by the first material's name,
  // not looked up in the library.
  Name = Library.Items(0).Name;
}

uint8_t TForm1::THost::CurrentEditScope() const {
  return Wnd.EditScope;
}

bool TForm1::THost::RotateAroundCenterOfMass() const {
  // A missing menu item reads as unchecked, so rotation then does not use the centre of mass.
  return Wnd.Drag_->Rotatearoundcenterofmass1 && Wnd.Drag_->Rotatearoundcenterofmass1->isChecked();
}

// ---- Messages, status bar, camera, pages ----

bool TForm1::THost::ConfirmYesNo(const std::string& Text) {
  return Wnd.Dialogs_->ConfirmYesNo(&Wnd, FromModel(Text));
}

TYesNoCancel TForm1::THost::ConfirmYesNoCancel(const std::string& Text) {
  return Wnd.Dialogs_->ConfirmYesNoCancel(&Wnd, FromModel(Text));
}

bool TForm1::THost::AnimationPageShown() const {
  // Looks at the outer control only, so it is true for each inner page of TabSheet4. Without a
  // page control it is false, while CurrentPage then reports the model page.
  return Wnd.PageControl1 && Wnd.PageControl1->currentWidget() == Wnd.TabSheet4;
}

bool TForm1::THost::ReadClipboardText(std::string& Text) {
  // The clipboard keeps ownership of the mime data. The pointer is used at once and must not be
  // stored, since the next clipboard change can end its life.
  const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
  // A clipboard that holds no text, such as one with only a picture, gives false and leaves Text
  // alone. An empty text is still a text and gives true.
  if (Data == nullptr || !Data->hasText()) return false;
  Text = Data->text().toStdString();
  return true;
}

void TForm1::THost::WriteClipboardText(const std::string& Text) {
  QGuiApplication::clipboard()->setText(FromModel(Text));
}

void TForm1::THost::SetCameraFocus(const TAffineVector& Position) {
  if (!Wnd.Scene3D) return;
  // Moves the target at once, without the flight that FlyCameraTo starts, and does not set the
  // camera's position here. The viewer is asked to repaint because setting the position is not by
  // itself a request to draw.
  Wnd.Scene3D->DCCameraTarget->SetAbsolutePosition(Position);
  Wnd.Scene3D->Viewer->update();
}

void TForm1::THost::RefitToCamera() {
  if (Wnd.Scene3D) Wnd.Scene3D->ChangeGridStep();
}

bool TForm1::THost::SelectedPointsPlaneNormal(TAffineVector& Normal) {
  // Both selection queries work on the document's current mesh. Without a mesh editor the && stops
  // before the call, and the caller's vector stays unchanged.
  return Wnd.MeshEditor().MsEd1 &&
         Wnd.MeshEditor().MsEd1->GetSelectedPointsPlaneNormal(Wnd.Doc->MeshCur, Normal, true);
}

bool TForm1::THost::SelectedPointsDirection(TAffineVector& Direction) {
  return Wnd.MeshEditor().MsEd1 &&
         Wnd.MeshEditor().MsEd1->GetSelectedPointsDirection(Wnd.Doc->MeshCur, Direction, true);
}

void TForm1::THost::ResetActiveView() {
  if (Wnd.Scene3D) Wnd.Scene3D->A4View->ResetActiveView();
}

bool TForm1::THost::DisplayedMeshCentre(TAffineVector& Centre) {
  // There must be a current display copy, because the centre comes from what is displayed and not
  // from the document's points.
  if (!Wnd.MeshEditor().DisplayCopies || Wnd.MeshEditor().DisplayCopies->Current == nullptr)
    return false;
  TAffineVector Min, Max;
  // Min and Max are filled by GetExtents and need no starting values. Centre is written only on
  // this successful path.
  Wnd.MeshEditor().DisplayCopies->Current->GetExtents(Min, Max);
  Centre = ExtentsCentre(Min, Max);
  return true;
}

bool TForm1::THost::AskThreeValuesLive(const std::string& Caption, const std::string& Prompt,
                                       TAffineVector& Values, float Min, float Max) {
  // Min and Max apply to all three values. The callback lets the dialog move the work point while
  // it is still open, and each such call goes through the window's Runner. The lambda holds a
  // pointer to the host, so it must not be kept beyond the host's life.
  return Wnd.Dialogs_->AskWorkPointLive(
      &Wnd, FromModel(Caption), FromModel(Prompt), Values, Min, Max, Wnd.objectName(),
      [this](QObject* Sender) { Wnd.Runner->Run([&] { Wnd.WorkPoint_->OnPointNewPos(Sender); }); });
}

bool TForm1::THost::AskFocusPosition(TAffineVector& Position) {
  return Wnd.Dialogs_->AskCameraFocusPosition(&Wnd, Position);
}

bool TForm1::THost::ChooseHistoryLine(const std::string& Lines, int32_t& Index) {
  return Wnd.Dialogs_->AskHistoryLine(&Wnd, Lines, Index);
}

void TForm1::THost::FrameWholeModel() {
  TViewFraming Framing;
  // FramingOfModel fills Framing and reports whether there is something to frame. On false the
  // view stays where it is, so Framing is never used unfilled.
  if (Wnd.Scene3D && FramingOfModel(Wnd.Doc->MeshA1, Framing)) Wnd.Scene3D->FrameModel(Framing);
}

void TForm1::THost::UndoStateRestored(uint64_t From, uint64_t To) {
  // The dispatch object may not exist yet. Then the undo step still restores the model, and only
  // this materials step is skipped.
  if (TFileDispatch* Files = Wnd.FileCommands_->Files.get()) Files->RestoreMaterials(From, To);
}

void TForm1::THost::ShowUndoMenu(const TUndoMenuItem& Undo, const TUndoMenuItem& Redo) {
  // The two items are always set together, so one missing item leaves the other untouched as well.
  if (Wnd.MeshEditor().Undo1 == nullptr || Wnd.MeshEditor().Redo1 == nullptr) return;
  QAction* UndoItem = Wnd.MeshEditor().Undo1;
  QAction* RedoItem = Wnd.MeshEditor().Redo1;
  // While painting, the two commands step through the painted texture's pictures instead, and
  // say so.
  if (TexturePaintingMode()) {
    // Pictures is borrowed from the texture editor's UndoTx1 and is used only within this call.
    // Without a texture editor it is null, and both commands end up disabled with their plain
    // captions.
    const TUndoTx* Pictures = Wnd.TextureEditor_ ? Wnd.TextureEditor_->UndoTx1.get() : nullptr;
    const std::string Name = PaintedMaterialName();
    // The picture history is asked by material name, so the menu reflects the painted material
    // alone. If it has an undo step but no redo step, the items read "Undo texture painting",
    // enabled, and "Redo", disabled.
    const bool CanUndo = Pictures && Pictures->CanUndoTexture(Name);
    const bool CanRedo = Pictures && Pictures->CanRedoTexture(Name);
    UndoItem->setText(CanUndo ? QStringLiteral("Undo texture painting") : QStringLiteral("Undo"));
    UndoItem->setEnabled(CanUndo);
    RedoItem->setText(CanRedo ? QStringLiteral("Redo texture painting") : QStringLiteral("Redo"));
    RedoItem->setEnabled(CanRedo);
    // The model's own Undo and Redo entries are ignored while painting. Their captions come back
    // only when this method is called again after painting has ended.
    return;
  }
  UndoItem->setText(FromModel(Undo.Caption));
  UndoItem->setEnabled(Undo.Enabled);
  RedoItem->setText(FromModel(Redo.Caption));
  RedoItem->setEnabled(Redo.Enabled);
}

void TForm1::THost::ShowPanelOfCurrentMesh() {
  if (Wnd.MeshEditor().MsEd1) Wnd.MeshEditor().MsEd1->SwitchProxyOrMeshPanel();
}

// ---- The views after a change of the document ----

// What an open, a New command, undo and redo and an added point record on the document, brought
// into the lists and displays. The main loop's deferred-update table takes over these bits.
void TForm1::FollowDocumentChanges(TChanges Changes) {
  // Both bits are required. A change that carries only one of them returns here and is left to the
  // deferred updates.
  if (!MeshEditor().MsEd1 || !Changes.testFlag(TChange::Meshes) ||
      !Changes.testFlag(TChange::RebuildAll))
    return;
  // The mesh and group lists are brought up to date first, so that ClickOnMesh and the point and
  // triangle refreshes below work with the new document's meshes.
  MeshEditor().MsEd1->UpdateMeshes(false);
  MeshEditor().MsEd1->UpdateGroups();
  // A model put in place of the emptied one has no point markers yet; a restored snapshot
  // refilled them.
  const bool MarkersStale =
      Doc->MeshCur >= 0 && Doc->MeshCur < static_cast<int32_t>(Doc->MeshA1.size()) &&
      MeshEditor().PointPositions.Count() !=
          static_cast<int32_t>(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].Points.size());
  // If 8 markers are left from the old mesh and the new one has 120 points, the counts differ and
  // ClickOnMesh runs. An emptied model needs it too, although MarkersStale is false there because
  // no mesh is current. Equal counts skip it.
  if (MarkersStale || Doc->MeshA1.empty()) MeshEditor().MsEd1->ClickOnMesh();
  MeshEditor().UpdatePoints();
  MeshEditor().UpdateTriangles();
  MeshEditor().UpdateTextureCoord();
  // The displays are built before the command returns: the whole rebuild this mask asked the
  // deferred updates for is served now, not once more on the next tick. What the refreshes
  // above ask for again finds the displays built from the same model and leaves them as they are.
  Loop.ServeNow(TChange::RebuildAll);
}

// ---- Viewport gestures ----

void TForm1::THost::ToggleLinesView() {
  Wnd.ViewMenu_->Viewlines1Click();
}

bool TForm1::THost::ViewerHasFocus() const {
  // Asks the scene's own Viewer and not the active viewer of the four views, so focus in another
  // viewer gives false.
  return Wnd.Scene3D && Wnd.Scene3D->Viewer->hasFocus();
}

void TForm1::THost::ViewportPressed(int32_t X, int32_t Y) {
  TA4View& A = *Wnd.Scene3D->A4View;
  // InputSender_ is the viewer whose event is being handled, as stored by the input controller.
  // Without one the press is not passed on, and the lines below use the viewport that was already
  // active.
  TGLSceneViewer* Sender = Wnd.ViewportInput_->InputSender_;
  // The four-view object gets the press first, because everything below reads its ActiveViewport
  // and ActiveViewer and must see the state after the press.
  if (Sender != nullptr) A.MouseDown(Sender, X, Y);
  // Viewport 0 is the one without an axis view, so the two tool buttons are enabled only for the
  // other numbers.
  const bool Axis = A.ActiveViewport != 0;
  Wnd.ViewMenu_->ToolButton125->setEnabled(Axis);
  Wnd.ViewMenu_->ToolButton126->setEnabled(Axis);
  // The selection rectangle shows in the viewer that was pressed.
  if (TGLSceneViewer* V = A.ActiveViewer()) {
    // Both renderers only point at the viewer's buffer and do not own it. They have to be switched
    // together, or one would go on working with the buffer of the viewer pressed before. Without
    // an active viewer both keep their old buffer.
    Wnd.Scene3D->GLDirectOpenGL1->Buffer = &V->Buffer;
    Wnd.Scene3D->OctreeRenderer->Buffer = &V->Buffer;
  }
}

// The shift state passed in is unused and therefore unnamed. Sender, buttons and modifiers come
// from the input controller, which must have stored them for the current event before this call.
void TForm1::THost::OrbitAxisView(TShiftState, int32_t X, int32_t Y) {
  const TViewportInputController& In = *Wnd.ViewportInput_;
  Wnd.Scene3D->A4View->MouseMove(In.InputSender_, In.InputButtons_, In.InputModifiers_, X, Y);
}

void TForm1::THost::StepAxisViewZoom(int32_t Delta) {
  Wnd.Scene3D->A4View->MouseWheel(Delta);
}

void TForm1::THost::ViewportReleased() {
  TA4View& A = *Wnd.Scene3D->A4View;
  // Only the active viewport's drag flag is cleared. The range test keeps the number within the
  // four entries of Dragging.
  if (A.ActiveViewport >= 0 && A.ActiveViewport <= 3)
    A.Dragging[static_cast<size_t>(A.ActiveViewport)] = false;
}

void TForm1::THost::ArmOrbit(bool Armed) {
  Wnd.CameraMotion.OrbitArmed = Armed;
}

void TForm1::THost::ResyncOrbit() {
  // Brings the stored mouse position up to the present cursor, in screen coordinates. If the
  // stored x was 100 and the cursor is now at 340, the next step measures from 340 and does not
  // turn the 240 pixels in between into a jump.
  const QPoint Cursor = CursorScreenPos();
  Wnd.CameraMotion.LastMouseX = Cursor.x();
  Wnd.CameraMotion.LastMouseY = Cursor.y();
}

void TForm1::THost::ZoomCamera(float Steps) {
  // Steps are added up, not overwritten, so several wheel events before the zoom is applied all
  // count. Calls with 1 and 0.5 leave 1.5 pending on top of what was there.
  Wnd.CameraMotion.PendingZoom += Steps;
}

void TForm1::THost::StopCameraFollow() {
  // Only the camera's part of a flight is switched off. The target's flight flag is left alone,
  // which is why PanCamera tests the two separately.
  Wnd.Scene3D->Flight.CameraFollows = false;
}

// Shifts target and camera by the same offset, so the viewing direction and the distance between
// them stay as they are. It needs the scene, the camera and the target to exist.
void TForm1::THost::PanCamera(const TAffineVector& Offset) {
  TMainScene& M = *Wnd.Scene3D;
  TAffineVector Target = M.DCCameraTarget->AbsolutePosition();
  TAffineVector Camera = M.GLCamera1->AbsolutePosition();
  // A running flight moves its goals; otherwise the pan starts from where things are.
  if (M.Flight.TargetFlight) {
    // Panning from the goal keeps quick steps from being lost. With the target at x = 4 on its way
    // to 10, an offset of 1 gives the new goal 11. Starting from the present position would give 5
    // and pull the view back.
    Target = M.Flight.TargetGoal;
    // A camera that does not follow has no goal of its own that counts, so its present position is
    // the base.
    if (M.Flight.CameraFollows) Camera = M.Flight.CameraGoal;
  }
  M.FlyCameraTo(VectorAdd(Target, Offset), VectorAdd(Camera, Offset));
}

void TForm1::THost::RepaintActiveViewer() {
  if (TGLSceneViewer* V = Wnd.Scene3D->A4View->ActiveViewer()) V->update();
}

void TForm1::THost::KeepFramesRunning() {
  // The activity is renewed and the frame clock is also switched on, so frames go on even if the
  // clock had been stopped before.
  Wnd.Loop.RenewActivity();
  Wnd.Loop.FrameClock.SetEnabled(true);
}

void TForm1::THost::SelectByGesture(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // The gesture methods use MsEd1 without a test, unlike the queries above. They may be called
  // only once the mesh editor has been set up.
  Wnd.MeshEditor().MsEd1->SelectByMouse(Button, Shift, X, Y);
}

void TForm1::THost::FocusOnPickedPoint(TMouseButton Button, TShiftState Shift, int32_t X,
                                       int32_t Y) {
  Wnd.MeshEditor().MsEd1->SetFocusOnPickedPoint(Button, Shift, X, Y);
}

void TForm1::THost::ToggleAllPointsSelected() {
  Wnd.MeshEditor().MsEd1->SelectDeselectAllPoints();
}

void TForm1::THost::SelectAllTriangles(int32_t Mode) {
  Wnd.MeshEditor().MsEd1->SelectDeselectTriangles(Mode);
}

bool TForm1::THost::InsertModeOn() const {
  return Wnd.SelectionModes_ && Wnd.SelectionModes_->InsertMode;
}

uint8_t TForm1::THost::CurrentSelectionMode() const {
  // Without the modes controller the mode is 0, and InsertModeOn likewise answers false.
  return Wnd.SelectionModes_ ? Wnd.SelectionModes_->SelectionMode : 0;
}

void TForm1::THost::SetSelectionMode(bool Points, bool All) {
  Wnd.SelectionModes_->ChangeSelectionMode(Points, All);
}

TBoneDisplayController& TForm1::BoneDisplay() {
  return *BoneDisplay_;
}

TCollidersController& TForm1::Colliders() {
  return *Colliders_;
}

bool TForm1::THost::PickCollider(const TPickedObject& Object, const TPickRay& Ray,
                                 TAffineVector& Hit) {
  // Without the controller the pick is a miss and Hit keeps the caller's value. Hit may be read
  // only after a true result. The bone and physics queries below follow the same pattern.
  return Wnd.Colliders_ && Wnd.Colliders_->PickCollider(Object, Ray, Hit);
}

bool TForm1::THost::BoneEditAvailable() const {
  return Wnd.BoneDisplay_ && Wnd.BoneDisplay_->BoneEditAvailable();
}

void TForm1::THost::DragBone(TViewportDrag Kind, TPoint From, TPoint To) {
  if (Wnd.BoneDisplay_) Wnd.BoneDisplay_->DragBone(Kind, From, To);
}

bool TForm1::THost::SkeletonPickEnabled() const {
  return Wnd.BoneDisplay_ && Wnd.BoneDisplay_->SkeletonPickEnabled();
}

bool TForm1::THost::SkeletonPose(std::vector<TMatrix>& BoneMatrices) const {
  return Wnd.BoneDisplay_ && Wnd.BoneDisplay_->SkeletonPose(BoneMatrices);
}

void TForm1::THost::PickBone(const TAffineVector& Start, const TAffineVector& Vector, bool Select) {
  if (Wnd.BoneDisplay_) Wnd.BoneDisplay_->PickBone(Start, Vector, Select);
}

void TForm1::THost::BeginViewportDrag() {
  // A new Ctrl press drags the work point or a light from where it then stands.
  Wnd.Scene3D->ResetPointDrag();
  Wnd.BoneDisplay_->BoneDragPress();
  // The drag starts at the gesture's stored press position, not at the present cursor, so movement
  // between the press and this call is not lost. Work point, bone and selection drags are all
  // prepared here, whichever one the movement then drives.
  Wnd.Drag_->MouseDragDown(ToQPoint(Wnd.ViewportInput_->ViewportInput->Gesture.DownPos));
}

void TForm1::THost::EndViewportDrag() {
  // The texture recalculation ran before, where the release asked for it.
  if (Wnd.MeshEditor().MsEd1) Wnd.MeshEditor().MsEd1->MouseDragEnd(false);
  // The texture view's rectangle drag and coordinate drags end too.
  if (TTxEdit* E = Wnd.TxEditor()) E->TxViewRelease();
}

void TForm1::THost::DragSelection(TViewportDrag Kind, TPoint From, TPoint To) {
  using TKind = TDragController::TMouseDragKind;
  // The host's drag kind is mapped to the controller's own. Everything other than Scale and Rotate
  // is treated as Move, so a newly added kind would move the selection until it gets a case here.
  const TKind K = Kind == TViewportDrag::Scale    ? TKind::Scale
                  : Kind == TViewportDrag::Rotate ? TKind::Rotate
                                                  : TKind::Move;
  Wnd.Drag_->MouseDragStep(K, ToQPoint(From), ToQPoint(To));
}

// The work point and the lights follow the work point's own axes when they are on.
void TForm1::THost::DragWorkPoint(TPoint From, TPoint To, bool Preview) {
  // The constraints are read from the input controller at every step, so switching an axis block
  // or the grid during a drag affects the next step.
  const TMouseConstraints& C = Wnd.ViewportInput_->ViewportInput->Constraints;
  Wnd.Scene3D->MoveWorkPointByMouse(ToQPoint(From), ToQPoint(To), C.BlockX, C.BlockY, C.BlockZ,
                                    C.KeepGrid, Preview, Wnd.Doc->WorkPoint.Axes,
                                    WorkPointMatrix(Wnd.Doc->WorkPoint));
}

void TForm1::THost::DragLightCone(TPoint From, TPoint To, int32_t Cone) {
  const TMouseConstraints& C = Wnd.ViewportInput_->ViewportInput->Constraints;
  Wnd.Scene3D->MoveLigthConeWithMouse(ToQPoint(From), ToQPoint(To), Cone, Wnd.Doc->WorkPoint.Axes,
                                      C.BlockX, C.BlockY, C.BlockZ, C.KeepGrid,
                                      WorkPointMatrix(Wnd.Doc->WorkPoint));
  // The light schemes controller is told after the scene has moved the cone, so that it finds the
  // cone where this step left it.
  Wnd.LightSchemes_->LightConeDragged(Cone);
}

void TForm1::THost::RecalcDraggedTexCoords() {
  // The recalculation option is read when the release asks for it, not when the drag began. The
  // call belongs before EndViewportDrag, which relies on it having run already.
  if (Wnd.MeshEditor().MsEd1)
    Wnd.MeshEditor().MsEd1->RecalcMovedPointsTxCoords(Wnd.Drag_->CurrentDragOptions().RecalcTx);
}

int32_t TForm1::THost::InsertPointAt(const TAffineVector& Position, TUndoPointOnce& Undo) {
  // The undo point has to come before the insertion, so that the recorded state does not contain
  // the new point yet.
  Undo.BeforeChange();
  // The largest int32_t serves as the index, a place that no existing point holds. InsertPoint's
  // result is passed back unchanged.
  return Wnd.MeshEditor().MsEd1->InsertPoint(std::numeric_limits<int32_t>::max(), Position, true);
}

bool TForm1::THost::SubdivideBorderAt(int32_t Triangle, bool RightButton, const TAffineVector& Hit,
                                      TUndoPointOnce& Undo) {
  // Here and in SubdivideTriangleAt the undo point is passed on and not triggered. The command
  // itself decides when a change is about to happen, so a hit that splits nothing need not leave
  // an undo step.
  return Wnd.ModelCommands_->Subdivide2Custom(Triangle, RightButton, true, Hit, Undo);
}

bool TForm1::THost::SubdivideTriangleAt(int32_t Triangle, const TAffineVector& Hit,
                                        TUndoPointOnce& Undo) {
  return Wnd.ModelCommands_->Subdivide3Custom(Triangle, true, Hit, Undo);
}

// Goes through the lists that know renaming and starts it in the one with keyboard focus. True
// means that the key was taken, so the caller should not use it for anything else.
bool TForm1::THost::RenameFocusedListItem() {
  const QWidget* Focus = QApplication::focusWidget();
  // Qt returns null when no widget of the application has the focus. No list can then be meant,
  // and the key stays free.
  if (Focus == nullptr) return false;
  if (Focus == Wnd.Primitives_->ComboBox7) {
    Wnd.Primitives_->Viewselectedscript1Click();
    return true;
  }
  // The material page is tested for null first, because its list is reached through it.
  if (Wnd.MaterialPage_ != nullptr && Focus == Wnd.MaterialPage_->MaterialPage1->ListBox1) {
    Wnd.MaterialPage_->ToolButton68Click();
    return true;
  }
  if (Wnd.MeshEditor().ModelPage->IsFaceGroupsList(Focus)) {
    Wnd.MeshEditor().MsEd1->RenameSelectedGroup();
    return true;
  }
  if (Wnd.MeshEditor().ModelPage->IsMeshesList(Focus)) {
    Wnd.MeshEditor().MsEd1->RenameSelectedMesh();
    return true;
  }
  // The skeleton, morph and collider controllers look for the focus in their own lists. The first
  // one that answers true ends the search, so no two renames start from one key press.
  if (Wnd.Skeleton_ && Wnd.Skeleton_->RenameFocusedSkeletonItem()) return true;
  if (Wnd.Morph_ && Wnd.Morph_->RenameFocusedMorphItem()) return true;
  if (Wnd.Colliders_->RenameFocusedItem()) return true;
  if (Wnd.Physics_ && Wnd.Physics_->PhysicsPage->TreeFocused(Focus)) {
    Wnd.Physics_->PhysicsPage->ToolButton109Click();
    return true;
  }
  // The proxy tree renames at the key's press.
  if (Wnd.ProxyEditor_ && Wnd.ProxyEditor_->ProxyTreeFocused()) return true;
  // The primitive list takes the key even while its script view is not there.
  return Focus == Wnd.Primitives_->ComboBox7;
}

void TForm1::THost::CheckModelAgainstLists() {
  Wnd.MeshEditor().TestPointsMeshEqu();
  // The skeletal actor's end frame.
  if (Wnd.Skeleton_) Wnd.Skeleton_->CheckActorEndFrame();
  Wnd.MeshEditor().CorrectTriangles(true);
}

void TForm1::THost::ShowMouseConstraints() {
  Wnd.ViewportInput_->ShowMouseConstraints();
}

// Tells by the control's tag which editor has to place its target. Tags not handled here go to the
// primitive editor, whose answer is the result.
bool TForm1::THost::PlaceOtherEditorsTarget(int32_t Tag) {
  if (Tag == 1010) {
    // This branch returns true whatever the flight does, because the tag belongs to the bone
    // display and nobody else should try it.
    Wnd.BoneDisplay_->FlyCameraToCurrentBone();
    return true;
  }
  if (Tag == 304) return Wnd.Morph_ && Wnd.Morph_->PlaceMorphBoneOnFocus();
  return Wnd.Primitives_->PlacePrimitiveBoxAt(Tag);
}

// ---- The physics page's answers, from its controller ----
bool TForm1::THost::PhysicsPickEnabled() const {
  // The physics methods all accept a missing controller. Questions then answer false and
  // notifications are dropped, so callers need not check whether the page exists.
  return Wnd.Physics_ && Wnd.Physics_->PhysicsPickEnabled();
}

void TForm1::THost::SelectPhysicsObject(const TPickedObject& Object) {
  if (Wnd.Physics_) Wnd.Physics_->SelectPhysicsObject(Object);
}

bool TForm1::THost::PickPhysics(const TPickedObject& Object, const TPickRay& Ray,
                                TAffineVector& Hit) {
  return Wnd.Physics_ && Wnd.Physics_->PickPhysics(Object, Ray, Hit);
}

void TForm1::THost::PhysicsLoaded(bool Read) {
  if (Wnd.Physics_) Wnd.Physics_->PhysicsLoaded(Read);
}

void TForm1::THost::MeshNamesChanged(const std::string& MeshNames) {
  if (Wnd.Physics_) Wnd.Physics_->MeshNamesChanged(MeshNames);
}

void TForm1::THost::MeshRenamed(const std::string& OldName, const std::string& NewName) {
  if (Wnd.Physics_) Wnd.Physics_->MeshRenamed(OldName, NewName);
}

void TForm1::THost::DragPrimitive(TViewportDrag Kind, TPoint From, TPoint To) {
  Wnd.Primitives_->DragPrimitive(Kind, From, To);
}

// The primitive page's values follow the restored model.
void TForm1::Undo1Click() {
  MeshEditor_->UndoCommands->Undo1Click();
  // This must follow the undo, since the primitive page reads its values again from the restored
  // data. In the other order it would show the values from before the step. Redo1Click keeps the
  // same order.
  Primitives_->PrimDataChange();
}

void TForm1::Redo1Click() {
  MeshEditor_->UndoCommands->Redo1Click();
  Primitives_->PrimDataChange();
}

// ---- The skeleton page's side of the host (TSkeletonController) ----

bool TForm1::THost::AnimationPlays() const {
  return Wnd.Skeleton_ && Wnd.Skeleton_->SkelPlaying;
}

void TForm1::THost::SetSkeletonEnabled(bool On) {
  if (Wnd.Skeleton_) Wnd.Skeleton_->SetSkeletonEnabled(On);
}

int32_t TForm1::THost::SelectedBoneData() const {
  // -1 stands for no selected bone when there is no skeleton controller. Check for it before using
  // the result as an index.
  return Wnd.Skeleton_ ? Wnd.Skeleton_->SelectedBoneData() : -1;
}

std::vector<bool> TForm1::THost::FrameListSelection() const {
  // Without a controller the vector is empty and not filled with false. A caller has to compare
  // its size before indexing by frame.
  return Wnd.Skeleton_ ? Wnd.Skeleton_->FrameListSelection() : std::vector<bool>{};
}

void TForm1::THost::ApplySkeletonState() {
  if (Wnd.Skeleton_) Wnd.Skeleton_->ApplySkeletonState();
}

bool TForm1::THost::PlaceBoneAxes() {
  return Wnd.Skeleton_ && Wnd.Skeleton_->PlaceBoneAxes();
}

// ---- The texture page's host and image host methods, served by its controller ----

std::string TForm1::THost::PaintedMaterialName() const {
  // The name is empty without a texture editor. ShowUndoMenu gets that name too, but then has no
  // picture list to look it up in.
  return Wnd.TextureEditor_ ? Wnd.TextureEditor_->PaintedMaterialName() : std::string();
}

void TForm1::THost::ShowFaceGroupMaterialInTextureView() {
  if (Wnd.TextureEditor_) Wnd.TextureEditor_->ShowFaceGroupMaterialInTextureView();
}

void TForm1::THost::TexRectEdgesAt(int32_t X, int32_t Y, int32_t& EdgeX, int32_t& EdgeY) {
  // EdgeX and EdgeY are written only by the texture editor. Without it they keep their values, so
  // the caller has to set them before the call.
  if (Wnd.TextureEditor_) Wnd.TextureEditor_->TexRectEdgesAt(X, Y, EdgeX, EdgeY);
}

void TForm1::THost::DragTexRect(TShiftState Shift, int32_t X, int32_t Y) {
  if (Wnd.TextureEditor_) Wnd.TextureEditor_->DragTexRect(Shift, X, Y);
}

void TForm1::THost::TexViewGestureEnd(TMouseButton Button, TShiftState Shift, int32_t X,
                                      int32_t Y) {
  if (Wnd.TextureEditor_) Wnd.TextureEditor_->TexViewGestureEnd(Button, Shift, X, Y);
}

bool TForm1::THost::MoveTexCoordsBy(float DX, float DY) {
  // False covers both a missing texture editor and a move that the editor reports as not done.
  return Wnd.TextureEditor_ && Wnd.TextureEditor_->MoveTexCoordsBy(DX, DY);
}

void TForm1::THost::ScaleTexCoordsByMouse(TPoint From, TPoint To, int32_t Zone) {
  if (Wnd.TextureEditor_) Wnd.TextureEditor_->ScaleTexCoordsByMouse(From, To, Zone);
}

void TForm1::THost::RotateTexCoordsByMouse(TPoint From, TPoint To, float Factor) {
  if (Wnd.TextureEditor_) Wnd.TextureEditor_->RotateTexCoordsByMouse(From, To, Factor);
}

bool TForm1::THost::MoveTexturePoints(QPoint Delta, float Scale, int32_t Index, bool& FirstStep) {
  // FirstStep is the caller's flag and goes on by reference, so one variable has to serve all
  // steps of a drag. Without a texture editor it is not touched. Scaling and rotating pass it in
  // the same way.
  return Wnd.TextureEditor_ &&
         Wnd.TextureEditor_->MoveTexturePoints(Delta, Scale, Index, FirstStep);
}

bool TForm1::THost::ScaleTexturePoints(QPoint Start, QPoint End, float Scale, bool& FirstStep) {
  return Wnd.TextureEditor_ && Wnd.TextureEditor_->ScaleTexturePoints(Start, End, Scale, FirstStep);
}

bool TForm1::THost::RotateTexturePoints(QPoint Start, QPoint End, float Scale, bool& FirstStep) {
  return Wnd.TextureEditor_ &&
         Wnd.TextureEditor_->RotateTexturePoints(Start, End, Scale, FirstStep);
}

int32_t TForm1::THost::TextureMaterialIndex() const {
  return Wnd.TextureEditor_ ? Wnd.TextureEditor_->TextureMaterialIndex() : -1;
}

TRect TForm1::THost::TextureRectPixels(int32_t W, int32_t H) const {
  // Without a texture editor the whole image counts as the rectangle. For an image of 256 by 128
  // that is {0, 0, 256, 128}.
  return Wnd.TextureEditor_ ? Wnd.TextureEditor_->TextureRectPixels(W, H) : TRect{0, 0, W, H};
}

TUndoTx* TForm1::THost::TextureUndoList() const {
  // The list stays owned by the texture editor. Callers borrow the pointer, must not delete it,
  // and have to accept null.
  return Wnd.TextureEditor_ ? Wnd.TextureEditor_->UndoTx1.get() : nullptr;
}

std::string TForm1::THost::RecordedTextureFileName(const std::string& Material) const {
  const TFileDispatch* Files = Wnd.FileCommands_->Files.get();
  // An empty name is the answer when the dispatch object or its table of texture names is missing.
  // The caller cannot tell this from an empty name that the table itself returns.
  return Files && Files->TextureNames ? Files->TextureNames->GetFileName(Material) : std::string();
}

void TForm1::THost::TextureImageChanged(bool CoordsChanged) {
  if (Wnd.TextureEditor_) Wnd.TextureEditor_->TextureImageChanged(CoordsChanged);
}

bool TForm1::THost::AskTwoIntegers(const std::string& Caption, const std::string& Label1,
                                   const std::string& Label2, int32_t& Value1, int32_t& Value2,
                                   int32_t Min1, int32_t Max1, int32_t Min2, int32_t Max2) {
  // The texture dialogs are run by the texture editor. Without it they return false, as after a
  // cancel, and the value arguments keep what the caller passed. The other Ask methods below work
  // alike.
  return Wnd.TextureEditor_ && Wnd.TextureEditor_->AskTwoIntegers(Caption, Label1, Label2, Value1,
                                                                  Value2, Min1, Max1, Min2, Max2);
}

bool TForm1::THost::AskThreeIntegers(const std::string& Caption, const std::string& Prompt,
                                     int32_t& Value1, int32_t& Value2, int32_t& Value3, int32_t Min,
                                     int32_t Max) {
  return Wnd.TextureEditor_ &&
         Wnd.TextureEditor_->AskThreeIntegers(Caption, Prompt, Value1, Value2, Value3, Min, Max);
}

bool TForm1::THost::AskIntegerAndCheck(const std::string& Caption, const std::string& Prompt,
                                       const std::string& CheckCaption, int32_t& Value,
                                       bool& Checked, int32_t Min, int32_t Max) {
  return Wnd.TextureEditor_ && Wnd.TextureEditor_->AskIntegerAndCheck(Caption, Prompt, CheckCaption,
                                                                      Value, Checked, Min, Max);
}

bool TForm1::THost::AskFontText(const std::string& Caption, const std::string& Prompt,
                                const QFont& Font, std::string& Text) {
  return Wnd.TextureEditor_ && Wnd.TextureEditor_->AskFontText(Caption, Prompt, Font, Text);
}

bool TForm1::THost::AskTwoCombosTwoIntegers(const std::string& Caption, const std::string& List1,
                                            const std::string& List2, const std::string& Field1,
                                            const std::string& Field2, const std::string& Items1,
                                            const std::string& Items2, int32_t& Index1,
                                            int32_t& Index2, int32_t& Value1, int32_t& Value2,
                                            int32_t Min, int32_t Max) {
  return Wnd.TextureEditor_ && Wnd.TextureEditor_->AskTwoCombosTwoIntegers(
                                   Caption, List1, List2, Field1, Field2, Items1, Items2, Index1,
                                   Index2, Value1, Value2, Min, Max);
}

bool TForm1::THost::ChooseFont(QFont& Font, TColorRef Color) {
  // Font carries the starting choice in and the result out, while Color goes by value and cannot
  // be changed by the dialog.
  return Wnd.TextureEditor_ && Wnd.TextureEditor_->ChooseFont(Font, Color);
}

bool TForm1::THost::PickDrawColor(TColorRef& Color) {
  return Wnd.TextureEditor_ && Wnd.TextureEditor_->PickDrawColor(Color);
}

void TForm1::THost::DrawColorsChanged(int32_t Part) {
  if (Wnd.TextureEditor_) Wnd.TextureEditor_->DrawColorsChanged(Part);
}

void TForm1::THost::PaintOnTexturePress(TMouseButton Button, TShiftState Shift, int32_t X,
                                        int32_t Y) {
  if (Wnd.TextureEditor_) Wnd.TextureEditor_->PaintOnTexturePress(Button, Shift, X, Y);
}

void TForm1::THost::PaintOnTextureMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (Wnd.TextureEditor_) Wnd.TextureEditor_->PaintOnTextureMove(Shift, X, Y);
}

// The texture view shown alone in insert mode; the window's state, with or without the texture
// editor.
bool TForm1::THost::TexturePaintingMode() const {
  // The mode is worked out from the three states at each call and is not stored. ShowUndoMenu
  // relies on it, so a change of one of these states reaches the Undo and Redo captions only when
  // the menu is shown anew.
  return Wnd.Scene3D && Wnd.Scene3D->A4View &&
         PaintingPanelVisible(Wnd.Scene3D->TextureEditorMode, Wnd.SelectionModes_->InsertMode,
                              Wnd.Scene3D->A4View->ActiveViewport);
}

// ---- The morph page's side of the host (TMorphController) ----

TMorphController& TForm1::Morph() {
  return *Morph_;
}

bool TForm1::MorphPreviewPlays() const {
  // Unlike Morph(), which dereferences the controller, this may be asked before the controller
  // exists and then answers false.
  return Morph_ && Morph_->MorphPreviewPlays();
}

bool TForm1::THost::MorphFrameSelected() const {
  return Wnd.Morph_ && Wnd.Morph_->MorphFrameSelected();
}

bool TForm1::THost::MorphPickPositions(std::vector<TAffineVector>& Positions) {
  return Wnd.Morph_ && Wnd.Morph_->MorphPickPositions(Positions);
}

bool TForm1::THost::MorphDragTarget(bool AllowBone, TMorphDragTarget& Target) {
  return Wnd.Morph_ && Wnd.Morph_->MorphDragTarget(AllowBone, Target);
}

bool TForm1::THost::MorphShownFrame(int32_t& Mesh, int32_t& Anim, int32_t& Frame) const {
  // Mesh, Anim and Frame have meaning only after a true result. Without a morph controller they
  // are left unchanged.
  return Wnd.Morph_ && Wnd.Morph_->MorphShownFrame(Mesh, Anim, Frame);
}

bool TForm1::THost::MorphModeMismatch() const {
  return Wnd.Morph_ && Wnd.Morph_->MorphModeMismatch();
}

bool TForm1::THost::ShowStaticMeshes() const {
  return Wnd.Morph_ && Wnd.Morph_->ShowStaticMeshes();
}

void TForm1::THost::RefreshEditorPage(TEditorPage Page) {
  if (Page == TEditorPage::Scenario && Wnd.Scenario_) Wnd.Scenario_->RefreshScenarioPanel();
  // Only the scenario and morph pages have something to refresh here. Any other page value returns
  // without effect.
  if (Page != TEditorPage::Morph || !Wnd.Morph_) return;
  Wnd.Morph_->RefreshMorphPanel();
  // The list's click handler is called by hand after the panel has been refreshed, so that
  // whatever depends on the selected row follows the refreshed list and not the old one.
  Wnd.Morph_->ListBox3Click();
}

// ---- What the open and save dispatch asks of the window ----

bool TForm1::THost::ChooseMaterialFileName(std::string& FileName) {
  // The file questions all go to the file commands controller, which is used without a test. It
  // has to exist before a file is opened or saved.
  return Wnd.FileCommands_->ChooseMaterialFileName(FileName);
}

bool TForm1::THost::MaterialFileReplaceAllowed(const std::string& FileName) {
  return Wnd.FileCommands_->MaterialFileReplaceAllowed(FileName);
}

bool TForm1::THost::ConfirmReplaceFile(const std::string& FileName) {
  return Wnd.FileCommands_->ConfirmReplaceFile(FileName);
}

bool TForm1::THost::KeepWaitingForSave(const std::string& What, double Seconds) {
  return Wnd.FileCommands_->KeepWaitingForSave(What, Seconds);
}

void TForm1::THost::SaveWaitEnded() {
  Wnd.FileCommands_->SaveWaitEnded();
}

bool TForm1::THost::ChooseAnimationConfigFile(std::string& FileName) {
  return Wnd.FileCommands_->ChooseAnimationConfigFile(FileName);
}

void TForm1::THost::ShowDocumentTitle(const std::string& FileName) {
  // The caption is made from the file name as a model string and converted only afterwards.
  Wnd.SetFormCaption(FromModel(CaptionForModelName(FileName)));
}

void TForm1::THost::RememberRecentFile(const std::string& FileName, const std::string& Extra) {
  // The history is optional. Without it the file is still opened or saved, and only the entry is
  // missing.
  if (!Wnd.FilesHistory) return;
  // The name is taken by its length as raw bytes. QFile::decodeName then turns these from the
  // system's file name encoding into a QString, while Extra is model text and goes through
  // FromModel. Mixing the two conversions could garble names with non-ASCII letters.
  const QByteArray Bytes(FileName.data(), static_cast<qsizetype>(FileName.size()));
  Wnd.FilesHistory->Add(QFile::decodeName(Bytes), FromModel(Extra));
}

void TForm1::THost::BeginLongOperation() {
  // Begin and end are passed straight on and the host keeps no count. The caller has to end each
  // operation it began, on its failure paths too.
  Wnd.FileCommands_->BeginLongOperation();
}

void TForm1::THost::EndLongOperation() {
  Wnd.FileCommands_->EndLongOperation();
}

// ---- The proxy editor ----

void TForm1::FocusCameraOnPoint(const TAffineVector& Point) {
  if (!Scene3D || !Scene3D->A4View) return;
  // With a single view in texture mode no 3D view is on screen, so the camera stays where it is.
  // With four views the flight goes ahead even in texture mode.
  if (!Scene3D->A4View->FourViews && Scene3D->TextureEditorMode) return;
  TAffineVector Camera{}, Target{};
  // This fails when the camera or its target does not exist. The zero values set above are then
  // never used for a flight.
  if (!EditorHost().CameraPositions(Camera, Target)) return;
  // The camera keeps its offset from the target, so only the place looked at changes, not the
  // direction or the distance. With the camera at (0, 0, 10), the target at the origin and Point
  // at (3, 2, 0), the new camera is at (3, 2, 10).
  const TAffineVector NewCamera{Camera[0] + Point[0] - Target[0], Camera[1] + Point[1] - Target[1],
                                Camera[2] + Point[2] - Target[2]};
  EditorHost().FlyCameraTo(Point, NewCamera);
}

int32_t TForm1::THost::ProxySelectedIndex() const {
  return Wnd.ProxyEditor_->ProxySelectedIndex();
}

void TForm1::THost::ShowProxyPanel(int32_t Mesh) {
  Wnd.ProxyEditor_->ShowProxyPanel(Mesh);
}

void TForm1::THost::ShowMeshPanel() {
  Wnd.ProxyEditor_->ShowMeshPanel();
}

void TForm1::THost::ProxySourceRenamed(const std::string& OldName, const std::string& NewName) {
  Wnd.ProxyEditor_->ProxySourceRenamed(OldName, NewName);
}
