#pragma once

// The main window's form storage: named values and stored control properties kept in an INI
// settings file, and the typed readers that the rest of the program uses on it. A reader never
// fails: a missing entry or a text that is no number gives the default; a value that cannot be
// read as its type (too large, or not a single text) also shows a message naming the file and
// the entry. Names are matched without regard to letter case (several windows spell the same key
// differently); the file keeps the spelling the entry was declared with.

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class TFormStorage {
 public:
  explicit TFormStorage(QString FileName = QString());

  const QString& FileName() const { return FileName_; }
  void SetFileName(const QString& FileName) { FileName_ = FileName; }

  // Shows a reader's error message; when empty, the program-wide handler does.
  std::function<void(const QString&)> OnError;

  // Named values exist only when declared; the program declares each name with its default (a
  // null default: no value until one is written, and readers then give their own default).
  // Declaring a name again replaces its value and keeps its first spelling.
  void Declare(const QString& Name, const QVariant& Default = QVariant());
  bool Has(const QString& Name) const;
  // Null for a missing entry or one without a value.
  QVariant Value(const QString& Name) const;
  // The value as text; empty when there is none.
  QString StoredValue(const QString& Name) const;
  // Writers change an existing entry only; false (and nothing created) for an undeclared name.
  bool SetValue(const QString& Name, const QVariant& Value);
  bool WriteStoredInteger(const QString& Name, int32_t Value);
  bool WriteStoredSingle(const QString& Name, float Value);
  bool WriteStoredBoolean(const QString& Name, bool Value);
  // Declared names in their spelling, in declaration order.
  std::vector<QString> Names() const;

  // Control properties ("Control.Property"): bound ones are read from and applied to their
  // controls; the others keep their text so that a value is not lost while nothing uses it.
  // Declaring, binding or setting a property first gives the spelling the file keeps.
  void DeclareProperty(const QString& Name) { Property(Name); }
  void BindProperty(const QString& Name, std::function<QString()> Get,
                    std::function<void(const QString&)> Set);
  void RestoreProperties();  // applies the held texts to the bound controls
  void CollectProperties();  // takes the bound controls' current texts
  QString StoredProperty(const QString& Name) const;
  void SetStoredProperty(const QString& Name, const QString& Text);

  // Reads the declared values the file holds (the others keep theirs) and replaces the held
  // properties by the file's. Nothing happens without a file name or a file.
  void Load();
  // Writes every value and property, replacing the file only once all was written; throws when
  // that fails. Nothing happens without a file name.
  void Save();

  // The error text of a value that cannot be read as the given type.
  QString ReadErrorText(const QString& Name, const char* TypeName) const;
  // Sends a read error to OnError, else to the program-wide handler.
  void ReportReadError(const QString& Name, const char* TypeName) const;

 private:
  struct TEntry {
    QString Name;  // spelling to write
    QVariant Value;
  };
  struct TProperty {
    QString Name;
    std::optional<QString> Text;  // none until loaded, set or collected
    std::function<QString()> Get;
    std::function<void(const QString&)> Set;
  };
  static QString Key(const QString& Name) { return Name.toLower(); }
  TEntry* Find(const QString& Name);
  const TEntry* Find(const QString& Name) const;
  TProperty& Property(const QString& Name);

  QString FileName_;
  std::vector<TEntry> Entries_;
  std::unordered_map<QString, size_t> Index_;  // lower-case name -> entry
  std::vector<TProperty> Properties_;
  std::unordered_map<QString, size_t> PropertyIndex_;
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
// False for the texts "False" (any letter case) and "0", true for any other text.
bool ReadStoredBoolean(const TFormStorage& Storage, const QString& Name, bool Default);

// Where the read-error messages of storages without their own OnError go. The user interface
// installs its message box; without a handler the message is printed as a warning.
void SetFormStorageMessageHandler(std::function<void(const QString&)> Handler);

// A Single as the storage writes it: shortest text that reads back exactly, "." always.
QString StoredSingleText(float Value);

// A stored window size or place: decimal, or hexadecimal after "$"; false for anything else.
bool TryParseStoredInteger(const QString& Text, int32_t& Value);

// A window's place and size: Left and Top are the outer corner of its frame (where a window is
// moved to), Width and Height the inside (what it is resized to).
struct TFormGeometry {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};
// The part of the screen windows may take (without panels and docks).
struct TScreenArea {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};
// The window frame's thickness on each side (the title bar on top).
struct TFrameMargins {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
// Applies the stored values (absent or -1 leave a property as it is) and brings the result
// inside the area, frame included: width and height are held between min(MinWidth, room) and
// the room the frame leaves, then left and top keep the whole frame in the area. A placement
// stored on a larger screen thus opens whole, title bar and lower edge in sight.
TFormGeometry PlaceFormOnScreen(TFormGeometry Current, std::optional<int32_t> Left,
                                std::optional<int32_t> Top, std::optional<int32_t> Width,
                                std::optional<int32_t> Height, int32_t MinWidth, int32_t MinHeight,
                                const TScreenArea& Area, const TFrameMargins& Frame);
