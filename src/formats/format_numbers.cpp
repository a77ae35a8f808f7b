#include "formats/format_numbers.h"

#include <charconv>
#include <cstring>

#include "common/vector_text_forms.h"
#include "engine/ascii_text.h"

void AppendGeneralNumber(std::string& Out, double Value) {
  if (Value == 0) {
    Out += '0';
    return;
  }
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
    Out += FormatGeneralNumber(Value);
    return;
  }
  r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::general, 15);
  e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<size_t>(r.ptr - buf)));
  if (!e) {
    Out.append(buf, r.ptr);
    return;
  }
  Out.append(static_cast<const char*>(buf), e);
  Out += 'E';
  const char* digits = e + 1;
  if (*digits == '-') Out += '-';
  if (*digits == '-' || *digits == '+') ++digits;
  for (auto n = r.ptr - digits; n < 3; ++n) Out += '0';
  Out.append(digits, static_cast<const char*>(r.ptr));
}

void AppendFixedNumber(std::string& Out, double Value, int32_t Decimals) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, Decimals);
  if (r.ec != std::errc{}) {
    Out += FormatGeneralNumber(Value);
    return;
  }
  Out.append(buf, r.ptr);
}

bool ReadLeadingFloat(std::string_view Text, float& Value) {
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
    // Beyond the float range: an infinity, or zero (or a denormal) for a tiny value.
    double d = 0;
    if (std::from_chars(p, end, d, std::chars_format::general).ec == std::errc{}) {
      v = static_cast<float>(d);
    } else {
      bool tiny = false;
      for (const char* q = p; q + 1 < r.ptr; ++q)
        tiny = tiny || (LowerAscii(*q) == 'e' && q[1] == '-');
      v = tiny ? 0.0f : __builtin_huge_valf();
    }
  } else if (r.ec != std::errc{}) {
    return false;
  }
  Value = negative ? -v : v;
  return true;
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
