#include "common/ui/colour_strips_page.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "common/ui/colour_page_parts.h"

namespace {

TEST(StripsPage, DragsAndFields) {
  TFrameStrips Page;
  Page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Page));
  QSignalSpy Changes(&Page, &TFrameStrips::ColourChanged);

  TCouleur Grey;
  Grey.SetRGB(100, 100, 100);
  Page.SetCouleur(Grey);
  EXPECT_EQ(Changes.count(), 0);
  EXPECT_EQ(Page.SpG->text(), "100");
  EXPECT_EQ(Page.SpL->text(), "39");

  // A drag on the red strip that runs past its end.
  QTest::mousePress(Page.ImageFond, Qt::LeftButton, {}, QPoint(35 + 50, 68));
  EXPECT_EQ(Page.SpR->text(), "50");
  QTest::mouseMove(Page.ImageFond, QPoint(340, 68));
  QTest::mouseRelease(Page.ImageFond, Qt::LeftButton, {}, QPoint(340, 68));
  EXPECT_EQ(Page.Couleur().RGB, (TRGBBytes{255, 100, 100}));
  EXPECT_EQ(Page.SpR->text(), "255");
  EXPECT_EQ(Page.SpG->text(), "100");  // not a grey: the grey field stays
  EXPECT_GE(Changes.count(), 2);

  // The hue field: above 359 becomes 359, and the red, green and blue fields follow.
  Page.SpT->selectAll();
  QTest::keyClicks(Page.SpT, "400");
  EXPECT_EQ(Page.SpT->text(), "359");
  EXPECT_EQ(Page.Couleur().HSB.Hue, 359);
  EXPECT_EQ(Page.SpR->text().toInt(), Page.Couleur().RGB[0]);
  EXPECT_EQ(Page.SpB->text().toInt(), Page.Couleur().RGB[2]);

  // The grey field makes a grey and keeps its level.
  Page.SpG->selectAll();
  QTest::keyClicks(Page.SpG, "7");
  EXPECT_EQ(Page.Couleur().RGB, (TRGBBytes{7, 7, 7}));
  EXPECT_EQ(Page.SpV->text(), "7");
  EXPECT_EQ(Page.ImageFond->grab().toImage().pixel(100, 340), qRgb(7, 7, 7));
}

}  // namespace
