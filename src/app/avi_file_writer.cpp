// The AVI writer on FFmpeg: libavformat's AVI muxer, a libavcodec encoder and libswscale
// turning the viewer's RGB pictures into the encoder's pixel format.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <QFile>
#include <algorithm>
#include <cstdint>

#include "app/avi_recorder.h"

namespace {

const AVOutputFormat* AviFormat() {
  return av_guess_format("avi", nullptr, nullptr);
}

// 4:2:0 when the encoder takes it, else its own first pixel format. The plain 4:2:0 format is
// asked for even where the full-range ("J") one is listed: the range is set on the encoder and
// the conversion instead, as the libraries want it now.
AVPixelFormat EncoderPixelFormat(const AVCodec* Codec) {
  if (Codec->pix_fmts == nullptr) return AV_PIX_FMT_YUV420P;
  for (AVPixelFormat Wanted : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P})
    for (const AVPixelFormat* F = Codec->pix_fmts; *F != AV_PIX_FMT_NONE; ++F)
      if (*F == Wanted) return *F;
  return Codec->pix_fmts[0];
}

class TFfmpegAviWriter final : public TAviWriter {
 public:
  ~TFfmpegAviWriter() override { Abort(); }

  bool Open(const QString& FileName, int32_t Width, int32_t Height, int32_t FramesPerSecond,
            const QString& Codec) override {
    Abort();
    FError.clear();
    if (Width < 2 || Height < 2 || FramesPerSecond < 1)
      return Refuse(QStringLiteral("the picture of %1 x %2 at %3 frames per second cannot be "
                                   "recorded")
                        .arg(Width)
                        .arg(Height)
                        .arg(FramesPerSecond));
    const AVCodec* Encoder = avcodec_find_encoder_by_name(Codec.toLatin1().constData());
    if (Encoder == nullptr || Encoder->type != AVMEDIA_TYPE_VIDEO)
      return Refuse(QStringLiteral("there is no video encoder \"") + Codec + QStringLiteral("\""));
    FFileName = FileName;
    const QByteArray Path = QFile::encodeName(FileName);
    int R = avformat_alloc_output_context2(&FFormat, AviFormat(), nullptr, Path.constData());
    if (R < 0) return Fail("the AVI muxer", R);
    FStream = avformat_new_stream(FFormat, nullptr);
    FCodec = avcodec_alloc_context3(Encoder);
    if (FStream == nullptr || FCodec == nullptr) return Fail("the video stream", AVERROR(ENOMEM));
    FCodec->width = EvenVideoSide(Width);
    FCodec->height = EvenVideoSide(Height);
    FCodec->time_base = AVRational{1, FramesPerSecond};
    FCodec->framerate = AVRational{FramesPerSecond, 1};
    FCodec->pix_fmt = EncoderPixelFormat(Encoder);
    // JPEG pictures use the full range of 0..255.
    if (Encoder->id == AV_CODEC_ID_MJPEG) FCodec->color_range = AVCOL_RANGE_JPEG;
    FCodec->gop_size = 12;
    // Good quality for Motion JPEG's fixed quantiser; other encoders keep their defaults.
    FCodec->flags |= AV_CODEC_FLAG_QSCALE;
    FCodec->global_quality = FF_QP2LAMBDA * 3;
    if (FFormat->oformat->flags & AVFMT_GLOBALHEADER) FCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((R = avcodec_open2(FCodec, Encoder, nullptr)) < 0) return Fail("the encoder", R);
    if ((R = avcodec_parameters_from_context(FStream->codecpar, FCodec)) < 0)
      return Fail("the stream parameters", R);
    FStream->time_base = FCodec->time_base;
    if ((R = avio_open(&FFormat->pb, Path.constData(), AVIO_FLAG_WRITE)) < 0)
      return Fail("the file", R);
    FFileCreated = true;
    if ((R = avformat_write_header(FFormat, nullptr)) < 0) return Fail("the file header", R);
    FFrame = av_frame_alloc();
    FPacket = av_packet_alloc();
    if (FFrame == nullptr || FPacket == nullptr) return Fail("the frame", AVERROR(ENOMEM));
    FFrame->format = FCodec->pix_fmt;
    FFrame->width = FCodec->width;
    FFrame->height = FCodec->height;
    if ((R = av_frame_get_buffer(FFrame, 0)) < 0) return Fail("the frame", R);
    FScale =
        sws_getContext(FCodec->width, FCodec->height, AV_PIX_FMT_RGB24, FCodec->width,
                       FCodec->height, FCodec->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (FScale == nullptr) return Fail("the picture conversion", AVERROR(EINVAL));
    KeepRange(FScale);
    FNextPts = 0;
    return true;
  }

  QString LastError() const override { return FError; }

  bool IsOpen() const override { return FScale != nullptr; }

  bool AddFrame(const QImage& Picture) override {
    if (!IsOpen() || Picture.isNull()) return false;
    const QImage Rgb = Picture.format() == QImage::Format_RGB888
                           ? Picture
                           : Picture.convertToFormat(QImage::Format_RGB888);
    const int W = FCodec->width, H = FCodec->height;
    // A picture at least the file's size gives its top-left part (an odd viewer loses its last
    // column or row); only a smaller one is scaled up to the file's size.
    SwsContext* Scale = FScale;
    int SourceWidth = W, SourceHeight = H;
    if (Rgb.width() < W || Rgb.height() < H) {
      if (FResize == nullptr || Rgb.width() != FResizeWidth || Rgb.height() != FResizeHeight) {
        FResize = sws_getCachedContext(FResize, Rgb.width(), Rgb.height(), AV_PIX_FMT_RGB24, W, H,
                                       FCodec->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (FResize == nullptr) return false;
        KeepRange(FResize);
        FResizeWidth = Rgb.width();
        FResizeHeight = Rgb.height();
      }
      Scale = FResize;
      SourceWidth = Rgb.width();
      SourceHeight = Rgb.height();
    }
    if (av_frame_make_writable(FFrame) < 0) return false;
    const uint8_t* Source[4] = {Rgb.constBits(), nullptr, nullptr, nullptr};
    int SourceStride[4] = {static_cast<int>(Rgb.bytesPerLine()), 0, 0, 0};
    // The conversion wants rows on 16-byte boundaries (and warns of others): rows that are not
    // (a width whose 3 bytes a pixel do not fill them) are copied into aligned ones first.
    if ((reinterpret_cast<uintptr_t>(Source[0]) | static_cast<uintptr_t>(SourceStride[0])) & 15) {
      if (!AlignedRows(SourceWidth, SourceHeight)) return false;
      av_image_copy_plane(FAligned[0], FAlignedStride[0], Source[0], SourceStride[0],
                          3 * SourceWidth, SourceHeight);
      Source[0] = FAligned[0];
      SourceStride[0] = FAlignedStride[0];
    }
    sws_scale(Scale, Source, SourceStride, 0, SourceHeight, FFrame->data, FFrame->linesize);
    FFrame->pts = FNextPts++;
    return Encode(FFrame);
  }

  void Close() override {
    if (!IsOpen()) return Abort();
    const bool Flushed = Encode(nullptr);
    const bool Trailer = av_write_trailer(FFormat) >= 0;
    Release();
    // A file whose end could not be written is no video: drop it.
    if (!Flushed || !Trailer) QFile::remove(FFileName);
    FFileCreated = false;
  }

  void Abort() override {
    Release();
    if (FFileCreated) QFile::remove(FFileName);
    FFileCreated = false;
  }

 private:
  bool Encode(AVFrame* Frame) {
    if (avcodec_send_frame(FCodec, Frame) < 0) return false;
    for (;;) {
      const int R = avcodec_receive_packet(FCodec, FPacket);
      if (R == AVERROR(EAGAIN) || R == AVERROR_EOF) return true;
      if (R < 0) return false;
      av_packet_rescale_ts(FPacket, FCodec->time_base, FStream->time_base);
      FPacket->stream_index = FStream->index;
      if (av_interleaved_write_frame(FFormat, FPacket) < 0) return false;
    }
  }

  // The reason Open gives up, then false.
  bool Refuse(const QString& Reason) {
    FError = Reason;
    return false;
  }

  // A library call of Open failed: what it was setting up and the library's words for it; what
  // was made so far goes.
  bool Fail(const char* What, int Code) {
    Abort();
    char Text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(Code, Text, sizeof Text);
    return Refuse(QStringLiteral("cannot set up ") + QLatin1String(What) + QStringLiteral(": ") +
                  QString::fromLocal8Bit(Text));
  }

  // A full-range encoder gets full-range pictures from the conversion.
  void KeepRange(SwsContext* Context) const {
    if (FCodec->color_range != AVCOL_RANGE_JPEG) return;
    const int* Coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    sws_setColorspaceDetails(Context, Coefficients, 1, Coefficients, 1, 0, 1 << 16, 1 << 16);
  }

  // FAligned holds Width x Height RGB pixels in aligned rows.
  bool AlignedRows(int Width, int Height) {
    if (FAligned[0] != nullptr && Width == FAlignedWidth && Height == FAlignedHeight) return true;
    av_freep(&FAligned[0]);
    FAlignedWidth = FAlignedHeight = 0;
    if (av_image_alloc(FAligned, FAlignedStride, Width, Height, AV_PIX_FMT_RGB24, 32) < 0)
      return false;
    FAlignedWidth = Width;
    FAlignedHeight = Height;
    return true;
  }

  void Release() {
    av_freep(&FAligned[0]);
    FAlignedWidth = FAlignedHeight = 0;
    sws_freeContext(FScale);
    FScale = nullptr;
    sws_freeContext(FResize);
    FResize = nullptr;
    av_packet_free(&FPacket);
    av_frame_free(&FFrame);
    avcodec_free_context(&FCodec);
    if (FFormat != nullptr) {
      if (FFormat->pb != nullptr) avio_closep(&FFormat->pb);
      avformat_free_context(FFormat);
      FFormat = nullptr;
    }
    FStream = nullptr;
  }

  QString FFileName;
  QString FError;
  bool FFileCreated = false;
  AVFormatContext* FFormat = nullptr;
  AVStream* FStream = nullptr;
  AVCodecContext* FCodec = nullptr;
  AVFrame* FFrame = nullptr;
  AVPacket* FPacket = nullptr;
  // Pictures of the file's size (or larger, cut); and pictures smaller, scaled up, by the
  // size last seen.
  SwsContext* FScale = nullptr;
  SwsContext* FResize = nullptr;
  int FResizeWidth = 0, FResizeHeight = 0;
  uint8_t* FAligned[4] = {};
  int FAlignedStride[4] = {};
  int FAlignedWidth = 0, FAlignedHeight = 0;
  int64_t FNextPts = 0;
};

}  // namespace

std::vector<TAviCodec> AviVideoCodecs() {
  std::vector<TAviCodec> Codecs;
  const AVOutputFormat* Avi = AviFormat();
  void* It = nullptr;
  while (const AVCodec* C = av_codec_iterate(&It)) {
    if (!av_codec_is_encoder(C) || C->type != AVMEDIA_TYPE_VIDEO) continue;
    if (C->capabilities & AV_CODEC_CAP_EXPERIMENTAL) continue;
    if (Avi == nullptr || avformat_query_codec(Avi, C->id, FF_COMPLIANCE_NORMAL) != 1) continue;
    // Hardware encoders need devices this program does not set up.
    if (C->capabilities & AV_CODEC_CAP_HARDWARE) continue;
    TAviCodec Codec{QString::fromLatin1(C->name),
                    QString::fromUtf8(C->long_name ? C->long_name : C->name)};
    if (Codec.Name == DefaultAviCodec())
      Codecs.insert(Codecs.begin(), Codec);
    else
      Codecs.push_back(Codec);
  }
  return Codecs;
}

QString DefaultAviCodec() {
  return QStringLiteral("mjpeg");
}

std::unique_ptr<TAviWriter> MakeAviFileWriter() {
  return std::make_unique<TFfmpegAviWriter>();
}
