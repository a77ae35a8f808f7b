#pragma once

// The presets list of the primitive page: the drop-down list ComboBox3 with "run"
// (SpeedButton3) and "add" (SpeedButton4), and its keys: Enter runs, Insert adds, Delete
// deletes, F2 renames, keypad - and + move, Ctrl+C / Ctrl+Shift+C copy one or ten presets and
// Ctrl+V pastes. It owns the list; the page it serves is reached through TPresetTarget.

#include <QWidget>
#include <string>

#include "primitives/primitive_presets.h"

class QComboBox;
class QToolButton;
class TEditorHost;

// What the presets list needs of the primitive page.
class TPresetTarget {
 public:
  virtual ~TPresetTarget() = default;
  // The built-in type (0..40) whose editors the page shows; -1 for none, a script primitive,
  // or editors not made yet.
  virtual int32_t PresetSourceType() const = 0;
  // The placement and parameters the page shows, with the type's table name (Name is left).
  virtual void ReadPreset(TPrimOptions& Preset) const = 0;
  // The built-in type whose parameter-table name is Name exactly; -1 when none.
  virtual int32_t TypeOfTableName(const std::string& Name) const = 0;
  // Shows Type with the preset's placement and parameters; new face groups take its name.
  virtual void RunPreset(int32_t Type, const TPrimOptions& Preset) = 0;
};

class TPrimitivePresetsPanel : public QWidget {
  Q_OBJECT
 public:
  TPrimitivePresetsPanel(TPresetTarget& Target, TEditorHost& Host, QWidget* Parent = nullptr);

  // Reads FileName when it exists; on failure the list stays as it was and the reason is
  // returned (empty on success or when there is no file).
  std::string LoadFromFile(const std::string& FileName);
  // Writes the list when it changed in this run (an empty list too); the failure's reason, or
  // empty.
  std::string SaveIfChanged(const std::string& FileName);

  const TPrimPresets& Presets() const { return FPresets; }
  bool Changed() const { return FChanged; }

  void UpdatePrimPresetsList();
  void SpeedButton3Click();  // run
  void SpeedButton4Click();  // add
  // A key released in the list, with the modifiers held; true when it was the list's.
  bool ComboBox3KeyUp(int Key, Qt::KeyboardModifiers Modifiers);

  QComboBox* ComboBox3;
  QToolButton* SpeedButton3;
  QToolButton* SpeedButton4;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  int32_t SelectedIndex() const;
  void Refill(int32_t Select);
  void CopySelected(bool Ten);
  void Paste();
  void Move(bool Down);

  TPresetTarget& FTarget;
  TEditorHost& FHost;
  TPrimPresets FPresets;
  std::string FLastPresetName = "Default";
  bool FChanged = false;
};
