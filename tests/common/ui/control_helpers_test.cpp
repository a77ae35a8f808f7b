/*
 * Checks helpers for controls: a stack that saves and restores combo box handlers, ancestry of
 * tree items, restarting a timer, and wheel steps in a calculator edit. Messages and wheel time
 * pass through global hooks, so a test that installs one has to reset it before the objects behind
 * it disappear.
 */
#include "common/ui/control_helpers.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTimer>
#include <QTreeWidgetItem>

#include "../../stepped_time.h"
#include "common/ui/calc_edit.h"

namespace {

// Collects messages while it lives. The handler captures this, so the destructor has to uninstall
// it before Shown is destroyed.
struct TMessages {
  QStringList Shown;
  TMessages() {
    SetShowMessageHandler([this](const QString& T) { Shown << T; });
  }
  ~TMessages() { SetShowMessageHandler(nullptr); }
};

}  // namespace

TEST(ControlHelpers, ComboHandlerStackRestoresAndSurvivesAnUnmatchedPop) {
  TMessages Messages;
  QComboBox Box;
  Box.addItems({"a", "b", "c"});
  int Calls = 0;
  SetComboBoxOnChange(&Box, [&](QComboBox*) { ++Calls; });
  Box.setCurrentIndex(1);
  EXPECT_EQ(Calls, 1);

  // The first push saves the counting handler, the second saves the null one. One pop therefore
  // restores silence, and only the second brings the counting back.
  PushComboBoxOnChange(&Box, nullptr);
  PushComboBoxOnChange(&Box, nullptr);
  Box.setCurrentIndex(2);
  PopComboBoxOnChange(&Box);
  Box.setCurrentIndex(0);
  EXPECT_EQ(Calls, 1);  // still silenced by the first push
  PopComboBoxOnChange(&Box);
  Box.setCurrentIndex(1);
  EXPECT_EQ(Calls, 2);
  EXPECT_EQ(ComboBoxOnChangeDepth(), 0u);

  // An unmatched pop reports and leaves the box's handler in place.
  PopComboBoxOnChange(&Box);
  ASSERT_EQ(Messages.Shown.size(), 1);
  EXPECT_EQ(Messages.Shown[0], "Error in PopComboBoxOnChange. Stack is Empty.");
  EXPECT_EQ(ComboBoxOnChangeDepth(), 0u);
  Box.setCurrentIndex(2);
  EXPECT_EQ(Calls, 3);

  // Without a box a push adds an entry and a pop drops it.
  PushComboBoxOnChange(nullptr, nullptr);
  EXPECT_EQ(ComboBoxOnChangeDepth(), 1u);
  PopComboBoxOnChange(nullptr);
  EXPECT_EQ(ComboBoxOnChangeDepth(), 0u);
}

TEST(ControlHelpers, TreeNodeAncestry) {
  QTreeWidgetItem Root;
  // Root owns its descendants and deletes them, so none is freed here.
  auto* Child = new QTreeWidgetItem(&Root);
  auto* Grandchild = new QTreeWidgetItem(Child);
  EXPECT_TRUE(IsTreeNodeDescendant(Grandchild, &Root));
  EXPECT_TRUE(IsTreeNodeDescendant(Child, &Root));
  EXPECT_FALSE(IsTreeNodeDescendant(&Root, &Root));
  EXPECT_FALSE(IsTreeNodeDescendant(Grandchild, Grandchild));
  EXPECT_FALSE(IsTreeNodeDescendant(&Root, Child));
}

TEST(ControlHelpers, RestartTimerStartsTheIntervalAgain) {
  QTimer Timer;
  Timer.setInterval(1000);
  RestartTimer(&Timer);
  EXPECT_TRUE(Timer.isActive());
  RestartTimer(nullptr);
}

TEST(ControlHelpers, CalcEditWheelStepThrottlesAndUsesItsOwnTable) {
  uint32_t Now = 100000;
  const TSteppedTime Time(&Now);
  UseWheelTime(&Time);
  TRxCalcEdit Edit;
  Edit.MinValue = -1e9L;
  Edit.MaxValue = 1e9L;
  Edit.SetValue(0);
  CalcEditWheelStep(&Edit, 0, 120, 1, 50);
  EXPECT_EQ(Edit.Value(), 1);
  Now += 30;
  CalcEditWheelStep(&Edit, 0, 120, 1, 50);
  EXPECT_EQ(Edit.Value(), 1);  // within 50 ms: ignored, and the delay is not restarted
  // Now exactly 50 ms after the accepted step, which is enough here.
  Now += 20;
  // Shift with Alt multiplies the step of 2 by 1000, and the negative delta subtracts it: 1 -
  // 2000.
  CalcEditWheelStep(&Edit, ssShift | ssAlt, -120, 2, 50);
  EXPECT_EQ(Edit.Value(), 1 - 2000);
  Now += 100;
  QObject NotAnEdit;
  CalcEditWheelStep(&NotAnEdit, 0, 120, 1, 50);
  CalcEditWheelStep(&Edit, 0, 120, 1, 50);  // the other sender did not take the slot
  EXPECT_EQ(Edit.Value(), 1 - 2000 + 1);
  UseWheelTime(nullptr);
}
