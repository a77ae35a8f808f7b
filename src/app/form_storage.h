#pragma once

#include <QMap>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

// The main window's settings store: named values with defaults and the stored properties of
// controls, kept between runs in an INI file. Keys are matched without regard to letter case
// (several windows spell the same key differently).
enum class TStoredType : uint8_t { Integer, Single, Boolean, Text };

// Clamp modes of the typed readers.
enum TClampMode : int { cmNone = 0, cmRange = 1, cmAtLeast = 2, cmAtMost = 3 };

struct TStoredValueDef {
  const char* Key;
  TStoredType Type;
  const char* Default;  // nullptr: no default, the program keeps its own value
  int Mode;             // TClampMode
  double Min;
  double Max;
};

// Every named value the program keeps, with its default and clamp.
extern const std::array<TStoredValueDef, 84> StoredValueDefs;
const TStoredValueDef* FindStoredValueDef(const QString& Key);

// The control properties kept between runs ("Control.Property").
extern const std::array<const char*, 41> StoredPropertyNames;

// The lowest and highest frame rate the frame clock may be limited to ("MaxFPSValue1").
constexpr float MaxFPSLow = 60.0f;
constexpr float MaxFPSHigh = 100000.0f;

class TFormStorage {
 public:
  explicit TFormStorage(QString FileName = QString());

  const QString& FileName() const { return FileName_; }
  void SetFileName(const QString& FileName) { FileName_ = FileName; }

  // Shows a reader's error message; the default does nothing.
  std::function<void(const QString&)> OnError;

  // Replaces the held values and properties by the file's (nothing when it is missing).
  void Load();
  // Writes every held value and property, replacing the file; throws when that fails.
  void Save();

  // Named values: the held text, else the table's default, else empty.
  bool HasStoredValue(const QString& Key) const;
  QString StoredValue(const QString& Key) const;
  void SetStoredValue(const QString& Key, const QString& Text);
  void WriteStoredInteger(const QString& Key, int32_t Value);
  void WriteStoredSingle(const QString& Key, float Value);
  void WriteStoredBoolean(const QString& Key, bool Value);

  // Control properties: bound ones are read from and applied to their controls, the others
  // keep their text so that a value is not lost while nothing uses it.
  void BindProperty(const QString& Name, std::function<QString()> Get,
                    std::function<void(const QString&)> Set);
  void RestoreProperties();  // applies the held texts to the bound controls
  void CollectProperties();  // takes the bound controls' current texts
  QString StoredProperty(const QString& Name) const;
  void SetStoredProperty(const QString& Name, const QString& Text);

  // The error text of a value that cannot be read as the given type.
  QString ReadErrorText(const QString& Key, const char* TypeName) const;

 private:
  struct TBinding {
    std::function<QString()> Get;
    std::function<void(const QString&)> Set;
  };
  static QString CanonicalKey(const QString& Key);
  QString FileName_;
  QMap<QString, QString> Values_;      // by lower-case key
  QMap<QString, QString> ValueNames_;  // lower-case key -> spelling to write
  QMap<QString, QString> Properties_;  // by lower-case name
  QMap<QString, QString> PropertyNames_;
  QMap<QString, TBinding> Bindings_;
};

// Typed readers. The value stays as the program holds it when the stored text is empty or
// missing without a default; text that is no number (or not finite) shows the storage's error
// message and keeps it too. Mode: 0 none, 1 clamp into [Min, Max], 2 raise to Min, 3 lower to Max.
int32_t ReadStoredInteger(const TFormStorage& Storage, const QString& Key, int32_t Value,
                          int Mode = cmNone, int32_t Min = 0, int32_t Max = 0);
float ReadStoredSingle(const TFormStorage& Storage, const QString& Key, float Value,
                       int Mode = cmNone, float Min = 0, float Max = 0);
// False for the texts "False" and "0", true for any other text.
bool ReadStoredBoolean(const TFormStorage& Storage, const QString& Key, bool Value);

// Number texts as the store writes them ("." always).
QString StoredSingleText(float Value);
