#include "common/colour_strips.h"

#include <gtest/gtest.h>

namespace {

// The black pixels of a triangle-tip row between the letters and the number fields.
std::vector<int32_t> BlackColumns(const QImage& Picture, int32_t Row) {
  std::vector<int32_t> Columns;
  for (int32_t X = 26; X < 296; ++X) {
    if (Picture.pixel(X, Row) == qRgb(0, 0, 0)) Columns.push_back(X);
  }
  return Columns;
}

TEST(StripsPicture, HitBoxesIncludeBothEdges) {
  struct TCase {
    int32_t X, Y;
    TStrip Strip;
  };
  const TCase Cases[] = {
      {35, 16, TStrip::Grey},         {291, 23, TStrip::Grey},        {100, 65, TStrip::Red},
      {100, 96, TStrip::Green},       {100, 120, TStrip::Blue},       {100, 160, TStrip::Hue},
      {100, 192, TStrip::Saturation}, {100, 216, TStrip::Brightness}, {34, 66, TStrip::None},
      {292, 66, TStrip::None},        {100, 24, TStrip::None},        {100, 73, TStrip::None},
      {100, 217, TStrip::None}};
  for (const auto& C : Cases) EXPECT_EQ(StripAt(C.X, C.Y), C.Strip) << C.X << "," << C.Y;
}

TEST(StripsPicture, RedStripPicksAndDragsClamp) {
  TStripsPicture Page;
  Page.SetColour(RGBCouleur(10, 20, 30));
  EXPECT_TRUE(Page.MouseDown(35, 66));
  EXPECT_EQ(Page.Colour().RGB, (TRGBBytes{0, 20, 30}));
  EXPECT_TRUE(Page.MouseMove(290));
  EXPECT_EQ(Page.Colour().RGB[0], 255);
  EXPECT_TRUE(Page.MouseMove(20));
  EXPECT_EQ(Page.Colour().RGB[0], 0);
  EXPECT_TRUE(Page.MouseMove(500));  // the drag keeps the strip it started on
  EXPECT_TRUE(Page.MouseUp(500, true));
  EXPECT_EQ(Page.Colour().RGB, (TRGBBytes{255, 20, 30}));
  EXPECT_EQ(Page.DragMode(), TStrip::None);
}

TEST(StripsPicture, HSBStripsKeepTheOtherTwoComponents) {
  TStripsPicture Page;
  TCouleur Start;
  Start.SetHSB(10, 50, 60);
  Page.SetColour(Start);
  Page.MouseDown(35 + 128, 162);
  EXPECT_EQ(Page.Colour().HSB.Hue, 180);  // Nearest(128 x 359 / 255)
  EXPECT_EQ(Page.Colour().HSB.Saturation, 50);
  EXPECT_EQ(Page.Colour().HSB.Brightness, 60);
  Page.MouseUp(35 + 128, false);

  Page.MouseDown(35 + 255, 186);
  EXPECT_EQ(Page.Colour().HSB.Saturation, 100);
  EXPECT_EQ(Page.Colour().HSB.Hue, 180);
  Page.MouseMove(35 + 64);
  EXPECT_EQ(Page.Colour().HSB.Saturation, 25);  // Nearest(64 x 100 / 255)
  Page.MouseUp(35 + 64, true);

  Page.MouseDown(35, 212);
  EXPECT_EQ(Page.Colour().RGB, (TRGBBytes{0, 0, 0}));
  EXPECT_EQ(Page.Colour().HSB.Hue, 180);
}

TEST(StripsPicture, TheGreyLevelMovesOnlyForGreys) {
  TStripsPicture Page;
  Page.SetColour(RGBCouleur(100, 100, 100));
  EXPECT_EQ(Page.Grey(), 100);
  EXPECT_EQ(Page.Fields().Grey, 100);
  Page.SetFromRGBFields(200, 10, 10);
  Page.SetColour(RGBCouleur(200, 10, 10));
  EXPECT_EQ(Page.Grey(), 100);
  EXPECT_EQ(BlackColumns(Page.Picture(), 24), std::vector<int32_t>{135});
  // A pick that makes a grey moves it.
  Page.MouseDown(35, 66);
  Page.MouseUp(35, false);
  EXPECT_EQ(Page.Grey(), 100);
  Page.MouseDown(35 + 10, 90);  // green 10: (0, 10, 10) is not a grey yet
  Page.MouseDown(35 + 0, 90);
  EXPECT_EQ(Page.Colour().RGB, (TRGBBytes{0, 0, 10}));
  EXPECT_EQ(Page.Grey(), 100);
  Page.MouseDown(35, 114);
  EXPECT_EQ(Page.Grey(), 0);
  EXPECT_EQ(BlackColumns(Page.Picture(), 24), std::vector<int32_t>{35});
  // The grey field and the grey strip set it whatever the colour was.
  Page.SetFromGreyField(77);
  EXPECT_EQ(Page.Colour().RGB, (TRGBBytes{77, 77, 77}));
  EXPECT_EQ(Page.Grey(), 77);
  Page.MouseDown(35 + 200, 20);
  // A grey keeps the hue of the last colour that had one (blue).
  EXPECT_EQ(Page.Fields(), (TStripFields{200, 200, 200, 200, 239, 0, 78}));
}

TEST(StripsPicture, PressesThatPickNothing) {
  TStripsPicture Page;
  Page.SetColour(RGBCouleur(1, 2, 3));
  EXPECT_FALSE(Page.MouseDown(100, 40));  // between two strips
  EXPECT_FALSE(Page.MouseMove(100));
  EXPECT_FALSE(Page.MouseUp(100, true));
  // A right-button press applies at once, its release does not.
  EXPECT_TRUE(Page.MouseDown(35 + 100, 66));
  EXPECT_FALSE(Page.MouseUp(35 + 200, false));
  EXPECT_EQ(Page.Colour().RGB, (TRGBBytes{100, 2, 3}));
}

TEST(StripsPicture, StripPixelsAndOneTrianglePerStrip) {
  TStripsPicture Page;
  Page.SetColour(RGBCouleur(40, 80, 120));
  Page.SetFromRGBFields(200, 80, 120);
  Page.MouseDown(35 + 30, 114);
  Page.MouseUp(35 + 30, true);  // (200, 80, 30)
  const QImage& P = Page.Picture();
  EXPECT_EQ(P.size(), QSize(350, 363));
  EXPECT_EQ(P.format(), QImage::Format_RGB888);
  for (int32_t Row = 65; Row <= 71; ++Row) EXPECT_EQ(P.pixel(35 + 7, Row), qRgb(7, 80, 30));
  EXPECT_EQ(P.pixel(35 + 7, 72), kButtonFaceColour);
  EXPECT_EQ(P.pixel(35 + 9, 18), qRgb(9, 9, 9));
  EXPECT_EQ(P.pixel(35 + 99, 116), qRgb(200, 80, 99));
  EXPECT_EQ(P.pixel(35, 163), qRgb(255, 0, 0));
  EXPECT_EQ(P.pixel(35 + 255, 188),
            BytesToRgb(HSBToRGB(Page.Colour().HSB.Hue, 100, Page.Colour().HSB.Brightness)));
  EXPECT_EQ(P.pixel(100, 340), qRgb(200, 80, 30));  // swatch
  // Each strip has one triangle, under its value, and the old ones are gone.
  struct TTip {
    int32_t Row;
    int32_t Column;
  };
  // Hue 18 (column 13), saturation 85 (217), brightness 78.4 (200).
  const TTip Tips[] = {{73, 35 + 200}, {97, 35 + 80},   {121, 35 + 30}, {24, 35},
                       {168, 35 + 13}, {193, 35 + 217}, {217, 35 + 200}};
  for (const auto& T : Tips) {
    EXPECT_EQ(BlackColumns(P, T.Row), std::vector<int32_t>{T.Column}) << T.Row;
    EXPECT_EQ(BlackColumns(P, T.Row + 5).size(), 11u) << T.Row;
  }
}

}  // namespace
