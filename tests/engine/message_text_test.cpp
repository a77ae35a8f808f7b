#include "engine/message_text.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace {

using namespace std::string_literals;

TEST(MessageText, PrintableBytesEscapesAllButPrintableAscii) {
  struct Case {
    std::string Bytes, Printed;
  };
  const Case cases[] = {
      {"v 1.0 2.0", "v 1.0 2.0"},
      {"", ""},
      // A NUL does not end the text.
      {"ab\0cd"s, "ab\\x00cd"},
      {"\0\0\0\0"s, "\\x00\\x00\\x00\\x00"},
      {"a\rb\nc\td", "a\\rb\\nc\\td"},
      {"\x1B[2J\x7F", "\\x1B[2J\\x7F"},
      // UTF-16 with its byte-order mark, and UTF-8 beyond ASCII.
      {"\xFF\xFEv\0 \0"s, "\\xFF\\xFEv\\x00 \\x00"},
      {"W\xC3\xBCrfel", "W\\xC3\\xBCrfel"},
      {"C:\\tex\\wood.bmp", "C:\\tex\\wood.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Printed);
    const std::string printed = PrintableBytes(c.Bytes);
    EXPECT_EQ(printed, c.Printed);
    // Every byte of the result is printable, so no way of showing it cuts it.
    for (char ch : printed) EXPECT_TRUE(ch >= 0x20 && ch <= 0x7E);
  }
}

TEST(MessageText, DisplayLineBreaksTurnsEveryLineEndIntoOneLineFeed) {
  EXPECT_EQ(DisplayLineBreaks("read while reading\rthe database."),
            "read while reading\nthe database.");
  EXPECT_EQ(DisplayLineBreaks("a\r\nb\nc\r"), "a\nb\nc\n");
  EXPECT_EQ(DisplayLineBreaks("\r\r\n\n"), "\n\n\n");
  EXPECT_EQ(DisplayLineBreaks("plain"), "plain");
}

TEST(MessageText, ExceptionTextSaysWhenMemoryRanOut) {
  EXPECT_EQ(ExceptionText(std::bad_alloc()), "Not enough memory.");
  EXPECT_EQ(ExceptionText(std::bad_array_new_length()), "Not enough memory.");
  // The program's own refusals keep their words, "too many" ones included.
  EXPECT_EQ(ExceptionText(std::length_error("Too many spline copies")), "Too many spline copies");
  EXPECT_EQ(ExceptionText(std::runtime_error("Error! Bad file.")), "Error! Bad file.");
}

}  // namespace
