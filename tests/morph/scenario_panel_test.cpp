/*
 * Fills the scenario panel from a small document, shows options for the selected entries and
 * stores edited options back. The fake lists' indexes name the entry that a call shows or stores,
 * and the fake boxes stand in for the controls, so writing to them plays the part of the user's
 * clicks. Each store here follows a refresh, because it reads both the selections and the boxes.
 * Stores go through the runner, and the undo list shows whether the document was changed.
 */
#include "morph/scenario_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "fake_scenario_lists.h"
#include "meshedit/command_runner.h"

namespace {

// Slot 0 holds the options of the scene's main entry and slot 1 those of the part. Shows counts
// the calls, so a test can tell "shown as default" from "never shown".
struct TFakeBoxes : TScenarioOptionBoxes {
  std::array<TSCColAnim, 2> Shown;
  std::array<int, 2> Shows{0, 0};
  void ShowOptions(TScenarioBoxes B, const TSCColAnim& E) override {
    Shown[static_cast<size_t>(B)] = E;
    ++Shows[static_cast<size_t>(B)];
  }
  TSCColAnim ReadOptions(TScenarioBoxes B) const override { return Shown[static_cast<size_t>(B)]; }
};

TSCColAnim Entry(const std::string& C, bool Once, bool Focus, bool Break = false) {
  TSCColAnim E;
  E.ColName = C;
  E.AnimName = "a";
  E.PlayOnce = Once;
  E.Focus = Focus;
  E.BreakOnEnd = Break;
  return E;
}

class ScenarioPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TSceneB S;
    S.Name = "S";
    S.Scenes = {{Entry("A", false, false), {}},
                {Entry("B", true, true), {Entry("P", true, false, true), Entry("Q", false, true)}}};
    TSceneB Empty;
    Empty.Name = "Empty";
    Doc.Scenarios = {Empty, S};
  }
  TDocument Doc;
  TFakeHost Host;
  TCommandRunner Runner{Doc, Host};
  TFakeLists Lists;
  TFakeBoxes Boxes;
};

TEST_F(ScenarioPanelTest, RefreshRestoresTheSelectionsAndShowsBothEntries) {
  RefreshScenarioPanel(Doc.Scenarios, {1, 1, 1}, Lists, Boxes);
  EXPECT_EQ(Lists.Lines[0], (std::vector<std::string>{"Empty", "S"}));
  EXPECT_EQ(Lists.Lines[1], (std::vector<std::string>{"A & a", "B & a"}));
  EXPECT_EQ(Lists.Lines[2], (std::vector<std::string>{"P & a", "Q & a"}));
  EXPECT_EQ(Lists.Index, (std::array<int32_t, 3>{1, 1, 1}));
  EXPECT_EQ(Boxes.Shown[0].ColName, "B");
  EXPECT_EQ(Boxes.Shown[1].ColName, "Q");

  // Saved selections past the lists are clamped; nothing selected shows nothing.
  Boxes = TFakeBoxes();
  // Scenario 0 has no scenes, so the saved 5 has no line to fall back to and both lower selections
  // become -1.
  RefreshScenarioPanel(Doc.Scenarios, {0, 5, 5}, Lists, Boxes);
  EXPECT_EQ(Lists.Index, (std::array<int32_t, 3>{0, -1, -1}));
  EXPECT_EQ(Boxes.Shows, (std::array<int, 2>{0, 0}));
}

TEST_F(ScenarioPanelTest, ShowingChangesNothingAndEachStoreIsOneUndoPoint) {
  RefreshScenarioPanel(Doc.Scenarios, {1, 1, 0}, Lists, Boxes);
  // A copy, because the stores below change Doc.Scenarios in place and the untouched part is
  // compared with it at the end.
  const TSceneBs Before = Doc.Scenarios;
  // Selecting the other part and back only shows.
  Lists.Index[2] = 1;
  ShowScenePartOptions(Doc.Scenarios, Lists, Boxes);
  Lists.Index[2] = 0;
  ShowScenePartOptions(Doc.Scenarios, Lists, Boxes);
  EXPECT_TRUE(Doc.Undo.UndoItems().empty());
  EXPECT_TRUE(Boxes.Shown[1].BreakOnEnd);

  // The scene's boxes leave the main entry's break option alone.
  Boxes.Shown[0].PlayOnce = false;
  // B starts with PlayOnce on and BreakOnEnd off. After the store only PlayOnce has changed,
  // although both boxes were turned round.
  Boxes.Shown[0].BreakOnEnd = true;
  Runner.Run([&] { SetSceneOptions(Doc, Lists, Boxes); });
  ASSERT_EQ(Doc.Undo.UndoItems().size(), 1u);
  EXPECT_EQ(Doc.Undo.UndoItems().back().Caption, "Set opeions to scene");
  EXPECT_FALSE(Doc.Scenarios[1].Scenes[1].Main.PlayOnce);
  EXPECT_FALSE(Doc.Scenarios[1].Scenes[1].Main.BreakOnEnd);

  Boxes.Shown[1].BreakOnEnd = false;
  Boxes.Shown[1].SetPosition = true;
  Runner.Run([&] { SetScenePartOptions(Doc, Lists, Boxes); });
  ASSERT_EQ(Doc.Undo.UndoItems().size(), 2u);
  EXPECT_EQ(Doc.Undo.UndoItems().back().Caption, "Set options to part of scene");
  // Refers to the first part, so the pop_back below, which removes the second, leaves it valid.
  const TSCColAnim& P = Doc.Scenarios[1].Scenes[1].Parts[0];
  EXPECT_FALSE(P.BreakOnEnd);
  EXPECT_TRUE(P.SetPosition);
  EXPECT_EQ(Doc.Scenarios[1].Scenes[1].Parts[1].Focus, Before[1].Scenes[1].Parts[1].Focus);

  // A stale list is refilled and nothing is stored.
  Doc.Scenarios[1].Scenes[1].Parts.pop_back();
  // The list still has two lines while the scene has one part. That mismatch gives false, the
  // refill leaves one line, and the undo count stays at 2.
  Runner.Run([&] { EXPECT_FALSE(SetScenePartOptions(Doc, Lists, Boxes)); });
  EXPECT_EQ(Doc.Undo.UndoItems().size(), 2u);
  EXPECT_EQ(Lists.Lines[2].size(), 1u);
}

}  // namespace
