/*
 * Turns step keys, wheel notches and values asked from the menu into one pending step and tells
 * the owner through OnPendingMove. Pending is filled before the signal goes out, because the owner
 * reads the step from it. A key or wheel step takes its axis from the box that has the focus, 0 to
 * 3, where 3 stands for all axes. The wheel throttle, the hover block time and the remembered move
 * are shared by all panels, while the value last asked for belongs to one panel.
 */
#include "common/ui/transform_entry_panel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWheelEvent>

#include "common/ui/frame_support.h"
#include "common/ui/input_dialogs.h"

namespace {

// All panels use this one throttle, so a notch on one panel counts against the next notch on
// another.
TWheelThrottle& PanelWheelThrottle() {
  static TWheelThrottle Throttle;
  return Throttle;
}

uint32_t PanelHoverBlockUntil = 0;

// The repeat item restores the move last entered on any panel.
TPendingMove& RepeatMove() {
  static TPendingMove Repeat;
  return Repeat;
}

QLabel* MakeLabel(QWidget* Parent, const QString& Caption, int X, int Y, const char* Colour) {
  auto* Label = new QLabel(Caption, Parent);
  Label->move(X, Y);
  QFont Font = Label->font();
  Font.setPixelSize(13);
  Font.setBold(true);
  Label->setFont(Font);
  if (Colour) Label->setStyleSheet(QString("color: %1;").arg(Colour));
  // The size depends on the caption and the font, so it is taken after both are set.
  Label->adjustSize();
  return Label;
}

}  // namespace

TAllEditPanel1::TAllEditPanel1(QWidget* Parent) : QWidget(Parent) {
  resize(200, 28);
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  const char* Captions[] = {"X", "Y", "Z"};
  const char* Colours[] = {"#ff0000", "#00ff00", "#0000ff"};
  const int LabelX[] = {0, 49, 98};
  for (int I = 0; I < 3; ++I) Labels[I] = MakeLabel(this, Captions[I], LabelX[I], 9, Colours[I]);
  Label4 = new QLabel(" ", this);
  Label4->move(0, 2);
  Label4->hide();
  Label5 = MakeLabel(this, "All", 146, 10, nullptr);
  Label5->hide();

  const int EditX[] = {13, 63, 112, 164};
  for (int I = 0; I < 4; ++I) {
    auto* Box = new QLineEdit(QString::fromUtf8("\u2191\u2193"), this);
    Box->setGeometry(EditX[I], 6, 30, 20);
    Box->setReadOnly(I < 3);
    // With no menu of its own, a box passes a right click up to the panel, whose popup menu can
    // then open.
    Box->setContextMenuPolicy(Qt::NoContextMenu);
    Box->setToolTip(
        "Move along the axis.\nUse Up, Down, PGUp, PGDown buttons and Mouse Wheel,\nwith "
        "holding Shift, Ctrl, Shift+Ctrl, Alt or Alt+Shift");
    // Keys go to the focused box and not to the panel, so the panel has to watch them through a
    // filter.
    Box->installEventFilter(this);
    Edits[I] = Box;
  }
  Edits[3]->hide();

  PopupMenu1 = new QMenu(this);
  MovebyX1 = PopupMenu1->addAction("X");
  MovebyY1 = PopupMenu1->addAction("Y");
  MovebyZ1 = PopupMenu1->addAction("Z");
  All1 = PopupMenu1->addAction("All", this, &TAllEditPanel1::All1Click);
  Move1 = PopupMenu1->addAction("X Y Z :", this, &TAllEditPanel1::Move1Click);
  Move1->setVisible(false);
  int Tag = 0;
  for (QAction* Item : {MovebyX1, MovebyY1, MovebyZ1}) {
    // The tag 0, 1 or 2 is the axis that MovebyX1Click reads back from the item.
    Item->setData(Tag++);
    connect(Item, &QAction::triggered, this, [this, Item] { MovebyX1Click(Item); });
  }
  All1->setData(3);

  Hover = new THoverPopup(this, PopupMenu1, {Label4}, PanelHoverBlockUntil);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, &TAllEditPanel1::FrameContextPopup);
}

QSize TAllEditPanel1::sizeHint() const {
  return {200, 28};
}

QSize TAllEditPanel1::minimumSizeHint() const {
  return sizeHint();
}

void TAllEditPanel1::SetEditEnabled(bool Value) {
  EditEnabled = Value;
  for (QLineEdit* Box : Edits) Box->setEnabled(Value);
}

// Pending must already hold the new move, since it is copied here for later repeats.
void TAllEditPanel1::StoreRepeat(int32_t Axis, float Value) {
  Move1->setText(QString::fromStdString(PanelRepeatCaption(Axis, Value)));
  RepeatMove() = Pending;
  Move1->setVisible(true);
}

void TAllEditPanel1::MovebyX1Click(QAction* Item) {
  if (!Item) return;
  const int32_t Axis = Item->data().toInt();
  if (Axis < 0 || Axis > 2) return;
  static const char* const kPrompts[] = {"Enter X :", "Enter Y :", "Enter Z :"};
  // V goes in as the value last entered and comes out as the new one. When the query returns
  // false, Pending, the repeat item and LastAskedValue stay as they were.
  long double V = LastAskedValue;
  if (!FDialogs->QueryExtended("", kPrompts[Axis], V, -1000000, 1000000, 1)) return;
  LastAskedValue = static_cast<float>(V);
  Pending.Move = {0, 0, 0};
  // Entering 2.5 for Y gives the move (0, 2.5, 0) with axis 1.
  Pending.Move[static_cast<size_t>(Axis)] = LastAskedValue;
  Pending.Axis = Axis;
  StoreRepeat(Axis, LastAskedValue);
  emit OnPendingMove();
}

void TAllEditPanel1::All1Click() {
  long double V = LastAskedValue;
  if (!FDialogs->QueryExtended("", "Enter a value:", V, -1000000, 1000000, 1)) return;
  LastAskedValue = static_cast<float>(V);
  Pending.Move = {LastAskedValue, LastAskedValue, LastAskedValue};
  Pending.Axis = 3;
  // The repeat item then repeats what its caption names.
  StoreRepeat(3, LastAskedValue);
  emit OnPendingMove();
}

void TAllEditPanel1::Move1Click() {
  Pending = RepeatMove();
  emit OnPendingMove();
}

bool TAllEditPanel1::eventFilter(QObject* Watched, QEvent* Event) {
  const auto Found = std::find(Edits.begin(), Edits.end(), Watched);
  if (Found != Edits.end()) {
    QLineEdit* Box = *Found;
    switch (Event->type()) {
      case QEvent::KeyPress: {
        auto* Key = static_cast<QKeyEvent*>(Event);
        float D = 0;
        // A key that gives no step goes on to the box; one that does is consumed by returning
        // true.
        if (!PanelKeyStep(ShiftStateFromQt(Key->modifiers(), Qt::NoButton),
                          VirtualKeyFromQtKey(Key->key(), Key->modifiers()), StepFactor, D)) {
          break;
        }
        SetPendingStep(Pending, static_cast<int32_t>(Found - Edits.begin()), D);
        emit OnPendingMove();
        return true;
      }
      case QEvent::FocusIn:
      case QEvent::FocusOut: {
        // The bold arrows show which box the wheel will step.
        QFont Font = Box->font();
        Font.setBold(Event->type() == QEvent::FocusIn);
        Box->setFont(Font);
        break;
      }
      default:
        break;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TAllEditPanel1::wheelEvent(QWheelEvent* Event) {
  const int32_t Delta = WheelNotchDelta(Event);
  if (Delta == 0) {
    Event->ignore();
    return;
  }
  // Accepted even when the throttle then refuses the notch, so that a fast spin does not scroll a
  // parent widget.
  Event->accept();
  if (!PanelWheelThrottle().AcceptAfter(WheelClockNow())) {
    // A notch that follows too soon clears the step, so the owner applies nothing.
    Pending.Move = {0, 0, 0};
    Pending.Axis = -1;
    emit OnPendingMove();
    return;
  }
  auto* Focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (!Focused) return;
  const auto Found = std::find(Edits.begin(), Edits.end(), Focused);
  const float F =
      static_cast<float>(ShiftStep(ShiftStateFromQt(Event->modifiers(), Event->buttons())));
  // A focused line edit that is not one of the four boxes gives axis -1, for which the owner
  // applies nothing.
  SetPendingStep(Pending, Found == Edits.end() ? -1 : static_cast<int32_t>(Found - Edits.begin()),
                 Delta < 0 ? -F : F);
  emit OnPendingMove();
}

void TAllEditPanel1::FrameContextPopup(const QPoint& Pos) {
  if (Hover->Blocked() || !EditEnabled) return;
  PopupMenu1->popup(mapToGlobal(Pos));
}
