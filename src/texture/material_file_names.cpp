/*
 * Keeps a plain list of records that tie a material name to a texture file name and, when known,
 * its full path, and writes that list out as text. Lookups by name scan from the front through
 * IndexOf, so of two equal names the earlier entry answers. RecordTextureFileName fills the table
 * while the library loads textures, and GetText reads it back for output. Shortening to 8.3
 * happens only in the text GetText builds, so the records keep their long names.
 */
#include "texture/material_file_names.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "engine/ascii_text.h"
#include "engine/material_library.h"
#include "model/model_records.h"

namespace {

constexpr size_t ShortBaseLength = 8;
constexpr size_t ShortExtLength = 3;

// Both kinds of slash count, so "a/b\c.bmp" gives "c.bmp"; a name ending in a slash gives an empty
// view.
std::string_view WithoutFolder(std::string_view FileName) {
  const size_t slash = FileName.find_last_of("/\\");
  return slash == std::string_view::npos ? FileName : FileName.substr(slash + 1);
}

}  // namespace

// Lengths count bytes. "name." passes with an empty extension, while ".bmp" fails on its empty
// base and "a.b.c" on the second dot in its extension.
bool IsShortTextureFileName(std::string_view FileName) {
  if (FileName.find_first_of("/\\") != std::string_view::npos) return false;
  const size_t dot = FileName.find('.');
  const std::string_view base = FileName.substr(0, dot);
  if (base.empty() || base.size() > ShortBaseLength) return false;
  if (dot == std::string_view::npos) return true;
  const std::string_view ext = FileName.substr(dot + 1);
  return ext.size() <= ShortExtLength && ext.find('.') == std::string_view::npos;
}

// For "tex/brick.wall.jpeg" the base ends at the first dot and the extension starts after the last
// one, which gives "brick.jpe"; Number 12 gives "brick~12.jpe".
std::string ShortTextureFileName(std::string_view FileName, int32_t Number) {
  if (Number <= 0 && IsShortTextureFileName(FileName)) return std::string(FileName);
  const std::string_view name = WithoutFolder(FileName);
  const size_t first = name.find('.');
  const size_t last = name.rfind('.');
  std::string base(name.substr(0, first));
  // A name that begins with "." keeps what stands between its dots.
  if (base.empty() && first != last)
    for (char c : name.substr(0, last))
      if (c != '.') base += c;
  // Reached by an empty name and by one such as ".bmp", whose only dot comes first; the latter
  // becomes "_.bmp".
  if (base.empty()) base = "_";
  const std::string suffix = Number > 0 ? "~" + std::to_string(Number) : std::string();
  // The suffix takes its room from the base: "~12" leaves 5 characters of it.
  const size_t keep = suffix.size() < ShortBaseLength ? ShortBaseLength - suffix.size() : 1;
  if (base.size() > keep) base.resize(keep);
  base += suffix;
  if (last == std::string_view::npos) return base;
  return base + "." + std::string(name.substr(last + 1, ShortExtLength));
}

std::string ShortNameReportLine(const std::string& LongName, const std::string& ShortName) {
  return "  " + LongName + " to " + ShortName + "\r\n";
}

std::string ShortNamesMessage(const std::string& ReportLines) {
  return "Texture names must be in format 8.3 bytes.\r\nThey was converted:\r\n" + ReportLines;
}

int32_t TMatFileNames::Add(const std::string& MaterialName, const std::string& FileName) {
  Items.push_back({MaterialName, FileName, {}});
  return static_cast<int32_t>(Items.size()) - 1;
}

int32_t TMatFileNames::IndexOf(std::string_view MaterialName) const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (SameTextAscii(Items[i].MaterialName, MaterialName)) return static_cast<int32_t>(i);
  return -1;
}

int32_t TMatFileNames::SetFileName(const std::string& MaterialName, const std::string& FileName) {
  const int32_t i = IndexOf(MaterialName);
  if (i < 0) return Add(MaterialName, FileName);
  Items[static_cast<size_t>(i)].FileName = FileName;
  Items[static_cast<size_t>(i)].Path.clear();
  return i;
}

int32_t TMatFileNames::SetFilePath(const std::string& MaterialName, const std::string& FileName,
                                   const std::string& Path) {
  const int32_t i = SetFileName(MaterialName, FileName);
  // Must follow SetFileName, which clears the path of an entry it finds.
  Items[static_cast<size_t>(i)].Path = Path;
  return i;
}

std::string TMatFileNames::GetPath(std::string_view MaterialName) const {
  const int32_t i = IndexOf(MaterialName);
  return i < 0 ? std::string() : Items[static_cast<size_t>(i)].Path;
}

// NewName is not compared with the other entries; if it equals one of them, lookups find whichever
// stands first.
int32_t TMatFileNames::Rename(std::string_view OldName, const std::string& NewName) {
  const int32_t i = IndexOf(OldName);
  if (i >= 0) Items[static_cast<size_t>(i)].MaterialName = NewName;
  return i;
}

// Removes the first match only. Entries behind it move down by one, so indexes returned earlier
// for them no longer fit.
void TMatFileNames::Delete(std::string_view MaterialName) {
  const int32_t i = IndexOf(MaterialName);
  if (i >= 0) Items.erase(Items.begin() + i);
}

std::string TMatFileNames::GetFileName(std::string_view MaterialName) const {
  const int32_t i = IndexOf(MaterialName);
  return i < 0 ? std::string() : Items[static_cast<size_t>(i)].FileName;
}

std::string TMatFileNames::GetText(std::string_view Separator, std::string_view LineEnd,
                                   bool Convert8Dot3) const {
  // Short names are compared as the file systems that need them do: without regard to case.
  std::unordered_set<std::string> used;
  // Keyed by the long name in lower case, so spellings that differ only in case share one short
  // name.
  std::unordered_map<std::string, std::string> shortOf;
  // Names that are already short are reserved before any is shortened; otherwise a long name early
  // in the table could take the short name of a later entry.
  if (Convert8Dot3)
    for (const TMaterialFileNameRecord& r : Items)
      if (IsShortTextureFileName(r.FileName)) used.insert(LowerAsciiText(r.FileName));

  std::string text, report;
  for (const TMaterialFileNameRecord& r : Items) {
    std::string name = r.FileName;
    // An empty name does not count as short, so without its own test a material with no texture
    // would be written as "_".
    if (Convert8Dot3 && !name.empty() && !IsShortTextureFileName(name)) {
      // One long name (used by several materials) keeps one short name.
      auto [it, fresh] = shortOf.try_emplace(LowerAsciiText(name));
      // try_emplace has just added an empty string for this long name; it is filled here, before
      // it is read below.
      if (fresh) {
        std::string candidate = ShortTextureFileName(name);
        // "bricks_wall.bmp" first tries "bricks_w.bmp", then "bricks~1.bmp", "bricks~2.bmp" and so
        // on. Each try starts from the long name, so suffixes do not pile up.
        for (int32_t n = 1; used.contains(LowerAsciiText(candidate)); ++n)
          candidate = ShortTextureFileName(name, n);
        used.insert(LowerAsciiText(candidate));
        it->second = candidate;
      }
      // Added per record, so a long name used by two materials is reported twice.
      report += ShortNameReportLine(name, it->second);
      name = it->second;
    }
    text += r.MaterialName;
    text += Separator;
    text += name;
    text += LineEnd;
  }
  // Calling an empty std::function throws, hence the test of the member.
  if (!report.empty() && Dialogs.ShowMessage) Dialogs.ShowMessage(ShortNamesMessage(report));
  return text;
}

void TMatFileNames::ShowList() const {
  static const std::string caption = "Material-texture names";
  const std::string text = GetText(" - ", "\r\n", false);
  if (text.size() <= 20000) {
    if (Dialogs.ShowMemo) Dialogs.ShowMemo(caption, text, 48);
    return;
  }
  if (!Dialogs.ShowLines) return;
  std::vector<std::string> lines;
  lines.reserve(Items.size());
  // Each entry ends in "\r\n", so start reaches the end of the text after the last one and no
  // empty row is added.
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  Dialogs.ShowLines(caption, lines, 24);
}

bool RecordTextureFileName(TMatFileNames& Names, const TGLMaterialLibrary& Library,
                           const std::string& FileName) {
  const TGLLibMaterial* Material = Library.TextureMaterial();
  if (!Material) return false;
  const size_t Slash = FileName.find_last_of("/\\");
  // The record gets the bare name, but the search is given FileName with its folder.
  Names.SetFilePath(Material->Name,
                    Slash == std::string::npos ? FileName : FileName.substr(Slash + 1),
                    FullTexturePath(Library.FindTextureFile(FileName)));
  return true;
}
