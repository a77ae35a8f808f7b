// The mesh editor's commands on big selections: triangulating selected points, unfolding
// texture coordinates over selected triangles, whole-model transforms and the script text of a
// face group.

#include <benchmark/benchmark.h>

// ---- Triangulating selected points ----

#include <random>

#include "../tests/vxmfile/vxm_fixtures.h"
#include "model/point_triangulation.h"
#include "model/undo_history.h"

namespace {

// 100,000 selected points at random in the plane z = 0, and one empty face group.
TMeshA RandomPlanePoints() {
  TMeshA m;
  m.Name = "Cloud";
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> at(-100, 100);
  m.Points.resize(100'000);
  for (TPointA& p : m.Points) {
    p.X = at(rng);
    p.Y = at(rng);
    p.Z = 0;
    p.Selected = 1;
  }
  m.FaceG.resize(1);
  return m;
}

// The wavy grid of 316 x 316 quads (100,489 points, all selected, and its 199,712 triangles):
// seen along Z its points lie on a square lattice, four on every circle.
TMeshA SelectedGrid() {
  vxmfixtures::TGridOptions o;
  o.Columns = o.Rows = 316;
  TMeshA m = vxmfixtures::GridMesh("Grid", o);
  for (TPointA& p : m.Points) p.Selected = 1;
  return m;
}

void TriangulateSelected(benchmark::State& State, const TMeshA& Source) {
  TUndoPointOnce NoUndo(nullptr, "");
  size_t Added = 0;
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA m = Source;
    State.ResumeTiming();
    TriangulateSelectedPoints(m, 0, {0, 0, 1}, {0, 1, 0}, NoUndo);
    Added = m.FaceG[0].FgTrig.size() - Source.FaceG[0].FgTrig.size();
    benchmark::DoNotOptimize(m.FaceG[0].FgTrig.data());
  }
  State.counters["added"] = static_cast<double>(Added);
}

void BM_TriangulateRandomPointsInAPlane(benchmark::State& State) {
  static const TMeshA Source = RandomPlanePoints();
  TriangulateSelected(State, Source);
}
BENCHMARK(BM_TriangulateRandomPointsInAPlane)->Unit(benchmark::kMillisecond);

void BM_TriangulateGridPoints(benchmark::State& State) {
  static const TMeshA Source = SelectedGrid();
  TriangulateSelected(State, Source);
}
BENCHMARK(BM_TriangulateGridPoints)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- Whole-model transforms ----

// ---- Unfolding texture coordinates, the script text of a face group ----
