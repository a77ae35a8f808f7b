// The Quake exports of one animated mesh of N points (a grid of N / 100 rows of 100 points,
// smoothing groups on) with one animation of F frames in a collection of two bones: the MD3
// export with each frame's own normals (target: 2,000 points x 1,000 frames within 1 s) and
// the MD2 export's actor (target 0.3 s). Several sizes show that the times grow linearly.

#include <benchmark/benchmark.h>

#include "../tests/vxmfile/vxm_fixtures.h"
#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "model/editor_host.h"
#include "morph/md2_export.h"
#include "morph/md3_export.h"
#include "morph/morph_records.h"

namespace {

using namespace vxmfixtures;

struct TExportModel {
  TMeshAs Meshes;
  TMorphCols Cols;

  TExportModel(int Points, int Frames) {
    TMorphCol col = NewMorphCol("Body");
    col.BonesCount = 2;
    TMorphAnim anim = NewMorphAnim("Walk");
    anim.FramesCount = Frames;
    col.Anims = {anim};
    Cols = {col};
    CheckMorphColBones(Cols);
    TMeshA m = GridMesh("Body", {.Columns = 99, .Rows = Points / 100 - 1, .Smoothing = true});
    m.VertexAnim = true;
    m.MorphName = "Body";
    Meshes = {m};
    CheckMeshVertexAnims(Meshes, Cols);
    for (size_t f = 0; f < Meshes[0].MAnims[0].size(); ++f)
      for (TAffineVector& p : Meshes[0].MAnims[0][f]) p[2] += 0.01f * static_cast<float>(f);
  }
};

void BM_MD3Export(benchmark::State& State) {
  const TExportModel model(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
  TEditorHost& host = NullEditorHost();
  int64_t bytes = 0;
  for (auto _ : State) {
    TBinaryWriter w;
    if (!ExportMD3(w, model.Meshes, model.Cols, "body.md3", "", host))
      State.SkipWithError("export refused");
    bytes = w.Size();
    benchmark::DoNotOptimize(w.Data().data());
  }
  State.SetBytesProcessed(State.iterations() * bytes);
}
BENCHMARK(BM_MD3Export)
    ->Args({2000, 250})
    ->Args({2000, 500})
    ->Args({2000, 1000})
    ->Unit(benchmark::kMillisecond);

void BM_BuildExportActor(benchmark::State& State) {
  const TExportModel model(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
  TEditorHost& host = NullEditorHost();
  for (auto _ : State) {
    TGLActor actor;
    std::string material;
    int32_t choice = 0;
    if (!BuildExportActor(actor, model.Meshes[0], model.Cols, material, host, choice))
      State.SkipWithError("actor refused");
    benchmark::DoNotOptimize(actor.MeshObjects.Count());
  }
}
BENCHMARK(BM_BuildExportActor)
    ->Args({2000, 250})
    ->Args({2000, 500})
    ->Args({2000, 1000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
