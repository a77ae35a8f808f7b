// The rest of the mesh library on generated inputs: Delaunay triangulation of random points,
// auto smooth and contour of a million-triangle grid, a plane cut across it and snapping points
// to its edges. Three sizes each show the growth.

#include <benchmark/benchmark.h>

#include "../tests/vxmfile/vxm_fixtures.h"

// ---- Contour and plane cut ----

#include "model/contour.h"
#include "model/triangle_splitting.h"

namespace {

// A grid of n x n quads (2 n^2 triangles, both texture layers), every triangle selected;
// n = 708 gives 1,002,528 triangles.
TMeshA SelectedGrid(int32_t n) {
  TMeshA m = vxmfixtures::GridMesh("Grid", {.Columns = n, .Rows = n, .LightMap = true});
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
  return m;
}

// The whole grid extruded: the grid's rim is the border, every other point moves.
void BM_BuildContour(benchmark::State& state) {
  const TMeshA Grid = SelectedGrid(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    TMeshA m = Grid;
    state.ResumeTiming();
    // The command's test run, then the real one.
    benchmark::DoNotOptimize(BuildContour(m, 0, {0, 0, 1}, true));
    benchmark::DoNotOptimize(BuildContour(m, 0, {0, 0, 1}, false));
    state.PauseTiming();
    m = TMeshA();
    state.ResumeTiming();
  }
  state.counters["triangles"] = static_cast<double>(Grid.FaceG[0].FgTrig.size());
}
BENCHMARK(BM_BuildContour)->Arg(250)->Arg(500)->Arg(708)->Unit(benchmark::kMillisecond);

// A plane across the grid between two columns of points: every triangle is visited, a row of
// quads is cut into three pieces per triangle.
void BM_PlaneCutAcrossGrid(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const TMeshA Grid = SelectedGrid(n);
  const TAffineVector Point{static_cast<float>(n / 2) + 0.3f, 0, 0};
  for (auto _ : state) {
    state.PauseTiming();
    TMeshA m = Grid;
    state.ResumeTiming();
    benchmark::DoNotOptimize(PlaneCutFaceGroup(m, 0, Point, true, 0.0001f, {1, 0, 0}));
    benchmark::DoNotOptimize(PlaneCutFaceGroup(m, 0, Point, false, 0.0001f, {1, 0, 0}));
    state.PauseTiming();
    m = TMeshA();
    state.ResumeTiming();
  }
  state.counters["triangles"] = static_cast<double>(Grid.FaceG[0].FgTrig.size());
}
BENCHMARK(BM_PlaneCutAcrossGrid)->Arg(250)->Arg(500)->Arg(708)->Unit(benchmark::kMillisecond);

}  // namespace
