// Model undo history on a model of a million triangles: adding an undo point (a deep copy of
// the model) and restoring it, against a plain copy of the same arrays.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../tests/vxmfile/vxm_fixtures.h"
#include "model/undo_history.h"

namespace {

// One mesh: a grid of (n + 1)^2 points and 2 n^2 triangles, both texture layers, one weight
// slot, plus a skinned skeleton; n = 708 gives 1,002,528 triangles.
std::unique_ptr<TModelState> MakeModel() {
  auto model = std::make_unique<TModelState>();
  TMeshA m = vxmfixtures::GridMesh(
      "Grid", {.Columns = 708, .Rows = 708, .LightMap = true, .BonesPerVertex = 1});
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

}  // namespace
