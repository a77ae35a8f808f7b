/*
 * Shows and edits the physics bodies, geoms and joints, with the editor holding the data and the
 * page holding only widgets. The constructor lays out the panels and tool bars; SetActive builds
 * the controls inside them and frees them again, so a null pointer means that the controls don't
 * exist. User input is read from the controls, applied by the editor inside Run, and then the
 * tree, the lists and the preview are refreshed from the editor. Two flags, FBodyEventsOn and
 * FJointEventsOn, keep values written by the page from coming back as edits. Selecting a record or
 * a joint also starts a timed highlight, which CheckHighlight ends.
 */
#include "skeleton/ui/physics_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/core_routines.h"
#include "common/model_text.h"
#include "common/ui/calc_edit.h"
#include "common/ui/float_edit_frame.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/tool_bar_buttons.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/ascii_text.h"
#include "engine/render/lines_points.h"
#include "meshedit/command_runner.h"
#include "model/editor_host.h"
#include "skeleton/ui/physics_preview_objects.h"

namespace {

// Tree items carry the record's id, so a record is found again without relying on its name or
// place. The root has no id and is marked by a role of its own.
constexpr int kIdRole = Qt::UserRole;
constexpr int kRootRole = Qt::UserRole + 1;

// Clears a flag for as long as it lives, and sets it again however the scope ends.
class TEventsOff {
 public:
  // Remembers the former value instead of assuming true, so guards can nest: ShowMeshLinks inside
  // ShowBodyControls puts back false, and only the outer guard puts back true.
  explicit TEventsOff(bool& Flag) : FFlag(Flag), FOld(Flag) { FFlag = false; }
  ~TEventsOff() { FFlag = FOld; }
  TEventsOff(const TEventsOff&) = delete;
  TEventsOff& operator=(const TEventsOff&) = delete;

 private:
  bool& FFlag;
  bool FOld;
};

QToolButton* ToolButton(QToolBar* Bar, const char* Name, const char* Hint) {
  auto* B = new QToolButton(Bar);
  B->setObjectName(QLatin1String(Name));
  B->setToolTip(QLatin1String(Hint));
  // The caption is the hint's first line.
  B->setText(QString::fromLatin1(Hint).section(QLatin1Char('\n'), 0, 0));
  AddToolBarButton(Bar, B);
  return B;
}

QLabel* NamedLabel(QWidget* Parent, const QString& Name, const char* Text) {
  auto* L = new QLabel(QLatin1String(Text), Parent);
  L->setObjectName(Name);
  return L;
}

// The edit frames lay their parts out themselves at the size they are made with: layouts keep
// that size as the least, and the frames edit.
template <class TFrame>
void Fit(TFrame* Frame) {
  Frame->setMinimumSize(Frame->size());
  // Frames without SetEditEnabled are accepted too; for them this line compiles to nothing.
  if constexpr (requires { Frame->SetEditEnabled(true); }) Frame->SetEditEnabled(true);
}

// Signals are blocked so that a refill isn't taken for a user's choice. An index outside the list
// selects nothing: with three lines, 2 picks the last one and 3 gives -1.
void FillCombo(QComboBox* Combo, const std::string& Lines, int32_t Index) {
  QSignalBlocker Block(Combo);
  Combo->clear();
  for (const std::string& Line : TextLines(Lines)) Combo->addItem(FromModel(Line));
  Combo->setCurrentIndex(Index >= 0 && Index < Combo->count() ? Index : -1);
}

}  // namespace

// Builds only what is there while the page is inactive. The tool buttons therefore exist without
// the tree, the lists and the edits, and their handlers have to cope with null controls.
TPhysicsPage::TPhysicsPage(TVXMPhysEdit& Editor, TEditorHost& Host, QWidget* Parent)
    : QWidget(Parent), FEd(Editor), FHost(Host) {
  setObjectName(QStringLiteral("PhysicsPage"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  auto* Panel8 = new QWidget(this);
  Panel8->setObjectName(QStringLiteral("Panel8"));
  auto* TopRow = new QHBoxLayout(Panel8);
  TopRow->setContentsMargins(2, 2, 2, 2);
  CheckBox4 = new QCheckBox(QStringLiteral("Enabled"), Panel8);
  CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
  TopRow->addWidget(CheckBox4);
  TopRow->addStretch();
  Layout->addWidget(Panel8);
  // clicked comes from the user only; code that calls setChecked has to update the page itself.
  connect(CheckBox4, &QCheckBox::clicked, this, [this] { emit EnabledClicked(); });

  PageControl5 = new QTabWidget(this);
  PageControl5->setObjectName(QStringLiteral("PageControl5"));
  Layout->addWidget(PageControl5, 1);

  // "Bodys && Geoms": the tree above, the record's controls below.
  TabSheet18 = new QWidget();
  TabSheet18->setObjectName(QStringLiteral("TabSheet18"));
  PageControl5->addTab(TabSheet18, QStringLiteral("Bodys && Geoms"));
  auto* Splitter8 = new QSplitter(Qt::Vertical, TabSheet18);
  Splitter8->setObjectName(QStringLiteral("Splitter8"));
  (new QVBoxLayout(TabSheet18))->addWidget(Splitter8);
  Panel25 = new QWidget(Splitter8);
  Panel25->setObjectName(QStringLiteral("Panel25"));
  // Room for the tool bar's eight buttons.
  Panel25->setMinimumHeight(200);
  auto* TreeRow = new QHBoxLayout(Panel25);
  TreeRow->setContentsMargins(0, 0, 0, 0);
  ToolBar13 = new QToolBar(Panel25);
  ToolBar13->setObjectName(QStringLiteral("ToolBar13"));
  ToolBar13->setOrientation(Qt::Vertical);
  // The tree is put in front of this stretch later; until then the stretch keeps the tool bar at
  // the right edge.
  TreeRow->addStretch(1);
  TreeRow->addWidget(ToolBar13);
  Panel26 = new QWidget(Splitter8);
  Splitter8->setStretchFactor(1, 2);
  Panel26->setObjectName(QStringLiteral("Panel26"));
  (new QVBoxLayout(Panel26))->setContentsMargins(0, 0, 0, 0);
  const struct {
    const char* Name;
    const char* Hint;
    void (TPhysicsPage::*Handler)();
  } Bodies[] = {{"ToolButton105", "Update", &TPhysicsPage::ToolButton105Click},
                {"ToolButton106", "Add", &TPhysicsPage::ToolButton106Click},
                {"ToolButton113", "Clone", &TPhysicsPage::ToolButton113Click},
                {"ToolButton107", "Delete", &TPhysicsPage::ToolButton107Click},
                {"ToolButton108", "Change color", &TPhysicsPage::ToolButton108Click},
                {"ToolButton109", "Rename ...\nFask key: F2", &TPhysicsPage::ToolButton109Click},
                {"ToolButton115", "Move up", &TPhysicsPage::ToolButton115Click},
                {"ToolButton116", "Move down", &TPhysicsPage::ToolButton116Click}};
  for (const auto& B : Bodies) {
    // The handler is copied because B refers to an array that is gone once the constructor
    // returns.
    auto Handler = B.Handler;
    connect(ToolButton(ToolBar13, B.Name, B.Hint), &QToolButton::clicked, this,
            [this, Handler] { (this->*Handler)(); });
  }

  // "Joints": the list above, the joint's controls below.
  TabSheet19 = new QWidget();
  TabSheet19->setObjectName(QStringLiteral("TabSheet19"));
  PageControl5->addTab(TabSheet19, QStringLiteral("Joints"));
  auto* Splitter9 = new QSplitter(Qt::Vertical, TabSheet19);
  Splitter9->setObjectName(QStringLiteral("Splitter9"));
  (new QVBoxLayout(TabSheet19))->addWidget(Splitter9);
  Panel27 = new QWidget(Splitter9);
  Panel27->setObjectName(QStringLiteral("Panel27"));
  auto* ListRow = new QHBoxLayout(Panel27);
  ListRow->setContentsMargins(0, 0, 0, 0);
  ToolBar14 = new QToolBar(Panel27);
  ToolBar14->setObjectName(QStringLiteral("ToolBar14"));
  ToolBar14->setOrientation(Qt::Vertical);
  ListRow->addStretch(1);
  ListRow->addWidget(ToolBar14);
  Panel28 = new QWidget(Splitter9);
  Splitter9->setStretchFactor(1, 2);
  Panel28->setObjectName(QStringLiteral("Panel28"));
  (new QVBoxLayout(Panel28))->setContentsMargins(0, 0, 0, 0);
  const struct {
    const char* Name;
    const char* Hint;
    void (TPhysicsPage::*Handler)();
  } Joints[] = {{"ToolButton110", "Update", &TPhysicsPage::ToolButton110Click},
                {"ToolButton111", "Add", &TPhysicsPage::ToolButton111Click},
                {"ToolButton121", "Clone", &TPhysicsPage::ToolButton121Click},
                {"ToolButton112", "Delete\n+Shift - Delete all", &TPhysicsPage::ToolButton112Click},
                {"ToolButton119", "Move up", &TPhysicsPage::ToolButton119Click},
                {"ToolButton120", "Move down", &TPhysicsPage::ToolButton120Click}};
  for (const auto& B : Joints) {
    auto Handler = B.Handler;
    connect(ToolButton(ToolBar14, B.Name, B.Hint), &QToolButton::clicked, this,
            [this, Handler] { (this->*Handler)(); });
  }
}

TPhysicsPage::~TPhysicsPage() = default;

// Goes through the runner when one is set and calls the command directly otherwise. Either way the
// command has finished when this returns, which the callers that capture locals by reference
// depend on. Frames are kept running afterwards even if the command changed nothing.
void TPhysicsPage::Run(const std::function<void()>& Command) {
  // A command started by a running one runs inside it.
  if (FRunner)
    FRunner->Run([&Command] { Command(); });
  else
    Command();
  FHost.KeepFramesRunning();
}

// ---- Activation ----

void TPhysicsPage::SetVisible(bool Visible) {
  // The wish is stored even without a preview, so that the state can still be compared and asked
  // for.
  FPreviewVisible = Visible;
  if (FPreview == nullptr) return;
  FPreview->Parent().Visible = Visible;
  FPreview->Parent().StructureChanged();
  FPreview->JointLines().Visible = Visible;
  FPreview->JointLines().StructureChanged();
}

// Frees first in both directions, so an activation always starts from fresh controls. The controls
// must be built before the fills, which only beep when their list is missing.
void TPhysicsPage::SetActive(bool Active) {
  if (Active == FActive) return;
  FActive = Active;
  FreePhysicsControls();
  if (!Active) return;
  BuildPhysicsControls();
  FillPhysicsTree();
  UpdateJointsList();
}

// Deletes the four top widgets; Qt deletes their children with them. The other pointers refer to
// such children, so they are only set to null. A control added to BuildPhysicsControls needs its
// reset here as well, or the null tests elsewhere would let a dangling pointer through.
void TPhysicsPage::FreePhysicsControls() {
  delete BodyTreeView1;
  delete FBodyControls;
  delete JointListBox1;
  delete FJointControls;
  BodyTreeView1 = nullptr;
  FBodyControls = FJointControls = nullptr;
  JointListBox1 = nullptr;
  FrPosB1 = FrScaleB1 = FrPosJ1 = nullptr;
  RotFrB1 = RotFrJ01 = RotFrJ02 = nullptr;
  ComboTypeB1 = ComboAxisB1 = nullptr;
  FlParBr.fill(nullptr);
  FlParBrEx.fill(nullptr);
  Enabled = GravityCheck01 = FiniteRotCheck01 = AutoDisableCheck01 = AutoDisableDefCheck01 =
      nullptr;
  MeshListBox1 = nullptr;
  ComboTypeJ01.fill(nullptr);
  FFEditP2.fill(nullptr);
  // These lists hold plain pointers that UpdateBodyControls walks through, so they must not
  // outlive the widgets.
  FBodyOnly.clear();
  FMeshListControls.clear();
  FAxisLabel = nullptr;
}

// Builds the body half in Panel25 and Panel26 and the joint half in Panel27 and Panel28, and
// expects that FreePhysicsControls has run. Start values are set before a control is connected or
// with its signals blocked, so building causes no edits.
void TPhysicsPage::BuildPhysicsControls() {
  // Makes a handler for one sender, so that all body controls end in BodyControlsChanged.
  const auto BodyChanged = [this](QObject* Sender) {
    return [this, Sender] { BodyControlsChanged(Sender); };
  };
  FBodyControls = new QScrollArea(Panel26);
  FBodyControls->setObjectName(QStringLiteral("BodyControls"));
  Panel26->layout()->addWidget(FBodyControls);
  QWidget* BodyBox = new QWidget();
  static_cast<QScrollArea*>(FBodyControls)->setWidgetResizable(true);
  // The scroll area takes ownership of BodyBox, so deleting FBodyControls removes the whole half.
  static_cast<QScrollArea*>(FBodyControls)->setWidget(BodyBox);
  auto* G = new QGridLayout(BodyBox);
  G->setContentsMargins(2, 2, 2, 2);
  G->addWidget(NamedLabel(BodyBox, QStringLiteral("LabelPosB1"), "Position"), 0, 0);
  G->addWidget(NamedLabel(BodyBox, QStringLiteral("LabelScaleB1"), "Scale"), 0, 2);
  FrPosB1 = new TAFVEdit(BodyBox);
  FrPosB1->setObjectName(QStringLiteral("FrPosB1"));
  FrScaleB1 = new TAFVEdit(BodyBox);
  FrScaleB1->setObjectName(QStringLiteral("FrScaleB1"));
  FrScaleB1->SetXYZLabelsVisible(false);
  for (TAFVEdit* E : {FrPosB1, FrScaleB1}) Fit(E);
  G->addWidget(FrPosB1, 1, 0, 1, 2);
  G->addWidget(FrScaleB1, 1, 2, 1, 2);
  for (TAFVEdit* E : {FrPosB1, FrScaleB1}) connect(E, &TAFVEdit::OnChange, this, BodyChanged(E));
  RotFrB1 = new TRotateFrame1(BodyBox);
  RotFrB1->setObjectName(QStringLiteral("RotFrB1"));
  Fit(RotFrB1);
  G->addWidget(RotFrB1, 2, 0, 1, 4);
  connect(RotFrB1, &TRotateFrame1::OnChange, this, BodyChanged(RotFrB1));

  const char* ParTexts[5] = {"type", "axis", "mass", "density", "tag"};
  for (int i = 0; i < 5; ++i) {
    QLabel* L = NamedLabel(BodyBox, QStringLiteral("LabelB1par%1").arg(i), ParTexts[i]);
    G->addWidget(L, 3 + i, 0);
    // Only the axis label is kept, because it is shown and hidden together with its combo.
    if (i == 1) FAxisLabel = L;
  }
  ComboTypeB1 = new QComboBox(BodyBox);
  ComboTypeB1->setObjectName(QStringLiteral("ComboTypeB1"));
  ComboTypeB1->setMaxVisibleItems(9);
  FillCombo(ComboTypeB1, ShapeNamesText(true), 0);
  ComboAxisB1 = new QComboBox(BodyBox);
  ComboAxisB1->setObjectName(QStringLiteral("ComboAxisB1"));
  ComboAxisB1->addItems({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
  ComboAxisB1->setCurrentIndex(0);
  G->addWidget(ComboTypeB1, 3, 1);
  G->addWidget(ComboAxisB1, 4, 1);
  // Connected after the items and the first index are set; adding items to an empty combo already
  // changes its index.
  for (QComboBox* C : {ComboTypeB1, ComboAxisB1})
    connect(C, &QComboBox::currentIndexChanged, this, BodyChanged(C));
  for (int i = 0; i < 3; ++i) {
    FlParBr[static_cast<size_t>(i)] = new TFFloatEdit(BodyBox);
    Fit(FlParBr[static_cast<size_t>(i)]);
    FlParBr[static_cast<size_t>(i)]->setObjectName(QStringLiteral("FlParBr%1").arg(i));
    // Mass and density can't go below 0; the tag, at index 2, has no lower limit.
    if (i < 2) FlParBr[static_cast<size_t>(i)]->SetMinValue(0);
    G->addWidget(FlParBr[static_cast<size_t>(i)], 5 + i, 1);
    connect(FlParBr[static_cast<size_t>(i)], &TFFloatEdit::OnChange, this,
            BodyChanged(FlParBr[static_cast<size_t>(i)]));
  }
  const char* ExTexts[4] = {"linear", "angular", "time", "steps"};
  for (int i = 0; i < 4; ++i) {
    QLabel* L = NamedLabel(BodyBox, QStringLiteral("LabelB1parEx%1").arg(i), ExTexts[i]);
    auto* E = new TFFloatEdit(BodyBox);
    Fit(E);
    E->setObjectName(QStringLiteral("FlParBrEx%1").arg(i));
    FlParBrEx[static_cast<size_t>(i)] = E;
    G->addWidget(L, 3 + i, 2);
    G->addWidget(E, 3 + i, 3);
    connect(E, &TFFloatEdit::OnChange, this, BodyChanged(E));
    // The label and its edit both go into the list, so they vanish together when a geom is
    // selected.
    FBodyOnly.push_back(L);
    FBodyOnly.push_back(E);
  }
  // Box is a reference to the member pointer, so the new check box is stored where the rest of the
  // page looks for it.
  const auto Check = [&](QCheckBox*& Box, const char* Name, const char* Text, int Row, int Col) {
    Box = new QCheckBox(QLatin1String(Text), BodyBox);
    Box->setObjectName(QLatin1String(Name));
    G->addWidget(Box, Row, Col);
    connect(Box, &QCheckBox::clicked, this, BodyChanged(Box));
  };
  Check(Enabled, "Enabled", "Enabled", 8, 0);
  Check(GravityCheck01, "GravityCheck01", "Gravity", 8, 1);
  Check(FiniteRotCheck01, "FiniteRotCheck01", "FiniteRot", 9, 0);
  Check(AutoDisableCheck01, "AutoDisableCheck01", "AutoDisable", 10, 0);
  Check(AutoDisableDefCheck01, "AutoDisableDefCheck01", "AutoDisableDef", 10, 1);
  // Enabled is left out: it stays visible for geoms as well as for bodies.
  for (QWidget* W :
       {static_cast<QWidget*>(GravityCheck01), static_cast<QWidget*>(FiniteRotCheck01),
        static_cast<QWidget*>(AutoDisableCheck01), static_cast<QWidget*>(AutoDisableDefCheck01)})
    FBodyOnly.push_back(W);

  QLabel* MeshLabel = NamedLabel(BodyBox, QStringLiteral("LabelMeshListBox1"), "MeshList");
  G->addWidget(MeshLabel, 11, 0);
  MeshListBox1 = new QListWidget(BodyBox);
  MeshListBox1->setObjectName(QStringLiteral("MeshListBox1"));
  MeshListBox1->setFixedHeight(113);
  // The list spans rows 12 to 15, beside the four buttons that the loop below puts into column 2
  // of the same rows.
  G->addWidget(MeshListBox1, 12, 0, 4, 2);
  FMeshListControls = {MeshLabel, MeshListBox1};
  const struct {
    const char* Name;
    const char* Text;
    std::function<void()> Click;
  } MeshButtons[] = {{"AddMeshButton1", "Add mesh", [this] { AddMeshLink(); }},
                     {"DeleteMeshButton1", "Delete mesh", [this] { DeleteMeshLink(); }},
                     {"MoveMeshUpButton1", "Move up", [this] { MoveMeshLink(-1); }},
                     {"MoveMeshDownButton1", "Move down", [this] { MoveMeshLink(1); }}};
  int Row = 12;
  for (const auto& B : MeshButtons) {
    auto* Button = new QPushButton(QLatin1String(B.Text), BodyBox);
    Button->setObjectName(QLatin1String(B.Name));
    G->addWidget(Button, Row++, 2);
    connect(Button, &QPushButton::clicked, this, B.Click);
    FMeshListControls.push_back(Button);
  }
  // The empty row below the last control takes the spare height, so the rows above stay together.
  G->setRowStretch(16, 1);

  BodyTreeView1 = new QTreeWidget(Panel25);
  BodyTreeView1->setObjectName(QStringLiteral("BodyTreeView1"));
  BodyTreeView1->setHeaderHidden(true);
  BodyTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  BodyTreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Index 0 puts the tree ahead of the stretch and the tool bar that the constructor added.
  static_cast<QHBoxLayout*>(Panel25->layout())->insertWidget(0, BodyTreeView1, 1);
  // Two filters are needed: key events arrive at the tree itself, mouse presses at its viewport.
  BodyTreeView1->installEventFilter(this);
  BodyTreeView1->viewport()->installEventFilter(this);
  // The flag is off while FillPhysicsTree clears and refills the tree; without the test, each step
  // of that would change the editor's selection.
  connect(BodyTreeView1, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (FBodyEventsOn) SelectionChanged();
  });

  // The joint half.
  JointListBox1 = new QListWidget(Panel27);
  JointListBox1->setObjectName(QStringLiteral("JointListBox1"));
  static_cast<QHBoxLayout*>(Panel27->layout())->insertWidget(0, JointListBox1, 1);
  // itemClicked isn't sent when code changes the row, so UpdateJointsList calls JointSelected
  // itself, and the move commands set SelectedJoint by hand.
  connect(JointListBox1, &QListWidget::itemClicked, this, [this] { JointSelected(); });
  FJointControls = new QScrollArea(Panel28);
  FJointControls->setObjectName(QStringLiteral("JointControls"));
  Panel28->layout()->addWidget(FJointControls);
  QWidget* JointBox = new QWidget();
  static_cast<QScrollArea*>(FJointControls)->setWidgetResizable(true);
  static_cast<QScrollArea*>(FJointControls)->setWidget(JointBox);
  auto* J = new QGridLayout(JointBox);
  J->setContentsMargins(2, 2, 2, 2);
  const char* JointTexts[5] = {"type", "body1", "body2", "Position", "Axis1 and Axis2"};
  for (int i = 0; i < 3; ++i) {
    J->addWidget(NamedLabel(JointBox, QStringLiteral("LabelJ1par%1").arg(i), JointTexts[i]), i, 0);
    auto* C = new QComboBox(JointBox);
    C->setObjectName(QStringLiteral("ComboTypeJ01%1").arg(i));
    ComboTypeJ01[static_cast<size_t>(i)] = C;
    J->addWidget(C, i, 1);
    connect(C, &QComboBox::currentIndexChanged, this, [this] { JointControlsChanged(); });
  }
  // This combo is connected already, but FillCombo blocks its signals, so JointControlsChanged
  // doesn't run on controls that are only half built.
  FillCombo(ComboTypeJ01[0], JointTypeNamesText(), 0);
  J->addWidget(NamedLabel(JointBox, QStringLiteral("LabelJ1par3"), JointTexts[3]), 0, 2);
  FrPosJ1 = new TAFVEdit(JointBox);
  FrPosJ1->setObjectName(QStringLiteral("FrPosJ1"));
  Fit(FrPosJ1);
  J->addWidget(FrPosJ1, 1, 2, 2, 2);
  connect(FrPosJ1, &TAFVEdit::OnChange, this, [this] { JointControlsChanged(); });
  J->addWidget(NamedLabel(JointBox, QStringLiteral("LabelJ1par4"), JointTexts[4]), 3, 0, 1, 4);
  RotFrJ01 = new TRotateFrame1(JointBox);
  RotFrJ01->setObjectName(QStringLiteral("RotFrJ01"));
  RotFrJ02 = new TRotateFrame1(JointBox);
  RotFrJ02->setObjectName(QStringLiteral("RotFrJ02"));
  Fit(RotFrJ01);
  Fit(RotFrJ02);
  J->addWidget(RotFrJ01, 4, 0, 1, 4);
  J->addWidget(RotFrJ02, 5, 0, 1, 4);
  for (TRotateFrame1* R : {RotFrJ01, RotFrJ02})
    connect(R, &TRotateFrame1::OnChange, this, [this] { JointControlsChanged(); });
  const char* ParLabels[JointParamCount] = {"LoStop",  "HiStop", "Vel",    "FMax",
                                            "FudgeF",  "Bounce", "CFM",    "StopERP",
                                            "StopCFM", "SusERP", "SusCFM", "TagF"};
  // The values stand in the order of ParLabels: index 4, FudgeF, starts at 1 and index 5, Bounce,
  // at 0.5. They show until a joint is selected.
  const float Initial[JointParamCount] = {0,        0,    0,        0,    1,        0.5f,
                                          0.00001f, 0.2f, 0.00001f, 0.2f, 0.00001f, 0};
  for (int i = 0; i < JointParamCount; ++i) {
    auto* E = new TFFloatEdit(JointBox);
    Fit(E);
    E->setObjectName(QStringLiteral("FFEditP2%1").arg(i));
    // FudgeF to SusCFM are held between 0 and 1. They are shown with eight decimals, so that a
    // start value like 0.00001 can be read as 0.00001000 and doesn't look like 0.
    if (i >= 4 && i <= 10) {
      E->SetButtonVisible(false);
      E->SetMinValue(0);
      E->SetMaxValue(1);
    }
    if (i == 11) E->SetButtonVisible(false);
    if (i >= 4 && i <= 10) E->SetShowFormat("%.8f");
    E->SetValue(Initial[i]);
    FFEditP2[static_cast<size_t>(i)] = E;
    // Two columns of six: index 8, StopCFM, has 8 % 6 = 2, so it goes to row 8 with its label in
    // column 2 and its edit in column 3.
    const int Col = i < 6 ? 0 : 2;
    J->addWidget(new QLabel(QLatin1String(ParLabels[i]), JointBox), 6 + i % 6, Col);
    J->addWidget(E, 6 + i % 6, Col + 1);
    connect(E, &TFFloatEdit::OnChange, this, [this] { JointControlsChanged(); });
  }
  J->setRowStretch(12, 1);
}

// ---- Tree ----

void TPhysicsPage::FillPhysicsTree() {
  // Rebuilds the whole tree from the editor and then selects a node again, so callers change the
  // editor first and call this afterwards. Without the tree there is nothing to fill, and it only
  // beeps.
  if (BodyTreeView1 == nullptr) {
    FHost.Beep();
    return;
  }
  QTreeWidgetItem* Root = nullptr;
  QTreeWidgetItem* Select = nullptr;
  {
    // The guard covers clearing, filling and selecting. It ends with this block, so the selection
    // is handed to the editor below with events on again.
    TEventsOff Off(FBodyEventsOn);
    QString Remembered;
    // Taken as text before clear(), which deletes the items.
    if (QTreeWidgetItem* Cur = BodyTreeView1->currentItem(); Cur && Cur->isSelected())
      Remembered = Cur->text(0);
    const int32_t Former = FEd.SelectedTreePosition();
    BodyTreeView1->clear();
    QTreeWidgetItem* Body = nullptr;
    std::vector<QTreeWidgetItem*> Items;
    // The nodes come as a flat list with parents first: levels 0, 1, 2, 2, 1 give a root with two
    // bodies, the first of which has two geoms. Level 0 must come first, because the code below
    // uses Root without a test, even for a model without bodies.
    for (const TPhysTreeNode& N : FEd.TreeNodes()) {
      QTreeWidgetItem* Item = nullptr;
      if (N.Level == 0) {
        Item = Root = new QTreeWidgetItem(BodyTreeView1, {QStringLiteral("Root")});
        Item->setData(0, kRootRole, true);
      } else {
        Item = new QTreeWidgetItem(N.Level == 1 ? Root : Body, {FromModel(N.Name)});
        Item->setData(0, kIdRole, N.Id);
        if (N.Level == 1) Body = Item;
      }
      // Items keeps the order of TreeNodes, so a tree position from the editor can index it
      // directly.
      Items.push_back(Item);
    }
    Root->setExpanded(true);
    // The node the editor's selection holds (commands leave it where the user expects it),
    // else the first node named as the one selected before.
    if (Former >= 0 && Former < static_cast<int32_t>(Items.size())) {
      Select = Items[static_cast<size_t>(Former)];
    } else if (!Remembered.isEmpty()) {
      const std::string Text = ToModel(Remembered);
      for (QTreeWidgetItem* I : Items)
        if (SameTextAscii(ToModel(I->text(0)), Text)) {
          Select = I;
          break;
        }
    }
    if (Select != nullptr) {
      BodyTreeView1->setCurrentItem(Select);
      if (Select != Root) {
        Select->setExpanded(true);
        for (int i = 0; i < Select->childCount(); ++i) Select->child(i)->setExpanded(true);
      }
    }
  }
  // The tree's own signal was held back by the guard, so the editor learns of the result here.
  // SelectionChanged also fills the controls and starts the highlight.
  if (Select == Root)
    FEd.SelectRoot();
  else if (Select != nullptr)
    SelectionChanged();
  else
    FEd.SelectNone();
}

// The editor's selection is set first; the refill then reads it as the former position and selects
// that node.
void TPhysicsPage::SelectTreeNode(int32_t Position) {
  FEd.SelectTreePosition(Position);
  FillPhysicsTree();
}

// Carries the tree's selection to the editor and from there to the controls and the highlight. The
// root and an empty selection beep and leave the controls with the values they had.
void TPhysicsPage::SelectionChanged() {
  QTreeWidgetItem* Item = BodyTreeView1 ? BodyTreeView1->currentItem() : nullptr;
  if (Item == nullptr || !Item->isSelected()) {
    FEd.SelectNone();
    FHost.Beep();
    return;
  }
  if (Item->data(0, kRootRole).toBool()) {
    FEd.SelectRoot();
    FHost.Beep();
    return;
  }
  const uint32_t Id = Item->data(0, kIdRole).toUInt();
  FEd.Select(Id);
  const TVXMPhysBodGe* R = FEd.SelectedRecord();
  // The id may no longer belong to a record when the tree is older than the editor's data.
  if (R == nullptr) {
    FHost.Beep();
    return;
  }
  // First the values, then which controls are visible or enabled for this kind of record.
  ShowBodyControls(FEd.ControlsOf(*R));
  UpdateBodyControls();
  HighlightTags(FEd.HighlightTagsOfRecord(Id));
}

// Writes a record into the controls without causing an edit: the flag stops BodyControlsChanged,
// and the combos and check boxes have their signals blocked as well. Without this, the first value
// written would send a mix of the old and new record back to the editor.
void TPhysicsPage::ShowBodyControls(const TBodyControls& C) {
  if (FBodyControls == nullptr) return;
  TEventsOff Off(FBodyEventsOn);
  // The shape list comes with the record, and TypeIndex counts within that list, so both are set
  // together.
  FillCombo(ComboTypeB1, C.ShapeItems, C.TypeIndex);
  FrPosB1->SetVector(C.Position, false);
  FrScaleB1->SetVector(C.Size, false);
  RotFrB1->SetFromObject(C.Rotation, false);
  FlParBr[0]->SetValue(C.Mass);
  FlParBr[1]->SetValue(C.Density);
  FlParBr[2]->SetValue(C.Tag);
  {
    QSignalBlocker Block(ComboAxisB1);
    ComboAxisB1->setCurrentIndex(C.AxisIndex);
  }
  // Boxes and Flags are matched by index and must keep the same order.
  const std::array<QCheckBox*, 5> Boxes = {Enabled, GravityCheck01, FiniteRotCheck01,
                                           AutoDisableCheck01, AutoDisableDefCheck01};
  const std::array<bool, 5> Flags = {C.Enabled, C.Gravity, C.FiniteRot, C.AutoDisable,
                                     C.AutoDisableDef};
  for (size_t i = 0; i < Boxes.size(); ++i) {
    QSignalBlocker Block(Boxes[i]);
    Boxes[i]->setChecked(Flags[i]);
  }
  FlParBrEx[0]->SetValue(C.Linear);
  FlParBrEx[1]->SetValue(C.Angular);
  FlParBrEx[2]->SetValue(C.Time);
  FlParBrEx[3]->SetValue(C.Steps);
  ShowMeshLinks(C.MeshLinks);
}

// Refilling drops the list's current row; a caller that wants to keep one has to select it again.
void TPhysicsPage::ShowMeshLinks(const std::string& Links) {
  if (MeshListBox1 == nullptr) return;
  TEventsOff Off(FBodyEventsOn);
  QSignalBlocker Block(MeshListBox1);
  MeshListBox1->clear();
  for (const std::string& Line : TextLines(Links)) MeshListBox1->addItem(FromModel(Line));
}

// Needs the controls to exist. ShapeItems and MeshLinks are not read, so they keep the defaults of
// a new TBodyControls.
TBodyControls TPhysicsPage::ReadBodyControls() const {
  TBodyControls C;
  C.TypeIndex = ComboTypeB1->currentIndex();
  C.Position = FrPosB1->GetVector();
  C.Size = FrScaleB1->GetVector();
  C.Rotation = RotFrB1->GetRotationMatrix();
  C.Mass = FlParBr[0]->GetValue();
  C.Density = FlParBr[1]->GetValue();
  C.Tag = FlParBr[2]->GetValue();
  C.AxisIndex = ComboAxisB1->currentIndex();
  C.Enabled = Enabled->isChecked();
  C.Gravity = GravityCheck01->isChecked();
  C.FiniteRot = FiniteRotCheck01->isChecked();
  C.AutoDisable = AutoDisableCheck01->isChecked();
  C.AutoDisableDef = AutoDisableDefCheck01->isChecked();
  C.Linear = FlParBrEx[0]->GetValue();
  C.Angular = FlParBrEx[1]->GetValue();
  C.Time = FlParBrEx[2]->GetValue();
  C.Steps = FlParBrEx[3]->GetValue();
  return C;
}

// Whichever control changed, the full set is read and applied, so the sender isn't needed.
void TPhysicsPage::BodyControlsChanged(QObject* /*Sender*/) {
  if (!FBodyEventsOn || FBodyControls == nullptr) return;
  Run([this] {
    TBodyControls C = ReadBodyControls();
    // When the editor applies nothing, the preview and the highlight are left as they are.
    if (!FEd.ApplyBodyControls(C)) return;
    {
      QSignalBlocker Block(ComboAxisB1);
      // The axis is written back from C as it stands after the call, with signals blocked so that
      // this doesn't start a second edit.
      ComboAxisB1->setCurrentIndex(C.AxisIndex);
    }
    UpdateBodyControls();
    // The whole preview follows; the highlight of the record edited stays.
    RebuildPreview();
    // HighlightTags also starts the time-out again, so the highlight lasts while the user goes on
    // editing.
    if (FEd.SelectedRecord() != nullptr && FEd.HighlightPending())
      HighlightTags(FEd.HighlightTagsOfRecord(FEd.SelectedId()));
    RedrawJointLines();
  });
}

void TPhysicsPage::UpdateBodyControls() {
  const TVXMPhysBodGe* R = FEd.SelectedRecord();
  if (R == nullptr || FBodyControls == nullptr) return;
  const TBodyControlsState S = FEd.ControlsStateOf(*R);
  for (QWidget* W : FMeshListControls) W->setVisible(S.MeshList);
  for (QWidget* W : FBodyOnly) W->setVisible(S.BodyOnly);
  // Index 1 is Y and 2 is Z; X stays enabled. The edit and its button are switched together, or a
  // locked value could still be changed with the button.
  FrScaleB1->Edits[1]->setEnabled(S.ScaleY);
  FrScaleB1->Buttons[1]->setEnabled(S.ScaleY);
  FrScaleB1->Edits[2]->setEnabled(S.ScaleZ);
  FrScaleB1->Buttons[2]->setEnabled(S.ScaleZ);
  FAxisLabel->setVisible(S.AxisShown);
  ComboAxisB1->setVisible(S.AxisShown);
}

// Builds the preview anew from the editor's bodies, its view mode and its Newton mode, so a change
// to any of them shows only after this call. Joint lines are separate and need RedrawJointLines.
void TPhysicsPage::RebuildPreview() {
  if (FPreview == nullptr) return;
  FPreview->Build(BuildPhysicsPreview(FEd.Bodies(), FEd.ViewLines, FEd.NewtonMode()));
}

void TPhysicsPage::RedrawJointLines() {
  if (FPreview != nullptr) FPreview->BuildJointLines(BuildJointLines(FEd.Joints(), FEd.Bodies()));
}

void TPhysicsPage::HighlightTags(const std::vector<int32_t>& Tags) {
  if (FPreview != nullptr) FPreview->Highlight(Tags, true);
  // The clock starts even without a preview, so HighlightPending and CheckHighlight behave the
  // same with and without viewports.
  FEd.StartHighlight(FTime->TickCount());
}

// The shared path of the commands that change the tree of bodies and geoms. A command that returns
// false, as when nothing could be done, skips the refresh; after true, everything that lists or
// draws bodies is brought up to date.
void TPhysicsPage::BodyCommand(const std::function<bool()>& Command) {
  Run([this, Command] {
    if (!Command()) return;
    // The tree, the preview and the joints' body choices follow the bodies.
    FillPhysicsTree();
    RebuildPreview();
    RefillJointBodyCombos();
    RedrawJointLines();
  });
}

void TPhysicsPage::ToolButton105Click() {
  Run([this] {
    FillPhysicsTree();
    RebuildPreview();
    RedrawJointLines();
  });
}

void TPhysicsPage::ToolButton106Click() {
  if (BodyTreeView1 == nullptr || ComboTypeB1 == nullptr) {
    FHost.Beep();
    return;
  }
  // The new item takes its type, position and rotation from what the controls show, which may
  // still be the values of the record selected last.
  const int32_t Type = ComboTypeB1->currentIndex();
  const TAffineVector Position = FrPosB1->GetVector();
  const TMatrix Rotation = RotFrB1->GetRotationMatrix();
  // The lambda refers to the locals above, which works because BodyCommand runs it before
  // returning.
  BodyCommand([&, this] { return FEd.AddItem(Type, Position, Rotation); });
}

void TPhysicsPage::ToolButton113Click() {
  BodyCommand([&, this] { return FEd.CloneSelected(); });
}

void TPhysicsPage::ToolButton107Click() {
  if (BodyTreeView1 == nullptr) {
    FHost.Beep();
    return;
  }
  BodyCommand([&, this] { return FEd.DeleteSelected(); });
}

void TPhysicsPage::ToolButton108Click() {
  Run([this] {
    // Colors appear only in the preview, so the tree and the joints need no refresh.
    if (FEd.RandomizeColors()) RebuildPreview();
  });
}

void TPhysicsPage::ToolButton109Click() {
  BodyCommand([&, this] { return FEd.RenameSelected(); });
}

void TPhysicsPage::ToolButton115Click() {
  BodyCommand([&, this] { return FEd.MoveSelectedUp(); });
}

void TPhysicsPage::ToolButton116Click() {
  BodyCommand([&, this] { return FEd.MoveSelectedDown(); });
}

void TPhysicsPage::AddMeshLink() {
  Run([this] {
    if (!FEd.AddMeshLink()) return;
    // A successful call implies a selected record, so the pointer isn't tested; the two link
    // commands below rely on the same.
    ShowMeshLinks(FEd.SelectedRecord()->MeshLinks);
  });
}

void TPhysicsPage::DeleteMeshLink() {
  Run([this] {
    // Without a list or a current row the editor gets -1 and decides what to do with it.
    const int32_t Line = MeshListBox1 ? MeshListBox1->currentRow() : -1;
    if (!FEd.DeleteMeshLink(Line)) return;
    ShowMeshLinks(FEd.SelectedRecord()->MeshLinks);
  });
}

// Step is -1 for up and 1 for down. The editor returns the link's new line, or a negative number
// when it didn't move; the row is then selected again, so the button can be pressed several times
// in a row.
void TPhysicsPage::MoveMeshLink(int32_t Step) {
  Run([this, Step] {
    const int32_t Line = MeshListBox1 ? MeshListBox1->currentRow() : -1;
    const int32_t To = FEd.MoveMeshLink(Line, Step);
    if (To < 0) return;
    ShowMeshLinks(FEd.SelectedRecord()->MeshLinks);
    MeshListBox1->setCurrentRow(To);
  });
}

void TPhysicsPage::RefreshMeshLinks() {
  // Bodies have no mesh list on show, so only a selected geom needs its links refreshed.
  if (const TVXMPhysBodGe* R = FEd.SelectedRecord(); R != nullptr && !R->IsBody)
    ShowMeshLinks(R->MeshLinks);
}

// Selects the item under a middle click and points the camera at it. Empty space, the root and an
// item whose record is gone just beep.
void TPhysicsPage::TreeMouseDown(QTreeWidgetItem* Item) {
  if (BodyTreeView1 == nullptr) return;
  if (Item == nullptr) {
    FHost.Beep();
    return;
  }
  const uint32_t Id = Item->data(0, kIdRole).toUInt();
  if (Item->data(0, kRootRole).toBool() || FEd.Bodies().IndexOfId(Id) < 0) {
    FHost.Beep();
    return;
  }
  // The change of selection reaches the editor through the tree's signal and SelectionChanged.
  BodyTreeView1->setCurrentItem(Item);
  TAffineVector Point;
  if (!FEd.FocusPoint(Id, Point)) {
    FHost.Beep();
    return;
  }
  FHost.SetCameraFocus(Point);
}

// ---- Joints ----

void TPhysicsPage::UpdateJointsList() {
  // Refills the joint list and tries to keep the selected joint, which it finds by its text
  // because the items themselves are deleted.
  if (JointListBox1 == nullptr) {
    FHost.Beep();
    return;
  }
  QString Remembered;
  if (QListWidgetItem* Cur = JointListBox1->currentItem(); Cur && Cur->isSelected())
    Remembered = Cur->text();
  {
    QSignalBlocker Block(JointListBox1);
    JointListBox1->clear();
    for (const std::string& Line : FEd.JointLines()) JointListBox1->addItem(FromModel(Line));
  }
  if (!Remembered.isEmpty()) {
    const std::string Text = ToModel(Remembered);
    // Stays -1 when the joint is gone. The list then has no current row, and JointSelected clears
    // the editor's selection with a beep.
    int Found = -1;
    for (int i = 0; i < JointListBox1->count() && Found < 0; ++i)
      if (SameTextAscii(ToModel(JointListBox1->item(i)->text()), Text)) Found = i;
    {
      QSignalBlocker Block(JointListBox1);
      JointListBox1->setCurrentRow(Found);
    }
    JointSelected();
  }
  // Needed also when nothing was remembered, since JointSelected, which redraws too, isn't called
  // then.
  RedrawJointLines();
}

void TPhysicsPage::JointSelected() {
  if (JointListBox1 == nullptr) return;
  // A list that is out of step with the editor is refilled first. The row is read only afterwards,
  // because the refill can change it.
  if (JointListBox1->count() != FEd.Joints().Count()) UpdateJointsList();
  const int Row = JointListBox1->currentRow();
  // The bounds are tested before item(Row) is used, which would be null for a row outside the
  // list.
  if (Row < 0 || Row >= FEd.Joints().Count() || !JointListBox1->item(Row)->isSelected()) {
    FEd.SelectedJoint = -1;
    FHost.Beep();
    return;
  }
  FEd.SelectedJoint = Row;
  ShowJointControls(Row);
  RedrawJointLines();
  HighlightTags(FEd.HighlightTagsOfJoint(Row));
}

// The joint's counterpart of ShowBodyControls: FJointEventsOn is off for the whole function, so
// JointControlsChanged ignores the values written here.
void TPhysicsPage::ShowJointControls(int32_t Index) {
  if (FJointControls == nullptr) return;
  TEventsOff Off(FJointEventsOn);
  const TJointControls C = FEd.JointControlsOf(Index);
  {
    QSignalBlocker Block(ComboTypeJ01[0]);
    // The type always shows an entry: -1 becomes 0, and an index past the end becomes the last
    // one. The body combos below can stay empty instead.
    ComboTypeJ01[0]->setCurrentIndex(std::clamp(C.TypeIndex, 0, ComboTypeJ01[0]->count() - 1));
  }
  FillCombo(ComboTypeJ01[1], C.BodyItems, C.Body1);
  FillCombo(ComboTypeJ01[2], C.BodyItems, C.Body2);
  FrPosJ1->SetVector(C.Anchor, false);
  // Params follows the order of the edits, so index 5 is Bounce in both.
  for (size_t i = 0; i < FFEditP2.size(); ++i) FFEditP2[i]->SetValue(C.Params[i]);
  RotFrJ01->SetFromObject(C.Axis1, false);
  RotFrJ02->SetFromObject(C.Axis2, false);
}

void TPhysicsPage::RefillJointBodyCombos() {
  // The body combos always list the bodies as they are, so that a joint edit never attaches a
  // body by the position it had before bodies were added, deleted or moved.
  if (FJointControls == nullptr) return;
  // A selected joint is shown again in full, which also refills its combos; otherwise both get the
  // names with nothing chosen.
  const int32_t Joint = FEd.SelectedJoint;
  if (Joint >= 0 && Joint < FEd.Joints().Count()) {
    ShowJointControls(Joint);
  } else {
    TEventsOff Off(FJointEventsOn);
    const std::string Items = FEd.Bodies().BodyNamesText();
    FillCombo(ComboTypeJ01[1], Items, -1);
    FillCombo(ComboTypeJ01[2], Items, -1);
  }
}

// Reads all joint controls and applies them to the list's current row. Without a row it beeps, so
// the controls can be set beforehand for a joint to be added.
void TPhysicsPage::JointControlsChanged() {
  if (!FJointEventsOn || FJointControls == nullptr) return;
  if (JointListBox1->count() != FEd.Joints().Count()) UpdateJointsList();
  const int Row = JointListBox1->currentRow();
  if (Row < 0 || Row >= FEd.Joints().Count()) {
    FHost.Beep();
    return;
  }
  Run([this, Row] {
    // ApplyJointControls takes no index, so the selection must name the joint before the call.
    FEd.SelectedJoint = Row;
    TJointControls C;
    C.TypeIndex = ComboTypeJ01[0]->currentIndex();
    C.Body1 = ComboTypeJ01[1]->currentIndex();
    C.Body2 = ComboTypeJ01[2]->currentIndex();
    C.Anchor = FrPosJ1->GetVector();
    C.Axis1 = RotFrJ01->GetRotationMatrix();
    C.Axis2 = RotFrJ02->GetRotationMatrix();
    for (size_t i = 0; i < FFEditP2.size(); ++i) C.Params[i] = FFEditP2[i]->GetValue();
    if (!FEd.ApplyJointControls(C)) return;
    // Only this line's text is replaced; a refill would search for the old text and could lose the
    // row.
    JointListBox1->item(Row)->setText(FromModel(JointListLine(Row, FEd.Joints().GetItem(Row))));
    RedrawJointLines();
  });
}

void TPhysicsPage::ToolButton110Click() {
  Run([this] { UpdateJointsList(); });
}

void TPhysicsPage::ToolButton111Click() {
  if (!FActive || ComboTypeJ01[0] == nullptr) {
    FHost.Beep();
    return;
  }
  Run([this] {
    // The new joint takes the type and position the controls show at that moment.
    if (!FEd.AddJoint(ComboTypeJ01[0]->currentIndex(), FrPosJ1->GetVector())) return;
    UpdateJointsList();
  });
}

void TPhysicsPage::ToolButton121Click() {
  if (!FActive || ComboTypeJ01[0] == nullptr) {
    FHost.Beep();
    return;
  }
  Run([this] {
    const int Row = JointListBox1->currentRow();
    // A current row that isn't selected counts as no joint, so the editor gets -1.
    FEd.SelectedJoint = Row >= 0 && JointListBox1->item(Row)->isSelected() ? Row : -1;
    if (!FEd.CloneJoint(ComboTypeJ01[0]->currentIndex())) return;
    UpdateJointsList();
  });
}

void TPhysicsPage::ToolButton112Click() {
  // The key is read once, before the command, so releasing it meanwhile can't turn "Delete all"
  // into the deletion of a single joint. With Shift the command also works while the page is
  // inactive and has no list.
  const bool Shift = FHost.ShiftDown();
  if (!Shift && (!FActive || JointListBox1 == nullptr)) {
    FHost.Beep();
    return;
  }
  Run([this, Shift] {
    if (JointListBox1 != nullptr) {
      const int Row = JointListBox1->currentRow();
      FEd.SelectedJoint = Row >= 0 && JointListBox1->item(Row)->isSelected() ? Row : -1;
    }
    if (!FEd.DeleteJoint(Shift)) return;
    // Without a list only the lines in the scene have to follow.
    if (JointListBox1 != nullptr)
      UpdateJointsList();
    else
      RedrawJointLines();
  });
}

// Moves the current joint up. The editor leaves the joint's new index in SelectedJoint: moving row
// 2 gives 1.
void TPhysicsPage::ToolButton119Click() {
  Run([this] {
    if (JointListBox1 == nullptr) return;
    FEd.SelectedJoint = JointListBox1->currentRow();
    if (!FEd.MoveJoint(-1)) return;
    // Saved because the refill looks for the old text and, through JointSelected, may set
    // SelectedJoint to another row or to -1. The list's row and the editor's index are then both
    // put back to To.
    const int32_t To = FEd.SelectedJoint;
    UpdateJointsList();
    JointListBox1->setCurrentRow(To);
    FEd.SelectedJoint = To;
  });
}

// The same steps downwards, with the new index saved across the refill for the same reason.
void TPhysicsPage::ToolButton120Click() {
  Run([this] {
    if (JointListBox1 == nullptr) return;
    FEd.SelectedJoint = JointListBox1->currentRow();
    if (!FEd.MoveJoint(1)) return;
    const int32_t To = FEd.SelectedJoint;
    UpdateJointsList();
    JointListBox1->setCurrentRow(To);
    FEd.SelectedJoint = To;
  });
}

// ---- Preview services ----

bool TPhysicsPage::CheckHighlight() {
  // True only when the editor reports that the time-out has passed; the caller uses that to have
  // one more frame drawn.
  if (!FEd.CheckHighlight(FTime->TickCount())) return false;
  if (FPreview != nullptr) FPreview->Unhighlight();
  return true;
}

void TPhysicsPage::SetViewLines(bool Lines) {
  // Kept in the editor for the next RebuildPreview, while the objects already built are switched
  // directly.
  FEd.ViewLines = Lines;
  if (FPreview != nullptr) FPreview->SetViewLines(Lines);
}

// Goes from the picked object to a tag, which is an index into the bodies, and from there to the
// id that the tree items carry. False means that the object isn't a body's or that the tree
// doesn't show the record.
bool TPhysicsPage::SelectPickedObject(const TGLBaseSceneObject* Picked) {
  if (FPreview == nullptr || BodyTreeView1 == nullptr) return false;
  const int32_t Tag = FPreview->TagOfPicked(Picked);
  if (Tag < 0 || Tag >= FEd.Bodies().Count()) return false;
  const uint32_t Id = FEd.Bodies().GetItem(Tag).Id;
  // The root is passed over by its mark, because its missing id reads as 0 and could match a
  // record with that id.
  QTreeWidgetItemIterator It(BodyTreeView1);
  for (; *It != nullptr; ++It)
    if (!(*It)->data(0, kRootRole).toBool() && (*It)->data(0, kIdRole).toUInt() == Id) {
      BodyTreeView1->setCurrentItem(*It);
      (*It)->setSelected(true);
      return true;
    }
  return false;
}

void TPhysicsPage::RefreshFromModel() {
  // An inactive page has no controls to fill, but the preview can be visible without them and is
  // always rebuilt.
  if (FActive) {
    FillPhysicsTree();
    if (const TVXMPhysBodGe* R = FEd.SelectedRecord()) {
      ShowBodyControls(FEd.ControlsOf(*R));
      UpdateBodyControls();
    }
    UpdateJointsList();
    // UpdateJointsList shows a joint only if one was selected, so the body combos are refilled
    // separately and also get the new names without a selection.
    RefillJointBodyCombos();
  }
  RebuildPreview();
  RedrawJointLines();
}

// ---- Keys and mouse ----

bool TPhysicsPage::TreeFocused(const QWidget* Focus) const {
  return BodyTreeView1 != nullptr && Focus == BodyTreeView1;
}

bool TPhysicsPage::eventFilter(QObject* Watched, QEvent* Event) {
  if (BodyTreeView1 != nullptr && Watched == BodyTreeView1 && Event->type() == QEvent::KeyRelease &&
      static_cast<QKeyEvent*>(Event)->key() == Qt::Key_F2) {
    ToolButton109Click();
    return true;
  }
  // The type first: the tree's destructor still sends its viewport events, and then the tree
  // is no longer a scroll area to ask for its viewport.
  if (Event->type() == QEvent::MouseButtonPress && BodyTreeView1 != nullptr &&
      Watched == BodyTreeView1->viewport()) {
    // The position is relative to the viewport, as itemAt expects. An empty spot gives null, which
    // TreeMouseDown answers with a beep; returning true keeps the press from the tree's own
    // handling.
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    if (Mouse->button() == Qt::MiddleButton) {
      TreeMouseDown(BodyTreeView1->itemAt(Mouse->position().toPoint()));
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}
