/*
 * Converts colours between bytes, HSL, HSB, colour references and hexadecimal text, and keeps the
 * forms of a TCouleur in step. A setter stores the form it was given, gets RGB from it, and works
 * out the others from RGB or HSL. The given form is not recomputed, so rounding to bytes does not
 * shift it. Setters that repair the HSB hue save the old one first, because a grey has no hue of
 * its own to put there.
 */
#include "common/colour_model.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t ToByte(double X) {
  // Rounds before clamping, so a result slightly outside 0..255 still fits a byte.
  return static_cast<uint8_t>(std::clamp(ColourNearest(X), 0, 255));
}

std::string SixHexDigits(uint32_t Value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string Text(6, '0');
  // Fills from the last digit backwards, so leading zeros stay and bits above the low 24 are
  // ignored: 0xFF gives 0000FF.
  for (int32_t I = 5; I >= 0; --I) {
    Text[static_cast<size_t>(I)] = kDigits[Value & 0xF];
    Value >>= 4;
  }
  return Text;
}

// One channel of the HSL to RGB conversion.
double HueComponent(double M1, double M2, double H) {
  // One turn of correction is enough, as HSLToRGB passes a hue of 0..1 shifted by at most a third.
  if (H < 0) {
    H += 1;
  } else if (H > 1) {
    H -= 1;
  }
  // Rises over the first sixth of the turn, stays at M2 up to a half, falls until two thirds and
  // then rests at M1. With M1 = 0 and M2 = 1, H = 1/12 gives 0.5.
  if (6 * H < 1) return M1 + (M2 - M1) * 6 * H;
  if (2 * H < 1) return M2;
  if (3 * H < 2) return M1 + (M2 - M1) * (2.0 / 3.0 - H) * 6;
  return M1;
}

}  // namespace

uint32_t RGBToColor(uint8_t R, uint8_t G, uint8_t B) {
  return R + 256u * G + 65536u * B;
}

std::string ColorToHTML(uint32_t Color) {
  const uint32_t R = Color & 0xFF, G = (Color >> 8) & 0xFF, B = (Color >> 16) & 0xFF;
  // Red and blue change places: reference 0x0080FF becomes FF8000.
  return SixHexDigits((R << 16) | (G << 8) | B);
}

std::string ColorToHexDigits(uint32_t Color) {
  return SixHexDigits(Color & 0xFFFFFF);
}

THSLFractions RGBToHSL(uint8_t R, uint8_t G, uint8_t B) {
  const double r = R / 255.0, g = G / 255.0, b = B / 255.0;
  const double Max = std::max({r, g, b}), Min = std::min({r, g, b});
  const double L = (Max + Min) / 2;
  // Greys leave here, before the divisions below, whose divisors would be zero for black or white.
  if (Max == Min) return {0, 0, L};
  const double D = Max - Min;
  const double S = L < 0.5 ? D / (Max + Min) : D / (2 - Max - Min);
  double H;
  if (r == Max) {
    H = (g - b) / D;
  } else if (g == Max) {
    H = (b - r) / D + 2;
  } else {
    H = (r - g) / D + 4;
  }
  H /= 6;
  // Reds leaning to blue come out negative: 255, 0, 128 gives about -0.084, stored as 0.916.
  if (H < 0) H += 1;
  return {H, S, L};
}

TRGBBytes HSLToRGB(double H, double S, double L) {
  if (S == 0) {
    const uint8_t V = ToByte(L * 255);
    return {V, V, V};
  }
  // M2 is the largest channel and M1 the smallest. For H = 0, S = 1, L = 0.5 they are 1 and 0, and
  // red, read a third of a turn ahead, gets M2.
  const double M2 = L <= 0.5 ? L * (1 + S) : L + S - L * S;
  const double M1 = 2 * L - M2;
  return {ToByte(HueComponent(M1, M2, H + 1.0 / 3.0) * 255), ToByte(HueComponent(M1, M2, H) * 255),
          ToByte(HueComponent(M1, M2, H - 1.0 / 3.0) * 255)};
}

TRGBBytes HSLToBytes(const THSLFractions& HSL) {
  return {ToByte(HSL[0] * 255), ToByte(HSL[1] * 255), ToByte(HSL[2] * 255)};
}

THSB RGBToHSB(uint8_t R, uint8_t G, uint8_t B, int32_t PreviousHue) {
  const float Largest = std::max({R, G, B}), Smallest = std::min({R, G, B});
  const float D = Largest - Smallest;
  THSB Result;
  Result.Hue = PreviousHue;
  // Equal bytes include black, where Largest is 0 and could not be a divisor.
  if (D == 0) {
    Result.Saturation = 0;
    Result.Brightness = static_cast<float>(R) * 100.0f / 255.0f;
  } else {
    Result.Saturation = D / Largest * 100.0f;
    Result.Brightness = Largest / 255.0f * 100.0f;
  }
  return Result;
}

TRGBBytes HSBToRGB(int32_t Hue, float Saturation, float Brightness) {
  const float S = Saturation / 100.0f;
  const float V = Brightness * 255.0f / 100.0f;
  if (S == 0) {
    const uint8_t Grey = ToByte(V);
    return {Grey, Grey, Grey};
  }
  // X counts sixths of a turn: hue 90 gives 1.5, so sector 1 with F = 0.5, and at full saturation
  // and brightness the result is 128, 255, 0.
  const float X = (static_cast<float>(Hue) / 360.0f) * 6.0f;
  const float I = std::floor(X);
  const float F = X - I;
  const uint8_t P = ToByte(V * (1 - S));
  const uint8_t Q = ToByte(V * (1 - S * F));
  const uint8_t T = ToByte(V * (1 - S * (1 - F)));
  const uint8_t W = ToByte(V);
  switch (static_cast<int32_t>(I)) {
    case 0:
      return {W, T, P};
    case 1:
      return {Q, W, P};
    case 2:
      return {P, W, T};
    case 3:
      return {P, Q, W};
    case 4:
      return {T, P, W};
    default:
      return {W, P, Q};
  }
}

void TCouleur::RepairHue(int32_t PreviousHue) {
  // Needs HSL and the HSB saturation to be up to date already. An HSL hue of 0.25 gives 89.75, so
  // 90 degrees.
  HSB.Hue = HSB.Saturation != 0 ? ColourNearest(HSL[0] * 359) : PreviousHue;
}

void TCouleur::FinishFromRGB() {
  // The reference made here has a zero fourth byte, so SetColor, which keeps that byte, sets both
  // forms itself.
  Color = RGBToColor(RGB[0], RGB[1], RGB[2]);
  HTML = ColorToHTML(Color);
}

void TCouleur::SetRGB(uint8_t R, uint8_t G, uint8_t B) {
  const int32_t PreviousHue = HSB.Hue;
  RGB = {R, G, B};
  HSL = RGBToHSL(R, G, B);
  HSB = RGBToHSB(R, G, B, PreviousHue);
  RepairHue(PreviousHue);
  HSLBytes = HSLToBytes(HSL);
  FinishFromRGB();
}

void TCouleur::SetHSL(double H, double S, double L) {
  const int32_t PreviousHue = HSB.Hue;
  // Kept as given, so hue and saturation survive a lightness of 0, where the black RGB could not
  // give them back.
  HSL = {H, S, L};
  RGB = HSLToRGB(H, S, L);
  HSB = RGBToHSB(RGB[0], RGB[1], RGB[2], PreviousHue);
  RepairHue(PreviousHue);
  HSLBytes = HSLToBytes(HSL);
  FinishFromRGB();
}

void TCouleur::SetHSLBytes(uint8_t H, uint8_t S, uint8_t L) {
  const int32_t PreviousHue = HSB.Hue;
  HSLBytes = {H, S, L};
  HSL = {H / 255.0, S / 255.0, L / 255.0};
  RGB = HSLToRGB(HSL[0], HSL[1], HSL[2]);
  HSB = RGBToHSB(RGB[0], RGB[1], RGB[2], PreviousHue);
  RepairHue(PreviousHue);
  FinishFromRGB();
}

void TCouleur::SetHSB(int32_t Hue, float Saturation, float Brightness) {
  HSB = {Hue, Saturation, Brightness};
  RGB = HSBToRGB(Hue, Saturation, Brightness);
  // For a grey this makes the HSL hue 0, while HSB.Hue keeps the given degrees.
  HSL = RGBToHSL(RGB[0], RGB[1], RGB[2]);
  HSLBytes = HSLToBytes(HSL);
  FinishFromRGB();
}

void TCouleur::SetColor(uint32_t Value) {
  const int32_t PreviousHue = HSB.Hue;
  RGB = {static_cast<uint8_t>(Value & 0xFF), static_cast<uint8_t>((Value >> 8) & 0xFF),
         static_cast<uint8_t>((Value >> 16) & 0xFF)};
  HSL = RGBToHSL(RGB[0], RGB[1], RGB[2]);
  HSLBytes = HSLToBytes(HSL);
  HSB = RGBToHSB(RGB[0], RGB[1], RGB[2], PreviousHue);
  RepairHue(PreviousHue);
  Color = Value;
  HTML = ColorToHTML(Value);
}
