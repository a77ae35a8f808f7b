// The main window's editing commands: the points, triangles and face-group tool bars of the
// model page, the selection-mode and insert-mode switches, the lighting button, the model's info
// editor, the relocation of the pivot controls between the step pages, the points list's row
// handlers and the forwarders that other modules call.

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QEvent>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/editing_modes.h"
#include "app/file_dispatch.h"
#include "app/key_state.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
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

namespace {

// Connects the model page's tool bars, the selection and insert switches and the two mesh lists to
// the editing controller in MsEd1. BuildEditingCommands creates the actions, and their handlers
// look for the controller only when clicked, so the bars can exist before it does.
// InstallEditingCommands needs the controller: it hands it callbacks for keys, dialogs, materials
// and display state, then connects the lists. Selection mode and insert mode are each shown on the
// tool bar and in the Edit menu, and one method per mode keeps both places in step. The short
// methods at the end pass calls on to the controller or return a fixed value without one.
QString FromModel(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

// A press of exactly the middle button, without modifier keys, on a list's row.
class TMiddleClickFilter : public QObject {
 public:
  // The list is the filter's QObject parent, so the filter is deleted with it and FView stays
  // valid for the filter's whole life.
  TMiddleClickFilter(QListView* View, std::function<void(int32_t Row)> OnMiddle)
      : QObject(View), FView(View), FOnMiddle(std::move(OnMiddle)) {
    // An item view gets its mouse presses on the viewport, so a filter on the view itself would
    // miss them.
    View->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::MouseButtonPress) {
      auto* Mouse = static_cast<QMouseEvent*>(Event);
      // buttons() is the whole set of buttons held down, so a middle press while the left button
      // is held does not match and goes on to the list as usual.
      if (Mouse->buttons() == Qt::MiddleButton && Mouse->modifiers() == Qt::NoModifier) {
        const QModelIndex Index = FView->indexAt(Mouse->position().toPoint());
        // A press below the last row gives an invalid index and is reported as row -1, so the
        // callback must accept -1.
        FOnMiddle(Index.isValid() ? Index.row() : -1);
        // Returning true stops the press here, so the list does not change its selection or
        // current row because of it.
        return true;
      }
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  QListView* FView;
  std::function<void(int32_t)> FOnMiddle;
};

// The points list's rows drawn by the controller.
class TPointsListDelegate : public QStyledItemDelegate {
 public:
  // Takes a function that finds the controller, not a pointer to it, so each paint uses the
  // controller that exists at that moment.
  TPointsListDelegate(QObject* Parent, std::function<TMsEdit*()> Editor)
      : QStyledItemDelegate(Parent), FEditor(std::move(Editor)) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    TMsEdit* Ed = FEditor();
    // With no controller the row falls back to Qt's standard drawing.
    if (!Ed) {
      QStyledItemDelegate::paint(Painter, Option, Index);
      return;
    }
    // The controller draws straight on the painter and bypasses the style's item drawing, so the
    // list's font has to be set here.
    Painter->setFont(Option.font);
    Ed->PointsListDrawItem(*Painter, Index.row(), Option.rect);
  }

 private:
  std::function<TMsEdit*()> FEditor;
};

// A tool button of one of the model page's tool bars.
struct TButton {
  // Address of the window's own pointer for this button; Fill writes the new action through it, so
  // one table both describes the buttons and sets the members.
  QAction** Member;
  const char* Name;
  const char* Caption;
  // Tool tip text in which '\r' marks a line break; Fill turns it into '\n'.
  const char* Hint;
  // The controller's command; null for a command not available yet (the button is disabled).
  void (TMsEdit::*Command)();
};

}  // namespace

// Edit1, File1 and Exit1 are used without a check, so the main menu must be built before this
// runs. The lists may be missing: their bars are then made on hidden panels.
void TForm1::BuildEditingCommands() {
  // The model page's lists get their tool bars above them.
  auto* Lists = qobject_cast<QSplitter*>(ListView1 ? ListView1->parentWidget() : nullptr);
  // Puts a panel where the list was in the splitter, with the tool bar on top and the list under
  // it. Without a splitter or list the bar still gets a panel, hidden on the window, so the code
  // that fills it always has a valid bar.
  const auto Bar = [this, Lists](QWidget* List, const char* Name) {
    auto* Panel = new QWidget;
    auto* Layout = new QVBoxLayout(Panel);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    auto* ToolBar = new QToolBar(Panel);
    ToolBar->setObjectName(QLatin1String(Name));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Layout->addWidget(ToolBar);
    if (Lists && List) {
      // The index is read before anything moves. For a list at index 1, the panel goes in at 1 and
      // pushes the list to 2; moving the list into the panel then takes it out of the splitter,
      // and the panel keeps place 1.
      const int At = Lists->indexOf(List);
      Lists->insertWidget(At, Panel);
      List->setParent(Panel);
      Layout->addWidget(List);
    } else {
      Panel->setParent(this);
      Panel->hide();
    }
    return ToolBar;
  };
  ToolBar4 = Bar(CheckListBox1, "ToolBar4");
  ToolBar1 = Bar(ListView1, "ToolBar1");
  ToolBar2 = Bar(ListView2, "ToolBar2");

  // Makes one action per table row, in table order, and stores it in the window's member. It
  // serves bars of any of the lists because the row itself carries the command.
  const auto Fill = [this](QToolBar* ToolBar, std::initializer_list<TButton> Buttons) {
    for (const TButton& B : Buttons) {
      QAction* A = ToolBar->addAction(QLatin1String(B.Caption));
      A->setObjectName(QLatin1String(B.Name));
      A->setToolTip(QString::fromUtf8(B.Hint).replace(QLatin1Char('\r'), QLatin1Char('\n')));
      // A row without a command still gets its button, but disabled and with no handler.
      A->setEnabled(B.Command != nullptr);
      if (B.Command) {
        // Copied to a local because the handler outlives the table: the initializer list is gone
        // when Fill returns, so a captured reference to B would dangle.
        const auto Command = B.Command;
        connect(A, &QAction::triggered, this, [this, Command] {
          Guarded([this, Command] {
            // The controller is looked up at the click, so a button pressed while there is none
            // does nothing.
            if (MsEd1) (MsEd1.get()->*Command)();
          });
        });
      }
      *B.Member = A;
    }
  };
  Fill(ToolBar4,
       {{&ToolButton38, "ToolButton38", "Update", "Update", &TMsEdit::UpdateGroupsAndRebuild},
        {&ToolButton39, "ToolButton39", "Insert", "Insert", nullptr},
        {&ToolButton70, "ToolButton70", "Clone", "Clone\r+Shift - clone to another mesh ...",
         &TMsEdit::CloneOrCopyFaceGroup},
        {&ToolButton40, "ToolButton40", "Delete", "Delete", &TMsEdit::DeleteSelectedGroup},
        {&ToolButton43, "ToolButton43", "Up", "Move up", &TMsEdit::MoveGroupUp},
        {&ToolButton44, "ToolButton44", "Down", "Move down", &TMsEdit::MoveGroupDown},
        {&ToolButton45, "ToolButton45", "Rename", "Rename ... (F2)", &TMsEdit::RenameSelectedGroup},
        {&ToolButton63, "ToolButton63", "Material", "Change material ...",
         &TMsEdit::ChangeGroupMaterials}});
  // Inserting a group takes arguments, so it does not fit the table's argument-free command type.
  // Its row holds null, which left the button disabled; it is enabled and connected by hand here.
  ToolButton39->setEnabled(true);
  // Starts with an empty name, asks the user for one and records an undo point, as the three
  // arguments request.
  connect(ToolButton39, &QAction::triggered, this,
          [this] { Guarded([this] { InsertGroupMain("", true, true); }); });

  Fill(
      ToolBar1,
      {{&ToolButton1, "ToolButton1", "Update", "Update\rSynchronize TListBox",
        &TMsEdit::UpdatePointsList},
       {&ToolButton4, "ToolButton4", "Add",
        "Add point ...\r+Shift - at the work point\r+Ctrl - "
        "insert at the current row",
        &TMsEdit::AddPoint},
       {&ToolButton2, "ToolButton2", "Clone", "Clone selected points",
        &TMsEdit::CloneSelectedPoints},
       {&ToolButton3, "ToolButton3", "Delete", "Delete selected points",
        &TMsEdit::DeleteSelectedPoints},
       {&ToolButton5, "ToolButton5", "Up", "Move selected points up", &TMsEdit::MovePointsUp},
       {&ToolButton6, "ToolButton6", "Down", "Move selected points down", &TMsEdit::MovePointsDown},
       {&ToolButton9, "ToolButton9", "All", "Deselect/Select All",
        &TMsEdit::SelectDeselectAllPoints},
       {&ToolButton37, "ToolButton37", "Inv", "Inverse selection",
        &TMsEdit::InversePointsSelection},
       {&ToolButton24, "ToolButton24", "Trigs",
        "Select triangles with 1 or more selected points\r+Shift - Select triangles with 2 or "
        "more selected points\r+Control - Select triangles with 3 or more selected points",
        &TMsEdit::SelectTrianglesWithSelectedPoints},
       {&ToolButton34, "ToolButton34", "Trigs3",
        "Select triangles with \rexactly 3 selected points",
        &TMsEdit::SelectTrianglesWithThreeSelectedPoints},
       {&ToolButton26, "ToolButton26", "Combine",
        "Combine selected nearest points ...\r+Shift - calc point distance", nullptr},
       {&ToolButton27, "ToolButton27", "Unused", "Delete unused selected points", nullptr},
       {&ToolButton8, "ToolButton8", "Snap",
        "Snap selected points together ...\r+Shift - snap to grid\r+Ctrl - move to nearest "
        "point\r+Alt - keep distance to Work point.",
        nullptr},
       {&ToolButton59, "ToolButton59", "Mirror",
        "Mirror ...\rSpecial rotation for selected points\r+Shift - default matrix <-> "
        "point-axis matrix",
        nullptr},
       {&ToolButton41, "ToolButton41", "Delaunay", "Create triangles from selected points",
        nullptr}});

  // The triangle commands add their own buttons (once); the mesh library's commands that are not
  // available yet get a row of their own under them.
  AddTriangleToolButtons(ToolBar2);
  // Made on the same panel as ToolBar2, so that it can join that panel's layout and move and hide
  // with it.
  auto* LibraryBar = new QToolBar(ToolBar2->parentWidget());
  LibraryBar->setObjectName(QStringLiteral("ToolBar2Library"));
  LibraryBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // In that layout ToolBar2 is item 0 and the list, if there is one, item 1. Inserting at 1 puts
  // this row between them and moves the list to 2.
  if (auto* Layout = qobject_cast<QVBoxLayout*>(ToolBar2->parentWidget()->layout()))
    Layout->insertWidget(1, LibraryBar);
  Fill(LibraryBar,
       {{&ToolButton21, "ToolButton21", "Sub4",
         "Subdivide each of selected\rtriangles to 4 parts\r+Shift - with normals", nullptr},
        {&ToolButton51, "ToolButton51", "Join",
         "Join selected triangles\r+Shift - joint selected triangles Type 2.", nullptr},
        {&ToolButton64, "ToolButton64", "Contour",
         "Build a contour ...\r+Shift - \"Hollow\" function", nullptr},
        {&ToolButton17, "ToolButton17", "Texturate", "Texturate 2 selected triangles", nullptr}});
  // The texturing of two triangles is reached through its forwarder only.
  ToolButton17->setVisible(false);

  // The main tool bar's switches.
  ToolBar3 = addToolBar(QStringLiteral("Selection"));
  ToolBar3->setObjectName(QStringLiteral("ToolBar3"));
  ToolBar3->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The tag is stored as the action's data, which is how ToolButton72Click tells the switches
  // apart.
  const auto Switch = [this](const char* Name, const char* Caption, const char* Hint, int Tag) {
    QAction* A = ToolBar3->addAction(QLatin1String(Caption));
    A->setObjectName(QLatin1String(Name));
    A->setToolTip(QLatin1String(Hint));
    A->setCheckable(true);
    A->setData(Tag);
    return A;
  };
  ToolButton72 = Switch("ToolButton72", "Vertex", "Select vertex by mouse ( F1 )", 0);
  ToolButton60 = Switch("ToolButton60", "Triangles", "Select triangles by mouse ( F1 )", 1);
  // The tags 0 and 1 are shared with the Edit menu's items, but this switch has 3 where its menu
  // counterpart has 2. Both values reach SelectionModeAfterClick unchanged, so a tag must not be
  // altered without looking there.
  ToolButton74 =
      Switch("ToolButton74", "Visible", "Enable: select only visible vertex/triangles ( F2 )", 3);
  // Its tag is not read: this switch is left out of the loop below and has a handler of its own.
  ToolButton77 = Switch("ToolButton77", "Insert", "Enable : Insert points/triangles mode", -1);
  ToolButton7 = new QToolButton(ToolBar3);
  ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
  ToolBar3->addWidget(ToolButton7);
  // The button shows the menu item's state: it takes Lighting1's check and runs its handler.
  if (Lighting1) ToolButton7->setDefaultAction(Lighting1);
  ToolButton10 = ToolBar3->addAction(QStringLiteral("Light schemes"));
  ToolButton10->setObjectName(QStringLiteral("ToolButton10"));
  ToolButton10->setToolTip(QStringLiteral("Light schemes ..."));
  ToolButton10->setEnabled(false);
  for (QAction* A : {ToolButton72, ToolButton60, ToolButton74})
    connect(A, &QAction::triggered, this,
            [this, A] { Guarded([this, A] { ToolButton72Click(A); }); });
  connect(ToolButton77, &QAction::triggered, this,
          [this] { Guarded([this] { ToolButton77Click(ToolButton77); }); });

  // Edit > Selection type, Insert mode, Light schemes; File > VXMfile info.
  Edit1->addSeparator();
  Selectiontype1 = Edit1->addMenu(QStringLiteral("Selection type"));
  Selectiontype1->setObjectName(QStringLiteral("Selectiontype1"));
  // The menu's counterpart of Switch; it also connects the item, since all of the items made with
  // it go to ToolButton72Click.
  const auto Item = [this](const char* Name, const char* Caption, int Tag) {
    QAction* A = Selectiontype1->addAction(QLatin1String(Caption));
    A->setObjectName(QLatin1String(Name));
    A->setCheckable(true);
    A->setData(Tag);
    connect(A, &QAction::triggered, this,
            [this, A] { Guarded([this, A] { ToolButton72Click(A); }); });
    return A;
  };
  selectpoints1 = Item("selectpoints1", "select points", 0);
  selecttriangles2 = Item("selecttriangles2", "select triangles", 1);
  selectall1 = Item("selectall1", "select only visible", 2);
  Insertmode1 = Edit1->addAction(QStringLiteral("Insert mode"));
  Insertmode1->setObjectName(QStringLiteral("Insertmode1"));
  Insertmode1->setCheckable(true);
  // The shortcut belongs to the menu item, so F3 reaches ToolButton77Click with Insertmode1 as the
  // sender and its check already flipped by Qt.
  Insertmode1->setShortcut(QKeySequence(Qt::Key_F3));
  connect(Insertmode1, &QAction::triggered, this,
          [this] { Guarded([this] { ToolButton77Click(Insertmode1); }); });
  Lightschemes1 = Edit1->addAction(QStringLiteral("Light schemes ..."));
  Lightschemes1->setObjectName(QStringLiteral("Lightschemes1"));
  Lightschemes1->setEnabled(false);
  VXMeditinfo1 = new QAction(QStringLiteral("VXMfile info ..."), this);
  VXMeditinfo1->setObjectName(QStringLiteral("VXMeditinfo1"));
  // Inserted before Exit1, so Exit stays below it in the File menu.
  File1->insertAction(Exit1, VXMeditinfo1);
  connect(VXMeditinfo1, &QAction::triggered, this,
          [this] { Guarded([this] { VXMeditinfo1Click(); }); });
  // Kept as a replaceable function, so VXMeditinfo1Click depends only on its contract: it edits
  // the text in place and returns true to accept it.
  AskInfoText = [this](std::string& Text) {
    return EditMemoDialog(QStringLiteral("Info editor"), QStringLiteral("Edit VXM-file info:"),
                          Text, 48, false, true);
  };
  // Starts with points selected and hidden ones included. It comes last because it sets the checks
  // of all six switches, and those still null would be skipped.
  ChangeSelectionMode(true, true);
}

// Call it after the controller and MeshLists exist, and once only: a second call would add the
// connections and click filters again, and each event would be handled twice.
void TForm1::InstallEditingCommands() {
  if (!MsEd1) return;
  TMsEdit& E = *MsEd1;
  TMsEdit::TPointGroupSide& G = E.GroupSide;
  // The key is read when the controller asks, not now, so a command sees the modifiers held while
  // it runs.
  G.CtrlDown = [] { return IsKeyDown(TStateKey::Ctrl); };
  G.AltDown = [] { return IsKeyDown(TStateKey::Alt); };
  G.WorkPointPosition = [this] { return Doc->WorkPoint.Position; };
  G.InputQueryThreeSingles = [](const std::string& Caption, const std::string& Prompt,
                                TAffineVector& V) {
    // The leading :: names the free dialog function outright, so a member of the window with the
    // same name cannot be picked instead.
    return ::InputQueryThreeSingles(FromModel(Caption), FromModel(Prompt), V[0], V[1], V[2],
                                    -1000000, 1000000, -1000000, 1000000, -1000000, 1000000, 1, 1,
                                    1);
  };
  G.InputQueryTwoCombos = [](const std::string& Caption, const std::string& Prompt,
                             const std::string& Label2, const std::string& Items1,
                             const std::string& Items2, int32_t& I1, int32_t& I2) {
    return ::InputQueryTwoCombos(FromModel(Caption), FromModel(Prompt), FromModel(Label2), Items1,
                                 Items2, I1, I2);
  };
  G.InputQueryTwoLists = [](const std::string& Caption, const std::string& Prompt,
                            const std::string& Label2, const std::string& Items1,
                            const std::string& Items2, int32_t& I1, int32_t& I2, int32_t Rows) {
    return ::InputQueryTwoLists(FromModel(Caption), FromModel(Prompt), FromModel(Label2), Items1,
                                Items2, I1, I2, Rows);
  };
  // Takes the scene's material library if there is a scene, otherwise the one of the loaded files.
  // With neither, the result is an empty list. The names keep the library's order.
  G.MaterialNames = [this] {
    std::vector<std::string> Names;
    const TGLMaterialLibrary* Library =
        Scene3D ? &Scene3D->GLMaterialLibrary : (Files ? Files->Materials : nullptr);
    if (Library)
      for (const auto& M : Library->Materials()) Names.push_back(M->Name);
    return Names;
  };
  // Reports viewport 0 while the scene or its view does not exist.
  G.ActiveViewport = [this] {
    return Scene3D && Scene3D->A4View ? Scene3D->A4View->ActiveViewport : 0;
  };
  // Tells whether the displayed copy still has the same layout as the current mesh. Only counts
  // are compared, so a moved point does not make a difference, but an added or deleted one does.
  G.CurrentDisplayMatches = [this] {
    if (!DisplayCopies || !DisplayCopies->Current || Doc->MeshCur < 0 ||
        Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
      return false;
    const TMeshObjectList& Objects = DisplayCopies->Current->MeshObjects;
    if (Objects.Empty()) return false;
    const TMeshObject& O = *Objects[0];
    const TMeshA& M = Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)];
    // The number of groups must be compared before the loop, which uses the copy's group index to
    // read M.FaceG and would otherwise run past its end.
    if (O.Vertices.Count() != static_cast<int32_t>(M.Points.size()) ||
        O.TexCoords.Count() != static_cast<int32_t>(M.Textr1[0].size()) ||
        O.FaceGroups.Count() != static_cast<int32_t>(M.FaceG.size()))
      return false;
    // Totals are not enough: a copy with groups of 10 and 2 triangles against a mesh with 9 and 3
    // has 12 in both, yet the first group differs and the answer is false.
    for (int32_t g = 0; g < O.FaceGroups.Count(); ++g)
      if (O.FaceGroups.Items(g)->TriangleCount() !=
          static_cast<int32_t>(M.FaceG[static_cast<size_t>(g)].FgTrig.size()))
        return false;
    return true;
  };

  // The points list: its selection is the points' selection, its rows are drawn by the
  // controller, a middle click flies to the point.
  if (ListView1) {
    // A view does not own its delegate, so the list is also given as the parent, which frees it.
    ListView1->setItemDelegate(new TPointsListDelegate(ListView1, [this] { return MsEd1.get(); }));
    // Listens to the selection model and not to clicks, so selections made by keyboard or by code
    // reach the controller too.
    connect(MeshLists->Points.Selection(), &QItemSelectionModel::selectionChanged, this, [this] {
      Guarded([this] {
        if (MsEd1) MsEd1->PointsListChange();
      });
    });
    // Not stored anywhere: the filter makes itself a child of the list, which deletes it.
    new TMiddleClickFilter(ListView1, [this](int32_t Row) {
      Guarded([this, Row] {
        if (MsEd1) MsEd1->PointsListMouseDown(true, Row);
      });
    });
  }
  if (CheckListBox1) {
    // Goes through the window's ClickOnGroups, the same forwarder other code uses, so both take
    // one path to the controller.
    connect(CheckListBox1, &QListView::clicked, this,
            [this] { Guarded([this] { ClickOnGroups(); }); });
    new TMiddleClickFilter(CheckListBox1, [this](int32_t Row) {
      Guarded([this, Row] {
        if (MsEd1) MsEd1->GroupsListMouseDown(true, Row);
      });
    });
  }
  // The row that changed is dropped, since GroupsListClickCheck takes no argument.
  MeshLists->FaceGroups.OnCheckChanged = [this](int32_t) {
    if (MsEd1) MsEd1->GroupsListClickCheck();
  };

  // The step pages are made by their own module; they may be absent.
  if (auto* Pages = findChild<QTabWidget*>(QStringLiteral("PageControl2")))
    connect(Pages, &QTabWidget::currentChanged, this,
            [this] { Guarded([this] { PageControl2Change(); }); });
}

// Sets the mode and shows it on both sets of switches. With Points true and All false, Vertex and
// "select points" are checked, Triangles and "select triangles" are cleared, and both visible-only
// items are checked, as they show the opposite of All. setChecked does not emit triggered, so no
// click handler runs again from here.
void TForm1::ChangeSelectionMode(bool Points, bool All) {
  SelectionMode = SelectionModeFromFlags(Points, All);
  if (ToolButton72) ToolButton72->setChecked(Points);
  if (ToolButton60) ToolButton60->setChecked(!Points);
  if (ToolButton74) ToolButton74->setChecked(!All);
  if (selectpoints1) selectpoints1->setChecked(Points);
  if (selecttriangles2) selecttriangles2->setChecked(!Points);
  if (selectall1) selectall1->setChecked(!All);
}

// Shared by three tool bar switches and three menu items: the tag says what was clicked, and
// SelectionModeAfterClick works out the new mode from it and the current one.
void TForm1::ToolButton72Click(QAction* Sender) {
  if (!Sender) return;
  bool Ok = false;
  const int Tag = Sender->data().toInt(&Ok);
  uint8_t Mode = 0;
  // An action without a numeric tag, or a click that yields no new mode, leaves SelectionMode as
  // it was.
  if (!Ok || !SelectionModeAfterClick(Tag, SelectionMode, Mode)) return;
  // Qt has flipped only the clicked item's own check, so all six are set again from the mode; a
  // click on Triangles thus also clears Vertex in both places.
  ChangeSelectionMode(SelectionModePoints(Mode), SelectionModeAll(Mode));
}

// Insertmode1's check is the master state; InsertMode and the tool button are copied from it.
void TForm1::ToolButton77Click(QAction* Sender) {
  if (!Insertmode1) return;
  // A menu click has already flipped Insertmode1, but a tool bar click has not, so only that one
  // flips it here. From off, a tool bar click gives on, then InsertMode and the button follow.
  if (Sender == ToolButton77) Insertmode1->setChecked(!Insertmode1->isChecked());
  InsertMode = Insertmode1->isChecked();
  if (ToolButton77) ToolButton77->setChecked(InsertMode);
  // Whether the painting panel is shown depends on InsertMode, so it must be worked out after the
  // new value is set.
  UpdatePaintingPanel();
}

void TForm1::UpdatePaintingPanel() {
  // The painting panel belongs to the texture editor; without it there is nothing to show.
  auto* Panel35 = findChild<QWidget*>(QStringLiteral("Panel35"));
  if (!Panel35 || !Scene3D || !Scene3D->A4View) return;
  const bool Show =
      PaintingPanelVisible(Scene3D->TextureEditorMode, InsertMode, Scene3D->A4View->ActiveViewport);
  // isVisibleTo ignores whether the window itself is on screen, so a hidden window does not look
  // like a change. Stopping here when nothing differs also keeps the four-view call below from
  // running needlessly.
  if (Panel35->isVisibleTo(this) == Show) return;
  Panel35->setVisible(Show);
  if (Scene3D->A4View->FourViews) Scene3D->A4View->ToggleFourViews(true);
}

// The widgets are found by name at each call because the pages are built elsewhere. Without the
// tab control or either of the two moved controls nothing happens.
void TForm1::PageControl2Change() {
  auto* Pages = findChild<QTabWidget*>(QStringLiteral("PageControl2"));
  auto* All = findChild<QWidget*>(QStringLiteral("TabSheet6"));
  auto* Mouse = findChild<QWidget*>(QStringLiteral("TabSheet16"));
  auto* Panel1 = findChild<QWidget*>(QStringLiteral("Panel1"));
  auto* Pivot = findChild<QWidget*>(QStringLiteral("CheckBox2"));
  auto* Drop = findChild<QWidget*>(QStringLiteral("RxSpeedButton3"));
  if (!Pages || !Pivot || !Drop) return;
  QWidget* Page = Pages->currentWidget();
  // Qt hides a widget when its parent changes, so show() is needed after the move.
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

// The dialog works on a copy, which is stored only when it is accepted; cancelling leaves the
// document's text untouched.
void TForm1::VXMeditinfo1Click() {
  if (!Files || !AskInfoText) return;
  std::string Text = Files->Document.InfoText;
  if (AskInfoText(Text)) Files->Document.InfoText = Text;
}

// Works without the controller. The :: is essential: without it the method would call itself
// without end.
void TForm1::InverseNormalsForPrim(TMeshA& Mesh, int32_t Group, int32_t First) {
  ::InverseNormalsForPrim(Mesh, Group, First);
}

void TForm1::InsertGroupMain(const std::string& Name, bool AskName, bool AddUndo) {
  if (MsEd1) MsEd1->InsertGroupMain(Name, AskName, AddUndo);
}

// Returns -1 when there is no controller to insert the group.
int32_t TForm1::InsertGroup(int32_t Position, const std::string& Name, bool AskName, bool AddUndo) {
  return MsEd1 ? MsEd1->InsertGroup(Position, Name, AskName, AddUndo) : -1;
}

// Without a controller the result is -2, not the -1 that InsertGroup and GruoupRename give.
int32_t TForm1::DeleteGroup(int32_t Index) {
  return MsEd1 ? MsEd1->DeleteGroup(Index) : -2;
}

int32_t TForm1::GruoupRename(int32_t Index) {
  return MsEd1 ? MsEd1->RenameGroup(Index) : -1;
}

void TForm1::ClickOnGroups() {
  if (MsEd1) MsEd1->ClickOnGroups();
}

void TForm1::UpdatePointEditor() {
  if (MsEd1) MsEd1->UpdatePointEditor();
}

void TForm1::DeletePoint(int32_t Index, bool Refresh, bool DeleteTriangles) {
  if (MsEd1) MsEd1->DeletePoint(Index, Refresh, DeleteTriangles);
}

// Calls a static method, so unlike its neighbours it also works while MsEd1 is null.
void TForm1::OptimizeBoneW(TMeshAs& Meshes, int32_t Index) {
  TMsEdit::OptimizeBoneW(Meshes, Index);
}

// False also means that there was no controller, in which case nothing was swapped.
bool TForm1::SwapPoints(int32_t A, int32_t B) {
  return MsEd1 && MsEd1->SwapPoints(A, B);
}
