#include "formats/format_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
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

TEST(FormatNumbers, ReadsTheDecimalFormsOfOtherTools) {
  const struct {
    const char* Text;
    bool Ok;
    float Value;
  } cases[] = {
      {"1", true, 1},        {"2.", true, 2},        {"+3.0", true, 3},  {"-1e2", true, -100},
      {"2.e1", true, 20},    {"3.1+e2", true, 3.1f}, {".5", true, 0.5f}, {"1E2", true, 100},
      {"1e-2", true, 0.01f}, {"abc", false, 0},      {"", false, 0},     {"+", false, 0},
      {"inf", false, 0},     {"nan", false, 0},      {"-.", false, 0},   {"1e999", true, INFINITY},
      {"1e-999", true, 0},   {"--1", false, 0},
  };
  for (const auto& c : cases) {
    float v = -7;
    EXPECT_EQ(ReadLeadingFloat(c.Text, v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << c.Text;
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
