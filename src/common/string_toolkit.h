#pragma once

// The program's own toolkit over 8-bit strings: case maps and a character-class table, searches
// from a position, text around markers, bracket matching backwards with nesting, filters, token
// splitting, blank collapsing and whole-word replacement. Positions are 1-based; 0 means "not
// found". Case mapping and classes follow ASCII rules, the same on every machine.

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using TCharSet = std::bitset<256>;

// The set of the characters of Chars.
TCharSet CharSetOf(std::string_view Chars);
inline bool InCharSet(const TCharSet& Set, char C) {
  return Set.test(static_cast<uint8_t>(C));
}

// Character-class flags.
inline constexpr uint16_t ccLocaleUpper = 0x0001;  // upper-case letters
inline constexpr uint16_t ccLocaleLower = 0x0002;  // lower-case letters
inline constexpr uint16_t ccUpperAZ = 0x0004;      // "A".."Z"
inline constexpr uint16_t ccLowerAZ = 0x0008;      // "a".."z"
inline constexpr uint16_t ccPunct = 0x0010;        // punctuation
inline constexpr uint16_t ccDigit = 0x0020;        // "0".."9"
inline constexpr uint16_t ccSignDigit = 0x0040;    // "+", "-", digits
inline constexpr uint16_t ccNumber = 0x0080;       // "+", ",", "-", ".", digits
inline constexpr uint16_t ccFloat = 0x0100;        // ccNumber and "E", "e"
inline constexpr uint16_t ccNonAlnum = 0x0200;     // codes 1..126 but letters, digits and "`"
inline constexpr uint16_t ccControl = 0x0400;      // codes 0..31

struct TStringManagerTables {
  uint8_t UpperMap[256];
  uint8_t LowerMap[256];
  uint16_t CharClass[256];
};

// Fills the tables; the shared instance's tables are built once, on first use.
void BuildStringManagerTables(TStringManagerTables& Tables);
const TStringManagerTables& StringManagerTables();

// The delimiters of whole words: the characters of class ccNonAlnum (the underscore included,
// the back-quote not).
const TCharSet& WordDelimiters();

// ReplaceText flags.
inline constexpr uint32_t rfIgnoreCase = 1;
inline constexpr uint32_t rfWholeWords = 2;
inline constexpr uint32_t rfKeepCase = 8;

class TStringManager {
 public:
  void UpperCaseInPlace(std::string& S) const;
  void LowerCaseInPlace(std::string& S) const;
  std::string UpperCase(std::string S) const;
  std::string LowerCase(std::string S) const;

  // Searches; an empty SubStr is never found.
  int32_t FindExact(std::string_view SubStr, std::string_view S, int32_t StartPos) const;
  int32_t FindNoCase(std::string_view SubStr, std::string_view S, int32_t StartPos) const;
  int32_t FindFrom(std::string_view SubStr, std::string_view S, bool IgnoreCase,
                   int32_t StartPos) const;
  // Start of the last occurrence beginning at or before FromPos (FromPos <= 0: anywhere).
  int32_t FindLast(std::string_view SubStr, std::string_view S, int32_t FromPos) const;
  int32_t CharPos(char Ch, std::string_view S, int32_t StartPos) const;

  std::string TextAfter(std::string_view SubStr, std::string_view S, int32_t StartPos) const;
  std::string TextBefore(std::string_view SubStr, std::string_view S, int32_t StartPos) const;
  std::string TextBeforeLast(std::string_view SubStr, std::string_view S) const;
  std::string TextAfterLast(std::string_view SubStr, std::string_view S) const;

  // Scans backwards from FromPos (<= 0: from the end) for a Close and its matching Open, nesting
  // counted; a Close of code 0 means Open. Returns the position just after the Open and sets
  // FromPos to it and InnerEnd to the position before the Close; -1 when there is no pair.
  int32_t FindMatchingBracket(char Open, char Close, std::string_view S, int32_t& FromPos,
                              int32_t& InnerEnd) const;
  // The text inside the last bracket pair found backwards from FromPos, brackets excluded.
  std::string BracketText(char Open, char Close, std::string_view S, int32_t FromPos) const;

  char LastChar(std::string_view S) const;
  std::string KeepCharClass(std::string_view S, uint16_t ClassMask) const;
  std::string DigitsOnly(std::string_view S) const;
  std::string RemoveChars(std::string_view S, const TCharSet& Chars, bool ToUpper) const;
  std::string ReplaceChars(std::string S, const TCharSet& Chars, char NewChar) const;
  std::string TrimRightChars(std::string_view S, const TCharSet& Chars) const;
  std::string CutRight(std::string_view S, int32_t Count) const;

  // The text before the first Delim (S keeps what follows it), or the whole S (S becomes empty).
  // With SkipLeading one Delim at the very start is dropped first.
  std::string NextToken(std::string_view Delim, std::string& S, bool SkipLeading) const;
  // Codes <= 32 are blanks: trimmed at both ends, each inner run becomes one space.
  std::string CollapseSpaces(std::string_view S, bool ToUpper) const;

  // Replaces the occurrences of OldText from StartPos on (never rescanning inserted text) and
  // returns their number. Flags: rfIgnoreCase, rfWholeWords (only with a non-empty Delimiters),
  // rfKeepCase (NewText follows the letter case of each replaced occurrence). StartPos is set
  // to 0 when there is no room for OldText, otherwise left as it was.
  int32_t ReplaceText(std::string_view OldText, std::string_view NewText, std::string& S,
                      int32_t& StartPos, uint32_t Flags, const TCharSet& Delimiters) const;
  // A copy of S with every whole-word OldWord replaced; words are always delimited by
  // WordDelimiters(), whatever set is passed.
  std::string ReplaceWholeWords(std::string_view OldWord, std::string_view NewWord,
                                std::string_view S, bool IgnoreCase, bool KeepCase,
                                const TCharSet& Delimiters = TCharSet()) const;

 private:
  std::string KeepCaseOf(std::string_view Occurrence, std::string_view NewText) const;
};

// The one shared instance.
const TStringManager& StrMan();

// Plain string routines.
// At the first Delim: Left is the text before, Right the text after, true; else Left = S,
// Right empty, false.
bool SplitAtDelimiter(std::string_view Delim, std::string_view S, std::string& Left,
                      std::string& Right);
std::string TrimRightCharSet(const TCharSet& Chars, std::string_view S);
// First position >= From of SubStr (From <= 1: the whole text); 0 when none or SubStr is empty.
int32_t PosFrom(std::string_view SubStr, std::string_view S, int32_t From);
// Start of the last occurrence beginning at or before From; 0 when none, From <= 0 or an empty
// SubStr.
int32_t LastPosFrom(std::string_view SubStr, std::string_view S, int32_t From);
// Text before the first occurrence at or after From; the whole S when none.
std::string CopyBefore(std::string_view SubStr, std::string_view S, int32_t From);
// Text after the last occurrence starting at or before From; the whole S when none.
std::string CopyAfterLast(std::string_view SubStr, std::string_view S, int32_t From);
// Replaces everything between the first StartText and the last EndText by NewText. S is
// returned unchanged when a marker is missing or the last EndText does not follow the first
// StartText, rather than repeating the text around the new block.
std::string ReplaceBetween(std::string_view StartText, std::string_view NewText,
                           std::string_view EndText, std::string_view S);
// Text between the first StartText at or after From and the next EndText; empty when either is
// missing.
std::string TextBetween(std::string_view StartText, std::string_view EndText, std::string_view S,
                        int32_t From);
std::string StripTrailingDigits(std::string_view S);
std::string CutTrailingDigits(std::string_view S);
// The lines as one text, each ended by CR LF (the line end of the program's texts and files).
std::string JoinLines(const std::vector<std::string>& Lines);
