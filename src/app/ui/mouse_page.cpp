/*
 * Builds the page of drag constraints and converts between its controls and TMouseConstraints.
 * Each control reports a change by emitting Changed through the command runner; Constraints then
 * reads the whole page at once, and ShowConstraints writes the other way with the signals held
 * back. ShowConstraints leaves tx, bend and the bend exponent as they are, so it is not a full
 * inverse of Constraints.
 */
#include "app/ui/mouse_page.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

#include "common/core_routines.h"
#include "meshedit/command_runner.h"

TMousePage::TMousePage(TCommandRunner& Runner, QWidget* Parent)
    : QGroupBox(QStringLiteral("Mouse"), Parent), FRunner(Runner) {
  setObjectName(QStringLiteral("TabSheet16"));
  auto* Grid = new QGridLayout(this);
  const auto Check = [this](const char* Name, const char* Caption, bool Checked) {
    auto* B = new QCheckBox(QLatin1String(Caption), this);
    B->setObjectName(QLatin1String(Name));
    // Set before the connect below, so the starting state emits no Changed.
    B->setChecked(Checked);
    connect(B, &QCheckBox::toggled, this, [this] { FRunner.Run([this] { emit Changed(); }); });
    return B;
  };
  const auto Radio = [this](const char* Name, const char* Caption, bool Checked) {
    auto* B = new QRadioButton(QLatin1String(Caption), this);
    B->setObjectName(QLatin1String(Name));
    B->setChecked(Checked);
    // The buttons share one parent, so Qt keeps them exclusive. Picking another axis toggles two
    // buttons, the one going off and the one going on, and so runs this handler twice.
    connect(B, &QRadioButton::toggled, this, [this] { FRunner.Run([this] { emit Changed(); }); });
    return B;
  };
  Grid->addWidget(new QLabel(QStringLiteral("block move and scale by:"), this), 0, 0, 1, 4);
  CheckBox21 = Check("CheckBox21", "x", false);
  CheckBox22 = Check("CheckBox22", "y", false);
  CheckBox23 = Check("CheckBox23", "z", false);
  CheckBox24 = Check("CheckBox24", "grid", true);
  Grid->addWidget(CheckBox21, 1, 0);
  Grid->addWidget(CheckBox22, 1, 1);
  Grid->addWidget(CheckBox23, 1, 2);
  Grid->addWidget(CheckBox24, 1, 3);
  Grid->addWidget(new QLabel(QStringLiteral("rotate by:"), this), 2, 0, 1, 4);
  RadioButton8 = Radio("RadioButton8", "x", true);
  RadioButton9 = Radio("RadioButton9", "y", false);
  RadioButton10 = Radio("RadioButton10", "z", false);
  RadioButton1 = Radio("RadioButton1", "screen", false);
  Grid->addWidget(RadioButton8, 3, 0);
  Grid->addWidget(RadioButton9, 3, 1);
  Grid->addWidget(RadioButton10, 3, 2);
  Grid->addWidget(RadioButton1, 3, 3);
  CheckBox29 = Check("CheckBox29", "tx", false);
  CheckBox12 = Check("CheckBox12", "bend", false);
  RxCalcEdit2 = new QDoubleSpinBox(this);
  RxCalcEdit2->setObjectName(QStringLiteral("RxCalcEdit2"));
  RxCalcEdit2->setRange(0.001, 1000);
  RxCalcEdit2->setDecimals(3);
  RxCalcEdit2->setValue(1);
  connect(RxCalcEdit2, &QDoubleSpinBox::valueChanged, this,
          [this] { FRunner.Run([this] { emit Changed(); }); });
  Grid->addWidget(CheckBox29, 4, 0);
  Grid->addWidget(CheckBox12, 4, 1);
  Grid->addWidget(RxCalcEdit2, 4, 2, 1, 2);
}

TMouseConstraints TMousePage::Constraints() const {
  TMouseConstraints C;
  C.BlockX = CheckBox21->isChecked();
  C.BlockY = CheckBox22->isChecked();
  C.BlockZ = CheckBox23->isChecked();
  C.KeepGrid = CheckBox24->isChecked();
  // The numbers must keep the order of Axes in ShowConstraints. 3 stands for "screen" and is also
  // the result if no button is checked.
  C.RotateAxis = RadioButton8->isChecked()    ? 0
                 : RadioButton9->isChecked()  ? 1
                 : RadioButton10->isChecked() ? 2
                                              : 3;
  C.RecalcTx = CheckBox29->isChecked();
  C.Bend = CheckBox12->isChecked();
  C.BendExponent = static_cast<float>(RxCalcEdit2->value());
  return C;
}

void TMousePage::ShowConstraints(const TMouseConstraints& C) {
  // All four radio buttons are blocked, not just the one to be checked, because checking one
  // unchecks another, which would emit too.
  const QSignalBlocker B1(CheckBox21), B2(CheckBox22), B3(CheckBox23), B4(CheckBox24),
      B5(RadioButton8), B6(RadioButton9), B7(RadioButton10), B8(RadioButton1);
  CheckBox21->setChecked(C.BlockX);
  CheckBox22->setChecked(C.BlockY);
  CheckBox23->setChecked(C.BlockZ);
  CheckBox24->setChecked(C.KeepGrid);
  QRadioButton* Axes[4] = {RadioButton8, RadioButton9, RadioButton10, RadioButton1};
  // An axis out of range still checks a button: -1 gives x and 5 gives screen.
  Axes[ClampInt(C.RotateAxis, 0, 3)]->setChecked(true);
}
