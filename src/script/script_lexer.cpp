/*
 * Turns script text into tokens one at a time, as the caller asks for them. The texts being read
 * form a stack: the main script lies at the bottom, and an include directive found among the
 * comments pushes its file, which is read to its end before the text below goes on. Each token
 * therefore starts by skipping blanks and comments, since that step may change which text is on
 * top. Positions carry an index into a list of file names shared with the caller, and an error
 * leaves as an exception after which reading must not go on.
 */
#include "script/script_lexer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "engine/ascii_text.h"

namespace vxscript {

namespace {

constexpr std::array<std::string_view, 46> kKeywords = {
    "and",      "array",      "begin",   "break", "case",    "class",     "const",   "constructor",
    "continue", "destructor", "div",     "do",    "downto",  "else",      "end",     "except",
    "exit",     "false",      "finally", "for",   "forward", "function",  "if",      "mod",
    "nil",      "not",        "of",      "on",    "or",      "procedure", "program", "raise",
    "record",   "repeat",     "shl",     "shr",   "then",    "to",        "true",    "try",
    "type",     "until",      "uses",    "var",   "while",   "xor"};

bool IsIdentStart(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_';
}
bool IsIdentChar(char C) {
  return IsIdentStart(C) || (C >= '0' && C <= '9');
}
bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}
// Gives -1 for a character that is no hexadecimal digit, so callers loop while the result is at
// least 0.
int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  C = LowerAscii(C);
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

}  // namespace

// The table is in lower case and the comparison is exact, so the caller must lower the word first:
// "Begin" is not found, "begin" is.
bool IsKeyword(std::string_view Lower) {
  return std::find(kKeywords.begin(), kKeywords.end(), Lower) != kKeywords.end();
}

TLexer::TLexer(std::string_view Text, TScriptIncludes* Includes, const TScriptLimits& Limits,
               std::vector<std::string>& FileNames)
    : FIncludes(Includes), FLimits(Limits), FFileNames(FileNames) {
  FTotal = static_cast<int64_t>(Text.size());
  // File index 0 stands for the main script, so the list needs an entry before the first position
  // is made; it gets an empty name if the caller gave none.
  if (FFileNames.empty()) FFileNames.emplace_back();
  if (FTotal > FLimits.MaxSourceSize) Error("Script too large", TPos{1, 1, 0});
  FStack.push_back(TSource{std::string(Text), 0, 1, 0, 0});
}

TPos TLexer::Here() const {
  const TSource& s = FStack.back();
  // Columns count bytes from 1. They are capped at 65535 because the position keeps them in 16
  // bits, and a very long line would otherwise wrap round to a small column.
  const size_t col = s.At - s.LineStart + 1;
  return TPos{s.Line, static_cast<uint16_t>(std::min<size_t>(col, 65535)), s.File};
}

void TLexer::Error(const std::string& Message, const TPos& Pos) const {
  // The lexer's place after a bad token is not a sound place to read on from.
  throw TCompileError{Message, Pos, true};
}

void TLexer::Directive(const std::string& Body, const TPos& Pos) {
  // Body is what follows "{$": a name, then an argument.
  size_t i = 0;
  while (i < Body.size() && IsIdentChar(Body[i])) ++i;
  const std::string name = LowerAsciiText(Body.substr(0, i));
  if (name != "i" && name != "include") return;  // other directives mean nothing here
  std::string arg = Body.substr(i);
  const auto notBlank = [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
  arg.erase(arg.begin(), std::find_if(arg.begin(), arg.end(), notBlank));
  // base() of the reverse iterator points just past the last non-blank character, so only the tail
  // goes. An argument of blanks alone is already empty here and is refused below.
  arg.erase(std::find_if(arg.rbegin(), arg.rend(), notBlank).base(), arg.end());
  // Quotes come off only as a pair, so "{$I 'my file.inc'}" asks for my file.inc. The size test
  // keeps a lone quote from counting as both ends.
  if (arg.size() >= 2 && arg.front() == '\'' && arg.back() == '\'')
    arg = arg.substr(1, arg.size() - 2);
  if (arg.empty()) Error("Include file name expected", Pos);
  // The main script counts in the stack size. With a limit of 2, the stack may hold the script and
  // two nested includes; a third finds size 3 and fails. This also stops a file that includes
  // itself.
  if (static_cast<int32_t>(FStack.size()) > FLimits.MaxIncludeDepth)
    Error("Includes nested too deeply", Pos);
  std::string text;
  if (!FIncludes || !FIncludes->ReadInclude(arg, text))
    Error("Include file \"" + arg + "\" not found", Pos);
  // The total only grows: a file included twice counts twice, and finishing an include gives
  // nothing back. This bounds all the text read, not just what is open at one time.
  FTotal += static_cast<int64_t>(text.size());
  if (FTotal > FLimits.MaxSourceSize) Error("Script too large", Pos);
  // The index stored in each source has 16 bits. Each inclusion adds a name, also when the same
  // file comes again.
  if (FFileNames.size() >= 65535) Error("Too many includes", Pos);
  FFileNames.push_back(arg);
  FStack.push_back(TSource{std::move(text), 0, 1, 0, static_cast<uint16_t>(FFileNames.size() - 1)});
}

void TLexer::SkipBlanksAndComments() {
  for (;;) {
    TSource& s = FStack.back();
    const std::string& t = s.Text;
    if (s.At >= t.size()) {
      // The bottom source stays on the stack even at its end, so FStack.back() remains valid and
      // the end of the script still has a position.
      if (FStack.size() == 1) return;
      FStack.pop_back();
      continue;
    }
    const char c = t[s.At];
    // A "//" comment stops before its line feed, so that this branch counts the line.
    if (c == '\n') {
      ++s.At;
      ++s.Line;
      s.LineStart = static_cast<uint32_t>(s.At);
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++s.At;
    } else if (c == '/' && s.At + 1 < t.size() && t[s.At + 1] == '/') {
      while (s.At < t.size() && t[s.At] != '\n') ++s.At;
    } else if (c == '{' || (c == '(' && s.At + 1 < t.size() && t[s.At + 1] == '*')) {
      const TPos start = Here();
      const bool brace = c == '{';
      const size_t bodyStart = s.At + (brace ? 1 : 2);
      // Comments do not nest: the first closing mark ends them. The search starts after the
      // opening mark, so "(*)" does not close itself with its own star.
      const size_t close = brace ? t.find('}', bodyStart) : t.find("*)", bodyStart);
      if (close == std::string::npos) Error("Unterminated comment", start);
      // Line feeds inside the comment are counted before moving on, or later tokens would report
      // lines too low.
      for (size_t k = s.At; k < close; ++k)
        if (t[k] == '\n') {
          ++s.Line;
          s.LineStart = static_cast<uint32_t>(k + 1);
        }
      // The place moves past the comment before the directive runs, because reading resumes from
      // here once the include is used up. The push may also move the stack's storage, so s and t
      // must not be used after the call; the loop fetches them again.
      s.At = close + (brace ? 1 : 2);
      if (brace && bodyStart < close && t[bodyStart] == '$')
        Directive(t.substr(bodyStart + 1, close - bodyStart - 1), start);
    } else {
      return;
    }
  }
}

TToken TLexer::Next() {
  SkipBlanksAndComments();
  TToken tok;
  tok.Pos = Here();
  TSource& s = FStack.back();
  const std::string& t = s.Text;
  if (s.At >= t.size()) return tok;
  const char c = t[s.At];

  // An ampersand before a name makes it a plain identifier even if it spells a keyword: "&begin"
  // gives an identifier with the text begin.
  if (IsIdentStart(c) || (c == '&' && s.At + 1 < t.size() && IsIdentStart(t[s.At + 1]))) {
    const bool escaped = c == '&';
    size_t e = s.At + (escaped ? 1 : 0);
    while (e < t.size() && IsIdentChar(t[e])) ++e;
    tok.Text = t.substr(s.At + (escaped ? 1 : 0), e - s.At - (escaped ? 1 : 0));
    s.At = e;
    tok.Lower = LowerAsciiText(tok.Text);
    if (!escaped && IsKeyword(tok.Lower)) {
      tok.Kind = TTok::Keyword;
      tok.Text = tok.Lower;
    } else {
      tok.Kind = TTok::Ident;
    }
    return tok;
  }

  if (IsDigit(c) || c == '$') {
    size_t e = s.At;
    if (c == '$') {
      ++e;
      uint64_t v = 0;
      const size_t first = e;
      while (e < t.size() && HexDigit(t[e]) >= 0) {
        v = v * 16 + static_cast<uint64_t>(HexDigit(t[e]));
        // Testing after each digit keeps v below 2^32 before the next multiplication, so the
        // 64-bit value cannot overflow however many digits follow.
        if (v > 0xFFFFFFFFull) Error("Integer constant out of range", tok.Pos);
        ++e;
      }
      if (e == first) Error("Hexadecimal digits expected", tok.Pos);
      s.At = e;
      tok.Kind = TTok::IntLit;
      // $FFFFFFFF is -1, as a 32-bit pattern.
      tok.Int = static_cast<int32_t>(static_cast<uint32_t>(v));
      return tok;
    }
    while (e < t.size() && IsDigit(t[e])) ++e;
    bool isFloat = false;
    // The point belongs to the number only if a digit follows, so "1..5" reads as 1, ".." and 5.
    if (e + 1 < t.size() && t[e] == '.' && IsDigit(t[e + 1])) {
      isFloat = true;
      ++e;
      while (e < t.size() && IsDigit(t[e])) ++e;
    }
    // An exponent needs at least one digit. Otherwise e stays put and the letter starts the next
    // token: "1end" reads as 1 and the keyword end.
    if (e < t.size() && (t[e] == 'e' || t[e] == 'E')) {
      size_t k = e + 1;
      if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
      if (k < t.size() && IsDigit(t[k])) {
        isFloat = true;
        e = k;
        while (e < t.size() && IsDigit(t[e])) ++e;
      }
    }
    const char* b = t.data() + s.At;
    const char* en = t.data() + e;
    s.At = e;
    if (isFloat) {
      tok.Kind = TTok::FloatLit;
      const auto r = std::from_chars(b, en, tok.Float);
      if (r.ec == std::errc::result_out_of_range) {
        // Too large is infinite, too small is zero, as the hardware would round it.
        const std::string text(b, en);
        tok.Float = std::strtod(text.c_str(), nullptr);
      }
      return tok;
    }
    tok.Kind = TTok::IntLit;
    const auto r = std::from_chars(b, en, tok.Int);
    // One past the largest Integer is allowed for the negated smallest one.
    if (r.ec != std::errc() || tok.Int > 2147483648LL)
      Error("Integer constant out of range", tok.Pos);
    return tok;
  }

  // Quoted pieces and character codes that touch form one literal: 'a'#66'c' gives aBc. A doubled
  // quote inside a piece stands for one quote, and a blank between pieces ends the literal.
  if (c == '\'' || c == '#' || c == '"') {
    tok.Kind = TTok::StrLit;
    for (;;) {
      if (s.At < t.size() && t[s.At] == '\'') {
        ++s.At;
        for (;;) {
          if (s.At >= t.size() || t[s.At] == '\n') Error("Unterminated string", tok.Pos);
          if (t[s.At] == '\'') {
            if (s.At + 1 < t.size() && t[s.At + 1] == '\'') {
              tok.Text += '\'';
              s.At += 2;
              continue;
            }
            ++s.At;
            break;
          }
          tok.Text += t[s.At++];
        }
      } else if (s.At < t.size() && t[s.At] == '"') {
        ++s.At;
        for (;;) {
          if (s.At >= t.size() || t[s.At] == '\n') Error("Unterminated string", tok.Pos);
          if (t[s.At] == '"') {
            if (s.At + 1 < t.size() && t[s.At + 1] == '"') {
              tok.Text += '"';
              s.At += 2;
              continue;
            }
            ++s.At;
            break;
          }
          tok.Text += t[s.At++];
        }
      } else if (s.At < t.size() && t[s.At] == '#') {
        ++s.At;
        int64_t code = 0;
        size_t digits = 0;
        if (s.At < t.size() && t[s.At] == '$') {
          ++s.At;
          while (s.At < t.size() && HexDigit(t[s.At]) >= 0 && digits < 8) {
            code = code * 16 + HexDigit(t[s.At++]);
            ++digits;
          }
        } else {
          while (s.At < t.size() && IsDigit(t[s.At]) && digits < 8) {
            code = code * 10 + (t[s.At++] - '0');
            ++digits;
          }
        }
        if (digits == 0 || code > 255) Error("Character code 0..255 expected", tok.Pos);
        tok.Text += static_cast<char>(code);
      } else {
        break;
      }
      if (static_cast<int64_t>(tok.Text.size()) > FLimits.MaxSourceSize)
        Error("String too long", tok.Pos);
    }
    return tok;
  }

  tok.Kind = TTok::Symbol;
  static constexpr std::array<std::string_view, 12> kTwo = {
      ":=", "<=", ">=", "<>", "..", "+=", "-=", "*=", "/=", "(.", ".)", "**"};
  // Pairs are tried before single characters, so that ":=" does not come out as ":" and "=".
  if (s.At + 1 < t.size()) {
    const std::string_view two(t.data() + s.At, 2);
    for (std::string_view k : kTwo)
      if (two == k && k != "(." && k != ".)" && k != "**") {
        tok.Text = std::string(k);
        s.At += 2;
        return tok;
      }
  }
  static constexpr std::string_view kOne = "+-*/=<>()[],;:.^@";
  if (kOne.find(c) == std::string_view::npos)
    Error(std::string("Unexpected character \"") + c + "\"", tok.Pos);
  tok.Text = std::string(1, c);
  ++s.At;
  return tok;
}

}  // namespace vxscript
