// The morph chunks of the native file for 10 animated meshes of N points, each with one
// animation of 100 frames in a collection of four bones: MAN1 + MMD1 written and read
// (bytes/s is the two bodies' size per second), and the frame-length check of the status timer
// on that model with nothing to repair. N = 1,000 and 10,000 show how the times grow.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "../tests/vxmfile/vxm_fixtures.h"
#include "morph/morph_records.h"
#include "vxmfile/morph_chunks.h"

namespace {

using namespace vxmfixtures;

constexpr int kMeshes = 10;
constexpr int kFrames = 100;

struct TMorphModel {
  TMeshAs Meshes;
  TMorphCols Cols;
  TGLFreeForm Holder;
  TMAinmNs Entries;
  std::vector<uint8_t> Man, Mmd;
  int32_t ColCount = 0, RecordCount = 0;

  explicit TMorphModel(int Points) {
    TMorphCol col = NewMorphCol("Body");
    col.BonesCount = 4;
    TMorphAnim anim = NewMorphAnim("Walk");
    anim.FramesCount = kFrames;
    col.Anims = {anim};
    Cols = {col};
    CheckMorphColBones(Cols);
    for (int i = 0; i < kMeshes; ++i) {
      // Points / 100 rows of 100 points.
      TMeshA m = GridMesh("Part" + std::to_string(i), {.Columns = 99, .Rows = Points / 100 - 1});
      m.VertexAnim = true;
      m.MorphName = "Body";
      Meshes.push_back(std::move(m));
    }
    CheckMeshVertexAnims(Meshes, Cols);
    ModelToLightMapMeshes(Meshes, Holder, false);
    for (int i = 0; i < kMeshes; ++i) Entries.push_back({"Body", Meshes[size_t(i)].MAnims, i});
    TBinaryWriter man, mmd;
    ColCount = WriteMorphCollectionsChunk(man, Cols);
    RecordCount = WriteVertexAnimsChunk(mmd, Holder, Entries);
    Man = man.Take();
    Mmd = mmd.Take();
  }
};

TMorphModel& Model(int Points) {
  static std::map<int, std::unique_ptr<TMorphModel>> models;
  auto& m = models[Points];
  if (!m) m = std::make_unique<TMorphModel>(Points);
  return *m;
}

void BM_MorphChunksSave(benchmark::State& state) {
  TMorphModel& m = Model(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TBinaryWriter w;
    WriteMorphCollectionsChunk(w, m.Cols);
    WriteVertexAnimsChunk(w, m.Holder, m.Entries);
    benchmark::DoNotOptimize(w.Data().data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(m.Man.size() + m.Mmd.size()));
}
BENCHMARK(BM_MorphChunksSave)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MorphChunksLoad(benchmark::State& state) {
  TMorphModel& m = Model(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TMorphCols cols;
    TMAinmNs anims;
    TBinaryReader man(m.Man), mmd(m.Mmd);
    if (!ReadMorphCollectionsChunk(man, cols, m.ColCount, nullptr) ||
        !ReadVertexAnimsChunk(mmd, m.Holder, 0, anims, cols, m.RecordCount, nullptr))
      std::abort();
    benchmark::DoNotOptimize(anims.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(m.Man.size() + m.Mmd.size()));
}
BENCHMARK(BM_MorphChunksLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CheckMeshVertexAnimsNothingToRepair(benchmark::State& state) {
  TMorphModel& m = Model(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!CheckMeshVertexAnims(m.Meshes, m.Cols)) std::abort();
  }
}
BENCHMARK(BM_CheckMeshVertexAnimsNothingToRepair)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
