#pragma once

// What the edit frames share: the hover popup of the axis labels, right-anchored children
// that follow the frame's width, and the notch direction of a wheel event.

#include <QObject>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QTimer;
class QWheelEvent;
class QWidget;

// Opens a frame's popup menu below an axis label once the pointer has rested on it for 250 ms.
// A left click on a label blocks hovering and the frame's context menu for 250 ms; BlockUntil is
// the tick shared by all frames of one kind.
class THoverPopup : public QObject {
  Q_OBJECT
 public:
  THoverPopup(QWidget* Frame, QMenu* Menu, std::vector<QLabel*> Labels, uint32_t& BlockUntil);

  // True while hovering and the context menu are blocked.
  bool Blocked() const;
  // Runs when the pointer moves over a label (before the timer starts), with the label's index.
  std::function<void(int32_t)> OnHover;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void TimerTick();
  void FreeTimer();

  QWidget* Frame;
  QMenu* Menu;
  std::vector<QLabel*> Labels;
  uint32_t& BlockUntil;
  QTimer* HoverTimer = nullptr;
  QPoint PopupPoint;
};

// Moves the right-anchored children by the change of the frame's width: Stretch widgets grow,
// Move widgets shift.
void ShiftRightAnchors(const std::vector<QWidget*>& Stretch, const std::vector<QWidget*>& Move,
                       int32_t Dx);

// The signed amount of a wheel event: the vertical delta, or the horizontal one when the
// window system turned the notch sideways (Alt held). 0 for an event without a notch.
int32_t WheelNotchDelta(const QWheelEvent* Event);
