#pragma once

// The colour picker's square-and-slider page: a 256 x 256 square and a slider, a swatch, six
// mode buttons and six number fields. The hue, saturation and brightness modes are enabled only
// when "TSV.DAT" lies in the data folder the page is given.
//
// The picker window uses it through SetCouleur, Couleur and ColourChanged.

#include <QWidget>

#include "common/colour_square_slider.h"

class QRadioButton;
class TColourImageView;
class TColourNumberField;

class TFrameSquare : public QWidget {
  Q_OBJECT
 public:
  // DataFolder is where "TSV.DAT" is looked for; empty looks nowhere.
  explicit TFrameSquare(QWidget* Parent = nullptr, const QString& DataFolder = QString());

  // The page's colour.
  const TCouleur& Couleur() const { return FPicture.Colour(); }
  // Shows Colour in every field and picture; ColourChanged does not fire.
  void SetCouleur(const TCouleur& Colour);
  TSquareMode Mode() const { return FPicture.Mode(); }

  TColourImageView* ImgSquare;
  TColourImageView* ImgCoul;
  QWidget* Panel1;
  QRadioButton* RBR;
  QRadioButton* RBV;
  QRadioButton* RBB;
  QRadioButton* RBT;
  QRadioButton* RBS;
  QRadioButton* RBL;
  TColourNumberField* SpR;
  TColourNumberField* SpV;
  TColourNumberField* SpB;
  TColourNumberField* SpT;
  TColourNumberField* SpS;
  TColourNumberField* SpL;

 signals:
  // The user changed the page's colour (a pick or a field).
  void ColourChanged();

 private:
  void ImgSquareMouse(bool Changed);
  void SpRVBChange(TColourNumberField* Sender);
  void SpTSLChange(TColourNumberField* Sender);
  void RBRClick(TSquareMode Mode);
  void ShowValues();
  void Repaint();

  TSquarePicture FPicture;
};
