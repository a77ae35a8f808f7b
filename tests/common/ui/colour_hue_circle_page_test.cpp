#include "common/ui/colour_hue_circle_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "common/ui/colour_page_parts.h"

namespace {

void Retype(TColourNumberField* Field, const QString& Text) {
  Field->selectAll();
  QTest::keyClick(Field, Qt::Key_Backspace);
  QTest::keyClicks(Field, Text);
}

TEST(HueCirclePage, PicksFieldsAndTheCurrentSwatch) {
  TFramePSP Page;
  Page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Page));
  QSignalSpy Changes(&Page, &TFramePSP::ColourChanged);

  Page.SetCouleur(RGBCouleur(255, 0, 0));
  EXPECT_EQ(Changes.count(), 0);
  EXPECT_EQ(Page.EHexaPSP->text(), "$0000FF");
  EXPECT_EQ(Page.EHTMLPSP->text(), "#FF0000");
  EXPECT_EQ(Page.SPLPSP->text(), "128");

  // A click on the ring at the right of the pick centre: hue byte 191.
  QTest::mouseClick(Page.CerclePSP, Qt::LeftButton, {}, QPoint(264, 97));
  EXPECT_GE(Changes.count(), 1);
  EXPECT_EQ(Page.SPTPSP->text(), "191");
  EXPECT_EQ(Page.Couleur().HSLBytes, (TRGBBytes{191, 255, 128}));
  EXPECT_EQ(Page.SPRPSP->text().toInt(), Page.Couleur().RGB[0]);
  // The same hue again changes nothing, not even the fields.
  Changes.clear();
  Page.SPRPSP->SetValueSilently(7);
  QTest::mouseClick(Page.CerclePSP, Qt::LeftButton, {}, QPoint(264, 97));
  EXPECT_EQ(Changes.count(), 0);
  EXPECT_EQ(Page.SPRPSP->text(), "7");

  // Typing above the maximum sets the field back to it; signs are swallowed; an empty field
  // changes nothing.
  Page.SetCouleur(RGBCouleur(10, 20, 30));
  Changes.clear();
  Retype(Page.SPBPSP, "300");
  EXPECT_EQ(Page.SPBPSP->text(), "255");
  EXPECT_EQ(Page.Couleur().RGB, (TRGBBytes{10, 20, 255}));
  EXPECT_EQ(Page.EHTMLPSP->text(), "#0A14FF");
  EXPECT_GE(Changes.count(), 1);
  QTest::keyClicks(Page.SPBPSP, "5");  // 2555: already at the maximum, the text still goes back
  EXPECT_EQ(Page.SPBPSP->text(), "255");
  QTest::keyClick(Page.SPBPSP, Qt::Key_Minus);
  QTest::keyClick(Page.SPBPSP, Qt::Key_Minus, Qt::KeypadModifier);
  QTest::keyClick(Page.SPBPSP, Qt::Key_Plus);
  EXPECT_EQ(Page.SPBPSP->text(), "255");
  Changes.clear();
  Page.SPSPSP->selectAll();
  QTest::keyClick(Page.SPSPSP, Qt::Key_Backspace);
  EXPECT_EQ(Page.SPSPSP->text(), "");
  EXPECT_EQ(Changes.count(), 0);
  EXPECT_EQ(Page.Couleur().RGB, (TRGBBytes{10, 20, 255}));
  // The arrow keys step a field like typing does.
  QTest::keyClick(Page.SPRPSP, Qt::Key_Up);
  EXPECT_EQ(Page.Couleur().RGB[0], 11);
  EXPECT_EQ(Changes.count(), 1);

  // The "Current" swatch brings back the colour of the last OK.
  Page.SetCurrentColor(0x00FF00);
  QTest::mouseClick(Page.ImgCoulPSP, Qt::LeftButton, {}, QPoint(45, 120));
  EXPECT_EQ(Page.Couleur().RGB, (TRGBBytes{0, 255, 0}));
  EXPECT_EQ(Page.SPVPSP->text(), "255");
  EXPECT_EQ(Page.ImgCoulPSP->grab().toImage().pixel(45, 45), qRgb(0, 255, 0));
}

}  // namespace
