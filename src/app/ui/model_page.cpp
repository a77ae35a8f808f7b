/*
 * Builds a vertical splitter of lists, tool bars and element editors, and turns what the user does
 * there into calls on the mesh or texture editor or into signals for the owner. The constructor
 * makes the lists first, because the tool bars, the point editors and the handlers attach to
 * widgets that BuildLists has made. FEditor refers to the owner's pointer, which may still be
 * empty while the page is built, so it is tested again on each use. The handlers connected here do
 * their work inside FRunner.Run, while painting asks the editor directly. In the other direction
 * the owner calls the Show and Set methods, which fill the editors and must not be mistaken for
 * edits by the user.
 */
#include "app/ui/model_page.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

#include "app/ui/tool_bar_table.h"
#include "common/model_text.h"
#include "common/ui/float_edit_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "meshedit/command_runner.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "meshedit/point_editors.h"
#include "meshedit/ui/record_list_view.h"
#include "meshedit/ui/texture_point_picker.h"
#include "texture/tx_edit.h"

namespace {

// A records list: its rows' selection is the records'.
QListView* NewRecordList(const char* Name, TModelListModel& Model) {
  // The view has no parent yet; PutToolBarAbove gives it one when it places the list in its panel.
  auto* View = new TRecordListView(Model);
  View->setObjectName(QLatin1String(Name));
  return View;
}

// A list with its tool bar above it, in a panel of their own.
QToolBar* PutToolBarAbove(QWidget* List, const char* Name, QWidget*& Panel) {
  // The panel is made without a parent and handed back through the reference. The caller must put
  // it into a splitter or a tab widget, which then owns it together with the tool bar and the
  // list.
  Panel = new QWidget;
  auto* Layout = new QVBoxLayout(Panel);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  auto* ToolBar = new QToolBar(Panel);
  ToolBar->setObjectName(QLatin1String(Name));
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  Layout->addWidget(ToolBar);
  List->setParent(Panel);
  Layout->addWidget(List);
  return ToolBar;
}

// A list whose current row, moved by a key (arrows, Page Up/Down, Home, End, a letter), is
// handed on as a click on it would be: the keyboard chooses the mesh or face group as the
// mouse does.
class TKeyMovedListView : public QListView {
 public:
  // May stay empty, in which case keys just move the row. AttachListHandlers sets it to the same
  // function that the list's clicked signal calls.
  std::function<void()> OnKeyMoved;

 protected:
  void keyPressEvent(QKeyEvent* Event) override {
    // The old index has to be taken before the base class handles the key, as that is what moves
    // the row. Up on row 0 leaves the index unchanged and calls nothing; Down from row 0 to row 1
    // calls OnKeyMoved once.
    const QModelIndex Before = currentIndex();
    QListView::keyPressEvent(Event);
    if (currentIndex() != Before && currentIndex().isValid() && OnKeyMoved) OnKeyMoved();
  }
};

// Calls its handler on every mouse press on the watched widget, which still gets the event.
class TMouseDownHook : public QObject {
 public:
  // The hook does not install itself: the caller passes it to installEventFilter of the widget to
  // watch. Parent only decides how long it lives.
  TMouseDownHook(QObject* Parent, std::function<void(const QMouseEvent&)> Handler)
      : QObject(Parent), FHandler(std::move(Handler)) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // The second press of a double click arrives as MouseButtonDblClick and so does not reach the
    // handler, unlike in TMiddleClickFilter below. The handler is called without a test, so it
    // must not be empty.
    if (Event->type() == QEvent::MouseButtonPress)
      FHandler(*static_cast<const QMouseEvent*>(Event));
    return QObject::eventFilter(Watched, Event);
  }

 private:
  std::function<void(const QMouseEvent&)> FHandler;
};

// A middle click: the middle button alone, no modifier key.
bool MiddleOnly(const QMouseEvent& E) {
  // buttons() holds the buttons that are down at that moment, including the one just pressed. A
  // middle press while the left button is held therefore gives two flags and fails the comparison.
  return E.buttons() == Qt::MiddleButton && E.modifiers() == Qt::NoModifier;
}

// A press of exactly the middle button, without modifier keys, on a list's row.
class TMiddleClickFilter : public QObject {
 public:
  // Installs itself on the viewport, since that is the widget of an item view that gets the mouse
  // events. The view is the parent, so callers can create the filter and drop the pointer.
  TMiddleClickFilter(QListView* View, std::function<void(int32_t Row)> OnMiddle)
      : QObject(View), FView(View), FOnMiddle(std::move(OnMiddle)) {
    View->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // A double click is a second press; the rows' selection is left alone either way.
    if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick) {
      auto* Mouse = static_cast<QMouseEvent*>(Event);
      if (MiddleOnly(*Mouse)) {
        // Positions in a viewport event are already in the coordinates indexAt expects. A click
        // below the last row gives an invalid index and is reported as row -1, so the handler has
        // to accept -1.
        const QModelIndex Index = FView->indexAt(Mouse->position().toPoint());
        FOnMiddle(Index.isValid() ? Index.row() : -1);
        // Returning true ends the event here: the view does not see the press and so cannot move
        // its current row or change the selection. Other presses go on to the view.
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
  // Takes a function rather than an editor pointer because the delegate is made with the page,
  // when the editor may not exist yet. Asking again at each paint picks the editor up as soon as
  // it is there.
  TPointsListDelegate(QObject* Parent, std::function<TMsEdit*()> Editor)
      : QStyledItemDelegate(Parent), FEditor(std::move(Editor)) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    TMsEdit* Ed = FEditor();
    // Without an editor the row falls back to the standard drawing from the list model.
    if (!Ed) {
      QStyledItemDelegate::paint(Painter, Option, Index);
      return;
    }
    // The editor is given just the painter, the row number and the rectangle, so the view's font
    // has to be on the painter before the call.
    Painter->setFont(Option.font);
    Ed->PointsListDrawItem(*Painter, Index.row(), Option.rect);
  }

 private:
  std::function<TMsEdit*()> FEditor;
};

// The value is read as 0xRRGGBB; QColor::fromRgb ignores the top byte and makes the colour opaque.
// For example 0x00FF0000 gives solid red, not a transparent one.
QColor Rgb(uint32_t C) {
  return QColor::fromRgb(C);
}

// Paints the triangles list's rows as the controller describes them.
class TTriangleRowDelegate : public QStyledItemDelegate {
 public:
  using TLook = std::function<TMsEdit::TTriangleRowLook(int32_t Row)>;
  // Look is called with the row number at each paint, so a row's colours and text are never kept
  // here and cannot go stale.
  TTriangleRowDelegate(TLook Look, QObject* Parent)
      : QStyledItemDelegate(Parent), Look_(std::move(Look)) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    const TMsEdit::TTriangleRowLook L = Look_ ? Look_(Index.row()) : TMsEdit::TTriangleRowLook{};
    // A look that is not Valid leaves the row to the standard delegate, which also covers a
    // delegate made without a look function.
    if (!L.Valid) {
      QStyledItemDelegate::paint(Painter, Option, Index);
      return;
    }
    const QRect R = Option.rect;
    // The view uses one painter for many rows, so the pen and brush set below are put back by
    // restore; otherwise they would carry over to the next row. The early return above comes
    // before save and needs no restore.
    Painter->save();
    Painter->fillRect(R, Rgb(L.Fill));
    Painter->setPen(L.WhiteText ? QColor(Qt::white) : Option.palette.color(QPalette::Text));
    Painter->drawText(R.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, FromModel(L.Text));
    if (L.Frame) {
      Painter->setBrush(Qt::NoBrush);
      Painter->setPen(Rgb(L.FrameColor));
      // A one-pixel outline reaches one pixel past the right and bottom of its QRect, hence -2
      // there against 1 at the left and top. In a row 100 pixels wide, numbered 0 to 99, the
      // adjusted rectangle starts at 1 with width 97 and the frame runs from 1 to 98, one pixel
      // inside on both sides.
      Painter->drawRect(R.adjusted(1, 1, -2, -2));
    }
    Painter->restore();
  }

 private:
  TLook Look_;
};

}  // namespace

// Editor is kept as a reference to the owner's unique_ptr, not as the pointer in it, so an editor
// created later is seen without telling the page. That unique_ptr, the lists and the runner must
// outlive the page. The order of the build calls matters: BuildPointEditors adds to the splitter
// made by BuildLists, and AttachListHandlers connects the lists and labels.
TModelPage::TModelPage(TModelLists& Lists, const std::unique_ptr<TMsEdit>& Editor,
                       TCommandRunner& Runner, QWidget* Parent)
    : QWidget(Parent), FRunner(Runner), FLists(Lists), FEditor(Editor) {
  setObjectName(QStringLiteral("TabSheet1"));
  BuildLists();
  BuildToolBars();
  BuildPointEditors();
  AttachListHandlers();
  auto* ModelLayout = new QVBoxLayout(this);
  ModelLayout->setContentsMargins(2, 2, 2, 2);
  ModelLayout->addWidget(FSplitter);
}

// The meshes above, the face groups of the current mesh below them, then the points, the
// triangles and the texture points of the current mesh.
void TModelPage::BuildLists() {
  FSplitter = new QSplitter(Qt::Vertical, this);
  CheckListBox2 = new TKeyMovedListView;
  CheckListBox2->setObjectName(QStringLiteral("CheckListBox2"));
  CheckListBox2->setModel(&FLists.Meshes);
  // Has to follow setModel, which gives the view a fresh selection model of its own. Sharing the
  // one from the model lists makes the current row in the view and in the lists the same thing.
  // The face group list below is set up in the same way.
  CheckListBox2->setSelectionModel(FLists.Meshes.Selection());
  CheckListBox1 = new TKeyMovedListView;
  CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
  CheckListBox1->setModel(&FLists.FaceGroups);
  CheckListBox1->setSelectionModel(FLists.FaceGroups.Selection());
  ListView1 = NewRecordList("ListView1", FLists.Points);
  ListView2 = NewRecordList("ListView2", FLists.Triangles);
  ListView3 = NewRecordList("ListView3", FLists.TexturePoints);

  // Middle clicks fly the camera: to a mesh of the list, to the whole model (the "mesh" label),
  // to the current face group (the "face" label).
  auto* MeshPanel = new QWidget(FSplitter);
  auto* MeshLayout = new QVBoxLayout(MeshPanel);
  MeshLayout->setContentsMargins(0, 0, 0, 0);
  Label28 = new QLabel(QStringLiteral("mesh"), MeshPanel);
  Label28->setObjectName(QStringLiteral("Label28"));
  MeshLayout->addWidget(Label28);
  ToolBar6 = new QToolBar(MeshPanel);
  ToolBar6->setObjectName(QStringLiteral("ToolBar6"));
  MeshLayout->addWidget(ToolBar6);
  CheckListBox2->setParent(MeshPanel);
  MeshLayout->addWidget(CheckListBox2);
  FSplitter->addWidget(MeshPanel);

  Label29 = new QLabel(QStringLiteral("face"), FSplitter);
  Label29->setObjectName(QStringLiteral("Label29"));
  FSplitter->addWidget(Label29);
  // indexOf finds the label only once it is in the splitter, so this comes after addWidget. The
  // label cannot be dragged shut, and the height limit below keeps it from taking space that the
  // lists can use.
  FSplitter->setCollapsible(FSplitter->indexOf(Label29), false);
  Label29->setMaximumHeight(Label29->sizeHint().height());

  QWidget* Panel = nullptr;
  ToolBar4 = PutToolBarAbove(CheckListBox1, "ToolBar4", Panel);
  FSplitter->addWidget(Panel);
  // The points and the texture points of the current mesh share a place: the page shown says
  // what the step panels move, points or texture coordinates.
  PageControl3 = new QTabWidget(FSplitter);
  PageControl3->setObjectName(QStringLiteral("PageControl3"));
  ToolBar1 = PutToolBarAbove(ListView1, "ToolBar1", TabSheet9);
  TabSheet9->setObjectName(QStringLiteral("TabSheet9"));
  PageControl3->addTab(TabSheet9, QStringLiteral("Points"));
  ToolBarTexCoords = PutToolBarAbove(ListView3, "ToolBarTexCoords", TabSheet10);
  TabSheet10->setObjectName(QStringLiteral("TabSheet10"));
  PageControl3->addTab(TabSheet10, QStringLiteral("Texture coord"));
  FSplitter->addWidget(PageControl3);
  // Connected after both tabs are in place. Adding the first tab already changes the current page
  // from none to index 0, and an earlier connection would emit PointsPageShown while the page is
  // still being built.
  connect(PageControl3, &QTabWidget::currentChanged, this, [this] {
    FRunner.Run([this] {
      if (PageControl3->currentWidget() == TabSheet10)
        emit TextureCoordPageShown();
      else
        emit PointsPageShown();
    });
  });
  // Panel is used again here: from now on it is the triangle list's panel, and the face group
  // panel belongs to the splitter.
  ToolBar2 = PutToolBarAbove(ListView2, "ToolBar2", Panel);
  // The mesh library's commands that are not available yet get a row of their own under the
  // triangle commands.
  ToolBar2Library = new QToolBar(Panel);
  ToolBar2Library->setObjectName(QStringLiteral("ToolBar2Library"));
  ToolBar2Library->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Index 0 is ToolBar2 and index 1 was the list, so inserting at 1 puts this bar between them and
  // moves the list to index 2. The cast holds because PutToolBarAbove gives its panels a
  // QVBoxLayout.
  static_cast<QVBoxLayout*>(Panel->layout())->insertWidget(1, ToolBar2Library);
  FSplitter->addWidget(Panel);

  // The proxy editor's panel takes the place of the face groups and the point lists while the
  // current mesh is a proxy mesh.
  for (int i = FSplitter->indexOf(Label29); i < FSplitter->count(); ++i)
    FMeshPanels.push_back(FSplitter->widget(i));
  // Created after the loop, so FMeshPanels holds the "face" label, the face group panel,
  // PageControl3 and the triangle panel, but not this one. The mesh list's panel lies before
  // Label29 and is left out too, so another mesh can be chosen while a proxy mesh is current.
  Panel34 = new QWidget(FSplitter);
  Panel34->setObjectName(QStringLiteral("Panel34"));
  Panel34->setMinimumSize(250, 560);
  auto* ProxyLayout = new QVBoxLayout(Panel34);
  ProxyLayout->setContentsMargins(0, 0, 0, 0);
  FSplitter->addWidget(Panel34);
  // The other widgets keep the default factor 0, so extra height goes to this panel while it is
  // shown.
  FSplitter->setStretchFactor(FSplitter->indexOf(Panel34), 1);
  Panel34->hide();
}

// Swaps the two sets of panels. PageControl2 is named separately because BuildPointEditors adds it
// after FMeshPanels was filled; tabs from AddEditorTab are hidden along with it. Widgets added
// through AddPanel are not touched and stay as they are in both states.
void TModelPage::ShowProxyPanel(bool Show) {
  for (QWidget* Panel : FMeshPanels) Panel->setVisible(!Show);
  PageControl2->setVisible(!Show);
  Panel34->setVisible(Show);
}

// The editor's command is a template argument, so each instance is an ordinary TModelPage method
// without parameters, the form the tool bar tables take beside methods such as InsertFaceGroup.
// While there is no editor the command does nothing.
template <void (TMsEdit::*Command)()>
void TModelPage::EditorCommand() {
  if (FEditor) (FEditor.get()->*Command)();
}

// The same forwarder for the texture editor. FTxEditor is separate from FEditor and may be null
// while the mesh editor is already working, so it has its own test.
template <void (TTxEdit::*Command)()>
void TModelPage::TextureCommand() {
  if (FTxEditor) (FTxEditor->*Command)();
}

// Has a method of its own because the call needs an argument, which TextureCommand cannot pass.
// The Shift key is read when the command runs.
void TModelPage::ToolButton65Click() {
  if (FTxEditor) FTxEditor->SelectDeselectTxCoords(FTxEditor->Host().ShiftDown());
}

// Layer is 0 for "texture 1" and 1 for "texture 2". The radio buttons are connected by hand and
// not through a tool bar table, so the method enters the runner itself.
void TModelPage::RadioButton13Click(int32_t Layer) {
  FRunner.Run([this, Layer] {
    if (FTxEditor) FTxEditor->SwitchTextureLayer(Layer);
  });
}

// This wrapper and the next one exist to supply fixed arguments, since EditorCommand only takes
// methods without parameters.
void TModelPage::InsertFaceGroup() {
  if (FEditor) FEditor->InsertGroupMain("", true, true);
}

void TModelPage::SelectAllTriangles() {
  if (FEditor) FEditor->SelectDeselectTriangles(1);
}

// Passed on as a signal because the smoothing groups window belongs to the page's owner, not to
// the page.
void TModelPage::AskSmoothingGroups() {
  emit SmoothingGroupsAsked();
}

// The hint names the variants the other way round: Shift builds the contour; without it the
// hollow, whose success refills the points display from the mesh.
void TModelPage::ToolButton64Click() {
  if (!FEditor) return;
  if (FEditor->Host().ShiftDown()) {
    FEditor->BuildContourCommand();
    return;
  }
  if (FEditor->HollowCommand()) FEditor->SyncronizeMeshToPoints(FEditor->Model().MeshCur);
}

// A table row gives the page member to fill, its object name, caption and hint, then the method to
// run and, where there is one, what the command needs before it can work. The members are passed
// as pointers to members, so they are usable only after the FillToolBar call that contains their
// row.
void TModelPage::BuildToolBars() {
  using P = TModelPage;
  using E = TMsEdit;
  FillToolBar(
      *this, FRunner, ToolBar6,
      {{&P::ToolButton52, "ToolButton52", "Update", "", "",
        &P::EditorCommand<&E::UpdateMeshesAndRebuild>},
       {&P::ToolButton53, "ToolButton53", "Insert ...", "", "",
        &P::EditorCommand<&E::InsertMeshOrConvertProxy>},
       {&P::ToolButton16, "ToolButton16", "Clone", "", "",
        &P::EditorCommand<&E::CloneMeshOrClonesInItself>, TCommandNeeds::Mesh},
       {&P::ToolButton54, "ToolButton54", "Delete", "", "",
        &P::EditorCommand<&E::DeleteSelectedMesh>, TCommandNeeds::Mesh},
       {&P::ToolButton55, "ToolButton55", "Rename ...", "", "",
        &P::EditorCommand<&E::RenameSelectedMesh>},
       {&P::ToolButton56, "ToolButton56", "Move up", "", "", &P::EditorCommand<&E::MoveMeshUp>},
       {&P::ToolButton57, "ToolButton57", "Move down", "", "", &P::EditorCommand<&E::MoveMeshDown>},
       {&P::ToolButton50, "ToolButton50", "Centrate ...",
        "Centrate ...\n+Shift - all visible meshes", "", &P::EditorCommand<&E::CentrateCommand>,
        TCommandNeeds::Mesh}});

  // The methods get no arguments, so a variant promised in a hint, such as Shift on "Clone", has
  // to be told apart inside the editor's command. A change of such a variant means changing the
  // command and the hint text together.
  FillToolBar(
      *this, FRunner, ToolBar4,
      {{&P::ToolButton38, "ToolButton38", "Update", "Update", "",
        &P::EditorCommand<&E::UpdateGroupsAndRebuild>},
       {&P::ToolButton39, "ToolButton39", "Insert", "Insert", "", &P::InsertFaceGroup},
       {&P::ToolButton70, "ToolButton70", "Clone", "Clone\n+Shift - Clone to another mesh ...", "",
        &P::EditorCommand<&E::CloneOrCopyFaceGroup>},
       {&P::ToolButton40, "ToolButton40", "Delete", "Delete", "",
        &P::EditorCommand<&E::DeleteSelectedGroup>},
       {&P::ToolButton43, "ToolButton43", "Up", "Move up", "", &P::EditorCommand<&E::MoveGroupUp>,
        TCommandNeeds::FaceGroup},
       {&P::ToolButton44, "ToolButton44", "Down", "Move down", "",
        &P::EditorCommand<&E::MoveGroupDown>, TCommandNeeds::FaceGroup},
       {&P::ToolButton45, "ToolButton45", "Rename", "Rename ... (F2)", "",
        &P::EditorCommand<&E::RenameSelectedGroup>},
       {&P::ToolButton63, "ToolButton63", "Material", "Change material ...", "",
        &P::EditorCommand<&E::ChangeGroupMaterials>, TCommandNeeds::FaceGroup}});

  // Several rows offer more than one variant through a single method. By its hint "Trigs" asks for
  // 1 selected point in a triangle, 2 with Shift and 3 with Control, whereas "Trigs3" is a
  // separate command for exactly 3.
  FillToolBar(
      *this, FRunner, ToolBar1,
      {{&P::ToolButton1, "ToolButton1", "Update", "Update\nSynchronize TListBox", "",
        &P::EditorCommand<&E::UpdatePointsList>},
       {&P::ToolButton4, "ToolButton4", "Add",
        "Add point ...\n+Shift - at the work point\n+Ctrl - insert at the current row", "",
        &P::EditorCommand<&E::AddPoint>, TCommandNeeds::Mesh},
       {&P::ToolButton2, "ToolButton2", "Clone", "Clone selected points", "",
        &P::EditorCommand<&E::CloneSelectedPoints>, TCommandNeeds::FaceGroup},
       {&P::ToolButton3, "ToolButton3", "Delete", "Delete selected points", "",
        &P::EditorCommand<&E::DeleteSelectedPoints>, TCommandNeeds::Mesh},
       {&P::ToolButton5, "ToolButton5", "Up", "Move selected points up", "",
        &P::EditorCommand<&E::MovePointsUp>, TCommandNeeds::FaceGroup},
       {&P::ToolButton6, "ToolButton6", "Down", "Move selected points down", "",
        &P::EditorCommand<&E::MovePointsDown>, TCommandNeeds::FaceGroup},
       {&P::ToolButton9, "ToolButton9", "All", "Deselect/Select All", "",
        &P::EditorCommand<&E::SelectDeselectAllPoints>, TCommandNeeds::Mesh},
       {&P::ToolButton37, "ToolButton37", "Inv", "Inverse selection", "",
        &P::EditorCommand<&E::InversePointsSelection>, TCommandNeeds::FaceGroup},
       {&P::ToolButton24, "ToolButton24", "Trigs",
        "Select triangles with 1 or more selected points\n+Shift - Select triangles with 2 or "
        "more selected points\n+Control - Select triangles with 3 or more selected points",
        "", &P::EditorCommand<&E::SelectTrianglesWithSelectedPoints>, TCommandNeeds::FaceGroup},
       {&P::ToolButton34, "ToolButton34", "Trigs3",
        "Select triangles with \nexactly 3 selected points", "",
        &P::EditorCommand<&E::SelectTrianglesWithThreeSelectedPoints>, TCommandNeeds::FaceGroup},
       {&P::ToolButton26, "ToolButton26", "Combine",
        "Combine selected nearest points ...\n+Shift - calc point distance", "",
        &P::EditorCommand<&E::CombineNearestPoints>, TCommandNeeds::Mesh},
       {&P::ToolButton27, "ToolButton27", "Unused", "Delete unused selected points", "",
        &P::EditorCommand<&E::DeleteUnusedPointsCommand>, TCommandNeeds::Mesh},
       {&P::ToolButton8, "ToolButton8", "Snap",
        "Snap selected points together ...\n+Shift - snap to grid\n+Ctrl - move to nearest "
        "point\n+Alt - keep distance to Work point.",
        "", &P::EditorCommand<&E::SnapPointsCommand>, TCommandNeeds::FaceGroup},
       {&P::ToolButton59, "ToolButton59", "Mirror",
        "Mirror ...\nSpecial rotation for selected points\n+Shift - default matrix <-> "
        "point-axis matrix",
        "", &P::EditorCommand<&E::MatrixAndMirrorPoints>, TCommandNeeds::Mesh},
       {&P::ToolButton41, "ToolButton41", "Delaunay", "Create triangles from selected points", "",
        &P::EditorCommand<&E::DelaunaySelectedPoints>, TCommandNeeds::FaceGroup}});

  // ToolButton16Trig carries a suffix because ToolButton16 is already the mesh list's "Clone"
  // button; both the members and the object names have to stay distinct. "All" and the smoothing
  // groups row name no need, unlike the commands that change triangles.
  FillToolBar(
      *this, FRunner, ToolBar2,
      {{&P::ToolButton11, "ToolButton11", "Update", "Update\nSynchronize TListBox", "",
        &P::EditorCommand<&E::UpdateTrianglesList>},
       {&P::ToolButton12, "ToolButton12", "Clone", "Clone\n+Shift - without points", "",
        &P::EditorCommand<&E::CloneSelectedTriangles>, TCommandNeeds::FaceGroup},
       {&P::ToolButton14, "ToolButton14", "Delete", "Delete", "",
        &P::EditorCommand<&E::DeleteSelectedTriangles>, TCommandNeeds::FaceGroup},
       {&P::ToolButton15, "ToolButton15", "Up", "Move up", "",
        &P::EditorCommand<&E::MoveTrianglesUp>, TCommandNeeds::FaceGroup},
       {&P::ToolButton16Trig, "ToolButton16Trig", "Down", "Move down", "",
        &P::EditorCommand<&E::MoveTrianglesDown>, TCommandNeeds::FaceGroup},
       {&P::ToolButton22, "ToolButton22", "All",
        "Deselect/Select All\n+Shift - Select/deselect vector dot product ...", "",
        &P::SelectAllTriangles},
       {&P::ToolButton35, "ToolButton35", "Inverse", "Inverse selection", "",
        &P::EditorCommand<&E::InverseTrianglesSelection>, TCommandNeeds::FaceGroup},
       {&P::ToolButton42, "ToolButton42", "To group",
        "Move selected triangles\nto another group ...", "",
        &P::EditorCommand<&E::MoveSelectedTrianglesToGroup>, TCommandNeeds::FaceGroup},
       {&P::ToolButton18, "ToolButton18", "Invert",
        "Invert normals\n+Shift - swap points in triangle ( 0 -> 2 -> 1 -> 0 )", "",
        &P::EditorCommand<&E::InvertSelectedNormals>, TCommandNeeds::FaceGroup},
       {&P::ToolButton20, "ToolButton20", "3 parts",
        "Subdivide each of selected\ntriangles to 3 parts", "",
        &P::EditorCommand<&E::SubdivideSelectedTrianglesTo3>, TCommandNeeds::FaceGroup},
       {&P::ToolButton19, "ToolButton19", "Turn edge", "Turn edge of 2 selected joint triangles",
        "", &P::EditorCommand<&E::TurnEdge>, TCommandNeeds::FaceGroup},
       {&P::ToolButton32, "ToolButton32", "To camera", "Rotate normals to camera", "",
        &P::EditorCommand<&E::RotateNormalsToCamera>, TCommandNeeds::FaceGroup},
       {&P::ToolButton28, "ToolButton28", "2 to 4",
        "Subdivide 2 selected\ntriangles to 4 triangles\n+Shift - as cross", "",
        &P::EditorCommand<&E::TwoTrianglesToFour>, TCommandNeeds::FaceGroup},
       {&P::ToolButton25, "ToolButton25", "Extract points",
        "Extract points\nMakes points of selected triangles unique", "",
        &P::EditorCommand<&E::MakeUniquePoints>, TCommandNeeds::FaceGroup},
       {&P::ToolButton23, "ToolButton23", "Select points", "Select points\nof selected tirangles",
        "", &P::EditorCommand<&E::SelectTrianglePoints>, TCommandNeeds::FaceGroup},
       {&P::ToolButton62, "ToolButton62", "Extract tx",
        "Extract texture coordinates\nMakes texture coordinates\nof selected triangles "
        "unique\n+Shift - and only for selected points",
        "", &P::EditorCommand<&E::MakeUniqueTxCoords>, TCommandNeeds::FaceGroup},
       {&P::ToolButton61, "ToolButton61", "Select tx",
        "Select texture coordinates\nof selected tirangles\n+Shift - and only for selected points",
        "", &P::EditorCommand<&E::SelectTxCoordsOfSelectedTriangles>, TCommandNeeds::FaceGroup},
       {&P::ToolButton79, "ToolButton79", "Clean", "Clean", "",
        &P::EditorCommand<&E::CleanTriangles>, TCommandNeeds::FaceGroup},
       {&P::ToolButton129, "ToolButton129", "Smoothing groups panel ...", "", "",
        &P::AskSmoothingGroups}});

  // The join button's hint names the Shift variant the other way round: without Shift it
  // joins by angles.
  FillToolBar(*this, FRunner, ToolBar2Library,
              {{&P::ToolButton21, "ToolButton21", "Sub4",
                "Subdivide each of selected\ntriangles to 4 parts\n+Shift - with normals", "",
                &P::EditorCommand<&E::SubdivideTrianglesTo4Command>, TCommandNeeds::FaceGroup},
               {&P::ToolButton51, "ToolButton51", "Join",
                "Join selected triangles\n+Shift - joint selected triangles Type 2.", "",
                &P::EditorCommand<&E::JoinSelectedTriangles>, TCommandNeeds::FaceGroup},
               {&P::ToolButton64, "ToolButton64", "Contour",
                "Build a contour ...\n+Shift - \"Hollow\" function", "", &P::ToolButton64Click,
                TCommandNeeds::FaceGroup},
               {&P::ToolButton128, "ToolButton128", "To plane",
                "Place selected triangles to plane \ndefined by 3 selected points\n+Shift - place "
                "selected points to plane\ndefined by 1 selected triangle",
                "", &P::EditorCommand<&E::MovePointsToPlaneCommand>, TCommandNeeds::FaceGroup},
               {&P::ToolButton17, "ToolButton17", "Texturate", "Texturate 2 selected triangles", "",
                nullptr}});
  // The texturing of two triangles is reached through its forwarder only.
  ToolButton17->setVisible(false);

  using T = TTxEdit;
  // These rows go to the texture editor through TextureCommand, so they do nothing until FTxEditor
  // is set, even when the mesh editor exists. "Select" has its own method because it passes the
  // state of the Shift key.
  FillToolBar(
      *this, FRunner, ToolBarTexCoords,
      {{&P::ToolButton29, "ToolButton29", "Update", "Synchronize TListBox", "",
        &P::TextureCommand<&T::SyncTxCoordListSelection>, TCommandNeeds::Mesh},
       {&P::ToolButton30, "ToolButton30", "Clone", "Clone\n+Shift - Exchange Tx Coords", "",
        &P::TextureCommand<&T::CloneSelectedTxCoords>, TCommandNeeds::Mesh},
       {&P::ToolButton31, "ToolButton31", "Delete", "Delete", "",
        &P::TextureCommand<&T::DeleteSelectedTxCoords>, TCommandNeeds::FaceGroup},
       {&P::ToolButton65, "ToolButton65", "Select",
        "Deselect all points/Select points of selected triangles\n+Shift - Select all points", "",
        &P::ToolButton65Click, TCommandNeeds::Mesh},
       {&P::ToolButton67, "ToolButton67", "Inverse", "Inverse selection", "",
        &P::TextureCommand<&T::InvertTxCoordSelection>, TCommandNeeds::Mesh},
       {&P::ToolButton36, "ToolButton36", "Combine nearest", "texture corrdinates ...", "",
        &P::TextureCommand<&T::CombineNearestTxCoords>, TCommandNeeds::FaceGroup},
       {&P::ToolButton33, "ToolButton33", "Delete unused", "texture coordinates", "",
        &P::TextureCommand<&T::DeleteUnusedTxCoords>, TCommandNeeds::FaceGroup},
       {&P::ToolButton118, "ToolButton118", "Snap",
        "Snap selected texture \ncoordinates together ...", "",
        &P::TextureCommand<&T::SnapTxCoords>, TCommandNeeds::FaceGroup},
       // New coordinates for the selected triangles by projection or lightmap packing.
       {&P::ToolButton58, "ToolButton58", "Reposit ...", "Reposit selected TxCoords ...", "",
        &P::TextureCommand<&T::ReprojectTexCoords>, TCommandNeeds::FaceGroup}});
  // The edited layer: "texture 1" (layer 0) or "texture 2" (layer 1).
  auto* Layers = new QWidget(ToolBarTexCoords->parentWidget());
  // The two radio buttons exclude each other because they share this widget as their parent; given
  // different parents they could both be on.
  auto* LayersLayout = new QHBoxLayout(Layers);
  LayersLayout->setContentsMargins(2, 0, 2, 0);
  RadioButton13 = new QRadioButton(QStringLiteral("texture 1"), Layers);
  RadioButton13->setObjectName(QStringLiteral("RadioButton13"));
  // Set before the toggled signals are connected, so building the page does not ask the texture
  // editor to switch layers.
  RadioButton13->setChecked(true);
  RadioButton14 = new QRadioButton(QStringLiteral("texture 2"), Layers);
  RadioButton14->setObjectName(QStringLiteral("RadioButton14"));
  LayersLayout->addWidget(RadioButton13);
  LayersLayout->addWidget(RadioButton14);
  LayersLayout->addStretch();
  // Inserted at index 0, which puts the layer choice above the tool bar and the texture point
  // list.
  static_cast<QVBoxLayout*>(ToolBarTexCoords->parentWidget()->layout())->insertWidget(0, Layers);
  for (QRadioButton* R : {RadioButton13, RadioButton14})
    connect(R, &QRadioButton::toggled, this, [this, R](bool On) {
      // A switch raises toggled twice, once for the button going off and once for the one going
      // on, and only the second may act. Going from "texture 1" to "texture 2" thus makes one
      // call, with layer 1. Note that toggled also fires when code checks a button, not just on a
      // click.
      if (On) RadioButton13Click(R == RadioButton13 ? 0 : 1);
    });
}

// Makes the tabs for editing a single point and a single texture point. Their edits leave the page
// as signals without values; the receiver reads the values back with EditedPoint or
// EditedTexturePoint. The picker is the exception, as its signal carries the clicked position.
void TModelPage::BuildPointEditors() {
  PageControl2 = new QTabWidget(FSplitter);
  PageControl2->setObjectName(QStringLiteral("PageControl2"));
  TabSheet5 = new QWidget(PageControl2);
  TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
  PageControl2->addTab(TabSheet5, QStringLiteral("point"));
  AFVEdit4 = new TAFVEdit(TabSheet5);
  AFVEdit4->setObjectName(QStringLiteral("AFVEdit4"));
  auto* PointLayout = new QVBoxLayout(TabSheet5);
  PointLayout->setContentsMargins(2, 2, 2, 2);
  PointLayout->addWidget(AFVEdit4);
  PointLayout->addStretch();
  connect(AFVEdit4, &TAFVEdit::OnChange, this,
          [this](int) { FRunner.Run([this] { emit PointEdited(); }); });

  TabSheet11 = new QWidget(PageControl2);
  TabSheet11->setObjectName(QStringLiteral("TabSheet11"));
  PageControl2->addTab(TabSheet11, QStringLiteral("texture point"));
  FFloatEdit1 = new TFFloatEdit(TabSheet11);
  FFloatEdit1->setObjectName(QStringLiteral("FFloatEdit1"));
  FFloatEdit2 = new TFFloatEdit(TabSheet11);
  FFloatEdit2->setObjectName(QStringLiteral("FFloatEdit2"));
  for (TFFloatEdit* Edit : {FFloatEdit1, FFloatEdit2}) {
    Edit->SetStepBase(0.1f);
    connect(Edit, &TFFloatEdit::OnChange, this, [this] {
      FRunner.Run([this] {
        // Tells an edit by the user from SetTexturePointEdits filling the fields. The flag is read
        // when the runner calls this function, so the test works only if that happens before
        // SetValue returns.
        if (!FFillingTxEdits) emit TexturePointEdited();
      });
    });
  }
  Panel16 = new TTexturePointPicker(TabSheet11);
  connect(Panel16, &TTexturePointPicker::Picked, this,
          [this](QPoint At) { FRunner.Run([this, At] { emit TexturePickerClicked(At); }); });
  auto* TxLayout = new QVBoxLayout(TabSheet11);
  TxLayout->setContentsMargins(2, 2, 2, 2);
  TxLayout->addWidget(FFloatEdit1);
  TxLayout->addWidget(FFloatEdit2);
  TxLayout->addWidget(Panel16);
  TxLayout->addStretch();
  // Comes after Panel34 in the splitter, so the element editors stand below whichever set of
  // panels is shown.
  FSplitter->addWidget(PageControl2);
}

// Connects the user's actions in the lists to the editor or to the page's signals. The editor is
// tested inside the function given to the runner, so clicks made before it exists are harmless.
// The two row delegates get functions that look the editor up at paint time and do not go through
// the runner.
void TModelPage::AttachListHandlers() {
  const auto Editor = [this] { return FEditor.get(); };
  const auto MeshesClicked = [this] {
    FRunner.Run([this] {
      if (FEditor) FEditor->MeshesListClick();
    });
  };
  connect(CheckListBox2, &QListView::clicked, this, MeshesClicked);
  // The cast is valid because BuildLists makes both check lists as TKeyMovedListView; the members
  // have the plain QListView type since that class is local to this source.
  static_cast<TKeyMovedListView*>(CheckListBox2)->OnKeyMoved = MeshesClicked;
  // A check mark hides or shows a mesh or a face group: an edit of the model like any other.
  connect(&FLists.Meshes, &TModelListModel::CheckClicked, this, [this](int32_t Row, bool Checked) {
    FRunner.Run([this, Row, Checked] {
      if (FEditor) FEditor->MeshesListClickCheck(Row, Checked);
    });
  });
  connect(&FLists.FaceGroups, &TModelListModel::CheckClicked, this,
          [this](int32_t Row, bool Checked) {
            FRunner.Run([this, Row, Checked] {
              if (FEditor) FEditor->GroupsListClickCheck(Row, Checked);
            });
          });
  // Unlike the other lists, this one reports presses of any button, and the list still handles
  // them, so a press can both select a row and reach the editor. The editor learns from the first
  // argument whether it was a plain middle press. Beside the rows the index is invalid and Row is
  // -1.
  CheckListBox2->viewport()->installEventFilter(
      new TMouseDownHook(this, [this](const QMouseEvent& E) {
        const int32_t Row = CheckListBox2->indexAt(E.position().toPoint()).row();
        // The event is captured by reference, which holds only as long as the runner calls the
        // function before Run returns. Deferring it would need MiddleOnly(E) worked out
        // beforehand, as Row is.
        FRunner.Run([this, &E, Row] {
          if (FEditor) FEditor->MeshesListMouseDown(MiddleOnly(E), Row);
        });
      }));
  // A label gets its mouse events itself, so the hook goes on the label and not on a viewport.
  Label28->installEventFilter(new TMouseDownHook(this, [this](const QMouseEvent& E) {
    FRunner.Run([this, &E] {
      if (FEditor) FEditor->MeshLabelMouseDown(MiddleOnly(E));
    });
  }));
  Label29->installEventFilter(new TMouseDownHook(this, [this](const QMouseEvent& E) {
    FRunner.Run([this, &E] {
      if (FEditor) FEditor->GroupLabelMouseDown(MiddleOnly(E));
    });
  }));

  // The face groups: a click makes the group current and shows its triangles (the window's
  // CheckListBox1Click, which hands it to the editor).
  const auto GroupsClicked = [this] { FRunner.Run([this] { emit FaceGroupsClicked(); }); };
  connect(CheckListBox1, &QListView::clicked, this, GroupsClicked);
  static_cast<TKeyMovedListView*>(CheckListBox1)->OnKeyMoved = GroupsClicked;
  // The filter belongs to the list it watches, so no pointer is kept. It reports plain middle
  // presses and nothing else, which is why the first argument can be a fixed true here and for the
  // two lists below.
  new TMiddleClickFilter(CheckListBox1, [this](int32_t Row) {
    FRunner.Run([this, Row] {
      if (FEditor) FEditor->GroupsListMouseDown(true, Row);
    });
  });

  // The points, triangles and texture-points lists: their selected rows are the records'
  // selection, so what the user picks there is written into the records. Rows are drawn from
  // the records; a middle click flies to the element.
  connect(ListView1, &QListView::clicked, this,
          [this] { FRunner.Run([this] { emit PointsClicked(); }); });
  // setItemDelegate does not take ownership, so the list is also passed as the parent to have the
  // delegate deleted with it.
  ListView1->setItemDelegate(new TPointsListDelegate(ListView1, Editor));
  connect(&FLists.Points, &TModelListModel::RowsPicked, this,
          [this](const TRowRuns& Selected, const TRowRuns& Deselected) {
            // The row runs belong to whoever emits the signal and are passed on by reference, so
            // the editor has to take what it needs during the call. The same holds for the
            // triangles and texture points below.
            FRunner.Run([this, &Selected, &Deselected] {
              if (FEditor) FEditor->PointRowsPicked(Selected, Deselected);
            });
          });
  new TMiddleClickFilter(ListView1, [this](int32_t Row) {
    FRunner.Run([this, Row] {
      if (FEditor) FEditor->PointsListMouseDown(true, Row);
    });
  });

  connect(ListView2, &QListView::clicked, this, [this] {
    FRunner.Run([this] {
      if (FEditor) FEditor->SyncTrianglesList();
    });
  });
  connect(&FLists.Triangles, &TModelListModel::RowsPicked, this,
          [this](const TRowRuns& Selected, const TRowRuns& Deselected) {
            FRunner.Run([this, &Selected, &Deselected] {
              if (FEditor) FEditor->TriangleRowsPicked(Selected, Deselected);
            });
          });
  ListView2->setItemDelegate(new TTriangleRowDelegate(
      [this](int32_t Row) {
        // Without an editor a default look is returned, and the delegate decides by its Valid flag
        // how to draw the row.
        return FEditor ? FEditor->TrianglesListDrawItem(Row) : TMsEdit::TTriangleRowLook{};
      },
      ListView2));
  new TMiddleClickFilter(ListView2, [this](int32_t Row) {
    FRunner.Run([this, Row] {
      if (FEditor) FEditor->TrianglesListMouseDown(true, Row);
    });
  });

  // Picked texture points are written by the mesh editor, like those of the other two lists,
  // although this list's tool bar talks to the texture editor.
  connect(&FLists.TexturePoints, &TModelListModel::RowsPicked, this,
          [this](const TRowRuns& Selected, const TRowRuns& Deselected) {
            FRunner.Run([this, &Selected, &Deselected] {
              if (FEditor) FEditor->TexturePointRowsPicked(Selected, Deselected);
            });
          });
  connect(ListView3, &QListView::clicked, this,
          [this] { FRunner.Run([this] { emit TexturePointsClicked(); }); });
}

// Adds at the end of the splitter, below the element editors. The splitter becomes the parent and
// so the owner of the panel.
void TModelPage::AddPanel(QWidget* Panel) {
  FSplitter->addWidget(Panel);
}

bool TModelPage::TextureCoordPageActive() const {
  return PageControl3->currentWidget() == TabSheet10;
}

// Shows the tab for one kind of element and hides the other's, moving the user along only if the
// tab being hidden was in front. With "point" at index 0, "texture point" at 1 and an added tab at
// 2, a change to texture coordinates takes a user on 0 to 1 and leaves one on 2 where he is.
void TModelPage::ShowElementEditorFor(bool TextureCoords) {
  const int Point = PageControl2->indexOf(TabSheet5);
  const int TexturePoint = PageControl2->indexOf(TabSheet11);
  // Has to be read before the visibility changes, since hiding the current tab makes the tab
  // widget choose another one. Hidden tabs keep their index, so the two numbers above stay valid.
  const bool WasShown = PageControl2->currentIndex() == (TextureCoords ? Point : TexturePoint);
  PageControl2->setTabVisible(TexturePoint, TextureCoords);
  PageControl2->setTabVisible(Point, !TextureCoords);
  if (WasShown) PageControl2->setCurrentIndex(TextureCoords ? TexturePoint : Point);
}

// The page is appended behind the two built-in tabs and is not hidden by ShowElementEditorFor.
void TModelPage::AddEditorTab(QWidget* Page, const QString& Caption) {
  PageControl2->addTab(Page, Caption);
}

void TModelPage::ShowTexturePicture(const QImage& Picture) {
  QLabel* Image = Panel16->Image1;
  // The picture follows every change of the model: the same picture at the same size again is
  // not scaled again (a change of its pixels gives it another key).
  if (Picture.cacheKey() == FShownPictureKey && Image->size() == FShownPictureSize) return;
  // The key and the size are remembered together: a new picture changes the first, a resized label
  // the second, and either one leads to scaling again. The picture is stretched to the whole label
  // without keeping its proportions, matching the marker and the picker, which work with the full
  // rectangle of Image1.
  FShownPictureKey = Picture.cacheKey();
  FShownPictureSize = Image->size();
  // Scaled first: a paint stroke shows each step here, and only the small picture is converted.
  Image->setPixmap(QPixmap::fromImage(
      Picture.scaled(Image->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
          .convertToFormat(QImage::Format_RGB888)));
}

// Gives the current row and the row count of the meshes, then the same for the face groups. The
// values are filled in by position, so their order must match the fields of TModelPageRows. No
// current row is -1: two meshes with none chosen give -1 and 2.
TModelPageRows TModelPage::Rows() const {
  const auto Row = [](const QListView* List) {
    return List->currentIndex().isValid() ? List->currentIndex().row() : -1;
  };
  const auto Count = [](const QListView* List) {
    return List->model() != nullptr ? List->model()->rowCount() : 0;
  };
  return {Row(CheckListBox2), Count(CheckListBox2), Row(CheckListBox1), Count(CheckListBox1)};
}

// A null widget is answered with false, so the caller can ask about a widget that may not be
// there.
bool TModelPage::IsMeshesList(const QWidget* Widget) const {
  return Widget != nullptr && Widget == CheckListBox2;
}

bool TModelPage::IsFaceGroupsList(const QWidget* Widget) const {
  return Widget != nullptr && Widget == CheckListBox1;
}

// FPointEditorEmpty remembers that the fields are cleared. Repeated calls with Enabled false thus
// clear them once, and Position is not used in that case.
void TModelPage::ShowPointEditor(bool Enabled, const TAffineVector& Position) {
  AFVEdit4->setEnabled(Enabled);
  // Off, it shows nothing: values left from an earlier selection name no point of the model.
  if (!Enabled) {
    if (!FPointEditorEmpty) AFVEdit4->ClearVector();
    FPointEditorEmpty = true;
    return;
  }
  // A position that is already shown is not written again, so an edit that comes back from the
  // model unchanged leaves the fields alone. The flag is needed besides the comparison: a point
  // may have the very value GetVector returns for cleared fields, and it still has to be written.
  if (FPointEditorEmpty || AFVEdit4->GetVector() != Position) AFVEdit4->SetVector(Position, false);
  FPointEditorEmpty = false;
}

TAffineVector TModelPage::EditedPoint() {
  return AFVEdit4->GetVector();
}

// Updates both views of the texture point, the two number fields and the marker on the picture.
// Use this when the point comes from the model; the two methods it calls update one side each.
void TModelPage::ShowTexturePoint(float U, float V) {
  SetTexturePointEdits(U, V);
  MoveTextureMarker(U, V);
}

void TModelPage::SetTexturePointEdits(float U, float V) {
  // The flag covers both SetValue calls, so an OnChange raised by filling is not reported as an
  // edit. Otherwise, going from 0.2, 0.3 to 0.5, 0.6, a receiver could read the half-filled pair
  // 0.5, 0.3 and write it into the model.
  FFillingTxEdits = true;
  FFloatEdit1->SetValue(U);
  FFloatEdit2->SetValue(V);
  FFillingTxEdits = false;
}

// Reads the fields as they stand; the marker on the picture takes no part, so after an edit it has
// to be moved separately with MoveTextureMarker.
void TModelPage::EditedTexturePoint(float& U, float& V) {
  U = FFloatEdit1->GetValue();
  V = FFloatEdit2->GetValue();
}

// The marker's size goes into the calculation because move places its top left corner, not its
// middle. The number fields are left as they are.
void TModelPage::MoveTextureMarker(float U, float V) {
  Panel16->Label8->move(
      TexturePickerMarkerPos(U, V, Panel16->Image1->geometry(), Panel16->Label8->size()));
}

// Turns a click in the picker into U and V and puts the marker where the same calculation places
// it. The number fields are not filled; a caller that wants them to follow passes the results to
// SetTexturePointEdits.
void TModelPage::PickTexturePoint(QPoint Position, float& U, float& V) {
  QPoint Marker;
  TexturePickerClick(Position, Panel16->Image1->geometry(), Panel16->Label8->size(), U, V, Marker);
  Panel16->Label8->move(Marker);
}

// Hides or shows the two fields and the picker but leaves their tab in place. The casts give the
// list one element type, which the compiler cannot deduce from the different classes.
void TModelPage::SetTexturePointEditorsVisible(bool Visible) {
  for (QWidget* W : {static_cast<QWidget*>(FFloatEdit1), static_cast<QWidget*>(FFloatEdit2),
                     static_cast<QWidget*>(Panel16)})
    W->setVisible(Visible);
}
