/*
 * Runs the commands that edit scenarios, scenes and parts, and checks the helpers for names,
 * renames and the text dump. A command takes its target from the selections in the fake lists,
 * asks the fake host for a name or a pair where it needs one, changes the document, then updates
 * the lists and adds one undo point. The lists must match the document beforehand, since a stale
 * list is only refilled, and the host's answers must be queued before the command runs.
 */
#include "morph/scenarios.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "fake_scenario_lists.h"
#include "meshedit/command_runner.h"

namespace {

TSCColAnim Pair(const std::string& col, const std::string& anim) {
  TSCColAnim e;
  e.ColName = col;
  e.AnimName = anim;
  return e;
}

TSceneB Named(const std::string& name) {
  TSceneB s;
  s.Name = name;
  return s;
}

std::vector<std::string> NamesOf(const TSceneBs& s) {
  std::vector<std::string> out;
  for (const TSceneB& x : s) out.push_back(x.Name);
  return out;
}

TMorphCol Col(const std::string& name, std::vector<std::string> anims) {
  TMorphCol c;
  c.Name = name;
  for (const std::string& a : anims) {
    c.Anims.emplace_back();
    c.Anims.back().Name = a;
  }
  return c;
}

class ScenarioCommandsTest : public ::testing::Test {
 protected:
  // The document's scenarios named so, the scenario list showing them with Sel selected.
  void Show(const std::vector<std::string>& names, int32_t sel) {
    doc.Scenarios.clear();
    for (const std::string& n : names) doc.Scenarios.push_back(Named(n));
    // Comes after the document is filled: a list with other lines than the document would make the
    // next command refill it and do nothing else.
    FillScenarioList(doc.Scenarios, lists, sel);
  }
  // Runs a command as a button does; the result it gave.
  template <class F>
  auto Run(F&& command) {
    // Starts as 0 or false. The lambda given to the runner returns nothing, so the command's
    // result comes out through this captured variable, which keeps its starting value if no result
    // is assigned.
    decltype(command()) result{};
    runner.Run([&] { result = command(); });
    return result;
  }
  std::string LastCaption() const {
    // The check comes first because back() on an empty list is undefined. The empty text also
    // matches the Caption of cases that add no undo point.
    return doc.Undo.UndoItems().empty() ? "" : doc.Undo.UndoItems().back().Caption;
  }

  TDocument doc;
  TFakeHost host;
  TFakeLists lists;
  TCommandRunner runner{doc, host};
  TScenarioCommands commands{doc, host, lists};
};

using TCommand = int32_t (TScenarioCommands::*)(bool);

TEST_F(ScenarioCommandsTest, ScenarioListCommands) {
  struct Case {
    const char* Title;
    std::vector<std::string> Names;
    // -1 means that nothing is selected.
    int32_t Sel;
    TCommand Command;
    std::vector<std::string> After;
    // The index where the new, copied or moved scenario now stands, or where the deleted one
    // stood; -1 when nothing was done.
    int32_t Result;
    // A delete keeps the selected index while a line is left there and otherwise takes the new
    // last line: 1 of three stays 1, 2 of three becomes 1, and the only one gives -1.
    int32_t SelAfter;
    const char* Caption;  // "" when no undo point is added
  };
  using C = TScenarioCommands;
  // A scenario inserted after a selected one takes that name without its trailing digits and adds
  // the lowest free number, ignoring letter case: "Walk12" gives "Walk1", or "Walk2" when "walk1"
  // exists, and "42" leaves just "1". Without a selection the name is "Scenario1" even if that is
  // taken. A clone stands at the selected index and pushes its original one place down.
  const std::vector<Case> cases = {
      {"insert into an empty list",
       {},
       -1,
       &C::InsertScenario,
       {"Scenario1"},
       0,
       0,
       "Insert scenario"},
      {"insert without selection goes first, taken name or not",
       {"Scenario1", "Walk"},
       -1,
       &C::InsertScenario,
       {"Scenario1", "Scenario1", "Walk"},
       0,
       0,
       "Insert scenario"},
      {"insert after Walk12",
       {"Walk12"},
       0,
       &C::InsertScenario,
       {"Walk12", "Walk1"},
       1,
       1,
       "Insert scenario"},
      {"insert after Walk12 with walk1 taken",
       {"Walk12", "walk1"},
       0,
       &C::InsertScenario,
       {"Walk12", "Walk2", "walk1"},
       1,
       1,
       "Insert scenario"},
      {"insert after a name of digits",
       {"42"},
       0,
       &C::InsertScenario,
       {"42", "1"},
       1,
       1,
       "Insert scenario"},
      {"clone: the renamed copy comes first",
       {"a", "b", "c", "Run"},
       3,
       &C::CloneScenario,
       {"a", "b", "c", "Run1", "Run"},
       3,
       3,
       "Clone scenario"},
      {"clone: run1 is taken",
       {"Run", "run1"},
       0,
       &C::CloneScenario,
       {"Run2", "Run", "run1"},
       0,
       0,
       "Clone scenario"},
      {"clone without selection", {"a"}, -1, &C::CloneScenario, {"a"}, -1, -1, ""},
      {"delete the last of three",
       {"a", "b", "c"},
       2,
       &C::DeleteScenario,
       {"a", "b"},
       2,
       1,
       "Delete scenario"},
      {"delete in the middle",
       {"a", "b", "c"},
       1,
       &C::DeleteScenario,
       {"a", "c"},
       1,
       1,
       "Delete scenario"},
      {"delete the only one", {"a"}, 0, &C::DeleteScenario, {}, 0, -1, "Delete scenario"},
      {"move up", {"a", "b"}, 1, &C::MoveScenarioUp, {"b", "a"}, 0, 0, "Move scenario up"},
      {"move the first up", {"a", "b"}, 0, &C::MoveScenarioUp, {"a", "b"}, -1, 0, ""},
      {"move down", {"a", "b"}, 0, &C::MoveScenarioDown, {"b", "a"}, 1, 1, "Move scenario down"},
      {"move the last down", {"a", "b"}, 1, &C::MoveScenarioDown, {"a", "b"}, -1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    // The document and host are shared by all the cases, so the undo points and beeps of the last
    // one must go before they are counted.
    doc.Undo.ClearUndoHistory();
    host.Beeps = 0;
    Show(c.Names, c.Sel);
    // The argument is written out because a call through a member pointer cannot use default
    // arguments.
    EXPECT_EQ(Run([&] { return (commands.*c.Command)(true); }), c.Result);
    EXPECT_EQ(NamesOf(doc.Scenarios), c.After);
    EXPECT_EQ(lists.Lines[0], c.After);
    EXPECT_EQ(lists.Index[0], c.SelAfter);
    EXPECT_EQ(LastCaption(), c.Caption);
    EXPECT_EQ(doc.Undo.UndoItems().size(), std::string(c.Caption).empty() ? 0u : 1u);
    // A move with nothing to move beeps; nothing else does.
    EXPECT_EQ(host.Beeps, c.Result < 0 && c.Sel >= 0 ? 1 : 0);
  }
}

TEST_F(ScenarioCommandsTest, StaleListIsRefilledAndTheCommandDoesNothing) {
  Show({"a", "b"}, 0);
  // The document now has three scenarios while the list still shows two, which is what makes it
  // stale.
  doc.Scenarios.push_back(Named("c"));
  EXPECT_EQ(Run([&] { return commands.DeleteScenario(); }), -1);
  EXPECT_EQ(NamesOf(doc.Scenarios), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(lists.Lines[0], NamesOf(doc.Scenarios));
  EXPECT_EQ(lists.Index[0], 0);
  EXPECT_TRUE(doc.Undo.UndoItems().empty());
  // Undo of a command gives the scenarios back.
  EXPECT_EQ(Run([&] { return commands.DeleteScenario(); }), 0);
  ASSERT_TRUE(doc.Undo.UndoStep());
  EXPECT_EQ(NamesOf(doc.Scenarios), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ScenarioCommandsTest, Rename) {
  struct Case {
    const char* Title;
    std::vector<std::string> Answers;  // "\x1b" cancels
    bool Renamed;
    const char* Name;
    // How many times the user is prompted before the command ends.
    size_t Asked;
  };
  // Empty text or the exact old name ends the command after one prompt. A name that differs from
  // an existing one only in letter case, its own included, brings the prompt back, so "RUN" is
  // refused while "Run" exists and "Jog" is then taken.
  const std::vector<Case> cases = {
      {"new name", {"Walk"}, true, "Walk", 1},
      {"cancel", {"\x1b"}, false, "Idle", 1},
      {"empty", {""}, false, "Idle", 1},
      {"same name", {"Idle"}, false, "Idle", 1},
      {"letter case only asks again", {"IDLE", "\x1b"}, false, "Idle", 2},
      {"another's name in other case asks again", {"RUN", "Jog"}, true, "Jog", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    doc.Undo.ClearUndoHistory();
    host.Asked.clear();
    for (const std::string& a : c.Answers) {
      TFakeHost::TAnswer answer;
      answer.Ok = a != "\x1b";
      answer.Text = a;
      // Queued before the command runs, one answer for each prompt it will make.
      host.Answers.push_back(answer);
    }
    Show({"Idle", "Run"}, 0);
    EXPECT_EQ(Run([&] { return commands.RenameScenario(); }), c.Renamed);
    EXPECT_EQ(doc.Scenarios[0].Name, c.Name);
    EXPECT_EQ(lists.Lines[0][0], c.Name);
    ASSERT_EQ(host.Asked.size(), c.Asked);
    EXPECT_EQ(host.Asked[0].Caption, "Rename scenario");
    EXPECT_EQ(host.Asked[0].Prompt, "Enter a new name");
    EXPECT_EQ(host.Asked[0].Text, "Idle");
    // Asked again with what was typed.
    if (c.Asked > 1) {
      EXPECT_EQ(host.Asked[1].Text, c.Answers[0]);
    }
    EXPECT_EQ(doc.Undo.UndoItems().size(), c.Renamed ? 1u : 0u);
    // An answer left unused would be given to the next case's first prompt.
    host.Answers.clear();
  }
}

// Scenes and parts: the pair chosen from the collections' own animations, the options of the
// entry the new one follows, the chosen pair remembered.
TEST_F(ScenarioCommandsTest, ScenesAndParts) {
  // The middle collection has no animations and so offers no row. Choices count rows, not
  // collections: 0 and 1 are Legs' pairs and 2 is Head's.
  doc.MorphCols = {Col("Legs", {"walk", "run"}), Col("Proxy1", {}), Col("Head", {"nod"})};
  Show({"S"}, 0);
  // Used to the end of the test, so nothing below may add or remove a scenario, which could leave
  // this reference dangling.
  TSceneBItems& scenes = doc.Scenarios[0].Scenes;
  // Queues the row that the next insert command will be given as the user's pick.
  const auto choose = [&](int32_t index) {
    TFakeHost::TAnswer a;
    a.Index = index;
    host.Answers.push_back(a);
  };

  // First scene into an empty scenario: all options off.
  choose(1);
  EXPECT_EQ(Run([&] { return commands.InsertScene(); }), 0);
  ASSERT_EQ(host.Asked.size(), 1u);
  EXPECT_EQ(host.Asked[0].Caption, "Collection, animation selection");
  EXPECT_EQ(host.Asked[0].Prompt, "Select collection and animation");
  EXPECT_EQ(host.Asked[0].Items, "Legs & walk\r\nLegs & run\r\nHead & nod\r\n");
  EXPECT_EQ(lists.Lines[1], (std::vector<std::string>{"Legs & run"}));
  EXPECT_EQ(lists.Index[1], 0);
  EXPECT_EQ(LastCaption(), "Insert scene");

  // A scene after one with play once, focus and a third text keeps them, not its parts.
  scenes[0].Main.PlayOnce = scenes[0].Main.Focus = true;
  scenes[0].Main.Extra = "t";
  scenes[0].Parts.resize(2);
  choose(2);
  EXPECT_EQ(Run([&] { return commands.InsertScene(); }), 1);
  ASSERT_EQ(scenes.size(), 2u);
  // Points into the scene vector, so it must not be used after the next insert, which may move the
  // elements.
  const TSCColAnim& added = scenes[1].Main;
  EXPECT_EQ(added.ColName + " & " + added.AnimName, "Head & nod");
  EXPECT_TRUE(added.PlayOnce && added.Focus);
  EXPECT_FALSE(added.StartSmooth || added.SetPosition || added.BreakOnEnd);
  EXPECT_EQ(added.Extra, "t");
  EXPECT_TRUE(scenes[1].Parts.empty());
  EXPECT_EQ(commands.ScenePairChoice, 2);

  // Without a selected scene the new one goes first with the first scene's options.
  lists.Index[1] = -1;
  choose(0);
  // The new scene takes index 0 and PlayOnce from the scene that stood there. The order is now
  // walk, run, nod.
  EXPECT_EQ(Run([&] { return commands.InsertScene(); }), 0);
  EXPECT_EQ(scenes[0].Main.AnimName, "walk");
  EXPECT_TRUE(scenes[0].Main.PlayOnce);
  EXPECT_EQ(scenes[1].Main.AnimName, "run");

  // Parts of the selected scene (now the first, "walk", without parts).
  FillScenePartList(doc.Scenarios, lists, -2);
  choose(1);
  EXPECT_EQ(Run([&] { return commands.InsertScenePart(); }), 0);
  EXPECT_EQ(LastCaption(), "Set part of scene");
  // Set on the first part only, so finding it on the second shows that a new part takes its
  // options from the one it follows.
  scenes[0].Parts[0].BreakOnEnd = true;
  choose(0);
  EXPECT_EQ(Run([&] { return commands.InsertScenePart(); }), 1);
  EXPECT_EQ(lists.Lines[2], (std::vector<std::string>{"Legs & run", "Legs & walk"}));
  EXPECT_TRUE(scenes[0].Parts[1].BreakOnEnd);
  EXPECT_EQ(commands.PartPairChoice, 0);
  EXPECT_EQ(commands.ScenePairChoice, 0);
  // Removes the second of two parts, so the selection falls back to the one left, at 0.
  EXPECT_EQ(Run([&] { return commands.DeleteScenePart(); }), 1);
  EXPECT_EQ(lists.Index[2], 0);
  EXPECT_EQ(LastCaption(), "Delete part of scene");

  // Cancelling the choice changes nothing.
  const size_t points = doc.Undo.UndoItems().size();
  // No answer is queued this time, and the fake host then acts as if the user had cancelled.
  EXPECT_EQ(Run([&] { return commands.InsertScene(); }), -1);
  EXPECT_EQ(scenes.size(), 3u);
  EXPECT_EQ(doc.Undo.UndoItems().size(), points);

  // Scene moves and deletes.
  EXPECT_EQ(Run([&] { return commands.MoveSceneUp(); }), -1);
  EXPECT_EQ(host.Beeps, 1);
  EXPECT_EQ(Run([&] { return commands.MoveSceneDown(); }), 1);
  EXPECT_EQ(lists.Lines[1], (std::vector<std::string>{"Legs & run", "Legs & walk", "Head & nod"}));
  // Picks the last scene by hand; deleting index 2 of three leaves the selection on 1.
  lists.Index[1] = 2;
  EXPECT_EQ(Run([&] { return commands.DeleteScene(); }), 2);
  EXPECT_EQ(lists.Index[1], 1);
  EXPECT_EQ(LastCaption(), "Delete scene");
}

TEST_F(ScenarioCommandsTest, NoPairToChoose) {
  doc.MorphCols = {Col("Proxy1", {})};
  Show({"S"}, 0);
  // Run's result starts at 0, so this value does not show that a scene was inserted. The checks
  // below show that none was: no prompt, no scene and no undo point.
  EXPECT_EQ(Run([&] { return commands.InsertScene(); }), 0);
  EXPECT_EQ(host.Beeps, 1);
  EXPECT_EQ(host.Messages,
            (std::vector<std::string>{"Error! No vertex collections or no animations in it."}));
  EXPECT_TRUE(host.Asked.empty());
  EXPECT_TRUE(doc.Scenarios[0].Scenes.empty());
  EXPECT_TRUE(doc.Undo.UndoItems().empty());
}

TEST(ScenarioNames, LookupsRenamesAndUniqueNames) {
  TSceneBs s = {Named("Run"), Named("run1"), Named("Idle")};
  EXPECT_EQ(IndexOfScenario(s, "RUN1"), 1);
  EXPECT_EQ(IndexOfScenario(s, "Walk"), -1);
  // "Run1" is refused because "run1" differs from it only in letter case, so the number goes on to
  // 2.
  EXPECT_EQ(FreeScenarioName(s, "Run"), "Run2");

  s[0].Scenes.resize(1);
  s[0].Scenes[0].Main = Pair("HEAD", "nod");
  s[0].Scenes[0].Parts = {Pair("Legs", "nod"), Pair("head", "walk")};
  // Returns whether any entry changed. The main "HEAD" and the part "head" both match; the
  // repeated call below finds no "Head" left and gives false.
  EXPECT_TRUE(RenameMorphColInScenarios(s, "Head", "Skull"));
  EXPECT_EQ(s[0].Scenes[0].Main.ColName, "Skull");
  EXPECT_EQ(s[0].Scenes[0].Parts[0].ColName, "Legs");
  EXPECT_EQ(s[0].Scenes[0].Parts[1].ColName, "Skull");
  EXPECT_FALSE(RenameMorphColInScenarios(s, "Head", "Skull"));

  // An animation is renamed only where the collection matches too, because collections can share
  // animation names: Legs keeps its own "nod". Afterwards Skull has only "Shake" and "walk", so
  // the second call gives false.
  EXPECT_TRUE(RenameMorphAnimInScenarios(s, "skull", "NOD", "Shake"));
  EXPECT_EQ(s[0].Scenes[0].Main.AnimName, "Shake");
  EXPECT_EQ(s[0].Scenes[0].Parts[0].AnimName, "nod");  // another collection's
  EXPECT_FALSE(RenameMorphAnimInScenarios(s, "Skull", "nod", "x"));

  TSceneBs dup = {Named("Walk"), Named("walk"),  Named("12"),   Named("12"),
                  Named("Walk"), Named("Run 7"), Named("run 7")};
  // The first holder of a name keeps it and later ones are renumbered. "walk" becomes "walk1", so
  // the last "Walk" has to take 2. The second "12" has nothing left without its digits and becomes
  // "Scenario1", unlike an insert after "42". "run 7" loses the digit and the blank before it,
  // giving "run1".
  MakeScenarioNamesUnique(dup);
  EXPECT_EQ(NamesOf(dup), (std::vector<std::string>{"Walk", "walk1", "12", "Scenario1", "Walk2",
                                                    "Run 7", "run1"}));
}

TEST(ScenarioNames, Dump) {
  TSceneBs s = {Named("S"), Named("Empty")};
  s[0].Scenes.resize(2);
  s[0].Scenes[0].Main = Pair("A", "walk");
  s[0].Scenes[0].Parts = {Pair("B", "run"), Pair("C", "jump")};
  s[0].Scenes[1].Main = Pair("A", "stop");
  // Counts are printed even when they are 0, and the last line ends with a line break like the
  // others. Part lines have a dot where scenario and scene lines have a slash.
  EXPECT_EQ(DumpScenarios(s),
            "Sceneation count: 2\r\n"
            "  1/2) S\r\n"
            "    Scenes count: 2\r\n"
            "      1/2) A & walk\r\n"
            "      Parts count: 2\r\n"
            "        1.2) B & run\r\n"
            "        2.2) C & jump\r\n"
            "      2/2) A & stop\r\n"
            "      Parts count: 0\r\n"
            "  2/2) Empty\r\n"
            "    Scenes count: 0\r\n");
  EXPECT_EQ(DumpScenarios({}), "Sceneation count: 0\r\n");
}

}  // namespace
