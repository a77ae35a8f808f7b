/*
 * Works out names, sizes and refusals for screenshots and renders, and writes the finished
 * picture. RenderedSize gives the pixel size, which RenderSizeRefusal checks against the side and
 * memory limits. SaveRenderedPicture then encodes to memory or straight to the file and reports
 * failure through its result and Error. The functions share no state.
 */
#include "app/screenshots.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <algorithm>
#include <limits>

#include "common/bitmap_helpers.h"
#include "common/core_routines.h"
#include "engine/binary_stream.h"

std::string ScreenshotFileName(const std::string& ModelFileName, const std::string& Ext) {
  std::string Name = ModelFileName;
  const size_t Slash = Name.find_last_of("/\\");
  if (Slash != std::string::npos) Name.erase(0, Slash + 1);
  // The folder is already gone, so a dot in it cannot be taken for the extension. Only the last
  // dot counts: "/a.b/ship.v2.md3" gives "ship.v2", while ".md3" leaves nothing and becomes "scr".
  const size_t Dot = Name.rfind('.');
  if (Dot != std::string::npos) Name.erase(Dot);
  if (Name.empty()) Name = "scr";
  return Name + Ext;
}

QString FreeScreenshotPath(const QString& Folder, const std::string& Name) {
  const std::string Full = QDir(Folder).filePath(QString::fromStdString(Name)).toStdString();
  return QString::fromStdString(BracketNumberedFileName(Full, 3));
}

QRect CentreSquare(int32_t Width, int32_t Height) {
  if (Width > Height) {
    // For 640 x 480, D is 160 and the square takes columns 80 to 559. An odd D rounds down,
    // leaving the extra column on the right.
    const int32_t D = Width - Height;
    return {D / 2, 0, Height, Height};
  }
  const int32_t D = Height - Width;
  return {0, D / 2, Width, Width};
}

QImage ModelPictureFromScreenshot(const QImage& Image) {
  if (Image.isNull()) return {};
  const QImage Square = Image.copy(CentreSquare(Image.width(), Image.height()))
                            .convertToFormat(QImage::Format_RGB888);
  QImage Thumb(100, 100, QImage::Format_RGB888);
  MakeThumbnail(Square, Thumb);
  return Thumb.convertToFormat(QImage::Format_RGB888);
}

QSize RenderedSize(int32_t Width, int32_t Height, float Scale) {
  const auto Side = [Scale](int32_t V) {
    const double S = static_cast<double>(V) * static_cast<double>(Scale);
    // Anything out of an int's range is refused as too large anyway.
    if (!(S < 2.0e9)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::lround(S));
  };
  return {Side(Width), Side(Height)};
}

std::optional<QString> RenderSizeRefusal(QSize Size, uint64_t AvailableBytes) {
  // Sides below 1 must be refused first, because the casts to unsigned below would turn a negative
  // side into a huge number.
  if (Size.width() < 1 || Size.height() < 1)
    return QStringLiteral("The picture would be empty (%1 x %2 pixels).")
        .arg(Size.width())
        .arg(Size.height());
  if (Size.width() > MaxRenderSide || Size.height() > MaxRenderSide)
    return QStringLiteral("A picture of %1 x %2 pixels is too large: at most %3 pixels a side.")
        .arg(Size.width())
        .arg(Size.height())
        .arg(MaxRenderSide);
  // The product needs 64 bits: 65500 x 65500 pixels take 12,870,750,000 bytes. The message shows
  // whole MB, rounded down.
  const uint64_t Bytes =
      static_cast<uint64_t>(Size.width()) * 3 * static_cast<uint64_t>(Size.height());
  if (Bytes > AvailableBytes)
    return QStringLiteral("A picture of %1 x %2 pixels needs %3 MB, more than the memory free.")
        .arg(Size.width())
        .arg(Size.height())
        .arg(Bytes >> 20);
  return std::nullopt;
}

QString ScreenshotStatusText(int32_t Width, int32_t Height, double Milliseconds,
                             const QString& Tail) {
  return QString::asprintf("Render to bitmap %dx%d - %.1f ms  ", Width, Height, Milliseconds) +
         Tail;
}

bool SaveRenderedPicture(const QImage& Picture, const QString& Path, bool Jpeg, int32_t Quality,
                         bool* CompressFailed, QString& Error) {
  // Cleared on every call, so a caller reusing the flag does not see an earlier failure; a null
  // pointer is accepted.
  if (CompressFailed) *CompressFailed = false;
  const QImage Rgb = Picture.convertToFormat(QImage::Format_RGB888);
  // A compressed JPEG is small: made in memory first, so that a failure can fall back to 100.
  QByteArray Compressed;
  if (Jpeg && Quality < 100 && Rgb.width() > 7 && Rgb.height() > 7) {
    QBuffer Buffer(&Compressed);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, "jpeg");
    Writer.setQuality(std::clamp(Quality, 1, 100));
    if (!Writer.write(Rgb)) {
      // The failed writer may have left some bytes. An empty array is what sends the code below to
      // the direct write at quality 100.
      Compressed.clear();
      if (CompressFailed) *CompressFailed = true;
    }
  }
  try {
    SaveFileSafely(QFile::encodeName(Path).toStdString(), [&](QIODevice& File) {
      if (!Compressed.isEmpty()) {
        WriteAllBytes(File, Compressed.constData(), Compressed.size());
        return;
      }
      // The picture goes straight into the file: a large render is not held twice.
      QImageWriter Writer(&File, Jpeg ? "jpeg" : "bmp");
      if (Jpeg) Writer.setQuality(100);
      // Throwing out of the callback is how an encoder failure reaches the catch below, which
      // turns it into Error and false.
      if (!Writer.write(Rgb)) throw EFileError(Writer.errorString().toStdString());
    });
  } catch (const EFileError& E) {
    Error = QString::fromStdString(E.what());
    return false;
  }
  return true;
}
