/*
 * Checks the blur from its kernel up to whole pictures: first the size and weights for a radius,
 * then the effect of GBlur on flat, single-spot and varied pictures, and last the input it refuses
 * by throwing.
 */
#include "texture/gaussian_blur.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(GaussianBlur, KernelSizesAndCentreWeights) {
  struct TCase {
    double Radius;
    // Taps on each side of the centre, so there are 2 * Size + 1 weights. Radius 200 is held to 99
    // taps, whose 199 weights are nearly equal: about 1 / 199 = 0.0050.
    int32_t Size;
    float Centre;
  };
  const std::vector<TCase> Cases = {
      {0.5, 1, 0.787f}, {1, 2, 0.403f},    {2, 5, 0.201f},     {3, 8, 0.134f},  {5, 14, 0.080f},
      {10, 30, 0.040f}, {50, 99, 0.0084f}, {200, 99, 0.0050f}, {-1, 2, 0.403f},
  };
  for (const TCase& C : Cases) {
    TGaussKernel K;
    MakeGaussianKernel(K, C.Radius, 255, 1);
    EXPECT_EQ(K.Size, C.Size) << C.Radius;
    EXPECT_NEAR(K.Weight(0), C.Centre, 0.0006) << C.Radius;
    double Sum = 0;
    for (int32_t J = -K.Size; J <= K.Size; ++J) Sum += K.Weight(J);
    EXPECT_NEAR(Sum, 1.0, 1e-6) << C.Radius;
  }
}

TEST(GaussianBlur, WhiteStaysWhiteAndOnePixelSpreads) {
  QImage White(6, 5, QImage::Format_RGB32);
  White.fill(Qt::white);
  // The kernel reaches past the edges here; weight lost there, or a sum truncated to 254, would
  // darken the white.
  GBlur(White, 1.1);
  for (int Y = 0; Y < 5; ++Y)
    for (int X = 0; X < 6; ++X) ASSERT_EQ(White.pixel(X, Y), qRgb(255, 255, 255)) << X << Y;

  // Radius 1 has 2 taps a side: the spot stays inside the 5 x 5 block around it (its corners
  // truncate to 0) and its centre keeps about 0.403^2 of the white.
  QImage Dot(9, 9, QImage::Format_RGB32);
  Dot.fill(Qt::black);
  Dot.setPixel(4, 4, qRgb(255, 255, 255));
  GBlur(Dot, 1);
  EXPECT_EQ(Dot.pixel(4, 4), qRgb(41, 41, 41));
  // One pixel at full reach along each axis, so a missing horizontal or vertical pass fails.
  EXPECT_GT(qRed(Dot.pixel(2, 4)), 0);
  EXPECT_GT(qRed(Dot.pixel(4, 6)), 0);
  for (int Y = 0; Y < 9; ++Y)
    for (int X = 0; X < 9; ++X) {
      const bool Outside = std::abs(X - 4) > 2 || std::abs(Y - 4) > 2;
      EXPECT_TRUE(!Outside || Dot.pixel(X, Y) == qRgb(0, 0, 0)) << X << "," << Y;
    }
}

TEST(GaussianBlur, ThreeAndFourBytePixelsBlurAlikeAndAlphaIsKept) {
  QImage A(7, 4, QImage::Format_ARGB32);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 7; ++X) A.setPixel(X, Y, qRgba(X * 30, Y * 60, (X + Y) * 20, X * 35 + Y));
  // B has the same colours without alpha, so equal results show that alpha does not weight the
  // colours.
  QImage B = A.convertToFormat(QImage::Format_RGB888);
  const QImage Before = A;
  GBlur(A, 1.5);
  GBlur(B, 1.5);
  EXPECT_EQ(A.format(), QImage::Format_ARGB32);
  // Guards against a blur that does nothing, which would pass the other checks.
  bool Changed = false;
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 7; ++X) {
      EXPECT_EQ(qAlpha(A.pixel(X, Y)), qAlpha(Before.pixel(X, Y)));
      EXPECT_EQ(A.pixel(X, Y) & 0xFFFFFF, B.pixel(X, Y) & 0xFFFFFF) << X << "," << Y;
      Changed |= A.pixel(X, Y) != Before.pixel(X, Y);
    }
  EXPECT_TRUE(Changed);
}

TEST(GaussianBlur, RefusalsLeaveThePictureAsItWas) {
  QImage I(3, 3, QImage::Format_RGB32);
  I.fill(Qt::black);
  I.setPixel(1, 1, qRgb(255, 255, 255));
  // The bright spot would reveal even a partial blur, so a refusal must leave every pixel
  // unwritten.
  const QImage Before = I;
  EXPECT_THROW(GBlur(I, 0), EGBlurError);
  EXPECT_EQ(I, Before);
  QImage Indexed = I.convertToFormat(QImage::Format_Indexed8);
  const QImage IndexedBefore = Indexed;
  EXPECT_THROW(GBlur(Indexed, 1), EGBlurError);
  EXPECT_EQ(Indexed, IndexedBefore);
}

}  // namespace
