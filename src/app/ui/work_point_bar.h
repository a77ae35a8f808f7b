#pragma once

#include <QToolBar>

class TCommandRunner;
class QCheckBox;
class QMenu;
class QToolButton;
class TWorkPointCommands;

// The work point's tool bar: "point" (rotate and scale round the work point) with its menu of
// placements, "axis" (move, scale and rotate along the work point's axes) with its menu of
// rotations and the axis history.
class TWorkPointBar : public QToolBar {
  Q_OBJECT
 public:
  TWorkPointBar(TWorkPointCommands& Commands, TCommandRunner& Runner, QWidget* Parent = nullptr);

  bool PivotAtWorkPoint() const;
  void SetPivotAtWorkPoint(bool On);
  bool AlongWorkAxes() const;

 signals:
  // "point" or "axis" was switched.
  void OptionsChanged();
  // "Cut triangles by plane" was chosen.
  void PlaneCutAsked();

 private:
  // Every command of the page (its tool bars, menus, lists and edits) runs through the
  // window's command runner.
  TCommandRunner& FRunner;
  void BuildPointMenu();
  void BuildAxisMenu();
  // A menu item whose tag chooses the command.
  QAction* TaggedItem(QMenu* Menu, const char* Name, const char* Caption, int Tag,
                      void (TWorkPointCommands::*Command)(int32_t));

  TWorkPointCommands& FCommands;
  QMenu* PopupMenu2 = nullptr;            // the "point" menu
  QMenu* PopupMenu3 = nullptr;            // the "axis" menu
  QCheckBox* CheckBox2 = nullptr;         // "point": rotate and scale round the work point
  QCheckBox* CheckBox31 = nullptr;        // the work point's axes
  QToolButton* RxSpeedButton2 = nullptr;  // "axis"
  QToolButton* RxSpeedButton3 = nullptr;  // "point"
};
