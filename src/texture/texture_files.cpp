/*
 * Turns pictures into file bytes, stores them, and draws the placeholder for a texture that has no
 * picture. A save goes from SaveTextureBitmap to EncodeTextureBitmap, which picks by extension
 * between the Targa writer here and Qt's image writer. Both encode in memory, so the disk is
 * touched only once all the bytes exist. Encoding errors travel up as exceptions and become a
 * false result with a text in SaveTextureBitmap.
 */
#include "texture/texture_files.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <array>

#include "engine/ascii_text.h"
#include "engine/random_generator.h"

namespace {

// The result includes the dot: "a/Wood.PNG" gives ".png". A dot before the last separator belongs
// to a folder, so "maps.v2/wood" gives an empty string. Both slash kinds count as separators on
// every platform.
std::string LowerExtension(const std::string& FileName) {
  const size_t Slash = FileName.find_last_of("/\\");
  const size_t Dot = FileName.find_last_of('.');
  if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash)) return {};
  return LowerAsciiText(std::string_view(FileName).substr(Dot));
}

}  // namespace

// The whole extension must match, so ".jpeg" is Unknown, as is a name without a dot.
TTextureFileFormat TextureFileFormatOf(const std::string& FileName) {
  const std::string Ext = LowerExtension(FileName);
  if (Ext == ".bmp") return TTextureFileFormat::Bmp;
  if (Ext == ".jpg") return TTextureFileFormat::Jpeg;
  if (Ext == ".png") return TTextureFileFormat::Png;
  if (Ext == ".tga") return TTextureFileFormat::Targa;
  return TTextureFileFormat::Unknown;
}

std::vector<uint8_t> EncodeTargaImage(const QImage& Image) {
  // The Targa header holds each side in 16 bits, so 65535 is the largest that can be written.
  if (Image.width() > 0xFFFF || Image.height() > 0xFFFF)
    throw ETextureFileError("The picture is too large for a Targa file");
  const bool Alpha = Image.hasAlphaChannel();
  // Both formats keep one 32-bit QRgb per pixel, which the cast of the scan line below relies on.
  const QImage Src = Image.convertToFormat(Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const int Bytes = Alpha ? 4 : 3;
  TBinaryWriter W;
  // 18 is the length of the header; the product is taken in 64 bits so that large pictures do not
  // overflow an int.
  W.Reserve(18 + int64_t{Src.width()} * Src.height() * Bytes);
  W.WriteByte(0);  // no image id
  W.WriteByte(0);  // no colour map
  W.WriteByte(2);  // uncompressed true colour
  // The colour map description, all zero as there is no map; the two zero words after it are the
  // picture's origin.
  for (int i = 0; i < 5; ++i) W.WriteByte(0);
  W.WriteUInt16(0);
  W.WriteUInt16(0);
  W.WriteUInt16(static_cast<uint16_t>(Src.width()));
  W.WriteUInt16(static_cast<uint16_t>(Src.height()));
  W.WriteByte(static_cast<uint8_t>(Bytes * 8));
  // The low bits give the number of alpha bits per pixel: 0x28 with alpha, 0x20 without.
  W.WriteByte(static_cast<uint8_t>(0x20 | (Alpha ? 8 : 0)));  // rows top-down
  for (int y = 0; y < Src.height(); ++y) {
    const auto* Line = reinterpret_cast<const QRgb*>(Src.constScanLine(y));
    for (int x = 0; x < Src.width(); ++x) {
      // Targa stores the channels as blue, green, red, then alpha.
      W.WriteByte(static_cast<uint8_t>(qBlue(Line[x])));
      W.WriteByte(static_cast<uint8_t>(qGreen(Line[x])));
      W.WriteByte(static_cast<uint8_t>(qRed(Line[x])));
      if (Alpha) W.WriteByte(static_cast<uint8_t>(qAlpha(Line[x])));
    }
  }
  // The version 2 footer, without which some readers (Qt's among them) refuse the file.
  W.WriteUInt32(0);
  // The two zero offsets say that the file has neither an extension area nor a developer
  // directory.
  W.WriteUInt32(0);
  for (const char C : std::string_view("TRUEVISION-XFILE.")) W.WriteByte(static_cast<uint8_t>(C));
  W.WriteByte(0);
  return W.Take();
}

QByteArray EncodeTextureBitmap(const QImage& Bitmap, const std::string& FileName,
                               int32_t JpegQuality) {
  // The format is tested before the picture, so an unknown extension is the error reported even
  // for a null picture.
  const TTextureFileFormat Format = TextureFileFormatOf(FileName);
  if (Format == TTextureFileFormat::Unknown)
    throw ETextureFileError("Error! Unknown file format. Impossible to save");
  if (Bitmap.isNull() || Bitmap.width() < 1 || Bitmap.height() < 1)
    throw ETextureFileError("The texture has no picture to save");
  if (Format == TTextureFileFormat::Targa) {
    const std::vector<uint8_t> Bytes = EncodeTargaImage(Bitmap);
    // This constructor copies the bytes, so the vector may go out of scope.
    return QByteArray(reinterpret_cast<const char*>(Bytes.data()),
                      static_cast<qsizetype>(Bytes.size()));
  }
  QImage Out;
  const char* Name = "png";
  if (Format == TTextureFileFormat::Png) {
    Out = Bitmap.hasAlphaChannel() ? Bitmap.convertToFormat(QImage::Format_ARGB32)
                                   : Bitmap.convertToFormat(QImage::Format_RGB32);
  } else {
    // Neither BMP nor JPEG holds alpha here: written as 24-bit colour.
    Out = Bitmap.convertToFormat(QImage::Format_RGB888);
    Name = Format == TTextureFileFormat::Bmp ? "bmp" : "jpg";
  }
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  QImageWriter Writer(&Buffer, Name);
  // Only JPEG takes the caller's quality: 0 becomes 1 and 250 becomes 100.
  if (Format == TTextureFileFormat::Jpeg) Writer.setQuality(std::clamp(JpegQuality, 1, 100));
  if (!Writer.write(Out))
    throw ETextureFileError("Cannot write \"" + FileName +
                            "\": " + Writer.errorString().toStdString());
  return Bytes;
}

bool SaveTextureBitmap(const QImage& Bitmap, const std::string& FileName, int32_t JpegQuality,
                       std::string& Error) {
  // Only EStreamError and what derives from it becomes a false result; other exceptions pass to
  // the caller. Error is left alone on success.
  try {
    const QByteArray Bytes = EncodeTextureBitmap(Bitmap, FileName, JpegQuality);
    SaveBytesSafely(FileName, reinterpret_cast<const uint8_t*>(Bytes.constData()), Bytes.size());
    return true;
  } catch (const EStreamError& E) {
    Error = E.what();
    return false;
  }
}

std::string SafeTextureFileName(const std::string& MaterialName) {
  std::string Out;
  Out.reserve(MaterialName.size());
  for (const char C : MaterialName) {
    const auto U = static_cast<unsigned char>(C);
    // Tested as unsigned, because where char is signed the bytes of UTF-8 letters are negative and
    // would fail the comparison with 0x80.
    const bool Keep = (U >= '0' && U <= '9') || (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') ||
                      U == ' ' || U == '-' || U == '_' || U == '.' || U >= 0x80;
    Out += Keep ? C : '_';
  }
  // No hidden files, no "." or "..", nothing the shell trims.
  for (char& C : Out) {
    // Ends at the first other character: ". .a" becomes "___a", while later single dots stay.
    if (C != '.' && C != ' ') break;
    C = '_';
  }
  // A double dot anywhere costs the name all its dots: "a..b.png" becomes "a__b_png".
  if (Out.find("..") != std::string::npos) std::replace(Out.begin(), Out.end(), '.', '_');
  return Out.empty() ? std::string("_") : Out;
}

QImage MakeMissingTextureBitmap(const std::string& Text, bool WithText, bool UseSize, int32_t Width,
                                int32_t Height) {
  const int W = UseSize ? std::clamp(Width, 1, MaxTextureSide) : 128;
  const int H = UseSize ? std::clamp(Height, 1, MaxTextureSide) : 128;
  QImage Image(W, H, QImage::Format_RGB32);
  Image.fill(Qt::black);
  QPainter P(&Image);
  // One random number gives all three channels: its lowest byte is red, the next green, the third
  // blue.
  const auto Colour = static_cast<uint32_t>(Random(2147483647));
  P.fillRect(Image.rect(),
             QBrush(QColor(static_cast<int>(Colour & 0xFF), static_cast<int>((Colour >> 8) & 0xFF),
                           static_cast<int>((Colour >> 16) & 0xFF)),
                    Qt::CrossPattern));
  // Text needs the fonts of a running application; a tool without one gets the hatching only.
  if (WithText && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QFont Font = P.font();
    Font.setPointSize(8);
    P.setFont(Font);
    const QString Line = QString::fromUtf8("Missed : " + Text);
    const QFontMetrics M(Font);
    // Negative when the line is wider than the picture: 200 pixels on 128 give -36, so both ends
    // are cut and the middle of the text shows.
    const int Left = (W - M.horizontalAdvance(Line)) / 2;
    const int Top = (H - M.height()) / 2;
    P.fillRect(QRect(Left, Top, M.horizontalAdvance(Line), M.height()), Qt::white);
    P.setPen(Qt::black);
    P.drawText(QRect(Left, Top, M.horizontalAdvance(Line), M.height()), Qt::AlignLeft, Line);
  }
  // Painting must end before the image it draws on is handed out.
  P.end();
  return Image;
}

// Without a slot no placeholder is drawn. The zero sizes are not used, since UseSize is false.
bool ReplaceMissedTexture(const std::string& FileName, QImage* Picture) {
  if (!Picture) return false;
  *Picture = MakeMissingTextureBitmap(FileName, true, false, 0, 0);
  return true;
}
