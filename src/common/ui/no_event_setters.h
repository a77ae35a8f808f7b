#pragma once

// Setters that load a value into a control without its change signals: a page that shows a
// record's values must not have its own change handlers write the half-loaded values back and
// add undo points. Each blocks the control's signals for the write only; the block is lifted
// again even when the write throws (the exception then reaches the caller). A null control is
// left alone.

#include <QStringList>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QSpinBox;
class TRxCalcEdit;

// Value limited to Lo .. Hi; Hi below Lo is a programming error.
int32_t ClampItemIndex(int32_t Value, int32_t Lo, int32_t Hi);

void SetValueNoEvent(QCheckBox* CheckBox, bool Value);
void SetCalcEditValueNoEvent(TRxCalcEdit* CalcEdit, long double Value);
// With Items the entries become its lines first. On a list with entries the selected index
// becomes Index limited to the entries; an empty list keeps no selection.
void SetComboIndexNoEvent(QComboBox* Combo, int32_t Index, const QStringList* Items = nullptr);
// The up-down's position, which rewrites its text.
void SetUpDownPositionNoEvent(QSpinBox* UpDown, int32_t Position);
