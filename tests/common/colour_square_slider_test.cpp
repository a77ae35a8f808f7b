/*
 * Checks a picker made of a 256 x 256 square, a slider beside it and a swatch. The mode names the
 * component the slider controls, and the square covers the other two. A press starts a drag on
 * whichever part it hits, moves and the release keep applying picks with the point clamped to that
 * part, and the release ends the drag. Further tests compare pixels, check that inverted marks
 * vanish when the mode or colour changes, and check the flag file that enables the HSB modes.
 */
#include "common/colour_square_slider.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(SquarePicture, GeometryFromThePictureSizes) {
  TSquarePicture Page;
  EXPECT_EQ(Page.SquareLeft(), 9);
  EXPECT_EQ(Page.SquareTop(), 12);  // 12.5 goes to the even neighbour
  EXPECT_EQ(Page.SliderLeft(), 275);
  EXPECT_EQ(Page.SwatchLeft(), 3);
  EXPECT_EQ(Page.SwatchTop(), 120);
  EXPECT_EQ(Page.Picture().size(), QSize(304, 281));
  EXPECT_EQ(Page.Swatch().size(), QSize(46, 281));
}

TEST(SquarePicture, RGBModePicksOnTheSquareAndTheSlider) {
  struct TCase {
    TSquareMode Mode;
    int32_t X, Y;
    TRGBBytes RGB;
  };
  // From (77, 10, 20); the square's corner is (9, 12), the slider's (275, 12).
  const TCase Cases[] = {
      {TSquareMode::Red, 9 + 255, 12, {77, 255, 255}},
      {TSquareMode::Red, 9, 12 + 255, {77, 0, 0}},
      {TSquareMode::Red, 9 + 100, 12 + 55, {77, 200, 100}},
      {TSquareMode::Green, 9 + 255, 12, {255, 10, 255}},
      {TSquareMode::Blue, 9 + 255, 12 + 255, {255, 0, 20}},
      {TSquareMode::Red, 275, 12, {255, 10, 20}},
      {TSquareMode::Red, 275 + 19, 12 + 255, {0, 10, 20}},
      {TSquareMode::Green, 280, 12 + 5, {77, 250, 20}},
      {TSquareMode::Blue, 280, 12 + 55, {77, 10, 200}},
  };
  for (const auto& C : Cases) {
    TSquarePicture Page;
    Page.SetMode(C.Mode);
    Page.SetColour(RGBCouleur(77, 10, 20));
    EXPECT_TRUE(Page.MouseDown(C.X, C.Y));
    EXPECT_EQ(Page.Colour().RGB, C.RGB) << C.X << "," << C.Y;
  }
}

TEST(SquarePicture, DragsClampUntilTheRelease) {
  TSquarePicture Page;
  Page.SetColour(RGBCouleur(77, 10, 20));
  ASSERT_TRUE(Page.MouseDown(9 + 10, 12 + 10));
  EXPECT_EQ(Page.DragMode(), 1);
  // Left of the square clamps blue to 0, and below it clamps green to 0; red belongs to the slider
  // and stays 77.
  EXPECT_TRUE(Page.MouseMove(-40, 500));
  EXPECT_EQ(Page.Colour().RGB, (TRGBBytes{77, 0, 0}));
  // The release applies its own position before it ends the drag, so this last point counts as a
  // pick.
  EXPECT_TRUE(Page.MouseUp(1000, -9));
  EXPECT_EQ(Page.Colour().RGB, (TRGBBytes{77, 255, 255}));
  EXPECT_EQ(Page.DragMode(), 0);
  EXPECT_FALSE(Page.MouseMove(9 + 10, 12 + 10));

  // The slider: its top row gives red 255, below it red 0.
  ASSERT_TRUE(Page.MouseDown(280, 12));
  EXPECT_EQ(Page.Colour().RGB[0], 255);
  // Column 0 is far from the slider, but the drag stays with the part that was pressed and just
  // the row matters.
  EXPECT_TRUE(Page.MouseMove(0, 400));
  EXPECT_EQ(Page.Colour().RGB[0], 0);
  Page.MouseUp(0, 400);

  // Beside the slider, between the two, and below: nothing.
  for (const QPoint P : {QPoint(275 + 20, 50), QPoint(270, 50), QPoint(100, 12 + 256)}) {
    EXPECT_FALSE(Page.MouseDown(P.x(), P.y()));
    // No drag was started by the missed press, so the release has nothing to apply and returns
    // false.
    EXPECT_FALSE(Page.MouseUp(P.x(), P.y()));
  }
}

TEST(SquarePicture, HSBModePicks) {
  TSquarePicture Page;
  TCouleur Start;
  Start.SetHSB(200, 50, 50);
  Page.SetColour(Start);
  Page.SetMode(TSquareMode::Hue);
  // The bottom row: 100 - 255 x 0.3921 leaves a trace of brightness, not 0.
  ASSERT_TRUE(Page.MouseDown(9, 12 + 255));
  EXPECT_EQ(Page.Colour().HSB.Hue, 200);
  EXPECT_EQ(Page.Colour().HSB.Saturation, 0);
  EXPECT_FLOAT_EQ(Page.Colour().HSB.Brightness, static_cast<float>(100 - 255 * 0.3921));
  // 255 x 0.3921 = 99.9855, which leaves about 0.0145. The bound guards against a change that
  // would make the bottom row plain black.
  EXPECT_GT(Page.Colour().HSB.Brightness, 0.01f);
  Page.MouseUp(9 + 255, 12);
  EXPECT_EQ(Page.Colour().HSB.Saturation, 100);
  EXPECT_EQ(Page.Colour().HSB.Brightness, 100);
  // The hue slider: top 359, bottom 0.
  Page.MouseDown(280, 12);
  EXPECT_EQ(Page.Colour().HSB.Hue, 359);
  Page.MouseUp(280, 12 + 255);
  EXPECT_EQ(Page.Colour().HSB.Hue, 0);

  Page.SetMode(TSquareMode::Saturation);
  Page.MouseDown(9 + 128, 12 + 51);
  EXPECT_EQ(Page.Colour().HSB.Hue, 180);
  EXPECT_EQ(Page.Colour().HSB.Saturation, 100);
  // Row 51 has to give 80 to float precision, that is 100 - 51 x 100 / 255. The factor 0.3921 of
  // the hue mode would give 80.003 and fail, so the two scales cannot be merged.
  EXPECT_FLOAT_EQ(Page.Colour().HSB.Brightness, 80);
  Page.MouseUp(9 + 128, 12 + 51);
  Page.MouseDown(280, 12 + 51);
  EXPECT_FLOAT_EQ(Page.Colour().HSB.Saturation, 80);
  EXPECT_EQ(Page.Colour().HSB.Hue, 180);
}

TEST(SquarePicture, PixelsOfTheModes) {
  TSquarePicture Page;
  Page.SetColour(RGBCouleur(77, 10, 20));
  const int32_t L = 9, T = 12;
  struct TCase {
    TSquareMode Mode;
    QRgb Square;  // at offsets (30, 100)
    QRgb Slider;  // at row 100
  };
  // In the hue mode the offset (30, 100) gives saturation 30 x 0.3921 = 11.8, so 12, and
  // brightness 100 - 39.2 = 60.8, so 61. Slider row 100 gives hue 359 x 155 / 255 = 218.
  const TCase Cases[] = {
      {TSquareMode::Red, qRgb(77, 155, 30), qRgb(155, 10, 20)},
      {TSquareMode::Green, qRgb(155, 10, 30), qRgb(77, 155, 20)},
      {TSquareMode::Blue, qRgb(30, 155, 20), qRgb(77, 10, 155)},
      {TSquareMode::Hue, BytesToRgb(HSBToRGB(Page.Colour().HSB.Hue, 12, 61)),
       BytesToRgb(HSBToRGB(218, 100, 100))},
  };
  for (const auto& C : Cases) {
    Page.SetMode(C.Mode);
    // Away from the marks: black-ish colour puts the circle near the square's bottom-left.
    EXPECT_EQ(Page.Picture().pixel(L + 30, T + 100), C.Square) << int(C.Mode);
    EXPECT_EQ(Page.Picture().pixel(275 + 10, T + 100), C.Slider) << int(C.Mode);
  }
  EXPECT_EQ(Page.Swatch().pixel(3 + 20, 120 + 20), qRgb(77, 10, 20));
  // The sunken frame's black and white outer columns.
  EXPECT_EQ(Page.Swatch().pixel(3 + 41, 120 + 20), qRgb(0, 0, 0));
  EXPECT_EQ(Page.Swatch().pixel(3 + 42, 120 + 20), qRgb(255, 255, 255));
}

TEST(SquarePicture, MarksOfAnOldModeOrColourAreNeverLeftBehind) {
  TSquarePicture Page;
  Page.SetColour(RGBCouleur(90, 140, 200));
  const QImage First = Page.Picture().copy();
  // Blue 200 sets the column and green 140 the row, counted from the bottom; red 90 sets the
  // arrows in the same way.
  EXPECT_EQ(Page.CircleMark(), QPoint(9 + 200, 12 + 255 - 140));
  EXPECT_EQ(Page.ArrowRow(), 12 + 255 - 90);
  // The left arrow's tip and the circle's edge are inverted.
  const QPoint Tip(275 - 3, Page.ArrowRow());
  // The mask flips the three colour bytes and leaves the alpha byte alone. Marks drawn by
  // inversion disappear when the same pixels are inverted again.
  EXPECT_EQ(First.pixel(Tip), kButtonFaceColour ^ 0x00FFFFFF);
  EXPECT_EQ(First.pixel(Page.CircleMark() + QPoint(-5, 0)), qRgb(90, 140, 200 - 5) ^ 0x00FFFFFF);

  // The detour passes through other modes and a pick with a different colour. Comparing the whole
  // picture afterwards catches a mark that was removed at a wrong place or not at all.
  Page.SetMode(TSquareMode::Blue);
  Page.SetMode(TSquareMode::Brightness);
  Page.MouseDown(9 + 40, 12 + 40);
  Page.MouseUp(9 + 40, 12 + 40);
  Page.SetMode(TSquareMode::Red);
  Page.SetColour(RGBCouleur(90, 140, 200));
  EXPECT_EQ(Page.Picture(), First);
}

TEST(SquarePicture, FieldsAreRoundedAndRedrawTheSquare) {
  TSquarePicture Page;
  Page.SetFromRGBFields(200, 80, 30);
  // The largest channel is 200 and the smallest 30: saturation 170 / 200 = 85, brightness 200 /
  // 255 = 78.4, so 78, and hue 60 x 50 / 170 = 17.6, so 18.
  EXPECT_EQ(Page.Fields(), (TSquareFields{200, 80, 30, 18, 85, 78}));
  EXPECT_EQ(Page.Picture().pixel(9 + 30, 12 + 100), qRgb(200, 155, 30));
  Page.SetFromHSBFields(120, 100, 100);
  EXPECT_EQ(Page.Colour().RGB, (TRGBBytes{0, 255, 0}));
  EXPECT_EQ(Page.Picture().pixel(9 + 30, 12 + 100), qRgb(0, 155, 30));
}

TEST(SquarePicture, HSBModesNeedAnOpenableFlagFile) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  EXPECT_FALSE(SquareHsbModesAvailable(QString()));
  EXPECT_FALSE(SquareHsbModesAvailable(Dir.path()));
  {
    QFile Flag(Dir.filePath("TSV.DAT"));
    ASSERT_TRUE(Flag.open(QIODevice::WriteOnly));
  }
  EXPECT_TRUE(SquareHsbModesAvailable(Dir.path()));  // empty: only its presence counts

  // One that exists but cannot be opened leaves the modes off instead of failing.
  QTemporaryDir Other;
  // A directory of that name exists but cannot be opened as a file, which gives this case even
  // when the test runs as root.
  ASSERT_TRUE(QDir(Other.path()).mkdir("TSV.DAT"));
  EXPECT_FALSE(SquareHsbModesAvailable(Other.path()));
  // Root may read files regardless of their permission bits, so the check below would fail for
  // that user and is skipped.
  if (geteuid() != 0) {
    // With write permission alone the file can no longer be opened for reading, although it was
    // accepted a moment ago.
    ASSERT_TRUE(QFile::setPermissions(Dir.filePath("TSV.DAT"), QFileDevice::WriteOwner));
    EXPECT_FALSE(SquareHsbModesAvailable(Dir.path()));
  }
}

}  // namespace
