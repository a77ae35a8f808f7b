// One save of a model with 20 pictures into a new folder (the pictures copied beside the native
// file), with the record of what the program's saves wrote holding 0, 1,000, 10,000 and 100,000
// entries of other models in another folder (their files there as written, so that every entry
// stays). A save reads and writes only the record's file of the folders it touches, so it should
// cost about the same whatever the record holds: SaveWithRecord/10000 at most 1.5 times and
// SaveWithRecord/100000 at most 2 times SaveWithRecord/0.
//
// Each iteration starts from the same record (copied in, outside the timing), an empty folder
// and a new dispatch, as a new run of the headless tool does.

#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/file_dispatch.h"
#include "app/headless_host.h"
#include "common/written_files.h"
#include "formats/format_registry.h"
#include "model/document.h"

namespace {

constexpr int Pictures = 20;

// The user's model: one quad per material, each material with a 64x64 PNG picture.
void WriteModel(const std::string& Folder) {
  std::filesystem::create_directories(Folder);
  std::ofstream Obj(Folder + "/m.obj");
  std::ofstream Mtl(Folder + "/m.mtl");
  Obj << "mtllib m.mtl\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  for (int k = 0; k < Pictures; ++k)
    Obj << "v " << 2 * k << " 0 0\nv " << 2 * k + 1 << " 0 0\nv " << 2 * k + 1 << " 1 0\nv "
        << 2 * k << " 1 0\n";
  for (int k = 0; k < Pictures; ++k) {
    const int b = 4 * k;
    Obj << "g g" << k << "\nusemtl mat" << k << "\nf " << b + 1 << "/1 " << b + 2 << "/2 " << b + 3
        << "/3 " << b + 4 << "/4\n";
    Mtl << "newmtl mat" << k << "\nmap_Kd t" << k << ".png\n";
    QImage Picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) Picture.setPixel(x, y, qRgb(x * 4, y * 4, k * 12));
    Picture.save(QString::fromStdString(Folder + "/t" + std::to_string(k) + ".png"));
  }
}

// A record (its folder) of Entries files of other models in Folder, each there as noted.
void WriteRecord(const std::string& Record, const std::string& Folder, int Entries) {
  std::filesystem::create_directories(Folder);
  std::filesystem::create_directories(Record);
  std::vector<TWrittenFiles::TEntry> List;
  const std::string Bytes(1024, 'x');
  for (int k = 0; k < Entries; ++k) {
    const std::string File = Folder + "/f" + std::to_string(k) + ".png";
    std::ofstream(File, std::ios::binary) << Bytes << k;
    TWrittenFiles::TEntry E;
    E.File = WrittenFileKey(File);
    E.Models = {WrittenModelKey(Folder + "/m" + std::to_string(k) + ".vxm")};
    E.States = {FileStampOf(File)};
    List.push_back(std::move(E));
  }
  if (List.empty()) return;
  const std::vector<uint8_t> Data = WrittenFilesRecordBytes(List);
  std::ofstream(WrittenFilesShardFile(Record, List.front().File), std::ios::binary)
      .write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
}

void SaveWithRecord(benchmark::State& State) {
  RegisterVectorFileFormats();
  QTemporaryDir Dir;
  const std::string Root = Dir.path().toStdString();
  WriteModel(Root + "/a");
  const int Entries = static_cast<int>(State.range(0));
  const std::string Kept = Root + "/record";
  WriteRecord(Kept, Root + "/others", Entries);
  const std::string Home = Root + "/home";
  const std::string Record = Home + "/" + kWrittenFilesRecordName;

  TDocument Doc;
  THeadlessHost Host;
  {
    TFileDispatch Files(Doc, Host);
    if (!Files.OpenFile1(Root + "/a/m.obj", false, std::string(), false)) {
      State.SkipWithError(Files.LastError.c_str());
      return;
    }
  }
  for (auto _ : State) {
    State.PauseTiming();
    std::filesystem::remove_all(Root + "/b");
    std::filesystem::create_directories(Root + "/b");
    std::filesystem::remove_all(Home);
    std::filesystem::create_directories(Home);
    std::filesystem::copy(Kept, Record, std::filesystem::copy_options::recursive);
    // The record was on disk long before the save: its copy is not the save's to write out.
    ::sync();
    State.ResumeTiming();
    TFileDispatch Files(Doc, Host);
    Files.SaveOptions.MakeBackup = false;
    Files.WrittenFiles->SetRecordFolder(Record);
    if (!Files.SaveToFile(Root + "/b/m.vxm")) {
      State.SkipWithError(Files.LastError.c_str());
      break;
    }
  }
  State.counters["record_entries"] = Entries;
}

BENCHMARK(SaveWithRecord)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
