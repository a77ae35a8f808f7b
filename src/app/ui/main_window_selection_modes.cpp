// The main window's editing commands: the selection-mode and insert-mode switches, the lighting
// button, the model's info editor and the relocation of the pivot controls between the step
// pages.

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include "app/editing_modes.h"
#include "app/file_dispatch.h"
#include "app/key_state.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/selection_bar.h"
#include "app/ui/viewport_manager.h"
#include "common/core_routines.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/list_dialogs.h"
#include "engine/base_mesh.h"
#include "engine/face_groups.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/model_state.h"

// Builds the selection and insert switches and keeps the tool bar, the menu checks and the mode
// fields in step. Both ways of choosing a selection mode meet in SelectionSwitchClick, which works
// out the new mode and passes it to ChangeSelectionMode; insert mode meets in ToolButton77Click,
// which also refreshes the painting panel. InstallEditingCommands then attaches the mesh editor
// and the step pages, so it has to run after both have been made. Edit1, File1, Exit1 and Runner
// must exist before the first method is called.
void TForm1::BuildEditingCommands() {
  // The main tool bar's switches.
  ToolBar3 = new TSelectionBar(Lighting1, *Runner, this);
  addToolBar(ToolBar3);
  connect(ToolBar3, &TSelectionBar::SelectionClicked, this,
          [this](int Tag) { SelectionSwitchClick(Tag); });
  connect(ToolBar3, &TSelectionBar::InsertClicked, this, [this] { ToolButton77Click(true); });

  // Edit > Selection type, Insert mode, Light schemes; File > VXMfile info.
  Edit1->addSeparator();
  Selectiontype1 = Edit1->addMenu(QStringLiteral("Selection type"));
  Selectiontype1->setObjectName(QStringLiteral("Selectiontype1"));
  // The tag is what SelectionSwitchClick receives, the same kind of number the tool bar sends with
  // SelectionClicked.
  const auto Item = [this](const char* Name, const char* Caption, int Tag) {
    QAction* A = Selectiontype1->addAction(QLatin1String(Caption));
    A->setObjectName(QLatin1String(Name));
    A->setCheckable(true);
    A->setData(Tag);
    connect(A, &QAction::triggered, this,
            [this, A] { Runner->Run([this, A] { ToolButton72Click(A); }); });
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
          [this] { Runner->Run([this] { ToolButton77Click(false); }); });
  Lightschemes1 = Edit1->addAction(QStringLiteral("Light schemes ..."));
  Lightschemes1->setObjectName(QStringLiteral("Lightschemes1"));
  Lightschemes1->setEnabled(false);
  VXMeditinfo1 = new QAction(QStringLiteral("VXMfile info ..."), this);
  VXMeditinfo1->setObjectName(QStringLiteral("VXMeditinfo1"));
  File1->insertAction(Exit1, VXMeditinfo1);
  connect(VXMeditinfo1, &QAction::triggered, this,
          [this] { Runner->Run([this] { VXMeditinfo1Click(); }); });
  // Comes last because it sets the checks of the actions made above. The start state is points
  // without the visible-only limit: "select points" is checked, the other two are not.
  ChangeSelectionMode(true, true);
}

void TForm1::InstallEditingCommands() {
  if (!MsEd1) return;
  // The editor's own check handling replaces the plain rebuild.
  disconnect(&MeshLists->FaceGroups, &TModelListModel::CheckChanged, this, nullptr);
  connect(&MeshLists->FaceGroups, &TModelListModel::CheckChanged, this, [this] {
    // The editor is tested again because the connection can outlive it.
    if (MsEd1) MsEd1->GroupsListClickCheck();
  });

  // The step pages are made by their own module; they may be absent.
  if (auto* Pages = findChild<QTabWidget*>(QStringLiteral("PageControl2")))
    connect(Pages, &QTabWidget::currentChanged, this,
            [this] { Runner->Run([this] { PageControl2Change(); }); });
}

// The third item shows the opposite of All. For Points = false and All = false, "select triangles"
// and "select only visible" are checked and "select points" is not. setChecked does not emit
// triggered, so updating the items does not run ToolButton72Click again.
void TForm1::ChangeSelectionMode(bool Points, bool All) {
  SelectionMode = SelectionModeFromFlags(Points, All);
  if (ToolBar3) ToolBar3->ShowSelectionMode(Points, All);
  if (selectpoints1) selectpoints1->setChecked(Points);
  if (selecttriangles2) selecttriangles2->setChecked(!Points);
  if (selectall1) selectall1->setChecked(!All);
}

void TForm1::ToolButton72Click(QAction* Sender) {
  if (!Sender) return;
  bool Ok = false;
  const int Tag = Sender->data().toInt(&Ok);
  // Without the Ok test, an action with no number in its data would read as 0, the tag of "select
  // points".
  if (Ok) SelectionSwitchClick(Tag);
}

void TForm1::SelectionSwitchClick(int Tag) {
  uint8_t Mode = 0;
  // On false the click changes nothing, and Mode must not be used.
  if (!SelectionModeAfterClick(Tag, SelectionMode, Mode)) return;
  ChangeSelectionMode(SelectionModePoints(Mode), SelectionModeAll(Mode));
}

// A click on the menu item or F3 has already flipped the checkable action when triggered arrives,
// so false just reads it. The tool bar button has not touched the action, so true flips it here
// first. The action's check is thus the source of InsertMode in both cases.
void TForm1::ToolButton77Click(bool FromToolButton) {
  if (!Insertmode1) return;
  if (FromToolButton) Insertmode1->setChecked(!Insertmode1->isChecked());
  InsertMode = Insertmode1->isChecked();
  if (ToolBar3) ToolBar3->ShowInsertMode(InsertMode);
  UpdatePaintingPanel();
}

void TForm1::UpdatePaintingPanel() {
  // The painting panel belongs to the texture editor; without it there is nothing to show.
  auto* Panel35 = findChild<QWidget*>(QStringLiteral("Panel35"));
  // Leaving here also skips the Undo and Redo update below.
  if (!Panel35 || !Scene3D || !Scene3D->A4View) return;
  const bool Show =
      PaintingPanelVisible(Scene3D->TextureEditorMode, InsertMode, Scene3D->A4View->ActiveViewport);
  // Edit > Undo and Redo take paint strokes back even when the model's history is empty.
  if (Undo1 != nullptr && Redo1 != nullptr) {
    Undo1->setEnabled(Show || Doc->Undo.Undo1().Enabled);
    Redo1->setEnabled(Show || Doc->Undo.Redo1().Enabled);
  }
  // isVisibleTo tells whether the panel would show along with the window, so the comparison also
  // holds while the window itself is hidden. The Undo and Redo update stands above this return
  // because it is needed even when the panel does not change.
  if (Panel35->isVisibleTo(this) == Show) return;
  Panel35->setVisible(Show);
  if (Scene3D->A4View->FourViews) Scene3D->A4View->ToggleFourViews(true);
}

void TForm1::PageControl2Change() {
  auto* Pages = findChild<QTabWidget*>(QStringLiteral("PageControl2"));
  auto* All = findChild<QWidget*>(QStringLiteral("TabSheet6"));
  auto* Mouse = findChild<QWidget*>(QStringLiteral("TabSheet16"));
  auto* Panel1 = findChild<QWidget*>(QStringLiteral("Panel1"));
  auto* Pivot = findChild<QWidget*>(QStringLiteral("CheckBox2"));
  auto* Drop = findChild<QWidget*>(QStringLiteral("RxSpeedButton3"));
  if (!Pages || !Pivot || !Drop) return;
  QWidget* Page = Pages->currentWidget();
  // setParent hides a widget, so show() is needed after each move to another page.
  const auto MoveTo = [](QWidget* W, QWidget* Parent, int Top) {
    W->setParent(Parent);
    W->move(W->x(), Top);
    W->show();
  };
  if (Page && Page == All) {
    MoveTo(Pivot, All, 50);
    MoveTo(Drop, All, 48);
  } else if (Page && Page == Mouse && Panel1) {
    // Turns a top measured on the page into one inside Panel1. With Panel1 at y = 10, Shift is 16,
    // and controls coming from tops 50 and 48 land at 34 and 32. The y values are read before
    // MoveTo changes the parent. On other pages the controls stay where they are.
    const int Shift = Panel1->y() + 6;
    MoveTo(Pivot, Panel1, Pivot->y() - Shift);
    MoveTo(Drop, Panel1, Drop->y() - Shift);
  }
}

void TForm1::VXMeditinfo1Click() {
  if (!FileCommands_->Files) return;
  // The dialog edits a copy, so cancelling leaves the document's text untouched.
  std::string Text = FileCommands_->Files->Document.InfoText;
  if (Dialogs_->AskInfoText(this, Text)) FileCommands_->Files->Document.InfoText = Text;
}
