#pragma once

// What the main window keeps for the scenario page: the scenario commands over the page's
// lists, the player, and the stage the player plays on (the morph preview's actors and the main
// camera; main_window_scenario_stage.cpp).

#include "app/ui/main_window.h"
#include "morph/scenario_player.h"
#include "morph/scenarios.h"
#include "morph/ui/scenario_page.h"

class TForm1::TScenarioWiring final : public TScenarioStage {
 public:
  TScenarioWiring(TForm1& Form, TScenarioPage& Page) : F(Form), Commands(*Form.Doc, Form, Page) {}

  TForm1& F;
  TScenarioCommands Commands;
  TScenarioPlayer Player;
  // The actors' end-frame events reach the player (from creation until the scenario stops).
  bool EventsOn = false;

  // An end-frame event of actor Actor while the scenario plays.
  void ActorScenarioEndFrameRiched(int32_t Actor);

  // TScenarioStage
  bool ActorsExist() const override;
  void CreateScenarioActors() override;
  void FreeScenarioActors() override;
  void RequestFreeActors() override;
  int32_t ActorCount() const override;
  bool HasActor(int32_t Actor) const override;
  int32_t StartFrame(int32_t Actor) const override;
  int32_t EndFrame(int32_t Actor) const override;
  void SetInterval(int32_t Actor, int32_t Interval) override;
  void SetAnimationMode(int32_t Actor, uint8_t Mode) override;
  void SwitchToAnimation(int32_t Actor, const std::string& Name, bool Smooth) override;
  void ClearEndFrameEvents() override;
  TScenarioCamera Camera() const override;

 private:
  // The morph preview's actors (null without the morph page).
  TMorphPreview* Preview() const;
};
