// The engine's own loader of native files against the main codec's load, on the file of
// vxm_file_bench (two texture layers, smoothing groups, two bone weights per point) at 250,000,
// 500,000 and 1,000,000 triangles, read from memory. The loader's time includes giving every
// corner of the two-layer mesh its own vertex. Target: within 1.5 times the main codec's load,
// and linear in the triangles.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "../tests/vxmfile/vxm_fixtures.h"
#include "vxmfile/engine_vxm_loader.h"

namespace {

using namespace vxmfixtures;

// The file of a 1000 x Rows grid of quads (2000 x Rows triangles).
const std::vector<uint8_t>& BigFile(int32_t rows) {
  static std::map<int32_t, std::vector<uint8_t>> files;
  auto& file = files[rows];
  if (!file.empty()) return file;
  TVXMModel model;
  AddSkeleton(model, 8);
  model.Meshes.push_back(GridMesh("Big", {.Columns = 1000,
                                          .Rows = rows,
                                          .LightMap = true,
                                          .Smoothing = true,
                                          .BonesPerVertex = 2,
                                          .BoneCount = 8,
                                          .FaceGroups = 4}));
  TBinaryWriter w;
  if (!SaveModel(model, w, FullOptions(true))) std::abort();
  file = w.Take();
  return file;
}

void BM_MainCodecLoad(benchmark::State& state) {
  const auto& file = BigFile(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    TBinaryReader r(file);
    TGLMaterialLibrary lib;
    TGLActor actor;
    actor.MaterialLibrary = &lib;
    TVXMFileData d;
    TVXMSave2 codec;
    if (!codec.LoadFromStream(r, &actor, d, false)) {
      state.SkipWithError(codec.ErrorText.c_str());
      break;
    }
    benchmark::DoNotOptimize(actor.MeshObjects.Count());
  }
  state.counters["triangles"] = 2000.0 * static_cast<double>(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_MainCodecLoad)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_EngineLoaderLoad(benchmark::State& state) {
  const auto& file = BigFile(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    TBinaryReader r(file);
    TGLMaterialLibrary lib;
    auto freeForm = std::make_unique<TGLFreeForm>();
    freeForm->MaterialLibrary = &lib;
    freeForm->LightmapLibrary = &lib;
    TGLVXMVectorFile loader(freeForm.get());
    try {
      loader.LoadFromStream(r);
    } catch (const std::exception&) {
      state.SkipWithError(GLFileVXMState().LastError.c_str());
      break;
    }
    benchmark::DoNotOptimize(freeForm->MeshObjects.Count());
  }
  state.counters["triangles"] = 2000.0 * static_cast<double>(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_EngineLoaderLoad)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
