#pragma once

// The colour picker's hue circle page: a ring of hues around a saturation/lightness square,
// fields for red, green, blue and the hue, saturation and lightness bytes, the colour as "$" and
// "#" texts, and the "New" and "Current" swatches.
//
// The picker window uses it through SetCouleur, Couleur, SetCurrentColor and ColourChanged.

#include <QWidget>

#include "common/colour_hue_circle.h"

class QGroupBox;
class QLineEdit;
class TColourImageView;
class TColourNumberField;

class TFramePSP : public QWidget {
  Q_OBJECT
 public:
  explicit TFramePSP(QWidget* Parent = nullptr);

  // The page's colour.
  const TCouleur& Couleur() const { return FPicture.Colour(); }
  // Shows Colour in every field and picture; ColourChanged does not fire.
  void SetCouleur(const TCouleur& Colour);
  // The colour the window's last OK accepted, shown in the "Current" swatch.
  void SetCurrentColor(uint32_t Color);
  uint32_t CurrentColor() const { return FPicture.CurrentColor(); }

  TColourImageView* CerclePSP;
  TColourImageView* ImgCoulPSP;
  QGroupBox* GroupBox1;
  TColourNumberField* SPRPSP;
  TColourNumberField* SPVPSP;
  TColourNumberField* SPBPSP;
  TColourNumberField* SPTPSP;
  TColourNumberField* SPSPSP;
  TColourNumberField* SPLPSP;
  QLineEdit* EHexaPSP;
  QLineEdit* EHTMLPSP;

 signals:
  // The user changed the page's colour (a pick, a field or the "Current" swatch).
  void ColourChanged();

 private:
  void SPRVBPSPChange(TColourNumberField* Sender);
  void SPTSLPSPChange(TColourNumberField* Sender);
  void CerclePSPMouseDown(QPoint At, Qt::MouseButton Button);
  void CerclePSPMouseMove(QPoint At, Qt::MouseButtons Buttons);
  void CerclePSPMouseUp(QPoint At, Qt::MouseButton Button);
  void ImgCoulPSPMouseDown(QPoint At);
  void ShowValues();
  void ShowTexts();
  void Changed();

  THueCirclePicture FPicture;
};
