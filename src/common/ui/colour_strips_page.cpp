/*
 * Runs a picker page in which one picture carries the strips and the fields beside them hold the
 * same colour as numbers. FPicture owns the colour; mouse events and typed numbers go to it first,
 * and the fields are then refilled from its answer. User changes end in Changed, which updates the
 * view and emits ColourChanged, whereas SetCouleur updates the view itself and stays silent. The
 * fixed lettering is painted into the picture once, at construction.
 */
#include "common/ui/colour_strips_page.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include "common/ui/colour_page_parts.h"

namespace {

// Turns edge coordinates into QRect's position and size, with the right and bottom edges
// exclusive: Rect(16, 13, 24, 30) is 8 wide and 17 high.
QRect Rect(int32_t L, int32_t T, int32_t R, int32_t B) {
  return {L, T, R - L, B - T};
}

}  // namespace

TFrameStrips::TFrameStrips(QWidget* Parent) : QWidget(Parent), FPicture(ColourPageFace()) {
  setObjectName(QStringLiteral("FrameStrips"));
  setFixedSize(kStripsWidth, kStripsHeight);
  DrawTexts();

  ImageFond = new TColourImageView(FPicture.Picture(), this);
  ImageFond->setObjectName(QStringLiteral("ImageFond"));
  struct TFieldPlace {
    // A reference to the member pointer, so the loop assigns SpG and the others directly. The
    // connections further down need all of them set.
    TColourNumberField*& Field;
    const char* Name;
    int32_t Y;
    int32_t Maximum;
  };
  const TFieldPlace Places[] = {
      {SpG, "SpG", 9, 255},   {SpR, "SpR", 57, 255},  {SpV, "SpV", 81, 255}, {SpB, "SpB", 105, 255},
      {SpT, "SpT", 153, 359}, {SpS, "SpS", 177, 100}, {SpL, "SpL", 201, 100}};
  for (const TFieldPlace& P : Places) {
    P.Field = new TColourNumberField(P.Maximum, this);
    P.Field->setObjectName(QString::fromLatin1(P.Name));
    // The fields are siblings of ImageFond created after it, so they lie on top wherever they
    // overlap the picture. Rows within a group are 24 apart, as with 57, 81 and 105.
    P.Field->setGeometry(296, P.Y, 49, 22);
  }

  connect(SpG, &TColourNumberField::Changed, this, &TFrameStrips::SpGChange);
  for (TColourNumberField* F : {SpR, SpV, SpB}) {
    connect(F, &TColourNumberField::Changed, this, [this, F] { SpRVBChange(F); });
  }
  for (TColourNumberField* F : {SpT, SpS, SpL}) {
    connect(F, &TColourNumberField::Changed, this, [this, F] { SpTSLChange(F); });
  }
  connect(ImageFond, &TColourImageView::Pressed, this,
          [this](QPoint At, Qt::MouseButton) { ImageFondMouseDown(At); });
  connect(ImageFond, &TColourImageView::Moved, this,
          [this](QPoint At, Qt::MouseButtons) { ImageFondMouseMove(At); });
  connect(ImageFond, &TColourImageView::Released, this, &TFrameStrips::ImageFondMouseUp);
  ShowValues();
}

void TFrameStrips::DrawTexts() {
  // The letters and the group titles never change; the strips are drawn around them.
  QPainter Painter(&FPicture.Picture());
  // The page's own font is used here and for Metrics below, so the measured title widths match the
  // drawn text.
  Painter.setFont(font());
  Painter.setPen(Qt::black);
  struct TLetter {
    const char* Text;
    QRect Box;
  };
  const TLetter Letters[] = {{"G", Rect(16, 13, 24, 30)},   {"R", Rect(16, 62, 24, 80)},
                             {"G", Rect(16, 86, 24, 100)},  {"B", Rect(16, 110, 24, 130)},
                             {"H", Rect(16, 157, 24, 175)}, {"S", Rect(16, 182, 24, 196)},
                             {"B", Rect(16, 206, 24, 230)}};
  for (const TLetter& L : Letters) {
    // The boxes are only 8 wide; without TextDontClip a broader letter in a large font would lose
    // its edges.
    Painter.drawText(L.Box, Qt::AlignCenter | Qt::TextDontClip, QString::fromLatin1(L.Text));
  }
  const QFontMetrics Metrics(font());
  struct TTitle {
    QString Text;
    int32_t Left, Top;
  };
  const TTitle Titles[] = {{QStringLiteral("Grayscale"), 0, 0},
                           {QStringLiteral("RGB (Red, Green, Blue)"), 0, 39},
                           {QStringLiteral("HSB (Hue, Saturation, Brightness)"), 0, 135}};
  for (const TTitle& T : Titles) {
    const QRect Box(T.Left + 10, T.Top, Metrics.horizontalAdvance(T.Text) + 1, 20);
    // Filled before the text is drawn, to clear whatever the picture has behind the title. The box
    // is as wide as the text plus one pixel, so the rest of the row is untouched.
    Painter.fillRect(Box, QColor::fromRgb(ColourPageFace()));
    Painter.drawText(Box, Qt::AlignLeft | Qt::AlignTop, T.Text);
  }
}

void TFrameStrips::SetCouleur(const TCouleur& Colour) {
  FPicture.SetColour(Colour);
  ShowValues();
  ImageFond->update();
}

void TFrameStrips::ShowValues() {
  const TStripFields F = FPicture.Fields();
  SetValuesSilently({{SpG, F.Grey},
                     {SpR, F.Red},
                     {SpV, F.Green},
                     {SpB, F.Blue},
                     {SpT, F.Hue},
                     {SpS, F.Saturation},
                     {SpL, F.Brightness}});
}

// The common end of each user change. The fields must be refilled before this call, so that a
// listener to ColourChanged finds them up to date.
void TFrameStrips::Changed() {
  ImageFond->update();
  emit ColourChanged();
}

void TFrameStrips::ImageFondMouseDown(QPoint At) {
  if (!FPicture.MouseDown(At.x(), At.y())) return;
  ShowValues();
  Changed();
}

// Only the horizontal position is passed on, so moving up or down during a drag cannot by itself
// alter the result.
void TFrameStrips::ImageFondMouseMove(QPoint At) {
  if (!FPicture.MouseMove(At.x())) return;
  ShowValues();
  Changed();
}

// FPicture is told whether the left button was the one released, and its answer decides whether
// anything is refreshed.
void TFrameStrips::ImageFondMouseUp(QPoint At, Qt::MouseButton Button) {
  if (!FPicture.MouseUp(At.x(), Button == Qt::LeftButton)) return;
  ShowValues();
  Changed();
}

// One grey level determines all six other numbers, so each of them is refilled; SpG itself keeps
// what was typed.
void TFrameStrips::SpGChange() {
  if (!SpG->TakeTyped()) return;
  FPicture.SetFromGreyField(static_cast<uint8_t>(SpG->Value()));
  const TStripFields F = FPicture.Fields();
  SetValuesSilently({{SpR, F.Red},
                     {SpV, F.Green},
                     {SpB, F.Blue},
                     {SpT, F.Hue},
                     {SpS, F.Saturation},
                     {SpL, F.Brightness}});
  Changed();
}

// All three values are read, whichever field sent the change, since the colour needs the full
// triple. The casts rely on the fields' maximum of 255.
void TFrameStrips::SpRVBChange(TColourNumberField* Sender) {
  if (!Sender->TakeTyped()) return;
  FPicture.SetFromRGBFields(static_cast<uint8_t>(SpR->Value()), static_cast<uint8_t>(SpV->Value()),
                            static_cast<uint8_t>(SpB->Value()));
  const TStripFields F = FPicture.Fields();
  SetValuesSilently({{SpT, F.Hue}, {SpS, F.Saturation}, {SpL, F.Brightness}});
  Changed();
}

// The typed hue, saturation and brightness are not written back, so rounding in the conversion
// cannot alter a number while it is being edited.
void TFrameStrips::SpTSLChange(TColourNumberField* Sender) {
  if (!Sender->TakeTyped()) return;
  FPicture.SetFromHSBFields(SpT->Value(), SpS->Value(), SpL->Value());
  const TStripFields F = FPicture.Fields();
  SetValuesSilently({{SpR, F.Red}, {SpV, F.Green}, {SpB, F.Blue}});
  Changed();
}
