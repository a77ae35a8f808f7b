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

// The editor's point markers for the model's current mesh, kept equal to its points.
struct Markers {
  TAffineVectorList Positions;
  TVectorList Colors;

  void Install(TUndoA& undo) {
    undo.Markers = {&Positions, &Colors};
    Sync(undo.Model());
  }
  void Sync(const TModelState& model) {
    Positions.Clear();
    for (const TPointA& p : model.MeshA1[0].Points) Positions.Add(p.Position());
  }
};

void MoveAllPoints(TModelState& model, float by) {
  for (TPointA& p : model.MeshA1[0].Points) p.X += by;
}

size_t PointCount(const TModelState& model) {
  return model.MeshA1[0].Points.size();
}

// The last point's added bytes as counters: in all, and per record of the changed array.
void ReportAdded(benchmark::State& state, const TUndoA& undo, size_t records) {
  const double added = static_cast<double>(undo.UndoItems()[undo.UndoPos()].AddedBytes);
  state.counters["added_bytes"] = added;
  state.counters["bytes_per_record"] = added / static_cast<double>(records);
}

// A move of every point, then the point the next command adds: only the new positions are
// stored. The editor's point markers are installed, as in the program.
void BM_AddUndoPointAfterMove(benchmark::State& state) {
  const auto model = MakeModel();
  TUndoA undo(model.get());
  Markers markers;
  markers.Install(undo);
  undo.AddUndoPoint("Move");
  float by = 1;
  for (auto _ : state) {
    state.PauseTiming();
    MoveAllPoints(*model, by = -by);
    markers.Sync(*model);
    state.ResumeTiming();
    undo.AddUndoPoint("Move");
  }
  ReportAdded(state, undo, PointCount(*model));
  state.counters["moved_bytes"] = static_cast<double>(PointCount(*model) * sizeof(TAffineVector));
}
BENCHMARK(BM_AddUndoPointAfterMove)->Unit(benchmark::kMillisecond);

// A selection change of every point (0) or every triangle (1), then the next point.
void BM_AddUndoPointAfterSelection(benchmark::State& state) {
  const auto model = MakeModel();
  TUndoA undo(model.get());
  Markers markers;
  markers.Install(undo);
  undo.AddUndoPoint("Select");
  TMeshA& m = model->MeshA1[0];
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
    undo.AddUndoPoint("Select");
  }
  ReportAdded(state, undo, triangles ? m.FaceG[0].FgTrig.size() : m.Points.size());
}
BENCHMARK(BM_AddUndoPointAfterSelection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A point with nothing changed since the one before: the compare pass alone.
void BM_AddUndoPointNoChange(benchmark::State& state) {
  const auto model = MakeModel();
  TUndoA undo(model.get());
  Markers markers;
  markers.Install(undo);
  undo.AddUndoPoint("Nothing");
  for (auto _ : state) undo.AddUndoPoint("Nothing");
  ReportAdded(state, undo, PointCount(*model));
}
BENCHMARK(BM_AddUndoPointNoChange)->Unit(benchmark::kMillisecond);

// Two moves of every point; one undo step (1) or one redo step (0) between the two older states,
// markers refilled as in the program.
void BM_UndoRedoStep(benchmark::State& state) {
  const auto model = MakeModel();
  TUndoA undo(model.get());
  Markers markers;
  markers.Install(undo);
  for (int i = 0; i < 2; ++i) {
    undo.AddUndoPoint("Move");
    MoveAllPoints(*model, 1);
    markers.Sync(*model);
  }
  undo.UndoStep();  // the newest state kept, the model before the second move
  const bool undoing = state.range(0) == 1;
  for (auto _ : state) {
    if (undoing) {
      undo.UndoStep();
      state.PauseTiming();
      undo.RedoStep();
      state.ResumeTiming();
    } else {
      state.PauseTiming();
      undo.UndoStep();
      state.ResumeTiming();
      undo.RedoStep();
    }
  }
}
BENCHMARK(BM_UndoRedoStep)->ArgName("undo")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
