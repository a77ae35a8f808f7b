#pragma once

// File-system helpers: the stack of current folders that commands push before switching folder,
// trailing-separator handling, the folder and extension choices of file dialogs, text lists of
// files and small whole-file readers and writers (among them hexadecimal text forms of a file).
// Paths are read with "\" or "/" as the folder separator and written with "/".

#include <cstdint>
#include <string>
#include <string_view>

// A file that cannot be created, opened, read or written throws EFileError.
#include "engine/binary_stream.h"

// Folder stack. The newest entry is popped first.
// Puts the current folder on the stack and stays there.
void SaveCurrentDir();
// Puts the current folder on the stack, then makes Dir current. The entry is pushed even when
// the change fails (false), so that the caller's PopCurrentDir still pairs with it.
bool PushCurrentDir(const std::string& Dir);
// Makes the newest entry current again and removes it. An empty stack only beeps; false then and
// when the folder could not be made current (the entry is removed all the same).
bool PopCurrentDir();
// Number of entries on the stack.
int32_t FolderStackDepth();
// Dir is the current folder while the scope lives (PushCurrentDir), and the folder before it
// again when the scope ends, however it ends (PopCurrentDir).
class TCurrentDirScope {
 public:
  explicit TCurrentDirScope(const std::string& Dir) { PushCurrentDir(Dir); }
  ~TCurrentDirScope() { PopCurrentDir(); }
  TCurrentDirScope(const TCurrentDirScope&) = delete;
  TCurrentDirScope& operator=(const TCurrentDirScope&) = delete;
};

// True when a path ends in a folder separator.
bool HasTrailingSeparator(std::string_view S);
// S + "/" unless S already ends in a separator; an empty S gives "/".
std::string AddTrailingBackslash(std::string_view S);
// S + "/" unless S is empty or already ends in a separator.
std::string EnsureTrailingBackslash(std::string_view S);
// S without all of its trailing separators.
std::string ExcludeTrailingBackslashes(std::string_view S);
bool DirectoryExists(const std::string& Path);
// A folder, ending in "/", for a file dialog that is to show FileName: FileName's own folder,
// tried as it is and then under Dir2 and Dir1; for a bare name Dir1, then Dir2; the current
// folder when none of them exists.
std::string ResolveDirectory(const std::string& FileName, const std::string& Dir1,
                             const std::string& Dir2);
// The extension (".txt") of the FilterIndex-th mask (from 1) of a file-dialog filter
// "description|mask|description|mask..."; false, Ext unchanged, when there is no such entry or
// its mask holds a "*" after its first character.
bool FilterExtension(std::string_view Filter, int32_t FilterIndex, std::string& Ext);

// File-name masks: "*", "?" and bracketed sets ("[a-c]", "[!x]"), letters compared without
// regard to ASCII case.
bool MatchesMask(std::string_view Name, std::string_view Mask);
// The files under Dir whose names match Mask, each followed by Separator (none after the last
// with NoFinalSeparator). Recursive lists the files of subfolders first, depth first; Sorted
// sorts the files of each folder; Relative gives paths relative to Dir. Symbolic links are not
// followed and the recursion is bounded.
std::string FileListText(const std::string& Dir, const std::string& Mask, bool Relative,
                         bool Recursive, bool Sorted, bool NoFinalSeparator,
                         std::string_view Separator);

// Writes Text as lines, each ended by CR LF; an empty Text gives an empty file.
void SaveTextToFile(std::string_view Text, const std::string& FileName);
// Creates (or empties) FileName and writes the bytes of Text unchanged.
void WriteStringToFile(const std::string& FileName, std::string_view Text);
// At most Count bytes of the file from Offset; the offset is held inside the file and the count
// to what follows it. A missing file gives an empty text and leaves *Failed true; *Failed
// becomes false once the file was read.
std::string ReadFilePart(const std::string& FileName, int64_t Offset, int64_t Count,
                         bool* Failed = nullptr);
// The same bytes as text: two upper-case hexadecimal digits per byte, each followed by
// Separator.
std::string ReadFileAsHex(const std::string& FileName, std::string_view Separator, int64_t Offset,
                          int64_t Count, bool* Failed = nullptr);
// Writes one byte per pair of hexadecimal digits (an odd last digit is ignored). False, and
// nothing written, when FileName has no existing folder part or HexText holds anything but
// hexadecimal digits.
bool WriteHexToFile(const std::string& FileName, std::string_view HexText);
