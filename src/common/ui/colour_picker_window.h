#pragma once

// The program's one colour picker: the window TColorForm with five pages (hue circle, strips,
// square and slider, custom colours, named colours), and the component TColorDialogAdv that
// callers use: write Color, call Execute, and read Color back only when Execute returned true.
//
// One component lives as long as the main window and lends its window to every caller, so the
// window reopens on the page, with the colours and the custom colours the user left.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "common/colour_model.h"
#include "common/ui/colour_custom_page.h"

class QButtonGroup;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class TColourCell;
class TFramePSP;
class TFramePerso;
class TFrameSquare;
class TFrameStrips;
class TVexmoFrame;

// What the picker needs of its maker: where "TSV.DAT" is looked for, and who shows its
// messages (without one it shows message boxes of its own).
struct TColourPickerServices {
  QString DataFolder;
  TColourPickerHost* Host = nullptr;
};

// A warning message box with Yes and No (a carriage return in Text breaks the line); true for
// Yes.
bool AskWarningYesNo(QWidget* Parent, const QString& Caption, const QString& Text);

class TColorForm : public QDialog {
  Q_OBJECT
 public:
  explicit TColorForm(TColourPickerServices Services = {});
  // Writes the custom colours.
  ~TColorForm() override;

  const TCouleur& Couleur() const { return FCouleur; }
  // Takes the colour and shows it on the shown page.
  void SetCouleur(const TCouleur& Colour);
  uint32_t SavedColor() const { return FSavedColor; }

  // The page control's buttons; their ids in TBGroup are the pages' tags.
  QToolBar* TBChoice;
  QButtonGroup* TBGroup;
  QToolButton* TBPsp;
  QToolButton* TBAdobe;
  QToolButton* TBAdobe2;
  QToolButton* TBPerso;
  QToolButton* ToolButton1;
  TFramePSP* FramePSP;
  TFrameStrips* FrameAdobe1;
  TFrameSquare* FrameAdobe2;
  TFramePerso* FramePerso;
  TVexmoFrame* VexmoFrame1;
  QWidget* Panel8;
  QPushButton* SpeedButton1;
  QPushButton* SpeedButton2;
  QToolBar* ToolBar1;
  QToolButton* TBuPerso;
  QMenu* PMCouleur;
  QAction* Ajoutgnral1;
  QAction* Ajoutspcifique1;
  QTimer* Timer1;

  void SpeedButton1Click();
  void SpeedButton2Click();
  void Ajoutspcifique1Click();
  void Ajoutgnral1Click();
  void TBuPersoClick();

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 private:
  void TBClick(QToolButton* Button);
  // The colour of the first shown page among the strip, square, hue circle, custom colours and
  // named colours pages.
  void TakeShownPageColour();
  void HidePages();
  void AddToGroup(int32_t Target);
  void FillCell(TColourCell* Cell);
  void FormKeyDown(int Key);

  TColourPickerServices FServices;
  TCouleur FCouleur;
  uint32_t FSavedColor = 0;
  int32_t FAddTarget = 1;
};

class TColorDialogAdv : public QObject {
  Q_OBJECT
 public:
  explicit TColorDialogAdv(QObject* Owner = nullptr, TColourPickerServices Services = {});
  ~TColorDialogAdv() override;

  // A colour reference (red in the low byte).
  uint32_t Color() const { return FColor; }
  void SetColor(uint32_t Value);
  // The window the next Execute is opened from: the picker opens over it, also over one that
  // stays on top. Without one, the active window.
  void SetOpener(QWidget* Opener) { FOpener = Opener; }
  // Shows the picker; true and the chosen colour in Color on OK, false and Color unchanged
  // otherwise (and always when the picker window could not be made).
  bool Execute();

  TColorForm* Form() const { return FForm.get(); }

 private:
  uint32_t FColor = 0;
  TCouleur FCouleur;
  std::unique_ptr<TColorForm> FForm;
  QPointer<QWidget> FOpener;
};
