#include "app/ui/selection_modes_controller.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <string>

#include "app/editing_modes.h"
#include "app/file_dispatch.h"
#include "app/ui/main_scene.h"
#include "app/ui/selection_bar.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/viewport_manager.h"
#include "app/ui/window_services.h"
#include "meshedit/command_runner.h"
#include "model/document.h"
#include "model/editor_host.h"

TSelectionModesController::TSelectionModesController(TWindowServices& Services, QAction* Lighting1,
                                                     QMenu* Edit1, QMenu* File1, QAction* Exit1)
    : Services_(Services) {
  // The main tool bar's switches.
  ToolBar3 = new TSelectionBar(Lighting1, Services_.Runner(), Services_.Window());
  connect(ToolBar3, &TSelectionBar::SelectionClicked, this,
          [this](int Tag) { SelectionSwitchClick(Tag); });
  connect(ToolBar3, &TSelectionBar::InsertClicked, this, [this] { ToolButton77Click(true); });

  // Edit > Selection type, Insert mode, Light schemes; File > VXMfile info.
  Edit1->addSeparator();
  Selectiontype1 = Edit1->addMenu(QStringLiteral("Selection type"));
  Selectiontype1->setObjectName(QStringLiteral("Selectiontype1"));
  const auto Item = [this](const char* Name, const char* Caption, int Tag) {
    QAction* A = Selectiontype1->addAction(QLatin1String(Caption));
    A->setObjectName(QLatin1String(Name));
    A->setCheckable(true);
    A->setData(Tag);
    connect(A, &QAction::triggered, this,
            [this, A] { Services_.Runner().Run([this, A] { ToolButton72Click(A); }); });
    return A;
  };
  selectpoints1 = Item("selectpoints1", "select points", 0);
  selecttriangles2 = Item("selecttriangles2", "select triangles", 1);
  selectall1 = Item("selectall1", "select only visible", 2);
  Insertmode1 = Edit1->addAction(QStringLiteral("Insert mode"));
  Insertmode1->setObjectName(QStringLiteral("Insertmode1"));
  Insertmode1->setCheckable(true);
  Insertmode1->setShortcut(QKeySequence(Qt::Key_F3));
  connect(Insertmode1, &QAction::triggered, this,
          [this] { Services_.Runner().Run([this] { ToolButton77Click(false); }); });
  Lightschemes1 = Edit1->addAction(QStringLiteral("Light schemes ..."));
  Lightschemes1->setObjectName(QStringLiteral("Lightschemes1"));
  Lightschemes1->setEnabled(false);
  VXMeditinfo1 = new QAction(QStringLiteral("VXMfile info ..."), Services_.Window());
  VXMeditinfo1->setObjectName(QStringLiteral("VXMeditinfo1"));
  File1->insertAction(Exit1, VXMeditinfo1);
  connect(VXMeditinfo1, &QAction::triggered, this,
          [this] { Services_.Runner().Run([this] { VXMeditinfo1Click(); }); });
  ChangeSelectionMode(true, true);
}

TSelectionModesController::~TSelectionModesController() = default;

void TSelectionModesController::ConnectStepPages() {
  if (auto* Pages = Services_.Window()->findChild<QTabWidget*>(QStringLiteral("PageControl2")))
    connect(Pages, &QTabWidget::currentChanged, this,
            [this] { Services_.Runner().Run([this] { PageControl2Change(); }); });
}

void TSelectionModesController::ChangeSelectionMode(bool Points, bool All) {
  SelectionMode = SelectionModeFromFlags(Points, All);
  if (ToolBar3) ToolBar3->ShowSelectionMode(Points, All);
  if (selectpoints1) selectpoints1->setChecked(Points);
  if (selecttriangles2) selecttriangles2->setChecked(!Points);
  if (selectall1) selectall1->setChecked(!All);
}

void TSelectionModesController::ToolButton72Click(QAction* Sender) {
  if (!Sender) return;
  bool Ok = false;
  const int Tag = Sender->data().toInt(&Ok);
  if (Ok) SelectionSwitchClick(Tag);
}

void TSelectionModesController::SelectionSwitchClick(int Tag) {
  uint8_t Mode = 0;
  if (!SelectionModeAfterClick(Tag, SelectionMode, Mode)) return;
  ChangeSelectionMode(SelectionModePoints(Mode), SelectionModeAll(Mode));
}

void TSelectionModesController::ToolButton77Click(bool FromToolButton) {
  if (!Insertmode1) return;
  if (FromToolButton) Insertmode1->setChecked(!Insertmode1->isChecked());
  InsertMode = Insertmode1->isChecked();
  if (ToolBar3) ToolBar3->ShowInsertMode(InsertMode);
  UpdatePaintingPanel();
}

void TSelectionModesController::UpdatePaintingPanel() {
  QWidget* Window = Services_.Window();
  TMainScene* Scene3D = Services_.Scene();
  // The painting panel belongs to the texture editor; without it there is nothing to show.
  auto* Panel35 = Window->findChild<QWidget*>(QStringLiteral("Panel35"));
  if (!Panel35 || !Scene3D || !Scene3D->A4View) return;
  const bool Show =
      PaintingPanelVisible(Scene3D->TextureEditorMode, InsertMode, Scene3D->A4View->ActiveViewport);
  // Edit > Undo and Redo take paint strokes back even when the model's history is empty (the
  // host enables them while painting).
  const TDocument& Doc = Services_.Document();
  Services_.Host().ShowUndoMenu(Doc.Undo.Undo1(), Doc.Undo.Redo1());
  if (Panel35->isVisibleTo(Window) == Show) return;
  Panel35->setVisible(Show);
  if (Scene3D->A4View->FourViews) Scene3D->A4View->ToggleFourViews(true);
}

void TSelectionModesController::PageControl2Change() {
  QWidget* Window = Services_.Window();
  auto* Pages = Window->findChild<QTabWidget*>(QStringLiteral("PageControl2"));
  auto* All = Window->findChild<QWidget*>(QStringLiteral("TabSheet6"));
  auto* Mouse = Window->findChild<QWidget*>(QStringLiteral("TabSheet16"));
  auto* Panel1 = Window->findChild<QWidget*>(QStringLiteral("Panel1"));
  auto* Pivot = Window->findChild<QWidget*>(QStringLiteral("CheckBox2"));
  auto* Drop = Window->findChild<QWidget*>(QStringLiteral("RxSpeedButton3"));
  if (!Pages || !Pivot || !Drop) return;
  QWidget* Page = Pages->currentWidget();
  const auto MoveTo = [](QWidget* W, QWidget* Parent, int Top) {
    W->setParent(Parent);
    W->move(W->x(), Top);
    W->show();
  };
  if (Page && Page == All) {
    MoveTo(Pivot, All, 50);
    MoveTo(Drop, All, 48);
  } else if (Page && Page == Mouse && Panel1) {
    const int Shift = Panel1->y() + 6;
    MoveTo(Pivot, Panel1, Pivot->y() - Shift);
    MoveTo(Drop, Panel1, Drop->y() - Shift);
  }
}

void TSelectionModesController::VXMeditinfo1Click() {
  TFileDispatch* Files = Services_.FileDispatch();
  if (!Files) return;
  std::string Text = Files->Document.InfoText;
  if (!Services_.Dialogs().AskInfoText(Services_.Window(), Text) ||
      Text == Files->Document.InfoText)
    return;
  Files->Document.InfoText = Text;
  // The model file keeps the text; the history does not.
  TDocument& Doc = Services_.Document();
  Doc.MarkModified();
  Doc.EmitChanges();
}
