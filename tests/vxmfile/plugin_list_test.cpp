// The plug-in list: "pluglist.ini" in menu order, hot keys, and what the manager does to it.

#include "vxmfile/plugin_list.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// Stands in for the disk check, so the expected texts don't depend on the machine: just this one
// path counts as present.
bool Exists(const std::string& f) {
  return f == "/bin/true";
}

// The captions are out of alphabetical order on purpose of the order checks, and "alpha" has a
// file that Exists denies. 16496 is 0x4000 + 0x70, Ctrl+F1.
TPlugMenuItems Sample() {
  return {{"zeta", "/bin/true", 0, false},
          {"alpha", "/nowhere/x", 16496, false},
          {"mid", "/bin/true", 0, false}};
}

}  // namespace

TEST(PluginList, IniKeepsTheMenuOrderAndTheHotKeys) {
  // Both kinds of line end and either order of keys are accepted, and the comment line is skipped.
  // "F1" is no number and 70000 doesn't fit 16 bits; both give hot key 0, where plain truncation
  // would turn 70000 into 4464.
  const std::string text =
      "[zeta]\r\nFileName=/bin/true\r\nHotKey=0\r\n\r\n[alpha]\nHotKey=16496\nFileName=/x\n"
      "; a comment\n[ bad key ]\nHotKey=F1\n[big]\nHotKey=70000\n";
  const TPlugMenuItems items = ParsePluginList(text);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].Caption, "zeta");
  EXPECT_EQ(items[1].Caption, "alpha");
  EXPECT_EQ(items[1].FileName, "/x");
  EXPECT_EQ(items[1].HotKey, 16496);
  EXPECT_EQ(items[2].HotKey, 0);
  EXPECT_EQ(items[2].FileName, "");
  EXPECT_EQ(items[3].HotKey, 0);

  QTemporaryDir dir;
  const std::string file = QDir(dir.path()).filePath("pluglist.ini").toStdString();
  TPlugMenuItems saved = Sample();
  // A removed entry is only marked in memory; saving leaves it out, so two of three come back.
  saved[2].Deleted = true;
  SavePluginList(file, saved);
  const TPlugMenuItems loaded = LoadPluginList(file);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0], saved[0]);
  EXPECT_EQ(loaded[1], saved[1]);
  EXPECT_TRUE(LoadPluginList(file + ".missing").empty());
}

// The low byte is the key, 0x2000 stands for Shift, 0x4000 for Ctrl and 0x8000 for Alt: 0x2041 is
// Shift plus 0x41, the letter A. Zero means no hot key in both directions.
TEST(PluginList, HotKeyCodes) {
  struct TCase {
    uint16_t Code;
    const char* Text;
  };
  for (const TCase& c :
       {TCase{16496, "Ctrl+F1"}, TCase{0x2041, "Shift+A"},
        TCase{0x8000 | 0x4000 | 0x2E, "Ctrl+Alt+Del"}, TCase{0x70 + 11, "F12"}, TCase{0x35, "5"}}) {
    EXPECT_EQ(HotKeyText(c.Code), c.Text) << c.Code;
    EXPECT_EQ(KeySequenceToHotKey(HotKeyToKeySequence(c.Code)), c.Code);
  }
  EXPECT_EQ(HotKeyText(0), "");
  EXPECT_EQ(KeySequenceToHotKey(QKeySequence()), 0);
}

TEST(PluginList, ManagerEdits) {
  TPlugMenuItems items = {{"true", "/bin/true", 0, false}};
  EXPECT_EQ(UniquePluginCaption(items, "true"), "true (1)");
  items.push_back({"true (1)", "/bin/true", 0, false});
  EXPECT_EQ(UniquePluginCaption(items, "true"), "true (2)");
  EXPECT_EQ(UniquePluginCaption(items, "other"), "other");
  // Brackets are taken out because the caption becomes the section name in the ini text.
  EXPECT_EQ(CleanPluginCaption("[my] tool]"), "my tool");

  items = Sample();
  // Removal marks the entry and keeps its place, so indexes held elsewhere stay valid. The info
  // text counts live entries instead: "mid" has index 2 but is listed as number 2 after "zeta".
  EXPECT_EQ(RemovePlugins(items, "alpha"), 1);
  // The others keep their numbers; the removed one is left out everywhere.
  EXPECT_EQ(items.size(), 3u);
  EXPECT_EQ(LivePluginCaptions(items), (std::vector<std::string>{"zeta", "mid"}));
  EXPECT_FALSE(PluginCaptionTaken(items, "alpha"));
  EXPECT_EQ(PluginListText(items).find("alpha"), std::string::npos);
  EXPECT_EQ(PluginsInfoText(items, Exists),
            "1) Name: 'zeta'\r\nHot key: ''\r\nExistence: true\r\nFileName: '/bin/true'\r\n\r\n"
            "2) Name: 'mid'\r\nHot key: ''\r\nExistence: true\r\nFileName: '/bin/true'\r\n\r\n");

  EXPECT_EQ(RenamePlugins(items, "mid", "middle"), 1);
  EXPECT_EQ(items[2].Caption, "middle");
  // Reordering drops removed entries and entries renamed in the dialog's own list.
  const TPlugMenuItems reordered = ReorderPlugins(items, {"middle", "renamed", "zeta"});
  ASSERT_EQ(reordered.size(), 2u);
  EXPECT_EQ(reordered[0].Caption, "middle");
  EXPECT_EQ(reordered[1].Caption, "zeta");
}

TEST(PluginList, StartTexts) {
  const TPlugMenuItems items = Sample();
  // Index 0 has an existing file and index 1 a missing one, and both give an empty text. Index 2
  // gets a message either way, and an index past the end gets its own.
  EXPECT_EQ(PluginReadyText(items, 0, Exists), "");
  EXPECT_EQ(PluginReadyText(items, 1, Exists), "");
  EXPECT_EQ(PluginReadyText(items, 2, Exists), "Plugin 2 ready to run.\r\nFileName: /bin/true");
  EXPECT_EQ(PluginReadyText({{"a", "", 0, false}, {"b", "", 0, false}, {"c", "/gone", 0, false}}, 2,
                            Exists),
            "Plugin file is not exist: /gone.");
  EXPECT_EQ(PluginReadyText(items, 7, Exists), "Plugin unknown index 7 clicked.");
}
