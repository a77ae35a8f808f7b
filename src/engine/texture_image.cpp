#include "engine/texture_image.h"

#include <algorithm>
#include <cmath>

namespace {

int Luminance(QRgb C) {
  return (qRed(C) * 77 + qGreen(C) * 151 + qBlue(C) * 28) >> 8;
}

uint8_t ToByte(float V) {
  if (!(V > 0)) return 0;
  if (V >= 255) return 255;
  return static_cast<uint8_t>(V + 0.5f);
}

// Alpha, brightness and gamma of the texture applied to Image (RGBA8888, in place); the corner
// colours are those of the whole picture.
void ApplyTextureTone(const TGLTexture& Texture, QImage& Image, QRgb TopLeft, QRgb BottomRight) {
  const int W = Image.width(), H = Image.height();
  const float Brightness = Texture.ImageBrightness;
  const float Gamma = Texture.ImageGamma;
  const bool Tone = Brightness != 1 || Gamma != 1;
  uint8_t ToneTable[256];
  if (Tone) {
    for (int I = 0; I < 256; ++I) {
      const float B = std::clamp(I * Brightness, 0.0f, 255.0f);
      const float G = Gamma > 0 ? 255.0f * std::pow(B / 255.0f, 1.0f / Gamma) : B;
      ToneTable[I] = ToByte(G);
    }
  }
  for (int Y = 0; Y < H; ++Y) {
    auto* Row = reinterpret_cast<uint8_t*>(Image.scanLine(Y));
    for (int X = 0; X < W; ++X) {
      uint8_t* P = Row + 4 * X;
      const QRgb C = qRgb(P[0], P[1], P[2]);
      switch (Texture.ImageAlpha) {
        case tiaAlphaFromIntensity:
          P[3] = static_cast<uint8_t>((P[0] + P[1] + P[2]) / 3);
          break;
        case tiaSuperBlackTransparent:
          P[3] = (P[0] | P[1] | P[2]) == 0 ? 0 : 255;
          break;
        case tiaLuminance:
          P[3] = static_cast<uint8_t>(Luminance(C));
          break;
        case tiaLuminanceSqrt:
          P[3] = ToByte(std::sqrt(Luminance(C) / 255.0f) * 255.0f);
          break;
        case tiaOpaque:
          P[3] = 255;
          break;
        case tiaTopLeftPointColorTransparent:
          P[3] = (C & 0xFFFFFF) == TopLeft ? 0 : 255;
          break;
        case tiaBottomRightPointColorTransparent:
          P[3] = (C & 0xFFFFFF) == BottomRight ? 0 : 255;
          break;
        case tiaInverseLuminance:
          P[3] = static_cast<uint8_t>(255 - Luminance(C));
          break;
        case tiaInverseLuminanceSqrt:
          P[3] = ToByte((1.0f - std::sqrt(Luminance(C) / 255.0f)) * 255.0f);
          break;
        case tiaDefault:
        default:
          break;
      }
      if (Tone) {
        for (int K = 0; K < 3; ++K) P[K] = ToneTable[P[K]];
      }
    }
  }
}

}  // namespace

QImage PrepareTextureImage(const TGLTexture& Texture, int MaxSize) {
  if (!Texture.HasImage()) return {};
  QImage Image = Texture.Image.convertToFormat(QImage::Format_RGBA8888);
  if (MaxSize > 0 && (Image.width() > MaxSize || Image.height() > MaxSize)) {
    Image = Image.scaled(std::min(Image.width(), MaxSize), std::min(Image.height(), MaxSize),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  const int W = Image.width(), H = Image.height();
  ApplyTextureTone(Texture, Image, Image.pixel(0, 0) & 0xFFFFFF,
                   Image.pixel(W - 1, H - 1) & 0xFFFFFF);
  return Image.mirrored(false, true);
}

QImage PrepareTextureImageRect(const TGLTexture& Texture, const QRect& Rect) {
  if (!Texture.HasImage()) return {};
  const QImage& Full = Texture.Image;
  const QRect R = Rect.intersected(Full.rect());
  if (R.isEmpty()) return {};
  QImage Image = Full.copy(R).convertToFormat(QImage::Format_RGBA8888);
  ApplyTextureTone(Texture, Image, Full.pixel(0, 0) & 0xFFFFFF,
                   Full.pixel(Full.width() - 1, Full.height() - 1) & 0xFFFFFF);
  return Image.mirrored(false, true);
}
