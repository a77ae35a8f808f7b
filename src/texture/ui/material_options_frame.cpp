/*
 * Builds the grid of controls for a material's options and keeps it in step with one set of
 * values, FValues. A material comes in through GetDataFromMaterial and then FillMaterialNameLists,
 * in that order, and the values go out through SetDataToMaterial. In between, a user's change runs
 * a handler that copies controls into FValues and emits OnChange, on which the listener can have
 * the values written. FLoading keeps the two directions apart: while it is set, filling the
 * controls does not make the handlers store half-shown values.
 */
#include "texture/ui/material_options_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QWheelEvent>

#include "common/ui/calc_edit.h"
#include "common/ui/control_helpers.h"
#include "common/ui/vector_edit_frame.h"

namespace {

// The frame's controls keep their names behind the frame's prefix: the main window already has
// controls called ComboBox1, CheckBox1 or Edit1, and Qt looks names up window-wide.
QString FrameChildName(const char* Name) {
  // "Edit1" becomes "MatOpt_Edit1", so a lookup by object name needs the prefix too.
  return QStringLiteral("MatOpt_") + QLatin1String(Name);
}

// The items go in before the caller connects a signal, so filling the box reports no change. Qt
// selects the first item added to an empty box; ShowValues later replaces that choice with the
// stored one.
QComboBox* NewCombo(QWidget* Parent, const char* Name, const std::vector<std::string>& Items) {
  auto* Box = new QComboBox(Parent);
  Box->setObjectName(FrameChildName(Name));
  // The longest item names ask for more than the panel's width; the list drops down wide
  // enough for them, the box shows the start of the chosen one.
  Box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  Box->setMinimumContentsLength(12);
  for (const std::string& I : Items) Box->addItem(QString::fromStdString(I));
  return Box;
}

// The last wheel step of any options frame: steps closer than 50 ms are ignored.
qint64 LastWheelStep = 0;

// Sets the flag for the length of a block, then puts back the value it found rather than plain
// false. When one scope opens inside another, the end of the inner one therefore leaves the flag
// set for the rest of the outer block.
class TLoadingScope {
 public:
  explicit TLoadingScope(bool& Flag) : FFlag(Flag), FSaved(Flag) { Flag = true; }
  ~TLoadingScope() { FFlag = FSaved; }
  TLoadingScope(const TLoadingScope&) = delete;
  TLoadingScope& operator=(const TLoadingScope&) = delete;

 private:
  bool& FFlag;
  bool FSaved;
};

}  // namespace

TFMatOpt::TFMatOpt(QWidget* Parent) : QWidget(Parent) {
  auto* Grid = new QGridLayout(this);
  Grid->setContentsMargins(2, 2, 2, 2);
  int Row = 0;
  // Row moves on only in the second call, so caption and control share a row. The control spans
  // columns 1 and 2, which the paired number fields use one each.
  auto AddRow = [&](const char* Caption, QWidget* W) {
    Grid->addWidget(new QLabel(QLatin1String(Caption), this), Row, 0);
    Grid->addWidget(W, Row++, 1, 1, 2);
  };
  Edit1 = new QSpinBox(this);
  Edit1->setObjectName(FrameChildName("Edit1"));
  Edit1->setRange(0, 128);
  AddRow("Shininess", Edit1);
  ComboBox1 = NewCombo(this, "ComboBox1", BlendingModeNames());
  AddRow("BlendingMode", ComboBox1);
  ComboBox2 = NewCombo(this, "ComboBox2", ImageAlphaNames());
  AddRow("TextureImageAlpha", ComboBox2);
  ComboBox3 = NewCombo(this, "ComboBox3", TextureModeNames());
  AddRow("TextureMode", ComboBox3);
  ComboBox4 = NewCombo(this, "ComboBox4", TextureWrapNames());
  AddRow("TextureWrap", ComboBox4);
  ComboBox7 = NewCombo(this, "ComboBox7", TextureFormatNames());
  AddRow("TextureFormat", ComboBox7);
  ComboBox6 = NewCombo(this, "ComboBox6", MappingModeNames());
  AddRow("Mapping mode", ComboBox6);
  CheckBox1 = new QCheckBox(QStringLiteral("Texture Enable"), this);
  CheckBox1->setObjectName(FrameChildName("CheckBox1"));
  Grid->addWidget(CheckBox1, Row++, 0, 1, 3);
  // Index 0 and 1 hold the texture offset, 2 and 3 its scale, 4 the light power and 5 the specular
  // power; ShowValues and the handlers rely on this order. The object names count from 1, so index
  // 0 is MatOpt_RxCalcEdit1.
  for (size_t i = 0; i < RxCalcEdits.size(); ++i) {
    RxCalcEdits[i] = new TRxCalcEdit(this);
    RxCalcEdits[i]->setObjectName(FrameChildName("RxCalcEdit") + QString::number(i + 1));
    RxCalcEdits[i]->MinValue = -1e9L;
    RxCalcEdits[i]->MaxValue = 1e9L;
    // Sends the field's events through eventFilter, which turns wheel movement into value steps.
    RxCalcEdits[i]->installEventFilter(this);
  }
  Grid->addWidget(new QLabel(QStringLiteral("Texture offset"), this), Row, 0);
  Grid->addWidget(RxCalcEdits[0], Row, 1);
  Grid->addWidget(RxCalcEdits[1], Row++, 2);
  Grid->addWidget(new QLabel(QStringLiteral("Texture scale"), this), Row, 0);
  Grid->addWidget(RxCalcEdits[2], Row, 1);
  Grid->addWidget(RxCalcEdits[3], Row++, 2);
  AFVEdit1 = new TAFVEdit(this);
  AFVEdit1->setObjectName(FrameChildName("AFVEdit1"));
  AFVEdit1->SetLabels(QStringLiteral("Image brightness"), QStringLiteral("Image gamma"),
                      QStringLiteral("Normal map scale"));
  Grid->addWidget(AFVEdit1, Row++, 0, 1, 3);
  CheckBox2 = new QCheckBox(QStringLiteral("Texture 2"), this);
  CheckBox2->setObjectName(FrameChildName("CheckBox2"));
  // This list and the two for normal and specular stay empty until FillMaterialNameLists brings
  // the names.
  ComboBox5 = NewCombo(this, "ComboBox5", {});
  Grid->addWidget(CheckBox2, Row, 0);
  Grid->addWidget(ComboBox5, Row++, 1, 1, 2);
  CheckBox3 = new QCheckBox(QStringLiteral("Bump"), this);
  CheckBox3->setObjectName(FrameChildName("CheckBox3"));
  Grid->addWidget(CheckBox3, Row++, 0, 1, 3);
  ComboBox8 = NewCombo(this, "ComboBox8", {});
  AddRow("Normal", ComboBox8);
  ComboBox9 = NewCombo(this, "ComboBox9", {});
  AddRow("Specular", ComboBox9);
  Grid->addWidget(new QLabel(QStringLiteral("Power & Specular"), this), Row, 0);
  Grid->addWidget(RxCalcEdits[4], Row, 1);
  Grid->addWidget(RxCalcEdits[5], Row++, 2);
  // Row is now one past the last used row; that empty row takes the spare height, so the controls
  // stay together at the top.
  Grid->setRowStretch(Row, 1);
  {
    // ShowValues touches nearly every control, so it has to wait until all of them exist. The
    // signals are connected further down, so showing the defaults emits no OnChange.
    TLoadingScope Loading(FLoading);
    ShowValues();
  }

  // The page scrolls under a resting mouse: only the field the user is working in turns.
  TakeWheelOnlyWithFocus(Edit1);
  for (QComboBox* B : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox7,
                       ComboBox8, ComboBox9})
    TakeWheelOnlyWithFocus(B);
  for (TRxCalcEdit* E : RxCalcEdits) TakeWheelOnlyWithFocus(E);

  // One handler serves all these controls: it reads them all again, so it needs neither the sender
  // nor the signal's argument.
  auto Changed = [this] { ComboBox1Change(); };
  connect(Edit1, &QSpinBox::valueChanged, this, Changed);
  for (QComboBox* B : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox7,
                       ComboBox8, ComboBox9})
    connect(B, &QComboBox::currentIndexChanged, this, Changed);
  connect(CheckBox1, &QCheckBox::toggled, this, Changed);
  for (TRxCalcEdit* E : RxCalcEdits) connect(E, &QLineEdit::textChanged, this, Changed);
  connect(AFVEdit1, &TAFVEdit::OnChange, this, [this](int) { Frame31Edit1Change(); });
  // For these two boxes clicked is used, not toggled: setChecked emits toggled but not clicked, so
  // the code that ticks them while showing a material or following ComboBox5 does not run their
  // handlers.
  connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
  connect(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
}

// Works from the check boxes, not from FValues, so it has to run after they are set.
void TFMatOpt::EnableBumpControls() {
  const bool On = CheckBox3->isChecked();
  for (QWidget* W : {static_cast<QWidget*>(ComboBox8), static_cast<QWidget*>(ComboBox9),
                     static_cast<QWidget*>(RxCalcEdits[4]), static_cast<QWidget*>(RxCalcEdits[5])})
    W->setEnabled(On);
  ComboBox5->setEnabled(CheckBox2->isChecked());
}

// Offset is the number of leading entries that are not material names: 0 for ComboBox5, 1 for the
// lists that start with "<no material>". With Offset 1, a name found at index 3 is selected; one
// not found gives -1, which is below 1, so entry 0 is selected and Name itself is emptied. The
// caller's value is changed, not just the display.
void TFMatOpt::SelectName(QComboBox* Box, std::string& Name, int32_t Offset) {
  const int I = Name.empty() ? -1 : Box->findText(QString::fromStdString(Name));
  if (I < Offset) {
    Name.clear();
    Box->setCurrentIndex(Offset > 0 ? 0 : -1);
  } else {
    Box->setCurrentIndex(I);
  }
}

// Fills every control from the values; runs with the loading flag set.
void TFMatOpt::ShowValues() {
  const TMatOptValues& V = FValues;
  Edit1->setValue(V.Shininess);
  const std::pair<QComboBox*, uint8_t> Lists[] = {
      {ComboBox1, V.BlendingMode}, {ComboBox2, V.ImageAlpha},    {ComboBox3, V.TextureMode},
      {ComboBox4, V.TextureWrap},  {ComboBox7, V.TextureFormat}, {ComboBox6, V.MappingMode}};
  // A value beyond the list (a custom blending mode) shows no selection.
  for (const auto& [Box, Value] : Lists) Box->setCurrentIndex(Value < Box->count() ? Value : -1);
  CheckBox1->setChecked(V.TextureEnabled);
  RxCalcEdits[0]->SetValue(V.TextureOffset[0]);
  RxCalcEdits[1]->SetValue(V.TextureOffset[1]);
  RxCalcEdits[2]->SetValue(V.TextureScale[0]);
  RxCalcEdits[3]->SetValue(V.TextureScale[1]);
  RxCalcEdits[4]->SetValue(V.LightPower);
  RxCalcEdits[5]->SetValue(V.SpecularPower);
  AFVEdit1->SetVector({V.ImageBrightness, V.ImageGamma, V.NormalMapScale}, false);
  EnableBumpControls();
}

// With the names a, b, c and ShownIndex 1, ComboBox5 gets a, c and the other two get "<no
// material>", a, c. The material shown is left out so that it cannot be chosen as its own second,
// normal or specular texture; an index of -1 leaves out none.
void TFMatOpt::FillMaterialNameLists(const std::vector<std::string>& Names, int32_t ShownIndex) {
  TLoadingScope Loading(FLoading);
  for (QComboBox* B : {ComboBox5, ComboBox8, ComboBox9}) {
    B->clear();
    for (size_t i = 0; i < Names.size(); ++i)
      if (static_cast<int32_t>(i) != ShownIndex) B->addItem(QString::fromStdString(Names[i]));
  }
  // Goes in front of the names, which moves them up by one; SelectName's Offset of 1 and the
  // handlers' test for an index of at least 1 depend on it.
  ComboBox8->insertItem(0, QStringLiteral("<no material>"));
  ComboBox9->insertItem(0, QStringLiteral("<no material>"));
  SelectName(ComboBox5, FValues.Texture2Name, 0);
  // Reads the name after SelectName, which has emptied it if the list does not hold it.
  CheckBox2->setChecked(!FValues.Texture2Name.empty());
  SelectName(ComboBox8, FValues.NormalTextureName, 1);
  SelectName(ComboBox9, FValues.SpecularTextureName, 1);
  EnableBumpControls();
}

void TFMatOpt::GetDataFromMaterial(const TGLLibMaterial& Material) {
  TLoadingScope Loading(FLoading);
  FValues = GetMatOptFromMaterial(Material);
  ShowValues();
  // The name lists may still be those of the material shown before: a name is selected when
  // listed and kept otherwise; FillMaterialNameLists then clears names that are not listed.
  const std::pair<QComboBox*, const std::string*> Names[] = {
      {ComboBox5, &FValues.Texture2Name},
      {ComboBox8, &FValues.NormalTextureName},
      {ComboBox9, &FValues.SpecularTextureName}};
  for (const auto& [Box, Name] : Names) {
    const int I = Name->empty() ? -1 : Box->findText(QString::fromStdString(*Name));
    // Without a match ComboBox5 shows nothing, while the other two fall back to their "<no
    // material>" entry.
    Box->setCurrentIndex(I >= 0 ? I : (Box == ComboBox5 ? -1 : 0));
  }
  CheckBox2->setChecked(ComboBox5->currentIndex() >= 0);
  CheckBox3->setChecked(FValues.Bump);
  // ShowValues has already called this, but before CheckBox2 and CheckBox3 took the new material's
  // state.
  EnableBumpControls();
}

void TFMatOpt::ShowNoMaterial() {
  TLoadingScope Loading(FLoading);
  FValues = TMatOptValues{};
  // clear() empties only the text of a spin box, so the value is reset first; otherwise the number
  // of the last material would remain behind the empty field.
  Edit1->setValue(Edit1->minimum());
  Edit1->clear();
  for (QComboBox* Box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox6, ComboBox7})
    Box->setCurrentIndex(-1);
  for (QComboBox* Box : {ComboBox5, ComboBox8, ComboBox9}) Box->clear();
  for (QCheckBox* Box : {CheckBox1, CheckBox2, CheckBox3}) Box->setChecked(false);
  for (TRxCalcEdit* Edit : RxCalcEdits) {
    Edit->clear();
    Edit->SetInvalidMark(false);
  }
  AFVEdit1->ClearVector();
}

// EditSelectedMaterial in the page's controller runs this on a copy first and, if that differs,
// again on the real material. The result should therefore depend only on FValues and the material
// passed in.
void TFMatOpt::SetDataToMaterial(TGLLibMaterial& Material, TGLMaterialLibrary* Library) {
  if (NeedsBumpShader(FValues, Material)) {
    // A directly connected slot runs before emit returns and can give the material a shader
    // through the reference. The check that follows makes a new one only if none was set.
    emit GetOrCreateBumpShader(Material);
    if (!Material.BumpShader()) {
      auto Shader = std::make_shared<TGLSLBumpShader>();
      Shader->MaterialLibrary = Library;
      Material.Shader = Shader;
    }
  }
  SetMatOptToMaterial(FValues, Material);
  if (FValues.Bump) emit RequestRebuild(true, true, false);
}

void TFMatOpt::ComboBox1Change() {
  if (FLoading) return;
  TMatOptValues& V = FValues;
  // Edit1's range of 0 to 128 fits into uint8_t, so the cast loses nothing.
  V.Shininess = static_cast<uint8_t>(Edit1->value());
  StoreListIndex(TMatOptList::Blending, ComboBox1->currentIndex(), V.BlendingMode);
  StoreListIndex(TMatOptList::ImageAlpha, ComboBox2->currentIndex(), V.ImageAlpha);
  StoreListIndex(TMatOptList::TextureMode, ComboBox3->currentIndex(), V.TextureMode);
  StoreListIndex(TMatOptList::TextureWrap, ComboBox4->currentIndex(), V.TextureWrap);
  {
    // Keeps CheckBox2 in line with the list: choosing a second texture ticks it, having no choice
    // unticks it.
    TLoadingScope Loading(FLoading);
    if (ComboBox5->currentIndex() >= 0) {
      V.Texture2Name = ComboBox5->currentText().toStdString();
      CheckBox2->setChecked(true);
    } else {
      V.Texture2Name.clear();
      CheckBox2->setChecked(false);
    }
  }
  // Index 0 is "<no material>" and -1 is no selection; both are stored as an empty name.
  V.NormalTextureName =
      ComboBox8->currentIndex() >= 1 ? ComboBox8->currentText().toStdString() : std::string();
  V.SpecularTextureName =
      ComboBox9->currentIndex() >= 1 ? ComboBox9->currentText().toStdString() : std::string();
  V.LightPower = static_cast<float>(RxCalcEdits[4]->Value());
  V.SpecularPower = static_cast<float>(RxCalcEdits[5]->Value());
  StoreListIndex(TMatOptList::Mapping, ComboBox6->currentIndex(), V.MappingMode);
  StoreListIndex(TMatOptList::TextureFormat, ComboBox7->currentIndex(), V.TextureFormat);
  V.TextureEnabled = CheckBox1->isChecked();
  V.TextureOffset[0] = static_cast<float>(RxCalcEdits[0]->Value());
  V.TextureOffset[1] = static_cast<float>(RxCalcEdits[1]->Value());
  V.TextureScale[0] = static_cast<float>(RxCalcEdits[2]->Value());
  V.TextureScale[1] = static_cast<float>(RxCalcEdits[3]->Value());
  // Sent last, so that a listener reading Values() or calling SetDataToMaterial finds the complete
  // new set.
  emit OnChange();
}

// The rows are brightness, gamma and normal map scale, in the order of the labels. Only the first
// two are clamped.
void TFMatOpt::Frame31Edit1Change() {
  if (FLoading) return;
  TAffineVector Rows{};
  AFVEdit1->GetVector(Rows);
  FValues.ImageBrightness = ClampImageBrightness(Rows[0]);
  FValues.ImageGamma = ClampImageGamma(Rows[1]);
  FValues.NormalMapScale = Rows[2];
  emit OnChange();
  // Puts the clamped numbers back into the fields, so an entry beyond a limit shows the limit that
  // was stored. The flag keeps this from counting as another edit.
  TLoadingScope Loading(FLoading);
  AFVEdit1->SetVector({FValues.ImageBrightness, FValues.ImageGamma, FValues.NormalMapScale}, false);
}

void TFMatOpt::CheckBox2Click() {
  {
    TLoadingScope Loading(FLoading);
    ComboBox5->setEnabled(CheckBox2->isChecked());
    if (CheckBox2->isChecked()) {
      FValues.Texture2Name =
          ComboBox5->currentIndex() >= 0 ? ComboBox5->currentText().toStdString() : std::string();
    } else {
      // Changes the index and would start ComboBox1Change; with the flag set, the click leads to a
      // single OnChange, the one at the end. Ticking the box again then finds no choice and stores
      // an empty name until one is made.
      ComboBox5->setCurrentIndex(-1);
      FValues.Texture2Name.clear();
    }
  }
  emit OnChange();
}

void TFMatOpt::CheckBox3Click() {
  {
    TLoadingScope Loading(FLoading);
    EnableBumpControls();
  }
  FValues.Bump = CheckBox3->isChecked();
  FValues.LightPower = static_cast<float>(RxCalcEdits[4]->Value());
  FValues.SpecularPower = static_cast<float>(RxCalcEdits[5]->Value());
  if (FValues.Bump) {
    FValues.NormalTextureName =
        ComboBox8->currentIndex() >= 1 ? ComboBox8->currentText().toStdString() : std::string();
    FValues.SpecularTextureName =
        ComboBox9->currentIndex() >= 1 ? ComboBox9->currentText().toStdString() : std::string();
  } else {
    // Only the stored names are emptied. The two lists keep their selection, so ticking the box
    // again takes the same names back from them.
    FValues.NormalTextureName.clear();
    FValues.SpecularTextureName.clear();
  }
  emit OnChange();
}

bool TFMatOpt::eventFilter(QObject* Watched, QEvent* Event) {
  auto* Edit = qobject_cast<TRxCalcEdit*>(Watched);
  if (Edit == nullptr || Event->type() != QEvent::Wheel)
    return QWidget::eventFilter(Watched, Event);
  auto* Wheel = static_cast<QWheelEvent*>(Event);
  const qint64 Now = QDateTime::currentMSecsSinceEpoch();
  // Returning true swallows the event, so neither the field nor the page behind it reacts. Events
  // at 0, 20, 40 and 60 ms give steps at 0 and 60: the time is noted only for a step taken, so
  // swallowed events do not lengthen the wait.
  if (Now - LastWheelStep < 50) return true;
  const Qt::KeyboardModifiers M = Wheel->modifiers();
  const double Step =
      MatOptWheelStep(M & Qt::ShiftModifier, M & Qt::ControlModifier, M & Qt::AltModifier);
  // Alt turns some wheels sideways.
  const int Delta =
      Wheel->angleDelta().y() != 0 ? Wheel->angleDelta().y() : Wheel->angleDelta().x();
  if (Delta == 0) return true;
  // Only the direction counts: a delta of 120 and one of 360 both move the value by one Step,
  // whose size depends on the modifier keys.
  Edit->SetValue(Edit->Value() + (Delta > 0 ? Step : -Step));
  LastWheelStep = Now;
  return true;
}
