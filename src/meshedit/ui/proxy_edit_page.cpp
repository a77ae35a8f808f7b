/*
 * Shows the proxy list of one mesh as a tree and edits the selected item's options, placement,
 * spline settings and nodes. The mesh is remembered by name and its list is looked up again when
 * needed, so a pointer to it should not be kept across an undo point or a change of the model.
 * Selecting a node loads the controls through TreeChange, with FFilling set and signals blocked; a
 * user's edit travels back from the control's signal into the item. Edits take their undo point
 * first, then fetch the item again, write it and ask for a redraw. BuildPage creates the widgets
 * and has to run before they can be used.
 */
#include "meshedit/ui/proxy_edit_page.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "common/core_routines.h"
#include "common/keyboard_helpers.h"
#include "common/model_text.h"
#include "common/ui/calc_edit.h"
#include "common/ui/no_event_setters.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/vector_geometry.h"
#include "meshedit/proxy_clipboard.h"
#include "meshedit/proxy_edit_host.h"
#include "meshedit/proxy_list.h"
#include "meshedit/proxy_marker.h"
#include "meshedit/proxy_spline_nodes.h"
#include "meshedit/proxy_tree_commands.h"
#include "model/editor_host.h"
#include "model/mesh_merging.h"
#include "model/model_state.h"
#include "model/placement_matrices.h"

void TProxyTree::dragMoveEvent(QDragMoveEvent* Event) {
  // The base class may accept the move, so it runs first and the refusal below has the last word.
  QTreeWidget::dragMoveEvent(Event);
  // The root stays where it is, and one drop is served at a time.
  if (Dropping || currentItem() == nullptr || currentItem() == topLevelItem(0)) {
    if (Dropping) QApplication::beep();
    Event->ignore();
  }
}
void TProxyTree::dropEvent(QDropEvent* Event) {
  QTreeWidgetItem* Target = itemAt(Event->position().toPoint());
  QTreeWidgetItem* Dragged = currentItem();
  // The base class is not called, so Qt moves no node itself. Reporting IgnoreAction also keeps
  // the drag's source from removing the dragged row as it would after a move; the receiver of
  // Dropped changes the list and rebuilds the tree.
  Event->setDropAction(Qt::IgnoreAction);
  Event->accept();
  // Target is null for a drop on the empty area below the nodes; TreeDrop then changes nothing.
  emit Dropped(Dragged, Target);
}
void TProxyTree::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::MiddleButton) {
    // The press is not passed on, so the base class does not select the node; TreeMiddleClick does
    // that itself.
    emit MiddleClicked(itemAt(Event->position().toPoint()));
    return;
  }
  QTreeWidget::mousePressEvent(Event);
}
void TProxyTree::keyPressEvent(QKeyEvent* Event) {
  // In-place editing is switched off for this tree, so F2 is caught here and leads to the rename
  // dialog.
  if (Event->key() == Qt::Key_F2) {
    emit RenameRequested();
    return;
  }
  QTreeWidget::keyPressEvent(Event);
}

namespace {

// A vertical label: one letter a line.
QLabel* VerticalLabel(const QString& Letters, QWidget* Parent, int PointSize = 0) {
  // Splitting at an empty string also yields an empty piece at both ends: "POS" becomes "", P, O,
  // S, "". Trimming removes the line breaks these leave around the letters.
  auto* Label = new QLabel(Letters.split(QString()).join(QLatin1Char('\n')).trimmed(), Parent);
  // Zero keeps the font the label already has.
  if (PointSize > 0) {
    QFont F = Label->font();
    F.setPointSize(PointSize);
    Label->setFont(F);
  }
  return Label;
}

TRxCalcEdit* NewCalcEdit(QWidget* Parent, const char* Name, long double Value,
                         const char* Hint = nullptr) {
  auto* Edit = new TRxCalcEdit(Parent);
  Edit->setObjectName(QLatin1String(Name));
  Edit->MinValue = -1e30L;
  Edit->MaxValue = 1e30L;
  Edit->SetValue(Value);
  if (Hint != nullptr) Edit->setToolTip(QLatin1String(Hint));
  return Edit;
}

struct TButton {
  const char* Hint;
  const char* Caption;
};

// A tool bar whose buttons call Click with their number.
QToolBar* NewToolBar(QWidget* Parent, const char* Name, std::initializer_list<TButton> Buttons,
                     const std::function<void(int32_t)>& Click) {
  auto* Bar = new QToolBar(Parent);
  Bar->setObjectName(QLatin1String(Name));
  Bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The numbers follow the order of the list, starting at 0. TreeCommand and NodeCommand depend on
  // them, so a button put in the middle shifts the numbers after it.
  int32_t Number = 0;
  for (const TButton& B : Buttons) {
    QAction* A = Bar->addAction(QLatin1String(B.Caption));
    A->setToolTip(QLatin1String(B.Hint));
    A->setData(Number);
    // Number is captured by value; a reference would outlive the local counter. Click is copied
    // too, so the caller's function object may be a temporary.
    QObject::connect(A, &QAction::triggered, Bar, [Click, Number] { Click(Number); });
    ++Number;
  }
  return Bar;
}

}  // namespace

TProxyEdit::TProxyEdit(TModelState& Model, TProxyEditHost& Host, TEditorHost& Dialogs,
                       QWidget* Parent)
    : QWidget(Parent), FModel(Model), FHost(Host), FDialogs(Dialogs) {
  // No widgets are made here; BuildPage makes them later, which is why several methods test their
  // widget pointers for null.
  setObjectName(QStringLiteral("ProxyEdit"));
}

TProxyEdit::~TProxyEdit() = default;

namespace {

// A handler as a command of the window; a failure is reported with the handler's own text.
template <class F>
class TGuardedCommand : public TProxyCommand {
 public:
  // Body is held by reference, so the command has to be run before the Guard call that made it
  // returns.
  TGuardedCommand(const char* Text, F& Body) : FText(Text), FBody(Body) {}
  void Run() override {
    try {
      FBody();
    } catch (const std::exception&) {
      // The original message is replaced, so the host sees the handler's text. Exceptions not
      // derived from std::exception pass through unchanged.
      throw std::runtime_error(FText);
    }
  }

 private:
  const char* FText;
  F& FBody;
};

}  // namespace

// Runs Body as a command of the host and shows Text when an exception comes out of it. The
// exception ends here, so after a failed inner Guard the outer body carries on with its next
// statement. A return inside Body leaves that body, not the method around it.
template <class F>
void TProxyEdit::Guard(const char* Text, F&& Body) {
  TGuardedCommand<F> Command(Text, Body);
  try {
    FHost.ProxyRunCommand(Command);
  } catch (const std::exception&) {
    FHost.ProxyMessage(Text);
  }
}

// ---- Building the page ----

void TProxyEdit::BuildPage() {
  if (FPageBuilt) return;
  // Set before the work starts, so a second call builds nothing, even after a build that failed
  // halfway.
  FPageBuilt = true;
  Guard("Error in proxy 15", [&] {
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto* Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setHandleWidth(5);
    Layout->addWidget(Splitter);
    BuildTreePanel(Splitter);

    PanelLower = new QWidget(Splitter);
    PanelLower->setObjectName(QStringLiteral("PanelLower"));
    auto* Lower = new QVBoxLayout(PanelLower);
    Lower->setContentsMargins(0, 0, 0, 0);
    auto* Options = new QWidget(PanelLower);
    BuildOptions(Options);
    Lower->addWidget(Options);
    PageControlItem = new QTabWidget(PanelLower);
    PageControlItem->setObjectName(QStringLiteral("PageControlItem"));
    Lower->addWidget(PageControlItem, 1);
    // The pages have to be added before ShowTypePages, which looks their tabs up, and after
    // BuildOptions, which makes the type box it reads.
    BuildMainPage();
    BuildSplinePage();
    BuildWayPointPage();
    Splitter->addWidget(PanelLower);
    Splitter->setSizes({200, 400});
    // The lower panel stays hidden until TreeChange has an item to show.
    PanelLower->hide();
    ShowTypePages();
    AddRootNode();
  });
}

void TProxyEdit::BuildTreePanel(QSplitter* Splitter) {
  auto* Top = new QWidget(Splitter);
  Top->setObjectName(QStringLiteral("PanelTree"));
  Top->setMinimumHeight(120);
  auto* Row = new QHBoxLayout(Top);
  Row->setContentsMargins(0, 0, 0, 0);
  TreeView1 = new TProxyTree(Top);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setDragEnabled(true);
  TreeView1->setAcceptDrops(true);
  TreeView1->setDropIndicatorShown(true);
  TreeView1->setDragDropMode(QAbstractItemView::InternalMove);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Row->addWidget(TreeView1, 1);
  // The order of the buttons gives the case numbers in TreeCommand, from 0 for Update to 7 for
  // Paste.
  ToolBarTree =
      NewToolBar(Top, "ToolBarTree",
                 {{"Update", "Update"},
                  {"Clone\r\n+Shift - without thread\r\n+Ctrl + create empty item", "Clone"},
                  {"Delete", "Delete"},
                  {"Rename ...\r\nFast key : F2", "Rename"},
                  {"Move Up", "Up"},
                  {"Move Down", "Down"},
                  {"Copy to clipboard", "Copy"},
                  {"Paste from clipboard", "Paste"}},
                 [this](int32_t N) { Guard("Error in proxy 18", [&] { TreeCommand(N); }); });
  // Two columns of buttons beside the tree.
  ToolBarTree->setOrientation(Qt::Vertical);
  ToolBarTree->setIconSize({8, 8});
  Row->addWidget(ToolBarTree);
  Splitter->addWidget(Top);

  connect(TreeView1, &TProxyTree::Dropped, this, [this](QTreeWidgetItem* D, QTreeWidgetItem* T) {
    Guard("Error in proxy 26", [&] { TreeDrop(D, T); });
  });
  connect(TreeView1, &TProxyTree::MiddleClicked, this,
          [this](QTreeWidgetItem* N) { Guard("Error in proxy 36", [&] { TreeMiddleClick(N); }); });
  // 3 is the number of the Rename button, so F2 and the button take the same way.
  connect(TreeView1, &TProxyTree::RenameRequested, this,
          [this] { Guard("Error in proxy 23", [&] { TreeCommand(3); }); });
  // Also fires when the current node is set by code. Places that rebuild the tree block the
  // signals, to keep TreeChange from running on a half-made tree.
  connect(TreeView1, &QTreeWidget::currentItemChanged, this,
          [this] { Guard("Error in proxy 30", [&] { TreeChange(); }); });
  // Expanding and collapsing share one handler, which reads the new state from the node itself.
  connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* N) {
    Guard("Error in proxy 27", [&] { TreeExpandedOrCollapsed(N); });
  });
  connect(TreeView1, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* N) {
    Guard("Error in proxy 27", [&] { TreeExpandedOrCollapsed(N); });
  });
}

void TProxyEdit::BuildOptions(QWidget* Panel) {
  auto* Grid = new QGridLayout(Panel);
  Grid->setContentsMargins(2, 2, 2, 2);
  Grid->addWidget(new QLabel(QStringLiteral("Source mesh"), Panel), 0, 0);
  CheckBoxVisible = new QCheckBox(QStringLiteral("Visible"), Panel);
  CheckBoxVisible->setObjectName(QStringLiteral("CheckBoxVisible"));
  Grid->addWidget(CheckBoxVisible, 0, 1);
  CheckBoxChildsVisible = new QCheckBox(QStringLiteral("Childs visible"), Panel);
  CheckBoxChildsVisible->setObjectName(QStringLiteral("CheckBoxChildsVisible"));
  // Hidden, yet still filled by TreeChange and read back by OptionChange, so an item's value
  // survives an edit of the other options.
  CheckBoxChildsVisible->hide();
  Grid->addWidget(CheckBoxChildsVisible, 0, 2);
  ComboBoxSourceMesh = new QComboBox(Panel);
  ComboBoxSourceMesh->setObjectName(QStringLiteral("ComboBoxSourceMesh"));
  // This entry has to stay the last one: OptionChange reads the last position as "no mesh", and
  // TreeChange selects it for an empty name.
  ComboBoxSourceMesh->addItem(QStringLiteral("<none>"));
  Grid->addWidget(ComboBoxSourceMesh, 1, 0, 1, 2);
  ComboBoxType = new QComboBox(Panel);
  ComboBoxType->setObjectName(QStringLiteral("ComboBoxType"));
  // The position in this list is the type index: 0 for none, 1 for a spline. ShowTypePages also
  // knows 2, the way-point, which has no entry here.
  ComboBoxType->addItems({QStringLiteral("<none>"), QStringLiteral("spline type")});
  ComboBoxType->setCurrentIndex(0);
  Grid->addWidget(ComboBoxType, 1, 2);

  // Connected after the boxes have been filled, so adding the first entries does not count as an
  // edit.
  connect(CheckBoxVisible, &QCheckBox::toggled, this,
          [this] { OptionChange(TProxyControl::Visible); });
  connect(CheckBoxChildsVisible, &QCheckBox::toggled, this,
          [this] { OptionChange(TProxyControl::ChildsVisible); });
  connect(ComboBoxSourceMesh, &QComboBox::currentIndexChanged, this,
          [this] { OptionChange(TProxyControl::SourceMesh); });
  // The type is stored together with the spline settings, so it goes to SplineSettingChange and
  // not to OptionChange.
  connect(ComboBoxType, &QComboBox::currentIndexChanged, this,
          [this] { SplineSettingChange(TProxyControl::Type); });
}

void TProxyEdit::BuildMainPage() {
  TabSheetMain = new QWidget;
  TabSheetMain->setObjectName(QStringLiteral("TabSheetMain"));
  PageControlItem->addTab(TabSheetMain, QStringLiteral("main"));
  auto* Grid = new QGridLayout(TabSheetMain);
  Grid->setContentsMargins(2, 2, 2, 2);
  Grid->addWidget(VerticalLabel(QStringLiteral("POS"), TabSheetMain), 0, 0);
  Position0001 = new TAFVEdit(TabSheetMain);
  Position0001->setObjectName(QStringLiteral("Position0001"));
  Grid->addWidget(Position0001, 0, 1);
  Grid->addWidget(VerticalLabel(QStringLiteral("SCALE"), TabSheetMain, 7), 0, 2);
  Scale0001 = new TAFVEdit(TabSheetMain);
  Scale0001->setObjectName(QStringLiteral("Scale0001"));
  // Starts at 1 on the three axes; zero would flatten the mesh.
  Scale0001->SetVector({1, 1, 1}, false);
  Grid->addWidget(Scale0001, 0, 3);
  QLabel* RotLabel = VerticalLabel(QStringLiteral("ROTATE"), TabSheetMain, 6);
  RotLabel->setToolTip(QStringLiteral("Rotation"));
  Grid->addWidget(RotLabel, 1, 0);
  RotateFrame = new TRotateFrame1(TabSheetMain);
  RotateFrame->setObjectName(QStringLiteral("RotateFrame"));
  Grid->addWidget(RotateFrame, 1, 1, 1, 3);
  auto* MirrorRow = new QHBoxLayout;
  MirrorRow->addWidget(new QLabel(QStringLiteral("Mirror axis"), TabSheetMain));
  ComboBoxMirror = new QComboBox(TabSheetMain);
  ComboBoxMirror->setObjectName(QStringLiteral("ComboBoxMirror"));
  // The position in the list is the number stored in the item's Mirror, 0 for none and 1 to 3 for
  // the axes.
  ComboBoxMirror->addItems(
      {QStringLiteral("<no>"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
  MirrorRow->addWidget(ComboBoxMirror);
  MirrorRow->addStretch(1);
  Grid->addLayout(MirrorRow, 2, 0, 1, 4);
  Grid->setRowStretch(3, 1);

  connect(Position0001, &TAFVEdit::OnChange, this,
          [this] { MatrixChange(TProxyControl::Position); });
  connect(Scale0001, &TAFVEdit::OnChange, this, [this] { MatrixChange(TProxyControl::Scale); });
  connect(RotateFrame, &TRotateFrame1::OnChange, this,
          [this] { MatrixChange(TProxyControl::Rotation); });
  connect(ComboBoxMirror, &QComboBox::currentIndexChanged, this,
          [this] { OptionChange(TProxyControl::Mirror); });
}

void TProxyEdit::BuildSplinePage() {
  TabSheetSpline = new QWidget;
  TabSheetSpline->setObjectName(QStringLiteral("TabSheetSpline"));
  PageControlItem->addTab(TabSheetSpline, QStringLiteral("spline"));
  auto* Row = new QHBoxLayout(TabSheetSpline);
  Row->setContentsMargins(0, 0, 0, 0);
  auto* Splitter = new QSplitter(Qt::Horizontal, TabSheetSpline);
  Splitter->setHandleWidth(6);
  Row->addWidget(Splitter);

  auto* Left = new QWidget(Splitter);
  auto* LeftLayout = new QVBoxLayout(Left);
  LeftLayout->setContentsMargins(0, 0, 0, 0);
  // NodeCommand casts a button's number to TProxyNodeCommand, so the order here has to match that
  // enumeration.
  ToolBarNodes =
      NewToolBar(Left, "ToolBarNodes",
                 {{"Update", "Upd"},
                  {"Clone\r\n+Shift - spline <--> mesh", "Clone"},
                  {"Delete", "Del"},
                  {"Move Up", "Up"},
                  {"Move Down", "Down"}},
                 [this](int32_t N) { Guard("Error in proxy 43", [&] { NodeCommand(N); }); });
  LeftLayout->addWidget(ToolBarNodes);
  ListBoxNodes = new QListWidget(Left);
  ListBoxNodes->setObjectName(QStringLiteral("ListBoxNodes"));
  ListBoxNodes->setToolTip(QStringLiteral("Position (x, y, z), Up, Rotation, Scale (1, 2)"));
  ListBoxNodes->setFrameShape(QFrame::NoFrame);
  LeftLayout->addWidget(ListBoxNodes, 1);
  Left->setMinimumWidth(95);
  Splitter->addWidget(Left);
  connect(ListBoxNodes, &QListWidget::currentRowChanged, this,
          [this] { Guard("Error in proxy 50", [&] { NodeListClick(); }); });
  // Mouse presses in an item view arrive at its viewport, so the filter for the middle button sits
  // there and not on the list.
  ListBoxNodes->viewport()->installEventFilter(this);

  auto* Right = new QWidget(Splitter);
  auto* Grid = new QGridLayout(Right);
  Grid->setContentsMargins(2, 2, 2, 2);
  auto* CountLabel = new QLabel(QStringLiteral("Count:"), Right);
  CountLabel->setToolTip(QStringLiteral("Number of meshes followed one by one"));
  Grid->addWidget(CountLabel, 0, 0);
  UpDownCount = new QSpinBox(Right);
  UpDownCount->setObjectName(QStringLiteral("UpDownCount"));
  // At least one mesh, so the settings cannot ask for none.
  UpDownCount->setRange(1, 32767);
  UpDownCount->setValue(1);
  Grid->addWidget(UpDownCount, 0, 1);
  // Despite its name this field is read and written as Indent[0] of the spline settings; the two
  // indent fields are Indent[1] and Indent[2].
  CalcEditScaleX = NewCalcEdit(Right, "CalcEditScaleX", 1, "Scale X");
  Grid->addWidget(CalcEditScaleX, 0, 2);
  auto* IndentLabel = new QLabel(QStringLiteral("Indent:"), Right);
  IndentLabel->setToolTip(QStringLiteral("Start indent and indent between meshes."));
  Grid->addWidget(IndentLabel, 1, 0);
  CalcEditIndent1 = NewCalcEdit(Right, "CalcEditIndent1", 0);
  CalcEditIndent2 = NewCalcEdit(Right, "CalcEditIndent2", 0);
  Grid->addWidget(CalcEditIndent1, 1, 1);
  Grid->addWidget(CalcEditIndent2, 1, 2);
  auto* Bevel = new QFrame(Right);
  Bevel->setFrameShape(QFrame::HLine);
  Grid->addWidget(Bevel, 2, 0, 1, 3);
  auto* UpLabel = new QLabel(QStringLiteral("Up:"), Right);
  UpLabel->setToolTip(QStringLiteral("Direction of Up axis."));
  Grid->addWidget(UpLabel, 3, 0);
  ComboBoxUp = new QComboBox(Right);
  ComboBoxUp->setObjectName(QStringLiteral("ComboBoxUp"));
  // The position in the box is the node's Up value, so the names have to be added in the order of
  // their numbers.
  for (int32_t Axis = 0; Axis < 6; ++Axis)
    ComboBoxUp->addItem(QLatin1String(ProxyUpAxisName(Axis)));
  Grid->addWidget(ComboBoxUp, 3, 1);
  auto* RotLabel = new QLabel(QStringLiteral("Rot:"), Right);
  RotLabel->setToolTip(QStringLiteral("Rotation around direction of the spline."));
  Grid->addWidget(RotLabel, 4, 0);
  CalcEditRotation = NewCalcEdit(Right, "CalcEditRotation", 0);
  Grid->addWidget(CalcEditRotation, 4, 1);
  auto* ScaleLabel = new QLabel(QStringLiteral("Scale:"), Right);
  ScaleLabel->setToolTip(QStringLiteral("Scale of node in Up and Rigth directions"));
  Grid->addWidget(ScaleLabel, 5, 0);
  CalcEditScale0 = NewCalcEdit(Right, "CalcEditScale0", 1);
  CalcEditScale1 = NewCalcEdit(Right, "CalcEditScale1", 1);
  Grid->addWidget(CalcEditScale0, 5, 1);
  Grid->addWidget(CalcEditScale1, 5, 2);
  Grid->addWidget(VerticalLabel(QStringLiteral("POS"), Right), 6, 0);
  Position0002 = new TAFVEdit(Right);
  Position0002->setObjectName(QStringLiteral("Position0002"));
  Position0002->setToolTip(QStringLiteral("Position of the selected node"));
  Grid->addWidget(Position0002, 6, 1, 1, 2);
  CheckBoxBend = new QCheckBox(QStringLiteral("bend"), Right);
  CheckBoxBend->setObjectName(QStringLiteral("CheckBoxBend"));
  Grid->addWidget(CheckBoxBend, 7, 1);
  Grid->setRowStretch(8, 1);
  Splitter->addWidget(Right);

  // Finds the sender's class from the signal's type and casts to it, so one helper serves
  // different widgets. The cast is unchecked: the sender really has to be of the class that
  // declares the signal.
  const auto Report = [this](QObject* Sender, auto Signal, TProxyControl Control) {
    connect(static_cast<typename QtPrivate::FunctionPointer<decltype(Signal)>::Object*>(Sender),
            Signal, this, [this, Control] { SplineSettingChange(Control); });
  };
  // Connected after the starting values are set, so building the page reports no change.
  Report(UpDownCount, &QSpinBox::valueChanged, TProxyControl::Count);
  Report(CalcEditScaleX, &QLineEdit::textChanged, TProxyControl::Indent0);
  Report(CalcEditIndent1, &QLineEdit::textChanged, TProxyControl::Indent1);
  Report(CalcEditIndent2, &QLineEdit::textChanged, TProxyControl::Indent2);
  Report(ComboBoxUp, &QComboBox::currentIndexChanged, TProxyControl::NodeUp);
  Report(CalcEditRotation, &QLineEdit::textChanged, TProxyControl::NodeRotation);
  Report(CalcEditScale0, &QLineEdit::textChanged, TProxyControl::NodeScale0);
  Report(CalcEditScale1, &QLineEdit::textChanged, TProxyControl::NodeScale1);
  Report(Position0002, &TAFVEdit::OnChange, TProxyControl::NodePosition);
  Report(CheckBoxBend, &QCheckBox::toggled, TProxyControl::NodeBend);
  // The filter turns the mouse wheel over these number fields into steps, see CalcEditWheel.
  for (TRxCalcEdit* Edit : {CalcEditScaleX, CalcEditIndent1, CalcEditIndent2, CalcEditRotation,
                            CalcEditScale0, CalcEditScale1})
    Edit->installEventFilter(this);
}

// The way-point items have no behaviour yet: their page only lists what it would edit.
void TProxyEdit::BuildWayPointPage() {
  TabSheetWayPoint = new QWidget;
  TabSheetWayPoint->setObjectName(QStringLiteral("TabSheetWayPoint"));
  PageControlItem->addTab(TabSheetWayPoint, QStringLiteral("way-point"));
  auto* Row = new QHBoxLayout(TabSheetWayPoint);
  Row->setContentsMargins(0, 0, 0, 0);
  auto* Left = new QWidget(TabSheetWayPoint);
  auto* LeftLayout = new QVBoxLayout(Left);
  LeftLayout->setContentsMargins(0, 0, 0, 0);
  // A button calls its function when pressed, and an empty std::function would throw then, so the
  // bars get one that does nothing.
  const auto Nothing = [](int32_t) {};
  LeftLayout->addWidget(NewToolBar(Left, "ToolBarWayPoints",
                                   {{"Update", "Upd"},
                                    {"Clone", "Clone"},
                                    {"Delete", "Del"},
                                    {"Move Up", "Up"},
                                    {"Move Down", "Down"}},
                                   Nothing));
  auto* Points = new QListWidget(Left);
  Points->setObjectName(QStringLiteral("ListViewWayPoints"));
  LeftLayout->addWidget(Points, 1);
  Left->setMinimumWidth(95);
  Row->addWidget(Left);
  auto* Pages = new QTabWidget(TabSheetWayPoint);
  auto* Node = new QWidget;
  auto* Grid = new QGridLayout(Node);
  Grid->addWidget(new QLabel(QStringLiteral("type:"), Node), 0, 0);
  auto* Type = new QComboBox(Node);
  Type->addItems({QStringLiteral("sphere"), QStringLiteral("box"), QStringLiteral("line")});
  Grid->addWidget(Type, 0, 1);
  Grid->addWidget(NewCalcEdit(Node, "CalcEditWayPoint", 0), 0, 2);
  Grid->addWidget(VerticalLabel(QStringLiteral("POS"), Node), 1, 0);
  auto* P3 = new TAFVEdit(Node);
  P3->setObjectName(QStringLiteral("Position0003"));
  Grid->addWidget(P3, 1, 1, 1, 2);
  Grid->addWidget(VerticalLabel(QStringLiteral("SCALE"), Node), 2, 0);
  auto* P4 = new TAFVEdit(Node);
  P4->setObjectName(QStringLiteral("Position0004"));
  Grid->addWidget(P4, 2, 1, 1, 2);
  Pages->addTab(Node, QStringLiteral("node"));
  auto* Graph = new QWidget;
  auto* GraphLayout = new QVBoxLayout(Graph);
  GraphLayout->addWidget(NewToolBar(Graph, "ToolBarGraph",
                                    {{"Update", "Upd"},
                                     {"Clone", "Clone"},
                                     {"Delete", "Del"},
                                     {"Move Up", "Up"},
                                     {"Move Down", "Down"}},
                                    Nothing));
  GraphLayout->addWidget(new QListWidget(Graph), 1);
  Pages->addTab(Graph, QStringLiteral("graph"));
  Row->addWidget(Pages, 1);
}

void TProxyEdit::AddRootNode() {
  Guard("Error in proxy 17", [&] {
    // Keeps TreeChange from running should the new node become current.
    const QSignalBlocker Block(TreeView1);
    auto* Root = new QTreeWidgetItem(TreeView1, {QStringLiteral("Root")});
    // The root stands for no item. -1 is also what ItemOfNode gives for a null node, so both are
    // sorted out by the same test.
    Root->setData(0, Qt::UserRole, -1);
  });
}

// ---- The edited list ----

TProxyList* TProxyEdit::List() const {
  // The list is looked up by name at each call, so a mesh that was moved within the model is still
  // found. Null means that no mesh is set, that it is gone or that it is no proxy mesh. The
  // pointer leads into the model and lasts as long as the mesh stays in place.
  if (FMeshName.empty()) return nullptr;
  const int32_t i = FindMeshByName(FModel.MeshA1, FMeshName);
  if (i < 0) return nullptr;
  TMeshA& Mesh = FModel.MeshA1[static_cast<size_t>(i)];
  return Mesh.MeshType == mtProxy ? &Mesh.Proxies : nullptr;
}

void TProxyEdit::SetProxyList(const std::string& MeshName) {
  Guard("Error in proxy 35", [&] {
    // The same mesh with a list that still exists keeps its tree and selection.
    if (MeshName == FMeshName && List() != nullptr) return;
    if (TreeView1 != nullptr) {
      // The block ends with these braces; AddRootNode sets its own. The tree then holds the root
      // alone until RefreshTree fills it.
      const QSignalBlocker Block(TreeView1);
      TreeView1->clear();
    }
    AddRootNode();
    if (PanelLower != nullptr) PanelLower->hide();
    // FUndo is told item numbers by the edit handlers, and those mean nothing in another list.
    FUndo.Forget();
    FMeshName = MeshName;
  });
}

void TProxyEdit::FillSourceMeshNames(const TMeshAs& Meshes) {
  Guard("Error in proxy 31", [&] {
    std::string Names;
    // Plain meshes alone are offered as sources, so a proxy cannot be picked as the source of
    // another one.
    for (const TMeshA& Mesh : Meshes)
      if (Mesh.MeshType == mtMesh) Names += Mesh.Name + "\r\n";
    SetSourceMeshNames(Names);
  });
}

void TProxyEdit::SetSourceMeshNames(const std::string& Names) {
  Guard("Error in proxy 16", [&] {
    // Kept before the test for the box, so the names are stored even while the page is not built.
    FSourceMeshNames = Names;
    if (ComboBoxSourceMesh == nullptr) return;
    const QSignalBlocker Block(ComboBoxSourceMesh);
    // The choice is remembered by its text, because the same mesh may stand at another position in
    // the new list.
    const QString Old = ComboBoxSourceMesh->currentText();
    const int OldIndex = ComboBoxSourceMesh->currentIndex();
    ComboBoxSourceMesh->clear();
    for (const QString& Line : FromModel(Names).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
      ComboBoxSourceMesh->addItem(Line);
    ComboBoxSourceMesh->addItem(QStringLiteral("<none>"));
    int Index = -1;
    for (int k = 0; k < ComboBoxSourceMesh->count() && Index < 0; ++k)
      if (SameTextAscii(ComboBoxSourceMesh->itemText(k).toStdString(), Old.toStdString()))
        Index = k;
    if (Index < 0) Index = ClampInt(OldIndex, -1, ComboBoxSourceMesh->count() - 1);
    ComboBoxSourceMesh->setCurrentIndex(Index);
  });
}

void TProxyEdit::RenameSourceMesh(const std::string& OldName, const std::string& NewName) {
  // Changes the names this page offers, in the box and in the stored text. The items' own MeshName
  // is not touched here.
  Guard("Error in proxy 37", [&] {
    if (ComboBoxSourceMesh != nullptr) {
      const QSignalBlocker Block(ComboBoxSourceMesh);
      for (int k = 0; k < ComboBoxSourceMesh->count(); ++k)
        if (SameTextAscii(ComboBoxSourceMesh->itemText(k).toUtf8().toStdString(), OldName))
          ComboBoxSourceMesh->setItemText(k, FromModel(NewName));
    }
    std::string Names;
    for (const QString& Line :
         FromModel(FSourceMeshNames).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      const std::string Name = Line.toUtf8().toStdString();
      // The text is put together again line by line, so a name is replaced as a whole: renaming A
      // to C turns "A, AB" into "C, AB".
      Names += (SameTextAscii(Name, OldName) ? NewName : Name) + "\r\n";
    }
    FSourceMeshNames = Names;
  });
}

// ---- Nodes and items ----

int32_t TProxyEdit::ItemOfNode(const QTreeWidgetItem* Node) const {
  // The item's index in the list, which is stored in the node. It differs from the node's position
  // in the tree as soon as the list is not in tree order.
  return Node != nullptr ? Node->data(0, Qt::UserRole).toInt() : -1;
}

int32_t TProxyEdit::AbsoluteIndex(const QTreeWidgetItem* Node) const {
  if (Node == nullptr || TreeView1 == nullptr) return -1;
  // Counts the nodes from top to bottom, children right after their parent and collapsed ones
  // included. With Root, A, A's child and B, the root is 0 and B is 3.
  int32_t k = 0;
  for (QTreeWidgetItemIterator It(TreeView1); *It != nullptr; ++It, ++k)
    if (*It == Node) return k;
  return -1;
}

QTreeWidgetItem* TProxyEdit::NodeAt(int32_t Absolute) const {
  // The reverse of AbsoluteIndex; a position outside the tree gives null.
  if (TreeView1 == nullptr || Absolute < 0) return nullptr;
  int32_t k = 0;
  for (QTreeWidgetItemIterator It(TreeView1); *It != nullptr; ++It, ++k)
    if (k == Absolute) return *It;
  return nullptr;
}

QTreeWidgetItem* TProxyEdit::NodeOfItem(int32_t Item) const {
  if (TreeView1 == nullptr) return nullptr;
  // The root stores -1, so asking for item -1 finds the root.
  for (QTreeWidgetItemIterator It(TreeView1); *It != nullptr; ++It)
    if (ItemOfNode(*It) == Item) return *It;
  return nullptr;
}

void TProxyEdit::SelectNode(int32_t Absolute) {
  Guard("Error in proxy 40", [&] {
    if (QTreeWidgetItem* Node = NodeAt(Absolute)) {
      // Unless signals are blocked, a change of the current node runs TreeChange, so the controls
      // follow.
      TreeView1->setCurrentItem(Node);
      TreeView1->scrollToItem(Node);
    }
  });
}

int32_t TProxyEdit::SelectedItemIndex() const {
  if (TreeView1 == nullptr) return -1;
  const TProxyList* L = List();
  const QTreeWidgetItem* Node = TreeView1->currentItem();
  // The root, no selection and no list give the same -1, so callers need one test for "no item".
  if (L == nullptr || Node == nullptr || Node == TreeView1->topLevelItem(0)) return -1;
  const int32_t Item = ItemOfNode(Node);
  // A node may hold a number from before the list got shorter; such a number is refused here.
  return Item >= 0 && static_cast<size_t>(Item) < L->Items.size() ? Item : -1;
}

int32_t TProxyEdit::UpdateSelectedIndex() {
  // No selection counts as position 0, the same as the root.
  FSelectedNode = TreeView1 != nullptr && TreeView1->currentItem() != nullptr
                      ? AbsoluteIndex(TreeView1->currentItem())
                      : 0;
  return FSelectedNode;
}

TProxyItem* TProxyEdit::SelectedItem(int32_t& Item) const {
  // Item is set even when the result is null. The pointer leads into Items, so it has to be asked
  // for again after an undo point or a change of the list.
  Item = SelectedItemIndex();
  TProxyList* L = List();
  return Item >= 0 && L != nullptr ? &L->Items[static_cast<size_t>(Item)] : nullptr;
}

// ---- The tree ----

void TProxyEdit::RefreshTree() {
  Guard("Error in proxy 22", [&] {
    if (TreeView1 == nullptr) {
      FHost.ProxyBeep();
      return;
    }
    TProxyList* L = List();
    if (L == nullptr) return;
    // The selection is remembered by position, as the nodes themselves are deleted below.
    const int32_t Remembered =
        TreeView1->currentItem() != nullptr ? AbsoluteIndex(TreeView1->currentItem()) : -1;
    // Items whose parents name each other would have no place in the tree; they become top
    // items rather than vanish.
    if (const int32_t Cut = BreakProxyParentCycles(*L); Cut > 0)
      FHost.ProxyStatusText(ProxyRebuildStatusText({Cut}));
    const std::vector<TProxyTreeNode> Nodes = BuildProxyTree(*L);
    {
      const QSignalBlocker Block(TreeView1);
      TreeView1->clear();
      std::vector<QTreeWidgetItem*> Made;
      Made.reserve(Nodes.size());
      for (const TProxyTreeNode& N : Nodes) {
        // The first entry of the tree is the root and has no item behind it, so its N.Item must
        // not be used as an index.
        const bool IsRoot = Made.empty();
        const QString Text =
            IsRoot ? QStringLiteral("Root") : FromModel(L->Items[static_cast<size_t>(N.Item)].Name);
        // N.Parent counts entries of Made, so a parent has to come before its children. An entry
        // whose parent is not made yet is placed at the top level.
        QTreeWidgetItem* Node =
            IsRoot || N.Parent < 0 || static_cast<size_t>(N.Parent) >= Made.size()
                ? new QTreeWidgetItem(TreeView1, {Text})
                : new QTreeWidgetItem(Made[static_cast<size_t>(N.Parent)], {Text});
        Node->setData(0, Qt::UserRole, IsRoot ? -1 : N.Item);
        Made.push_back(Node);
      }
      // Keeps TreeExpandedOrCollapsed from writing states back while the stored ones are being
      // applied.
      FApplyingExpand = true;
      // Done after the whole tree exists, since a node without its children has nothing to open
      // yet.
      for (QTreeWidgetItemIterator It(TreeView1); *It != nullptr; ++It) {
        const int32_t Item = ItemOfNode(*It);
        (*It)->setExpanded(Item < 0 ? FRootExpanded : L->Items[static_cast<size_t>(Item)].Expand);
      }
      FApplyingExpand = false;
    }
    // Signals are live again here. Starting from no current node makes the next selection a
    // change, so TreeChange loads the controls for the rebuilt tree.
    TreeView1->setCurrentItem(nullptr);
    // A shorter tree moves the selection to its last node: position 4 with four nodes left becomes
    // 3. A remembered -1 becomes the root.
    SelectNode(ClampInt(Remembered, 0, static_cast<int32_t>(Nodes.size()) - 1));
  });
}

void TProxyEdit::TreeChange() {
  if (TreeView1 == nullptr || TreeView1->currentItem() == nullptr) {
    FHost.ProxyBeep();
    return;
  }
  TProxyList* L = List();
  // Without a list there is the root alone and nothing to load.
  if (L == nullptr) return;
  QTreeWidgetItem* Node = TreeView1->currentItem();
  const int32_t Absolute = AbsoluteIndex(Node);
  const int32_t Item = ItemOfNode(Node);
  // While this is set, the change handlers return at once, so loading an item is not taken for an
  // edit of it. FillNodeList also leaves out its own refresh.
  FFilling = true;
  try {
    if (Absolute > 0 && Item >= 0 && static_cast<size_t>(Item) < L->Items.size()) {
      const TProxyItem& I = L->Items[static_cast<size_t>(Item)];
      SetValueNoEvent(CheckBoxVisible, I.Visible);
      SetValueNoEvent(CheckBoxChildsVisible, I.ChildsVisible);
      // An item without a source shows the "<none>" entry, which stands for an empty name.
      int MeshEntry = I.MeshName.empty() ? ComboBoxSourceMesh->count() - 1 : -1;
      for (int k = 0; k < ComboBoxSourceMesh->count() - 1 && MeshEntry < 0; ++k)
        if (SameTextAscii(ComboBoxSourceMesh->itemText(k).toUtf8().toStdString(), I.MeshName))
          MeshEntry = k;
      {
        const QSignalBlocker Block(ComboBoxSourceMesh);
        ComboBoxSourceMesh->setCurrentIndex(MeshEntry);
      }
      SetComboIndexNoEvent(ComboBoxMirror, ClampInt(I.Mirror, 0, 3));
      TMatrix Rotation = I.Matrix;
      TAffineVector Scales{};
      // The length of a row is the scale along that axis, and the row divided by it is the
      // rotation. A row (0, 2, 0) gives a scale of 2 and the row (0, 1, 0).
      for (int j = 0; j < 3; ++j) {
        const TAffineVector R{I.Matrix[j][0], I.Matrix[j][1], I.Matrix[j][2]};
        const float s = VectorLength(R);
        Scales[static_cast<size_t>(j)] = s;
        // A row of almost no length is left as it is, which avoids a division by zero.
        if (s > 1e-7f)
          for (int c = 0; c < 3; ++c) Rotation[j][c] = I.Matrix[j][c] / s;
      }
      {
        // The fields are set as a group with their signals blocked, so MatrixChange does not write
        // a half-loaded placement back.
        const QSignalBlocker B1(Position0001), B2(Scale0001), B3(RotateFrame);
        Position0001->SetVector({I.Matrix[3][0], I.Matrix[3][1], I.Matrix[3][2]}, false);
        Scale0001->SetVector(Scales, false);
        RotateFrame->SetFromObject(Rotation, false);
      }
      PanelLower->show();
      // Selects the node the item had last time. The row has to be set before ShowItemSettings
      // below, which reads it.
      FillNodeList(I.SelNode, false);
      // This is the position in the tree, where the root is 0, and not the index in Items.
      L->SelProxy = Absolute;
    } else if (Absolute == 0) {
      PanelLower->hide();
    } else {
      FHost.ProxyBeep();
    }
  } catch (...) {
    // Cleared on a failure too; otherwise the page would ignore the user's edits from then on.
    FFilling = false;
    throw;
  }
  FFilling = false;
  // Runs after FFilling is cleared and the node list is filled. For the root it returns without a
  // change, and PlaceMarker then hides the marker.
  ShowItemSettings();
  PlaceMarker();
}

void TProxyEdit::TreeExpandedOrCollapsed(QTreeWidgetItem* Node) {
  TProxyList* L = List();
  if (FApplyingExpand || L == nullptr) return;
  if (Node == nullptr) {
    FHost.ProxyBeep();
    return;
  }
  // A node without children counts as expanded, so it stands open once it gets some.
  const bool Expanded = Node->isExpanded() || Node->childCount() == 0;
  const int32_t Item = ItemOfNode(Node);
  // The root has no item to keep its state in, so the page keeps it.
  if (Item < 0)
    FRootExpanded = Expanded;
  else if (static_cast<size_t>(Item) < L->Items.size())
    L->Items[static_cast<size_t>(Item)].Expand = Expanded;
}

void TProxyEdit::TreeMiddleClick(QTreeWidgetItem* Node) {
  if (Node == nullptr) {
    FHost.ProxyBeep();
    return;
  }
  // Selected first, because the matrix below is that of the selected item.
  TreeView1->setCurrentItem(Node);
  TMatrix W = IdentityHmgMatrix;
  TAffineVector Point{0, 0, 0};
  SelectedItemWorldMatrix(W, Point);
  // The fourth row holds the position. For the root the matrix stays the identity, so the camera
  // looks at the origin.
  FHost.FocusCameraOnPoint({W[3][0], W[3][1], W[3][2]});
  PlaceMarker();
}

void TProxyEdit::TreeDrop(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target) {
  // A drop that arrives while another is still being worked on is refused; dragMoveEvent reads the
  // same flag.
  if (TreeView1->Dropping) {
    FHost.ProxyBeep();
    return;
  }
  TProxyList* L = List();
  if (L == nullptr || Dragged == nullptr || Target == nullptr) return;
  const int32_t Item = ItemOfNode(Dragged);
  // -1 when dropped on the root, which makes the item a top one.
  const int32_t NewParent = ItemOfNode(Target);
  // These tests stand before the undo point, so a refused drop leaves no step in the history.
  if (Dragged == TreeView1->topLevelItem(0) ||
      CheckProxyDrop(*L, Item, NewParent) != TProxyDropCheck::Allowed ||
      !FHost.IsProxyListOfCurrentMesh(*L))
    return;
  TreeView1->Dropping = true;
  try {
    FHost.ProxyAddUndo("Proxy item moved down");
    // The list is asked for again after the undo point. DropProxyItem returns the number the item
    // has now, which ShowChangedList selects.
    ShowChangedList(DropProxyItem(*List(), Item, NewParent));
  } catch (...) {
    // The flag is cleared on a failure as well, or later drops would be refused.
    TreeView1->Dropping = false;
    throw;
  }
  TreeView1->Dropping = false;
}

void TProxyEdit::ShowChangedList(int32_t Item) {
  RefreshTree();
  // RefreshTree restores the selection by position, which may now belong to another item, so the
  // changed item is selected by its number. A negative number selects the root.
  if (QTreeWidgetItem* Node = Item >= 0 ? NodeOfItem(Item) : NodeAt(0))
    TreeView1->setCurrentItem(Node);
  FHost.ProxyRequestRedraw();
}

// ---- Tree commands ----

void TProxyEdit::TreeCommand(int32_t Number) {
  Guard("Error in proxy 19", [&] {
    // The commands below use List() without a test of their own and rely on this one.
    TProxyList* L = List();
    if (L == nullptr) return;
    switch (Number) {
      case 0:
        if (!FDialogs.ShiftDown()) {
          // This first pass also breaks parent cycles, so the list is put into tree order without
          // them.
          RefreshTree();
          // A single item has one possible order. After the rebuild the items have new numbers, so
          // the nodes have to be made again.
          if (L->Items.size() > 1) {
            RebuildProxyListInTreeOrder(*L);
            RefreshTree();
          }
        } else if (TreeView1->currentItem() != nullptr) {
          // With Shift the same text that Copy puts on the clipboard is shown in a list. The
          // chosen line is not used.
          int32_t Index = 0;
          FDialogs.InputQueryListIndex("", "", ProxyTreeToText(*L, SelectedItemIndex()), Index, 30);
        }
        break;
      case 1:
        CloneCommand();
        break;
      case 2:
        DeleteCommand();
        break;
      case 3:
        RenameCommand();
        break;
      case 4:
      case 5:
        MoveCommand(Number == 4);
        break;
      case 6:
        CopyCommand();
        break;
      case 7:
        PasteCommand();
        break;
      default:
        FHost.ProxyMessage(std::to_string(Number));
    }
  });
}

void TProxyEdit::CloneCommand() {
  const int32_t Item = SelectedItemIndex();
  // Item is -1 for the root, and CanCloneProxyItem decides on that as well.
  if (TreeView1->currentItem() == nullptr || !CanCloneProxyItem(*List(), Item)) {
    FHost.ProxyBeep();
    return;
  }
  // Ctrl is tested first, so with both keys held an empty item is made.
  const TProxyCloneMode Mode = FDialogs.CtrlDown()    ? TProxyCloneMode::EmptyItem
                               : FDialogs.ShiftDown() ? TProxyCloneMode::ItemOnly
                                                      : TProxyCloneMode::WithSubtree;
  FHost.ProxyAddUndo("Proxy item cloned");
  ShowChangedList(CloneProxyItem(*List(), Item, Mode));
}

void TProxyEdit::DeleteCommand() {
  QTreeWidgetItem* Node = TreeView1->currentItem();
  const int32_t Item = SelectedItemIndex();
  // Tested before the undo point, so a refused deletion adds none.
  if (Node == nullptr || !CanDeleteProxySubtree(*List(), Item)) {
    FHost.ProxyBeep();
    return;
  }
  // The node after the deleted subtree takes its place in the selection.
  const int32_t Absolute = AbsoluteIndex(Node);
  FHost.ProxyAddUndo("Proxy item(s) deleted");
  DeleteProxySubtree(*List(), Item);
  RefreshTree();
  // The tree has one node more than the list has items, so the highest position is the item count
  // itself: with three items left, the positions run from 0 to 3.
  SelectNode(ClampInt(Absolute, 0, static_cast<int32_t>(List()->Items.size())));
  FHost.ProxyRequestRedraw();
}

void TProxyEdit::RenameCommand() {
  const int32_t Item = SelectedItemIndex();
  if (Item < 0) {
    FHost.ProxyBeep();
    return;
  }
  std::string Name = List()->Items[static_cast<size_t>(Item)].Name;
  // Asks again until the name is accepted. Cancel, an unchanged name and a missing item leave
  // without an undo point.
  for (;;) {
    if (!FDialogs.InputQuery("Proxy item name", "Enter a proxy item name", Name)) return;
    const TProxyRenameCheck Check = CheckProxyRename(*List(), Item, Name);
    if (Check == TProxyRenameCheck::Unchanged || Check == TProxyRenameCheck::NoItem) return;
    if (Check == TProxyRenameCheck::Rename) break;
  }
  FHost.ProxyAddUndo("Proxy item renamed");
  RenameProxyItem(*List(), Item, Name);
  ShowChangedList(Item);
}

void TProxyEdit::MoveCommand(bool Up) {
  const int32_t Item = SelectedItemIndex();
  TProxyList* L = List();
  // Item is tested first, so the checks for moving get a real index.
  if (Item < 0 || !(Up ? CanMoveProxyItemUp(*L, Item) : CanMoveProxyItemDown(*L, Item))) {
    FHost.ProxyBeep();
    return;
  }
  FHost.ProxyAddUndo(Up ? "Proxy item moved up" : "Proxy item moved down");
  // Asked for again because the pointer was taken before the undo point.
  L = List();
  // Moving may change the item's number; the returned one is used to select it again.
  ShowChangedList(Up ? MoveProxyItemUp(*L, Item) : MoveProxyItemDown(*L, Item));
}

void TProxyEdit::CopyCommand() {
  if (TreeView1->currentItem() == nullptr) {
    FHost.ProxyBeep();
    return;
  }
  // With the root selected the index passed is -1. An empty text leaves the clipboard as it was.
  const std::string Text = ProxyTreeToText(*List(), SelectedItemIndex());
  if (!Text.empty()) FDialogs.WriteClipboardText(Text);
}

void TProxyEdit::PasteCommand() {
  if (TreeView1->currentItem() == nullptr) {
    FHost.ProxyBeep();
    return;
  }
  std::string Text;
  if (!FDialogs.ReadClipboardText(Text) || Text.empty()) return;
  // The text is read first: a refused text leaves the list and the undo history as they were.
  TProxyParsedTree Parsed;
  const TProxyPasteResult Read = ParseProxyTreeText(Text, Parsed);
  if (!Read.Ok) {
    if (!Read.Error.empty()) FHost.ProxyStatusText(Read.Error);
    FHost.ProxyBeep();
    return;
  }
  const int32_t Item = SelectedItemIndex();
  FHost.ProxyAddUndo("Paster proxy from clipboard");
  TProxyList* L = List();
  // The rebuild below gives the items new numbers, so the selection is carried over by name. With
  // the root selected the name is empty and the root is selected again.
  const std::string Selected = Item >= 0 ? L->Items[static_cast<size_t>(Item)].Name : "";
  AppendProxyTree(*L, Parsed, Item);
  // The pasted items are appended to the list first; this brings them into the order in which the
  // tree shows them.
  RebuildProxyListInTreeOrder(*L);
  ShowChangedList(Selected.empty() ? -1 : FindProxyItemByName(Selected, *L));
}

// ---- Options and placement ----

void TProxyEdit::OptionChange(TProxyControl Control) {
  // Ignores the signals that come while TreeChange loads the controls.
  if (FFilling) return;
  Guard("Error in proxy 28", [&] {
    int32_t Item = -1;
    TProxyItem* I = SelectedItem(Item);
    if (I == nullptr) {
      FHost.ProxyBeep();
      return;
    }
    const bool Visible = CheckBoxVisible->isChecked();
    const bool Childs = CheckBoxChildsVisible->isChecked();
    const int Entry = ComboBoxSourceMesh->currentIndex();
    const std::string MeshName = Entry < 0 || Entry == ComboBoxSourceMesh->count() - 1
                                     ? std::string()
                                     : ComboBoxSourceMesh->itemText(Entry).toUtf8().toStdString();
    const uint8_t Mirror = static_cast<uint8_t>(ClampInt(ComboBoxMirror->currentIndex(), 0, 3));
    // Guards against an undo step without a change: the first three values are compared with the
    // item. The mirror box signals when its entry changes, so its signal counts as a change by
    // itself.
    const bool Changed = Visible != I->Visible || Childs != I->ChildsVisible ||
                         MeshName != I->MeshName || Control == TProxyControl::Mirror;
    if (!Changed) return;
    FUndo.BeforeChange(FHost, Item, Control, "Proxy changed option");
    // Fetched again, since the pointer from before the undo point may no longer be good.
    I = SelectedItem(Item);
    I->Visible = Visible;
    I->ChildsVisible = Childs;
    I->MeshName = MeshName;
    I->Mirror = Mirror;
    FHost.ProxyRequestRedraw();
  });
}

void TProxyEdit::MatrixChange(TProxyControl Control) {
  if (FFilling) return;
  Guard("Error in proxy 29", [&] {
    int32_t Item = -1;
    if (List() == nullptr || TreeView1->currentItem() == nullptr) {
      FHost.ProxyBeep();
      return;
    }
    if (SelectedItem(Item) != nullptr) {
      // The placement is made from the fields a save stores, so that it reads back exactly.
      TProxyPlacement Placement;
      Placement.Position = Position0001->GetVector();
      // Of the frame's matrix the rotation is taken alone; position and scale come from their own
      // fields.
      Placement.Rotation = ProxyPlacementOfMatrix(RotateFrame->GetRotationMatrix()).Rotation;
      Placement.Scale = Scale0001->GetVector();
      FUndo.BeforeChange(FHost, Item, Control, "Proxy changed matrix");
      // The new placement replaces the old one as a whole, whichever of the three fields was
      // changed. The item is looked up after the undo point.
      SetProxyPlacement(*SelectedItem(Item), Placement);
      FHost.ProxyRequestRedraw();
    }
    // With the root selected there is nothing to store, and this hides the marker.
    PlaceMarker();
  });
}

// ---- Spline settings and nodes ----

void TProxyEdit::ShowTypePages() {
  Guard("Error in proxy 57", [&] {
    if (PageControlItem == nullptr) return;
    // Works from the type box, so ShowItemSettings sets that box before calling here. An index of
    // -1, which stands for a way-point item, leaves the main page alone visible.
    const int Type = ComboBoxType->currentIndex();
    QWidget* Active = PageControlItem->currentWidget();
    const int SplineTab = PageControlItem->indexOf(TabSheetSpline);
    const int WayTab = PageControlItem->indexOf(TabSheetWayPoint);
    PageControlItem->setTabVisible(SplineTab, Type == 1);
    PageControlItem->setTabVisible(WayTab, Type == 2);
    // The page being viewed must not be one that was just hidden. Going from way-point to spline
    // leads to the main page, while going from spline to way-point leads to the way-point page;
    // the main page stays when it is open.
    if (Type == 1 && Active == TabSheetWayPoint) PageControlItem->setCurrentWidget(TabSheetMain);
    if (Type == 2 && Active != TabSheetMain) PageControlItem->setCurrentWidget(TabSheetWayPoint);
    if (Type != 1 && Type != 2 && Active != TabSheetMain)
      PageControlItem->setCurrentWidget(TabSheetMain);
  });
}

void TProxyEdit::ShowItemSettings() {
  Guard("Error in proxy 50", [&] {
    int32_t Item = -1;
    TProxyItem* I = SelectedItem(Item);
    if (I == nullptr || ListBoxNodes == nullptr) return;
    const TProxySplineSettings Spline = ProxySplineSettingsOf(*I);
    {
      // A way-point item leaves the two-entry selector without selection.
      const QSignalBlocker Block(ComboBoxType);
      if (Spline.TypeIndex != ComboBoxType->currentIndex())
        ComboBoxType->setCurrentIndex(Spline.TypeIndex < 2 ? Spline.TypeIndex : -1);
    }
    // Relies on FillNodeList having filled the list and set its row for this item.
    const int32_t Node = ListBoxNodes->currentRow();
    // Remembered in the item, so TreeChange can select the same node when the item is chosen
    // again.
    if (I->ProxyType == ptSpline) I->SelNode = Node;
    ShowTypePages();
    // The setters without events keep SplineSettingChange from storing the values again while they
    // are being shown.
    SetUpDownPositionNoEvent(UpDownCount, Spline.Count);
    SetCalcEditValueNoEvent(CalcEditScaleX, Spline.Indent[0]);
    SetCalcEditValueNoEvent(CalcEditIndent1, Spline.Indent[1]);
    SetCalcEditValueNoEvent(CalcEditIndent2, Spline.Indent[2]);
    // Without a valid row the node's fields keep what they showed before.
    if (Node >= 0 && static_cast<size_t>(Node) < I->SplineNodes.size()) {
      const TProxyNodeSettings N = ProxyNodeSettingsOf(I->SplineNodes[static_cast<size_t>(Node)]);
      SetComboIndexNoEvent(ComboBoxUp, N.Up);
      SetCalcEditValueNoEvent(CalcEditRotation, N.Rotation);
      SetCalcEditValueNoEvent(CalcEditScale0, N.Scale1);
      SetCalcEditValueNoEvent(CalcEditScale1, N.Scale2);
      {
        const QSignalBlocker Block(Position0002);
        Position0002->SetVector(N.Position, false);
      }
      SetValueNoEvent(CheckBoxBend, N.Bend);
      PlaceMarker();
    }
  });
}

void TProxyEdit::NodeListClick() {
  // The row also changes while TreeChange loads an item, which refreshes the settings itself
  // afterwards.
  if (FFilling) return;
  ShowItemSettings();
  PlaceMarker();
}

void TProxyEdit::SplineSettingChange(TProxyControl Control) {
  if (FFilling) return;
  Guard("Error in proxy 53", [&] {
    int32_t Item = -1;
    if (TreeView1 == nullptr || SelectedItem(Item) == nullptr) {
      FHost.ProxyBeep();
      return;
    }
    // The controls are read in full before the undo point, so nothing the host does there can
    // change the values to be stored.
    TProxySplineSettings Spline;
    Spline.Count = UpDownCount->value();
    Spline.Indent = {static_cast<float>(CalcEditScaleX->Value()),
                     static_cast<float>(CalcEditIndent1->Value()),
                     static_cast<float>(CalcEditIndent2->Value())};
    Spline.TypeIndex = ComboBoxType->currentIndex();
    TProxyNodeSettings N;
    N.Up = ComboBoxUp->currentIndex();
    N.Rotation = static_cast<float>(CalcEditRotation->Value());
    N.Scale1 = static_cast<float>(CalcEditScale0->Value());
    N.Scale2 = static_cast<float>(CalcEditScale1->Value());
    N.Position = Position0002->GetVector();
    N.Bend = CheckBoxBend->isChecked();
    FUndo.BeforeChange(FHost, Item, Control, "Proxy changed spline");
    // Looked up after the undo point, as the result of the first test may be out of date.
    TProxyItem& I = *SelectedItem(Item);
    StoreProxySplineSettings(I, Spline);
    ShowTypePages();
    const int32_t Node = ListBoxNodes->currentRow();
    // The spline's settings are stored in any case, the node's when a valid row is selected.
    if (Node >= 0 && static_cast<size_t>(Node) < I.SplineNodes.size()) {
      StoreProxyNodeSettings(I.SplineNodes[static_cast<size_t>(Node)], N);
      // Rewrites the text of the current line without a change of the selection. It then shows the
      // stored values in the fields again.
      FillNodeList(-1, true);
    }
    FHost.ProxyRequestRedraw();
    PlaceMarker();
  });
}

void TProxyEdit::FillNodeList(int32_t SelectIndex, bool OnlyCurrentLine) {
  Guard("Error in proxy 45", [&] {
    int32_t Item = -1;
    const TProxyItem* I = SelectedItem(Item);
    if (I == nullptr || ListBoxNodes == nullptr) return;
    {
      const QSignalBlocker Block(ListBoxNodes);
      // Read before the list is cleared, which would lose the row.
      const int32_t c = ListBoxNodes->currentRow();
      if (OnlyCurrentLine) {
        // The row is checked against both the list box and the item's nodes, since the two may
        // differ in length for a moment. The lines are numbered from 1, hence c + 1.
        if (c >= 0 && c < ListBoxNodes->count() && static_cast<size_t>(c) < I->SplineNodes.size())
          ListBoxNodes->item(c)->setText(
              FromModel(ProxySplineNodeLine(I->SplineNodes[static_cast<size_t>(c)], c + 1)));
      } else {
        ListBoxNodes->clear();
        for (const std::string& Line : ProxySplineNodeLines(*I))
          ListBoxNodes->addItem(FromModel(Line));
        // A negative SelectIndex keeps the old row. Row 5 in a list of four lines becomes 3, and
        // with no old row the first line is selected.
        if (const int32_t Count = ListBoxNodes->count(); Count > 0)
          ListBoxNodes->setCurrentRow(ClampInt(SelectIndex >= 0 ? SelectIndex : c, 0, Count - 1));
      }
    }
    // TreeChange does these steps itself once it has finished loading.
    if (!FFilling) {
      ShowItemSettings();
      FHost.ProxyRequestRedraw();
    }
  });
}

void TProxyEdit::NodeCommand(int32_t Number) {
  Guard("Error in proxy 44", [&] {
    int32_t Item = -1;
    TProxyItem* I = SelectedItem(Item);
    if (I == nullptr || ListBoxNodes == nullptr) return;
    // Checked before the cast, which would turn a foreign number into a command without a name.
    if (Number < 0 || Number > 4) {
      FHost.ProxyMessage(std::to_string(Number));
      return;
    }
    const int32_t c = ListBoxNodes->currentRow();
    const auto Command = static_cast<TProxyNodeCommand>(Number);
    if (Command == TProxyNodeCommand::Update) {
      FillNodeList(-1, false);
      return;
    }
    // With Shift, Clone opens the exchange between nodes and mesh points. An item without nodes
    // goes on to the plain clone command.
    if (Command == TProxyNodeCommand::Clone && FDialogs.ShiftDown() && !I->SplineNodes.empty()) {
      if (c < 0 || static_cast<size_t>(c) >= I->SplineNodes.size()) {
        FHost.ProxyBeep();
        return;
      }
      PointExchange(c);
      return;
    }
    // The plan tells whether the command can run and how its undo step is called, before anything
    // is changed.
    const TProxyNodePlan Plan = PlanProxyNodeCommand(*I, Command, c);
    if (!Plan.Runs) {
      if (Command == TProxyNodeCommand::Clone) FHost.ProxyBeep();
      return;
    }
    // An empty caption means that the command needs no undo point.
    if (!Plan.UndoCaption.empty()) FHost.ProxyAddUndo(Plan.UndoCaption);
    // Returns the row to select, which FillNodeList keeps within the new list.
    const int32_t Selected = RunProxyNodeCommand(*SelectedItem(Item), Command, c);
    FillNodeList(Selected, false);
  });
}

void TProxyEdit::PointExchange(int32_t Node) {
  const std::vector<TProxyExchangeMesh> Meshes = ProxyExchangeMeshes(FModel.MeshA1);
  if (Meshes.empty()) return;
  std::string Lines;
  // One line for each mesh in the same order, so the chosen line is also the index in Meshes.
  for (const TProxyExchangeMesh& M : Meshes) Lines += M.Line + "\r\n";
  int32_t Chosen = 0, Action = 0;
  if (!FDialogs.InputQueryTwoCombos(
          "Mesh points <--> spline points", "Select mesh", "Action", Lines,
          "set spline points from selected mesh points\r\nset selected mesh points from spline "
          "points\r\n",
          Chosen, Action))
    return;
  if (Chosen < 0 || static_cast<size_t>(Chosen) >= Meshes.size()) return;
  // The first mesh of that name, as the user knows meshes by their names.
  const int32_t Mesh = FindMeshByName(
      FModel.MeshA1,
      FModel.MeshA1[static_cast<size_t>(Meshes[static_cast<size_t>(Chosen)].MeshIndex)].Name);
  int32_t Item = -1;
  if (SelectedItem(Item) == nullptr || Mesh < 0) return;
  // Action is the position in the dialog's second list: 0 sets the spline nodes from the mesh, 1
  // sets the mesh points from the nodes.
  const TProxyPointExchange How =
      Action == 1 ? TProxyPointExchange::PointsFromNodes : TProxyPointExchange::NodesFromPoints;
  // Counted beforehand, so an exchange that would touch nothing adds no undo step.
  if (CountProxyPointExchange(FModel.MeshA1[static_cast<size_t>(Mesh)], *SelectedItem(Item),
                              Node) == 0)
    return;
  FHost.ProxyAddUndo(ProxyExchangeUndoCaption(How));
  ExchangeProxyPoints(FModel.MeshA1[static_cast<size_t>(Mesh)], *SelectedItem(Item), Node, How);
  FHost.ProxyRequestRedraw();
  // The nodes may have new positions, so the lines are written again with the row kept.
  FillNodeList(-1, false);
}

void TProxyEdit::NodeListMiddleClick(int32_t Row) {
  int32_t Item = -1;
  const TProxyItem* I = SelectedItem(Item);
  // Row is -1 for a click beside the lines.
  if (I == nullptr || Row < 0 || static_cast<size_t>(Row) >= I->SplineNodes.size()) {
    FHost.ProxyBeep();
    return;
  }
  const TMatrix W = ProxyItemWorldMatrix(*List(), Item);
  // A node's position is relative to its item, so the item's world matrix takes it into the scene.
  // The selected row does not change.
  FHost.FocusCameraOnPoint(VectorTransform(I->SplineNodes[static_cast<size_t>(Row)].Position, W));
  PlaceMarker();
}

void TProxyEdit::CalcEditWheel(TRxCalcEdit* Edit, int Delta) {
  Guard("Error in proxy 52", [&] {
    const int64_t Now = MonotonicMs();
    // A fast wheel gives at most one step in 50 ms and the turns between are dropped: after a step
    // at 100, one at 130 is ignored and one at 150 counts.
    if (Now - FLastWheel < 50) return;
    FLastWheel = Now;
    const long double Step = ShiftStep(GetShiftState());
    // The sign of the turn counts, not its size, so 120 and 240 both give one step. The new text
    // makes the field report its change, which stores the value.
    Edit->SetValue(Edit->Value() + (Delta > 0 ? 1 : (Delta < 0 ? -1 : 0)) * Step);
  });
}

bool TProxyEdit::eventFilter(QObject* Watched, QEvent* Event) {
  if (ListBoxNodes != nullptr && Watched == ListBoxNodes->viewport() &&
      Event->type() == QEvent::MouseButtonPress) {
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    if (Mouse->button() == Qt::MiddleButton) {
      // An invalid index, from a click below the last line, is passed on as -1.
      const QModelIndex Index = ListBoxNodes->indexAt(Mouse->position().toPoint());
      Guard("Error in proxy 55", [&] { NodeListMiddleClick(Index.isValid() ? Index.row() : -1); });
      // The event ends here, so a middle click does not select the line it hits.
      return true;
    }
  }
  if (Event->type() == QEvent::Wheel)
    if (auto* Edit = qobject_cast<TRxCalcEdit*>(Watched)) {
      CalcEditWheel(Edit, static_cast<QWheelEvent*>(Event)->angleDelta().y());
      // Taken from the field, so the wheel does not act on anything else.
      return true;
    }
  return QWidget::eventFilter(Watched, Event);
}

// ---- The marker ----

bool TProxyEdit::SelectedItemWorldMatrix(TMatrix& Matrix, TAffineVector& Point) const {
  // Set before the tests, so the caller has a usable matrix and point even when the answer is
  // false.
  Matrix = IdentityHmgMatrix;
  Point = {0, 0, 0};
  const TProxyList* L = List();
  const int32_t Item = SelectedItemIndex();
  if (L == nullptr || Item < 0 || ListBoxNodes == nullptr) return false;
  // The current row goes along, so the marker can stand on the selected node; it is -1 when none
  // is selected.
  return ProxyMarkerPlacement(*L, Item, ListBoxNodes->currentRow(), Matrix, Point);
}

void TProxyEdit::PlaceMarker() {
  TMatrix M;
  TAffineVector P;
  const bool Shown = SelectedItemWorldMatrix(M, P);
  // The last argument asks to hide the marker, the reverse of Shown. With the root selected or no
  // list the marker goes away.
  FHost.ShowProxyMarker(M, P, !Shown);
}
