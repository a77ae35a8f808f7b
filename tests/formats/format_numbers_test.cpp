#include "formats/format_numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "common/vector_text_forms.h"

namespace {

std::string General(double v) {
  std::string s;
  AppendGeneralNumber(s, v);
  return s;
}

TEST(FormatNumbers, GeneralFormMatchesTheProgramsFormatter) {
  const struct {
    float Value;
    const char* Text;
  } cases[] = {
      {0.1f, "0.100000001490116"},
      {0, "0"},
      {-0.0f, "0"},
      {1, "1"},
      {-2.5f, "-2.5"},
      {1e-5f, "9.99999974737875E-006"},
      {1e20f, "1.00000002004088E020"},
      {123456, "123456"},
      {32769.0f / 65536, "0.500015258789063"},
  };
  for (const auto& c : cases) EXPECT_EQ(General(c.Value), c.Text) << c.Value;
  // Every float form agrees with the exact formatter, ties included (values with few
  // fractional bits, like x / 65536, end in an exact half at the 16th digit).
  std::mt19937 rng(7);
  std::uniform_int_distribution<uint32_t> bits;
  for (int i = 0; i < 200000; ++i) {
    uint32_t b = bits(rng);
    if (i % 4 == 0) b = (b & 0x807FFFFFu) | ((120u + b % 20u) << 23);  // around 1
    if (i % 4 == 1) b &= 0xFFFF0000u;                                  // few mantissa bits
    float f;
    std::memcpy(&f, &b, 4);
    if (!std::isfinite(f)) continue;
    ASSERT_EQ(General(f), FormatGeneralNumber(f)) << b;
  }
}

// Doubles of every kind against the exact formatter: the forms near the edges of the fast
// integer paths (digits just fitting or not fitting 128 bits, 15 digits and the exponent's
// bounds) and random bit patterns.
TEST(FormatNumbers, GeneralFormOfDoublesMatchesTheProgramsFormatter) {
  const double edges[] = {1e-7,
                          1e7,
                          1e-7f,
                          1e7f,
                          1e15,
                          1e15 - 1,
                          1e15 + 2,
                          999999999999999.5,
                          0.0001,
                          0.0001f,
                          0.00009999999999999999,
                          9.9999999999999995e-5,
                          1e16,
                          123456789012345678.0,
                          std::ldexp(1.0, -44),
                          std::ldexp(1.0, -55),
                          std::ldexp(3.0, -56),
                          std::ldexp(1.0, 74),
                          std::ldexp(1.0, 75),
                          std::ldexp(1.0, 127),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::denorm_min(),
                          0.5,
                          0.1,
                          2.0 / 3,
                          1.0 / 65536,
                          12345.6789,
                          0.00012345};
  for (const double e : edges)
    for (const double v : {e, -e}) EXPECT_EQ(General(v), FormatGeneralNumber(v)) << v;
  EXPECT_EQ(General(std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(General(-std::numeric_limits<double>::infinity()), "-INF");
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<uint64_t> bits;
  for (int i = 0; i < 100000; ++i) {
    uint64_t b = bits(rng);
    // Exponents around 1 and few mantissa bits make the fast paths and the ties common.
    if (i % 3 == 0) b = (b & 0x800FFFFFFFFFFFFFu) | ((1000u + b % 60u) << 52);
    if (i % 3 == 1) b = (b & 0xFFFFFFF000000000u & 0x800FFFFFFFFFFFFFu) | ((990u + b % 90u) << 52);
    double d;
    std::memcpy(&d, &b, 8);
    if (!std::isfinite(d)) continue;
    ASSERT_EQ(General(d), FormatGeneralNumber(d)) << b;
  }
}

std::string FixedByPrintf(double Value, int Decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", Decimals, Value);
  return text;
}

std::string Fixed(double Value, int Decimals) {
  std::string s;
  AppendFixedNumber(s, Value, Decimals);
  return s;
}

// The fixed form is printf's: exact ties (values of few fractional bits) rounded to even, the
// sign kept on a negative value that rounds to zero, any size of number.
TEST(FormatNumbers, FixedFormMatchesPrintf) {
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {-0.0, "-0.000000"},       {1e-7, "0.000000"},      {-1e-7f, "-0.000000"},
      {1e7f, "10000000.000000"}, {0.0078125, "0.007812"}, {0.0234375, "0.023438"},
      {-0.0078125, "-0.007812"}, {0.5000005, "0.500000"}, {999999.9999996, "1000000.000000"},
      {1e-7f, "0.000000"},       {0.1f, "0.100000"},      {-2.5, "-2.500000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fixed(c.Value, 6), c.Text) << c.Value;
  for (const double v :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 1e19, 1e25, std::numeric_limits<double>::max(),
        std::ldexp(1.0, -60), std::numeric_limits<double>::denorm_min()}) {
    std::string old;
    char text[400];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6);
    old.assign(text, r.ptr);
    EXPECT_EQ(Fixed(v, 6), old) << v;
  }
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<uint64_t> bits;
  for (int i = 0; i < 100000; ++i) {
    uint64_t b = bits(rng);
    if (i % 3 == 0) b = (b & 0x800FFFFFFFFFFFFFu) | ((1000u + b % 60u) << 52);
    if (i % 3 == 1) b = (b & 0xFFFFFFFFFF000000u & 0x800FFFFFFFFFFFFFu) | ((1005u + b % 40u) << 52);
    double d;
    std::memcpy(&d, &b, 8);
    if (!std::isfinite(d)) continue;
    const int decimals = i % 5 == 4 ? i % 19 : 6;
    ASSERT_EQ(Fixed(d, decimals), FixedByPrintf(d, decimals)) << b << " " << decimals;
    const float f = static_cast<float>(d);
    ASSERT_EQ(Fixed(f, 6), FixedByPrintf(f, 6)) << b;
    char text[kFloatFixedBytes + 18];
    ASSERT_EQ(std::string(text, WriteFixedFloat(text, f, decimals)), FixedByPrintf(f, decimals));
  }
  // The longest float texts fit the room the line writers give them.
  for (const float f :
       {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::infinity()}) {
    char text[kFloatFixedBytes + 6];
    std::string old;
    AppendFixedNumber(old, f);
    EXPECT_EQ(std::string(text, WriteFixedFloat(text, f)), old) << f;
  }
}

TEST(FormatNumbers, ReadsTheDecimalFormsOfOtherTools) {
  const struct {
    const char* Text;
    bool Ok;
    float Value;
    bool BeyondRange = false;
  } cases[] = {
      {"1", true, 1},
      {"2.", true, 2},
      {"+3.0", true, 3},
      {"-1e2", true, -100},
      {"2.e1", true, 20},
      {"3.1+e2", true, 3.1f},
      {".5", true, 0.5f},
      {"1E2", true, 100},
      {"1e-2", true, 0.01f},
      {"abc", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"-.", false, 0},
      {"--1", false, 0},
      // No float holds these: they are refused, as no number is, and told apart.
      {"1e999", false, 0, true},
      {"1e39", false, 0, true},
      {"-3.5e38", false, 0, true},
      {"340282356779733661637539395458142568448", false, 0, true},
      // The largest float, and numbers that round to it, are held.
      {"3.4028235e38", true, std::numeric_limits<float>::max()},
      {"-340282356779733661637539395458142568447", true, -std::numeric_limits<float>::max()},
      // Numbers too small for a float round to zero or the nearest denormal.
      {"1e-999", true, 0},
      {"1e-50", true, 0},
      {"-1e-45", true, -std::numeric_limits<float>::denorm_min()},
  };
  for (const auto& c : cases) {
    float v = -7;
    bool beyond = !c.BeyondRange;
    EXPECT_EQ(ReadLeadingFloat(c.Text, v, &beyond), c.Ok) << c.Text;
    EXPECT_EQ(beyond, c.BeyondRange) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(std::bit_cast<uint32_t>(v), std::bit_cast<uint32_t>(c.Value)) << c.Text;
    } else {
      EXPECT_EQ(v, -7) << c.Text;
    }
  }
  int32_t n = 0;
  EXPECT_TRUE(ReadWholeInt("-12", n));
  EXPECT_EQ(n, -12);
  EXPECT_TRUE(ReadWholeInt("+7", n));
  EXPECT_EQ(n, 7);
  for (const char* bad : {"", "1x", "99999999999", "+-1", " 1"})
    EXPECT_FALSE(ReadWholeInt(bad, n)) << bad;
}

TEST(FormatNumbers, FixedFormHasSixDecimals) {
  std::string s;
  AppendFixedNumber(s, 0.5);
  s += ' ';
  AppendFixedNumber(s, -0.25);
  s += ' ';
  AppendFixedNumber(s, 1e10);
  EXPECT_EQ(s, "0.500000 -0.250000 10000000000.000000");
}

}  // namespace
