// Model undo history on a model of a million triangles: adding an undo point after a move, a
// selection change and no change (the snapshot shares what did not change), undo and redo
// steps, and restoring a snapshot, against a plain copy of the same arrays. The snapshot
// benchmarks report the bytes a snapshot added beyond what it shares.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../tests/vxmfile/vxm_fixtures.h"
#include "model/undo_history.h"

namespace {

// One mesh: a grid of (n + 1)^2 points and 2 n^2 triangles, both texture layers, one weight
// slot, plus a skinned skeleton; n = 708 gives 1,002,528 triangles.
std::unique_ptr<TModelState> MakeModel(int32_t n = 708) {
  auto model = std::make_unique<TModelState>();
  TMeshA m = vxmfixtures::GridMesh(
      "Grid", {.Columns = n, .Rows = n, .LightMap = true, .BonesPerVertex = 1});
  model->MeshA1.push_back(std::move(m));
  model->MeshCur = 0;
  model->FaceCur = 0;
  model->SkelBones.resize(40);
  model->SkelAnims.assign(4, TSkelAnim{"a", std::vector<TAniFrames>(100, TAniFrames(40)), 2, 100});
  return model;
}

size_t ModelBytes(const TModelState& model) {
  const TMeshA& m = model.MeshA1[0];
  return m.Points.size() * sizeof(TPointA) + 2 * m.Textr1[0].size() * sizeof(TTexturPoint) +
         m.BoneWeights[0].size() * sizeof(TVertexBoneWeightA) +
         m.FaceG[0].FgTrig.size() * sizeof(TTrigA);
}

// The floor: copying the mesh's arrays as raw bytes into fresh memory.
void BM_CopyArrays(benchmark::State& state) {
  const auto model = MakeModel();
  const TMeshA& m = model->MeshA1[0];
  for (auto _ : state) {
    std::vector<TPointA> p(m.Points.size());
    std::memcpy(p.data(), m.Points.data(), p.size() * sizeof(TPointA));
    std::vector<TTexturPoint> t0(m.Textr1[0].size()), t1(m.Textr1[1].size());
    std::memcpy(t0.data(), m.Textr1[0].data(), t0.size() * sizeof(TTexturPoint));
    std::memcpy(t1.data(), m.Textr1[1].data(), t1.size() * sizeof(TTexturPoint));
    TVertexBoneWeightAs w(m.BoneWeights[0].size());
    std::memcpy(w.data(), m.BoneWeights[0].data(), w.size() * sizeof(TVertexBoneWeightA));
    std::vector<TTrigA> tr(m.FaceG[0].FgTrig.size());
    std::memcpy(tr.data(), m.FaceG[0].FgTrig.data(), tr.size() * sizeof(TTrigA));
    benchmark::DoNotOptimize(tr.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ModelBytes(*model)));
}
BENCHMARK(BM_CopyArrays)->Unit(benchmark::kMillisecond);

// The same into memory already allocated, the floor of a copy that reuses a snapshot.
void BM_CopyArraysReused(benchmark::State& state) {
  const auto model = MakeModel();
  const TMeshA& m = model->MeshA1[0];
  std::vector<TPointA> p(m.Points.size());
  std::vector<TTexturPoint> t0(m.Textr1[0].size()), t1(m.Textr1[1].size());
  TVertexBoneWeightAs w(m.BoneWeights[0].size());
  std::vector<TTrigA> tr(m.FaceG[0].FgTrig.size());
  for (auto _ : state) {
    std::memcpy(p.data(), m.Points.data(), p.size() * sizeof(TPointA));
    std::memcpy(t0.data(), m.Textr1[0].data(), t0.size() * sizeof(TTexturPoint));
    std::memcpy(t1.data(), m.Textr1[1].data(), t1.size() * sizeof(TTexturPoint));
    std::memcpy(w.data(), m.BoneWeights[0].data(), w.size() * sizeof(TVertexBoneWeightA));
    std::memcpy(tr.data(), m.FaceG[0].FgTrig.data(), tr.size() * sizeof(TTrigA));
    benchmark::DoNotOptimize(tr.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ModelBytes(*model)));
}
BENCHMARK(BM_CopyArraysReused)->Unit(benchmark::kMillisecond);

// AddUndoPoint into a fresh history, as after opening a model: the copy goes to fresh memory.
void BM_AddUndoPoint(benchmark::State& state) {
  const auto model = MakeModel();
  for (auto _ : state) {
    TUndoA undo(model.get());
    undo.AddUndoPoint("Move");
    benchmark::DoNotOptimize(undo.UndoItems().data());
    state.PauseTiming();
    undo.ClearUndoHistory();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ModelBytes(*model)));
}
BENCHMARK(BM_AddUndoPoint)->Unit(benchmark::kMillisecond);

// AddUndoPoint once the history is at its length: the new snapshot reuses the memory of the
// one that ages out.
void BM_AddUndoPointFullHistory(benchmark::State& state) {
  const auto model = MakeModel();
  TUndoA undo(model.get());
  undo.MaxLengthSetting = 2;
  for (int i = 0; i < 3; ++i) undo.AddUndoPoint("Move");
  for (auto _ : state) {
    undo.AddUndoPoint("Move");
    benchmark::DoNotOptimize(undo.UndoItems().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ModelBytes(*model)));
}
BENCHMARK(BM_AddUndoPointFullHistory)->Unit(benchmark::kMillisecond);

// Restoring a snapshot into the model (what every undo and redo step does once).
void BM_RestoreUndoPoint(benchmark::State& state) {
  const auto model = MakeModel();
  TUndoA undo(model.get());
  undo.AddUndoPoint("Move");
  for (auto _ : state) {
    RestoreUndoSnapshot(undo, undo.UndoItems()[0]);
    benchmark::DoNotOptimize(model->MeshA1.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ModelBytes(*model)));
}
BENCHMARK(BM_RestoreUndoPoint)->Unit(benchmark::kMillisecond);

// A whole undo step from the newest state: keep it for redo, then restore the snapshot.
void BM_UndoStepFromNewest(benchmark::State& state) {
  const auto model = MakeModel();
  TUndoA undo(model.get());
  undo.AddUndoPoint("Move");
  for (auto _ : state) {
    undo.UndoStep();
    state.PauseTiming();
    undo.RedoStep();  // back to the newest state
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoStepFromNewest)->Unit(benchmark::kMillisecond);

// A model with its history and the editor's point markers for the current mesh, which the
// mesh editor keeps equal to the mesh's points.
struct Editor {
  std::unique_ptr<TModelState> Model;
  TUndoA Undo;
  TAffineVectorList Positions;
  TVectorList Colors;

  explicit Editor(int32_t n = 708) : Model(MakeModel(n)), Undo(Model.get()) {
    Undo.Markers = {&Positions, &Colors};
    SyncMarkers();
  }
  TMeshA& Mesh() { return Model->MeshA1[0]; }
  void SyncMarkers() {
    Positions.Clear();
    for (const TPointA& p : Mesh().Points) Positions.Add(p.Position());
  }
  void MoveAllPoints(float by) {
    for (TPointA& p : Mesh().Points) p.X += by;
    SyncMarkers();
  }
  // The last point's added bytes as counters: in all, and per record of the changed array.
  void ReportAdded(benchmark::State& state, size_t records) const {
    const double added = static_cast<double>(Undo.UndoItems()[Undo.UndoPos()].AddedBytes);
    state.counters["added_bytes"] = added;
    state.counters["bytes_per_record"] = added / static_cast<double>(records);
  }
};

// Grid sizes for the growth: 10k, 100k, 1M and 4M triangles.
void GridSizes(benchmark::internal::Benchmark* b) {
  for (const int n : {71, 224, 708, 1415}) b->Arg(n);
}

// A move of every point, then the point the next command adds: only the new positions are
// stored. The argument is the grid's columns.
void BM_AddUndoPointAfterMove(benchmark::State& state) {
  Editor e(static_cast<int32_t>(state.range(0)));
  e.Undo.AddUndoPoint("Move");
  float by = 1;
  for (auto _ : state) {
    state.PauseTiming();
    e.MoveAllPoints(by = -by);
    state.ResumeTiming();
    e.Undo.AddUndoPoint("Move");
  }
  const size_t points = e.Mesh().Points.size();
  e.ReportAdded(state, points);
  state.counters["moved_bytes"] = static_cast<double>(points * sizeof(TAffineVector));
}
BENCHMARK(BM_AddUndoPointAfterMove)->Apply(GridSizes)->Unit(benchmark::kMillisecond);

// A selection change of every point (0) or every triangle (1), then the next point.
void BM_AddUndoPointAfterSelection(benchmark::State& state) {
  Editor e;
  e.Undo.AddUndoPoint("Select");
  TMeshA& m = e.Mesh();
  const bool triangles = state.range(0) == 1;
  uint8_t selected = 0;
  for (auto _ : state) {
    state.PauseTiming();
    selected ^= 1;
    if (triangles)
      for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = selected;
    else
      for (TPointA& p : m.Points) p.Selected = selected;
    state.ResumeTiming();
    e.Undo.AddUndoPoint("Select");
  }
  e.ReportAdded(state, triangles ? m.FaceG[0].FgTrig.size() : m.Points.size());
}
BENCHMARK(BM_AddUndoPointAfterSelection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A point with nothing changed since the one before: the compare pass alone.
void BM_AddUndoPointNoChange(benchmark::State& state) {
  Editor e(static_cast<int32_t>(state.range(0)));
  e.Undo.AddUndoPoint("Nothing");
  for (auto _ : state) e.Undo.AddUndoPoint("Nothing");
  e.ReportAdded(state, e.Mesh().Points.size());
}
BENCHMARK(BM_AddUndoPointNoChange)->Apply(GridSizes)->Unit(benchmark::kMillisecond);

// Two moves of every point; one undo step (undo:1) or one redo step (undo:0) between the two
// older states, the markers refilled as in the program.
void BM_UndoRedoStep(benchmark::State& state) {
  Editor e(static_cast<int32_t>(state.range(1)));
  for (int i = 0; i < 2; ++i) {
    e.Undo.AddUndoPoint("Move");
    e.MoveAllPoints(1);
  }
  e.Undo.UndoStep();  // the newest state kept, the model before the second move
  const bool undoing = state.range(0) == 1;
  for (auto _ : state) {
    if (undoing) {
      e.Undo.UndoStep();
      state.PauseTiming();
      e.Undo.RedoStep();
      state.ResumeTiming();
    } else {
      state.PauseTiming();
      e.Undo.UndoStep();
      state.ResumeTiming();
      e.Undo.RedoStep();
    }
  }
}
BENCHMARK(BM_UndoRedoStep)
    ->ArgNames({"undo", "n"})
    ->ArgsProduct({{1, 0}, {71, 224, 708, 1415}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
