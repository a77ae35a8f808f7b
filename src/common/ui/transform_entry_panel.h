#pragma once

// TAllEditPanel1: a one-line panel that turns keys, wheel notches and typed values into a
// pending step along X, Y, Z or all three axes. It holds no value: after each step it signals
// OnPendingMove, and the owner applies PendingMove along PendingAxis as a move, a scale or a
// rotation (nothing for axis -1).

#include <QWidget>
#include <array>

#include "common/edit_frame_logic.h"
#include "common/ui/value_dialogs.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class THoverPopup;

class TAllEditPanel1 : public QWidget {
  Q_OBJECT
 public:
  explicit TAllEditPanel1(QWidget* Parent = nullptr);

  void SetEditEnabled(bool Value);

  // The menu's handlers. MovebyX1Click serves the X, Y and Z items by their tag.
  void MovebyX1Click(QAction* Item);
  void All1Click();
  void Move1Click();

  // The dialog that asks for a value: the input dialog unless set; Dialogs must outlive the
  // panel's use of them.
  void UseDialogs(TValueDialogs& Dialogs) { FDialogs = &Dialogs; }

  bool EditEnabled = false;
  TAffineVector& PendingMove() { return Pending.Move; }
  int32_t& PendingAxis() { return Pending.Axis; }
  float StepFactor = 1.0f;
  float LastAskedValue = 1.0f;

  std::array<QLabel*, 3> Labels;    // Label1..3
  QLabel* Label4;                   // the owner's title
  QLabel* Label5;                   // "All"
  std::array<QLineEdit*, 4> Edits;  // the X, Y, Z and All step boxes
  QMenu* PopupMenu1;
  QAction* MovebyX1;
  QAction* MovebyY1;
  QAction* MovebyZ1;
  QAction* All1;
  QAction* Move1;  // the repeat item

  // The designed 200 x 28: the boxes stand at fixed places.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // A key, a wheel notch or a menu entry left a new pending step (or cleared it to axis -1).
  void OnPendingMove();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;

 private:
  void FrameContextPopup(const QPoint& Pos);
  void StoreRepeat(int32_t Axis, float Value);

  TPendingMove Pending;
  THoverPopup* Hover;
  TValueDialogs* FDialogs = &InputDialogs();
};
