#include "morph/ui/morph_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/ui/calc_edit.h"
#include "common/ui/control_helpers.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "morph/ui/page_controls.h"

namespace {

void ReadOnlyView(QAbstractItemView* View) {
  View->setEditTriggers(QAbstractItemView::NoEditTriggers);
  View->setSelectionMode(QAbstractItemView::SingleSelection);
  View->setSelectionBehavior(QAbstractItemView::SelectRows);
}

// A column of letters, the labels of the edit tabs ("P", "O", "S").
QLabel* Letters(QWidget* Parent, const char* Text, const char* Hint = "") {
  auto* L = new QLabel(QString::fromUtf8(Text), Parent);
  L->setAlignment(Qt::AlignCenter);
  if (*Hint != '\0') L->setToolTip(QString::fromUtf8(Hint));
  return L;
}

}  // namespace

// ---- Trees ----

TMorphTreeView::TMorphTreeView(QWidget* Parent) : QTreeView(Parent) {
  setHeaderHidden(true);
  ReadOnlyView(this);
  setDragDropMode(QAbstractItemView::InternalMove);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
}

void TMorphTreeView::dragEnterEvent(QDragEnterEvent* Event) {
  if (Event->source() == this && (!Accept || Accept()))
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TMorphTreeView::dragMoveEvent(QDragMoveEvent* Event) {
  if (Event->source() == this && (!Accept || Accept()))
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TMorphTreeView::dropEvent(QDropEvent* Event) {
  // The data decide the new parent; the tree is rebuilt from them afterwards.
  Event->setDropAction(Qt::IgnoreAction);
  Event->accept();
  if (Event->source() != this) return;
  emit NodeDropped(indexAt(Event->position().toPoint()), currentIndex());
}

// ---- The page ----

TMorphPage::TMorphPage(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("MorphPage"));
  auto* Main = new QVBoxLayout(this);
  Main->setContentsMargins(2, 2, 2, 2);
  auto* Split = Named(new QSplitter(Qt::Vertical, this), "MorphSplitter");
  Main->addWidget(Split, 1);

  // Collections.
  TreeView2 = Named(new TMorphTreeView(this), "TreeView2");
  TreeView2->setToolTip(QStringLiteral("Collection of animations"));
  ToolBar18 = Bar(this, "ToolBar18");
  ToolButton160 = Tool(ToolBar18, "ToolButton160", "Update", "Update");
  ToolButton161 =
      Tool(ToolBar18, "ToolButton161", "Insert", "Insert (clone animations and bones) ...");
  ToolButton162 = Tool(ToolBar18, "ToolButton162", "Delete", "Delete");
  ToolButton163 = Tool(ToolBar18, "ToolButton163", "Rename", "Rename ...\rFast key: F2");
  ToolButton164 = Tool(ToolBar18, "ToolButton164", "Up", "Move Up");
  ToolButton165 = Tool(ToolBar18, "ToolButton165", "Down", "MoveDown");
  ToolButton170 = Tool(ToolBar18, "ToolButton170", "Parent", "Select parent bone ...");
  // Moving a collection in the tree has no command: the order follows the parents.
  ToolButton164->setEnabled(false);
  ToolButton165->setEnabled(false);
  Split->addWidget(Box(this, "collections", TreeView2, ToolBar18));

  // Animations with mode, interval and play.
  auto* AnimBox = new QWidget(this);
  auto* AnimLayout = new QVBoxLayout(AnimBox);
  AnimLayout->setContentsMargins(0, 0, 0, 0);
  AnimLayout->setSpacing(1);
  ListBox3 = Named(new QListView(AnimBox), "ListBox3");
  ReadOnlyView(ListBox3);
  ToolBar17 = Bar(AnimBox, "ToolBar17");
  ToolButton153 = Tool(ToolBar17, "ToolButton153", "Update", "Update");
  ToolButton154 = Tool(ToolBar17, "ToolButton154", "Clone", "Clone or Insert");
  ToolButton155 = Tool(ToolBar17, "ToolButton155", "Delete", "Delete");
  ToolButton156 = Tool(ToolBar17, "ToolButton156", "Rename", "Rename ...\rFast key: F2");
  ToolButton158 = Tool(ToolBar17, "ToolButton158", "Up", "Move Up");
  ToolButton159 = Tool(ToolBar17, "ToolButton159", "Down", "Move Down");
  AnimLayout->addWidget(new QLabel(QStringLiteral("animations"), AnimBox));
  AnimLayout->addWidget(ToolBar17);
  AnimLayout->addWidget(ListBox3, 1);
  auto* Settings = new QHBoxLayout();
  Settings->addWidget(new QLabel(QStringLiteral("Interval"), AnimBox));
  Edit8 = Named(new QSpinBox(AnimBox), "Edit8");
  Edit8->setRange(1, 10000);
  Edit8->setValue(1);
  UpDown7 = Edit8;
  Settings->addWidget(Edit8);
  ComboBox4 = Named(new QComboBox(AnimBox), "ComboBox4");
  ComboBox4->addItems({QStringLiteral("None"), QStringLiteral("Play Once"), QStringLiteral("Loop"),
                       QStringLiteral("Bounce Forward"), QStringLiteral("Bounce Backward"),
                       QStringLiteral("Loop Backward"), QStringLiteral("External")});
  ComboBox4->setCurrentIndex(-1);
  Settings->addWidget(ComboBox4, 1);
  AnimLayout->addLayout(Settings);
  auto* Play = new QHBoxLayout();
  Button9 = Named(new QPushButton(QStringLiteral("Play"), AnimBox), "Button9");
  Button10 = Named(new QPushButton(QStringLiteral("Stop all"), AnimBox), "Button10");
  Button10->setVisible(false);
  Play->addWidget(Button9);
  Play->addWidget(Button10);
  AnimLayout->addLayout(Play);

  // Frames.
  ListView5 = Named(new QTreeView(this), "ListView5");
  ListView5->setRootIsDecorated(false);
  ListView5->setItemsExpandable(false);
  ReadOnlyView(ListView5);
  ToolBar16 = Bar(this, "ToolBar16");
  ToolButton147 = Tool(ToolBar16, "ToolButton147", "Update", "Update");
  ToolButton148 = Tool(ToolBar16, "ToolButton148", "Clone", "Clone or Insert");
  ToolButton149 = Tool(ToolBar16, "ToolButton149", "Delete", "Delete");
  ToolButton150 = Tool(ToolBar16, "ToolButton150", "Up", "Move Up");
  ToolButton151 = Tool(ToolBar16, "ToolButton151", "Down", "Move Down");
  ToolButton152 =
      Tool(ToolBar16, "ToolButton152", "Copy", "Copy selected frame to another animation ...");
  auto* Lists = new QSplitter(Qt::Horizontal, this);
  Lists->addWidget(AnimBox);
  Lists->addWidget(Box(this, "frames", ListView5, ToolBar16));
  Split->addWidget(Lists);

  // Meshes and bones.
  TreeView3 = Named(new TMorphTreeView(this), "TreeView3");
  ToolBar19 = Bar(this, "ToolBar19");
  ToolButton166 = Tool(ToolBar19, "ToolButton166", "Update", "Update");
  ToolButton167 = Tool(ToolBar19, "ToolButton167", "Insert", "Insert mesh or matrix ...");
  ToolButton168 = Tool(ToolBar19, "ToolButton168", "Delete", "Delete");
  ToolButton169 =
      Tool(ToolBar19, "ToolButton169", "Rename", "Rename selected bone ...\rFast key: F2");
  Split->addWidget(Box(this, "meshes and bones", TreeView3, ToolBar19));

  // The edit tabs.
  PageControl8 = Named(new QTabWidget(this), "PageControl8");
  TabBone = Named(new QWidget(PageControl8), "TabBone");
  {
    auto* G = new QGridLayout(TabBone);
    G->setContentsMargins(2, 2, 2, 2);
    AFVEdit5 = Named(new TAFVEdit(TabBone), "AFVEdit5");
    RotFrMr1 = Named(new TRotateFrame1(TabBone), "RotFrMr1");
    AFVEdit9 = Named(new TAFVEdit(TabBone), "AFVEdit9");
    G->addWidget(Letters(TabBone, "P\r\nO\r\nS", "Position"), 0, 0);
    G->addWidget(AFVEdit5, 0, 1);
    G->addWidget(Letters(TabBone, "R\r\nO\r\nT", "Rotstion"), 1, 0);
    G->addWidget(RotFrMr1, 1, 1);
    G->addWidget(Letters(TabBone, "S\r\nC\r\nA\r\nL\r\nE"), 2, 0);
    G->addWidget(AFVEdit9, 2, 1);
    G->setRowStretch(3, 1);
  }
  TabCollider = Named(new QWidget(PageControl8), "TabCollider");
  {
    auto* G = new QGridLayout(TabCollider);
    G->setContentsMargins(2, 2, 2, 2);
    AFVEdit7 = Named(new TAFVEdit(TabCollider), "AFVEdit7");
    AFVEdit6 = Named(new TAFVEdit(TabCollider), "AFVEdit6");
    AFVEdit8 = Named(new TAFVEdit(TabCollider), "AFVEdit8");
    RxCalcEdit3 = Named(new TRxCalcEdit(TabCollider), "RxCalcEdit3");
    RxCalcEdit3->MinValue = 0;
    RxCalcEdit3->MaxValue = 0;
    RxCalcEdit3->installEventFilter(this);
    Edit9 = Named(new QLineEdit(TabCollider), "Edit9");
    G->addWidget(Letters(TabCollider, "B\r\nB\r\nO\r\nX"), 0, 0, 2, 1);
    G->addWidget(AFVEdit7, 0, 1);
    G->addWidget(AFVEdit8, 1, 1);
    G->addWidget(Letters(TabCollider, "P\r\nO\r\nS"), 2, 0);
    G->addWidget(AFVEdit6, 2, 1);
    auto* Row = new QHBoxLayout();
    Row->addWidget(new QLabel(QStringLiteral("Radius"), TabCollider));
    Row->addWidget(RxCalcEdit3, 1);
    Row->addWidget(new QLabel(QStringLiteral("Name"), TabCollider));
    Row->addWidget(Edit9, 1);
    G->addLayout(Row, 3, 0, 1, 2);
    G->setRowStretch(4, 1);
  }
  TabPoints = Named(new QWidget(PageControl8), "TabPoints");
  {
    auto* V = new QVBoxLayout(TabPoints);
    V->setContentsMargins(2, 2, 2, 2);
    AFVEdit10 = Named(new TAFVEdit(TabPoints), "AFVEdit10");
    AFVEdit10->setVisible(false);
    CheckBox14 =
        Named(new QCheckBox(QStringLiteral("Show static meshes"), TabPoints), "CheckBox14");
    CheckBox14->setToolTip(QStringLiteral("View static meshes"));
    V->addWidget(AFVEdit10);
    V->addWidget(CheckBox14);
    PointsPanelsPlace = new QVBoxLayout();
    V->addLayout(PointsPanelsPlace);
    V->addStretch(1);
  }
  PageControl8->addTab(TabBone, QStringLiteral("Bone"));
  PageControl8->addTab(TabCollider, QStringLiteral("Q3Collider"));
  PageControl8->addTab(TabPoints, QStringLiteral("Points"));
  Split->addWidget(PageControl8);
  for (TAFVEdit* E : {AFVEdit5, AFVEdit9, AFVEdit7, AFVEdit6, AFVEdit8, AFVEdit10})
    E->SetEditEnabled(true);
  RotFrMr1->SetEditEnabled(true);
  Split->setChildrenCollapsible(false);
  // The edit tabs get the larger share: their vector edits need three rows each.
  Split->setStretchFactor(0, 1);
  Split->setStretchFactor(1, 2);
  Split->setStretchFactor(2, 1);
  Split->setStretchFactor(3, 4);
}

void TMorphPage::SetPreviewLock(bool On) {
  for (QToolBar* B : {ToolBar16, ToolBar17, ToolBar18, ToolBar19}) B->setEnabled(!On);
  TreeView3->setEnabled(!On);
  ListView5->setEnabled(!On);
  PageControl8->setEnabled(!On);
  Button10->setVisible(On);
}

bool TMorphPage::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == RxCalcEdit3 && Event->type() == QEvent::Wheel) {
    const auto* W = static_cast<QWheelEvent*>(Event);
    CalcEditWheelStep(RxCalcEdit3, ShiftStateFromQt(W->modifiers(), W->buttons()),
                      W->angleDelta().y() > 0 ? 2 : 1, 1, 50);
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}
