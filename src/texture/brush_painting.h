#pragma once

// The soft round brush of texture painting: the stamp, one stamp on a picture and the stamps
// along a mouse segment with the distance carried between segments, so that a stroke made of
// short mouse moves still stamps at even spacing.

#include <QImage>
#include <QRect>
#include <cstdint>

#include "common/bitmap_helpers.h"
#include "common/core_routines.h"

// One channel of colour A laid over B with Alpha 0..255, rounded, so that laying a colour over
// itself keeps it.
inline uint8_t BlendChannel(uint8_t A, uint8_t B, uint8_t Alpha) {
  return static_cast<uint8_t>((Alpha * A + (255 - Alpha) * B + 127) / 255);
}

// A grey stamp of Size pixels: white at the centre, darker towards the rim; Hardness above 1
// keeps the centre strong longer. Null unless both sides lie within 1..1024.
QImage MakeBrushBitmap(TPoint Size, double Hardness);

// Lays Brush with its centre on Centre over Target (32-bit, converted when not), each brush
// pixel's grey level times Opacity percent being the strength of Color (red in the low byte).
// The target's alpha channel is kept. Returns the changed pixels (empty when none).
QRect StampBrush(QImage& Target, const QImage& Brush, TPoint Centre, int32_t Opacity,
                 TColorRef Color);

// Stamps from Last towards (X, Y), one stamp every Spacing pixels; Carry is the distance
// travelled since the last stamp and is updated. Force stamps even for a segment of no length,
// and a Carry beyond Spacing puts a stamp on Last first (the press). Returns the changed pixels.
QRect BrushStroke(int32_t X, int32_t Y, TPoint Last, TColorRef Color, float& Carry, QImage& Target,
                  const QImage& Brush, int32_t Spacing, int32_t Opacity, bool Force);

// The format painting works in: 32 bits with alpha when the picture has alpha, else without.
// Any other format is converted (the alpha channel kept).
void PreparePaintTarget(QImage& Target);

// Paints a colour swatch into the colour button's glyph: Part 1 the left half (the primary
// colour), 2 the right half (the secondary one), any other the whole swatch area.
void DrawColorGlyph(QImage& Glyph, TColorRef Color, int32_t Part);
