#pragma once

// Texture pictures as files: saving by the file name's extension (BMP, JPEG, PNG and Targa,
// the last through our own writer since Qt's Targa plugin only reads); the placeholder a
// missing texture file shows; the safe file names of "save all". Reading is the engine's one
// decoding routine (engine/picture_files.h), which this header brings along.

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/picture_files.h"

enum class TTextureFileFormat { Unknown, Bmp, Jpeg, Png, Targa };
// By the extension of the file name, compared without regard to case.
TTextureFileFormat TextureFileFormatOf(const std::string& FileName);

// The bytes of the picture as a file of the format of FileName's extension (no file is
// written), as SaveTextureBitmap writes it. Throws ETextureFileError with SaveTextureBitmap's
// reasons.
QByteArray EncodeTextureBitmap(const QImage& Bitmap, const std::string& FileName,
                               int32_t JpegQuality);
// Writes the picture in the format of the file's extension through a temporary file, so a
// failed save leaves an existing file as it was. Alpha is kept where the format holds it (PNG,
// Targa). JpegQuality 1..100 (clamped). Returns false with Error set when nothing was written:
// "Error! Unknown file format. Impossible to save" for another extension, else the reason.
bool SaveTextureBitmap(const QImage& Bitmap, const std::string& FileName, int32_t JpegQuality,
                       std::string& Error);

// Uncompressed Targa: 24 bits for an opaque picture, else 32 with its alpha; rows top-down;
// with the version 2 footer.
std::vector<uint8_t> EncodeTargaImage(const QImage& Image);

// The file name "save all" writes for a material: every character that is no letter, digit,
// blank, "-", "_" or a byte of a non-ASCII letter becomes "_", leading dots and blanks too, so
// no name climbs out of the folder, names a hidden file or holds a separator; "_" for an
// empty result.
std::string SafeTextureFileName(const std::string& MaterialName);

// The placeholder of a missing texture: cross-hatched in a random colour, 128 by 128 unless
// UseSize, with "Missed : " + Text centred when WithText.
QImage MakeMissingTextureBitmap(const std::string& Text, bool WithText, bool UseSize, int32_t Width,
                                int32_t Height);
// The material library's texture-missed event: a picture slot, when given, takes the
// placeholder named after the file; returns whether one was given.
bool ReplaceMissedTexture(const std::string& FileName, QImage* Picture);
