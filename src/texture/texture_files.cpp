#include "texture/texture_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <array>

#include "engine/ascii_text.h"
#include "engine/random_generator.h"

namespace {

std::string LowerExtension(const std::string& FileName) {
  const size_t Slash = FileName.find_last_of("/\\");
  const size_t Dot = FileName.find_last_of('.');
  if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash)) return {};
  return LowerAsciiText(std::string_view(FileName).substr(Dot));
}

void CheckPictureSize(int64_t Width, int64_t Height, const char* Format) {
  if (Width < 1 || Height < 1 || Width > MaxTextureSide || Height > MaxTextureSide ||
      Width * Height > MaxTexturePixels) {
    throw ETextureFileError(std::string(Format) + " picture of " + std::to_string(Width) + " x " +
                            std::to_string(Height) + " pixels is empty or too large");
  }
}

uint16_t ReadUInt16BE(TBinaryReader& R) {
  const uint8_t Hi = R.ReadByte();
  return static_cast<uint16_t>((Hi << 8) | R.ReadByte());
}

uint32_t ReadUInt32BE(TBinaryReader& R) {
  const uint32_t Hi = ReadUInt16BE(R);
  return (Hi << 16) | ReadUInt16BE(R);
}

}  // namespace

void BoundImageDecoding() {
  QImageReader::setAllocationLimit(static_cast<int>(MaxTexturePixels * 4 >> 20));
}

TTextureFileFormat TextureFileFormatOf(const std::string& FileName) {
  const std::string Ext = LowerExtension(FileName);
  if (Ext == ".bmp") return TTextureFileFormat::Bmp;
  if (Ext == ".jpg") return TTextureFileFormat::Jpeg;
  if (Ext == ".png") return TTextureFileFormat::Png;
  if (Ext == ".tga") return TTextureFileFormat::Targa;
  return TTextureFileFormat::Unknown;
}

std::vector<uint8_t> EncodeTargaImage(const QImage& Image) {
  if (Image.width() > 0xFFFF || Image.height() > 0xFFFF)
    throw ETextureFileError("The picture is too large for a Targa file");
  const bool Alpha = Image.hasAlphaChannel();
  const QImage Src = Image.convertToFormat(Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const int Bytes = Alpha ? 4 : 3;
  TBinaryWriter W;
  W.Reserve(18 + int64_t{Src.width()} * Src.height() * Bytes);
  W.WriteByte(0);  // no image id
  W.WriteByte(0);  // no colour map
  W.WriteByte(2);  // uncompressed true colour
  for (int i = 0; i < 5; ++i) W.WriteByte(0);
  W.WriteUInt16(0);
  W.WriteUInt16(0);
  W.WriteUInt16(static_cast<uint16_t>(Src.width()));
  W.WriteUInt16(static_cast<uint16_t>(Src.height()));
  W.WriteByte(static_cast<uint8_t>(Bytes * 8));
  W.WriteByte(static_cast<uint8_t>(0x20 | (Alpha ? 8 : 0)));  // rows top-down
  for (int y = 0; y < Src.height(); ++y) {
    const auto* Line = reinterpret_cast<const QRgb*>(Src.constScanLine(y));
    for (int x = 0; x < Src.width(); ++x) {
      W.WriteByte(static_cast<uint8_t>(qBlue(Line[x])));
      W.WriteByte(static_cast<uint8_t>(qGreen(Line[x])));
      W.WriteByte(static_cast<uint8_t>(qRed(Line[x])));
      if (Alpha) W.WriteByte(static_cast<uint8_t>(qAlpha(Line[x])));
    }
  }
  // The version 2 footer, without which some readers (Qt's among them) refuse the file.
  W.WriteUInt32(0);
  W.WriteUInt32(0);
  for (const char C : std::string_view("TRUEVISION-XFILE.")) W.WriteByte(static_cast<uint8_t>(C));
  W.WriteByte(0);
  return W.Take();
}

bool SaveTextureBitmap(const QImage& Bitmap, const std::string& FileName, int32_t JpegQuality,
                       std::string& Error) {
  const TTextureFileFormat Format = TextureFileFormatOf(FileName);
  if (Format == TTextureFileFormat::Unknown) {
    Error = "Error! Unknown file format. Impossible to save";
    return false;
  }
  if (Bitmap.isNull() || Bitmap.width() < 1 || Bitmap.height() < 1) {
    Error = "The texture has no picture to save";
    return false;
  }
  try {
    if (Format == TTextureFileFormat::Targa) {
      const std::vector<uint8_t> Bytes = EncodeTargaImage(Bitmap);
      SaveBytesSafely(FileName, Bytes.data(), static_cast<int64_t>(Bytes.size()));
      return true;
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
    SaveFileSafely(FileName, [&](QIODevice& Device) {
      QImageWriter Writer(&Device, Name);
      if (Format == TTextureFileFormat::Jpeg) Writer.setQuality(std::clamp(JpegQuality, 1, 100));
      if (!Writer.write(Out))
        throw ETextureFileError("Cannot write \"" + FileName +
                                "\": " + Writer.errorString().toStdString());
    });
    return true;
  } catch (const EStreamError& E) {
    Error = E.what();
    return false;
  }
}

QImage ReadPcxImage(std::span<const uint8_t> Bytes) {
  TBinaryReader R(Bytes);
  if (R.Remaining() < 128 || R.ReadByte() != 0x0A) throw ETextureFileError("Not a PCX picture");
  const uint8_t Version = R.ReadByte();
  const uint8_t Encoding = R.ReadByte();
  const uint8_t Bits = R.ReadByte();
  const int32_t XMin = R.ReadUInt16();
  const int32_t YMin = R.ReadUInt16();
  const int32_t XMax = R.ReadUInt16();
  const int32_t YMax = R.ReadUInt16();
  R.Skip(4);  // resolution
  std::array<uint8_t, 48> Palette16{};
  R.ReadBuffer(Palette16.data(), 48);
  R.Skip(1);
  const int32_t Planes = R.ReadByte();
  const int32_t BytesPerLine = R.ReadUInt16();
  R.Seek(128);
  const int64_t Width = int64_t{XMax} - XMin + 1;
  const int64_t Height = int64_t{YMax} - YMin + 1;
  if (Encoding > 1 || Bits != 8 || (Planes != 1 && Planes != 3 && Planes != 4))
    throw ETextureFileError("PCX pictures of " + std::to_string(Bits) + " bits in " +
                            std::to_string(Planes) + " planes are not supported");
  CheckPictureSize(Width, Height, "PCX");
  if (BytesPerLine < Width) throw ETextureFileError("Damaged PCX header: line too short");

  // An 8-bit single-plane picture keeps its 256 colours after the pixels, behind 0x0C.
  std::array<QRgb, 256> Colours{};
  int64_t DataEnd = R.Size();
  if (Planes == 1) {
    if (Version >= 5 && R.Size() >= 128 + 769 && Bytes[Bytes.size() - 769] == 0x0C) {
      DataEnd = R.Size() - 769;
      const uint8_t* P = Bytes.data() + Bytes.size() - 768;
      for (int i = 0; i < 256; ++i) Colours[i] = qRgb(P[3 * i], P[3 * i + 1], P[3 * i + 2]);
    } else {
      for (int i = 0; i < 256; ++i) Colours[i] = qRgb(i, i, i);
    }
  }
  const int64_t LineBytes = int64_t{BytesPerLine} * Planes;
  // A run of two bytes gives at most 63: a file cannot hold more; refused before allocating.
  const int64_t Packed = DataEnd - 128;
  if (Encoding == 1 ? LineBytes * Height > Packed * 32 : LineBytes * Height > Packed)
    throw EReadError("PCX picture data is cut short", R.Size());
  TBinaryReader Data = R.SubReader(Packed);

  QImage Image(static_cast<int>(Width), static_cast<int>(Height),
               Planes == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (Image.isNull()) throw ETextureFileError("Not enough memory for the PCX picture");
  std::vector<uint8_t> Line(static_cast<size_t>(LineBytes));
  uint8_t RunValue = 0;
  int32_t RunLeft = 0;  // runs may cross line ends in files of some writers
  for (int y = 0; y < Height; ++y) {
    for (int64_t i = 0; i < LineBytes; ++i) {
      if (Encoding == 0) {
        Line[static_cast<size_t>(i)] = Data.ReadByte();
        continue;
      }
      if (RunLeft == 0) {
        const uint8_t B = Data.ReadByte();
        if ((B & 0xC0) == 0xC0) {
          RunLeft = B & 0x3F;
          RunValue = Data.ReadByte();
        } else {
          RunLeft = 1;
          RunValue = B;
        }
        if (RunLeft == 0) {
          --i;
          continue;
        }
      }
      Line[static_cast<size_t>(i)] = RunValue;
      --RunLeft;
    }
    auto* Out = reinterpret_cast<QRgb*>(Image.scanLine(y));
    for (int x = 0; x < Width; ++x) {
      if (Planes == 1) {
        Out[x] = Colours[Line[static_cast<size_t>(x)]];
      } else {
        const uint8_t Red = Line[static_cast<size_t>(x)];
        const uint8_t Green = Line[static_cast<size_t>(BytesPerLine + x)];
        const uint8_t Blue = Line[static_cast<size_t>(2 * BytesPerLine + x)];
        const uint8_t Alpha = Planes == 4 ? Line[static_cast<size_t>(3 * BytesPerLine + x)] : 255;
        Out[x] = qRgba(Red, Green, Blue, Alpha);
      }
    }
  }
  return Image;
}

QImage ReadSgiImage(std::span<const uint8_t> Bytes) {
  TBinaryReader R(Bytes);
  if (R.Remaining() < 512 || ReadUInt16BE(R) != 474) throw ETextureFileError("Not an SGI picture");
  const uint8_t Storage = R.ReadByte();
  const uint8_t Bpc = R.ReadByte();
  const uint16_t Dimension = ReadUInt16BE(R);
  const int64_t Width = ReadUInt16BE(R);
  const int64_t YSize = ReadUInt16BE(R);
  const int32_t ZSize = ReadUInt16BE(R);
  const int64_t Height = Dimension >= 2 ? YSize : 1;
  const int32_t Channels = Dimension >= 3 ? ZSize : 1;
  if (Storage > 1 || (Bpc != 1 && Bpc != 2) || Dimension < 1 || Dimension > 3 || Channels < 1 ||
      Channels > 4)
    throw ETextureFileError("SGI pictures of this kind are not supported");
  CheckPictureSize(Width, Height, "SGI");
  R.Seek(512);
  const int64_t Rows = Height * Channels;
  // Rows as offsets into the file: verbatim ones follow each other, packed ones are listed.
  std::vector<uint32_t> Starts(static_cast<size_t>(Rows));
  std::vector<uint32_t> Lengths(static_cast<size_t>(Rows));
  if (Storage == 0) {
    R.CheckCount(Rows * Width, Bpc);
    for (int64_t i = 0; i < Rows; ++i) {
      Starts[static_cast<size_t>(i)] = static_cast<uint32_t>(512 + i * Width * Bpc);
      Lengths[static_cast<size_t>(i)] = static_cast<uint32_t>(Width * Bpc);
    }
  } else {
    R.CheckCount(Rows, 8);
    for (uint32_t& S : Starts) S = ReadUInt32BE(R);
    for (uint32_t& L : Lengths) L = ReadUInt32BE(R);
  }

  // Channel values per row, bottom row first in the file.
  std::vector<uint8_t> Planes(static_cast<size_t>(Rows * Width));
  for (int64_t Row = 0; Row < Rows; ++Row) {
    TBinaryReader Body(Bytes);
    Body.Seek(Starts[static_cast<size_t>(Row)]);
    TBinaryReader Run = Body.SubReader(Lengths[static_cast<size_t>(Row)]);
    uint8_t* Out = Planes.data() + Row * Width;
    auto Next = [&]() -> uint8_t {
      if (Bpc == 1) return Run.ReadByte();
      return static_cast<uint8_t>(ReadUInt16BE(Run) >> 8);
    };
    if (Storage == 0) {
      for (int64_t x = 0; x < Width; ++x) Out[x] = Next();
      continue;
    }
    int64_t x = 0;
    while (x < Width) {
      const uint32_t Head = Bpc == 1 ? Run.ReadByte() : ReadUInt16BE(Run);
      const int64_t Count = Head & 0x7F;
      if (Count == 0) break;
      if (x + Count > Width) throw ETextureFileError("Damaged SGI row: run past the row's end");
      if (Head & 0x80) {
        for (int64_t k = 0; k < Count; ++k) Out[x++] = Next();
      } else {
        const uint8_t V = Next();
        for (int64_t k = 0; k < Count; ++k) Out[x++] = V;
      }
    }
    if (x < Width) throw ETextureFileError("Damaged SGI row: cut short");
  }

  QImage Image(static_cast<int>(Width), static_cast<int>(Height),
               Channels == 4 || Channels == 2 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (Image.isNull()) throw ETextureFileError("Not enough memory for the SGI picture");
  auto At = [&](int32_t C, int64_t y, int64_t x) {
    return Planes[static_cast<size_t>((C * Height + y) * Width + x)];
  };
  for (int64_t y = 0; y < Height; ++y) {
    auto* Out = reinterpret_cast<QRgb*>(Image.scanLine(static_cast<int>(Height - 1 - y)));
    for (int64_t x = 0; x < Width; ++x) {
      const uint8_t Red = At(0, y, x);
      const uint8_t Green = Channels >= 3 ? At(1, y, x) : Red;
      const uint8_t Blue = Channels >= 3 ? At(2, y, x) : Red;
      const uint8_t Alpha = Channels == 4 ? At(3, y, x) : Channels == 2 ? At(1, y, x) : 255;
      Out[x] = qRgba(Red, Green, Blue, Alpha);
    }
  }
  return Image;
}

QImage LoadTexturePicture(const std::string& FileName) {
  const std::string Ext = LowerExtension(FileName);
  try {
    const std::vector<uint8_t> Bytes = ReadFileBytes(FileName, MaxTexturePixels * 4);
    if (Ext == ".pcx") return ReadPcxImage(Bytes);
    if (Ext == ".sgi" || Ext == ".rgb" || Ext == ".rgba" || Ext == ".bw")
      return ReadSgiImage(Bytes);
    BoundImageDecoding();
    QByteArray Data = QByteArray::fromRawData(reinterpret_cast<const char*>(Bytes.data()),
                                              static_cast<qsizetype>(Bytes.size()));
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::ReadOnly);
    const QByteArray Hint = QByteArray::fromStdString(Ext.empty() ? Ext : Ext.substr(1));
    QImageReader Reader(&Buffer, Hint);
    if (!Reader.canRead()) {
      Buffer.seek(0);
      Reader.setDevice(nullptr);
      Reader.setFormat(QByteArray());
      Reader.setDevice(&Buffer);
    }
    const QSize Size = Reader.size();
    if (Size.isValid()) CheckPictureSize(Size.width(), Size.height(), "The");
    QImage Image = Reader.read();
    if (Image.isNull()) throw ETextureFileError(Reader.errorString().toStdString());
    CheckPictureSize(Image.width(), Image.height(), "The");
    return Image;
  } catch (const EStreamError& E) {
    throw ETextureFileError("Cannot load picture \"" + FileName + "\": " + E.what());
  }
}

std::string SafeTextureFileName(const std::string& MaterialName) {
  std::string Out;
  Out.reserve(MaterialName.size());
  for (const char C : MaterialName) {
    const auto U = static_cast<unsigned char>(C);
    const bool Keep = (U >= '0' && U <= '9') || (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') ||
                      U == ' ' || U == '-' || U == '_' || U == '.' || U >= 0x80;
    Out += Keep ? C : '_';
  }
  // No hidden files, no "." or "..", nothing the shell trims.
  for (char& C : Out) {
    if (C != '.' && C != ' ') break;
    C = '_';
  }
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
    const int Left = (W - M.horizontalAdvance(Line)) / 2;
    const int Top = (H - M.height()) / 2;
    P.fillRect(QRect(Left, Top, M.horizontalAdvance(Line), M.height()), Qt::white);
    P.setPen(Qt::black);
    P.drawText(QRect(Left, Top, M.horizontalAdvance(Line), M.height()), Qt::AlignLeft, Line);
  }
  P.end();
  return Image;
}

bool ReplaceMissedTexture(const std::string& FileName, QImage* Picture) {
  if (!Picture) return false;
  *Picture = MakeMissingTextureBitmap(FileName, true, false, 0, 0);
  return true;
}
