/*
 * Asks the user for values in modal dialogs and hands the answers back through reference
 * parameters. The InputQuery functions build a TInputDialog from the top down: each added control
 * is placed below LastBottom and moves it on, AddButtons then sets the final height, and Run shows
 * the dialog. OK goes through TryAccept, which keeps the dialog open while a field does not read.
 * When Run gives false, the functions return before they read the controls. The Ask functions at
 * the end use Qt's own QInputDialog with a parent window instead.
 */
#include "common/ui/input_dialogs.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QChildEvent>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QWheelEvent>
#include <charconv>
#include <cstdlib>

#include "common/calc_edit_logic.h"
#include "common/core_routines.h"
#include "common/input_dialog_rules.h"
#include "common/ui/calc_edit.h"
#include "common/ui/control_helpers.h"
#include "common/vector_text_forms.h"

namespace {

const char* const WheelHint = "Use Mouse wheel with holding \r\nShift, Ctrl, Shift+Ctrl";

// Size of a word-wrapped text at most MaxWidth wide.
QSize WrappedSize(const QFontMetrics& Fm, const QString& Text, int32_t MaxWidth) {
  // The height of 1 << 20 is in effect unlimited, so that only the width makes the text wrap. A
  // single word wider than MaxWidth can still give a wider rectangle, hence the min; the max keeps
  // an empty text one line high.
  const QRect R = Fm.boundingRect(QRect(0, 0, MaxWidth, 1 << 20), Qt::TextWordWrap, Text);
  return {std::min(R.width(), MaxWidth), std::max(R.height(), Fm.height())};
}

void MarkInvalid(QWidget* W, bool Invalid) {
  if (auto* Calc = qobject_cast<TRxCalcEdit*>(W)) {
    Calc->SetInvalidMark(Invalid);
  } else {
    // The default QString clears the style sheet, so the border of a corrected field goes away at
    // the next check.
    W->setStyleSheet(Invalid ? "QAbstractSpinBox { border: 2px solid #d02020; }" : QString());
  }
}

// Reads a float field strictly: a field whose text does not read keeps OK from closing.
long double FieldValue(const TInputDialog& D, const char* Name) {
  auto* Calc = D.findChild<TRxCalcEdit*>(Name);
  long double V = 0;
  // The result of the read is not checked here. The callers come here after Run has returned true,
  // and by then TryAccept has read each enabled calc field with success. Without a field of that
  // name the answer is 0.
  if (Calc) Calc->TryGetValue(V);
  return V;
}

}  // namespace

TInputDialog::TInputDialog(const QString& Caption, const QString& PromptText,
                           int32_t ClientWidthUnits, int32_t PromptWidthUnits)
    : QDialog(nullptr) {
  // Taken before the dialog is shown, because afterwards the dialog itself would be the active
  // window. Run needs it to stay above that window and to activate it again at the end.
  PreviouslyActive = QApplication::activeWindow();
  const QFontMetrics Fm(font());
  const QString Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Sizes are given in units that follow the font: a horizontal unit is a quarter of the mean
  // letter width, a vertical one an eighth of the font height. If the 52 letters are 364 px wide,
  // Cx is 7 and U(8) is 8 * 7 / 4 = 14 px; with Cy 16, VU(14) is 28 px.
  Cx = Fm.horizontalAdvance(Letters) / 52;
  Cy = Fm.height();
  setWindowTitle(Caption);
  // The height of 100 is provisional; AddButtons replaces it once the controls are stacked.
  resize(U(ClientWidthUnits), 100);
  Prompt = new QLabel(PromptText, this);
  Prompt->setWordWrap(true);
  const QSize S = WrappedSize(Fm, PromptText, U(PromptWidthUnits));
  Prompt->setGeometry(U(8), VU(8), S.width(), S.height());
  // QRect::bottom() is the last row inside the rectangle, so one is added to get the first free
  // row: a label at y 16 with height 20 has bottom() 35 and LastBottom becomes 36. The Add methods
  // keep to the same rule.
  LastBottom = Prompt->geometry().bottom() + 1;
  // childEvent covers the child widgets; this covers wheel events that arrive at the dialog
  // itself.
  installEventFilter(this);
}

int32_t TInputDialog::U(int32_t N) const {
  return MulDiv(N, Cx, 4);
}
int32_t TInputDialog::VU(int32_t N) const {
  return MulDiv(N, Cy, 8);
}

QLabel* TInputDialog::AddLabel(const QString& Text, int32_t Gap, int32_t Top) {
  auto* L = new QLabel(Text, this);
  L->setWordWrap(true);
  const QSize S = WrappedSize(QFontMetrics(font()), Text, FieldWidth());
  // A Top of 0 or more is an absolute position and Gap is then ignored. In both cases the next
  // control follows below this label.
  L->setGeometry(FieldLeft(), Top >= 0 ? Top : LastBottom + Gap, S.width(), S.height());
  LastBottom = L->geometry().bottom() + 1;
  return L;
}

TRxCalcEdit* TInputDialog::AddFloat(const QString& Name, long double Min, long double Max,
                                    int32_t Step, bool WithHint, int32_t Gap) {
  auto* E = new TRxCalcEdit(this);
  // The object name is the key by which FieldValue and the clipboard methods find the field again,
  // so it must be unique within the dialog. The field gets no value here; callers set it with
  // StartValue. WheelStep is read later by HandleWheel.
  E->setObjectName(Name);
  E->setMaxLength(255);
  E->MinValue = Min;
  E->MaxValue = Max;
  E->WheelStep = Step;
  if (WithHint) E->setToolTip(WheelHint);
  E->setGeometry(FieldLeft(), LastBottom + Gap, FieldWidth(), E->sizeHint().height());
  LastBottom = E->geometry().bottom() + 1;
  return E;
}

QSpinBox* TInputDialog::AddInteger(int32_t Value, int32_t Min, int32_t Max, int32_t Increment,
                                   bool Editable, int32_t Gap) {
  auto* S = new QSpinBox(this);
  // Crossed bounds: the field starts at Max, as the clamp gives it.
  S->setRange(std::min(Min, Max), std::max(Min, Max));
  S->setSingleStep(Increment);
  // The range has to be set first, since a spin box clamps a new value to the range in force. With
  // Qt's default of 0 to 99, a Value of 500 would turn into 99.
  S->setValue(ClampInt(Value, Min, Max));
  // Text that is unfinished when editing ends falls back to the last valid value instead of the
  // nearest one.
  S->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  // The spin box's lineEdit() is protected, so its inner edit is looked up as a child.
  if (auto* Edit = S->findChild<QLineEdit*>()) {
    Edit->setMaxLength(255);
    // Not editable: only the arrows change the value.
    Edit->setReadOnly(!Editable);
  }
  S->setGeometry(FieldLeft(), LastBottom + Gap, FieldWidth(), S->sizeHint().height());
  LastBottom = S->geometry().bottom() + 1;
  return S;
}

QComboBox* TInputDialog::AddDropDown(const QStringList& Items, int32_t Index, int32_t Gap) {
  auto* C = new QComboBox(this);
  C->addItems(Items);
  C->setCurrentIndex(DropDownStartIndex(Index, Items.size()));
  C->setGeometry(FieldLeft(), LastBottom + Gap, FieldWidth(), C->sizeHint().height());
  LastBottom = C->geometry().bottom() + 1;
  return C;
}

QComboBox* TInputDialog::AddComboEdit(const QStringList& Items, const QString& Text, int32_t Gap) {
  auto* C = new QComboBox(this);
  C->setEditable(true);
  // Typed text is not added to the list when Enter is pressed.
  C->setInsertPolicy(QComboBox::NoInsert);
  C->addItems(Items);
  C->lineEdit()->setMaxLength(255);
  // Adding items to an empty box selects the first one and copies it into the edit. The selection
  // is cleared before Text is set, so the box starts with Text even if the list does not contain
  // it.
  C->setCurrentIndex(-1);
  C->setEditText(Text);
  C->setGeometry(FieldLeft(), LastBottom + Gap, FieldWidth(), C->sizeHint().height());
  LastBottom = C->geometry().bottom() + 1;
  return C;
}

QCheckBox* TInputDialog::AddCheck(const QString& Caption, bool Checked, int32_t Gap) {
  auto* C = new QCheckBox(Caption, this);
  C->setChecked(Checked);
  C->setGeometry(FieldLeft(), LastBottom + Gap, FieldWidth(), C->sizeHint().height());
  LastBottom = C->geometry().bottom() + 1;
  return C;
}

void TInputDialog::AddClipboardRow() {
  auto* CopyButton = new QPushButton("Copy", this);
  auto* PasteButton = new QPushButton("Paste", this);
  CopyButton->setObjectName("Copy");
  PasteButton->setObjectName("Paste");
  CopyButton->setToolTip("Copy to clipboard");
  PasteButton->setToolTip("Paste from clipboard");
  // An auto-default button becomes the default one while it has the focus, and Enter would then
  // copy instead of confirming. The same goes for Paste here and for Cancel in AddButtons.
  CopyButton->setAutoDefault(false);
  PasteButton->setAutoDefault(false);
  // Both buttons are 50 units wide with 4 units between them: 38 to 88 and 92 to 142. They share
  // top and height, so either one can give the new LastBottom.
  CopyButton->setGeometry(U(38), LastBottom + 15, U(50), VU(14));
  PasteButton->setGeometry(U(92), LastBottom + 15, U(50), VU(14));
  connect(CopyButton, &QPushButton::clicked, this, &TInputDialog::CopyToClipboard);
  connect(PasteButton, &QPushButton::clicked, this, &TInputDialog::PasteFromClipboard);
  LastBottom = CopyButton->geometry().bottom() + 1;
}

void TInputDialog::AddButtons(int32_t OkLeftUnits, int32_t CancelLeftUnits, int32_t BottomGap,
                              const QString& OkCaption, const QString& CancelCaption) {
  // Call this after the last control: the row goes 15 px below what has been stacked so far and
  // the dialog's height is fixed from it. With LastBottom 80 and Cy 16 the buttons reach from 95
  // to 95 + 28 = 123, and BottomGap is added to that. The width is kept, so a caller that widens
  // the dialog first does not lose it.
  const int32_t Top = LastBottom + 15;
  Ok = new QPushButton(OkCaption, this);
  Ok->setObjectName("OK");
  Ok->setDefault(true);
  Ok->setGeometry(U(OkLeftUnits), Top, U(50), VU(14));
  connect(Ok, &QPushButton::clicked, this, &TInputDialog::TryAccept);
  // Without a caption there is no Cancel button, but Escape still rejects the dialog, as in any
  // QDialog.
  if (!CancelCaption.isEmpty()) {
    Cancel = new QPushButton(CancelCaption, this);
    Cancel->setObjectName("Cancel");
    Cancel->setAutoDefault(false);
    Cancel->setGeometry(U(CancelLeftUnits), Top, U(50), VU(14));
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  }
  LastBottom = Top + VU(14);
  resize(width(), LastBottom + BottomGap);
}

void TInputDialog::TryAccept() {
  QWidget* FirstBad = nullptr;
  // The loops run through to the end instead of stopping at the first bad field, so that each
  // field's mark is brought up to date. Calc fields are visited before spin boxes: if both kinds
  // are bad, the focus goes to a calc field even when a spin box stands above it.
  for (auto* Calc : findChildren<TRxCalcEdit*>()) {
    long double V;
    // A disabled field is not checked and loses its mark, as the user could not correct it.
    const bool Bad = Calc->isEnabled() && !Calc->TryGetValue(V);
    Calc->SetInvalidMark(Bad);
    if (Bad && !FirstBad) FirstBad = Calc;
  }
  for (auto* Spin : findChildren<QSpinBox*>()) {
    // Takes over typed text that the spin box has not yet turned into a value, so that the check
    // and the caller's later value() see what is on screen.
    Spin->interpretText();
    const bool Bad = !Spin->hasAcceptableInput();
    MarkInvalid(Spin, Bad);
    if (Bad && !FirstBad) FirstBad = Spin;
  }
  if (FirstBad) {
    // A field that does not read keeps the dialog open instead of turning into a guess.
    Beep();
    FirstBad->setFocus();
    return;
  }
  accept();
}

bool TInputDialog::Run() {
  // The title fit comes first because both the fixed size and the centred position are worked out
  // from the size the dialog has at that point.
  FitWindowToTitle(*this);
  if (!Resizable) setFixedSize(size());
  if (const QScreen* S = screen()) {
    // The available geometry leaves out areas such as a task bar, so the dialog is centred in the
    // usable part of the screen.
    const QRect G = S->availableGeometry();
    move(G.center() - QPoint(width() / 2, height() / 2));
  }
  // Asked from a window that stays on top, the dialog still opens over it.
  KeepAboveOpener(*this, PreviouslyActive);
  const bool Result = exec() == QDialog::Accepted;
  // Gives the activation back whether the dialog was accepted or cancelled.
  if (PreviouslyActive) PreviouslyActive->activateWindow();
  return Result;
}

void TInputDialog::HandleWheel(int32_t Delta, TShiftState Shift) {
  const uint32_t Now = WheelClockNow();
  // Notches that the throttle refuses are dropped, not saved up for a later step.
  if (!InputDialogWheelThrottle().Accept(Now, 50)) return;
  // The wheel steps the calc field that has the focus, not the one under the pointer. If another
  // kind of control has the focus, nothing is stepped here.
  auto* Calc = qobject_cast<TRxCalcEdit*>(focusWidget());
  if (!Calc || Calc->window() != this) return;
  // The new value is worked out from the current one, the field's own WheelStep and the shift
  // keys, with the field's bounds passed along.
  Calc->SetValue(WheelSteppedValue(Calc->Value(), Delta, Shift, Calc->WheelStep, Calc->MinValue,
                                   Calc->MaxValue));
}

void TInputDialog::CopyToClipboard() {
  auto* C1 = findChild<TRxCalcEdit*>("calc1");
  auto* C2 = findChild<TRxCalcEdit*>("calc2");
  auto* C3 = findChild<TRxCalcEdit*>("calc3");
  // The row works on the three fields named calc1 to calc3 together; if one is missing, the
  // clipboard is left alone.
  if (!C1 || !C2 || !C3) return;
  // The values are narrowed to float for the formatter, so the copied text carries no more than
  // single precision.
  QApplication::clipboard()->setText(QString::fromStdString(
      FormatXYZ(static_cast<float>(C1->Value()), static_cast<float>(C2->Value()),
                static_cast<float>(C3->Value()))));
}

void TInputDialog::PasteFromClipboard() {
  const QString Text = QApplication::clipboard()->text();
  float V[3];
  // At most the first 100 characters are parsed. The numbers go into a local array, so a text that
  // does not read as three values changes none of the fields.
  if (Text.isEmpty() || !TryTextToXYZ(Text.left(100).toStdString(), V[0], V[1], V[2])) {
    Beep();
    return;
  }
  // Each number is limited with the bounds of its own field, so one pasted text can be cut
  // differently in the three fields. Unlike copying, a missing field is just skipped.
  const char* Names[] = {"calc1", "calc2", "calc3"};
  for (int I = 0; I < 3; ++I)
    if (auto* C = findChild<TRxCalcEdit*>(Names[I]))
      C->SetValue(CalcEditLimit(V[I], C->MinValue, C->MaxValue));
}

bool TInputDialog::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::Wheel && Event != LastWheel) {
    // The same event reaches the parents of the control under the pointer; step only once.
    LastWheel = Event;
    const auto* W = static_cast<QWheelEvent*>(Event);
    HandleWheel(W->angleDelta().y(), ShiftStateFromQt(W->modifiers(), W->buttons()));
  }
  // The wheel event is handed on to the base filter after the step and not swallowed here.
  return QDialog::eventFilter(Watched, Event);
}

void TInputDialog::childEvent(QChildEvent* Event) {
  // Puts this dialog's filter on each direct child widget as it is added, which is why the Add
  // methods need not do it. The event comes while the child is still being constructed, so nothing
  // beyond isWidgetType may be asked of it. Parts inside a compound control are not direct
  // children and get no filter here.
  if (Event->added() && Event->child()->isWidgetType()) Event->child()->installEventFilter(this);
  QDialog::childEvent(Event);
}

// ---- The dialogs -------------------------------------------------------------------------------

namespace {

// Sets the start values of float fields after all controls exist.
void StartValue(TRxCalcEdit* E, long double V) {
  E->SetValue(V);
}

// A single-precision value starts as the shortest decimal that reads back as the same float,
// so that 0.1 shows as "0.1" and not as the float's exact binary value.
void StartValue(TRxCalcEdit* E, float V) {
  char Text[32];
  // to_chars writes no terminator, but strtold needs one, so a zero is put at the end it reports.
  // The shortest form of a float is far below 32 characters, which leaves room for it. For 0.1f
  // the text is "0.1" and strtold gives the long double nearest to 0.1, not 0.100000001490116.
  const auto R = std::to_chars(Text, Text + sizeof(Text), V);
  // If the conversion failed, the float's exact value would be used.
  long double Shortest = V;
  if (R.ec == std::errc()) {
    *R.ptr = '\0';
    Shortest = std::strtold(Text, nullptr);
  }
  E->SetValue(Shortest);
}

}  // namespace

bool InputQueryInteger(const QString& Caption, const QString& Prompt, int32_t& Value, int32_t Min,
                       int32_t Max, int32_t Increment, bool Editable) {
  TInputDialog D(Caption, Prompt);
  // The start value is limited to the bounds, so pressing OK at once can still change Value: 12
  // with bounds 0 and 10 comes back as 10.
  auto* S = D.AddInteger(Value, Min, Max, Increment, Editable);
  D.AddButtons();
  if (!D.Run()) return false;
  Value = S->value();
  return true;
}

bool InputQueryHotKey(const QString& Caption, const QString& Prompt, QKeySequence& Key) {
  TInputDialog D(Caption, Prompt);
  auto* K = new QKeySequenceEdit(Key, &D);
  K->setGeometry(D.FieldLeft(), D.Bottom() + 5, D.FieldWidth(), K->sizeHint().height());
  // The key field is placed by hand and not by an Add method, so the new bottom has to be
  // reported; otherwise AddButtons would lay the buttons over it.
  D.SetBottom(K->geometry().bottom() + 1);
  D.AddButtons();
  if (!D.Run()) return false;
  Key = K->keySequence();
  return true;
}

bool InputQueryComboIndex(const QString& Caption, const QString& Prompt, const std::string& Items,
                          int32_t& Index) {
  TInputDialog D(Caption, Prompt);
  auto* C = D.AddDropDown(DialogLines(Items), Index);
  D.AddButtons();
  if (!D.Run()) return false;
  // The result is -1 if nothing is selected when OK is pressed, for example with an empty list.
  Index = C->currentIndex();
  return true;
}

bool InputQueryComboText(const QString& Caption, const QString& Prompt, const std::string& Items,
                         std::string& Text) {
  TInputDialog D(Caption, Prompt);
  const QStringList L = DialogLines(Items);
  auto* C = D.AddDropDown(L, -1);
  int32_t Found = -1;
  // The first match wins and case is ignored: "red" in the list Blue, Red, RED selects index 1,
  // and OK then returns the list's spelling "Red". Without a match the box starts with no
  // selection.
  for (int32_t I = 0; I < L.size() && Found < 0; ++I)
    if (L[I].compare(QString::fromStdString(Text), Qt::CaseInsensitive) == 0) Found = I;
  C->setCurrentIndex(Found);
  D.AddButtons();
  if (!D.Run()) return false;
  const int32_t I = C->currentIndex();
  // OK with nothing selected empties Text and still returns true.
  Text = ValueInRange(I, 0, C->count() - 1) ? C->itemText(I).toStdString() : std::string();
  return true;
}

bool InputQueryExtended(const QString& Caption, const QString& Prompt, long double& Value,
                        double Min, double Max, int32_t Step) {
  TInputDialog D(Caption, Prompt);
  auto* E = D.AddFloat("calc", Min, Max, Step, false);
  D.AddButtons();
  // The start value goes in once the field has its bounds and the dialog its layout.
  StartValue(E, Value);
  if (!D.Run()) return false;
  Value = FieldValue(D, "calc");
  return true;
}

bool InputQuerySingle(const QString& Caption, const QString& Prompt, float& Value, float Min,
                      float Max, int32_t Step) {
  // The question works on a copy in long double, and the answer is narrowed back only after OK, so
  // a cancel leaves Value alone.
  long double V = Value;
  if (!InputQueryExtended(Caption, Prompt, V, Min, Max, Step)) return false;
  Value = static_cast<float>(V);
  return true;
}

bool InputQueryIntegerAndExtended(const QString& Caption, const QString& Prompt,
                                  const QString& Label2, int32_t& IntValue, long double& FloatValue,
                                  int32_t IntMin, int32_t IntMax, double FloatMin, double FloatMax,
                                  int32_t Step) {
  TInputDialog D(Caption, Prompt);
  // This spin box is not editable, so it changes by its arrows. Step serves twice: as its
  // increment and as the wheel step of the float field.
  auto* S = D.AddInteger(IntValue, IntMin, IntMax, Step, false);
  // The label's top is measured from the top of the spin box, not from its bottom: with Cy 16 it
  // is 16 + 16 = 32 px lower. Since Top is given, the gap of 0 has no effect.
  D.AddLabel(Label2, 0, S->y() + D.VU(8) + 16);
  auto* E = D.AddFloat("calc", FloatMin, FloatMax, Step, false);
  D.AddButtons();
  StartValue(E, FloatValue);
  if (!D.Run()) return false;
  IntValue = S->value();
  FloatValue = FieldValue(D, "calc");
  return true;
}

bool InputQueryTwoIntegers(const QString& Caption, const QString& Prompt, const QString& Label2,
                           int32_t& Value1, int32_t& Value2, int32_t Min1, int32_t Max1,
                           int32_t Min2, int32_t Max2, int32_t Increment, bool Editable) {
  TInputDialog D(Caption, Prompt);
  auto* S1 = D.AddInteger(Value1, Min1, Max1, Increment, Editable);
  // Placed from the first spin box's top, as in InputQueryIntegerAndExtended. Both fields share
  // Increment and Editable but have their own bounds.
  D.AddLabel(Label2, 0, S1->y() + D.VU(8) + 16);
  auto* S2 = D.AddInteger(Value2, Min2, Max2, Increment, Editable);
  D.AddButtons();
  if (!D.Run()) return false;
  Value1 = S1->value();
  Value2 = S2->value();
  return true;
}

bool InputQueryThreeIntegers(const QString& Caption, const QString& Prompt, int32_t& Value1,
                             int32_t& Value2, int32_t& Value3, int32_t Min1, int32_t Max1,
                             int32_t Min2, int32_t Max2, int32_t Min3, int32_t Max3,
                             int32_t Increment1, int32_t Increment2, int32_t Increment3,
                             bool Editable) {
  TInputDialog D(Caption, Prompt);
  // The three fields follow each other without labels, so the prompt has to say what each one
  // stands for.
  auto* S1 = D.AddInteger(Value1, Min1, Max1, Increment1, Editable);
  auto* S2 = D.AddInteger(Value2, Min2, Max2, Increment2, Editable);
  auto* S3 = D.AddInteger(Value3, Min3, Max3, Increment3, Editable);
  D.AddButtons();
  if (!D.Run()) return false;
  Value1 = S1->value();
  Value2 = S2->value();
  Value3 = S3->value();
  return true;
}

bool InputQueryThreeExtended(const QString& Caption, const QString& Prompt, long double& Value1,
                             long double& Value2, long double& Value3, float Min1, float Max1,
                             float Min2, float Max2, float Min3, float Max3, int32_t Step1,
                             int32_t Step2, int32_t Step3) {
  TInputDialog D(Caption, Prompt);
  // These names are fixed by the clipboard row, which looks for calc1 to calc3. The fields are
  // looked up when a button is clicked, so AddClipboardRow stands after them just for the layout.
  auto* E1 = D.AddFloat("calc1", Min1, Max1, Step1, true);
  auto* E2 = D.AddFloat("calc2", Min2, Max2, Step2, true);
  auto* E3 = D.AddFloat("calc3", Min3, Max3, Step3, true);
  D.AddClipboardRow();
  D.AddButtons();
  StartValue(E1, Value1);
  StartValue(E2, Value2);
  StartValue(E3, Value3);
  if (!D.Run()) return false;
  Value1 = FieldValue(D, "calc1");
  Value2 = FieldValue(D, "calc2");
  Value3 = FieldValue(D, "calc3");
  return true;
}

bool InputQueryThreeSingles(const QString& Caption, const QString& Prompt, float& Value1,
                            float& Value2, float& Value3, float Min1, float Max1, float Min2,
                            float Max2, float Min3, float Max3, int32_t Step1, int32_t Step2,
                            int32_t Step3) {
  // Copies again keep the caller's floats untouched until OK.
  long double V1 = Value1, V2 = Value2, V3 = Value3;
  if (!InputQueryThreeExtended(Caption, Prompt, V1, V2, V3, Min1, Max1, Min2, Max2, Min3, Max3,
                               Step1, Step2, Step3))
    return false;
  Value1 = static_cast<float>(V1);
  Value2 = static_cast<float>(V2);
  Value3 = static_cast<float>(V3);
  return true;
}

bool InputQueryVector(const QString& Caption, const QString& Prompt, std::vector<float>& V,
                      float Min1, float Max1, float Min2, float Max2, float Min3, float Max3,
                      int32_t Step1, int32_t Step2, int32_t Step3) {
  // The question needs three elements. A shorter vector gives a beep and false, and no dialog is
  // shown; elements after the third are never touched.
  if (V.size() < 3) {
    Beep();
    return false;
  }
  float X = V[0], Y = V[1], Z = V[2];
  const bool R = InputQueryThreeSingles(Caption, Prompt, X, Y, Z, Min1, Max1, Min2, Max2, Min3,
                                        Max3, Step1, Step2, Step3);
  // Written back even after a cancel, which changes nothing: X, Y and Z then still hold the values
  // read above.
  V[0] = X;
  V[1] = Y;
  V[2] = Z;
  return R;
}

namespace {

// Radio buttons, one per item, Gap px under the previous control then 5 px apart. Fixed width
// when FixedWidth > 0; otherwise each as wide as its caption plus 32 px. Returns the widest
// caption.
int32_t AddRadios(TInputDialog& D, QButtonGroup& Group, const QStringList& Items, int32_t Index,
                  int32_t Gap, int32_t FixedWidth) {
  const QFontMetrics Fm(D.font());
  int32_t Widest = 0;
  int32_t Top = D.Bottom() + Gap;
  for (int32_t I = 0; I < Items.size(); ++I) {
    auto* R = new QRadioButton(Items[I], &D);
    const int32_t W = Fm.horizontalAdvance(Items[I]);
    Widest = std::max(Widest, W);
    // The 32 px beyond the caption leave room for the round indicator and its spacing.
    R->setGeometry(D.FieldLeft(), Top, FixedWidth > 0 ? FixedWidth : W + 32,
                   R->sizeHint().height());
    // An Index outside the list leaves all buttons unchecked. The callers keep the group
    // non-exclusive during this loop and switch it to exclusive afterwards.
    R->setChecked(I == Index);
    // The button's id is its item's position, which is what FirstChecked returns.
    Group.addButton(R, I);
    Top = R->geometry().bottom() + 1 + 5;
    D.SetBottom(R->geometry().bottom() + 1);
  }
  // The group, made exclusive after the start state was set, has not seen that choice checked
  // and would leave it checked beside the user's: a new choice clears the others itself.
  QObject::connect(&Group, &QButtonGroup::idToggled, &D, [&Group](int Id, bool On) {
    // Unchecking the others below raises this signal again with On false. Leaving at once keeps
    // the handler from acting on its own changes.
    if (!On) return;
    for (QAbstractButton* B : Group.buttons())
      if (Group.id(B) != Id && B->isChecked()) B->setChecked(false);
  });
  return Widest;
}

// Gives the id of a checked button, or -1 if there is none; the radio questions turn that -1 into
// a false result.
int32_t FirstChecked(const QButtonGroup& Group) {
  const auto Buttons = Group.buttons();
  for (auto* B : Buttons)
    if (B->isChecked()) return Group.id(B);
  return -1;
}

}  // namespace

bool InputQueryRadio(const QString& Caption, const QString& Prompt, const std::string& Items,
                     int32_t& Index) {
  const QStringList L = DialogLines(Items);
  // With nothing to choose from no dialog is shown, and Index is set to -1.
  if (L.isEmpty()) {
    Index = -1;
    return false;
  }
  TInputDialog D(Caption, Prompt);
  // The handler connected in AddRadios keeps a reference to this group, so it has to live until
  // Run has returned.
  QButtonGroup Group;
  Group.setExclusive(false);  // the start state may have no button checked
  const int32_t Widest = AddRadios(D, Group, L, Index, 8, 0);
  // Exclusive again for the user, without checking anything.
  Group.setExclusive(true);
  // Makes room for a long caption before AddButtons, which keeps the width. With FieldLeft 14 and
  // a widest caption of 400 px, a dialog narrower than 422 px is set to 446, just where that radio
  // button's 400 + 32 px end.
  if (D.width() < D.FieldLeft() + Widest + 8) D.resize(D.FieldLeft() + Widest + 32, D.height());
  D.AddButtons();
  if (!D.Run()) return false;
  // OK with no button checked returns false like a cancel, but here Index has become -1, whereas a
  // cancel leaves it as it was.
  Index = FirstChecked(Group);
  return Index >= 0;
}

bool InputQueryRadioAndSingle(const QString& Caption, const QString& Prompt, const QString& Label2,
                              const std::string& Items, int32_t& Index, float& Value, float Min,
                              float Max, int32_t Step) {
  TInputDialog D(Caption, Prompt);
  QButtonGroup Group;
  Group.setExclusive(false);
  // The radio buttons take the field width here and not their captions' width, so the dialog is
  // not widened for long captions.
  AddRadios(D, Group, DialogLines(Items), Index, 5, D.FieldWidth());
  Group.setExclusive(true);
  D.AddLabel(Label2, 8);
  auto* E = D.AddFloat("calc", Min, Max, Step, false);
  D.AddButtons();
  StartValue(E, Value);
  if (!D.Run()) return false;
  Value = static_cast<float>(FieldValue(D, "calc"));
  // Value has been written by now, even if no button is checked and the result is false with Index
  // -1.
  Index = FirstChecked(Group);
  return Index >= 0;
}

bool InputQueryComboAndCheck(const QString& Caption, const QString& Prompt,
                             const std::string& Items, const std::string& CheckCaption,
                             int32_t& Index, bool& Checked) {
  TInputDialog D(Caption, Prompt);
  auto* C = D.AddDropDown(DialogLines(Items), Index);
  auto* K = D.AddCheck(QString::fromStdString(CheckCaption), Checked);
  D.AddButtons();
  if (!D.Run()) return false;
  Index = C->currentIndex();
  // Both answers are read together after OK, so a cancel changes neither the index nor the check
  // state.
  Checked = K->isChecked();
  return true;
}

bool InputQueryComboAndInteger(const QString& Caption, const QString& Prompt,
                               const std::string& Items, int32_t& Index, int32_t& Value,
                               int32_t Min, int32_t Max, int32_t Increment, bool Editable) {
  TInputDialog D(Caption, Prompt);
  auto* C = D.AddDropDown(DialogLines(Items), Index);
  auto* S = D.AddInteger(Value, Min, Max, Increment, Editable);
  D.AddButtons();
  if (!D.Run()) return false;
  Index = C->currentIndex();
  Value = S->value();
  return true;
}

bool InputQueryTwoCombos(const QString& Caption, const QString& Prompt, const QString& Label2,
                         const std::string& Items1, const std::string& Items2, int32_t& Index1,
                         int32_t& Index2) {
  TInputDialog D(Caption, Prompt);
  auto* C1 = D.AddDropDown(DialogLines(Items1), Index1);
  // Labels between the fields are stacked like controls: this one goes 8 px below the first box
  // and pushes the second one down.
  D.AddLabel(Label2, 8);
  auto* C2 = D.AddDropDown(DialogLines(Items2), Index2);
  D.AddButtons();
  if (!D.Run()) return false;
  Index1 = C1->currentIndex();
  Index2 = C2->currentIndex();
  return true;
}

bool InputQueryThreeCombos(const QString& Caption, const QString& Prompt, const QString& Label2,
                           const QString& Label3, const std::string& Items1,
                           const std::string& Items2, const std::string& Items3, int32_t& Index1,
                           int32_t& Index2, int32_t& Index3) {
  TInputDialog D(Caption, Prompt);
  auto* C1 = D.AddDropDown(DialogLines(Items1), Index1);
  D.AddLabel(Label2, 8);
  auto* C2 = D.AddDropDown(DialogLines(Items2), Index2);
  D.AddLabel(Label3, 8);
  auto* C3 = D.AddDropDown(DialogLines(Items3), Index3);
  D.AddButtons();
  if (!D.Run()) return false;
  // Each index is -1 if its box has no selection, independently of the other two.
  Index1 = C1->currentIndex();
  Index2 = C2->currentIndex();
  Index3 = C3->currentIndex();
  return true;
}

bool InputQueryTwoCombosAndSingle(const QString& Caption, const QString& Prompt,
                                  const QString& Label2, const QString& Label3,
                                  const std::string& Items1, const std::string& Items2,
                                  int32_t& Index1, int32_t& Index2, float& Value, float Min,
                                  float Max, int32_t Step) {
  TInputDialog D(Caption, Prompt);
  auto* C1 = D.AddDropDown(DialogLines(Items1), Index1);
  D.AddLabel(Label2, 5);
  auto* C2 = D.AddDropDown(DialogLines(Items2), Index2);
  D.AddLabel(Label3, 5);
  // The single float field goes by the name "calc", which FieldValue uses after OK; the two boxes
  // are read through their pointers.
  auto* E = D.AddFloat("calc", Min, Max, Step, false);
  D.AddButtons();
  StartValue(E, Value);
  if (!D.Run()) return false;
  Index1 = C1->currentIndex();
  Index2 = C2->currentIndex();
  Value = static_cast<float>(FieldValue(D, "calc"));
  return true;
}

bool InputQueryTwoCombosTwoIntegers(const QString& Caption, const QString& Prompt,
                                    const QString& Label2, const QString& Label3,
                                    const QString& Label4, const std::string& Items1,
                                    const std::string& Items2, int32_t& Index1, int32_t& Index2,
                                    int32_t& Value1, int32_t& Value2, int32_t Min1, int32_t Max1,
                                    int32_t Min2, int32_t Max2, int32_t Increment1,
                                    int32_t Increment2, bool Editable) {
  TInputDialog D(Caption, Prompt);
  auto* C1 = D.AddDropDown(DialogLines(Items1), Index1);
  D.AddLabel(Label2, 5);
  auto* C2 = D.AddDropDown(DialogLines(Items2), Index2);
  D.AddLabel(Label3, 5);
  // Each spin box has its own bounds and increment, but Editable applies to both.
  auto* S1 = D.AddInteger(Value1, Min1, Max1, Increment1, Editable);
  D.AddLabel(Label4, 5);
  auto* S2 = D.AddInteger(Value2, Min2, Max2, Increment2, Editable);
  D.AddButtons();
  if (!D.Run()) return false;
  Index1 = C1->currentIndex();
  Index2 = C2->currentIndex();
  Value1 = S1->value();
  Value2 = S2->value();
  return true;
}

bool InputQueryComboAndSingle(const QString& Caption, const QString& Prompt, const QString& Label2,
                              const std::string& Items, int32_t& Index, float& Value, float Min,
                              float Max, int32_t Step) {
  TInputDialog D(Caption, Prompt);
  auto* C = D.AddDropDown(DialogLines(Items), Index);
  D.AddLabel(Label2, 8);
  auto* E = D.AddFloat("calc", Min, Max, Step, false);
  D.AddButtons();
  StartValue(E, Value);
  if (!D.Run()) return false;
  Value = static_cast<float>(FieldValue(D, "calc"));
  // The index and the number are written only on this path, so the caller never gets one without
  // the other.
  Index = C->currentIndex();
  return true;
}

bool InputQueryTwoSingles(const QString& Caption, const QString& Prompt, float& Value1,
                          float& Value2, float Min1, float Max1, float Min2, float Max2,
                          int32_t Step1, int32_t Step2) {
  TInputDialog D(Caption, Prompt);
  // Two fields are not enough for the clipboard buttons, whose copy does nothing without a calc3,
  // so this dialog adds no clipboard row.
  auto* E1 = D.AddFloat("calc1", Min1, Max1, Step1, true);
  auto* E2 = D.AddFloat("calc2", Min2, Max2, Step2, true);
  D.AddButtons();
  StartValue(E1, Value1);
  StartValue(E2, Value2);
  if (!D.Run()) return false;
  Value1 = static_cast<float>(FieldValue(D, "calc1"));
  Value2 = static_cast<float>(FieldValue(D, "calc2"));
  return true;
}

bool InputQueryIntegerAndCheck(const QString& Caption, const QString& Prompt,
                               const QString& CheckCaption, int32_t& Value, bool& Checked,
                               int32_t Min, int32_t Max, int32_t Increment, bool Editable) {
  TInputDialog D(Caption, Prompt);
  auto* S = D.AddInteger(Value, Min, Max, Increment, Editable);
  auto* K = D.AddCheck(CheckCaption, Checked);
  D.AddButtons();
  if (!D.Run()) return false;
  Checked = K->isChecked();
  Value = S->value();
  return true;
}

bool InputQueryTextAndInteger(const QString& Caption, const QString& Prompt, const QString& Label2,
                              int32_t& Value, std::string& Text, int32_t Min, int32_t Max,
                              int32_t Increment, bool Editable) {
  TInputDialog D(Caption, Prompt);
  auto* T = new QLineEdit(QString::fromStdString(Text), &D);
  T->setObjectName("text");
  T->setGeometry(D.FieldLeft(), D.Bottom() + 5, D.FieldWidth(), T->sizeHint().height());
  // As for the key field, the line edit is placed by hand, so the following label and spin box
  // depend on this bottom.
  D.SetBottom(T->geometry().bottom() + 1);
  D.AddLabel(Label2, 5);
  auto* S = D.AddInteger(Value, Min, Max, Increment, Editable);
  D.AddButtons();
  T->setFocus();
  // The cursor starts in the text without a selection, so that the first key typed does not
  // replace the text.
  T->deselect();
  if (!D.Run()) return false;
  Text = T->text().toStdString();
  Value = S->value();
  return true;
}

bool InputQueryFontText(const QString& Caption, const QString& Prompt, const QFont& Font,
                        std::string& Text) {
  TInputDialog D(Caption, Prompt);
  auto* T = new QLineEdit(QString::fromStdString(Text), &D);
  T->setObjectName("text");
  T->setMaxLength(255);
  // The font has to be set before the geometry, because the height taken from sizeHint follows it;
  // a large font gives a taller field and moves the buttons down.
  T->setFont(Font);
  T->setGeometry(D.FieldLeft(), D.Bottom() + 5, D.FieldWidth(), T->sizeHint().height());
  D.SetBottom(T->geometry().bottom() + 1);
  D.AddButtons();
  if (!D.Run()) return false;
  Text = T->text().toStdString();
  return true;
}

bool InputQueryComboEdit(const QString& Caption, const QString& Prompt, std::string& Text,
                         const std::string& LinesText, const QString& Help) {
  TInputDialog D(Caption, Prompt);
  auto* C = D.AddComboEdit(DialogLines(LinesText), QString::fromStdString(Text));
  auto* H = new QLabel(Help, &D);
  // The help text is as wide as it needs to be and is not wrapped to the field width.
  H->setGeometry(D.FieldLeft(), D.Bottom() + 5, H->sizeHint().width(), H->sizeHint().height());
  D.SetBottom(H->geometry().bottom() + 1);
  D.AddButtons();
  if (!D.Run()) return false;
  // The answer is the text in the edit, which need not be one of the listed lines.
  Text = C->currentText().toStdString();
  return true;
}

bool InputQuerySixComboEdits(const QString& Caption, const QString& Prompt, const QString& Label2,
                             std::array<std::string, 6>& Texts,
                             const std::array<std::string, 6>& LinesTexts, const QString& Help) {
  // The prompt starts 8 units from the left, so 8 + 244 leaves the same 8 units free on the right
  // of the 260.
  TInputDialog D(Caption, Prompt, 260, 244);
  // Set before the first box, because a control takes its width at the moment it is added.
  D.FieldUnits = 244;
  std::array<QComboBox*, 6> Boxes{};
  for (int I = 0; I < 6; ++I) {
    // The boxes form two groups of three. The second label comes before the fourth box, and the
    // first box of each group stands 5 px below its text, the others 4 px apart.
    if (I == 3) D.AddLabel(Label2, 4);
    const int32_t Gap = (I == 0 || I == 3) ? 5 : 4;
    Boxes[I] = D.AddComboEdit(DialogLines(LinesTexts[I]), QString::fromStdString(Texts[I]), Gap);
  }
  auto* H = new QLabel(Help, &D);
  // Here the help text is cut to the field width, so a long line cannot reach past the boxes.
  H->setGeometry(D.FieldLeft(), D.Bottom() + 5, std::min(H->sizeHint().width(), D.FieldWidth()),
                 H->sizeHint().height());
  D.SetBottom(H->geometry().bottom() + 1);
  // The row is centred: OK takes units 78 to 128 and Cancel 132 to 182, which leaves 78 of the 260
  // units on either side.
  D.AddButtons(78, 132);
  if (!D.Run()) return false;
  for (int I = 0; I < 6; ++I) Texts[I] = Boxes[I]->currentText().toStdString();
  return true;
}

namespace {

// A platform question dialog, fitted to its title, run modal.
bool RunPlatformQuestion(QInputDialog& D) {
  // The dialog first takes its natural size, so that the title fit works from its real contents.
  D.adjustSize();
  FitWindowToTitle(D);
  return D.exec() == QDialog::Accepted;
}

QInputDialog& PlatformQuestion(QInputDialog& D, const QString& Caption, const QString& Prompt) {
  D.setWindowTitle(Caption);
  D.setLabelText(Prompt);
  // Returns the same dialog so that the caller can go straight on with its own setting.
  return D;
}

}  // namespace

bool AskTextLine(QWidget* Parent, const QString& Caption, const QString& Prompt, QString& Text) {
  QInputDialog D(Parent);
  PlatformQuestion(D, Caption, Prompt).setTextValue(Text);
  if (!RunPlatformQuestion(D)) return false;
  // A cancel returns before this, so Text keeps what it was. An empty line confirmed with OK
  // counts as an answer.
  Text = D.textValue();
  return true;
}

bool AskListItem(QWidget* Parent, const QString& Caption, const QString& Prompt,
                 const QStringList& Items, int32_t& Index) {
  QInputDialog D(Parent);
  PlatformQuestion(D, Caption, Prompt).setComboBoxItems(Items);
  D.setComboBoxEditable(false);
  // An Index outside the list is not passed on, and the box keeps its own start choice.
  if (Index >= 0 && Index < Items.size()) D.setTextValue(Items[Index]);
  if (!RunPlatformQuestion(D)) return false;
  // The choice is mapped back by its text, so of equal items the first position is returned:
  // choosing the third of a, b, a gives 0.
  Index = static_cast<int32_t>(Items.indexOf(D.textValue()));
  return true;
}

bool AskIntegerValue(QWidget* Parent, const QString& Caption, const QString& Prompt, int32_t& Value,
                     int32_t Min, int32_t Max, int32_t Step) {
  QInputDialog D(Parent);
  PlatformQuestion(D, Caption, Prompt).setInputMode(QInputDialog::IntInput);
  // The range goes in before the value, as in AddInteger: the default range of 0 to 99 would cut a
  // larger Value.
  D.setIntRange(Min, Max);
  D.setIntStep(Step);
  D.setIntValue(Value);
  if (!RunPlatformQuestion(D)) return false;
  Value = D.intValue();
  return true;
}
