#pragma once

// The colour picker's strip page: seven strips (grey level, red, green, blue, HSB hue,
// saturation and brightness) with a number field beside each and a swatch, all but the fields
// drawn in one picture.
//
// The picker window uses it through SetCouleur, Couleur and ColourChanged.

#include <QWidget>

#include "common/colour_strips.h"

class TColourImageView;
class TColourNumberField;

class TFrameStrips : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameStrips(QWidget* Parent = nullptr);

  // The page's colour.
  const TCouleur& Couleur() const { return FPicture.Colour(); }
  // Shows Colour in every field and the picture; ColourChanged does not fire.
  void SetCouleur(const TCouleur& Colour);

  TColourImageView* ImageFond;
  TColourNumberField* SpG;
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
  void DrawTexts();
  void ImageFondMouseDown(QPoint At);
  void ImageFondMouseMove(QPoint At);
  void ImageFondMouseUp(QPoint At, Qt::MouseButton Button);
  void SpGChange();
  void SpRVBChange(TColourNumberField* Sender);
  void SpTSLChange(TColourNumberField* Sender);
  void ShowValues();
  void Changed();

  TStripsPicture FPicture;
};
