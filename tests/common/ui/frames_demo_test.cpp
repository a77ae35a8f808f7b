/*
 * Opens the frames demo and checks that its window holds one frame of each kind and that editing a
 * colour writes a line to its log.
 */
#include "common/ui/frames_demo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "common/ui/color_editor_frame.h"
#include "common/ui/float_edit_frame.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/transform_entry_panel.h"
#include "common/ui/vector_edit_frame.h"

TEST(FramesDemo, OpensWithOneOfEachFrameAndLogsChanges) {
  ShowFramesDemo(nullptr);
  QWidget* Demo = nullptr;
  for (QWidget* W : QApplication::topLevelWidgets()) {
    // The window is found by its object name; Demo stays null when none matches, and the assertion
    // then stops the test before any lookup through it.
    if (W->objectName() == "FramesDemo") Demo = W;
  }
  ASSERT_TRUE(Demo);
  EXPECT_EQ(Demo->findChildren<TFFloatEdit*>().size(), 1);
  EXPECT_EQ(Demo->findChildren<TAFVEdit*>().size(), 1);
  EXPECT_EQ(Demo->findChildren<TAllEditPanel1*>().size(), 1);
  EXPECT_EQ(Demo->findChildren<TRotateFrame1*>().size(), 1);
  ASSERT_EQ(Demo->findChildren<TRColorEditor*>().size(), 1);
  Demo->findChild<TRColorEditor*>()->SetColorVector({1, 0, 0, 1});
  EXPECT_TRUE(Demo->findChild<QPlainTextEdit*>()->toPlainText().startsWith("Colour: "));
  Demo->close();
}
