#pragma once

// The colour picker's named colours page: a list of 127 named colours drawn with their swatches,
// the 216-colour cube, a 4 x 4 grid of harmonising colours, "Lighten" and "Darken", and a swatch
// with the colour as "#RRGGBB".
//
// The picker window uses it through SetCouleur, RefreshPage and Couleur.

#include <QImage>
#include <QWidget>

#include "common/colour_model.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class TColourImageView;

class TVexmoFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TVexmoFrame(QWidget* Parent = nullptr);

  const TCouleur& Couleur() const { return FCouleur; }
  // Takes the colour without showing it; RefreshPage shows it.
  void SetCouleur(const TCouleur& Colour) { FCouleur.Assign(Colour); }
  void RefreshPage() { ShowPageColour(); }
  const QImage& HarmonyPicture() const { return FHarmony; }

  QFrame* Shape1;
  QLabel* Label1;
  QPushButton* Button1;
  QPushButton* Button2;
  QLabel* Label2;
  QComboBox* ComboBox1;
  QCheckBox* CheckBox1;
  TColourImageView* Image1;
  TColourImageView* Image2;

 signals:
  // The user chose a colour on the page.
  void ColourChanged();

 private:
  void UpdateHarmony(uint32_t Color);
  void ShowPageColour();
  void Choose(uint32_t Color);
  void ComboBox1Change(int Index);
  void Image1MouseDown(QPoint At);
  void Image2MouseDown(QPoint At);
  void CheckBox1Click(bool Ticked);

  TCouleur FCouleur;
  QImage FHarmony;
  QImage FCube;
};
