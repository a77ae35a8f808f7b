#pragma once

#include <QGroupBox>

#include "app/viewport_input.h"

class TCommandRunner;
class QCheckBox;
class QDoubleSpinBox;
class QRadioButton;

// The "Mouse" page: the constraints of the viewports' drags (blocked axes, the grid, the rotation
// axis, the texture recalculation and the bend).
class TMousePage : public QGroupBox {
  Q_OBJECT
 public:
  explicit TMousePage(TCommandRunner& Runner, QWidget* Parent = nullptr);

  // The page's settings; the block mask is left 0 (the input dispatch derives it).
  TMouseConstraints Constraints() const;
  // Shows the dispatch's constraints (keys change them) without reporting a change.
  void ShowConstraints(const TMouseConstraints& C);

 signals:
  // A setting was changed by the user.
  void Changed();

 private:
  // Every command of the page (its tool bars, menus, lists and edits) runs through the
  // window's command runner.
  TCommandRunner& FRunner;
  QCheckBox* CheckBox21 = nullptr;        // block x
  QCheckBox* CheckBox22 = nullptr;        // block y
  QCheckBox* CheckBox23 = nullptr;        // block z
  QCheckBox* CheckBox24 = nullptr;        // keep grid
  QCheckBox* CheckBox29 = nullptr;        // recalculate texture coordinates
  QCheckBox* CheckBox12 = nullptr;        // bend
  QDoubleSpinBox* RxCalcEdit2 = nullptr;  // bend exponent
  QRadioButton* RadioButton8 = nullptr;   // rotate by x
  QRadioButton* RadioButton9 = nullptr;   // y
  QRadioButton* RadioButton10 = nullptr;  // z
  QRadioButton* RadioButton1 = nullptr;   // screen
};
