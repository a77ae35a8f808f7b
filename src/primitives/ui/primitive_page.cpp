#include "primitives/ui/primitive_page.h"

#include <QAction>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include "common/colour_model.h"
#include "common/model_text.h"
#include "common/string_toolkit.h"
#include "common/text_conversions.h"
#include "common/ui/control_helpers.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "primitives/script_bridge.h"
#include "primitives/ui/primitive_editors_panel.h"
#include "primitives/ui/script_run_dialog.h"

namespace {

constexpr const char* kPositionItems[][2] = {
    {"Setonmeshcenternorotation1", "Set on mesh center (no rotation)"},
    {"Setonfacegroupcenternorotation1", "Set on facegroup center (no rotat.)"},
    {"Setonselectedpointscenter2", "Set on sel. points center  (no rot.)"},
    {"Setonseltrianglescenternorotations1", "Set on sel. triangles center (no rot.)"},
    {"Setfromcamerafocus2", "Set on camera focus"},
    {"Setonmeshcenter2", "Set on mesh center"},
    {"Setonfacegroupcenter2", "Set on facegroup center"},
    {"Setonselectedpointscenter3", "Set on selected points center"},
    {"Setonselectedtrianglescenter2", "Set on selected triangles center"},
    {"Setcamerafocustoposition1", "Set camera focus to position"},
    {"Seton4points1", "Set on 4 points ( demo )"},
};
constexpr int kPositionTags[] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 110, 111};

constexpr const char* kScaleItems[][2] = {
    {"Getfrommeshscalenorotation1", "Get from mesh scale (no rotation)"},
    {"Getfromselectedtrianglenorotation1", "Get from facegroup scale (no rotation)"},
    {"Getfromselpointsnorotation1", "Get from sel. points (no rotation)"},
    {"Getfromseltrianglenorotation1", "Get from sel. triangle (no rotation)"},
    {"Getfrommeshscale1", "Get from mesh scale"},
    {"Getfromfacegroupscale1", "Get from facegroup scale"},
    {"Getfromselectedpoints1", "Get from selected points"},
    {"Getfromselectedtriangle1", "Get from selected triangle"},
};
constexpr int kScaleTags[] = {200, 201, 202, 203, 204, 205, 206, 207};

constexpr const char* kRotationItems[][2] = {
    {"Xperpendiculartoselpoints1", "Set X perpendic. to 3 sel. points"},
    {"Xperpendiculartoselpoints2", "Set Y perpendic. to 3 sel. points"},
    {"SetXonfocusnormal2", "Set X on focus normal"},
    {"SetYonfocusnormal2", "Set Y on focus normal"},
    {"SetXparallelto2selectedpoints2", "Set X parallel to 2 selected points"},
    {"SetYparallelto2selectedpoints2", "Set Y parallel to 2 selected points"},
};
constexpr int kRotationTags[] = {301, 302, 303, 305, 306, 307};

QLabel* Caption(QWidget* Parent, const char* Text) {
  return new QLabel(QLatin1String(Text), Parent);
}

QAction* Item(QMenu* Menu, const char* Name, const QString& Caption) {
  QAction* A = Menu->addAction(Caption);
  A->setObjectName(QLatin1String(Name));
  return A;
}

QString FaceGroupNameCaption(const std::string& Name) {
  return QStringLiteral("Set name of facegroup ( %1 )  ...").arg(QString::fromStdString(Name));
}

// The page's message memo as scripts write it: lines end with CR LF on the script's side. The
// text is kept here as the script set it; the read-only memo shows it, or the start of a long
// one.
class TPageMessageMemo final : public TScriptMessageMemo {
 public:
  explicit TPageMessageMemo(QPlainTextEdit* Memo) : FMemo(Memo) {}
  std::string Text() const override { return FText; }
  void SetText(const std::string& Text) override {
    FText = Text;
    QString T = FromModel(ShownScriptText(Text));
    T.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FMemo->setPlainText(T);
  }

 private:
  QPlainTextEdit* FMemo;
  std::string FText;
};

// Scripts read the live values of the controls the page's panel made for them.
class TPanelControlValues final : public TScriptControlValues {
 public:
  explicit TPanelControlValues(TPrimitivePanel& Panel) : FPanel(Panel) {}
  std::string ControlText(const TPrimMenuIt& Control) const override {
    return FPanel.ScriptControlText(Control);
  }

 private:
  TPrimitivePanel& FPanel;
};

}  // namespace

TPrimitivePage::TPrimitivePage(QWidget* Parent) : QWidget(Parent), FPanel(nullptr) {
  setObjectName(QStringLiteral("PrimitivePage"));
  Button28 = new QPushButton(QStringLiteral("Create"), this);
  Button28->setObjectName(QStringLiteral("Button28"));
  RxSpeedButton1 = new QToolButton(this);
  RxSpeedButton1->setObjectName(QStringLiteral("RxSpeedButton1"));
  RxSpeedButton1->setText(QStringLiteral("Primitive options"));
  RxSpeedButton1->setToolTip(QStringLiteral("Primitive options"));
  RxSpeedButton1->setPopupMode(QToolButton::InstantPopup);
  PopupMenu4 = new QMenu(RxSpeedButton1);
  PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
  RxSpeedButton1->setMenu(PopupMenu4);
  PrimScaleAsBB1 = AddCheckItem(PopupMenu4, "PrimScaleAsBB1", "Scale as bounding box", false);
  Preview1 = AddCheckItem(PopupMenu4, "Preview1", "Preview", true);
  SelPrimPnt1 = AddCheckItem(PopupMenu4, "SelPrimPnt1", "Select added points", false);
  SelAddTri1 = AddCheckItem(PopupMenu4, "SelAddTri1", "Select added triangles", false);
  CrNewFG1 = AddCheckItem(PopupMenu4, "CrNewFG1", "Create new facegroup", true);
  PopupMenu4->addSeparator();
  SetPrimFGName1 = Item(PopupMenu4, "SetPrimFGName1", FaceGroupNameCaption(FDefaultFaceGroupName));
  Resetdefaultvalues1 =
      Item(PopupMenu4, "Resetdefaultvalues1", QStringLiteral("Reset default values"));
  SelectcolorforLOD1 = Item(PopupMenu4, "SelectcolorforLOD1",
                            QStringLiteral("Select color for LOD ( #0F0000 ) ..."));
  // The window system's button face, as the caption's first value stands for it.
  FLODColor = palette().color(QPalette::Button);
  Viewselectedscript1 =
      Item(PopupMenu4, "Viewselectedscript1", QStringLiteral("View selected script ..."));
  ScriptEditorButton = new QToolButton(this);
  ScriptEditorButton->setObjectName(QStringLiteral("ScriptEditorButton"));
  ScriptEditorButton->setText(QStringLiteral("Script"));
  ScriptEditorButton->setToolTip(QStringLiteral("Script editor"));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A script's message and the line it names stay readable without scrolling the box.
  Memo1->setMinimumHeight(Memo1->fontMetrics().lineSpacing() * 4 + 2 * Memo1->frameWidth() + 8);
  Memo1->setVisible(false);
  FMemoLink = std::make_unique<TPageMessageMemo>(Memo1);

  GroupBox2 = new QGroupBox(QStringLiteral("Options"), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setVisible(false);
  AFVEdit1 = new TAFVEdit(GroupBox2);
  AFVEdit1->setObjectName(QStringLiteral("AFVEdit1"));
  AFVEdit2 = new TAFVEdit(GroupBox2);
  AFVEdit2->setObjectName(QStringLiteral("AFVEdit2"));
  AFVEdit2->SetVector({1, 1, 1}, false);
  AFVEdit11 = new TAFVEdit(GroupBox2);
  AFVEdit11->setObjectName(QStringLiteral("AFVEdit11"));
  AFVEdit11->setVisible(false);
  RotateFrame11 = new TRotateFrame1(GroupBox2);
  RotateFrame11->setObjectName(QStringLiteral("RotateFrame11"));
  Editors = new TPrimEditorsWidget(GroupBox2);
  FPanel = std::make_unique<TPrimitivePanel>(*Editors);

  AddItems(AFVEdit1->PopupMenu1, kPositionItems, kPositionTags, std::size(kPositionTags));
  AddItems(AFVEdit2->PopupMenu1, kScaleItems, kScaleTags, std::size(kScaleTags));
  AddItems(RotateFrame11->PopupMenu1, kRotationItems, kRotationTags, std::size(kRotationTags));
  // The four-point fit is a demonstration: present, not offered.
  if (auto* Demo = findChild<QAction*>(QStringLiteral("Seton4points1"))) Demo->setVisible(false);

  for (TAFVEdit* E : {AFVEdit1, AFVEdit2, AFVEdit11}) {
    E->SetEditEnabled(true);
    // The frames place their own parts; they keep their designed height.
    E->setFixedHeight(66);
  }
  RotateFrame11->SetEditEnabled(true);
  RotateFrame11->setFixedHeight(61);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(Button28, 1);
  Buttons->addWidget(ScriptEditorButton);
  Buttons->addWidget(RxSpeedButton1);
  auto* Box = new QGridLayout(GroupBox2);
  Box->setContentsMargins(2, 2, 2, 2);
  Label1 = new QLabel(QStringLiteral("Scale"), GroupBox2);
  Label1->setObjectName(QStringLiteral("Label1"));
  Box->addWidget(Caption(GroupBox2, "Position"), 0, 0);
  Box->addWidget(Label1, 0, 1, 1, 2);
  Box->addWidget(AFVEdit1, 1, 0);
  Box->addWidget(AFVEdit11, 1, 1);
  Box->addWidget(AFVEdit2, 1, 2);
  Box->addWidget(Caption(GroupBox2, "Rotation"), 2, 0, 1, 3);
  Box->addWidget(RotateFrame11, 3, 0, 1, 3);
  Box->addWidget(Editors, 4, 0, 1, 3);
  GroupBox1 = new QGroupBox(QStringLiteral("Text ( Beware! Unstable )"), GroupBox2);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  Edit2 = new QLineEdit(QStringLiteral("Text"), GroupBox1);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Button6 = new QPushButton(QStringLiteral("Font"), GroupBox1);
  Button6->setObjectName(QStringLiteral("Button6"));
  auto* TextRow = new QHBoxLayout(GroupBox1);
  TextRow->setContentsMargins(2, 2, 2, 2);
  TextRow->addWidget(Edit2, 1);
  TextRow->addWidget(Button6);
  GroupBox1->setVisible(false);
  Box->addWidget(GroupBox1, 5, 0, 1, 3);

  Button7 = new QPushButton(QStringLiteral("Cut"), this);
  Button7->setObjectName(QStringLiteral("Button7"));
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->addItems(
      {QStringLiteral("cut in"), QStringLiteral("cut out"), QStringLiteral("don't cut")});
  ComboBox2->setCurrentIndex(0);
  auto* CutRow = new QHBoxLayout;
  CutRow->addWidget(Button7);
  CutRow->addWidget(ComboBox2, 1);
  Button2 = new QPushButton(QStringLiteral("Build and save geosphere"), this);
  Button2->setObjectName(QStringLiteral("Button2"));

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addLayout(Buttons);
  Layout->addWidget(GroupBox2);
  Layout->addLayout(CutRow);
  Layout->addWidget(Button2, 0, Qt::AlignLeft);
  Layout->addWidget(Memo1, 1);
  Button28->setVisible(false);

  TimerPrev = new QTimer(this);
  TimerPrev->setObjectName(QStringLiteral("TimerPrev"));
  TimerPrev->setInterval(400);
  TimerPrev->setSingleShot(true);
  connect(TimerPrev, &QTimer::timeout, this, [this] { emit PreviewRequested(); });

  const auto BoxEdited = [this] {
    emit BoxChanged();
    PrimDataChange();
  };
  connect(AFVEdit1, &TAFVEdit::OnChange, this, BoxEdited);
  connect(AFVEdit2, &TAFVEdit::OnChange, this, BoxEdited);
  connect(AFVEdit11, &TAFVEdit::OnChange, this, BoxEdited);
  connect(RotateFrame11, &TRotateFrame1::OnChange, this, BoxEdited);
  connect(Editors, &TPrimEditorsWidget::Changed, this, [this] { PrimDataChange(); });
  connect(Button28, &QPushButton::clicked, this, [this] { emit CreateRequested(); });
  connect(PrimScaleAsBB1, &QAction::triggered, this, [this] { PrimScaleAsBB1Click(); });
  connect(Preview1, &QAction::triggered, this, [this] { emit PreviewSwitched(); });
  connect(SetPrimFGName1, &QAction::triggered, this, [this] { emit FaceGroupNameRequested(); });
  connect(Resetdefaultvalues1, &QAction::triggered, this, [this] { Resetdefaultvalues1Click(); });
  connect(SelectcolorforLOD1, &QAction::triggered, this, [this] { emit LODColorRequested(); });
  connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
  connect(Button7, &QPushButton::clicked, this, [this] { emit CutRequested(); });
  connect(Button2, &QPushButton::clicked, this, [this] { emit GeosphereBuildRequested(); });
  connect(Viewselectedscript1, &QAction::triggered, this, [this] { emit ScriptEditorRequested(); });
  connect(ScriptEditorButton, &QToolButton::clicked, this,
          [this] { emit ScriptEditorRequested(); });
}

TPrimitivePage::~TPrimitivePage() {
  if (FBridge && FBridge->MessageMemo == FMemoLink.get()) FBridge->MessageMemo = nullptr;
  if (FBridge && FBridge->ControlValues == FControlValues.get()) FBridge->ControlValues = nullptr;
  if (FBridge && FBridge->RunHost == FRunDialog.get()) FBridge->RunHost = nullptr;
}

void TPrimitivePage::AttachScriptBridge(TDWSPrim* Bridge) {
  if (FBridge && FBridge->RunHost == FRunDialog.get()) FBridge->RunHost = nullptr;
  FBridge = Bridge;
  if (!FBridge) return;
  if (!FRunDialog) FRunDialog = std::make_unique<TScriptRunDialog>(nullptr);
  FBridge->RunHost = FRunDialog.get();
  FBridge->MessageMemo = FMemoLink.get();
  if (!FControlValues) FControlValues = std::make_unique<TPanelControlValues>(*FPanel);
  FBridge->ControlValues = FControlValues.get();
}

bool TPrimitivePage::ScriptSelected() const {
  return CurrentType() >= PrimitiveTypeCount;
}

std::string TPrimitivePage::ScriptName() const {
  return ScriptSelected() ? ToModel(ComboBox7->currentText()) : std::string();
}

void TPrimitivePage::ShowScriptMessage(const std::string& Msg) {
  FMemoLink->SetText(Msg);
  Memo1->setVisible(true);
}

void TPrimitivePage::ShowScriptType(TScriptRunKind Kind) {
  FMemoLink->SetText({});
  Memo1->setVisible(true);
  TPrimMenuIts None;
  if (!FBridge) {
    FPanel->ShowScriptControls(None);
    return;
  }
  if (FBridge->Editor) FBridge->Editor->SetOutputText("");
  const std::string Name = ScriptName();
  std::string Msg;
  if (FBridge->RunScriptEntry(Name, "VXMPCreateControls", &Msg, true, true, Kind))
    emit StatusRequested(FromModel(Msg));
  else
    ShowScriptMessage(Msg);
  FPanel->ShowScriptControls(FBridge->Controls);
  FPanel->ShowScriptValues(Name);
  FPanel->StoreScriptValues(Name);
}

bool TPrimitivePage::RunScriptPrimitive(std::string& Msg, TScriptRunKind Kind) {
  Msg.clear();
  if (!FBridge || !ScriptSelected()) return false;
  FPanel->ReadScriptControls(FBridge->Controls);
  const bool Quiet = FKeepResult && Kind == TScriptRunKind::Preview;
  FKeepResult = false;
  // Nor does the script's own message ("setpmessage") replace it.
  TScriptMessageMemo* Memo = FBridge->MessageMemo;
  if (Quiet) FBridge->MessageMemo = nullptr;
  const bool Ok =
      FBridge->RunScriptEntry(ScriptName(), "VXMPCreatePrimitive", &Msg, false, true, Kind);
  FBridge->MessageMemo = Memo;
  if (Quiet) return Ok;
  if (Ok)
    emit StatusRequested(FromModel(Msg));
  else
    ShowScriptMessage(Msg);
  return Ok;
}

void TPrimitivePage::AddItems(QMenu* Menu, const char* const (*Items)[2], const int* Tags,
                              int Count) {
  Menu->addSeparator();
  for (int I = 0; I < Count; ++I) {
    QAction* A = Menu->addAction(QLatin1String(Items[I][1]));
    A->setObjectName(QLatin1String(Items[I][0]));
    A->setData(Tags[I]);
    const int Tag = Tags[I];
    connect(A, &QAction::triggered, this, [this, Tag] { emit PlaceRequested(Tag); });
  }
}

void TPrimitivePage::AttachTypeList(QComboBox* TypeList) {
  ComboBox7 = TypeList;
  connect(ComboBox7, &QComboBox::currentIndexChanged, this, [this] { ComboBox7Change(); });
  if (CurrentType() >= 0) ComboBox7Change();
}

int TPrimitivePage::CurrentType() const {
  return ComboBox7 ? ComboBox7->currentIndex() : -1;
}

void TPrimitivePage::SelectType(int Type, TScriptRunKind Kind) {
  if (!ComboBox7) return;
  {
    const QSignalBlocker Block(ComboBox7);
    ComboBox7->setCurrentIndex(Type);
  }
  ComboBox7Change(Kind);
}

void TPrimitivePage::ComboBox7Change(TScriptRunKind Kind) {
  FKeepResult = false;
  const int Type = CurrentType();
  Button28->setVisible(Type >= 0);
  GroupBox2->setVisible(Type >= 0);
  GroupBox1->setVisible(Type == static_cast<int>(TPrimType::Text));
  if (Type >= 0 && Type < PrimitiveTypeCount) {
    FPanel->ShowPrimitiveEditors(Type);
    FPanel->StorePrimitiveValues(Type);
  } else if (Type >= PrimitiveTypeCount) {
    ShowScriptType(Kind);
  }
  if (Type < PrimitiveTypeCount) Memo1->setVisible(false);
  // The user stopped the script's controls: its preview does not start by itself.
  if (Type >= PrimitiveTypeCount && FBridge && FBridge->StopRequested())
    TimerPrev->stop();
  else
    RestartPreviewTimer();
  emit PrimDataChanged();
}

TPrimPlacementEdits TPrimitivePage::Edits() const {
  TPrimPlacementEdits E;
  E.First = AFVEdit1->GetVector();
  E.Second = AFVEdit2->GetVector();
  E.Third = AFVEdit11->GetVector();
  return E;
}

void TPrimitivePage::WriteEdits(const TPrimPlacementEdits& E, bool Notify) {
  const bool Corners = PrimScaleAsBB1->isChecked();
  AFVEdit1->SetVector(E.First, false);
  if (Corners) {
    AFVEdit2->SetVector(E.Second, false);
    AFVEdit11->SetVector(E.Third, Notify);
  } else {
    AFVEdit2->SetVector(E.Second, Notify);
  }
}

void TPrimitivePage::GetPrimitivePositionAndScale(TAffineVector& Position, TAffineVector& Scale,
                                                  bool Invert) const {
  ::GetPrimitivePositionAndScale(Edits(), PrimScaleAsBB1->isChecked(), RotationMatrix(), Invert,
                                 Position, Scale);
}

void TPrimitivePage::SetPrimitiveEditorPositionScale(const TAffineVector& Position,
                                                     const TAffineVector& Scale, bool Notify) {
  TPrimPlacementEdits E = Edits();
  ::SetPrimitiveEditorPositionScale(E, PrimScaleAsBB1->isChecked(), Position, Scale);
  WriteEdits(E, Notify);
}

void TPrimitivePage::SetPrimitiveEditorPosition(const TAffineVector& Position, bool Notify) {
  AFVEdit1->SetVector(Position, Notify);
}

void TPrimitivePage::SetPrimitiveEditorScale(const TAffineVector& Scale, bool Notify) {
  if (PrimScaleAsBB1->isChecked()) {
    AFVEdit2->SetVector({Scale[0] * 0.5f, Scale[1] * 0.5f, Scale[2] * 0.5f}, false);
    AFVEdit11->SetVector({Scale[0] * -0.5f, Scale[1] * -0.5f, Scale[2] * -0.5f}, Notify);
  } else {
    AFVEdit2->SetVector(Scale, Notify);
  }
}

TAffineVector TPrimitivePage::RotationDegrees() const {
  TAffineVector D;
  for (size_t I = 0; I < 3; ++I) D[I] = static_cast<float>(RotateFrame11->ScrollBars[I]->value());
  return D;
}

void TPrimitivePage::SetRotationDegrees(const TAffineVector& Degrees) {
  RotateFrame11->SetAnglesDegrees(Degrees);
}

TMatrix TPrimitivePage::RotationMatrix() const {
  return RotateFrame11->GetRotationMatrix();
}

void TPrimitivePage::PrimScaleAsBB1Click() {
  TPrimPlacementEdits E = Edits();
  SwitchPrimitivePlacementForm(E, PrimScaleAsBB1->isChecked(), RotationMatrix());
  WriteEdits(E, false);
  ShowPlacementForm();
}

void TPrimitivePage::ShowPlacementForm() {
  const bool Corners = PrimScaleAsBB1->isChecked();
  AFVEdit11->setVisible(Corners);
  for (TAFVEdit* E : {AFVEdit1, AFVEdit2, AFVEdit11}) E->SetZerosesVisible(!Corners);
  AFVEdit2->SetXYZLabelsVisible(!Corners);
  Label1->setText(Corners ? QStringLiteral("Corners") : QStringLiteral("Scale"));
}

TPrimitiveBox TPrimitivePage::Box() const {
  TPrimitiveBox B;
  GetPrimitivePositionAndScale(B.Position, B.Scale, false);
  B.Rotation = RotationMatrix();
  return B;
}

void TPrimitivePage::SetBox(const TPrimitiveBox& B, uint8_t Changed) {
  if (Changed & static_cast<uint8_t>(TBoxChange::Rotation))
    RotateFrame11->SetFromObject(B.Rotation, true);
  if (Changed & static_cast<uint8_t>(TBoxChange::Position)) SetPrimitiveEditorPosition(B.Position);
  if (Changed & static_cast<uint8_t>(TBoxChange::Scale)) SetPrimitiveEditorScale(B.Scale);
}

TPrimParams TPrimitivePage::ReadPrimParams() const {
  return FPanel->ReadPrimParams();
}

void TPrimitivePage::WritePrimParams(const TPrimParams& Params) {
  FPanel->WritePrimParams(Params);
  PrimDataChange();
}

void TPrimitivePage::Resetdefaultvalues1Click() {
  const int Type = CurrentType();
  if (Type < PrimitiveTypeCount) {
    if (FPanel->ResetPrimitiveDefaults(Type))
      PrimDataChange();
    else
      emit StatusRequested(QStringLiteral("Error. No default for this primitive."));
    return;
  }
  if (FPanel->ForgetScriptValues(ComboBox7->currentText().toStdString()))
    ComboBox7Change();
  else
    emit StatusRequested(QStringLiteral("Error. No default for this script."));
}

void TPrimitivePage::SetDefaultFaceGroupName(const std::string& Name) {
  FDefaultFaceGroupName = Name;
  SetPrimFGName1->setText(FaceGroupNameCaption(Name));
}

void TPrimitivePage::SetLODColor(const QColor& Color) {
  FLODColor = Color;
  const std::string Hex = "#" + ColorToHexRGB(RGBToColor(static_cast<uint8_t>(Color.red()),
                                                         static_cast<uint8_t>(Color.green()),
                                                         static_cast<uint8_t>(Color.blue())));
  SelectcolorforLOD1->setText(QString::fromStdString(
      ReplaceBetween("( ", Hex, " )", SelectcolorforLOD1->text().toStdString())));
}

void TPrimitivePage::Button6Click() {
  bool Ok = false;
  const QFont Chosen = QFontDialog::getFont(&Ok, Edit2->font(), this);
  if (Ok) Edit2->setFont(Chosen);
}

void TPrimitivePage::PrimDataChange() {
  FKeepResult = false;
  const int Type = CurrentType();
  if (Type >= 0 && Type < PrimitiveTypeCount) FPanel->StorePrimitiveValues(Type);
  if (Type >= PrimitiveTypeCount) FPanel->StoreScriptValues(ScriptName());
  RestartPreviewTimer();
  emit PrimDataChanged();
}

void TPrimitivePage::RestartPreviewTimer() {
  RestartTimer(TimerPrev);
}
