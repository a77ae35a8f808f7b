// The window of a long script run: it shows only once the run took a moment, names the script
// and its time, and its "Cancel" button stops the run.

#include "primitives/ui/script_run_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "../script_folder_fixture.h"

namespace {

class TFakeClockRunDialog final : public TScriptRunDialog {
 public:
  using TScriptRunDialog::TScriptRunDialog;
  int64_t Clock = 0;
  int64_t NowMs() override { return Clock += 20; }
};

using ScriptRunDialogTest = TScriptFolderTest<>;

TEST_F(ScriptRunDialogTest, ShowsAfterAMomentAndCancelStopsTheRun) {
  TFakeClockRunDialog Dialog(nullptr);
  Bridge.RunHost = &Dialog;
  Write("short.pas", "procedure VXMPCreatePrimitive; begin VXMPAddPoint(1); end;");
  Write("loop.pas", "procedure VXMPCreatePrimitive;\r\nbegin\r\n  while true do;\r\nend;");
  std::string Msg;
  bool ShownForShort = false;
  QTimer::singleShot(0, &Dialog, [&] { ShownForShort = true; });
  ASSERT_TRUE(Bridge.RunScriptEntry("short.pas", "VXMPCreatePrimitive", &Msg, false, true)) << Msg;
  EXPECT_FALSE(ShownForShort);
  EXPECT_FALSE(Dialog.isVisible());

  QString Label;
  bool Clickable = false;
  QTimer::singleShot(0, &Dialog, [&] {
    Label = Dialog.Label1->text();
    Clickable = Dialog.Button1->isVisible() && !Dialog.Button1->geometry().isEmpty();
    QTest::mouseClick(Dialog.Button1, Qt::LeftButton);
  });
  EXPECT_FALSE(Bridge.RunScriptEntry("loop.pas", "VXMPCreatePrimitive", &Msg, false, true));
  EXPECT_EQ(Msg, "Runtime Error: Script stopped by the user [line: 3, column: 3]\r\n");
  EXPECT_TRUE(Label.startsWith(QStringLiteral("Running script 'loop.pas' ... 0.3")))
      << Label.toStdString();
  EXPECT_TRUE(Clickable);
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_EQ(Scratch.Points.size(), 0u);
}

}  // namespace
