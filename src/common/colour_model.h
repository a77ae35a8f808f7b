#pragma once

// TCouleur: one colour in every form the colour picker shows at once (red, green and blue bytes,
// HSL fractions and bytes, HSB with the hue in degrees, the colour reference and the "RRGGBB"
// text). Each setter takes one form and brings the others up to date, so a page shows any form
// without converting.
//
// The two hue scales differ on purpose: the HSB hue is Nearest(HSL hue x 359) while HSBToRGB
// divides by 360. Pages rely on both, so neither is "fixed" here.

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

using TRGBBytes = std::array<uint8_t, 3>;     // red, green, blue
using THSLFractions = std::array<double, 3>;  // hue (fraction of a turn), saturation, lightness

struct THSB {
  int32_t Hue = 0;       // degrees 0..359
  float Saturation = 0;  // 0..100
  float Brightness = 0;  // 0..100
};

// Nearest integer, halves to the even neighbour: the processor's own rounding, which the program
// never moves from round-to-nearest. The pages round in every pixel, where this is many times
// faster than RoundToInt; their values are bytes, degrees and percentages, far inside 32 bits.
inline int32_t ColourNearest(double X) {
  return static_cast<int32_t>(std::lrint(X));
}

// A colour reference: red in the low byte, then green, then blue.
uint32_t RGBToColor(uint8_t R, uint8_t G, uint8_t B);
// Six upper-case hexadecimal digits, red first; the fourth byte of the reference is dropped.
std::string ColorToHTML(uint32_t Color);
// Six upper-case hexadecimal digits of the reference in its own order (blue first).
std::string ColorToHexDigits(uint32_t Color);

THSLFractions RGBToHSL(uint8_t R, uint8_t G, uint8_t B);
TRGBBytes HSLToRGB(double H, double S, double L);
TRGBBytes HSLToBytes(const THSLFractions& HSL);
// Saturation and brightness of the bytes; the hue is PreviousHue (a grey has none, and for any
// other colour the setters' hue repair replaces it).
THSB RGBToHSB(uint8_t R, uint8_t G, uint8_t B, int32_t PreviousHue);
TRGBBytes HSBToRGB(int32_t Hue, float Saturation, float Brightness);

class TCouleur {
 public:
  TRGBBytes RGB{};
  THSLFractions HSL{};
  THSB HSB;
  TRGBBytes HSLBytes{};
  uint32_t Color = 0;
  std::string HTML;  // empty until a setter other than SetHTML runs

  void SetRGB(uint8_t R, uint8_t G, uint8_t B);
  void SetHSL(double H, double S, double L);
  void SetHSLBytes(uint8_t H, uint8_t S, uint8_t L);
  // Keeps the given hue even for a grey (no hue repair).
  void SetHSB(int32_t Hue, float Saturation, float Brightness);
  // Keeps the value, fourth byte included; the other forms use the three low bytes.
  void SetColor(uint32_t Value);
  void Assign(const TCouleur& Other) { *this = Other; }
  // Stores the text only.
  void SetHTML(std::string Text) { HTML = std::move(Text); }

 private:
  void RepairHue(int32_t PreviousHue);
  void FinishFromRGB();
};

// A colour set from red, green and blue bytes.
inline TCouleur RGBCouleur(uint8_t R, uint8_t G, uint8_t B) {
  TCouleur C;
  C.SetRGB(R, G, B);
  return C;
}
