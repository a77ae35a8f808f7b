// The plug-in exchange on a model of a million triangles with two texture layers, smoothing
// groups and two bone weights per point: the export writes the exchange file, reads it back
// and compares; the import reads a plug-in's file and takes it into the model. Timed for a
// quarter, a half and the whole model to show how the time grows.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "../tests/vxmfile/vexmo_fixtures.h"

namespace {

using namespace vexmofixtures;

struct TBig {
  TFullModel F;
  QTemporaryDir Dir;
  std::string File;

  explicit TBig(int32_t rows) {
    vxmfixtures::AddSkeleton(F.M, 8);
    // 1000 x 500 quads = 1,000,000 triangles.
    F.M.Meshes.push_back(vxmfixtures::GridMesh("Big", {.Columns = 1000,
                                                       .Rows = rows,
                                                       .LightMap = true,
                                                       .Smoothing = true,
                                                       .BonesPerVertex = 2,
                                                       .BoneCount = 8,
                                                       .FaceGroups = 4}));
    for (const char* m : {"Mat0", "Mat1", "Mat2", "Mat3", "LightMap1"}) F.Library.Add(m);
    File = QDir(Dir.path()).filePath("temp100.vxm").toStdString();
  }
};

void BM_ExportWithReadBack(benchmark::State& state) {
  TBig big(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    const std::string message = ExportModelForPlugin(big.File, PartsOf(big.F));
    if (!message.empty()) state.SkipWithError(message.c_str());
  }
  state.counters["triangles"] = 2000.0 * static_cast<double>(state.range(0));
}

void BM_Import(benchmark::State& state) {
  TBig big(static_cast<int32_t>(state.range(0)));
  ExportModelForPlugin(big.File, PartsOf(big.F));
  for (auto _ : state) {
    TFullModel target;
    ImportModelFromPlugin(big.File, PartsOf(target), {});
    benchmark::DoNotOptimize(target.M.Meshes.data());
  }
  state.counters["triangles"] = 2000.0 * static_cast<double>(state.range(0));
}

}  // namespace

BENCHMARK(BM_ExportWithReadBack)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Import)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();
