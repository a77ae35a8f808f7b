#pragma once

// The scenario page of the animation page and its playback: the page's three lists over the
// scenario commands, the option boxes of the selected scene and part, and Play, which runs the
// selected scenario in the morph preview's actors (the stage: those actors and the main camera).

#include <QObject>
#include <cstdint>
#include <memory>

class QTabWidget;
class QWidget;
class TScenarioPage;
class TScenarioPlayer;
class TWindowServices;

class TScenarioController final : public QObject {
 public:
  // Makes the page on Sheet, one of the inner animation tabs Tabs, and wires it. The morph
  // preview (the stage) exists already when it does.
  TScenarioController(TWindowServices& Services, QWidget& Sheet, QTabWidget& Tabs);
  ~TScenarioController() override;
  TScenarioController(const TScenarioController&) = delete;
  TScenarioController& operator=(const TScenarioController&) = delete;

  TScenarioPage* ScenarioPage = nullptr;  // on the sheet
  // The three lists refilled with the saved selections and both groups of options shown (after
  // an open, an undo or a redo).
  void RefreshScenarioPanel();
  // The three lists refilled keeping their indices (a new model).
  void FillScenarioLists();
  // "Play" / "Stop".
  void Button11Click();
  // The scenario player: the scene it plays, the actors the camera follows, where the camera
  // was.
  const TScenarioPlayer* ScenarioPlayer() const;
  // "Move camera" is on: a playing scenario leads the camera and puts it back at its end.
  bool ScenarioMovesCamera() const;
  // The preview's actors are gone: no end-frame event reaches the player any more.
  void ActorsFreed();

 private:
  void InstallScenarioPage(QTabWidget& Tabs);
  // The player's stage: the morph preview's actors and the camera.
  void InstallScenarioStage();
  void ScenarioListClick();
  void SceneListClick();

  TWindowServices& Services_;
  QWidget& Sheet_;
  // The commands over the page's lists, the player and its stage (scenario_controller.cpp).
  class TScenarioWiring;
  std::unique_ptr<TScenarioWiring> Scenario_;
};
