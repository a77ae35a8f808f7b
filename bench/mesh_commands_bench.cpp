// The mesh editor's commands on big selections: triangulating selected points, unfolding
// texture coordinates over selected triangles, whole-model transforms and the script text of a
// face group.

#include <benchmark/benchmark.h>

// ---- Triangulating selected points ----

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
