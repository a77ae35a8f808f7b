#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The list of recently opened and saved model files ("Vexmo3dHistory.ini"): one entry per line,
// most recent first. An entry is a path, or a path, the separator and an extra text that the
// open command keeps with the file (the animation configuration of an MD3 model).
class TFilesHistory : public QObject {
  Q_OBJECT
 public:
  static constexpr int MaxCount = 20;
  // Paths here start with "/", so the extra text is set off by a character that file names
  // practically never hold.
  static constexpr char16_t ExtraSeparator = u'|';

  // One item of the menu.
  struct TMenuEntry {
    QString Caption;  // "&1 name" ... "&9 name", then "10 name"; "&" in names doubled
    QString Hint;     // the whole entry
  };

  explicit TFilesHistory(QObject* Parent = nullptr);

  // Whether a file exists: the file system's answer; a test's history gives its own.
  virtual bool FileExists(const QString& FileName) const;

  const QStringList& Entries() const { return Entries_; }

  // Replaces the list by the file's lines when it exists (CR LF, LF or CR); else nothing changes.
  void LoadFromFile(const QString& FileName);
  // Writes the list, one entry per line ended by CR LF, replacing the file; throws on failure.
  void SaveToFile(const QString& FileName) const;

  // Puts the entry (FileName, or FileName + separator + Extra) on top, removing the file's
  // older entry.
  void Add(const QString& FileName, const QString& Extra = QString());
  // Trims the list to MaxCount entries and has the menu rebuilt.
  void UpdateMenu();
  // The items the menu shows, in order.
  QList<TMenuEntry> MenuEntries() const;
  // The click of the item whose hint is Entry.
  void ItemClick(const QString& Entry);

  // The name part (before the first separator) and the extra text (after it).
  static QString EntryFileName(const QString& Entry);
  static QString EntryExtra(const QString& Entry);
  // A name of 70 or more characters as its first 32, " ... " and its last 33 characters.
  static QString ShortenedName(const QString& Name);
  static QString MenuCaption(int Number, const QString& Entry);

 signals:
  // The menu must be rebuilt from MenuEntries(). Without a receiver there is no menu: the list
  // is neither trimmed nor are its items clicked.
  void MenuChanged();
  // An entry whose file exists was clicked (file name, extra text).
  void OpenFileRequested(const QString& FileName, const QString& Extra);

 private:
  bool HasMenu() const;
  void RemoveFile(const QString& FileName);
  QStringList Entries_;
};
