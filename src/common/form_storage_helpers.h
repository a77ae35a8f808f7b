#pragma once

// The main window's form storage: a declared list of named values kept in a settings file, and
// the typed readers that the rest of the program uses on it. A reader never fails: a missing
// entry or a text that is no number gives the default; a value that cannot be read as its type
// (too large, or not a single text) also shows a message naming the file and the entry.

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TFormStorage {
 public:
  // IniFileName is the settings file; Section the group its values live in.
  explicit TFormStorage(QString IniFileName = QString(), QString Section = "Values");

  const QString& IniFileName() const { return FileName; }
  void SetIniFileName(const QString& Name) { FileName = Name; }

  // Entries exist only when declared; the program declares each name with its default.
  void Declare(const QString& Name, const QVariant& Default);
  bool Has(const QString& Name) const;
  // Null for a missing entry.
  QVariant Value(const QString& Name) const;
  // Writes an existing entry; false (and nothing created) for a name that was not declared.
  bool SetValue(const QString& Name, const QVariant& Value);
  const std::vector<QString>& Names() const { return Order; }

  // Reads every declared entry that the file holds; entries the file lacks keep their values.
  void Load();
  // Writes every declared entry; false when the file could not be written.
  bool Save() const;

 private:
  QString FileName;
  QString Group;
  std::vector<QString> Order;
  std::map<QString, QVariant> Values;
};

// Bound modes of the typed readers.
enum : uint8_t {
  sbNone = 0,
  sbClamp = 1,  // between Lo and Hi
  sbLow = 2,    // only raised to Lo
  sbHigh = 3,   // only lowered to Hi
};

float ReadStoredSingle(const TFormStorage& Storage, const QString& Name, uint8_t Mode,
                       float Default, long double Lo, long double Hi);
int32_t ReadStoredInteger(const TFormStorage& Storage, const QString& Name, int32_t Default,
                          uint8_t Mode, int32_t Lo, int32_t Hi);
bool ReadStoredBoolean(const TFormStorage& Storage, const QString& Name, bool Default);

// Where the read-error messages go. The user interface installs its message box; without a
// handler the message is printed as a warning.
void SetFormStorageMessageHandler(std::function<void(const QString&)> Handler);

// A stored window size or place: decimal, or hexadecimal after "$"; false for anything else.
bool TryParseStoredInteger(const QString& Text, int32_t& Value);

// A window's place and size, and the rules that keep a restored window on the screen.
struct TFormGeometry {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};
// Applies the stored values (absent or -1 leave a property as it is): width and height are held
// between min(MinWidth, screen) and the screen, then left and top keep the whole window on it.
TFormGeometry PlaceFormOnScreen(TFormGeometry Current, std::optional<int32_t> Left,
                                std::optional<int32_t> Top, std::optional<int32_t> Width,
                                std::optional<int32_t> Height, int32_t MinWidth, int32_t MinHeight,
                                int32_t ScreenWidth, int32_t ScreenHeight);
