/*
 * Works on lists and light records that the caller owns and keeps no state between calls. The list
 * commands check the list and the index before touching anything, so a result other than Done
 * means nothing was changed. New names come from one search: the clone name strips digits, then
 * numbers are tried until the name lookup finds no match. A light's values go out to the controls,
 * are moved by signed steps and come back, with tighter limits on the way out than on the way
 * back.
 */
#include "texture/light_scheme_editing.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/core_routines.h"
#include "common/edit_frame_logic.h"
#include "engine/ascii_text.h"

namespace {

// The sign is tested before the cast, since -1 as size_t would be a huge number. An unselected -1
// fails here, and so does every index into an empty list.
bool ValidIndex(int32_t Index, size_t Count) {
  return Index >= 0 && static_cast<size_t>(Index) < Count;
}

// Values going to the controls stop at IntegerMax, values going back to the record at FloatMax. An
// attenuation of 3e9 is therefore stored whole, but shown as about 2.1e9 afterwards. FloatMax lies
// just under the largest finite float, so narrowing to float cannot give infinity.
constexpr double IntegerMax = 2147483647.0;
constexpr double FloatMax = 3.4e38;

float Clamped(double Value, double Lo, double Hi) {
  return static_cast<float>(ClampFloat(Value, Lo, Hi));
}

}  // namespace

// Scans from the front, so the first of several equal names wins. The name generator uses it as
// its "is this taken" test, so "light1" also blocks "Light1".
int32_t SchemeIndexOf(const std::string& Name, const TLightOptAss& Schemes) {
  for (size_t I = 0; I < Schemes.size(); ++I) {
    if (SameTextAscii(Schemes[I].Name, Name)) return static_cast<int32_t>(I);
  }
  return -1;
}

// Gaps are filled first: with "Light1" and "Light3" in the list, the base "Light" gives "Light2".
std::string GenerateNewSchemeName(const TLightOptAss& Schemes, const std::string& Base) {
  // Every scheme can block one number at most, so one past the count is always free.
  for (size_t N = 1;; ++N) {
    std::string Name = Base + std::to_string(N);
    if (SchemeIndexOf(Name, Schemes) < 0) return Name;
  }
}

// Numbering starts again from 1 rather than from the old number: "Sun12" becomes the base "Sun",
// and the clone is "Sun1" if that is free. A name of digits alone, such as "2024", leaves nothing
// and falls back to "Light".
std::string CloneSchemeName(const TLightOptAss& Schemes, const std::string& Name) {
  std::string Base = Name;
  // The cast is needed because std::isdigit is undefined for negative values, which bytes beyond
  // ASCII are where char is signed.
  while (!Base.empty() && std::isdigit(static_cast<unsigned char>(Base.back())) != 0) {
    Base.pop_back();
  }
  if (Base.empty()) Base = "Light";
  return GenerateNewSchemeName(Schemes, Base);
}

// An old index outside the new list gives the first line at once, without a look at OldText; the
// text is searched for only while the index is still in range.
int32_t RefilledListSelection(const std::vector<std::string>& Names, int32_t OldIndex,
                              const std::string& OldText) {
  const int32_t First = Names.empty() ? -1 : 0;
  if (!ValidIndex(OldIndex, Names.size())) return First;
  // The old line is tested before the search, so that with duplicate names the selection does not
  // jump to the first of them.
  if (OldText.empty() || SameTextAscii(Names[static_cast<size_t>(OldIndex)], OldText)) {
    return OldIndex;
  }
  for (size_t I = 0; I < Names.size(); ++I) {
    if (SameTextAscii(Names[I], OldText)) return static_cast<int32_t>(I);
  }
  return OldIndex;
}

TSchemeCommandResult CloneScheme(TLightOptAss& Schemes, int32_t Index) {
  if (!ValidIndex(Index, Schemes.size())) return TSchemeCommandResult::Nothing;
  // The rename must not touch the source, so it is done on a copy. Inserting at Index + 1 also
  // works for the last scheme and leaves Index on the original.
  TLightOptAs Copy = Schemes[static_cast<size_t>(Index)];
  Copy.Name = CloneSchemeName(Schemes, Copy.Name);
  Schemes.insert(Schemes.begin() + Index + 1, std::move(Copy));
  return TSchemeCommandResult::Done;
}

TSchemeCommandResult CloneSchemeToList(const TLightOptAss& Schemes, int32_t Index,
                                       TLightOptAss& Other) {
  if (!ValidIndex(Index, Schemes.size())) return TSchemeCommandResult::Nothing;
  // A copy first: the other list may be this one.
  TLightOptAs Copy = Schemes[static_cast<size_t>(Index)];
  Other.push_back(std::move(Copy));
  return TSchemeCommandResult::Done;
}

TSchemeCommandResult DeleteScheme(TLightOptAss& Schemes, int32_t& Index, int32_t MinimumLeft) {
  // Tested before the index, so a short list is Refused even with nothing selected. With
  // MinimumLeft 1, one scheme is refused (1 < 2) and two pass. The 64-bit sum cannot overflow.
  if (static_cast<int64_t>(Schemes.size()) < static_cast<int64_t>(MinimumLeft) + 1) {
    return TSchemeCommandResult::Refused;
  }
  if (!ValidIndex(Index, Schemes.size())) return TSchemeCommandResult::Nothing;
  // Later schemes move down, so the same Index now means the next scheme. Deleting the last of
  // three leaves 2 out of range, and the selection goes to 0.
  Schemes.erase(Schemes.begin() + Index);
  // The list's refill keeps the index while valid, else takes the first line.
  if (!ValidIndex(Index, Schemes.size())) Index = Schemes.empty() ? -1 : 0;
  return TSchemeCommandResult::Done;
}

TSchemeCommandResult MoveScheme(TLightOptAss& Schemes, int32_t& Index, int32_t Step) {
  if (Schemes.size() < 2) return TSchemeCommandResult::Refused;
  const int32_t Target = Index + Step;
  if (!ValidIndex(Index, Schemes.size()) || !ValidIndex(Target, Schemes.size())) {
    return TSchemeCommandResult::Nothing;
  }
  // This is an exchange, not a shift: with a Step of 2 the scheme in between would stay where it
  // is.
  std::swap(Schemes[static_cast<size_t>(Index)], Schemes[static_cast<size_t>(Target)]);
  Index = Target;
  return TSchemeCommandResult::Done;
}

std::string RenamedSchemeName(const std::string& Answer) {
  return Answer.empty() ? std::string("Default") : Answer;
}

std::string LightListLine(int32_t Number, const TLightOptA& Light) {
  static constexpr char Letters[] = {'S', 'O', 'P'};
  // The comparison guards the table: a style above lsParallel never becomes an index into Letters.
  const char Letter = Light.Style <= lsParallel ? Letters[Light.Style] : 'X';
  std::string Line = std::to_string(Number) + ' ';
  Line += Light.Shining != 0 ? "+" : "\xE2\x80\x94";
  Line += ' ';
  Line += Letter;
  Line += " [" + FormatFixed(Light.Position[0], 1) + ' ' + FormatFixed(Light.Position[1], 1) + ' ' +
          FormatFixed(Light.Position[2], 1) + ']';
  return Line;
}

TLightControls LightToControls(const TLightOptA& Light) {
  TLightControls C;
  C.Shining = Light.Shining != 0;
  C.Style = ClampInt(Light.Style, 0, 2);
  C.Position = Light.Position;
  C.SpotDirection = Light.SpotDirection;
  // Exactly 180 is kept as a value of its own; any other value above 90, such as 120, is shown as
  // 90.
  C.SpotCutOff = Light.SpotCutOff == 180.0f ? 180.0 : Clamped(Light.SpotCutOff, 0, 90);
  C.SpotExponent = Clamped(Light.SpotExponent, 0, IntegerMax);
  C.ConstAttenuation = Clamped(Light.ConstAttenuation, 0, IntegerMax);
  C.LinearAttenuation = Clamped(Light.LinearAttenuation, 0, IntegerMax);
  C.QuadraticAttenuation = Clamped(Light.QuadraticAttenuation, 0, IntegerMax);
  return C;
}

void ControlsToLight(const TLightControls& C, TLightOptA& Light) {
  Light.Shining = C.Shining ? 1 : 0;
  Light.Style = static_cast<uint8_t>(ClampInt(C.Style, 0, 2));
  Light.Position = C.Position;
  Light.SpotDirection = C.SpotDirection;
  // No limit of 90 here: a control value of 120 is stored as 120, and only the next
  // LightToControls brings it down.
  Light.SpotCutOff = Clamped(C.SpotCutOff, 0, FloatMax);
  Light.SpotExponent = Clamped(C.SpotExponent, 0, FloatMax);
  Light.ConstAttenuation = Clamped(C.ConstAttenuation, 0, FloatMax);
  Light.LinearAttenuation = Clamped(C.LinearAttenuation, 0, FloatMax);
  Light.QuadraticAttenuation = Clamped(C.QuadraticAttenuation, 0, FloatMax);
}

double LightSchemeStep(bool Shift, bool Ctrl, bool Alt) {
  // Each test names all three keys, so no two can match together and their order does not matter.
  if (Shift && !Ctrl && !Alt) return 10;
  if (!Shift && Ctrl && !Alt) return 0.1;
  if (Shift && Ctrl && !Alt) return 0.01;
  if (!Shift && !Ctrl && Alt) return 0.001;
  if (Shift && !Ctrl && Alt) return 0.0001;
  return 1;
}

double SteppedLightValue(TLightEdit Edit, double Value, double Step) {
  switch (Edit) {
    case TLightEdit::CutOff: {
      const double V = Value + Step;
      // Past 90 the sign of the step decides: 90 + 1 goes to 180, 180 - 1 comes back to 90. A
      // large step also skips the stop at 90: 85 + 10 gives 180.
      if (V > 90) return Step > 0 ? 180 : 90;
      return static_cast<double>(ClampFloat(V, 0, 90));
    }
    case TLightEdit::QuadraticAtt:
      return static_cast<double>(ClampFloat(Value + Step / 100, 0, IntegerMax));
    default:
      return static_cast<double>(ClampFloat(Value + Step / 10, 0, IntegerMax));
  }
}
