/*
 * Checks that comparison, prefix test and case conversion treat only A-Z and a-z as having case
 * and leave other bytes as they are. Tables of pairs cover the comparisons, and the
 * single-character conversions run over all 256 byte values.
 */
#include "engine/ascii_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AsciiText, SameTextIgnoresOnlyTheCaseOfAsciiLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // The bracket and brace, the at sign and backquote, and the bytes C4 and E4 differ by 32 just as
  // 'A' and 'a' do, so folding by that bit alone would wrongly match them.
  const std::vector<Case> cases = {
      {"Box01", "box01", true},   {"BOX", "box", true},    {"Box", "Box ", false}, {"", "", true},
      {"a[", "A{", false},        {"\xC4", "\xE4", false},  // not ASCII
      {"Mesh_1", "MESH_1", true}, {"@", "`", false},       {"Z", "z", true},
  };
  for (const Case& c : cases) EXPECT_EQ(SameTextAscii(c.a, c.b), c.same) << c.a << " / " << c.b;
  // A text with an embedded zero byte is compared whole, not up to the zero.
  EXPECT_FALSE(SameTextAscii(std::string("a\0b", 3), std::string("A\0C", 3)));
}

TEST(AsciiText, StartsTextIgnoresOnlyTheCaseOfAsciiLetters) {
  struct Case {
    const char* Text;
    const char* Prefix;
    bool Starts;
  };
  const std::vector<Case> cases = {
      {"Skin=a.pcx", "skin=", true}, {"SKIN=", "Skin=", true}, {"Skin", "Skin=", false},
      {"anything", "", true},        {"", "", true},           {"\xC4x", "\xE4", false},
      {" Skin=", "Skin=", false},    {"[x", "{", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartsTextAscii(c.Text, c.Prefix), c.Starts) << c.Text << " / " << c.Prefix;
}

TEST(AsciiText, FoldingChangesOnlyAsciiLetters) {
  // The counter is an int because a char could not reach 256 to end the loop.
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    const bool upper = i >= 'A' && i <= 'Z';
    const bool lower = i >= 'a' && i <= 'z';
    EXPECT_EQ(LowerAscii(c), upper ? static_cast<char>(i + 32) : c) << i;
    EXPECT_EQ(UpperAscii(c), lower ? static_cast<char>(i - 32) : c) << i;
  }
  EXPECT_EQ(LowerAsciiText("Tex\xC4.BMP"), "tex\xC4.bmp");
  EXPECT_EQ(UpperAsciiText("newmtl Stone_1"), "NEWMTL STONE_1");
}

}  // namespace
