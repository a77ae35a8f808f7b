// The mesh editor's commands on big selections: triangulating selected points, unfolding
// texture coordinates over selected triangles, whole-model transforms and the script text of a
// face group.

#include <benchmark/benchmark.h>

// ---- Triangulating selected points ----

// ---- Whole-model transforms ----

// ---- Unfolding texture coordinates, the script text of a face group ----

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
