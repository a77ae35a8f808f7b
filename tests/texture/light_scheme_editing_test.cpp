// The light-scheme window's rules: names, list commands, the selection of a refilled list, the
// light lines, the controls' clamps and the number edits' steps.
#include "texture/light_scheme_editing.h"

#include <gtest/gtest.h>

#include "texture/light_schemes.h"

namespace {

TLightOptAss Named(std::initializer_list<const char*> Names) {
  TLightOptAss L;
  for (const char* N : Names) {
    TLightOptAs S = DefaultLightScheme();
    S.Name = N;
    L.push_back(S);
  }
  return L;
}

std::vector<std::string> NamesOf(const TLightOptAss& L) {
  std::vector<std::string> R;
  for (const TLightOptAs& S : L) R.push_back(S.Name);
  return R;
}

// The name loses its digits and the count starts at 1. Default1 gives Default, and since Default1
// is taken the copy is Default2. A name of digits alone leaves nothing to count from, so Light is
// used instead.
TEST(LightSchemeEditing, CloneNamesCountOnFromTheNameWithoutItsDigits) {
  struct Case {
    std::vector<const char*> List;
    int32_t Index;
    std::vector<std::string> After;
  };
  const Case Cases[] = {
      {{"Default"}, 0, {"Default", "Default1"}},
      {{"Default", "Default1"}, 1, {"Default", "Default1", "Default2"}},
      {{"123"}, 0, {"123", "Light1"}},
      // The number is found without regard to case, and the copy goes right after its scheme.
      {{"Sun", "SUN1", "x"}, 0, {"Sun", "Sun2", "SUN1", "x"}},
  };
  for (const Case& C : Cases) {
    TLightOptAss L;
    for (const char* N : C.List) L.push_back(Named({N})[0]);
    // Light 3 is off in the default scheme, so turning it on shows that the copy carries its
    // source's lights and not fresh defaults.
    L[static_cast<size_t>(C.Index)].Lights[3].Shining = 1;
    ASSERT_EQ(CloneScheme(L, C.Index), TSchemeCommandResult::Done);
    EXPECT_EQ(NamesOf(L), C.After);
    EXPECT_EQ(L[static_cast<size_t>(C.Index) + 1].Lights[3].Shining, 1);
  }
  TLightOptAss L = Named({"A"});
  EXPECT_EQ(CloneScheme(L, -1), TSchemeCommandResult::Nothing);
  EXPECT_EQ(CloneScheme(L, 1), TSchemeCommandResult::Nothing);
  EXPECT_EQ(SchemeIndexOf("a", L), 0);
  EXPECT_EQ(SchemeIndexOf("b", L), -1);
}

// Unlike CloneScheme, this copy gets no new number and goes to the end, so one list can hold two
// schemes of the same name.
TEST(LightSchemeEditing, ShiftCloneAppendsUnderTheSameNameEvenWhenTaken) {
  TLightOptAss File = Named({"Default"});
  TLightOptAss Program = Named({"Default", "Other"});
  ASSERT_EQ(CloneSchemeToList(File, 0, Program), TSchemeCommandResult::Done);
  EXPECT_EQ(NamesOf(Program), (std::vector<std::string>{"Default", "Other", "Default"}));
  // Into its own list: the copy is taken before the list grows.
  ASSERT_EQ(CloneSchemeToList(Program, 1, Program), TSchemeCommandResult::Done);
  EXPECT_EQ(Program.back().Name, "Other");
}

TEST(LightSchemeEditing, DeleteKeepsTheProgramsLastSchemeAndSelectsWhatTheListShows) {
  // Index goes in as the selection and comes back as NewIndex; Minimum is how many schemes must
  // stay. The count is checked before the index, so an empty list with nothing selected answers
  // Refused, while two schemes with nothing selected answer Nothing.
  struct Case {
    std::vector<const char*> List;
    int32_t Minimum, Index;
    TSchemeCommandResult Result;
    std::vector<std::string> After;
    int32_t NewIndex;
  };
  const Case Cases[] = {
      {{"A", "B"}, 1, 1, TSchemeCommandResult::Done, {"A"}, 0},
      {{"A"}, 1, 0, TSchemeCommandResult::Refused, {"A"}, 0},
      {{"A", "B", "C"}, 1, 2, TSchemeCommandResult::Done, {"A", "B"}, 0},
      {{"A", "B", "C"}, 1, 1, TSchemeCommandResult::Done, {"A", "C"}, 1},
      {{"A"}, 0, 0, TSchemeCommandResult::Done, {}, -1},
      {{}, 0, -1, TSchemeCommandResult::Refused, {}, -1},
      {{"A", "B"}, 1, -1, TSchemeCommandResult::Nothing, {"A", "B"}, -1},
  };
  for (const Case& C : Cases) {
    TLightOptAss L;
    for (const char* N : C.List) L.push_back(Named({N})[0]);
    int32_t Index = C.Index;
    EXPECT_EQ(DeleteScheme(L, Index, C.Minimum), C.Result);
    EXPECT_EQ(NamesOf(L), C.After);
    EXPECT_EQ(Index, C.NewIndex);
  }
}

TEST(LightSchemeEditing, MovesSwapWithTheNeighbourAndTheSelectionFollows) {
  TLightOptAss L = Named({"A", "B", "C"});
  int32_t Index = 0;
  EXPECT_EQ(MoveScheme(L, Index, -1), TSchemeCommandResult::Nothing);
  EXPECT_EQ(MoveScheme(L, Index, 1), TSchemeCommandResult::Done);
  EXPECT_EQ(NamesOf(L), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(Index, 1);
  Index = 2;
  EXPECT_EQ(MoveScheme(L, Index, 1), TSchemeCommandResult::Nothing);
  TLightOptAss One = Named({"A"});
  Index = 0;
  // A list of one answers Refused, not Nothing, although index 1 is past the end too: the size is
  // looked at before the neighbour.
  EXPECT_EQ(MoveScheme(One, Index, 1), TSchemeCommandResult::Refused);
  EXPECT_EQ(RenamedSchemeName(""), "Default");
  EXPECT_EQ(RenamedSchemeName("Night"), "Night");
}

// The old index has to lie inside the new list before the old text is looked up. A line with that
// text then wins over the index, which stands when the text is empty or not found.
TEST(LightSchemeEditing, RefilledListKeepsTheSelectedNameOrIndex) {
  const std::vector<std::string> Names{"A", "b", "C"};
  struct Case {
    int32_t OldIndex;
    const char* OldText;
    int32_t Expected;
  };
  const Case Cases[] = {
      {-1, "", 0},  // nothing was selected: the first line
      {1, "", 1},   // an empty name: the index while valid
      {5, "", 0},   // an index past the end: the first line
      {1, "B", 1},  // the same name, case aside
      {0, "c", 2},  // the name moved: its line
      {0, "Z", 0},  // the name went: the index
      {7, "C", 0},  // an index past the end is not searched
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(RefilledListSelection(Names, C.OldIndex, C.OldText), C.Expected)
        << C.OldIndex << " " << C.OldText;
  }
  EXPECT_EQ(RefilledListSelection({}, 0, "A"), -1);
}

TEST(LightSchemeEditing, LightLines) {
  TLightOptA L{};
  L.Shining = 1;
  L.Style = lsOmni;
  L.Position = TAffineVector{1, 2.5f, -3};
  EXPECT_EQ(LightListLine(1, L), "1 + O [1.0 2.5 -3.0]");
  TLightOptA Off{};
  Off.Style = lsParallel;
  EXPECT_EQ(LightListLine(4, Off), "4 \xE2\x80\x94 P [0.0 0.0 0.0]");
  Off.Style = 7;
  // The halfway value 0.25 rounds away from zero to 0.3, and a million is written out without an
  // exponent.
  Off.Position = TAffineVector{0.25f, -0.06f, 1e6f};
  EXPECT_EQ(LightListLine(8, Off), "8 \xE2\x80\x94 X [0.3 -0.1 1000000.0]");
}

TEST(LightSchemeEditing, ControlsShowClampedValuesAndWriteThemBack) {
  TLightOptA L{};
  // Values a control cannot show are moved into its range: the style is held to 0 to 2, and the
  // cut-off to 0 to 90 or exactly 180, so 120 becomes 90.
  L.Style = 9;
  L.SpotCutOff = 120;
  L.SpotExponent = -2;
  L.QuadraticAttenuation = 3e9f;
  TLightControls C = LightToControls(L);
  EXPECT_EQ(C.Style, 2);
  EXPECT_EQ(C.SpotCutOff, 90);
  EXPECT_EQ(C.SpotExponent, 0);
  EXPECT_FLOAT_EQ(static_cast<float>(C.QuadraticAttenuation), 2147483647.0f);
  // The record keeps 120 until a control of the light changes.
  EXPECT_EQ(float{L.SpotCutOff}, 120);
  ControlsToLight(C, L);
  EXPECT_EQ(float{L.SpotCutOff}, 90);
  EXPECT_EQ(L.Style, 2);
  L.SpotCutOff = 180;
  EXPECT_EQ(LightToControls(L).SpotCutOff, 180);
  C.SpotCutOff = -1;
  // 1e39 fits the control's double but not a float, whose largest value is about 3.4e38, so it has
  // to be capped before it is narrowed.
  C.LinearAttenuation = 1e39;
  C.Style = -3;
  ControlsToLight(C, L);
  EXPECT_EQ(float{L.SpotCutOff}, 0);
  EXPECT_FLOAT_EQ(L.LinearAttenuation, 3.4e38f);
  EXPECT_EQ(L.Style, 0);
}

TEST(LightSchemeEditing, CutOffJumpsBetween90And180AndTheOthersStepInTenths) {
  struct Case {
    TLightEdit Edit;
    double Value, Step, Expected;
  };
  // The cut-off moves by the full step: 85 + 10 = 95 is past 90 and jumps to 180, and 180 - 1
  // falls in the gap and drops to 90. The exponent takes a tenth of the step, 1 + 10 / 10 = 2, as
  // does LinearAtt, while QuadraticAtt takes a hundredth. Results below zero become 0.
  const Case Cases[] = {
      {TLightEdit::CutOff, 85, 10, 180},      {TLightEdit::CutOff, 180, -1, 90},
      {TLightEdit::CutOff, 45, 1, 46},        {TLightEdit::CutOff, 0.5, -1, 0},
      {TLightEdit::CutOff, 89.5, 1, 180},     {TLightEdit::Exponent, 1, 10, 2},
      {TLightEdit::ConstAtt, 0, -1, 0},       {TLightEdit::LinearAtt, 0, 1, 0.1},
      {TLightEdit::QuadraticAtt, 0, 1, 0.01},
  };
  for (const Case& C : Cases) {
    EXPECT_NEAR(SteppedLightValue(C.Edit, C.Value, C.Step), C.Expected, 1e-12)
        << static_cast<int>(C.Edit) << " " << C.Value;
  }
  struct StepCase {
    bool Shift, Ctrl, Alt;
    double Step;
  };
  const StepCase Steps[] = {{false, false, false, 1},    {true, false, false, 10},
                            {false, true, false, 0.1},   {true, true, false, 0.01},
                            {false, false, true, 0.001}, {true, false, true, 0.0001},
                            {false, true, true, 1},      {true, true, true, 1}};
  // The comparison is exact, so the step must be the very double of the literal; the product 0.1 *
  // 0.1, for one, differs from 0.01. Ctrl together with Alt gives the plain step 1, with or
  // without Shift.
  for (const StepCase& S : Steps) EXPECT_EQ(LightSchemeStep(S.Shift, S.Ctrl, S.Alt), S.Step);
}

}  // namespace
