/*
 * Fills a settings record from form storage in a fixed order. Each number or flag goes through a
 * table reader, which looks up the key's definition, chooses a fallback and passes it on to the
 * matching ReadStored function. The record is both input and output: its values on entry serve as
 * fallbacks, so it must hold the program's current settings before ReadFirstShowSettings runs. Log
 * steps between the reads show how far the work has come.
 */
#include "app/shell_settings.h"

#include "common/vector_text_forms.h"

namespace {

// What a reader falls back to: the program's current value while the storage holds a value for
// the key (text that is no number keeps it), else the table's default when there is one.
QString TableDefaultText(const TFormStorage& Storage, const TStoredValueDef* Def,
                         const QString& Key) {
  // The null string tells the readers to fall back to the current value: it fails the number
  // conversions and counts as empty for the boolean.
  if (Def == nullptr || Def->Default == nullptr || !Storage.Value(Key).isNull()) return QString();
  return QString::fromLatin1(Def->Default);
}

}  // namespace

int32_t ReadTableInteger(const TFormStorage& Storage, const char* Key, int32_t Value) {
  const QString Name = QLatin1String(Key);
  const TStoredValueDef* Def = FindStoredValueDef(Name);
  bool Ok = false;
  const int32_t TableDefault = TableDefaultText(Storage, Def, Name).toInt(&Ok);
  // With a current value of 4 and a table default of "8", a key missing from storage falls back to
  // 8, but a stored text falls back to 4. A default that is no integer also leaves 4.
  const int32_t Default = Ok ? TableDefault : Value;
  // A key without a table entry has no mode or bounds to pass on, so sbNone and zeros go in their
  // place.
  if (Def == nullptr) return ReadStoredInteger(Storage, Name, Default, sbNone, 0, 0);
  return ReadStoredInteger(Storage, Name, Default, Def->Mode, static_cast<int32_t>(Def->Min),
                           static_cast<int32_t>(Def->Max));
}

float ReadTableSingle(const TFormStorage& Storage, const char* Key, float Value) {
  const QString Name = QLatin1String(Key);
  const TStoredValueDef* Def = FindStoredValueDef(Name);
  bool Ok = false;
  const float TableDefault = TableDefaultText(Storage, Def, Name).toFloat(&Ok);
  const float Default = Ok ? TableDefault : Value;
  // The mode comes before the default here, while ReadStoredInteger takes them the other way
  // round.
  if (Def == nullptr) return ReadStoredSingle(Storage, Name, sbNone, Default, 0, 0);
  return ReadStoredSingle(Storage, Name, Def->Mode, Default, Def->Min, Def->Max);
}

bool ReadTableBoolean(const TFormStorage& Storage, const char* Key, bool Value) {
  const QString Name = QLatin1String(Key);
  const QString TableDefault = TableDefaultText(Storage, FindStoredValueDef(Name), Name);
  // Any default text other than "False", in whatever letter case, counts as true; even "0" would.
  const bool Default = TableDefault.isEmpty()
                           ? Value
                           : TableDefault.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
  return ReadStoredBoolean(Storage, Name, Default);
}

void ReadFirstShowSettings(const TFormStorage& Storage, TShellSettings& S,
                           const std::function<void(int, int)>& Log,
                           const std::function<void()>& AfterGridRows) {
  // Log may be empty, so every step goes through this check. A Sub of -1 stands for a step without
  // a sub-step.
  auto Mark = [&](int Step, int Sub = -1) {
    if (Log) Log(Step, Sub);
  };
  // V is passed as the fallback and then overwritten, so each field needs a meaningful value
  // beforehand.
  auto Int = [&](const char* Key, int32_t& V) { V = ReadTableInteger(Storage, Key, V); };
  auto Flt = [&](const char* Key, float& V) { V = ReadTableSingle(Storage, Key, V); };
  auto Bool = [&](const char* Key, bool& V) { V = ReadTableBoolean(Storage, Key, V); };

  // The key strings are the names looked up in storage and need not match the field names, as
  // here. Changing one would stop values saved under it from being found.
  Int("AntiAliasing1", S.AntiAliasing);
  Flt("SmoothCamera1", S.SmoothCamera);
  Flt("MaxFPSValue1", S.MaxFPS);
  Int("UndoMaxLength", S.UndoMaxLength);
  Int("UndoTxMaxLength", S.UndoTxMaxLength);
  // The paths skip the table readers: the stored text replaces the field directly, without falling
  // back to its current value.
  S.TexturePaths = Storage.StoredValue(QStringLiteral("TexturePaths01"));
  Flt("EditorTrigsSize", S.EditorTrigsSize);
  Flt("EditorPointsSize", S.EditorPointsSize);
  Int("EditorSelPointsColor", S.EditorSelPointsColor);
  Int("EditorDeSelPointsColor", S.EditorDeSelPointsColor);
  Int("EditorLinesColor", S.EditorLinesColor);
  Mark(5);

  Flt("TxLinesWidth", S.TxLinesWidth);
  Flt("TexturePointsSize", S.TexturePointsSize);
  Int("TxPointsSelColor", S.TxPointsSelColor);
  Int("TxPointsDeSelColor", S.TxPointsDeSelColor);
  Int("TxLinesColor", S.TxLinesColor);
  Int("TxRamkaColor", S.TxRamkaColor);
  Flt("TxRamkaSize", S.TxRamkaSize);
  Int("TXGridX", S.TXGridX);
  Int("TXGridY", S.TXGridY);
  Int("TXGridColor", S.TXGridColor);
  Int("BackGroundColor", S.BackGroundColor);
  Int("JPEGQualityRange", S.JPEGQualityRange);
  Mark(6);

  Mark(6, 1);
  Flt("UserPointSize", S.UserPointSize);
  Mark(6, 2);
  Flt("LigthSourceSize", S.LigthSourceSize);
  Mark(6, 3);
  Flt("CamFocalLength", S.CamFocalLength);
  Mark(6, 4);
  Flt("MinDistancePointSelection", S.MinDistancePointSelection);
  Mark(6, 5);
  Int("CollidersTrancparency", S.CollidersTrancparency);
  Mark(6, 6);
  Flt("SplineNodeSize", S.SplineNodeSize);
  Mark(6, 7);
  Int("SplineLineWidth", S.SplineLineWidth);
  Int("SplineLineParts", S.SplineLineParts);
  Int("SplineLineColor", S.SplineLineColor);
  Mark(6, 8);
  Int("AxisPicPos", S.AxisPicPos);
  Bool("GridVisible", S.GridVisible);
  Mark(6, 9);
  TAffineVector Position{};
  // The text is parsed into a local vector, so text that is no vector leaves both GridPosition and
  // GridPositionSet as they were. Step 6.10 appears in the log only when parsing succeeded.
  const std::string PositionText =
      Storage.StoredValue(QStringLiteral("GridPosition")).toStdString();
  if (TryTextToVector(PositionText, Position)) {
    S.GridPosition = Position;
    S.GridPositionSet = true;
    Mark(6, 10);
  }
  Mark(6, 11);
  Int("GridAxis", S.GridAxis);
  Mark(6, 12);
  Int("GridScale", S.GridScale);
  Mark(6, 13);
  Bool("GridAxisVisible", S.GridAxisVisible);
  Mark(6, 14);
  // Nothing is read between these steps; they only carry the numbering on to 6.17.
  Mark(6, 15);
  Mark(6, 16);
  Mark(6, 17);
  // The callback may be empty. It runs once the grid fields are filled and before step 7, while
  // SceneLighting and FlatShaded still hold their values from entry.
  if (AfterGridRows) AfterGridRows();
  Mark(7);

  Bool("SceneLighting", S.SceneLighting);
  Bool("FlatShaded", S.FlatShaded);
  Mark(8);
}
