#include "primitives/ui/primitive_editors_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/core_routines.h"
#include "common/model_text.h"
#include "common/ui/calc_edit.h"

namespace {

constexpr float kFloatBound = 3.4e38f;

}  // namespace

TPrimEditorsWidget::TPrimEditorsWidget(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("PrimEditors"));
  // The designed arrangement in layouts, so that each type's captions show whole: twelve rows
  // of an integer (label and up-down) beside a float (label and calculator edit), the check
  // boxes in three columns of four, and the three lists with their labels above them. A column
  // is as wide as its widest shown caption; hidden editors take no room.
  auto* Column = new QVBoxLayout(this);
  Column->setContentsMargins(8, 4, 8, 4);
  Column->setSpacing(6);
  auto* Rows = new QGridLayout;
  Rows->setHorizontalSpacing(4);
  Rows->setVerticalSpacing(2);
  Rows->setColumnStretch(3, 1);
  auto* CheckGrid = new QGridLayout;
  CheckGrid->setHorizontalSpacing(4);
  CheckGrid->setVerticalSpacing(0);
  for (int K = 0; K < PrimEditorCount; ++K) {
    const size_t k = static_cast<size_t>(K);
    auto* L = new QLabel(QStringLiteral("Parts%1").arg(K + 1), this);
    IntLabels[k] = L;
    auto* U = new QSpinBox(this);
    U->setObjectName(QStringLiteral("UpDownP%1").arg(K));
    U->setRange(-32768, 32767);
    U->setMinimumSize(56, 20);
    U->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    UpDowns[k] = U;
    connect(U, &QSpinBox::valueChanged, this, [this] { emit Changed(); });

    auto* FL = new QLabel(QStringLiteral("Float%1").arg(K + 1), this);
    FloatLabels[k] = FL;
    auto* F = new TRxCalcEdit(this);
    F->setObjectName(QStringLiteral("FFEditP1%1").arg(K));
    F->MinValue = -kFloatBound;
    F->MaxValue = kFloatBound;
    F->SetValue(0);
    F->setMinimumSize(40, 20);
    F->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    FloatEdits[k] = F;
    connect(F, &QLineEdit::textChanged, this, [this] { emit Changed(); });
    Rows->addWidget(L, K, 0);
    Rows->addWidget(U, K, 1);
    Rows->addWidget(FL, K, 2);
    Rows->addWidget(F, K, 3);

    auto* C = new QCheckBox(QStringLiteral("Check%1").arg(K + 1), this);
    C->setObjectName(QStringLiteral("CheckP%1").arg(K));
    C->setMinimumHeight(20);
    Checks[k] = C;
    connect(C, &QCheckBox::toggled, this, [this] { emit Changed(); });
    CheckGrid->addWidget(C, K % 4, K / 4);
  }
  CheckGrid->setColumnStretch(PrimEditorCount / 4, 1);
  auto* ListGrid = new QGridLayout;
  ListGrid->setHorizontalSpacing(2);
  ListGrid->setVerticalSpacing(2);
  for (int J = 0; J < PrimComboCount; ++J) {
    const size_t j = static_cast<size_t>(J);
    auto* L = new QLabel(QStringLiteral("ComboText%1").arg(J + 1), this);
    ListLabels[j] = L;
    auto* C = new QComboBox(this);
    C->setObjectName(QStringLiteral("ComboP%1").arg(J));
    // Long items do not widen the page: the lists share its width.
    C->setMinimumSize(81, 22);
    C->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    Lists[j] = C;
    connect(C, &QComboBox::activated, this, [this] { emit Changed(); });
    ListGrid->addWidget(L, 0, J);
    ListGrid->addWidget(C, 1, J);
    ListGrid->setColumnStretch(J, 1);
  }
  Column->addLayout(Rows);
  Column->addLayout(CheckGrid);
  Column->addLayout(ListGrid);
  Column->addStretch();
}

bool TPrimEditorsWidget::Shown(const QWidget* W) {
  return !W->isHidden();
}

void TPrimEditorsWidget::ShowCheck(int K, bool Visible, const std::string& Caption,
                                   const std::string& Hint) {
  QCheckBox* C = Checks[static_cast<size_t>(K)];
  C->setVisible(Visible);
  if (!Visible) return;
  C->setText(FromModel(Caption));
  C->setToolTip(FromModel(Hint));
}
bool TPrimEditorsWidget::CheckShown(int K) const {
  return Shown(Checks[static_cast<size_t>(K)]);
}
bool TPrimEditorsWidget::Checked(int K) const {
  return Checks[static_cast<size_t>(K)]->isChecked();
}
void TPrimEditorsWidget::SetChecked(int K, bool On) {
  QCheckBox* C = Checks[static_cast<size_t>(K)];
  const QSignalBlocker Block(C);
  C->setChecked(On);
}

void TPrimEditorsWidget::ShowInt(int K, bool Visible, const std::string& Caption,
                                 const std::string& Hint) {
  const size_t k = static_cast<size_t>(K);
  IntLabels[k]->setVisible(Visible);
  UpDowns[k]->setVisible(Visible);
  if (!Visible) return;
  IntLabels[k]->setText(FromModel(Caption));
  IntLabels[k]->setToolTip(FromModel(Hint));
  UpDowns[k]->setToolTip(FromModel(Hint));
}
bool TPrimEditorsWidget::IntShown(int K) const {
  return Shown(UpDowns[static_cast<size_t>(K)]);
}
void TPrimEditorsWidget::SetIntBounds(int K, int32_t Low, int32_t High) {
  QSpinBox* U = UpDowns[static_cast<size_t>(K)];
  const QSignalBlocker Block(U);
  U->setRange(ClampInt(Low, -32768, 32767), ClampInt(High, -32768, 32767));
}
int32_t TPrimEditorsWidget::IntPosition(int K) const {
  return static_cast<int16_t>(UpDowns[static_cast<size_t>(K)]->value());
}
void TPrimEditorsWidget::SetIntPosition(int K, int32_t Position) {
  QSpinBox* U = UpDowns[static_cast<size_t>(K)];
  const QSignalBlocker Block(U);
  U->setValue(Position);
}

void TPrimEditorsWidget::ShowFloat(int K, bool Visible, const std::string& Caption,
                                   const std::string& Hint) {
  const size_t k = static_cast<size_t>(K);
  FloatLabels[k]->setVisible(Visible);
  FloatEdits[k]->setVisible(Visible);
  if (!Visible) return;
  FloatLabels[k]->setText(FromModel(Caption));
  FloatLabels[k]->setToolTip(FromModel(Hint));
  FloatEdits[k]->setToolTip(FromModel(Hint));
}
bool TPrimEditorsWidget::FloatShown(int K) const {
  return Shown(FloatEdits[static_cast<size_t>(K)]);
}
void TPrimEditorsWidget::SetFloatBounds(int K, double Low, double High) {
  TRxCalcEdit* F = FloatEdits[static_cast<size_t>(K)];
  F->MinValue = Low;
  F->MaxValue = High;
}
float TPrimEditorsWidget::FloatValue(int K) const {
  return static_cast<float>(FloatEdits[static_cast<size_t>(K)]->Value());
}
void TPrimEditorsWidget::SetFloatValue(int K, float Value) {
  TRxCalcEdit* F = FloatEdits[static_cast<size_t>(K)];
  const QSignalBlocker Block(F);
  F->SetValue(Value);
}

void TPrimEditorsWidget::ShowCombo(int J, bool Visible, const std::string& Caption,
                                   const std::string& Hint) {
  const size_t j = static_cast<size_t>(J);
  ListLabels[j]->setVisible(Visible);
  Lists[j]->setVisible(Visible);
  if (!Visible) return;
  ListLabels[j]->setText(FromModel(Caption));
  ListLabels[j]->setToolTip(FromModel(Hint));
  Lists[j]->setToolTip(FromModel(Hint));
}
bool TPrimEditorsWidget::ComboShown(int J) const {
  return Shown(Lists[static_cast<size_t>(J)]);
}
void TPrimEditorsWidget::SetComboItems(int J, const std::string& Items) {
  QComboBox* C = Lists[static_cast<size_t>(J)];
  const QSignalBlocker Block(C);
  C->clear();
  QStringList Lines = FromModel(Items).split(QLatin1Char('\n'));
  for (QString& L : Lines)
    if (L.endsWith(QLatin1Char('\r'))) L.chop(1);
  if (!Lines.isEmpty() && Lines.last().isEmpty()) Lines.removeLast();
  C->addItems(Lines);
}
int32_t TPrimEditorsWidget::ComboCount(int J) const {
  return Lists[static_cast<size_t>(J)]->count();
}
int32_t TPrimEditorsWidget::ComboIndex(int J) const {
  return Lists[static_cast<size_t>(J)]->currentIndex();
}
void TPrimEditorsWidget::SetComboIndex(int J, int32_t Index) {
  QComboBox* C = Lists[static_cast<size_t>(J)];
  const QSignalBlocker Block(C);
  C->setCurrentIndex(ClampInt(Index, -1, C->count() - 1));
}

QObject* TPrimEditorsWidget::EditorObject(uint8_t Kind, int K) const {
  const size_t k = static_cast<size_t>(K);
  switch (Kind) {
    case pkBoolean:
      return K < PrimEditorCount ? Checks[k] : nullptr;
    case pkInteger:
      return K < PrimEditorCount ? UpDowns[k] : nullptr;
    case pkFloat:
      return K < PrimEditorCount ? FloatEdits[k] : nullptr;
    case pkCombo:
      return K < PrimComboCount ? Lists[k] : nullptr;
    default:
      return nullptr;
  }
}
