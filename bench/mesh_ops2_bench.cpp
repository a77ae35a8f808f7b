// The rest of the mesh library on generated inputs: Delaunay triangulation of random points,
// auto smooth and contour of a million-triangle grid, a plane cut across it and snapping points
// to its edges. Three sizes each show the growth.

#include <benchmark/benchmark.h>

#include "../tests/vxmfile/vxm_fixtures.h"

// ---- Delaunay triangulation, snapping points to edges, the distance report ----

#include <random>
#include <vector>

#include "model/delaunay.h"
#include "model/point_placement.h"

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

// Snaps 10,000 free points scattered over a grid of the given number of triangles onto the
// nearest edges of all its triangles (mode 7).
void BM_SnapToNearestEdge(benchmark::State& state) {
  const auto triangles = static_cast<int32_t>(state.range(0));
  vxmfixtures::TGridOptions o;
  o.Columns = 1000;
  o.Rows = triangles / 2 / o.Columns;
  TMeshA grid = vxmfixtures::GridMesh("Grid", o);
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> x(0.f, static_cast<float>(o.Columns));
  std::uniform_real_distribution<float> y(0.f, static_cast<float>(o.Rows));
  for (int i = 0; i < 10'000; ++i) {
    TPointA p;
    p.X = x(rng), p.Y = y(rng), p.Z = 2;
    p.Selected = 1;
    grid.Points.push_back(p);
  }
  const auto last = static_cast<int32_t>(grid.Points.size()) - 1;
  int32_t moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TMeshA m = grid;
    state.ResumeTiming();
    moved = SnapSelectedPoints(m, 0, 7, false, 0, last);
  }
  state.counters["moved"] = moved;
  state.SetComplexityN(triangles);
}
BENCHMARK(BM_SnapToNearestEdge)
    ->Arg(250'000)
    ->Arg(500'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The distance report of the most selected points it takes (about a million lines).
void BM_DistanceReportAtLimit(benchmark::State& state) {
  TMeshA m;
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> u(-100.f, 100.f);
  for (int i = 0; i < kMaxDistanceReportPoints; ++i) {
    TPointA p;
    p.X = u(rng), p.Y = u(rng), p.Z = u(rng);
    p.Selected = 1;
    m.Points.push_back(p);
  }
  const TWorkPointState w;
  std::string text, error;
  for (auto _ : state) PointDistanceReport(m, 3, text, w, error);
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_DistanceReportAtLimit)->Unit(benchmark::kMillisecond);

}  // namespace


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
