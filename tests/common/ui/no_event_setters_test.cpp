/*
 * Checks setters that load a value into a control without firing its signal handlers. The handlers
 * add to one counter, which must stay at zero through the quiet writes and move again on ordinary
 * ones. Other cases cover limits, null controls and a write that throws.
 */
#include "common/ui/no_event_setters.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <stdexcept>

#include "common/ui/calc_edit.h"

namespace {

// A box whose check mark cannot be set.
class TFailingBox : public QCheckBox {
 protected:
  // Qt calls this from within setChecked, so the exception leaves in the middle of the write.
  void checkStateSet() override { throw std::runtime_error("no"); }
};

}  // namespace

TEST(NoEventSetters, LoadValuesWithoutFiringTheirHandlers) {
  QCheckBox Box;
  TRxCalcEdit Edit;
  QComboBox Combo;
  Combo.addItems({"a", "b", "c", "d", "e", "f"});
  QSpinBox UpDown;
  UpDown.setRange(1, 32767);
  int Fired = 0;
  QObject::connect(&Box, &QCheckBox::toggled, [&] { ++Fired; });
  QObject::connect(&Edit, &QLineEdit::textChanged, [&] { ++Fired; });
  QObject::connect(&Combo, &QComboBox::currentIndexChanged, [&] { ++Fired; });
  QObject::connect(&Combo, &QComboBox::activated, [&] { ++Fired; });
  QObject::connect(&UpDown, &QSpinBox::valueChanged, [&] { ++Fired; });
  // The spin box holds a line edit that sends its own signal, so blocking the spin box alone would
  // still let this handler run.
  QObject::connect(UpDown.findChild<QLineEdit*>(), &QLineEdit::textChanged, [&] { ++Fired; });

  SetValueNoEvent(&Box, true);
  SetCalcEditValueNoEvent(&Edit, 2.5L);
  SetComboIndexNoEvent(&Combo, 9);
  SetUpDownPositionNoEvent(&UpDown, 40);
  EXPECT_EQ(Fired, 0);
  EXPECT_TRUE(Box.isChecked());
  EXPECT_EQ(Edit.Value(), 2.5L);
  EXPECT_EQ(Combo.currentIndex(), 5);  // limited to the last entry
  EXPECT_EQ(UpDown.value(), 40);
  EXPECT_EQ(UpDown.text(), "40");

  // The handlers are back afterwards.
  Box.setChecked(false);
  Combo.setCurrentIndex(0);
  // One comes from the check box and one from the combo box; activated is sent for a user's
  // choice, not for setCurrentIndex.
  EXPECT_EQ(Fired, 2);
}

TEST(NoEventSetters, ComboEntriesEmptyListAndNullControls) {
  QComboBox Combo;
  SetComboIndexNoEvent(&Combo, 3);
  EXPECT_EQ(Combo.currentIndex(), -1);  // an empty list keeps no selection
  const QStringList Items{"x", "y"};
  // The new entries fill the list first, then -4 is limited to the first of them.
  SetComboIndexNoEvent(&Combo, -4, &Items);
  EXPECT_EQ(Combo.count(), 2);
  EXPECT_EQ(Combo.currentIndex(), 0);
  SetValueNoEvent(nullptr, true);
  SetCalcEditValueNoEvent(nullptr, 1);
  SetComboIndexNoEvent(nullptr, 1, &Items);
  SetUpDownPositionNoEvent(nullptr, 1);
  EXPECT_EQ(ClampItemIndex(9, 0, 5), 5);
  EXPECT_EQ(ClampItemIndex(-2, 0, 5), 0);
}

TEST(NoEventSetters, SignalsComeBackWhenTheWriteThrows) {
  TFailingBox Box;
  EXPECT_THROW(SetValueNoEvent(&Box, true), std::runtime_error);
  // Signals left blocked here would silence the control for good.
  EXPECT_FALSE(Box.signalsBlocked());
}
