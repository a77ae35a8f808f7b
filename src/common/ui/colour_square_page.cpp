/*
 * Keeps a colour picture, its swatch and six number fields showing one colour. FPicture holds the
 * colour and the mode; the widgets feed input to it and read results back. A mouse event or a
 * typed number changes FPicture first, then fields are refilled from it, both views are updated
 * and ColourChanged is emitted. SetCouleur takes a similar path without the signal, and choosing a
 * mode only repaints.
 */
#include "common/ui/colour_square_page.h"

#include <QApplication>
#include <QRadioButton>

#include "common/ui/colour_page_parts.h"

TFrameSquare::TFrameSquare(QWidget* Parent, const QString& DataFolder)
    : QWidget(Parent), FPicture(ColourPageFace()) {
  setObjectName(QStringLiteral("FrameSquare"));
  setFixedSize(350, 363);
  ImgSquare = new TColourImageView(FPicture.Picture(), this);
  ImgSquare->setObjectName(QStringLiteral("ImgSquare"));
  ImgCoul = new TColourImageView(FPicture.Swatch(), this);
  ImgCoul->setObjectName(QStringLiteral("ImgCoul"));
  ImgCoul->move(kSquarePictureWidth, 0);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  // The lowest fields start at 6 + 24 * 2 = 54 and are 22 high, so they end at 76, inside the
  // panel's 82.
  Panel1->setGeometry(0, kSquarePictureHeight, 350, 82);

  const bool HsbModes = SquareHsbModesAvailable(DataFolder);
  struct TModeRow {
    // A reference to the member pointer, so that the loop below fills RBR, SpR and the rest. Those
    // members must not be used before their row is done.
    QRadioButton*& Button;
    const char* ButtonName;
    const char* Caption;
    TColourNumberField*& Field;
    const char* FieldName;
    int32_t Left, Row, Maximum;
    TSquareMode Mode;
  };
  const TModeRow Rows[] = {{RBR, "RBR", "R :", SpR, "SpR", 8, 0, 255, TSquareMode::Red},
                           {RBV, "RBV", "G :", SpV, "SpV", 8, 1, 255, TSquareMode::Green},
                           {RBB, "RBB", "B :", SpB, "SpB", 8, 2, 255, TSquareMode::Blue},
                           {RBT, "RBT", "H :", SpT, "SpT", 112, 0, 359, TSquareMode::Hue},
                           {RBS, "RBS", "S :", SpS, "SpS", 112, 1, 100, TSquareMode::Saturation},
                           {RBL, "RBL", "B :", SpL, "SpL", 112, 2, 100, TSquareMode::Brightness}};
  for (const TModeRow& R : Rows) {
    R.Button = new QRadioButton(QString::fromLatin1(R.Caption), Panel1);
    R.Button->setObjectName(QString::fromLatin1(R.ButtonName));
    R.Button->setGeometry(R.Left, 8 + 24 * R.Row, 40, 17);
    R.Field = new TColourNumberField(R.Maximum, Panel1);
    R.Field->setObjectName(QString::fromLatin1(R.FieldName));
    R.Field->setGeometry(R.Left + 40, 6 + 24 * R.Row, 57, 22);
    const TSquareMode Mode = R.Mode;
    // Toggled, not clicked: a mode chosen with the arrow keys redraws as well.
    connect(R.Button, &QRadioButton::toggled, this, [this, Mode](bool On) {
      // The buttons share a parent and so exclude each other: a switch toggles one off and one on.
      // Only the latter sets the mode.
      if (On) RBRClick(Mode);
    });
  }
  // Checked after the connections, so that the signal runs RBRClick with Red. Both views must
  // exist by then, because RBRClick updates them.
  RBR->setChecked(true);
  for (QRadioButton* B : {RBT, RBS, RBL}) B->setEnabled(HsbModes);

  for (TColourNumberField* F : {SpR, SpV, SpB}) {
    connect(F, &TColourNumberField::Changed, this, [this, F] { SpRVBChange(F); });
  }
  for (TColourNumberField* F : {SpT, SpS, SpL}) {
    connect(F, &TColourNumberField::Changed, this, [this, F] { SpTSLChange(F); });
  }
  connect(ImgSquare, &TColourImageView::Pressed, this, [this](QPoint At, Qt::MouseButton) {
    ImgSquareMouse(FPicture.MouseDown(At.x(), At.y()));
  });
  connect(ImgSquare, &TColourImageView::Moved, this, [this](QPoint At, Qt::MouseButtons) {
    ImgSquareMouse(FPicture.MouseMove(At.x(), At.y()));
  });
  connect(ImgSquare, &TColourImageView::Released, this,
          [this](QPoint At, Qt::MouseButton) { ImgSquareMouse(FPicture.MouseUp(At.x(), At.y())); });
  ShowValues();
}

void TFrameSquare::SetCouleur(const TCouleur& Colour) {
  FPicture.SetColour(Colour);
  ShowValues();
  Repaint();
}

void TFrameSquare::Repaint() {
  ImgSquare->update();
  ImgCoul->update();
}

void TFrameSquare::ShowValues() {
  const TSquareFields F = FPicture.Fields();
  SetValuesSilently({{SpR, F.Red},
                     {SpV, F.Green},
                     {SpB, F.Blue},
                     {SpT, F.Hue},
                     {SpS, F.Saturation},
                     {SpL, F.Brightness}});
}

// Changed is FPicture's answer to the mouse event; when it is false, nothing is refilled and no
// signal goes out.
void TFrameSquare::ImgSquareMouse(bool Changed) {
  if (!Changed) return;
  ShowValues();
  Repaint();
  emit ColourChanged();
}

void TFrameSquare::RBRClick(TSquareMode Mode) {
  FPicture.SetMode(Mode);
  Repaint();
}

// The casts rely on the maximum of 255 given to these three fields. Only the other three are
// refilled, so the number being typed is not rewritten under the user.
void TFrameSquare::SpRVBChange(TColourNumberField* Sender) {
  if (!Sender->TakeTyped()) return;
  FPicture.SetFromRGBFields(static_cast<uint8_t>(SpR->Value()), static_cast<uint8_t>(SpV->Value()),
                            static_cast<uint8_t>(SpB->Value()));
  const TSquareFields F = FPicture.Fields();
  SetValuesSilently({{SpT, F.Hue}, {SpS, F.Saturation}, {SpL, F.Brightness}});
  Repaint();
  emit ColourChanged();
}

// The mirror of SpRVBChange: the red, green and blue fields are refilled, while the three the user
// types in stay as entered, even if the conversion would round them differently.
void TFrameSquare::SpTSLChange(TColourNumberField* Sender) {
  if (!Sender->TakeTyped()) return;
  FPicture.SetFromHSBFields(SpT->Value(), SpS->Value(), SpL->Value());
  const TSquareFields F = FPicture.Fields();
  SetValuesSilently({{SpR, F.Red}, {SpV, F.Green}, {SpB, F.Blue}});
  Repaint();
  emit ColourChanged();
}
