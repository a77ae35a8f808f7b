/*
 * Shows a colour as seven horizontal strips, each with a triangle marker below it, and a swatch at
 * the bottom. A press finds its strip with StripAt and keeps it in FDragMode, after which ApplyX
 * turns each mouse column into a new component value. Every change of FColour ends in RedrawAll,
 * which removes the old markers, repaints the strips that depend on the colour and sets new
 * markers. The grey value is held separately in FGrey, since a colour with unequal components has
 * no grey of its own.
 */
#include "common/colour_strips.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kStripValues = 256;
constexpr int32_t kStripRows = 7;
constexpr int32_t kTriangleRows = 6;
constexpr TBox kSwatchBox{1, 333, 348, 361};

// The strips that RedrawAll repaints. Grey is absent because its ramp does not depend on the
// colour, so the constructor's single drawing lasts.
constexpr TStrip kColourStrips[] = {TStrip::Red, TStrip::Green,      TStrip::Blue,
                                    TStrip::Hue, TStrip::Saturation, TStrip::Brightness};
constexpr TStrip kAllStrips[] = {TStrip::Grey, TStrip::Red,        TStrip::Green,     TStrip::Blue,
                                 TStrip::Hue,  TStrip::Saturation, TStrip::Brightness};

size_t Index(TStrip S) {
  return static_cast<size_t>(S);
}

}  // namespace

int32_t StripTop(TStrip Strip) {
  switch (Strip) {
    case TStrip::Grey:
      return 16;
    case TStrip::Red:
      return 65;
    case TStrip::Green:
      return 89;
    case TStrip::Blue:
      return 113;
    case TStrip::Hue:
      return 160;
    case TStrip::Saturation:
      return 185;
    case TStrip::Brightness:
      return 209;
    case TStrip::None:
      break;
  }
  return -1;
}

TStrip StripAt(int32_t X, int32_t Y) {
  // The inclusive bounds accept one column and one row beyond the 256 x 7 painted pixels. ApplyX
  // clamps the extra column to value 255.
  if (X < kStripLeft || X > kStripLeft + kStripValues) return TStrip::None;
  // Strip tops are at least 24 rows apart and each accepts 8 rows, so at most one strip can match.
  for (TStrip S : kAllStrips) {
    if (Y >= StripTop(S) && Y <= StripTop(S) + kStripRows) return S;
  }
  return TStrip::None;
}

TStripsPicture::TStripsPicture(QRgb ButtonFace) : FFace(ButtonFace) {
  // -1 means no marker has been drawn. It must be set before RedrawAll, whose first step would
  // otherwise erase at meaningless columns.
  FMarkerDrawnAt.fill(-1);
  FColour.SetRGB(0, 0, 0);
  FPicture = QImage(kStripsWidth, kStripsHeight, QImage::Format_RGB888);
  FPicture.fill(FFace);
  DrawGroupFrameLines(FPicture, {0, 0, 350, 38});
  DrawGroupFrameLines(FPicture, {0, 39, 350, 135});
  DrawGroupFrameLines(FPicture, {0, 135, 350, 231});
  // DrawSunkenFrame takes the last column and row inside the frame, while the box's Right and
  // Bottom lie one past them, hence the subtraction.
  DrawSunkenFrame(FPicture, kSwatchBox.Left, kSwatchBox.Top, kSwatchBox.Right - 1,
                  kSwatchBox.Bottom - 1);
  DrawStrip(TStrip::Grey);
  RedrawAll();
}

// Computes the colours of the top row only, with one component running from 0 to its maximum and
// the others held at the current colour, then copies that row downwards.
void TStripsPicture::DrawStrip(TStrip Strip) {
  const THSB& HSB = FColour.HSB;
  const TRGBBytes& RGB = FColour.RGB;
  const int32_t Top = StripTop(Strip);
  uchar* Row = FPicture.scanLine(Top);
  for (int32_t I = 0; I < kStripValues; ++I) {
    const auto V = static_cast<uint8_t>(I);
    const float Fraction = static_cast<float>(I) * 100.0f / 255.0f;
    TRGBBytes C{};
    switch (Strip) {
      case TStrip::Grey:
        C = {V, V, V};
        break;
      case TStrip::Red:
        C = {V, RGB[1], RGB[2]};
        break;
      case TStrip::Green:
        C = {RGB[0], V, RGB[2]};
        break;
      case TStrip::Blue:
        C = {RGB[0], RGB[1], V};
        break;
      case TStrip::Hue:
        C = HSBToRGB(ColourNearest(I * 359 / 255.0), 100, 100);
        break;
      case TStrip::Saturation:
        C = HSBToRGB(HSB.Hue, Fraction, HSB.Brightness);
        break;
      case TStrip::Brightness:
        C = HSBToRGB(HSB.Hue, HSB.Saturation, Fraction);
        break;
      case TStrip::None:
        return;
    }
    PutRGB(Row, FPicture.format(), kStripLeft + I, C);
  }
  // The other rows are copies of the first.
  const size_t Bytes = 3 * kStripValues;
  for (int32_t R = 1; R < kStripRows; ++R) {
    std::memcpy(FPicture.scanLine(Top + R) + 3 * kStripLeft, Row + 3 * kStripLeft, Bytes);
  }
}

// Gives the column whose strip colour stands for the current value. Hue 180 becomes 180 * 255 /
// 359 = 127.86, so the marker is 128 columns from the strip's left.
int32_t TStripsPicture::MarkerColumn(TStrip Strip) const {
  const THSB& HSB = FColour.HSB;
  switch (Strip) {
    case TStrip::Grey:
      return kStripLeft + FGrey;
    case TStrip::Red:
      return kStripLeft + FColour.RGB[0];
    case TStrip::Green:
      return kStripLeft + FColour.RGB[1];
    case TStrip::Blue:
      return kStripLeft + FColour.RGB[2];
    case TStrip::Hue:
      return kStripLeft + ColourNearest(HSB.Hue * 255 / 359.0);
    case TStrip::Saturation:
      return kStripLeft + ColourNearest(HSB.Saturation * 255 / 100.0);
    case TStrip::Brightness:
      return kStripLeft + ColourNearest(HSB.Brightness * 255 / 100.0);
    case TStrip::None:
      break;
  }
  return -1;
}

void TStripsPicture::DrawTriangle(int32_t TipX, int32_t TipY, QRgb C) {
  // Hollow, pointing up, with a full base row.
  PutPixel(FPicture, TipX, TipY, C);
  // The sides widen by one pixel per row for four rows, and the fifth row below the tip is a solid
  // base of 11 pixels. PutPixel drops whatever falls outside the picture.
  for (int32_t D = 1; D < kTriangleRows - 1; ++D) {
    PutPixel(FPicture, TipX - D, TipY + D, C);
    PutPixel(FPicture, TipX + D, TipY + D, C);
  }
  const int32_t Base = kTriangleRows - 1;
  for (int32_t X = TipX - Base; X <= TipX + Base; ++X) PutPixel(FPicture, X, TipY + Base, C);
}

// Paints the old triangles over in the face colour. The remembered columns are needed because
// FColour has usually changed by now, so MarkerColumn would give the new places.
void TStripsPicture::EraseMarkers() {
  for (TStrip S : kAllStrips) {
    int32_t& At = FMarkerDrawnAt[Index(S)];
    if (At >= 0) DrawTriangle(At, StripTop(S) + kStripRows + 1, FFace);
    At = -1;
  }
}

void TStripsPicture::RedrawAll() {
  EraseMarkers();
  for (TStrip S : kColourStrips) DrawStrip(S);
  for (TStrip S : kAllStrips) {
    const int32_t At = MarkerColumn(S);
    // The painted rows end at Top + 6, so the tip at Top + 8 leaves one row free. The base at Top
    // + 13 stays clear of the next strip, and erasing a marker damages no strip.
    DrawTriangle(At, StripTop(S) + kStripRows + 1, 0xFF000000);
    FMarkerDrawnAt[Index(S)] = At;
  }
  const QRgb C = ColorToRgb(FColour.Color);
  DrawFilledRect(FPicture, kSwatchBox, C, C);
}

// Takes over a grey only when all three components agree: (40, 40, 40) sets it to 40, while (40,
// 41, 40) keeps the previous value and the grey marker stays where it was.
void TStripsPicture::ShowValues() {
  if (FColour.RGB[0] == FColour.RGB[1] && FColour.RGB[1] == FColour.RGB[2]) {
    FGrey = FColour.RGB[0];
  }
}

TStripFields TStripsPicture::Fields() const {
  return {FGrey,
          FColour.RGB[0],
          FColour.RGB[1],
          FColour.RGB[2],
          FColour.HSB.Hue,
          ColourNearest(FColour.HSB.Saturation),
          ColourNearest(FColour.HSB.Brightness)};
}

void TStripsPicture::SetColour(const TCouleur& Colour) {
  FColour.Assign(Colour);
  // Must precede RedrawAll, which places the grey marker from FGrey.
  ShowValues();
  RedrawAll();
}

bool TStripsPicture::ApplyX(int32_t X) {
  if (FDragMode == TStrip::None) return false;
  // Only the column counts during a drag, so the mouse may wander off the strip vertically.
  // Columns beyond either end give 0 or 255.
  const int32_t V = std::clamp(X, kStripLeft, kStripLeft + kStripValues - 1) - kStripLeft;
  const auto Byte = static_cast<uint8_t>(V);
  const TRGBBytes RGB = FColour.RGB;
  const THSB HSB = FColour.HSB;
  switch (FDragMode) {
    case TStrip::Grey:
      FColour.SetRGB(Byte, Byte, Byte);
      FGrey = Byte;
      break;
    case TStrip::Red:
      FColour.SetRGB(Byte, RGB[1], RGB[2]);
      break;
    case TStrip::Green:
      FColour.SetRGB(RGB[0], Byte, RGB[2]);
      break;
    case TStrip::Blue:
      FColour.SetRGB(RGB[0], RGB[1], Byte);
      break;
    case TStrip::Hue:
      FColour.SetHSB(ColourNearest(V * 359 / 255.0), HSB.Saturation, HSB.Brightness);
      break;
    case TStrip::Saturation:
      // The percentage is rounded to a whole number, so the marker can settle beside the mouse:
      // column 100 gives 39 percent, which MarkerColumn puts at 99.
      FColour.SetHSB(HSB.Hue, static_cast<float>(ColourNearest(V * 100 / 255.0)), HSB.Brightness);
      break;
    case TStrip::Brightness:
      FColour.SetHSB(HSB.Hue, HSB.Saturation, static_cast<float>(ColourNearest(V * 100 / 255.0)));
      break;
    case TStrip::None:
      break;
  }
  ShowValues();
  RedrawAll();
  return true;
}

bool TStripsPicture::MouseDown(int32_t X, int32_t Y) {
  // A press outside the strips stores None, which makes ApplyX return false for it and for the
  // moves that follow.
  FDragMode = StripAt(X, Y);
  return ApplyX(X);
}

bool TStripsPicture::MouseMove(int32_t X) {
  return ApplyX(X);
}

bool TStripsPicture::MouseUp(int32_t X, bool Left) {
  // The release of another button skips the last update but still ends the drag. ApplyX has to run
  // before FDragMode is cleared.
  const bool Changed = Left && ApplyX(X);
  FDragMode = TStrip::None;
  return Changed;
}

void TStripsPicture::SetFromGreyField(uint8_t V) {
  FColour.SetRGB(V, V, V);
  // Set directly because the typed value is the grey itself, so ShowValues is not needed before
  // the redraw.
  FGrey = V;
  RedrawAll();
}

// FGrey is left alone here and in SetFromHSBFields, so the grey marker is redrawn at its previous
// column.
void TStripsPicture::SetFromRGBFields(uint8_t R, uint8_t G, uint8_t B) {
  FColour.SetRGB(R, G, B);
  RedrawAll();
}

void TStripsPicture::SetFromHSBFields(int32_t H, int32_t S, int32_t B) {
  FColour.SetHSB(H, static_cast<float>(S), static_cast<float>(B));
  RedrawAll();
}
