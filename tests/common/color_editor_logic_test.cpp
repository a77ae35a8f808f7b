/*
 * Checks the arithmetic behind a colour editor: bar pixels to values and back, the bar under a
 * point, numbers typed or wheeled in a text field, and the conversion between float vectors and
 * integer colours. Colour channels run to 255 but alpha runs to 1000, so the two have separate
 * pixel maps. The tests share no state.
 */
#include "common/color_editor_logic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ColorEditorLogic, ValuePixelMapsMeetAtTheEnds) {
  EXPECT_EQ(ColourToPixel(255), 126);
  EXPECT_EQ(AlphaToPixel(1000), 126);
  EXPECT_EQ(PixelToColour(126), 255);
  EXPECT_EQ(PixelToAlpha(126), 1000);
  EXPECT_EQ(PixelToColour(0), 0);
  EXPECT_EQ(PixelToColour(500), 255);  // clamped to the bar
  EXPECT_EQ(PixelToAlpha(-40), 0);
}

TEST(ColorEditorLogic, BarHitAreas) {
  struct TCase {
    int X, Y;
    uint8_t Bar;
  };
  // Columns 36 and 170 hit while 35 and 171 miss, so both ends are inclusive. At column 100, rows
  // 8, 24 and 28 lie on no bar, which is reported as 0.
  const TCase Cases[] = {{41, 12, 1}, {167, 12, 1}, {36, 35, 2}, {170, 60, 3}, {100, 89, 4},
                         {35, 12, 0}, {171, 12, 0}, {100, 8, 0}, {100, 24, 0}, {100, 28, 0}};
  for (const auto& C : Cases) EXPECT_EQ(ColorEditorBarAt(C.X, C.Y), C.Bar) << C.X << "," << C.Y;
}

TEST(ColorEditorLogic, EditTextsAndWheel) {
  EXPECT_EQ(ReadColorEditText("250"), 250);
  EXPECT_EQ(ReadColorEditText("+7"), 7);
  EXPECT_EQ(ReadColorEditText(""), -1);
  EXPECT_EQ(ReadColorEditText("1.5"), -1);
  EXPECT_EQ(ReadColorEditText("99999999999"), -1);
  // The result is held between 0 and the given maximum: 250 + 10 stops at 255, 995 + 10 at 1000
  // and 3 - 10 at 0.
  EXPECT_EQ(WheelColorEditText("250", 10, 255), "255");
  EXPECT_EQ(WheelColorEditText("995", 10, 1000), "1000");
  EXPECT_EQ(WheelColorEditText("abc", 1, 255), "0");
  EXPECT_EQ(WheelColorEditText("3", -10, 255), "0");
}

TEST(ColorEditorLogic, VectorsInAndOut) {
  const TColorEditorRGBA C = ColorFromVector({1, 0.5f, 0, 0.25f});
  EXPECT_EQ(C.Red, 255);
  EXPECT_EQ(C.Green, 128);
  EXPECT_EQ(C.Blue, 0);
  EXPECT_EQ(C.Alpha, 250);
  const TVector Default = ColorToVector(TColorEditorRGBA{});
  EXPECT_FLOAT_EQ(Default[0], 200 / 255.0f);
  EXPECT_FLOAT_EQ(Default[3], 0.45f);
  // Out of range and NaN components are clamped, never out of the bars' ranges.
  const TColorEditorRGBA Wild = ColorFromVector({1.5f, -0.2f, NAN, 7});
  EXPECT_EQ(Wild.Red, 255);
  EXPECT_EQ(Wild.Green, 0);
  EXPECT_EQ(Wild.Blue, 0);
  EXPECT_EQ(Wild.Alpha, 1000);
}

TEST(ColorEditorLogic, CheckerShowsTheColourOverBlackAndWhite) {
  const TCheckerColours C = CheckerColours({200, 120, 60, 450});
  EXPECT_EQ(C.Dark[0], 90);    // 200 * 0.45
  EXPECT_EQ(C.Light[0], 230);  // 90 + 0.55 * 255 = 230.25
  EXPECT_EQ(C.Dark[1], 54);
  EXPECT_EQ(C.Light[2], 167);  // 27 + 140.25
}

}  // namespace
