#pragma once

// Small picture files made in code: every kind of Targa file (plain or run-length coded,
// colour-mapped, grey, bottom-up or top-down, with or without the version 2 footer), DDS files
// (DXT blocks and plain pixels) and a 256-colour PCX, with the picture each one holds.

#include <QImage>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace picturefiles {

inline void Put16(std::vector<uint8_t>& B, uint32_t V) {
  B.push_back(static_cast<uint8_t>(V & 0xFF));
  B.push_back(static_cast<uint8_t>((V >> 8) & 0xFF));
}

inline void Put32(std::vector<uint8_t>& B, uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}

// 4 by 3 pixels, top row first, with runs of equal pixels (some across row ends) and one
// half-transparent pixel; Grey gives grey levels instead.
inline QImage TestPicture(bool Grey = false, bool Alpha = false) {
  const QRgb R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), B = qRgb(0, 0, 255), W = qRgb(255, 255, 255),
             K = qRgb(0, 0, 0);
  std::vector<QRgb> Pixels = {R, R, R, B, B, B, W, G, K, K, B, G};
  if (Grey) {
    const int Levels[] = {10, 10, 10, 40, 40, 40, 200, 90, 0, 0, 40, 90};
    for (size_t i = 0; i < Pixels.size(); ++i) Pixels[i] = qRgb(Levels[i], Levels[i], Levels[i]);
  }
  if (Alpha) Pixels[7] = qRgba(0, 255, 0, 128);
  QImage I(4, 3, Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) I.setPixel(x, y, Pixels[static_cast<size_t>(y * 4 + x)]);
  return I;
}

struct TTargaKind {
  const char* Name;
  uint8_t Type;  // 1 colour-mapped, 2 true colour, 3 grey; +8 run-length coded
  uint8_t Bits;  // of a pixel: 8 for mapped and grey, else 24 or 32
  bool TopDown;
  bool Footer;
  bool RightToLeft = false;
};

// The Targa file of Picture (top row first), with a 3-byte image id to skip.
inline std::vector<uint8_t> MakeTarga(const TTargaKind& K, const QImage& Picture) {
  const int W = Picture.width(), H = Picture.height();
  const bool Mapped = (K.Type & 7) == 1, Grey = (K.Type & 7) == 3, Rle = K.Type >= 8;
  std::vector<QRgb> Palette;
  if (Mapped) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (std::find(Palette.begin(), Palette.end(), Picture.pixel(x, y)) == Palette.end())
          Palette.push_back(Picture.pixel(x, y));
  }
  std::vector<uint8_t> B = {3, static_cast<uint8_t>(Mapped ? 1 : 0), K.Type};
  Put16(B, 0);
  Put16(B, static_cast<uint32_t>(Palette.size()));
  B.push_back(Mapped ? 24 : 0);
  Put16(B, 0);
  Put16(B, 0);
  Put16(B, static_cast<uint32_t>(W));
  Put16(B, static_cast<uint32_t>(H));
  B.push_back(K.Bits);
  B.push_back(static_cast<uint8_t>((K.TopDown ? 0x20 : 0) | (K.RightToLeft ? 0x10 : 0) |
                                   (K.Bits == 32 ? 8 : 0)));
  for (uint8_t C : {'i', 'd', '!'}) B.push_back(C);
  for (QRgb C : Palette)
    for (int V : {qBlue(C), qGreen(C), qRed(C)}) B.push_back(static_cast<uint8_t>(V));
  // The pixels in file order, each as its bytes.
  std::vector<std::vector<uint8_t>> Stream;
  for (int Row = 0; Row < H; ++Row) {
    const int y = K.TopDown ? Row : H - 1 - Row;
    for (int Col = 0; Col < W; ++Col) {
      const QRgb C = Picture.pixel(K.RightToLeft ? W - 1 - Col : Col, y);
      std::vector<uint8_t> P;
      if (Mapped)
        P.push_back(
            static_cast<uint8_t>(std::find(Palette.begin(), Palette.end(), C) - Palette.begin()));
      else if (Grey)
        P.push_back(static_cast<uint8_t>(qRed(C)));
      else
        P = {static_cast<uint8_t>(qBlue(C)), static_cast<uint8_t>(qGreen(C)),
             static_cast<uint8_t>(qRed(C))};
      if (K.Bits == 32) P.push_back(static_cast<uint8_t>(qAlpha(C)));
      Stream.push_back(P);
    }
  }
  if (!Rle) {
    for (const auto& P : Stream) B.insert(B.end(), P.begin(), P.end());
  } else {
    // Runs of equal pixels as run packets, the rest as raw packets; packets cross row ends.
    size_t i = 0;
    while (i < Stream.size()) {
      size_t Run = 1;
      while (i + Run < Stream.size() && Stream[i + Run] == Stream[i] && Run < 128) ++Run;
      if (Run >= 2) {
        B.push_back(static_cast<uint8_t>(0x80 | (Run - 1)));
        B.insert(B.end(), Stream[i].begin(), Stream[i].end());
        i += Run;
        continue;
      }
      size_t Raw = 1;
      while (i + Raw < Stream.size() && Raw < 128 &&
             !(i + Raw + 1 < Stream.size() && Stream[i + Raw] == Stream[i + Raw + 1]))
        ++Raw;
      B.push_back(static_cast<uint8_t>(Raw - 1));
      for (size_t k = 0; k < Raw; ++k)
        B.insert(B.end(), Stream[i + k].begin(), Stream[i + k].end());
      i += Raw;
    }
  }
  if (K.Footer) {
    Put32(B, 0);
    Put32(B, 0);
    for (char C : std::string("TRUEVISION-XFILE.")) B.push_back(static_cast<uint8_t>(C));
    B.push_back(0);
  }
  return B;
}

// The 128-byte DDS header; FourCC empty for plain pixels of Bits with the four masks.
inline std::vector<uint8_t> DdsHeader(int W, int H, const std::string& FourCC, uint32_t Bits = 0,
                                      std::array<uint32_t, 4> Masks = {}, bool Alpha = false) {
  std::vector<uint8_t> B = {'D', 'D', 'S', ' '};
  Put32(B, 124);
  Put32(B, 0x1007);
  Put32(B, static_cast<uint32_t>(H));
  Put32(B, static_cast<uint32_t>(W));
  for (int i = 0; i < 3 + 11; ++i) Put32(B, 0);  // pitch, depth, mipmaps, reserved
  Put32(B, 32);
  Put32(B, FourCC.empty() ? 0x40u | (Alpha ? 1u : 0u) : 0x4u);
  for (int i = 0; i < 4; ++i) B.push_back(FourCC.empty() ? 0 : static_cast<uint8_t>(FourCC[i]));
  Put32(B, Bits);
  for (uint32_t M : Masks) Put32(B, M);
  for (int i = 0; i < 5; ++i) Put32(B, 0);  // caps, reserved
  return B;
}

// A 2 by 2 plain 32-bit DDS (B, G, R, A bytes) of red, green / blue, half-transparent white.
inline std::vector<uint8_t> PlainDds() {
  std::vector<uint8_t> B = DdsHeader(2, 2, "", 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, true);
  for (uint8_t V : {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 128})
    B.push_back(V);
  return B;
}

// A 4 by 4 DXT1 DDS: one block, colour 0 pure red (565: 0xF800), colour 1 pure blue (0x001F),
// the top two rows colour 0, the bottom two colour 1.
inline std::vector<uint8_t> Dxt1Dds() {
  std::vector<uint8_t> B = DdsHeader(4, 4, "DXT1");
  Put16(B, 0xF800);
  Put16(B, 0x001F);
  for (uint8_t V : {0x00, 0x00, 0x55, 0x55}) B.push_back(V);
  return B;
}

// A 4 by 4 DXT3 DDS: explicit alphas 0, 1, ..., 15 (times 17) in pixel order, all pixels white.
inline std::vector<uint8_t> Dxt3Dds() {
  std::vector<uint8_t> B = DdsHeader(4, 4, "DXT3");
  for (int i = 0; i < 8; ++i) B.push_back(static_cast<uint8_t>((2 * i) | ((2 * i + 1) << 4)));
  Put16(B, 0xFFFF);
  Put16(B, 0x0000);
  for (int i = 0; i < 4; ++i) B.push_back(0);
  return B;
}

// A 4 by 3 PCX of 256 colours (version 5, run-length coded) of TestPicture().
inline std::vector<uint8_t> Pcx256(const QImage& Picture) {
  const int W = Picture.width(), H = Picture.height();
  std::vector<QRgb> Palette;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (std::find(Palette.begin(), Palette.end(), Picture.pixel(x, y)) == Palette.end())
        Palette.push_back(Picture.pixel(x, y));
  std::vector<uint8_t> B(128, 0);
  B[0] = 0x0A;
  B[1] = 5;
  B[2] = 1;
  B[3] = 8;
  B[8] = static_cast<uint8_t>(W - 1);
  B[10] = static_cast<uint8_t>(H - 1);
  B[65] = 1;
  B[66] = static_cast<uint8_t>(W);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const auto Index = static_cast<uint8_t>(
          std::find(Palette.begin(), Palette.end(), Picture.pixel(x, y)) - Palette.begin());
      B.push_back(0xC1);  // a run of one: every byte coded the same way
      B.push_back(Index);
    }
  B.push_back(0x0C);
  for (size_t i = 0; i < 256; ++i) {
    const QRgb C = i < Palette.size() ? Palette[i] : 0;
    for (int V : {qRed(C), qGreen(C), qBlue(C)}) B.push_back(static_cast<uint8_t>(V));
  }
  return B;
}

}  // namespace picturefiles
