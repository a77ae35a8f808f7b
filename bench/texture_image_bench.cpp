// The texture image commands' raster routines on a 2048 x 2048 texture.

#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdint>

#include "texture/bitmap_routines.h"
#include "texture/gaussian_blur.h"

namespace {

constexpr int kSide = 2048;

// A photograph-like texture: smooth gradients with fine noise, so that neighbouring pixels
// differ a little and most colours repeat somewhere.
const QImage& Texture() {
  static const QImage I = [] {
    QImage T(kSide, kSide, QImage::Format_RGB32);
    uint32_t Seed = 12345;
    for (int Y = 0; Y < kSide; ++Y) {
      auto* Row = reinterpret_cast<QRgb*>(T.scanLine(Y));
      for (int X = 0; X < kSide; ++X) {
        Seed = Seed * 1103515245u + 12345u;
        const int N = static_cast<int>((Seed >> 16) & 15);
        Row[X] = qRgb((X / 8 + N) & 255, (Y / 8 + N) & 255, ((X + Y) / 16 + N) & 255);
      }
    }
    return T;
  }();
  return I;
}

void BM_BlurRadius10(benchmark::State& State) {
  for (auto _ : State) {
    QImage I = Texture().copy();
    GBlur(I, 10);
    benchmark::DoNotOptimize(I.constBits());
  }
}
BENCHMARK(BM_BlurRadius10)->Unit(benchmark::kMillisecond);

void BM_ResampleHalfAndBack(benchmark::State& State) {
  for (auto _ : State) {
    QImage I = Texture().copy();
    ResampleBitmap(I, kSide / 2, kSide / 2);
    ResampleBitmap(I, kSide, kSide);
    benchmark::DoNotOptimize(I.constBits());
  }
}
BENCHMARK(BM_ResampleHalfAndBack)->Unit(benchmark::kMillisecond);

// Mode 2 mirrors both ways, 4 is a quarter turn (a transposition and a mirror).
void BM_Flip(benchmark::State& State) {
  const auto Mode = static_cast<int32_t>(State.range(0));
  for (auto _ : State) {
    QImage I = Texture().copy();
    FlipTransposeBitmap(I, 0, 0, kSide, kSide, Mode);
    benchmark::DoNotOptimize(I.constBits());
  }
}
BENCHMARK(BM_Flip)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_MixChannels(benchmark::State& State) {
  for (auto _ : State) {
    QImage I = Texture().copy();
    MixChannels(I, 3);
    benchmark::DoNotOptimize(I.constBits());
  }
}
BENCHMARK(BM_MixChannels)->Unit(benchmark::kMillisecond);

void BM_Quake1Palette(benchmark::State& State) {
  for (auto _ : State) {
    QImage I = Texture().copy();
    ApplyQuake1Palette(I);
    benchmark::DoNotOptimize(I.constBits());
  }
}
BENCHMARK(BM_Quake1Palette)->Unit(benchmark::kMillisecond);

}  // namespace
