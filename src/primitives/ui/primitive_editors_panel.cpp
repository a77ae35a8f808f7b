#include "primitives/ui/primitive_editors_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include "common/core_routines.h"
#include "common/model_text.h"
#include "common/ui/calc_edit.h"

namespace {

// The places of the editors, in pixels of the panel.
constexpr int kFirstIntTop = 4;
constexpr int kIntEditLeft = 68;
constexpr int kIntEditWidth = 56;
constexpr int kRowStep = 22;
constexpr int kLeft = 8;
constexpr int kCheckWidth = 85;
constexpr int kFirstCheckTop = kFirstIntTop + 12 * kRowStep + 6;
constexpr int kCheckHeight = 20;
constexpr int kListLabelTop = kFirstCheckTop + 4 * kCheckHeight + 4;
constexpr float kFloatBound = 3.4e38f;

}  // namespace

TPrimEditorsWidget::TPrimEditorsWidget(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("PrimEditors"));
  for (int K = 0; K < PrimEditorCount; ++K) {
    const size_t k = static_cast<size_t>(K);
    const int Top = kFirstIntTop + kRowStep * K;
    auto* L = new QLabel(QStringLiteral("Parts%1").arg(K + 1), this);
    L->setGeometry(kLeft, Top + 2, kIntEditLeft - kLeft - 2, 18);
    IntLabels[k] = L;
    auto* U = new QSpinBox(this);
    U->setObjectName(QStringLiteral("UpDownP%1").arg(K));
    U->setRange(-32768, 32767);
    U->setGeometry(kIntEditLeft, Top, kIntEditWidth, 20);
    UpDowns[k] = U;
    connect(U, &QSpinBox::valueChanged, this, [this] { emit Changed(); });

    const int FloatLeft = kIntEditLeft + kIntEditWidth + 2;
    auto* FL = new QLabel(QStringLiteral("Float%1").arg(K + 1), this);
    FL->setGeometry(FloatLeft, Top + 2, 70, 18);
    FloatLabels[k] = FL;
    auto* F = new TRxCalcEdit(this);
    F->setObjectName(QStringLiteral("FFEditP1%1").arg(K));
    F->MinValue = -kFloatBound;
    F->MaxValue = kFloatBound;
    F->SetValue(0);
    F->move(FloatLeft + 70, Top);
    F->resize(100, 20);
    FloatEdits[k] = F;
    connect(F, &QLineEdit::textChanged, this, [this] { emit Changed(); });

    auto* C = new QCheckBox(QStringLiteral("Check%1").arg(K + 1), this);
    C->setObjectName(QStringLiteral("CheckP%1").arg(K));
    const int Column = K / 4;
    C->setGeometry(kLeft + Column * (kCheckWidth + 4), kFirstCheckTop + (K % 4) * kCheckHeight,
                   kCheckWidth, kCheckHeight);
    Checks[k] = C;
    connect(C, &QCheckBox::toggled, this, [this] { emit Changed(); });
  }
  for (int J = 0; J < PrimComboCount; ++J) {
    const size_t j = static_cast<size_t>(J);
    const int Left = 4 + J * (kCheckWidth - 4 + 2);
    auto* L = new QLabel(QStringLiteral("ComboText%1").arg(J + 1), this);
    L->setGeometry(Left, kListLabelTop, kCheckWidth - 4, 18);
    ListLabels[j] = L;
    auto* C = new QComboBox(this);
    C->setObjectName(QStringLiteral("ComboP%1").arg(J));
    C->setGeometry(Left, kListLabelTop + 20, kCheckWidth - 4, 22);
    Lists[j] = C;
    connect(C, &QComboBox::activated, this, [this] { emit Changed(); });
  }
  setMinimumHeight(kListLabelTop + 46);
  setMinimumWidth(kIntEditLeft + kIntEditWidth + 2 + 70 + 60);
}

void TPrimEditorsWidget::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  // The calculator edits and the last list reach to the right edge.
  for (TRxCalcEdit* F : FloatEdits) F->resize(std::max(40, width() - F->x() - 8), F->height());
  QComboBox* Last = Lists[2];
  Last->resize(std::max(40, width() - Last->x() - 4), Last->height());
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
