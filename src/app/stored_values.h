/*
 * Holds one compile-time table as the common source of each stored value's key, type, default text
 * and bounds, next to a plain list of control property names. DeclareStoredValues carries keys and
 * defaults from the table into a TFormStorage, and FindStoredValueDef gives code that reads a
 * value the row with its bounds. The key is the only link between a stored value and its row, so a
 * renamed key no longer reaches what was stored under the old name. TShellSettings repeats the
 * first-show defaults as numbers, so a default changed here has to be changed there too.
 */
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "common/form_storage_helpers.h"

// The named values and control properties the main window keeps in its form storage.
enum class TStoredType : uint8_t { Integer, Single, Boolean, Text };

// One row of the table. It holds only literals and numbers, so the whole array can be built by the
// compiler and needs no set-up at program start. The default is kept as text whatever the type is,
// for example "0.1" for a Single and "True" for a Boolean, and it reaches the storage as that
// text.
struct TStoredValueDef {
  // Points to a string literal, so it stays valid for the whole run. Keys have to differ by more
  // than letter case, because the lookup ignores case and stops at the first match.
  const char* Key;
  // Tells what the default text stands for. Neither declaring nor finding a row checks it against
  // Default, so a text that does not convert to this type is not noticed there.
  TStoredType Type;
  const char* Default;  // nullptr: no default, the program keeps its own value
  uint8_t Mode;         // bound mode of the typed readers (sbNone, sbClamp, ...)
  // Bounds for the typed readers, which count only when Mode asks for them: with sbClamp, a
  // JPEGQualityRange of 150 is read as 100. The default is not checked against them here:
  // AntiAliasing1 declares -1 with the range 0 to 12, which the clamp turns into the 0 that
  // TShellSettings starts with.
  double Min;
  double Max;
};

// The lowest and highest frame rate the frame clock may be limited to ("MaxFPSValue1").
constexpr float MaxFPSLow = 60.0f;
// Both limits are above zero, which keeps the division in TShellSettings::MinDeltaTime finite: a
// rate within them gives a time step from 1 / 100000 = 0.00001 up to 1 / 60, about 0.0167. Both
// are whole numbers that a float holds exactly, so the table's double bounds equal them.
constexpr float MaxFPSHigh = 100000.0f;

// Every named value the program keeps, with its default and clamp; a compile-time constant.
inline constexpr std::array<TStoredValueDef, 84> StoredValueDefs = [] {
  using T = TStoredType;
  // Only a filler for rows with sbNone. The zero itself does not switch the bounds off, Mode does:
  // CollidersTrancparency has a real lower bound of 0. A row changed to sbClamp needs real limits
  // in place of both fillers, or its range becomes 0 to 0. The array size 84 is written twice and
  // has to follow the number of rows: one row too many does not compile, but one too few leaves a
  // last entry whose Key is nullptr.
  constexpr double NoLimit = 0;
  // clang-format off
  return std::array<TStoredValueDef, 84>{{
    // Read at the first show, in this order.
    {"AntiAliasing1", T::Integer, "-1", sbClamp, 0, 12},
    {"SmoothCamera1", T::Single, "10", sbClamp, 1, 10000},
    {"MaxFPSValue1", T::Single, "200", sbClamp, MaxFPSLow, MaxFPSHigh},
    {"UndoMaxLength", T::Integer, "20", sbClamp, 2, 1000},
    {"UndoTxMaxLength", T::Integer, "5", sbClamp, 2, 1000},
    {"TexturePaths01", T::Text, "", sbNone, NoLimit, NoLimit},
    {"EditorTrigsSize", T::Single, "2", sbClamp, 1, 1000},
    {"EditorPointsSize", T::Single, "4", sbClamp, 1, 1000},
    {"EditorSelPointsColor", T::Integer, "255", sbNone, NoLimit, NoLimit},
    {"EditorDeSelPointsColor", T::Integer, "16777215", sbNone, NoLimit, NoLimit},
    {"EditorLinesColor", T::Integer, "255", sbNone, NoLimit, NoLimit},
    {"TxLinesWidth", T::Single, "1", sbClamp, 1, 100},
    {"TexturePointsSize", T::Single, "5", sbClamp, 1, 100},
    {"TxPointsSelColor", T::Integer, "255", sbNone, NoLimit, NoLimit},
    {"TxPointsDeSelColor", T::Integer, "16777215", sbNone, NoLimit, NoLimit},
    {"TxLinesColor", T::Integer, "16777215", sbNone, NoLimit, NoLimit},
    {"TxRamkaColor", T::Integer, "16711680", sbNone, NoLimit, NoLimit},
    {"TxRamkaSize", T::Single, "2", sbClamp, 1, 100},
    {"TXGridX", T::Integer, "4", sbClamp, 1, 1000},
    {"TXGridY", T::Integer, "4", sbClamp, 1, 1000},
    {"TXGridColor", T::Integer, "8388607", sbNone, NoLimit, NoLimit},
    {"BackGroundColor", T::Integer, "16768460", sbNone, NoLimit, NoLimit},
    {"JPEGQualityRange", T::Integer, "80", sbClamp, 1, 100},
    {"UserPointSize", T::Single, "1", sbNone, NoLimit, NoLimit},
    {"LigthSourceSize", T::Single, "1", sbNone, NoLimit, NoLimit},
    {"CamFocalLength", T::Single, "50", sbNone, NoLimit, NoLimit},
    {"MinDistancePointSelection", T::Single, "0.1", sbNone, NoLimit, NoLimit},
    {"CollidersTrancparency", T::Integer, "30", sbClamp, 0, 100},
    {"SplineNodeSize", T::Single, "0.5", sbNone, NoLimit, NoLimit},
    {"SplineLineWidth", T::Integer, "1", sbClamp, 1, 99},
    {"SplineLineParts", T::Integer, "20", sbClamp, 2, 99},
    {"SplineLineColor", T::Integer, "16777215", sbNone, NoLimit, NoLimit},
    {"AxisPicPos", T::Integer, "8", sbClamp, 0, 9},
    {"GridVisible", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"GridPosition", T::Text, "", sbNone, NoLimit, NoLimit},
    {"GridAxis", T::Integer, "1", sbClamp, 0, 2},
    {"GridScale", T::Integer, "10", sbNone, NoLimit, NoLimit},
    {"GridAxisVisible", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"SceneLighting", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"FlatShaded", T::Boolean, "False", sbNone, NoLimit, NoLimit},
    // Tool windows' placements; -1 keeps the designed place.
    {"SmoothPanelLeft", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"SmoothPanelTop", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"LightMapGenPanelLeft", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"LightMapGenPanelTop", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"FolderViewPanelLeft", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"FolderViewPanelTop", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"FolderViewPanelWidth", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"FolderViewPanelHeight", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"LightSchemePanelLeft", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"LightSchemePanelTop", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"OptionsPanelLeft", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"OptionsPanelTop", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"RecorderPanelLeft", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"RecorderPanelTop", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"PrimEdLeft", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"PrimEdTop", T::Integer, "-1", sbNone, NoLimit, NoLimit},
    {"LightSchemePanelWidth", T::Integer, nullptr, sbNone, NoLimit, NoLimit},
    {"OptionsPanelWidth", T::Integer, nullptr, sbNone, NoLimit, NoLimit},
    {"OptionsPanelHeight", T::Integer, nullptr, sbNone, NoLimit, NoLimit},
    {"PrimEdWidth", T::Integer, nullptr, sbNone, NoLimit, NoLimit},
    {"PrimEdHeight", T::Integer, nullptr, sbNone, NoLimit, NoLimit},
    // Stay-on-top flags.
    {"SmoothPanelStayOnTop", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"LightSchemePanelStayOnTop", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"OptionsPanelStayOnTop", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"FolderViewOnTop", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"PrimEdOnTop", T::Boolean, nullptr, sbNone, NoLimit, NoLimit},
    // Everything else.
    {"LightScheme1", T::Text, "Default", sbNone, NoLimit, NoLimit},
    {"FrontGrid", T::Boolean, "True", sbNone, NoLimit, NoLimit},
    {"ScriptEdOtputPos", T::Integer, "2", sbNone, NoLimit, NoLimit},
    {"FolderViewStartDir", T::Text, "", sbNone, NoLimit, NoLimit},
    {"FolderFavorites", T::Text, "", sbNone, NoLimit, NoLimit},
    {"RecorderFolder", T::Text, nullptr, sbNone, NoLimit, NoLimit},
    {"BackImage0", T::Text, nullptr, sbNone, NoLimit, NoLimit},
    {"BackImage1", T::Text, nullptr, sbNone, NoLimit, NoLimit},
    {"BackImage2", T::Text, nullptr, sbNone, NoLimit, NoLimit},
    {"BackImage0Show", T::Boolean, "False", sbNone, NoLimit, NoLimit},
    {"BackImage1Show", T::Boolean, "False", sbNone, NoLimit, NoLimit},
    {"BackImage2Show", T::Boolean, "False", sbNone, NoLimit, NoLimit},
    {"BackImageUpAxis0", T::Integer, "0", sbNone, NoLimit, NoLimit},
    {"BackImageUpAxis1", T::Integer, "0", sbNone, NoLimit, NoLimit},
    {"BackImageUpAxis2", T::Integer, "0", sbNone, NoLimit, NoLimit},
    {"BackImagePos", T::Text, nullptr, sbNone, NoLimit, NoLimit},
    {"BackImageSizeX", T::Text, nullptr, sbNone, NoLimit, NoLimit},
    {"BackImageSizeY", T::Text, nullptr, sbNone, NoLimit, NoLimit},
  }};
  // clang-format on
}();

// Gives the row for a key, or nullptr when the table has none, so the result has to be checked
// before use. The pointer leads into the constant table itself: it stays valid for the whole run
// and must not be deleted.
const TStoredValueDef* FindStoredValueDef(const QString& Key);

// The control properties kept between runs ("Control.Property"), as rows of characters that need
// no relocation and stay in read-only data.
extern const char StoredPropertyNames[41][36];

// Declares every named value with its default (entries without one get no value) and the
// stored control properties' names, so that the file keeps their spelling.
void DeclareStoredValues(TFormStorage& Storage);
