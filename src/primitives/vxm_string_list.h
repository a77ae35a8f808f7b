#pragma once

// The text-line list behind a script's TVXMStr: lines kept as they are (not sorted), names and
// lines compared without regard to ASCII case, and a byte-buffer view in which line k holds
// byte k as two hexadecimal digits, alone ("3F") or after a label and "=" ("7=3F"). Indices
// outside the list are ignored or read as empty, as each member says.
//
// The list keeps count of what it holds (Bytes), so that a script is charged for its lines as
// they come and go, and says beforehand what a change may take at most (BytesToAdd).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_engine.h"

// The byte text of a line: "00" for a line under 2 characters; a 2-character line as it is; a
// longer line without "=" its first two characters; with "=" the two after the first "=", or
// "00" when fewer follow it.
std::string HexByteOfLine(std::string_view Line);
// Line with its byte text replaced by Hex (its first two characters, "00" when shorter).
std::string SetHexByteOfLine(std::string_view Hex, std::string_view Line);

class TVXMStr final : public TScriptObject {
 public:
  // What a line takes besides its characters and its place in the array of lines: the heap's
  // bookkeeping of a long one and its room to grow.
  static constexpr int64_t kLineBytes = 48;

  const std::vector<std::string>& Lines() const { return FLines; }
  int32_t Count() const { return static_cast<int32_t>(FLines.size()); }
  bool Valid(int32_t I) const { return I >= 0 && I < Count(); }
  // The characters of all lines.
  int64_t Chars() const { return FChars; }
  // The characters of the lines from I on, at most N of them (none when I is not a line).
  int64_t CharsOf(int32_t I, int64_t N) const;
  // What the list takes on the heap: its characters, a cost per line and the array of lines by
  // its room.
  int64_t Bytes() const;
  // What the list may take more at most while N lines of Chars characters in all are added
  // (the array of lines moving to a larger block included).
  int64_t BytesToAdd(int64_t N, int64_t Chars) const;
  // What a list of N lines of Chars characters in all takes.
  static int64_t BytesOf(int64_t N, int64_t Chars);
  // The number of lines SetTextStr makes of S.
  static int64_t TextLines(std::string_view S);

  int32_t Add(std::string_view S);
  void Delete(int32_t I);
  // Before line I when I is a line, otherwise appended.
  void Insert(int32_t I, std::string_view S);
  int32_t IndexOf(std::string_view S) const;
  int32_t IndexOfName(std::string_view Name) const;
  // Call, when given, is told the work as it goes and may stop the run in the middle; the lines
  // are then left half sorted (the run is over).
  void Sort(TScriptCall* Call = nullptr);

  // Line I ("" when I is not a line); valid until the list changes.
  std::string_view GetString(int32_t I) const;
  void SetString(int32_t I, std::string_view S);
  // Appends empty lines or deletes lines from the end.
  void SetCount(int32_t N);
  // The part after the first "=" of line I (valid until the list changes).
  std::string_view GetValueFromIndex(int32_t I) const;
  // Line I becomes its name, "=" and S.
  void SetValueFromIndex(int32_t I, std::string_view S);
  std::string_view GetValues(std::string_view Name) const;
  // Replaces the line Name=..., appends it when missing, deletes it when V is empty.
  void SetValues(std::string_view Name, std::string_view V);
  // The part before the first "=" of line I, "" when it has none (valid until the list changes).
  std::string_view GetName(int32_t I) const;
  // Every line followed by CR LF.
  std::string GetTextStr() const;
  // Lines split at CR LF, LF or CR; a final line break adds no empty line.
  void SetTextStr(std::string_view S);
  // One line per byte of Bytes, two upper-case hexadecimal digits each.
  void SetHexLines(std::string_view Bytes);

  // The byte view: typed values from line I on, least significant byte first. Reads give 0
  // when I is not a line and read missing bytes as 0; writes need I to be a line and drop the
  // bytes past the last line. A write changes the line where it stands.
  uint8_t ByteAt(int32_t I) const;
  void SetByteAt(int32_t I, uint8_t B);
  uint64_t ReadBytes(int32_t I, int32_t Count) const;
  void WriteBytes(int32_t I, uint64_t Value, int32_t Count);
  // C characters from line I on, a blank for each past the last line; "" for C <= 0, "0" when I
  // is not a line.
  std::string GetAsStr(int32_t I, int32_t C) const;
  void SetAsStr(int32_t I, std::string_view V);
  // Byte text of every line, concatenated.
  std::string HexText() const;

 private:
  std::vector<std::string> FLines;
  int64_t FChars = 0;
};
