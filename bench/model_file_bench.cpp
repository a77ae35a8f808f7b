// Opening and saving model files as File > Open and File > Save as do, without a window: for
// each file named in the environment variable VEXMO3D_BENCH_MODELS (a list separated by ':'),
//
// - FileBytes: the file read in 1 MiB pieces into one reused buffer, as `cat FILE > /dev/null`
//   reads it (bytes/s: the file's size per second);
// - Open: the whole open into the model (the replaced model released, as in the program);
// - Save/EXT: the opened model saved as the native file, OBJ (with its MTL file), 3DS and X;
//   bytes/s is the written file's size per second, the save alone, and per_triangle the time
//   per triangle (level from the smallest grid to the largest when the save grows linearly).
// Times are wall-clock times (the readers and writers use several threads), and so is bytes/s.
//
// Example, with the grids of bench/obj_bench.cpp's kind written beforehand:
//   VEXMO3D_BENCH_MODELS=/tmp/grid_10000.obj:/tmp/grid_1000000.obj model_file_bench

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/file_dispatch.h"
#include "app/headless_host.h"
#include "formats/format_registry.h"
#include "model/document.h"

namespace {

std::string ShortName(const std::string& FileName) {
  const size_t Slash = FileName.find_last_of('/');
  return Slash == std::string::npos ? FileName : FileName.substr(Slash + 1);
}

int64_t FileSize(const std::string& FileName) {
  return QFileInfo(QString::fromStdString(FileName)).size();
}

int64_t TriangleCount(const TDocument& Doc) {
  int64_t Count = 0;
  for (const TMeshA& Mesh : Doc.MeshA1)
    for (const TFaceA& Face : Mesh.FaceG) Count += static_cast<int64_t>(Face.FgTrig.size());
  return Count;
}

void FileBytes(benchmark::State& State, const std::string& FileName) {
  std::vector<char> Buffer(1 << 20);
  for (auto _ : State) {
    const int Fd = open(FileName.c_str(), O_RDONLY);
    if (Fd < 0) {
      State.SkipWithError("cannot open");
      break;
    }
    while (read(Fd, Buffer.data(), Buffer.size()) > 0) {
    }
    close(Fd);
  }
  State.SetBytesProcessed(State.iterations() * FileSize(FileName));
}

// A document with its dispatch, as the window holds them.
struct TOpened {
  TDocument Doc;
  THeadlessHost Host;
  TFileDispatch Files{Doc, Host};
  TOpened() { Files.SaveOptions.MakeBackup = false; }
};

void Open(benchmark::State& State, const std::string& FileName) {
  TOpened Opened;
  for (auto _ : State) {
    if (!Opened.Files.OpenFile1(FileName, false, std::string(), false)) {
      State.SkipWithError(Opened.Files.LastError.c_str());
      break;
    }
  }
  State.SetBytesProcessed(State.iterations() * FileSize(FileName));
  State.counters["triangles"] = static_cast<double>(TriangleCount(Opened.Doc));
}

void Save(benchmark::State& State, const std::string& FileName, const std::string& Ext) {
  TOpened Opened;
  if (!Opened.Files.OpenFile1(FileName, false, std::string(), false)) {
    State.SkipWithError(Opened.Files.LastError.c_str());
    return;
  }
  QTemporaryDir Dir;
  const std::string Out = Dir.path().toStdString() + "/saved" + Ext;
  for (auto _ : State) {
    if (!Opened.Files.SaveToFile(Out)) {
      State.SkipWithError(Opened.Files.LastError.c_str());
      break;
    }
  }
  const int64_t Written = FileSize(Out);
  State.SetBytesProcessed(State.iterations() * Written);
  State.counters["file_MB"] = static_cast<double>(Written) / 1e6;
  State.counters["triangles"] = static_cast<double>(TriangleCount(Opened.Doc));
  // The time per triangle, which stays level from the smallest grid to the largest when the
  // save grows linearly.
  State.counters["per_triangle"] = benchmark::Counter(
      static_cast<double>(State.iterations()) * static_cast<double>(TriangleCount(Opened.Doc)),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

bool RegisterModelFileBenchmarks() {
  RegisterVectorFileFormats();
  const char* List = std::getenv("VEXMO3D_BENCH_MODELS");
  if (!List) return false;
  const std::string Text = List;
  for (size_t Begin = 0; Begin <= Text.size();) {
    size_t End = Text.find(':', Begin);
    if (End == std::string::npos) End = Text.size();
    const std::string FileName = Text.substr(Begin, End - Begin);
    Begin = End + 1;
    if (FileName.empty()) continue;
    const std::string Name = ShortName(FileName);
    benchmark::RegisterBenchmark(("FileBytes/" + Name).c_str(), FileBytes, FileName)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("Open/" + Name).c_str(), Open, FileName)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (const char* Ext : {".vxm", ".obj", ".3ds", ".x"})
      benchmark::RegisterBenchmark(("Save" + std::string(Ext) + "/" + Name).c_str(), Save, FileName,
                                   std::string(Ext))
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
  }
  return true;
}

const bool Registered = RegisterModelFileBenchmarks();

}  // namespace
