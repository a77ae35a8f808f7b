/*
 * Draws a colour square with a slider beside it and turns mouse positions on either into a new
 * colour. FColour is the single source: drawing, mark positions and number fields all derive from
 * it, and the mode decides which component each axis stands for. Frames, square and slider are
 * painted into FBase, which ShowMarks copies to FPicture before adding the marks. Any change to
 * FBase must therefore come before ShowMarks. A press chooses the drag target in FDragMode, and
 * moves and the release follow it through Apply.
 */
#include "common/colour_square_slider.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int32_t kSide = 256;  // square and slider length
constexpr int32_t kSliderWidth = 20;
constexpr int32_t kSwatchSide = 40;
constexpr int32_t kMarkRadius = 5;

// Offsets 0..255 as HSB values: a hue index as degrees, a fraction of 100.
int32_t IndexDegrees(int32_t I) {
  // Index 255 gives 359 degrees and index 128 gives 180.2, rounded to 180. Dividing by 255.0 keeps
  // the fraction until the rounding.
  return ColourNearest(I * 359 / 255.0);
}
int32_t Percent(int32_t I) {
  return ColourNearest(I * 100 / 255.0);
}
// Reverses IndexDegrees only approximately, since 360 hues share 256 indices: hue 2 gives 1.42, so
// index 1, which IndexDegrees turns into 1 degree.
int32_t HueIndex(int32_t Degrees) {
  return ColourNearest(Degrees * 255 / 359.0);
}
int32_t PercentIndex(float Percent) {
  return ColourNearest(Percent * 255 / 100.0);
}

bool IsRGBMode(TSquareMode M) {
  return M == TSquareMode::Red || M == TSquareMode::Green || M == TSquareMode::Blue;
}

}  // namespace

bool SquareHsbModesAvailable(const QString& Folder) {
  if (Folder.isEmpty()) return false;
  const QString Path = Folder + QStringLiteral("/TSV.DAT");
  if (!QFileInfo::exists(Path)) return false;
  // Only its presence counts, but one that exists and cannot be opened leaves the modes off
  // instead of stopping the picker.
  QFile File(Path);
  return File.open(QIODevice::ReadOnly);
}

TSquarePicture::TSquarePicture(QRgb ButtonFace) : FFace(ButtonFace) {
  FColour.SetRGB(0, 0, 0);
  FBase = QImage(kSquarePictureWidth, kSquarePictureHeight, QImage::Format_RGB888);
  FBase.fill(FFace);
  FSwatch = QImage(kSquareSwatchWidth, kSquareSwatchHeight, QImage::Format_RGB888);
  FSwatch.fill(FFace);
  // The 286 columns are the square, a gap of 10 and the slider of 20, which puts the square at
  // column 9 and the slider at 275.
  FSquareLeft = ColourNearest((kSquarePictureWidth - 286) / 2.0);
  FSquareTop = ColourNearest((kSquarePictureHeight - kSide) / 2.0);
  FSliderLeft = FSquareLeft + 266;
  FSliderTop = FSquareTop;
  FSwatchLeft = ColourNearest((kSquareSwatchWidth - kSwatchSide) / 2.0);
  FSwatchTop = ColourNearest((kSquareSwatchHeight - kSwatchSide) / 2.0);
  // The frames are drawn only here. Later redraws write inside them, so they stay in FBase for the
  // life of the object.
  DrawSunkenFrame(FBase, FSquareLeft, FSquareTop, FSquareLeft + kSide - 1, FSquareTop + kSide - 1);
  DrawSunkenFrame(FBase, FSliderLeft, FSliderTop, FSliderLeft + kSliderWidth - 1,
                  FSliderTop + kSide - 1);
  // This frame encloses columns 0 to 40 from the swatch's left, the 41 x 41 area that DrawSwatch
  // fills.
  DrawSunkenFrame(FSwatch, FSwatchLeft, FSwatchTop, FSwatchLeft + kSwatchSide,
                  FSwatchTop + kSwatchSide);
  Redraw();
}

// Repaints the whole square, and in the RGB modes the slider too, then refreshes the marks and the
// swatch. In the HSB modes the slider is left as it stands in FBase, so a caller that changed what
// it depends on must run DrawHSBSlider first.
void TSquarePicture::DrawSquare() {
  const QImage::Format Format = FBase.format();
  const TRGBBytes RGB = FColour.RGB;
  const THSB HSB = FColour.HSB;
  // What a column and a row of the square stand for in the HSB modes.
  std::array<int32_t, kSide> Across{}, Down{};
  // The conversions depend on one coordinate only, so they are done 256 times here instead of for
  // each of the 65536 pixels.
  for (int32_t I = 0; I < kSide; ++I) {
    Across[static_cast<size_t>(I)] = FMode == TSquareMode::Hue ? Percent(I) : IndexDegrees(I);
    Down[static_cast<size_t>(I)] =
        FMode == TSquareMode::Hue ? ColourNearest(100 - I * 100 / 255.0) : 100 - Percent(I);
  }
  for (int32_t Y = 0; Y < kSide; ++Y) {
    uchar* Row = FBase.scanLine(FSquareTop + Y);
    // Values grow upwards: the top row stands for 255 and the bottom row for 0. CircleMark,
    // ArrowRow and Apply use the same direction.
    const auto Up = static_cast<uint8_t>(255 - Y);
    const size_t Dy = static_cast<size_t>(Y);
    for (int32_t X = 0; X < kSide; ++X) {
      const auto Bx = static_cast<uint8_t>(X);
      const size_t Dx = static_cast<size_t>(X);
      TRGBBytes C{};
      switch (FMode) {
        case TSquareMode::Red:
          C = {RGB[0], Up, Bx};
          break;
        case TSquareMode::Green:
          C = {Up, RGB[1], Bx};
          break;
        case TSquareMode::Blue:
          C = {Bx, Up, RGB[2]};
          break;
        case TSquareMode::Hue:
          C = HSBToRGB(HSB.Hue, static_cast<float>(Across[Dx]), static_cast<float>(Down[Dy]));
          break;
        case TSquareMode::Saturation:
          C = HSBToRGB(Across[Dx], HSB.Saturation, static_cast<float>(Down[Dy]));
          break;
        case TSquareMode::Brightness:
          C = HSBToRGB(Across[Dx], static_cast<float>(Down[Dy]), HSB.Brightness);
          break;
      }
      PutRGB(Row, Format, FSquareLeft + X, C);
    }
    if (IsRGBMode(FMode)) {
      TRGBBytes S = RGB;
      // The mode's number is used as the byte index, which relies on Red, Green and Blue being the
      // first three enumerators in the order of the RGB bytes. ArrowRow relies on it as well.
      S[static_cast<size_t>(FMode)] = Up;
      for (int32_t X = 0; X < kSliderWidth; ++X) PutRGB(Row, Format, FSliderLeft + X, S);
    }
  }
  ShowMarks();
  DrawSwatch();
}

void TSquarePicture::DrawHSBSlider() {
  if (IsRGBMode(FMode)) return;
  const THSB HSB = FColour.HSB;
  // Takes the hue through its slider index and back, so the slider uses one of the 256 hues that
  // the square's columns can show.
  const int32_t HueDegrees = IndexDegrees(HueIndex(HSB.Hue));
  for (int32_t Y = 0; Y < kSide; ++Y) {
    TRGBBytes C{};
    const auto Top = static_cast<float>(100 - Percent(Y));
    switch (FMode) {
      case TSquareMode::Hue:
        // The hue slider is always at full saturation and brightness, so it looks the same for
        // every colour. It runs from 359 degrees at the top to 0 at the bottom.
        C = HSBToRGB(ColourNearest(359 - Y * 359 / 255.0), 100, 100);
        break;
      case TSquareMode::Saturation:
        C = HSBToRGB(HueDegrees, Top, static_cast<float>(ColourNearest(HSB.Brightness)));
        break;
      default:
        C = HSBToRGB(HueDegrees, static_cast<float>(ColourNearest(HSB.Saturation)),
                     static_cast<float>(ColourNearest(100 - Y * 100 / 255.0)));
        break;
    }
    uchar* Row = FBase.scanLine(FSliderTop + Y);
    for (int32_t X = 0; X < kSliderWidth; ++X) PutRGB(Row, FBase.format(), FSliderLeft + X, C);
  }
}

void TSquarePicture::DrawSwatch() {
  const QRgb C = ColorToRgb(FColour.Color);
  DrawFilledRect(FSwatch, {FSwatchLeft, FSwatchTop, FSwatchLeft + 41, FSwatchTop + 41}, C, C);
}

// Maps the colour back to the place where DrawSquare paints it. In the red mode, RGB (10, 200, 30)
// gives column 30 and row 255 - 200 = 55 within the square.
QPoint TSquarePicture::CircleMark() const {
  const TRGBBytes& RGB = FColour.RGB;
  const THSB& HSB = FColour.HSB;
  int32_t X = 0, V = 0;
  switch (FMode) {
    case TSquareMode::Red:
      X = RGB[2], V = RGB[1];
      break;
    case TSquareMode::Green:
      X = RGB[2], V = RGB[0];
      break;
    case TSquareMode::Blue:
      X = RGB[0], V = RGB[1];
      break;
    case TSquareMode::Hue:
      X = PercentIndex(HSB.Saturation), V = PercentIndex(HSB.Brightness);
      break;
    case TSquareMode::Saturation:
      X = HueIndex(HSB.Hue), V = PercentIndex(HSB.Brightness);
      break;
    case TSquareMode::Brightness:
      X = HueIndex(HSB.Hue), V = PercentIndex(HSB.Saturation);
      break;
  }
  return {FSquareLeft + X, FSquareTop + 255 - V};
}

int32_t TSquarePicture::ArrowRow() const {
  int32_t V = 0;
  switch (FMode) {
    case TSquareMode::Red:
    case TSquareMode::Green:
    case TSquareMode::Blue:
      V = FColour.RGB[static_cast<size_t>(FMode)];
      break;
    case TSquareMode::Hue:
      V = HueIndex(FColour.HSB.Hue);
      break;
    case TSquareMode::Saturation:
      V = PercentIndex(FColour.HSB.Saturation);
      break;
    case TSquareMode::Brightness:
      V = PercentIndex(FColour.HSB.Brightness);
      break;
  }
  return FSliderTop + 255 - V;
}

void TSquarePicture::ShowMarks() {
  // Starting from a clean copy means the old marks need no erasing. XOR keeps the new ones visible
  // over both dark and light colours.
  FPicture = FBase.copy();
  const QPoint C = CircleMark();
  XorPixels(FPicture, EllipseOutline({C.x() - kMarkRadius, C.y() - kMarkRadius, C.x() + kMarkRadius,
                                      C.y() + kMarkRadius}));
  const int32_t Row = ArrowRow();
  // The frame takes the two columns on either side of the slider, so the arrow tips sit just
  // beyond it, at 3 left of the slider and 22 right of its left edge.
  const int32_t L = FSliderLeft - 3, R = FSliderLeft + kSliderWidth + 2;
  XorPixels(FPicture, ClosedPolylinePixels({{L, Row}, {L - 5, Row - 5}, {L - 5, Row + 5}}));
  XorPixels(FPicture, ClosedPolylinePixels({{R, Row}, {R + 5, Row - 5}, {R + 5, Row + 5}}));
}

// The slider comes first because DrawSquare ends by copying FBase into the shown picture. In the
// other order an HSB slider would appear one redraw late.
void TSquarePicture::Redraw() {
  DrawHSBSlider();
  DrawSquare();
}

void TSquarePicture::SetMode(TSquareMode Mode) {
  FMode = Mode;
  Redraw();
}

void TSquarePicture::SetColour(const TCouleur& Colour) {
  FColour.Assign(Colour);
  // The saturation and brightness sliders follow the hue, so they are redrawn as well.
  Redraw();
}

TSquareFields TSquarePicture::Fields() const {
  return {FColour.RGB[0],
          FColour.RGB[1],
          FColour.RGB[2],
          FColour.HSB.Hue,
          ColourNearest(FColour.HSB.Saturation),
          ColourNearest(FColour.HSB.Brightness)};
}

// Carries out one mouse position for the current drag and returns true whenever a drag is active.
// The components the drag does not control are passed on from the copies taken at the start.
bool TSquarePicture::Apply(int32_t X, int32_t Y) {
  const TRGBBytes RGB = FColour.RGB;
  const THSB HSB = FColour.HSB;
  if (FDragMode == 1) {
    // Clamping lets a drag leave the square and continue along its edge: 40 pixels left of it
    // still counts as column 0.
    const int32_t Sx = std::clamp(X - FSquareLeft, 0, 255);
    const int32_t Sy = std::clamp(Y - FSquareTop, 0, 255);
    const auto Bx = static_cast<uint8_t>(Sx);
    const auto Up = static_cast<uint8_t>(255 - Sy);
    const auto Down = static_cast<float>(100 - Sy * 100 / 255.0);
    switch (FMode) {
      case TSquareMode::Red:
        FColour.SetRGB(RGB[0], Up, Bx);
        break;
      case TSquareMode::Green:
        FColour.SetRGB(Up, RGB[1], Bx);
        break;
      case TSquareMode::Blue:
        FColour.SetRGB(Bx, Up, RGB[2]);
        break;
      case TSquareMode::Hue:
        // 0.3921 rather than 100 / 255: the bottom row keeps a trace of brightness.
        FColour.SetHSB(HSB.Hue, static_cast<float>(Sx * 100 / 255.0),
                       static_cast<float>(100 - Sy * 0.3921));
        break;
      case TSquareMode::Saturation:
        FColour.SetHSB(IndexDegrees(Sx), HSB.Saturation, Down);
        break;
      case TSquareMode::Brightness:
        FColour.SetHSB(IndexDegrees(Sx), Down, HSB.Brightness);
        break;
    }
    if (IsRGBMode(FMode)) {
      // In an RGB mode the slider's colours contain the two components just changed, and
      // DrawSquare repaints it along with the square.
      DrawSquare();
    } else {
      // The square shows the component the slider runs through, which has not changed.
      DrawHSBSlider();
      ShowMarks();
      DrawSwatch();
    }
    return true;
  }
  if (FDragMode == 2) {
    const int32_t Sy = std::clamp(Y - FSliderTop, 0, 255);
    const auto Up = static_cast<uint8_t>(255 - Sy);
    const auto Down = static_cast<float>(100 - Sy * 100 / 255.0);
    switch (FMode) {
      case TSquareMode::Red:
        FColour.SetRGB(Up, RGB[1], RGB[2]);
        break;
      case TSquareMode::Green:
        FColour.SetRGB(RGB[0], Up, RGB[2]);
        break;
      case TSquareMode::Blue:
        FColour.SetRGB(RGB[0], RGB[1], Up);
        break;
      case TSquareMode::Hue:
        FColour.SetHSB(ColourNearest(359 - Sy * 359 / 255.0), HSB.Saturation, HSB.Brightness);
        break;
      case TSquareMode::Saturation:
        FColour.SetHSB(HSB.Hue, Down, HSB.Brightness);
        break;
      case TSquareMode::Brightness:
        FColour.SetHSB(HSB.Hue, HSB.Saturation, Down);
        break;
    }
    // An HSB slider needs no repaint here: its colours depend only on the other two components,
    // which this drag keeps. The square does change, since it is drawn at the slider's value.
    DrawSquare();
    return true;
  }
  return false;
}

bool TSquarePicture::MouseDown(int32_t X, int32_t Y) {
  // One row test serves both targets because the slider starts on the same row as the square and
  // is equally tall.
  const bool InRows = Y >= FSquareTop && Y <= FSquareTop + 255;
  if (InRows && X >= FSquareLeft && X <= FSquareLeft + 255) {
    FDragMode = 1;
  } else if (InRows && X >= FSliderLeft && X <= FSliderLeft + kSliderWidth - 1) {
    FDragMode = 2;
  } else {
    FDragMode = 0;
  }
  // Applying at once makes a plain click set the colour without any move. A press on the frame or
  // the gap has mode 0 and changes nothing.
  return Apply(X, Y);
}

bool TSquarePicture::MouseMove(int32_t X, int32_t Y) {
  return Apply(X, Y);
}

bool TSquarePicture::MouseUp(int32_t X, int32_t Y) {
  // The last position must be applied before the mode is cleared, because Apply does nothing in
  // mode 0.
  const bool Changed = Apply(X, Y);
  FDragMode = 0;
  return Changed;
}

void TSquarePicture::SetFromRGBFields(uint8_t R, uint8_t G, uint8_t B) {
  FColour.SetRGB(R, G, B);
  Redraw();
}

void TSquarePicture::SetFromHSBFields(int32_t H, int32_t S, int32_t B) {
  FColour.SetHSB(H, static_cast<float>(S), static_cast<float>(B));
  Redraw();
}
