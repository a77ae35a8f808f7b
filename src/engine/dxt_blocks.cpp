#include "engine/dxt_blocks.h"

#include <array>

namespace {

uint16_t Word(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// RGB565 widened to 8 bits per channel, the top bits repeated into the low ones.
std::array<int32_t, 3> Rgb565(uint16_t c) {
  const int32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

QRgb Pixel(const std::array<int32_t, 3>& c, int32_t a = 255) {
  return qRgba(c[0], c[1], c[2], a);
}

// The four colours of a colour block. With threeColours (DXT1 when c0 <= c1) the third is the
// mean and the fourth transparent black.
std::array<QRgb, 4> BlockColours(const uint8_t* block, bool dxt1) {
  const uint16_t w0 = Word(block), w1 = Word(block + 2);
  const auto c0 = Rgb565(w0), c1 = Rgb565(w1);
  std::array<int32_t, 3> c2{}, c3{};
  const bool threeColours = dxt1 && w0 <= w1;
  for (int i = 0; i < 3; ++i) {
    if (threeColours) {
      c2[i] = (c0[i] + c1[i]) / 2;
    } else {
      c2[i] = (2 * c0[i] + c1[i]) / 3;
      c3[i] = (c0[i] + 2 * c1[i]) / 3;
    }
  }
  return {Pixel(c0), Pixel(c1), Pixel(c2), threeColours ? qRgba(0, 0, 0, 0) : Pixel(c3)};
}

// The eight alpha values of a DXT5 alpha block.
std::array<int32_t, 8> BlockAlphas(const uint8_t* block) {
  const int32_t a0 = block[0], a1 = block[1];
  std::array<int32_t, 8> a{a0, a1, 0, 0, 0, 0, 0, 0};
  if (a0 > a1) {
    for (int i = 1; i <= 6; ++i) a[static_cast<size_t>(i + 1)] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (int i = 1; i <= 4; ++i) a[static_cast<size_t>(i + 1)] = ((5 - i) * a0 + i * a1) / 5;
    a[6] = 0;
    a[7] = 255;
  }
  return a;
}

}  // namespace

int64_t DxtDataSize(TDxtKind kind, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return -1;
  const int64_t blocks = ((int64_t{width} + 3) / 4) * ((int64_t{height} + 3) / 4);
  return blocks * (kind == TDxtKind::Dxt1 ? 8 : 16);
}

QImage DecodeDxt(TDxtKind kind, std::span<const uint8_t> data, int32_t width, int32_t height) {
  const int64_t need = DxtDataSize(kind, width, height);
  if (need < 0 || static_cast<int64_t>(data.size()) < need) return {};
  QImage image(width, height, QImage::Format_ARGB32);
  if (image.isNull()) return {};
  const bool dxt1 = kind == TDxtKind::Dxt1;
  const int32_t blockBytes = dxt1 ? 8 : 16;
  const int32_t blocksWide = (width + 3) / 4;
  bool transparent = false;
  const uint8_t* block = data.data();
  for (int32_t by = 0; by < (height + 3) / 4; ++by) {
    for (int32_t bx = 0; bx < blocksWide; ++bx, block += blockBytes) {
      const uint8_t* colourBlock = dxt1 ? block : block + 8;
      const std::array<QRgb, 4> colours = BlockColours(colourBlock, dxt1);
      const uint32_t codes = colourBlock[4] | (colourBlock[5] << 8) | (colourBlock[6] << 16) |
                             (uint32_t{colourBlock[7]} << 24);
      std::array<int32_t, 8> alphas{};
      uint64_t alphaCodes = 0;
      if (kind == TDxtKind::Dxt5) {
        alphas = BlockAlphas(block);
        for (int i = 0; i < 6; ++i) alphaCodes |= uint64_t{block[2 + i]} << (8 * i);
      }
      for (int32_t py = 0; py < 4; ++py) {
        const int32_t y = by * 4 + py;
        if (y >= height) break;
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t px = 0; px < 4; ++px) {
          const int32_t x = bx * 4 + px;
          if (x >= width) break;
          const int32_t k = py * 4 + px;
          const uint32_t code = (codes >> (2 * k)) & 3;
          QRgb p = colours[code];
          if (dxt1) {
            transparent = transparent || qAlpha(p) == 0;
          } else if (kind == TDxtKind::Dxt3) {
            // Sixteen explicit 4-bit alphas, the low half of each byte first.
            const int32_t nibble = (block[k / 2] >> (4 * (k & 1))) & 15;
            p = qRgba(qRed(p), qGreen(p), qBlue(p), nibble * 17);
          } else {
            p = qRgba(qRed(p), qGreen(p), qBlue(p),
                      alphas[static_cast<size_t>((alphaCodes >> (3 * k)) & 7)]);
          }
          row[x] = p;
        }
      }
    }
  }
  if (dxt1 && !transparent) return image.convertToFormat(QImage::Format_RGB32);
  return image;
}
