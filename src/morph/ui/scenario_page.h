#pragma once

// The "scenario" page of the animation page: the scenarios, the scenes of the selected scenario
// and the parts of the selected scene side by side, each with its tool bar, the option boxes of
// the selected scene and part, and the playback controls. The page shows and reports; its
// controller (scenario_controller.h) runs the commands on its lists and boxes.

#include <QWidget>

#include "morph/scenario_panel.h"
#include "morph/scenarios.h"

class QCheckBox;
class QListWidget;
class QPushButton;
class QToolBar;
class QToolButton;

class TScenarioPage : public QWidget, public TScenarioLists, public TScenarioOptionBoxes {
  Q_OBJECT
 public:
  explicit TScenarioPage(QWidget* Parent = nullptr);

  // Scenarios.
  QListWidget* ListBox4;
  QToolBar* ToolBar20;
  QToolButton *ToolButton171, *ToolButton187, *ToolButton172, *ToolButton173, *ToolButton175,
      *ToolButton176, *ToolButton174;
  // Scenes and the selected scene's options.
  QListWidget* ListBox5;
  QToolBar* ToolBar21;
  QToolButton *ToolButton177, *ToolButton178, *ToolButton179, *ToolButton180, *ToolButton181;
  QWidget* Panel46;
  QCheckBox *CheckBox13, *CheckBox20, *CheckBox19, *CheckBox27;
  // Parts and the selected part's options. "Move up" and "Move down" have no action.
  QListWidget* ListBox6;
  QToolBar* ToolBar22;
  QToolButton *ToolButton182, *ToolButton183, *ToolButton184, *ToolButton185, *ToolButton186;
  QWidget* Panel45;
  QCheckBox *CheckBox15, *CheckBox16, *CheckBox18, *CheckBox17, *CheckBox28;
  // Playback.
  QWidget* Panel44;
  QPushButton* Button11;
  QCheckBox* CheckBox25;  // "Move camera"
  QCheckBox* CheckBox26;  // "Beep"

  // While a scenario plays the lists, their tool bars, the option boxes and "Move camera" are
  // locked and the button reads "Stop".
  void SetPlaying(bool Playing);

  // TScenarioLists
  int32_t Count(TScenarioList List) const override;
  int32_t ItemIndex(TScenarioList List) const override;
  void SetLines(TScenarioList List, const std::vector<std::string>& Lines, int32_t Index) override;
  // TScenarioOptionBoxes
  void ShowOptions(TScenarioBoxes Boxes, const TSCColAnim& Entry) override;
  TSCColAnim ReadOptions(TScenarioBoxes Boxes) const override;

 private:
  QListWidget* List(TScenarioList Which) const;
};
