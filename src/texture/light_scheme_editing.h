#pragma once

// The rules of the light-scheme window without its widgets: finding and naming schemes, the
// scheme list commands (clone, delete, rename, move), which line a refilled list selects, the
// text of a light's line, the values a light shows in its controls and takes back from them,
// and the key and wheel steps of its number edits.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records_ext.h"

// The first scheme whose name equals Name (ASCII case ignored); -1 for none.
int32_t SchemeIndexOf(const std::string& Name, const TLightOptAss& Schemes);
// Base followed by the first number from 1 that makes a name no scheme bears.
std::string GenerateNewSchemeName(const TLightOptAss& Schemes, const std::string& Base);
// The name of a plain clone: the scheme's name without its trailing digits ("Light" when nothing
// is left), numbered.
std::string CloneSchemeName(const TLightOptAss& Schemes, const std::string& Name);

// The line a refilled list selects: OldIndex and OldText are the selected line and its text
// before the refill (-1 and empty for none). The line still holding the text wins; else the old
// index while valid; else the first line; -1 for an empty list.
int32_t RefilledListSelection(const std::vector<std::string>& Names, int32_t OldIndex,
                              const std::string& OldText);

// What a list command did.
enum class TSchemeCommandResult : uint8_t {
  Done,     // the list changed; Index is the page's new selection
  Refused,  // the list has too few schemes: beep
  Nothing,  // no scheme selected, or nothing to move
};

// Clone without Shift: a copy right after the scheme, named by CloneSchemeName; the selection
// stays on the scheme that was cloned.
TSchemeCommandResult CloneScheme(TLightOptAss& Schemes, int32_t Index);
// Clone with Shift: the scheme, with its own name, appended to the other page's list.
TSchemeCommandResult CloneSchemeToList(const TLightOptAss& Schemes, int32_t Index,
                                       TLightOptAss& Other);
// The program's page keeps at least one scheme (MinimumLeft 1), the file's page may empty.
// Index becomes the selection the refilled list shows.
TSchemeCommandResult DeleteScheme(TLightOptAss& Schemes, int32_t& Index, int32_t MinimumLeft);
// Swaps the scheme with its neighbour (Step -1 up, +1 down); Index follows it.
TSchemeCommandResult MoveScheme(TLightOptAss& Schemes, int32_t& Index, int32_t Step);
// The rename dialog's answer as the new name: an empty answer becomes "Default".
std::string RenamedSchemeName(const std::string& Answer);

// One light's line in the light list: "1 + O [1.0 2.5 -3.0]"; a light that is off shows an em
// dash (UTF-8) instead of "+", an unknown style "X".
std::string LightListLine(int32_t Number, const TLightOptA& Light);

// The values of a light's controls.
struct TLightControls {
  bool Shining = false;
  int32_t Style = 0;  // the style list's line
  TAffineVector Position{0, 0, 0};
  TAffineVector SpotDirection{0, 0, 0};
  double SpotCutOff = 0;
  double SpotExponent = 0;
  double ConstAttenuation = 0;
  double LinearAttenuation = 0;
  double QuadraticAttenuation = 0;
};
// What the controls show of a light: the style clamped to 0..2, the cut-off 180 or clamped to
// 0..90, the other numbers clamped to 0..2147483647.
TLightControls LightToControls(const TLightOptA& Light);
// Writes the controls back (colours stay): the style clamped to 0..2, the numbers to 0..3.4e38.
void ControlsToLight(const TLightControls& Controls, TLightOptA& Light);

// The number edits of a light, in their order.
enum class TLightEdit : uint8_t { CutOff, Exponent, ConstAtt, LinearAtt, QuadraticAtt };
// The step of the modifier keys: none 1, Shift 10, Ctrl 0.1, Shift+Ctrl 0.01, Alt 0.001,
// Shift+Alt 0.0001, anything else 1.
double LightSchemeStep(bool Shift, bool Ctrl, bool Alt);
// The edit's value after Step (signed): the cut-off jumps between 90 and 180 and keeps to
// 0..90 below; the exponent and the constant and linear attenuations move a tenth of the step,
// the quadratic one a hundredth, all within 0..2147483647.
double SteppedLightValue(TLightEdit Edit, double Value, double Step);
