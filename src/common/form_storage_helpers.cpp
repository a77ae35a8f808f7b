/*
 * Keeps the program's settings in memory as two lists, named values and control texts, and carries
 * both to and from an INI file. Each list is a vector in order of first use with a hash index from
 * lower-case name to position, so look-ups ignore letter case while saving keeps the first
 * spelling. Load turns file entries into texts; the typed readers parse those texts on demand,
 * report what cannot be read and then apply bounds. Control texts reach the controls through
 * RestoreProperties after Load, and are gathered by CollectProperties before Save; neither Load
 * nor Save does that step itself. The last function fits a stored window placement to the screen.
 */
#include "common/form_storage_helpers.h"

#include <QSettings>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "common/core_routines.h"

namespace {

// A function-local static is built on first use, so a handler may be installed or asked for even
// while other files' globals are still being initialized.
std::function<void(const QString&)>& MessageHandler() {
  static std::function<void(const QString&)> Handler;
  return Handler;
}

// Load and Save must agree on these two group names; with a changed name the entries of existing
// settings files are no longer found.
const QString ValuesGroup = QStringLiteral("StoredValues");
const QString PropertiesGroup = QStringLiteral("StoredProps");

// An INI value as read back: an unquoted text with commas comes back as a list, join it again.
QString SettingText(const QVariant& V) {
  // The original spacing after a comma is lost: an unquoted 1,2 comes back as "1, 2".
  if (V.typeId() == QMetaType::QStringList) return V.toStringList().join(QStringLiteral(", "));
  return V.toString();
}

// The entry's value as one text; false when it is not one (a list handed in by the program).
bool StoredText(const QVariant& V, QString& Text) {
  // Lists are refused by type before the general test, because Qt can count a string list as
  // convertible to QString. Loaded values have already gone through SettingText and are plain
  // texts.
  if (V.typeId() == QMetaType::QStringList || V.typeId() == QMetaType::QVariantList ||
      !V.canConvert<QString>())
    return false;
  Text = V.toString();
  return true;
}

enum class TNumberRead { Ok, NotANumber, Error };

// A floating number with "." and an optional exponent, blanks around it allowed. Out of the
// extended range is an error; "INF" and "NAN" are no numbers here.
TNumberRead ReadNumber(const QString& Text, long double& Value) {
  const std::string S = Text.trimmed().toStdString();
  const char* First = S.data();
  const char* Last = S.data() + S.size();
  // std::from_chars takes a leading minus but no plus, so the plus is skipped by hand.
  if (First != Last && *First == '+') ++First;
  // The first-character test turns away "inf" and "nan", which from_chars would accept; "-inf"
  // gets past it and is caught by the isfinite test below.
  if (First == Last || (*First != '-' && *First != '.' && (*First < '0' || *First > '9')))
    return TNumberRead::NotANumber;
  const auto R = std::from_chars(First, Last, Value, std::chars_format::general);
  // Leftover characters are checked before the range, so "1,5" or "1e99999x" is simply no number,
  // while a clean "1e99999" goes on to be reported as an error.
  if (R.ptr != Last) return TNumberRead::NotANumber;
  if (R.ec == std::errc::result_out_of_range) return TNumberRead::Error;
  if (R.ec != std::errc() || !std::isfinite(Value)) return TNumberRead::NotANumber;
  return TNumberRead::Ok;
}

// The stored number of a value the storage holds: Ok with X set, NotANumber, or Error.
// A missing entry or one without a value reads as no number.
TNumberRead ReadStoredNumber(const TFormStorage& Storage, const QString& Name, long double& X) {
  const QVariant V = Storage.Value(Name);
  if (V.isNull()) return TNumberRead::NotANumber;
  QString Text;
  return StoredText(V, Text) ? ReadNumber(Text, X) : TNumberRead::Error;
}

// Readers pass the default through here too, so a default outside the bounds is also moved: with
// sbLow and Lo 1, a missing entry with default 0 reads as 1. An unknown mode acts like sbNone.
template <typename N, typename B>
N ApplyBounds(N Value, uint8_t Mode, B Lo, B Hi) {
  switch (Mode) {
    case sbClamp:
      if constexpr (std::is_integral_v<N>) {
        return ClampInt(Value, Lo, Hi);
      } else {
        return static_cast<N>(ClampFloat(Value, Lo, Hi));
      }
    case sbLow:
      return Lo > Value ? static_cast<N>(Lo) : Value;
    case sbHigh:
      return Hi < Value ? static_cast<N>(Hi) : Value;
    default:
      return Value;
  }
}

}  // namespace

TFormStorage::TFormStorage(QString FileName) : FileName_(std::move(FileName)) {}

// The pointer leads into Entries_ and holds only until Declare adds an entry, which may move the
// vector. The index stores positions for the same reason.
TFormStorage::TEntry* TFormStorage::Find(const QString& Name) {
  const auto It = Index_.find(Key(Name));
  return It == Index_.end() ? nullptr : &Entries_[It->second];
}

const TFormStorage::TEntry* TFormStorage::Find(const QString& Name) const {
  const auto It = Index_.find(Key(Name));
  return It == Index_.end() ? nullptr : &Entries_[It->second];
}

void TFormStorage::Declare(const QString& Name, const QVariant& Default) {
  if (TEntry* E = Find(Name)) {
    E->Value = Default;
    return;
  }
  // The size before the push is the position the new entry will get, so the index must be filled
  // first.
  Index_.emplace(Key(Name), Entries_.size());
  Entries_.push_back({Name, Default});
}

bool TFormStorage::Has(const QString& Name) const {
  return Find(Name) != nullptr;
}

QVariant TFormStorage::Value(const QString& Name) const {
  const TEntry* E = Find(Name);
  return E ? E->Value : QVariant();
}

QString TFormStorage::StoredValue(const QString& Name) const {
  const QVariant V = Value(Name);
  return V.isNull() ? QString() : SettingText(V);
}

bool TFormStorage::SetValue(const QString& Name, const QVariant& Value) {
  TEntry* E = Find(Name);
  if (!E) return false;
  E->Value = Value;
  return true;
}

// Stored as text, the same form Load produces, so the readers treat written and loaded values
// alike.
bool TFormStorage::WriteStoredInteger(const QString& Name, int32_t Value) {
  return SetValue(Name, QString::number(Value));
}

bool TFormStorage::WriteStoredSingle(const QString& Name, float Value) {
  return SetValue(Name, StoredSingleText(Value));
}

bool TFormStorage::WriteStoredBoolean(const QString& Name, bool Value) {
  return SetValue(Name, Value ? QStringLiteral("True") : QStringLiteral("False"));
}

std::vector<QString> TFormStorage::Names() const {
  std::vector<QString> Result;
  Result.reserve(Entries_.size());
  for (const TEntry& E : Entries_) Result.push_back(E.Name);
  return Result;
}

TFormStorage::TProperty& TFormStorage::Property(const QString& Name) {
  // emplace changes nothing when the key is there, so one look-up serves both cases. The returned
  // reference holds until another new property is added.
  const auto [It, Added] = PropertyIndex_.emplace(Key(Name), Properties_.size());
  if (Added) Properties_.push_back({Name, std::nullopt, nullptr, nullptr});
  return Properties_[It->second];
}

void TFormStorage::BindProperty(const QString& Name, std::function<QString()> Get,
                                std::function<void(const QString&)> Set) {
  // Binding replaces both callbacks but leaves a held text alone, so a control may be bound after
  // Load and still be restored.
  TProperty& P = Property(Name);
  P.Get = std::move(Get);
  P.Set = std::move(Set);
}

// Properties without a held text or a setter are skipped, and their controls stay as they are. A
// setter must not add properties to this storage, since that could move the vector being walked.
void TFormStorage::RestoreProperties() {
  for (const TProperty& P : Properties_)
    if (P.Text && P.Set) P.Set(*P.Text);
}

// Properties without a getter keep the text they already hold, so Save writes it back.
void TFormStorage::CollectProperties() {
  for (TProperty& P : Properties_)
    if (P.Get) P.Text = P.Get();
}

QString TFormStorage::StoredProperty(const QString& Name) const {
  const auto It = PropertyIndex_.find(Key(Name));
  return It == PropertyIndex_.end() ? QString() : Properties_[It->second].Text.value_or(QString());
}

void TFormStorage::SetStoredProperty(const QString& Name, const QString& Text) {
  Property(Name).Text = Text;
}

void TFormStorage::Load() {
  if (FileName_.isEmpty()) return;
  // Held texts go first, so that a property the file does not name ends up with none instead of a
  // stale one; names and bindings stay.
  for (TProperty& P : Properties_) P.Text.reset();
  QSettings Ini(FileName_, QSettings::IniFormat);
  Ini.beginGroup(ValuesGroup);
  // File entries that were not declared are passed over here, and the next Save drops them because
  // it rewrites the whole group.
  for (const QString& Name : Ini.childKeys())
    if (TEntry* E = Find(Name)) E->Value = SettingText(Ini.value(Name));
  Ini.endGroup();
  Ini.beginGroup(PropertiesGroup);
  // Unlike values, unknown properties are added, which keeps their texts for the next Save.
  for (const QString& Name : Ini.childKeys()) SetStoredProperty(Name, SettingText(Ini.value(Name)));
  Ini.endGroup();
}

void TFormStorage::Save() {
  if (FileName_.isEmpty()) return;
  QSettings Ini(FileName_, QSettings::IniFormat);
  // A crash while writing must not leave half a settings file: write aside, then rename.
  Ini.setAtomicSyncRequired(true);
  // Both groups are emptied first, so entries that have become null vanish from the file. Other
  // groups in it are left alone.
  Ini.remove(ValuesGroup);
  Ini.remove(PropertiesGroup);
  Ini.beginGroup(ValuesGroup);
  for (const TEntry& E : Entries_)
    if (!E.Value.isNull()) Ini.setValue(E.Name, E.Value);
  Ini.endGroup();
  Ini.beginGroup(PropertiesGroup);
  for (const TProperty& P : Properties_)
    if (P.Text) Ini.setValue(P.Name, *P.Text);
  Ini.endGroup();
  // QSettings would otherwise write in its destructor, too late for the status test below to see a
  // failure.
  Ini.sync();
  if (Ini.status() != QSettings::NoError)
    throw std::runtime_error("Error on writing to file '" + FileName_.toStdString() + "'.");
}

QString TFormStorage::ReadErrorText(const QString& Name, const char* TypeName) const {
  return "Error on reading from file '" + FileName_ + "' item '" + Name + "' type: '" +
         QLatin1String(TypeName) + "'. Delete or correct it.";
}

// Exactly one receiver gets the message: the storage's own OnError, else the installed handler,
// else the warning output.
void TFormStorage::ReportReadError(const QString& Name, const char* TypeName) const {
  const QString Text = ReadErrorText(Name, TypeName);
  if (OnError) {
    OnError(Text);
  } else if (const auto& Handler = MessageHandler()) {
    Handler(Text);
  } else {
    qWarning("%s", qPrintable(Text));
  }
}

void SetFormStorageMessageHandler(std::function<void(const QString&)> Handler) {
  MessageHandler() = std::move(Handler);
}

float ReadStoredSingle(const TFormStorage& Storage, const QString& Name, uint8_t Mode,
                       float Default, long double Lo, long double Hi) {
  // Stays the default unless a number is read, so a failed read needs no further handling before
  // the bounds.
  float Value = Default;
  long double X = 0;
  TNumberRead R = ReadStoredNumber(Storage, Name, X);
  if (R == TNumberRead::Ok) {
    // Too large for a Single is a read error, not an infinity.
    const float F = static_cast<float>(X);
    // For example "1e39" fits a long double but is beyond the range of a float.
    if (std::isinf(F)) {
      R = TNumberRead::Error;
    } else {
      Value = F;
    }
  }
  if (R == TNumberRead::Error) Storage.ReportReadError(Name, "Single");
  return ApplyBounds(Value, Mode, Lo, Hi);
}

int32_t ReadStoredInteger(const TFormStorage& Storage, const QString& Name, int32_t Default,
                          uint8_t Mode, int32_t Lo, int32_t Hi) {
  int32_t Value = Default;
  long double X = 0;
  TNumberRead R = ReadStoredNumber(Storage, Name, X);
  if (R == TNumberRead::Ok) {
    // Going through the floating reader means "12.0" and "1e3" are accepted as integers too;
    // "3000000000" is a number but ends as a read error.
    const int32_t N = RoundToInt(X);
    // RoundToInt answers out-of-range values with INT32_MIN; only a true -2147483648 is kept.
    if (N == INT32_MIN && std::nearbyint(X) != -2147483648.0L) {
      R = TNumberRead::Error;
    } else {
      Value = N;
    }
  }
  if (R == TNumberRead::Error) Storage.ReportReadError(Name, "Integer");
  return ApplyBounds(Value, Mode, Lo, Hi);
}

bool ReadStoredBoolean(const TFormStorage& Storage, const QString& Name, bool Default) {
  const QVariant V = Storage.Value(Name);
  if (V.isNull()) return Default;
  QString Text;
  if (!StoredText(V, Text)) {
    // A value that cannot be read keeps the caller's default rather than forcing false.
    Storage.ReportReadError(Name, "Boolean");
    return Default;
  }
  // The text is compared, not parsed as a number, so "0.0" counts as true.
  return Text.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0 && Text != "0";
}

QString StoredSingleText(float Value) {
  char Buffer[64];
  const auto [Ptr, Ec] = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
  // to_chars writes no terminating zero, so the length comes from the returned end pointer.
  return Ec == std::errc() ? QString::fromLatin1(Buffer, Ptr - Buffer) : QStringLiteral("0");
}

// Value is written only on success, so the caller's previous value survives a bad text.
bool TryParseStoredInteger(const QString& Text, int32_t& Value) {
  const std::string S = Text.trimmed().toStdString();
  if (S.empty()) return false;
  const char* First = S.data();
  const char* Last = S.data() + S.size();
  if (*First == '$') {
    // Hexadecimal reads as the 32-bit pattern, so "$FFFFFFFF" is -1.
    uint32_t U = 0;
    const auto R = std::from_chars(First + 1, Last, U, 16);
    // A lone "$" has no digits and fails, as does "$100000000", which needs more than 32 bits.
    if (First + 1 == Last || R.ec != std::errc() || R.ptr != Last) return false;
    Value = static_cast<int32_t>(U);
    return true;
  }
  if (*First == '+') ++First;
  int32_t N = 0;
  const auto R = std::from_chars(First, Last, N, 10);
  if (R.ec != std::errc() || R.ptr != Last || First == Last) return false;
  Value = N;
  return true;
}

TFormGeometry PlaceFormOnScreen(TFormGeometry G, std::optional<int32_t> Left,
                                std::optional<int32_t> Top, std::optional<int32_t> Width,
                                std::optional<int32_t> Height, int32_t MinWidth, int32_t MinHeight,
                                const TScreenArea& Area, const TFrameMargins& Frame) {
  // Because -1 means "not stored", a window really placed at -1 keeps its current coordinate
  // instead.
  const auto Given = [](std::optional<int32_t> V) { return V && *V != -1; };
  if (Given(Width)) G.Width = *Width;
  if (Given(Height)) G.Height = *Height;
  if (Given(Left)) G.Left = *Left;
  if (Given(Top)) G.Top = *Top;
  // At least 1 even when the frame is wider than the area, so the size limits below stay in order.
  const int32_t RoomW = IntMax(Area.Width - Frame.Left - Frame.Right, 1);
  const int32_t RoomH = IntMax(Area.Height - Frame.Top - Frame.Bottom, 1);
  // The minimum gives way to the room on a small screen, which keeps the lower limit from passing
  // the upper one.
  G.Width = ClampInt(G.Width, IntMin(MinWidth, RoomW), RoomW);
  G.Height = ClampInt(G.Height, IntMin(MinHeight, RoomH), RoomH);
  // Size is settled before position, since the place depends on the final outer size. With an area
  // 1920 wide from 0, side frames of 8 and a width of 800, the outer width is 816 and Left may be
  // at most 1104.
  const int32_t OuterW = G.Width + Frame.Left + Frame.Right;
  const int32_t OuterH = G.Height + Frame.Top + Frame.Bottom;
  // If the whole frame is larger than the area, the inner maximum falls back to the area's edge,
  // so the left and top sides stay in view.
  G.Left = ClampInt(G.Left, Area.Left, IntMax(Area.Left + Area.Width - OuterW, Area.Left));
  G.Top = ClampInt(G.Top, Area.Top, IntMax(Area.Top + Area.Height - OuterH, Area.Top));
  return G;
}
