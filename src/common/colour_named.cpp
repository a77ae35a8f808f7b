/*
 * Reads entries of the named colour list, does HSL arithmetic in whole degrees and percentages,
 * and draws and picks from two colour grids. Colours travel as references with red in the low
 * byte, and the list's digits follow that same order. LightenColor, DarkenColor and HarmonyColours
 * convert with WholeRGBToHSL and back with WholeHSLToRGB, so their results carry the rounding of
 * both. Each grid has one function for its cell boxes, used by drawing and picking alike, so a
 * change of layout moves both together. No state is kept between calls.
 */
#include "common/colour_named.h"

#include <charconv>

#include "common/colour_model.h"

// Each entry is a name, an equals sign and six hexadecimal digits with blue first, so Coral=007FFF
// means red 255, green 127, blue 0. Values are not unique (Navy and NavyBlue share one), so a
// value does not lead back to a single name. The array size has to match the list: too many
// strings do not compile, and too few leave null pointers at the end.
const std::array<const char*, 127> kNamedColours{"Black=000000",
                                                 "Gray05=0D0D0D",
                                                 "Gray10=1A1A1A",
                                                 "Gray15=262626",
                                                 "Gray20=333333",
                                                 "Gray25=404040",
                                                 "Gray30=4C4C4C",
                                                 "Gray35=595959",
                                                 "Gray40=666666",
                                                 "Gray45=737373",
                                                 "Gray50=808080",
                                                 "Gray55=8C8C8C",
                                                 "Gray60=999999",
                                                 "Gray65=A6A6A6",
                                                 "Gray70=B2B2B2",
                                                 "Gray75=BFBFBF",
                                                 "Gray80=CCCCCC",
                                                 "Gray85=D9D9D9",
                                                 "Gray90=E6E6E6",
                                                 "Gray95=F2F2F2",
                                                 "White=FFFFFF",
                                                 "DimGray=545454",
                                                 "Gray=C0C0C0",
                                                 "LightGray=A8A8A8",
                                                 "Aquamarine=93DB70",
                                                 "BlueViolet=9F5F9F",
                                                 "Brown=2A2AA5",
                                                 "CadetBlue=9F9F5F",
                                                 "Coral=007FFF",
                                                 "CornflowerBlue=6F4242",
                                                 "DarkGreen=2F4F2F",
                                                 "DarkOliveGreen=2F4F4F",
                                                 "DarkOrchid=CC3299",
                                                 "DarkSlateBlue=8E236B",
                                                 "DarkSlateGray=4F4F2F",
                                                 "DarkSlateGrey=4F4F2F",
                                                 "DarkTurquoise=DB9370",
                                                 "Firebrick=23238E",
                                                 "ForestGreen=238E23",
                                                 "Gold=327FCC",
                                                 "Goldenrod=70DBDB",
                                                 "GreenYellow=70DB93",
                                                 "Indian=2F2F4F",
                                                 "Khaki=5F9F9F",
                                                 "LightBlue=D8D8BF",
                                                 "LightSteelBlue=BC8F8F",
                                                 "LimeGreen=32CC32",
                                                 "Maroon=6B238E",
                                                 "MediumAquamarine=99CC32",
                                                 "MediumBlue=CC3232",
                                                 "MediumForestGreen=238E6B",
                                                 "MediumGoldenrod=ADEAEA",
                                                 "MediumOrchid=DB7093",
                                                 "MediumSeaGreen=426F42",
                                                 "MediumSlateBlue=FF007F",
                                                 "MediumSpringGreen=00FF7F",
                                                 "MediumTurquoise=DBDB70",
                                                 "MediumViolet=9370DB",
                                                 "MidnightBlue=4F2F2F",
                                                 "Navy=8E2323",
                                                 "NavyBlue=8E2323",
                                                 "Orange=0080FF",
                                                 "OrangeRed=0040FF",
                                                 "Orchid=DB70DB",
                                                 "PaleGreen=8FBC8F",
                                                 "Pink=8F8FBC",
                                                 "Plum=EAADEA",
                                                 "Salmon=42426F",
                                                 "SeaGreen=6B8E23",
                                                 "Sienna=236B8E",
                                                 "SkyBlue=CC9932",
                                                 "SlateBlue=FF7F00",
                                                 "SpringGreen=7FFF00",
                                                 "SteelBlue=8E6B23",
                                                 "Tan=7093DB",
                                                 "Thistle=D8BFD8",
                                                 "Turquoise=EAEAAD",
                                                 "Violet=4F2F4F",
                                                 "VioletRed=9932CC",
                                                 "Wheat=BFD8D8",
                                                 "YellowGreen=32CC99",
                                                 "SummerSky=DEB038",
                                                 "RichBlue=AB5959",
                                                 "Brass=42A6B5",
                                                 "Copper=3373B8",
                                                 "Bronze=24788C",
                                                 "Bronze2=3D7DA6",
                                                 "Silver=FAE8E6",
                                                 "BrightGold=1AD9D9",
                                                 "OldGold=3BB5CF",
                                                 "Feldspar=7591D1",
                                                 "Quartz=F2D9D9",
                                                 "NeonPink=C76EFF",
                                                 "DarkPurple=781F87",
                                                 "NeonBlue=FF4C4C",
                                                 "CoolCopper=1A87D9",
                                                 "MandarinOrange=3378E3",
                                                 "LightWood=A6C2E8",
                                                 "MediumWood=6380A6",
                                                 "DarkWood=425E85",
                                                 "SpicyPink=AD1CFF",
                                                 "SemiSweetChoc=26426B",
                                                 "BakersChoc=17335C",
                                                 "Flesh=B0CCF5",
                                                 "NewTan=9EC7EB",
                                                 "NewMidnightBlue=9C0000",
                                                 "VeryDarkBrown=242959",
                                                 "DarkBrown=33405C",
                                                 "DarkTan=4F6996",
                                                 "GreenCopper=757D52",
                                                 "DkGreenCopper=6E754A",
                                                 "DustyRose=636385",
                                                 "HuntersGreen=4F5E21",
                                                 "Scarlet=17178C",
                                                 "MediumPurple=F529BA",
                                                 "LightPurple=FA94DE",
                                                 "VeryLightPurple=FCCFF0",
                                                 "Green=008000",
                                                 "Olive=FF8080",
                                                 "Purple=FF00FF",
                                                 "Teal=808000",
                                                 "Red=0000FF",
                                                 "Lime=00FF00",
                                                 "Yellow=00FFFF",
                                                 "Blue=FF0000",
                                                 "Fuchsia=FF00FF",
                                                 "Aqua=FFFF00"};

namespace {

// The result of NamedColourValue for an entry it cannot read.
constexpr uint32_t kWhite = 0xFFFFFF;

// Takes fractions from 0 to 1. Nothing clamps them here, unlike in ToByte of the colour model, so
// callers have to keep lightness and saturation within 0..100 percent.
uint32_t FromBytes(double R, double G, double B) {
  return RGBToColor(static_cast<uint8_t>(ColourNearest(R * 255)),
                    static_cast<uint8_t>(ColourNearest(G * 255)),
                    static_cast<uint8_t>(ColourNearest(B * 255)));
}

// One subtraction is enough for H below 720; the largest sum passed in is 359 + 330 = 689, which
// gives 329.
int32_t TurnHue(int32_t H) {
  return H >= 360 ? H - 360 : H;
}

constexpr int32_t kHarmonyCellW = 48;
constexpr int32_t kHarmonyCellH = 27;
// The step from one web cell to the next. The boxes are one pixel larger each way, so neighbours
// in a block share an outline.
constexpr int32_t kWebCellW = 16;
constexpr int32_t kWebCellH = 12;

// Green picks one of six blocks, three across and two down; inside a block blue grows to the right
// and red downwards. Green 4, blue 2, red 1 gives X0 = 96 and Y0 = 73, so the box runs from 128,
// 85 to 145, 98.
TBox WebCellBox(int32_t G, int32_t B, int32_t R) {
  // Six cells of 16 make a block 96 wide, and blocks side by side share a line. Six rows of 12
  // plus the closing outline make 73, so the lower blocks start below that outline and share
  // nothing with the upper ones.
  const int32_t X0 = 96 * (G % 3), Y0 = G < 3 ? 0 : 73;
  return {X0 + kWebCellW * B, Y0 + kWebCellH * R, X0 + kWebCellW * (B + 1) + 1,
          Y0 + kWebCellH * (R + 1) + 1};
}

uint32_t WebCellColour(int32_t G, int32_t B, int32_t R) {
  // Indices 0..5 give the six levels 0, 51, 102, 153, 204 and 255; a larger index would overflow
  // the byte.
  return RGBToColor(static_cast<uint8_t>(51 * R), static_cast<uint8_t>(51 * G),
                    static_cast<uint8_t>(51 * B));
}

}  // namespace

std::string_view NamedColourName(std::string_view Item) {
  // Without an equals sign find returns npos, and substr then gives the whole entry.
  return Item.substr(0, Item.find('='));
}

// The digits after the equals sign are read as one hexadecimal number, which already is a colour
// reference, so no channels have to be swapped.
uint32_t NamedColourValue(std::string_view Item) {
  const size_t Equals = Item.find('=');
  const std::string_view Digits =
      Equals == std::string_view::npos ? std::string_view() : Item.substr(Equals + 1);
  uint32_t Value = 0;
  const auto [End, Error] =
      std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value, 16);
  // from_chars stops at the first character that is not a digit and still reports success, so End
  // is checked too; otherwise 12G4 would count as 0x12. Missing digits and a number too large for
  // 32 bits also give white.
  if (Digits.empty() || Error != std::errc() || End != Digits.data() + Digits.size()) return kWhite;
  return Value;
}

std::string ColourLabelText(uint32_t Color) {
  // Red comes first in the label, unlike in the list: Coral=007FFF is shown as #FF7F00.
  return "#" + ColorToHTML(Color);
}

TWholeHSL WholeRGBToHSL(uint32_t Color) {
  const float R = static_cast<float>(Color & 0xFF) / 255;
  const float G = static_cast<float>((Color >> 8) & 0xFF) / 255;
  const float B = static_cast<float>((Color >> 16) & 0xFF) / 255;
  const float Max = std::max({R, G, B}), Min = std::min({R, G, B});
  const float L = (Max + Min) / 2;
  float H = 0, S = 0;
  // A grey keeps hue and saturation 0 and so avoids a division by zero.
  if (Max != Min) {
    const float D = Max - Min;
    S = L < 0.5f ? D / (Max + Min) : D / (2 - Max - Min);
    // Tested in this order; the last that holds wins.
    if (R == Max) H = (G - B) / D;
    // Where two channels tie for the largest, both formulas name the same hue: magenta gives -1
    // from red and 5 from blue, which are -60 and 300 degrees.
    if (G == Max) H = (B - R) / D + 2;
    if (B == Max) H = (R - G) / D + 4;
  }
  int32_t Degrees = ColourNearest(static_cast<double>(H) * 60);
  // Reds leaning to blue are negative: 255, 0, 128 gives -30, stored as 330.
  if (Degrees < 0) Degrees += 360;
  if (Degrees >= 360) Degrees -= 360;
  return {Degrees, ColourNearest(static_cast<double>(S) * 100),
          ColourNearest(static_cast<double>(L) * 100)};
}

// Undoes WholeRGBToHSL only up to rounding: 30, 100, 50 gives 255, 128, 0, so a green of 127 comes
// back as 128.
uint32_t WholeHSLToRGB(const TWholeHSL& HSL) {
  const double L = HSL.L / 100.0, S = HSL.S / 100.0;
  if (S == 0) return FromBytes(L, L, L);
  const double M2 = L > 0.5 ? L + S - L * S : L * (1 + S);
  const double M1 = 2 * L - M2;
  // One channel for a hue in degrees: it rises for 60 degrees, stays at M2 until 180, falls until
  // 240 and then rests at M1. With hues of 0..359 the shifted H lies within -120..479, so one wrap
  // is enough.
  const auto F = [M1, M2](double H) {
    if (H > 360) H -= 360;
    if (H < 0) H += 360;
    if (H < 60) return M1 + (M2 - M1) * H / 60;
    if (H < 180) return M2;
    if (H < 240) return M1 + (M2 - M1) * (240 - H) / 60;
    return M1;
  };
  // Red is read 120 degrees ahead and blue 120 behind. For 30, 100, 50 the calls see 150, 30 and,
  // after the wrap, 270, and return 1, 0.5 and 0.
  return FromBytes(F(HSL.H + 120), F(HSL.H), F(HSL.H - 120));
}

// Adds five points of lightness, stopping at 100; black becomes 13, 13, 13, as 0.05 * 255 is
// 12.75. The reference is rebuilt, so its fourth byte is lost. A colour that reaches 100 is plain
// white, and DarkenColor then gives only greys.
uint32_t LightenColor(uint32_t Color) {
  TWholeHSL HSL = WholeRGBToHSL(Color);
  HSL.L = std::min(HSL.L + 5, 100);
  return WholeHSLToRGB(HSL);
}

// Takes off five points, stopping at 0; white becomes 242, 242, 242. Rounding and the two limits
// mean that it does not exactly undo LightenColor.
uint32_t DarkenColor(uint32_t Color) {
  TWholeHSL HSL = WholeRGBToHSL(Color);
  HSL.L = std::max(HSL.L - 5, 0);
  return WholeHSLToRGB(HSL);
}

// Position runs from 0 to 15, row by row, four to a row. Position 6 is row 1, column 2, so its box
// starts at 24 * 3 + 48 * 2 = 168 and 6 * 2 + 27 = 39 and ends at 216 and 66.
TBox HarmonyCellBox(int32_t Position) {
  const int32_t J = Position / 4, K = Position % 4;
  return {24 * (K + 1) + kHarmonyCellW * K, 6 * (J + 1) + kHarmonyCellH * J,
          24 * (K + 1) + kHarmonyCellW * (K + 1), 6 * (J + 1) + kHarmonyCellH * (J + 1)};
}

// Twelve cells, at the positions kHarmonyBorder lists, step the hue by 30 degrees starting with
// the colour itself. The four middle cells hold shades of the colour and of its opposite.
std::array<uint32_t, 16> HarmonyColours(uint32_t Color) {
  const TWholeHSL C = WholeRGBToHSL(Color);
  std::array<uint32_t, 16> Cells{};
  for (int32_t I = 0; I < 12; ++I) {
    Cells[kHarmonyBorder[I]] = WholeHSLToRGB({TurnHue(C.H + 30 * I), C.S, C.L});
  }
  // Below 60 the shades get lighter, from 60 up darker: 50 gives 62 and 74, 60 gives 48 and 36.
  // The lightness thus stays within 0..100 without a clamp, as WholeHSLToRGB needs; changing the
  // 60 or the steps has to keep that true.
  const int32_t Q = C.L < 60 ? 1 : -1;
  const int32_t Opposite = TurnHue(C.H + 180);
  Cells[5] = WholeHSLToRGB({C.H, C.S, C.L + 12 * Q});
  Cells[6] = WholeHSLToRGB({C.H, C.S, C.L + 24 * Q});
  // The lower pair is mirrored: cell 10, on the right, takes the smaller step and cell 9 the
  // larger, the reverse of 5 and 6 above.
  Cells[10] = WholeHSLToRGB({Opposite, C.S, C.L + 12 * Q});
  Cells[9] = WholeHSLToRGB({Opposite, C.S, C.L + 24 * Q});
  return Cells;
}

QImage BuildHarmonyGrid(uint32_t Color) {
  // This format holds eight bits per channel, so HarmonyPick can read the exact colour back from a
  // pixel.
  QImage Grid(kHarmonyWidth, kHarmonyHeight, QImage::Format_RGB888);
  Grid.fill(Qt::white);
  const std::array<uint32_t, 16> Cells = HarmonyColours(Color);
  for (int32_t P = 0; P < 16; ++P) {
    DrawFilledRect(Grid, HarmonyCellBox(P), qRgb(0, 0, 255), ColorToRgb(Cells[P]));
  }
  return Grid;
}

// The colour comes from the picture itself, so Grid has to be one that BuildHarmonyGrid made, and
// the caller need not know the colour it was built from.
std::optional<uint32_t> HarmonyPick(const QImage& Grid, int32_t X, int32_t Y) {
  for (int32_t P = 0; P < 16; ++P) {
    // Inside the one-pixel outline: the outline and the margin pick nothing.
    const TBox Cell = HarmonyCellBox(P);
    if (RectRegionContains({Cell.Left + 1, Cell.Top + 1, Cell.Right - 1, Cell.Bottom - 1}, X, Y)) {
      const QRgb Pixel = Grid.pixel(X, Y);
      return RGBToColor(static_cast<uint8_t>(qRed(Pixel)), static_cast<uint8_t>(qGreen(Pixel)),
                        static_cast<uint8_t>(qBlue(Pixel)));
    }
  }
  return std::nullopt;
}

QImage BuildWebPalette() {
  QImage Cube(kWebPaletteWidth, kWebPaletteHeight, QImage::Format_RGB888);
  Cube.fill(Qt::black);
  for (int32_t G = 0; G < 6; ++G) {
    for (int32_t B = 0; B < 6; ++B) {
      for (int32_t R = 0; R < 6; ++R) {
        // Boxes overlap by a line inside a block, but as the outlines are all black the drawing
        // order does not show.
        DrawFilledRect(Cube, WebCellBox(G, B, R), qRgb(0, 0, 0),
                       ColorToRgb(WebCellColour(G, B, R)));
      }
    }
  }
  for (int32_t Y = 0; Y < kWebPaletteHeight; ++Y)
    PutPixel(Cube, kWebPaletteWidth - 1, Y, qRgb(0, 0, 0));
  // Row 144 is the last row of fill in the bottom cells, whose boxes run from 133 to 146, so this
  // line has to be drawn after them.
  for (int32_t X = 0; X < kWebPaletteWidth; ++X) PutPixel(Cube, X, 144, qRgb(0, 0, 0));
  return Cube;
}

// Returns the calculated colour instead of reading a pixel, so a point on a black outline still
// picks a cell's colour.
std::optional<uint32_t> WebPalettePick(int32_t X, int32_t Y) {
  for (int32_t G = 0; G < 6; ++G) {
    for (int32_t B = 0; B < 6; ++B) {
      for (int32_t R = 0; R < 6; ++R) {
        // The pixels the cell's outline covers: one column and one row short of its box.
        const TBox Cell = WebCellBox(G, B, R);
        // Where cells share a line, the first in loop order wins: X = 144, Y = 90 lies in blue 2
        // and blue 3 of green 4 and gives blue 2, so 51, 204, 102.
        if (X >= Cell.Left && X < Cell.Right && Y >= Cell.Top && Y < Cell.Bottom) {
          return WebCellColour(G, B, R);
        }
      }
    }
  }
  return std::nullopt;
}
