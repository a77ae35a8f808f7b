// Redrawing a colour picker page for a new colour, as a drag does on every mouse move: the
// 256 x 256 square with its slider in each mode, the seven strips, the hue circle's square and
// the named colours page's harmony grid.
// A drag follows the mouse when each stays well within 5 ms.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "common/colour_hue_circle.h"
#include "common/colour_named.h"
#include "common/colour_square_slider.h"
#include "common/colour_strips.h"

namespace {

// A walk through colours that changes every component from one step to the next.
TCouleur StepColour(uint32_t& Step) {
  ++Step;
  TCouleur C;
  C.SetRGB(static_cast<uint8_t>(Step * 37), static_cast<uint8_t>(Step * 101 + 50),
           static_cast<uint8_t>(Step * 13 + 200));
  return C;
}

void BM_SquarePageNewColour(benchmark::State& State) {
  TSquarePicture Page;
  Page.SetMode(static_cast<TSquareMode>(State.range(0)));
  uint32_t Step = 0;
  for (auto _ : State) {
    Page.SetColour(StepColour(Step));
    benchmark::DoNotOptimize(Page.Picture().constBits());
  }
}
// Red, green, blue, hue, saturation, brightness.
BENCHMARK(BM_SquarePageNewColour)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_SquarePageDragOnSquare(benchmark::State& State) {
  TSquarePicture Page;
  Page.SetMode(static_cast<TSquareMode>(State.range(0)));
  Page.MouseDown(100, 100);
  int32_t X = 0;
  for (auto _ : State) {
    X = (X + 7) % 256;
    Page.MouseMove(9 + X, 12 + 255 - X);
    benchmark::DoNotOptimize(Page.Picture().constBits());
  }
}
BENCHMARK(BM_SquarePageDragOnSquare)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_StripsPageNewColour(benchmark::State& State) {
  TStripsPicture Page;
  uint32_t Step = 0;
  for (auto _ : State) {
    Page.SetColour(StepColour(Step));
    benchmark::DoNotOptimize(Page.Picture().constBits());
  }
}
BENCHMARK(BM_StripsPageNewColour)->Unit(benchmark::kMicrosecond);

void BM_HueCirclePageNewColour(benchmark::State& State) {
  THueCirclePicture Page;
  uint32_t Step = 0;
  for (auto _ : State) {
    Page.SetColour(StepColour(Step));
    benchmark::DoNotOptimize(Page.Circle().constBits());
  }
}
BENCHMARK(BM_HueCirclePageNewColour)->Unit(benchmark::kMicrosecond);

// The named colours page rebuilds its harmony grid for every new colour while "Update" is ticked.
void BM_NamedPageNewColour(benchmark::State& State) {
  uint32_t Step = 0;
  for (auto _ : State) {
    const QImage Grid = BuildHarmonyGrid(StepColour(Step).Color);
    benchmark::DoNotOptimize(Grid.constBits());
  }
}
BENCHMARK(BM_NamedPageNewColour)->Unit(benchmark::kMicrosecond);

}  // namespace
