#pragma once

// Texture pictures read from files: the one decoding routine behind every place that reads a
// picture (the texture files a model names, the texture page's load button, material library
// files, background pictures of the viewports).
//
// Formats by the file name's extension first, then by the content:
// - PCX (the skins of Quake 2 models), SGI and DDS (DXT1, DXT3, DXT5 and plain RGB) by readers of
//   our own;
// - Targa by stb_image, which reads every kind (plain or run-length coded, colour-mapped, grey,
//   with or without the version 2 footer, bottom-up or top-down);
// - every other format through Qt's image readers, with stb_image as the fall-back for the
//   formats Qt has no reader for (Photoshop pictures).
// Every picture comes out with its top row first.
//
// Every reader refuses a damaged, truncated or oversized picture with ETextureFileError (or
// EReadError for a cut file) before allocating more than the picture's bounded size.

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <span>
#include <string>

#include "engine/binary_stream.h"

class ETextureFileError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// The largest picture any texture reader makes: 32768 pixels on a side and 256 MB of 32-bit
// pixels, the bound Qt's readers are given too.
inline constexpr int32_t MaxTextureSide = 32768;
inline constexpr int64_t MaxTexturePixels = int64_t{64} << 20;
// Sets Qt's image-reader allocation limit to the bound above (once per run is enough).
void BoundImageDecoding();

// Our own readers.
QImage ReadPcxImage(std::span<const uint8_t> Bytes);
QImage ReadSgiImage(std::span<const uint8_t> Bytes);
QImage ReadDdsImage(std::span<const uint8_t> Bytes);
// Through stb_image, after our own checks of the header against the file's size. A 32-bit
// picture whose header declares no alpha bits and whose alpha bytes are all 0 is opaque (as
// some writers leave it), not invisible.
QImage ReadTargaImage(std::span<const uint8_t> Bytes);

// What Reader reads, into an image of its size and format cleared beforehand: Qt's readers leave
// the pixels a short file lacks (the rows missing from a cut BMP) as whatever the memory held,
// which would be drawn, and written out by the next save; cleared, they are 0 (black). A reader
// that cannot say its size and format beforehand reads into an image of its own. Null when the
// reader fails. The caller bounds the size the reader gives before.
QImage ReadClearedImage(QImageReader& Reader);

// The picture of a file's bytes; FileName gives the extension (no file is opened).
QImage DecodeTexturePicture(std::span<const uint8_t> Bytes, const std::string& FileName);

// A picture file as a texture (Bytes, when given, gets the file's bytes as read). Throws
// ETextureFileError with a message naming the file when it is missing, unreadable, damaged or
// too large.
QImage LoadTexturePicture(const std::string& FileName, uint64_t* BytesHash = nullptr);

// Whether both pictures have the same size and the same colour and alpha at every pixel,
// whatever formats they are held in.
bool SamePicture(const QImage& A, const QImage& B);
