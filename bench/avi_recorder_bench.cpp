// Recording the viewport: frames of a 1280 x 720 viewer encoded into an AVI file with the
// default encoder. At 25 frames per second the encoder keeps pace when 250 frames take under
// 10 s; the target is 5 s, leaving the other half of the time to drawing.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "app/avi_recorder.h"

namespace {

// A picture with detail, as a rendered model has, moving from frame to frame.
QImage Frame(int W, int H, int I) {
  QImage Image(W, H, QImage::Format_RGB888);
  Image.fill(qRgb(40, 40, 60));
  QPainter P(&Image);
  for (int K = 0; K < 40; ++K)
    P.fillRect((K * 97 + I * 7) % W, (K * 53 + I * 3) % H, 120, 80,
               QColor::fromHsv((K * 37 + I) % 360, 200, 220));
  return Image;
}

void BM_RecordFrames(benchmark::State& State) {
  const int Frames = static_cast<int>(State.range(0));
  std::vector<QImage> Pictures;
  for (int I = 0; I < 25; ++I) Pictures.push_back(Frame(1280, 720, I));
  QTemporaryDir Dir;
  for (auto _ : State) {
    auto W = MakeAviFileWriter();
    if (!W->Open(Dir.filePath(QStringLiteral("video.avi")), 1280, 720, 25, DefaultAviCodec())) {
      State.SkipWithError("cannot open the video file");
      return;
    }
    for (int I = 0; I < Frames; ++I) W->AddFrame(Pictures[static_cast<size_t>(I % 25)]);
    W->Close();
  }
  State.SetItemsProcessed(State.iterations() * Frames);
}
BENCHMARK(BM_RecordFrames)->Arg(125)->Arg(250)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
