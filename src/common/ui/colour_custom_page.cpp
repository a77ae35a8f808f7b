/*
 * Shows three groups of colour cells and turns a click on one into the page's colour. The
 * constructor creates the cells, InitPage fills them from the fixed palette and the settings, and
 * DrawPage then paints them. A cell carries its stored value in Tag and its visible colour in
 * Fill, and neither shows until DrawCell is called. DonePage has to be called to save the custom
 * groups, since nothing here saves them on destruction.
 */
#include "common/ui/colour_custom_page.h"

#include <QApplication>
#include <QGroupBox>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <algorithm>

#include "common/colour_shapes.h"

namespace {

QRgb ButtonFace() {
  return QApplication::palette().color(QPalette::Button).rgb();
}

// Reads Tag and not Fill, so code that fills a cell must set both, or the old value is saved.
TCustomColours Stored(const std::array<TColourCell*, kCellsPerGroup>& Cells) {
  TCustomColours Entries{};
  for (int32_t I = 0; I < kCellsPerGroup; ++I) Entries[I] = Cells[I]->Tag;
  return Entries;
}

}  // namespace

TColourCell::TColourCell(QWidget* Parent)
    : QWidget(Parent), FPicture(kCellWidth, kCellHeight, QImage::Format_RGB32) {
  setFixedSize(kCellWidth, kCellHeight);
  // paintEvent covers the whole cell with the picture, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  DrawCell(false);
}

void TColourCell::DrawCell(bool Selected) {
  DrawCustomCell(FPicture, ColorToRgb(Fill), Selected, ButtonFace());
  update();
}

void TColourCell::paintEvent(QPaintEvent* /*Event*/) {
  QPainter Painter(this);
  Painter.drawImage(0, 0, FPicture);
}

void TColourCell::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) emit Clicked();
}

TFramePerso::TFramePerso(QWidget* Parent, TColourPickerHost* Host) : QWidget(Parent), FHost(Host) {
  setObjectName(QStringLiteral("FramePerso"));
  setFixedSize(350, 363);
  const std::array<const char*, 3> Names{"GBFixed", "GBGen", "GBSpe"};
  const std::array<QString, 3> Captions{QStringLiteral("Fixed colors"), QStringLiteral("General"),
                                        QStringLiteral("Specific Application")};
  std::array<QGroupBox*, 3> Boxes{};
  int32_t Number = 1;
  for (int32_t G = 0; G < 3; ++G) {
    Boxes[G] = new QGroupBox(Captions[G], this);
    Boxes[G]->setObjectName(QLatin1String(Names[G]));
    Boxes[G]->setGeometry(0, 121 * G, 350, 121);
    for (int32_t I = 0; I < kCellsPerGroup; ++I) {
      auto* C = new TColourCell(Boxes[G]);
      // The number runs on across the groups: with 48 cells each, the general group starts at
      // Image49 and the specific one at Image97.
      C->setObjectName(QStringLiteral("Image%1").arg(Number++));
      const TCellPlace Place = CustomCellPlace(static_cast<TCellGroup>(G), I);
      C->move(Place.X, Place.Y);
      connect(C, &TColourCell::Clicked, this, [this, C] { ImageClick(C); });
      FCells[G][I] = C;
    }
  }
  GBFixed = Boxes[0];
  GBGen = Boxes[1];
  GBSpe = Boxes[2];
  // Loading can already report a failure, so the host must be ready to show errors when it is
  // passed to the constructor.
  InitPage();
  DrawPage();
}

void TFramePerso::Report(const QString& Text) {
  if (FHost) {
    FHost->ShowError(Text);
  } else {
    QMessageBox::critical(this, QString(), Text);
  }
}

void TFramePerso::InitPage() {
  FCouleur.SetColor(0);
  for (int32_t I = 0; I < kCellsPerGroup; ++I) {
    FCells[0][I]->Tag = kFixedPalette[I];
    FCells[0][I]->Fill = static_cast<uint32_t>(kFixedPalette[I]);
    for (int32_t G = 1; G < 3; ++G) {
      FCells[G][I]->Tag = kEmptyCell;
      // Custom cells start disabled and are enabled only when a stored colour is found for them.
      FCells[G][I]->setEnabled(false);
    }
  }
  LoadFromRegistry();
}

void TFramePerso::LoadFromRegistry() {
  const std::unique_ptr<QSettings> Settings = OpenCustomColourSettings();
  const std::array<QString, 2> Values{QLatin1String(kGeneralColoursValue),
                                      SpecificColoursValueName()};
  for (int32_t G = 1; G < 3; ++G) {
    const TCustomColoursValue Value = ReadCustomColours(*Settings, Values[G - 1]);
    if (Value.State == TCustomRead::Invalid) {
      // The cells read so far stay; the page goes on with the rest empty.
      Report(QStringLiteral("Error 3 in LoadFromRegistry"));
      return;
    }
    for (size_t I = 0; I < Value.Entries.size(); ++I) {
      TColourCell* C = FCells[G][I];
      C->Tag = Value.Entries[I];
      // An empty entry leaves the cell white and disabled. A stored white is 0xFFFFFF, which
      // differs from the empty value -1, so that cell can be clicked.
      if (C->Tag == kEmptyCell) continue;
      C->Fill = static_cast<uint32_t>(C->Tag);
      C->setEnabled(true);
    }
  }
}

void TFramePerso::SaveToRegistry() {
  const std::unique_ptr<QSettings> Settings = OpenCustomColourSettings();
  WriteCustomColours(*Settings, SpecificColoursValueName(), Stored(FCells[1]), Stored(FCells[2]));
}

void TFramePerso::DrawPage() {
  for (const auto& Group : FCells) {
    for (TColourCell* C : Group) C->DrawCell(false);
  }
}

void TFramePerso::DonePage() {
  SaveToRegistry();
}

void TFramePerso::ImageClick(QObject* Sender) {
  auto* C = qobject_cast<TColourCell*>(Sender);
  if (GroupOf(C) < 0) {
    Report(QStringLiteral("Error in ImageClick"));
    return;
  }
  // The old cell loses its frame before the new one gets it; in the other order, clicking the
  // selected cell again would remove its frame.
  if (FSelected != nullptr) FSelected->DrawCell(false);
  C->DrawCell(true);
  FSelected = C;
  // Set before the signal, so that a listener reading Couleur() gets the clicked colour.
  FCouleur.SetColor(C->Fill);
  emit ColourChanged();
}

TColourCell* TFramePerso::Cell(TCellGroup Group, int32_t Index) const {
  return FCells[static_cast<size_t>(Group)][static_cast<size_t>(Index)];
}

// Searches by pointer, so null and cells of another page give -1.
int32_t TFramePerso::GroupOf(const TColourCell* C) const {
  for (int32_t G = 0; G < 3; ++G) {
    if (C != nullptr && std::find(FCells[G].begin(), FCells[G].end(), C) != FCells[G].end()) {
      return G;
    }
  }
  return -1;
}

bool TFramePerso::IsCustomCell(const TColourCell* C) const {
  // Group 0 is the fixed palette and -1 an unknown cell, so both are excluded.
  return GroupOf(C) > 0;
}
