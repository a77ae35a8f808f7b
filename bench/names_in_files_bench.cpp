// The look for names in model files that a save makes before it replaces a picture: a 74 MB OBJ
// file (with its material file and another model's beside it) scanned for 20 and for 200 names, the
// target hundreds of MB/s; the scanner made for 100,000 names and one small file scanned, the
// target well under a second and modest memory (ScannerMB). VEXMO3D_BENCH_BIG_FILE=1 adds a scan of
// a 1 GB file for 200 names (it needs the disk space for the while).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/names_in_files.h"

namespace {

// OBJ text of about Bytes bytes: vertex, texture and normal lines, faces, and a material file's
// name at the top; the picture names of PictureNames() are not in it.
std::string ObjText(std::size_t Bytes) {
  std::string Text = "# made for the benchmark\nmtllib model.mtl\nusemtl stone_wall_01\n";
  Text.reserve(Bytes + 100);
  for (int I = 0; Text.size() < Bytes; ++I) {
    const int A = I % 1000, B = (I * 7) % 1000, C = (I * 13) % 1000;
    Text += "v " + std::to_string(A) + ".125 " + std::to_string(-B) + ".5 " + std::to_string(C) +
            ".0625\nvt 0." + std::to_string(B) + " 0." + std::to_string(C) + "\nvn 0.57735 " +
            std::to_string(A % 2) + ".57735 -0.57735\nf " + std::to_string(I + 1) + "/" +
            std::to_string(I + 1) + "/" + std::to_string(I + 1) + " " + std::to_string(I + 2) +
            "/" + std::to_string(I + 2) + "/" + std::to_string(I + 2) + " " +
            std::to_string(I + 3) + "/" + std::to_string(I + 3) + "/" + std::to_string(I + 3) +
            "\n";
  }
  return Text;
}

std::vector<std::string> PictureNames(int Count) {
  std::vector<std::string> Names;
  for (int I = 0; I < Count; ++I) {
    switch (I % 4) {
      case 0:
        Names.push_back("texture_" + std::to_string(I) + ".png");
        break;
      case 1:
        Names.push_back("Wall Brick (" + std::to_string(I) + ").JPG");
        break;
      case 2:
        Names.push_back("maps/metal_" + std::to_string(I) + "_normal.tga");
        break;
      default:
        Names.push_back("IMG_" + std::to_string(10000 + I) + ".bmp");
        break;
    }
  }
  return Names;
}

struct TFolder {
  QTemporaryDir Dir;
  std::string Obj;
  std::size_t ObjBytes = 0;
  std::string Small;
};

// The files are written in pieces: a 1 GB file is never in memory whole.
std::string WriteObj(const QTemporaryDir& Dir, const std::string& Name, std::size_t Bytes) {
  const std::string Path = QDir(Dir.path()).filePath(QString::fromStdString(Name)).toStdString();
  std::ofstream Out(Path, std::ios::binary);
  const std::string Piece = ObjText(std::min<std::size_t>(Bytes, std::size_t{64} << 20));
  for (std::size_t Done = 0; Done < Bytes; Done += Piece.size())
    Out.write(Piece.data(), static_cast<std::streamsize>(std::min(Piece.size(), Bytes - Done)));
  return Path;
}

TFolder& Folder() {
  static const std::unique_ptr<TFolder> F = [] {
    auto Made = std::make_unique<TFolder>();
    Made->ObjBytes = std::size_t{74} << 20;
    Made->Obj = WriteObj(Made->Dir, "model.obj", Made->ObjBytes);
    Made->Small = WriteObj(Made->Dir, "small.obj", std::size_t{64} << 10);
    // The material file of the model, and one of another model: its name is looked for all
    // through the file.
    std::ofstream(QDir(Made->Dir.path()).filePath("model.mtl").toStdString())
        << "newmtl stone_wall_01\nmap_Kd stone_wall_01.png\n";
    std::ofstream(QDir(Made->Dir.path()).filePath("other model.mtl").toStdString())
        << "newmtl other\nmap_Kd other.png\n";
    return Made;
  }();
  return *F;
}

void BM_ScanObjFile(benchmark::State& State) {
  TFolder& F = Folder();
  TNamesInFiles Names(PictureNames(static_cast<int>(State.range(0))));
  for (auto _ : State) {
    const auto Found = Names.In(F.Obj);
    if (!Found) State.SkipWithError("not read");
    benchmark::DoNotOptimize(Found);
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) *
                          static_cast<int64_t>(F.ObjBytes));
}
// 100,000 names: most of the states find their way through failure links.
BENCHMARK(BM_ScanObjFile)
    ->Arg(20)
    ->Arg(200)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The resident memory of the process.
double ResidentMegabytes() {
  long Pages = 0, Resident = 0;
  std::ifstream("/proc/self/statm") >> Pages >> Resident;
  return static_cast<double>(Resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

void BM_ManyNamesMadeAndOneScan(benchmark::State& State) {
  TFolder& F = Folder();
  const std::vector<std::string> Names = PictureNames(100000);
  double Megabytes = 0;
  for (auto _ : State) {
    const double Before = ResidentMegabytes();
    TNamesInFiles Scanner(Names);
    const auto Found = Scanner.In(F.Small);
    if (!Found) State.SkipWithError("not read");
    benchmark::DoNotOptimize(Found);
    Megabytes = std::max(Megabytes, ResidentMegabytes() - Before);
  }
  // What the scanner of 100,000 names holds (and what it took while it was made, when it
  // gave that back to the system).
  State.counters["ScannerMB"] = Megabytes;
}
BENCHMARK(BM_ManyNamesMadeAndOneScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanGigabyteFile(benchmark::State& State) {
  QTemporaryDir Dir;
  const std::size_t Bytes = std::size_t{1} << 30;
  const std::string Obj = WriteObj(Dir, "huge.obj", Bytes);
  TNamesInFiles Names(PictureNames(200));
  for (auto _ : State) {
    const auto Found = Names.In(Obj);
    if (!Found) State.SkipWithError("not read");
    benchmark::DoNotOptimize(Found);
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(Bytes));
}

[[maybe_unused]] const bool kBigFile = [] {
  if (std::getenv("VEXMO3D_BENCH_BIG_FILE"))
    benchmark::RegisterBenchmark("BM_ScanGigabyteFile", BM_ScanGigabyteFile)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  return true;
}();

}  // namespace
