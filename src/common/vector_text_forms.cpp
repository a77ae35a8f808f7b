/*
 * Writes numbers, vectors and matrices as text and reads them back. For writing, a finite value
 * becomes a TDecimalDigits, either from its exact binary expansion rounded to 15 digits or from
 * the shortest digits of a float, and GeneralFormOf lays it out. In that form the value is
 * 0.Digits times ten to the power Exponent, with no trailing zeros and with empty Digits for zero.
 * For reading, TPartReader cuts the text into parts and TryReadNumberPart checks and converts each
 * one; the public readers differ in how they treat blank, bad or absent parts.
 */
#include "common/vector_text_forms.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// --- Exact decimal expansion -------------------------------------------------------------------

// Unsigned big integer, 32-bit limbs, least significant first, no leading zero limbs.
using TBigDigits = std::vector<uint32_t>;

void MultiplySmall(TBigDigits& N, uint32_t Factor) {
  // The product of two 32-bit values plus a 32-bit carry still fits in 64 bits, so no carry is
  // lost.
  uint64_t Carry = 0;
  for (uint32_t& Limb : N) {
    const uint64_t T = static_cast<uint64_t>(Limb) * Factor + Carry;
    Limb = static_cast<uint32_t>(T);
    Carry = T >> 32;
  }
  if (Carry != 0) N.push_back(static_cast<uint32_t>(Carry));
}

void ShiftLeft(TBigDigits& N, int32_t Bits) {
  N.insert(N.begin(), static_cast<size_t>(Bits / 32), 0u);
  const int32_t Rest = Bits % 32;
  // Shifting a 32-bit limb right by 32 would be undefined, so whole-limb shifts end here.
  if (Rest == 0) return;
  uint32_t Carry = 0;
  for (uint32_t& Limb : N) {
    const uint32_t Next = Limb >> (32 - Rest);
    Limb = (Limb << Rest) | Carry;
    Carry = Next;
  }
  if (Carry != 0) N.push_back(Carry);
}

// Divides N in place and returns the remainder.
uint32_t DivideSmall(TBigDigits& N, uint32_t Divisor) {
  uint64_t Rem = 0;
  for (size_t I = N.size(); I-- > 0;) {
    // Rem is below Divisor, so the quotient fits in one limb.
    const uint64_t Cur = (Rem << 32) | N[I];
    N[I] = static_cast<uint32_t>(Cur / Divisor);
    Rem = Cur % Divisor;
  }
  while (!N.empty() && N.back() == 0) N.pop_back();
  return static_cast<uint32_t>(Rem);
}

std::string ToDecimalText(TBigDigits N) {
  std::vector<uint32_t> Chunks;  // base 10^9, least significant first
  while (!N.empty()) Chunks.push_back(DivideSmall(N, 1000000000u));
  std::string Text;
  for (size_t I = Chunks.size(); I-- > 0;) {
    char Buf[16];
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, Chunks[I]);
    const size_t Len = static_cast<size_t>(R.ptr - Buf);
    // Every chunk but the top one stands for nine places, so its leading zeros must be written:
    // 5000000012 splits into 12 and 5 and prints as "5" followed by "000000012".
    if (I + 1 != Chunks.size()) Text.append(9 - Len, '0');
    Text.append(Buf, Len);
  }
  return Text;
}

void StripTrailingZeros(std::string& Digits) {
  const size_t Last = Digits.find_last_not_of('0');
  Digits.resize(Last == std::string::npos ? 0 : Last + 1);
}

// --- Number reading ----------------------------------------------------------------------------

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

bool IsBlankPart(std::string_view Part) {
  return Part.find_first_not_of(' ') == Part.npos;
}

// Extended precision reaches about 1.19e4932; texts beyond it do not read at all.
constexpr int64_t kExtendedMaxOrder = 4932;

// Splits the text the readers look at into its ";"-separated parts. A text without ")" holds
// one empty part.
class TPartReader {
 public:
  // Reading stops at the first ")" and starts after the first "(" before it, if there is one:
  // "a(1; 2)b" gives "1" and " 2". The parts are views into S, which must outlive them.
  explicit TPartReader(std::string_view S) {
    const size_t Close = S.find(')');
    if (Close == S.npos) return;
    Rest_ = S.substr(0, Close);
    const size_t Open = Rest_.find('(');
    if (Open != Rest_.npos) Rest_ = Rest_.substr(Open + 1);
  }

  // The next part; false when none is left.
  bool Next(std::string_view& Part) {
    if (Done_) return false;
    const size_t Semi = Rest_.find(';');
    if (Semi == Rest_.npos) {
      Part = Rest_;
      Done_ = true;
    } else {
      Part = Rest_.substr(0, Semi);
      Rest_ = Rest_.substr(Semi + 1);
    }
    return true;
  }

 private:
  std::string_view Rest_;
  bool Done_ = false;
};

[[noreturn]] void ThrowBadPart(std::string_view Part) {
  constexpr size_t kShown = 64;  // a pasted text may be huge; the message need not be
  std::string Shown(Part.substr(0, kShown));
  if (Part.size() > kShown) Shown += "...";
  throw EConvertError("'" + Shown + "' is not a valid floating point value");
}

// A blank part keeps its target but still uses up its index: "(1;;3)" stores to 0 and 2 and leaves
// 1 alone. Absent parts leave their targets alone too, and parts beyond Count are not looked at. A
// bad part throws after the earlier ones have been stored.
template <size_t Count, typename Store>
void ReadPartsOrThrow(std::string_view S, Store StoreValue) {
  TPartReader Reader(S);
  std::string_view Part;
  for (size_t I = 0; I < Count && Reader.Next(Part); ++I) {
    if (IsBlankPart(Part)) continue;
    float Value;
    if (!TryReadNumberPart(Part, Value)) ThrowBadPart(Part);
    StoreValue(I, Value);
  }
}

}  // namespace

// For 0.375, frexp gives 0.75 and -1, so Shift is -65 and N becomes 0.75 * 2^64 * 5^65, a number
// of 65 digits. Exponent is then 65 - 65 = 0 and the stripped digits are "375". Infinities and NaN
// come back with empty Digits, just like zero, so callers have to sort them out first.
TDecimalDigits ExactDecimalDigits(long double Value) {
  TDecimalDigits D;
  D.Negative = std::signbit(Value);
  if (Value == 0 || !std::isfinite(Value)) return D;
  int BinaryExponent = 0;
  const long double Fraction = std::frexp(std::fabs(Value), &BinaryExponent);
  // Every long double has at most 64 significant bits, so this is exact.
  const uint64_t Mantissa = static_cast<uint64_t>(std::ldexp(Fraction, 64));
  const int32_t Shift = BinaryExponent - 64;  // value = Mantissa * 2^Shift

  TBigDigits N{static_cast<uint32_t>(Mantissa), static_cast<uint32_t>(Mantissa >> 32)};
  while (!N.empty() && N.back() == 0) N.pop_back();
  int32_t TenPower = 0;  // value = N * 10^TenPower
  if (Shift >= 0) {
    ShiftLeft(N, Shift);
  } else {
    // Mantissa * 2^-k = Mantissa * 5^k / 10^k.
    int32_t K = -Shift;
    TenPower = Shift;
    constexpr uint32_t kFivePow13 = 1220703125u;
    // 5^13 is the largest power of five that fits in 32 bits. The at most 12 factors left over are
    // gathered in Rest, which fits as well.
    for (; K >= 13; K -= 13) MultiplySmall(N, kFivePow13);
    uint32_t Rest = 1;
    for (; K > 0; --K) Rest *= 5;
    MultiplySmall(N, Rest);
  }
  D.Digits = ToDecimalText(std::move(N));
  // The digits are counted before the trailing zeros are stripped, because those zeros hold places
  // too.
  D.Exponent = static_cast<int32_t>(D.Digits.size()) + TenPower;
  StripTrailingZeros(D.Digits);
  return D;
}

void RoundDecimalDigits(TDecimalDigits& D, int32_t Count) {
  if (D.Digits.empty()) return;
  if (Count <= 0) {
    // With no digits kept, the value goes to 0 or to one unit above its first digit: 0.7 becomes 1
    // and 0.3 becomes 0. A negative Count gives zero.
    const bool Up = Count == 0 && D.Digits[0] >= '5';
    D.Digits = Up ? "1" : "";
    if (Up) D.Exponent += 1;
    return;
  }
  if (static_cast<size_t>(Count) >= D.Digits.size()) return;
  // The digits are exact, so a first dropped digit of 5 or more means at least half a unit.
  const bool Up = D.Digits[Count] >= '5';
  D.Digits.resize(static_cast<size_t>(Count));
  if (Up) {
    size_t I = D.Digits.size();
    while (I > 0 && D.Digits[I - 1] == '9') D.Digits[--I] = '0';
    // All kept digits were nines: 0.9996 rounded to three digits ends as Digits "1" with Exponent
    // 1, which is 1.
    if (I == 0) {
      D.Digits.insert(D.Digits.begin(), '1');
      D.Exponent += 1;
    } else {
      ++D.Digits[I - 1];
    }
  }
  StripTrailingZeros(D.Digits);
}

namespace {

// The general number form of digits already rounded: fixed for exponents -3..15, otherwise
// "d.dddE-xxx" with at least MinExponentDigits exponent digits and no "+".
std::string GeneralFormOf(const TDecimalDigits& D, int32_t MinExponentDigits) {
  if (D.Digits.empty()) return "0";
  std::string Text = D.Negative ? "-" : "";
  const int32_t E = D.Exponent;
  const std::string& Digits = D.Digits;
  if (E > 15 || E < -3) {
    Text += Digits[0];
    if (Digits.size() > 1) Text.append(".").append(Digits, 1);
    Text += 'E';
    // The printed form has one digit before the point where Digits has none, so the exponent is
    // one less: 0.000015 has Exponent -4 and shows -5.
    const int32_t Shown = E - 1;
    if (Shown < 0) Text += '-';
    const std::string Magnitude = std::to_string(std::abs(Shown));
    if (static_cast<int32_t>(Magnitude.size()) < MinExponentDigits)
      Text.append(static_cast<size_t>(MinExponentDigits) - Magnitude.size(), '0');
    Text += Magnitude;
  } else if (E <= 0) {
    Text.append("0.").append(static_cast<size_t>(-E), '0').append(Digits);
  } else if (Digits.size() <= static_cast<size_t>(E)) {
    Text.append(Digits).append(static_cast<size_t>(E) - Digits.size(), '0');
  } else {
    Text.append(Digits, 0, static_cast<size_t>(E))
        .append(".")
        .append(Digits, static_cast<size_t>(E));
  }
  return Text;
}

}  // namespace

TDecimalDigits ShortestSingleDigits(float Value) {
  TDecimalDigits D;
  D.Negative = std::signbit(Value);
  if (Value == 0 || !std::isfinite(Value)) return D;
  // The scientific form of to_chars holds the shortest digits that read back to the float:
  // "d.ddde±xx".
  char Buffer[32];
  const auto Written = std::to_chars(Buffer, Buffer + sizeof Buffer, std::fabs(Value),
                                     std::chars_format::scientific);
  const std::string_view Text(Buffer, static_cast<size_t>(Written.ptr - Buffer));
  const size_t E = Text.find('e');
  for (const char C : Text.substr(0, E))
    if (C != '.') D.Digits += C;
  int32_t Exponent = 0;
  // from_chars takes no leading "+", so it is skipped.
  std::from_chars(Text.data() + E + (Text[E + 1] == '+' ? 2 : 1), Text.data() + Text.size(),
                  Exponent);
  D.Exponent = Exponent + 1;
  StripTrailingZeros(D.Digits);
  return D;
}

std::string FormatGeneralNumber(long double Value, int32_t MinExponentDigits) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  TDecimalDigits D = ExactDecimalDigits(Value);
  RoundDecimalDigits(D, 15);
  return GeneralFormOf(D, MinExponentDigits);
}

// A value that a float holds exactly gets the shortest digits that read back to that float. The
// float nearest 0.1 prints as 0.1 here, but as 0.100000001490116 through FormatGeneralNumber.
std::string FormatShownNumber(long double Value, int32_t MinExponentDigits) {
  if (!std::isfinite(Value)) return FormatGeneralNumber(Value, MinExponentDigits);
  const bool Single = std::fabs(Value) <= std::numeric_limits<float>::max() &&
                      static_cast<long double>(static_cast<float>(Value)) == Value;
  if (!Single) return FormatGeneralNumber(Value, MinExponentDigits);
  return GeneralFormOf(ShortestSingleDigits(static_cast<float>(Value)), MinExponentDigits);
}

// Value is written only when the part reads. Spaces around the number are dropped, digits may be
// absent on either side of the point, and a lone point reads as 0.
bool TryReadNumberPart(std::string_view Part, float& Value) {
  const size_t First = Part.find_first_not_of(' ');
  if (First == Part.npos) return false;
  Part = Part.substr(First, Part.find_last_not_of(' ') - First + 1);

  // Check the whole grammar first: from_chars alone would accept "inf", "nan" and hex floats.
  size_t I = 0;
  const size_t Size = Part.size();
  bool Negative = false;
  if (Part[I] == '+' || Part[I] == '-') Negative = Part[I++] == '-';
  const size_t MantissaStart = I;
  int64_t Order = 0;  // decimal exponent of the first non-zero digit, before the "E" part
  bool HaveNonZero = false;
  size_t IntegerDigits = 0;
  while (I < Size && IsDigit(Part[I])) {
    if (!HaveNonZero && Part[I] != '0') HaveNonZero = true;
    if (HaveNonZero) ++IntegerDigits;
    ++I;
  }
  const bool HavePoint = I < Size && Part[I] == '.';
  size_t FractionDigits = 0;
  if (HavePoint) {
    ++I;
    while (I < Size && IsDigit(Part[I])) {
      ++FractionDigits;
      if (!HaveNonZero && Part[I] != '0') {
        HaveNonZero = true;
        Order = -static_cast<int64_t>(FractionDigits);
      }
      ++I;
    }
  }
  // Leading zeros do not count: "0123" gives order 2 and "0.004" gives -3.
  if (IntegerDigits > 0) Order = static_cast<int64_t>(IntegerDigits) - 1;
  const bool HaveMantissaDigits = I - MantissaStart > (HavePoint ? 1u : 0u);
  if (!HaveMantissaDigits && !HavePoint) return false;
  int64_t Exponent = 0;
  if (I < Size && (Part[I] == 'E' || Part[I] == 'e')) {
    ++I;
    bool NegativeExponent = false;
    if (I < Size && (Part[I] == '+' || Part[I] == '-')) NegativeExponent = Part[I++] == '-';
    if (I == Size || !IsDigit(Part[I])) return false;
    // Exponent stops growing once it reaches 1000000000, so a long run of digits cannot overflow
    // it, yet the loop still consumes them all for the end-of-text check.
    for (; I < Size && IsDigit(Part[I]); ++I)
      if (Exponent < 1000000000) Exponent = Exponent * 10 + (Part[I] - '0');
    if (NegativeExponent) Exponent = -Exponent;
  }
  if (I != Size) return false;

  // Zero is settled before from_chars, so "0E99999" reads as zero whatever its exponent, with the
  // sign kept.
  if (!HaveNonZero) {
    Value = Negative ? -0.0f : 0.0f;
    return true;
  }
  const char* Begin = Part.data() + (Part[0] == '+' ? 1 : 0);
  float Parsed = 0;
  const auto R = std::from_chars(Begin, Part.data() + Size, Parsed, std::chars_format::general);
  if (R.ec == std::errc()) {
    Value = Parsed;
    return true;
  }
  if (R.ec != std::errc::result_out_of_range) return false;
  // Out of the float range: the value is read as an extended float and then stored, which
  // gives an infinity or zero, unless it is beyond the extended range as well.
  const int64_t Magnitude = Order + Exponent;
  // "1E40" gives infinity and "1E-50" gives zero, while "1E5000" is refused.
  if (Magnitude > kExtendedMaxOrder) return false;
  const float Limit = Magnitude >= 0 ? std::numeric_limits<float>::infinity() : 0.0f;
  Value = Negative ? -Limit : Limit;
  return true;
}

std::string FormatVector(const TAffineVector& V) {
  return FormatXYZ(V[0], V[1], V[2]);
}

std::string FormatXYZ(float X, float Y, float Z) {
  // Fifteen digits are more than the nine a float needs, so finite values read back unchanged.
  return "(" + FormatGeneralNumber(X) + "; " + FormatGeneralNumber(Y) + "; " +
         FormatGeneralNumber(Z) + ")";
}

std::string FormatVector4(const TVector& V) {
  return "(" + FormatGeneralNumber(V[0]) + "; " + FormatGeneralNumber(V[1]) + "; " +
         FormatGeneralNumber(V[2]) + "; " + FormatGeneralNumber(V[3]) + ")";
}

std::string FormatMatrix(const TMatrix& M, std::string_view RowSeparator) {
  std::string Text = "(";
  for (size_t Row = 0; Row < 4; ++Row) {
    for (size_t Col = 0; Col < 4; ++Col) {
      if (Row > 0 && Col == 0) Text.append(RowSeparator);
      if (Row > 0 || Col > 0) Text += ' ';
      // The last number gets a ";" as well. Read back, it opens a seventeenth part, which the
      // matrix readers do not reach.
      Text.append(FormatGeneralNumber(M[Row][Col])).append(";");
    }
  }
  Text += ')';
  return Text;
}

void TextToVector4(std::string_view S, TVector& V) {
  ReadPartsOrThrow<4>(S, [&V](size_t I, float Value) { V[I] = Value; });
}

// Needs three readable parts; a blank one fails here, and a fourth is ignored. V is written as the
// parts are read, so after a failure it may hold a mix of new and old components.
bool TryTextToVector(std::string_view S, TAffineVector& V) {
  TPartReader Reader(S);
  std::string_view Part;
  for (size_t I = 0; I < 3; ++I) {
    float Value;
    if (!Reader.Next(Part) || !TryReadNumberPart(Part, Value)) return false;
    V[I] = Value;
  }
  return true;
}

bool TryTextToXYZ(std::string_view S, float& X, float& Y, float& Z) {
  // A local vector keeps a half-read text out of X, Y and Z; on failure all three become 0
  // instead.
  TAffineVector V{};
  if (TryTextToVector(S, V)) {
    X = V[0];
    Y = V[1];
    Z = V[2];
    return true;
  }
  X = Y = Z = 0;
  return false;
}

void TextToMatrix(std::string_view S, TMatrix& M) {
  // Parts fill the matrix row by row: the part with index 6 goes to M[1][2].
  ReadPartsOrThrow<16>(S, [&M](size_t I, float Value) { M[I / 4][I % 4] = Value; });
}

// Stops silently at the first blank, bad or absent part and keeps what was stored before it,
// whereas TextToMatrix skips blank parts and throws on bad ones.
void TryTextToMatrix(std::string_view S, TMatrix& M) {
  TPartReader Reader(S);
  std::string_view Part;
  for (size_t I = 0; I < 16; ++I) {
    float Value;
    if (!Reader.Next(Part) || IsBlankPart(Part) || !TryReadNumberPart(Part, Value)) return;
    M[I / 4][I % 4] = Value;
  }
}
