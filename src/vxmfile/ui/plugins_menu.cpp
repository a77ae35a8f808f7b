/*
 * Keeps the list of plug-ins and derives the menu from it. The manager's commands ask through the
 * dialog methods, change FItems and rebuild the menu. Each plug-in action carries its item's index
 * in FItems, so a change that moves items must be followed by RebuildMenu, or a click would start
 * the wrong one. A click passes the checks of PluginItemClick before the index reaches the start
 * event. Changes stay in memory until SaveToIniFile is called.
 */
#include "vxmfile/ui/plugins_menu.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include "common/model_text.h"
#include "common/string_toolkit.h"
#include "common/ui/control_helpers.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/list_dialogs.h"

namespace {

// The position of a line is the case number in PluginManagerClick: "Rename" is the third line and
// arrives as 2. Lines and cases have to be changed together.
const char* const kManagerChoices =
    "(+) Add new ( select file )\r\n(\u2014) Remove from menu\r\nRename\r\nReorder menu\r\n"
    "Set hot key\r\nView info\r\n";

bool FileExists(const std::string& FileName) {
  return !FileName.empty() && QFileInfo::exists(FromModel(FileName));
}

}  // namespace

bool IsExecutableFile(const std::string& FileName) {
  const QFileInfo info(FromModel(FileName));
  // The execute bit alone is not enough, since directories usually carry it too; isFile rules them
  // out.
  return info.isFile() && info.isExecutable();
}

TPluginsMenuB::TPluginsMenuB(QMenu* Menu, bool BuildNow, TStartEvent OnStart,
                             const std::string& ListFile, QObject* Parent)
    : QObject(Parent), FMenu(Menu), FPluginStartOnClick(std::move(OnStart)), FListFile(ListFile) {
  // The list is read once, here: an emptied list stays empty until the user adds plug-ins.
  LoadFromIniFile(FListFile);
  // Without BuildNow the list is loaded but the menu stays as it is until RebuildMenu is called.
  if (BuildNow) RebuildMenu();
}

void TPluginsMenuB::LoadFromIniFile(const std::string& FileName) {
  FItems = LoadPluginList(FileName);
}

void TPluginsMenuB::SaveToIniFile(const std::string& FileName) const {
  SavePluginList(FileName, FItems);
}

void TPluginsMenuB::ClearMenu() {
  // FMenu is a QPointer and turns null when the window destroys the menu first.
  if (FMenu == nullptr) return;
  const QList<QAction*> actions = FMenu->actions();
  for (qsizetype i = actions.size() - 1; i >= 0; --i) {
    FMenu->removeAction(actions[i]);
    // Deletion is put off to the event loop because this can run inside the triggered signal of
    // one of these very actions: "Plugin manager" leads through a command to RebuildMenu. Deleting
    // the sender at once would pull it away under its own signal.
    actions[i]->deleteLater();
  }
}

void TPluginsMenuB::RebuildMenu() {
  if (FMenu == nullptr) return;
  ClearMenu();
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TPlugMenuItem& p = FItems[i];
    // Removed items are passed over but still count in the numbering: with the second of three
    // removed, the actions carry 0 and 2.
    if (p.Deleted) continue;
    QAction* a = FMenu->addAction(FromModel(p.Caption));
    a->setData(static_cast<int>(i));
    a->setShortcut(HotKeyToKeySequence(p.HotKey));
    connect(a, &QAction::triggered, this, [this, a] { PluginItemClick(a); });
  }
  FMenu->addSeparator();
  // Added even when the list is empty, as it is the way to add the first plug-in.
  QAction* manager = FMenu->addAction(QStringLiteral("Plugin manager"));
  manager->setObjectName(QStringLiteral("PluginManager"));
  connect(manager, &QAction::triggered, this, [this] { PluginManagerClick(); });
  // Sent last, so that a listener finds the menu complete.
  emit MenuRebuilt();
}

void TPluginsMenuB::PluginItemClick(QAction* Item) {
  if (!FPluginStartOnClick) {
    Message("Error. FPluginStartOnClick not assigned.");
    return;
  }
  if (Item == nullptr) {
    Message("Error. Sender is not TMenuItem.");
    return;
  }
  const int tag = Item->data().toInt();
  const int last = static_cast<int>(FItems.size()) - 1;
  // With an empty list last is -1, so even index 0 is refused.
  if (tag < 0 || tag > last) {
    Message("Error Unknown plugin index " + std::to_string(tag) +
            " clicked. Must be in range: [0.." + std::to_string(last) + "].");
    return;
  }
  TPlugMenuItem& p = FItems[static_cast<size_t>(tag)];
  if (FileExists(p.FileName)) {
    FPluginStartOnClick(tag);
    return;
  }
  // A missing file can be located again on the spot. Cancelling, or picking a file that cannot be
  // executed, leaves the stored name as it was and starts nothing.
  Message("Warning. Plugin file is not exist: '" + p.FileName + "'. Try to find it.");
  std::string picked;
  if (!PickExecutable(p.FileName, picked)) return;
  if (!IsExecutableFile(picked)) {
    Message("The file '" + picked + "' is not an executable file.");
    return;
  }
  // The new name goes into the list and so into the next save. Caption and index stay the same, so
  // the menu needs no rebuild.
  p.FileName = picked;
  FPluginStartOnClick(tag);
}

void TPluginsMenuB::PluginManagerClick() {
  int32_t choice = 0;
  if (!ChooseAction(choice)) return;
  switch (choice) {
    case 0:
      AddPlugin();
      break;
    case 1:
      RemovePlugin();
      break;
    case 2:
      RenamePlugin();
      break;
    case 3:
      ReorderMenu();
      break;
    case 4:
      SetHotKey();
      break;
    case 5:
      ShowInfo(PluginsInfoText(FItems, FileExists));
      break;
    default:
      break;
  }
}

void TPluginsMenuB::AddPlugin() {
  std::string file;
  if (!PickExecutable({}, file)) return;
  if (!IsExecutableFile(file)) {
    Message("The file '" + file + "' is not an executable file.");
    return;
  }
  std::string caption = UniquePluginCaption(FItems, ToModel(QFileInfo(FromModel(file)).fileName()));
  // Cancel, or a caption that is empty after cleaning, gives up without adding. A caption already
  // taken asks again, with the cleaned text as the new proposal.
  for (;;) {
    if (!AskText("Plugin name", "Enter plugin name: ", caption)) return;
    caption = CleanPluginCaption(caption);
    if (caption.empty()) return;
    if (!PluginCaptionTaken(FItems, caption)) break;
  }
  // The path is stored in absolute form, so it does not depend on the working directory of a later
  // session.
  FItems.push_back({caption, ToModel(QFileInfo(FromModel(file)).absoluteFilePath()), 0, false});
  RebuildMenu();
}

void TPluginsMenuB::RemovePlugin() {
  std::string caption;
  if (!ChooseCaption("(\u2014) Select plugin to delete", caption) || caption.empty()) return;
  // When nothing was removed, neither the message nor the rebuild follows.
  if (RemovePlugins(FItems, caption) == 0) return;
  Message("   Deleted plugings: \r\n" + caption + "\r\n");
  RebuildMenu();
}

void TPluginsMenuB::RenamePlugin() {
  std::string old;
  if (!ChooseCaption("Select plugin to rename", old) || old.empty()) return;
  std::string caption = old;
  // An unchanged name ends the command quietly. Unlike in AddPlugin, a name that is empty after
  // cleaning asks again instead of giving up.
  for (;;) {
    if (!AskText("Plugin rename", "Enter a new name: ", caption) || caption == old) return;
    caption = CleanPluginCaption(caption);
    if (!caption.empty() && !PluginCaptionTaken(FItems, caption)) break;
  }
  const int32_t n = RenamePlugins(FItems, old, caption);
  std::string text = "   Renamed plugings: \r\n";
  // Renaming goes by caption and can hit several entries; the text gets one line for each, so n =
  // 2 gives two equal lines.
  for (int32_t i = 0; i < n; ++i) text += "from '" + old + "' to '" + caption + "'\r\n";
  Message(text);
  RebuildMenu();
}

void TPluginsMenuB::ReorderMenu() {
  std::vector<std::string> captions = LivePluginCaptions(FItems);
  if (!EditOrder(captions)) return;
  // The dialog worked on the captions of the items not removed; the new order changes indices, so
  // the rebuild must follow.
  FItems = ReorderPlugins(FItems, captions);
  RebuildMenu();
}

void TPluginsMenuB::SetHotKey() {
  std::string caption;
  if (!ChooseCaption("What plugin needs the hot key?", caption) || caption.empty()) return;
  for (TPlugMenuItem& p : FItems) {
    // A removed entry may still carry the same caption, so it is passed over; the first live match
    // gets the key.
    if (p.Deleted || p.Caption != caption) continue;
    uint16_t key = p.HotKey;
    if (!AskHotKey(key) || key == p.HotKey) return;
    p.HotKey = key;
    Message("New hot key '" + HotKeyText(key) + "' was set to '" + caption + "' plugin.");
    // The shortcut sits on the action, which takes it from the item only during a rebuild.
    RebuildMenu();
    return;
  }
}

// ---- Dialogs ----

bool TPluginsMenuB::ChooseAction(int32_t& Index) {
  Index = 0;
  return InputQueryRadio(QStringLiteral("Plugins manager"),
                         QStringLiteral("What to do with plugins?"), kManagerChoices, Index);
}

bool TPluginsMenuB::PickExecutable(const std::string& Preset, std::string& FileName) {
  const QString picked = QFileDialog::getOpenFileName(nullptr, QString(), FromModel(Preset),
                                                      QStringLiteral("Executable files (*)"));
  if (picked.isEmpty()) return false;
  FileName = ToModel(picked);
  return true;
}

bool TPluginsMenuB::AskText(const std::string& Caption, const std::string& Prompt,
                            std::string& Text) {
  QString Answer = FromModel(Text);
  if (!AskTextLine(nullptr, FromModel(Caption), FromModel(Prompt), Answer)) return false;
  Text = ToModel(Answer);
  return true;
}

bool TPluginsMenuB::ChooseCaption(const std::string& Prompt, std::string& Caption) {
  return InputQueryListText(QStringLiteral("Select plugin"), FromModel(Prompt),
                            JoinLines(LivePluginCaptions(FItems)), -1, Caption, 24, false);
}

bool TPluginsMenuB::EditOrder(std::vector<std::string>& Captions) {
  TStringList list;
  for (const std::string& c : Captions) list.push_back({c, {}});
  if (!EditStringListDialog(QStringLiteral("Reordering"),
                            QStringLiteral("Reorder plugins ( drag and drop ):"), list, true))
    return false;
  // Replaced only after the dialog was accepted, so Cancel leaves the caller's order untouched.
  Captions.clear();
  for (const TStringListItem& i : list) Captions.push_back(i.Text);
  return true;
}

bool TPluginsMenuB::AskHotKey(uint16_t& HotKey) {
  QKeySequence key = HotKeyToKeySequence(HotKey);
  if (!InputQueryHotKey(QStringLiteral("Hot key"), QStringLiteral("Select hot key for plugin"),
                        key))
    return false;
  HotKey = KeySequenceToHotKey(key);
  return true;
}

void TPluginsMenuB::ShowInfo(const std::string& Text) {
  // The dialog gets a copy, so edits made there never reach the caller.
  std::string text = Text;
  EditMemoDialog(QStringLiteral("Plugins info"),
                 QStringLiteral("Plugins list ( file: 'pluglist.ini' )"), text, 24, true, false);
}

void TPluginsMenuB::Message(const std::string& Text) {
  ShowMessage(FromModel(Text));
}
