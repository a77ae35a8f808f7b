// The mesh library's editing operations on generated grids of up to a million triangles, with a
// full selection: subdivision, hollow, triangle joining, proxy baking and spline bending. Sizes
// from 250,000 triangles up show the growth.

#include <benchmark/benchmark.h>

#include "../tests/vxmfile/vxm_fixtures.h"

// ---- Subdivision into four and the angle join of a full selection ----

#include <cmath>

#include "model/triangle_joining.h"
#include "model/triangle_subdivision.h"

namespace {

// A wavy grid of about Triangles triangles, all selected, both texture layers.
TMeshA SelectedGrid(int64_t Triangles) {
  vxmfixtures::TGridOptions o;
  o.Columns = static_cast<int32_t>(std::sqrt(static_cast<double>(Triangles) / 2));
  o.Rows = static_cast<int32_t>(Triangles / 2 / o.Columns);
  o.LightMap = true;
  o.Smoothing = true;
  TMeshA m = vxmfixtures::GridMesh("Grid", o);
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
  return m;
}

void BM_SubdivideTrianglesTo4(benchmark::State& State) {
  const TMeshA Grid = SelectedGrid(State.range(0));
  const bool Smooth = State.range(1) != 0;
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA m = Grid;
    State.ResumeTiming();
    TSubdivideCounts Counts;
    SubdivideTrianglesTo4(m, 0, {}, Smooth, 0.5f, false, nullptr, nullptr, Counts);
    benchmark::DoNotOptimize(Counts);
    State.PauseTiming();
    m = TMeshA{};
    State.ResumeTiming();
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_SubdivideTrianglesTo4)
    ->ArgsProduct({{250'000, 500'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Limits (degrees, normals and side) of 0.1 join nothing on the wavy grid; 30 joins most pairs
// directly. On the flat grid (third argument 1) no pair joins directly at 0.1: every shared
// edge is turned and the joins tried again round it.
void BM_JoinTrianglesByAngles(benchmark::State& State) {
  TMeshA Grid = SelectedGrid(State.range(0));
  if (State.range(2) != 0)
    for (TPointA& p : Grid.Points) p.Z = 0;
  const auto Limit = static_cast<float>(State.range(1)) / 10;
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA m = Grid;
    State.ResumeTiming();
    const TAngleJoinResult R = JoinTrianglesByAngles(m, 0, Limit, Limit, nullptr);
    benchmark::DoNotOptimize(R);
    State.counters["joined"] = R.Joined;
    State.counters["turned"] = R.Turned;
    State.PauseTiming();
    m = TMeshA{};
    State.ResumeTiming();
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_JoinTrianglesByAngles)
    ->ArgsProduct({{250'000, 500'000, 1'000'000}, {1, 300}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The flat grid's turned edges, at sizes that show the growth: the joins that follow the turns
// make long triangles whose corners many others share, and each visit walks those.
BENCHMARK(BM_JoinTrianglesByAngles)
    ->ArgsProduct({{16'000, 32'000, 64'000}, {1}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
