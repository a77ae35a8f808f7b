#pragma once

// The work point and the camera focus in the main window: the Options menus "Camera focus" and
// "Work point", the "point" and "axis" tool bar with its check boxes, the dialogs, and the
// display of the work point's marker and axes.

#include <QObject>
#include <memory>

#include "engine/vector_types.h"

class QAction;
class QMenu;
class TWindowServices;
class TWorkPointBar;
class TWorkPointCommands;

class TWorkPointController : public QObject {
  Q_OBJECT
 public:
  // Options1 gets the two menus after a separator; the work point's tool bar is made here and
  // put in place by the window.
  TWorkPointController(TWindowServices& Services, QMenu* Options1);
  ~TWorkPointController() override;

  std::unique_ptr<TWorkPointCommands> WorkPoint1;
  QMenu* Camerafocus1 = nullptr;  // Options > "Camera focus"
  QAction* CameraFocusSet1 = nullptr;
  QAction* Camerafocusresetposition1 = nullptr;
  QAction* Onmeshcenter1 = nullptr;
  QAction* CamerafocusVisible1 = nullptr;
  QMenu* Userpoint1 = nullptr;  // Options > "Work point"
  QAction* Userpointsetsize1 = nullptr;
  // The "point" and "axis" checks and the plane cut; a tool bar of the window.
  TWorkPointBar* WorkPointBar = nullptr;

  // The marker and the axis lines at the work point's position and rotation.
  void ShowWorkPoint();
  // For the viewport input: places the work point (status text included), flies nothing.
  void PlaceWorkPoint(const TAffineVector& P);
  // The menu handlers; Sender is the menu item, whose tag chooses the command.
  void Setonselectedpointscenter1Click(QObject* Sender);
  void Userpointsetposition1Click(QObject* Sender);
  // The live dialog's preview event; acts only for the dialog's timer.
  void OnPointNewPos(QObject* Sender);
  void CheckBox2Click();
  void Userpointsetsize1Click();
  void UpdateUserPointSize();
  void CameraFocusSet1Click();
  void Camerafocusresetposition1Click();
  void Onmeshcenter1Click();
  void CamerafocusVisible1Click();
  // The first show: the marker's checks applied, the memory cleared, the marker placed.
  void WorkPointFirstShow();

 private:
  TWindowServices& Services_;
};
