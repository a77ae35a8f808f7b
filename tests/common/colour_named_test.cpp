/*
 * Checks the named colour list, the lighten and darken steps, and two clickable colour pictures: a
 * harmony grid of 16 cells and a palette of 216 cells. Colours travel as packed numbers with red
 * in the lowest byte, while labels show red first. The steps and the grid work in whole-number
 * HSL, so expected values are built with the same whole-number conversions. For both pictures the
 * tests compare the picked colour with the one expected for that cell, and they probe the lines
 * between cells, where the two pictures behave differently.
 */
#include "common/colour_named.h"

#include <gtest/gtest.h>

#include "common/colour_model.h"

namespace {

TEST(NamedColours, ItemsReadAsColourReferences) {
  struct TCase {
    const char* Item;
    const char* Name;
    const char* Label;
  };
  const TCase Cases[] = {
      {"Olive=FF8080", "Olive", "#8080FF"},  // blue first in the item
      {"Red=0000FF", "Red", "#FF0000"},     {"Orange=0080FF", "Orange", "#FF8000"},
      {"NoValue", "NoValue", "#FFFFFF"},  // no "=": white
      {"Empty=", "Empty", "#FFFFFF"},       {"Bad=12G4", "Bad", "#FFFFFF"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Item);
    EXPECT_EQ(NamedColourName(C.Item), C.Name);
    // The label swaps the byte order of the item: FF8080 has blue FF, green 80 and red 80, so it
    // reads #8080FF. Text that is not hexadecimal, as in 12G4, falls back to white like a missing
    // value.
    EXPECT_EQ(ColourLabelText(NamedColourValue(C.Item)), C.Label);
  }
  EXPECT_EQ(kNamedColours.size(), 127u);
  EXPECT_EQ(NamedColourValue(kNamedColours[0]), 0u);
  EXPECT_EQ(ColourLabelText(NamedColourValue(kNamedColours[126])), "#00FFFF");  // Aqua
}

TEST(NamedColours, LightenAndDarkenStepFivePercent) {
  struct TCase {
    const char* Name;
    uint32_t (*Step)(uint32_t);
    uint32_t From;
    TWholeHSL Expected;
  };
  // Pure red has lightness 50, so one step gives 55 or 45 with hue and saturation unchanged. White
  // and black are already at the ends, where the step is held at 100 or 0.
  const TCase Cases[] = {
      {"lighten white", LightenColor, 0xFFFFFF, {0, 0, 100}},
      {"darken black", DarkenColor, 0x000000, {0, 0, 0}},
      {"lighten red", LightenColor, 0x0000FF, {0, 100, 55}},
      {"darken red", DarkenColor, 0x0000FF, {0, 100, 45}},
      {"lighten blue", LightenColor, 0xFF0000, {240, 100, 55}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(WholeRGBToHSL(C.Step(C.From)), C.Expected);
  }
  EXPECT_EQ(LightenColor(0xFFFFFF), 0xFFFFFFu);
  EXPECT_EQ(DarkenColor(0), 0u);
}

TEST(NamedColours, WholeHSLRoundsHalvesToEven) {
  // 127.5 -> 128 and 0.5 x 255 lands on a half: the even neighbour wins.
  EXPECT_EQ(WholeHSLToRGB({30, 100, 50}), RGBToColor(255, 128, 0));
  EXPECT_EQ(WholeHSLToRGB({0, 0, 50}), RGBToColor(128, 128, 128));
  // Hues from the blue side come back negative before the turn.
  EXPECT_EQ(WholeRGBToHSL(RGBToColor(255, 0, 128)).H, 330);
}

TEST(HarmonyGrid, HueTurnsClockwiseFromTheTopLeft) {
  const uint32_t Red = RGBToColor(255, 0, 0);
  const std::array<uint32_t, 16> Cells = HarmonyColours(Red);
  // Position, hue of the border step.
  const std::pair<int32_t, int32_t> Border[] = {{0, 0},    {1, 30},   {3, 90},  {7, 120},
                                                {15, 180}, {12, 270}, {8, 300}, {4, 330}};
  for (const auto& [Position, Hue] : Border) {
    SCOPED_TRACE(Position);
    EXPECT_EQ(Cells[Position], WholeHSLToRGB({Hue, 100, 50}));
  }
  EXPECT_EQ(Cells[0], Red);
  EXPECT_EQ(Cells[7], RGBToColor(0, 255, 0));
  EXPECT_EQ(Cells[15], RGBToColor(0, 255, 255));
}

TEST(HarmonyGrid, InnerCellsGoLighterBelowSixtyAndDarkerFromSixty) {
  struct TCase {
    uint32_t Color;
    int32_t Sign;
  };
  const TCase Cases[] = {{RGBToColor(200, 40, 40), 1},      // lightness 47
                         {RGBToColor(250, 160, 160), -1},   // lightness 80
                         {RGBToColor(153, 153, 153), -1}};  // exactly 60
  for (const auto& C : Cases) {
    const TWholeHSL Base = WholeRGBToHSL(C.Color);
    SCOPED_TRACE(Base.L);
    const std::array<uint32_t, 16> Cells = HarmonyColours(C.Color);
    // Cells 5 and 6 keep the hue and move the lightness by 12 and 24: 47 gives 59 and 71, 80 gives
    // 68 and 56, and 60 gives 48 and 36.
    EXPECT_EQ(WholeRGBToHSL(Cells[5]).L, Base.L + 12 * C.Sign);
    EXPECT_EQ(WholeRGBToHSL(Cells[6]).L, Base.L + 24 * C.Sign);
    // Cells 10 and 9 repeat those two steps for the opposite hue, with the larger step on the
    // left.
    EXPECT_EQ(Cells[10], WholeHSLToRGB({(Base.H + 180) % 360, Base.S, Base.L + 12 * C.Sign}));
    EXPECT_EQ(Cells[9], WholeHSLToRGB({(Base.H + 180) % 360, Base.S, Base.L + 24 * C.Sign}));
  }
}

TEST(HarmonyGrid, PicksInsideACellOnly) {
  const uint32_t Colour = RGBToColor(30, 120, 200);
  const QImage Grid = BuildHarmonyGrid(Colour);
  ASSERT_EQ(Grid.size(), QSize(kHarmonyWidth, kHarmonyHeight));
  const std::array<uint32_t, 16> Cells = HarmonyColours(Colour);
  for (int32_t P = 0; P < 16; ++P) {
    const TBox B = HarmonyCellBox(P);
    SCOPED_TRACE(P);
    EXPECT_EQ(HarmonyPick(Grid, B.Left + 1, B.Top + 1), Cells[P]);
    // Right and Bottom are exclusive and the outline takes the last pixel before them, so - 2 is
    // the innermost corner of the fill.
    EXPECT_EQ(HarmonyPick(Grid, B.Right - 2, B.Bottom - 2), Cells[P]);
    // The blue outline on every side and the white margin pick nothing.
    for (const QPoint& Edge :
         {QPoint(B.Left, B.Top + 5), QPoint(B.Right - 1, B.Top + 5), QPoint(B.Left + 5, B.Top),
          QPoint(B.Left + 5, B.Bottom - 1), QPoint(B.Left - 1, B.Top + 5)}) {
      EXPECT_FALSE(HarmonyPick(Grid, Edge.x(), Edge.y()).has_value())
          << Edge.x() << "," << Edge.y();
    }
    EXPECT_EQ(Grid.pixel(B.Left, B.Top), qRgb(0, 0, 255));
  }
  EXPECT_EQ(HarmonyCellBox(0).Left, 24);
  EXPECT_EQ(HarmonyCellBox(15).Right, 312 - 24);
  EXPECT_EQ(Grid.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(ColourCube, PicksTheCellItShowsAndSharedBordersGoToTheFirst) {
  const QImage Cube = BuildWebPalette();
  ASSERT_EQ(Cube.size(), QSize(kWebPaletteWidth, kWebPaletteHeight));
  // Every cell's centre shows the colour a click there picks.
  for (int32_t G = 0; G < 6; ++G) {
    for (int32_t B = 0; B < 6; ++B) {
      for (int32_t R = 0; R < 6; ++R) {
        // Green picks one of six blocks, three to a row; inside a block blue runs across in steps
        // of 16 and red runs down in steps of 12. For G 4, B 2, R 1 the centre is (136, 91) and
        // the colour is (51, 204, 102).
        const int32_t X = 96 * (G % 3) + 16 * B + 8, Y = (G < 3 ? 0 : 73) + 12 * R + 6;
        const auto Picked = WebPalettePick(X, Y);
        ASSERT_TRUE(Picked.has_value());
        EXPECT_EQ(*Picked, RGBToColor(static_cast<uint8_t>(51 * R), static_cast<uint8_t>(51 * G),
                                      static_cast<uint8_t>(51 * B)));
        EXPECT_EQ(ColorToRgb(*Picked), Cube.pixel(X, Y) | 0xFF000000);
      }
    }
  }
  struct TCase {
    int32_t X, Y;
    uint32_t Expected;
  };
  const TCase Borders[] = {
      {16, 5, RGBToColor(0, 0, 0)},         // between blue 0 and 51: the first
      {17, 5, RGBToColor(0, 0, 51)},        // the next cell's first inner column
      {5, 12, RGBToColor(0, 0, 0)},         // between red 0 and 51
      {96, 5, RGBToColor(0, 0, 255)},       // between green blocks 0 and 1: green 0 comes first
      {100, 144, RGBToColor(255, 204, 0)},  // the closing bottom line, last red row
      {287, 140, RGBToColor(255, 255, 255)},
  };
  for (const auto& C : Borders) {
    SCOPED_TRACE(testing::Message() << C.X << "," << C.Y);
    // The optional is compared with a plain value, so a pick that returns nothing fails here too.
    EXPECT_EQ(WebPalettePick(C.X, C.Y), C.Expected);
  }
  EXPECT_EQ(Cube.pixel(287, 30), qRgb(0, 0, 0));
  EXPECT_EQ(Cube.pixel(40, 144), qRgb(0, 0, 0));
}

}  // namespace
