/*
 * Keeps the plug-in menu list: converts it from and to ini text, translates shortcut codes to and
 * from Qt key sequences, and applies the manager's edits. Removal only marks an entry, so the
 * caption lookups and the list texts skip marked entries, while PluginReadyText addresses an entry
 * by its raw index. ReorderPlugins builds a new list without the marked entries and thereby
 * renumbers the rest. Entries are found by caption, and since a caption may occur more than once,
 * removing and renaming act on every live match.
 */
#include "vxmfile/plugin_list.h"

#include <QFile>
#include <charconv>
#include <utility>

#include "common/keyboard_helpers.h"
#include "common/text_conversions.h"
#include "engine/binary_stream.h"

namespace {

// Strips spaces and tabs only, so a CR survives and ParsePluginList has to remove it itself. Blank
// text gives an empty string.
std::string Trim(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(" \t");
  return std::string(s.substr(a, b - a + 1));
}

// The Qt key of a shortcut code's key: the one the keyboard helpers map to it. Qt numbers
// printable keys by their character and the other keys from 0x01000000 on.
int QtKeyOf(int virtualKey) {
  // 0 means no key, so it is answered before the search, where a Qt key without a code could match
  // it.
  if (virtualKey == 0) return 0;
  // The helper maps from Qt key to code only, so the reverse is found by trying keys in turn. When
  // several Qt keys share a code, the lowest one in these ranges wins.
  for (const auto& [first, last] : {std::pair{0x20, 0x7E}, std::pair{0x01000000, 0x010000FF}}) {
    for (int key = first; key <= last; ++key)
      if (VirtualKeyFromQtKey(key) == virtualKey) return key;
  }
  return 0;
}

}  // namespace

TPlugMenuItems ParsePluginList(const std::string& Text) {
  TPlugMenuItems items;
  size_t at = 0;
  while (at < Text.size()) {
    size_t end = Text.find('\n', at);
    // The last line may lack a line feed; end then becomes the text size, and at = end + 1
    // finishes the loop.
    if (end == std::string::npos) end = Text.size();
    const std::string line = Trim(std::string_view(Text).substr(at, end - at));
    at = end + 1;
    // Lines are cut at LF, so a CR LF text leaves a CR at the end. Trimming again after its
    // removal drops blanks that stood before it: "HotKey=112 \r" becomes "HotKey=112".
    const std::string clean =
        !line.empty() && line.back() == '\r' ? Trim(line.substr(0, line.size() - 1)) : line;
    if (clean.empty() || clean[0] == ';') continue;
    if (clean.front() == '[' && clean.back() == ']') {
      items.push_back({clean.substr(1, clean.size() - 2), {}, 0, false});
      continue;
    }
    const size_t eq = clean.find('=');
    // A key ahead of the first section has no entry to go to, and items.back() on an empty vector
    // would be undefined.
    if (items.empty() || eq == std::string::npos) continue;
    const std::string key = Trim(std::string_view(clean).substr(0, eq));
    const std::string value = Trim(std::string_view(clean).substr(eq + 1));
    if (key == "FileName") {
      items.back().FileName = value;
    } else if (key == "HotKey") {
      int32_t v = 0;
      const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
      // from_chars stops at the first character it cannot use, so the end pointer has to be
      // checked: "112x" yields 112 but is not whole and gives 0. 70000 parses, then fails the
      // upper bound and gives 0 instead of being cut down to 4464.
      const bool whole = r.ec == std::errc() && r.ptr == value.data() + value.size();
      items.back().HotKey = whole && v >= 0 && v <= 0xFFFF ? static_cast<uint16_t>(v) : 0;
    }
  }
  return items;
}

std::string PluginListText(const TPlugMenuItems& Items) {
  std::string text;
  for (const TPlugMenuItem& p : Items) {
    if (p.Deleted) continue;
    text += "[" + p.Caption + "]\r\nFileName=" + p.FileName +
            "\r\nHotKey=" + std::to_string(p.HotKey) + "\r\n\r\n";
  }
  return text;
}

TPlugMenuItems LoadPluginList(const std::string& FileName) {
  QFile file(QString::fromStdString(FileName));
  // A list far larger than any user keeps is not a list.
  if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 22)) return {};
  return ParsePluginList(file.readAll().toStdString());
}

void SavePluginList(const std::string& FileName, const TPlugMenuItems& Items) {
  TBinaryWriter writer;
  writer.WriteChars(PluginListText(Items));
  writer.SaveToFile(FileName);
}

// Splits the code into its low byte and the modifier bits: 0x6041 is key code 0x41 with Shift
// (0x2000) and Ctrl (0x4000). Modifiers without a known key give an empty sequence.
QKeySequence HotKeyToKeySequence(uint16_t HotKey) {
  const int key = QtKeyOf(HotKey & 0xFF);
  if (key == 0) return {};
  int mods = 0;
  if (HotKey & 0x2000) mods |= Qt::SHIFT;
  if (HotKey & 0x4000) mods |= Qt::CTRL;
  if (HotKey & 0x8000) mods |= Qt::ALT;
  return QKeySequence(key | mods);
}

uint16_t KeySequenceToHotKey(const QKeySequence& Key) {
  if (Key.isEmpty()) return 0;
  // A key sequence can hold several combinations, but the code has room for one, so the first is
  // taken.
  const QKeyCombination c = Key[0];
  const int vk = VirtualKeyFromQtKey(c.key());
  if (vk == 0) return 0;
  // The modifier bits lie above the low byte, so HotKeyToKeySequence can split the result again as
  // long as vk fits into that byte.
  uint16_t code = static_cast<uint16_t>(vk);
  if (c.keyboardModifiers() & Qt::ShiftModifier) code |= 0x2000;
  if (c.keyboardModifiers() & Qt::ControlModifier) code |= 0x4000;
  if (c.keyboardModifiers() & Qt::AltModifier) code |= 0x8000;
  return code;
}

std::string HotKeyText(uint16_t HotKey) {
  return HotKeyToKeySequence(HotKey).toString(QKeySequence::PortableText).toStdString();
}

std::vector<std::string> LivePluginCaptions(const TPlugMenuItems& Items) {
  std::vector<std::string> out;
  for (const TPlugMenuItem& p : Items)
    if (!p.Deleted) out.push_back(p.Caption);
  return out;
}

// The comparison is exact, including case, and the caption of a deleted entry counts as free.
bool PluginCaptionTaken(const TPlugMenuItems& Items, const std::string& Caption) {
  for (const TPlugMenuItem& p : Items)
    if (!p.Deleted && p.Caption == Caption) return true;
  return false;
}

std::string UniquePluginCaption(const TPlugMenuItems& Items, const std::string& Caption) {
  if (!PluginCaptionTaken(Items, Caption)) return Caption;
  // With "Tool" and "Tool (1)" both live, n = 1 is taken and "Tool (2)" is returned. The loop ends
  // because a finite list cannot occupy every number.
  for (int n = 1;; ++n) {
    std::string c = Caption + " (" + std::to_string(n) + ")";
    if (!PluginCaptionTaken(Items, c)) return c;
  }
}

std::string CleanPluginCaption(const std::string& Caption) {
  std::string out;
  for (char c : Caption)
    if (c != '[' && c != ']') out += c;
  return out;
}

// Entries already marked are not counted again, so a second call with the same caption returns 0.
int32_t RemovePlugins(TPlugMenuItems& Items, const std::string& Caption) {
  int32_t n = 0;
  for (TPlugMenuItem& p : Items) {
    if (!p.Deleted && p.Caption == Caption) {
      p.Deleted = true;
      ++n;
    }
  }
  return n;
}

// NewCaption is taken as it is; CleanPluginCaption and UniquePluginCaption are the steps to apply
// to it beforehand.
int32_t RenamePlugins(TPlugMenuItems& Items, const std::string& OldCaption,
                      const std::string& NewCaption) {
  int32_t n = 0;
  for (TPlugMenuItem& p : Items) {
    if (!p.Deleted && p.Caption == OldCaption) {
      p.Caption = NewCaption;
      ++n;
    }
  }
  return n;
}

// Captions drives the outer loop, so entries that share a caption end up side by side in their old
// relative order.
TPlugMenuItems ReorderPlugins(const TPlugMenuItems& Items,
                              const std::vector<std::string>& Captions) {
  TPlugMenuItems out;
  for (const std::string& c : Captions) {
    for (const TPlugMenuItem& p : Items)
      if (!p.Deleted && p.Caption == c) out.push_back({p.Caption, p.FileName, p.HotKey, false});
  }
  return out;
}

std::string PluginsInfoText(const TPlugMenuItems& Items,
                            const std::function<bool(const std::string&)>& FileExists) {
  std::string text;
  int number = 0;
  for (const TPlugMenuItem& p : Items) {
    if (p.Deleted) continue;
    // The number shown counts live entries from 1 and is not the list index: with entries 0 and 1
    // deleted, entry 2 appears as "1)".
    ++number;
    text += std::to_string(number) + ") Name: '" + p.Caption + "'\r\n";
    text += "Hot key: '" + HotKeyText(p.HotKey) + "'\r\n";
    text += "Existence: " + BoolToText(FileExists(p.FileName), true) + "\r\n";
    text += "FileName: '" + p.FileName + "'\r\n\r\n";
  }
  return text;
}

std::string PluginReadyText(const TPlugMenuItems& Items, int32_t Index,
                            const std::function<bool(const std::string&)>& FileExists) {
  // Tested before the range check, so 0 and 1 give an empty text even when the list is shorter.
  if (Index == 0 || Index == 1) return {};
  if (Index < 0 || Index >= static_cast<int32_t>(Items.size()))
    return "Plugin unknown index " + std::to_string(Index) + " clicked.";
  const std::string& file = Items[static_cast<size_t>(Index)].FileName;
  if (FileExists(file))
    return "Plugin " + std::to_string(Index) + " ready to run.\r\nFileName: " + file;
  return "Plugin file is not exist: " + file + ".";
}
