#pragma once

// The square-and-slider page of the colour picker without widgets: a 256 x 256 square and a
// 20 x 256 slider beside it, a swatch, and the mode that says which component the slider runs
// through. In the red mode, for instance, the slider runs through red and the square spans blue
// (across) and green (down) at the current red. The hue, saturation and brightness modes are
// offered only when the file "TSV.DAT" lies in the program's data folder.
//
// The picture is kept twice: as drawn, and the shown copy with the XOR circle and slider arrows
// over it, so the marks of an old mode or colour are never left behind.

#include <QImage>
#include <QString>
#include <cstdint>

#include "common/colour_model.h"
#include "common/colour_shapes.h"

constexpr int32_t kSquarePictureWidth = 304;
constexpr int32_t kSquarePictureHeight = 281;
constexpr int32_t kSquareSwatchWidth = 46;
constexpr int32_t kSquareSwatchHeight = 281;

enum class TSquareMode : uint8_t { Red, Green, Blue, Hue, Saturation, Brightness };

// True when "TSV.DAT" exists in Folder and can be opened (its content is not read). An empty
// folder name finds nothing. A file that exists but cannot be opened leaves the modes off.
bool SquareHsbModesAvailable(const QString& Folder);

// The values the six number fields show.
struct TSquareFields {
  int32_t Red = 0, Green = 0, Blue = 0, Hue = 0, Saturation = 0, Brightness = 0;
  bool operator==(const TSquareFields&) const = default;
};

class TSquarePicture {
 public:
  // Makes the page's colour (black) and draws the frames, the square, the slider and the swatch
  // in the red mode.
  explicit TSquarePicture(QRgb ButtonFace = kButtonFaceColour);

  const TCouleur& Colour() const { return FColour; }
  // Square and slider with the marks.
  const QImage& Picture() const { return FPicture; }
  const QImage& Swatch() const { return FSwatch; }
  TSquareMode Mode() const { return FMode; }
  // 0 nothing, 1 the square, 2 the slider: what the last press started on.
  uint8_t DragMode() const { return FDragMode; }
  int32_t SquareLeft() const { return FSquareLeft; }
  int32_t SquareTop() const { return FSquareTop; }
  int32_t SliderLeft() const { return FSliderLeft; }
  int32_t SwatchLeft() const { return FSwatchLeft; }
  int32_t SwatchTop() const { return FSwatchTop; }
  TSquareFields Fields() const;
  // The circle's centre and the arrows' row in Picture for the page's colour and mode.
  QPoint CircleMark() const;
  int32_t ArrowRow() const;

  void SetMode(TSquareMode Mode);
  // The window hands the page a colour.
  void SetColour(const TCouleur& Colour);

  // Mouse on the picture, any button; each returns true when the page's colour changed.
  bool MouseDown(int32_t X, int32_t Y);
  bool MouseMove(int32_t X, int32_t Y);
  bool MouseUp(int32_t X, int32_t Y);

  // The number fields (values already within their ranges).
  void SetFromRGBFields(uint8_t R, uint8_t G, uint8_t B);
  void SetFromHSBFields(int32_t H, int32_t S, int32_t B);

 private:
  void DrawSquare();
  void DrawHSBSlider();
  void DrawSwatch();
  void ShowMarks();
  bool Apply(int32_t X, int32_t Y);
  void Redraw();

  TCouleur FColour;
  QImage FBase;
  QImage FPicture;
  QImage FSwatch;
  QRgb FFace;
  TSquareMode FMode = TSquareMode::Red;
  uint8_t FDragMode = 0;
  int32_t FSquareLeft = 0, FSquareTop = 0;
  int32_t FSliderLeft = 0, FSliderTop = 0;
  int32_t FSwatchLeft = 0, FSwatchTop = 0;
};
