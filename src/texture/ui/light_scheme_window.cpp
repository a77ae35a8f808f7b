/*
 * Runs a dialog that edits lists of light schemes in place. Two pages show one list each, and the
 * active page decides which list, list box and index the handlers use. Selecting a scheme stores
 * its index, relists its lights, loads the chosen light into the controls and emits OnChange.
 * Editing a control goes the other way, through EditedLight into the list itself. FLoading keeps
 * the two directions apart, so that loading a light does not write it back. Scheme lists are
 * refilled with signals blocked, so the code around a refill has to bring the stored index up to
 * date.
 */
#include "texture/ui/light_scheme_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/keyboard_helpers.h"
#include "common/model_text.h"
#include "common/ui/calc_edit.h"
#include "common/ui/color_editor_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/binary_stream.h"
#include "model/editor_host.h"
#include "texture/light_schemes.h"
#include "texture/ui/number_edit_steps.h"

namespace {

// The sign is tested before the cast, because -1 (no row) would turn into a huge size_t. With
// three schemes 0 to 2 pass, while -1 and 3 fail.
bool ValidIndex(int32_t Index, const TLightOptAss& Schemes) {
  return Index >= 0 && static_cast<size_t>(Index) < Schemes.size();
}

QToolButton* ToolButton(QWidget* Parent, const char* Name, const char* Caption, const char* Hint) {
  auto* B = new QToolButton(Parent);
  B->setObjectName(QLatin1String(Name));
  B->setText(QLatin1String(Caption));
  B->setToolTip(QLatin1String(Hint));
  return B;
}

}  // namespace

// FileSchemes starts at the window's own empty FNoSchemes, so it can be dereferenced before
// SetFileSchemes supplies a document's list.
TFLightScheme::TFLightScheme(QWidget* Parent, TEditorHost& Host)
    : QDialog(Parent), FileSchemes(&FNoSchemes), FHost(Host) {
  setObjectName(QStringLiteral("FLightScheme"));
  setWindowTitle(QStringLiteral("Light options"));
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  ProgramSchemes = {DefaultLightScheme()};
  ProgramIndex = 0;
  BuildControls();
  SetDataToVexmoListBox();
  // FillList blocks the list's signals, so ListBox2Click did not run and the row it chose has to
  // be read back here.
  ProgramIndex = ListBox2->currentRow();
  SetVisibleOptions(false);
  UpdateListBox2or3();
}

// The page control is connected only near the end: adding its first tab already changes the
// current page, and PageControl2Change would then reach option controls that are not made yet.
void TFLightScheme::BuildControls() {
  auto* Main = new QHBoxLayout(this);
  auto* Left = new QVBoxLayout;
  Main->addLayout(Left);
  Left->addWidget(new QLabel(QStringLiteral("Light scheme"), this));
  auto* Bar = new QHBoxLayout;
  ToolButton5 = ToolButton(this, "ToolButton5", "Upd", "Update");
  ToolButton1 = ToolButton(this, "ToolButton1", "Clone", "Clone\n+Shift - clone to other list");
  ToolButton2 = ToolButton(this, "ToolButton2", "Del", "Delete");
  ToolButton6 = ToolButton(this, "ToolButton6", "Ren", "Rename (F2)");
  ToolButton4 = ToolButton(this, "ToolButton4", "Down", "Move down");
  ToolButton3 = ToolButton(this, "ToolButton3", "Up", "Move up");
  for (QToolButton* B :
       {ToolButton5, ToolButton1, ToolButton2, ToolButton6, ToolButton4, ToolButton3}) {
    Bar->addWidget(B);
  }
  Bar->addStretch();
  Left->addLayout(Bar);
  PageControl2 = new QTabWidget(this);
  PageControl2->setObjectName(QStringLiteral("PageControl2"));
  TabSheet4 = new QWidget;
  TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
  TabSheet5 = new QWidget;
  TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
  ListBox2 = new QListWidget(TabSheet4);
  ListBox2->setObjectName(QStringLiteral("ListBox2"));
  ListBox3 = new QListWidget(TabSheet5);
  ListBox3->setObjectName(QStringLiteral("ListBox3"));
  for (auto [Page, List] : {std::pair{TabSheet4, ListBox2}, std::pair{TabSheet5, ListBox3}}) {
    auto* L = new QVBoxLayout(Page);
    L->setContentsMargins(0, 0, 0, 0);
    L->addWidget(List);
    // Brings the list's key events to eventFilter, which answers F2 with a rename.
    List->installEventFilter(this);
    // A line chosen by mouse or keys; the other page's list waits until its page is shown.
    connect(List, &QListWidget::currentRowChanged, this, [this, List = List] {
      if (List == CurrentList()) ListBox2Click();
    });
  }
  PageControl2->addTab(TabSheet4, QStringLiteral("Vexmo3D"));
  PageControl2->addTab(TabSheet5, QStringLiteral("File"));
  Left->addWidget(PageControl2, 1);
  Left->addWidget(new QLabel(QStringLiteral("Light source"), this));
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setFixedHeight(8 * 17 + 6);
  Left->addWidget(ListBox1);

  auto* Right = new QGridLayout;
  Main->addLayout(Right, 1);
  int Row = 0;
  CheckBox1 = new QCheckBox(QStringLiteral("Shining"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  Right->addWidget(CheckBox1, Row++, 0, 1, 2);
  // Files each caption under a slot, so that SetVisibleOptions can hide it together with its
  // control. Slots 0 and 1 belong to the vectors, 2 to the light style and 3 to 7 to the number
  // edits, which fills all eight.
  const auto Label = [&](const char* Text, size_t Slot) {
    auto* L = new QLabel(QLatin1String(Text), this);
    FOptionLabels[Slot] = L;
    return L;
  };
  const auto VectorEdit = [&](const char* Name, const char* Caption, size_t Slot) {
    auto* E = new TAFVEdit(this);
    E->setObjectName(QLatin1String(Name));
    E->SetEditEnabled(true);
    E->setFixedHeight(66);
    Right->addWidget(Label(Caption, Slot), Row, 0);
    Right->addWidget(E, Row++, 1);
    return E;
  };
  AFVEdit1 = VectorEdit("AFVEdit1", "Position", 0);
  AFVEdit2 = VectorEdit("AFVEdit2", "Spot direction", 1);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItems({QStringLiteral("Spot"), QStringLiteral("Omni"), QStringLiteral("Parallel")});
  Right->addWidget(Label("Light style", 2), Row, 0);
  Right->addWidget(ComboBox1, Row++, 1);
  static constexpr const char* EditCaptions[5] = {"Spot cut of  [0..90, 180]", "Spot exponent",
                                                  "Const attenuation", "Linear attenuation",
                                                  "Quadratic attenuation"};
  // The position in RxCalcEdits gives an edit its meaning: ListBox1Click, ReadControls and the
  // cast to TLightEdit in StepFocusedEdit all count on this order. Only the first edit, an angle,
  // is capped at 180.
  for (size_t I = 0; I < RxCalcEdits.size(); ++I) {
    auto* E = new TRxCalcEdit(this);
    E->setObjectName(QStringLiteral("RxCalcEdit%1").arg(I + 1));
    E->MinValue = 0;
    E->MaxValue = I == 0 ? 180 : 2147483647;
    E->installEventFilter(this);
    RxCalcEdits[I] = E;
    Right->addWidget(Label(EditCaptions[I], 3 + I), Row, 0);
    Right->addWidget(E, Row++, 1);
    connect(E, &QLineEdit::textChanged, this, [this] { ComboBox1Change(); });
  }
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setMinimumSize(300, 170);
  Right->addWidget(PageControl1, Row++, 0, 1, 2);
  Right->setRowStretch(Row, 1);

  auto* Bottom = new QHBoxLayout;
  CheckBox2 = new QCheckBox(QStringLiteral("Allways on top"), this);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  CheckBox2->setChecked(true);
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button2 = new QPushButton(QStringLiteral("Cancel"), this);
  Button3 = new QPushButton(QStringLiteral("Save"), this);
  Button4 = new QPushButton(QStringLiteral("Load"), this);
  for (auto [B, Name] : {std::pair{Button1, "Button1"}, std::pair{Button2, "Button2"},
                         std::pair{Button3, "Button3"}, std::pair{Button4, "Button4"}}) {
    B->setObjectName(QLatin1String(Name));
    // In a QDialog a push button is an auto-default one, so Enter typed in a number edit could
    // press "OK" and hide the window.
    B->setAutoDefault(false);
  }
  Button2->hide();
  Button3->hide();
  Button4->hide();
  Bottom->addWidget(CheckBox2);
  Bottom->addStretch();
  Bottom->addWidget(Button3);
  Bottom->addWidget(Button4);
  Bottom->addWidget(Button2);
  Bottom->addWidget(Button1);
  Left->addLayout(Bottom);

  connect(ToolButton5, &QToolButton::clicked, this, [this] { ToolButton5Click(); });
  // The clicked signal carries no modifiers, so Shift is queried at the moment of the click.
  connect(ToolButton1, &QToolButton::clicked, this,
          [this] { ToolButton1Click(QueryHeldModifiers().testFlag(Qt::ShiftModifier)); });
  connect(ToolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(); });
  connect(ToolButton6, &QToolButton::clicked, this, [this] { ToolButton6Click(); });
  connect(ToolButton4, &QToolButton::clicked, this, [this] { ToolButton4Click(); });
  connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
  connect(PageControl2, &QTabWidget::currentChanged, this, [this] { PageControl2Change(); });
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { ComboBox1Change(); });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(AFVEdit1, &TAFVEdit::OnChange, this, [this] { ComboBox1Change(); });
  connect(AFVEdit2, &TAFVEdit::OnChange, this, [this] { ComboBox1Change(); });
  connect(CheckBox2, &QCheckBox::toggled, this, [this](bool On) { SetStayOnTop(On); });
  connect(Button1, &QPushButton::clicked, this, &QWidget::hide);
  connect(Button2, &QPushButton::clicked, this, &QWidget::hide);
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
}

// Page 0 is the program's because BuildControls adds TabSheet4 first; swapping the tabs would swap
// the lists.
bool TFLightScheme::isUseVexmoScheme() const {
  return PageControl2->currentIndex() == 0;
}

// Returns the live list, not a copy: what a handler writes through it lands directly in the
// program's schemes or in the document's.
TLightOptAss& TFLightScheme::CurrentSchemes() {
  return isUseVexmoScheme() ? ProgramSchemes : *FileSchemes;
}

int32_t TFLightScheme::CurrentSchemeIndex() const {
  return isUseVexmoScheme() ? ProgramIndex : FileIndex;
}

QListWidget* TFLightScheme::CurrentList() const {
  return isUseVexmoScheme() ? ListBox2 : ListBox3;
}

// Returned by reference so that a handler can store the row for the active page while the other
// page keeps its own index.
int32_t& TFLightScheme::CurrentIndexRef() {
  return isUseVexmoScheme() ? ProgramIndex : FileIndex;
}

int32_t TFLightScheme::SelectedLight() const {
  const int32_t Row = ListBox1->currentRow();
  return Row >= 0 && Row < LightsPerScheme ? Row : -1;
}

void TFLightScheme::Emit() {
  emit OnChange();
}

// Refills a list box from the schemes and restores a selection. The old row and its text are read
// first, since clear() loses both, and RefilledListSelection picks the new row from them. Signals
// stay blocked throughout, so no click handler runs and the stored index is left as it was.
void TFLightScheme::FillList(QListWidget* List, const TLightOptAss& Schemes) {
  const int32_t OldIndex = List->currentRow();
  const std::string OldText = OldIndex >= 0 && List->currentItem()
                                  ? List->currentItem()->text().toUtf8().toStdString()
                                  : std::string();
  std::vector<std::string> Names;
  Names.reserve(Schemes.size());
  for (const TLightOptAs& S : Schemes) Names.push_back(S.Name);
  const QSignalBlocker Block(List);
  List->clear();
  for (const std::string& N : Names) List->addItem(FromModel(N));
  List->setCurrentRow(RefilledListSelection(Names, OldIndex, OldText));
}

void TFLightScheme::SetDataToVexmoListBox() {
  FillList(ListBox2, ProgramSchemes);
}

void TFLightScheme::SetDataToVXMFileListBox() {
  FillList(ListBox3, *FileSchemes);
}

// Switches to the new list and takes over the row the refill selected. OnChange is not emitted, so
// the caller decides whether the scene needs new light.
void TFLightScheme::SetFileSchemes(TLightOptAss& Schemes) {
  FileSchemes = &Schemes;
  SetDataToVXMFileListBox();
  FileIndex = ListBox3->currentRow();
  // With the program's page active, the light lines and controls belong to a program scheme and
  // must stay.
  if (isUseVexmoScheme()) return;
  ListBox1->setEnabled(FileIndex >= 0);
  // UpdateListBox2or3 and ListBox1Click both return early without a scheme, so the controls are
  // hidden here.
  if (FileIndex < 0) SetVisibleOptions(false);
  UpdateListBox2or3();
  ListBox1Click();
}

// Changes only the data. The "File" list box shows the result after SetDataToVXMFileListBox.
void TFLightScheme::SetLightScheme(const TLightOptAss& Schemes, bool Add) {
  if (!Add) FileSchemes->clear();
  FileSchemes->insert(FileSchemes->end(), Schemes.begin(), Schemes.end());
}

// Rewrites the light lines of the selected scheme and keeps the selected row, so a user who edits
// light 3 stays on light 3. Lines are numbered from 1 while Lights counts from 0.
void TFLightScheme::UpdateListBox2or3() {
  const int32_t Index = CurrentSchemeIndex();
  const TLightOptAss& Schemes = CurrentSchemes();
  // The old lines stay when no scheme is selected; ListBox2Click and SetFileSchemes disable the
  // box in that case.
  if (Index < 0) return;
  const int32_t Selected = ListBox1->currentRow();
  // Without the block, clearing and reselecting would run ListBox1Click and reload the controls in
  // the middle of an edit.
  const QSignalBlocker Block(ListBox1);
  ListBox1->clear();
  if (!ValidIndex(Index, Schemes)) return;
  const TLightOptAs& S = Schemes[static_cast<size_t>(Index)];
  for (int32_t I = 0; I < LightsPerScheme; ++I) {
    ListBox1->addItem(FromModel(LightListLine(I + 1, S.Lights[static_cast<size_t>(I)])));
  }
  ListBox1->setCurrentRow(Selected);
}

void TFLightScheme::SetVisibleOptions(bool Visible) {
  CheckBox1->setVisible(Visible);
  AFVEdit1->setVisible(Visible);
  AFVEdit2->setVisible(Visible);
  ComboBox1->setVisible(Visible);
  for (TRxCalcEdit* E : RxCalcEdits) E->setVisible(Visible);
  for (QLabel* L : FOptionLabels) L->setVisible(Visible);
  PageControl1->setVisible(Visible);
}

// The index is stored first because the steps after it look the scheme up by it. OnChange comes
// last, so its receivers find the new selection in CurrentSchemeIndex.
void TFLightScheme::ListBox2Click() {
  int32_t& Index = CurrentIndexRef();
  Index = CurrentList()->currentRow();
  ListBox1->setEnabled(Index >= 0);
  UpdateListBox2or3();
  ListBox1Click();
  Emit();
}

// Each page keeps its own selection, so a page change is handled like a click on the new page's
// scheme, and OnChange follows. A page without a selection hides the controls first, since
// ListBox1Click would leave them showing the other page's light.
void TFLightScheme::PageControl2Change() {
  CurrentIndexRef() = CurrentList()->currentRow();
  if (CurrentSchemeIndex() < 0) SetVisibleOptions(false);
  ListBox2Click();
}

// Resolves the light from the list rows at the moment of use and stores the scheme row on the way.
// The pointer leads into the scheme vector, so it must not be kept across a clone, delete, move or
// reload.
TLightOptA* TFLightScheme::EditedLight() {
  const int32_t Light = SelectedLight();
  if (Light < 0) return nullptr;
  int32_t& Index = CurrentIndexRef();
  Index = CurrentList()->currentRow();
  TLightOptAss& Schemes = CurrentSchemes();
  if (!ValidIndex(Index, Schemes)) return nullptr;
  return &Schemes[static_cast<size_t>(Index)].Lights[static_cast<size_t>(Light)];
}

// Loads the selected light into the controls. Without a valid scheme and light it returns early
// and leaves the controls as they are.
void TFLightScheme::ListBox1Click() {
  if (FLoading) return;
  TLightOptA* Light = EditedLight();
  if (Light == nullptr) return;
  SetVisibleOptions(true);
  // Index 0 is ambient, 1 diffuse and 2 specular; the third editor edits Specular although its
  // object name says Emis. ChangeColorsA uses the same order.
  static constexpr const char* EditorNames[3] = {"RColorEdAmbi1", "RColorEdDifu1", "RColorEdEmis1"};
  static constexpr const char* PageNames[3] = {"Ambient color", "Diffuse color", "Specular color"};
  for (size_t I = 0; I < ColorEditors.size(); ++I) {
    // The color editors are made when the first light is shown and then reused, so other code has
    // to expect null entries until then.
    if (ColorEditors[I] != nullptr) continue;
    auto* E = new TRColorEditor;
    E->setObjectName(QLatin1String(EditorNames[I]));
    PageControl1->addTab(E, QLatin1String(PageNames[I]));
    connect(E, &TRColorEditor::OnChange, this, [this] { ChangeColorsA(); });
    ColorEditors[I] = E;
  }
  // Each setter below can fire a change handler. Without the flag, CheckBox1 changing would make
  // ComboBox1Change read the position and numbers of the previous light, still in the controls,
  // and write them into this one.
  FLoading = true;
  const TLightControls C = LightToControls(*Light);
  CheckBox1->setChecked(C.Shining);
  AFVEdit1->SetVector(C.Position, false);
  AFVEdit2->SetVector(C.SpotDirection, false);
  ComboBox1->setCurrentIndex(C.Style);
  const double Values[5] = {C.SpotCutOff, C.SpotExponent, C.ConstAttenuation, C.LinearAttenuation,
                            C.QuadraticAttenuation};
  for (size_t I = 0; I < RxCalcEdits.size(); ++I) RxCalcEdits[I]->SetValue(Values[I]);
  // The flag matters here too: a change in the first editor would store all three colors while the
  // other two editors still hold those of the previous light.
  ColorEditors[0]->SetColorVector(TVector(Light->Ambient));
  ColorEditors[1]->SetColorVector(TVector(Light->Diffuse));
  ColorEditors[2]->SetColorVector(TVector(Light->Specular));
  FLoading = false;
}

// Collects the controls except the colors, which ChangeColorsA stores by itself. The pointer table
// must keep the order of Values in ListBox1Click, or numbers would swap places between loading and
// storing.
TLightControls TFLightScheme::ReadControls() const {
  TLightControls C;
  C.Shining = CheckBox1->isChecked();
  C.Style = ComboBox1->currentIndex();
  C.Position = AFVEdit1->GetVector();
  C.SpotDirection = AFVEdit2->GetVector();
  double* Values[5] = {&C.SpotCutOff, &C.SpotExponent, &C.ConstAttenuation, &C.LinearAttenuation,
                       &C.QuadraticAttenuation};
  for (size_t I = 0; I < RxCalcEdits.size(); ++I) {
    *Values[I] = static_cast<double>(RxCalcEdits[I]->Value());
  }
  return C;
}

// Handles a change of any control but the color editors by rewriting the light from all of them,
// whichever one changed. The light lines are then rebuilt, because LightListLine derives their
// text from the light.
void TFLightScheme::ComboBox1Change() {
  if (FLoading) return;
  TLightOptA* Light = EditedLight();
  if (Light == nullptr) return;
  ControlsToLight(ReadControls(), *Light);
  Emit();
  FLoading = true;
  UpdateListBox2or3();
  FLoading = false;
}

// Stores all three colors whichever editor changed; unchanged ones write back what they were
// loaded with. Any stays false while no editor exists, and then nothing is emitted.
void TFLightScheme::ChangeColorsA() {
  if (FLoading) return;
  TLightOptA* Light = EditedLight();
  if (Light == nullptr) return;
  bool Any = false;
  TPackedVector4* Targets[3] = {&Light->Ambient, &Light->Diffuse, &Light->Specular};
  for (size_t I = 0; I < ColorEditors.size(); ++I) {
    if (ColorEditors[I] == nullptr) continue;
    *Targets[I] = ColorEditors[I]->GetColorVector();
    Any = true;
  }
  if (Any) Emit();
}

// Shows the list as the data has it now, for changes made outside the window. It emits nothing.
void TFLightScheme::ToolButton5Click() {
  FillList(CurrentList(), CurrentSchemes());
}

// Clones within the active list or, with Shift, into the other page's list. Only the list box that
// gained a scheme is refilled. A result other than Done ends the command with no signal.
void TFLightScheme::ToolButton1Click(bool Shift) {
  TLightOptAss& Schemes = CurrentSchemes();
  const int32_t Index = CurrentList()->currentRow();
  if (Shift) {
    const bool Vexmo = isUseVexmoScheme();
    TLightOptAss& Other = Vexmo ? *FileSchemes : ProgramSchemes;
    if (CloneSchemeToList(Schemes, Index, Other) != TSchemeCommandResult::Done) return;
    FillList(Vexmo ? ListBox3 : ListBox2, Other);
    emit ListsChanged();
    return;
  }
  if (CloneScheme(Schemes, Index) != TSchemeCommandResult::Done) return;
  FillList(CurrentList(), Schemes);
  emit ListsChanged();
}

// The last argument of DeleteScheme is 1 for the program's list and 0 for the model's. Only a
// Refused result beeps; other failures pass silently.
void TFLightScheme::ToolButton2Click() {
  TLightOptAss& Schemes = CurrentSchemes();
  int32_t Index = CurrentList()->currentRow();
  const TSchemeCommandResult R = DeleteScheme(Schemes, Index, isUseVexmoScheme() ? 1 : 0);
  if (R == TSchemeCommandResult::Refused) FHost.Beep();
  if (R != TSchemeCommandResult::Done) return;
  FillList(CurrentList(), Schemes);
  // The refill selected a row without a signal, so the stored index, which may still name the
  // deleted scheme, is renewed by hand.
  CurrentIndexRef() = CurrentList()->currentRow();
  emit ListsChanged();
}

// Serves both the toolbar button and F2. An empty list beeps, while a list with no row selected is
// ignored.
void TFLightScheme::ToolButton6Click() {
  TLightOptAss& Schemes = CurrentSchemes();
  if (Schemes.empty()) {
    FHost.Beep();
    return;
  }
  const int32_t Index = CurrentList()->currentRow();
  if (!ValidIndex(Index, Schemes)) return;
  // The question edits a copy, so a cancelled one leaves the scheme's name untouched.
  std::string Name = Schemes[static_cast<size_t>(Index)].Name;
  if (!FHost.InputQuery("Light scheme", "Enter a new name", Name)) return;
  Schemes[static_cast<size_t>(Index)].Name = RenamedSchemeName(Name);
  FillList(CurrentList(), Schemes);
  emit ListsChanged();
}

void TFLightScheme::ToolButton3Click() {
  MoveSelectedScheme(-1);
}

void TFLightScheme::ToolButton4Click() {
  MoveSelectedScheme(1);
}

// Common part of the up and down buttons, with Step -1 towards the top of the list. The row is set
// again after FillList, which makes its own choice of a selection.
void TFLightScheme::MoveSelectedScheme(int32_t Step) {
  int32_t Index = CurrentList()->currentRow();
  const TSchemeCommandResult R = MoveScheme(CurrentSchemes(), Index, Step);
  if (R == TSchemeCommandResult::Refused) FHost.Beep();
  if (R != TSchemeCommandResult::Done) return;
  FillList(CurrentList(), CurrentSchemes());
  // The selection follows the scheme; the scene changes at the next scheme click.
  const QSignalBlocker Block(CurrentList());
  CurrentList()->setCurrentRow(Index);
  CurrentIndexRef() = Index;
  emit ListsChanged();
}

// Reads into a local list and moves it over only after success, so a failure halfway through the
// file cannot leave a partial list. The list box and ProgramIndex are not touched; callers refresh
// them.
bool TFLightScheme::LoadProgramSchemes(const std::string& FileName) {
  TLightOptAss Read;
  try {
    if (!LoadLightSchemesFile(FileName, Read)) return false;
  } catch (const EStreamError&) {
    return false;
  }
  ProgramSchemes = std::move(Read);
  return true;
}

// Writes the program's list only; the model's schemes are not part of this file. A stream error is
// reported with a beep.
void TFLightScheme::Button3Click() {
  try {
    SaveLightSchemesFile(QFile::encodeName(SchemesFileName).toStdString(), ProgramSchemes);
  } catch (const EStreamError&) {
    FHost.Beep();
  }
}

// A file that is absent or fails to load ends the command silently, with the present schemes kept.
void TFLightScheme::Button4Click() {
  if (!QFile::exists(SchemesFileName)) return;
  if (!LoadProgramSchemes(QFile::encodeName(SchemesFileName).toStdString())) return;
  if (ListBox2->isVisible()) SetDataToVexmoListBox();
}

// Brings the field, the check box and the window flag into agreement, whether the call comes from
// the check box or from code.
void TFLightScheme::SetStayOnTop(bool Value) {
  if (FStayOnTop != Value) {
    FStayOnTop = Value;
    // setChecked re-enters this method through toggled. FStayOnTop already has the new value, so
    // the inner call skips this block and sets the window flag; the outer call then finds the flag
    // matching and stops.
    if (CheckBox2->isChecked() != Value) CheckBox2->setChecked(Value);
  }
  const bool OnTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  if (OnTop != Value) {
    // Qt hides a window when its flags change, so one that was visible has to be shown again.
    const bool Shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, Value);
    if (Shown) show();
  }
}

// On the first show only, lights the scene by the selected scheme and opens its first light. Later
// shows keep the user's selection.
void TFLightScheme::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (FShownOnce) return;
  FShownOnce = true;
  ListBox2Click();
  if (ListBox1->count() > 0) {
    ListBox1->setCurrentRow(0);
    // Needed for the case where row 0 was already current, as setCurrentRow then sends no signal.
    ListBox1Click();
  }
}

// Returns false when no number edit has the focus or the key is no step key, so the event goes its
// normal way.
bool TFLightScheme::StepFocusedEdit(int Key, int Wheel, Qt::KeyboardModifiers Modifiers) {
  const size_t Edit = FocusedEditIndex(RxCalcEdits);
  if (Edit == RxCalcEdits.size()) return false;
  const double Steps = KeyOrWheelSteps(Key, Wheel);
  if (Steps == 0) return false;
  // A step that comes too soon is dropped but still reported as taken; otherwise the edit or the
  // dialog would handle the same key or wheel turn as well.
  if (!FStepThrottle.Accept(WheelClockNow())) return true;
  const double Step = Steps * LightSchemeStep(Modifiers.testFlag(Qt::ShiftModifier),
                                              Modifiers.testFlag(Qt::ControlModifier),
                                              Modifiers.testFlag(Qt::AltModifier));
  TRxCalcEdit* E = RxCalcEdits[Edit];
  // The new text fires textChanged, and ComboBox1Change stores the value in the light, so nothing
  // is written to the scheme here.
  E->SetValue(
      SteppedLightValue(static_cast<TLightEdit>(Edit), static_cast<double>(E->Value()), Step));
  return true;
}

// Gets the wheel turns that no child widget took. They step the edit with the focus, wherever the
// pointer is.
void TFLightScheme::wheelEvent(QWheelEvent* Event) {
  if (StepFocusedEdit(0, Event->angleDelta().y(), Event->modifiers())) {
    Event->accept();
    return;
  }
  QDialog::wheelEvent(Event);
}

// Watches the five number edits and both scheme lists. For an edit, true swallows the key press
// after a step, and false lets digits and other keys through to it.
bool TFLightScheme::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::KeyPress) {
    auto* Key = static_cast<QKeyEvent*>(Event);
    for (TRxCalcEdit* E : RxCalcEdits) {
      if (Watched == E) return StepFocusedEdit(Key->key(), 0, Key->modifiers());
    }
  } else if (Event->type() == QEvent::KeyRelease && (Watched == ListBox2 || Watched == ListBox3) &&
             static_cast<QKeyEvent*>(Event)->key() == Qt::Key_F2) {
    ToolButton6Click();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}
