#include "app/ui/main_window.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(MainWindow, OpensWithTheProgramCaption) {
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle().toStdString(), "Vexmo 3D");
}
