/*
 * Turns the stored folder text into list items and back, and carries out the list commands on the
 * fields they share: Items, Selected and Edit. Each command tests its own condition first, so a
 * call while it is disabled changes nothing. Commands that add, remove or reorder items also keep
 * Selected on an existing row or at -1.
 */
#include "app/texture_paths.h"

#include <algorithm>

#include "common/files_folders.h"

QStringList PatchStrToStrList(const QString& PathsText) {
  QStringList Items;
  // For example, " /a ; ;/b/" gives "/a/" and "/b/".
  for (const QString& Part : PathsText.split(QLatin1Char(';'))) {
    QString Folder = Part.trimmed();
    if (Folder.isEmpty()) continue;
    if (!Folder.endsWith(QLatin1Char('/'))) Folder += QLatin1Char('/');
    Items << Folder;
  }
  return Items;
}

QString JoinPaths(const QStringList& Items) {
  QString Text;
  // The closing ";" does no harm when the text is split again, since the empty part after it is
  // dropped.
  for (const QString& Item : Items) Text += Item + QLatin1Char(';');
  return Text;
}

bool FolderExists(const QString& Folder) {
  return DirectoryExists(Folder.trimmed().toStdString());
}

QString ExistingPathsText(const QString& PathsText) {
  QStringList Existing = PatchStrToStrList(PathsText);
  Existing.removeIf([](const QString& F) { return !FolderExists(F); });
  return JoinPaths(Existing);
}

namespace {

// One folder written with or without its closing "/".
bool SameFolder(const QString& A, const QString& B) {
  // Compares text only; links and ".." are not resolved. Stopping at one character keeps the root
  // "/" from becoming an empty text.
  QString X = A.trimmed(), Y = B.trimmed();
  while (X.size() > 1 && X.endsWith(QLatin1Char('/'))) X.chop(1);
  while (Y.size() > 1 && Y.endsWith(QLatin1Char('/'))) Y.chop(1);
  return X == Y;
}

}  // namespace

bool TTexturePathList::CanReplace() const {
  const QString Text = Edit.trimmed();
  return CanDelete() && !Text.isEmpty() && Text != Items[Selected];
}

bool TTexturePathList::CanAdd() const {
  return !Edit.trimmed().isEmpty();
}

bool TTexturePathList::CanDelete() const {
  return Selected >= 0 && Selected < Items.size();
}

void TTexturePathList::Select(int Row) {
  // A row out of range clears the selection but leaves the edit's text alone.
  Selected = Row >= 0 && Row < Items.size() ? Row : -1;
  if (Selected >= 0) Edit = Items[Selected].trimmed();
}

void TTexturePathList::Add() {
  if (!CanAdd()) return;
  Items << Edit.trimmed();
  Selected = static_cast<int>(Items.size()) - 1;
}

void TTexturePathList::Replace() {
  if (CanReplace()) Items[Selected] = Edit.trimmed();
}

void TTexturePathList::Delete() {
  if (!CanDelete()) return;
  Items.removeAt(Selected);
  // Deleting row 2 of three items gives min(2, 1) = 1; deleting the only item gives min(0, -1) =
  // -1, no selection.
  Selected = std::min(Selected, static_cast<int>(Items.size()) - 1);
}

void TTexturePathList::MoveUp() {
  if (!CanDelete() || Selected == 0) return;
  Items.swapItemsAt(Selected, Selected - 1);
  --Selected;
}

void TTexturePathList::MoveDown() {
  if (!CanDelete() || Selected + 1 >= Items.size()) return;
  Items.swapItemsAt(Selected, Selected + 1);
  ++Selected;
}

void TTexturePathList::DeleteInvalidPaths() {
  Items.removeIf([](const QString& F) { return !FolderExists(F); });
  // Going from the end keeps the rows still to be visited in place and lets the first spelling
  // survive: of "/a", "/b", "/a/" the last one goes.
  for (qsizetype I = Items.size() - 1; I > 0; --I)
    if (std::any_of(Items.cbegin(), Items.cbegin() + I,
                    [&](const QString& Earlier) { return SameFolder(Earlier, Items[I]); }))
      Items.removeAt(I);
  if (Selected >= Items.size()) Selected = static_cast<int>(Items.size()) - 1;
}

QString TTexturePathList::ChooseFolderStart(const QString& Default, const QString& Current) const {
  if (FolderExists(Edit)) return Edit.trimmed();
  if (FolderExists(Default)) return Default.trimmed();
  return Current.trimmed();
}

void TTexturePathList::FolderChosen(const QString& Chosen, const QString& Start) {
  if (Chosen.isEmpty()) return;
  if (FolderExists(Edit) && SameFolder(Chosen, Start)) return;
  for (qsizetype I = 0; I < Items.size(); ++I)
    if (SameFolder(Items[I], Chosen)) {
      Selected = static_cast<int>(I);
      Items[I] = Items[I].trimmed();
      break;
    }
  // When no item matched, the old selection stays, so the pick can be added or can replace the
  // selected item.
  Edit = Chosen;
}
