/*
 * Lets the user choose a colour by number fields or on a picture with a circle and swatches.
 * FPicture owns the colour: field changes and mouse events go to it first, then the fields and
 * texts are refreshed from it, and Changed repaints the views and emits ColourChanged. Fields are
 * refreshed through SetValuesSilently, so that one group does not set off the handler of the
 * other. SetCouleur and SetCurrentColor repaint without emitting ColourChanged, so an owner can
 * set colours without hearing its own change.
 */
#include "common/ui/colour_hue_circle_page.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

#include "common/ui/colour_page_parts.h"

namespace {

constexpr int32_t kFieldWidth = 57;
constexpr int32_t kFieldHeight = 22;

// Right-aligned against the control at (X, Y), as wide as the room to its left allows.
QLabel* AddLabel(QWidget* Parent, const QString& Caption, int32_t X, int32_t Y) {
  auto* Label = new QLabel(Caption, Parent);
  // At X = 48 there is room for 46 pixels and the label starts at 0; at X = 176 the limit of 60
  // applies and it starts at 114.
  const int32_t Width = std::min(X - 2, 60);
  Label->setGeometry(X - Width - 2, Y, Width, kFieldHeight);
  Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return Label;
}

TColourNumberField* AddField(QWidget* Parent, const char* Name, const QString& Caption, int32_t X,
                             int32_t Y) {
  QLabel* Label = AddLabel(Parent, Caption, X, Y);
  auto* Field = new TColourNumberField(255, Parent);
  Field->setObjectName(QString::fromLatin1(Name));
  Field->setGeometry(X, Y, kFieldWidth, kFieldHeight);
  Label->setBuddy(Field);
  return Field;
}

QLineEdit* AddText(QWidget* Parent, const char* Name, const QString& Caption, int32_t X, int32_t Y,
                   const QString& First) {
  AddLabel(Parent, Caption, X, Y);
  auto* Edit = new QLineEdit(First, Parent);
  Edit->setObjectName(QString::fromLatin1(Name));
  Edit->setReadOnly(true);
  Edit->setGeometry(X, Y, 75, kFieldHeight);
  return Edit;
}

}  // namespace

TFramePSP::TFramePSP(QWidget* Parent) : QWidget(Parent), FPicture(ColourPageFace()) {
  setObjectName(QStringLiteral("FramePSP"));
  setFixedSize(350, 363);

  // The captions go into the swatch picture once; the swatches are drawn over them.
  {
    // The enclosing braces end this painter before FPicture draws again, because an image accepts
    // one painter at a time.
    QPainter Painter(&FPicture.Swatches());
    Painter.setPen(Qt::black);
    Painter.setFont(font());
    const auto Box = [](const TBox& B) {
      return QRect(B.Left, B.Top, B.Right - B.Left, B.Bottom - B.Top);
    };
    Painter.drawText(Box(kNewCaptionBox), Qt::AlignCenter, QStringLiteral("New"));
    Painter.drawText(Box(kCurrentCaptionBox), Qt::AlignCenter, QStringLiteral("Current"));
  }
  // The colour stays the same; the call is made for its drawing, which has to come after the
  // captions.
  FPicture.SetCurrentColor(FPicture.CurrentColor());

  // The views get their images only here, and later changes are shown with update() alone, so the
  // views depend on the images inside FPicture.
  CerclePSP = new TColourImageView(FPicture.Circle(), this);
  CerclePSP->setObjectName(QStringLiteral("CerclePSP"));
  CerclePSP->move(0, 0);
  ImgCoulPSP = new TColourImageView(FPicture.Swatches(), this);
  ImgCoulPSP->setObjectName(QStringLiteral("ImgCoulPSP"));
  ImgCoulPSP->move(257, 216);

  GroupBox1 = new QGroupBox(QStringLiteral("Active color"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(0, 216, 257, 147);
  SPRPSP = AddField(GroupBox1, "SPRPSP", QStringLiteral("Red :"), 48, 16);
  SPVPSP = AddField(GroupBox1, "SPVPSP", QStringLiteral("Green :"), 48, 48);
  SPBPSP = AddField(GroupBox1, "SPBPSP", QStringLiteral("Blue :"), 48, 80);
  SPTPSP = AddField(GroupBox1, "SPTPSP", QStringLiteral("Hue :"), 176, 16);
  SPSPSP = AddField(GroupBox1, "SPSPSP", QStringLiteral("Satur. :"), 176, 48);
  SPLPSP = AddField(GroupBox1, "SPLPSP", QStringLiteral("Bright. :"), 176, 80);
  EHexaPSP =
      AddText(GroupBox1, "EHexaPSP", QStringLiteral("HEX :"), 48, 112, QStringLiteral("$000000"));
  EHTMLPSP =
      AddText(GroupBox1, "EHTMLPSP", QStringLiteral("HTML :"), 176, 112, QStringLiteral("#000000"));

  for (TColourNumberField* F : {SPRPSP, SPVPSP, SPBPSP}) {
    connect(F, &TColourNumberField::Changed, this, [this, F] { SPRVBPSPChange(F); });
  }
  for (TColourNumberField* F : {SPTPSP, SPSPSP, SPLPSP}) {
    connect(F, &TColourNumberField::Changed, this, [this, F] { SPTSLPSPChange(F); });
  }
  connect(CerclePSP, &TColourImageView::Pressed, this, &TFramePSP::CerclePSPMouseDown);
  connect(CerclePSP, &TColourImageView::Moved, this, &TFramePSP::CerclePSPMouseMove);
  connect(CerclePSP, &TColourImageView::Released, this, &TFramePSP::CerclePSPMouseUp);
  // The lambda drops the button, so a press with any button counts on the swatches, while the
  // circle is told whether it was the left one.
  connect(ImgCoulPSP, &TColourImageView::Pressed, this,
          [this](QPoint At, Qt::MouseButton) { ImgCoulPSPMouseDown(At); });
  ShowValues();
}

void TFramePSP::SetCouleur(const TCouleur& Colour) {
  FPicture.SetColour(Colour);
  ShowValues();
  CerclePSP->update();
  ImgCoulPSP->update();
}

void TFramePSP::SetCurrentColor(uint32_t Color) {
  FPicture.SetCurrentColor(Color);
  ImgCoulPSP->update();
}

void TFramePSP::ShowTexts() {
  const TCouleur& C = FPicture.Colour();
  EHexaPSP->setText(QStringLiteral("$") + QString::fromStdString(ColorToHexDigits(C.Color)));
  EHTMLPSP->setText(QStringLiteral("#") + QString::fromStdString(C.HTML));
}

// Rewrites all six fields, which suits changes that did not come from typing. The typing handlers
// write only the other group.
void TFramePSP::ShowValues() {
  const TCouleur& C = FPicture.Colour();
  SetValuesSilently({{SPRPSP, C.RGB[0]},
                     {SPVPSP, C.RGB[1]},
                     {SPBPSP, C.RGB[2]},
                     {SPTPSP, C.HSLBytes[0]},
                     {SPSPSP, C.HSLBytes[1]},
                     {SPLPSP, C.HSLBytes[2]}});
  ShowTexts();
}

// Called last by the handlers, so listeners find the fields and texts already matching the colour.
void TFramePSP::Changed() {
  CerclePSP->update();
  ImgCoulPSP->update();
  emit ColourChanged();
}

void TFramePSP::SPRVBPSPChange(TColourNumberField* Sender) {
  // Stops here when the field has no typed value to take, leaving the colour and the other fields
  // as they are.
  if (!Sender->TakeTyped()) return;
  // All three fields are read, not just the sender. The casts keep the low eight bits, so the
  // fields must stay within 0..255; 256 would become 0.
  FPicture.SetFromRGB(static_cast<uint8_t>(SPRPSP->Value()), static_cast<uint8_t>(SPVPSP->Value()),
                      static_cast<uint8_t>(SPBPSP->Value()));
  const TCouleur& C = FPicture.Colour();
  // The red, green and blue fields are left alone so that typing is not disturbed. Silence matters
  // here: running SPTSLPSPChange would compute the colour back from rounded bytes and could shift
  // what was typed.
  SetValuesSilently({{SPTPSP, C.HSLBytes[0]}, {SPSPSP, C.HSLBytes[1]}, {SPLPSP, C.HSLBytes[2]}});
  ShowTexts();
  Changed();
}

void TFramePSP::SPTSLPSPChange(TColourNumberField* Sender) {
  if (!Sender->TakeTyped()) return;
  FPicture.SetFromHSLBytes(static_cast<uint8_t>(SPTPSP->Value()),
                           static_cast<uint8_t>(SPSPSP->Value()),
                           static_cast<uint8_t>(SPLPSP->Value()));
  const TCouleur& C = FPicture.Colour();
  // Hue, saturation and brightness keep the numbers entered, even where the colour cannot tell
  // them apart: at saturation 0 every hue gives the same grey, yet the hue field does not jump.
  SetValuesSilently({{SPRPSP, C.RGB[0]}, {SPVPSP, C.RGB[1]}, {SPBPSP, C.RGB[2]}});
  ShowTexts();
  Changed();
}

void TFramePSP::CerclePSPMouseDown(QPoint At, Qt::MouseButton Button) {
  // FPicture decides whether the press changes the colour. On false nothing is refreshed and no
  // signal is sent; the other mouse handlers follow the same rule.
  if (!FPicture.MouseDown(At.x(), At.y(), Button == Qt::LeftButton)) return;
  ShowValues();
  Changed();
}

void TFramePSP::CerclePSPMouseMove(QPoint At, Qt::MouseButtons Buttons) {
  // Moves are passed on with the left button's state, so FPicture can tell a drag from plain
  // hovering.
  if (!FPicture.MouseMove(At.x(), At.y(), Buttons.testFlag(Qt::LeftButton))) return;
  ShowValues();
  Changed();
}

void TFramePSP::CerclePSPMouseUp(QPoint At, Qt::MouseButton Button) {
  if (!FPicture.MouseUp(At.x(), At.y(), Button == Qt::LeftButton)) return;
  ShowValues();
  Changed();
}

void TFramePSP::ImgCoulPSPMouseDown(QPoint At) {
  // A swatch press can replace the whole colour, so the six fields and both texts are written anew
  // before the signal.
  if (!FPicture.SwatchMouseDown(At.x(), At.y())) return;
  ShowValues();
  Changed();
}
