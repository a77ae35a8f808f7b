/*
 * Ties the plug-in menu to the main window: it builds the menu from the user's list, decides when
 * it is visible, passes a clicked plug-in on to the start routine and saves the list at the end.
 * The menu object owns the list; this class reaches it for saving and starting, so no start may
 * follow FreePluginsMenu.
 */
#include "vxmfile/ui/plugins_controller.h"

#include <QAction>
#include <QMenu>
#include <exception>
#include <string>

#include "app/data_paths.h"
#include "app/plugin_start.h"
#include "app/ui/window_services.h"
#include "common/core_routines.h"
#include "common/model_text.h"
#include "engine/message_text.h"
#include "model/editor_host.h"
#include "vxmfile/ui/plugins_menu.h"

TPluginsController::TPluginsController(TWindowServices& Services, QMenu* Plugins1,
                                       QMenu* Developer1)
    : Plugins1(Plugins1), Services_(Services) {
  PluginsMenuB = std::make_unique<TPluginsMenuB>(
      Plugins1, true, [this](int32_t Index) { OnPluginStartClick(Index); },
      ToModel(CompanionFilePath(QLatin1String(PluginListFileName))));
  // Only ever shows the menu: removing the last plug-in leaves it visible until the next start.
  auto showWhenListed = [this] {
    if (PluginsMenuB->HasPlugins()) this->Plugins1->menuAction()->setVisible(true);
  };
  Plugins1->menuAction()->setVisible(false);
  // Called by hand once, because the menu was built inside the constructor above, before its
  // signal was connected.
  showWhenListed();
  connect(PluginsMenuB.get(), &TPluginsMenuB::MenuRebuilt, this, showWhenListed);
  if (Developer1 != nullptr) {
    QAction* Show = Developer1->addAction(QStringLiteral("Plugins menu"));
    Show->setObjectName(QStringLiteral("ShowPlugins1"));
    connect(Show, &QAction::triggered, this,
            [this] { this->Plugins1->menuAction()->setVisible(true); });
  }
}

TPluginsController::~TPluginsController() = default;

// A failed save is logged and the list is freed all the same; a second call does nothing.
void TPluginsController::FreePluginsMenu() {
  if (!PluginsMenuB) return;
  try {
    EnsureUserDataFolder();
    PluginsMenuB->SaveToIniFile(ToModel(CompanionFilePath(QLatin1String(PluginListFileName))));
  } catch (const std::exception& E) {
    Services_.Host().AddToLog("pluglist.ini: " + ExceptionText(E));
  }
  PluginsMenuB.reset();
}

void TPluginsController::OnPluginStartClick(int32_t Index) {
  TFileDispatch* Files = Services_.FileDispatch();
  // Without a file dispatch there is nothing to exchange the model through, so the click is
  // ignored.
  if (Files == nullptr) return;
  EnsureUserDataFolder();
  TPluginStartContext Context{Services_.Document(),
                              *Files,
                              Services_.Runner(),
                              Services_.Host(),
                              ToModel(CompanionFilePath(QLatin1String(PluginExchangeFileName))),
                              BeepEnabled};
  ::OnPluginStartClick(Context, PluginsMenuB->Items(), Index);
}
