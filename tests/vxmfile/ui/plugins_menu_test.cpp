// The Plugins menu and its manager, with the dialogs answered by the test.

#include "vxmfile/ui/plugins_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <algorithm>
#include <deque>

namespace {

// Drives the plug-in menu without opening a dialog: questions are answered from queues the test
// fills, a reorder request by reversing the list, and what the menu reports is stored for
// checking. A step queues an action number with the answers that action asks for, then calls
// PluginManagerClick. Answers leave each queue in the order they were pushed, so they must be
// queued in the order the dialogs ask. Between steps the test compares the QMenu, the items and
// the reloaded list file with the expected result.
class TScriptedMenu : public TPluginsMenuB {
 public:
  using TPluginsMenuB::TPluginsMenuB;

  std::deque<int32_t> Actions;
  std::deque<std::string> Files;
  std::deque<std::string> Texts;
  std::deque<std::string> Captions;
  std::deque<uint16_t> Keys;
  std::vector<std::string> Messages;
  std::string Info;

 protected:
  bool ChooseAction(int32_t& Index) override { return Take(Actions, Index); }
  bool PickExecutable(const std::string&, std::string& FileName) override {
    return Take(Files, FileName);
  }
  bool AskText(const std::string&, const std::string&, std::string& Text) override {
    // The proposal is recorded first, because Take overwrites Text with the scripted answer.
    Proposed.push_back(Text);
    return Take(Texts, Text);
  }
  bool ChooseCaption(const std::string&, std::string& Caption) override {
    return Take(Captions, Caption);
  }
  bool EditOrder(std::vector<std::string>& Order) override {
    std::reverse(Order.begin(), Order.end());
    return true;
  }
  bool AskHotKey(uint16_t& HotKey) override { return Take(Keys, HotKey); }
  void ShowInfo(const std::string& Text) override { Info = Text; }
  void Message(const std::string& Text) override { Messages.push_back(Text); }

 public:
  std::vector<std::string> Proposed;

 private:
  template <class T, class V>
  static bool Take(std::deque<T>& answers, V& value) {
    // An empty queue answers false and leaves the value untouched, so a question the test did not
    // script gets no made-up answer.
    if (answers.empty()) return false;
    value = answers.front();
    answers.pop_front();
    return true;
  }
};

// Gives the entries in menu order with "-" for a separator, so one comparison checks texts, order
// and separators together.
std::vector<std::string> MenuTexts(const QMenu& menu) {
  std::vector<std::string> out;
  for (const QAction* a : menu.actions())
    out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  return out;
}

}  // namespace

TEST(PluginsMenu, ManagerAddsRenamesRemovesReordersAndKeepsTheListFile) {
  QTemporaryDir dir;
  const std::string list = QDir(dir.path()).filePath("pluglist.ini").toStdString();
  QMenu menu;
  std::vector<int32_t> started;
  TScriptedMenu plugins(
      &menu, true, [&](int32_t i) { started.push_back(i); }, list);
  EXPECT_EQ(MenuTexts(menu), (std::vector<std::string>{"-", "Plugin manager"}));

  // Adding the same program twice proposes its name, then the name with " (1)".
  for (int i = 0; i < 2; ++i) {
    plugins.Actions.push_back(0);
    plugins.Files.push_back("/bin/true");
    plugins.Texts.push_back(i == 0 ? "true" : "true (1)");
    plugins.PluginManagerClick();
  }
  EXPECT_EQ(plugins.Proposed, (std::vector<std::string>{"true", "true (1)"}));
  EXPECT_EQ(MenuTexts(menu), (std::vector<std::string>{"true", "true (1)", "-", "Plugin manager"}));

  // A file that may not be executed is refused.
  plugins.Actions.push_back(0);
  plugins.Files.push_back(list);
  // Written before the click, so the chosen path names a plain data file. The two plug-ins held in
  // memory must stay.
  SavePluginList(list, {});
  plugins.PluginManagerClick();
  EXPECT_EQ(plugins.Items().size(), 2u);
  ASSERT_FALSE(plugins.Messages.empty());

  // Rename with brackets, set Ctrl+F1, remove the first: the second keeps its number.
  plugins.Actions = {2, 4, 1};
  plugins.Captions = {"true (1)", "tool", "true"};
  plugins.Texts = {"[tool]"};
  plugins.Keys = {16496};
  plugins.PluginManagerClick();
  plugins.PluginManagerClick();
  plugins.PluginManagerClick();
  EXPECT_EQ(MenuTexts(menu), (std::vector<std::string>{"tool", "-", "Plugin manager"}));
  QAction* tool = menu.actions()[0];
  EXPECT_EQ(tool->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F1));
  // The entry now stands first but still carries 1, the number it got as the second plug-in added,
  // and triggering it passes that number to the callback.
  EXPECT_EQ(tool->data().toInt(), 1);
  tool->trigger();
  EXPECT_EQ(started, (std::vector<int32_t>{1}));

  plugins.Actions = {5};
  plugins.PluginManagerClick();
  EXPECT_EQ(
      plugins.Info,
      "1) Name: 'tool'\r\nHot key: 'Ctrl+F1'\r\nExistence: true\r\nFileName: '/bin/true'\r\n\r\n");

  plugins.SaveToIniFile(list);
  // A second instance without a menu or callback shows that the caption and key come from the file
  // alone.
  TScriptedMenu again(nullptr, false, {}, list);
  ASSERT_EQ(again.Items().size(), 1u);
  EXPECT_EQ(again.Items()[0].Caption, "tool");
  EXPECT_EQ(again.Items()[0].HotKey, 16496);

  // Removing every plug-in and reordering leaves the menu empty: the file is not read again.
  plugins.Actions = {1, 3};
  plugins.Captions = {"tool"};
  plugins.PluginManagerClick();
  plugins.PluginManagerClick();
  EXPECT_EQ(MenuTexts(menu), (std::vector<std::string>{"-", "Plugin manager"}));
  EXPECT_FALSE(plugins.HasPlugins());
}
