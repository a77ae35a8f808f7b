/*
 * Builds a round grey stamp, lays it in a colour over a picture and repeats it at even distances
 * along mouse segments. The stroke routine turns distances along a segment into stamp centres, and
 * each stamp brings the target to a 32-bit format before blending into it. Nothing is remembered
 * here between segments: the caller keeps the last point and the carried distance. Painting the
 * glyph swatch is independent of this path.
 */
#include "texture/brush_painting.h"

#include <algorithm>
#include <cmath>

QImage MakeBrushBitmap(TPoint Size, double Hardness) {
  if (Size.X < 1 || Size.Y < 1 || Size.X > 1024 || Size.Y > 1024) return {};
  const double CX = Size.X / 2.0, CY = Size.Y / 2.0;
  const double D = static_cast<double>(RealPower(std::min(CX, CY), Hardness));
  QImage B(Size.X, Size.Y, QImage::Format_Grayscale8);
  // The negated test also turns away a NaN divisor, which D <= 0 would let through.
  if (B.isNull() || !(D > 0)) return {};
  for (int32_t J = 0; J < Size.Y; ++J) {
    uchar* Row = B.scanLine(J);
    for (int32_t I = 0; I < Size.X; ++I) {
      const double Dist = std::sqrt((I - CX) * (I - CX) + (J - CY) * (J - CY));
      const double A = static_cast<double>(RealPower(Dist, Hardness));
      // Pixels farther out than the shorter half side give more than 255 here; the clamp makes
      // them 0, so the corners stay unpainted.
      const long E = std::clamp(std::lround(A * 255 / D), 0L, 255L);
      Row[I] = static_cast<uchar>(255 - E);
    }
  }
  return B;
}

// StampBrush reads rows as QRgb words with colours not premultiplied by alpha, so other layouts
// must be converted first.
void PreparePaintTarget(QImage& Target) {
  const QImage::Format F = Target.format();
  if (F == QImage::Format_RGB32 || F == QImage::Format_ARGB32) return;
  Target = Target.convertToFormat(Target.hasAlphaChannel() ? QImage::Format_ARGB32
                                                           : QImage::Format_RGB32);
}

QRect StampBrush(QImage& Target, const QImage& Brush, TPoint Centre, int32_t Opacity,
                 TColorRef Color) {
  if (Target.isNull() || Brush.isNull()) return {};
  PreparePaintTarget(Target);
  const QImage G = Brush.format() == QImage::Format_Grayscale8
                       ? Brush
                       : Brush.convertToFormat(QImage::Format_Grayscale8);
  // Left and Top stay unclipped, as they map target pixels back to brush pixels; only Area is
  // clipped.
  const int32_t Left = Centre.X - G.width() / 2, Top = Centre.Y - G.height() / 2;
  const QRect Area = QRect(Left, Top, G.width(), G.height())
                         .intersected(QRect(0, 0, Target.width(), Target.height()));
  if (Area.isEmpty()) return {};
  const uint8_t CR = Color & 0xFF, CG = (Color >> 8) & 0xFF, CB = (Color >> 16) & 0xFF;
  for (int32_t Y = Area.top(); Y <= Area.bottom(); ++Y) {
    const uchar* BRow = G.constScanLine(Y - Top);
    auto* TRow = reinterpret_cast<QRgb*>(Target.scanLine(Y));
    for (int32_t X = Area.left(); X <= Area.right(); ++X) {
      // Integer division rounds down: grey 255 at Opacity 50 gives 127.
      const int32_t Alpha = Opacity * BRow[X - Left] / 100;
      if (Alpha <= 0) continue;
      QRgb& P = TRow[X];
      if (Alpha >= 255) {
        P = qRgba(CR, CG, CB, qAlpha(P));
        continue;
      }
      const auto A = static_cast<uint8_t>(Alpha);
      P = qRgba(BlendChannel(CR, static_cast<uint8_t>(qRed(P)), A),
                BlendChannel(CG, static_cast<uint8_t>(qGreen(P)), A),
                BlendChannel(CB, static_cast<uint8_t>(qBlue(P)), A), qAlpha(P));
    }
  }
  return Area;
}

QRect BrushStroke(int32_t X, int32_t Y, TPoint Last, TColorRef Color, float& Carry, QImage& Target,
                  const QImage& Brush, int32_t Spacing, int32_t Opacity, bool Force) {
  // A step of at least 1 makes the stamping loop advance and end.
  const float Step = static_cast<float>(std::max(1, Spacing));
  if (!Force && X == Last.X && Y == Last.Y) return {};
  const float DX = static_cast<float>(X - Last.X), DY = static_cast<float>(Y - Last.Y);
  const float Dist = std::sqrt(DX * DX + DY * DY);
  QRect Changed;
  const auto Stamp = [&](float SX, float SY) {
    Changed |=
        StampBrush(Target, Brush,
                   {static_cast<int32_t>(std::lround(SX)), static_cast<int32_t>(std::lround(SY))},
                   Opacity, Color);
  };
  // Carry beyond the step is a fresh stroke: its first stamp lands on the press point.
  if (Carry > Step) {
    Stamp(static_cast<float>(Last.X), static_cast<float>(Last.Y));
    Carry = 0;
  }
  // A tiny tolerance keeps sums of fractional moves from missing a stamp by rounding.
  constexpr float Tolerance = 1e-4f;
  float Travelled = 0;
  // With Spacing 10, Carry 4 and a segment of 25, stamps fall at 6 and 16; the next, at 26, is out
  // of reach, so Carry becomes 9 and the following segment stamps after 1.
  float Need = Step - Carry;
  // Testing Dist first keeps a segment of no length from dividing by zero below.
  while (Dist > 0 && Travelled + Need <= Dist + Tolerance) {
    Travelled += Need;
    const float T = std::min(1.0f, Travelled / Dist);
    Stamp(static_cast<float>(Last.X) + DX * T, static_cast<float>(Last.Y) + DY * T);
    Carry = 0;
    Need = Step;
  }
  // Adds to the old Carry when no stamp fell, so short moves accumulate.
  Carry += Dist - Travelled;
  return Changed;
}

void DrawColorGlyph(QImage& Glyph, TColorRef Color, int32_t Part) {
  if (Glyph.isNull()) return;
  const int32_t W = Glyph.width(), H = Glyph.height();
  int32_t L = 2, R = W - 2;
  if (Part == 1) R = W / 2;
  if (Part == 2) L = W / 2;
  if (Glyph.format() != QImage::Format_ARGB32) Glyph = Glyph.convertToFormat(QImage::Format_ARGB32);
  const QRect Area = QRect(QPoint(L, 5), QPoint(R - 1, H - 4)).intersected(Glyph.rect());
  // qRgb sets alpha to 255, so the swatch is opaque whatever the glyph held there.
  const QRgb C = qRgb(static_cast<int>(Color & 0xFF), static_cast<int>((Color >> 8) & 0xFF),
                      static_cast<int>((Color >> 16) & 0xFF));
  for (int32_t Y = Area.top(); Y <= Area.bottom(); ++Y) {
    auto* Row = reinterpret_cast<QRgb*>(Glyph.scanLine(Y));
    for (int32_t X = Area.left(); X <= Area.right(); ++X) Row[X] = C;
  }
}
