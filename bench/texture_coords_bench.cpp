// The texture-coordinate commands on a big layer: selecting in a rectangle of the texture view,
// deleting selected and unused coordinates (one pass over the triangles), joining near
// coordinates. Each runs on 250,000, 500,000 and 1,000,000 triangles and coordinates, so the
// growth shows.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "texture/tx_coord_routines.h"

namespace {

// N coordinates at random in the unit square and N selected triangles, triangle t naming
// coordinates t, t + 1 and t + 2 (wrapping) in layer 0 and "none" in layer 1.
TMeshA TexturedMesh(int64_t N) {
  TMeshA m;
  m.Name = "Big";
  std::mt19937 Rng(5);
  std::uniform_real_distribution<float> At(0, 1);
  m.Textr1[0].resize(static_cast<size_t>(N));
  for (TTexturPoint& p : m.Textr1[0]) p = {At(Rng), At(Rng), 0};
  m.FaceG.resize(1);
  auto& Trigs = m.FaceG[0].FgTrig;
  Trigs.resize(static_cast<size_t>(N));
  for (int64_t t = 0; t < N; ++t) {
    TTrigA& T = Trigs[static_cast<size_t>(t)];
    for (int c = 0; c < 3; ++c) {
      T.TexInd[0][c] = static_cast<int32_t>((t + c) % N);
      T.TexInd[1][c] = -1;
    }
    T.Selected = 1;
  }
  return m;
}

const TMeshA& Mesh(int64_t N) {
  static TMeshA Meshes[3] = {TexturedMesh(250'000), TexturedMesh(500'000), TexturedMesh(1'000'000)};
  return Meshes[N == 250'000 ? 0 : N == 500'000 ? 1 : 2];
}

void Sizes(benchmark::internal::Benchmark* B) {
  B->Arg(250'000)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

// Replaces the selection by the coordinates in the middle quarter of a 2 : 1 texture view.
void BM_SelectInRect(benchmark::State& State) {
  TMeshA m = Mesh(State.range(0));
  int64_t Changed = 0;
  for (auto _ : State)
    Changed =
        SelectTxCoordsInRect(m, 0, 0, 2, {-0.5f, -0.25f, 0.5f, 0.25f}, TTxRectSelect::Replace);
  State.counters["changed"] = static_cast<double>(Changed);
}
BENCHMARK(BM_SelectInRect)->Apply(Sizes);

// Deletes 100,000 selected coordinates (every N / 100,000-th) with the triangles renumbered.
void BM_DeleteSelected(benchmark::State& State) {
  const TMeshA& Source = Mesh(State.range(0));
  const size_t n = Source.Textr1[0].size();
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA m = Source;
    State.ResumeTiming();
    std::vector<uint8_t> Delete(n, 0);
    for (size_t i = 0; i < n; i += n / 100'000) Delete[i] = 1;
    benchmark::DoNotOptimize(DeleteMeshTxCoords(m, 0, Delete));
  }
}
BENCHMARK(BM_DeleteSelected)->Apply(Sizes);

// Every tenth coordinate unused; counted and deleted.
void BM_DeleteUnused(benchmark::State& State) {
  TMeshA Source = Mesh(State.range(0));
  for (TTrigA& T : Source.FaceG[0].FgTrig)
    for (int c = 0; c < 3; ++c)
      if (T.TexInd[0][c] % 10 == 0) T.TexInd[0][c] = T.TexInd[0][c] + 1;
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA m = Source;
    State.ResumeTiming();
    benchmark::DoNotOptimize(CountUnusedTxCoords(m, 0));
    benchmark::DoNotOptimize(DeleteUnusedMeshTxCoords(m, 0));
  }
}
BENCHMARK(BM_DeleteUnused)->Apply(Sizes);

// Joins the coordinates closer than the default join distance (0.003) and points the
// triangles at them.
void BM_CombineNearest(benchmark::State& State) {
  const TMeshA& Source = Mesh(State.range(0));
  int64_t Changed = 0;
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA m = Source;
    State.ResumeTiming();
    const std::vector<int32_t> Map = NearestTxCoordsMap(m.Textr1[0], 0.003);
    Changed = ApplyTxCoordsMap(m, 0, Map);
  }
  State.counters["corners"] = static_cast<double>(Changed);
}
BENCHMARK(BM_CombineNearest)->Apply(Sizes);

}  // namespace
