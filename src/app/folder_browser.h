#pragma once

// The folder browser without its window: the model files of one folder kept in a cache that
// survives a re-read (matched by name), the child folders with their counts, the folder
// label's ellipsis, the sort order of the file list, the favourite folders, the two "Update"
// variants (the Ctrl report and the Shift flush of unused preview copies), what a check-box
// change does to a preview copy, and the thumbnail pass over the records.
//
// Folders are written with "/"; names and favourites compare exactly (Linux names are
// case-sensitive); model extensions compare without regard to case.

#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// One listed model file.
struct TFileB {
  QString Name;  // without folder
  int64_t Size = 0;
  bool Checked = false;
  // A preview copy exists, at SceneIndex among the preview holder's children (-1 none).
  bool Loaded = false;
  int32_t SceneIndex = -1;
  // The thumbnail: -1 not made yet, 0 the "no picture" image, else the picture's index.
  int32_t ImageIndex = -1;

  // Back to "no preview copy".
  void ResetPreview() {
    Loaded = false;
    SceneIndex = -1;
  }
};
using TFileBs = std::vector<TFileB>;

// ".obj", ".vxm", ".3ds", ".smd", ".md2", ".md3", ".dff" or ".4ds", in any letter case.
bool IsModelFileName(const QString& Name);
// The "ext" column: the extension without its dot, in small letters.
QString ExtColumnText(const QString& Name);

// The folder without trailing "/" ("/" itself stays).
QString NormalizedFolder(const QString& Folder);
// Name in Folder (a normalised folder): Folder + "/" + Name, with one "/" under the root.
QString FolderFileName(const QString& Folder, const QString& Name);
// The text before the last "/" ("/" for a folder right under the root).
QString ParentFolder(const QString& Folder);
// "up" is possible everywhere but at the root.
bool CanGoUp(const QString& Folder);

// Reads the model files of Folder (regular files of the eight extensions) into Cache: a file
// whose name the cache holds takes over its check mark, preview copy and thumbnail, others
// start unchecked without either. The files come in name order. False, the cache unchanged,
// when the folder does not exist.
bool ReadFolderFiles(const QString& Folder, TFileBs& Cache);
QString FolderReadStatus(int32_t Count, double Seconds);
QString FolderMissingStatus(const QString& Folder);

// A child folder: a real directory (no symbolic link, no dot-folder) under the folder.
struct TChildFolder {
  QString Path;     // the folder + "/" + name: where the menu item leads
  QString Caption;  // name + " [ " + subfolders + " / " + model files + " ]"
};
// In name order.
std::vector<TChildFolder> ChildFolders(const QString& Folder);

// The folder label's text in the label's font: the folder itself while it fits MaxWidth pixels,
// else its head, "..." and its tail, shortened one character at a time (tail first, then head,
// in turn).
QString FitFolderLabel(const QString& Folder, int32_t MaxWidth, const QFontMetrics& Metrics);

// The list's columns.
enum class TFileColumn { Name = 0, Ext = 1, Size = 2 };

// The sort order of the list: a click on the sorted column flips the direction, a click on
// another column sorts it ascending.
struct TFileSort {
  TFileColumn Column = TFileColumn::Name;
  bool Descending = false;

  void ColumnClick(TFileColumn Clicked);
  // < 0, 0 or > 0: names and extensions without regard to case, sizes as numbers.
  int32_t Compare(const TFileB& A, const TFileB& B) const;
  // The record indices of Records in this order (equal rows keep their order).
  std::vector<int32_t> Order(const TFileBs& Records) const;
};

// The favourite folders, most recently added first.
class TFolderFavourites {
 public:
  // The stored text: folders separated by ";", each trimmed, empty parts dropped.
  void SetText(const QString& Text);
  // The folders joined by ";", no trailing ";".
  QString Text() const;
  const QStringList& Items() const { return FItems; }
  // The favourites whose folders exist, in list order, each with its menu caption (folder + "/").
  std::vector<TChildFolder> MenuEntries() const;
  // "Add current dir to favorites": the folder goes first, earlier equal entries go. False (a
  // beep) for the root or an empty folder.
  bool AddCurrent(const QString& Folder);
  // "Delete from favorites": false for an index outside the list.
  bool Delete(int32_t Index);
  // "Reorder favorites": the list as the editor handed it back.
  void SetItems(const QStringList& Items) { FItems = Items; }

 private:
  QStringList FItems;
};

// "Update" with Ctrl: the list items (in list order: record index, check mark, caption), the
// records and the number of preview copies.
struct TListRow {
  int32_t Record = -1;
  bool Checked = false;
  QString Caption;
};
QString ListingReport(const std::vector<TListRow>& Rows, const TFileBs& Records,
                      int32_t LoadedModels);

// The preview holder's children as the browser sees them: each copy is tagged with its record's
// index.
class IPreviewCopies {
 public:
  virtual ~IPreviewCopies() = default;
  virtual int32_t Count() const = 0;
  virtual int32_t Tag(int32_t Index) const = 0;
  virtual void SetTag(int32_t Index, int32_t Tag) = 0;
  virtual void Delete(int32_t Index) = 0;
};

// After a re-read renumbered the records: each loaded record's copy is tagged with the record's
// new index; copies no record holds any more (their files went) are tagged -1, so that no
// record takes them for its own.
void RetagPreviewCopies(const TFileBs& Records, IPreviewCopies& Copies);

// Each loaded record takes the position of the first copy tagged with its index, or is reset
// when no copy is; the number of records that found one.
int32_t RelinkPreviewCopies(TFileBs& Records, const IPreviewCopies& Copies);

struct TFlushResult {
  int32_t Flushed = 0;
  int32_t Used = 0;
  // One "Error  FreeFormIndex. -1" per loaded record whose copy was not where it said.
  QStringList Errors;
};
// "Update" with Shift: frees the copies of loaded records that are not checked, then every
// loaded record takes the position of the copy tagged with its index, or is reset without one.
TFlushResult FlushUncheckedPreviews(TFileBs& Records, IPreviewCopies& Copies);

// What a changed check mark does to a record's preview copy.
enum class TCheckAction {
  None,
  Show,   // the copy exists: show it
  Hide,   // the copy exists: hide it
  Load,   // no copy yet: make one
  Reset,  // the record's copy is not where it says: forget it (with a beep)
};
TCheckAction CheckAction(const TFileB& Record, bool Checked, int32_t CopyCount);

// The thumbnail pass: started at record 0 by the icon view and every folder change in it.
struct TThumbnailPass {
  bool Active = false;
  int32_t Next = 0;
  void Start() {
    Active = true;
    Next = 0;
  }
};
// One timer tick: records without a thumbnail get the "no picture" image 0 up to the next native
// file, whose index it returns for the caller to give it its picture (one native file per tick;
// -1 when the tick met none). Changed receives those records, the native one last. The pass
// ends after the last record.
int32_t ThumbnailPassStep(TThumbnailPass& Pass, TFileBs& Records, std::vector<int32_t>& Changed);

// The 100 x 100 "no picture" image: white, a blue rounded frame and the words in the middle.
QImage NoPictureImage();
// A native file's picture scaled into the 100 x 100 thumbnail square; null when it has none.
QImage NativeFileThumbnail(const QString& FileName);
