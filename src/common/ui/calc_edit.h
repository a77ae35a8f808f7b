#pragma once

// The calculator edit: a line edit that holds a float value, reads typed arithmetic ("2*3.5",
// "(1+2)/4") and limits what it yields by its bounds. Owners learn of changes through
// QLineEdit::textChanged, which every write of the value fires unless signals are blocked.

#include <QLineEdit>

class TRxCalcEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TRxCalcEdit(QWidget* Parent = nullptr);

  // The value as the edit always yielded it: unreadable text gives MinValue, then the bounds
  // apply (see CalcEditLimit).
  long double Value() const;
  // The value of readable text, limited by the bounds; false (Value untouched) otherwise.
  bool TryGetValue(long double& Value) const;
  // Writes the value's text as edits show it: a float's value with the fewest digits that read
  // back to it.
  void SetValue(long double Value);

  long double MinValue = 0;
  long double MaxValue = 0;
  // The dialogs' wheel step of this field.
  int32_t WheelStep = 1;

  // Marks the field as holding text that does not read (a red frame), or clears the mark.
  void SetInvalidMark(bool Invalid);
  bool InvalidMark() const { return Invalid; }

 private:
  bool Invalid = false;
};
