#include "common/ui/form_placement.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "../../saved_geometry_fixture.h"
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
  // Wider than the screen: as wide as the free area leaves beside the frame's borders (none
  // known here, or the thin ones a saved geometry told), from its left.
  Storage.SetValue("W", Free.width() + 1000);
  RestoreFormPlacement(&Form, &Storage, "L", "T", "W", "H", 100, 100);
  EXPECT_LE(Form.width(), Free.width());
  EXPECT_GE(Form.width(), Free.width() - 2);
  EXPECT_EQ(Form.x(), Free.left());

  Form.setGeometry(30, 40, 320, 240);
  SaveFormPlacement(&Form, &Storage, "L", "Absent", "W", "");
  EXPECT_EQ(Storage.Value("L").toInt(), 30);
  EXPECT_EQ(Storage.Value("W").toInt(), 320);
  EXPECT_FALSE(Storage.Has("Absent"));
  RestoreFormPlacement(nullptr, &Storage, "L", "T", "W", "H", 0, 0);
  RestoreFormPlacement(&Form, nullptr, "L", "T", "W", "H", 0, 0);
}

// The main window's saved geometry: back where it was, inside this screen's free area when a
// larger screen saved it, maximised again with a normal place that fits, or nothing at all from
// bytes that are no saved geometry or a place far beyond any screen.
TEST(FormPlacement, RestoresASavedGeometryWholeOnThisScreen) {
  const QRect Free = QGuiApplication::primaryScreen()->availableGeometry();
  // The frame the saved geometries below had: a title bar and thin borders.
  const auto Around = [](const QRect& Inside) { return Inside.adjusted(-1, -20, 1, 5); };
  const QRect Kept(Free.left() + 101, Free.top() + 100, 640, 400);
  const QRect Lower(Free.right() - 300, Free.bottom() - 200, Free.width() + 200, 700);
  const struct {
    const char* What;
    QRect Inside;
    bool Maximized;
    QRect Want;  // the frame, when the state is normal
  } Cases[] = {
      {"where it was", Kept, false, Around(Kept)},
      {"lower and wider than this screen", Lower, false,
       QRect(Free.left(), Free.bottom() - 724, Free.width(), 725)},
      {"maximized", Lower, true, {}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    QWidget Form;
    Form.resize(300, 200);
    ASSERT_TRUE(RestoreFormGeometry(
        &Form, fixtures::SavedWindowGeometry(Around(C.Inside), C.Inside, C.Maximized, 4000), 0, 0));
    EXPECT_EQ(Form.isMaximized(), C.Maximized);
    if (C.Maximized) {
      // The normal place it returns to lies in the free area too.
      EXPECT_TRUE(Free.contains(Form.geometry())) << Form.geometry().bottom();
      continue;
    }
    // Placed by its frame's corner, as it will be shown.
    EXPECT_EQ(QRect(Form.pos(), Form.size() + QSize(2, 25)), C.Want);
  }
  QWidget Form;
  Form.setGeometry(10, 20, 300, 200);
  const QRect Beyond(1 << 30, 0, 640, 400);
  for (const QByteArray& Bad :
       {QByteArray("not a geometry"), fixtures::SavedWindowGeometry(Beyond, Beyond, false, 1600)}) {
    EXPECT_FALSE(RestoreFormGeometry(&Form, Bad, 0, 0));
    EXPECT_EQ(Form.geometry(), QRect(10, 20, 300, 200));
  }
}
