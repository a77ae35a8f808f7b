// What an open of a textured model costs: OpenPictures/N opens an OBJ file of N quads, each with
// a material of its own showing a 256x256 picture of noise (a PNG file beside it), as the editor
// opens a model. The peak memory of the whole run is reported as peak_rss_mib: a picture is held
// once, as its pixels, and what tells its file (identity and a hash) is a few bytes, so 1,100
// pictures take about 1,100 x 256 KiB of pixels and little more.
//
// OpenSharedPicture/N opens a model whose N materials all name one such picture file and saves
// it as an OBJ file into an empty folder: pictures_held counts the pictures the open model holds
// (one), held_mib the memory it holds (allocated with the model open, less before the open: the
// 256 KiB picture once and a few KiB a material, where a picture for each material took N times
// 256 KiB), picture_files the pictures the save wrote (one).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "app/file_dispatch.h"
#include "app/headless_host.h"
#include "formats/format_registry.h"
#include "model/document.h"
#include "quads_model.h"

namespace {

void WriteModel(const std::string& Folder, int Pictures, int Files = 0) {
  QRandomGenerator Random(1);
  WriteQuadsModel(
      Folder, Pictures,
      [&Random](int) {
        QImage Picture(256, 256, QImage::Format_RGB32);
        for (int y = 0; y < 256; ++y)
          for (int x = 0; x < 256; ++x) Picture.setPixel(x, y, 0xff000000u | Random.generate());
        return Picture;
      },
      Files);
}

// The memory the process holds allocated now, in bytes (what the allocator handed out, whether
// from its heap or mapped on its own; memory it keeps for later use does not count).
int64_t AllocatedBytes() {
  const struct mallinfo2 Info = ::mallinfo2();
  return static_cast<int64_t>(Info.uordblks + Info.hblkhd);
}

void OpenPictures(benchmark::State& State) {
  RegisterVectorFileFormats();
  QTemporaryDir Dir;
  const std::string Folder = Dir.path().toStdString();
  WriteModel(Folder, static_cast<int>(State.range(0)));
  for (auto _ : State) {
    TDocument Doc;
    THeadlessHost Host;
    TFileDispatch Files(Doc, Host);
    if (!Files.OpenFile1(Folder + "/m.obj", false, std::string(), false)) {
      State.SkipWithError(Files.LastError.c_str());
      break;
    }
  }
  rusage Usage {};
  ::getrusage(RUSAGE_SELF, &Usage);
  State.counters["peak_rss_mib"] = static_cast<double>(Usage.ru_maxrss) / 1024.0;
}

BENCHMARK(OpenPictures)->Arg(1100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void OpenSharedPicture(benchmark::State& State) {
  RegisterVectorFileFormats();
  QTemporaryDir Dir;
  const std::string Root = Dir.path().toStdString();
  WriteModel(Root + "/model", static_cast<int>(State.range(0)), 1);
  // The least over the rounds: the first also holds what the program keeps once for good.
  int64_t Held = -1;
  int64_t Pictures = 0;
  int64_t PicturesHeld = 0;
  int Round = 0;
  for (auto _ : State) {
    const int64_t Before = AllocatedBytes();
    TDocument Doc;
    THeadlessHost Host;
    TFileDispatch Files(Doc, Host);
    if (!Files.OpenFile1(Root + "/model/m.obj", false, std::string(), false)) {
      State.SkipWithError(Files.LastError.c_str());
      break;
    }
    const int64_t Now = AllocatedBytes() - Before;
    Held = Held < 0 ? Now : std::min(Held, Now);
    std::set<const uchar*> Images;
    for (const auto& M : Doc.GLMaterialLibrary.Materials())
      if (M->Texture.HasImage()) Images.insert(M->Texture.Image.constBits());
    PicturesHeld = static_cast<int64_t>(Images.size());
    State.PauseTiming();
    const std::string Out = Root + "/out" + std::to_string(++Round);
    std::filesystem::create_directories(Out);
    Files.WrittenFiles->SetRecordFolder(Root + "/home/writtenfiles");
    if (!Files.SaveToFile(Out + "/m.obj")) {
      State.SkipWithError(Files.LastError.c_str());
      break;
    }
    Pictures = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Out))
      if (Entry.path().extension() == ".png") ++Pictures;
    State.ResumeTiming();
  }
  State.counters["held_mib"] = static_cast<double>(Held) / (1024.0 * 1024.0);
  State.counters["picture_files"] = static_cast<double>(Pictures);
  State.counters["pictures_held"] = static_cast<double>(PicturesHeld);
}

BENCHMARK(OpenSharedPicture)
    ->Arg(1)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
