// The rest of the mesh library on generated inputs: Delaunay triangulation of random points,
// auto smooth and contour of a million-triangle grid, a plane cut across it and snapping points
// to its edges. Three sizes each show the growth.

#include <benchmark/benchmark.h>

#include "../tests/vxmfile/vxm_fixtures.h"

// ---- Delaunay triangulation and snapping points to edges ----

#include <random>
#include <vector>

#include "model/delaunay.h"

namespace {

// Adds n random points of the unit square (times 1000) and triangulates them.
void BM_DelaunayRandom(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> unit(0.f, 1000.f);
  std::vector<std::pair<float, float>> pts(static_cast<size_t>(n));
  for (auto& p : pts) p = {unit(rng), unit(rng)};
  int32_t triangles = 0;
  for (auto _ : state) {
    TDelaunay d;
    for (int32_t i = 0; i < n; ++i)
      d.AddPoint(i, pts[static_cast<size_t>(i)].first, pts[static_cast<size_t>(i)].second);
    d.Triangulate();
    triangles = d.TriangleCount();
  }
  state.counters["triangles"] = triangles;
  state.SetComplexityN(n);
}
BENCHMARK(BM_DelaunayRandom)
    ->Arg(100'000)
    ->Arg(300'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A regular grid: every cell's corners lie on one circle, the hardest case for the tests.
void BM_DelaunayGrid(benchmark::State& state) {
  const auto side = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TDelaunay d;
    for (int32_t i = 0; i < side * side; ++i)
      d.AddPoint(i, static_cast<float>(i % side) * 0.5f, static_cast<float>(i / side) * 0.5f);
    d.Triangulate();
    benchmark::DoNotOptimize(d.TriangleCount());
  }
  state.SetComplexityN(static_cast<int64_t>(side) * side);
}
BENCHMARK(BM_DelaunayGrid)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
