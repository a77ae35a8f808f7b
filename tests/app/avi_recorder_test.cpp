// The viewport recorder: frame timing by the frame clock, the output names and folder, and
// video files read back through the same libraries.

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "app/avi_recorder.h"

namespace {

TEST(RecorderState, FramesFollowTheClockAndPauseKeepsTheCount) {
  TRecorderState S;
  EXPECT_FALSE(S.FrameDue(1.0));  // not recording
  S.FramesPerSecond = 25;
  EXPECT_EQ(S.PrepareStart(), 25);
  S.Recording = true;
  // (time, due): the first frame at once, then one each 1/25 s after the last.
  const std::pair<double, bool> Steps[] = {{0.50, true}, {0.52, false}, {0.539, false},
                                           {0.55, true}, {0.58, false}, {0.60, true}};
  for (const auto& [Time, Due] : Steps) {
    EXPECT_EQ(S.FrameDue(Time), Due) << Time;
    if (Due) S.FrameTaken(Time);
  }
  EXPECT_EQ(S.FrameCount, 3);
  S.Paused = true;
  EXPECT_FALSE(S.FrameDue(5.0));
  S.Paused = false;
  EXPECT_TRUE(S.FrameDue(5.0));
  S.FrameTaken(5.0);
  // The length is the frames over the rate, whatever time went by.
  EXPECT_EQ(S.StatusText(), QStringLiteral("Frames: 4  Time: 0.160 sec."));
}

TEST(RecorderState, StartHoldsTheRateAndClearsTheCount) {
  const std::pair<double, int> Rates[] = {{25, 25},    {0.3, 1}, {24.6, 25},
                                          {1000, 255}, {-4, 1},  {std::nan(""), 1}};
  for (const auto& [Fps, Rate] : Rates) {
    TRecorderState S;
    S.FramesPerSecond = Fps;
    S.FrameCount = 7;
    S.LastFrameTime = 3;
    EXPECT_EQ(S.PrepareStart(), Rate) << Fps;
    EXPECT_EQ(S.FrameCount, 0);
    EXPECT_EQ(S.LastFrameTime, 0);
  }
}

TEST(RecorderFiles, FolderFallsBackAndNamesAreNumbered) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Gone = Dir.filePath(QStringLiteral("gone"));
  EXPECT_EQ(RecorderFolder(Dir.path() + QStringLiteral("//"), QStringLiteral("/fallback")),
            Dir.path());
  EXPECT_EQ(RecorderFolder(Gone, QStringLiteral("/fallback/")), QStringLiteral("/fallback"));
  EXPECT_EQ(RecorderFolder(QString(), QStringLiteral("/")), QStringLiteral("/"));
  const QString Expected[] = {QStringLiteral("video.avi"), QStringLiteral("video[001].avi"),
                              QStringLiteral("video[002].avi")};
  for (const QString& Name : Expected) {
    const QString File = RecorderFileName(Dir.path());
    EXPECT_EQ(File, Dir.filePath(Name));
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  }
}

// What a written file holds, by the demuxer.
struct TReadBack {
  bool Opened = false;
  int Width = 0, Height = 0, Frames = 0;
  QString Codec;
  double Rate = 0;
};

TReadBack ReadBack(const QString& FileName) {
  TReadBack R;
  AVFormatContext* F = nullptr;
  if (avformat_open_input(&F, QFile::encodeName(FileName).constData(), nullptr, nullptr) < 0)
    return R;
  R.Opened = avformat_find_stream_info(F, nullptr) >= 0 && F->nb_streams == 1;
  if (R.Opened) {
    const AVStream* S = F->streams[0];
    R.Width = S->codecpar->width;
    R.Height = S->codecpar->height;
    R.Codec = QString::fromLatin1(avcodec_get_name(S->codecpar->codec_id));
    R.Rate = av_q2d(S->avg_frame_rate);
    AVPacket* P = av_packet_alloc();
    while (av_read_frame(F, P) >= 0) {
      ++R.Frames;
      av_packet_unref(P);
    }
    av_packet_free(&P);
  }
  avformat_close_input(&F);
  return R;
}

QImage Colored(int W, int H, QRgb Color) {
  QImage I(W, H, QImage::Format_RGB888);
  I.fill(Color);
  return I;
}

TEST(AviFileWriter, WritesTheFramesAndSizeAndDropsOnAbort) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const std::vector<TAviCodec> Codecs = AviVideoCodecs();
  ASSERT_FALSE(Codecs.empty());
  EXPECT_EQ(Codecs.front().Name, DefaultAviCodec());

  // An odd viewer size is cut to even sides; pictures of another size are scaled.
  const QString File = Dir.filePath(QStringLiteral("video.avi"));
  auto W = MakeAviFileWriter();
  ASSERT_TRUE(W->Open(File, 65, 49, 25, DefaultAviCodec()));
  for (int I = 0; I < 10; ++I)
    EXPECT_TRUE(W->AddFrame(Colored(I % 2 ? 65 : 130, 49, qRgb(I * 20, 0, 255 - I * 20))));
  W->Close();
  EXPECT_FALSE(W->IsOpen());
  const TReadBack R = ReadBack(File);
  ASSERT_TRUE(R.Opened);
  EXPECT_EQ(R.Width, 64);
  EXPECT_EQ(R.Height, 48);
  EXPECT_EQ(R.Frames, 10);
  EXPECT_EQ(R.Codec, QStringLiteral("mjpeg"));
  EXPECT_NEAR(R.Rate, 25, 1e-6);

  const QString Dropped = Dir.filePath(QStringLiteral("dropped.avi"));
  ASSERT_TRUE(W->Open(Dropped, 32, 32, 10, DefaultAviCodec()));
  W->AddFrame(Colored(32, 32, qRgb(1, 2, 3)));
  W->Abort();
  EXPECT_FALSE(QFile::exists(Dropped));
}

TEST(AviFileWriter, RefusesWhatItCannotWriteAndSaysWhy) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  auto W = MakeAviFileWriter();
  const QString InMissing = Dir.filePath(QStringLiteral("no/such/video.avi"));
  const QString File = Dir.filePath(QStringLiteral("v.avi"));
  struct Case {
    QString FileName;
    int32_t Width;
    QString Codec;
    QString Reason;
  };
  const Case Cases[] = {
      {InMissing, 64, DefaultAviCodec(), QStringLiteral("cannot set up the file: No such file")},
      {File, 64, QStringLiteral("no-such-encoder"),
       QStringLiteral("there is no video encoder \"no-such-encoder\"")},
      {File, 0, DefaultAviCodec(), QStringLiteral("the picture of 0 x 48 at 25 frames")},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Reason.toStdString());
    EXPECT_FALSE(W->Open(C.FileName, C.Width, 48, 25, C.Codec));
    EXPECT_TRUE(W->LastError().startsWith(C.Reason)) << W->LastError().toStdString();
    EXPECT_FALSE(QFile::exists(C.FileName));
    EXPECT_FALSE(W->IsOpen());
  }
  EXPECT_FALSE(W->AddFrame(Colored(64, 48, 0)));
  // A file that opens leaves no reason behind.
  ASSERT_TRUE(W->Open(File, 64, 48, 25, DefaultAviCodec()));
  EXPECT_TRUE(W->LastError().isEmpty());
  W->Abort();
  EXPECT_FALSE(QFile::exists(File));
}

}  // namespace
