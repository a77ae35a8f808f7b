/*
 * Builds the smoothing groups dialog in code and turns its buttons into signals, while the answers
 * come back through ShowGroupCounts. The radio buttons keep FMode up to date, and a group click
 * sends its number together with the mode in force at that moment. Arrow and page keys caught by
 * the event filter on the angle edit, and wheel events on the window, meet in StepAngle, which
 * limits their rate and lets SteppedAngle compute the new value. Escape and Close only hide the
 * window, so its mode and angle are still there when it is shown again.
 */
#include "meshedit/ui/smoothing_groups_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <string>

#include "common/calc_edit_logic.h"
#include "common/core_routines.h"
#include "common/keyboard_helpers.h"
#include "common/ui/calc_edit.h"

TFormSmooth::TFormSmooth(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("FormSmooth"));
  setWindowTitle(QStringLiteral("Smoothing groups"));
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  BuildControls();
}

void TFormSmooth::BuildControls() {
  // The designed arrangement (radio row, 8 x 4 group buttons, "Empty", the mark row, the angle
  // row, the closing row) in layouts: each control is at least as wide as its caption in the
  // window's font, so no caption is cut; the window keeps the size its layout asks for.
  auto* Rows = new QVBoxLayout(this);
  Rows->setContentsMargins(4, 4, 4, 4);
  Rows->setSpacing(4);
  Rows->setSizeConstraint(QLayout::SetFixedSize);

  const struct {
    const char* Caption;
    // The mode number sent with GroupClicked, which is not the position in the row: "deselect"
    // stands second but sends 4, and "assign" stands third but sends 1.
    int32_t Tag;
  } Radios[4] = {{"select", 0}, {"deselect", 4}, {"assign", 1}, {"unassign", 2}};
  auto* RadioRow = new QHBoxLayout;
  RadioRow->setSpacing(6);
  for (size_t i = 0; i < 4; ++i) {
    auto* R = new QRadioButton(QLatin1String(Radios[i].Caption), this);
    const int32_t Tag = Radios[i].Tag;
    // Changing the choice toggles two buttons, the old one off and the new one on. Only the one
    // going on writes FMode, so the order of the two signals does not matter.
    connect(R, &QRadioButton::toggled, this, [this, Tag](bool On) {
      if (On) FMode = Tag;
    });
    RadioButtons[i] = R;
    RadioRow->addWidget(R);
  }
  RadioRow->addStretch();
  RadioButtons[0]->setChecked(true);
  Rows->addLayout(RadioRow);

  // The group buttons share the row's width and are never narrower than 30 pixels or than a
  // mark such as "32*".
  const QFontMetrics Fm(font());
  const int GroupWidth = std::max(30, Fm.horizontalAdvance(QStringLiteral("32*")) + 12);
  auto* Groups = new QGridLayout;
  Groups->setHorizontalSpacing(0);
  Groups->setVerticalSpacing(2);
  for (int32_t n = 0; n <= 32; ++n) {
    auto* B = new QPushButton(n == 0 ? QStringLiteral("Empty") : QString::number(n), this);
    B->setObjectName(QStringLiteral("GroupButton%1").arg(n));
    // The Ignored policy makes the layout disregard the caption's width, so adding or removing a
    // "*" later does not change the widths of the columns.
    B->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    B->setMinimumSize(n == 0 ? B->minimumSizeHint().width() : GroupWidth, 22);
    // "Empty" spans all eight columns below the groups. The others fill rows of eight from the
    // top: 1 goes to row 0, column 0, 9 to row 1, column 0, and 32 to row 3, column 7.
    if (n == 0)
      Groups->addWidget(B, 4, 0, 1, 8);
    else
      Groups->addWidget(B, (n - 1) / 8, (n - 1) % 8);
    connect(B, &QPushButton::clicked, this,
            [this, n] { emit GroupClicked(std::clamp(n, 0, 32), FMode); });
    GroupButtons[static_cast<size_t>(n)] = B;
  }
  Rows->addLayout(Groups);

  // The lower rows: two controls side by side, each at least as wide as its caption.
  const auto Pair = [this, Rows](QWidget* Left, QWidget* Right) {
    auto* Row = new QHBoxLayout;
    Row->setSpacing(2);
    for (QWidget* W : {Left, Right}) {
      W->setMinimumHeight(24);
      W->setMinimumWidth(std::max(116, W->sizeHint().width()));
      Row->addWidget(W, 1);
    }
    Rows->addLayout(Row);
  };
  MarkSelected = new QPushButton(QStringLiteral("Mark used (sel trigs)"), this);
  MarkSelected->setToolTip(QStringLiteral("Mark smooth groups \r\nfor selected triangles"));
  connect(MarkSelected, &QPushButton::clicked, this, [this] { MarkUsed(true); });
  MarkAll = new QPushButton(QStringLiteral("Mark used (all trigs)"), this);
  MarkAll->setToolTip(
      QStringLiteral("Mark smooth groups for all triangles\r\n+Shift - for all triangles in all "
                     "FaceGroups"));
  connect(MarkAll, &QPushButton::clicked, this, [this] { MarkUsed(false); });
  Pair(MarkSelected, MarkAll);

  AngleEdit = new TRxCalcEdit(this);
  AngleEdit->setObjectName(QStringLiteral("AngleEdit"));
  AngleEdit->MinValue = 0;
  AngleEdit->MaxValue = 180;
  AngleEdit->SetValue(30);
  AngleEdit->installEventFilter(this);
  // A typed value outside 0..180 is brought back into it, so the edit never shows an angle the
  // smoothing would not use.
  connect(AngleEdit, &QLineEdit::textEdited, this, [this](const QString& Text) {
    long double Typed = 0;
    // Text that does not evaluate, such as a half-typed expression, is left alone so that typing
    // can go on. A value of 200 becomes 180 and -5 becomes 0.
    if (TryEvaluateCalcText(Text.toStdString(), Typed) && (Typed < 0 || Typed > 180))
      AngleEdit->SetValue(std::clamp<long double>(Typed, 0, 180));
  });
  AutoSmoothButton = new QPushButton(QStringLiteral("Auto smooth"), this);
  AutoSmoothButton->setToolTip(QStringLiteral("Auto smooth all triangles\r\n+Alt - alternative"));
  connect(AutoSmoothButton, &QPushButton::clicked, this, [this] {
    const long double a = std::clamp<long double>(AngleEdit->Value(), 0, 180);
    emit AutoSmoothRequested(static_cast<float>(a));
  });
  Pair(AngleEdit, AutoSmoothButton);

  StayOnTopBox = new QCheckBox(QStringLiteral("Stay on top"), this);
  // Set before the signal is connected, so the initial check does not run SetStayOnTop.
  StayOnTopBox->setChecked(FStayOnTop);
  connect(StayOnTopBox, &QCheckBox::toggled, this, [this](bool On) { SetStayOnTop(On); });
  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::hide);
  Pair(StayOnTopBox, CloseButton);
}

// The check box and this setter call each other. FStayOnTop is stored before setChecked, so the
// nested call coming from the toggled signal skips the first block and switches the window flag;
// the outer call then finds the flag already right and does nothing more.
void TFormSmooth::SetStayOnTop(bool Value) {
  if (FStayOnTop != Value) {
    FStayOnTop = Value;
    if (StayOnTopBox->isChecked() != Value) StayOnTopBox->setChecked(Value);
  }
  const bool OnTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  if (OnTop != Value) {
    // Qt hides a window when its flags change, so the visibility is read beforehand and a window
    // that was open is shown again. A hidden window stays hidden.
    const bool Shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, Value);
    if (Shown) show();
  }
}

void TFormSmooth::MarkUsed(bool OnlySelected) {
  // The clicked signal carries no modifiers, so Shift is read from the keyboard while the click is
  // handled, for both mark buttons.
  const bool Shift = QueryHeldModifiers().testFlag(Qt::ShiftModifier);
  emit MarkUsedRequested(OnlySelected, Shift);
}

void TFormSmooth::ShowGroupCounts(const std::array<int32_t, 32>& Counts) {
  // Counts[g] belongs to group g + 1, because button 0 is "Empty". With Counts[0] = 5 the first
  // button reads "1*" with the hint "5"; a zero count restores the plain number and so clears an
  // earlier mark.
  for (size_t g = 0; g < 32; ++g) {
    QPushButton* B = GroupButtons[g + 1];
    B->setText(QString::number(g + 1) + (Counts[g] > 0 ? QStringLiteral("*") : QString()));
    B->setToolTip(QString::number(Counts[g]));
  }
}

// A wheel step takes precedence, and Key is looked at only when Wheel is 0. Page Up with Ctrl
// takes 30 to 31 (10 times 0.1), and Up with Shift takes 175 to 185, which is clamped to 180.
long double TFormSmooth::SteppedAngle(long double Value, int Key, int Wheel, bool Shift,
                                      bool Ctrl) {
  const long double Step = Shift && Ctrl ? 0.01L : Shift ? 10 : Ctrl ? 0.1L : 1;
  long double v = Value;
  if (Wheel > 0)
    v += Step;
  else if (Wheel < 0)
    v -= Step;
  else if (Key == Qt::Key_PageUp)
    v += 10 * Step;
  else if (Key == Qt::Key_PageDown)
    v -= 10 * Step;
  else if (Key == Qt::Key_Up)
    v += Step;
  else if (Key == Qt::Key_Down)
    v -= Step;
  return std::clamp<long double>(v, 0, 180);
}

void TFormSmooth::StepAngle(int Key, int Wheel, Qt::KeyboardModifiers Modifiers) {
  const int64_t Now = MonotonicMs();
  // Keys and wheel share this limit. A dropped step does not move FLastStep, so a key held down
  // still steps about every 50 ms instead of being blocked by its own repeats.
  if (Now - FLastStep < 50) return;
  AngleEdit->SetValue(SteppedAngle(AngleEdit->Value(), Key, Wheel,
                                   Modifiers.testFlag(Qt::ShiftModifier),
                                   Modifiers.testFlag(Qt::ControlModifier)));
  FLastStep = Now;
}

bool TFormSmooth::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == AngleEdit && Event->type() == QEvent::KeyPress) {
    auto* Key = static_cast<QKeyEvent*>(Event);
    if (Key->key() == Qt::Key_Escape) {
      hide();
      return true;
    }
    // These keys are consumed even when StepAngle drops the step, so the edit does not act on them
    // itself.
    const bool Steps = Key->key() == Qt::Key_Up || Key->key() == Qt::Key_Down ||
                       Key->key() == Qt::Key_PageUp || Key->key() == Qt::Key_PageDown;
    if (Steps) {
      StepAngle(Key->key(), 0, Key->modifiers());
      return true;
    }
    // Other keys type as usual (the typed value is clamped as it changes).
    return false;
  }
  return QDialog::eventFilter(Watched, Event);
}

void TFormSmooth::wheelEvent(QWheelEvent* Event) {
  // The wheel changes the angle only while the edit has the focus. The distance turned is not
  // used, so one event is at most one step, and the event is accepted either way so that it does
  // not pass on to the parent.
  if (AngleEdit->hasFocus()) {
    const int Delta = Event->angleDelta().y();
    StepAngle(0, Delta > 0 ? 1 : -1, Event->modifiers());
  }
  Event->accept();
}

void TFormSmooth::keyPressEvent(QKeyEvent* Event) {
  // Taken before the base class, where Escape would reject the dialog.
  if (Event->key() == Qt::Key_Escape) {
    hide();
    Event->accept();
    return;
  }
  QDialog::keyPressEvent(Event);
}
