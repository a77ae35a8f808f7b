/*
 * Pins down the text forms of numbers, vectors and matrices: the exact characters the writers
 * produce, and what the readers accept and leave behind when they fail. Written text is fed back
 * through the readers, and single floats are compared by their bits, since == would take -0 for
 * +0. The list readers differ in how they fail: some keep the parts read before the bad one,
 * TryTextToXYZ zeroes everything, and TextToVector4 and TextToMatrix throw EConvertError.
 */
#include "common/vector_text_forms.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(GeneralNumberForm, WritesTheExactCharacters) {
  struct Case {
    long double Value;
    const char* Text;
  };
  // At most 15 significant digits are written, with trailing zeros dropped. Values below 0.0001,
  // or of 1E15 and more after rounding, take the exponent form, whose exponent has at least three
  // digits.
  const Case Cases[] = {
      {0.1f, "0.100000001490116"},  // the float's own digits, not the decimal it came from
      {0x1p-14f, "6.103515625E-005"},
      {0x1p50f, "1.12589990684262E015"},
      {123456.0f, "123456"},
      {0x1p-10f, "0.0009765625"},
      {0.5f, "0.5"},
      {100.0f, "100"},
      {2.5f, "2.5"},
      {-3.0f, "-3"},
      {0.0001f, "9.99999974737875E-005"},  // that float lies just below 0.0001
      {0.00012, "0.00012"},
      {1e-5, "1E-005"},
      {1.5e20, "1.5E020"},
      {-2.25e-7, "-2.25E-007"},
      {1e15, "1E015"},
      {999999999999999.0, "999999999999999"},
      {9999999999999999.0, "1E016"},        // rounding to 15 digits carries into E
      {0x1p-22f, "2.38418579101563E-007"},  // exact tie (...15625): halves go away from 0
      {-0x1p-22f, "-2.38418579101563E-007"},
      {std::numeric_limits<float>::max(), "3.40282346638529E038"},
      {std::numeric_limits<float>::denorm_min(), "1.40129846432482E-045"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {kNaN, "NAN"},
      {kInf, "INF"},
      {-kInf, "-INF"},
      {std::numeric_limits<long double>::max(), "1.18973149535723E4932"},
      {std::numeric_limits<long double>::denorm_min(), "3.64519953188247E-4951"},
  };
  for (const Case& C : Cases) EXPECT_EQ(FormatGeneralNumber(C.Value), C.Text);
  // The second argument is the least number of exponent digits: 1 turns E-005 into E-5, while E20
  // keeps both of its digits.
  EXPECT_EQ(FormatGeneralNumber(1e-5, 1), "1E-5");
  EXPECT_EQ(FormatGeneralNumber(1.5e20, 1), "1.5E20");
}

TEST(GeneralNumberForm, VectorAndMatrixWriters) {
  EXPECT_EQ(FormatVector({1, 2.5f, -3}), "(1; 2.5; -3)");
  EXPECT_EQ(FormatVector4({0, 0, 0, 1}), "(0; 0; 0; 1)");
  EXPECT_EQ(FormatVector({0.1f, 0, 0}), "(0.100000001490116; 0; 0)");
  EXPECT_EQ(FormatXYZ(0x1p-14f, 0x1p50f, 123456),
            "(6.103515625E-005; 1.12589990684262E015; 123456)");
  EXPECT_EQ(FormatXYZ(0x1p-10f, 0.5f, 100), "(0.0009765625; 0.5; 100)");
  // Each number is followed by a ';', the last one too. The separator stands only between rows,
  // after the row's ';' and before the space.
  EXPECT_EQ(FormatMatrix(IdentityHmgMatrix, ""),
            "(1; 0; 0; 0; 0; 1; 0; 0; 0; 0; 1; 0; 0; 0; 0; 1;)");
  EXPECT_EQ(FormatMatrix(IdentityHmgMatrix, "|"),
            "(1; 0; 0; 0;| 0; 1; 0; 0;| 0; 0; 1; 0;| 0; 0; 0; 1;)");
}

// Every finite float written in the general form reads back to the same bits (zeros read back
// as +0: the form writes both as "0"), and its digits are the value correctly rounded to 15.
void ExpectRoundTrip(float F) {
  const std::string Text = FormatGeneralNumber(F);
  // F is finite, so a reader that reported success without storing anything could not match this
  // NaN.
  float Back = kNaN;
  ASSERT_TRUE(TryReadNumberPart(Text, Back)) << Text;
  if (F == 0) {
    EXPECT_EQ(std::bit_cast<uint32_t>(Back), 0u) << Text;
    return;
  }
  ASSERT_EQ(std::bit_cast<uint32_t>(Back), std::bit_cast<uint32_t>(F))
      << Text << " from " << std::hexfloat << F;

  // Digit check against the library's correctly rounded 15 digits; exact ties (16th digit 5)
  // are left out because the library rounds them to even.
  char Buf[64];
  // Precision 15 after the point gives 16 significant digits, so a 16th digit of 5 stands right
  // before the 'e'. For 0x1p-22f that is 2.384185791015625e-07: the writer rounds it to ...563,
  // the library to ...562.
  const auto R16 =
      std::to_chars(Buf, Buf + sizeof Buf, double(F), std::chars_format::scientific, 15);
  if (std::string_view(Buf, R16.ptr).find("5e") != std::string_view::npos) return;
  const auto R15 =
      std::to_chars(Buf, Buf + sizeof Buf, double(F), std::chars_format::scientific, 14);
  // The two texts spell exponents differently (E-007, e-07), so they are compared as doubles. A
  // double tells any two 15-digit decimals of this range apart, so nothing is lost by it.
  double Expected = 0, Got = 0;
  std::from_chars(Buf, R15.ptr, Expected);
  std::from_chars(Text.data(), Text.data() + Text.size(), Got);
  EXPECT_EQ(Got, Expected) << Text;
}

TEST(GeneralNumberForm, FloatsRoundTripBitExactly) {
  // The ends of the normal and subnormal ranges, and floats near the limits of the exponent form.
  // 1e15f is really 999999986991104, so it is still written plainly; 1e-4f lies just below its
  // limit and the next float just above.
  std::vector<float> Specials = {std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 std::nextafter(std::numeric_limits<float>::min(), 0.0f),
                                 1e15f,
                                 std::nextafter(1e15f, 0.0f),
                                 1e-4f,
                                 std::nextafter(1e-4f, 1.0f),
                                 0.0f,
                                 -0.0f};
  // The 4999 smallest subnormals, which have the fewest significant bits.
  for (uint32_t Bits = 1; Bits < 5000; ++Bits) Specials.push_back(std::bit_cast<float>(Bits));
  for (const float F : Specials) {
    ExpectRoundTrip(F);
    ExpectRoundTrip(-F);
  }
  // A fixed seed makes a failure repeat on the next run. Each 32-bit output is taken as the bits
  // of a float, so all exponents come up, and infinities and NaNs are skipped.
  std::mt19937 Random(20240611u);
  for (int I = 0; I < 200000; ++I) {
    const float F = std::bit_cast<float>(static_cast<uint32_t>(Random()));
    if (std::isfinite(F)) ExpectRoundTrip(F);
    // A failed ASSERT leaves only ExpectRoundTrip, not this loop, which would otherwise go on
    // through all the remaining values.
    if (HasFatalFailure()) return;
  }
}

// What the edits show: a float's value with its own few digits, not those of the double it
// widens to; any other value with the general form's 15 digits.
TEST(ShownNumberForm, FloatsShowTheirShortestDigits) {
  struct Case {
    long double Value;
    const char* Text;
  };
  // Value is a long double, so the writer can tell a float only by its value: 0.4f equals some
  // float exactly and gets its shortest digits, while 0.1L equals none. 16777217 is 2^24 + 1, the
  // first whole number no float holds.
  const Case Cases[] = {
      {0.4f, "0.4"},  // the material page's, not "0.400000005960464"
      {0.2f, "0.2"},  // the Nut's Width, not "0.200000002980232"
      {0.1f, "0.1"},
      {-0.35f, "-0.35"},
      {123456.7f, "123456.7"},
      {16777216.0f, "16777216"},
      {0.0001f, "0.0001"},
      {1e-5f, "1E-005"},
      {3.4e38f, "3.4E038"},
      {std::numeric_limits<float>::max(), "3.4028235E038"},
      {std::numeric_limits<float>::denorm_min(), "1E-045"},
      {1e15f, "1E015"},  // "1E15" reads back to this float (999999986991104)
      {0.0f, "0"},
      {-0.0f, "0"},
      {kNaN, "NAN"},
      {-kInf, "-INF"},
      // Values no float holds keep 15 digits, which hide the noise of arithmetic on them.
      {0.1L, "0.1"},
      {0.1L + 0.2L, "0.3"},
      {1.0L / 3, "0.333333333333333"},
      {16777217.0L, "16777217"},
      {1e300L, "1E300"},
  };
  for (const Case& C : Cases) EXPECT_EQ(FormatShownNumber(C.Value), C.Text);
  EXPECT_EQ(FormatShownNumber(1e-5f, 1), "1E-5");
}

TEST(ShownNumberForm, FloatsReadBackToThemselves) {
  // Zeros are left out: -0 is written as "0" and would come back with other bits.
  std::vector<float> Values = {std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(),
                               1e15f,
                               std::nextafter(1e15f, 0.0f),
                               1e-4f,
                               std::nextafter(1e-4f, 1.0f),
                               0.1f,
                               std::nextafter(0.1f, 1.0f)};
  std::mt19937 Random(20240612u);
  for (int I = 0; I < 200000; ++I) {
    const float F = std::bit_cast<float>(static_cast<uint32_t>(Random()));
    if (std::isfinite(F)) Values.push_back(F);
  }
  for (const float F : Values) {
    const std::string Text = FormatShownNumber(F);
    float Back = 0;
    ASSERT_TRUE(TryReadNumberPart(Text, Back)) << Text;
    ASSERT_EQ(std::bit_cast<uint32_t>(Back), std::bit_cast<uint32_t>(F)) << Text;
    // The same significant digits as the library's shortest form of the float.
    const auto Significant = [](std::string_view T) {
      // Sign, point, exponent, leading and trailing zeros are all dropped, so that the plain and
      // the exponent form of a number agree: "0.0001" and "1e-04" both give "1".
      std::string D;
      for (const char C : T.substr(0, T.find_first_of("Ee"))) {
        if (C >= '0' && C <= '9' && !(D.empty() && C == '0')) D += C;
      }
      while (!D.empty() && D.back() == '0') D.pop_back();
      return D;
    };
    char Buf[32];
    // F must go in as a float: widened to a double, its shortest form would have the double's
    // digits.
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, F, std::chars_format::scientific);
    EXPECT_EQ(Significant(Text), Significant(std::string_view(Buf, R.ptr))) << Text;
  }
}

TEST(NumberReading, AcceptsOnlyPlainDecimalNumbers) {
  struct Case {
    const char* Text;
    bool Ok;
    float Value;
  };
  // Spaces around a number are allowed, tabs and line breaks are not, and the NAN and INF that the
  // writers produce do not read back. Overflow has two outcomes: 1e39 fits the wider type and is
  // stored as infinity, while an exponent beyond that type too is refused. Underflow gives 0 and
  // succeeds.
  const Case Cases[] = {
      {"  1.5  ", true, 1.5f},
      {"+1.5E+2", true, 150.0f},
      {"-.5", true, -0.5f},
      {"5.", true, 5.0f},
      {".", true, 0.0f},
      {"2e-1", true, 0.2f},
      {"0.100000001490116", true, 0.1f},
      {"1e39", true, kInf},  // read wider, then stored as a float
      {"-1e39", true, -kInf},
      {"1e-50", true, 0.0f},
      {"0.000000000000000000000000000000000000000000000001", true, 0.0f},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"1,5", false, 0},
      {"1 000", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"e5", false, 0},
      {"\t1", false, 0},
      {"1\n", false, 0},
      {"NAN", false, 0},
      {"INF", false, 0},
      {"inf", false, 0},
      {"0x10", false, 0},
      {"1.5.2", false, 0},
      {"--1", false, 0},
      {"1e99999999999999999999", false, 0},  // beyond the extended range too
  };
  for (const Case& C : Cases) {
    // No case yields -7, so it shows that a refused text leaves the variable alone.
    float Value = -7;
    EXPECT_EQ(TryReadNumberPart(C.Text, Value), C.Ok) << '"' << C.Text << '"';
    EXPECT_EQ(Value, C.Ok ? C.Value : -7.0f) << '"' << C.Text << '"';
  }
  float Value = 0;
  ASSERT_TRUE(TryReadNumberPart("-0", Value));
  // -0 == 0 holds, so only the sign bit shows that the minus was kept.
  EXPECT_TRUE(std::signbit(Value));
}

TEST(VectorReaders, TryTextToVector) {
  struct Case {
    const char* Text;
    bool Ok;
    TAffineVector Expected;  // the vector starts as (7, 8, 9)
  };
  // The list ends at the first ')', without which nothing is read; a missing '(' is allowed. Parts
  // are stored from left to right until one is empty or bad, so "(1; ; 3)" leaves (1, 8, 9). Parts
  // after the third are ignored.
  const Case Cases[] = {
      {"(1; 2; 3)", true, {1, 2, 3}},
      {"(1; 2)", false, {1, 2, 9}},
      {"(1; 2; 3; 4)", true, {1, 2, 3}},
      {"(1; 2; 3", false, {7, 8, 9}},
      {"1;2;3)", true, {1, 2, 3}},
      {"pos (1; 2; 3) m", true, {1, 2, 3}},
      {"(1,5; 2; 3)", false, {7, 8, 9}},
      {"(1; ; 3)", false, {1, 8, 9}},
      {"(1; 2; 3; junk)", true, {1, 2, 3}},
      {"(1; 2) (3)", false, {1, 2, 9}},
      {"()", false, {7, 8, 9}},
      {"", false, {7, 8, 9}},
      {")(1; 2; 3)", false, {7, 8, 9}},
      {"((1; 2; 3)", false, {7, 8, 9}},
      {"(NAN; INF; -INF)", false, {7, 8, 9}},
      {"(-1.5E-3; +2; .)", true, {-1.5e-3f, 2, 0}},
  };
  for (const Case& C : Cases) {
    TAffineVector V{7, 8, 9};
    EXPECT_EQ(TryTextToVector(C.Text, V), C.Ok) << C.Text;
    EXPECT_EQ(V, C.Expected) << C.Text;
  }
}

TEST(VectorReaders, HostileTextsFailFast) {
  TAffineVector V{7, 8, 9};
  const std::string Long(1 << 20, '9');
  EXPECT_FALSE(TryTextToVector("(" + Long + "; 0; 0)", V));  // about 1e1048576: not a number
  EXPECT_FALSE(TryTextToVector("(" + std::string(1 << 20, ';') + ")", V));
  EXPECT_FALSE(TryTextToVector(std::string(1 << 20, '('), V));
  // In each text above reading ends before a first number is stored, so nothing has changed.
  EXPECT_EQ(V, (TAffineVector{7, 8, 9}));
  // Too small for even the widest type, this first part counts as 0 and not as an error.
  EXPECT_TRUE(TryTextToVector("(0." + std::string(1 << 20, '0') + "1; 1; 2)", V));
  EXPECT_EQ(V, (TAffineVector{0, 1, 2}));
}

TEST(VectorReaders, TryTextToXYZSetsAllOrZeroes) {
  float X = 7, Y = 8, Z = 9;
  // The 1 is readable, yet X is zeroed with the others.
  EXPECT_FALSE(TryTextToXYZ("(1; x; 3)", X, Y, Z));
  EXPECT_EQ(X, 0);
  EXPECT_EQ(Y, 0);
  EXPECT_EQ(Z, 0);
  EXPECT_TRUE(TryTextToXYZ(FormatXYZ(0.1f, -2e-30f, 3e30f), X, Y, Z));
  EXPECT_EQ(X, 0.1f);
  EXPECT_EQ(Y, -2e-30f);
  EXPECT_EQ(Z, 3e30f);
}

TEST(VectorReaders, TextToVector4) {
  TVector V{7, 8, 9, 10};
  // Here an empty part is skipped and keeps its component, and a short list leaves the rest: Y
  // stays 8 and W stays 10.
  TextToVector4("(1; ; 3)", V);
  EXPECT_EQ(V, (TVector{1, 8, 3, 10}));

  V = {7, 8, 9, 10};
  TextToVector4("(1; 2; 3; 4; junk)", V);  // a fifth part is never looked at
  EXPECT_EQ(V, (TVector{1, 2, 3, 4}));

  V = {7, 8, 9, 10};
  try {
    TextToVector4("(1; 2; x3; 4)", V);
    FAIL() << "no error";
  } catch (const EConvertError& E) {
    // The part is quoted untrimmed, with the space that followed the ';'.
    EXPECT_STREQ(E.what(), "' x3' is not a valid floating point value");
  }
  // 1 and 2 were stored before the throw; the 4 after the bad part was not.
  EXPECT_EQ(V, (TVector{1, 2, 9, 10}));

  // The message of a huge bad part stays short.
  try {
    TextToVector4("(" + std::string(100000, 'x') + ")", V);
    FAIL() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_LT(std::string(E.what()).size(), 120u);
  }
}

TEST(MatrixReaders, TryTextToMatrixStopsAtTheFirstBadPart) {
  TMatrix M = IdentityHmgMatrix;
  // Values that are neither the identity's nor the text's show that these two cells were left
  // alone.
  M[0][2] = M[0][3] = 7;
  TryTextToMatrix("(1; 2; bad; 4)", M);
  TMatrix Expected = IdentityHmgMatrix;
  Expected[0] = {1, 2, 7, 7};
  EXPECT_EQ(M, Expected);

  M = IdentityHmgMatrix;
  TryTextToMatrix("(5; ; 6)", M);  // an empty part stops it too
  Expected = IdentityHmgMatrix;
  Expected[0][0] = 5;
  EXPECT_EQ(M, Expected);
}

TEST(MatrixReaders, TextToMatrixSkipsEmptyPartsAndThrowsOnBadOnes) {
  TMatrix M = IdentityHmgMatrix;
  // Empty parts still count as positions: the 3 is the sixth part, index 5 = 1 * 4 + 1, so it
  // lands in row 1, column 1.
  TextToMatrix("(2; ; ; ; ; 3)", M);
  TMatrix Expected = IdentityHmgMatrix;
  Expected[0][0] = 2;
  Expected[1][1] = 3;
  EXPECT_EQ(M, Expected);
  EXPECT_THROW(TextToMatrix("(1; 2; 3; 4; 5; 1,5)", M), EConvertError);
  // The fifth part was stored before the sixth, "1,5", threw.
  EXPECT_EQ(M[1][0], 5);
}

TEST(MatrixReaders, FormatMatrixReadsBackCompletely) {
  TMatrix M;
  // Multiplying by -3.7 each time gives every cell its own value with alternating signs, so
  // swapped or skipped cells would show.
  float Next = 0.1f;
  for (auto& Row : M)
    for (float& Value : Row) Value = Next *= -3.7f;
  M[3][3] = std::numeric_limits<float>::denorm_min();
  // Only spaces can separate rows that are to be read back, since the separator becomes part of
  // the next number's text.
  for (const char* Separator : {"", " ", "   "}) {
    const std::string Text = FormatMatrix(M, Separator);
    // The last ';' leaves an empty seventeenth part, which must neither change a cell nor make
    // TextToMatrix throw.
    ASSERT_EQ(Text.substr(Text.size() - 2), ";)");
    TMatrix Back = IdentityHmgMatrix;
    TryTextToMatrix(Text, Back);
    EXPECT_EQ(Back, M) << Text;
    Back = IdentityHmgMatrix;
    TextToMatrix(Text, Back);
    EXPECT_EQ(Back, M) << Text;
  }
}

}  // namespace
