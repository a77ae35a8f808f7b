/*
 * Keeps settings as texts and turns them into numbers or flags only when a typed reader asks. Load
 * fills the maps from two groups of an INI file and Save writes them back; lookups use a
 * lower-case key, while a second map remembers the spelling to write. Control properties travel
 * through callbacks: RestoreProperties belongs after Load, and CollectProperties before Save, or
 * the controls' current state does not reach the file. A value that is not held falls back on the
 * default table, and the readers fall back on the caller's own value after that.
 */
#include "app/form_storage.h"

#include <QSettings>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {
using T = TStoredType;
// Fills the two limit columns of rows with cmNone. It is a plain 0 and not a marker, so such a row
// is unlimited only because of its mode.
constexpr double NoLimit = 0;
}  // namespace

// clang-format off
const std::array<TStoredValueDef, 84> StoredValueDefs = {{
    // Read at the first show, in this order.
    {"AntiAliasing1", T::Integer, "-1", cmRange, 0, 12},
    {"SmoothCamera1", T::Single, "10", cmRange, 1, 10000},
    {"MaxFPSValue1", T::Single, "200", cmRange, MaxFPSLow, MaxFPSHigh},
    {"UndoMaxLength", T::Integer, "20", cmRange, 2, 1000},
    {"UndoTxMaxLength", T::Integer, "20", cmRange, 2, 1000},
    {"TexturePaths01", T::Text, "", cmNone, NoLimit, NoLimit},
    {"EditorTrigsSize", T::Single, "2", cmRange, 1, 1000},
    {"EditorPointsSize", T::Single, "4", cmRange, 1, 1000},
    {"EditorSelPointsColor", T::Integer, "255", cmNone, NoLimit, NoLimit},
    {"EditorDeSelPointsColor", T::Integer, "16777215", cmNone, NoLimit, NoLimit},
    {"EditorLinesColor", T::Integer, "255", cmNone, NoLimit, NoLimit},
    {"TxLinesWidth", T::Single, "1", cmRange, 1, 100},
    {"TexturePointsSize", T::Single, "5", cmRange, 1, 100},
    {"TxPointsSelColor", T::Integer, "255", cmNone, NoLimit, NoLimit},
    {"TxPointsDeSelColor", T::Integer, "16777215", cmNone, NoLimit, NoLimit},
    {"TxLinesColor", T::Integer, "16777215", cmNone, NoLimit, NoLimit},
    {"TxRamkaColor", T::Integer, "16711680", cmNone, NoLimit, NoLimit},
    {"TxRamkaSize", T::Single, "2", cmRange, 1, 100},
    {"TXGridX", T::Integer, "4", cmRange, 1, 1000},
    {"TXGridY", T::Integer, "4", cmRange, 1, 1000},
    {"TXGridColor", T::Integer, "8388607", cmNone, NoLimit, NoLimit},
    {"BackGroundColor", T::Integer, "16768460", cmNone, NoLimit, NoLimit},
    {"JPEGQualityRange", T::Integer, "80", cmRange, 1, 100},
    {"UserPointSize", T::Single, "1", cmNone, NoLimit, NoLimit},
    {"LigthSourceSize", T::Single, "1", cmNone, NoLimit, NoLimit},
    {"CamFocalLength", T::Single, "50", cmNone, NoLimit, NoLimit},
    {"MinDistancePointSelection", T::Single, "0.1", cmNone, NoLimit, NoLimit},
    {"CollidersTrancparency", T::Integer, "30", cmRange, 0, 100},
    {"SplineNodeSize", T::Single, "0.5", cmNone, NoLimit, NoLimit},
    {"SplineLineWidth", T::Integer, "1", cmRange, 1, 99},
    {"SplineLineParts", T::Integer, "20", cmRange, 2, 99},
    {"SplineLineColor", T::Integer, "16777215", cmNone, NoLimit, NoLimit},
    {"AxisPicPos", T::Integer, "8", cmRange, 0, 9},
    {"GridVisible", T::Boolean, "True", cmNone, NoLimit, NoLimit},
    {"GridPosition", T::Text, "", cmNone, NoLimit, NoLimit},
    {"GridAxis", T::Integer, "1", cmRange, 0, 2},
    {"GridScale", T::Integer, "10", cmNone, NoLimit, NoLimit},
    {"GridAxisVisible", T::Boolean, "True", cmNone, NoLimit, NoLimit},
    {"SceneLighting", T::Boolean, "True", cmNone, NoLimit, NoLimit},
    {"FlatShaded", T::Boolean, "False", cmNone, NoLimit, NoLimit},
    // Tool windows' placements; -1 keeps the designed place.
    {"SmoothPanelLeft", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"SmoothPanelTop", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"LightMapGenPanelLeft", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"LightMapGenPanelTop", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"FolderViewPanelLeft", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"FolderViewPanelTop", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"FolderViewPanelWidth", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"FolderViewPanelHeight", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"LightSchemePanelLeft", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"LightSchemePanelTop", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"OptionsPanelLeft", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"OptionsPanelTop", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"RecorderPanelLeft", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"RecorderPanelTop", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"PrimEdLeft", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"PrimEdTop", T::Integer, "-1", cmNone, NoLimit, NoLimit},
    {"LightSchemePanelWidth", T::Integer, nullptr, cmNone, NoLimit, NoLimit},
    {"OptionsPanelWidth", T::Integer, nullptr, cmNone, NoLimit, NoLimit},
    {"OptionsPanelHeight", T::Integer, nullptr, cmNone, NoLimit, NoLimit},
    {"PrimEdWidth", T::Integer, nullptr, cmNone, NoLimit, NoLimit},
    {"PrimEdHeight", T::Integer, nullptr, cmNone, NoLimit, NoLimit},
    // Stay-on-top flags.
    {"SmoothPanelStayOnTop", T::Boolean, "True", cmNone, NoLimit, NoLimit},
    {"LightSchemePanelStayOnTop", T::Boolean, "True", cmNone, NoLimit, NoLimit},
    {"OptionsPanelStayOnTop", T::Boolean, "True", cmNone, NoLimit, NoLimit},
    {"FolderViewOnTop", T::Boolean, "True", cmNone, NoLimit, NoLimit},
    {"PrimEdOnTop", T::Boolean, nullptr, cmNone, NoLimit, NoLimit},
    // Everything else.
    {"LightScheme1", T::Text, "Default", cmNone, NoLimit, NoLimit},
    {"FrontGrid", T::Boolean, "True", cmNone, NoLimit, NoLimit},
    {"ScriptEdOtputPos", T::Integer, "2", cmNone, NoLimit, NoLimit},
    {"FolderViewStartDir", T::Text, "", cmNone, NoLimit, NoLimit},
    {"FolderFavorites", T::Text, "", cmNone, NoLimit, NoLimit},
    {"RecorderFolder", T::Text, nullptr, cmNone, NoLimit, NoLimit},
    {"BackImage0", T::Text, nullptr, cmNone, NoLimit, NoLimit},
    {"BackImage1", T::Text, nullptr, cmNone, NoLimit, NoLimit},
    {"BackImage2", T::Text, nullptr, cmNone, NoLimit, NoLimit},
    {"BackImage0Show", T::Boolean, "False", cmNone, NoLimit, NoLimit},
    {"BackImage1Show", T::Boolean, "False", cmNone, NoLimit, NoLimit},
    {"BackImage2Show", T::Boolean, "False", cmNone, NoLimit, NoLimit},
    {"BackImageUpAxis0", T::Integer, "0", cmNone, NoLimit, NoLimit},
    {"BackImageUpAxis1", T::Integer, "0", cmNone, NoLimit, NoLimit},
    {"BackImageUpAxis2", T::Integer, "0", cmNone, NoLimit, NoLimit},
    {"BackImagePos", T::Text, nullptr, cmNone, NoLimit, NoLimit},
    {"BackImageSizeX", T::Text, nullptr, cmNone, NoLimit, NoLimit},
    {"BackImageSizeY", T::Text, nullptr, cmNone, NoLimit, NoLimit},
}};

// Used only for spelling: SetStoredProperty looks here for the form of the name to write. A
// property outside this list is still held and saved, under the name it came with.
const std::array<const char*, 41> StoredPropertyNames = {
    "Panel17.Height", "Panel12.Height", "PageControl4.Height", "Edit2.Text", "Edit2.Font",
    "VXMmakebackup1.Checked", "VXMSavenormals1.Checked", "SaveDialog1.FileName",
    "VXMPhysicsNewton1.Checked", "Rotatearoundcenterofmass1.Checked",
    "Refreshsynchronization1.Checked", "VXMSaveunusedmaterial1.Checked",
    "ShowLigthSources1.Checked", "FontDialog2.Font", "Notrianglesfaceculling1.Checked",
    "VXMNormalizebonesweight1.Checked", "OpenDialog1.FileName", "Slowmode1.Checked",
    "VXMSavesmoothgroups1.Checked", "PageControl1.Width", "CamerasupZ1.Checked",
    "extureGridVisible1.Checked", "UpDown1.Position", "UpDown4.Position", "UpDown6.Position",
    "RxCalcEdit1.Value", "CheckBox2.Checked", "RxCalcEdit2.Value", "CheckBox24.Checked",
    "Panel40.Height", "Panel42.Height", "Panel43.Height", "Panel36.Height", "Panel37.Width",
    "Panel14.Height", "Panel20.Height", "Panel15.Height", "SaveDialog1.FilterIndex",
    "Preview1.Checked", "SelPrimPnt1.Checked", "SelAddTri1.Checked"};
// clang-format on

namespace {

// These two are the section names in the INI file; renaming one would make Load miss everything
// saved under the old name.
const QString ValuesGroup = QStringLiteral("StoredValues");
const QString PropertiesGroup = QStringLiteral("StoredProps");

// Reading an INI value such as a,b without quotes gives QSettings a list of two, and toString() on
// a list of several items returns an empty text. Joining with a comma and a space yields "a, b",
// so the spacing around commas may differ from the file's.
QString SettingText(const QVariant& V) {
  // An unquoted text with commas reads back as a list: join it again.
  if (V.typeId() == QMetaType::QStringList) return V.toStringList().join(QStringLiteral(", "));
  return V.toString();
}

}  // namespace

// A linear search without regard to case. The pointer leads into the constant table, so it stays
// valid for the whole run and must not be freed; it is null for a key the table lacks.
const TStoredValueDef* FindStoredValueDef(const QString& Key) {
  for (const TStoredValueDef& Def : StoredValueDefs) {
    if (Key.compare(QLatin1String(Def.Key), Qt::CaseInsensitive) == 0) return &Def;
  }
  return nullptr;
}

// Only remembers the name; the store stays empty, answering with defaults, until Load is called.
TFormStorage::TFormStorage(QString FileName) : FileName_(std::move(FileName)) {}

QString TFormStorage::CanonicalKey(const QString& Key) {
  return Key.toLower();
}

// The maps are emptied before the file name is checked, so loading without a name leaves an empty
// store. Bindings stay, but their controls are not touched here: RestoreProperties does that.
void TFormStorage::Load() {
  Values_.clear();
  ValueNames_.clear();
  Properties_.clear();
  PropertyNames_.clear();
  if (FileName_.isEmpty()) return;
  QSettings Ini(FileName_, QSettings::IniFormat);
  Ini.beginGroup(ValuesGroup);
  // Going through SetStoredValue rebuilds the lower-case key and the spelling together; filling
  // Values_ directly would leave Save without a name to write.
  for (const QString& Key : Ini.childKeys()) SetStoredValue(Key, SettingText(Ini.value(Key)));
  Ini.endGroup();
  Ini.beginGroup(PropertiesGroup);
  for (const QString& Key : Ini.childKeys()) SetStoredProperty(Key, SettingText(Ini.value(Key)));
  Ini.endGroup();
}

// Does nothing, and reports nothing, when there is no file name. Only held texts are written: a
// default that was merely read never enters Values_, so a later change of the default table still
// reaches users who never stored that value.
void TFormStorage::Save() {
  if (FileName_.isEmpty()) return;
  QSettings Ini(FileName_, QSettings::IniFormat);
  // Both groups are removed first, so that keys no longer held, or held under another spelling, do
  // not linger in the file. Other groups in it are left alone.
  Ini.remove(ValuesGroup);
  Ini.remove(PropertiesGroup);
  Ini.beginGroup(ValuesGroup);
  for (auto It = Values_.cbegin(); It != Values_.cend(); ++It) {
    Ini.setValue(ValueNames_.value(It.key()), It.value());
  }
  Ini.endGroup();
  Ini.beginGroup(PropertiesGroup);
  for (auto It = Properties_.cbegin(); It != Properties_.cend(); ++It) {
    Ini.setValue(PropertyNames_.value(It.key()), It.value());
  }
  Ini.endGroup();
  // QSettings delays its writing, so the status tells about the disk only after sync(). Without
  // this call a failed write would surface in the destructor, where nothing checks it.
  Ini.sync();
  if (Ini.status() != QSettings::NoError) {
    throw std::runtime_error("Error on writing to file '" + FileName_.toStdString() + "'.");
  }
}

// A held text counts even when it is empty, and so does an empty default: "TexturePaths01" is
// present from the start, while "PrimEdWidth", whose default is nullptr, is absent until something
// stores it.
bool TFormStorage::HasStoredValue(const QString& Key) const {
  if (Values_.contains(CanonicalKey(Key))) return true;
  const TStoredValueDef* Def = FindStoredValueDef(Key);
  return Def != nullptr && Def->Default != nullptr;
}

// A held text wins over the default even when empty. An emptied "UndoMaxLength" therefore gives ""
// and not "20", and ReadStoredInteger then keeps the caller's value.
QString TFormStorage::StoredValue(const QString& Key) const {
  auto It = Values_.constFind(CanonicalKey(Key));
  if (It != Values_.cend()) return It.value();
  const TStoredValueDef* Def = FindStoredValueDef(Key);
  return Def != nullptr && Def->Default != nullptr ? QString::fromLatin1(Def->Default) : QString();
}

// The text is taken as it is, without a type check or clamp; those happen on reading. The table's
// spelling is preferred, so "maxfpsvalue1" is saved as "MaxFPSValue1"; a key outside the table is
// saved in the spelling used last.
void TFormStorage::SetStoredValue(const QString& Key, const QString& Text) {
  const QString Canon = CanonicalKey(Key);
  Values_.insert(Canon, Text);
  const TStoredValueDef* Def = FindStoredValueDef(Key);
  ValueNames_.insert(Canon, Def != nullptr ? QString::fromLatin1(Def->Key) : Key);
}

void TFormStorage::WriteStoredInteger(const QString& Key, int32_t Value) {
  SetStoredValue(Key, QString::number(Value));
}

// Uses the shortest exact text, so a float survives any number of save and load rounds unchanged.
void TFormStorage::WriteStoredSingle(const QString& Key, float Value) {
  SetStoredValue(Key, StoredSingleText(Value));
}

void TFormStorage::WriteStoredBoolean(const QString& Key, bool Value) {
  SetStoredValue(Key, Value ? QStringLiteral("True") : QStringLiteral("False"));
}

// Binding the same name again, in any letter case, replaces both callbacks. They are kept and
// called later, so whatever they capture must live as long as the binding is used. Either may be
// empty: the property is then not collected or not restored. No held text is applied here.
void TFormStorage::BindProperty(const QString& Name, std::function<QString()> Get,
                                std::function<void(const QString&)> Set) {
  Bindings_.insert(CanonicalKey(Name), TBinding{std::move(Get), std::move(Set)});
  if (!PropertyNames_.contains(CanonicalKey(Name))) PropertyNames_.insert(CanonicalKey(Name), Name);
}

// Runs in the order of the lower-case names, not in the order of binding, so a Set must not count
// on another control having been restored before it. A control without a held text is left as it
// is.
void TFormStorage::RestoreProperties() {
  for (auto It = Bindings_.cbegin(); It != Bindings_.cend(); ++It) {
    auto Held = Properties_.constFind(It.key());
    if (Held != Properties_.cend() && It.value().Set) It.value().Set(Held.value());
  }
}

// Overwrites the held text of every binding that has a Get. Properties without one keep what Load
// or SetStoredProperty gave them, and so pass through to the next Save.
void TFormStorage::CollectProperties() {
  for (auto It = Bindings_.cbegin(); It != Bindings_.cend(); ++It) {
    if (It.value().Get) Properties_.insert(It.key(), It.value().Get());
  }
}

QString TFormStorage::StoredProperty(const QString& Name) const {
  return Properties_.value(CanonicalKey(Name));
}

// Unlike a named value's, the spelling is settled once: a name already known from a binding or an
// earlier call keeps it, and only the text is replaced.
void TFormStorage::SetStoredProperty(const QString& Name, const QString& Text) {
  const QString Canon = CanonicalKey(Name);
  Properties_.insert(Canon, Text);
  QString Spelling = Name;
  for (const char* Known : StoredPropertyNames) {
    if (Name.compare(QLatin1String(Known), Qt::CaseInsensitive) == 0) Spelling = Known;
  }
  if (!PropertyNames_.contains(Canon)) PropertyNames_.insert(Canon, Spelling);
}

QString TFormStorage::ReadErrorText(const QString& Key, const char* TypeName) const {
  return QStringLiteral("Error on reading from file '") + FileName_ + QStringLiteral("' item '") +
         Key + QStringLiteral("' type: '") + QLatin1String(TypeName) +
         QStringLiteral("'. Delete or correct it.");
}

namespace {

// The stored text, trimmed; empty when there is none.
std::string StoredNumberText(const TFormStorage& Storage, const QString& Key) {
  // Trimming is needed because std::from_chars does not skip leading spaces and the readers reject
  // anything left over at the end.
  return Storage.StoredValue(Key).trimmed().toStdString();
}

// Calling an empty std::function would throw, so a storage without a handler stays silent and the
// reader just keeps its value.
void ReportReadError(const TFormStorage& Storage, const QString& Key, const char* TypeName) {
  if (Storage.OnError) Storage.OnError(Storage.ReadErrorText(Key, TypeName));
}

// Limits are inclusive: 5000 in the range 2 to 1000 becomes 1000. An unknown mode leaves the value
// alone, as cmNone does.
template <typename N>
N ApplyClamp(N Value, int Mode, N Min, N Max) {
  switch (Mode) {
    case cmRange:
      if (Value < Min) Value = Min;
      if (Value > Max) Value = Max;
      return Value;
    case cmAtLeast:
      return Value < Min ? Min : Value;
    case cmAtMost:
      return Value > Max ? Max : Value;
    default:
      return Value;
  }
}

}  // namespace

// The clamp comes from the arguments alone; the limits in StoredValueDefs are not looked up here.
// It applies only to a parsed number, so a kept Value comes back unclamped.
int32_t ReadStoredInteger(const TFormStorage& Storage, const QString& Key, int32_t Value, int Mode,
                          int32_t Min, int32_t Max) {
  const std::string Text = StoredNumberText(Storage, Key);
  if (Text.empty()) return Value;
  const char* First = Text.data();
  const char* Last = First + Text.size();
  // std::from_chars accepts a minus sign but no plus. A lone "+" leaves an empty range, which
  // fails below as no number.
  if (*First == '+') ++First;
  int32_t Parsed = 0;
  const auto [Ptr, Ec] = std::from_chars(First, Last, Parsed);
  // The whole text must be used up: "12.5" stops at the point and is reported. A number too large
  // for 32 bits, such as 3000000000, is also an error and is not clamped to Max.
  if (Ec != std::errc() || Ptr != Last) {
    ReportReadError(Storage, Key, "Integer");
    return Value;
  }
  return ApplyClamp(Parsed, Mode, Min, Max);
}

// Parses with "." whatever the system's locale, so "2,5" is reported as an error and not read as
// 2.
float ReadStoredSingle(const TFormStorage& Storage, const QString& Key, float Value, int Mode,
                       float Min, float Max) {
  const std::string Text = StoredNumberText(Storage, Key);
  if (Text.empty()) return Value;
  const char* First = Text.data();
  const char* Last = First + Text.size();
  if (*First == '+') ++First;
  float Parsed = 0;
  const auto [Ptr, Ec] = std::from_chars(First, Last, Parsed);
  // std::from_chars accepts "inf" and "nan" as numbers. A NaN compares false with both limits and
  // would slip through the clamp, so it is refused here.
  if (Ec != std::errc() || Ptr != Last || !std::isfinite(Parsed)) {
    ReportReadError(Storage, Key, "Single");
    return Value;
  }
  return ApplyClamp(Parsed, Mode, Min, Max);
}

// Has no error path: "no" or a misspelt "Fals" reads as true, and "0" must match exactly, so "0.0"
// is true as well.
bool ReadStoredBoolean(const TFormStorage& Storage, const QString& Key, bool Value) {
  const QString Text = Storage.StoredValue(Key).trimmed();
  if (Text.isEmpty()) return Value;
  return !(Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
           Text == QLatin1String("0"));
}

// Without a precision std::to_chars gives the shortest text that reads back as the same float:
// 0.1f becomes "0.1". It writes no terminating zero, hence the explicit length.
QString StoredSingleText(float Value) {
  char Buffer[64];
  const auto [Ptr, Ec] = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
  return Ec == std::errc() ? QString::fromLatin1(Buffer, Ptr - Buffer) : QStringLiteral("0");
}
