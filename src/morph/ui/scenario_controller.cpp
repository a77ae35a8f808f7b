#include "morph/ui/scenario_controller.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/main_scene.h"
#include "app/ui/morph_preview.h"
#include "app/ui/window_services.h"
#include "engine/render/camera.h"
#include "meshedit/command_runner.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "morph/scenario_panel.h"
#include "morph/scenario_player.h"
#include "morph/scenarios.h"
#include "morph/ui/scenario_page.h"

// The scenario commands over the page's lists, the player, and the stage the player plays on:
// the morph preview's actors (TMorphPreview) and the main camera. The preview calls back on
// every end frame of a scenario's actor; the player's step switches animations and modes there
// and only asks for the actors to be freed, which the deferred-update timer does on its next
// tick. Freeing them unlocks the page and, with "Move camera", puts the camera back where Play
// found it.
class TScenarioController::TScenarioWiring final : public TScenarioStage {
 public:
  TScenarioWiring(TWindowServices& Services, TScenarioPage& Page)
      : S(Services), Commands(Services.Document(), Services.Host(), Page) {}

  TWindowServices& S;
  TScenarioCommands Commands;
  TScenarioPlayer Player;
  // The actors' end-frame events reach the player (from creation until the scenario stops).
  bool EventsOn = false;

  // An end-frame event of actor Actor while the scenario plays.
  void ActorScenarioEndFrameRiched(int32_t Actor) {
    if (!EventsOn) return;
    TDocument& Doc = S.Document();
    Player.SwithToNextScenarioScene(Doc.Scenarios, Doc.MorphCols, *this, S.Host(), Actor, true);
  }

  // TScenarioStage
  bool ActorsExist() const override {
    const TMorphPreview* Preview = S.MorphPreview();
    return Preview && Preview->Active();
  }
  void CreateScenarioActors() override {
    if (!S.MorphPreview()) return;
    EventsOn = true;
    S.CreateMorphActors(true);
    if (!ActorsExist()) EventsOn = false;
  }
  void FreeScenarioActors() override {
    EventsOn = false;
    S.FreeMorphActors();
  }
  void RequestFreeActors() override { S.RequestMorphActorsFree(); }
  int32_t ActorCount() const override {
    const TMorphPreview* Preview = S.MorphPreview();
    return Preview ? static_cast<int32_t>(Preview->Actors().size()) : 0;
  }
  bool HasActor(int32_t Actor) const override {
    const TMorphPreview* Preview = S.MorphPreview();
    return Preview && Preview->ActorObject(Actor) != nullptr;
  }
  int32_t StartFrame(int32_t Actor) const override {
    const TMorphPreviewActor* A = S.MorphPreview()->ActorObject(Actor);
    return A ? A->StartFrame() : -1;
  }
  int32_t EndFrame(int32_t Actor) const override {
    const TMorphPreviewActor* A = S.MorphPreview()->ActorObject(Actor);
    return A ? A->EndFrame() : -1;
  }
  void SetInterval(int32_t Actor, int32_t Interval) override {
    S.MorphPreview()->SetActorInterval(Actor, Interval);
  }
  void SetAnimationMode(int32_t Actor, uint8_t Mode) override {
    S.MorphPreview()->SetActorMode(Actor, static_cast<TActorAnimationMode>(Mode));
  }
  void SwitchToAnimation(int32_t Actor, const std::string& Name, bool Smooth) override {
    if (TMorphPreviewActor* A = S.MorphPreview()->ActorObject(Actor))
      A->SwitchToAnimation(Name, Smooth);
    S.Host().KeepFramesRunning();
  }
  void ClearEndFrameEvents() override { EventsOn = false; }
  TScenarioCamera Camera() const override {
    TScenarioCamera C;
    TMainScene* Scene = S.Scene();
    if (!Scene || !Scene->GLCamera1) return C;
    TGLCamera& Cam = *Scene->GLCamera1;
    C.Position = Cam.Position;
    if (const TGLBaseSceneObject* Target = Cam.TargetObject()) {
      C.HasTarget = true;
      C.Target = Target->Position;
    }
    return C;
  }
};

TScenarioController::TScenarioController(TWindowServices& Services, QWidget& Sheet,
                                         QTabWidget& Tabs)
    : Services_(Services), Sheet_(Sheet) {
  InstallScenarioPage(Tabs);
}

TScenarioController::~TScenarioController() = default;

void TScenarioController::InstallScenarioPage(QTabWidget& Tabs) {
  ScenarioPage = new TScenarioPage(&Sheet_);
  auto* Layout = new QVBoxLayout(&Sheet_);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(ScenarioPage);
  Scenario_ = std::make_unique<TScenarioWiring>(Services_, *ScenarioPage);
  TScenarioPage& P = *ScenarioPage;
  TScenarioCommands& C = Scenario_->Commands;
  TDocument& Doc = Services_.Document();
  TCommandRunner& Runner = Services_.Runner();

  const auto Bind = [this](QToolButton* B, auto Body) {
    connect(B, &QToolButton::clicked, this, Body);
  };
  // Scenarios.
  Bind(P.ToolButton171, [this, &Doc] {
    if (Services_.Host().ShiftDown()) {
      Services_.Host().ShowTextReport("Statistic2", "MorphCols", DumpScenarios(Doc.Scenarios), 48);
      return;
    }
    FillScenarioList(Doc.Scenarios, *ScenarioPage, -2);
  });
  const auto ScenarioCommand = [this, &C, &Doc, &Runner](
                                   int32_t (TScenarioCommands::*Command)(bool), bool ThenLists) {
    int32_t Result = -1;
    Runner.Run([&] { Result = (C.*Command)(true); });
    if (ThenLists && Result != -1) ScenarioListClick();
    Doc.ScenarioPanelSel[0] = ScenarioPage->ListBox4->currentRow();
  };
  Bind(P.ToolButton187,
       [ScenarioCommand] { ScenarioCommand(&TScenarioCommands::InsertScenario, true); });
  Bind(P.ToolButton172,
       [ScenarioCommand] { ScenarioCommand(&TScenarioCommands::CloneScenario, false); });
  Bind(P.ToolButton173,
       [ScenarioCommand] { ScenarioCommand(&TScenarioCommands::DeleteScenario, true); });
  Bind(P.ToolButton175,
       [ScenarioCommand] { ScenarioCommand(&TScenarioCommands::MoveScenarioUp, false); });
  Bind(P.ToolButton176,
       [ScenarioCommand] { ScenarioCommand(&TScenarioCommands::MoveScenarioDown, false); });
  Bind(P.ToolButton174, [&Runner, &C] { Runner.Run([&C] { C.RenameScenario(true); }); });

  // Scenes.
  Bind(P.ToolButton177, [this, &Doc] { FillSceneList(Doc.Scenarios, *ScenarioPage, -2); });
  const auto SceneCommand = [this, &C, &Doc, &Runner](int32_t (TScenarioCommands::*Command)(bool),
                                                      bool ThenParts) {
    Runner.Run([&] { (C.*Command)(true); });
    if (ThenParts) SceneListClick();
    Doc.ScenarioPanelSel[1] = ScenarioPage->ListBox5->currentRow();
  };
  Bind(P.ToolButton178, [SceneCommand] { SceneCommand(&TScenarioCommands::InsertScene, true); });
  Bind(P.ToolButton179, [SceneCommand] { SceneCommand(&TScenarioCommands::DeleteScene, true); });
  Bind(P.ToolButton180, [SceneCommand] { SceneCommand(&TScenarioCommands::MoveSceneUp, false); });
  Bind(P.ToolButton181, [SceneCommand] { SceneCommand(&TScenarioCommands::MoveSceneDown, false); });

  // Parts.
  Bind(P.ToolButton182, [this, &Doc] {
    FillScenePartList(Doc.Scenarios, *ScenarioPage, -2);
    ShowScenePartOptions(Doc.Scenarios, *ScenarioPage, *ScenarioPage);
  });
  Bind(P.ToolButton183, [this, &C, &Doc, &Runner] {
    Runner.Run([&C] { C.InsertScenePart(true); });
    ShowScenePartOptions(Doc.Scenarios, *ScenarioPage, *ScenarioPage);
    Doc.ScenarioPanelSel[2] = ScenarioPage->ListBox6->currentRow();
  });
  Bind(P.ToolButton184, [this, &C, &Doc, &Runner] {
    Runner.Run([&C] { C.DeleteScenePart(true); });
    ShowScenePartOptions(Doc.Scenarios, *ScenarioPage, *ScenarioPage);
  });

  // The lists.
  connect(P.ListBox4, &QListWidget::currentRowChanged, this, [this, &Doc] {
    ScenarioListClick();
    Doc.ScenarioPanelSel[0] = ScenarioPage->ListBox4->currentRow();
  });
  connect(P.ListBox5, &QListWidget::currentRowChanged, this, [this, &Doc] {
    SceneListClick();
    Doc.ScenarioPanelSel[1] = ScenarioPage->ListBox5->currentRow();
  });
  connect(P.ListBox6, &QListWidget::currentRowChanged, this, [this, &Doc] {
    ShowScenePartOptions(Doc.Scenarios, *ScenarioPage, *ScenarioPage);
    Doc.ScenarioPanelSel[2] = ScenarioPage->ListBox6->currentRow();
  });

  // The option boxes: a click stores the group's boxes as one command; showing stores nothing.
  for (QCheckBox* Box : {P.CheckBox13, P.CheckBox20, P.CheckBox19, P.CheckBox27})
    connect(Box, &QCheckBox::clicked, this, [this, &Doc, &Runner] {
      Runner.Run([this, &Doc] { SetSceneOptions(Doc, *ScenarioPage, *ScenarioPage); });
    });
  for (QCheckBox* Box : {P.CheckBox15, P.CheckBox16, P.CheckBox18, P.CheckBox17, P.CheckBox28})
    connect(Box, &QCheckBox::clicked, this, [this, &Doc, &Runner] {
      Runner.Run([this, &Doc] { SetScenePartOptions(Doc, *ScenarioPage, *ScenarioPage); });
    });

  // Playback.
  connect(P.Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
  connect(P.CheckBox26, &QCheckBox::toggled, this,
          [this](bool On) { Scenario_->Player.BeepOnScene = On; });
  InstallScenarioStage();
  RefreshScenarioPanel();
  // Collections and animations renamed on the morph page show by their new names when the page
  // comes up again.
  connect(&Tabs, &QTabWidget::currentChanged, this, [this, &Tabs] {
    if (Tabs.currentWidget() == &Sheet_) RefreshScenarioPanel();
  });
}

void TScenarioController::InstallScenarioStage() {
  TMorphPreview* Preview = Services_.MorphPreview();
  if (!Preview) return;
  TScenarioWiring& W = *Scenario_;
  connect(Preview, &TMorphPreview::ActorEndFrame, this,
          [&W](int32_t Actor) { W.ActorScenarioEndFrameRiched(Actor); });
}

// ListBox4Click without storing the index: the scenes of the selected scenario, their parts,
// and both groups of options.
void TScenarioController::ScenarioListClick() {
  FillSceneList(Services_.Document().Scenarios, *ScenarioPage, -2);
  SceneListClick();
}

// ListBox5Click without storing the index.
void TScenarioController::SceneListClick() {
  const TSceneBs& Scenarios = Services_.Document().Scenarios;
  ShowSceneOptions(Scenarios, *ScenarioPage, *ScenarioPage);
  FillScenePartList(Scenarios, *ScenarioPage, -2);
  ShowScenePartOptions(Scenarios, *ScenarioPage, *ScenarioPage);
}

void TScenarioController::RefreshScenarioPanel() {
  const TDocument& Doc = Services_.Document();
  ::RefreshScenarioPanel(Doc.Scenarios, Doc.ScenarioPanelSel, *ScenarioPage, *ScenarioPage);
}

void TScenarioController::FillScenarioLists() {
  const TSceneBs& Scenarios = Services_.Document().Scenarios;
  FillScenarioList(Scenarios, *ScenarioPage, -2);
  FillSceneList(Scenarios, *ScenarioPage, -2);
  FillScenePartList(Scenarios, *ScenarioPage, -2);
}

void TScenarioController::Button11Click() {
  TScenarioWiring& W = *Scenario_;
  TDocument& Doc = Services_.Document();
  const int32_t Selected = ScenarioPage->ListBox4->currentRow();
  Services_.Runner().Run(
      [&] { W.Player.Play(Doc.Scenarios, Doc.MorphCols, W, Services_.Host(), Selected); });
}

const TScenarioPlayer* TScenarioController::ScenarioPlayer() const { return &Scenario_->Player; }

bool TScenarioController::ScenarioMovesCamera() const {
  return ScenarioPage->CheckBox25->isChecked();
}

void TScenarioController::ActorsFreed() { Scenario_->EventsOn = false; }
