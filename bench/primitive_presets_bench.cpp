// The presets file with 10,000 presets (about 3 MB): written to bytes and read back, and saved
// to and loaded from a file as the program does at its end and start. The target is 50 ms for
// each direction.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "engine/binary_stream.h"
#include "primitives/primitive_presets.h"

namespace {

// Four benchmarks share the repeatable list built here, whose length is the benchmark's argument.
// The list, and for the two reading benchmarks also the bytes or the file, is prepared before the
// timed loop, so each loop measures one direction only.
TPrimPresets MakePresets(int32_t Count) {
  TPrimPresets Presets(static_cast<std::size_t>(Count));
  for (int32_t I = 0; I < Count; ++I) {
    TPrimOptions& P = Presets[static_cast<std::size_t>(I)];
    P.Name = "Preset" + std::to_string(I);
    P.Primitive = "Washer double side";
    P.Position = {static_cast<float>(I), 1, 2};
    for (std::size_t K = 0; K < 12; ++K) {
      P.Floats[K] = static_cast<float>(K) * 0.5f;
      // Numbers and checks shift with the preset: preset 3 gets Ints 3 to 14, and its Checks start
      // false, true, because 3 is odd and 4 is even.
      P.Ints[K] = I + static_cast<int32_t>(K);
      P.Checks[K] = (I + static_cast<int32_t>(K)) % 2 == 0;
    }
  }
  return Presets;
}

void BM_PresetsWriteBytes(benchmark::State& State) {
  const TPrimPresets Presets = MakePresets(static_cast<int32_t>(State.range(0)));
  for (auto _ : State) {
    // A new writer for each pass keeps the output from piling up across passes; making and freeing
    // it is part of the time.
    TBinaryWriter Writer;
    WritePrimitivePresets(Writer, Presets);
    benchmark::DoNotOptimize(Writer.Data().data());
  }
}
BENCHMARK(BM_PresetsWriteBytes)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PresetsReadBytes(benchmark::State& State) {
  TBinaryWriter Writer;
  WritePrimitivePresets(Writer, MakePresets(static_cast<int32_t>(State.range(0))));
  for (auto _ : State) {
    TBinaryReader Reader(Writer.Data());
    benchmark::DoNotOptimize(ReadPrimitivePresets(Reader).size());
  }
}
BENCHMARK(BM_PresetsReadBytes)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PresetsSaveFile(benchmark::State& State) {
  const TPrimPresets Presets = MakePresets(static_cast<int32_t>(State.range(0)));
  // The directory is deleted with its contents when Dir is destroyed, so Dir must outlive the
  // loop. Passes after the first save over an existing file.
  QTemporaryDir Dir;
  const std::string Name = QDir(Dir.path()).filePath("primitives.bin").toStdString();
  for (auto _ : State) {
    if (!SavePrimitivePresets(Name, Presets)) State.SkipWithError("not saved");
  }
}
BENCHMARK(BM_PresetsSaveFile)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PresetsLoadFile(benchmark::State& State) {
  QTemporaryDir Dir;
  const std::string Name = QDir(Dir.path()).filePath("primitives.bin").toStdString();
  SavePrimitivePresets(Name, MakePresets(static_cast<int32_t>(State.range(0))));
  for (auto _ : State) {
    // Starting from an empty list, each pass also pays for allocating and freeing the presets.
    TPrimPresets Presets;
    if (!LoadPrimitivePresets(Name, Presets)) State.SkipWithError("not loaded");
    benchmark::DoNotOptimize(Presets.data());
  }
}
BENCHMARK(BM_PresetsLoadFile)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
