#include "primitives/vxm_string_list.h"

#include <algorithm>

#include "common/text_conversions.h"
#include "engine/ascii_text.h"

std::string HexByteOfLine(std::string_view Line) {
  if (Line.size() < 2) return "00";
  if (Line.size() == 2) return std::string(Line);
  const size_t eq = Line.find('=');
  if (eq == std::string_view::npos) return std::string(Line.substr(0, 2));
  if (Line.size() - eq - 1 < 2) return "00";
  return std::string(Line.substr(eq + 1, 2));
}

std::string SetHexByteOfLine(std::string_view Hex, std::string_view Line) {
  const std::string byte = Hex.size() < 2 ? std::string("00") : std::string(Hex.substr(0, 2));
  if (Line.size() > 2) {
    const size_t eq = Line.find('=');
    if (eq == std::string_view::npos) return byte + std::string(Line.substr(2));
    if (Line.size() - eq - 1 > 2)
      return std::string(Line.substr(0, eq + 1)) + byte + std::string(Line.substr(eq + 3));
    return std::string(Line.substr(0, eq + 1)) + byte;
  }
  if (Line == "=") return "=" + byte;
  if (Line.size() == 2 && Line[1] == '=') return std::string(1, Line[0]) + "=" + byte;
  return byte;
}

int32_t TVXMStr::Add(std::string S) {
  Lines.push_back(std::move(S));
  return Count() - 1;
}

void TVXMStr::Delete(int32_t I) {
  if (Valid(I)) Lines.erase(Lines.begin() + I);
}

void TVXMStr::Insert(int32_t I, std::string S) {
  if (Valid(I))
    Lines.insert(Lines.begin() + I, std::move(S));
  else
    Lines.push_back(std::move(S));
}

int32_t TVXMStr::IndexOf(std::string_view S) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (SameTextAscii(Lines[static_cast<size_t>(i)], S)) return i;
  return -1;
}

int32_t TVXMStr::IndexOfName(std::string_view Name) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const std::string& l = Lines[static_cast<size_t>(i)];
    const size_t eq = l.find('=');
    if (eq != std::string::npos && SameTextAscii(std::string_view(l).substr(0, eq), Name)) return i;
  }
  return -1;
}

void TVXMStr::Sort(TScriptCall* Call) {
  int64_t compared = 0;
  int32_t comparisons = 0;
  std::stable_sort(Lines.begin(), Lines.end(), [&](const std::string& a, const std::string& b) {
    if (Call) {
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

std::string TVXMStr::GetString(int32_t I) const {
  return Valid(I) ? Lines[static_cast<size_t>(I)] : std::string();
}

void TVXMStr::SetString(int32_t I, std::string S) {
  if (Valid(I)) Lines[static_cast<size_t>(I)] = std::move(S);
}

void TVXMStr::SetCount(int32_t N) {
  Lines.resize(static_cast<size_t>(std::max(N, 0)));
}

std::string TVXMStr::GetValueFromIndex(int32_t I) const {
  if (!Valid(I)) return {};
  const std::string& l = Lines[static_cast<size_t>(I)];
  const size_t eq = l.find('=');
  return eq == std::string::npos ? std::string() : l.substr(eq + 1);
}

void TVXMStr::SetValueFromIndex(int32_t I, std::string_view S) {
  if (Valid(I)) Lines[static_cast<size_t>(I)] = GetName(I) + "=" + std::string(S);
}

std::string TVXMStr::GetValues(std::string_view Name) const {
  return GetValueFromIndex(IndexOfName(Name));
}

void TVXMStr::SetValues(std::string_view Name, std::string_view V) {
  const int32_t i = IndexOfName(Name);
  if (V.empty()) {
    Delete(i);
    return;
  }
  std::string line = std::string(Name) + "=" + std::string(V);
  if (i >= 0)
    Lines[static_cast<size_t>(i)] = std::move(line);
  else
    Lines.push_back(std::move(line));
}

std::string TVXMStr::GetName(int32_t I) const {
  if (!Valid(I)) return {};
  const std::string& l = Lines[static_cast<size_t>(I)];
  const size_t eq = l.find('=');
  return eq == std::string::npos ? std::string() : l.substr(0, eq);
}

std::string TVXMStr::GetTextStr() const {
  std::string t;
  for (const std::string& l : Lines) t.append(l).append("\r\n");
  return t;
}

void TVXMStr::SetTextStr(std::string_view S) {
  Lines.clear();
  size_t i = 0;
  while (i < S.size()) {
    const size_t br = S.find_first_of("\r\n", i);
    if (br == std::string_view::npos) {
      Lines.emplace_back(S.substr(i));
      break;
    }
    Lines.emplace_back(S.substr(i, br - i));
    i = br + 1;
    if (S[br] == '\r' && i < S.size() && S[i] == '\n') ++i;
  }
}

uint8_t TVXMStr::ByteAt(int32_t I) const {
  if (!Valid(I)) return 0;
  return HexPairToByte(HexByteOfLine(Lines[static_cast<size_t>(I)]));
}

void TVXMStr::SetByteAt(int32_t I, uint8_t B) {
  if (!Valid(I)) return;
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char hex[2] = {kHex[B >> 4], kHex[B & 15]};
  std::string& l = Lines[static_cast<size_t>(I)];
  l = SetHexByteOfLine(std::string_view(hex, 2), l);
}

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
    if (line < Count())
      s[static_cast<size_t>(k)] = static_cast<char>(ByteAt(static_cast<int32_t>(line)));
  }
  return s;
}

void TVXMStr::SetAsStr(int32_t I, std::string_view V) {
  if (!Valid(I)) return;
  for (size_t k = 0; k < V.size(); ++k) {
    const int64_t line = static_cast<int64_t>(I) + static_cast<int64_t>(k);
    if (line >= Count()) break;
    SetByteAt(static_cast<int32_t>(line), static_cast<uint8_t>(V[k]));
  }
}

std::string TVXMStr::HexText() const {
  std::string t;
  t.reserve(Lines.size() * 2);
  for (const std::string& l : Lines) t += HexByteOfLine(l);
  return t;
}
