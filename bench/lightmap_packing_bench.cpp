// The lightmap packing and the texture-coordinate projections on big face groups: a scene of
// a gently rolling terrain (one group) and many boxes (six groups each), packed at 1024 texels,
// its grouping alone, and the plane and box projections of a bumpy grid, all selected. Each
// runs at several sizes so the growth shows.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>

#include "lightmap_bench_scene.h"
#include "model/tx_projections.h"
#include "texture/lightmap_packing.h"

namespace {

using lightmap_bench::At;
using lightmap_bench::AddQuad;
using lightmap_bench::Scene;

// A Side x Side-quad grid with random heights (normals all round), about N triangles.
TMeshA BumpyGrid(int64_t N) {
  TMeshA M;
  M.FaceG.resize(1);
  const int32_t Side = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(N) / 2)));
  uint32_t Seed = 12345;
  for (int32_t y = 0; y <= Side; ++y)
    for (int32_t x = 0; x <= Side; ++x) {
      Seed = Seed * 1664525u + 1013904223u;
      M.Points.push_back(At(static_cast<float>(x), static_cast<float>(y),
                            static_cast<float>(Seed >> 8) / 16777216.0f * 3));
    }
  for (int32_t y = 0; y < Side; ++y)
    for (int32_t x = 0; x < Side; ++x) {
      const int32_t a = y * (Side + 1) + x;
      AddQuad(M.FaceG[0].FgTrig, a, a + 1, a + Side + 2, a + Side + 1);
    }
  return M;
}

template <TMeshA (*Make)(int64_t)>
const TMeshA& Cached(int64_t N) {
  static std::map<int64_t, TMeshA> Meshes;
  auto It = Meshes.find(N);
  if (It == Meshes.end()) It = Meshes.emplace(N, Make(N)).first;
  return It->second;
}

void Sizes(benchmark::internal::Benchmark* B) {
  B->Arg(25'000)->Arg(50'000)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond);
}

// Args: triangles, threads trying the scales (0: one per core).
void BM_LightmapPacking(benchmark::State& State) {
  const TMeshA& M = Cached<Scene>(State.range(0));
  TLightmapPacking W;
  TLightmapPackProgress None;
  TLightmapPackSettings Settings;
  Settings.Threads = static_cast<int32_t>(State.range(1));
  for (auto _ : State) {
    const TLightmapPackResult R =
        PackFaceGroupLightmap(M, 0, Settings, LightmapStartScale, W, None);
    if (R != TLightmapPackResult::Packed) State.SkipWithError("not packed");
  }
  State.counters["triangles"] = static_cast<double>(M.FaceG[0].FgTrig.size());
  State.counters["groups"] = W.Groups;
  State.counters["failed passes"] = static_cast<double>(W.FailedPasses);
}
BENCHMARK(BM_LightmapPacking)
    ->ArgsProduct({{25'000, 50'000, 100'000, 200'000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LightmapGrouping(benchmark::State& State) {
  const TMeshA& M = Cached<Scene>(State.range(0));
  TLightmapPacking W;
  TLightmapPackProgress None;
  ProjectTrianglesByAxis(M, 0, W);
  for (auto _ : State) GroupTrianglesByNormals(M, 0, 0, W, None);
  State.counters["groups"] = W.Counter - 1;
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_LightmapGrouping)->Apply(Sizes)->Complexity(benchmark::oN);

void ProjectionSizes(benchmark::internal::Benchmark* B) {
  B->Arg(250'000)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
}

// The plane or box projection of every triangle into the whole texture (a fresh copy each time:
// the projection appends texture coordinates).
void Projection(benchmark::State& State, bool Box) {
  const TMeshA& Source = Cached<BumpyGrid>(State.range(0));
  const TVector Centre{0, 0, 0, 0}, Size{1, 1, 0, 0};
  size_t Coords = 0;
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA M = Source;
    State.ResumeTiming();
    if (Box)
      CoverTxByBox(M, 0, 0, 0.002f, Centre, Size);
    else
      CoverTxByPlane(M, 0, 0, {1, 0, 0}, {0, 1, 0}, 0.002f, Centre, Size);
    Coords = M.Textr1[0].size();
  }
  State.counters["triangles"] = static_cast<double>(Source.FaceG[0].FgTrig.size());
  State.counters["coordinates"] = static_cast<double>(Coords);
  State.SetComplexityN(State.range(0));
}

void BM_PlaneProjection(benchmark::State& State) {
  Projection(State, false);
}
BENCHMARK(BM_PlaneProjection)->Apply(ProjectionSizes)->Complexity(benchmark::oN);

void BM_BoxProjection(benchmark::State& State) {
  Projection(State, true);
}
BENCHMARK(BM_BoxProjection)->Apply(ProjectionSizes)->Complexity(benchmark::oN);

}  // namespace
