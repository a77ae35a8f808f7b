/*
 * Checks conversions of numbers, colours, booleans and streams to text, and of hex text back to
 * numbers. Most tests walk a table of literal cases; doubles are also sent through hex and back
 * with a fixed random seed, so a failure can be repeated. The dump tests read from a QBuffer whose
 * position sets the first offset shown and is checked afterwards, so the order of seeks and calls
 * within a test matters.
 */
#include "common/text_conversions.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

TEST(HexTexts, WordsBytesAndCardinals) {
  EXPECT_EQ(WordToHex(0xABCD), "ABCD");
  EXPECT_EQ(WordToHex(0x00F), "000F");

  struct WordCase {
    const char* Text;
    uint16_t Value;
  };
  // Missing digits are filled with zeros on the right, surplus ones are dropped, and a character
  // that is no hex digit reads as 0: "g1x2" becomes 0102.
  for (const WordCase C :
       {WordCase{"AB", 0xAB00}, WordCase{"ABC", 0xABC0}, WordCase{"abcd", 0xABCD},
        WordCase{"ABCDE", 0xABCD}, WordCase{"", 0}, WordCase{"g1x2", 0x0102}})
    EXPECT_EQ(HexToWord(C.Text), C.Value) << C.Text;

  struct CardinalCase {
    const char* Text;
    int32_t MaxDigits;
    uint32_t Value;
  };
  // Digits are taken in whole pairs here, unlike in HexToWord: a limit of 3 reads only "12", and
  // the lone last 1 of "ABCDEF1" is dropped. The limit is held between 0 and 8.
  const CardinalCase Cardinals[] = {
      {"12345678", 4, 0x12340000},    {"12345678", 3, 0x12000000},
      {"ABCDEF1", 8, 0xABCDEF00},     {"AB", 8, 0xAB000000},
      {"123456789A", 99, 0x12345678}, {"12345678", -5, 0},
      {"fFfFfFfF", 8, 0xFFFFFFFF},    {"", 8, 0},
  };
  for (const CardinalCase& C : Cardinals)
    EXPECT_EQ(HexToCardinal(C.Text, C.MaxDigits), C.Value) << C.Text << " " << C.MaxDigits;

  struct ByteCase {
    const char* Text;
    uint8_t Value;
  };
  // A lone digit is the high half of the byte, so "F" gives F0.
  for (const ByteCase C : {ByteCase{"g1", 0x01}, ByteCase{"F", 0xF0}, ByteCase{"", 0},
                           ByteCase{"ff", 0xFF}, ByteCase{"7f9", 0x7F}})
    EXPECT_EQ(HexPairToByte(C.Text), C.Value) << C.Text;
}

TEST(HexTexts, DoubleBitsRoundTrip) {
  EXPECT_EQ(DoubleToHex(1.0), "3FF0000000000000");
  EXPECT_EQ(DoubleToHex(-0.0), "8000000000000000");
  // The unpaired third digit is dropped, leaving 3F as the top byte.
  EXPECT_EQ(std::bit_cast<uint64_t>(HexToDouble("3FF")), 0x3F00000000000000u);
  EXPECT_EQ(std::bit_cast<uint64_t>(HexToDouble("3ff0000000000000ffff")), 0x3FF0000000000000u);
  EXPECT_EQ(std::bit_cast<uint64_t>(HexToDouble("")), 0u);

  std::mt19937_64 Random(7);
  for (int I = 0; I < 100000; ++I) {
    // The first sixteen patterns are infinity and fifteen NaNs, which random bits would rarely
    // hit. Bits are compared, not values, because a NaN never equals itself.
    const uint64_t Bits = I < 16 ? 0x7FF0000000000000u + static_cast<uint64_t>(I) : Random();
    const std::string Text = DoubleToHex(std::bit_cast<double>(Bits));
    ASSERT_EQ(std::bit_cast<uint64_t>(HexToDouble(Text)), Bits) << Text;
  }
}

TEST(HexTexts, Colours) {
  // The top byte is cleared while the lowest and third bytes change places.
  EXPECT_EQ(SwapRedBlue(0xAABBCCDD), 0x00DDCCBBu);
  // Red sits in the lowest byte of the number but comes first in the text.
  EXPECT_EQ(ColorToHexRGB(0x0000FF), "FF0000");
  EXPECT_EQ(ColorToHexRGB(0xFF123456), "563412");
  EXPECT_EQ(ColorToHexRGB(0), "000000");
}

TEST(BooleanTexts, BothForms) {
  EXPECT_EQ(BoolToText(false, false), "0");
  EXPECT_EQ(BoolToText(true, false), "-1");
  EXPECT_EQ(BoolToText(false, true), "false");
  EXPECT_EQ(BoolToText(true, true), "true");
}

TEST(FloatToWidthStr, EveryBranch) {
  struct Case {
    int32_t Width;
    long double Value;
    const char* Text;
  };
  // Each text ends in a tag: a character for the form used, the width and the decimals. A minus
  // sign takes one place from that width, so 3.14159 shows z8_6 and -3.14159 shows z7_5.
  const Case Cases[] = {
      {8, 3.14159L, "3.141590 z8_6"},   {8, 123.456L, "123.4560 #8_4"},
      {8, 0.0123L, "0.012300 m8_6"},    {8, 0.000123L, "1.230E-4 e8_3"},
      {5, 123456, "1.2E5 _5_1"},        {3, 123456, "1.2E5 _5_1"},  // widths below 5 count as 5
      {8, 0, "0.000000 z8_6"},          {8, -3.14159L, "-3.14159 z7_5"},
      {8, 996, " 996.000 #8_3"},  // 996 counts as 1.0E3: one place to spare, padded
      {10, 42, "42.0000000 #10_7"},     {8, 2.5e12L, "2.500E12 _9_3"},
      {8, 1.5e10L, "15.000E9 !8_3"},  // E = 10 is written one lower
      {5, 1e11L, "10E10 !6_0"},       // no room for decimals: lowered as well
      {8, -0.000123L, "-1.23E-4 e7_2"}, {8, -0.0123L, "-0.01230 m7_5"},
      {8, 9.96L, " 9.96000 #8_5"},  // 9.96 counts as 1.0E1
  };
  for (const Case& C : Cases) EXPECT_EQ(FloatToWidthStr(C.Width, C.Value), C.Text) << C.Text;

  // The ends of the extended range: the power of ten must not overflow on the way.
  EXPECT_EQ(FloatToWidthStr(20, std::numeric_limits<long double>::max()),
            "1.1897314953572E4932 _23_13");
  // This is the smallest subnormal of the 80-bit extended type, so the case needs a platform whose
  // long double has that format.
  EXPECT_EQ(FloatToWidthStr(20, std::numeric_limits<long double>::denorm_min()),
            "3.645199531882E-4951 e20_12");

  // Width is held at 100 and the fixed form at 18 decimals; the tag shows what was asked.
  const std::string Wide = FloatToWidthStr(1000, 0.5L);
  // Eighty blanks and the twenty characters of the number make up the 100 places.
  EXPECT_EQ(Wide, std::string(80, ' ') + "0.500000000000000000 m100_98");
}

TEST(FloatToWidthStr, NonFiniteValuesAreNamedNotRaised) {
  constexpr long double Inf = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(FloatToWidthStr(8, Inf), "     INF");
  EXPECT_EQ(FloatToWidthStr(8, -Inf), "    -INF");
  EXPECT_EQ(FloatToWidthStr(8, std::numeric_limits<long double>::quiet_NaN()), "     NAN");
  // Width 0 is raised to 5 here too, hence two blanks before the name.
  EXPECT_EQ(FloatToWidthStr(0, Inf), "  INF");
}

class HexDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Codes 60 to 79 are all printable, so the character column can be compared as plain text.
    for (int I = 0; I < 20; ++I) Data.append(static_cast<char>(60 + I));
    Buffer.setData(Data);
    ASSERT_TRUE(Buffer.open(QIODevice::ReadOnly));
  }
  QByteArray Data;
  QBuffer Buffer;
};

TEST_F(HexDumpTest, TwoLinesForTwentyBytes) {
  const std::string Expected =
      "00000000  3C 3D 3E 3F 40 41 42 43  44 45 46 47 48 49 4A 4B   <=>?@ABCDEFGHIJK\r\n"
      "00000010  4C 4D 4E 4F                                        LMNO            ";
  EXPECT_EQ(HexDumpStream(Buffer, 100, 0, false, false), Expected);
  EXPECT_EQ(Buffer.pos(), 20);

  ASSERT_TRUE(Buffer.seek(0));
  // With both flags set, the position returns to where it was and a closing line is added, because
  // the stream ends before 100 bytes.
  EXPECT_EQ(HexDumpStream(Buffer, 100, 0, true, true),
            Expected + "\r\n< Stream finished. Readed: 20 byte >");
  EXPECT_EQ(Buffer.pos(), 0);

  // Exactly MaxCount bytes: no closing line.
  EXPECT_EQ(HexDumpStream(Buffer, 20, 0, true, true), Expected);
}

TEST_F(HexDumpTest, OffsetIndentAndPartialRead) {
  ASSERT_TRUE(Buffer.seek(5));
  // The offset shown is the stream position, 5, not a count from the dump's start. The padding
  // completes the third byte's cell, fills thirteen absent cells of three characters and adds the
  // gap in the middle of the line.
  EXPECT_EQ(
      HexDumpStream(Buffer, 3, 2, false, true),
      "  00000005  41 42 43" + std::string(1 + 13 * 3 + 1, ' ') + "  ABC" + std::string(13, ' '));
  EXPECT_EQ(Buffer.pos(), 8);
}

TEST_F(HexDumpTest, EmptyAtTheEndOrForNoCount) {
  ASSERT_TRUE(Buffer.seek(20));
  EXPECT_EQ(HexDumpStream(Buffer, 100, 4, false, true), "");
  EXPECT_EQ(Buffer.pos(), 20);
  ASSERT_TRUE(Buffer.seek(3));
  EXPECT_EQ(HexDumpStream(Buffer, 0, 0, false, true), "");
  EXPECT_EQ(HexDumpStream(Buffer, -1, 0, false, true), "");
  EXPECT_EQ(Buffer.pos(), 3);
}

TEST(HexDump, CharacterColumnShowsOnly32To191) {
  struct Case {
    uint8_t Byte;
    const char* Hex;
    char Shown;
  };
  for (const Case C :
       {Case{200, "C8", '.'}, Case{65, "41", 'A'}, Case{191, "BF", '\xBF'}, Case{192, "C0", '.'},
        Case{31, "1F", '.'}, Case{32, "20", ' '}, Case{0, "00", '.'}}) {
    // The buffer works on this array itself, so the array must outlive it.
    QByteArray Data(1, static_cast<char>(C.Byte));
    QBuffer Buffer(&Data);
    ASSERT_TRUE(Buffer.open(QIODevice::ReadOnly));
    const std::string Text = HexDumpStream(Buffer, 1, 0, false, false);
    // Offset, gap, hex column, gap and character column; the shown character therefore stands at
    // index 61.
    ASSERT_EQ(Text.size(), 8u + 2 + 49 + 2 + 16);
    EXPECT_EQ(Text.substr(10, 3), std::string(C.Hex) + " ");
    EXPECT_EQ(Text[8 + 2 + 49 + 2], C.Shown);
  }
}

TEST(HexDump, ReadErrorsReachTheCaller) {
  QByteArray Data(10, 'x');
  QBuffer Closed(&Data);  // never opened: reads give nothing
  EXPECT_THROW(HexDumpStream(Closed, 5, 0, false, false), EReadError);
}

}  // namespace
