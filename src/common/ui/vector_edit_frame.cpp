/*
 * Edits a 3-vector in three text fields and keeps LastGood, the last good value of each, beside
 * the texts. Typing goes through CheckReadable, which updates LastGood or marks the field. Steps,
 * rounding, paste and the set and exchange items go through WriteValue, which brings text, mark
 * and LastGood into line before OnChange is emitted. GetVector reads the texts again each time and
 * falls back to LastGood for a field that does not read. Keys reach the frame through its event
 * filter, and the wheel steps the edit that has the focus.
 */
#include "common/ui/vector_edit_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>

#include "common/core_routines.h"
#include "common/ui/calc_edit.h"
#include "common/ui/frame_support.h"
#include "common/vector_text_forms.h"

namespace {

TWheelThrottle& VectorWheelThrottle() {
  static TWheelThrottle Throttle;
  return Throttle;
}

// Hovering and the context menu of all vector frames are blocked together after a label click.
uint32_t VectorHoverBlockUntil = 0;

QLabel* MakeAxisLabel(QWidget* Parent, const char* Caption, const char* Colour, int Y) {
  auto* Label = new QLabel(Caption, Parent);
  Label->setGeometry(0, Y, 9, 13);
  QFont Font = Label->font();
  Font.setBold(true);
  Label->setFont(Font);
  Label->setStyleSheet(QString("color: %1;").arg(Colour));
  return Label;
}

}  // namespace

TAFVEdit::TAFVEdit(QWidget* Parent) : QWidget(Parent) {
  // Three rows of 22 pixels make 66; across, 12 for the label, 98 for the edit and 18 for the
  // button make 128. FPlacedWidth starts at the same 128 and resizeEvent counts from it, so the
  // two must change together.
  resize(128, 66);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  const char* Captions[] = {"X", "Y", "Z"};
  const char* Colours[] = {"#ff0000", "#00ff00", "#0000ff"};
  for (int I = 0; I < 3; ++I) {
    Labels[I] = MakeAxisLabel(this, Captions[I], Colours[I], 6 + 22 * I);
    Edits[I] = new TRxCalcEdit(this);
    Edits[I]->setGeometry(12, 22 * I, 98, 21);
    Edits[I]->setToolTip(
        "Use Up, Down, PGUp, PGDown buttons and \nMouse Wheel, with holding \nShift, Ctrl, "
        "Shift+Ctrl, Alt, Alt+Shift");
    Edits[I]->installEventFilter(this);
    // textEdited fires for typing, not for text set by the program. OnChange is emitted for
    // unreadable text too; GetVector then still gives the last good value.
    connect(Edits[I], &QLineEdit::textEdited, this, [this, I] {
      CheckReadable(I);
      emit OnChange(I);
    });
    Buttons[I] = new QPushButton(",0", this);
    Buttons[I]->setGeometry(110, 1 + 22 * I, 18, 21);
    Buttons[I]->setToolTip(
        "Set to nearest whole number. \nExample : 14.542 -> 15\nUse Shift, Ctrl, Shift+Ctrl, "
        "Alt, Alt+Shift");
    Buttons[I]->installEventFilter(this);
    connect(Buttons[I], &QPushButton::clicked, this, [this, I] { ButtonClick(I); });
  }

  PopupMenu1 = new QMenu(this);
  CopyVector3ftoclipboard1 = PopupMenu1->addAction("Copy Vector3f to clipboard", this,
                                                   &TAFVEdit::CopyVector3fToClipboard1Click);
  PasteVector3ftoclipboard1 = PopupMenu1->addAction("Paste Vector3f from clipboard", this,
                                                    &TAFVEdit::PasteVector3fToClipboard1Click);
  Settozero0001 =
      PopupMenu1->addAction("Set Vector3f to (0, 0, 0)", this, &TAFVEdit::Settozero0001Click);
  Setto1111 = PopupMenu1->addAction("Set Vector3f to (1, 1, 1)", this, &TAFVEdit::Setto1111Click);
  QMenu* Exchange1 = PopupMenu1->addMenu("Exchange");
  Exchange1->addAction("X <-> Y", this, [this] { Exchange(TVectorExchange::XY); });
  Exchange1->addAction("X <-> Z", this, [this] { Exchange(TVectorExchange::XZ); });
  Exchange1->addAction("Y <-> Z", this, [this] { Exchange(TVectorExchange::YZ); });
  Exchange1->addAction("X -> Y -> Z -> X", this, [this] { Exchange(TVectorExchange::Cycle); });

  FitLabels();
  Hover =
      new THoverPopup(this, PopupMenu1, {Labels[0], Labels[1], Labels[2]}, VectorHoverBlockUntil);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, &TAFVEdit::FrameContextPopup);
  SetVector({0, 0, 0}, false);
}

void TAFVEdit::WriteValue(int Axis, float V, bool Notify) {
  {
    // Keeps the edit's own signals quiet, so a written value is announced by OnChange alone, and
    // only with Notify.
    const QSignalBlocker Quiet(Edits[Axis]);
    Edits[Axis]->SetValue(V);
  }
  Edits[Axis]->SetInvalidMark(false);
  LastGood[Axis] = V;
  if (Notify) emit OnChange(Axis);
}

void TAFVEdit::CheckReadable(int Axis) {
  long double V = 0;
  const bool Readable = Edits[Axis]->TryGetValue(V);
  if (Readable) LastGood[Axis] = static_cast<float>(V);
  Edits[Axis]->SetInvalidMark(!Readable);
}

void TAFVEdit::GetVector(TAffineVector& V) {
  for (int I = 0; I < 3; ++I) CheckReadable(I);
  V = LastGood;
}

TAffineVector TAFVEdit::GetVector() {
  TAffineVector V;
  GetVector(V);
  return V;
}

// With Notify, a handler runs between the writes and sees a half-changed vector. Going from (1, 2,
// 3) to (0, 0, 0), a handler that calls GetVector reads (0, 2, 3), then (0, 0, 3), and only at the
// third signal (0, 0, 0).
void TAFVEdit::SetVector(const TAffineVector& V, bool Notify) {
  for (int I = 0; I < 3; ++I) WriteValue(I, V[I], Notify);
}

// LastGood is left alone, so a field whose text does not read after this still yields its earlier
// value.
void TAFVEdit::ClearVector() {
  for (TRxCalcEdit* Edit : Edits) {
    const QSignalBlocker Quiet(Edit);
    Edit->clear();
    Edit->SetInvalidMark(false);
  }
}

void TAFVEdit::IncEdit(TRxCalcEdit* Edit, long double Delta) {
  const auto Found = std::find(Edits.begin(), Edits.end(), Edit);
  if (Found == Edits.end()) return;
  const int Axis = static_cast<int>(Found - Edits.begin());
  long double V = 0;
  if (!Edit->TryGetValue(V)) {
    // Delta is dropped here: the field ends at 0, not at Delta.
    WriteValue(Axis, 0, true);
    Beep();
    return;
  }
  WriteValue(Axis, static_cast<float>(V + Delta), true);
}

// Shows or hides the edits and buttons and leaves the labels as they are; SetEditEnabled is the
// one that switches input on and off.
void TAFVEdit::SetEnable(bool Value) {
  for (int I = 0; I < 3; ++I) {
    Edits[I]->setVisible(Value);
    Buttons[I]->setVisible(Value);
  }
}

void TAFVEdit::SetEditEnabled(bool Value) {
  EditEnabled = Value;
  for (int I = 0; I < 3; ++I) {
    Edits[I]->setEnabled(Value);
    Buttons[I]->setEnabled(Value);
  }
}

void TAFVEdit::SetRowsVisible(bool X, bool Y, bool Z) {
  const bool Rows[] = {X, Y, Z};
  for (int I = 0; I < 3; ++I) {
    Labels[I]->setVisible(Rows[I]);
    Edits[I]->setVisible(Rows[I]);
    Buttons[I]->setVisible(Rows[I]);
  }
  updateGeometry();
}

QSize TAFVEdit::sizeHint() const {
  // Rows keep their places: a hidden row below the last shown one takes no room.
  int32_t Bottom = 0;
  for (int I = 0; I < 3; ++I) {
    // isHidden, unlike isVisible, does not depend on the parent being shown, so the hint also
    // holds before the frame is on screen. With only X and Y shown Bottom is 44; with only Z shown
    // it is 66.
    if (!Edits[I]->isHidden() || !Labels[I]->isHidden()) Bottom = 22 * I + 22;
  }
  return {128 + FEditLeft - 12, Bottom > 0 ? Bottom : 66};
}

QSize TAFVEdit::minimumSizeHint() const {
  // 70 pixels leave 40 for the edit, after the 12 before it and the 18 of the button. A wider
  // caption raises the minimum by as much as it moves the edit.
  return {70 + FEditLeft - 12, sizeHint().height()};
}

void TAFVEdit::SetLabels(const QString& X, const QString& Y, const QString& Z) {
  Labels[0]->setText(X);
  Labels[1]->setText(Y);
  Labels[2]->setText(Z);
  FitLabels();
}

void TAFVEdit::FitLabels() {
  // Each label is as wide as the widest caption in its font; one-letter captions keep the
  // designed places, longer ones move the edits to the right instead of being cut.
  int32_t Widest = 9;
  for (const QLabel* L : Labels)
    Widest = std::max(Widest, L->fontMetrics().size(0, L->text()).width());
  const int32_t Left = Widest <= 11 ? 12 : Widest + 3;
  for (int I = 0; I < 3; ++I) {
    Labels[I]->resize(Widest, Labels[I]->height());
    // An edit at 0 was widened over its label by SetXYZLabelsVisible and stays there; FEditLeft
    // keeps the new start for when the labels return.
    if (Edits[I]->x() > 0) {
      Edits[I]->setGeometry(Left, Edits[I]->y(), Buttons[I]->x() - Left, Edits[I]->height());
    }
  }
  FEditLeft = Left;
  updateGeometry();
}

void TAFVEdit::SetZerosesVisible(bool Value) {
  for (int I = 0; I < 3; ++I) {
    QPushButton* B = Buttons[I];
    // A hidden button keeps its position, which still marks the right end. At the designed width
    // the edit ends at 110 with the button and at 128 without it.
    const int Right = Value ? B->x() : B->x() + B->width();
    Edits[I]->resize(Right - Edits[I]->x(), Edits[I]->height());
    B->setVisible(Value);
  }
}

void TAFVEdit::SetXYZLabelsVisible(bool Value) {
  for (int I = 0; I < 3; ++I) {
    QPushButton* B = Buttons[I];
    if (Value) {
      Labels[I]->setVisible(true);
      Edits[I]->setGeometry(FEditLeft, Edits[I]->y(), B->x() - FEditLeft, Edits[I]->height());
    } else {
      Edits[I]->setGeometry(0, Edits[I]->y(), B->x() + B->width(), Edits[I]->height());
      Labels[I]->setVisible(false);
    }
  }
}

void TAFVEdit::CopyVector3fToClipboard1Click() {
  QApplication::clipboard()->setText(QString::fromStdString(FormatVector(GetVector())));
}

void TAFVEdit::PasteVector3fToClipboard1Click() {
  TAffineVector V = GetVector();
  // V is a copy, so a clipboard text that does not read leaves the three values as they were.
  if (!ReadClipboardVector(QApplication::clipboard()->text().toStdString(), V)) {
    Beep();
    return;
  }
  SetVector(V, true);
}

void TAFVEdit::Settozero0001Click() {
  SetVector({0, 0, 0}, true);
}

void TAFVEdit::Setto1111Click() {
  SetVector({1, 1, 1}, true);
}

void TAFVEdit::Exchange(TVectorExchange How) {
  SetVector(ExchangeVector(GetVector(), How), true);
}

void TAFVEdit::ButtonClick(int Axis) {
  // The mouse press that starts a click is itself recorded in ButtonShift as ssLeft and must not
  // count as part of the modifier combination.
  const long double F = ShiftStep(ButtonShift & ~ssLeft);
  if (F == 0) return;
  long double V = 0;
  if (!Edits[Axis]->TryGetValue(V)) {
    // Marks the field but keeps its text, unlike IncEdit, which replaces unreadable text with 0.
    CheckReadable(Axis);
    Beep();
    return;
  }
  WriteValue(Axis, static_cast<float>(RoundToStep(V, DecimalOfSingle(static_cast<float>(F)))),
             true);
}

bool TAFVEdit::eventFilter(QObject* Watched, QEvent* Event) {
  const QEvent::Type Type = Event->type();
  for (int I = 0; I < 3; ++I) {
    if (Watched == Edits[I] && Type == QEvent::KeyPress) {
      auto* Key = static_cast<QKeyEvent*>(Event);
      const float Step = KeyStep(ShiftStateFromQt(Key->modifiers(), Qt::NoButton),
                                 VirtualKeyFromQtKey(Key->key(), Key->modifiers()), false);
      // Only the step keys touch the value; other keys are left to the edit's own typing.
      if (Step == 0) return false;
      IncEdit(Edits[I], DecimalOfSingle(Step) * DecimalOfSingle(StepFactor));
      return true;
    }
    // Button events are only observed here, not consumed. The filter runs before the button
    // handles the event, so ButtonShift is current when ButtonClick runs. A space-bar click comes
    // with the key release, which is why releases are recorded too.
    if (Watched == Buttons[I]) {
      if (Type == QEvent::MouseButtonPress) {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        ButtonShift = ShiftStateFromQt(Mouse->modifiers(), Mouse->buttons());
      } else if (Type == QEvent::KeyPress || Type == QEvent::KeyRelease) {
        ButtonShift = ShiftStateFromQt(static_cast<QKeyEvent*>(Event)->modifiers(), Qt::NoButton);
      }
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TAFVEdit::wheelEvent(QWheelEvent* Event) {
  const int32_t Delta = WheelNotchDelta(Event);
  if (Delta == 0 || !VectorWheelThrottle().Accept(WheelClockNow())) {
    Event->ignore();
    return;
  }
  const auto Found = std::find(Edits.begin(), Edits.end(), QApplication::focusWidget());
  if (Found == Edits.end()) {
    Event->ignore();
    return;
  }
  const float Factor =
      static_cast<float>(ShiftStep(ShiftStateFromQt(Event->modifiers(), Event->buttons())));
  const long double Step = DecimalOfSingle(StepFactor) * DecimalOfSingle(Factor);
  IncEdit(*Found, Delta > 0 ? Step : -Step);
  Event->accept();
}

void TAFVEdit::resizeEvent(QResizeEvent* Event) {
  // Only the change since the last placement is passed on: growing from 128 to 200 passes 72, and
  // going back passes -72.
  ShiftRightAnchors({Edits[0], Edits[1], Edits[2]}, {Buttons[0], Buttons[1], Buttons[2]},
                    Event->size().width() - FPlacedWidth);
  FPlacedWidth = Event->size().width();
  QWidget::resizeEvent(Event);
}

void TAFVEdit::FrameContextPopup(const QPoint& Pos) {
  if (Hover->Blocked() || !EditEnabled) return;
  PopupMenu1->popup(mapToGlobal(Pos));
}
