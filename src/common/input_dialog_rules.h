#pragma once

// The rules of the input dialogs that need no widgets: the wheel factor table and wheel step of
// float fields, start selections, the lines of an item list, list heights, dialog units, and the
// move of a dragged list item.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

#include "common/keyboard_helpers.h"

// The factor of a float field's wheel step for the keys held: Shift 10, Alt 100, Ctrl 0.1,
// Shift+Ctrl 0.01, Alt+Ctrl 0.001, all three 0.0001, Shift+Alt 0.00001; anything else 1.
float WheelStepFactor(TShiftState Shift);
// The field's value after one wheel event: moved by sign(Delta) x factor x Step (a Single) and
// held in [Min, Max], even when the bounds are equal.
long double WheelSteppedValue(long double Value, int32_t Delta, TShiftState Shift, int32_t Step,
                              long double Min, long double Max);
// The wheel throttle shared by every input dialog with float fields.
TWheelThrottle& InputDialogWheelThrottle();

// Items of a text split at CR LF, CR or LF; an empty text gives none.
QStringList SplitDialogLines(const QString& Text);
// The same for a model text.
inline QStringList DialogLines(const std::string& Text) {
  return SplitDialogLines(QString::fromStdString(Text));
}
// A drop-down's start selection: Index held in 0..Count-1, -1 for an empty list.
int32_t DropDownStartIndex(int32_t Index, int32_t Count);
// A list's start selection: Index when it is an item, otherwise none (-1).
int32_t ListStartIndex(int32_t Index, int32_t Count);
// Height in pixels of a list box showing Rows lines: Rows x 97 / 7 rounded, plus 2.
int32_t ListBoxHeight(int32_t Rows);
// n dialog units in pixels for a font base (cx / 4 horizontally, cy / 8 vertically), rounded to
// the nearest pixel, halves away from zero.
int32_t MulDiv(int32_t Number, int32_t Numerator, int32_t Denominator);

// Where the dragged Selected item lands when dropped on Target (-1: below the items, meaning the
// last one): the new index of the moved item, or -1 when nothing moves (empty list, no
// selection, or the item dropped on itself).
int32_t ListDropTarget(int32_t Count, int32_t Selected, int32_t Target);
// Moves one item of a list from From to To, the items between shifting by one.
template <typename TList>
void MoveListItem(TList& List, int32_t From, int32_t To) {
  List.move(From, To);
}
