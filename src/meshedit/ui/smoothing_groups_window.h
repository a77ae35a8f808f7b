#pragma once

// TFormSmooth, the "Smoothing groups" tool window: selects, deselects, assigns and unassigns the
// smoothing groups of the current face group, marks the groups in use and runs the automatic
// smoothing by angle. It holds no model data: every button calls one of the three operations
// the main window hands to it.

#include <QDialog>
#include <array>
#include <cstdint>

class QCheckBox;
class QPushButton;
class QRadioButton;
class TRxCalcEdit;

class TFormSmooth : public QDialog {
  Q_OBJECT
 public:
  explicit TFormSmooth(QWidget* Parent = nullptr);

  // The mark buttons' answer: the triangle counts of groups 1..32, shown as "n*" on the buttons
  // of used groups and as the buttons' hints.
  void ShowGroupCounts(const std::array<int32_t, 32>& Counts);

  bool GetStayOnTop() const { return FStayOnTop; }
  void SetStayOnTop(bool Value);
  int32_t Mode() const { return FMode; }

  // The angle edit's value after one step: Key is Qt::Key_Up, Key_Down, Key_PageUp, Key_PageDown
  // (10 steps) or another key (no step); Wheel > 0 up, < 0 down. The step is 10 with Shift, 0.1
  // with Ctrl, 0.01 with both, 1 otherwise; the result is clamped to 0..180.
  static long double SteppedAngle(long double Value, int Key, int Wheel, bool Shift, bool Ctrl);

 signals:
  // A group button (group 0..32, mode: select, deselect, assign, unassign).
  void GroupClicked(int32_t Group, int32_t Mode);
  // A mark button: count the groups' triangles (only selected ones; with Shift held, in all
  // face groups) and answer with ShowGroupCounts.
  void MarkUsedRequested(bool OnlySelected, bool AllFaceGroups);
  // "Auto smooth" (angle 0..180).
  void AutoSmoothRequested(float Angle);

 public:
  std::array<QRadioButton*, 4> RadioButtons{};  // select, deselect, assign, unassign
  std::array<QPushButton*, 33> GroupButtons{};  // 0 "Empty", 1..32
  QPushButton* MarkSelected = nullptr;          // "Mark used (sel trigs)"
  QPushButton* MarkAll = nullptr;               // "Mark used (all trigs)"
  TRxCalcEdit* AngleEdit = nullptr;
  QPushButton* AutoSmoothButton = nullptr;
  QCheckBox* StayOnTopBox = nullptr;
  QPushButton* CloseButton = nullptr;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  void BuildControls();
  void MarkUsed(bool OnlySelected);
  // One step of the angle edit, dropped within 50 ms of the previous one.
  void StepAngle(int Key, int Wheel, Qt::KeyboardModifiers Modifiers);

  bool FStayOnTop = true;
  int32_t FMode = 0;
  int64_t FLastStep = -1000;
};
