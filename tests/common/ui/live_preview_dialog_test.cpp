/*
 * Checks a dialog that previews three angles in another window while it is open. The host is
 * looked up by object name; the dialog writes the current vector into its tooltip, and a timer
 * placed on the host calls the caller's event, which can read the tooltip. When the dialog closes,
 * its timer goes and the tooltip is emptied, whether the answer was OK or Esc.
 */
#include "common/ui/live_preview_dialog.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include "../../stepped_time.h"
#include "common/ui/calc_edit.h"
#include "common/ui/input_dialogs.h"
#include "common/vector_text_forms.h"
#include "dialog_test_support.h"

TEST(LivePreviewDialog, UnknownHostGivesFalseAtOnce) {
  float X = 1, Y = 2, Z = 3;
  // No callback is set up, as a host that cannot be found must end the call without waiting for an
  // answer.
  EXPECT_FALSE(InputQueryXYZLive(
      "R", "Angles", X, Y, Z, "NoSuchWindow", [](QObject*) {}, -360, 360, -360, 360, -360, 360, 1,
      1, 1));
  EXPECT_EQ(X, 1);
}

TEST(LivePreviewDialog, PreviewsThroughTheHostsHintAndCleansUp) {
  QWidget Host;
  Host.setObjectName("PreviewHost");
  Host.setToolTip("old");
  int Ticks = 0;
  QStringList Seen;
  const auto Event = [&](QObject* Sender) {
    ++Ticks;
    EXPECT_TRUE(qobject_cast<QTimer*>(Sender));
    Seen << Host.toolTip();
  };
  uint32_t Now = 900000;
  const TSteppedTime Time(&Now);
  UseWheelTime(&Time);
  float X = 10, Y = 20, Z = 30;
  WhenDialogOpens<TInputDialog>([&](TInputDialog& D) {
    EXPECT_EQ(Host.toolTip().toStdString(), FormatXYZ(10, 20, 30));
    EXPECT_TRUE(Host.findChild<QTimer*>("TmpTmr1"));
    D.findChild<TRxCalcEdit*>("calc2")->setFocus();
    // One notch with Shift adds 10, so Y goes from 20 to 30, and the tooltip follows at once
    // without waiting for a tick.
    D.HandleWheel(120, ssShift);
    EXPECT_EQ(Host.toolTip().toStdString(), FormatXYZ(10, 30, 30));
    // The caller's event runs from the timer while the dialog is open.
    const int TicksBefore = Ticks;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Ticks > TicksBefore; }, 10000));
    ClickOk(D);
  });
  EXPECT_TRUE(InputQueryXYZLive("R", "Angles", X, Y, Z, "PreviewHost", Event, -360, 360, -360, 360,
                                -360, 360, 1, 1, 1));
  EXPECT_EQ(Y, 30);
  EXPECT_GE(Ticks, 1);
  ASSERT_FALSE(Seen.isEmpty());
  EXPECT_EQ(Seen.back().toStdString(), FormatXYZ(10, 30, 30));
  // The tooltip is cleared, not put back to the earlier text.
  EXPECT_TRUE(Host.toolTip().isEmpty());
  EXPECT_FALSE(Host.findChild<QTimer*>("TmpTmr1"));

  WhenDialogOpens<TInputDialog>([&](TInputDialog& D) {
    D.findChild<TRxCalcEdit*>("calc1")->setText("99");
    PressEsc(D);
  });
  EXPECT_FALSE(InputQueryXYZLive("R", "Angles", X, Y, Z, "PreviewHost", Event, -360, 360, -360, 360,
                                 -360, 360, 1, 1, 1));
  EXPECT_EQ(X, 10);
  EXPECT_TRUE(Host.toolTip().isEmpty());
  UseWheelTime(nullptr);
}

TEST(LivePreviewDialog, TwoDialogsOnOneHostEachHaveTheirOwnTimer) {
  QWidget Host;
  Host.setObjectName("SharedHost");
  float X = 0, Y = 0, Z = 0;
  float X2 = 0, Y2 = 0, Z2 = 0;
  QStringList Names;
  WhenDialogOpens<TInputDialog>([&](TInputDialog& Outer) {
    // The inner callback is set up inside the outer one, so both dialogs are open when the timer
    // names are gathered.
    WhenDialogOpens<TInputDialog>([&](TInputDialog& Inner) {
      for (QTimer* T : Host.findChildren<QTimer*>()) Names << T->objectName();
      PressEsc(Inner);
    });
    InputQueryXYZLive(
        "Inner", "", X2, Y2, Z2, "SharedHost", [](QObject*) {}, 0, 1, 0, 1, 0, 1, 1, 1, 1);
    EXPECT_TRUE(Host.findChild<QTimer*>("TmpTmr1"));  // the outer timer survives the inner call
    PressEsc(Outer);
  });
  InputQueryXYZLive(
      "Outer", "", X, Y, Z, "SharedHost", [](QObject*) {}, 0, 1, 0, 1, 0, 1, 1, 1, 1);
  // Sorting makes the comparison independent of child order.
  Names.sort();
  EXPECT_EQ(Names, QStringList({"TmpTmr1", "TmpTmr2"}));
  EXPECT_TRUE(Host.findChildren<QTimer*>().isEmpty());
}
