#pragma once

// Pixel operations of the texture editor's filters (noise, gamma, negative, grey, sharpen), the
// reduction of a screenshot to a preview picture, and the image-side halves of tool glyphs and
// image lists. Every pixel operation first converts its image to 24 bits per pixel.

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// A Windows colour reference: red in the low byte, then green, then blue.
using TColorRef = uint32_t;

// Adds a random offset r - Amount/2 (r uniform in 0..Amount-1) to every channel; with Mono one
// offset per pixel for all three. DoRandomize seeds the program's generator from the clock.
void AddBitmapNoise(QImage& Bitmap, int32_t Amount, bool Mono, bool DoRandomize);
// Entry v is 255 x (v / 255)^(1 / Gamma), rounded, held in 0..255; a Gamma of 0 counts as 0.01.
std::array<uint8_t, 256> GammaTable(double Gamma);
void GammaCorrectBitmap(QImage& Bitmap, double Gamma);
void InvertBitmap(QImage& Bitmap);
// The grey of 0.3 red + 0.59 green + 0.11 blue.
TColorRef GrayColor(TColorRef Color);
void GrayscaleBitmap(QImage& Bitmap);
// Amount is held inside (1, 6); border pixels are copied, inner ones sharpened from their four
// direct neighbours in 16.16 fixed point. Dest takes Source's size.
void SharpenBitmapTo(const QImage& Source, QImage& Dest, float Amount);
void SharpenBitmap(QImage& Bitmap, float Amount);
// Reduces Source to Dest's current size by box averaging and sharpens the result; a Source of at
// most 150 x 150 is copied instead. A direction in which Dest is larger than Source is scaled up
// by taking the nearest source pixel.
void MakeThumbnail(const QImage& Source, QImage& Dest);

// A Width x Height glyph filled with Color whose lower-left pixel (the transparent colour of a
// glyph) is black, or white for a black fill, so the fill itself is never transparent.
QImage MakeColorGlyph(TColorRef Color, int32_t Width, int32_t Height);
// The glyph with every pixel of its lower-left pixel's colour made transparent (32-bit ARGB).
QImage MaskGlyph(const QImage& Glyph);

// An image list of equal cells (24 x 24 for the tool icons), each already masked.
struct TImageList {
  int32_t Width = 24;
  int32_t Height = 24;
  std::vector<QImage> Images;
  int32_t Count() const { return static_cast<int32_t>(Images.size()); }
};

// Checks a strip picture for cutting into 24 x 24 cells: an empty text when it fits, otherwise
// the message to show (wrong size, or fewer cells than MinCount when MinCount >= 0).
QString ImageStripError(const QImage& Strip, const QString& FileName, int32_t MinCount);
// The 24 x 24 cells of a strip row by row from the top, each masked by the strip's lower-left
// colour.
std::vector<QImage> CutImageStrip(const QImage& Strip);
