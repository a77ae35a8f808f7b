#include "common/form_storage_helpers.h"

#include <QSettings>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/core_routines.h"

namespace {

std::function<void(const QString&)>& MessageHandler() {
  static std::function<void(const QString&)> Handler;
  return Handler;
}

void ReportReadError(const TFormStorage& Storage, const QString& Name, const char* Type) {
  const QString Text = "Error on reading from file '" + Storage.IniFileName() + "' item '" + Name +
                       "' type: '" + Type + "'. Delete or correct it.";
  if (const auto& Handler = MessageHandler()) {
    Handler(Text);
  } else {
    qWarning("%s", qPrintable(Text));
  }
}

// The entry's value as one text; false when it is not one (a list read back from the file).
bool StoredText(const QVariant& V, QString& Text) {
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
  if (First != Last && *First == '+') ++First;
  if (First == Last || (*First != '-' && *First != '.' && (*First < '0' || *First > '9')))
    return TNumberRead::NotANumber;
  const auto R = std::from_chars(First, Last, Value, std::chars_format::general);
  if (R.ptr != Last) return TNumberRead::NotANumber;
  if (R.ec == std::errc::result_out_of_range) return TNumberRead::Error;
  if (R.ec != std::errc() || !std::isfinite(Value)) return TNumberRead::NotANumber;
  return TNumberRead::Ok;
}

}  // namespace

TFormStorage::TFormStorage(QString IniFileName, QString Section)
    : FileName(std::move(IniFileName)), Group(std::move(Section)) {}

void TFormStorage::Declare(const QString& Name, const QVariant& Default) {
  if (!Values.count(Name)) Order.push_back(Name);
  Values[Name] = Default;
}

bool TFormStorage::Has(const QString& Name) const {
  return Values.count(Name) != 0;
}

QVariant TFormStorage::Value(const QString& Name) const {
  const auto It = Values.find(Name);
  return It == Values.end() ? QVariant() : It->second;
}

bool TFormStorage::SetValue(const QString& Name, const QVariant& Value) {
  const auto It = Values.find(Name);
  if (It == Values.end()) return false;
  It->second = Value;
  return true;
}

void TFormStorage::Load() {
  if (FileName.isEmpty()) return;
  QSettings File(FileName, QSettings::IniFormat);
  File.beginGroup(Group);
  for (const QString& Name : Order)
    if (File.contains(Name)) Values[Name] = File.value(Name);
}

bool TFormStorage::Save() const {
  if (FileName.isEmpty()) return false;
  QSettings File(FileName, QSettings::IniFormat);
  File.beginGroup(Group);
  for (const QString& Name : Order) File.setValue(Name, Values.at(Name));
  File.endGroup();
  File.sync();
  return File.status() == QSettings::NoError;
}

void SetFormStorageMessageHandler(std::function<void(const QString&)> Handler) {
  MessageHandler() = std::move(Handler);
}

float ReadStoredSingle(const TFormStorage& Storage, const QString& Name, uint8_t Mode,
                       float Default, long double Lo, long double Hi) {
  float Value = Default;
  if (Storage.Has(Name)) {
    QString Text;
    long double X = 0;
    TNumberRead R =
        StoredText(Storage.Value(Name), Text) ? ReadNumber(Text, X) : TNumberRead::Error;
    if (R == TNumberRead::Ok) {
      // Too large for a Single is a read error, not an infinity.
      const float F = static_cast<float>(X);
      if (std::isinf(F)) {
        R = TNumberRead::Error;
      } else {
        Value = F;
      }
    }
    if (R == TNumberRead::Error) {
      ReportReadError(Storage, Name, "Single");
    }
  }
  switch (Mode) {
    case sbClamp:
      Value = static_cast<float>(ClampFloat(Value, Lo, Hi));
      break;
    case sbLow:
      if (Lo > Value) Value = static_cast<float>(Lo);
      break;
    case sbHigh:
      if (Hi < Value) Value = static_cast<float>(Hi);
      break;
  }
  return Value;
}

int32_t ReadStoredInteger(const TFormStorage& Storage, const QString& Name, int32_t Default,
                          uint8_t Mode, int32_t Lo, int32_t Hi) {
  int32_t Value = Default;
  if (Storage.Has(Name)) {
    QString Text;
    long double X = 0;
    TNumberRead R =
        StoredText(Storage.Value(Name), Text) ? ReadNumber(Text, X) : TNumberRead::Error;
    if (R == TNumberRead::Ok) {
      const int32_t N = RoundToInt(X);
      // RoundToInt answers out-of-range values with INT32_MIN; only a true -2147483648 is kept.
      if (N == INT32_MIN && std::nearbyint(X) != -2147483648.0L) {
        R = TNumberRead::Error;
      } else {
        Value = N;
      }
    }
    if (R == TNumberRead::Error) ReportReadError(Storage, Name, "Integer");
  }
  switch (Mode) {
    case sbClamp:
      Value = ClampInt(Value, Lo, Hi);
      break;
    case sbLow:
      if (Lo > Value) Value = Lo;
      break;
    case sbHigh:
      if (Hi < Value) Value = Hi;
      break;
  }
  return Value;
}

bool ReadStoredBoolean(const TFormStorage& Storage, const QString& Name, bool Default) {
  if (!Storage.Has(Name)) return Default;
  QString Text;
  if (!StoredText(Storage.Value(Name), Text)) {
    // A value that cannot be read keeps the caller's default rather than forcing false.
    ReportReadError(Storage, Name, "Boolean");
    return Default;
  }
  return Text.compare("False", Qt::CaseInsensitive) != 0 && Text != "0";
}

bool TryParseStoredInteger(const QString& Text, int32_t& Value) {
  const std::string S = Text.trimmed().toStdString();
  if (S.empty()) return false;
  const char* First = S.data();
  const char* Last = S.data() + S.size();
  if (*First == '$') {
    // Hexadecimal reads as the 32-bit pattern, so "$FFFFFFFF" is -1.
    uint32_t U = 0;
    const auto R = std::from_chars(First + 1, Last, U, 16);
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
                                int32_t ScreenWidth, int32_t ScreenHeight) {
  if (Width && *Width != -1) G.Width = ClampInt(*Width, IntMin(MinWidth, ScreenWidth), ScreenWidth);
  if (Height && *Height != -1)
    G.Height = ClampInt(*Height, IntMin(MinHeight, ScreenHeight), ScreenHeight);
  if (Left && *Left != -1) G.Left = ClampInt(*Left, 0, IntMax(ScreenWidth - G.Width, 0));
  if (Top && *Top != -1) G.Top = ClampInt(*Top, 0, IntMax(ScreenHeight - G.Height, 0));
  return G;
}
