/*
 * Gives the controllers one interface to the main window and to each other: a call on TServices is
 * passed on to the form or to the controller that owns the matter, so controllers need not hold
 * one another. Nearly all state stays with those owners, and the methods return references or raw
 * pointers into them. Many methods test their controller first and then do nothing or answer null
 * or false, which lets them be called while parts of the window are absent. Those that return a
 * reference or use a controller unchecked need it to exist already.
 */
#include "app/ui/main_window_services.h"

#include <QAction>
#include <QTabWidget>
#include <QTimer>

#include "app/file_dispatch.h"
#include "app/ui/drag_controller.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/model_page.h"
#include "app/ui/view_menu_controller.h"
#include "app/ui/view_settings_controller.h"
#include "app/ui/viewport_input_controller.h"
#include "app/ui/viewport_objects.h"
#include "app/ui/work_point_controller.h"
#include "app/viewport_input.h"
#include "engine/render/scene_graph.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/step_transforms.h"
#include "meshedit/ui/step_panels_page.h"
#include "meshedit/viewport_picking.h"
#include "morph/ui/morph_controller.h"
#include "morph/ui/scenario_controller.h"
#include "morph/ui/scenario_page.h"
#include "skeleton/coll_edit.h"
#include "skeleton/phys_edit.h"
#include "skeleton/skel_view.h"
#include "skeleton/ui/bone_display_controller.h"
#include "skeleton/ui/colliders_controller.h"
#include "skeleton/ui/physics_controller.h"
#include "skeleton/ui/physics_page.h"
#include "skeleton/ui/skeleton_controller.h"
#include "texture/ui/texture_settings_controller.h"

// Services_ must be made before the first controller asks for it; there is no null answer here.
TWindowServices& TForm1::Services() { return *Services_; }

QWidget* TForm1::TServices::Window() { return &Form_; }
// Doc, Runner and Dialogs_ are dereferenced unchecked in this group, so the form has to create
// them first.
TDocument& TForm1::TServices::Document() { return *Form_.Doc; }
TCommandRunner& TForm1::TServices::Runner() { return *Form_.Runner; }
TEditorHost& TForm1::TServices::Host() {
  return Form_.EditorHost();
}
TMainLoop& TForm1::TServices::Loop() { return Form_.Loop; }
TShellSettings& TForm1::TServices::Settings() { return Form_.Settings; }
TFormStorage& TForm1::TServices::Storage() { return Form_.FormStorage1; }
IShellDialogs& TForm1::TServices::Dialogs() { return *Form_.Dialogs_; }
// Unlike its neighbours this may be null, as long as the scene has not been made.
TMainScene* TForm1::TServices::Scene() { return Form_.Scene3D.get(); }

void TForm1::TServices::SetStatusText(int Panel, const QString& Text) {
  Form_.SetStatusText(Panel, Text);
}
void TForm1::TServices::DrawViewportsNow() { Form_.DrawViewportsNow(); }
void TForm1::TServices::LeaveTextureView() {
  if (Form_.ViewMenu_) Form_.ViewMenu_->LeaveTextureView();
}
void TForm1::TServices::RequestRebuild(bool Current, bool Passive, bool Now) {
  Form_.MeshEditor().RequestRebuild(Current, Passive, Now);
}

// ---- For the plug-ins controller ----
TFileDispatch* TForm1::TServices::FileDispatch() {
  // Null both without the file commands controller and while that controller has no Files yet.
  return Form_.FileCommands_ ? Form_.FileCommands_->Files.get() : nullptr;
}

// ---- For the folders controller ----
void TForm1::TServices::FocusCameraOnPoint(const TAffineVector& Point) {
  Form_.FocusCameraOnPoint(Point);
}
bool TForm1::TServices::OpenModelFile(const QString& FileName, bool Add) {
  return Form_.FileCommands_->OpenFileCommand(FileName, Add, QString(), true);
}

// ---- For the recorder controller ----
const TRayCastMesh* TForm1::TServices::CurrentPickTree() {
  // Null when the pick trees, the display copies or a current copy are missing. Without a current
  // copy there is no mesh on show to pick from, so the tree is not asked for.
  TPickOctrees* Octrees = Form_.ViewportInput_->PickOctrees.get();
  if (!Octrees || !Form_.MeshEditor().DisplayCopies ||
      Form_.MeshEditor().DisplayCopies->Current == nullptr)
    return nullptr;
  return Octrees->CurrentTree();
}
const TGLBaseSceneObject* TForm1::TServices::CurrentDisplayObject() {
  if (!Form_.MeshEditor().DisplayCopies) return nullptr;
  // Gives null both when there is no current copy and when the copy is not a scene object.
  return dynamic_cast<const TGLBaseSceneObject*>(Form_.MeshEditor().DisplayCopies->Current);
}

// ---- For the light schemes controller ----
TDisplayCopies* TForm1::TServices::DisplayCopies() {
  return Form_.MeshEditor().DisplayCopies.get();
}
TWindowServices::TMeshEditorMarkers TForm1::TServices::MeshEditorMarkers() {
  // Copies of the mesh editor's pointers, not owned by the receiver; GLPoints01 can be null, which
  // ShadeSelectedPoints tests for.
  return {Form_.MeshEditor().GLLinesTrigs, Form_.MeshEditor().GLPoints01};
}
bool TForm1::TServices::GridVisibleChecked() {
  return Form_.ViewMenu_->Gridvisible1->isChecked();
}
void TForm1::TServices::HideNormalLines() {
  if (Form_.ViewMenu_) Form_.ViewMenu_->HideNormalLines();
}

// ---- For the scenario controller ----
TMorphPreview* TForm1::TServices::MorphPreview() {
  return Form_.Morph_ ? Form_.Morph_->MorphPreview.get() : nullptr;
}
void TForm1::TServices::CreateMorphActors(bool ForScenario) {
  if (Form_.Morph_) Form_.Morph_->CreateMorphActors(ForScenario);
}
void TForm1::TServices::FreeMorphActors() {
  if (Form_.Morph_) Form_.Morph_->FreeMorphActors();
}
void TForm1::TServices::RequestMorphActorsFree() {
  if (Form_.Morph_) Form_.Morph_->RequestMorphActorsFree();
}

// ---- For the bone display and colliders controllers ----
TSkeletonPage* TForm1::TServices::SkeletonPage() {
  return Form_.Skeleton_ ? Form_.Skeleton_->SkeletonPage : nullptr;
}
// A reference cannot say "absent", so call this only once the skeleton controller and its
// SkelList1 exist; the neighbouring methods answer null or false instead.
TSkelListA& TForm1::TServices::SkelList() { return *Form_.Skeleton_->SkelList1; }
bool TForm1::TServices::SkeletonAnimateMode() {
  return Form_.Skeleton_ && Form_.Skeleton_->SkelAnimateMode;
}
TGLActorInVis* TForm1::TServices::SkeletalActor() {
  return Form_.Skeleton_ ? Form_.Skeleton_->GLActor1 : nullptr;
}
TDragView TForm1::TServices::ActiveDragView() {
  return Form_.Drag_->ActiveDragView();
}
const TMouseConstraints* TForm1::TServices::MouseConstraints() {
  const TViewportInput* Input = Form_.ViewportInput_->ViewportInput.get();
  // Points into the live input object, so the caller sees later changes but must not keep the
  // pointer beyond that object's life.
  return Input ? &Input->Constraints : nullptr;
}

// ---- For the primitive page controller ----
TMsEdit* TForm1::TServices::MeshEditor() {
  return Form_.MeshEditor().MsEd1.get();
}
TTxEdit* TForm1::TServices::TextureEditor() { return Form_.TxEditor(); }
bool TForm1::TServices::CameraUpZ() {
  // Without a View menu the answer is false.
  return Form_.ViewMenu_ && Form_.ViewMenu_->CamerasupZ1->isChecked();
}
std::vector<TGLBaseSceneObject*> TForm1::TServices::ScreenHelperObjects() {
  // The list has three places whatever exists, and a missing object is a null entry, so callers
  // must test each one.
  return {Form_.MeshEditor().GLPoints01,
          Form_.BoneDisplay_ ? Form_.BoneDisplay_->GLLines1 : nullptr,
          Form_.MeshEditor().GLLinesTrigs};
}
void TForm1::TServices::RefreshShownPage() { Form_.PageControl1Change(); }

// ---- For the skeleton controller ----
void TForm1::TServices::ShowPlayMenuBar(bool Playing) {
  Form_.UseTempMainMenu(Playing);
}
// True means the play command was handed to the morph preview and the caller should not act on it
// as well; false leaves it with the caller. Morph_ is used unchecked after the test, which relies
// on MorphPreviewPlays() being true only when the controller exists.
bool TForm1::TServices::PassPlayToMorphPreview() {
  if (!Form_.MorphPreviewPlays()) return false;
  Form_.Morph_->Button10Click();
  return true;
}
void TForm1::TServices::ShowEditingPages(bool Shown) {
  QTabWidget* Pages = Form_.PageControl1;
  // The cast gives the braced list a single element type, since ModelPage has a class of its own;
  // without it the loop would not compile. Hiding affects the tabs alone, the pages stay in the
  // control.
  for (QWidget* Page : {static_cast<QWidget*>(Form_.MeshEditor().ModelPage), Form_.TabSheet2,
                        Form_.TabSheet3, Form_.TabSheet17})
    Pages->setTabVisible(Pages->indexOf(Page), Shown);
}
void TForm1::TServices::ShowMeshMarkers() {
  Form_.ShowMeshMarkers();
}
void TForm1::TServices::ShowBoneAxes(const TMatrix& M) {
  if (Form_.BoneDisplay_) Form_.BoneDisplay_->SetSkelLines(M);
}
void TForm1::TServices::DrawSkeletonBones() {
  if (!Form_.BoneDisplay_) return;
  // Visibility is brought up to date first, so that the drawing after it works with the current
  // state.
  Form_.BoneDisplay_->UpdateSkelBonesVisible();
  Form_.BoneDisplay_->DrawSkeletonBones();
}
TGLCubeInVis* TForm1::TServices::BoneCheckCube() {
  return Form_.BoneDisplay_ ? Form_.BoneDisplay_->GLCube1 : nullptr;
}
void TForm1::TServices::SkeletonBonesChanged() {
  if (Form_.Colliders_) Form_.Colliders_->ColliderBonesChanged();
}
void TForm1::TServices::ShadeSelectedPoints(const std::vector<TVector>& Colours) {
  // An empty list leaves the present colours alone instead of clearing them.
  if (Colours.empty() || !Form_.MeshEditor().GLPoints01) return;
  // The colour list takes the size of the input before it is filled: three colours give a count of
  // 3 and indexes 0 to 2.
  Form_.MeshEditor().PointColors.SetCount(static_cast<int32_t>(Colours.size()));
  for (int32_t I = 0; I < Form_.MeshEditor().PointColors.Count(); ++I)
    Form_.MeshEditor().PointColors[I] = Colours[static_cast<size_t>(I)];
  // The change is announced before the repaint, so that the repaint shows the new colours.
  Form_.MeshEditor().MarkersChanged();
  Form_.EditorHost().RepaintActiveViewer();
}
const std::string& TForm1::TServices::ModelFileName() {
  return Form_.MeshEditor().ModelFileName;
}
QString& TForm1::TServices::DialogsFolder() {
  // Returned by reference, so a caller that assigns to it changes the folder for every user of the
  // form's field.
  return Form_.DialogsInitialFolder;
}

// ---- For the texture editor controller ----
const TViewportInput* TForm1::TServices::MouseInput() {
  return Form_.ViewportInput_->ViewportInput.get();
}
void TForm1::TServices::RedrawTexturePoints() {
  if (Form_.ViewMenu_) Form_.ViewMenu_->UpdateTxPointsDraw();
}

// ---- For the morph controller ----
void TForm1::TServices::StopSkeletalPreview() {
  // The button handler is called just while the preview plays, so a call with nothing playing has
  // no effect.
  if (Form_.Skeleton_ && Form_.Skeleton_->SkelPlaying) Form_.Skeleton_->Button1Click();
}
QWidget* TForm1::TServices::StepPanels() { return Form_.Drag_->TabSheet6; }
void TForm1::TServices::ShowStepPanelEdits(bool MorphMode) {
  TDragController& D = *Form_.Drag_;
  // The edits are hidden in one case alone: not in morph mode, with step transforms present and
  // their TexturePage set. Missing step transforms count as a reason to show them.
  D.SetVisibleAllEditEdits(MorphMode || !D.StepTransforms || !D.StepTransforms->TexturePage);
}
void TForm1::TServices::RunWorkPointCommand(QObject* Item) {
  Form_.WorkPoint_->Setonselectedpointscenter1Click(Item);
}
// On hides the pages and false brings them back. Unlock with the same ForScenario as the lock: a
// scenario hides TabSheet23 and the plain preview TabSheet27, so a mismatched pair would leave one
// of them hidden.
void TForm1::TServices::LockPagesForPreview(bool On, bool ForScenario) {
  TForm1& F = Form_;
  ShowEditingPages(!On);
  if (ForScenario) {
    for (QWidget* Page : {F.TabSheet22, F.TabSheet23})
      F.PageControl7->setTabVisible(F.PageControl7->indexOf(Page), !On);
    // The bone lines follow the scenario lock only; the plain preview leaves them as they are.
    if (F.BoneDisplay_ && F.BoneDisplay_->GLLines1) F.BoneDisplay_->GLLines1->Visible = !On;
  } else {
    for (QWidget* Page : {F.TabSheet22, F.TabSheet27})
      F.PageControl7->setTabVisible(F.PageControl7->indexOf(Page), !On);
  }
}
void TForm1::TServices::ShowScenarioPlaying(bool On) {
  if (!Form_.Scenario_) return;
  Form_.Scenario_->ScenarioPage->SetPlaying(On);
  // Runs after the page has left its playing state, and only on stopping; starting does not touch
  // the controller's actors.
  if (!On) Form_.Scenario_->ActorsFreed();
}
bool TForm1::TServices::ScenarioMovesCamera() {
  return Form_.Scenario_ && Form_.Scenario_->ScenarioMovesCamera();
}
const TScenarioPlayer* TForm1::TServices::ScenarioPlayer() {
  return Form_.Scenario_ ? Form_.Scenario_->ScenarioPlayer() : nullptr;
}

// ---- For the file commands controller ----
void TForm1::TServices::PagesFollowOpen(bool Added) {
  if (Form_.Morph_) {
    // A model added to the open one keeps the morph views, while a fresh open clears them.
    // Clearing comes before the refresh so that the panel is filled from the new state.
    if (!Added) Form_.Morph_->ClearMorphViews();
    Form_.Morph_->RefreshMorphPanel();
  }
  if (Form_.Scenario_) Form_.Scenario_->RefreshScenarioPanel();
  Form_.Colliders_->CollidersAfterOpen();
}
void TForm1::TServices::PagesFollowNew(bool ClearAll) {
  Form_.Colliders_->CollidersAfterOpen();
  // The colliders are refreshed in both cases; without ClearAll the skeleton, morph, scenario and
  // physics views keep what they show.
  if (!ClearAll) return;
  if (Form_.Skeleton_->SkelView1) Form_.Skeleton_->SkelView1->ResetSkeleton();
  if (Form_.Morph_) Form_.Morph_->ClearMorphViews();
  if (Form_.Scenario_) Form_.Scenario_->FillScenarioLists();
  if (Form_.Physics_) Form_.Physics_->PhysicsPage->RefreshFromModel();
}

// ---- For the drag controller ----
bool TForm1::TServices::PointsRedrawPending() {
  return Form_.PointsRedrawPending();
}

// ---- For the view settings controller ----
bool TForm1::TServices::BonesPosed() {
  return Form_.BoneDisplay().isSkelAnimEnabledAnimationEditor();
}

// ---- For the options controller ----
IDisplaySettings& TForm1::TServices::DisplaySettings() { return Form_.ViewSettings(); }
void TForm1::TServices::SetGridItemChecked(bool AxisItem, bool Checked) {
  TViewMenuController& View = *Form_.ViewMenu_;
  (AxisItem ? View.Gridshowaxis1 : View.Gridvisible1)->setChecked(Checked);
}
void TForm1::TServices::ApplyTextureGrid() { Form_.TextureSettings().ApplyTextureGrid(); }
void TForm1::TServices::ChooseEditScope(int32_t Index) {
  // Index 0 is the visible points, 1 the visible meshes and 2 the model. There is no range check,
  // so the caller must pass 0 to 2.
  QAction* Items[] = {Form_.VisiblePoints1, Form_.Visiblemeshes1, Form_.Model2};
  QAction* Item = Items[Index];
  Item->setChecked(true);
  // setChecked does not emit triggered, so the click handler is called by hand with the chosen
  // item; it runs after the check is set and can rely on it.
  Form_.VisiblePoints1Click(Item);
}
void TForm1::TServices::UpdateUserPointSize() { Form_.WorkPoint_->UpdateUserPointSize(); }
// Ignored while there is no collider editor; the level is not kept for later.
void TForm1::TServices::SetCollidersTransparency(float Level) {
  if (Form_.Colliders_ && Form_.Colliders_->CollEdit1)
    Form_.Colliders_->CollEdit1->SetTransparency(Level);
}

// ---- For the View menu controller ----
void TForm1::TServices::SetViewersVSync(bool On) {
  Form_.SetViewersVSync(On);
}
void TForm1::TServices::PhysicsFollowView() {
  if (Form_.Physics_) Form_.Physics_->SetODEVisible();
}
void TForm1::TServices::PhysicsFollowLines(bool WireFrame) {
  TPhysicsController* Physics = Form_.Physics_.get();
  // Skipped when the editor already has the wanted state, so the page is not set again for
  // nothing. PhysEdit and PhysicsPage are expected to exist whenever the controller does.
  if (Physics && Physics->PhysEdit->ViewLines != WireFrame)
    Physics->PhysicsPage->SetViewLines(WireFrame);
}
void TForm1::TServices::RestartPrimitivePreview() {
  // start() on a running QTimer begins its interval again, so requests in quick succession put the
  // preview off until they pause.
  if (Form_.TimerPrev != nullptr) Form_.TimerPrev->start();
}
