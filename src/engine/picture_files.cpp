/*
 * Turns the bytes of a picture file into a QImage, with readers of its own for PCX, SGI and DDS,
 * stb_image behind Targa and Photoshop, and Qt for other formats. LoadTexturePicture reads the
 * file and passes the bytes to DecodeTexturePicture, which tries the decoder named by the
 * extension and then, if that throws an EStreamError, the one suggested by the content. The
 * readers check the header's size and, where they can, the amount of data before they allocate
 * pixels. Failures leave as exceptions, and no null picture is returned as a result of decoding.
 */
#include "engine/picture_files.h"

#include <stb/stb_image.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/ascii_text.h"
#include "engine/dxt_blocks.h"
#include "engine/material_library.h"
#include "engine/message_text.h"
#include "engine/vector_file.h"

namespace {

// The sides are tested before their product, and the tests short-circuit. DDS sides are 32-bit
// values, so two of 4294967295 would overflow int64_t if they were multiplied first.
void CheckPictureSize(int64_t Width, int64_t Height, const char* Format) {
  if (Width < 1 || Height < 1 || Width > MaxTextureSide || Height > MaxTextureSide ||
      Width * Height > MaxTexturePixels) {
    throw ETextureFileError(std::string(Format) + " picture of " + std::to_string(Width) + " x " +
                            std::to_string(Height) + " pixels is empty or too large");
  }
}

// A picture stb_image decoded into 8-bit RGBA, freed with the guard.
struct TStbPixels {
  unsigned char* Data = nullptr;
  // Runs on every way out, including the throws after a failed load; stbi_image_free accepts the
  // null that such a load leaves.
  ~TStbPixels() { stbi_image_free(Data); }
};

// Decodes with stb_image (its Targa and Photoshop readers) after the size in the header was
// checked, so no oversized picture is allocated.
QImage DecodeWithStb(std::span<const uint8_t> Bytes, const char* Format, bool& HasAlpha) {
  // stb_image takes the length as an int, so a larger buffer would get a wrong length from the
  // cast below.
  if (Bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw ETextureFileError(std::string(Format) + " file is too large");
  const auto* Data = reinterpret_cast<const stbi_uc*>(Bytes.data());
  const int Length = static_cast<int>(Bytes.size());
  int W = 0, H = 0, Channels = 0;
  if (!stbi_info_from_memory(Data, Length, &W, &H, &Channels))
    throw ETextureFileError(std::string("Not a ") + Format + " picture");
  CheckPictureSize(W, H, Format);
  TStbPixels Pixels;
  // The last argument forces four bytes per pixel in the output, while Channels still receives the
  // count stored in the file. That is why HasAlpha can be derived from it afterwards.
  Pixels.Data = stbi_load_from_memory(Data, Length, &W, &H, &Channels, 4);
  if (Pixels.Data == nullptr) {
    const char* Reason = stbi_failure_reason();
    throw ETextureFileError(std::string("Damaged ") + Format + " picture" +
                            (Reason ? std::string(": ") + Reason : std::string()));
  }
  // Two channels are grey with alpha, four are colour with alpha; one and three have none.
  HasAlpha = Channels == 2 || Channels == 4;
  // View only borrows the stb_image buffer. The conversion to a different format makes a copy with
  // its own memory, so the result stays valid after Pixels frees the buffer.
  const QImage View(Pixels.Data, W, H, W * 4, QImage::Format_RGBA8888);
  QImage Image = View.convertToFormat(HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (Image.isNull()) throw ETextureFileError(std::string("Not enough memory for the ") + Format);
  return Image;
}

// Reads through a QBuffer laid over the caller's bytes without copying them. An empty Extension
// makes Qt choose the format from the content, which the second attempt in DecodeTexturePicture
// relies on.
QImage ReadWithQt(std::span<const uint8_t> Bytes, const std::string& Extension) {
  BoundImageDecoding();
  QByteArray Data = QByteArray::fromRawData(reinterpret_cast<const char*>(Bytes.data()),
                                            static_cast<qsizetype>(Bytes.size()));
  QBuffer Buffer(&Data);
  Buffer.open(QIODevice::ReadOnly);
  const QByteArray Hint = QByteArray::fromStdString(Extension);
  QImageReader Reader(&Buffer, Hint);
  // An extension Qt knows decides; without one, the content does.
  Reader.setDecideFormatFromContent(Hint.isEmpty());
  const QSize Size = Reader.size();
  // Refuses an oversized picture before its pixels are decoded. Some formats do not report a size
  // in advance, so the decoded image is checked again below.
  if (Size.isValid()) CheckPictureSize(Size.width(), Size.height(), "The");
  QImage Image = ReadClearedImage(Reader);
  if (Image.isNull()) throw ETextureFileError(Reader.errorString().toStdString());
  CheckPictureSize(Image.width(), Image.height(), "The");
  return Image;
}

}  // namespace

// Gives the reader an image of the expected size and format that is already filled with zeros. Qt
// may decode into it instead of allocating, and pixels that a damaged or partial file never sets
// are then 0 rather than leftover memory. On failure the result is null and the reason stays in
// Reader.
QImage ReadClearedImage(QImageReader& Reader) {
  const QSize Size = Reader.size();
  const QImage::Format Format = Reader.imageFormat();
  QImage Image;
  if (Size.isValid() && Format != QImage::Format_Invalid) {
    Image = QImage(Size, Format);
    if (!Image.isNull()) Image.fill(0);
  }
  if (!Reader.read(&Image)) return {};
  return Image;
}

namespace {

// The format Qt finds in the content ("png", "jpeg", ...), empty when none.
QByteArray QtFormatOfContent(std::span<const uint8_t> Bytes) {
  // The array borrows Bytes without copying, which is enough because the buffer does not outlive
  // this call.
  QByteArray Data = QByteArray::fromRawData(reinterpret_cast<const char*>(Bytes.data()),
                                            static_cast<qsizetype>(Bytes.size()));
  QBuffer Buffer(&Data);
  Buffer.open(QIODevice::ReadOnly);
  return QImageReader::imageFormat(&Buffer);
}

// Stb stands for the Photoshop path only: Targa also ends in stb_image, but goes through
// ReadTargaImage for its extra checks and corrections.
enum class TPictureCodec { None, Pcx, Sgi, Dds, Targa, Stb, Qt };

// Compares exactly, so Ext has to be in lower case and without a dot. An extension not listed here
// goes to Qt, which reports an error if it cannot read the file; only an empty one gives None.
TPictureCodec CodecOfExtension(const std::string& Ext) {
  if (Ext.empty()) return TPictureCodec::None;
  if (Ext == "pcx") return TPictureCodec::Pcx;
  if (Ext == "sgi" || Ext == "rgb" || Ext == "rgba" || Ext == "bw" || Ext == "int" || Ext == "inta")
    return TPictureCodec::Sgi;
  if (Ext == "dds") return TPictureCodec::Dds;
  if (Ext == "tga" || Ext == "targa" || Ext == "vda" || Ext == "icb" || Ext == "vst")
    return TPictureCodec::Targa;
  if (Ext == "psd") return TPictureCodec::Stb;
  return TPictureCodec::Qt;
}

// The signature is 18 bytes long with its final dot and NUL. The length is passed explicitly
// because a string_view made from the literal alone would stop at the NUL.
bool HasTargaFooter(std::span<const uint8_t> Bytes) {
  constexpr std::string_view Signature("TRUEVISION-XFILE.\0", 18);
  // An 18-byte header and a 26-byte footer are the least that such a file can hold.
  if (Bytes.size() < 18 + 26) return false;
  return std::equal(Signature.begin(), Signature.end(), Bytes.end() - 18,
                    [](char A, uint8_t B) { return static_cast<uint8_t>(A) == B; });
}

// A Targa header that names a kind of picture stb_image reads; Targa files carry no signature.
bool PlausibleTargaHeader(std::span<const uint8_t> B) {
  if (B.size() < 18) return false;
  const uint8_t MapType = B[1], Type = B[2], Bits = B[16];
  // Types 9, 10 and 11 are the run-length coded forms of 1, 2 and 3.
  const bool Mapped = Type == 1 || Type == 9;
  const bool Colour = Type == 2 || Type == 10;
  const bool Grey = Type == 3 || Type == 11;
  if (MapType > 1 || !(Mapped || Colour || Grey) || (Mapped && MapType != 1)) return false;
  if (Mapped) return Bits == 8 || Bits == 16;
  if (Grey) return Bits == 8 || Bits == 16;
  return Bits == 15 || Bits == 16 || Bits == 24 || Bits == 32;
}

// These few small values can occur by chance in other files, so CodecOfContent asks here only
// after the stronger signatures and Qt have found nothing.
bool HasPcxSignature(std::span<const uint8_t> B) {
  return B.size() >= 128 && B[0] == 0x0A && B[1] <= 5 && B[2] <= 1 &&
         (B[3] == 1 || B[3] == 2 || B[3] == 4 || B[3] == 8);
}

// Goes from the most telling marks to the weakest: fixed signatures, the Targa footer, Qt's
// detection, the PCX header values and last the Targa header, which is merely plausible. Moving a
// weak test up would let it claim files that belong to a later one.
TPictureCodec CodecOfContent(std::span<const uint8_t> B) {
  auto Starts = [&](std::string_view Magic) {
    return B.size() >= Magic.size() &&
           std::equal(Magic.begin(), Magic.end(), B.begin(),
                      [](char A, uint8_t C) { return static_cast<uint8_t>(A) == C; });
  };
  if (Starts("DDS ")) return TPictureCodec::Dds;
  if (B.size() >= 2 && B[0] == 0x01 && B[1] == 0xDA) return TPictureCodec::Sgi;
  if (Starts("8BPS")) return TPictureCodec::Stb;
  // Qt's own Targa reader turns bottom-up pictures upside down: a Targa file never goes there.
  if (HasTargaFooter(B)) return TPictureCodec::Targa;
  const QByteArray Found = QtFormatOfContent(B);
  // When Qt answers "tga" the search goes on, so that the header test below can send the file to
  // ReadTargaImage.
  if (!Found.isEmpty() && Found != "tga") return TPictureCodec::Qt;
  if (HasPcxSignature(B)) return TPictureCodec::Pcx;
  if (PlausibleTargaHeader(B)) return TPictureCodec::Targa;
  return TPictureCodec::None;
}

// Ext matters only to Qt. None throws like an unsupported format, so the caller sees one kind of
// failure.
QImage DecodeAs(TPictureCodec Codec, std::span<const uint8_t> Bytes, const std::string& Ext) {
  switch (Codec) {
    case TPictureCodec::Pcx:
      return ReadPcxImage(Bytes);
    case TPictureCodec::Sgi:
      return ReadSgiImage(Bytes);
    case TPictureCodec::Dds:
      return ReadDdsImage(Bytes);
    case TPictureCodec::Targa:
      return ReadTargaImage(Bytes);
    case TPictureCodec::Stb: {
      bool Alpha = false;
      return DecodeWithStb(Bytes, "Photoshop", Alpha);
    }
    case TPictureCodec::Qt:
      return ReadWithQt(Bytes, Ext);
    case TPictureCodec::None:
    default:
      throw ETextureFileError("Unknown picture format");
  }
}

// ---- DDS ----

// A channel of a packed pixel by its bit mask, widened to 8 bits.
uint8_t MaskedChannel(uint32_t Value, uint32_t Mask) {
  // A zero mask means that the channel is absent. It must leave here, as countr_zero would give
  // 32, too large a shift for a 32-bit value, and Max would be no usable divisor.
  if (Mask == 0) return 0;
  const int Shift = std::countr_zero(Mask);
  const uint32_t Max = Mask >> Shift;
  const uint32_t V = (Value & Mask) >> Shift;
  // Scales with rounding to the nearest value. For mask 0xF800 the shift is 11 and Max is 31; a
  // field of 16 gives (16 * 255 + 15) / 31 = 132. The product is 64-bit because a wide mask would
  // overflow 32 bits.
  return static_cast<uint8_t>((uint64_t{V} * 255 + Max / 2) / Max);
}

}  // namespace

// Qt takes the limit in megabytes and applies it to the whole process. The product is formed
// before the shift: 67108864 pixels of 4 bytes would give 256. A result of 0 would switch Qt's
// limit off.
void BoundImageDecoding() {
  QImageReader::setAllocationLimit(static_cast<int>(MaxTexturePixels * 4 >> 20));
}

// Reads 8-bit PCX pictures of one, three or four planes. One plane is looked up in a palette;
// several planes are red, green, blue and, with four, alpha.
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
  // The corners are inclusive, so 0 to 639 is 640 pixels. Reversed corners give zero or less,
  // which CheckPictureSize refuses.
  const int64_t Width = int64_t{XMax} - XMin + 1;
  const int64_t Height = int64_t{YMax} - YMin + 1;
  if (Encoding > 1 || Bits != 8 || (Planes != 1 && Planes != 3 && Planes != 4))
    throw ETextureFileError("PCX pictures of " + std::to_string(Bits) + " bits in " +
                            std::to_string(Planes) + " planes are not supported");
  CheckPictureSize(Width, Height, "PCX");
  // Lines may be longer than the picture is wide, because writers pad them. A shorter one would
  // make the pixel loop read into the next plane or past the end of Line.
  if (BytesPerLine < Width) throw ETextureFileError("Damaged PCX header: line too short");

  // An 8-bit single-plane picture keeps its 256 colours after the pixels, behind 0x0C.
  std::array<QRgb, 256> Colours{};
  int64_t DataEnd = R.Size();
  if (Planes == 1) {
    // The palette takes 769 bytes at the very end: the marker and 256 entries of three bytes. When
    // it is found, DataEnd moves in front of it so that it is not taken for pixels.
    if (Version >= 5 && R.Size() >= 128 + 769 && Bytes[Bytes.size() - 769] == 0x0C) {
      DataEnd = R.Size() - 769;
      const uint8_t* P = Bytes.data() + Bytes.size() - 768;
      for (int i = 0; i < 256; ++i) Colours[i] = qRgb(P[3 * i], P[3 * i + 1], P[3 * i + 2]);
    } else {
      // Without a palette the index itself serves as the grey level.
      for (int i = 0; i < 256; ++i) Colours[i] = qRgb(i, i, i);
    }
  }
  const int64_t LineBytes = int64_t{BytesPerLine} * Planes;
  // A run of two bytes gives at most 63: a file cannot hold more; refused before allocating.
  const int64_t Packed = DataEnd - 128;
  // With run-length coding, one packed byte stands for fewer than 32 pixel bytes. A single plane
  // of 640 x 480 with unpadded lines holds 307200 bytes and so needs at least 9600 packed ones.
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
        // Two set top bits mark a run, and the low six hold its length: 0xC5 0x07 gives five bytes
        // of 7. Any other byte stands for itself and is handled as a run of one.
        if ((B & 0xC0) == 0xC0) {
          RunLeft = B & 0x3F;
          RunValue = Data.ReadByte();
        } else {
          RunLeft = 1;
          RunValue = B;
        }
        // A run of length 0 yields no byte. Stepping i back cancels the loop's increment, so the
        // same position is filled by the next packet.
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
        // Planes follow each other within the line at a distance of BytesPerLine, not Width. With
        // 642 bytes per line and a width of 641, green starts at 642 and the padding byte at 641
        // is passed over.
        const uint8_t Green = Line[static_cast<size_t>(BytesPerLine + x)];
        const uint8_t Blue = Line[static_cast<size_t>(2 * BytesPerLine + x)];
        const uint8_t Alpha = Planes == 4 ? Line[static_cast<size_t>(3 * BytesPerLine + x)] : 255;
        Out[x] = qRgba(Red, Green, Blue, Alpha);
      }
    }
  }
  return Image;
}

// Handles verbatim and run-length coded SGI pictures with one or two bytes per sample. All rows
// are first unpacked into Planes, channel after channel, and then combined into pixels, since a
// pixel's channels lie far apart in the file.
QImage ReadSgiImage(std::span<const uint8_t> Bytes) {
  TBinaryReader R(Bytes);
  if (R.Remaining() < 512 || R.ReadUInt16BE() != 474) throw ETextureFileError("Not an SGI picture");
  const uint8_t Storage = R.ReadByte();
  const uint8_t Bpc = R.ReadByte();
  const uint16_t Dimension = R.ReadUInt16BE();
  const int64_t Width = R.ReadUInt16BE();
  const int64_t YSize = R.ReadUInt16BE();
  const int32_t ZSize = R.ReadUInt16BE();
  // The header's dimension decides which sizes count: 1 is a single row, 2 a single channel, and
  // only 3 uses ZSize. Unused sizes are ignored whatever they hold.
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
      // Rows lie back to back after the 512-byte header. With a width of 100 and two bytes per
      // sample, row 3 starts at 512 + 3 * 100 * 2 = 1112.
      Starts[static_cast<size_t>(i)] = static_cast<uint32_t>(512 + i * Width * Bpc);
      Lengths[static_cast<size_t>(i)] = static_cast<uint32_t>(Width * Bpc);
    }
  } else {
    // Each row has a 4-byte start and a 4-byte length. The file lists all starts first and then
    // all lengths, hence the two loops.
    R.CheckCount(Rows, 8);
    for (uint32_t& S : Starts) S = R.ReadUInt32BE();
    for (uint32_t& L : Lengths) L = R.ReadUInt32BE();
  }

  // Channel values per row, bottom row first in the file.
  std::vector<uint8_t> Planes(static_cast<size_t>(Rows * Width));
  for (int64_t Row = 0; Row < Rows; ++Row) {
    // Packed rows may lie anywhere in the file and in any order, so each one gets a fresh reader
    // set to its own offset and limited to its listed length.
    TBinaryReader Body(Bytes);
    Body.Seek(Starts[static_cast<size_t>(Row)]);
    TBinaryReader Run = Body.SubReader(Lengths[static_cast<size_t>(Row)]);
    uint8_t* Out = Planes.data() + Row * Width;
    auto Next = [&]() -> uint8_t {
      if (Bpc == 1) return Run.ReadByte();
      // Keeps the high byte of a two-byte sample: 0xABCD becomes 0xAB.
      return static_cast<uint8_t>(Run.ReadUInt16BE() >> 8);
    };
    if (Storage == 0) {
      for (int64_t x = 0; x < Width; ++x) Out[x] = Next();
      continue;
    }
    int64_t x = 0;
    while (x < Width) {
      // The packet head is as wide as a sample. Its low seven bits are the count; bit 0x80 tells
      // literal samples from a repeated one. With one byte per sample, 0x83 is followed by three
      // values, 0x03 by one value used three times.
      const uint32_t Head = Bpc == 1 ? Run.ReadByte() : Run.ReadUInt16BE();
      const int64_t Count = Head & 0x7F;
      // A count of 0 ends the row. If pixels are still missing then, the check after the loop
      // throws.
      if (Count == 0) break;
      // Checked before writing, because Out points into Planes and an overlong run would spill
      // into the next row or past the end of the vector.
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
  // Planes holds complete channels one after another. For a height of 64, row 5 of channel 2 is
  // row 2 * 64 + 5 = 133.
  auto At = [&](int32_t C, int64_t y, int64_t x) {
    return Planes[static_cast<size_t>((C * Height + y) * Width + x)];
  };
  for (int64_t y = 0; y < Height; ++y) {
    auto* Out = reinterpret_cast<QRgb*>(Image.scanLine(static_cast<int>(Height - 1 - y)));
    for (int64_t x = 0; x < Width; ++x) {
      const uint8_t Red = At(0, y, x);
      // With one or two channels, channel 0 is the grey level for all three colours, and a second
      // channel is alpha.
      const uint8_t Green = Channels >= 3 ? At(1, y, x) : Red;
      const uint8_t Blue = Channels >= 3 ? At(2, y, x) : Red;
      const uint8_t Alpha = Channels == 4 ? At(3, y, x) : Channels == 2 ? At(1, y, x) : 255;
      Out[x] = qRgba(Red, Green, Blue, Alpha);
    }
  }
  return Image;
}

// Reads the top image of a DDS file, either block-compressed through DecodeDxt or as packed pixels
// taken apart by bit masks. A DX10 header is first translated into the same FourCC, Bits and Masks
// that an older header supplies, so both kinds share the code that follows.
QImage ReadDdsImage(std::span<const uint8_t> Bytes) {
  TBinaryReader R(Bytes);
  if (R.Remaining() < 128 || R.ReadChars(4) != "DDS ") throw ETextureFileError("Not a DDS picture");
  const uint32_t HeaderSize = R.ReadUInt32();
  R.Skip(4);  // flags: writers disagree on them; the pixel format decides
  // The header stores the height before the width.
  const int64_t Height = R.ReadUInt32();
  const int64_t Width = R.ReadUInt32();
  R.Skip(4 + 4 + 4 + 44);  // pitch, depth, mipmap count, reserved
  const uint32_t FormatSize = R.ReadUInt32();
  const uint32_t FormatFlags = R.ReadUInt32();
  std::string FourCC = R.ReadChars(4);
  const uint32_t BitCount = R.ReadUInt32();
  std::array<uint32_t, 4> Masks{};
  for (uint32_t& M : Masks) M = R.ReadUInt32();
  R.Seek(128);
  if (HeaderSize != 124 || FormatSize != 32) throw ETextureFileError("Damaged DDS header");
  CheckPictureSize(Width, Height, "DDS");
  const int32_t W = static_cast<int32_t>(Width), H = static_cast<int32_t>(Height);

  constexpr uint32_t AlphaPixels = 0x1, FourCCFlag = 0x4, Rgb = 0x40, Luminance = 0x20000;
  bool Alpha = (FormatFlags & AlphaPixels) != 0;
  uint32_t Bits = BitCount;
  bool Grey = (FormatFlags & Luminance) != 0;
  if (FormatFlags & FourCCFlag) {
    if (FourCC == "DX10") {
      const uint32_t Dxgi = R.ReadUInt32();
      // Passes the rest of the 20-byte extra header, so that R.Rest() starts at the pixel data in
      // either case.
      R.Skip(16);
      switch (Dxgi) {
        case 71:
        case 72:
          FourCC = "DXT1";
          break;
        case 74:
        case 75:
          FourCC = "DXT3";
          break;
        case 77:
        case 78:
          FourCC = "DXT5";
          break;
        case 28:
        case 29:  // R8G8B8A8
          // An empty FourCC skips the block-compressed branch below and leads on to the mask path,
          // which uses the Bits and Masks set here.
          FourCC.clear();
          Bits = 32;
          Masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
          Alpha = true;
          break;
        case 87:
        case 91:  // B8G8R8A8
        case 88:
        case 93:  // B8G8R8X8
          FourCC.clear();
          Bits = 32;
          Alpha = Dxgi == 87 || Dxgi == 91;
          Masks = {0xFF0000, 0xFF00, 0xFF, Alpha ? 0xFF000000u : 0u};
          break;
        default:
          throw ETextureFileError("DDS pictures of DXGI format " + std::to_string(Dxgi) +
                                  " are not supported");
      }
    }
    if (!FourCC.empty()) {
      // DXT2 and DXT4 are decoded with the same kinds as DXT3 and DXT5. The name in the error
      // message passes through PrintableBytes since it can hold any four bytes.
      TDxtKind Kind;
      if (FourCC == "DXT1")
        Kind = TDxtKind::Dxt1;
      else if (FourCC == "DXT2" || FourCC == "DXT3")
        Kind = TDxtKind::Dxt3;
      else if (FourCC == "DXT4" || FourCC == "DXT5")
        Kind = TDxtKind::Dxt5;
      else
        throw ETextureFileError("DDS pictures packed as \"" + PrintableBytes(FourCC) +
                                "\" are not supported");
      // Asks only for the data of the full-size image; smaller mipmap levels behind it are not
      // needed.
      const int64_t Need = DxtDataSize(Kind, W, H);
      if (R.Remaining() < Need) throw EReadError("DDS picture data is cut short", R.Size());
      QImage Image = DecodeDxt(Kind, R.Rest(), W, H);
      if (Image.isNull()) throw ETextureFileError("Not enough memory for the DDS picture");
      return Image;
    }
  } else if (!(FormatFlags & (Rgb | Luminance))) {
    throw ETextureFileError("DDS pictures of this kind are not supported");
  }
  if (Bits != 8 && Bits != 16 && Bits != 24 && Bits != 32)
    throw ETextureFileError("DDS pictures of " + std::to_string(Bits) + " bits are not supported");
  // The alpha mask counts only when the alpha flag is set. Cleared, it selects RGB32 and an alpha
  // of 255 for each pixel below.
  if (!Alpha) Masks[3] = 0;
  const int64_t PixelBytes = Bits / 8;
  R.CheckCount(Width * Height, PixelBytes);
  QImage Image(W, H, Masks[3] ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (Image.isNull()) throw ETextureFileError("Not enough memory for the DDS picture");
  const uint8_t* P = R.Rest().data();
  for (int32_t y = 0; y < H; ++y) {
    auto* Out = reinterpret_cast<QRgb*>(Image.scanLine(y));
    // P runs on from row to row without realignment, so rows are taken to follow each other
    // without padding.
    for (int32_t x = 0; x < W; ++x, P += PixelBytes) {
      uint32_t V = 0;
      // Puts the pixel together with its lowest byte first: 0x00 0xF8 becomes 0xF800, which mask
      // 0xF800 turns into a red of 255.
      for (int64_t k = 0; k < PixelBytes; ++k) V |= uint32_t{P[k]} << (8 * k);
      const uint8_t Red = MaskedChannel(V, Masks[0]);
      // A luminance picture has its level in the first mask alone, so green and blue repeat it.
      const uint8_t Green = Grey ? Red : MaskedChannel(V, Masks[1]);
      const uint8_t Blue = Grey ? Red : MaskedChannel(V, Masks[2]);
      Out[x] = qRgba(Red, Green, Blue, Masks[3] ? MaskedChannel(V, Masks[3]) : 255);
    }
  }
  return Image;
}

// Checks the header and the data size here, leaves the decoding to stb_image, and then corrects
// right-to-left rows and unused alpha in the result.
QImage ReadTargaImage(std::span<const uint8_t> Bytes) {
  TBinaryReader R(Bytes);
  if (R.Remaining() < 18) throw ETextureFileError("Not a Targa picture");
  const int64_t IdLength = R.ReadByte();
  const uint8_t MapType = R.ReadByte();
  const uint8_t Type = R.ReadByte();
  const uint16_t MapFirst = R.ReadUInt16();
  const int64_t MapLength = R.ReadUInt16();
  const int64_t MapBits = R.ReadByte();
  R.Skip(4);  // origin
  const int64_t Width = R.ReadUInt16();
  const int64_t Height = R.ReadUInt16();
  const int64_t Bits = R.ReadByte();
  const uint8_t Descriptor = R.ReadByte();
  if (!PlausibleTargaHeader(Bytes))
    throw ETextureFileError("Targa pictures of type " + std::to_string(Type) + " with " +
                            std::to_string(Bits) + " bits are not supported");
  const bool Mapped = Type == 1 || Type == 9;
  if (Mapped && MapFirst != 0)
    throw ETextureFileError("Targa colour maps that do not start at entry 0 are not supported");
  if (Mapped && MapBits != 15 && MapBits != 16 && MapBits != 24 && MapBits != 32)
    throw ETextureFileError("Targa colour maps of " + std::to_string(MapBits) +
                            " bits are not supported");
  CheckPictureSize(Width, Height, "Targa");
  // The pixels must be there before anything is allocated: all of them when plain, one packet
  // of at most 128 pixels per 128 when run-length coded.
  const int64_t PixelBytes = (Bits + 7) / 8;
  // Sizes are rounded up to whole bytes, so a 15-bit entry takes 2. A map counts even if the
  // pixels do not use it, since it still lies in front of them.
  const int64_t MapBytes = MapType == 1 ? MapLength * ((MapBits + 7) / 8) : 0;
  const int64_t Pixels = Width * Height;
  // For 256 x 256 pixels of 24 bits this is 65536 * 3 bytes when plain, but only 512 packets of 4
  // bytes when run-length coded, each time plus header, identification and map. It is a lower
  // bound: a file that passes can still turn out damaged while decoding.
  const int64_t Need = 18 + IdLength + MapBytes +
                       (Type < 8 ? Pixels * PixelBytes : (Pixels + 127) / 128 * (1 + PixelBytes));
  if (R.Size() < Need) throw EReadError("Targa picture data is cut short", R.Size());

  bool HasAlpha = false;
  QImage Image;
  if (MapType == 1 && !Mapped) {
    // A colour map beside true-colour or grey pixels is not used; stb_image refuses the file,
    // so it gets the file without it.
    std::vector<uint8_t> Plain(Bytes.begin(), Bytes.begin() + 18 + IdLength);
    // Byte 1 says whether there is a map, and bytes 3 to 7 describe it. Both are cleared so that
    // the header agrees with the data once the map has been cut out.
    std::fill(Plain.begin() + 1, Plain.begin() + 2, uint8_t{0});
    std::fill(Plain.begin() + 3, Plain.begin() + 8, uint8_t{0});
    // Continues behind the map. The size check above ensures that this offset lies within Bytes.
    Plain.insert(Plain.end(), Bytes.begin() + 18 + IdLength + MapBytes, Bytes.end());
    Image = DecodeWithStb(Plain, "Targa", HasAlpha);
  } else {
    Image = DecodeWithStb(Bytes, "Targa", HasAlpha);
  }
  // stb_image puts the rows top-down whatever their order; it leaves right-to-left rows alone.
  if (Descriptor & 0x10) Image.mirror(true, false);
  // Some writers leave the alpha bytes of a 32-bit picture at 0 and declare no alpha bits.
  if (HasAlpha && Bits == 32 && !Mapped && (Descriptor & 0x0F) == 0) {
    bool AllClear = true;
    // Stops at the first row with a non-zero alpha, since one such pixel shows that the channel is
    // in use.
    for (int y = 0; y < Image.height() && AllClear; ++y) {
      const auto* Line = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
      AllClear = std::none_of(Line, Line + Image.width(), [](QRgb C) { return qAlpha(C) != 0; });
    }
    if (AllClear) {
      for (int y = 0; y < Image.height(); ++y) {
        auto* Line = reinterpret_cast<QRgb*>(Image.scanLine(y));
        // Makes each pixel opaque before the format changes, so the picture does not come out
        // fully transparent.
        for (int x = 0; x < Image.width(); ++x) Line[x] |= 0xFF000000u;
      }
      Image = Image.convertToFormat(QImage::Format_RGB32);
    }
  }
  return Image;
}

// Trusts the extension first and the content second. Only an EStreamError leads to the second
// attempt; other exceptions, such as running out of memory, pass straight to the caller.
QImage DecodeTexturePicture(std::span<const uint8_t> Bytes, const std::string& FileName) {
  const std::string Ext = VectorFileExtension(FileName);
  const TPictureCodec Named = CodecOfExtension(Ext);
  std::string FirstError;
  if (Named != TPictureCodec::None) {
    try {
      return DecodeAs(Named, Bytes, Ext);
    } catch (const EStreamError& E) {
      FirstError = E.what();
    }
  }
  // A picture whose extension lies (a PNG saved as .tga) or is missing: the content decides.
  const TPictureCodec Found = CodecOfContent(Bytes);
  // Trying the same decoder again would only repeat the failure. Qt is the exception: its second
  // attempt gets no extension, so it can recognise a PNG named .jpg that it refused the first
  // time.
  if (Found != TPictureCodec::None && (Found != Named || Found == TPictureCodec::Qt)) {
    try {
      return DecodeAs(Found, Bytes, std::string());
    } catch (const EStreamError& E) {
      // The error of the first attempt is kept if there was one, as it concerns the format that
      // the file name promises.
      if (FirstError.empty()) FirstError = E.what();
    }
  }
  throw ETextureFileError(FirstError.empty() ? std::string("Unknown picture format") : FirstError);
}

// Adds the file name to any EStreamError from reading or decoding. BytesHash may be null.
QImage LoadTexturePicture(const std::string& FileName, uint64_t* BytesHash) {
  try {
    const std::vector<uint8_t> Bytes = ReadFileBytes(FileName, MaxTexturePixels * 4);
    QImage Picture = DecodeTexturePicture(Bytes, FileName);
    // Set only after decoding succeeded, so a failed load leaves the caller's value as it was. The
    // hash covers the file's bytes, not the decoded pixels.
    if (BytesHash) *BytesHash = PictureBytesHash(Bytes.data(), Bytes.size());
    return Picture;
  } catch (const EStreamError& E) {
    throw ETextureFileError("Cannot load picture \"" + FileName + "\": " + E.what());
  }
}

// Compares what the pictures show, not how they are stored: an RGB32 picture equals an ARGB32 one
// with the same colours and full alpha.
bool SamePicture(const QImage& A, const QImage& B) {
  if (A.size() != B.size() || A.isNull() != B.isNull()) return false;
  // Two null pictures are equal, and equal cache keys mean shared pixel data, which saves the
  // conversion and comparison.
  if (A.isNull() || A.cacheKey() == B.cacheKey()) return true;
  const QImage P = A.convertToFormat(QImage::Format_ARGB32);
  const QImage Q = B.convertToFormat(QImage::Format_ARGB32);
  // Compares just the pixels of each row, so the result does not depend on the stride of either
  // image.
  const auto RowBytes = static_cast<size_t>(P.width()) * 4;
  for (int y = 0; y < P.height(); ++y)
    if (std::memcmp(P.constScanLine(y), Q.constScanLine(y), RowBytes) != 0) return false;
  return true;
}
