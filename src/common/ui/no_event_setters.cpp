#include "common/ui/no_event_setters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cassert>

#include "common/ui/calc_edit.h"

int32_t ClampItemIndex(int32_t Value, int32_t Lo, int32_t Hi) {
  assert(Lo <= Hi);
  return Value < Lo ? Lo : (Value > Hi ? Hi : Value);
}

void SetValueNoEvent(QCheckBox* CheckBox, bool Value) {
  if (CheckBox == nullptr) return;
  const QSignalBlocker Block(CheckBox);
  CheckBox->setChecked(Value);
}

void SetCalcEditValueNoEvent(TRxCalcEdit* CalcEdit, long double Value) {
  if (CalcEdit == nullptr) return;
  const QSignalBlocker Block(CalcEdit);
  CalcEdit->SetValue(Value);
}

void SetComboIndexNoEvent(QComboBox* Combo, int32_t Index, const QStringList* Items) {
  if (Combo == nullptr) return;
  const QSignalBlocker Block(Combo);
  if (Items != nullptr) {
    Combo->clear();
    Combo->addItems(*Items);
  }
  if (Combo->count() > 0) Combo->setCurrentIndex(ClampItemIndex(Index, 0, Combo->count() - 1));
}

void SetUpDownPositionNoEvent(QSpinBox* UpDown, int32_t Position) {
  if (UpDown == nullptr) return;
  // The spin box's own line edit reports the rewritten text too.
  const QSignalBlocker Block(UpDown);
  const QSignalBlocker BlockText(UpDown->findChild<QLineEdit*>());
  UpDown->setValue(Position);
}
