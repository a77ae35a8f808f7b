// Save and load of the native file for a model of a million triangles with two texture layers,
// smoothing groups and two bone weights per point; bytes/s is the file's size per second.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "../tests/vxmfile/vxm_fixtures.h"

namespace {

using namespace vxmfixtures;

// One model kept in the forms the benchmarks need: the engine objects in Holder, Library and Data
// feed the saves, and File, the encoded bytes, feeds the loads and gives every benchmark its byte
// count. Holder points at this object's own Library, so a copy would still refer to the first
// object's library; pass it by reference.
struct TBigModel {
  TVXMModel Model;
  TGLMaterialLibrary Library;
  TGLActor Holder;
  TVXMFileData Data;
  std::vector<uint8_t> File;

  TBigModel() {
    AddSkeleton(Model, 8);
    // 1000 x 500 quads = 1,000,000 triangles.
    Model.Meshes.push_back(GridMesh("Big", {.Columns = 1000,
                                            .Rows = 500,
                                            .LightMap = true,
                                            .Smoothing = true,
                                            .BonesPerVertex = 2,
                                            .BoneCount = 8,
                                            .FaceGroups = 4}));
    FillLibrary(Model, Library);
    ModelToLightMapSkeletonMeshes(Model.Meshes, Holder, Model.Bones, Model.Anims, false);
    Holder.MaterialLibrary = &Library;
    Data = SideData(Model);
    TBinaryWriter w;
    TVXMSave2 codec;
    // File comes from the same codec and options that the save benchmarks use, so its size is the
    // right measure for them too. Without these bytes no benchmark could run, hence the abort.
    if (!codec.SaveToStream(w, &Holder, Data, FullOptions(true))) std::abort();
    File = w.Take();
  }
};

// Built on the first call and then shared. Callers fetch it before their timed loop, which keeps
// the costly construction out of the results; they must leave it unchanged for the benchmarks that
// follow.
TBigModel& Big() {
  static TBigModel big;
  return big;
}

void BM_VXMSave(benchmark::State& state) {
  TBigModel& big = Big();
  for (auto _ : state) {
    // A new writer for each pass, so the growth of its buffer is part of the measured time.
    TBinaryWriter w;
    TVXMSave2 codec;
    if (!codec.SaveToStream(w, &big.Holder, big.Data, FullOptions(true))) {
      state.SkipWithError(codec.ErrorText.c_str());
      // SkipWithError does not leave the loop by itself; the break is needed.
      break;
    }
    benchmark::DoNotOptimize(w.Data().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(big.File.size()));
  state.counters["file_MB"] = static_cast<double>(big.File.size()) / 1e6;
}
BENCHMARK(BM_VXMSave)->Unit(benchmark::kMillisecond);

void BM_VXMLoad(benchmark::State& state) {
  TBigModel& big = Big();
  for (auto _ : state) {
    TBinaryReader r(big.File);
    // Library and actor are new in each pass, so nothing piles up between loads. The library is
    // declared first and thus outlives the actor that points at it.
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
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(big.File.size()));
}
BENCHMARK(BM_VXMLoad)->Unit(benchmark::kMillisecond);

// The same through a file on disk: the safe save's temporary file and rename included.
void BM_VXMSaveToFile(benchmark::State& state) {
  TBigModel& big = Big();
  QTemporaryDir dir;
  // Each pass saves to the same path, so from the second pass on the save replaces an existing
  // file. The directory goes when dir is destroyed.
  const std::string path = dir.path().toStdString() + "/big.vxm";
  for (auto _ : state) {
    TVXMSave2 codec;
    if (!codec.SaveToFile(path, &big.Holder, big.Data, FullOptions(true))) {
      state.SkipWithError(codec.ErrorText.c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(big.File.size()));
}
BENCHMARK(BM_VXMSaveToFile)->Unit(benchmark::kMillisecond);

void BM_VXMLoadFromFile(benchmark::State& state) {
  TBigModel& big = Big();
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/big.vxm";
  // The file is written once, ahead of the timed loop, from the bytes already encoded; only
  // reading and decoding are measured.
  TBinaryWriter w;
  w.WriteBytes(big.File);
  w.SaveToFile(path);
  for (auto _ : state) {
    TGLMaterialLibrary lib;
    TGLActor actor;
    actor.MaterialLibrary = &lib;
    TVXMFileData d;
    TVXMSave2 codec;
    if (!codec.LoadFromFile(path, &actor, d, false)) {
      state.SkipWithError(codec.ErrorText.c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(big.File.size()));
}
BENCHMARK(BM_VXMLoadFromFile)->Unit(benchmark::kMillisecond);

}  // namespace
