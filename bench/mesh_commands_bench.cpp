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

#include "../tests/vxmfile/vxm_fixtures.h"
#include "model/model_transforms.h"
#include "model/undo_history.h"

namespace {

// A wavy grid of 1000 x 1000 points (about two million triangles).
TModelState MillionPointModel() {
  TModelState M;
  M.MeshA1.push_back(vxmfixtures::GridMesh("Grid", {.Columns = 999, .Rows = 999}));
  return M;
}

// The steps are small and alternate, so that the model stays the same size however many
// iterations run.
void BM_ScaleModel1M(benchmark::State& state) {
  TModelState M = MillionPointModel();
  TUndoPointOnce Undo(nullptr, "");
  float Factor = 1.001f;
  for (auto _ : state) {
    ScaleModel(M, {500, 500, 0}, {Factor, Factor, Factor}, Undo);
    Factor = 1 / Factor;
  }
  state.counters["points"] = static_cast<double>(ModelPointsCount(M.MeshA1));
}
BENCHMARK(BM_ScaleModel1M)->Unit(benchmark::kMillisecond);

void BM_MoveModel1M(benchmark::State& state) {
  TModelState M = MillionPointModel();
  TUndoPointOnce Undo(nullptr, "");
  float Step = 1;
  for (auto _ : state) {
    MoveModel(M, {Step, -Step, Step}, Undo);
    Step = -Step;
  }
}
BENCHMARK(BM_MoveModel1M)->Unit(benchmark::kMillisecond);

// About all three axes, as the dialog's three angles.
void BM_RotateModel1M(benchmark::State& state) {
  TModelState M = MillionPointModel();
  TUndoPointOnce Undo(nullptr, "");
  float Angle = 0.1f;
  for (auto _ : state) {
    RotateModel(M, {500, 500, 0}, {Angle, Angle, Angle}, Undo);
    Angle = -Angle;
  }
}
BENCHMARK(BM_RotateModel1M)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- Unfolding texture coordinates, the script text of a face group ----

#include <string>
#include <vector>

#include "../tests/vxmfile/vxm_fixtures.h"
#include "model/face_group_script.h"
#include "model/md2_strips.h"
#include "model/plain_mesh_procedures.h"

// A grid of N x N quads whose outer ring of quads is mapped and every other triangle selected
// (226: 100,352 selected triangles), with two texture layers.
static void BM_UnfoldTexCoords(benchmark::State& State) {
  const int32_t n = static_cast<int32_t>(State.range(0));
  TMeshA grid = vxmfixtures::GridMesh("Grid", {.Columns = n, .Rows = n, .LightMap = true});
  auto& trigs = grid.FaceG[0].FgTrig;
  int64_t selected = 0;
  for (size_t t = 0; t < trigs.size(); ++t) {
    const int32_t quad = static_cast<int32_t>(t / 2), r = quad / n, c = quad % n;
    const bool inner = r > 0 && c > 0 && r < n - 1 && c < n - 1;
    trigs[t].Selected = inner ? 1 : 0;
    selected += inner;
  }
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA m = grid;
    State.ResumeTiming();
    benchmark::DoNotOptimize(UnfoldTexCoordsFromNeighbours(m, 0, false));
  }
  State.counters["selected"] = static_cast<double>(selected);
}
BENCHMARK(BM_UnfoldTexCoords)->Arg(226)->Unit(benchmark::kMillisecond);

// One face group of 2 * Columns * Rows triangles (1000 x 500: 1,000,000).
static void BM_FaceGroupScript(benchmark::State& State) {
  const TMeshA grid =
      vxmfixtures::GridMesh("Grid", {.Columns = static_cast<int32_t>(State.range(0)),
                                     .Rows = static_cast<int32_t>(State.range(1)),
                                     .Smoothing = true});
  std::string text;
  for (auto _ : State) {
    FaceGroupToScriptSource(grid, 0, text);
    benchmark::DoNotOptimize(text.data());
  }
  State.counters["triangles"] = static_cast<double>(grid.FaceG[0].FgTrig.size());
  State.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_FaceGroupScript)->Args({1000, 500})->Unit(benchmark::kMillisecond);

// Strips of an N x N grid of quads (224: 100,352 triangles).
static void BM_MD2Strips(benchmark::State& State) {
  const int32_t n = static_cast<int32_t>(State.range(0));
  const TMeshA grid = vxmfixtures::GridMesh("Grid", {.Columns = n, .Rows = n});
  std::vector<TGlVerts> strips;
  for (auto _ : State) {
    BuildMD2Strips(grid, strips);
    benchmark::DoNotOptimize(strips.data());
  }
  State.counters["strips"] = static_cast<double>(strips.size());
}
BENCHMARK(BM_MD2Strips)->Arg(224)->Unit(benchmark::kMillisecond);
// ---- Exchanging the texture layers ----

#include "../tests/vxmfile/vxm_fixtures.h"
#include "model/texture_layers.h"

// The exchange of a 1,000,000-triangle mesh with a lightmap layer, twice per run so that every
// run starts from the same layers.
static void BM_SwapTextureLayers(benchmark::State& State) {
  TMeshA m = vxmfixtures::GridMesh("Grid", {.Columns = 1000, .Rows = 500, .LightMap = true});
  for (auto _ : State) {
    SwapTextureLayers(m);
    SwapTextureLayers(m);
    benchmark::DoNotOptimize(m.FaceG[0].FgTrig.data());
  }
  State.counters["triangles"] = static_cast<double>(m.FaceG[0].FgTrig.size());
}
BENCHMARK(BM_SwapTextureLayers)->Unit(benchmark::kMillisecond);
