#include "common/ui/colour_picker_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <array>

#include "common/ui/colour_custom_page.h"
#include "common/ui/colour_hue_circle_page.h"
#include "common/ui/colour_named_page.h"
#include "common/ui/colour_square_page.h"
#include "common/ui/colour_strips_page.h"
#include "common/ui/control_helpers.h"
#include "common/ui/tool_bar_buttons.h"

namespace {

// The pages' tags: which page a button of the page control shows.
enum TPageTag : int { kTagPsp = 0, kTagStrips = 1, kTagSquare = 2, kTagPerso = 4, kTagNamed = 5 };

QToolButton* AddPageButton(QToolBar* Bar, QButtonGroup* Group, const char* Name,
                           const QString& Caption, int Tag) {
  auto* Button = new QToolButton(Bar);
  Button->setObjectName(QLatin1String(Name));
  Button->setText(Caption);
  Button->setCheckable(true);
  Button->setAutoRaise(true);
  AddToolBarButton(Bar, Button);
  Group->addButton(Button, Tag);
  return Button;
}

QPushButton* AddFlatButton(QWidget* Parent, const char* Name, const QString& Caption, int X) {
  auto* Button = new QPushButton(Caption, Parent);
  Button->setObjectName(QLatin1String(Name));
  Button->setGeometry(X, 5, 105, 25);
  Button->setFlat(true);
  Button->setAutoDefault(false);
  return Button;
}

// A swatch of colours with a plus sign.
QIcon AddColourIcon() {
  QPixmap Picture(16, 16);
  Picture.fill(Qt::transparent);
  QPainter Painter(&Picture);
  const std::array<QColor, 4> Colours{QColor(230, 40, 40), QColor(40, 170, 40), QColor(40, 80, 220),
                                      QColor(240, 200, 30)};
  for (int I = 0; I < 4; ++I) Painter.fillRect((I % 2) * 6, (I / 2) * 6, 6, 6, Colours[I]);
  Painter.setPen(Qt::black);
  Painter.drawRect(0, 0, 11, 11);
  Painter.fillRect(11, 8, 5, 1, Qt::black);
  Painter.fillRect(13, 6, 1, 5, Qt::black);
  return QIcon(Picture);
}

}  // namespace

bool AskWarningYesNo(QWidget* Parent, const QString& Caption, const QString& Text) {
  QString Shown = Text;
  Shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return QMessageBox::warning(Parent, Caption, Shown, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void TColourPickerHost::ShowError(const QString& Text) {
  QMessageBox::critical(nullptr, QString(), Text);
}

bool TColourPickerHost::AskWarningYesNo(const QString& Caption, const QString& Text) {
  return ::AskWarningYesNo(nullptr, Caption, Text);
}

TColorForm::TColorForm(TColourPickerServices Services) : FServices(std::move(Services)) {
  setObjectName(QStringLiteral("ColorForm"));
  setWindowTitle(QStringLiteral("Color"));
  move(298, 120);

  TBChoice = new QToolBar(this);
  TBChoice->setObjectName(QStringLiteral("TBChoice"));
  TBChoice->setMovable(false);
  TBGroup = new QButtonGroup(this);
  TBGroup->setExclusive(true);
  TBPsp = AddPageButton(TBChoice, TBGroup, "TBPsp", QStringLiteral("Hue circle"), kTagPsp);
  TBAdobe = AddPageButton(TBChoice, TBGroup, "TBAdobe", QStringLiteral("Strips"), kTagStrips);
  TBAdobe2 = AddPageButton(TBChoice, TBGroup, "TBAdobe2", QStringLiteral("Square"), kTagSquare);
  TBPerso = AddPageButton(TBChoice, TBGroup, "TBPerso", QStringLiteral("Personal"), kTagPerso);
  ToolButton1 = AddPageButton(TBChoice, TBGroup, "ToolButton1", QStringLiteral("Vexmo"), kTagNamed);
  TBPsp->setChecked(true);
  // As tall as its buttons' captions need; the pages and the bottom row follow below it.
  const int32_t PagesTop = std::max(24, TBChoice->sizeHint().height());
  TBChoice->setGeometry(0, 0, 350, PagesTop);

  // The pages in the order they are initialised; the custom colours page reads the settings.
  FramePSP = new TFramePSP(this);
  FramePSP->SetCurrentColor(0);
  FrameAdobe1 = new TFrameStrips(this);
  FrameAdobe1->setObjectName(QStringLiteral("FrameAdobe1"));
  FrameAdobe2 = new TFrameSquare(this, FServices.DataFolder);
  FrameAdobe2->setObjectName(QStringLiteral("FrameAdobe2"));
  FramePerso = new TFramePerso(this, FServices.Host);
  VexmoFrame1 = new TVexmoFrame(this);
  for (QWidget* Page : std::initializer_list<QWidget*>{FramePSP, FrameAdobe1, FrameAdobe2,
                                                       FramePerso, VexmoFrame1}) {
    Page->move(0, PagesTop);
    Page->hide();
  }
  FramePSP->show();

  Panel8 = new QWidget(this);
  Panel8->setObjectName(QStringLiteral("Panel8"));
  SpeedButton1 = AddFlatButton(Panel8, "SpeedButton1", QStringLiteral("Ok"), 8);
  SpeedButton2 = AddFlatButton(Panel8, "SpeedButton2", QStringLiteral("Cancel"), 240);
  ToolBar1 = new QToolBar(Panel8);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setIconSize(QSize(16, 16));
  PMCouleur = new QMenu(this);
  PMCouleur->setObjectName(QStringLiteral("PMCouleur"));
  Ajoutgnral1 = PMCouleur->addAction(QStringLiteral("Add to general"));
  Ajoutgnral1->setObjectName(QStringLiteral("Ajoutgnral1"));
  Ajoutspcifique1 = PMCouleur->addAction(QStringLiteral("Add to specific"));
  Ajoutspcifique1->setObjectName(QStringLiteral("Ajoutspcifique1"));
  TBuPerso = new QToolButton(ToolBar1);
  TBuPerso->setObjectName(QStringLiteral("TBuPerso"));
  TBuPerso->setText(QStringLiteral("Add a personal color"));
  TBuPerso->setToolTip(TBuPerso->text());
  // The caption does not fit between OK and Cancel; the button shows a picture and names itself
  // in its hint, as tool bar buttons do.
  TBuPerso->setIcon(AddColourIcon());
  TBuPerso->setToolButtonStyle(Qt::ToolButtonIconOnly);
  TBuPerso->setPopupMode(QToolButton::MenuButtonPopup);
  TBuPerso->setMenu(PMCouleur);
  AddToolBarButton(ToolBar1, TBuPerso);
  const int32_t BarHeight = std::max(25, ToolBar1->sizeHint().height());
  ToolBar1->setGeometry(118, 5, 116, BarHeight);
  const int32_t PanelTop = PagesTop + 363;
  Panel8->setGeometry(0, PanelTop, 350, std::max(35, BarHeight + 10));
  setFixedSize(350, Panel8->geometry().bottom() + 1);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(100);

  connect(TBGroup, &QButtonGroup::buttonClicked, this,
          [this](QAbstractButton* B) { TBClick(static_cast<QToolButton*>(B)); });
  connect(SpeedButton1, &QPushButton::clicked, this, &TColorForm::SpeedButton1Click);
  connect(SpeedButton2, &QPushButton::clicked, this, &TColorForm::SpeedButton2Click);
  connect(Ajoutgnral1, &QAction::triggered, this, &TColorForm::Ajoutgnral1Click);
  connect(Ajoutspcifique1, &QAction::triggered, this, &TColorForm::Ajoutspcifique1Click);
  connect(TBuPerso, &QToolButton::clicked, this, &TColorForm::TBuPersoClick);
  connect(Timer1, &QTimer::timeout, this, [this] {
    // Both are painted once more after each showing of the window.
    Timer1->stop();
    FramePSP->update();
    FrameAdobe2->update();
  });
  FAddTarget = 1;
}

TColorForm::~TColorForm() {
  FramePerso->DonePage();
}

void TColorForm::SetCouleur(const TCouleur& Colour) {
  FCouleur.Assign(Colour);
  if (TBAdobe->isChecked()) {
    FrameAdobe1->SetCouleur(FCouleur);
    FrameAdobe1->show();
  } else if (TBAdobe2->isChecked()) {
    FrameAdobe2->SetCouleur(FCouleur);
    FrameAdobe2->show();
  } else if (TBPsp->isChecked()) {
    FramePSP->SetCouleur(FCouleur);
    FramePSP->show();
  } else if (ToolButton1->isChecked()) {
    VexmoFrame1->SetCouleur(FCouleur);
    VexmoFrame1->RefreshPage();
    VexmoFrame1->show();
  } else if (TBPerso->isChecked()) {
    FramePerso->SetCouleur(FCouleur);
  }
}

void TColorForm::TakeShownPageColour() {
  if (!FrameAdobe1->isHidden()) {
    FCouleur.Assign(FrameAdobe1->Couleur());
  } else if (!FrameAdobe2->isHidden()) {
    FCouleur.Assign(FrameAdobe2->Couleur());
  } else if (!FramePSP->isHidden()) {
    FCouleur.Assign(FramePSP->Couleur());
  } else if (!FramePerso->isHidden()) {
    FCouleur.Assign(FramePerso->Couleur());
  } else if (!VexmoFrame1->isHidden()) {
    FCouleur.Assign(VexmoFrame1->Couleur());
  }
}

void TColorForm::HidePages() {
  for (QWidget* Page : std::initializer_list<QWidget*>{FramePSP, FrameAdobe1, FrameAdobe2,
                                                       FramePerso, VexmoFrame1}) {
    Page->hide();
  }
}

void TColorForm::TBClick(QToolButton* Button) {
  if (!Button->isChecked()) return;
  TakeShownPageColour();
  HidePages();
  const int Tag = TBGroup->id(Button);
  TBuPerso->setEnabled(Tag != kTagPerso);
  switch (Tag) {
    case kTagPsp:
      FramePSP->SetCouleur(FCouleur);
      FramePSP->show();
      break;
    case kTagStrips:
      FrameAdobe1->SetCouleur(FCouleur);
      FrameAdobe1->show();
      break;
    case kTagSquare:
      FrameAdobe2->SetCouleur(FCouleur);
      FrameAdobe2->show();
      break;
    case kTagPerso:
      FramePerso->SetCouleur(FCouleur);
      FramePerso->show();
      break;
    case kTagNamed:
      VexmoFrame1->SetCouleur(FCouleur);
      VexmoFrame1->RefreshPage();
      VexmoFrame1->show();
      break;
    default:
      break;
  }
}

void TColorForm::SpeedButton1Click() {
  TakeShownPageColour();
  FSavedColor = FCouleur.Color;
  FramePSP->SetCurrentColor(FSavedColor);
  done(Accepted);
}

void TColorForm::SpeedButton2Click() {
  FCouleur.SetColor(FSavedColor);
  done(Rejected);
}

void TColorForm::Ajoutspcifique1Click() {
  AddToGroup(1);
}

void TColorForm::Ajoutgnral1Click() {
  AddToGroup(2);
}

void TColorForm::TBuPersoClick() {
  if (FAddTarget == 2) {
    Ajoutgnral1Click();
  } else {
    Ajoutspcifique1Click();
  }
}

void TColorForm::FillCell(TColourCell* Cell) {
  Cell->setEnabled(true);
  Cell->Tag = static_cast<int32_t>(FCouleur.Color);
  Cell->Fill = FCouleur.Color;
  FramePerso->ImageClick(Cell);
}

void TColorForm::AddToGroup(int32_t Target) {
  FAddTarget = Target;
  // The button is off while the custom colours page is shown, so this is another page's colour.
  TakeShownPageColour();
  const TCellGroup Group = Target == 1 ? TCellGroup::Specific : TCellGroup::General;
  for (int32_t I = 0; I < kCellsPerGroup; ++I) {
    TColourCell* Cell = FramePerso->Cell(Group, I);
    if (!Cell->isEnabled()) {
      FillCell(Cell);
      return;
    }
  }
  const QString Question =
      QStringLiteral(
          "Il n'y a plus de place, Voulez-vous que la couleur prenne la première "
          "position dans la grille ?") +
      QLatin1Char('\r') +
      QStringLiteral(
          " Pour effacer le contenu d'une case placez-vous dessus et appuyer sur la "
          "touche Supprimer.");
  const QString Caption = QStringLiteral("Attention");
  const bool Yes = FServices.Host ? FServices.Host->AskWarningYesNo(Caption, Question)
                                  : AskWarningYesNo(this, Caption, Question);
  if (Yes) FillCell(FramePerso->Cell(Group, 0));
}

void TColorForm::FormKeyDown(int Key) {
  if (Key != Qt::Key_Delete || FramePerso->isHidden()) return;
  TColourCell* Cell = FramePerso->FSelected;
  if (!FramePerso->IsCustomCell(Cell)) return;
  Cell->Tag = kEmptyCell;
  Cell->Fill = 0xFFFFFF;
  Cell->DrawCell(false);
  Cell->setEnabled(false);
  FramePerso->FSelected = nullptr;
}

void TColorForm::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Delete) {
    FormKeyDown(Event->key());
    Event->accept();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TColorForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  Timer1->start();
}

TColorDialogAdv::TColorDialogAdv(QObject* Owner, TColourPickerServices Services) : QObject(Owner) {
  try {
    FForm = std::make_unique<TColorForm>(std::move(Services));
  } catch (const std::exception&) {
    // Without its window the component still keeps Color; Execute then refuses.
    FForm.reset();
  }
}

TColorDialogAdv::~TColorDialogAdv() = default;

void TColorDialogAdv::SetColor(uint32_t Value) {
  FColor = Value;
  FCouleur.SetColor(Value);
  if (FForm) FForm->SetCouleur(FCouleur);
}

bool TColorDialogAdv::Execute() {
  if (!FForm) return false;
  KeepAboveOpener(*FForm, FOpener ? FOpener.data() : QApplication::activeWindow());
  FOpener = nullptr;
  if (FForm->exec() != QDialog::Accepted) return false;
  FCouleur.SetColor(FForm->Couleur().Color);
  FColor = FCouleur.Color;
  return true;
}
