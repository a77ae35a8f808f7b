#include "common/bitmap_helpers.h"

#include <gtest/gtest.h>

#include "engine/random_generator.h"

namespace {

// A 24-bit picture whose channels vary with position, so every byte is distinct enough to show
// a wrong mapping.
QImage Pattern(int W, int H) {
  QImage I(W, H, QImage::Format_RGB888);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      I.setPixelColor(X, Y, QColor((X * 7) % 256, (Y * 13) % 256, (X + Y) % 256));
  return I;
}

QImage Solid(int W, int H, QColor C) {
  QImage I(W, H, QImage::Format_RGB888);
  I.fill(C);
  return I;
}

int MaxChannelDiff(const QImage& A, const QImage& B) {
  int M = 0;
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width() * 3; ++X)
      M = std::max(M, std::abs(A.constScanLine(Y)[X] - B.constScanLine(Y)[X]));
  return M;
}

}  // namespace

TEST(BitmapHelpers, NoiseAmounts) {
  const QImage Base = Pattern(16, 16);
  SetRandomSeed(7);
  for (int Amount : {0, 1}) {
    QImage I = Base;
    AddBitmapNoise(I, Amount, false, false);
    EXPECT_EQ(I, Base) << Amount;
  }
  QImage I = Solid(32, 32, QColor(100, 100, 100));
  AddBitmapNoise(I, 2, false, false);
  bool SawMinusOne = false;
  for (int Y = 0; Y < 32; ++Y)
    for (int X = 0; X < 96; ++X) {
      const int V = I.constScanLine(Y)[X];
      ASSERT_TRUE(V == 99 || V == 100) << V;
      SawMinusOne |= V == 99;
    }
  EXPECT_TRUE(SawMinusOne);
  I = Solid(32, 32, QColor(100, 100, 100));
  AddBitmapNoise(I, 50, true, false);
  for (int Y = 0; Y < 32; ++Y)
    for (int X = 0; X < 32; ++X) {
      const QColor C = I.pixelColor(X, Y);
      ASSERT_TRUE(C.red() == C.green() && C.green() == C.blue());  // one offset per pixel
    }
  I = Solid(4, 4, QColor(250, 3, 128));
  AddBitmapNoise(I, 1000, false, false);  // held in the byte range
  EXPECT_EQ(I.format(), QImage::Format_RGB888);
}

TEST(BitmapHelpers, GammaTable) {
  auto T = GammaTable(1);
  for (int V = 0; V < 256; ++V) ASSERT_EQ(T[V], V);
  T = GammaTable(2);
  EXPECT_EQ(T[64], 128);
  EXPECT_EQ(T[0], 0);
  EXPECT_EQ(T[255], 255);
  // A negative gamma would overflow the table; its entries are held at 255.
  T = GammaTable(-1);
  EXPECT_EQ(T[1], 255);
  EXPECT_EQ(T[0], 0);
  T = GammaTable(0);  // as 0.01: the table becomes v^100
  EXPECT_EQ(T[128], 0);
  EXPECT_EQ(T[254], 172);
  EXPECT_EQ(T[255], 255);
  QImage I = Solid(3, 3, QColor(64, 64, 64));
  GammaCorrectBitmap(I, 2);
  EXPECT_EQ(I.pixelColor(1, 1), QColor(128, 128, 128));
}

TEST(BitmapHelpers, InvertAndGrey) {
  const QImage Base = Pattern(9, 5);
  QImage I = Base;
  InvertBitmap(I);
  EXPECT_EQ(I.pixelColor(2, 3).red(), 255 - Base.pixelColor(2, 3).red());
  InvertBitmap(I);
  EXPECT_EQ(I, Base);
  EXPECT_EQ(GrayColor(0x0000FF), 0x4C4C4Cu);  // pure red: 76
  EXPECT_EQ(GrayColor(0xFFFFFF), 0xFFFFFFu);
  EXPECT_EQ(GrayColor(0x00FF00), 0x969696u);  // 150.45
  I = Solid(2, 2, QColor(255, 0, 0));
  GrayscaleBitmap(I);
  EXPECT_EQ(I.pixelColor(1, 1), QColor(76, 76, 76));
}

TEST(BitmapHelpers, Sharpen) {
  const QImage Flat = Solid(8, 6, QColor(10, 128, 250));
  for (float Amount : {0.0f, 1.0f, 3.0f, 6.0f, 100.0f}) {
    QImage D;
    SharpenBitmapTo(Flat, D, Amount);
    ASSERT_EQ(D.size(), Flat.size());
    EXPECT_LE(MaxChannelDiff(D, Flat), 1) << Amount;
  }
  // A bright dot gets brighter and its direct neighbours darker; the border stays.
  QImage Dot = Solid(5, 5, QColor(100, 100, 100));
  Dot.setPixelColor(2, 2, QColor(150, 150, 150));
  QImage S = Dot;
  SharpenBitmap(S, 3);
  EXPECT_GT(S.pixelColor(2, 2).red(), 150);
  EXPECT_LT(S.pixelColor(2, 1).red(), 100);
  EXPECT_EQ(S.pixelColor(0, 2), Dot.pixelColor(0, 2));
  // One row or one column: copied unchanged.
  const QImage Line = Pattern(7, 1);
  QImage L;
  SharpenBitmapTo(Line, L, 3);
  EXPECT_EQ(L, Line);
}

TEST(BitmapHelpers, Thumbnail) {
  // Small sources are copied whatever Dest's size.
  const QImage Small = Pattern(100, 100);
  QImage D(40, 40, QImage::Format_RGB888);
  MakeThumbnail(Small, D);
  EXPECT_EQ(D, Small);
  // 300 x 300 into 100 x 100 averages 3 x 3 blocks: a picture of flat blocks keeps their colour
  // (the sharpening leaves flat areas as they are).
  QImage Big(300, 300, QImage::Format_RGB888);
  for (int Y = 0; Y < 300; ++Y)
    for (int X = 0; X < 300; ++X)
      Big.setPixelColor(X, Y, X < 150 ? QColor(90, 90, 90) : QColor(200, 10, 40));
  D = QImage(100, 100, QImage::Format_RGB888);
  MakeThumbnail(Big, D);
  ASSERT_EQ(D.size(), QSize(100, 100));
  EXPECT_EQ(D.pixelColor(20, 50), QColor(89, 89, 89));  // (sum x (65535 div 9)) shr 16
  EXPECT_EQ(D.pixelColor(80, 50), QColor(199, 9, 39));
  // A 3 x 3 block of one bright pixel averages down.
  QImage One = Solid(300, 300, QColor(0, 0, 0));
  One.setPixelColor(0, 0, QColor(180, 180, 180));
  MakeThumbnail(One, D);
  EXPECT_EQ(D.pixelColor(0, 0).red(), 19);
}

TEST(BitmapHelpers, ThumbnailLargerThanTheSourceSamplesInsteadOfDividingByZero) {
  const QImage Wide = Pattern(400, 120);
  QImage D(200, 240, QImage::Format_RGB888);
  MakeThumbnail(Wide, D);
  ASSERT_EQ(D.size(), QSize(200, 240));
  // Rows are doubled: without the sharpening of the inner pixels, row 0 and row 1 would be the
  // same; the first column is never sharpened.
  EXPECT_EQ(D.pixelColor(0, 0), D.pixelColor(0, 1));
  QImage Empty(0, 0, QImage::Format_RGB888);
  MakeThumbnail(Wide, Empty);
  EXPECT_TRUE(Empty.isNull() || Empty.size().isEmpty());
}

TEST(BitmapHelpers, GlyphsAndStrips) {
  QImage G = MakeColorGlyph(0, 16, 16);
  EXPECT_EQ(G.pixelColor(5, 5), QColor(0, 0, 0));
  EXPECT_EQ(G.pixelColor(0, 15), QColor(255, 255, 255));
  G = MakeColorGlyph(0x0000FF, 4, 4);
  EXPECT_EQ(G.pixelColor(1, 1), QColor(255, 0, 0));
  EXPECT_EQ(G.pixelColor(0, 3), QColor(0, 0, 0));
  const QImage M = MaskGlyph(G);
  EXPECT_EQ(qAlpha(M.pixel(0, 3)), 0);
  EXPECT_EQ(qAlpha(M.pixel(1, 1)), 255);

  const QImage Strip = Pattern(48, 24);
  EXPECT_EQ(ImageStripError(Strip, "icons.bmp", 3),
            "Error loading pictures from file 'icons.bmp' !\r\n Picture count: 2\r\n Minimum "
            "picture count: 3");
  EXPECT_TRUE(ImageStripError(Strip, "icons.bmp", -1).isEmpty());
  EXPECT_TRUE(ImageStripError(Strip, "icons.bmp", 2).isEmpty());
  EXPECT_EQ(ImageStripError(Pattern(50, 24), "a.bmp", -1),
            "Error loading pictures from file 'a.bmp' !\r\n Picture width  / 24 = 2.08\r\n Picture "
            "height / 24 = 1.00");
  const auto Cells = CutImageStrip(Pattern(48, 48));
  ASSERT_EQ(Cells.size(), 4u);
  EXPECT_EQ(Cells[1].size(), QSize(24, 24));
  EXPECT_EQ(Cells[1].pixelColor(3, 2), Pattern(48, 48).pixelColor(27, 2));
}
