/*
 * Turns mouse events on a set of labels into a delayed popup menu, and holds two small helpers for
 * child layout and wheel amounts. The filter restarts a one-shot timer at each unblocked mouse
 * move and remembers where the menu should open; the timer's tick then opens it if the pointer is
 * still over a label. Leaving a label or using a mouse button drops the timer, and a left button
 * event also moves the shared block time forward.
 */
#include "common/ui/frame_support.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "common/core_routines.h"

THoverPopup::THoverPopup(QWidget* Frame, QMenu* Menu, std::vector<QLabel*> Labels,
                         uint32_t& BlockUntil)
    : QObject(Frame), Frame(Frame), Menu(Menu), Labels(std::move(Labels)), BlockUntil(BlockUntil) {
  for (QLabel* Label : this->Labels) {
    // Without tracking, a label gets move events only while a button is held.
    Label->setMouseTracking(true);
    Label->installEventFilter(this);
  }
}

bool THoverPopup::Blocked() const {
  // The unsigned subtraction wraps, so the test holds across a rollover of the tick: now
  // 0xFFFFFFF0 and BlockUntil 0x64 give -116, still blocked.
  return static_cast<int32_t>(GetTickCount32() - BlockUntil) < 0;
}

bool THoverPopup::eventFilter(QObject* Watched, QEvent* Event) {
  const auto Found = std::find(Labels.begin(), Labels.end(), Watched);
  if (Found == Labels.end()) return false;
  QLabel* Label = *Found;
  switch (Event->type()) {
    case QEvent::MouseMove:
      if (Blocked()) break;
      if (OnHover) OnHover(static_cast<int32_t>(Found - Labels.begin()));
      PopupPoint = Label->mapToGlobal(QPoint(0, Label->height()));
      if (!HoverTimer) {
        HoverTimer = new QTimer(Frame);
        HoverTimer->setSingleShot(true);
        HoverTimer->setInterval(250);
        connect(HoverTimer, &QTimer::timeout, this, &THoverPopup::TimerTick);
      }
      HoverTimer->start();
      break;
    case QEvent::Leave:
      FreeTimer();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        BlockUntil = GetTickCount32() + 250;
      }
      FreeTimer();
      break;
    default:
      break;
  }
  return false;
}

void THoverPopup::TimerTick() {
  FreeTimer();
  QWidget* Under = QApplication::widgetAt(QCursor::pos());
  if (std::find(Labels.begin(), Labels.end(), Under) != Labels.end()) Menu->popup(PopupPoint);
}

void THoverPopup::FreeTimer() {
  if (!HoverTimer) return;
  HoverTimer->stop();
  // TimerTick runs inside this timer's own timeout signal, so the timer must not be deleted on the
  // spot.
  HoverTimer->deleteLater();
  HoverTimer = nullptr;
}

void ShiftRightAnchors(const std::vector<QWidget*>& Stretch, const std::vector<QWidget*>& Move,
                       int32_t Dx) {
  if (Dx == 0) return;
  for (QWidget* W : Stretch) W->resize(std::max(0, W->width() + Dx), W->height());
  for (QWidget* W : Move) W->move(W->x() + Dx, W->y());
}

int32_t WheelNotchDelta(const QWheelEvent* Event) {
  const QPoint Delta = Event->angleDelta();
  return Delta.y() != 0 ? Delta.y() : Delta.x();
}
