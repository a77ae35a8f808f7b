#pragma once

// The parameter table of the built-in primitive types and the panel of generic editors that
// shows one row at a time: 12 checks, 12 integers, 12 floats and 3 drop-down lists, relabelled,
// shown or hidden per type. The panel remembers what the user last gave per type (and per
// script by name), so values survive switching types; ReadPrimParams reads the editors into the
// block of one build. The editors sit behind TPrimEditorsView so that the rules run headless.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/model_records_ext.h"
#include "primitives/vexmo_elements.h"

class QObject;

inline constexpr int PrimEditorCount = 12;
inline constexpr int PrimComboCount = 3;

// One row of the table (a built-in type or a script's remembered values).
struct TViewComponents {
  std::string Name;
  std::array<bool, 12> CheckVisible{};
  std::array<std::string, 12> CheckCaptions;
  std::array<bool, 12> CheckDefaults{};
  // An empty caption hides the integer; its bounds and default still hold.
  std::array<std::string, 12> IntCaptions;
  std::array<int32_t, 12> IntLow{};
  std::array<int32_t, 12> IntHigh{};
  std::array<int32_t, 12> IntDefaults{};
  std::array<std::string, 12> FloatCaptions;
  std::array<float, 12> FloatDefaults{};
  std::array<bool, 12> CurChecks{};
  std::array<int32_t, 12> CurInts{};
  std::array<float, 12> CurFloats{};
  bool HasCurrent = false;
  std::array<int32_t, 3> CurCombos{};
  std::array<int32_t, 3> DefCombos{};
  // Which remembered values were stored from a shown editor. A script's row is made when the
  // script is first shown, maybe before it declares a control: such a control starts at its
  // declared value, not at a value nobody gave.
  std::array<bool, 12> CheckStored{};
  std::array<bool, 12> IntStored{};
  std::array<bool, 12> FloatStored{};
  std::array<bool, 3> ComboStored{};
};

// The rows of the 41 built-in types as the program defines them (nothing remembered yet).
const std::array<TViewComponents, PrimitiveTypeCount>& BuiltinViewComponents();

// The editors of the panel. Setters never fire the editors' change notifications; Show*
// give the caption and the hint and the visibility of an editor and its label.
class TPrimEditorsView {
 public:
  virtual ~TPrimEditorsView() = default;

  virtual void ShowCheck(int K, bool Visible, const std::string& Caption,
                         const std::string& Hint) = 0;
  virtual bool CheckShown(int K) const = 0;
  virtual bool Checked(int K) const = 0;
  virtual void SetChecked(int K, bool On) = 0;

  virtual void ShowInt(int K, bool Visible, const std::string& Caption,
                       const std::string& Hint) = 0;
  virtual bool IntShown(int K) const = 0;
  virtual void SetIntBounds(int K, int32_t Low, int32_t High) = 0;
  // The up-down's 16-bit position, widened with its sign.
  virtual int32_t IntPosition(int K) const = 0;
  virtual void SetIntPosition(int K, int32_t Position) = 0;

  virtual void ShowFloat(int K, bool Visible, const std::string& Caption,
                         const std::string& Hint) = 0;
  virtual bool FloatShown(int K) const = 0;
  virtual void SetFloatBounds(int K, double Low, double High) = 0;
  virtual float FloatValue(int K) const = 0;
  virtual void SetFloatValue(int K, float Value) = 0;

  virtual void ShowCombo(int J, bool Visible, const std::string& Caption,
                         const std::string& Hint) = 0;
  virtual bool ComboShown(int J) const = 0;
  // Items one a line.
  virtual void SetComboItems(int J, const std::string& Items) = 0;
  virtual int32_t ComboCount(int J) const = 0;
  virtual int32_t ComboIndex(int J) const = 0;
  virtual void SetComboIndex(int J, int32_t Index) = 0;

  // The control a script's entry is linked to: the check box, the up-down, the calc edit or
  // the list of that kind and index.
  virtual QObject* EditorObject(uint8_t Kind, int K) const = 0;
};

// The table with the user's values and the rules that move values between it and the editors.
class TPrimitivePanel {
 public:
  explicit TPrimitivePanel(TPrimEditorsView& View);

  std::array<TViewComponents, PrimitiveTypeCount> PrimViewComponents;
  std::vector<TViewComponents> ScriptViewComponents;

  // Built-in rows by type number; false (nothing done) outside 0..40.
  bool ShowPrimitiveEditors(int32_t Type);
  bool StorePrimitiveValues(int32_t Type);
  bool ResetPrimitiveDefaults(int32_t Type);

  void ShowScriptControls(TPrimMenuIts& Controls);
  bool ShowScriptValues(const std::string& Name);
  void StoreScriptValues(const std::string& Name);
  bool ForgetScriptValues(const std::string& Name);
  void ReadScriptControls(TPrimMenuIts& Controls) const;
  // A script's "getpcontrol" answer for an entry with a live editor: the combo's item index,
  // the check box as "1" or "0", the integer editor's position, the float editor's value in
  // the general number form; "0" for an object that is none of the panel's editors.
  std::string ScriptControlText(const TPrimMenuIt& Control) const;

  // Every editor, shown or hidden, into the block of one build.
  TPrimParams ReadPrimParams() const;
  // Every editor takes the block's value (a preset recalled).
  void WritePrimParams(const TPrimParams& Params);

 private:
  void ShowRow(TViewComponents& Row, bool Builtin);
  void StoreRow(TViewComponents& Row) const;
  // The kind and number of the panel editor behind Control; false when none is.
  bool FindScriptEditor(const QObject* Control, uint8_t& Kind, int& K) const;

  TPrimEditorsView& FView;
};
