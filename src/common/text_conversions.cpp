/*
 * Turns numbers and bytes into text and back without keeping any state between calls. The
 * hexadecimal writers share one digit loop, while the longer readers share one pair decoder. The
 * fixed-width float form works in stages: it takes the decimal exponent from the exact digits,
 * chooses a layout by it, scales the value where an exponent is printed and leaves the digits to
 * one fixed-point formatter. The device dump reads its whole range before formatting the first
 * line.
 */
#include "common/text_conversions.h"

#include <QIODevice>
#include <algorithm>
#include <bit>
#include <cmath>

#include "common/core_routines.h"
#include "common/vector_text_forms.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

uint32_t HexDigitValue(char C) {
  if (C >= '0' && C <= '9') return static_cast<uint32_t>(C - '0');
  if (C >= 'A' && C <= 'F') return static_cast<uint32_t>(C - 'A' + 10);
  if (C >= 'a' && C <= 'f') return static_cast<uint32_t>(C - 'a' + 10);
  return 0;
}

// Fills from the right with the lowest Digits nibbles; higher bits are dropped silently, so the
// caller must ask for enough digits.
std::string ToHex(uint64_t Value, int32_t Digits) {
  std::string Text(static_cast<size_t>(Digits), '0');
  for (int32_t I = Digits - 1; I >= 0; --I, Value >>= 4)
    Text[static_cast<size_t>(I)] = kHexDigits[Value & 15];
  return Text;
}

// Complete pairs of the first Count characters of S into a Bytes-byte value, most significant
// byte first.
uint64_t HexPairsToValue(std::string_view S, size_t Count, int32_t Bytes) {
  Count = std::min(Count, S.size());
  uint64_t Value = 0;
  for (int32_t Byte = 0; Byte < Bytes; ++Byte) {
    const size_t At = static_cast<size_t>(Byte) * 2;
    uint64_t Pair = 0;
    // An incomplete pair contributes 0 but still takes its byte, which keeps earlier pairs at the
    // top: "ABC" into 4 bytes gives $AB000000.
    if (At + 1 < Count) Pair = HexDigitValue(S[At]) * 16 + HexDigitValue(S[At + 1]);
    Value = (Value << 8) | Pair;
  }
  return Value;
}

std::string Decimal(int64_t Value) {
  return std::to_string(Value);
}

// Value × 10^Power. Near the ends of the extended range 10^Power itself would overflow (extended
// denormals reach 10^-4951), so there the power is applied in two halves.
long double ScaleByTen(long double Value, int32_t Power) {
  if (Power >= -4000 && Power <= 4000) return Value * RealPower(10, Power);
  const int32_t Half = Power / 2;
  return Value * RealPower(10, Half) * RealPower(10, Power - Half);
}

// The platform's fixed-point form: V rounded to P significant digits (2..18) and D decimals
// (at most 18), a "-" for a negative non-zero result, the integer digits ("0" for none) and,
// with D > 0, "." and exactly D decimals. When the integer part has more digits than P the
// general form is used instead.
std::string FixedText(long double V, int32_t P, int32_t D) {
  P = ClampInt(P, 2, 18);
  D = ClampInt(D, 0, 18);
  TDecimalDigits Digits = ExactDecimalDigits(V);
  // Exponent counts the digits before the point, so Exponent + D is the number of significant
  // digits that D decimals need: 123.456 with D = 2 keeps 3 + 2 digits, 123.46.
  if (!Digits.Digits.empty()) RoundDecimalDigits(Digits, std::min(P, Digits.Exponent + D));
  // Tested after rounding, because a carry can add an integer digit.
  if (!Digits.Digits.empty() && Digits.Exponent > P) return FormatGeneralNumber(V);

  const std::string& S = Digits.Digits;
  const int64_t E = Digits.Digits.empty() ? 0 : Digits.Exponent;
  // Places outside the stored digits read as "0", which supplies both the zeros after the point of
  // a small value and the trailing ones: 0.05 has E = -1, so place -1 gives "0" and place -2 gives
  // "5".
  const auto DigitAt = [&S, E](int64_t Place) {  // Place 0 is the first digit before the point
    const int64_t Index = E - 1 - Place;
    return Index >= 0 && Index < static_cast<int64_t>(S.size()) ? S[static_cast<size_t>(Index)]
                                                                : '0';
  };
  std::string Text = Digits.Negative && !S.empty() ? "-" : "";
  if (E <= 0) {
    Text += '0';
  } else {
    for (int64_t Place = E - 1; Place >= 0; --Place) Text += DigitAt(Place);
  }
  if (D > 0) {
    Text += '.';
    for (int64_t Place = -1; Place >= -D; --Place) Text += DigitAt(Place);
  }
  return Text;
}

}  // namespace

std::string WordToHex(uint16_t W) {
  return ToHex(W, 4);
}

uint16_t HexToWord(std::string_view S) {
  uint32_t Value = 0;
  for (size_t I = 0; I < 4; ++I) Value = Value * 16 + (I < S.size() ? HexDigitValue(S[I]) : 0);
  return static_cast<uint16_t>(Value);
}

uint32_t HexToCardinal(std::string_view S, int32_t MaxDigits) {
  // Clamped before the cast, since a negative MaxDigits would become a huge size; it gives 0
  // instead.
  const size_t Count = static_cast<size_t>(std::clamp(MaxDigits, 0, 8));
  return static_cast<uint32_t>(HexPairsToValue(S, Count, 4));
}

uint8_t HexPairToByte(std::string_view S) {
  const uint32_t High = S.empty() ? 0 : HexDigitValue(S[0]);
  const uint32_t Low = S.size() < 2 ? 0 : HexDigitValue(S[1]);
  return static_cast<uint8_t>(High * 16 + Low);
}

std::string DoubleToHex(double X) {
  return ToHex(std::bit_cast<uint64_t>(X), 16);
}

double HexToDouble(std::string_view S) {
  return std::bit_cast<double>(HexPairsToValue(S, 16, 8));
}

uint32_t SwapRedBlue(uint32_t Color) {
  return ((Color & 0xFF) << 16) | (Color & 0xFF00) | ((Color >> 16) & 0xFF);
}

std::string ColorToHexRGB(uint32_t Color) {
  return ToHex(SwapRedBlue(Color), 6);
}

std::string BoolToText(bool Value, bool AsWords) {
  if (AsWords) return Value ? "true" : "false";
  return Value ? "-1" : "0";
}

std::string FloatToWidthStr(int32_t Width, long double Value) {
  // The lower bound of 5 also keeps the padding subtraction for "-INF" from wrapping below zero.
  const int32_t W = ClampInt(Width, 5, 100);
  if (!std::isfinite(Value)) {
    // Not finite: no exponent to choose a branch by, so the value's name stands alone.
    std::string Name = std::isnan(Value) ? "NAN" : Value < 0 ? "-INF" : "INF";
    return std::string(static_cast<size_t>(W) - Name.size(), ' ') + Name;
  }

  TDecimalDigits Two = ExactDecimalDigits(Value);
  // Rounding to two digits before taking the exponent lets a carry count: 9.96 becomes 10, so E is
  // 1 and the layout reserves two integer digits.
  RoundDecimalDigits(Two, 2);
  const int32_t E = Two.Digits.empty() ? 0 : Two.Exponent - 1;
  std::string T = Decimal(E);
  // One column is set aside for the minus sign.
  const int32_t N = Value < 0 ? 1 : 0;

  int32_t P = 0;
  int32_t D = 0;
  std::string Text;
  const char* Tag = "";
  if (E == 0) {
    P = W - N;
    // The 2 is the leading digit and the point: width 8 gives 3.14159265 six decimals, "3.141593".
    D = std::max(0, W - 2 - N);
    return FixedText(Value, P, D) + " z" + Decimal(P) + "_" + Decimal(D);
  }
  if (E > 0 && E < W - N) {
    P = W - N;
    // E + 1 integer digits and the point come off the width: 1234.5 in 8 gives "1234.500".
    D = std::max(0, W - E - 2 - N);
    Text = FixedText(Value, P, D);
    Tag = " #";
  } else if (E > 0) {
    int32_t L = static_cast<int32_t>(T.size());
    // Leaves room for the digit, the point, "E" and L exponent digits: 1.5E12 in width 8 gives
    // "1.500E12".
    D = std::max(0, W - N - L - 3);
    if (D > 0 && E != 10 && E != 100 && E != 1000) {
      P = W - N + L - 1;
      Text = FixedText(ScaleByTen(Value, -E), P, D) + "E" + T;
      Tag = " _";
    } else {
      // A mantissa of 10 would not fit: write it with the exponent one lower.
      T = Decimal(E - 1);
      L = static_cast<int32_t>(T.size());
      P = W - N + L - 1;
      D = std::max(0, W - N - L - 4);
      Text = FixedText(ScaleByTen(Value, 1 - E), P, D) + "E" + T;
      Tag = " !";
    }
  } else {
    const int32_t L = static_cast<int32_t>(T.size());
    P = W - N;
    // T includes the minus sign, so this holds just for exponents -1 and -2, where plain decimals
    // cost no more than an exponent: 0.05 in width 8 gives "0.050000".
    if (L >= -E) {
      D = std::max(0, W - N - L);
      Text = FixedText(Value, P, D);
      Tag = " m";
    } else {
      D = std::max(0, W - N - L - 3);
      Text = FixedText(ScaleByTen(Value, -E), P, D) + "E" + T;
      Tag = " e";
    }
  }
  // Short text is padded on the left; text longer than W is kept whole.
  if (Text.size() < static_cast<size_t>(W))
    Text.insert(0, static_cast<size_t>(W) - Text.size(), ' ');
  return Text + Tag + Decimal(P) + "_" + Decimal(D);
}

std::string HexDumpStream(QIODevice& Stream, int32_t MaxCount, int32_t Indent, bool RestorePosition,
                          bool ShowEnd) {
  const int64_t Start = Stream.pos();
  const int64_t Count = Int64Min(MaxCount, Stream.size() - Start);
  if (Count <= 0) return {};
  const QByteArray Bytes = Stream.read(Count);
  // A device that gives fewer bytes than it promised, or cannot be positioned back.
  if (Bytes.size() != Count) throw EReadError("Stream read error", Start);
  if (RestorePosition && !Stream.seek(Start)) throw EReadError("Stream seek error", Start);

  const std::string Margin(static_cast<size_t>(std::max(0, Indent)), ' ');
  std::string Text;
  Text.reserve(static_cast<size_t>((Count + 15) / 16) * (Margin.size() + 80));
  for (int64_t Line = 0; Line * 16 < Count; ++Line) {
    if (Line > 0) Text += "\r\n";
    const int64_t Offset = Start + Line * 16;
    std::string OffsetText = ToHex(static_cast<uint64_t>(Offset), 16);
    // Strips leading zeros but leaves at least 8 digits; for offset 0 the search finds nothing and
    // the minimum takes over.
    OffsetText.erase(0, std::min(OffsetText.find_first_not_of('0'), OffsetText.size() - 8));
    Text.append(Margin).append(OffsetText).append("  ");
    std::string Characters;
    for (int64_t Slot = 0; Slot < 16; ++Slot) {
      const int64_t At = Line * 16 + Slot;
      if (At < Count) {
        const uint8_t Byte = static_cast<uint8_t>(Bytes[static_cast<qsizetype>(At)]);
        Text.append(ToHex(Byte, 2)).append(" ");
        // Bytes 128 to 191 are copied raw, so the result need not be valid UTF-8.
        Characters += Byte >= 32 && Byte <= 191 ? static_cast<char>(Byte) : '.';
      } else {
        // Blank slots keep the character column of a short last line aligned.
        Text.append("   ");
        Characters += ' ';
      }
      if (Slot == 7) Text += ' ';
    }
    Text.append("  ").append(Characters);
  }
  if (ShowEnd && Count < MaxCount)
    Text.append("\r\n").append(Margin).append("< Stream finished. Readed: " + Decimal(Count) +
                                              " byte >");
  return Text;
}
