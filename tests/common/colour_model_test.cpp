/*
 * Checks a colour object that holds the same colour in several forms at once: RGB bytes, HSB, HSL
 * as fractions and as bytes, a packed number and HTML text. Setting one form normally refreshes
 * the others, while the form that was given is kept as given instead of being recomputed from
 * rounded bytes. The free conversion functions are tested on their own as well. Exact halves round
 * to the even neighbour.
 */
#include "common/colour_model.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourModel, SetRGBFillsEveryForm) {
  struct TCase {
    TRGBBytes RGB;
    THSB HSB;
    uint32_t Color;
    const char* HTML;
  };
  const TCase Cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 0, "000000"},
      {{255, 0, 0}, {0, 100, 100}, 0x0000FF, "FF0000"},
      // Nearest(2/3 x 359): the HSB hue runs to 359, not 360.
      {{0, 0, 255}, {239, 100, 100}, 0xFF0000, "0000FF"},
      {{255, 128, 0}, {30, 100, 100}, 0x0080FF, "FF8000"},
  };
  for (const auto& C : Cases) {
    TCouleur Colour;
    Colour.SetRGB(C.RGB[0], C.RGB[1], C.RGB[2]);
    SCOPED_TRACE(C.HTML);
    EXPECT_EQ(Colour.HSB.Hue, C.HSB.Hue);
    EXPECT_FLOAT_EQ(Colour.HSB.Saturation, C.HSB.Saturation);
    EXPECT_FLOAT_EQ(Colour.HSB.Brightness, C.HSB.Brightness);
    EXPECT_EQ(Colour.Color, C.Color);
    EXPECT_EQ(Colour.HTML, C.HTML);
  }
  TCouleur Black;
  Black.SetRGB(0, 0, 0);
  EXPECT_EQ(Black.HSL, (THSLFractions{0, 0, 0}));
  EXPECT_EQ(Black.HSLBytes, (TRGBBytes{0, 0, 0}));
}

TEST(ColourModel, AGreyKeepsTheHueItFollows) {
  TCouleur C;
  C.SetRGB(0, 0, 255);
  // Equal channels define no hue, so the HSB hue 239 left by the blue before it survives. The
  // result of SetRGB therefore depends on the colour the object held earlier.
  C.SetRGB(128, 128, 128);
  EXPECT_EQ(C.HSB.Hue, 239);
  EXPECT_EQ(C.HSB.Saturation, 0);
  EXPECT_FLOAT_EQ(C.HSB.Brightness, 128 * 100.0f / 255);
  EXPECT_EQ(C.HSL[0], 0);  // the HSL hue of a grey is 0 all the same
  C.SetColor(0x404040);
  EXPECT_EQ(C.HSB.Hue, 239);
}

TEST(ColourModel, SetHSBKeepsTheGivenValues) {
  TCouleur C;
  C.SetHSB(359, 100, 100);
  EXPECT_EQ(C.HSB.Hue, 359);
  // Hue 359 is one degree short of a full turn, so blue is 255 / 60 = 4.25, rounded to 4.
  EXPECT_EQ(C.RGB, (TRGBBytes{255, 0, 4}));
  EXPECT_NEAR(C.HSL[0], 359.0 / 360, 1e-3);
  // A grey keeps the hue it was given; 30 x 255 / 100 = 76.5 goes to the even 76.
  C.SetHSB(200, 0, 30);
  EXPECT_EQ(C.HSB.Hue, 200);
  EXPECT_EQ(C.RGB, (TRGBBytes{76, 76, 76}));
  EXPECT_EQ(C.HTML, "4C4C4C");
}

TEST(ColourModel, HSBToRGBBySector) {
  struct TCase {
    int32_t Hue;
    TRGBBytes RGB;
  };
  const TCase Cases[] = {{0, {255, 0, 0}},     {60, {255, 255, 0}}, {120, {0, 255, 0}},
                         {180, {0, 255, 255}}, {240, {0, 0, 255}},  {300, {255, 0, 255}}};
  for (const auto& C : Cases) EXPECT_EQ(HSBToRGB(C.Hue, 100, 100), C.RGB) << C.Hue;
  // The largest channel is 127.5, giving 128, and the smallest is half of that, 63.75, giving 64.
  // Hue 90 is midway between yellow and green, so red is their mean, 95.6, giving 96.
  EXPECT_EQ(HSBToRGB(90, 50, 50), (TRGBBytes{96, 128, 64}));
}

TEST(ColourModel, SetColorKeepsTheFourthByteAndSetHTMLOnlyTheText) {
  TCouleur C;
  // Red is the lowest byte of the packed number but comes first in the HTML text. The top byte
  // 0x12 survives in Color and shows up in neither of the other two.
  C.SetColor(0x12345678);
  EXPECT_EQ(C.Color, 0x12345678u);
  EXPECT_EQ(C.RGB, (TRGBBytes{0x78, 0x56, 0x34}));
  EXPECT_EQ(C.HTML, "785634");

  TCouleur Before;
  Before.SetRGB(255, 128, 0);
  TCouleur After = Before;
  After.SetHTML("not a colour");
  EXPECT_EQ(After.HTML, "not a colour");
  EXPECT_EQ(After.RGB, Before.RGB);
  EXPECT_EQ(After.HSL, Before.HSL);
  EXPECT_EQ(After.HSB.Hue, Before.HSB.Hue);
  EXPECT_EQ(After.HSLBytes, Before.HSLBytes);
  EXPECT_EQ(After.Color, Before.Color);
}

TEST(ColourModel, HSLSettersKeepWhatTheyWereGiven) {
  TCouleur C;
  C.SetHSLBytes(255, 0, 0);
  // Black has no hue of its own, so a recomputation from RGB would turn this 255 into 0.
  EXPECT_EQ(C.HSLBytes, (TRGBBytes{255, 0, 0}));
  EXPECT_EQ(C.HSL[0], 1.0);
  EXPECT_EQ(C.RGB, (TRGBBytes{0, 0, 0}));
  C.SetHSL(0.5, 0, 0.3);  // 76.5 to the even 76
  EXPECT_EQ(C.RGB, (TRGBBytes{76, 76, 76}));
  EXPECT_EQ(C.HSL, (THSLFractions{0.5, 0, 0.3}));
  C.SetHSL(2.0 / 3, 1, 0.5);
  EXPECT_EQ(C.RGB, (TRGBBytes{0, 0, 255}));
  // 2/3 x 255 = 170, and 0.5 x 255 = 127.5 goes to 128.
  EXPECT_EQ(C.HSLBytes, (TRGBBytes{170, 255, 128}));
  EXPECT_EQ(C.HSB.Hue, 239);
}

TEST(ColourModel, RGBThroughHSLFractionsReturnsTheBytes) {
  // The steps cover both ends of the range and the values around the middle, where rounding and
  // the choice of HSL formula change; all 11 x 11 x 11 combinations are tried.
  const uint8_t Steps[] = {0, 1, 2, 17, 64, 127, 128, 129, 200, 254, 255};
  for (uint8_t R : Steps) {
    for (uint8_t G : Steps) {
      for (uint8_t B : Steps) {
        const THSLFractions HSL = RGBToHSL(R, G, B);
        ASSERT_EQ(HSLToRGB(HSL[0], HSL[1], HSL[2]), (TRGBBytes{R, G, B}))
            << int(R) << "," << int(G) << "," << int(B);
        for (double F : HSL) ASSERT_TRUE(F >= 0 && F <= 1);
      }
    }
  }
}

}  // namespace
