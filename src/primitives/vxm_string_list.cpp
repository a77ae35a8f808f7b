/*
 * Keeps a script's list of text lines and, over the same lines, a view of bytes written as two
 * hexadecimal digits each. Each method that changes the text held also corrects FChars by the
 * difference, so the byte counts and GetTextStr use the total without walking the list; Sort only
 * reorders and leaves it alone. The typed byte methods all go through ByteAt and SetByteAt, which
 * follow the line layouts of HexByteOfLine and SetHexByteOfLine. SetTextStr and SetHexLines build
 * the new lines aside and swap them in at the end.
 */
#include "primitives/vxm_string_list.h"

#include <algorithm>

#include "common/text_conversions.h"
#include "engine/ascii_text.h"

// "7=3F" gives "3F", "7=3" gives "00" and "3Fxyz" gives "3F". The test for two characters comes
// before the search for "=", so "7=" is returned unchanged.
std::string HexByteOfLine(std::string_view Line) {
  if (Line.size() < 2) return "00";
  if (Line.size() == 2) return std::string(Line);
  const size_t eq = Line.find('=');
  if (eq == std::string_view::npos) return std::string(Line.substr(0, 2));
  // The size less eq less 1 is the number of characters behind the "=": for "7=3" that is 3 - 1 -
  // 1 = 1, too few for a byte.
  if (Line.size() - eq - 1 < 2) return "00";
  return std::string(Line.substr(eq + 1, 2));
}

// Text around the two digits survives: with Hex "A0", "7=3Fxyz" becomes "7=A0xyz" and "3Fxyz"
// becomes "A0xyz".
std::string SetHexByteOfLine(std::string_view Hex, std::string_view Line) {
  const std::string byte = Hex.size() < 2 ? std::string("00") : std::string(Hex.substr(0, 2));
  if (Line.size() > 2) {
    const size_t eq = Line.find('=');
    if (eq == std::string_view::npos) return byte + std::string(Line.substr(2));
    // With two or fewer characters behind the "=" there is no tail to keep, so "7=3" becomes
    // "7=A0".
    if (Line.size() - eq - 1 > 2)
      return std::string(Line.substr(0, eq + 1)) + byte + std::string(Line.substr(eq + 3));
    return std::string(Line.substr(0, eq + 1)) + byte;
  }
  // "=" and "7=" count as labels still without a value, and the digits go behind them. Other lines
  // of up to two characters, the empty one included, are replaced whole.
  if (Line == "=") return "=" + byte;
  if (Line.size() == 2 && Line[1] == '=') return std::string(1, Line[0]) + "=" + byte;
  return byte;
}

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

int64_t TVXMStr::CharsOf(int32_t I, int64_t N) const {
  if (!Valid(I)) return 0;
  int64_t n = 0;
  const auto end =
      static_cast<size_t>(std::min<int64_t>(Count(), int64_t{I} + std::max<int64_t>(N, 0)));
  for (size_t k = static_cast<size_t>(I); k < end; ++k) n += static_cast<int64_t>(FLines[k].size());
  return n;
}

int64_t TVXMStr::Bytes() const {
  return FChars + Count() * kLineBytes +
         static_cast<int64_t>(FLines.capacity() * sizeof(std::string));
}

// While the array grows, the old block and the new one exist together, so the whole new block is
// counted and not just the difference. With 4 lines in room for 4, adding one counts max(5, 8) = 8
// slots.
int64_t TVXMStr::BytesToAdd(int64_t N, int64_t Chars) const {
  const auto size = static_cast<int64_t>(FLines.size());
  const auto capacity = static_cast<int64_t>(FLines.capacity());
  int64_t array = 0;
  if (N > 0 && size + N > capacity)
    array = std::max(size + N, 2 * capacity) * static_cast<int64_t>(sizeof(std::string));
  return Chars + std::max<int64_t>(N, 0) * kLineBytes + array;
}

// One array slot per line and no spare room, which suits SetTextStr and SetHexLines: they reserve
// by the number of lines.
int64_t TVXMStr::BytesOf(int64_t N, int64_t Chars) {
  return Chars + N * (kLineBytes + static_cast<int64_t>(sizeof(std::string)));
}

// Must split exactly as SetTextStr does, which reserves by this count. "a", CR LF, LF, "b" makes 3
// lines, the middle one empty; an empty text makes none.
int64_t TVXMStr::TextLines(std::string_view S) {
  int64_t n = 0;
  size_t i = 0;
  while (i < S.size()) {
    ++n;
    const size_t br = S.find_first_of("\r\n", i);
    if (br == std::string_view::npos) break;
    i = br + 1;
    if (S[br] == '\r' && i < S.size() && S[i] == '\n') ++i;
  }
  return n;
}

int32_t TVXMStr::Add(std::string_view S) {
  FLines.emplace_back(S);
  FChars += static_cast<int64_t>(S.size());
  return Count() - 1;
}

// The size is taken off before the erase, while the line still exists. SetValues relies on index
// -1 being ignored here.
void TVXMStr::Delete(int32_t I) {
  if (!Valid(I)) return;
  FChars -= static_cast<int64_t>(FLines[static_cast<size_t>(I)].size());
  FLines.erase(FLines.begin() + I);
}

void TVXMStr::Insert(int32_t I, std::string_view S) {
  if (Valid(I))
    FLines.emplace(FLines.begin() + I, S);
  else
    FLines.emplace_back(S);
  FChars += static_cast<int64_t>(S.size());
}

int32_t TVXMStr::IndexOf(std::string_view S) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (SameTextAscii(FLines[static_cast<size_t>(i)], S)) return i;
  return -1;
}

// A line without "=" has no name and is skipped, even when its whole text equals Name. Of several
// lines with one name the first is found.
int32_t TVXMStr::IndexOfName(std::string_view Name) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const std::string& l = FLines[static_cast<size_t>(i)];
    const size_t eq = l.find('=');
    if (eq != std::string::npos && SameTextAscii(std::string_view(l).substr(0, eq), Name)) return i;
  }
  return -1;
}

// The sort is stable, so lines that differ only in case keep their order.
void TVXMStr::Sort(TScriptCall* Call) {
  int64_t compared = 0;
  int32_t comparisons = 0;
  std::stable_sort(FLines.begin(), FLines.end(), [&](const std::string& a, const std::string& b) {
    if (Call) {
      // A comparison reads no further than the shorter text; the fixed 32 makes comparing empty
      // lines count as work too. 1024 comparisons of 10-character lines report 1024 * 42 = 43008.
      compared += static_cast<int64_t>(std::min(a.size(), b.size())) + 32;
      if (++comparisons == 1024) {
        Call->WorkAndPoll(compared);
        comparisons = 0;
        compared = 0;
      }
    }
    return CompareTextAscii(a, b) < 0;
  });
}

std::string_view TVXMStr::GetString(int32_t I) const {
  return Valid(I) ? std::string_view(FLines[static_cast<size_t>(I)]) : std::string_view();
}

void TVXMStr::SetString(int32_t I, std::string_view S) {
  if (!Valid(I)) return;
  std::string& l = FLines[static_cast<size_t>(I)];
  FChars += static_cast<int64_t>(S.size()) - static_cast<int64_t>(l.size());
  l.assign(S);
}

// Lines added are empty, so only the dropped ones change FChars, and they must be summed before
// the resize removes them. A negative N empties the list.
void TVXMStr::SetCount(int32_t N) {
  const auto n = static_cast<size_t>(std::max(N, 0));
  for (size_t i = n; i < FLines.size(); ++i) FChars -= static_cast<int64_t>(FLines[i].size());
  FLines.resize(n);
}

std::string_view TVXMStr::GetValueFromIndex(int32_t I) const {
  if (!Valid(I)) return {};
  // This has to be a view and not a string: the result points into the stored line and is used
  // after the return.
  const std::string_view l = FLines[static_cast<size_t>(I)];
  const size_t eq = l.find('=');
  return eq == std::string_view::npos ? std::string_view() : l.substr(eq + 1);
}

void TVXMStr::SetValueFromIndex(int32_t I, std::string_view S) {
  if (!Valid(I)) return;
  std::string& l = FLines[static_cast<size_t>(I)];
  const int64_t before = static_cast<int64_t>(l.size());
  // The name stays where it is: only what follows its "=" is written.
  const size_t eq = l.find('=');
  // A line without "=" has no name to keep: "abc" given the value "x" becomes "=x".
  l.resize(eq == std::string::npos ? 0 : eq);
  l.append(1, '=').append(S);
  FChars += static_cast<int64_t>(l.size()) - before;
}

// A missing name gives index -1 and so an empty view, the same answer as a line "Name=".
std::string_view TVXMStr::GetValues(std::string_view Name) const {
  return GetValueFromIndex(IndexOfName(Name));
}

void TVXMStr::SetValues(std::string_view Name, std::string_view V) {
  const int32_t i = IndexOfName(Name);
  if (V.empty()) {
    Delete(i);
    return;
  }
  // Built aside before any line changes, so Name and V may be views into this list. An existing
  // line also takes over the caller's spelling: "size=1" set through "Size" to "2" becomes
  // "Size=2".
  std::string line;
  line.reserve(Name.size() + 1 + V.size());
  line.append(Name).append(1, '=').append(V);
  if (i >= 0) {
    std::string& l = FLines[static_cast<size_t>(i)];
    FChars += static_cast<int64_t>(line.size()) - static_cast<int64_t>(l.size());
    l = std::move(line);
  } else {
    FChars += static_cast<int64_t>(line.size());
    FLines.push_back(std::move(line));
  }
}

std::string_view TVXMStr::GetName(int32_t I) const {
  if (!Valid(I)) return {};
  const std::string_view l = FLines[static_cast<size_t>(I)];
  const size_t eq = l.find('=');
  return eq == std::string_view::npos ? std::string_view() : l.substr(0, eq);
}

std::string TVXMStr::GetTextStr() const {
  std::string t;
  t.reserve(static_cast<size_t>(FChars) + 2 * FLines.size());
  for (const std::string& l : FLines) t.append(l).append("\r\n");
  return t;
}

void TVXMStr::SetTextStr(std::string_view S) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(TextLines(S)));
  int64_t chars = 0;
  size_t i = 0;
  while (i < S.size()) {
    const size_t br = S.find_first_of("\r\n", i);
    const size_t end = br == std::string_view::npos ? S.size() : br;
    lines.emplace_back(S.substr(i, end - i));
    chars += static_cast<int64_t>(end - i);
    if (br == std::string_view::npos) break;
    i = br + 1;
    if (S[br] == '\r' && i < S.size() && S[i] == '\n') ++i;
  }
  // Until this swap the list is untouched, so S may be a view of one of its own lines.
  FLines.swap(lines);
  FChars = chars;
}

void TVXMStr::SetHexLines(std::string_view Bytes) {
  std::vector<std::string> lines;
  lines.reserve(Bytes.size());
  for (const char c : Bytes) {
    // Made unsigned before the shift: a char can be negative, and the index into the digits would
    // be too.
    const auto b = static_cast<uint8_t>(c);
    lines.push_back({kHexDigits[b >> 4], kHexDigits[b & 15]});
  }
  FLines.swap(lines);
  FChars = 2 * static_cast<int64_t>(Bytes.size());
}

uint8_t TVXMStr::ByteAt(int32_t I) const {
  if (!Valid(I)) return 0;
  return HexPairToByte(HexByteOfLine(FLines[static_cast<size_t>(I)]));
}

void TVXMStr::SetByteAt(int32_t I, uint8_t B) {
  if (!Valid(I)) return;
  const char hex[2] = {kHexDigits[B >> 4], kHexDigits[B & 15]};
  std::string& l = FLines[static_cast<size_t>(I)];
  const int64_t before = static_cast<int64_t>(l.size());
  if (l.size() > 2) {
    // As SetHexByteOfLine, in place: a long line is not copied for the two digits it gets.
    const size_t eq = l.find('=');
    if (eq == std::string::npos) {
      l.replace(0, 2, hex, 2);
    } else if (l.size() - eq - 1 > 2) {
      l.replace(eq + 1, 2, hex, 2);
    } else {
      l.resize(eq + 1);
      l.append(hex, 2);
    }
  } else {
    // A line this short may have to grow, and copying it costs next to nothing.
    l = SetHexByteOfLine(std::string_view(hex, 2), l);
  }
  FChars += static_cast<int64_t>(l.size()) - before;
}

// N may be at most 8, since the shift has to stay below 64 bits. Lines "34" and "12" read with N =
// 2 give 0x1234. The line number is 64-bit, so that I + k cannot overflow.
uint64_t TVXMStr::ReadBytes(int32_t I, int32_t N) const {
  if (!Valid(I)) return 0;
  uint64_t v = 0;
  for (int32_t k = 0; k < N; ++k) {
    const int64_t line = static_cast<int64_t>(I) + k;
    if (line < Count()) v |= static_cast<uint64_t>(ByteAt(static_cast<int32_t>(line))) << (8 * k);
  }
  return v;
}

void TVXMStr::WriteBytes(int32_t I, uint64_t Value, int32_t N) {
  if (!Valid(I)) return;
  for (int32_t k = 0; k < N; ++k) {
    const int64_t line = static_cast<int64_t>(I) + k;
    if (line >= Count()) break;
    SetByteAt(static_cast<int32_t>(line), static_cast<uint8_t>(Value >> (8 * k)));
  }
}

std::string TVXMStr::GetAsStr(int32_t I, int32_t C) const {
  if (C <= 0) return {};
  if (!Valid(I)) return "0";
  std::string s(static_cast<size_t>(C), ' ');
  for (int32_t k = 0; k < C; ++k) {
    const int64_t line = static_cast<int64_t>(I) + k;
    if (line >= Count()) break;
    s[static_cast<size_t>(k)] = static_cast<char>(ByteAt(static_cast<int32_t>(line)));
  }
  return s;
}

// Each character is stored by its code: "AB" writes the bytes 41 and 42, and labels before a "="
// stay.
void TVXMStr::SetAsStr(int32_t I, std::string_view V) {
  if (!Valid(I)) return;
  for (size_t k = 0; k < V.size(); ++k) {
    const int64_t line = static_cast<int64_t>(I) + static_cast<int64_t>(k);
    if (line >= Count()) break;
    SetByteAt(static_cast<int32_t>(line), static_cast<uint8_t>(V[k]));
  }
}

// Labels are left out: the lines "7=3F" and "A0" give "3FA0".
std::string TVXMStr::HexText() const {
  std::string t;
  t.reserve(FLines.size() * 2);
  for (const std::string& l : FLines) t += HexByteOfLine(l);
  return t;
}
