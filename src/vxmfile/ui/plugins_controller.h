#pragma once

// The Plugins menu's behaviour in the main window: its items from "pluglist.ini" in the user's
// folder (written back there at shut-down) and the start of a plug-in, which runs the plug-in
// exchange through "temp100.vxm" in the same folder.
//
// The menu stays hidden while the list is empty; it appears once a plug-in is listed, and
// "Plugins menu" of the Developer menu shows it to add the first one.

#include <QObject>
#include <cstdint>
#include <memory>

class QMenu;
class TPluginsMenuB;
class TWindowServices;

class TPluginsController : public QObject {
  Q_OBJECT
 public:
  // Plugins1: the menu the window put on its menu bar, filled here; Developer1 (may be null)
  // gets the item that shows it.
  TPluginsController(TWindowServices& Services, QMenu* Plugins1, QMenu* Developer1);
  ~TPluginsController() override;

  QMenu* Plugins1 = nullptr;
  std::unique_ptr<TPluginsMenuB> PluginsMenuB;
  // Writes "pluglist.ini" and frees the menu's list.
  void FreePluginsMenu();
  void OnPluginStartClick(int32_t Index);

 private:
  TWindowServices& Services_;
};
