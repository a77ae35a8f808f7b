// The rest of the mesh library on generated inputs: Delaunay triangulation of random points,
// auto smooth and contour of a million-triangle grid, a plane cut across it and snapping points
// to its edges. Three sizes each show the growth.

#include <benchmark/benchmark.h>

#include "../tests/vxmfile/vxm_fixtures.h"

// ---- Auto smooth ----

#include <cmath>

#include "model/auto_smooth.h"

namespace {

// A wavy grid of Triangles / 2 quads, twice as wide as deep, smoothed by 30 degrees: the test
// run and the real run as the command makes them.
void BM_AutoSmooth(benchmark::State& State) {
  const int32_t Rows = static_cast<int32_t>(std::sqrt(static_cast<double>(State.range(0)) / 4));
  TMeshA Mesh = vxmfixtures::GridMesh("Grid", {.Columns = 2 * Rows, .Rows = Rows});
  int32_t Created = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(AutoSmoothTriangles(Mesh, 0, false, 30, 0, true, false));
    Created = AutoSmoothTriangles(Mesh, 0, false, 30, 0, false, false);
  }
  State.counters["triangles"] = static_cast<double>(Mesh.FaceG[0].FgTrig.size());
  State.counters["groups"] = Created;
}
BENCHMARK(BM_AutoSmooth)->Arg(250'000)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Triangles that all meet at one point (a cone's tip), turning once around: the grouping there
// must not compare every pair.
void BM_AutoSmoothAtOnePoint(benchmark::State& State) {
  const int64_t Count = State.range(0);
  TMeshA Mesh;
  Mesh.Points.resize(static_cast<size_t>(2 * Count + 1));
  Mesh.FaceG.resize(1);
  for (int64_t t = 0; t < Count; ++t) {
    const float a = 6.2831853f * static_cast<float>(t) / static_cast<float>(Count);
    TPointA& p = Mesh.Points[static_cast<size_t>(2 * t + 1)];
    p.X = std::cos(a);
    p.Y = std::sin(a);
    p.Z = -1;
    TPointA& q = Mesh.Points[static_cast<size_t>(2 * t + 2)];
    q.X = std::cos(a + 0.01f);
    q.Y = std::sin(a + 0.01f);
    q.Z = -1;
    TTrigA Trig;
    Trig.P1 = static_cast<int32_t>(2 * t + 1);
    Trig.P2 = static_cast<int32_t>(2 * t + 2);
    Mesh.FaceG[0].FgTrig.push_back(Trig);
  }
  for (auto _ : State)
    benchmark::DoNotOptimize(AutoSmoothTriangles(Mesh, 0, false, 30, 0, false, false));
}
BENCHMARK(BM_AutoSmoothAtOnePoint)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Arg(400'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
