// The viewport recorder: frame timing by the frame clock, the output names and folder, and
// video files read back through the same libraries.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <cstdarg>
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
  // "\\" is a letter of a folder's name here, not a separator.
  const QString Backslash = Dir.filePath(QStringLiteral("take\\"));
  ASSERT_TRUE(QDir().mkpath(Backslash));
  EXPECT_EQ(RecorderFolder(Backslash + QStringLiteral("/"), QStringLiteral("/fallback")),
            Backslash);
  const QString Expected[] = {QStringLiteral("video.avi"), QStringLiteral("video[001].avi"),
                              QStringLiteral("video[002].avi")};
  for (const QString& Name : Expected) {
    const QString File = RecorderFileName(Dir.path());
    EXPECT_EQ(File, Dir.filePath(Name));
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  }
}

// What a written file holds, by the demuxer; the first frame's middle pixel by the decoder.
struct TReadBack {
  bool Opened = false;
  int Width = 0, Height = 0, Frames = 0;
  QString Codec;
  double Rate = 0;
  QRgb FirstMiddle = 0;
};

// The middle pixel of a packet's picture, decoded and turned into RGB.
QRgb MiddlePixel(const AVCodecParameters& Parameters, const AVPacket& Packet) {
  QRgb Result = 0;
  const AVCodec* Decoder = avcodec_find_decoder(Parameters.codec_id);
  AVCodecContext* C = Decoder ? avcodec_alloc_context3(Decoder) : nullptr;
  AVFrame* Frame = av_frame_alloc();
  const auto Decoded = [&] {
    if (avcodec_send_packet(C, &Packet) < 0) return false;
    const int R = avcodec_receive_frame(C, Frame);
    // A decoder that holds pictures back gives them up when flushed.
    if (R == AVERROR(EAGAIN))
      return avcodec_send_packet(C, nullptr) >= 0 && avcodec_receive_frame(C, Frame) >= 0;
    return R >= 0;
  };
  if (C != nullptr && avcodec_parameters_to_context(C, &Parameters) >= 0 &&
      avcodec_open2(C, Decoder, nullptr) >= 0 && Decoded()) {
    // The decoder's full-range ("J") format is read as the plain one with its range set.
    const bool Full =
        Frame->color_range == AVCOL_RANGE_JPEG || Frame->format == AV_PIX_FMT_YUVJ420P;
    const AVPixelFormat Format = Frame->format == AV_PIX_FMT_YUVJ420P
                                     ? AV_PIX_FMT_YUV420P
                                     : static_cast<AVPixelFormat>(Frame->format);
    SwsContext* S = sws_getContext(Frame->width, Frame->height, Format, Frame->width, Frame->height,
                                   AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    const int* Coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    sws_setColorspaceDetails(S, Coefficients, Full ? 1 : 0, Coefficients, 1, 0, 1 << 16, 1 << 16);
    QImage Rgb(Frame->width, Frame->height, QImage::Format_RGB888);
    uint8_t* Target[1] = {Rgb.bits()};
    const int Stride[1] = {static_cast<int>(Rgb.bytesPerLine())};
    sws_scale(S, Frame->data, Frame->linesize, 0, Frame->height, Target, Stride);
    sws_freeContext(S);
    Result = Rgb.pixel(Frame->width / 2, Frame->height / 2);
  }
  av_frame_free(&Frame);
  avcodec_free_context(&C);
  return Result;
}

// The libraries' warnings and errors while it lives.
class TLibraryMessages {
 public:
  TLibraryMessages() {
    Lines().clear();
    av_log_set_callback(&Collect);
  }
  ~TLibraryMessages() { av_log_set_callback(&av_log_default_callback); }
  static QStringList& Lines() {
    static QStringList L;
    return L;
  }

 private:
  static void Collect(void* Source, int Level, const char* Format, va_list Arguments) {
    if (Level > AV_LOG_WARNING) return;
    char Line[1024];
    int Prefix = 1;
    av_log_format_line2(Source, Level, Format, Arguments, Line, sizeof Line, &Prefix);
    Lines() << QString::fromLocal8Bit(Line).trimmed();
  }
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
      if (++R.Frames == 1) R.FirstMiddle = MiddlePixel(*S->codecpar, *P);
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
  {
    // Nothing to warn about: the pixel format and its range are as the libraries want them.
    TLibraryMessages Messages;
    ASSERT_TRUE(W->Open(File, 65, 49, 25, DefaultAviCodec()));
    for (int I = 0; I < 10; ++I)
      EXPECT_TRUE(W->AddFrame(Colored(I % 2 ? 65 : 130, 49, qRgb(30 + I * 5, 128, 230 - I * 5))));
    W->Close();
    EXPECT_TRUE(Messages.Lines().isEmpty()) << Messages.Lines().join("\n").toStdString();
  }
  EXPECT_FALSE(W->IsOpen());
  const TReadBack R = ReadBack(File);
  ASSERT_TRUE(R.Opened);
  EXPECT_EQ(R.Width, 64);
  EXPECT_EQ(R.Height, 48);
  EXPECT_EQ(R.Frames, 10);
  EXPECT_EQ(R.Codec, QStringLiteral("mjpeg"));
  EXPECT_NEAR(R.Rate, 25, 1e-6);
  // The colours keep their range: a mix-up of full and limited range moves a dark and a bright
  // part by 12 or more.
  EXPECT_NEAR(qRed(R.FirstMiddle), 30, 6);
  EXPECT_NEAR(qGreen(R.FirstMiddle), 128, 6);
  EXPECT_NEAR(qBlue(R.FirstMiddle), 230, 6);

  const QString Dropped = Dir.filePath(QStringLiteral("dropped.avi"));
  ASSERT_TRUE(W->Open(Dropped, 32, 32, 10, DefaultAviCodec()));
  W->AddFrame(Colored(32, 32, qRgb(1, 2, 3)));
  W->Abort();
  EXPECT_FALSE(QFile::exists(Dropped));
}

// A picture at least the file's size gives its top-left part; a smaller one is scaled up whole.
// Each picture has its own colour in the part the file's middle pixel must come from, and
// another everywhere else, so a squeeze or a cut where a scale belongs shows in the middle.
TEST(AviFileWriter, LargerPicturesAreCutAndSmallerOnesScaled) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QRgb Inside = qRgb(40, 200, 60), Outside = qRgb(220, 40, 200);
  struct TCase {
    const char* Name;
    int FileW, FileH;
    int PictureW, PictureH;
    QRect Part;  // the picture's part coloured Inside
    QImage::Format Format;
  } Cases[] = {
      {"odd viewer", 65, 49, 65, 49, QRect(0, 0, 64, 48), QImage::Format_RGB888},
      {"twice as wide", 65, 49, 130, 49, QRect(0, 0, 64, 48), QImage::Format_RGB888},
      {"larger both ways", 64, 48, 200, 100, QRect(0, 0, 64, 48), QImage::Format_RGB32},
      {"smaller", 64, 48, 32, 24, QRect(12, 8, 8, 8), QImage::Format_RGB888},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    QImage Picture(C.PictureW, C.PictureH, C.Format);
    Picture.fill(Outside);
    for (int Y = C.Part.top(); Y <= C.Part.bottom(); ++Y)
      for (int X = C.Part.left(); X <= C.Part.right(); ++X) Picture.setPixel(X, Y, Inside);
    const QString File = Dir.filePath(QString::fromLatin1(C.Name) + QStringLiteral(".avi"));
    auto W = MakeAviFileWriter();
    ASSERT_TRUE(W->Open(File, C.FileW, C.FileH, 25, DefaultAviCodec()));
    EXPECT_TRUE(W->AddFrame(Picture));
    W->Close();
    const TReadBack R = ReadBack(File);
    ASSERT_TRUE(R.Opened);
    EXPECT_EQ(R.Width, C.FileW / 2 * 2);
    EXPECT_EQ(R.Height, C.FileH / 2 * 2);
    EXPECT_NEAR(qRed(R.FirstMiddle), qRed(Inside), 12);
    EXPECT_NEAR(qGreen(R.FirstMiddle), qGreen(Inside), 12);
    EXPECT_NEAR(qBlue(R.FirstMiddle), qBlue(Inside), 12);
  }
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
