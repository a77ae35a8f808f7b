#include "common/ui/calc_edit.h"

#include "common/calc_edit_logic.h"
#include "common/vector_text_forms.h"

TRxCalcEdit::TRxCalcEdit(QWidget* Parent) : QLineEdit(Parent) {
  setText("0");
  // Editing clears the mark; the next check sets it again if the text still does not read.
  connect(this, &QLineEdit::textEdited, this, [this] { SetInvalidMark(false); });
}

long double TRxCalcEdit::Value() const {
  return CalcEditReadValue(text().toStdString(), MinValue, MaxValue);
}

bool TRxCalcEdit::TryGetValue(long double& V) const {
  long double R;
  if (!TryEvaluateCalcText(text().toStdString(), R)) return false;
  V = CalcEditLimit(R, MinValue, MaxValue);
  return true;
}

void TRxCalcEdit::SetValue(long double V) {
  setText(QString::fromStdString(FormatShownNumber(V)));
}

void TRxCalcEdit::SetInvalidMark(bool Value) {
  if (Invalid == Value) return;
  Invalid = Value;
  setStyleSheet(Invalid ? "QLineEdit { border: 2px solid #d02020; }" : QString());
}
