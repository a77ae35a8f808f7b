/*
 * Opens the dialogs demo, counts its buttons and takes one dialog through to OK.
 */
#include "common/ui/dialogs_demo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "common/ui/input_dialogs.h"
#include "dialog_test_support.h"

TEST(DialogsDemo, OpensWithOneButtonPerDialogAndRunsOne) {
  ShowDialogsDemo(nullptr);
  QWidget* Demo = nullptr;
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W->objectName() == "DialogsDemo") Demo = W;
  ASSERT_TRUE(Demo);
  const auto Buttons = Demo->findChildren<QPushButton*>();
  EXPECT_EQ(Buttons.size(), 34);
  for (QPushButton* B : Buttons) {
    if (B->text() != "Live X/Y/Z") continue;
    // Has to be queued first, since the click blocks in the dialog's own loop until this action
    // closes it.
    WhenDialogOpens<TInputDialog>([](TInputDialog& D) { ClickOk(D); });
    B->click();
  }
  Demo->close();
}
