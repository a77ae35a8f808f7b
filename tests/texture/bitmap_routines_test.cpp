#include "texture/bitmap_routines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A W x H picture whose red channel holds Red[y * W + x] (green and blue 0).
QImage RedPicture(int32_t W, int32_t H, const std::vector<int>& Red) {
  QImage I(W, H, QImage::Format_RGB32);
  for (int32_t Y = 0; Y < H; ++Y) {
    auto* Row = reinterpret_cast<QRgb*>(I.scanLine(Y));
    for (int32_t X = 0; X < W; ++X) Row[X] = qRgb(Red[static_cast<size_t>(Y * W + X)], 0, 0);
  }
  return I;
}

std::vector<int> Reds(const QImage& I) {
  std::vector<int> R;
  for (int32_t Y = 0; Y < I.height(); ++Y)
    for (int32_t X = 0; X < I.width(); ++X) R.push_back(qRed(I.pixel(X, Y)));
  return R;
}

TEST(BitmapRoutines, RoundHalfUp) {
  const std::vector<std::pair<double, int32_t>> Cases = {{0, 0},    {0.4999, 0}, {0.5, 1},
                                                         {2.49, 2}, {2.5, 3},    {7.75, 8}};
  for (const auto& [X, Want] : Cases) EXPECT_EQ(RoundHalfUp(X), Want) << X;
}

TEST(BitmapRoutines, ResampleSpansIncludeBothEnds) {
  // Red = 10 x + 40 y: each destination pixel is the mean of its inclusive spans, the spans of
  // neighbours sharing their border row and column.
  std::vector<int> Src;
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 4; ++X) Src.push_back(10 * X + 40 * Y);
  QImage I = RedPicture(4, 4, Src);
  ASSERT_TRUE(ResampleBitmap(I, 2, 2));
  ASSERT_EQ(I.size(), QSize(2, 2));
  // (0,0): rows and columns 0..2; (1,0): columns 2..3; row spans likewise.
  EXPECT_EQ(Reds(I), (std::vector<int>{50, 65, 110, 125}));
}

TEST(BitmapRoutines, ResampleEdgeCases) {
  // A uniform picture keeps its colour at the same size; any other changes.
  QImage Flat = RedPicture(3, 3, std::vector<int>(9, 77));
  ASSERT_TRUE(ResampleBitmap(Flat, 3, 3));
  EXPECT_EQ(Reds(Flat), std::vector<int>(9, 77));
  QImage Ramp = RedPicture(3, 1, {0, 90, 180});
  ASSERT_TRUE(ResampleBitmap(Ramp, 3, 1));
  EXPECT_EQ(Reds(Ramp), (std::vector<int>{45, 135, 180}));

  // Doubling: the last row's span starts past the clamped end and takes the nearest pixel.
  QImage Column = RedPicture(1, 2, {0, 100});
  ASSERT_TRUE(ResampleBitmap(Column, 1, 4));
  EXPECT_EQ(Reds(Column), (std::vector<int>{50, 100, 100, 100}));

  // A size of 0 is refused and leaves the picture as it was.
  QImage Keep = RedPicture(2, 1, {1, 2});
  EXPECT_FALSE(ResampleBitmap(Keep, 0, 5));
  EXPECT_FALSE(ResampleBitmap(Keep, 5, -1));
  EXPECT_EQ(Keep.size(), QSize(2, 1));
  QImage Null;
  EXPECT_FALSE(ResampleBitmap(Null, 2, 2));
}

TEST(BitmapRoutines, ResampleKeepsAndAveragesAlpha) {
  QImage I(2, 1, QImage::Format_ARGB32);
  I.setPixel(0, 0, qRgba(255, 0, 0, 0));
  I.setPixel(1, 0, qRgba(255, 0, 0, 200));
  ASSERT_TRUE(ResampleBitmap(I, 1, 1));
  EXPECT_EQ(I.format(), QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(I.pixel(0, 0)), 100);
  EXPECT_EQ(qRed(I.pixel(0, 0)), 255);
}

TEST(BitmapRoutines, FlipModesOnASquare) {
  // 1 2 3 / 4 5 6 / 7 8 9; the transposing modes are not resampled on a square picture.
  const std::vector<int> Src = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<std::vector<int>> Want = {
      {3, 2, 1, 6, 5, 4, 9, 8, 7},  // Horizontal
      {7, 8, 9, 4, 5, 6, 1, 2, 3},  // Vertical
      {9, 8, 7, 6, 5, 4, 3, 2, 1},  // Horizontal and Vertical: half turn
      {1, 4, 7, 2, 5, 8, 3, 6, 9},  // Invert: transposition
      {7, 4, 1, 8, 5, 2, 9, 6, 3},  // Invert + Horizontal: quarter turn
      {3, 6, 9, 2, 5, 8, 1, 4, 7},  // Invert + Vertical: the other quarter turn
      {9, 6, 3, 8, 5, 2, 7, 4, 1},  // Invert + both: the other diagonal
  };
  for (int32_t Mode = 0; Mode <= 6; ++Mode) {
    QImage I = RedPicture(3, 3, Src);
    ASSERT_TRUE(FlipTransposeBitmap(I, 0, 0, 3, 3, Mode)) << Mode;
    EXPECT_EQ(Reds(I), Want[static_cast<size_t>(Mode)]) << Mode;
  }
}

TEST(BitmapRoutines, TranspositionOfALargerSquareMovesEveryPixelAcrossTheDiagonal) {
  // Larger than one block of the in-place transposition, and not a multiple of it.
  const int N = 70;
  QImage I(N, N, QImage::Format_RGB32);
  for (int Y = 0; Y < N; ++Y)
    for (int X = 0; X < N; ++X) I.setPixel(X, Y, qRgb(X, Y, 0));
  ASSERT_TRUE(FlipTransposeBitmap(I, 0, 0, N, N, 3));
  for (int Y = 0; Y < N; ++Y)
    for (int X = 0; X < N; ++X) ASSERT_EQ(I.pixel(X, Y), qRgb(Y, X, 0)) << X << "," << Y;
}

TEST(BitmapRoutines, FlipTransposeOfANonSquarePictureKeepsItsSize) {
  // Rows 0 and 100; transposed into two columns, then stretched back to 4 x 2.
  QImage I = RedPicture(4, 2, {0, 0, 0, 0, 100, 100, 100, 100});
  ASSERT_TRUE(FlipTransposeBitmap(I, 0, 0, 4, 2, 3));
  EXPECT_EQ(I.size(), QSize(4, 2));
  EXPECT_EQ(Reds(I), (std::vector<int>{50, 100, 100, 100, 50, 100, 100, 100}));
}

TEST(BitmapRoutines, FlipRefusesAnEmptyRectangle) {
  const std::vector<int> Src = {1, 2, 3, 4};
  QImage I = RedPicture(2, 2, Src);
  EXPECT_FALSE(FlipTransposeBitmap(I, 1, 0, 1, 2, 0));
  QImage Thin = RedPicture(1, 4, Src);
  EXPECT_FALSE(FlipTransposeBitmap(Thin, 0, 0, 1, 4, 1));
  EXPECT_EQ(Reds(I), Src);
  EXPECT_EQ(Reds(Thin), Src);
}

TEST(BitmapRoutines, ChessboardCentresItsPartialCells) {
  QImage I(100, 16, QImage::Format_RGB32);
  const TColorRef Red = 0x0000FF, Blue = 0xFF0000;
  ASSERT_TRUE(DrawChessboard(I, 16, 16, Red, Blue, true));
  // Runs of one colour along the first row: 2-pixel partial cells at both edges.
  std::vector<int> Runs;
  QRgb Last = 0;
  for (int X = 0; X < 100; ++X) {
    const QRgb C = I.pixel(X, 0);
    if (X == 0 || C != Last)
      Runs.push_back(1);
    else
      ++Runs.back();
    Last = C;
  }
  EXPECT_EQ(Runs, (std::vector<int>{2, 16, 16, 16, 16, 16, 16, 2}));
  EXPECT_EQ(I.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(I.pixel(2, 0), qRgb(0, 0, 255));

  // Width only: vertical stripes; no size at all: nothing drawn.
  QImage S(8, 4, QImage::Format_RGB32);
  S.fill(Qt::green);
  ASSERT_TRUE(DrawChessboard(S, 2, 0, Red, Blue, false));
  for (int X = 0; X < 8; ++X) EXPECT_EQ(S.pixel(X, 3), S.pixel(X, 0)) << X;
  EXPECT_NE(S.pixel(0, 0), S.pixel(2, 0));
  QImage G(4, 4, QImage::Format_RGB32);
  G.fill(Qt::green);
  EXPECT_FALSE(DrawChessboard(G, 0, 0, Red, Blue, true));
  EXPECT_EQ(G.pixel(1, 1), QColor(Qt::green).rgb());
}

TEST(BitmapRoutines, MixChannelsKeepsAlpha) {
  struct TCase {
    int32_t Kind;
    int R, G, B;
  };
  const std::vector<TCase> Cases = {
      {0, 20, 10, 30}, {1, 30, 20, 10}, {2, 10, 30, 20},  {3, 30, 10, 20},
      {4, 20, 30, 10}, {5, 10, 10, 30}, {6, 10, 20, 10},  {7, 30, 20, 30},
      {8, 10, 30, 30}, {9, 20, 20, 30}, {10, 10, 20, 20}, {11, 10, 20, 30},
  };
  for (const TCase& C : Cases) {
    QImage I(1, 1, QImage::Format_ARGB32);
    I.setPixel(0, 0, qRgba(10, 20, 30, 99));
    MixChannels(I, C.Kind);
    EXPECT_EQ(I.pixel(0, 0), qRgba(C.R, C.G, C.B, 99)) << C.Kind;
  }
}

TEST(BitmapRoutines, Quake1Palette) {
  const TPalette256& P = Quake1Palette();
  const std::vector<int> Greys = {0, 15, 31, 47, 63, 75, 91, 107};
  for (size_t I = 0; I < Greys.size(); ++I)
    EXPECT_EQ(P[I],
              (std::array<uint8_t, 3>{uint8_t(Greys[I]), uint8_t(Greys[I]), uint8_t(Greys[I])}));
  EXPECT_EQ(P[255], (std::array<uint8_t, 3>{159, 91, 83}));

  struct TCase {
    QRgb In, Out;
  };
  const std::vector<TCase> Cases = {
      {qRgb(255, 0, 0), qRgb(255, 0, 0)},  // a palette colour stays
      {qRgb(250, 5, 3), qRgb(255, 0, 0)},  // nearest by the sum of differences
      {qRgb(16, 16, 16), qRgb(15, 15, 15)},
      {qRgb(107, 107, 151), qRgb(107, 107, 151)},
  };
  for (const TCase& C : Cases) {
    QImage I(1, 1, QImage::Format_ARGB32);
    I.setPixel(0, 0, (C.In & 0xFFFFFF) | 0x40000000u);
    ASSERT_TRUE(ApplyQuake1Palette(I));
    EXPECT_EQ(I.pixel(0, 0), (C.Out & 0xFFFFFF) | 0x40000000u) << std::hex << C.In;
  }
  // Black is both entry 0 and entry 48: the first wins.
  EXPECT_EQ(NearestQuake1Entry(0, 0, 0), 0);
}

TEST(BitmapRoutines, PaletteOfALargePictureMatchesEachPixelsNearestEntry) {
  // Large pictures look each colour up once; repeated and new colours must both come out right.
  QImage I(300, 300, QImage::Format_RGB32);
  for (int Y = 0; Y < 300; ++Y)
    for (int X = 0; X < 300; ++X) I.setPixel(X, Y, qRgb(X % 256, Y % 256, (X * Y) % 251));
  const QImage Before = I;
  ASSERT_TRUE(ApplyQuake1Palette(I));
  for (int Y = 0; Y < 300; Y += 7)
    for (int X = 0; X < 300; X += 5) {
      const QRgb C = Before.pixel(X, Y);
      const auto& E = Quake1Palette()[static_cast<size_t>(
          NearestQuake1Entry(uint8_t(qRed(C)), uint8_t(qGreen(C)), uint8_t(qBlue(C))))];
      ASSERT_EQ(I.pixel(X, Y), qRgb(E[0], E[1], E[2])) << X << "," << Y;
    }
}

}  // namespace
