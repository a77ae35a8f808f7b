// The scenario page on the animation page: its three lists over the scenario commands, the
// option boxes of the selected scene and part, and Play, which runs the selected scenario in the
// morph preview's actors.

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/main_window.h"
#include "app/ui/main_window_scenario_wiring.h"
#include "morph/scenario_panel.h"

// Builds the scenario page inside its tab and connects its buttons, lists and option boxes to the
// commands and the player kept in Scenario_. Data flows downwards: a chosen scenario fills the
// scene list, a chosen scene fills the part list, and each level refreshes its option boxes.
// Changes go through Runner, and the selected rows are kept in the document's ScenarioPanelSel,
// from which RefreshScenarioPanel rebuilds the page. It runs once; the page pointer guards against
// a second build.
void TForm1::InstallScenarioPage() {
  if (!TabSheet27 || ScenarioPage) return;
  ScenarioPage = new TScenarioPage(TabSheet27);
  auto* Layout = new QVBoxLayout(TabSheet27);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(ScenarioPage);
  // The handlers below keep a reference to this object's Commands, so Scenario_ must not be
  // replaced while the page's connections exist.
  Scenario_ = std::make_shared<TScenarioWiring>(*this, *ScenarioPage);
  TScenarioPage& P = *ScenarioPage;
  TScenarioCommands& C = Scenario_->Commands;

  const auto Bind = [this](QToolButton* B, auto Body) {
    connect(B, &QToolButton::clicked, this, Body);
  };
  // Scenarios.
  Bind(P.ToolButton171, [this] {
    // With Shift held the button opens a text dump of the scenarios and leaves the list alone.
    if (ShiftDown()) {
      ShowTextReport("Statistic2", "MorphCols", DumpScenarios(Doc->Scenarios), 48);
      return;
    }
    FillScenarioList(Doc->Scenarios, *ScenarioPage, -2);
  });
  // Common path of the scenario buttons: run the command, reload the lower lists if asked, then
  // store the row. ThenLists is true for insert and delete, which can put a different scenario
  // under the selection.
  const auto ScenarioCommand = [this, &C](int32_t (TScenarioCommands::*Command)(bool),
                                          bool ThenLists) {
    int32_t Result = -1;
    Runner->Run([&] { Result = (C.*Command)(true); });
    // A result of -1 skips the reload, so the scene and part lists stay as they are.
    if (ThenLists && Result != -1) ScenarioListClick();
    Doc->ScenarioPanelSel[0] = ScenarioPage->ListBox4->currentRow();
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
  // A rename does not alter which row is selected, so neither the lower lists nor the stored row
  // are touched.
  Bind(P.ToolButton174, [this, &C] { Runner->Run([&C] { C.RenameScenario(true); }); });

  // Scenes.
  Bind(P.ToolButton177, [this] { FillSceneList(Doc->Scenarios, *ScenarioPage, -2); });
  // The scene version of ScenarioCommand; it ignores the command's result, so insert and delete
  // reload the parts in every case.
  const auto SceneCommand = [this, &C](int32_t (TScenarioCommands::*Command)(bool),
                                       bool ThenParts) {
    Runner->Run([&] { (C.*Command)(true); });
    if (ThenParts) SceneListClick();
    Doc->ScenarioPanelSel[1] = ScenarioPage->ListBox5->currentRow();
  };
  Bind(P.ToolButton178, [SceneCommand] { SceneCommand(&TScenarioCommands::InsertScene, true); });
  Bind(P.ToolButton179, [SceneCommand] { SceneCommand(&TScenarioCommands::DeleteScene, true); });
  Bind(P.ToolButton180, [SceneCommand] { SceneCommand(&TScenarioCommands::MoveSceneUp, false); });
  Bind(P.ToolButton181, [SceneCommand] { SceneCommand(&TScenarioCommands::MoveSceneDown, false); });

  // Parts.
  Bind(P.ToolButton182, [this] {
    FillScenePartList(Doc->Scenarios, *ScenarioPage, -2);
    ShowScenePartOptions(Doc->Scenarios, *ScenarioPage, *ScenarioPage);
  });
  Bind(P.ToolButton183, [this, &C] {
    Runner->Run([&C] { C.InsertScenePart(true); });
    ShowScenePartOptions(Doc->Scenarios, *ScenarioPage, *ScenarioPage);
    Doc->ScenarioPanelSel[2] = ScenarioPage->ListBox6->currentRow();
  });
  Bind(P.ToolButton184, [this, &C] {
    Runner->Run([&C] { C.DeleteScenePart(true); });
    ShowScenePartOptions(Doc->Scenarios, *ScenarioPage, *ScenarioPage);
  });

  // The lists.
  connect(P.ListBox4, &QListWidget::currentRowChanged, this, [this] {
    ScenarioListClick();
    Doc->ScenarioPanelSel[0] = ScenarioPage->ListBox4->currentRow();
  });
  // Stores the row after the reload, so the document holds the selection as it stands once the
  // lists have settled.
  connect(P.ListBox5, &QListWidget::currentRowChanged, this, [this] {
    SceneListClick();
    Doc->ScenarioPanelSel[1] = ScenarioPage->ListBox5->currentRow();
  });
  connect(P.ListBox6, &QListWidget::currentRowChanged, this, [this] {
    ShowScenePartOptions(Doc->Scenarios, *ScenarioPage, *ScenarioPage);
    Doc->ScenarioPanelSel[2] = ScenarioPage->ListBox6->currentRow();
  });

  // The option boxes: a click stores the group's boxes as one command; showing stores nothing.
  for (QCheckBox* Box : {P.CheckBox13, P.CheckBox20, P.CheckBox19, P.CheckBox27})
    connect(Box, &QCheckBox::clicked, this, [this] {
      Runner->Run([this] { SetSceneOptions(*Doc, *ScenarioPage, *ScenarioPage); });
    });
  for (QCheckBox* Box : {P.CheckBox15, P.CheckBox16, P.CheckBox18, P.CheckBox17, P.CheckBox28})
    connect(Box, &QCheckBox::clicked, this, [this] {
      Runner->Run([this] { SetScenePartOptions(*Doc, *ScenarioPage, *ScenarioPage); });
    });

  // Playback.
  connect(P.Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
  // toggled is right here, as the player must follow the box however it is changed.
  connect(P.CheckBox26, &QCheckBox::toggled, this,
          [this](bool On) { Scenario_->Player.BeepOnScene = On; });
  InstallScenarioStage();
  RefreshScenarioPanel();
  // Collections and animations renamed on the morph page show by their new names when the page
  // comes up again.
  connect(PageControl7, &QTabWidget::currentChanged, this, [this] {
    if (PageControl7->currentWidget() == TabSheet27) RefreshScenarioPanel();
  });
}

// ListBox4Click without storing the index: the scenes of the selected scenario, their parts,
// and both groups of options.
void TForm1::ScenarioListClick() {
  // Order matters: the scene list must be filled first, because SceneListClick shows the options
  // and parts of the scene selected in it.
  FillSceneList(Doc->Scenarios, *ScenarioPage, -2);
  SceneListClick();
}

// ListBox5Click without storing the index.
void TForm1::SceneListClick() {
  // The part list is filled before the part options are shown, since these belong to the part
  // selected in it.
  ShowSceneOptions(Doc->Scenarios, *ScenarioPage, *ScenarioPage);
  FillScenePartList(Doc->Scenarios, *ScenarioPage, -2);
  ShowScenePartOptions(Doc->Scenarios, *ScenarioPage, *ScenarioPage);
}

void TForm1::RefreshScenarioPanel() {
  // Can be called before the page is built; it then does nothing.
  if (!ScenarioPage) return;
  ::RefreshScenarioPanel(Doc->Scenarios, Doc->ScenarioPanelSel, *ScenarioPage, *ScenarioPage);
}

// Refills the three lists only: unlike RefreshScenarioPanel it neither passes the stored selection
// nor updates the option boxes.
void TForm1::FillScenarioLists() {
  if (!ScenarioPage) return;
  FillScenarioList(Doc->Scenarios, *ScenarioPage, -2);
  FillSceneList(Doc->Scenarios, *ScenarioPage, -2);
  FillScenePartList(Doc->Scenarios, *ScenarioPage, -2);
}

void TForm1::Button11Click() {
  if (!ScenarioPage) return;
  TScenarioWiring& W = *Scenario_;
  // With no row selected currentRow() gives -1, and that value is handed to the player as it is.
  const int32_t Selected = ScenarioPage->ListBox4->currentRow();
  Runner->Run([&] { W.Player.Play(Doc->Scenarios, Doc->MorphCols, W, *this, Selected); });
}
