/*
 * Searches, cuts, replaces and recases byte strings. Positions are 1-based, and a search answers 0
 * when nothing is found, so results are shifted by one wherever they meet the 0-based std::string
 * calls. Case and character class come from 256-entry tables, filled on first use and read-only
 * afterwards, which the one shared const TStringManager consults. Most cutting functions first
 * call a search method and then copy a part of S; the free functions at the end go through
 * StrMan() and partly differ in what they return when nothing is found.
 */
#include "common/string_toolkit.h"

#include <algorithm>

#include "engine/ascii_text.h"

namespace {

const TStringManagerTables& Tables() {
  return StringManagerTables();
}

// The cast to uint8_t matters in all these look-ups: where char is signed, a byte from 128 up
// would otherwise index before the table.
uint8_t Up(char C) {
  return Tables().UpperMap[static_cast<uint8_t>(C)];
}
uint8_t Low(char C) {
  return Tables().LowerMap[static_cast<uint8_t>(C)];
}
bool IsUpperLetter(char C) {
  return (Tables().CharClass[static_cast<uint8_t>(C)] & ccLocaleUpper) != 0;
}

}  // namespace

TCharSet CharSetOf(std::string_view Chars) {
  TCharSet Set;
  for (char C : Chars) Set.set(static_cast<uint8_t>(C));
  return Set;
}

// Writes each of the 256 entries of the three tables outright, so T may come in uninitialised.
// Classes overlap, since a byte gathers a bit for each test it passes: '-' ends up with ccPunct,
// ccSignDigit, ccNumber, ccFloat and ccNonAlnum, and 'E' with its two letter bits and ccFloat.
// Bytes from 128 up get no class at all.
void BuildStringManagerTables(TStringManagerTables& T) {
  for (int C = 0; C < 256; ++C) {
    const bool Upper = C >= 'A' && C <= 'Z';
    const bool Lower = C >= 'a' && C <= 'z';
    const bool Digit = C >= '0' && C <= '9';
    T.UpperMap[C] = static_cast<uint8_t>(UpperAscii(static_cast<char>(C)));
    T.LowerMap[C] = static_cast<uint8_t>(LowerAscii(static_cast<char>(C)));
    uint16_t F = 0;
    if (Upper) F |= ccLocaleUpper | ccUpperAZ;
    if (Lower) F |= ccLocaleLower | ccLowerAZ;
    // The punctuation of the "C" locale: printable ASCII that is neither blank nor alphanumeric.
    if (C > 32 && C < 127 && !Upper && !Lower && !Digit) F |= ccPunct;
    if (Digit) F |= ccDigit | ccSignDigit | ccNumber | ccFloat;
    if (C == '+' || C == '-') F |= ccSignDigit | ccNumber | ccFloat;
    if (C == ',' || C == '.') F |= ccNumber | ccFloat;
    if (C == 'E' || C == 'e') F |= ccFloat;
    // Neither letter nor digit, the back-quote excepted (it may be part of a word).
    if ((C >= 1 && C <= 47) || (C >= 58 && C <= 64) || (C >= 91 && C <= 95) ||
        (C >= 123 && C <= 126))
      F |= ccNonAlnum;
    if (C <= 31) F |= ccControl;
    T.CharClass[C] = F;
  }
}

const TStringManagerTables& StringManagerTables() {
  // A local static is built once, on the first call, even with several threads calling, and is
  // therefore ready for the initialisers of other static objects too.
  static const TStringManagerTables Built = [] {
    TStringManagerTables T;
    BuildStringManagerTables(T);
    return T;
  }();
  return Built;
}

// The bytes that end a word, taken from ccNonAlnum. What that class leaves out counts as part of a
// word: letters, digits, the back-quote, and also bytes 0, 127 and those from 128 up. The
// underscore (95) is a delimiter, so "my_box" is two words.
const TCharSet& WordDelimiters() {
  static const TCharSet Set = [] {
    TCharSet S;
    for (int C = 0; C < 256; ++C)
      if (StringManagerTables().CharClass[C] & ccNonAlnum) S.set(C);
    return S;
  }();
  return Set;
}

const TStringManager& StrMan() {
  static const TStringManager Instance;
  return Instance;
}

void TStringManager::UpperCaseInPlace(std::string& S) const {
  for (char& C : S) C = static_cast<char>(Up(C));
}

void TStringManager::LowerCaseInPlace(std::string& S) const {
  for (char& C : S) C = static_cast<char>(Low(C));
}

std::string TStringManager::UpperCase(std::string S) const {
  UpperCaseInPlace(S);
  return S;
}

std::string TStringManager::LowerCase(std::string S) const {
  LowerCaseInPlace(S);
  return S;
}

// The first match that starts at StartPos or later, 0 when there is none. An empty SubStr is never
// found, and a StartPos below 1 means the beginning. For "b" in "abcb", StartPos 3 gives 4.
int32_t TStringManager::FindExact(std::string_view SubStr, std::string_view S,
                                  int32_t StartPos) const {
  if (SubStr.empty()) return 0;
  if (StartPos < 1) StartPos = 1;
  if (static_cast<size_t>(StartPos) > S.size()) return 0;
  const size_t P = S.find(SubStr, static_cast<size_t>(StartPos) - 1);
  return P == std::string_view::npos ? 0 : static_cast<int32_t>(P + 1);
}

int32_t TStringManager::FindNoCase(std::string_view SubStr, std::string_view S,
                                   int32_t StartPos) const {
  if (SubStr.empty()) return 0;
  if (StartPos < 1) StartPos = 1;
  if (SubStr.size() > S.size()) return 0;
  // Last is the highest 0-based index at which SubStr still fits; the size check above keeps this
  // unsigned subtraction from wrapping. A StartPos beyond it simply skips the loop, and S[I + K]
  // stays inside S.
  const size_t Last = S.size() - SubStr.size();
  const uint8_t First = Up(SubStr[0]);
  for (size_t I = static_cast<size_t>(StartPos) - 1; I <= Last; ++I) {
    if (Up(S[I]) != First) continue;
    size_t K = 1;
    while (K < SubStr.size() && Up(S[I + K]) == Up(SubStr[K])) ++K;
    if (K == SubStr.size()) return static_cast<int32_t>(I + 1);
  }
  return 0;
}

int32_t TStringManager::FindFrom(std::string_view SubStr, std::string_view S, bool IgnoreCase,
                                 int32_t StartPos) const {
  return IgnoreCase ? FindNoCase(SubStr, S, StartPos) : FindExact(SubStr, S, StartPos);
}

// FromPos bounds where the match may start, not where it ends; 0 or less searches from the end.
// For "." in "a.b.c" the highest fitting position is 5, so FromPos 3 finds the dot at 2, while
// FromPos 0 finds the one at 4.
int32_t TStringManager::FindLast(std::string_view SubStr, std::string_view S,
                                 int32_t FromPos) const {
  if (SubStr.empty() || SubStr.size() > S.size()) return 0;
  const size_t LastFit = S.size() - SubStr.size() + 1;
  // From is at least 1 here, because SubStr fits into S, so From - 1 below cannot wrap.
  const size_t From = FromPos <= 0 ? LastFit : std::min(static_cast<size_t>(FromPos), LastFit);
  const size_t P = S.rfind(SubStr, From - 1);
  return P == std::string_view::npos ? 0 : static_cast<int32_t>(P + 1);
}

int32_t TStringManager::CharPos(char Ch, std::string_view S, int32_t StartPos) const {
  if (StartPos < 1) StartPos = 1;
  if (static_cast<size_t>(StartPos) > S.size()) return 0;
  const size_t P = S.find(Ch, static_cast<size_t>(StartPos) - 1);
  return P == std::string_view::npos ? 0 : static_cast<int32_t>(P + 1);
}

// Gives an empty string when SubStr is missing, whereas TextBefore then gives the whole of S. A
// caller that must tell "missing" from "nothing after it" has to search first.
std::string TStringManager::TextAfter(std::string_view SubStr, std::string_view S,
                                      int32_t StartPos) const {
  const int32_t P = FindExact(SubStr, S, StartPos);
  if (P == 0) return {};
  return std::string(S.substr(static_cast<size_t>(P) - 1 + SubStr.size()));
}

// StartPos moves only the search: the result still begins at the start of S. For "." in "a.b.c"
// with StartPos 3 it is "a.b".
std::string TStringManager::TextBefore(std::string_view SubStr, std::string_view S,
                                       int32_t StartPos) const {
  const int32_t P = FindExact(SubStr, S, StartPos);
  if (P == 0) return std::string(S);
  return std::string(S.substr(0, static_cast<size_t>(P) - 1));
}

std::string TStringManager::TextBeforeLast(std::string_view SubStr, std::string_view S) const {
  const int32_t P = FindLast(SubStr, S, 0);
  if (P == 0) return std::string(S);
  return std::string(S.substr(0, static_cast<size_t>(P) - 1));
}

std::string TStringManager::TextAfterLast(std::string_view SubStr, std::string_view S) const {
  const int32_t P = FindLast(SubStr, S, 0);
  if (P == 0) return {};
  return std::string(S.substr(static_cast<size_t>(P) - 1 + SubStr.size()));
}

// Scans backwards from FromPos for a closing bracket, then on to the opening one that balances it.
// On success the result and FromPos are both the position just after the opening bracket, and
// InnerEnd is the last position before the closing one. In "f(a(b)c)", read from the end, Depth
// goes 1 at position 8, 2 at 6, 1 at 4 and 0 at 2, giving 3 and InnerEnd 7, the text "a(b)c". On
// failure it returns -1, with InnerEnd -1 and FromPos as it was.
int32_t TStringManager::FindMatchingBracket(char Open, char Close, std::string_view S,
                                            int32_t& FromPos, int32_t& InnerEnd) const {
  InnerEnd = -1;
  if (Open == '\0') return -1;
  // Without a closing character the opening one serves for both, as with quotes; such pairs cannot
  // nest.
  if (Close == '\0') Close = Open;
  const int32_t Len = static_cast<int32_t>(S.size());
  // A position outside S, on either side, means its end.
  const int32_t Start = (FromPos <= 0 || FromPos > Len) ? Len : FromPos;
  int32_t Depth = 0;
  int32_t ClosePos = 0;
  for (int32_t I = Start; I >= 1; --I) {
    const char C = S[static_cast<size_t>(I) - 1];
    if (Depth == 0) {
      if (C == Close) {
        ClosePos = I;
        Depth = 1;
      } else if (C == Open) {
        return -1;  // an opening bracket before any closing one
      }
    } else if (C == Open) {  // checked first, so that equal brackets pair up
      if (--Depth == 0) {
        FromPos = I + 1;
        InnerEnd = ClosePos - 1;
        return I + 1;
      }
    } else if (C == Close) {
      ++Depth;
    }
  }
  return -1;
}

// FromPos is a copy here, so the caller's position does not move, unlike with FindMatchingBracket.
std::string TStringManager::BracketText(char Open, char Close, std::string_view S,
                                        int32_t FromPos) const {
  int32_t InnerEnd = -1;
  const int32_t P = FindMatchingBracket(Open, Close, S, FromPos, InnerEnd);
  // An empty pair such as "()" yields P = 2 and InnerEnd = 1, which is a match without text rather
  // than a failure; both end as an empty string.
  if (P < 0 || InnerEnd < P) return {};
  return std::string(S.substr(static_cast<size_t>(P) - 1, static_cast<size_t>(InnerEnd - P + 1)));
}

char TStringManager::LastChar(std::string_view S) const {
  return S.empty() ? '\0' : S.back();
}

// One shared bit is enough: with a mask of several classes, a byte that belongs to at least one of
// them is kept.
std::string TStringManager::KeepCharClass(std::string_view S, uint16_t ClassMask) const {
  std::string R;
  for (char C : S)
    if (Tables().CharClass[static_cast<uint8_t>(C)] & ClassMask) R.push_back(C);
  return R;
}

std::string TStringManager::DigitsOnly(std::string_view S) const {
  return KeepCharClass(S, ccDigit);
}

std::string TStringManager::RemoveChars(std::string_view S, const TCharSet& Chars,
                                        bool ToUpper) const {
  std::string R;
  R.reserve(S.size());
  for (char C : S)
    if (!InCharSet(Chars, C)) R.push_back(C);
  if (ToUpper) UpperCaseInPlace(R);
  return R;
}

std::string TStringManager::ReplaceChars(std::string S, const TCharSet& Chars, char NewChar) const {
  for (char& C : S)
    if (InCharSet(Chars, C)) C = NewChar;
  return S;
}

std::string TStringManager::TrimRightChars(std::string_view S, const TCharSet& Chars) const {
  size_t N = S.size();
  while (N > 0 && InCharSet(Chars, S[N - 1])) --N;
  return std::string(S.substr(0, N));
}

std::string TStringManager::CutRight(std::string_view S, int32_t Count) const {
  if (Count <= 0) return std::string(S);
  // Returning here keeps the unsigned subtraction below from wrapping when Count exceeds the
  // length.
  if (static_cast<size_t>(Count) >= S.size()) return {};
  return std::string(S.substr(0, S.size() - static_cast<size_t>(Count)));
}

// Takes the text before the first Delim out of S, together with that Delim, so repeated calls walk
// through the list: "a,b" gives "a" and leaves "b". When Delim does not occur, or is empty, the
// token is all of S and S becomes empty.
std::string TStringManager::NextToken(std::string_view Delim, std::string& S,
                                      bool SkipLeading) const {
  int32_t P = FindExact(Delim, S, 1);
  // Only one leading delimiter is skipped: ",,a" becomes ",a", and the token is then empty with
  // "a" left in S.
  if (P == 1 && SkipLeading) {
    S.erase(0, Delim.size());
    P = FindExact(Delim, S, 1);
  }
  std::string Token;
  if (P > 0) {
    Token = S.substr(0, static_cast<size_t>(P) - 1);
    S.erase(0, static_cast<size_t>(P) - 1 + Delim.size());
  } else {
    Token.swap(S);
  }
  return Token;
}

std::string TStringManager::CollapseSpaces(std::string_view S, bool ToUpper) const {
  std::string R;
  R.reserve(S.size());
  bool PendingBlank = false;
  for (char C : S) {
    if (static_cast<uint8_t>(C) <= 32) {
      // A blank is only noted here and written once a further visible byte arrives. Blanks at the
      // end are thus dropped, and those at the start never become pending because R is still
      // empty: "  a \t b " gives "a b".
      PendingBlank = !R.empty();
      continue;
    }
    if (PendingBlank) R.push_back(' ');
    PendingBlank = false;
    R.push_back(C);
  }
  if (ToUpper) UpperCaseInPlace(R);
  return R;
}

// Fits NewText to the letter case of the text it replaces: "CUBE" makes "box" into "BOX", "cube"
// gives "box", "Cube" gives "Box", and a mixture such as "cUbe" leaves NewText as it is.
// Occurrence must not be empty, since its first byte is read unchecked; ReplaceText ensures this
// by refusing an empty OldText.
std::string TStringManager::KeepCaseOf(std::string_view Occurrence,
                                       std::string_view NewText) const {
  auto Capitalised = [&] {
    std::string R = LowerCase(std::string(NewText));
    if (!R.empty()) R[0] = static_cast<char>(Up(R[0]));
    return R;
  };
  const bool FirstUpper = IsUpperLetter(Occurrence[0]);
  // A single capital cannot tell "CUBE" from "Cube", so it only capitalises.
  if (Occurrence.size() == 1) return FirstUpper ? Capitalised() : std::string(NewText);
  // K stops at the first byte whose case differs from that of the first one. Whatever is not a
  // capital letter counts as lower here, digits included, so "CUBE1" is treated like "Cube".
  size_t K = 1;
  while (K < Occurrence.size() && IsUpperLetter(Occurrence[K]) == FirstUpper) ++K;
  if (K == Occurrence.size())
    return FirstUpper ? UpperCase(std::string(NewText)) : LowerCase(std::string(NewText));
  return FirstUpper ? Capitalised() : std::string(NewText);
}

// Replaces the matches from StartPos on and returns their number. StartPos is set to 0 only when
// there is nothing to search or OldText cannot fit from there on; otherwise it keeps its value,
// even if nothing matches.
int32_t TStringManager::ReplaceText(std::string_view OldText, std::string_view NewText,
                                    std::string& S, int32_t& StartPos, uint32_t Flags,
                                    const TCharSet& Delimiters) const {
  if (S.empty() || OldText.empty() ||
      static_cast<int64_t>(StartPos) + static_cast<int64_t>(OldText.size()) >
          static_cast<int64_t>(S.size()) + 1) {
    StartPos = 0;
    return 0;
  }
  const bool IgnoreCase = (Flags & rfIgnoreCase) != 0;
  // An empty delimiter set turns the whole-word test off; with it on, only a match filling all of
  // S could pass.
  const bool WholeWords = (Flags & rfWholeWords) != 0 && Delimiters.any();
  const bool KeepCase = (Flags & rfKeepCase) != 0;
  const size_t N = S.size();
  const size_t M = OldText.size();
  const size_t Start = StartPos < 1 ? 0 : static_cast<size_t>(StartPos) - 1;

  // One pass into one output buffer; the text already written stands for the text before the
  // scan position, so a word boundary after an inserted text is judged on the inserted text.
  std::string Out;
  Out.reserve(N);
  // The skipped beginning goes into Out first, so the byte before Start counts for the word
  // boundary: with "cat at" and StartPos 2, the "at" inside "cat" is still refused.
  Out.append(S, 0, Start);
  int32_t Count = 0;
  size_t I = Start;
  auto Same = [&](char A, char B) { return IgnoreCase ? Up(A) == Up(B) : A == B; };
  while (N - I >= M) {
    bool Hit =
        Same(S[I], OldText[0]) && (!WholeWords || Out.empty() || InCharSet(Delimiters, Out.back()));
    for (size_t K = 1; Hit && K < M; ++K) Hit = Same(S[I + K], OldText[K]);
    // The right-hand neighbour is read from S, as nothing has been written for it yet; the end of
    // S counts as a boundary.
    if (Hit && WholeWords && I + M < N) Hit = InCharSet(Delimiters, S[I + M]);
    if (!Hit) {
      Out.push_back(S[I++]);
      continue;
    }
    if (KeepCase) {
      Out += KeepCaseOf(std::string_view(S).substr(I, M), NewText);
    } else {
      Out += NewText;
    }
    // The scan goes on behind the match and never looks at inserted text, so replacing "a" by "aa"
    // ends, and "aa" is found once in "aaa".
    I += M;
    ++Count;
  }
  if (Count == 0) return 0;
  // The loop stops once fewer than M bytes remain; they are still to be copied.
  Out.append(S, I, std::string::npos);
  S.swap(Out);
  return Count;
}

std::string TStringManager::ReplaceWholeWords(std::string_view OldWord, std::string_view NewWord,
                                              std::string_view S, bool IgnoreCase, bool KeepCase,
                                              const TCharSet& /*Delimiters*/) const {
  std::string R(S);
  int32_t StartPos = 1;
  const uint32_t Flags =
      rfWholeWords | (IgnoreCase ? rfIgnoreCase : 0u) | (KeepCase ? rfKeepCase : 0u);
  ReplaceText(OldWord, NewWord, R, StartPos, Flags, WordDelimiters());
  return R;
}

// Cuts at the first Delim only: "k=v=w" gives "k" and "v=w". Without one, Left receives all of S
// and Right is emptied. S must not be a view of Left, which is written before Right is cut from S.
bool SplitAtDelimiter(std::string_view Delim, std::string_view S, std::string& Left,
                      std::string& Right) {
  const int32_t P = StrMan().FindExact(Delim, S, 1);
  if (P == 0) {
    Left = std::string(S);
    Right.clear();
    return false;
  }
  Left = std::string(S.substr(0, static_cast<size_t>(P) - 1));
  Right = std::string(S.substr(static_cast<size_t>(P) - 1 + Delim.size()));
  return true;
}

std::string TrimRightCharSet(const TCharSet& Chars, std::string_view S) {
  return StrMan().TrimRightChars(S, Chars);
}

int32_t PosFrom(std::string_view SubStr, std::string_view S, int32_t From) {
  return StrMan().FindExact(SubStr, S, From < 1 ? 1 : From);
}

// A From of 0 or less finds nothing here, while FindLast would take it as "from the end".
int32_t LastPosFrom(std::string_view SubStr, std::string_view S, int32_t From) {
  if (From <= 0 || SubStr.empty()) return 0;
  return StrMan().FindLast(SubStr, S, From);
}

std::string CopyBefore(std::string_view SubStr, std::string_view S, int32_t From) {
  return StrMan().TextBefore(SubStr, S, From < 1 ? 1 : From);
}

// Returns all of S when SubStr is missing, unlike TextAfterLast. From limits only where the match
// may start; the copy runs to the end of S, so "/" in "a/b/c" with From 3 gives "b/c".
std::string CopyAfterLast(std::string_view SubStr, std::string_view S, int32_t From) {
  const int32_t P = LastPosFrom(SubStr, S, From < 1 ? 1 : From);
  if (P == 0) return std::string(S);
  return std::string(S.substr(static_cast<size_t>(P) - 1 + SubStr.size()));
}

// Replaces what lies between the first StartText and the last EndText and keeps both marks: with
// "[" and "]", "[x]y]" and the new text "n" become "[n]".
std::string ReplaceBetween(std::string_view StartText, std::string_view NewText,
                           std::string_view EndText, std::string_view S) {
  const int32_t First = PosFrom(StartText, S, 1);
  const int32_t Last = LastPosFrom(EndText, S, INT32_MAX);
  // The end mark must begin at or after the end of the start mark. When both marks are the same
  // character and it occurs once, First equals Last and S comes back unchanged.
  if (First == 0 || Last == 0 ||
      static_cast<size_t>(Last) < static_cast<size_t>(First) + StartText.size())
    return std::string(S);
  std::string R(S.substr(0, static_cast<size_t>(First) - 1));
  R += StartText;
  R += NewText;
  R += EndText;
  R += S.substr(static_cast<size_t>(Last) - 1 + EndText.size());
  return R;
}

// Unlike ReplaceBetween, this stops at the nearest EndText after the start mark: "[x]y]" gives
// "x". A missing mark and an empty interior both give an empty string.
std::string TextBetween(std::string_view StartText, std::string_view EndText, std::string_view S,
                        int32_t From) {
  const int32_t First = PosFrom(StartText, S, From);
  if (First == 0) return {};
  const size_t InnerStart = static_cast<size_t>(First) - 1 + StartText.size();
  const int32_t End = StrMan().FindExact(EndText, S, static_cast<int32_t>(InnerStart + 1));
  if (End == 0) return {};
  return std::string(S.substr(InnerStart, static_cast<size_t>(End) - 1 - InnerStart));
}

// A text of digits alone becomes empty; "Cube012" gives "Cube".
std::string StripTrailingDigits(std::string_view S) {
  size_t N = S.size();
  while (N > 0 && S[N - 1] >= '0' && S[N - 1] <= '9') --N;
  return std::string(S.substr(0, N));
}

std::string CutTrailingDigits(std::string_view S) {
  return StripTrailingDigits(S);
}

// The last line gets its line end too, so the text of a non-empty list closes with "\r\n", and an
// empty list gives an empty text.
std::string JoinLines(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& Line : Lines) Text += Line + "\r\n";
  return Text;
}
