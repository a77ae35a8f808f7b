#include "common/ui/form_placement.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>

#include "common/form_storage_helpers.h"

TEST(FormPlacement, RestoresWithinTheScreenAndSavesOnlyDeclaredEntries) {
  QWidget Form;
  Form.setGeometry(10, 20, 300, 200);
  const QRect Free = Form.screen()->availableGeometry();
  TFormStorage Storage;
  Storage.Declare("L", -1);
  Storage.Declare("T", 40);
  Storage.Declare("W", 400);
  Storage.Declare("H", "junk");
  RestoreFormPlacement(&Form, &Storage, "L", "T", "W", "H", 100, 100);
  EXPECT_EQ(Form.width(), 400);
  EXPECT_EQ(Form.height(), 200);
  EXPECT_EQ(Form.x(), 10);  // -1 leaves the left as it was
  EXPECT_EQ(Form.y(), 40);
  // Wider than the screen: as wide as the free area, from its left.
  Storage.SetValue("W", Free.width() + 1000);
  RestoreFormPlacement(&Form, &Storage, "L", "T", "W", "H", 100, 100);
  EXPECT_EQ(Form.width(), Free.width());
  EXPECT_EQ(Form.x(), Free.left());

  Form.setGeometry(30, 40, 320, 240);
  SaveFormPlacement(&Form, &Storage, "L", "Absent", "W", "");
  EXPECT_EQ(Storage.Value("L").toInt(), 30);
  EXPECT_EQ(Storage.Value("W").toInt(), 320);
  EXPECT_FALSE(Storage.Has("Absent"));
  RestoreFormPlacement(nullptr, &Storage, "L", "T", "W", "H", 0, 0);
  RestoreFormPlacement(&Form, nullptr, "L", "T", "W", "H", 0, 0);
}
