// Smooth normals and display-mesh building on a generated mesh of a million triangles: a
// height field of 1000 x 500 quads in 8 face groups, smoothing groups in patches (some
// triangles in two groups, some in none), two texture layers.

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/base_mesh.h"
#include "engine/mesh_batches.h"
#include "model/display_mesh_builder.h"
#include "model/smooth_normals.h"

namespace {

constexpr int kQuadsX = 1000;
constexpr int kQuadsY = 500;
constexpr int kFaceGroups = 8;

TMeshA MakeMesh(bool SecondLayer) {
  TMeshA m;
  m.Name = "Terrain";
  m.Visible = true;
  const int px = kQuadsX + 1, py = kQuadsY + 1;
  m.Points.reserve(static_cast<size_t>(px) * py);
  for (int y = 0; y < py; ++y)
    for (int x = 0; x < px; ++x) {
      TPointA p;
      p.X = static_cast<float>(x);
      p.Y = static_cast<float>(y);
      p.Z = 3 * std::sin(x * 0.05f) * std::cos(y * 0.07f);
      m.Points.push_back(p);
      m.Textr1[0].push_back({x / float(kQuadsX), y / float(kQuadsY), 0});
      if (SecondLayer) m.Textr1[1].push_back({x / float(kQuadsX), 1 - y / float(kQuadsY), 0});
    }
  m.FaceG.resize(kFaceGroups);
  for (int k = 0; k < kFaceGroups; ++k) {
    m.FaceG[k].Name = "FG" + std::to_string(k);
    m.FaceG[k].Material = "Mat" + std::to_string(k);
    m.FaceG[k].Material2 = "Light";
    m.FaceG[k].Visible = true;
    m.FaceG[k].FgTrig.reserve(2 * kQuadsX * kQuadsY / kFaceGroups);
  }
  for (int y = 0; y < kQuadsY; ++y)
    for (int x = 0; x < kQuadsX; ++x) {
      const int32_t a = y * px + x, b = a + 1, c = a + px + 1, d = a + px;
      // Patches of 16 x 16 quads take groups 1..4 in turn; every 7th patch column has none,
      // and the triangles on a patch border row join two groups.
      const int patch = (x / 16 + y / 16) % 4;
      uint32_t bits = (x / 16) % 7 == 6 ? 0 : 1u << patch;
      if (bits && y % 16 == 0) bits |= 1u << ((patch + 1) % 4);
      auto& fg = m.FaceG[static_cast<size_t>(y * kFaceGroups / kQuadsY)].FgTrig;
      for (const auto& [p0, p1, p2] : {std::array{a, b, c}, std::array{a, c, d}}) {
        TTrigA t;
        t.P0 = p0;
        t.P1 = p1;
        t.P2 = p2;
        for (int layer = 0; layer < 2; ++layer) {
          t.TexInd[layer][0] = p0;
          t.TexInd[layer][1] = p1;
          t.TexInd[layer][2] = p2;
        }
        t.SmoothGroups = bits;
        fg.push_back(t);
      }
    }
  return m;
}

void BM_CalcSmoothNormals(benchmark::State& state) {
  TMeshA mesh = MakeMesh(true);
  TSmoothNormalsA normals;
  for (auto _ : state) {
    CalcSmoothNormals(normals, mesh, false, true, state.range(0) != 0, -1, -1, 0);
    benchmark::DoNotOptimize(normals.Normals.data());
  }
  state.SetItemsProcessed(state.iterations() * 2 * kQuadsX * kQuadsY);
}
BENCHMARK(BM_CalcSmoothNormals)->ArgName("flat")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arguments: with the lightmap layer (unrolled result) or without (indexed result); refilling
// the same mesh object, whose lists keep their memory, or building into an emptied free form
// as the main window does, which pays for the result's fresh memory every time.
void BM_BuildRenderMesh(benchmark::State& state) {
  TMeshA mesh = MakeMesh(state.range(0) != 0);
  const bool refill = state.range(1) != 0;
  TGLFreeForm freeForm;
  const std::vector<TMatrix> bones;
  for (auto _ : state) {
    if (!refill) {
      state.PauseTiming();
      freeForm.MeshObjects.Clear();
      state.ResumeTiming();
    }
    BuildRenderMesh(mesh, freeForm, refill ? 0 : -1, bones, false, false, -1, -1, 0);
    benchmark::DoNotOptimize(freeForm.MeshObjects[0]->Vertices.List());
  }
  state.SetItemsProcessed(state.iterations() * 2 * kQuadsX * kQuadsY);
}
BENCHMARK(BM_BuildRenderMesh)
    ->ArgNames({"lightmap", "refill"})
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

// The display copy flattened for the vertex buffers, as the viewport does before its first
// frame: the indexed result (separate normal and texture indices per corner) or the unrolled one.
void BM_BuildMeshBatch(benchmark::State& state) {
  TMeshA mesh = MakeMesh(state.range(0) != 0);
  TGLFreeForm freeForm;
  const std::vector<TMatrix> bones;
  BuildRenderMesh(mesh, freeForm, -1, bones, false, false, -1, -1, 0);
  for (auto _ : state) {
    const TMeshBatch batch = BuildMeshBatch(*freeForm.MeshObjects[0]);
    benchmark::DoNotOptimize(batch.Indices.data());
  }
  state.SetItemsProcessed(state.iterations() * 2 * kQuadsX * kQuadsY);
}
BENCHMARK(BM_BuildMeshBatch)->ArgName("lightmap")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A step of every point followed by the display's refresh in place (positions, normals and the
// structure check), the road a Move step takes instead of a new build. Argument: with the
// lightmap layer (unrolled) or without.
void BM_RefreshMovedRenderMesh(benchmark::State& state) {
  TMeshA mesh = MakeMesh(state.range(0) != 0);
  TGLFreeForm freeForm;
  const std::vector<TMatrix> bones;
  BuildRenderMesh(mesh, freeForm, -1, bones, false, false, -1, -1, 0);
  const uint64_t structure = RenderMeshStructureHash(mesh, -1, -1);
  float step = 0.5f;
  for (auto _ : state) {
    state.PauseTiming();
    for (TPointA& p : mesh.Points) p.X += step;
    step = -step;
    state.ResumeTiming();
    if (RenderMeshStructureHash(mesh, -1, -1) != structure ||
        RefreshRenderMeshPositions(mesh, freeForm, 0, bones, false, false, -1, -1, 0) !=
            TRenderMeshRefresh::Moved)
      state.SkipWithError("the display was not refreshed in place");
  }
  state.SetItemsProcessed(state.iterations() * 2 * kQuadsX * kQuadsY);
}
BENCHMARK(BM_RefreshMovedRenderMesh)
    ->ArgName("lightmap")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// A selection change: the structure check and the comparison of the positions find nothing to do.
void BM_RefreshUnchangedRenderMesh(benchmark::State& state) {
  TMeshA mesh = MakeMesh(false);
  TGLFreeForm freeForm;
  const std::vector<TMatrix> bones;
  BuildRenderMesh(mesh, freeForm, -1, bones, false, false, -1, -1, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(RenderMeshStructureHash(mesh, -1, -1));
    if (RefreshRenderMeshPositions(mesh, freeForm, 0, bones, false, false, -1, -1, 0) !=
        TRenderMeshRefresh::Unchanged)
      state.SkipWithError("the display was changed");
  }
}
BENCHMARK(BM_RefreshUnchangedRenderMesh)->Unit(benchmark::kMillisecond);

}  // namespace
