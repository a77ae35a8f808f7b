#pragma once

// TAFVEdit: one 3-vector in three calculator edits labelled X, Y and Z, stepped by keys and the
// wheel, rounded by a small button beside each edit, copied and pasted as vector text, set to
// (0, 0, 0) or (1, 1, 1) and exchanged between components. Resting the pointer on an axis label
// opens the frame's popup menu, to which owners add their own items.

#include <QWidget>
#include <array>

#include "common/edit_frame_logic.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TRxCalcEdit;
class THoverPopup;

class TAFVEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TAFVEdit(QWidget* Parent = nullptr);

  // The three values. A field whose text does not read keeps its previous value and is marked
  // until it reads again, so a typing slip never turns into a silent zero.
  void GetVector(TAffineVector& V);
  TAffineVector GetVector();
  // Writes X, Y, Z in this order; OnChange fires once per edit only with Notify.
  void SetVector(const TAffineVector& V, bool Notify);
  // Empties the three edits, without change events: a frame with nothing to show.
  void ClearVector();
  // Edit's value + Delta; an unreadable text becomes 0 with a beep.
  void IncEdit(TRxCalcEdit* Edit, long double Delta);
  void SetEnable(bool Value);
  void SetEditEnabled(bool Value);
  void SetRowsVisible(bool X, bool Y, bool Z);
  void SetLabels(const QString& X, const QString& Y, const QString& Z);
  void SetZerosesVisible(bool Value);
  void SetXYZLabelsVisible(bool Value);

  // The menu's handlers.
  void CopyVector3fToClipboard1Click();
  void PasteVector3fToClipboard1Click();
  void Settozero0001Click();
  void Setto1111Click();
  void Exchange(TVectorExchange How);

  bool EditEnabled = false;
  TShiftState ButtonShift = 0;
  float StepFactor = 1.0f;

  std::array<QLabel*, 3> Labels;
  std::array<TRxCalcEdit*, 3> Edits;  // RxCalcEdit1..3
  std::array<QPushButton*, 3> Buttons;
  QMenu* PopupMenu1;
  QAction* CopyVector3ftoclipboard1;
  QAction* PasteVector3ftoclipboard1;
  QAction* Settozero0001;
  QAction* Setto1111;

  // The designed 128 wide, as tall as the rows shown; narrower down to short edits.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The value of edit Axis (0 X, 1 Y, 2 Z) changed by typing, stepping, rounding, paste, the
  // set and exchange items, or SetVector with Notify.
  void OnChange(int Axis);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  // Sizes the labels to their captions and places the edits after them.
  void FitLabels();
  void WriteValue(int Axis, float V, bool Notify);
  void ButtonClick(int Axis);
  void CheckReadable(int Axis);
  void FrameContextPopup(const QPoint& Pos);

  TAffineVector LastGood{0, 0, 0};
  THoverPopup* Hover;
  // The width the right-anchored parts stand for. A resize made while the frame is hidden
  // reports no old size, so the frame keeps its own record.
  int32_t FPlacedWidth = 128;
  // Where the edits start while the axis labels show: after the widest caption.
  int32_t FEditLeft = 12;
};
