// The stage the scenario player plays on: the morph preview's actors (TMorphPreview) and the
// main camera. The preview calls back on every end frame of a scenario's actor; the player's
// step switches animations and modes there and only asks for the actors to be freed, which the
// deferred-update timer does on its next tick. Freeing them unlocks the page and, with "Move
// camera", puts the camera back where Play found it.

#include <QCheckBox>

#include "app/ui/main_scene.h"
#include "app/ui/main_window_scenario_wiring.h"
#include "app/ui/morph_preview.h"
#include "engine/render/camera.h"
#include "morph/ui/morph_controller.h"

void TForm1::InstallScenarioStage() {
  if (!Morph_ || !Morph_->MorphPreview) return;
  TScenarioWiring& W = *Scenario_;
  connect(Morph_->MorphPreview.get(), &TMorphPreview::ActorEndFrame, this,
          [&W](int32_t Actor) { W.ActorScenarioEndFrameRiched(Actor); });
}

bool TForm1::ScenarioMovesCamera() const {
  return Scenario_ && ScenarioPage && ScenarioPage->CheckBox25->isChecked();
}

const TScenarioPlayer* TForm1::ScenarioPlayer() const {
  return Scenario_ ? &Scenario_->Player : nullptr;
}

TMorphPreview* TForm1::TScenarioWiring::Preview() const {
  return F.Morph_ ? F.Morph_->MorphPreview.get() : nullptr;
}

void TForm1::TScenarioWiring::ActorScenarioEndFrameRiched(int32_t Actor) {
  if (!EventsOn) return;
  Player.SwithToNextScenarioScene(F.Doc->Scenarios, F.Doc->MorphCols, *this, F, Actor, true);
}

bool TForm1::TScenarioWiring::ActorsExist() const {
  return Preview() && Preview()->Active();
}

void TForm1::TScenarioWiring::CreateScenarioActors() {
  if (!Preview()) return;
  EventsOn = true;
  F.Morph_->CreateMorphActors(true);
  if (!ActorsExist()) EventsOn = false;
}

void TForm1::TScenarioWiring::FreeScenarioActors() {
  EventsOn = false;
  if (F.Morph_) F.Morph_->FreeMorphActors();
}

void TForm1::TScenarioWiring::RequestFreeActors() {
  if (F.Morph_) F.Morph_->RequestMorphActorsFree();
}

int32_t TForm1::TScenarioWiring::ActorCount() const {
  return Preview() ? static_cast<int32_t>(Preview()->Actors().size()) : 0;
}

bool TForm1::TScenarioWiring::HasActor(int32_t Actor) const {
  return Preview() && Preview()->ActorObject(Actor) != nullptr;
}

int32_t TForm1::TScenarioWiring::StartFrame(int32_t Actor) const {
  const TMorphPreviewActor* A = Preview()->ActorObject(Actor);
  return A ? A->StartFrame() : -1;
}

int32_t TForm1::TScenarioWiring::EndFrame(int32_t Actor) const {
  const TMorphPreviewActor* A = Preview()->ActorObject(Actor);
  return A ? A->EndFrame() : -1;
}

void TForm1::TScenarioWiring::SetInterval(int32_t Actor, int32_t Interval) {
  Preview()->SetActorInterval(Actor, Interval);
}

void TForm1::TScenarioWiring::SetAnimationMode(int32_t Actor, uint8_t Mode) {
  Preview()->SetActorMode(Actor, static_cast<TActorAnimationMode>(Mode));
}

void TForm1::TScenarioWiring::SwitchToAnimation(int32_t Actor, const std::string& Name,
                                                bool Smooth) {
  if (TMorphPreviewActor* A = Preview()->ActorObject(Actor))
    A->SwitchToAnimation(Name, Smooth);
  F.KeepFramesRunning();
}

void TForm1::TScenarioWiring::ClearEndFrameEvents() {
  EventsOn = false;
}

TScenarioCamera TForm1::TScenarioWiring::Camera() const {
  TScenarioCamera C;
  if (!F.Scene3D || !F.Scene3D->GLCamera1) return C;
  TGLCamera& Cam = *F.Scene3D->GLCamera1;
  C.Position = Cam.Position;
  if (const TGLBaseSceneObject* Target = Cam.TargetObject()) {
    C.HasTarget = true;
    C.Target = Target->Position;
  }
  return C;
}
