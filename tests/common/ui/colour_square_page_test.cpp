/*
 * Drives the square colour page by mouse, mode buttons and typed fields, and checks that colour,
 * mode, fields and painted pixels agree. Setting a colour from code sends no ColourChanged, while
 * a pick does. Whether the RBT, RBS and RBL modes can be chosen depends on the folder passed at
 * construction.
 */
#include "common/ui/colour_square_page.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "common/ui/colour_page_parts.h"

namespace {

TEST(SquarePage, PicksModesAndFields) {
  TFrameSquare Page;
  Page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Page));
  QSignalSpy Changes(&Page, &TFrameSquare::ColourChanged);
  EXPECT_TRUE(Page.RBR->isChecked());
  EXPECT_FALSE(Page.RBT->isEnabled());

  TCouleur Start;
  Start.SetRGB(77, 10, 20);
  Page.SetCouleur(Start);
  EXPECT_EQ(Changes.count(), 0);
  // Red mode: the square's top-right corner.
  QTest::mouseClick(Page.ImgSquare, Qt::LeftButton, {}, QPoint(9 + 255, 12));
  EXPECT_EQ(Page.Couleur().RGB, (TRGBBytes{77, 255, 255}));
  EXPECT_EQ(Page.SpV->text(), "255");
  EXPECT_EQ(Page.SpB->text(), "255");
  EXPECT_GE(Changes.count(), 1);

  // Blue mode, chosen by keyboard as well as by mouse: the slider now runs through blue.
  Page.RBB->setChecked(true);
  EXPECT_EQ(Page.Mode(), TSquareMode::Blue);
  // This point is on the slider, right of the square: its bottom end sets blue to 0 and leaves red
  // and green alone.
  QTest::mouseClick(Page.ImgSquare, Qt::LeftButton, {}, QPoint(280, 12 + 255));
  EXPECT_EQ(Page.Couleur().RGB, (TRGBBytes{77, 255, 0}));
  // Red is the column, 30; green falls downwards, 255 - 100 = 155.
  EXPECT_EQ(Page.ImgSquare->grab().toImage().pixel(9 + 30, 12 + 100), qRgb(30, 155, 0));

  // Fields: above the maximum becomes the maximum; the HSB fields follow, rounded.
  Page.SpS->selectAll();
  QTest::keyClicks(Page.SpS, "150");
  EXPECT_EQ(Page.SpS->text(), "100");
  Page.SpR->selectAll();
  QTest::keyClicks(Page.SpR, "200");
  EXPECT_EQ(Page.Couleur().RGB[0], 200);
  EXPECT_EQ(Page.SpL->text(), QString::number(qRound(Page.Couleur().HSB.Brightness)));
  EXPECT_EQ(Page.ImgCoul->grab().toImage().pixel(23, 140),
            qRgb(200, Page.Couleur().RGB[1], Page.Couleur().RGB[2]));
}

TEST(SquarePage, HSBModesFollowTheFlagFile) {
  QTemporaryDir WithFlag, WithFolder;
  {
    QFile Flag(WithFlag.filePath("TSV.DAT"));
    ASSERT_TRUE(Flag.open(QIODevice::WriteOnly));
  }
  // A folder of that name must not count, though a mere existence check would accept it.
  ASSERT_TRUE(QDir(WithFolder.path()).mkdir("TSV.DAT"));
  TFrameSquare On(nullptr, WithFlag.path());
  TFrameSquare Off(nullptr, WithFolder.path());
  for (QRadioButton* B : {On.RBT, On.RBS, On.RBL}) EXPECT_TRUE(B->isEnabled());
  for (QRadioButton* B : {Off.RBT, Off.RBS, Off.RBL}) EXPECT_FALSE(B->isEnabled());
  On.RBS->setChecked(true);
  EXPECT_EQ(On.Mode(), TSquareMode::Saturation);
}

}  // namespace
