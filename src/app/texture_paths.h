#pragma once

// The ordered list of texture folders behind the "Texture paths" window: the stored text of
// folders separated by ";", its split into list items, the text the window hands back, the part
// of it that exists on disk (the material library's search paths), and the list commands with
// the rules that enable them. Folders compare exactly: letter case matters on Linux.

#include <QString>
#include <QStringList>

// The stored text split at every ";": each part trimmed, empty parts dropped, each ending in "/".
QStringList PatchStrToStrList(const QString& PathsText);
// Every item followed by ";" (empty for no items).
QString JoinPaths(const QStringList& Items);
// The split of PatchStrToStrList keeping only existing folders, each followed by ";".
QString ExistingPathsText(const QString& PathsText);
// The folder, trimmed, exists.
bool FolderExists(const QString& Folder);

// The list in the window with its selected row (-1 none) and the edit's text.
struct TTexturePathList {
  QStringList Items;
  int Selected = -1;
  QString Edit;

  // The enabling rules of "Repace", "Add" and "Delete".
  bool CanReplace() const;
  bool CanAdd() const;
  bool CanDelete() const;

  // Selecting a row puts its trimmed text into the edit.
  void Select(int Row);
  // "Add": the trimmed edit text becomes a new last item, selected, as typed.
  void Add();
  // "Repace": the selected item takes the trimmed edit text.
  void Replace();
  // "Delete": the item goes; the one now at its place, or the last, is selected.
  void Delete();
  // "Move up" / "Move down": swaps with the neighbour; the selection moves with the item.
  void MoveUp();
  void MoveDown();
  // "Delete invalid paths": folders that do not exist go, then every repeat of an earlier item;
  // the selected row stays, clamped to the new count.
  void DeleteInvalidPaths();
  // The folder the "..." dialog starts in: the edit's folder when it exists, else Default when
  // set and existing, else Current.
  QString ChooseFolderStart(const QString& Default, const QString& Current) const;
  // A folder picked from the dialog opened at Start: selects the first item naming it and puts it
  // into the edit; nothing when the edit named an existing folder and the pick is that folder.
  void FolderChosen(const QString& Chosen, const QString& Start);
};
