/*
 * Builds the listing of model files in a folder and keeps it in step with the preview copies
 * loaded from those files. A folder read fills the records in name order, sorting yields a
 * separate row order over them, and the check, thumbnail and flush steps work on the records in
 * place. Records and copies refer to one another by position: a record's SceneIndex names its
 * copy, and the copy's tag names the record. After the records move, the tags are rewritten from
 * SceneIndex; after copies are deleted, SceneIndex is found again from the tags. The remaining
 * functions handle folder paths, captions and the favourites list.
 */
#include "app/folder_browser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "common/edit_frame_logic.h"
#include "vxmfile/vxm_file.h"

namespace fs = std::filesystem;

namespace {

// The dot belongs to each entry because names are matched by their ending: "robj" without a dot is
// no model file.
constexpr const char* kModelExts[] = {".obj", ".vxm", ".3ds", ".smd",
                                      ".md2", ".md3", ".dff", ".4ds"};

fs::path PathOf(const QString& Name) {
  return fs::path(QFile::encodeName(Name).toStdString());
}

QString NameOf(const fs::path& Path) {
  return QFile::decodeName(QByteArray::fromStdString(Path.filename().string()));
}

bool IsModelFile(const fs::directory_entry& Entry, std::error_code& Error) {
  // The regular-file test follows symbolic links, so a linked model file is listed although a
  // linked folder is not.
  return Entry.is_regular_file(Error) && IsModelFileName(NameOf(Entry.path()));
}

// A real child directory: not a symbolic link and not a dot-folder.
bool IsChildFolder(const fs::directory_entry& Entry, std::error_code& Error) {
  // The link test comes first because is_directory follows links and would accept a link to a
  // folder.
  if (Entry.is_symlink(Error) || !Entry.is_directory(Error)) return false;
  return !Entry.path().filename().string().starts_with('.');
}

}  // namespace

bool IsModelFileName(const QString& Name) {
  for (const char* Ext : kModelExts)
    if (Name.endsWith(QLatin1String(Ext), Qt::CaseInsensitive)) return true;
  return false;
}

QString ExtColumnText(const QString& Name) {
  // Searching from the end takes the last part: "a.b.OBJ" gives "obj". A name without a dot, or
  // ending in one, gives an empty text.
  const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
  return Dot < 0 ? QString() : Name.mid(Dot + 1).toLower();
}

QString NormalizedFolder(const QString& Folder) {
  // The length test keeps the root: "/a/b//" becomes "/a/b", while "/" stays "/".
  QString F = Folder;
  while (F.size() > 1 && F.endsWith(QLatin1Char('/'))) F.chop(1);
  return F;
}

QString FolderFileName(const QString& Folder, const QString& Name) {
  // The root already is the separator, so it is dropped here; otherwise a file in it would become
  // "//name".
  return (Folder == QLatin1String("/") ? QString() : Folder) + QLatin1Char('/') + Name;
}

QString ParentFolder(const QString& Folder) {
  const QString F = NormalizedFolder(Folder);
  const qsizetype Slash = F.lastIndexOf(QLatin1Char('/'));
  // A slash at position 0 means a child of the root, and -1 means no slash at all; both give "/".
  // "/a/b/" gives "/a".
  if (Slash <= 0) return QStringLiteral("/");
  return F.left(Slash);
}

bool CanGoUp(const QString& Folder) {
  // An empty folder stays empty when normalized and so differs from "/"; it needs its own test.
  return NormalizedFolder(Folder) != QLatin1String("/") && !Folder.isEmpty();
}

// Rereads the folder while files that are still there keep their check mark, preview and
// thumbnail. A missing folder returns false and leaves Cache as it was.
bool ReadFolderFiles(const QString& Folder, TFileBs& Cache) {
  std::error_code Error;
  const fs::path Dir = PathOf(Folder);
  if (!fs::is_directory(Dir, Error)) return false;
  // Old positions by name. They stay valid because Cache is not touched until the new records
  // replace it at the end.
  std::unordered_map<QString, size_t> Old;
  Old.reserve(Cache.size());
  for (size_t I = 0; I < Cache.size(); ++I) Old.emplace(Cache[I].Name, I);
  TFileBs Records;
  for (fs::directory_iterator It(Dir, fs::directory_options::skip_permission_denied, Error), End;
       !Error && It != End; It.increment(Error)) {
    std::error_code EntryError;
    if (!IsModelFile(*It, EntryError)) continue;
    TFileB R;
    R.Name = NameOf(It->path());
    const uintmax_t Size = It->file_size(EntryError);
    // On failure file_size returns the largest unsigned value, so the error is tested and 0 stored
    // instead.
    R.Size = EntryError ? 0 : static_cast<int64_t>(Size);
    if (const auto Found = Old.find(R.Name); Found != Old.end()) {
      const TFileB& Was = Cache[Found->second];
      R.Checked = Was.Checked;
      R.Loaded = Was.Loaded;
      R.SceneIndex = Was.SceneIndex;
      R.ImageIndex = Was.ImageIndex;
    }
    Records.push_back(std::move(R));
  }
  // Directory order is unspecified, so the records are sorted by name, case-sensitively. A new or
  // vanished file shifts the positions after it, and tags written earlier then no longer match
  // until RetagPreviewCopies runs.
  std::sort(Records.begin(), Records.end(),
            [](const TFileB& A, const TFileB& B) { return A.Name < B.Name; });
  Cache = std::move(Records);
  return true;
}

QString FolderReadStatus(int32_t Count, double Seconds) {
  return QString::number(Count) + QStringLiteral(" files was read. Time: ") +
         QString::fromStdString(FormatFloatArg("%.3f", Seconds)) + QStringLiteral(" sec.");
}

QString FolderMissingStatus(const QString& Folder) {
  return QStringLiteral("Folder '") + Folder + QStringLiteral("' is not exists");
}

std::vector<TChildFolder> ChildFolders(const QString& Folder) {
  std::vector<TChildFolder> Result;
  std::error_code Error;
  const QString Base = NormalizedFolder(Folder);
  for (fs::directory_iterator
           It(PathOf(Base), fs::directory_options::skip_permission_denied, Error),
       End;
       !Error && It != End; It.increment(Error)) {
    std::error_code EntryError;
    if (!IsChildFolder(*It, EntryError)) continue;
    int32_t Folders = 0, Models = 0;
    // The inner walk has its own error code, so a child folder that cannot be read shows zero
    // counts and does not end the outer walk.
    std::error_code InnerError;
    for (fs::directory_iterator
             In(It->path(), fs::directory_options::skip_permission_denied, InnerError),
         InEnd;
         !InnerError && In != InEnd; In.increment(InnerError)) {
      std::error_code E;
      if (IsChildFolder(*In, E))
        ++Folders;
      else if (IsModelFile(*In, E))
        ++Models;
    }
    const QString Name = NameOf(It->path());
    TChildFolder C;
    C.Path = FolderFileName(Base, Name);
    // The counts cover one level only: a child with two folders and five model files reads "Name [
    // 2 / 5 ]".
    C.Caption = Name + QStringLiteral(" [ ") + QString::number(Folders) + QStringLiteral(" / ") +
                QString::number(Models) + QStringLiteral(" ]");
    Result.push_back(std::move(C));
  }
  std::sort(Result.begin(), Result.end(),
            [](const TChildFolder& A, const TChildFolder& B) { return A.Path < B.Path; });
  return Result;
}

// Shortens a path in the middle until it fits MaxWidth pixels. A path that already fits comes back
// unchanged.
QString FitFolderLabel(const QString& Folder, int32_t MaxWidth, const QFontMetrics& Metrics) {
  const auto TextWidth = [&](const QString& Text) {
    return static_cast<int32_t>(Metrics.horizontalAdvance(Text));
  };
  QString Text = Folder;
  const int32_t Length = static_cast<int32_t>(Folder.size());
  // Half the pixel width serves as a generous starting count of characters. With 20 characters and
  // 140 pixels both counts start at 70 and fall in turn; the whole path is kept until they reach 8
  // and 8, whose sum is below 17.
  int32_t Head = TextWidth(Folder) / 2;
  int32_t Tail = Head;
  bool TailTurn = true;
  while (TextWidth(Text) > MaxWidth) {
    (TailTurn ? Tail : Head) -= 1;
    TailTurn = !TailTurn;
    // Leaves with the text of the previous step, which may still be wider than MaxWidth; without
    // this exit a very small width would drive the counts below zero.
    if (Head <= 0 || Tail <= 0) break;
    if (Head + Tail >= Length - 3) {
      Text = Folder;
    } else {
      // The tail starts at character Length - Tail counted from 1.
      Text = Folder.left(Head) + QStringLiteral("...") + Folder.mid(Length - Tail - 1);
    }
  }
  return Text;
}

void TFileSort::ColumnClick(TFileColumn Clicked) {
  if (Clicked == Column) {
    Descending = !Descending;
  } else {
    Column = Clicked;
    Descending = false;
  }
}

int32_t TFileSort::Compare(const TFileB& A, const TFileB& B) const {
  int32_t R = 0;
  switch (Column) {
    case TFileColumn::Name:
      R = QString::compare(A.Name, B.Name, Qt::CaseInsensitive);
      break;
    case TFileColumn::Ext:
      R = QString::compare(ExtColumnText(A.Name), ExtColumnText(B.Name), Qt::CaseInsensitive);
      break;
    case TFileColumn::Size:
      // Compared rather than subtracted, since a 64-bit difference may not fit the 32-bit result.
      R = A.Size < B.Size ? -1 : (A.Size > B.Size ? 1 : 0);
      break;
  }
  // Reversed, equal rows stay equal so that the order stays a strict one.
  return Descending ? -R : R;
}

// Gives the record index for each row and leaves Records unmoved, so tags and SceneIndex stay
// valid. Equal rows keep record order in both directions: sizes 30, 10, 30 give 1, 0, 2 ascending
// and 0, 2, 1 descending.
std::vector<int32_t> TFileSort::Order(const TFileBs& Records) const {
  std::vector<int32_t> Result(Records.size());
  for (size_t I = 0; I < Result.size(); ++I) Result[I] = static_cast<int32_t>(I);
  std::stable_sort(Result.begin(), Result.end(), [&](int32_t A, int32_t B) {
    return Compare(Records[static_cast<size_t>(A)], Records[static_cast<size_t>(B)]) < 0;
  });
  return Result;
}

void TFolderFavourites::SetText(const QString& Text) {
  FItems.clear();
  // Blank parts are dropped, so "/a; ;/b" gives two favourites.
  for (const QString& Part : Text.split(QLatin1Char(';'))) {
    const QString Folder = Part.trimmed();
    if (!Folder.isEmpty()) FItems << Folder;
  }
}

QString TFolderFavourites::Text() const {
  return FItems.join(QLatin1Char(';'));
}

// Folders that do not exist now are left out of the result but stay in the list. A position in the
// result is therefore not always the index that Delete expects.
std::vector<TChildFolder> TFolderFavourites::MenuEntries() const {
  std::vector<TChildFolder> Result;
  for (const QString& Folder : FItems)
    if (QFileInfo(Folder).isDir())
      Result.push_back({Folder, Folder == QLatin1String("/") ? Folder : Folder + QLatin1Char('/')});
  return Result;
}

bool TFolderFavourites::AddCurrent(const QString& Folder) {
  const QString F = NormalizedFolder(Folder.trimmed());
  if (F.isEmpty() || F == QLatin1String("/")) return false;
  // Removing before prepending moves a known folder to the front instead of listing it twice;
  // normalizing first makes "/a/" and "/a" the same entry.
  FItems.removeAll(F);
  FItems.prepend(F);
  return true;
}

bool TFolderFavourites::Delete(int32_t Index) {
  if (Index < 0 || Index >= FItems.size()) return false;
  FItems.removeAt(Index);
  return true;
}

QString ListingReport(const std::vector<TListRow>& Rows, const TFileBs& Records,
                      int32_t LoadedModels) {
  // Pads to at least two characters: 7 gives "07", while 123 and -1 stay as they are.
  const auto Two = [](int64_t V) { return QStringLiteral("%1").arg(V, 2, 10, QLatin1Char('0')); };
  QString Text = QStringLiteral("ListView1 Data :\r\n");
  for (size_t I = 0; I < Rows.size(); ++I) {
    const TListRow& R = Rows[I];
    Text += QStringLiteral("  ") + Two(static_cast<int64_t>(I)) + QStringLiteral(") Index:") +
            Two(R.Record) + QStringLiteral(" [") + QString::number(R.Checked ? 1 : 0) +
            QStringLiteral("] Name:") + R.Caption + QStringLiteral("\r\n");
  }
  Text += QStringLiteral("FileBs1 Data :\r\n");
  for (size_t I = 0; I < Records.size(); ++I) {
    const TFileB& R = Records[I];
    Text += QStringLiteral("  ") + Two(static_cast<int64_t>(I)) + QStringLiteral(") FFIndex:") +
            Two(R.SceneIndex) + QStringLiteral(" [") + QString::number(R.Checked ? 1 : 0) +
            QLatin1Char(',') + QString::number(R.Loaded ? 1 : 0) + QLatin1Char(',') +
            QString::number(R.ImageIndex) + QStringLiteral("] Name:") + R.Name +
            QStringLiteral("\r\n");
  }
  Text += QStringLiteral("Loaded models :\r\n") + QString::number(LoadedModels);
  return Text;
}

void RetagPreviewCopies(const TFileBs& Records, IPreviewCopies& Copies) {
  // Clearing first leaves -1 on any copy that no loaded record claims, so an old tag cannot link
  // it to the wrong record.
  for (int32_t C = 0; C < Copies.Count(); ++C) Copies.SetTag(C, -1);
  for (size_t I = 0; I < Records.size(); ++I) {
    const TFileB& R = Records[I];
    if (R.Loaded && R.SceneIndex >= 0 && R.SceneIndex < Copies.Count())
      Copies.SetTag(R.SceneIndex, static_cast<int32_t>(I));
  }
}

// The reverse of RetagPreviewCopies: trusts the tags and recomputes SceneIndex, so the tags must
// hold the records' current positions. Loaded records without a copy are reset; the count of those
// that found one is returned.
int32_t RelinkPreviewCopies(TFileBs& Records, const IPreviewCopies& Copies) {
  int32_t Found = 0;
  for (size_t I = 0; I < Records.size(); ++I) {
    TFileB& R = Records[I];
    if (!R.Loaded) continue;
    R.SceneIndex = -1;
    for (int32_t C = 0; C < Copies.Count(); ++C)
      if (Copies.Tag(C) == static_cast<int32_t>(I)) {
        R.SceneIndex = C;
        break;
      }
    if (R.SceneIndex < 0)
      R.ResetPreview();
    else
      ++Found;
  }
  return Found;
}

// Frees the copies of loaded but unchecked records, then relinks the rest. With copies 0, 1 and 2
// and the first and last unchecked, 2 and then 0 are deleted, and the remaining record finds its
// copy at 0 by its tag.
TFlushResult FlushUncheckedPreviews(TFileBs& Records, IPreviewCopies& Copies) {
  TFlushResult Result;
  // Positions are collected first and freed from the last, so that freeing one copy does not
  // move the next one out from under its record.
  std::vector<int32_t> Doomed;
  for (TFileB& R : Records) {
    if (!R.Loaded || R.Checked) continue;
    if (R.SceneIndex < 0 || R.SceneIndex >= Copies.Count()) {
      R.SceneIndex = -1;
      Result.Errors << QStringLiteral("Error  FreeFormIndex. -1");
    } else {
      Doomed.push_back(R.SceneIndex);
    }
    R.ResetPreview();
  }
  std::sort(Doomed.begin(), Doomed.end());
  // Two records may name the same copy; deleting that position twice would take a neighbour as
  // well.
  Doomed.erase(std::unique(Doomed.begin(), Doomed.end()), Doomed.end());
  for (auto It = Doomed.rbegin(); It != Doomed.rend(); ++It) Copies.Delete(*It);
  Result.Flushed = static_cast<int32_t>(Doomed.size());
  Result.Used = RelinkPreviewCopies(Records, Copies);
  return Result;
}

// Decides what a changed check mark calls for and changes nothing itself. A loaded record whose
// SceneIndex lies outside the copies gives Reset whichever way the mark goes.
TCheckAction CheckAction(const TFileB& Record, bool Checked, int32_t CopyCount) {
  if (Record.Checked == Checked) return TCheckAction::None;
  const bool Valid = Record.SceneIndex >= 0 && Record.SceneIndex < CopyCount;
  if (Checked) {
    if (!Record.Loaded) return TCheckAction::Load;
    return Valid ? TCheckAction::Show : TCheckAction::Reset;
  }
  if (!Record.Loaded) return TCheckAction::None;
  return Valid ? TCheckAction::Hide : TCheckAction::Reset;
}

// Advances a resumable pass to the next vxm file without a thumbnail and returns its index, or -1
// at the end. For a.obj, b.vxm and c.3ds, all without images, the first call returns 1 with
// Changed 0 and 1; the second returns -1 with Changed 2, so Changed matters even then.
int32_t ThumbnailPassStep(TThumbnailPass& Pass, TFileBs& Records, std::vector<int32_t>& Changed) {
  Changed.clear();
  if (!Pass.Active) return -1;
  while (Pass.Next >= 0 && static_cast<size_t>(Pass.Next) < Records.size()) {
    // Next moves on before the return, so a file whose thumbnail fails is not offered again in
    // this pass.
    const int32_t Index = Pass.Next++;
    TFileB& R = Records[static_cast<size_t>(Index)];
    if (R.ImageIndex >= 0) continue;
    Changed.push_back(Index);
    if (ExtColumnText(R.Name) == QLatin1String("vxm")) return Index;
    R.ImageIndex = 0;
  }
  Pass.Active = false;
  return -1;
}

QImage NoPictureImage() {
  QImage Image(100, 100, QImage::Format_RGB32);
  Image.fill(Qt::white);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(Qt::blue, 2));
  // The one-pixel inset keeps the whole two-pixel pen inside the image.
  P.drawRoundedRect(QRectF(1, 1, 98, 98), 20, 20);
  P.drawText(Image.rect(), Qt::AlignCenter, QStringLiteral("no picture"));
  return Image;
}

QImage NativeFileThumbnail(const QString& FileName) {
  const QImage Picture = ReadVXMThumbnail(QFile::encodeName(FileName).toStdString());
  // A null image tells the caller that the file gave no picture. Otherwise the picture is fitted
  // into the square with its proportions kept: 400 by 200 becomes 100 by 50.
  if (Picture.isNull()) return {};
  return Picture.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
