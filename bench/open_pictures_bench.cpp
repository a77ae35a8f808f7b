// What an open of a textured model costs: OpenPictures/N opens an OBJ file of N quads, each with
// a material of its own showing a 256x256 picture of noise (a PNG file beside it), as the editor
// opens a model. The peak memory of the whole run is reported as peak_rss_mib: a picture is held
// once, as its pixels, and what tells its file (identity and a hash) is a few bytes, so 1,100
// pictures take about 1,100 x 256 KiB of pixels and little more.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <string>

#include "app/file_dispatch.h"
#include "app/headless_host.h"
#include "formats/format_registry.h"
#include "model/document.h"
#include "quads_model.h"

namespace {

void WriteModel(const std::string& Folder, int Pictures) {
  QRandomGenerator Random(1);
  WriteQuadsModel(Folder, Pictures, [&Random](int) {
    QImage Picture(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) Picture.setPixel(x, y, 0xff000000u | Random.generate());
    return Picture;
  });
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

}  // namespace
