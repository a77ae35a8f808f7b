#pragma once

// The run's table from material name to texture file name. The engine's material library
// keeps a texture's image but not the file it came from, so the texture editor records the
// name here and the savers and exporters look it up. Material names compare without regard
// to the case of A..Z.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/material_library.h"

// The texture file recorded for a material (as the run's table answers); empty when none.
using TTextureFileNameEvent = std::function<std::string(const std::string& MaterialName)>;

struct TMaterialFileNameRecord {
  std::string MaterialName;
  // As recorded, usually without a folder.
  std::string FileName;
  // The picture file it names, as a full path, when known (the folder FileName leaves out);
  // a save names the texture relative to the new file's folder from it.
  std::string Path;
};

// The dialogs the table shows, filled by the main window (the core library shows none). An
// empty member is skipped.
struct TMatFileNamesDialogs {
  // A message box.
  std::function<void(const std::string& Text)> ShowMessage;
  // The read-only memo dialog: caption and prompt, the text in Courier, Rows lines high.
  std::function<void(const std::string& Caption, const std::string& Text, int32_t Rows)> ShowMemo;
  // The list dialog: caption and prompt, one line per row, Rows rows high; the choice is ignored.
  std::function<void(const std::string& Caption, const std::vector<std::string>& Lines,
                     int32_t Rows)>
      ShowLines;
};

class TMatFileNames {
 public:
  // Appends an entry without looking for an equal name; returns its index.
  int32_t Add(const std::string& MaterialName, const std::string& FileName);
  // First entry whose name compares equal; -1 when none.
  int32_t IndexOf(std::string_view MaterialName) const;
  // Sets the file name of the entry found, or adds one; returns its index. The entry's path
  // is forgotten, since it named the picture of the old name.
  int32_t SetFileName(const std::string& MaterialName, const std::string& FileName);
  // SetFileName with the full path of the picture file.
  int32_t SetFilePath(const std::string& MaterialName, const std::string& FileName,
                      const std::string& Path);
  // The path of the entry found; empty when none or not known.
  std::string GetPath(std::string_view MaterialName) const;
  // Renames the entry found; -1 and no change when none.
  int32_t Rename(std::string_view OldName, const std::string& NewName);
  void Delete(std::string_view MaterialName);
  // The file name of the entry found; empty when none.
  std::string GetFileName(std::string_view MaterialName) const;
  // Empties the table. Called for every new document and every model opened in place of the
  // current one, so that no entry of an earlier model names a texture of this one.
  void Clear() { Items.clear(); }

  // One line per entry: material name, Separator, file name, LineEnd. With Convert8Dot3 every
  // file name that is no 8.3 name is written in its short form (the table keeps the long one);
  // names that would meet one short name, or a name of the table, are told apart by "~" and a
  // number. Each replacement is reported in one message (ShortNamesMessage).
  std::string GetText(std::string_view Separator, std::string_view LineEnd,
                      bool Convert8Dot3) const;
  // The table in the memo dialog, or in the list dialog when its text is longer than 20000.
  void ShowList() const;

  std::vector<TMaterialFileNameRecord> Items;
  TMatFileNamesDialogs Dialogs;
};

// Whether the name is an 8.3 name, as 3D Studio files hold them: no folder, a base of 1 to 8
// characters, at most one "." and an extension of at most 3.
bool IsShortTextureFileName(std::string_view FileName);
// The 8.3 form of a file name's last part: the part before its first "." cut to 8 characters
// ("_" when that leaves nothing), "." and the extension after its last "." cut to 3. An 8.3
// name is returned as it is. Number above 0 gives the form whose base ends in "~" and Number
// (still at most 8), which tells apart long names that shorten alike.
std::string ShortTextureFileName(std::string_view FileName, int32_t Number = 0);
// The report of one shortened name, and the message that shows the report lines.
std::string ShortNameReportLine(const std::string& LongName, const std::string& ShortName);
std::string ShortNamesMessage(const std::string& ReportLines);

// The material library's texture-needed event while a model's materials are read: records the
// file name without its folder for the material whose texture the library is loading, so that
// a later save names the texture again, with the full path of the file the library finds for
// it. False when the library is loading for no material.
bool RecordTextureFileName(TMatFileNames& Names, const TGLMaterialLibrary& Library,
                           const std::string& FileName);
