/*
 * Holds the captions, ranges and defaults of the built-in primitives in one table and moves values
 * between editors, remembered rows and TPrimParams. MakeRow turns table entries into rows; the
 * panel works on its own copy, so user values never reach the defaults. Built-in types and scripts
 * share one set of editors, so a page's values have to be stored while its editors are still on
 * show. For a script, ShowScriptControls hands out the editors first, then ShowScriptValues lays
 * remembered values over the declared ones. An editor's index within its kind is also its value's
 * index in rows and parameters.
 */
#include "primitives/primitive_params_table.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "common/core_routines.h"
#include "common/vector_text_forms.h"

namespace {

// One check box. The defaults let an entry give the caption alone: {"Scale"} is visible and
// unchecked, while {"Border top", false, false} is hidden yet still takes up its slot.
struct TCheckDef {
  const char* Caption;
  bool Default = false;
  bool Visible = true;
};
// One up-down. With Low equal to High, ShowRow sets neither range nor position, so in {"", 0, 0,
// 4} the 4 is not written to the editor but still reaches callers through PrimitiveDefaultParams.
struct TIntDef {
  const char* Caption;  // "" hides the editor
  int32_t Low, High, Default;
};
struct TFloatDef {
  const char* Caption;
  float Default;
};
// One primitive. Entries carry no index: the place in its list decides which editor and which
// TPrimParams slot an entry gets, so new entries belong at the end unless the code reading those
// slots changes too.
struct TRowDef {
  const char* Name;
  std::initializer_list<TCheckDef> Checks;
  std::initializer_list<TIntDef> Ints;
  std::initializer_list<TFloatDef> Floats;
};

// Highest value of a signed 16-bit up-down, the same upper limit that UpDownValue applies to
// script values.
constexpr int32_t kMax = 32767;
// Shared entries fix caption, range and default but not the slot: AlignX is integer 0 for "Box", 2
// for "Plane" and 3 for "Arrow".
constexpr TIntDef AlignX{"Align X", 0, 2, 0}, AlignY{"Align Y(Z)", 0, 2, 0},
    AlignUp{"Align Up", 0, 2, 0};
// RotAng and RotAng360 look the same on the page and differ only in the default, 0 against 360, so
// swapping them in a row changes the shape a user starts with.
constexpr TFloatDef StartAng{"start ang\u00b0", 0}, RotAng{"rot ang\u00b0", 0},
    RotAng360{"rot ang\u00b0", 360};
// Stands first in the rows that have it, which keeps it at check 0 there; "LOD" has no such entry
// and uses check 0 for "as cube".
constexpr TCheckDef Inv{"Invert"};
constexpr TCheckDef NoTop{"No Top"}, NoBottom{"No Bottom"}, NoFront{"No Front"}, NoBack{"No Back"},
    NoLeft{"No Left"}, NoRight{"No Right"}, NoInner{"No Inner"};

// The beams share their checks and alignment.
#define BEAM_CHECKS \
  { Inv, NoTop, NoBottom, NoFront, NoBack, NoLeft, NoRight }
// Repeats the seven checks of BEAM_CHECKS in the same order and appends NoInner, so checks 0 to 6
// mean the same for both groups of beams and NoInner is check 7.
#define BEAM_CHECKS_INNER \
  { Inv, NoTop, NoBottom, NoFront, NoBack, NoLeft, NoRight, NoInner }
// A macro because the initializer_list members need a braced list written in place; a named array
// could not initialize them.
#define ALIGN3 \
  { AlignX, AlignY, AlignUp }

// The index is the primitive type number, so the order of rows is fixed by whatever uses those
// numbers. A surplus row does not compile, but a missing one leaves a last entry with a null Name,
// which MakeRow cannot turn into a string.
const TRowDef kRows[PrimitiveTypeCount] = {
    {"Box", BEAM_CHECKS, ALIGN3, {}},
    {"Tetraedr",
     {Inv, {"On side"}, {"No TopLeft"}, {"No TopRight"}, {"No BottomRight"}, {"No BottomLeft"}},
     {},
     {}},
    {"Pyramid", {Inv}, {AlignX}, {}},
    {"Disk",
     {Inv, {"Center point"}},
     {{"Slices", 3, kMax, 16}, {"Stacks", 1, kMax, 1}},
     {StartAng, RotAng}},
    {"Cylinder",
     {Inv, NoTop, NoBottom, {"No center"}},
     {{"Slices", 2, kMax, 18}, {"Stacks", 1, kMax, 4}, AlignUp},
     {StartAng, RotAng, {"up radius", 0.5f}, {"down radius", 0.5f}, {"Width2", 0}}},
    {"Annulus",
     {Inv},
     {{"Slices", 3, kMax, 18}, {"Stacks", 1, kMax, 4}, AlignUp},
     {StartAng,
      RotAng,
      {"up out radius", 0.5f},
      {"up in radius", 0.25f},
      {"down out radius", 0.5f},
      {"down in radius", 0.25f},
      {"Width2", 0}}},
    {"Arrow",
     {Inv},
     {{"Slices", 2, kMax, 12},
      {"Stacks up", 1, kMax, 4},
      {"Stacks down", 1, kMax, 4},
      AlignX,
      AlignY,
      AlignUp},
     {StartAng,
      RotAng,
      {"head radius", 0.15f},
      {"up radius", 0.05f},
      {"down radius", 0.05f},
      {"high up", 0.5f},
      {"hidh down", 0.5f}}},
    {"Arrow 2",
     {Inv},
     {{"Slices", 2, kMax, 16},
      {"Stacks up", 1, kMax, 4},
      {"Stacks middle", 1, kMax, 4},
      {"Stacks down", 1, kMax, 4},
      AlignX,
      AlignY,
      AlignUp},
     {StartAng,
      RotAng,
      {"head radius", 0.15f},
      {"up radius", 0.05f},
      {"down radius", 0.05f},
      {"head2 radius", 0.15f},
      {"high up", 0.3f},
      {"high middle", 0.4f},
      {"hidh down", 0.3f}}},
    {"Cone",
     {Inv, NoTop, NoBottom},
     {{"Slices", 2, kMax, 16},
      {"Stacks up", 1, kMax, 4},
      {"Stacks down", 1, kMax, 0},
      AlignX,
      AlignY,
      AlignUp,
      {"", 0, 2, 0}},
     {StartAng, RotAng}},
    {"Bobbin",
     {Inv},
     {{"Slices", 2, kMax, 16}, AlignX, AlignY, AlignUp},
     {StartAng,
      RotAng,
      {"width up", 0.1f},
      {"width down", 0.1f},
      {"radius 1", 0.2f},
      {"radiun 2", 0.5f},
      {"radius 3", 0.3f},
      {"radius 4", 0.5f}}},
    {"Washer",
     {Inv},
     {{"Slices", 3, kMax, 16}, AlignX, AlignY, AlignUp},
     {StartAng,
      RotAng360,
      {"high 1", 0.1f},
      {"high 2", 0.05f},
      {"high 3", 0.1f},
      {"high 4", -0.1f},
      {"radius 1", 0.1f},
      {"radius 2", 0.2f},
      {"radius 3", 0.4f},
      {"radius 4", 0.5f}}},
    {"Washer double side",
     {Inv},
     {{"Slices", 3, kMax, 16}, AlignX, AlignY, AlignUp},
     {StartAng,
      RotAng360,
      {"high 1", 0.1f},
      {"high 2", 0.05f},
      {"high 4", 0.1f},
      {"high scale", 0.2f},
      {"radius 1", 0.1f},
      {"radius 2", 0.2f},
      {"radius 3", 0.4f},
      {"radius 4", 0.5f}}},
    {"Sphere",
     {Inv},
     {{"Slices", 2, kMax, 16},
      {"Stacks", 1, kMax, 16},
      AlignX,
      AlignY,
      AlignUp,
      {"Top type", 0, 2, 0},
      {"Bottom type", 0, 2, 0},
      {"Scale type", 0, 2, 0}},
     {StartAng, RotAng360, {"start ang2\u00b0", 90}, {"rot ang2\u00b0", -90}}},
    {"Plane",
     {Inv, {"Scale"}},
     {{"Width", 1, kMax, 3}, {"Height", 1, kMax, 3}, AlignX, AlignY, {"Texturation", 0, 3, 0}},
     {{"cos x", 0},
      {"cos x indent", 0},
      {"cos x scale", 1},
      {"cos y", 0},
      {"cos y indend", 0},
      {"cos y scale", 1},
      {"parabola x", 0},
      {"parab. ind. x", 0},
      {"parabola y", 0},
      {"parab. ind. y", 0},
      {"cos xy", 0},
      {"cos xy indent", 0}}},
    {"Icosahedron", {Inv}, {}, {}},
    {"Dodecahedron", {Inv}, {}, {}},
    {"Octaedr", {Inv}, {}, {}},
    {"Cuboctahedron", {Inv}, {}, {}},
    {"Capsule",
     {Inv},
     {{"Slices", 2, kMax, 16}, {"Stacks", 2, kMax, 4}, AlignUp},
     {StartAng, RotAng}},
    {"Round cube",
     {Inv},
     {AlignX, AlignY, AlignUp, {"Slices", 1, kMax, 8}, {"Stacks", 3, kMax, 8}, {"Type", 0, 1, 0}},
     {{"radius", 0.2f}}},
    {"Bushing", {Inv}, {{"Slices", 0, kMax, 16}, AlignUp}, {StartAng, RotAng}},
    {"Torus",
     {Inv, {"Border up"}, {"Border top", false, false}},
     {{"Rings", 3, kMax, 16}, {"Sides", 3, kMax, 16}, {"Style", 0, 2, 0}, AlignUp},
     {StartAng, RotAng, {"radius", 0.5f}, {"start ang2\u00b0", 0}, {"rot ang2\u00b0", 0}}},
    {"Steps", {Inv}, {{"Count", 2, kMax, 10}, {"Type", 0, 3, 3}, AlignX, AlignY, AlignUp}, {}},
    {"Star", {Inv}, {{"Rays", 2, kMax, 7}, {"Parts2", 1, kMax, 4}, AlignUp}, {{"radius in", 0.5f}}},
    {"Gearwheel",
     {Inv},
     {{"Tooths", 2, kMax, 7}, {"Parts2", 1, kMax, 4}, AlignUp},
     {{"radius in", 0.75f}}},
    {"Geosphere", {Inv}, {{"Points", 4, 256, 128}}, {}},
    {"Text ( depend on your videocard )", {}, {{"Smooth", 1, 1000, 2}, {"", 0, 0, 4}}, {}},
    {"Corner", {Inv, {"On side"}, NoTop, NoBottom, NoLeft, NoRight, NoFront}, {}, {}},
    {"LOD", {{"as cube"}, {"no Up axis", true}}, {{"Quality", 1, 10, 3}, {"", 0, 0, 4}}, {}},
    {"Spring",
     {Inv, {"Border top", false, false}},
     {{"Rings", 3, kMax, 16}, {"Sides", 3, kMax, 8}, {"Style", 0, 2, 0}, {"Turn", 1, 1000, 1}},
     {{"from ang\u00b0", 0}, RotAng, {"radius", 0.5f}, {"step", 1}, {"inc radius", 0}}},
    {"L-Beam", BEAM_CHECKS, ALIGN3, {{"width y(z)", 0.1f}, {"width z(y)", 0.1f}}},
    {"C-Beam",
     BEAM_CHECKS_INNER,
     ALIGN3,
     {{"width y(z)1", 0.1f}, {"width z(y)", 0.1f}, {"width y(z)2", 0.1f}}},
    {"O-Beam",
     BEAM_CHECKS_INNER,
     ALIGN3,
     {{"width y(z)1", 0.1f}, {"width1 z(y)", 0.1f}, {"width y(z)2", 0.1f}, {"width2 z(y)", 0.1f}}},
    {"H-Beam",
     BEAM_CHECKS,
     ALIGN3,
     {{"width y(z)1", 0.1f}, {"side1 z(y)", 0.45f}, {"width y(z)2", 0.1f}, {"side2 z(y)", 0.45f}}},
    {"T-Beam",
     BEAM_CHECKS,
     ALIGN3,
     {{"width y(z)1", 0.1f}, {"side1 z(y)", 0.45f}, {"width y(z)2", 0}, {"side2 z(y)", 0.45f}}},
    {"OO-Beam",
     BEAM_CHECKS_INNER,
     ALIGN3,
     {{"width y(z)1", 0.1f},
      {"side1 z(y)", 0.1f},
      {"width y(z)2", 0.1f},
      {"side2 z(y)", 0.1f},
      {"width x1", 0.1f},
      {"width x2", 0.1f}}},
    {"OOO-Beam",
     BEAM_CHECKS_INNER,
     ALIGN3,
     {{"width y(z)1", 0.1f},
      {"side1 z(y)", 0.1f},
      {"width y(z)2", 0.1f},
      {"side2 z(y)", 0.1f},
      {"width x1", 0.1f},
      {"width x2", 0.1f}}},
    {"OC-Beam",
     BEAM_CHECKS_INNER,
     ALIGN3,
     {{"width y(z)1", 0.1f},
      {"side1 z(y)", 0.1f},
      {"width y(z)2", 0.1f},
      {"side2 z(y)", 0.1f},
      {"width x1", 0.1f},
      {"width x2", 0.1f}}},
    {"OCC-Beam",
     BEAM_CHECKS_INNER,
     ALIGN3,
     {{"width y(z)1", 0.1f},
      {"side1 z(y)", 0.1f},
      {"width y(z)2", 0},
      {"side2 z(y)", 0.1f},
      {"width x1", 0.1f},
      {"width x2", 0.1f}}},
    {"CC-Beam",
     BEAM_CHECKS_INNER,
     ALIGN3,
     {{"width y(z)1", 0.1f},
      {"width1 z(y)", 0.1f},
      {"width y(z)2", 0.1f},
      {"width2 z(y)", 0.1f},
      {"width x", 0.1f}}},
    {"Nut (hardware)",
     {Inv, NoTop, NoBottom, {"No center"}, {"No side"}, NoInner},
     {{"Slices", 3, kMax, 12}, {"Stacks", 3, kMax, 6}, AlignX, AlignY, AlignUp},
     {StartAng,
      {"rot ang\u00b0", 180},
      {"D up out x", 1},
      {"D up out y", 1},
      {"D up in x", 0.5f},
      {"D up in y", 0.5f},
      {"D dwn out x", 1},
      {"D dwn out y", 1},
      {"D dwn in x", 0.5f},
      {"D dwn in y", 0.5f},
      {"Width", 0.2f}}},
};

#undef BEAM_CHECKS
#undef BEAM_CHECKS_INNER
#undef ALIGN3

// Copies the three lists into parallel arrays, restarting the slot count for each kind; slots past
// the end of a list keep what a new TViewComponents holds. Nothing checks the length here, so a
// list must fit the row's arrays: the floats of "Plane" already take twelve slots.
TViewComponents MakeRow(const TRowDef& Def) {
  TViewComponents Row;
  Row.Name = Def.Name;
  size_t K = 0;
  for (const TCheckDef& C : Def.Checks) {
    Row.CheckVisible[K] = C.Visible;
    Row.CheckCaptions[K] = C.Caption;
    Row.CheckDefaults[K] = C.Default;
    ++K;
  }
  K = 0;
  for (const TIntDef& I : Def.Ints) {
    Row.IntCaptions[K] = I.Caption;
    Row.IntLow[K] = I.Low;
    Row.IntHigh[K] = I.High;
    Row.IntDefaults[K] = I.Default;
    ++K;
  }
  K = 0;
  for (const TFloatDef& F : Def.Floats) {
    Row.FloatCaptions[K] = F.Caption;
    Row.FloatDefaults[K] = F.Default;
    ++K;
  }
  return Row;
}

// Guards each table or row lookup by type, since the type is cast to size_t afterwards and a
// negative one would become a huge index.
bool IsBuiltin(int32_t Type) {
  return Type >= 0 && Type < PrimitiveTypeCount;
}

// Script values arrive as floats: rounded and kept inside the up-downs' 16-bit range.
int32_t UpDownValue(float Value) {
  // Clamping comes before rounding, so a value far outside the integer range never reaches the
  // conversion: 40000 gives 32767.
  return RoundToInt(ClampFloat(Value, -32768, 32767));
}

// Just below the largest finite float, so for built-in primitives the range is in practice open.
constexpr float kFloatBound = 3.4e38f;

}  // namespace

// The rows are built on the first call and then shared by reference for the rest of the run; the
// initialization of a local static is thread-safe.
const std::array<TViewComponents, PrimitiveTypeCount>& BuiltinViewComponents() {
  static const std::array<TViewComponents, PrimitiveTypeCount> Rows = [] {
    std::array<TViewComponents, PrimitiveTypeCount> R;
    for (size_t T = 0; T < R.size(); ++T) R[T] = MakeRow(kRows[T]);
    return R;
  }();
  return Rows;
}

// Takes the table's defaults, not the panel's remembered values, so it works without a panel. An
// unknown type yields a plain TPrimParams.
TPrimParams PrimitiveDefaultParams(int32_t Type) {
  TPrimParams P;
  if (!IsBuiltin(Type)) return P;
  const TViewComponents& Row = BuiltinViewComponents()[static_cast<size_t>(Type)];
  P.Ints = Row.IntDefaults;
  P.Floats = Row.FloatDefaults;
  P.Checks = Row.CheckDefaults;
  return P;
}

// The built-in rows are copied because ShowRow and StoreRow write the user's values and flags into
// them.
TPrimitivePanel::TPrimitivePanel(TPrimEditorsView& View)
    : PrimViewComponents(BuiltinViewComponents()), FView(View) {}

// Writes a row to the editors: current values once HasCurrent is set, defaults before that. For a
// built-in type it also sets captions, visibility and ranges; for a script it touches values only,
// as ShowScriptControls has set up the rest.
void TPrimitivePanel::ShowRow(TViewComponents& Row, bool Builtin) {
  const bool Cur = Row.HasCurrent;
  // A script's editor whose value was never stored keeps the value its control declared.
  const auto Keep = [&](const std::array<bool, 12>& Stored, size_t k) {
    return !Builtin && !Stored[k];
  };
  for (int K = 0; K < PrimEditorCount; ++K) {
    const size_t k = static_cast<size_t>(K);
    if (Builtin)
      FView.ShowCheck(K, Row.CheckVisible[k], Row.CheckCaptions[k], Row.CheckCaptions[k]);
    // Hidden checks are written as well, because ReadPrimParams reads every slot whether shown or
    // not.
    if (!Keep(Row.CheckStored, k))
      FView.SetChecked(K, Cur ? Row.CurChecks[k] : Row.CheckDefaults[k]);

    const int32_t IntValue = Cur ? Row.CurInts[k] : Row.IntDefaults[k];
    if (Builtin) {
      FView.ShowInt(K, !Row.IntCaptions[k].empty(), Row.IntCaptions[k], Row.IntCaptions[k]);
      // Equal bounds: the up-down keeps the position it had.
      if (Row.IntLow[k] < Row.IntHigh[k]) {
        // The range goes in before the position, so that the value meets this row's limits and not
        // those left by the page shown before.
        FView.SetIntBounds(K, Row.IntLow[k], Row.IntHigh[k]);
        FView.SetIntPosition(K, IntValue);
      }
    } else if (!Keep(Row.IntStored, k)) {
      FView.SetIntPosition(K, IntValue);
    }

    if (Builtin) {
      FView.ShowFloat(K, !Row.FloatCaptions[k].empty(), Row.FloatCaptions[k], Row.FloatCaptions[k]);
      // Replaces any narrower range a script gave this shared editor, before the value below is
      // written.
      FView.SetFloatBounds(K, -kFloatBound, kFloatBound);
    }
    if (!Keep(Row.FloatStored, k))
      FView.SetFloatValue(K, Cur ? Row.CurFloats[k] : Row.FloatDefaults[k]);
  }
  for (int J = 0; J < PrimComboCount; ++J) {
    const size_t j = static_cast<size_t>(J);
    if (Builtin) {
      // The table has no combos, so those a script may have left on the page are hidden.
      FView.ShowCombo(J, false, {}, {});
    } else if (Row.ComboStored[j]) {
      const int32_t V = Cur ? Row.CurCombos[j] : Row.DefCombos[j];
      // The script's list may be shorter than when the index was stored: a stored 5 with three
      // items now becomes 2, and with no items the result is -1, no selection.
      FView.SetComboIndex(J, ClampInt(V, -1, FView.ComboCount(J) - 1));
    }
  }
  // Only the flag is set; the current values are not filled in here. StoreRow has to run before
  // the row is shown again, or the next call shows current values that were never stored.
  Row.HasCurrent = true;
}

// Reads only the editors on show, so slots of hidden ones keep their earlier value and flag. The
// flags are never cleared here and tell ShowRow which script values are real.
void TPrimitivePanel::StoreRow(TViewComponents& Row) const {
  for (int K = 0; K < PrimEditorCount; ++K) {
    const size_t k = static_cast<size_t>(K);
    if (FView.CheckShown(K)) {
      Row.CurChecks[k] = FView.Checked(K);
      Row.CheckStored[k] = true;
    }
    if (FView.FloatShown(K)) {
      Row.CurFloats[k] = FView.FloatValue(K);
      Row.FloatStored[k] = true;
    }
    if (FView.IntShown(K)) {
      Row.CurInts[k] = FView.IntPosition(K);
      Row.IntStored[k] = true;
    }
  }
  for (int J = 0; J < PrimComboCount; ++J) {
    const size_t j = static_cast<size_t>(J);
    if (!FView.ComboShown(J)) continue;
    Row.CurCombos[j] = FView.ComboIndex(J);
    Row.ComboStored[j] = true;
  }
}

bool TPrimitivePanel::ShowPrimitiveEditors(int32_t Type) {
  if (!IsBuiltin(Type)) return false;
  ShowRow(PrimViewComponents[static_cast<size_t>(Type)], true);
  return true;
}

// Type must be the one whose editors are on the page now: the values are read from whatever is
// shown and filed under the given type.
bool TPrimitivePanel::StorePrimitiveValues(int32_t Type) {
  if (!IsBuiltin(Type)) return false;
  StoreRow(PrimViewComponents[static_cast<size_t>(Type)]);
  return true;
}

// Changes the editors only. The remembered values stay as they were until StorePrimitiveValues
// runs.
bool TPrimitivePanel::ResetPrimitiveDefaults(int32_t Type) {
  if (!IsBuiltin(Type)) return false;
  const TViewComponents& Row = PrimViewComponents[static_cast<size_t>(Type)];
  for (int K = 0; K < PrimEditorCount; ++K) {
    const size_t k = static_cast<size_t>(K);
    if (FView.CheckShown(K)) FView.SetChecked(K, Row.CheckDefaults[k]);
    if (FView.FloatShown(K)) FView.SetFloatValue(K, Row.FloatDefaults[k]);
    if (FView.IntShown(K)) FView.SetIntPosition(K, Row.IntDefaults[k]);
  }
  for (int J = 0; J < PrimComboCount; ++J)
    if (FView.ComboShown(J))
      FView.SetComboIndex(
          J, ClampInt(Row.DefCombos[static_cast<size_t>(J)], -1, FView.ComboCount(J) - 1));
  return true;
}

// Gives each control the next free editor of its own kind, counted separately: float, integer,
// float get float 0, integer 0 and float 1. Controls beyond the number of editors are skipped and
// their Control pointer is left untouched.
void TPrimitivePanel::ShowScriptControls(TPrimMenuIts& Controls) {
  int Checks = 0, Ints = 0, Floats = 0, Combos = 0;
  for (TPrimMenuIt& C : Controls) {
    switch (C.Kind) {
      case pkBoolean:
        if (Checks >= PrimEditorCount) break;
        FView.ShowCheck(Checks, true, C.Caption, C.Hint);
        FView.SetChecked(Checks, C.Value > 0);
        C.Control = FView.EditorObject(pkBoolean, Checks++);
        break;
      case pkFloat:
        if (Floats >= PrimEditorCount) break;
        // Reversed limits are ignored and the editor keeps the range it had; equal limits are
        // applied, unlike in ShowRow.
        if (C.MinValue <= C.MaxValue) FView.SetFloatBounds(Floats, C.MinValue, C.MaxValue);
        FView.SetFloatValue(Floats, C.Value);
        FView.ShowFloat(Floats, true, C.Caption, C.Hint);
        C.Control = FView.EditorObject(pkFloat, Floats++);
        break;
      case pkInteger:
        if (Ints >= PrimEditorCount) break;
        if (C.MinValue <= C.MaxValue)
          FView.SetIntBounds(Ints, UpDownValue(C.MinValue), UpDownValue(C.MaxValue));
        FView.SetIntPosition(Ints, UpDownValue(C.Value));
        FView.ShowInt(Ints, true, C.Caption, C.Hint);
        C.Control = FView.EditorObject(pkInteger, Ints++);
        break;
      case pkCombo:
        if (Combos >= PrimComboCount) break;
        // The items must be in place before the index, because ComboCount supplies its upper
        // limit.
        FView.SetComboItems(Combos, C.Items);
        FView.SetComboIndex(Combos,
                            ClampInt(UpDownValue(C.Value), -1, FView.ComboCount(Combos) - 1));
        FView.ShowCombo(Combos, true, C.Caption, C.Hint);
        C.Control = FView.EditorObject(pkCombo, Combos++);
        break;
      default:
        break;
    }
  }
  // Each counter now equals the number of editors used, so these loops hide the rest, including
  // those left from the previous page.
  for (int K = Checks; K < PrimEditorCount; ++K) FView.ShowCheck(K, false, {}, {});
  for (int K = Ints; K < PrimEditorCount; ++K) FView.ShowInt(K, false, {}, {});
  for (int K = Floats; K < PrimEditorCount; ++K) FView.ShowFloat(K, false, {}, {});
  for (int J = Combos; J < PrimComboCount; ++J) FView.ShowCombo(J, false, {}, {});
}

// Call it after ShowScriptControls, since captions and ranges are not set here and combo indexes
// are limited by the current items. False means nothing is remembered and the declared values
// stand.
bool TPrimitivePanel::ShowScriptValues(const std::string& Name) {
  for (TViewComponents& Row : ScriptViewComponents) {
    if (Row.Name == Name) {
      ShowRow(Row, false);
      return true;
    }
  }
  return false;
}

// Looks for the script's own row, then for a free one (empty name), and appends only when neither
// exists. Name must not be empty, or it would match a free row.
void TPrimitivePanel::StoreScriptValues(const std::string& Name) {
  auto Found = std::find_if(ScriptViewComponents.begin(), ScriptViewComponents.end(),
                            [&](const TViewComponents& R) { return R.Name == Name; });
  if (Found == ScriptViewComponents.end()) {
    Found = std::find_if(ScriptViewComponents.begin(), ScriptViewComponents.end(),
                         [](const TViewComponents& R) { return R.Name.empty(); });
    if (Found == ScriptViewComponents.end())
      Found = ScriptViewComponents.insert(ScriptViewComponents.end(), TViewComponents{});
    // A freed row remembers nothing of the script it served.
    *Found = TViewComponents{};
    Found->Name = Name;
    // Script rows get no defaults, so ShowRow must read the current values from the start.
    Found->HasCurrent = true;
  }
  StoreRow(*Found);
}

// Frees the row by clearing its name and leaves it in the list; the old values are wiped when
// StoreScriptValues reuses it.
bool TPrimitivePanel::ForgetScriptValues(const std::string& Name) {
  for (TViewComponents& Row : ScriptViewComponents) {
    if (Row.Name == Name) {
      Row.Name.clear();
      return true;
    }
  }
  return false;
}

// Finds the editor by comparing object pointers over all kinds. The null test comes first so that
// a control without an editor matches nothing; on failure Kind and K are left unchanged.
bool TPrimitivePanel::FindScriptEditor(const QObject* Control, uint8_t& Kind, int& K) const {
  if (Control == nullptr) return false;
  for (uint8_t k : {pkBoolean, pkInteger, pkFloat, pkCombo}) {
    const int count = k == pkCombo ? PrimComboCount : PrimEditorCount;
    for (int i = 0; i < count; ++i) {
      if (FView.EditorObject(k, i) != Control) continue;
      Kind = k;
      K = i;
      return true;
    }
  }
  return false;
}

// Carries the editors' state back into the script's list as floats: a check becomes 1 or 0, a
// combo its item index. Controls without an editor keep their Value.
void TPrimitivePanel::ReadScriptControls(TPrimMenuIts& Controls) const {
  for (TPrimMenuIt& C : Controls) {
    uint8_t Kind = 0;
    int K = 0;
    if (!FindScriptEditor(C.Control, Kind, K)) continue;
    C.Value = Kind == pkBoolean   ? (FView.Checked(K) ? 1.0f : 0.0f)
              : Kind == pkInteger ? static_cast<float>(FView.IntPosition(K))
              : Kind == pkFloat   ? FView.FloatValue(K)
                                  : static_cast<float>(FView.ComboIndex(K));
  }
}

// Gives the same value as ReadScriptControls, but as text and without changing the control; one
// without an editor reads as "0".
std::string TPrimitivePanel::ScriptControlText(const TPrimMenuIt& Control) const {
  uint8_t Kind = 0;
  int K = 0;
  if (!FindScriptEditor(Control.Control, Kind, K)) return "0";
  switch (Kind) {
    case pkBoolean:
      return FView.Checked(K) ? "1" : "0";
    case pkInteger:
      return std::to_string(FView.IntPosition(K));
    case pkFloat:
      return FormatGeneralNumber(FView.FloatValue(K));
    default:
      return std::to_string(FView.ComboIndex(K));
  }
}

// Reads all slots, hidden ones included, unlike StoreRow. The result fits a type only while that
// type's row is the one last shown.
TPrimParams TPrimitivePanel::ReadPrimParams() const {
  TPrimParams P;
  for (int K = 0; K < PrimEditorCount; ++K) {
    const size_t k = static_cast<size_t>(K);
    P.Checks[k] = FView.Checked(K);
    P.Ints[k] = FView.IntPosition(K);
    P.Floats[k] = FView.FloatValue(K);
  }
  return P;
}

// Sets values only, so the type's editors should be shown first to have their ranges in place. The
// remembered row does not change until StorePrimitiveValues is called.
void TPrimitivePanel::WritePrimParams(const TPrimParams& Params) {
  for (int K = 0; K < PrimEditorCount; ++K) {
    const size_t k = static_cast<size_t>(K);
    FView.SetChecked(K, Params.Checks[k]);
    FView.SetIntPosition(K, Params.Ints[k]);
    FView.SetFloatValue(K, Params.Floats[k]);
  }
}
