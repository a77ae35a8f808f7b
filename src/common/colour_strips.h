#pragma once

// The strip page of the colour picker without widgets: seven strips of 256 pixels (grey level,
// red, green, blue, and the HSB hue, saturation and brightness), a hollow triangle under each
// strip's current value, and a swatch, all in one picture; what a press, a drag or a number
// field does to the page's colour.
//
// The grey strip's triangle follows its own level, which changes only when the colour is a grey
// or is set through the grey strip or field. Triangles are erased where they were last drawn, so
// a triangle is never left behind.

#include <QImage>
#include <array>
#include <cstdint>

#include "common/colour_model.h"
#include "common/colour_shapes.h"

constexpr int32_t kStripsWidth = 350;
constexpr int32_t kStripsHeight = 363;
constexpr int32_t kStripLeft = 35;  // column of value 0; value 255 is at 290

enum class TStrip : uint8_t { None, Grey, Red, Green, Blue, Hue, Saturation, Brightness };

// The values the seven number fields show.
struct TStripFields {
  int32_t Grey = 0, Red = 0, Green = 0, Blue = 0, Hue = 0, Saturation = 0, Brightness = 0;
  bool operator==(const TStripFields&) const = default;
};

// The top row of a strip (it is drawn on 7 rows; its hit box is one row taller, and its
// triangle's tip sits on the row under the hit box).
int32_t StripTop(TStrip Strip);
// The strip whose hit box (both edges included) holds the point; None when no strip does.
TStrip StripAt(int32_t X, int32_t Y);

class TStripsPicture {
 public:
  // Makes the page's colour (black) and draws the whole picture.
  explicit TStripsPicture(QRgb ButtonFace = kButtonFaceColour);

  const TCouleur& Colour() const { return FColour; }
  // The widget writes the letters and the group titles into it once.
  QImage& Picture() { return FPicture; }
  const QImage& Picture() const { return FPicture; }
  TStrip DragMode() const { return FDragMode; }
  uint8_t Grey() const { return FGrey; }
  TStripFields Fields() const;
  // The column of a strip's triangle tip for the page's colour.
  int32_t MarkerColumn(TStrip Strip) const;

  // The window hands the page a colour.
  void SetColour(const TCouleur& Colour);

  // Mouse on the picture; each returns true when the page's colour changed.
  bool MouseDown(int32_t X, int32_t Y);
  bool MouseMove(int32_t X);
  bool MouseUp(int32_t X, bool Left);

  // The number fields (values already within their ranges). The grey level changes only through
  // the grey field; the other two keep it.
  void SetFromGreyField(uint8_t V);
  void SetFromRGBFields(uint8_t R, uint8_t G, uint8_t B);
  void SetFromHSBFields(int32_t H, int32_t S, int32_t B);

 private:
  void DrawStrip(TStrip Strip);
  void RedrawAll();
  void EraseMarkers();
  void ShowValues();
  void DrawTriangle(int32_t TipX, int32_t TipY, QRgb C);
  bool ApplyX(int32_t X);

  TCouleur FColour;
  QImage FPicture;
  QRgb FFace;
  TStrip FDragMode = TStrip::None;
  uint8_t FGrey = 0;
  // Where each strip's triangle was last drawn (-1: none), indexed by TStrip.
  std::array<int32_t, 8> FMarkerDrawnAt{};
};
