// The stage the scenario player plays on: the morph preview's actors and the main camera.
//
// The preview actors are not part of this window yet: without them the stage has no actors, so
// Play saves the camera and starts nothing.

#include "app/ui/main_scene.h"
#include "app/ui/main_window_scenario_wiring.h"
#include "engine/render/camera.h"

void TForm1::InstallScenarioStage() {}

void TForm1::ScenarioCameraFollows() {}

void TForm1::TScenarioWiring::ActorScenarioEndFrameRiched(int32_t Actor) {
  if (!EventsOn) return;
  Player.SwithToNextScenarioScene(F.Doc->Scenarios, F.Doc->MorphCols, *this, F, Actor, true);
  F.ScenarioCameraFollows();
}

bool TForm1::TScenarioWiring::ActorsExist() const {
  return false;
}

void TForm1::TScenarioWiring::CreateScenarioActors() {}

void TForm1::TScenarioWiring::FreeScenarioActors() {}

void TForm1::TScenarioWiring::RequestFreeActors() {}

int32_t TForm1::TScenarioWiring::ActorCount() const {
  return 0;
}

bool TForm1::TScenarioWiring::HasActor(int32_t) const {
  return false;
}

int32_t TForm1::TScenarioWiring::StartFrame(int32_t) const {
  return 0;
}

int32_t TForm1::TScenarioWiring::EndFrame(int32_t) const {
  return 0;
}

void TForm1::TScenarioWiring::SetInterval(int32_t, int32_t) {}

void TForm1::TScenarioWiring::SetAnimationMode(int32_t, uint8_t) {}

void TForm1::TScenarioWiring::SetSelectedAnim(int32_t, int32_t) {}

void TForm1::TScenarioWiring::SwitchToAnimation(int32_t, const std::string&, bool) {}

void TForm1::TScenarioWiring::ClearEndFrameEvents() {
  EventsOn = false;
}

TScenarioCamera TForm1::TScenarioWiring::Camera() const {
  TScenarioCamera C;
  if (!F.Scene3D || !F.Scene3D->GLCamera1) return C;
  TGLCamera& Cam = *F.Scene3D->GLCamera1;
  C.Position = Cam.Position;
  if (TGLBaseSceneObject* Target = Cam.TargetObject()) {
    C.HasTarget = true;
    C.Target = Target->Position;
  }
  return C;
}

void TForm1::TScenarioWiring::PlaceCamera(const TScenarioCamera& C) {
  if (!F.Scene3D || !F.Scene3D->GLCamera1) return;
  TGLCamera& Cam = *F.Scene3D->GLCamera1;
  Cam.Position = C.Position;
  if (TGLBaseSceneObject* Target = Cam.TargetObject(); Target && C.HasTarget)
    Target->Position = C.Target;
  F.Doc->Mark(TChange::Display);
}
