#include "common/ui/float_edit_frame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWheelEvent>

#include "common/core_routines.h"
#include "common/string_toolkit.h"
#include "common/ui/control_helpers.h"
#include "common/ui/frame_support.h"

namespace {

// Wheel notches of all float edits share one throttle.
TWheelThrottle& FloatWheelThrottle() {
  static TWheelThrottle Throttle;
  return Throttle;
}

}  // namespace

TFFloatEdit::TFFloatEdit(QWidget* Parent) : QWidget(Parent) {
  resize(128, 21);
  // The parts are placed by hand for one row: a layout may widen the frame, not make it taller.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  EditF1 = new QLineEdit("0", this);
  EditF1->setGeometry(0, 0, 110, 21);
  EditF1->setToolTip(
      "Use Up, Down, PGUp, PGDown buttons and \nMouse Wheel, with holding Shift, Ctrl, "
      "Shift+Ctrl.");
  EditF1->installEventFilter(this);
  Button1 = new QPushButton(",0", this);
  Button1->setGeometry(110, 0, 18, 21);
  Button1->installEventFilter(this);
  connect(EditF1, &QLineEdit::textChanged, this, &TFFloatEdit::OnChange);
  connect(Button1, &QPushButton::clicked, this, &TFFloatEdit::Button1Click);
}

void TFFloatEdit::SetTextQuietly(const QString& Text) {
  const QSignalBlocker Quiet(EditF1);
  EditF1->setText(Text);
}

void TFFloatEdit::ShowValue() {
  const std::string Text =
      ShowFormat.empty() ? FloatEditGeneralText(Value) : FormatFloatArg(ShowFormat, Value);
  SetTextQuietly(QString::fromStdString(Text));
}

void TFFloatEdit::SetValue(float V) {
  if (V == Value) return;
  Value = static_cast<float>(Limits.Clamp(V));
  ShowValue();
}

float TFFloatEdit::GetValue() {
  long double Read = 0;
  if (!TryReadFloatText(EditF1->text().toStdString(), Read)) Read = 0;
  Value = static_cast<float>(Limits.Clamp(Read));
  return Value;
}

void TFFloatEdit::SetMinValue(float V) {
  Limits.SetMin(V);
  if (Value < V) {
    Value = V;
    ShowValue();
  }
}

void TFFloatEdit::SetMaxValue(float V) {
  Limits.SetMax(V);
  if (Value > V) {
    Value = V;
    ShowValue();
  }
}

void TFFloatEdit::SetShowFormat(const std::string& F) {
  if (StrMan().UpperCase(F) == StrMan().UpperCase(ShowFormat)) return;
  // Tried first, so that a format that cannot show a float is refused here and never reaches
  // an event handler later.
  if (!F.empty()) FormatFloatArg(F, Value);
  ShowFormat = F;
  ShowValue();
}

void TFFloatEdit::IncEdit(QLineEdit* Edit, long double Delta) {
  std::string Text;
  const bool Read = StepFloatEditText(Edit->text().toStdString(), Delta, Limits, Text);
  Edit->setText(QString::fromStdString(Text));
  if (!Read) Beep();
}

void TFFloatEdit::SetButtonVisible(bool Visible) {
  if (Visible == !Button1->isHidden()) return;
  EditF1->resize(Visible ? width() - Button1->width() : width(), EditF1->height());
  Button1->setVisible(Visible);
}

void TFFloatEdit::SetStepBase(float S) {
  Steps.SetStepBase(S);
}

bool TFFloatEdit::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == EditF1 && Event->type() == QEvent::KeyPress) {
    auto* Key = static_cast<QKeyEvent*>(Event);
    long double Delta = 0;
    const TShiftState Shift = ShiftStateFromQt(Key->modifiers(), Qt::NoButton);
    if (Steps.KeyDelta(Shift, VirtualKeyFromQtKey(Key->key(), Key->modifiers()), Delta)) {
      IncEdit(EditF1, Delta);
      return true;
    }
    const QString Typed = Key->text();
    if (Typed.size() == 1 && !(Key->modifiers() & Qt::ControlModifier)) {
      const char32_t C = Typed.at(0).unicode();
      if (!FloatEditAcceptsChar(C, EditF1->text().toStdString())) {
        Beep();
        return true;
      }
      EditF1->event(Event);
      emit OnKeyPress(Typed.at(0));
      return true;
    }
  } else if (Watched == Button1) {
    if (Event->type() == QEvent::MouseButtonPress) {
      auto* Mouse = static_cast<QMouseEvent*>(Event);
      ButtonShift = ShiftStateFromQt(Mouse->modifiers(), Mouse->buttons());
    } else if (Event->type() == QEvent::KeyPress) {
      ButtonShift = ShiftStateFromQt(static_cast<QKeyEvent*>(Event)->modifiers(), Qt::NoButton);
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TFFloatEdit::wheelEvent(QWheelEvent* Event) {
  const int32_t Delta = WheelNotchDelta(Event);
  if (Delta == 0 || !FloatWheelThrottle().AcceptAfter(WheelClockNow())) {
    Event->ignore();
    return;
  }
  if (QApplication::focusWidget() != EditF1) {
    Event->ignore();
    return;
  }
  const TShiftState Shift = ShiftStateFromQt(Event->modifiers(), Event->buttons());
  IncEdit(EditF1, Steps.WheelDelta(Shift, Delta));
  Event->accept();
}

QSize TFFloatEdit::sizeHint() const {
  return {128, 21};
}

QSize TFFloatEdit::minimumSizeHint() const {
  return {64, 21};
}

void TFFloatEdit::resizeEvent(QResizeEvent* Event) {
  ShiftRightAnchors({EditF1}, {Button1}, Event->size().width() - FPlacedWidth);
  FPlacedWidth = Event->size().width();
  QWidget::resizeEvent(Event);
}

void TFFloatEdit::Button1Click() {
  const float Step = Steps.StepFor(ButtonShift & ~ssLeft);
  long double Read = 0;
  if (!TryReadFloatText(EditF1->text().toStdString(), Read)) {
    ShowErrorMessage(QString("'%1' is not a valid floating point value").arg(EditF1->text()));
    return;
  }
  // The text's number is taken as a Single, as the value it becomes.
  const long double Stored = DecimalOfSingle(static_cast<float>(Read));
  Value = static_cast<float>(Limits.Clamp(RoundToStep(Stored, DecimalOfSingle(Step))));
  const std::string Text =
      ShowFormat.empty() ? FloatEditGeneralText(Value) : FormatFloatArg(ShowFormat, Value);
  EditF1->setText(QString::fromStdString(Text));
}
