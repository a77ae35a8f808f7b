#include "app/options_tags.h"

#include <gtest/gtest.h>

#include <QString>
#include <cstring>
#include <span>
#include <string>

#include "app/grid_display.h"
#include "app/stored_values.h"

namespace {

struct TagCase {
  int32_t Tag;
  const char* Key;
  TOptionForm Form;
  double Min, Max;
};

// A sample of every form and of the ranges that are easy to get wrong.
TEST(OptionTags, TagGivesKeyFormAndRange) {
  using F = TOptionForm;
  const TagCase Cases[] = {
      {1, "GridVisible", F::Boolean, 0, 0},
      {3, "GridPosition", F::Text, -1e9, 1e9},
      {4, "GridAxis", F::Integer, 0, 2},
      {6, "EditorTrigsSize", F::Float, 1, 100},
      {11, "TXGridX", F::Text, 1, 100},
      {13, "TXGridY", F::Text, 1, 100},
      {14, "TxRamkaSize", F::Integer, 1, 100},
      {20, "TxPointsDeselColor", F::Integer, 0, 0},
      {22, "CollidersTrancparency", F::Integer, 0, 100},
      {25, "MaxFPSValue1", F::Float, 60, 100000},
      {39, "AntiAliasing1", F::Integer, 0, 12},
      {40, "UndoMaxLength", F::Integer, 2, 1000},
      {47, "SplineLineParts", F::Integer, 2, 99},
      {49, "FrontGrid", F::Integer, 0, 0},
  };
  for (const TagCase& C : Cases) {
    const TOptionTag* T = FindOptionTag(C.Tag);
    ASSERT_NE(T, nullptr) << C.Tag;
    EXPECT_STREQ(T->Key, C.Key) << C.Tag;
    EXPECT_EQ(T->Form, C.Form) << C.Tag;
    EXPECT_EQ(T->Min, C.Min) << C.Tag;
    EXPECT_EQ(T->Max, C.Max) << C.Tag;
  }
  const TOptionTag* Sizes = FindOptionTag(38);
  ASSERT_NE(Sizes, nullptr);
  EXPECT_STREQ(Sizes->Key, "BackImageSizeX");
  EXPECT_STREQ(Sizes->Key2, "BackImageSizeY");
  // Tag 23 changes nothing, 42 is kept in no file; 0 and 50 are no tags.
  EXPECT_EQ(FindOptionTag(23), nullptr);
  EXPECT_EQ(FindOptionTag(42)->Key, nullptr);
  EXPECT_EQ(FindOptionTag(0), nullptr);
  EXPECT_EQ(FindOptionTag(50), nullptr);
}

// A key the settings file does not declare would be dropped without a word on writing.
TEST(OptionTags, EveryRowSitsAtItsTagAndItsKeysAreDeclared) {
  for (const TOptionTag& T : OptionTags) {
    EXPECT_EQ(&T, &OptionTags[static_cast<size_t>(T.Tag - 1)]) << T.Tag;
    for (const char* Key : {T.Key, T.Key2}) {
      if (Key != nullptr) {
        EXPECT_NE(FindStoredValueDef(QString::fromLatin1(Key)), nullptr) << Key;
      }
    }
  }
}

TEST(OptionTags, GridAxisComboGivesItsLineSets) {
  struct Case {
    const char* Name;
    bool X, Y, Z;
  };
  const Case Cases[] = {
      {"X Y", true, true, false}, {"X Z", true, false, true}, {"Y Z", false, true, true}};
  for (size_t I = 0; I < GridAxisNames.size(); ++I) {
    ASSERT_STREQ(GridAxisNames[I], Cases[I].Name);
    bool X = false, Y = false, Z = false;
    GridPartsFromAxis(static_cast<int32_t>(I), X, Y, Z);
    EXPECT_EQ(X, Cases[I].X) << Cases[I].Name;
    EXPECT_EQ(Y, Cases[I].Y) << Cases[I].Name;
    EXPECT_EQ(Z, Cases[I].Z) << Cases[I].Name;
    EXPECT_EQ(GridAxisFromParts(X, Y, Z), static_cast<int32_t>(I));
  }
}

TEST(OptionTags, RotatingAnImageFourTimesReturnsToItsStart) {
  for (int32_t Start = 0; Start < 4; ++Start) {
    int32_t V = Start;
    for (int32_t I = 0; I < 4; ++I) {
      V = NextBackImageUpAxis(V);
      EXPECT_GE(V, 0);
      EXPECT_LE(V, 3);
    }
    EXPECT_EQ(V, Start);
  }
  // A stored value out of range starts the steps again.
  EXPECT_EQ(NextBackImageUpAxis(7), 0);
  EXPECT_EQ(NextBackImageUpAxis(-2), 0);
}

TEST(OptionTags, MaxFpsIntervalKeepsTheRateInItsRange) {
  EXPECT_DOUBLE_EQ(MaxFPSInterval(100), 0.01);
  // Below 60 the start-up would raise it anyway: the window never goes below.
  EXPECT_DOUBLE_EQ(MaxFPSInterval(50), 1.0 / 60);
  EXPECT_DOUBLE_EQ(MaxFPSInterval(1e7), 1.0 / 100000);
}

TEST(OptionTags, PictureButtonShowsTheFileName) {
  const std::pair<const char*, const char*> Cases[] = {
      {"C:\\pics\\front.bmp", "front.bmp"},
      {"/home/u/side.png", "side.png"},
      {"plain.jpg", "plain.jpg"},
      {"", "<empty>"},
  };
  for (const auto& [Path, Caption] : Cases)
    EXPECT_STREQ(BackImageButtonCaptionStart(Path), Caption);
}

// The hints give the values the program starts with, in the forms a user reads.
TEST(OptionTags, HintsTellTheStartingValues) {
  const char* const AntiAliasing[] = {"aaDefault", "aaNone"};
  struct HintCase {
    int32_t Tag;
    std::span<const char* const> Items;
    const char* Hint;
  };
  const HintCase Cases[] = {
      {5, {}, "Default: 10"},
      {18, {}, "Default: 5"},
      {26, {}, "Default: 0.1"},
      {25, {}, "Default: 200"},
      {1, {}, "Default: checked"},
      {36, {}, "Default: unchecked"},
      {49, {}, "Default: checked"},
      {9, {}, "Default: Red"},
      {10, {}, "Default: White"},
      {15, {}, "Default: Blue"},
      {12, {}, "Default: #FFFF7F"},
      {21, {}, "Default: #CCDDFF"},
      {4, GridAxisNames, "Default: X Z"},
      // Stored as -1 and read within 0..12.
      {39, AntiAliasing, "Default: aaDefault"},
      {48, CompassPositionNames, "Default: BottomRight"},
      {3, {}, "Default: (0; 0; 0)"},
      {38, {}, "Default: 1"},
      // Buttons that only act, and the hidden controls, tell nothing.
      {28, {}, ""},
      {33, {}, ""},
      {42, {}, ""},
      {23, {}, ""},
  };
  for (const HintCase& C : Cases) EXPECT_EQ(OptionDefaultHint(C.Tag, C.Items), C.Hint) << C.Tag;
  EXPECT_EQ(WindowsColourHintText(0x00FF00), "Green");
  EXPECT_EQ(WindowsColourHintText(0x123456), "#563412");
}

}  // namespace
