// The morph preview in the main window: "Play" makes one actor per collection and plays the
// chosen animation, the menu bar becomes "Stop" alone and the editing pages and the page's
// editing controls are locked; "Stop all" (or "Stop") frees the actors and brings everything
// back. The frame clock plays the actors and hangs them on their parents' bones.

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <optional>

#include "app/ui/main_window_morph_wiring.h"
#include "app/ui/model_page.h"
#include "app/ui/morph_preview.h"
#include "app/ui/view_settings_controller.h"
#include "common/core_routines.h"
#include "engine/checked_index.h"
#include "engine/render/camera.h"
#include "meshedit/display_copies.h"
#include "morph/morph_records.h"
#include "morph/scenario_player.h"
#include "morph/ui/morph_page.h"
#include "morph/ui/scenario_controller.h"
#include "morph/ui/scenario_page.h"
#include "skeleton/ui/bone_display_controller.h"
#include "skeleton/ui/skeleton_controller.h"

namespace {

TGLBaseSceneObject* SceneObjectOf(TGLBaseMesh* Display) {
  return dynamic_cast<TGLBaseSceneObject*>(Display);
}

void SetVisible(TGLBaseSceneObject* O, bool On) {
  if (O) O->Visible = On;
}

}  // namespace

void TForm1::InstallMorphPreview() {
  TGLBaseSceneObject* Root = nullptr;
  if (Scene3D && Scene3D->DCMActor) {
    auto* Holder = Scene3D->DCMActor->AddNewChild<TGLDummyCube>();
    Holder->Name = "DCMorphActors";
    Root = Holder;
  }
  MorphPreview = std::make_shared<TMorphPreview>(Root);
  TMorphPage& P = *MorphPage;
  P.Button9->setEnabled(true);
  connect(P.Button9, &QPushButton::clicked, this,
          [this] { Runner->Run([this] { Button9Click(); }); });
  connect(P.Button10, &QPushButton::clicked, this,
          [this] { Runner->Run([this] { Button10Click(); }); });
}

void TForm1::CreateMorphActors(bool ForScenario) {
  if (!MorphPreview || !Morph_ || MorphPreview->Active()) return;
  TMorphWiring& W = *Morph_;
  TGLBaseSceneObject* Current = DisplayCopies ? SceneObjectOf(DisplayCopies->Current) : nullptr;
  TGLBaseSceneObject* Upper = DisplayCopies ? SceneObjectOf(DisplayCopies->Upper) : nullptr;
  // Only one preview plays at a time: the skinned actor stops first.
  if (Skeleton_->SkelPlaying) Skeleton_->Button1Click();
  if (!MorphPreview->Create(Doc->MeshA1, Doc->MorphCols, &Doc->GLMaterialLibrary, ForScenario))
    return;
  UseTempMainMenu(true);
  if (DisplayCopies) DisplayCopies->BuildFreeFormPassiveForMorph();
  MorphSavedCurrentVisible_ = Current ? Current->Visible : true;
  MorphSavedUpperVisible_ = Upper ? Upper->Visible : true;
  SetVisible(Current, false);
  SetVisible(Upper, false);
  for (TGLBaseSceneObject* O :
       std::initializer_list<TGLBaseSceneObject*>{W.Points, W.Box, W.Sphere, W.Gizmo})
    SetVisible(O, false);
  LockForMorphPreview(ForScenario);
  KeepFramesRunning();
  Doc->Mark(TChange::Display);
}

void TForm1::FreeMorphActors() {
  if (!MorphPreview || !Morph_ || !MorphPreview->Active()) return;
  TMorphWiring& W = *Morph_;
  // The lock comes off as it went on: the scenario's parts with the scenario's actors.
  const bool ForScenario = MorphPreview->ScenarioPlaying();
  TGLBaseSceneObject* Current = DisplayCopies ? SceneObjectOf(DisplayCopies->Current) : nullptr;
  TGLBaseSceneObject* Upper = DisplayCopies ? SceneObjectOf(DisplayCopies->Upper) : nullptr;
  UseTempMainMenu(false);
  MorphPreview->Free();
  SetVisible(Current, MorphSavedCurrentVisible_);
  SetVisible(Upper, MorphSavedUpperVisible_);
  SetVisible(W.Points, W.PageMode && ViewSettings_->PointsVisible());
  Doc->Mark(TChanges(TChange::RebuildCurrent) | TChange::RebuildPassive);
  LockForMorphPreview(ForScenario);
  KeepFramesRunning();
  Doc->Mark(TChange::Display);
}

bool TForm1::MorphPreviewPlays() const {
  return MorphPreview && MorphPreview->Active();
}

void TForm1::LockForMorphPreview(bool ForScenario) {
  const bool On = MorphPreview->Active();
  for (QWidget* Page : {static_cast<QWidget*>(ModelPage), TabSheet2, TabSheet3, TabSheet17})
    if (Page) PageControl1->setTabVisible(PageControl1->indexOf(Page), !On);
  if (ForScenario) {
    for (QWidget* Page : {TabSheet22, TabSheet23})
      PageControl7->setTabVisible(PageControl7->indexOf(Page), !On);
    SetVisible(BoneDisplay_->GLLines1, !On);
    if (Scenario_) Scenario_->ScenarioPage->SetPlaying(On);
    // No end-frame event reaches the player once the actors are gone.
    if (!On && Scenario_) Scenario_->ActorsFreed();
    if (!On && Scenario_ && Scenario_->ScenarioMovesCamera() && Scene3D && Scene3D->GLCamera1) {
      // The camera that followed the actors goes back to where the scenario found it.
      const TScenarioCamera& Saved = Scenario_->ScenarioPlayer()->SavedCamera();
      Scene3D->GLCamera1->Position = Saved.Position;
      if (TGLBaseSceneObject* Target = Scene3D->GLCamera1->TargetObject())
        Target->Position = Saved.Target;
    }
  } else {
    for (QWidget* Page : {TabSheet22, TabSheet27})
      PageControl7->setTabVisible(PageControl7->indexOf(Page), !On);
  }
  MorphPage->SetPreviewLock(On);
}

void TForm1::RequestMorphActorsFree() {
  if (!MorphPreview) return;
  MorphPreview->RequestFree();
  Doc->Mark(TChange::RebuildMorphActor);
}

void TForm1::Button9Click() {
  if (!MorphPreview || !Morph_) return;
  TMorphWiring& W = *Morph_;
  if (!MorphPreview->Active()) CreateMorphActors(false);
  if (!MorphPreview->Active()) return;
  const int32_t D = W.ColTree.Data(W.ColTree.Selected());
  const int32_t Row = W.AnimList.ItemIndex();
  TMorphPreviewActor* Actor = MorphPreview->ActorObject(D);
  if (Actor == nullptr || Row < 0 || Row >= W.AnimList.Count()) return;
  // The list shows the animations the actor plays, in the actor's order.
  // A proxy plays its target's animation at the target's settings, the others the page's.
  const TMorphCols& Cols = Doc->MorphCols;
  const TMorphCol& C = Cols[static_cast<size_t>(D)];
  const int32_t Source = MorphPreview->Actors()[static_cast<size_t>(D)].SourceCol;
  TActorAnimationMode Mode;
  int32_t Interval;
  if (Source != D && ValidIndex(Cols[static_cast<size_t>(Source)].Anims, C.SelAnim)) {
    const TMorphAnim& A = Cols[static_cast<size_t>(Source)].Anims[static_cast<size_t>(C.SelAnim)];
    Interval = A.Interval;
    Mode = MorphModeOrLoop(A.Mode);
  } else {
    Mode = MorphModeOrLoop(MorphPage->ComboBox4->currentIndex());
    Interval = MorphPage->UpDown7->value();
  }
  MorphPreview->PlayAnimation(D, Row, Mode, Interval);
  KeepFramesRunning();
}

void TForm1::Button10Click() {
  if (!MorphPreview || !Morph_) return;
  TMorphWiring& W = *Morph_;
  FreeMorphActors();
  FillMorphMeshBoneTree(Doc->MeshA1, Doc->MorphCols, W.ColTree, -2, W.MeshBoneTree);
  TreeView3Change();
  Doc->Mark(TChanges(TChange::UpdateMorphPoints) | TChange::RebuildCurrent |
            TChange::RebuildPassive);
  SetMorphAnimationMode();
  if (W.PageMode) RefreshMorphViews();
}

void TForm1::ComboBox4Change(bool FromMode) {
  if (!MorphPreview || !MorphPreview->Active() || !Morph_) return;
  TMorphWiring& W = *Morph_;
  // The tree's "Root" node comes first, so a node's position is not its collection's index:
  // only the collection index is held against the actors.
  const int32_t Node = W.ColTree.Selected();
  const int32_t D = W.ColTree.Data(Node);
  if (Node < 0 || !ValidIndex(MorphPreview->Actors(), D)) return;
  const int32_t Row = W.AnimList.ItemIndex();
  if (Row < 0 || Row >= W.AnimList.Count()) return;
  if (Doc->MorphCols[static_cast<size_t>(D)].IsProxy) return;
  if (FromMode)
    MorphPreview->SetActorMode(D, MorphModeOrLoop(MorphPage->ComboBox4->currentIndex()));
  else
    MorphPreview->SetActorInterval(D, MorphPage->UpDown7->value());
  KeepFramesRunning();
}

void TForm1::MorphUpdateBoneAnims(double DeltaTime, bool& Changed) {
  if (!MorphPreview || !MorphPreview->Active()) return;
  // The camera is handed over only while a scenario plays with "Move camera".
  std::optional<TMorphSceneCamera> Camera;
  const bool Follow =
      MorphPreview->ScenarioPlaying() && Scenario_ && Scenario_->ScenarioMovesCamera();
  if (Follow && Scene3D && Scene3D->GLCamera1) Camera.emplace(*Scene3D->GLCamera1);
  const TScenarioPlayer* Leader = Follow ? Scenario_->ScenarioPlayer() : nullptr;
  if (MorphPreview->Step(Doc->MorphCols, DeltaTime, Camera ? &*Camera : nullptr, Leader))
    Changed = true;
}
