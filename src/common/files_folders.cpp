/*
 * Works on paths, the current folder, file lists and whole files, accepting either slash and
 * turning paths to forward slashes before the file system sees them. The folder functions share
 * one stack of saved folders, where each save is meant to be matched by one pop. A listing runs
 * from FileListText through the recursive folder walk, which tests each file name with MatchesMask
 * and its set matcher. Folder tests and changes report failure as false, while failed opens, reads
 * and writes of files throw EFileError.
 */
#include "common/files_folders.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/core_routines.h"
#include "common/string_toolkit.h"
#include "engine/binary_stream.h"

namespace fs = std::filesystem;

namespace {

// Deeper folder trees than this are not listed; it also stops loops through bind mounts.
constexpr int kMaxListDepth = 64;

// A static inside the function is built on first use, so the stack is ready even for calls made
// during program start-up.
std::vector<std::string>& FolderStack() {
  static std::vector<std::string> Stack;
  return Stack;
}

// A failure gives an empty text, which ChangeDir refuses. Popping such an entry therefore returns
// false and leaves the current folder alone.
std::string CurrentDir() {
  std::error_code Ec;
  const fs::path P = fs::current_path(Ec);
  return Ec ? std::string() : P.string();
}

bool ChangeDir(const std::string& Dir) {
  if (Dir.empty()) return false;
  std::error_code Ec;
  fs::current_path(ForwardSlashPath(Dir), Ec);
  return !Ec;
}

bool IsSeparator(char C) {
  return C == '/' || C == '\\';
}

// The folder part of a path, up to and including its last separator; empty when it has none.
std::string FolderPart(std::string_view Path) {
  const size_t P = Path.find_last_of("/\\");
  return P == std::string_view::npos ? std::string() : std::string(Path.substr(0, P + 1));
}

// The cast keeps bytes above 127 from becoming negative table indices where char is signed.
uint8_t UpAscii(char C) {
  return StringManagerTables().UpperMap[static_cast<uint8_t>(C)];
}

// Matches C against the set that starts at Mask[Pos] == '['. False when the set is not closed;
// otherwise End is the position after "]" and Matched tells whether C is in the set.
bool MatchSet(std::string_view Mask, size_t Pos, char C, size_t& End, bool& Matched) {
  // After "[" and an optional "!", the first character is always a member, so "[]a]" matches "]"
  // or "a". The scan goes on after a hit because End is still needed.
  size_t I = Pos + 1;
  bool Negate = false;
  if (I < Mask.size() && Mask[I] == '!') {
    Negate = true;
    ++I;
  }
  const uint8_t U = UpAscii(C);
  bool In = false;
  bool First = true;
  for (; I < Mask.size(); ++I) {
    if (Mask[I] == ']' && !First) {
      End = I + 1;
      Matched = In != Negate;
      return true;
    }
    First = false;
    uint8_t Lo = UpAscii(Mask[I]);
    uint8_t Hi = Lo;
    // A "-" right before the closing "]" is a plain member: "[a-]" matches "a" or "-".
    if (I + 2 < Mask.size() && Mask[I + 1] == '-' && Mask[I + 2] != ']') {
      Hi = UpAscii(Mask[I + 2]);
      I += 2;
    }
    // Reversed ranges work too, "[9-0]" being the same as "[0-9]". The ends are swapped after the
    // case mapping, which is also the form they are compared in.
    if (Lo > Hi) std::swap(Lo, Hi);
    if (U >= Lo && U <= Hi) In = true;
  }
  return false;
}

bool LessNoCase(const std::string& A, const std::string& B) {
  return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(),
                                      [](char X, char Y) { return UpAscii(X) < UpAscii(Y); });
}

// FileListText fills this by position, so the order of the fields matters: swapping two of the
// flags would still compile.
struct TListOptions {
  std::string Mask;
  bool Relative;
  bool Recursive;
  bool Sorted;
  // Length of the top folder's prefix, which relative paths drop. With "maps/" it is 5, and
  // "maps/city/a.txt" becomes "city/a.txt".
  size_t TopLength;
};

// Adds the matching files under Dir (which ends in "/", or is empty for the current folder) to
// List: the files of the subfolders first, depth first, then the folder's own.
void FindFilesNested(const std::string& Dir, const TListOptions& Options,
                     std::vector<std::string>& List, int Depth) {
  struct TEntry {
    std::string Name;
    bool Folder;
  };
  // Entries are gathered before any subfolder is entered, so the folder iterator is closed again
  // before the recursion starts.
  std::vector<TEntry> Entries;
  std::error_code Ec;
  // The error code forms do not throw for an unreadable folder; it adds only the entries read
  // before the error.
  for (fs::directory_iterator It(Dir.empty() ? fs::path(".") : fs::path(Dir), Ec), End;
       !Ec && It != End; It.increment(Ec)) {
    std::error_code StatusEc;
    // Reads the entry itself and not its target, so links to files and folders are both left out
    // and a link cannot lead the walk in a circle.
    const fs::file_status St = It->symlink_status(StatusEc);
    if (StatusEc || fs::is_symlink(St)) continue;
    Entries.push_back({It->path().filename().string(), fs::is_directory(St)});
  }
  // A fixed enumeration order, whatever the file system's.
  std::sort(Entries.begin(), Entries.end(),
            [](const TEntry& A, const TEntry& B) { return A.Name < B.Name; });
  std::vector<std::string> Own;
  for (const TEntry& E : Entries) {
    if (E.Folder) {
      // Folder names are not tested against the mask, so "*.txt" still finds files in a folder
      // named "city".
      if (Options.Recursive && Depth < kMaxListDepth)
        FindFilesNested(Dir + E.Name + "/", Options, List, Depth + 1);
    } else if (MatchesMask(E.Name, Options.Mask)) {
      std::string Path = Dir + E.Name;
      Own.push_back(Options.Relative ? Path.substr(Options.TopLength) : Path);
    }
  }
  // Sorts within one folder only, not across the whole list. Being stable, it keeps names that
  // differ only in case in the byte order set above.
  if (Options.Sorted) std::stable_sort(Own.begin(), Own.end(), LessNoCase);
  List.insert(List.end(), Own.begin(), Own.end());
}

void WriteBytes(const std::string& FileName, std::string_view Bytes) {
  std::ofstream Out(ForwardSlashPath(FileName), std::ios::binary | std::ios::trunc);
  if (!Out) throw EFileError("Cannot create file \"" + FileName + "\"");
  Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  // Flushing brings a late write error, such as a full disk, to the test below. Left to the
  // destructor, it would go unnoticed.
  Out.flush();
  if (!Out) throw EFileError("Error writing file \"" + FileName + "\"");
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

}  // namespace

void SaveCurrentDir() {
  FolderStack().push_back(CurrentDir());
}

// The old folder is saved even when the change fails, so the caller owes one PopCurrentDir either
// way.
bool PushCurrentDir(const std::string& Dir) {
  SaveCurrentDir();
  return ChangeDir(Dir);
}

bool PopCurrentDir() {
  auto& Stack = FolderStack();
  if (Stack.empty()) {
    Beep();
    return false;
  }
  const std::string Dir = std::move(Stack.back());
  // The entry is used up before the change is tried, so a folder that no longer exists cannot
  // block the ones saved below it.
  Stack.pop_back();
  return ChangeDir(Dir);
}

int32_t FolderStackDepth() {
  return static_cast<int32_t>(FolderStack().size());
}

bool HasTrailingSeparator(std::string_view S) {
  return !S.empty() && IsSeparator(S.back());
}

// Adds a forward slash despite the name. An empty text becomes "/", the root; use
// EnsureTrailingBackslash where empty means the current folder.
std::string AddTrailingBackslash(std::string_view S) {
  std::string R(S);
  if (!HasTrailingSeparator(R)) R += '/';
  return R;
}

std::string EnsureTrailingBackslash(std::string_view S) {
  std::string R(S);
  if (!R.empty() && !HasTrailingSeparator(R)) R += '/';
  return R;
}

// Removes all separators at the end, so "a//" gives "a" and "/" gives an empty text.
std::string ExcludeTrailingBackslashes(std::string_view S) {
  while (HasTrailingSeparator(S)) S.remove_suffix(1);
  return std::string(S);
}

bool DirectoryExists(const std::string& Path) {
  if (Path.empty()) return false;
  std::error_code Ec;
  return fs::is_directory(ForwardSlashPath(Path), Ec);
}

std::string ResolveDirectory(const std::string& FileName, const std::string& Dir1,
                             const std::string& Dir2) {
  const std::string Path = EnsureTrailingBackslash(ForwardSlashPath(FolderPart(FileName)));
  const std::string D1 = ForwardSlashPath(Dir1);
  const std::string D2 = ForwardSlashPath(Dir2);
  std::vector<std::string> Candidates;
  // For "maps/a.txt" with Dir1 "base" and Dir2 "mod" the order is "maps/", "mod/maps/",
  // "base/maps/". Here Dir2 comes before Dir1, but a bare file name tries Dir1 first.
  if (!Path.empty()) {
    Candidates = {Path, EnsureTrailingBackslash(D2) + Path, EnsureTrailingBackslash(D1) + Path};
  } else {
    Candidates = {D1, D2};
  }
  for (const std::string& C : Candidates)
    if (DirectoryExists(C)) return EnsureTrailingBackslash(C);
  // Reached when no candidate exists. The result is empty if the current folder cannot be read
  // either.
  return EnsureTrailingBackslash(CurrentDir());
}

bool FilterExtension(std::string_view Filter, int32_t FilterIndex, std::string& Ext) {
  if (FilterIndex < 1) return false;
  // The mask of entry k is field 2k of the "|"-separated fields.
  const int64_t Field = 2 * static_cast<int64_t>(FilterIndex);
  size_t Start = 0;
  // Skips Field - 1 bars. In "Text|*.txt|All|*.*" index 1 skips one and finds "*.txt", index 2
  // skips three and finds "*.*". A filter with too few fields gives false.
  for (int64_t F = 1; F < Field; ++F) {
    const size_t Bar = Filter.find('|', Start);
    if (Bar == std::string_view::npos) return false;
    Start = Bar + 1;
  }
  const size_t Bar = Filter.find('|', Start);
  std::string_view Mask =
      Filter.substr(Start, Bar == std::string_view::npos ? std::string_view::npos : Bar - Start);
  // Drops the leading "*", so "*.txt" gives ".txt". A star still left means there is no single
  // extension, as with "*.*" or "*.txt;*.doc", and Ext stays unchanged.
  if (!Mask.empty()) Mask.remove_prefix(1);
  if (Mask.find('*') != std::string_view::npos) return false;
  Ext = std::string(Mask);
  return true;
}

// Walks both texts once and, on a mismatch, goes back only to the latest "*", letting it take one
// more byte. For "abcb" and "*b" the first "b" fits but leaves "cb" over, so the star grows until
// the last "b" matches. "?" stands for one byte, not one letter of several bytes.
bool MatchesMask(std::string_view Name, std::string_view Mask) {
  size_t N = 0, M = 0;
  size_t StarM = std::string_view::npos, StarN = 0;
  while (N < Name.size()) {
    if (M < Mask.size()) {
      const char MC = Mask[M];
      if (MC == '*') {
        StarM = ++M;
        StarN = N;
        continue;
      }
      if (MC == '?') {
        ++M;
        ++N;
        continue;
      }
      size_t End = 0;
      bool Matched = false;
      // A closed set that does not contain the character falls through to the star retry below,
      // not to the plain comparison.
      if (MC == '[' && MatchSet(Mask, M, Name[N], End, Matched)) {
        if (Matched) {
          M = End;
          ++N;
          continue;
        }
      } else if (UpAscii(MC) == UpAscii(Name[N])) {  // an unclosed "[" is a plain character
        ++M;
        ++N;
        continue;
      }
    }
    if (StarM == std::string_view::npos) return false;
    M = StarM;
    N = ++StarN;
  }
  while (M < Mask.size() && Mask[M] == '*') ++M;
  // The mask must be used up as well, apart from stars at its end. So "*.*" needs a dot in the
  // name, and an empty mask matches only an empty name.
  return M == Mask.size();
}

std::string FileListText(const std::string& Dir, const std::string& Mask, bool Relative,
                         bool Recursive, bool Sorted, bool NoFinalSeparator,
                         std::string_view Separator) {
  // An empty Dir lists the current folder, with bare names.
  const std::string Top = EnsureTrailingBackslash(ForwardSlashPath(Dir));
  std::vector<std::string> List;
  FindFilesNested(Top, {Mask, Relative, Recursive, Sorted, Top.size()}, List, 0);
  std::string R;
  for (size_t I = 0; I < List.size(); ++I) {
    R += List[I];
    // Two files with "," give "a,b," or, with NoFinalSeparator, "a,b".
    if (!NoFinalSeparator || I + 1 < List.size()) R += Separator;
  }
  return R;
}

void SaveTextToFile(std::string_view Text, const std::string& FileName) {
  std::string Lines;
  // Only a guess at the room for added line ends; a text with many short lines simply makes the
  // string grow.
  Lines.reserve(Text.size() + Text.size() / 16 + 2);
  size_t I = 0;
  while (I < Text.size()) {
    const size_t Break = Text.find_first_of("\r\n", I);
    // A last line without a break gets one: "a\nb" is saved as "a\r\nb\r\n". An empty text gives
    // an empty file.
    if (Break == std::string_view::npos) {
      Lines.append(Text.substr(I));
      Lines += "\r\n";
      break;
    }
    Lines.append(Text.substr(I, Break - I));
    Lines += "\r\n";
    I = Break + 1;
    if (Text[Break] == '\r' && I < Text.size() && Text[I] == '\n') ++I;
  }
  // Scripts are saved over the user's only copy: a failed write must leave it whole.
  SaveBytesSafely(ForwardSlashPath(FileName), reinterpret_cast<const uint8_t*>(Lines.data()),
                  static_cast<int64_t>(Lines.size()));
}

// Writes the bytes unchanged, with no line end conversion, and truncates the existing file before
// writing.
void WriteStringToFile(const std::string& FileName, std::string_view Text) {
  WriteBytes(FileName, Text);
}

std::string ReadFilePart(const std::string& FileName, int64_t Offset, int64_t Count, bool* Failed) {
  // Set first, so that early returns and exceptions all leave it true. Without Failed, a missing
  // file looks the same as an empty one.
  if (Failed) *Failed = true;
  const fs::path Path = ForwardSlashPath(FileName);
  std::error_code Ec;
  // Only regular files: a folder is no file, and a pipe or device could block the read.
  if (FileName.empty() || !fs::is_regular_file(Path, Ec)) return {};
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw EFileError("Cannot open file \"" + FileName + "\"");
  In.seekg(0, std::ios::end);
  const int64_t Size = static_cast<int64_t>(In.tellg());
  if (Size < 0) throw EFileError("Cannot read file \"" + FileName + "\"");
  std::string Result;
  // An empty file skips the clamps, whose upper bound Size - 1 would lie below the lower one, and
  // counts as a success.
  if (Size > 0) {
    // An offset past the end moves to the last byte: offset 50 in a file of 10 bytes reads from 9
    // and returns at most one byte.
    const int64_t Pos = std::clamp<int64_t>(Offset, 0, Size - 1);
    const int64_t Length = std::clamp<int64_t>(Count, 0, Size - Pos);
    Result.resize(static_cast<size_t>(Length));
    In.seekg(Pos);
    In.read(Result.data(), static_cast<std::streamsize>(Length));
    // Tests only for a real read error. A read that comes up short sets the end and fail bits, and
    // is accepted with the bytes it got.
    if (In.bad()) throw EFileError("Cannot read file \"" + FileName + "\"");
    Result.resize(static_cast<size_t>(In.gcount()));  // the file may have shrunk meanwhile
  }
  if (Failed) *Failed = false;
  return Result;
}

std::string ReadFileAsHex(const std::string& FileName, std::string_view Separator, int64_t Offset,
                          int64_t Count, bool* Failed) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::string Bytes = ReadFilePart(FileName, Offset, Count, Failed);
  std::string R;
  R.reserve(Bytes.size() * (2 + Separator.size()));
  for (char C : Bytes) {
    const uint8_t B = static_cast<uint8_t>(C);
    R += kDigits[B >> 4];
    R += kDigits[B & 15];
    // Follows the last byte too: bytes 10 and 255 with a blank between give "0A FF ".
    R += Separator;
  }
  return R;
}

bool WriteHexToFile(const std::string& FileName, std::string_view HexText) {
  const std::string Folder = FolderPart(FileName);
  // A bare file name has no folder part and is refused, even though the current folder exists.
  if (Folder.empty() || !DirectoryExists(Folder)) return false;
  for (char C : HexText)
    if (HexDigit(C) < 0) return false;  // a typo must not become silent zero bytes
  // Reached only after all characters were checked, so a refused text leaves an existing file
  // untouched. Two digits make one byte, high digit first: "1F" is 1 * 16 + 15 = 31.
  std::string Bytes(HexText.size() / 2, '\0');
  for (size_t I = 0; I < Bytes.size(); ++I)
    Bytes[I] = static_cast<char>(HexDigit(HexText[2 * I]) * 16 + HexDigit(HexText[2 * I + 1]));
  WriteBytes(FileName, Bytes);
  return true;
}
