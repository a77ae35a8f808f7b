// The mesh library's editing operations on generated grids of up to a million triangles, with a
// full selection: subdivision, hollow, triangle joining, proxy baking and spline bending. Sizes
// from 250,000 triangles up show the growth.

#include <benchmark/benchmark.h>

#include "../tests/vxmfile/vxm_fixtures.h"

// ---- Hollow: the other side and the walls of a full selection ----

#include "model/hollow.h"

namespace {

// A grid of Triangles triangles, 500 rows of quads, every triangle selected.
TMeshA SelectedGrid(int64_t Triangles) {
  vxmfixtures::TGridOptions Options;
  Options.Rows = 500;
  Options.Columns = static_cast<int32_t>(Triangles / (2 * Options.Rows));
  TMeshA m = vxmfixtures::GridMesh("Grid", Options);
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
  return m;
}

void BM_HollowFullSelection(benchmark::State& State) {
  const TMeshA Source = SelectedGrid(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA m = Source;
    State.ResumeTiming();
    benchmark::DoNotOptimize(HollowFaceGroup(m, 0, THollowKind::OtherSideAndCountur, 0.1f));
    State.PauseTiming();
    m = TMeshA{};
    State.ResumeTiming();
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_HollowFullSelection)
    ->Arg(250'000)
    ->Arg(500'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
