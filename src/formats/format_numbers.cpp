#include "formats/format_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/vector_text_forms.h"
#include "engine/ascii_text.h"

namespace {

using TUInt128 = unsigned __int128;

constexpr TUInt128 MakeTenPower(int N) {
  TUInt128 t = 1;
  for (int i = 0; i < N; ++i) t *= 10;
  return t;
}

struct TTenPowers {
  TUInt128 Items[39];  // 10^38 < 2^128
};

constexpr TTenPowers MakeTenPowers() {
  TTenPowers t{};
  for (int i = 0; i < 39; ++i) t.Items[i] = MakeTenPower(i);
  return t;
}

constexpr TTenPowers kTen = MakeTenPowers();

int BitLength(TUInt128 N) {
  const auto high = static_cast<uint64_t>(N >> 64);
  if (high) return 128 - __builtin_clzll(high);
  const auto low = static_cast<uint64_t>(N);
  return low ? 64 - __builtin_clzll(low) : 0;
}

// A finite non-zero double's magnitude as Mantissa * 2^Exponent, the mantissa odd.
struct TBinaryValue {
  uint64_t Mantissa = 0;
  int Exponent = 0;
};

bool SplitBinary(double Value, TBinaryValue& V) {
  if (!std::isfinite(Value) || Value == 0) return false;
  uint64_t bits = 0;
  std::memcpy(&bits, &Value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  V.Mantissa = bits & ((uint64_t{1} << 52) - 1);
  V.Exponent = biased == 0 ? -1074 : biased - 1075;
  if (biased != 0) V.Mantissa |= uint64_t{1} << 52;
  const int zeros = __builtin_ctzll(V.Mantissa);
  V.Mantissa >>= zeros;
  V.Exponent += zeros;
  return true;
}

// The magnitude times 10^Scale (0..38), exactly: its whole part in Whole and how the rest
// compares with a half (-1 below, 0 exactly a half, 1 above). Only multiplications and shifts
// of 128-bit integers; false when the product would not fit them.
bool ScaleExactly(const TBinaryValue& V, int Scale, TUInt128& Whole, int& Rest) {
  if (Scale < 0 || Scale > 38) return false;
  const TUInt128 power = kTen.Items[Scale];
  if (BitLength(V.Mantissa) + BitLength(power) > 128) return false;
  const TUInt128 n = TUInt128{V.Mantissa} * power;
  Rest = -1;
  if (V.Exponent >= 0) {
    if (BitLength(n) + V.Exponent > 127) return false;
    Whole = n << V.Exponent;
    return true;
  }
  const int k = -V.Exponent;
  if (k > 127) return false;
  Whole = n >> k;
  const TUInt128 rest = n & ((TUInt128{1} << k) - 1);
  const TUInt128 half = TUInt128{1} << (k - 1);
  Rest = rest < half ? -1 : rest == half ? 0 : 1;
  return true;
}

// Writes Value's Count decimal digits (zeros in front) ending before End; returns their start.
char* WriteDigitsBefore(char* End, uint64_t Value, int Count) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* p = End;
  while (Count >= 2) {
    const auto pair = static_cast<size_t>(Value % 100) * 2;
    Value /= 100;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
    Count -= 2;
  }
  if (Count == 1) *--p = static_cast<char>('0' + Value % 10);
  return p;
}

int DigitCount64(uint64_t Value) {
  int count = 1;
  while (count < 20 && Value >= static_cast<uint64_t>(kTen.Items[count])) ++count;
  return count;
}

// The general form of a finite non-zero value, as FormatGeneralNumber writes it: 15 significant
// digits rounded half away from zero, trailing zeros dropped, "E" and at least three exponent
// digits outside 1e-4 .. 1e15, written at Out (room for kNumberTextBytes); returns its end.
// Null for values the exact scaling cannot take (beyond 1e15, or far below 1e-20).
char* WriteGeneralExact(char* Out, double Value) {
  TBinaryValue v;
  if (!SplitBinary(Value, v)) return nullptr;
  // The value's decimal exponent, from its binary one: exact, or one too high or too low.
  const int binaryTop = BitLength(v.Mantissa) - 1 + v.Exponent;
  int tens = static_cast<int>(std::floor(binaryTop * 0.30102999566398120));
  constexpr uint64_t kLow = 100'000'000'000'000;  // 10^14
  TUInt128 whole = 0;
  int rest = -1;
  for (int attempt = 0;; ++attempt) {
    // The value times 10^(14 - tens) has 15 digits before the point when tens is right.
    if (attempt == 3 || !ScaleExactly(v, 14 - tens, whole, rest)) return nullptr;
    if (whole >= 10 * TUInt128{kLow})
      ++tens;
    else if (whole < kLow)
      --tens;
    else
      break;
  }
  uint64_t digits = static_cast<uint64_t>(whole) + (rest >= 0 ? 1 : 0);
  int pointAt = tens + 1;  // digits before the point: value = 0.DIGITS * 10^pointAt
  int shown = 15;
  if (digits == 10 * kLow) {
    digits = kLow;
    ++pointAt;
  }
  while (digits % 10 == 0) {
    digits /= 10;
    --shown;
  }
  char text[24];
  char* const end = text + sizeof text;
  const char* first = WriteDigitsBefore(end, digits, shown);
  char* o = Out;
  if (std::signbit(Value)) *o++ = '-';
  if (pointAt > 15 || pointAt < -3) {
    *o++ = *first;
    if (shown > 1) {
      *o++ = '.';
      o = std::copy(first + 1, static_cast<const char*>(end), o);
    }
    *o++ = 'E';
    const int power = pointAt - 1;
    if (power < 0) *o++ = '-';
    const auto magnitude = static_cast<uint64_t>(power < 0 ? -power : power);
    const int width = std::max(3, DigitCount64(magnitude));
    o += width;
    WriteDigitsBefore(o, magnitude, width);
  } else if (pointAt <= 0) {
    *o++ = '0';
    *o++ = '.';
    o = std::fill_n(o, -pointAt, '0');
    o = std::copy(first, static_cast<const char*>(end), o);
  } else if (shown <= pointAt) {
    o = std::copy(first, static_cast<const char*>(end), o);
    o = std::fill_n(o, pointAt - shown, '0');
  } else {
    o = std::copy(first, first + pointAt, o);
    *o++ = '.';
    o = std::copy(first + pointAt, static_cast<const char*>(end), o);
  }
  return o;
}

// Value with Decimals digits after the point as printf's "%.*f" writes it (the exact value
// rounded half to even, the sign of a negative value kept even when it rounds to zero), for
// finite values whose digits fit 128 bits and whose result fits 19 digits, written at Out (room
// for 21 characters); returns its end. Null for other values.
char* WriteFixedExact(char* Out, double Value, int32_t Decimals) {
  if (Decimals < 0 || Decimals > 18 || !std::isfinite(Value)) return nullptr;
  TUInt128 scaled = 0;
  TBinaryValue v;
  if (SplitBinary(Value, v)) {
    int rest = -1;
    if (!ScaleExactly(v, Decimals, scaled, rest)) return nullptr;
    if (rest > 0 || (rest == 0 && (scaled & 1) != 0)) ++scaled;
  }
  if (scaled > TUInt128{9'999'999'999'999'999'999u}) return nullptr;
  const auto whole = static_cast<uint64_t>(scaled);
  const int count = std::max(DigitCount64(whole), Decimals + 1);
  char* o = Out;
  if (std::signbit(Value)) *o++ = '-';
  char* const digitsEnd = o + count + (Decimals > 0 ? 1 : 0);
  if (Decimals > 0) {
    const uint64_t unit = static_cast<uint64_t>(kTen.Items[Decimals]);
    char* point = WriteDigitsBefore(digitsEnd, whole % unit, Decimals) - 1;
    *point = '.';
    WriteDigitsBefore(point, whole / unit, count - Decimals);
  } else {
    WriteDigitsBefore(digitsEnd, whole, count);
  }
  return digitsEnd;
}

}  // namespace

char* WriteGeneralNumber(char* Out, double Value) {
  if (Value == 0) {
    *Out = '0';
    return Out + 1;
  }
  if (char* end = WriteGeneralExact(Out, Value)) return end;
  char buf[64];
  // A value whose digits beyond the 15th are exactly a half is rounded away from zero by the
  // program's form but to even by to_chars; seventeen correctly rounded digits ending in "50"
  // reveal every such case, which the exact formatter then takes.
  auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific, 16);
  const char* e =
      r.ec == std::errc{}
          ? static_cast<const char*>(std::memchr(buf, 'e', static_cast<size_t>(r.ptr - buf)))
          : nullptr;
  if (!e || (e[-2] == '5' && e[-1] == '0')) {
    const std::string text = FormatGeneralNumber(Value);
    return std::copy_n(text.data(), std::min(text.size(), kNumberTextBytes), Out);
  }
  r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::general, 15);
  e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<size_t>(r.ptr - buf)));
  if (!e) return std::copy(static_cast<const char*>(buf), static_cast<const char*>(r.ptr), Out);
  char* o = std::copy(static_cast<const char*>(buf), e, Out);
  *o++ = 'E';
  const char* digits = e + 1;
  if (*digits == '-') *o++ = '-';
  if (*digits == '-' || *digits == '+') ++digits;
  for (auto n = r.ptr - digits; n < 3; ++n) *o++ = '0';
  return std::copy(digits, static_cast<const char*>(r.ptr), o);
}

void AppendGeneralNumber(std::string& Out, double Value) {
  char text[kNumberTextBytes];
  Out.append(text, WriteGeneralNumber(text, Value));
}

char* WriteFixedFloat(char* Out, float Value, int32_t Decimals) {
  if (char* end = WriteFixedExact(Out, Value, Decimals)) return end;
  const auto r = std::to_chars(Out, Out + kFloatFixedBytes + Decimals, double{Value},
                               std::chars_format::fixed, Decimals);
  if (r.ec == std::errc{}) return r.ptr;
  const std::string text = FormatGeneralNumber(Value);
  return std::copy_n(text.data(), std::min(text.size(), kNumberTextBytes), Out);
}

void AppendFixedNumber(std::string& Out, double Value, int32_t Decimals) {
  char buf[400];
  if (const char* end = WriteFixedExact(buf, Value, Decimals)) {
    Out.append(static_cast<const char*>(buf), end);
    return;
  }
  const auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, Decimals);
  if (r.ec != std::errc{}) {
    Out += FormatGeneralNumber(Value);
    return;
  }
  Out.append(buf, r.ptr);
}

bool ReadLeadingFloat(std::string_view Text, float& Value, bool* BeyondRange) {
  if (BeyondRange) *BeyondRange = false;
  const char* p = Text.data();
  const char* end = p + Text.size();
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // from_chars takes no "+" and would accept "inf", "nan" and a second sign: only a digit, or
  // a point and a digit, start a number here.
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (p == end || !(isDigit(*p) || (*p == '.' && p + 1 < end && isDigit(p[1])))) return false;
  float v = 0;
  const auto r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large for a float, or so small that it rounds to zero or a denormal.
    double d = 0;
    bool tiny = false;
    if (std::from_chars(p, end, d, std::chars_format::general).ec == std::errc{}) {
      tiny = std::fabs(d) < 1;
    } else {
      for (const char* q = p; q + 1 < r.ptr; ++q)
        tiny = tiny || (LowerAscii(*q) == 'e' && q[1] == '-');
    }
    if (!tiny) {
      if (BeyondRange) *BeyondRange = true;
      return false;
    }
    v = static_cast<float>(d);
  } else if (r.ec != std::errc{}) {
    return false;
  }
  Value = negative ? -v : v;
  return true;
}

bool AllFinite(const float* Values, size_t Count) {
  for (size_t i = 0; i < Count; ++i)
    if (!std::isfinite(Values[i])) return false;
  return true;
}

std::string NotFiniteNumberText(const std::string& What) {
  return What + " is not a finite number: the file cannot hold it.";
}

TAffineVector FiniteNormal(const TAffineVector& Normal) {
  return AllFinite(Normal.data(), Normal.size()) ? Normal : TAffineVector{0, 0, 0};
}

bool ReadWholeInt(std::string_view Text, int32_t& Value) {
  const char* p = Text.data();
  const char* end = p + Text.size();
  if (p < end && *p == '+') ++p;
  if (p == end || *p == '+' || (p > Text.data() && *p == '-')) return false;
  int32_t v = 0;
  const auto r = std::from_chars(p, end, v);
  if (r.ec != std::errc{} || r.ptr != end) return false;
  Value = v;
  return true;
}

std::string HexNumber(uint32_t Value, int32_t MinDigits, int32_t Width) {
  char buffer[16];
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, Value, 16).ptr;
  std::string digits(buffer, static_cast<size_t>(end - buffer));
  for (char& c : digits) c = UpperAscii(c);
  if (static_cast<int32_t>(digits.size()) < MinDigits)
    digits.insert(0, static_cast<size_t>(MinDigits) - digits.size(), '0');
  if (static_cast<int32_t>(digits.size()) < Width)
    digits.insert(0, static_cast<size_t>(Width) - digits.size(), ' ');
  return digits;
}
