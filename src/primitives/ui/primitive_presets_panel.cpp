/*
 * Shows a list of saved primitive presets in a drop-down box and lets the user run, add, delete,
 * rename, reorder, copy and paste them by button or key. FPresets holds the data and the box shows
 * only its captions, row for row, so a row number is also an index into FPresets. Edits made
 * through the buttons and keys change FPresets first, then set FChanged and call Refill to bring
 * the box back in step. SaveIfChanged writes the file only while FChanged is set. Running and
 * reading a primitive go through FTarget; beeps and the clipboard go through FHost.
 */
#include "primitives/ui/primitive_presets_panel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

#include "common/model_text.h"
#include "model/editor_host.h"

TPrimitivePresetsPanel::TPrimitivePresetsPanel(TPresetTarget& Target, TEditorHost& Host,
                                               QWidget* Parent)
    : QWidget(Parent), FTarget(Target), FHost(Host) {
  setObjectName(QStringLiteral("PrimitivePresetsPanel"));
  ComboBox3 = new QComboBox(this);
  ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
  ComboBox3->setToolTip(QStringLiteral(
      "Enter - run, Insert - add, Delete - delete, F2 - rename,\n"
      "Num - / Num + - move up / down, Ctrl+C - copy, Ctrl+Shift+C - copy 10, Ctrl+V - paste"));
  // Sizes the box by the minimum of 8 characters set below instead of the longest caption, so a
  // long preset name doesn't widen the panel.
  ComboBox3->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ComboBox3->setMinimumContentsLength(8);
  // Routes the box's key presses through eventFilter before the box handles them itself.
  ComboBox3->installEventFilter(this);
  SpeedButton3 = new QToolButton(this);
  SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
  SpeedButton3->setText(QStringLiteral("run"));
  SpeedButton3->setToolTip(QStringLiteral("Run the selected preset"));
  SpeedButton4 = new QToolButton(this);
  SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
  SpeedButton4->setText(QStringLiteral("add"));
  SpeedButton4->setToolTip(QStringLiteral("Add the shown primitive as a preset"));
  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(2);
  Layout->addWidget(ComboBox3, 1);
  Layout->addWidget(SpeedButton3);
  Layout->addWidget(SpeedButton4);
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
}

std::string TPrimitivePresetsPanel::LoadFromFile(const std::string& FileName) {
  // A file that doesn't exist is no error: the list stays as it is and the result is empty, as on
  // success.
  if (!QFileInfo::exists(FromModel(FileName))) return {};
  std::string Error;
  if (!LoadPrimitivePresets(FileName, FPresets, &Error)) return Error;
  UpdatePrimPresetsList();
  return {};
}

std::string TPrimitivePresetsPanel::SaveIfChanged(const std::string& FileName) {
  if (!FChanged) return {};
  std::string Error;
  // FChanged is cleared only after a successful write, so a failed save is tried again at the next
  // call.
  if (SavePrimitivePresets(FileName, FPresets, &Error)) FChanged = false;
  return Error;
}

int32_t TPrimitivePresetsPanel::SelectedIndex() const {
  return ComboBox3->currentIndex();
}

void TPrimitivePresetsPanel::UpdatePrimPresetsList() {
  Refill(SelectedIndex());
}

void TPrimitivePresetsPanel::Refill(int32_t Select) {
  // Clearing and refilling would otherwise emit index changes for rows that are only passing
  // states.
  const QSignalBlocker Block(ComboBox3);
  ComboBox3->clear();
  for (const TPrimOptions& P : FPresets) ComboBox3->addItem(FromModel(PresetCaption(P)));
  // Deleting the last of 5 presets asks for row 4 with 4 rows left, and the clamp selects row 3.
  // An empty list gives -1, no selection.
  ComboBox3->setCurrentIndex(std::clamp(Select, -1, ComboBox3->count() - 1));
}

void TPrimitivePresetsPanel::SpeedButton3Click() {
  if (FPresets.empty()) {
    FHost.Beep();
    return;
  }
  // With no selection, -1 becomes 0 and the first preset runs. The empty check above must come
  // first, since the upper bound would be -1, below the lower one.
  const int32_t Index = std::clamp(SelectedIndex(), 0, static_cast<int32_t>(FPresets.size()) - 1);
  const TPrimOptions& Preset = FPresets[static_cast<std::size_t>(Index)];
  const int32_t Type = FTarget.TypeOfTableName(Preset.Primitive);
  if (Type < 0) {
    FHost.Beep();
    return;
  }
  FTarget.RunPreset(Type, Preset);
}

void TPrimitivePresetsPanel::SpeedButton4Click() {
  if (FTarget.PresetSourceType() < 0) {
    FHost.Beep();
    return;
  }
  TPrimOptions Current;
  FTarget.ReadPreset(Current);
  const int32_t Slot = AddPresetAsking(FPresets, FLastPresetName, SelectedIndex(), Current, FHost);
  // A negative slot means nothing was added, so the list isn't marked as changed.
  if (Slot < 0) return;
  FChanged = true;
  Refill(Slot);
}

void TPrimitivePresetsPanel::Move(bool Down) {
  const int32_t Index = SelectedIndex();
  if (!(Down ? MovePresetDown(Index, FPresets) : MovePresetUp(Index, FPresets))) {
    FHost.Beep();
    return;
  }
  FChanged = true;
  // The selection follows the moved preset: row 2 moved down is selected again as row 3.
  Refill(Down ? Index + 1 : Index - 1);
}

void TPrimitivePresetsPanel::CopySelected(bool Ten) {
  const int32_t Index = SelectedIndex();
  if (Index < 0 || Index >= static_cast<int32_t>(FPresets.size())) {
    FHost.Beep();
    return;
  }
  FHost.WriteClipboardText(Ten ? PresetsToText(FPresets, Index, 10)
                               : PresetToText(FPresets[static_cast<std::size_t>(Index)]));
  FHost.Beep();
}

void TPrimitivePresetsPanel::Paste() {
  std::string Text;
  // A failed clipboard read is handled as empty text.
  if (!FHost.ReadClipboardText(Text)) Text.clear();
  const int32_t Select = PastePresetsText(FPresets, SelectedIndex(), Text);
  if (Select >= 0) {
    FChanged = true;
    Refill(Select);
  }
  FHost.Beep();
}

// Returns true when the key is used up, even if the action was refused, and false to leave it to
// the box.
bool TPrimitivePresetsPanel::ComboBox3KeyUp(int Key, Qt::KeyboardModifiers Modifiers) {
  const bool Ctrl = Modifiers & Qt::ControlModifier;
  const bool Keypad = Modifiers & Qt::KeypadModifier;
  const int32_t Index = SelectedIndex();
  switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      SpeedButton3Click();
      return true;
    case Qt::Key_Delete:
      if (DeletePresetAsking(FPresets, Index, FHost)) {
        FChanged = true;
        // The same index now selects the preset that followed the deleted one.
        Refill(Index);
      }
      return true;
    case Qt::Key_Insert:
      SpeedButton4Click();
      return true;
    case Qt::Key_F2:
      if (RenamePresetAsking(FPresets, Index, FHost)) {
        FChanged = true;
        Refill(Index);
      }
      return true;
    case Qt::Key_Minus:
      if (!Keypad) return false;
      Move(false);
      return true;
    case Qt::Key_Plus:
      if (!Keypad) return false;
      Move(true);
      return true;
    case Qt::Key_C:
      if (!Ctrl) return false;
      CopySelected(Modifiers & Qt::ShiftModifier);
      return true;
    case Qt::Key_V:
      if (!Ctrl) return false;
      Paste();
      return true;
    default:
      return false;
  }
}

bool TPrimitivePresetsPanel::eventFilter(QObject* Watched, QEvent* Event) {
  // The list's keys act as they are pressed, before the drop-down list's own search by typing
  // takes "+" or "-".
  if (Watched == ComboBox3 && Event->type() == QEvent::KeyPress) {
    auto* Key = static_cast<QKeyEvent*>(Event);
    // Holding a key down repeats only plus and minus, so a preset can travel several rows while a
    // held Enter or Delete acts once.
    if (Key->isAutoRepeat() && Key->key() != Qt::Key_Plus && Key->key() != Qt::Key_Minus)
      return false;
    if (ComboBox3KeyUp(Key->key(), Key->modifiers())) return true;
  }
  return QWidget::eventFilter(Watched, Event);
}
