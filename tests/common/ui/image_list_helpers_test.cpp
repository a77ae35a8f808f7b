/*
 * Loads a saved strip into an image list, first with bad arguments and then correctly, and takes
 * button glyphs from the result. The calls share one list, so the count checked along the way
 * shows that failed loads added nothing.
 */
#include "common/ui/image_list_helpers.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include "common/ui/control_helpers.h"

TEST(ImageListHelpers, LoadsStripsAndGlyphs) {
  QStringList Messages;
  SetShowMessageHandler([&](const QString& T) { Messages << T; });
  QTemporaryDir Dir;
  const QString File = Dir.filePath("icons.bmp");
  QImage Strip(48, 24, QImage::Format_RGB888);
  Strip.fill(Qt::red);
  ASSERT_TRUE(Strip.save(File));

  TImageList List;
  EXPECT_FALSE(LoadImageStrip(List, Dir.filePath("missing.bmp"), true, -1));
  // The 48 by 24 strip holds two square pictures, so asking for 3 fails with a message that states
  // the real count, while -1 accepts the count found.
  EXPECT_FALSE(LoadImageStrip(List, File, true, 3));
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].contains("Picture count: 2"));
  EXPECT_EQ(List.Count(), 0);
  EXPECT_TRUE(LoadImageStrip(List, File, true, -1));
  EXPECT_TRUE(LoadImageStrip(List, File, false, 2));
  EXPECT_EQ(List.Count(), 4);

  const QString Junk = Dir.filePath("junk.bmp");
  QFile J(Junk);
  ASSERT_TRUE(J.open(QIODevice::WriteOnly));
  J.write("not a picture");
  J.close();
  EXPECT_THROW(LoadImageStrip(List, Junk, true, -1), std::runtime_error);
  EXPECT_EQ(List.Count(), 4);

  QToolButton Button;
  EXPECT_TRUE(LoadButtonGlyph(&Button, 3, List));
  EXPECT_FALSE(Button.icon().isNull());
  // Four pictures are loaded, so 3 is the last valid index.
  EXPECT_FALSE(LoadButtonGlyph(&Button, 4, List));
  EXPECT_FALSE(LoadButtonGlyph(&Button, -1, List));
  SetButtonColorGlyph(&Button, 0xFF8000, 12, 12);
  EXPECT_EQ(Button.iconSize(), QSize(12, 12));
  EXPECT_FALSE(LoadJpegResource(nullptr, "x"));
  QLabel Label;
  EXPECT_THROW(LoadJpegResource(&Label, "no_such_resource"), std::runtime_error);
  // The handler refers to the local Messages, so it must be removed before the test ends.
  SetShowMessageHandler(nullptr);
}
