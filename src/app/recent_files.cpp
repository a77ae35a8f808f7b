/*
 * Keeps a most-recent-first list of entry strings, stores it as text lines and turns it into
 * numbered menu items. Adding or clicking an entry first drops the file's older entry, then
 * changes the top of the list and has UpdateMenu signal a rebuild. MenuEntries hands out each
 * entry whole, and ItemClick takes it back in that form.
 */
#include "app/recent_files.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <stdexcept>

#include "engine/binary_stream.h"

TFilesHistory::TFilesHistory(QObject* Parent) : QObject(Parent) {}

bool TFilesHistory::FileExists(const QString& FileName) const {
  return !FileName.isEmpty() && QFileInfo(FileName).isFile();
}

void TFilesHistory::LoadFromFile(const QString& FileName) {
  QFile File(FileName);
  if (!File.exists() || !File.open(QIODevice::ReadOnly)) return;
  QString Text = QString::fromUtf8(File.readAll());
  // CR LF has to go first: if lone CRs were turned earlier, "a\r\nb" would become three lines with
  // an empty entry in the middle.
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Text.replace(QChar(u'\r'), QChar(u'\n'));
  QStringList Lines = Text.split(QChar(u'\n'));
  // A final line end does not start another entry.
  if (!Lines.isEmpty() && Lines.last().isEmpty()) Lines.removeLast();
  Entries_ = Lines;
}

void TFilesHistory::SaveToFile(const QString& FileName) const {
  QByteArray Data;
  for (const QString& Entry : Entries_) Data += Entry.toUtf8() + "\r\n";
  try {
    SaveBytesSafely(QFile::encodeName(FileName).toStdString(),
                    reinterpret_cast<const uint8_t*>(Data.constData()), Data.size());
  } catch (const EFileError&) {
    throw std::runtime_error("Cannot write '" + FileName.toStdString() + "'.");
  }
}

// File names on Linux differ by letter case, so names are compared exactly. A file keeps one
// entry: with or without an extra text, or another one, the older entry goes.
void TFilesHistory::RemoveFile(const QString& FileName) {
  // Only the name part is compared, so adding "/a.md3" also removes "/a.md3|x".
  Entries_.removeIf([&](const QString& E) { return EntryFileName(E) == FileName; });
}

void TFilesHistory::Add(const QString& FileName, const QString& Extra) {
  const QString Entry = Extra.isEmpty() ? FileName : FileName + QChar(ExtraSeparator) + Extra;
  RemoveFile(FileName);
  Entries_.prepend(Entry);
  UpdateMenu();
}

bool TFilesHistory::HasMenu() const {
  return isSignalConnected(QMetaMethod::fromSignal(&TFilesHistory::MenuChanged));
}

void TFilesHistory::UpdateMenu() {
  // Without a receiver the list may grow past MaxCount, and SaveToFile then writes all of it.
  if (!HasMenu()) return;
  while (Entries_.size() > MaxCount) Entries_.removeLast();
  emit MenuChanged();
}

QList<TFilesHistory::TMenuEntry> TFilesHistory::MenuEntries() const {
  QList<TMenuEntry> Items;
  for (int I = 0; I < Entries_.size(); ++I) {
    Items.append({MenuCaption(I + 1, Entries_[I]), Entries_[I]});
  }
  return Items;
}

void TFilesHistory::ItemClick(const QString& Entry) {
  if (!HasMenu()) return;
  const QString FileName = EntryFileName(Entry);
  const QString Extra = EntryExtra(Entry);
  // The entry is taken out before the file is looked for, so an entry whose file is gone stays out
  // of the list.
  RemoveFile(FileName);
  if (FileExists(FileName)) {
    // The entry moves up whole: its extra text is what reopening it needs again.
    Entries_.prepend(Entry);
    UpdateMenu();
    emit OpenFileRequested(FileName, Extra);
  } else {
    UpdateMenu();
  }
}

QString TFilesHistory::EntryFileName(const QString& Entry) {
  const qsizetype At = Entry.indexOf(QChar(ExtraSeparator));
  // The first separator decides: "/a|b|c" has the name "/a" and the extra text "b|c".
  return At < 0 ? Entry : Entry.left(At);
}

QString TFilesHistory::EntryExtra(const QString& Entry) {
  const qsizetype At = Entry.indexOf(QChar(ExtraSeparator));
  return At < 0 ? QString() : Entry.mid(At + 1);
}

QString TFilesHistory::ShortenedName(const QString& Name) {
  if (Name.size() < 70) return Name;
  // 32 + 5 + 33 makes 70, so a shortened name is exactly 70 characters long.
  return Name.left(32) + QStringLiteral(" ... ") + Name.right(33);
}

QString TFilesHistory::MenuCaption(int Number, const QString& Entry) {
  QString Name = ShortenedName(EntryFileName(Entry));
  // A single "&" would mark a shortcut letter in the menu. Doubling comes after shortening, so the
  // cut never splits a pair.
  Name.replace(QChar(u'&'), QStringLiteral("&&"));
  const QString Prefix = Number <= 9 ? QStringLiteral("&") : QString();
  return Prefix + QString::number(Number) + QChar(u' ') + Name;
}
