#include "common/colour_hue_circle.h"

#include <gtest/gtest.h>

#include "common/colour_shapes.h"

namespace {

TEST(ColourShapes, RegionsStopShortOfTheBoxEdgesThatDrawingsReach) {
  const TBox Box{0, 0, 10, 6};
  EXPECT_TRUE(RectRegionContains(Box, 0, 0));
  EXPECT_TRUE(RectRegionContains(Box, 9, 5));
  EXPECT_FALSE(RectRegionContains(Box, 10, 5));
  EXPECT_FALSE(RectRegionContains(Box, 9, 6));

  const TBox Circle{0, 0, 195, 195};
  EXPECT_TRUE(EllipseRegionContains(Circle, 97, 0));
  EXPECT_TRUE(EllipseRegionContains(Circle, 0, 97));
  EXPECT_TRUE(EllipseRegionContains(Circle, 193, 97));
  EXPECT_FALSE(EllipseRegionContains(Circle, 194, 97));  // the region's last column is 193
  EXPECT_FALSE(EllipseRegionContains(Circle, 5, 5));

  // A mark circle of radius 5: ten pixels across, each outline pixel once, symmetric.
  const std::vector<QPoint> Outline = EllipseOutline({10, 10, 20, 20});
  int32_t MinX = 99, MaxX = -1;
  for (const QPoint& P : Outline) {
    MinX = std::min(MinX, P.x());
    MaxX = std::max(MaxX, P.x());
    EXPECT_EQ(std::count(Outline.begin(), Outline.end(), QPoint(29 - P.x(), P.y())), 1);
  }
  EXPECT_EQ(MinX, 10);
  EXPECT_EQ(MaxX, 19);
}

TEST(ColourShapes, ClosedOutlineVisitsEachPixelOnce) {
  const std::vector<QPoint> P = ClosedPolylinePixels({{10, 10}, {5, 5}, {5, 15}});
  EXPECT_EQ(P.size(), 5u + 10u + 5u);
  QImage Picture(20, 20, QImage::Format_RGB888);
  Picture.fill(0xFF102030);
  const QImage Before = Picture.copy();
  XorPixels(Picture, P);
  EXPECT_EQ(Picture.pixel(10, 10), 0xFFEFDFCF);
  EXPECT_EQ(Picture.pixel(5, 10), 0xFFEFDFCF);
  XorPixels(Picture, P);
  EXPECT_EQ(Picture, Before);
}

TEST(HueCirclePicture, RingPicksGiveTheHueByte) {
  struct TCase {
    int32_t X, Y;
    uint8_t Hue;
  };
  // The centre for picking is (77 + 97, 97); the hue grows counter-clockwise from the top.
  const TCase Cases[] = {{174, 5, 255}, {264, 97, 191}, {174, 190, 127}, {84, 97, 63}};
  for (const auto& C : Cases) {
    THueCirclePicture Page;
    EXPECT_TRUE(Page.MouseDown(C.X, C.Y, true)) << C.X << "," << C.Y;
    EXPECT_EQ(Page.DragMode(), 1);
    EXPECT_EQ(Page.Colour().HSLBytes[0], C.Hue) << C.X << "," << C.Y;
  }
}

TEST(HueCirclePicture, APickOfTheSameHueChangesNothing) {
  THueCirclePicture Page;
  TCouleur Start;
  Start.SetHSLBytes(191, 255, 128);
  Page.SetColour(Start);
  const QImage Before = Page.Circle().copy();
  EXPECT_FALSE(Page.MouseDown(264, 97, true));
  EXPECT_FALSE(Page.MouseMove(330, 97, true));  // still 191: the point may leave the ring
  EXPECT_EQ(Page.Circle(), Before);
  EXPECT_TRUE(Page.MouseMove(174, 5, true));
  EXPECT_EQ(Page.Colour().HSLBytes, (TRGBBytes{255, 255, 128}));
}

TEST(HueCirclePicture, SquarePicksClampToTheSquare) {
  THueCirclePicture Page;
  Page.SetColour(RGBCouleur(255, 0, 0));
  // 53 / 106 x 255 = 127.5 goes to the even 128.
  ASSERT_TRUE(Page.MouseDown(77 + 44 + 53, 44 + 53, true));
  EXPECT_EQ(Page.DragMode(), 2);
  EXPECT_EQ(Page.Colour().HSLBytes, (TRGBBytes{0, 128, 128}));
  EXPECT_TRUE(Page.MouseMove(400, -30, true));
  EXPECT_EQ(Page.Colour().HSLBytes, (TRGBBytes{0, 255, 0}));
  EXPECT_TRUE(Page.MouseUp(0, 300, true));
  EXPECT_EQ(Page.Colour().HSLBytes, (TRGBBytes{0, 0, 255}));
  EXPECT_EQ(Page.DragMode(), 0);
}

TEST(HueCirclePicture, PressesThatPickNothing) {
  THueCirclePicture Page;
  Page.SetColour(RGBCouleur(10, 200, 30));
  const TCouleur Before = Page.Colour();
  // Outside the ring and square, then a drag into the square.
  EXPECT_FALSE(Page.MouseDown(5, 5, true));
  EXPECT_EQ(Page.DragMode(), 0);
  EXPECT_FALSE(Page.MouseMove(174, 97, true));
  // The right button chooses a mode but applies nothing, and a move without the left button
  // applies nothing either.
  EXPECT_FALSE(Page.MouseDown(174, 97, false));
  EXPECT_EQ(Page.DragMode(), 2);
  EXPECT_FALSE(Page.MouseMove(180, 90, false));
  EXPECT_FALSE(Page.MouseUp(180, 90, false));
  EXPECT_EQ(Page.DragMode(), 0);
  EXPECT_EQ(Page.Colour().RGB, Before.RGB);
  // The "New" swatch is not a button.
  EXPECT_FALSE(Page.SwatchMouseDown(30, 30));
}

TEST(HueCirclePicture, RingSquareAndSwatchPixels) {
  THueCirclePicture Page;
  Page.SetColour(RGBCouleur(0, 0, 255));
  const QImage& C = Page.Circle();
  EXPECT_EQ(C.format(), QImage::Format_RGB32);
  EXPECT_EQ(C.size(), QSize(350, 216));
  EXPECT_EQ(C.pixel(77 + 98, 5), qRgb(240, 0, 0));  // red at the top, lightness 0.47
  EXPECT_EQ(C.pixel(77 + 98 - 90, 98), BytesToRgb(HSLToRGB(89 / 359.0, 1, 0.47)));
  EXPECT_EQ(C.pixel(0, 0), kButtonFaceColour);
  EXPECT_EQ(C.pixel(77 + 98, 25), kButtonFaceColour);  // inside the hole, above the square
  // The square: black along the top, white along the bottom, the hue in the middle of the right.
  EXPECT_EQ(C.pixel(77 + 100, 44), qRgb(0, 0, 0));
  EXPECT_EQ(C.pixel(77 + 100, 150), qRgb(255, 255, 255));
  EXPECT_EQ(C.pixel(77 + 150, 97), qRgb(0, 0, 255));
  EXPECT_EQ(C.pixel(77 + 44, 97), qRgb(128, 128, 128));

  Page.SetCurrentColor(0x00FF00);
  const QImage& S = Page.Swatches();
  EXPECT_EQ(S.size(), QSize(93, 147));
  EXPECT_EQ(S.pixel(45, 45), qRgb(0, 0, 255));
  EXPECT_EQ(S.pixel(21, 45), qRgb(0, 0, 0));  // outline
  EXPECT_EQ(S.pixel(68, 144), qRgb(0, 0, 0));
  EXPECT_EQ(S.pixel(69, 144), kButtonFaceColour);
  EXPECT_EQ(S.pixel(45, 120), qRgb(0, 255, 0));
}

TEST(HueCirclePicture, MarksFollowTheColourAndLeaveNothingBehind) {
  THueCirclePicture Page;
  const TCouleur A = RGBCouleur(200, 40, 90);
  const TCouleur B = RGBCouleur(30, 180, 250);
  Page.SetColour(A);
  const QImage WithA = Page.Circle().copy();
  const QPoint SquareMark = Page.SquareMark();
  const QPoint RingMark = Page.RingMark();
  // The ring mark sits 87 pixels from the pick centre.
  EXPECT_NEAR(std::hypot(RingMark.x() - 174.0, RingMark.y() - 97.0), 87, 0.8);
  EXPECT_NE(WithA.pixel(SquareMark + QPoint(4, 0)), WithA.pixel(SquareMark));

  Page.SetColour(B);
  Page.MouseDown(174, 5, true);
  Page.MouseUp(174, 5, true);
  Page.SetColour(A);
  EXPECT_EQ(Page.Circle(), WithA);

  // Black: the square mark at the square's top-left corner, the ring mark straight up.
  Page.SetColour(RGBCouleur(0, 0, 0));
  EXPECT_EQ(Page.SquareMark(), QPoint(77 + 44, 44));
  EXPECT_EQ(Page.RingMark(), QPoint(174, 10));
}

TEST(HueCirclePicture, FieldsAndTheCurrentSwatch) {
  THueCirclePicture Page;
  Page.SetFromRGB(255, 128, 0);
  EXPECT_EQ(Page.Colour().HTML, "FF8000");
  EXPECT_EQ(Page.Colour().HSLBytes, (TRGBBytes{21, 255, 128}));
  Page.SetFromHSLBytes(170, 255, 128);
  EXPECT_EQ(Page.Colour().RGB, (TRGBBytes{1, 1, 255}));  // lightness 128 / 255 is above 0.5

  Page.SetCurrentColor(0x123456);
  EXPECT_TRUE(Page.SwatchMouseDown(30, 100));
  EXPECT_EQ(Page.Colour().Color, 0x123456u);
  EXPECT_FALSE(Page.SwatchMouseDown(69, 100));  // just right of the swatch
}

}  // namespace
