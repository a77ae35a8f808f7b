/*
 * Pins down the string helpers with literal inputs and results: character tables, searches, marker
 * and bracket extraction, filters, tokens and replacements. Positions count from 1 and a failed
 * search gives 0, except that the bracket search answers -1. Several calls also change a string or
 * position passed to them, so those variables are checked next to the result. One larger test
 * compares whole-word replacement with a slow loop written out in the test itself.
 */
#include "common/string_toolkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const TStringManager& SM = StrMan();

TEST(StringTables, AsciiClassesAndMaps) {
  const auto& T = StringManagerTables();
  EXPECT_EQ(T.UpperMap[uint8_t('a')], 'A');
  EXPECT_EQ(T.LowerMap[uint8_t('Z')], 'z');
  EXPECT_EQ(T.UpperMap[0xE9], 0xE9);  // 8-bit codes are left alone
  EXPECT_EQ(T.CharClass[uint8_t('A')], ccLocaleUpper | ccUpperAZ);
  EXPECT_EQ(T.CharClass[uint8_t('e')], ccLocaleLower | ccLowerAZ | ccFloat);
  EXPECT_EQ(T.CharClass[uint8_t('5')], ccDigit | ccSignDigit | ccNumber | ccFloat);
  EXPECT_EQ(T.CharClass[uint8_t(',')], ccPunct | ccNumber | ccFloat | ccNonAlnum);
  EXPECT_EQ(T.CharClass[uint8_t('`')], ccPunct);  // the back-quote is no word delimiter
  EXPECT_EQ(T.CharClass[0], ccControl);
  EXPECT_EQ(T.CharClass[9], ccControl | ccNonAlnum);
  EXPECT_EQ(T.CharClass[127], 0);
  // The count over all 256 codes catches a stray or lost delimiter that single-character checks
  // would miss.
  int Delimiters = 0;
  for (int C = 0; C < 256; ++C) Delimiters += WordDelimiters().test(C);
  EXPECT_EQ(Delimiters, 63);
  EXPECT_TRUE(InCharSet(WordDelimiters(), '_'));
}

TEST(StringSearch, FindFamilies) {
  EXPECT_EQ(SM.FindExact("b", "abcb", 0), 2);
  EXPECT_EQ(SM.FindExact("b", "abcb", 3), 4);
  EXPECT_EQ(SM.FindExact("b", "abcb", 5), 0);
  EXPECT_EQ(SM.FindExact("", "abcb", 1), 0);
  EXPECT_EQ(SM.FindNoCase("CB", "abcb", 1), 3);
  EXPECT_EQ(SM.FindFrom("CB", "abcb", false, 1), 0);
  EXPECT_EQ(SM.FindFrom("CB", "abcb", true, 1), 3);
  EXPECT_EQ(SM.FindLast("ab", "abab", 0), 3);
  // A last argument of 0 searches back from the end and finds 3; a limit of 2 leaves only the
  // match at 1.
  EXPECT_EQ(SM.FindLast("ab", "abab", 2), 1);
  EXPECT_EQ(SM.FindLast("abc", "ab", 0), 0);
  // A start below 1 acts as the beginning of the string, and one past the end finds nothing.
  EXPECT_EQ(SM.CharPos('c', "abcc", -5), 3);
  EXPECT_EQ(SM.CharPos('c', "abcc", 9), 0);
}

TEST(StringSearch, TextAroundMarkers) {
  // When the marker is missing, the "before" calls return the whole text and the "after" calls
  // return nothing.
  EXPECT_EQ(SM.TextBefore(";", "abc", 1), "abc");
  EXPECT_EQ(SM.TextAfter(";", "abc", 1), "");
  EXPECT_EQ(SM.TextBeforeLast(";", "abc"), "abc");
  EXPECT_EQ(SM.TextAfterLast(";", "abc"), "");
  EXPECT_EQ(SM.TextBefore(";", "a;b;c", 1), "a");
  // Starting at 3 passes over the first semicolon, at 2, so the text after the one at 4 is
  // returned.
  EXPECT_EQ(SM.TextAfter(";", "a;b;c", 3), "c");
  EXPECT_EQ(SM.TextBeforeLast(";", "a;b;c"), "a;b");
  EXPECT_EQ(SM.TextAfterLast(";", "a;b;c"), "c");
}

TEST(StringBrackets, BracketText) {
  struct Case {
    std::string S, Expected;
  };
  // With position 0 the last pair counts: "[a][b]" gives "b". Nested pairs are balanced, so
  // "a[x[2]]" gives "x[2]", while in "[[a]" the closing bracket takes the nearest opening one.
  const std::vector<Case> Cases = {
      {"name[12]", "12"}, {"a[x[2]]", "x[2]"}, {"a[]", ""},   {"a]b[", ""},
      {"abc", ""},        {"[a][b]", "b"},     {"[[a]", "a"},
  };
  for (const auto& C : Cases) EXPECT_EQ(SM.BracketText('[', ']', C.S, 0), C.Expected) << C.S;
  // Position 3 is the first closing bracket, which keeps the second pair out of the search.
  EXPECT_EQ(SM.BracketText('[', ']', "[a][b]", 3), "a");
}

TEST(StringBrackets, EqualOpenAndClosePairLastTwo) {
  int32_t From = 0, InnerEnd = 0;
  const std::string S = "say \"one\" and \"two\"";
  // The NUL closing bracket makes the quote close itself. The last two quotes stand at 15 and 19,
  // so the inner text runs from 16 to 18; From goes in as 0 and comes back as the inner start.
  EXPECT_EQ(SM.FindMatchingBracket('"', '\0', S, From, InnerEnd), 16);
  EXPECT_EQ(From, 16);
  EXPECT_EQ(InnerEnd, 18);
  EXPECT_EQ(SM.BracketText('"', '"', S, 0), "two");
  From = 5;
  // A NUL opening bracket cannot be matched, and the failure also overwrites the InnerEnd left by
  // the earlier call.
  EXPECT_EQ(SM.FindMatchingBracket('\0', ']', "a[b]", From, InnerEnd), -1);
  EXPECT_EQ(InnerEnd, -1);
}

TEST(StringFilters, ClassesAndSets) {
  EXPECT_EQ(SM.DigitsOnly("a1-2.3e"), "123");
  // The minus, the point and the "e" stay because they count as float characters; the "a" does
  // not.
  EXPECT_EQ(SM.KeepCharClass("a1-2.3e", ccFloat), "1-2.3e");
  // The final true also upper-cases what is left.
  EXPECT_EQ(SM.RemoveChars("a-b_c", CharSetOf("-_"), true), "ABC");
  EXPECT_EQ(SM.ReplaceChars("a-b_c", CharSetOf("-_"), ' '), "a b c");
  EXPECT_EQ(SM.TrimRightChars("ab  \t", CharSetOf(" \t")), "ab");
  EXPECT_EQ(SM.TrimRightChars("  ", CharSetOf(" ")), "");
  EXPECT_EQ(TrimRightCharSet(CharSetOf("0"), "1200"), "12");
  EXPECT_EQ(SM.CutRight("abcd", 1), "abc");
  EXPECT_EQ(SM.CutRight("abcd", 4), "");
  // A negative count cuts nothing, whereas a count equal to the length empties the string.
  EXPECT_EQ(SM.CutRight("abcd", -1), "abcd");
  EXPECT_EQ(SM.LastChar(""), '\0');
  EXPECT_EQ(SM.LastChar("ab"), 'b');
  std::string S = "MiXed";
  SM.UpperCaseInPlace(S);
  EXPECT_EQ(S, "MIXED");
  SM.LowerCaseInPlace(S);
  EXPECT_EQ(S, "mixed");
}

TEST(StringTokens, NextToken) {
  struct Case {
    std::string In;
    bool Skip;
    std::string Token, Rest;
  };
  // Skip only concerns a delimiter at the front: without it ",a,b" yields an empty token. After a
  // token just one delimiter is consumed, so "a,,b" leaves ",b".
  const std::vector<Case> Cases = {
      {",a,b", true, "a", "b"},  {",a,b", false, "", "a,b"}, {"abc", true, "abc", ""},
      {"a,,b", true, "a", ",b"}, {"", true, "", ""},
  };
  for (const auto& C : Cases) {
    // NextToken shortens its argument, so each case works on a copy.
    std::string S = C.In;
    EXPECT_EQ(SM.NextToken(",", S, C.Skip), C.Token) << C.In;
    EXPECT_EQ(S, C.Rest) << C.In;
  }
  std::string S = "a::b";
  EXPECT_EQ(SM.NextToken("::", S, false), "a");
  EXPECT_EQ(S, "b");
}

TEST(StringTokens, CollapseSpaces) {
  EXPECT_EQ(SM.CollapseSpaces("  a\t\nb ", false), "a b");
  EXPECT_EQ(SM.CollapseSpaces(" \t\r\n ", false), "");
  EXPECT_EQ(SM.CollapseSpaces("x  y z", true), "X Y Z");
}

TEST(StringReplace, WholeWords) {
  struct Case {
    std::string Old, New, S;
    bool IgnoreCase, KeepCase;
    std::string Expected;
  };
  // The underscore is a delimiter, which is why "bd_1" becomes "x_1" but "abd" stays. With
  // KeepCase, "CAT" gives "DOG" and "Cat" gives "Dog", while the mixed "cAT" takes the new text as
  // written. A single capital counts as a capitalised word: "A" gives "Xy", not "XY".
  const std::vector<Case> Cases = {
      {"bd", "x", "BD+abd bd_1 bd", true, false, "x+abd x_1 x"},
      {"bd", "x", "BD+abd bd_1 bd", false, false, "BD+abd x_1 x"},
      {"bc", "x", "abc b", false, false, "abc b"},
      {"cat", "dog", "CAT Cat cat cAT", true, true, "DOG Dog dog dog"},
      {"a", "xy", "A a", true, true, "Xy xy"},
      // The boundary before a word is judged on the text already replaced.
      {"a", "b_", "a a", false, false, "b_ b_"},
      {"a", "bb", "a-a", false, false, "bb-bb"},
      {"a", "", "a a", false, false, " "},
      {"x`y", "z", "x`y", false, false, "z"},
      {"x", "z", "x`y", false, false, "x`y"},  // the back-quote joins words
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(SM.ReplaceWholeWords(C.Old, C.New, C.S, C.IgnoreCase, C.KeepCase), C.Expected)
        << C.Old << " in " << C.S;
  }
}

TEST(StringReplace, EngineFlagsAndStart) {
  std::string S = "aaaa";
  int32_t Start = 2;
  // The match at 2 turns "aaaa" into "aba"; the one "a" left after it is too short for another.
  EXPECT_EQ(SM.ReplaceText("aa", "b", S, Start, 0, TCharSet()), 1);
  EXPECT_EQ(S, "aba");
  EXPECT_EQ(Start, 2);
  S = "abc";
  Start = 3;
  EXPECT_EQ(SM.ReplaceText("bc", "x", S, Start, 0, TCharSet()), 0);  // no room
  EXPECT_EQ(Start, 0);
  EXPECT_EQ(S, "abc");
  Start = 1;
  EXPECT_EQ(SM.ReplaceText("", "x", S, Start, 0, TCharSet()), 0);
  EXPECT_EQ(Start, 0);
  // Whole words only with a delimiter set.
  S = "abab";
  Start = 1;
  // With an empty delimiter set the flag has no effect, so both adjoining "ab" are replaced.
  EXPECT_EQ(SM.ReplaceText("ab", "x", S, Start, rfWholeWords, TCharSet()), 2);
  EXPECT_EQ(S, "xx");
}

TEST(StringReplace, ManyGrowingReplacementsMatchOneByOne) {
  std::string Text;
  // "key_" is a hit because the underscore ends the word, and "keyx" is not.
  for (int I = 0; I < 3000; ++I) Text += (I % 7 == 0) ? "key_ keyx " : "key ";
  std::string Expected = Text;
  // This ends only because the replacement does not contain "key"; otherwise each round would
  // create new work.
  for (;;) {
    const std::string& Copy = Expected;
    // One occurrence at a time, left to right.
    const int32_t P = [&] {
      for (size_t I = 0; I + 3 <= Copy.size(); ++I) {
        const bool Before = I == 0 || InCharSet(WordDelimiters(), Copy[I - 1]);
        const bool After = I + 3 == Copy.size() || InCharSet(WordDelimiters(), Copy[I + 3]);
        // The index is returned one higher so that 0 can mean no match.
        if (Before && After && Copy.compare(I, 3, "key") == 0) return int32_t(I + 1);
      }
      return int32_t(0);
    }();
    if (P == 0) break;
    Expected.replace(size_t(P) - 1, 3, "longer_WORD");
  }
  EXPECT_EQ(SM.ReplaceWholeWords("key", "longer_WORD", Text, false, false), Expected);
}

TEST(StringPlain, PositionsAndCopies) {
  EXPECT_EQ(LastPosFrom("ab", "abab", 4), 3);
  EXPECT_EQ(LastPosFrom("ab", "abab", 2), 1);
  // Unlike FindLast, a limit of 0 here finds nothing instead of searching the whole text.
  EXPECT_EQ(LastPosFrom("ab", "abab", 0), 0);
  EXPECT_EQ(LastPosFrom("", "abab", 3), 0);
  EXPECT_EQ(PosFrom("ab", "abab", -3), 1);
  EXPECT_EQ(PosFrom("ab", "abab", 2), 3);
  EXPECT_EQ(PosFrom("", "abab", 1), 0);
  EXPECT_EQ(CopyBefore("b", "abab", 3), "aba");
  EXPECT_EQ(CopyBefore("z", "abab", 1), "abab");
  // The limit of 2 excludes the "a" at 3, so the copy begins after the one at 1.
  EXPECT_EQ(CopyAfterLast("a", "abab", 2), "bab");
  // A missing marker gives back the whole text here, whereas TextAfterLast returns an empty one.
  EXPECT_EQ(CopyAfterLast("z", "abab", 9), "abab");
  std::string L, R;
  EXPECT_TRUE(SplitAtDelimiter("=", "key=va=l", L, R));
  EXPECT_EQ(L, "key");
  EXPECT_EQ(R, "va=l");
  // On failure the left part receives the whole text and the right part is cleared, replacing the
  // earlier "va=l".
  EXPECT_FALSE(SplitAtDelimiter("=", "key", L, R));
  EXPECT_EQ(L, "key");
  EXPECT_EQ(R, "");
}

TEST(StringPlain, ReplaceBetweenAndTextBetween) {
  struct Case {
    std::string S, Expected;
  };
  const std::vector<Case> Cases = {
      {"a<b>c", "a<X>c"},
      {"a<b>c<d>e", "a<X>e"},
      // A missing marker, or markers in the wrong order, leave the text as it was.
      {"abc", "abc"},
      {"a<bc", "a<bc"},
      {"ab>c", "ab>c"},
      {"a>b<c", "a>b<c"},
      {"<>", "<X>"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ReplaceBetween("<", "X", ">", C.S), C.Expected) << C.S;
  EXPECT_EQ(TextBetween("<", ">", "a<b>c<d>", 1), "b");
  // From 3 the marker at 2 is already passed, so the pair around "d" is used.
  EXPECT_EQ(TextBetween("<", ">", "a<b>c<d>", 3), "d");
  EXPECT_EQ(TextBetween("<", ">", "a<b", 1), "");
  EXPECT_EQ(TextBetween("[", "]", "x", 1), "");
}

TEST(StringPlain, TrailingDigits) {
  // Only the digits at the very end go, so "a1b2" keeps its 1; both functions must agree.
  for (const auto& [In, Out] : std::vector<std::pair<std::string, std::string>>{
           {"shot05", "shot"}, {"abc", "abc"}, {"123", ""}, {"", ""}, {"a1b2", "a1b"}}) {
    EXPECT_EQ(StripTrailingDigits(In), Out);
    EXPECT_EQ(CutTrailingDigits(In), Out);
  }
}

}  // namespace
