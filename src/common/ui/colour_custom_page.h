#pragma once

// The colour picker's custom colours page: a fixed palette of 48 cells and two groups of 48
// custom cells ("General", shared with every program that uses the picker, and "Specific
// Application"), read from the settings when the page is made and written back by DonePage.
//
// The picker window fills and empties custom cells through the cells themselves, ImageClick and
// FSelected.

#include <QWidget>
#include <array>
#include <functional>

#include "common/colour_custom_cells.h"
#include "common/colour_model.h"

class QGroupBox;

// One cell: its stored value (a colour reference, or -1 when empty), the colour it shows, and its
// picture. An empty custom cell is disabled, so it cannot be clicked.
class TColourCell : public QWidget {
  Q_OBJECT
 public:
  explicit TColourCell(QWidget* Parent);

  int32_t Tag = kEmptyCell;
  uint32_t Fill = 0xFFFFFF;  // colour reference

  // Redraws the picture for Fill, with the black selection frame or without.
  void DrawCell(bool Selected);

 signals:
  void Clicked();

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;

 private:
  QImage FPicture;
};

// Who shows the picker's messages: a failure of the custom colours page, and a warning question
// with Yes and No (true for Yes; a carriage return in Text breaks the line). The defaults show
// message boxes.
class TColourPickerHost {
 public:
  virtual ~TColourPickerHost() = default;
  virtual void ShowError(const QString& Text);
  virtual bool AskWarningYesNo(const QString& Caption, const QString& Text);
};

class TFramePerso : public QWidget {
  Q_OBJECT
 public:
  // Host shows the page's failures (a message box when null).
  explicit TFramePerso(QWidget* Parent = nullptr, TColourPickerHost* Host = nullptr);

  const TCouleur& Couleur() const { return FCouleur; }
  void SetCouleur(const TCouleur& Colour) { FCouleur.Assign(Colour); }

  // Draws every cell unselected.
  void DrawPage();
  // Writes the two custom groups to the settings.
  void DonePage();
  // Selects the cell (drawn with its frame) and takes its colour; a sender that is not a cell
  // only reports the failure.
  void ImageClick(QObject* Sender);

  TColourCell* Cell(TCellGroup Group, int32_t Index) const;
  bool IsCustomCell(const TColourCell* Cell) const;

  TColourCell* FSelected = nullptr;
  QGroupBox* GBFixed;
  QGroupBox* GBGen;
  QGroupBox* GBSpe;

 signals:
  void ColourChanged();

 private:
  void InitPage();
  void LoadFromRegistry();
  void SaveToRegistry();
  void Report(const QString& Text);
  // 0 fixed, 1 general, 2 specific; -1 for anything else.
  int32_t GroupOf(const TColourCell* C) const;

  std::array<std::array<TColourCell*, kCellsPerGroup>, 3> FCells{};
  TColourPickerHost* FHost;
  TCouleur FCouleur;
};
