#pragma once

// The user's list of plug-ins ("pluglist.ini") and what the plug-in manager does to it. The
// list's index is an entry's number (its menu item's tag); a removed entry stays in the list,
// marked deleted, so that the numbers of the others do not change until a reorder or a
// restart, and is left out of the menu, the file, the lookups and the info text.
//
// "pluglist.ini" holds one section per plug-in in menu order, named by its caption, with the
// keys "FileName" and "HotKey" (the shortcut code as a decimal integer). Its reader keeps the
// sections in file order, which a sorting settings reader would lose.

#include <QKeySequence>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* PluginListFileName = "pluglist.ini";

struct TPlugMenuItem {
  std::string Caption;
  std::string FileName;
  // Shortcut code: the key's code in the low byte, Shift 0x2000, Ctrl 0x4000, Alt 0x8000.
  uint16_t HotKey = 0;
  bool Deleted = false;

  friend bool operator==(const TPlugMenuItem&, const TPlugMenuItem&) = default;
};
using TPlugMenuItems = std::vector<TPlugMenuItem>;

// The sections of an ini text in file order; a "HotKey" that is no integer in 0..65535 gives 0.
TPlugMenuItems ParsePluginList(const std::string& Text);
// The entries not deleted as an ini text, CR LF line ends.
std::string PluginListText(const TPlugMenuItems& Items);
// An empty list when the file is missing or unreadable.
TPlugMenuItems LoadPluginList(const std::string& FileName);
// Written through a temporary file; throws EFileError when it cannot be written.
void SavePluginList(const std::string& FileName, const TPlugMenuItems& Items);

// The shortcut code and the key sequence it stands for; an unknown key gives 0 / an empty one.
QKeySequence HotKeyToKeySequence(uint16_t HotKey);
uint16_t KeySequenceToHotKey(const QKeySequence& Key);
// The shortcut's text as menus show it ("Ctrl+F1"); empty for none.
std::string HotKeyText(uint16_t HotKey);

// ---- What the manager does ----

// Captions of the entries not deleted, in list order.
std::vector<std::string> LivePluginCaptions(const TPlugMenuItems& Items);
bool PluginCaptionTaken(const TPlugMenuItems& Items, const std::string& Caption);
// Caption itself when free, else Caption + " (n)" with the first free n from 1.
std::string UniquePluginCaption(const TPlugMenuItems& Items, const std::string& Caption);
// The caption without "[" and "]", which would break the ini file's sections.
std::string CleanPluginCaption(const std::string& Caption);
// Marks every live entry of that caption deleted; returns how many.
int32_t RemovePlugins(TPlugMenuItems& Items, const std::string& Caption);
int32_t RenamePlugins(TPlugMenuItems& Items, const std::string& OldCaption,
                      const std::string& NewCaption);
// The list in the order of Captions: every live entry of each caption, deleted entries and
// entries of captions no longer listed dropped.
TPlugMenuItems ReorderPlugins(const TPlugMenuItems& Items,
                              const std::vector<std::string>& Captions);
// "View info": four lines per live entry and an empty line after each.
std::string PluginsInfoText(const TPlugMenuItems& Items,
                            const std::function<bool(const std::string&)>& FileExists);

// The result of a click on entry Index, as the start handler reports it: "" for entries 0 and
// 1 (the exchange), the text of the message otherwise.
std::string PluginReadyText(const TPlugMenuItems& Items, int32_t Index,
                            const std::function<bool(const std::string&)>& FileExists);
