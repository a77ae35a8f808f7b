// What a save's bookkeeping costs, against the save itself:
//
// SaveWithRecord/Entries/Own: one save of a model with 20 pictures (copied beside the native
// file) with the record of what the program's saves wrote holding 0, 1,000, 10,000 and 100,000
// entries of other models' files, in another folder (Own 0) or in the very folder the save writes
// into (Own 1: that folder holds 100,000 files of other models, of which the record notes the
// first Entries, each as it is, so that every entry stays). A save reads only the record's file
// of the folders it touches, appends its notes and looks again at a few entries a note, so it
// should cost about the same whatever the record holds: at most 2 times SaveWithRecord/0/0 at
// 100,000 entries of other folders, and at most 2 times SaveWithRecord/0/1 (the same folder, none
// of its files in the record) at 100,000 of its own. What a folder of many files costs by itself
// is SaveIntoFolderOf's.
//
// SaveIntoFolderOf/Files: one save of a model with 200 pictures into a folder that holds 0 or
// 100,000 other files. A save reads its folder once: at most 2 times SaveIntoFolderOf/0 with
// 100,000 files.
//
// SaveIntoRecordedFolder/Files: one save of a model with 200 pictures into a folder of 0 or
// 100,000 files that the record notes, each as it is: the folder's record is read and indexed,
// and its names listed, once a save: at most 2 times SaveIntoRecordedFolder/0.
//
// ResaveBeside/Pictures/Megabytes: a model with 20 or 200 pictures saved again as an OBJ file
// over itself, every picture changed since (so each of its own picture files is to be replaced),
// beside another model file of 0 or 74 MB changed since the last save, which a save reads to
// know whether it names those pictures: each model file is read at most once a save, so the
// cost is at most ResaveBeside/Pictures/0 plus one read of it by the save (ScanWhole/74; a
// plain read of its bytes is ReadWhole/74).
//
// ResaveBelow/Files: a model with 200 pictures saved again as an OBJ file over itself 6 folders
// down, every picture changed since, with 0 or 2,000 model files (naming none of them) spread
// over the 6 folders above, unchanged since long before: a save lists and looks at each folder
// once a step, not once a picture, so the cost is at most 1.3 times ResaveBelow/0.
//
// Each iteration starts from the same record (copied in, outside the timing), a folder without
// the save's files and a new dispatch, as a new run of the headless tool does.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/file_dispatch.h"
#include "app/headless_host.h"
#include "common/names_in_files.h"
#include "common/written_files.h"
#include "formats/format_registry.h"
#include "model/document.h"
#include "page_faults.h"
#include "quads_model.h"

namespace {

// The user's model: one quad per material, each material with a 64x64 PNG picture.
void WriteModel(const std::string& Folder, int Pictures) {
  WriteQuadsModel(Folder, Pictures, [](int k) {
    QImage Picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) Picture.setPixel(x, y, qRgb(x * 4, y * 4, k * 12 % 256));
    return Picture;
  });
}

// Files f0.png, f1.png, ... of other programs in Folder.
void WriteFiles(const std::string& Folder, int Files) {
  std::filesystem::create_directories(Folder);
  const std::string Bytes(1024, 'x');
  for (int k = 0; k < Files; ++k)
    std::ofstream(Folder + "/f" + std::to_string(k) + ".png", std::ios::binary) << Bytes << k;
}

// A record (its folder) of Entries files of other models in Folder, each there as noted, among
// Files files there.
void WriteRecord(const std::string& Record, const std::string& Folder, int Entries, int Files) {
  WriteFiles(Folder, std::max(Entries, Files));
  std::filesystem::create_directories(Record);
  std::vector<TWrittenFiles::TEntry> List;
  for (int k = 0; k < Entries; ++k) {
    const std::string File = Folder + "/f" + std::to_string(k) + ".png";
    TWrittenFiles::TEntry E;
    E.Name = "f" + std::to_string(k) + ".png";
    E.Models = {WrittenModelKey(Folder + "/m" + std::to_string(k) + ".vxm")};
    E.States = {FileStampOf(File)};
    List.push_back(std::move(E));
  }
  if (List.empty()) return;
  const std::vector<uint8_t> Data = WrittenFilesRecordBytes(List);
  std::ofstream(WrittenFilesShardFile(Record, Folder + "/f0.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
}

// Removes what a save of m.vxm put into Folder, leaving the files of others.
void RemoveSaved(const std::string& Folder) {
  std::vector<std::filesystem::path> Saved;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
    const std::string Name = Entry.path().filename().string();
    if (Name.starts_with("m.") || Name.starts_with("t") || Name.starts_with(".m."))
      Saved.push_back(Entry.path());
  }
  for (const auto& Path : Saved) std::filesystem::remove_all(Path);
}

// One save of the model read from Root/a into Root/b per iteration, with the record kept in
// Root/record as it was before the first.
void TimeSaves(benchmark::State& State, const std::string& Root) {
  RegisterVectorFileFormats();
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
  int64_t Faults = 0;
  for (auto _ : State) {
    State.PauseTiming();
    RemoveSaved(Root + "/b");
    std::filesystem::remove_all(Home);
    std::filesystem::create_directories(Home);
    if (std::filesystem::exists(Root + "/record"))
      std::filesystem::copy(Root + "/record", Record, std::filesystem::copy_options::recursive);
    // The record and the folder were on disk long before the save: their writing is not the
    // save's.
    ::sync();
    const int64_t FaultsBefore = PageFaults();
    State.ResumeTiming();
    {
      TFileDispatch Files(Doc, Host);
      Files.SaveOptions.MakeBackup = false;
      Files.WrittenFiles->SetRecordFolder(Record);
      if (!Files.SaveToFile(Root + "/b/m.vxm")) {
        State.SkipWithError(Files.LastError.c_str());
        break;
      }
    }
    Faults += PageFaults() - FaultsBefore;
  }
  State.counters["page_faults"] =
      benchmark::Counter(static_cast<double>(Faults), benchmark::Counter::kAvgIterations);
}

void SaveWithRecord(benchmark::State& State) {
  QTemporaryDir Dir;
  const std::string Root = Dir.path().toStdString();
  WriteModel(Root + "/a", 20);
  const int Entries = static_cast<int>(State.range(0));
  const bool Own = State.range(1) != 0;
  std::filesystem::create_directories(Root + "/b");
  WriteRecord(Root + "/record", Root + (Own ? "/b" : "/others"), Entries, Own ? 100000 : 0);
  TimeSaves(State, Root);
  State.counters["record_entries"] = Entries;
}

void SaveIntoFolderOf(benchmark::State& State) {
  QTemporaryDir Dir;
  const std::string Root = Dir.path().toStdString();
  WriteModel(Root + "/a", 200);
  WriteFiles(Root + "/b", static_cast<int>(State.range(0)));
  TimeSaves(State, Root);
  State.counters["files_in_folder"] = static_cast<double>(State.range(0));
}

void SaveIntoRecordedFolder(benchmark::State& State) {
  QTemporaryDir Dir;
  const std::string Root = Dir.path().toStdString();
  WriteModel(Root + "/a", 200);
  const int Files = static_cast<int>(State.range(0));
  std::filesystem::create_directories(Root + "/b");
  WriteRecord(Root + "/record", Root + "/b", Files, Files);
  TimeSaves(State, Root);
  State.counters["noted_files"] = Files;
}

// A model file of about Megabytes MB that names none of the pictures: vertex lines.
void WriteBigModelFile(const std::string& File, int Megabytes) {
  std::ofstream Out(File, std::ios::binary);
  const std::string Line = "v 0.123456 -1.234567 2.345678\n";
  const size_t Lines = static_cast<size_t>(Megabytes) * 1000000 / Line.size();
  std::string Block;
  for (int k = 0; k < 4096; ++k) Block += Line;
  for (size_t k = 0; k < Lines; k += 4096) Out << Block;
}

// Saves the model of Root/a as Target, then once an iteration again with every picture changed;
// Before runs before each, outside the timing.
template <class F>
void TimeResaves(benchmark::State& State, const std::string& Root, const std::string& Target,
                 F&& Before) {
  RegisterVectorFileFormats();
  const std::string Home = Root + "/home";
  std::filesystem::create_directories(Home);
  std::filesystem::create_directories(std::filesystem::path(Target).parent_path());
  TDocument Doc;
  THeadlessHost Host;
  const auto Save = [&] {
    TFileDispatch Files(Doc, Host);
    Files.SaveOptions.MakeBackup = false;
    Files.WrittenFiles->SetRecordFolder(Home + "/" + kWrittenFilesRecordName);
    if (Files.SaveToFile(Target)) return true;
    State.SkipWithError(Files.LastError.c_str());
    return false;
  };
  {
    TFileDispatch Files(Doc, Host);
    if (!Files.OpenFile1(Root + "/a/m.obj", false, std::string(), false)) {
      State.SkipWithError(Files.LastError.c_str());
      return;
    }
  }
  if (!Save()) return;
  int Round = 0;
  for (auto _ : State) {
    State.PauseTiming();
    ++Round;
    for (const auto& M : Doc.GLMaterialLibrary.Materials())
      if (!M->Texture.Image.isNull()) M->Texture.Image.setPixel(0, 0, qRgb(Round % 256, 0, 0));
    Before();
    ::sync();
    State.ResumeTiming();
    if (!Save()) break;
  }
}

void ResaveBeside(benchmark::State& State) {
  QTemporaryDir Dir;
  const std::string Root = Dir.path().toStdString();
  const int Pictures = static_cast<int>(State.range(0));
  const int Megabytes = static_cast<int>(State.range(1));
  WriteModel(Root + "/a", Pictures);
  std::filesystem::create_directories(Root + "/b");
  const std::string Big = Root + "/b/big.obj";
  if (Megabytes > 0) WriteBigModelFile(Big, Megabytes);
  TimeResaves(State, Root, Root + "/b/m.obj", [&] {
    // Changed since the pictures were written: a save has to read it.
    if (Megabytes > 0) ::utimensat(AT_FDCWD, Big.c_str(), nullptr, 0);
  });
  State.counters["pictures"] = Pictures;
}

void ResaveBelow(benchmark::State& State) {
  QTemporaryDir Dir;
  const std::string Root = Dir.path().toStdString();
  const int Files = static_cast<int>(State.range(0));
  WriteModel(Root + "/a", 200);
  std::vector<std::string> Above{Root + "/top"};
  for (int Level = 1; Level < 6; ++Level)
    Above.push_back(Above.back() + "/L" + std::to_string(Level));
  std::filesystem::create_directories(Above.back());
  const std::string Body = [] {
    std::string Lines;
    for (int k = 0; k < 100; ++k) Lines += "v 0.123456 1.234567 2.345678\n";
    return Lines;
  }();
  for (int k = 0; k < Files; ++k)
    std::ofstream(Above[static_cast<size_t>(k) % Above.size()] + "/big" + std::to_string(k) +
                  ".obj")
        << Body;
  // Older than the pictures by more than the slack a save gives file times.
  if (Files > 0) ::sleep(3);
  TimeResaves(State, Root, Above.back() + "/P/m.obj", [] {});
  State.counters["model_files_above"] = Files;
}

// What a save of SaveIntoRecordedFolder pays for the folder's record alone: its file read and
// indexed by a new run (the first look at one of its files), with the page faults it takes.
void ReadFolderRecord(benchmark::State& State) {
  QTemporaryDir Dir;
  const std::string Root = Dir.path().toStdString();
  const int Files = static_cast<int>(State.range(0));
  WriteRecord(Root + "/record", Root + "/b", Files, Files);
  const std::string File = Root + "/b/f0.png";
  const int64_t FaultsBefore = PageFaults();
  for (auto _ : State) {
    TWrittenFiles Record(Root + "/record");
    benchmark::DoNotOptimize(Record.Entry(File));
  }
  State.counters["page_faults"] = benchmark::Counter(
      static_cast<double>(PageFaults() - FaultsBefore), benchmark::Counter::kAvgIterations);
  State.counters["noted_files"] = Files;
}

// One read of a file of Megabytes MB (from the page cache, as the saves above find it).
void ReadWhole(benchmark::State& State) {
  QTemporaryDir Dir;
  const std::string File = Dir.path().toStdString() + "/big.obj";
  WriteBigModelFile(File, static_cast<int>(State.range(0)));
  std::vector<char> Buffer(1 << 20);
  for (auto _ : State) {
    const int Fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
    size_t Total = 0;
    for (ssize_t N; (N = ::read(Fd, Buffer.data(), Buffer.size())) > 0;) {
      Total += static_cast<size_t>(N);
      benchmark::DoNotOptimize(Buffer.data());
    }
    ::close(Fd);
    benchmark::DoNotOptimize(Total);
  }
}

// One read of a file of Megabytes MB as a save reads a model file: looking for the names of 20
// pictures in its bytes.
void ScanWhole(benchmark::State& State) {
  QTemporaryDir Dir;
  const std::string File = Dir.path().toStdString() + "/big.obj";
  WriteBigModelFile(File, static_cast<int>(State.range(0)));
  std::vector<std::string> Names;
  for (int k = 0; k < 20; ++k) Names.push_back("m_mat" + std::to_string(k) + ".png");
  for (auto _ : State) {
    TNamesInFiles Scan(Names);
    benchmark::DoNotOptimize(Scan.In(File));
  }
}

BENCHMARK(SaveWithRecord)
    ->Args({0, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({0, 1})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(SaveIntoFolderOf)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveIntoRecordedFolder)
    ->Arg(0)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ResaveBeside)
    ->Args({20, 0})
    ->Args({20, 74})
    ->Args({200, 0})
    ->Args({200, 74})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ResaveBelow)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadFolderRecord)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadWhole)->Arg(74)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScanWhole)->Arg(74)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
