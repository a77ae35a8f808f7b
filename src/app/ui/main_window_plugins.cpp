// The Plugins menu in the main window: made at creation from "pluglist.ini" in the user's
// folder, written back there at shut-down, and its start handler, which runs the plug-in
// exchange through "temp100.vxm" in the same folder.
//
// The menu stays hidden while the list is empty; it appears once a plug-in is listed, and
// "Plugins menu" of the Developer menu shows it to add the first one.

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/data_paths.h"
#include "app/file_dispatch.h"
#include "app/plugin_start.h"
#include "app/ui/main_window.h"
#include "common/model_text.h"
#include "meshedit/command_runner.h"
#include "vxmfile/ui/plugins_menu.h"

void TForm1::CreatePluginsMenu() {
  Plugins1 = new QMenu(QStringLiteral("Plugins"), this);
  Plugins1->setObjectName(QStringLiteral("Plugins1"));
  menuBar()->insertMenu(Developer1 != nullptr ? Developer1->menuAction() : nullptr, Plugins1);
  PluginsMenuB = std::make_unique<TPluginsMenuB>(
      Plugins1, true, [this](int32_t Index) { OnPluginStartClick(Index); },
      ToModel(CompanionFilePath(QLatin1String(PluginListFileName))));
  auto showWhenListed = [this] {
    if (PluginsMenuB->HasPlugins()) Plugins1->menuAction()->setVisible(true);
  };
  Plugins1->menuAction()->setVisible(false);
  showWhenListed();
  connect(PluginsMenuB.get(), &TPluginsMenuB::MenuRebuilt, this, showWhenListed);
  if (Developer1 != nullptr) {
    QAction* Show = Developer1->addAction(QStringLiteral("Plugins menu"));
    Show->setObjectName(QStringLiteral("ShowPlugins1"));
    connect(Show, &QAction::triggered, this, [this] { Plugins1->menuAction()->setVisible(true); });
  }
}

void TForm1::FreePluginsMenu() {
  if (!PluginsMenuB) return;
  try {
    EnsureUserDataFolder();
    PluginsMenuB->SaveToIniFile(ToModel(CompanionFilePath(QLatin1String(PluginListFileName))));
  } catch (const std::exception& E) {
    WriteLog((std::string("pluglist.ini: ") + E.what()).c_str());
  }
  PluginsMenuB.reset();
}

void TForm1::OnPluginStartClick(int32_t Index) {
  if (!Files || !Runner) return;
  EnsureUserDataFolder();
  TPluginStartContext Context{*Doc,
                              *Files,
                              *Runner,
                              *this,
                              ToModel(CompanionFilePath(QLatin1String(PluginExchangeFileName))),
                              BeepEnabled};
  ::OnPluginStartClick(Context, PluginsMenuB->Items(), Index);
}
