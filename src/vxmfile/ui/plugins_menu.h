#pragma once

// The "Plugins" menu: one item per plug-in of the user's list (caption, hot key, its number as
// tag in the action's data), a separator and "Plugin manager", which adds, removes, renames,
// reorders plug-ins, gives them hot keys and lists them. A click on a plug-in hands its number
// to the start event; no program is started here.
//
// On this system a plug-in is an executable file: the manager and the re-locating dialog
// refuse a file without execute permission.

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "vxmfile/plugin_list.h"

class QAction;
class QMenu;
class QWidget;

class TPluginsMenuB : public QObject {
  Q_OBJECT
 public:
  // Called with the clicked item's number.
  using TStartEvent = std::function<void(int32_t Index)>;

  TPluginsMenuB(QMenu* Menu, bool BuildNow, TStartEvent OnStart, const std::string& ListFile,
                QObject* Parent = nullptr);

  void LoadFromIniFile(const std::string& FileName);
  void SaveToIniFile(const std::string& FileName) const;
  void RebuildMenu();
  void ClearMenu();
  void PluginManagerClick();
  void PluginItemClick(QAction* Item);

  const TPlugMenuItems& Items() const { return FItems; }
  TPlugMenuItems& Items() { return FItems; }
  // True once the list holds a plug-in that is not removed.
  bool HasPlugins() const { return !LivePluginCaptions(FItems).empty(); }

 signals:
  void MenuRebuilt();

 protected:
  // The dialogs, replaceable in tests. Each returns false for Cancel.
  virtual bool ChooseAction(int32_t& Index);
  virtual bool PickExecutable(const std::string& Preset, std::string& FileName);
  virtual bool AskText(const std::string& Caption, const std::string& Prompt, std::string& Text);
  virtual bool ChooseCaption(const std::string& Prompt, std::string& Caption);
  virtual bool EditOrder(std::vector<std::string>& Captions);
  virtual bool AskHotKey(uint16_t& HotKey);
  virtual void ShowInfo(const std::string& Text);
  virtual void Message(const std::string& Text);

 private:
  void AddPlugin();
  void RemovePlugin();
  void RenamePlugin();
  void ReorderMenu();
  void SetHotKey();

  QPointer<QMenu> FMenu;
  TStartEvent FPluginStartOnClick;
  std::string FListFile;
  TPlugMenuItems FItems;
};

// Whether the file exists and may be executed by the user.
bool IsExecutableFile(const std::string& FileName);
