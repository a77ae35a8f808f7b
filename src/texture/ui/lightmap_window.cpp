/*
 * Builds a tool window that gathers the lightmap settings, runs the calculation inside the Start
 * click and shows how it goes. Button2Click copies the controls into Options, locks the settings
 * and emits Calculate, whose receiver calls back into the log and progress methods. Most of those
 * calls serve pending events, so a Cancel click can get in and set FLog.Stop, and their results
 * tell the calculation whether to go on. FBusy and FStartGuard keep these nested events from
 * starting a second run or closing the window. The calls touch widgets, so they belong on the GUI
 * thread.
 */
#include "texture/ui/lightmap_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cctype>

#include "common/core_routines.h"
#include "common/model_text.h"
#include "common/ui/calc_edit.h"
#include "common/ui/color_pick.h"
#include "common/ui/control_helpers.h"
#include "common/ui/image_list_helpers.h"
#include "engine/message_text.h"
#include "model/editor_host.h"
#include "texture/ui/number_edit_steps.h"

namespace {

// Milliseconds since the first call. The 32-bit result wraps to 0 after 2^32 ms, about 49.7 days,
// so only the difference of two values means anything.
uint32_t TickMs() {
  static QElapsedTimer Clock = [] {
    QElapsedTimer T;
    T.start();
    return T;
  }();
  return static_cast<uint32_t>(Clock.elapsed());
}

// The debug boxes' words: each pair shows and hides one box.
struct TDebugWord {
  const char* Word;
  // Index into DebugBoxes, 0 to 3.
  size_t Box;
  bool Show;
};
// No word is part of another, so the order of the entries does not matter.
constexpr TDebugWord DebugWords[8] = {
    {"show1", 0, true}, {"hide1", 0, false}, {"show2", 1, true},   {"hide2", 1, false},
    {"show3", 2, true}, {"hide3", 2, false}, {"showset", 3, true}, {"hideset", 3, false}};

QSpinBox* UpDown(QWidget* Parent, const char* Name, int Min, int Max, int Value) {
  auto* S = new QSpinBox(Parent);
  S->setObjectName(QLatin1String(Name));
  // The range goes first, because a spin box clamps a value to the range it has at that moment, 0
  // to 99 by default.
  S->setRange(Min, Max);
  S->setValue(Value);
  return S;
}

QCheckBox* Check(QWidget* Parent, const char* Name, const char* Caption, bool On) {
  auto* C = new QCheckBox(QLatin1String(Caption), Parent);
  C->setObjectName(QLatin1String(Name));
  C->setChecked(On);
  return C;
}

}  // namespace

TFLMap1::TFLMap1(QWidget* Parent, TEditorHost& Host) : QDialog(Parent), FHost(Host) {
  setObjectName(QStringLiteral("FLMap1"));
  setWindowTitle(QStringLiteral("LightMap generator"));
  setWindowFlags(Qt::Tool);
  BuildControls();
  FitWindowToTitle(*this);
  ProgressBar1->hide();
  // The boxes got their checks before their signals were connected, so the enabled states are
  // worked out here once: Radiosity starts off and its group disabled.
  CheckBox1Click();
  Memo1->clear();
  PaintColourButtons();
}

// Creates the controls from top to bottom with their starting values and connects the signals
// last, so that setting these values calls no handler. Each widget has a parent and is deleted
// with it.
void TFLMap1::BuildControls() {
  auto* Main = new QVBoxLayout(this);
  auto* Top = new QHBoxLayout;
  Top->addStretch();
  Button3 = new QPushButton(QStringLiteral("View log"), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  // Push buttons in a QDialog are auto-default, and Enter in an edit could press one. All three
  // have this turned off.
  Button3->setAutoDefault(false);
  Top->addWidget(Button3);
  Main->addLayout(Top);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* P = new QVBoxLayout(Panel1);
  P->setContentsMargins(0, 0, 0, 0);
  auto* Head = new QFormLayout;
  ComboBox1 = new QComboBox(Panel1);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  for (const char* S : {"32", "64", "128", "256", "512", "1024", "2048", "4096"}) {
    ComboBox1->addItem(QLatin1String(S));
  }
  // The box is not editable, so the text must be one of the items above to be selected.
  ComboBox1->setCurrentText(QStringLiteral("128"));
  Head->addRow(QStringLiteral("Texture size"), ComboBox1);
  auto* Groups = new QHBoxLayout;
  // The two radio buttons exclude each other because they share a parent. ReadControls therefore
  // asks only RadioButton2.
  RadioButton1 = new QRadioButton(QStringLiteral("Selected"), Panel1);
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton(QStringLiteral("All"), Panel1);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  Groups->addWidget(RadioButton1);
  Groups->addWidget(RadioButton2);
  Head->addRow(QStringLiteral("Face Groups"), Groups);
  P->addLayout(Head);

  const auto CalcEdit = [this](size_t I, double Min, double Max, double Value) {
    auto* E = new TRxCalcEdit(Panel1);
    E->setObjectName(QStringLiteral("RxCalcEdit%1").arg(I + 1));
    E->MinValue = Min;
    E->MaxValue = Max;
    E->SetValue(Value);
    RxCalcEdits[I] = E;
    return E;
  };
  const auto ColourButton = [this](const char* Name) {
    auto* B = new QToolButton(Panel1);
    B->setObjectName(QLatin1String(Name));
    return B;
  };

  CheckBox1 = Check(Panel1, "CheckBox1", "LigthMap packing", true);
  P->addWidget(CheckBox1);
  GroupBox1 = new QGroupBox(Panel1);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* G1 = new QFormLayout(GroupBox1);
  UpDown1 = UpDown(GroupBox1, "UpDown1", 0, 100, 3);
  G1->addRow(QStringLiteral("Padding"), UpDown1);
  G1->addRow(QStringLiteral("Normals angle"), CalcEdit(0, 0, 90, 90));
  P->addWidget(GroupBox1);

  CheckBox2 = Check(Panel1, "CheckBox2", "Direct Lighting", true);
  P->addWidget(CheckBox2);
  GroupBox2 = new QGroupBox(Panel1);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  auto* G2 = new QFormLayout(GroupBox2);
  CheckBox3 = Check(GroupBox2, "CheckBox3", "Calc shadows", true);
  CheckBox4 = Check(GroupBox2, "CheckBox4", "Draft", false);
  CheckBox5 = Check(GroupBox2, "CheckBox5", "Quality", true);
  G2->addRow(CheckBox3);
  G2->addRow(CheckBox4);
  G2->addRow(CheckBox5);
  G2->addRow(QStringLiteral("Octree accuracy"), CalcEdit(1, 0, 2147483647, 0.1));
  SpeedButton2 = ColourButton("SpeedButton2");
  G2->addRow(QStringLiteral("Texture color"), SpeedButton2);
  SpeedButton1 = ColourButton("SpeedButton1");
  G2->addRow(QStringLiteral("Emission color"), SpeedButton1);
  G2->addRow(QStringLiteral("Brightness"), CalcEdit(2, 0, 2147483647, 1));
  P->addWidget(GroupBox2);

  CheckBox7 = Check(Panel1, "CheckBox7", "Radiosity", false);
  P->addWidget(CheckBox7);
  GroupBox4 = new QGroupBox(Panel1);
  GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
  auto* G4 = new QFormLayout(GroupBox4);
  G4->addRow(QStringLiteral("Field of view"), CalcEdit(3, 1, 179.9, 170));
  G4->addRow(QStringLiteral("Brightness"), CalcEdit(4, 0, 0, 255));
  UpDown4 = UpDown(GroupBox4, "UpDown4", 8, 512, 64);
  G4->addRow(QStringLiteral("Spot size"), UpDown4);
  UpDown5 = UpDown(GroupBox4, "UpDown5", 1, 100, 1);
  G4->addRow(QStringLiteral("Iterations"), UpDown5);
  SpeedButton3 = ColourButton("SpeedButton3");
  G4->addRow(QStringLiteral("World color"), SpeedButton3);
  P->addWidget(GroupBox4);

  // Never shown: the blur, the tree depth and the contour switch keep their values.
  UpDown2 = UpDown(Panel1, "UpDown2", 0, 100, 0);
  UpDown3 = UpDown(Panel1, "UpDown3", 0, 10, 3);
  CheckBox6 = Check(Panel1, "CheckBox6", "contour", true);
  UpDown2->hide();
  UpDown3->hide();
  CheckBox6->hide();
  auto* Debug = new QHBoxLayout;
  static constexpr const char* DebugCaptions[4] = {"1", "2", "3", "set"};
  for (size_t I = 0; I < DebugBoxes.size(); ++I) {
    // The temporary name lives until the call ends, and Check copies it. The names run from
    // CheckBox8 (8 + 0) to CheckBox11 (8 + 3).
    DebugBoxes[I] = Check(Panel1, QStringLiteral("CheckBox%1").arg(8 + I).toLatin1().constData(),
                          DebugCaptions[I], false);
    DebugBoxes[I]->hide();
    Debug->addWidget(DebugBoxes[I]);
  }
  P->addLayout(Debug);
  Main->addWidget(Panel1);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->hide();
  Main->addWidget(Memo1, 1);

  auto* Bottom = new QHBoxLayout;
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  Button2 = new QPushButton(QStringLiteral("Start"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button1 = new QPushButton(QStringLiteral("Cancel"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setAutoDefault(false);
  Button2->setAutoDefault(false);
  Bottom->addWidget(ProgressBar1, 1);
  Bottom->addWidget(Button2);
  Bottom->addWidget(Button1);
  Main->addLayout(Bottom);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  Main->addWidget(StatusBar1);

  // A key press goes to the widget with the focus, not to the window, so the filter sits on the
  // window and on every descendant. This must come after all controls are made: one added later
  // would need its own filter.
  installEventFilter(this);
  for (QWidget* W : findChildren<QWidget*>()) W->installEventFilter(this);
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  for (QCheckBox* C : {CheckBox1, CheckBox2, CheckBox3, CheckBox7}) {
    connect(C, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  }
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButtonClick(1); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButtonClick(2); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButtonClick(3); });
}

// The pictures are drawn from the fields and do not follow them, so a changed colour needs another
// call. In the fields' byte order 0x000000FF is red.
void TFLMap1::PaintColourButtons() {
  SetButtonColorGlyph(SpeedButton1, static_cast<TColorRef>(EmissionColor), 19, 18);
  SetButtonColorGlyph(SpeedButton2, static_cast<TColorRef>(TextureColor), 19, 18);
  SetButtonColorGlyph(SpeedButton3, static_cast<TColorRef>(WorldColor), 19, 18);
}

// A plain snapshot that checks nothing and reads disabled controls too: with Radiosity off,
// FieldOfView still reports its edit's value, 170 at first.
TLightMapControls TFLMap1::ReadControls() const {
  TLightMapControls C;
  C.TextureSizeText = ComboBox1->currentText().toStdString();
  C.AllFaceGroups = RadioButton2->isChecked();
  C.Packing = CheckBox1->isChecked();
  C.Padding = UpDown1->value();
  C.NormalsAngle = static_cast<double>(RxCalcEdits[0]->Value());
  C.DirectLighting = CheckBox2->isChecked();
  C.CalcShadows = CheckBox3->isChecked();
  C.Draft = CheckBox4->isChecked();
  C.Quality = CheckBox5->isChecked();
  C.OctreeAccuracy = static_cast<double>(RxCalcEdits[1]->Value());
  C.TextureColor = TextureColor;
  C.EmissionColor = EmissionColor;
  C.Brightness = static_cast<double>(RxCalcEdits[2]->Value());
  C.Radiosity = CheckBox7->isChecked();
  C.FieldOfView = static_cast<double>(RxCalcEdits[3]->Value());
  C.RadiosityBrightness = static_cast<double>(RxCalcEdits[4]->Value());
  C.SpotSize = UpDown4->value();
  C.Iterations = UpDown5->value();
  C.WorldColor = WorldColor;
  C.BlurRadius = UpDown2->value();
  C.OctreeLevel = UpDown3->value();
  C.Contour = CheckBox6->isChecked();
  // A debug box counts even while hidden, because its hide word leaves the check as it was.
  C.Debug1 = DebugBoxes[0]->isChecked();
  C.Debug2 = DebugBoxes[1]->isChecked();
  C.Debug3 = DebugBoxes[2]->isChecked();
  C.RadiositySet = DebugBoxes[3]->isChecked();
  return C;
}

// Switches the window between idle and running. Button1 lies outside Panel1 and stays enabled,
// since it is the way to stop a run.
void TFLMap1::SetRunning(bool Running) {
  FBusy = Running;
  Button2->setVisible(!Running);
  ProgressBar1->setVisible(Running);
  if (Running) {
    setCursor(Qt::WaitCursor);
    Panel1->setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
    Panel1->unsetCursor();
  }
  Panel1->setEnabled(!Running);
  ComboBox1->setEnabled(!Running);
  // With this button hidden the settings page stays in view during a run, so Start can simply
  // reappear afterwards.
  Button3->setVisible(!Running);
  // The groups' states are taken from the boxes again, so a group whose box is off stays disabled
  // in the enabled panel.
  if (!Running) CheckBox1Click();
}

void TFLMap1::Button2Click() {
  // The guard covers the whole handler, the error message included, so a click that arrives while
  // events are served returns at once.
  if (FStartGuard) return;
  FStartGuard = true;
  const TLightMapControls Controls = ReadControls();
  // The negated comparison also refuses a NaN, which a test for <= 0 would let through.
  if (!(Controls.Brightness > 0)) {
    FHost.Beep();
    FHost.ShowError("Brightness must be more then 0.");
    FStartGuard = false;
    return;
  }
  Options = FillLightMapOptions(Controls);
  SetRunning(true);
  // A provisional range; LogStage replaces it with its own number of steps.
  ProgressBar1->setMaximum(100);
  ProgressBar1->setValue(0);
  // Start has just been hidden and the settings disabled, so the keyboard goes to Cancel.
  Button1->setFocus();
  // Both flags may be left from the previous run. A Stop still set would make the first polled
  // call end the new one.
  FLog.Stop = false;
  FLog.Terminated = false;
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  AddLog("", true);
  AddLog("Start calculating ...", true);
  // The window stays usable whatever the calculation throws.
  try {
    // The receiver must be connected directly, so that emit returns only when the calculation is
    // over. A queued connection would report the run as finished before it began.
    emit Calculate(&Options);
  } catch (const std::exception& E) {
    LogError(ExceptionText(E));
  }
  AddLog(FLog.ClosingLine(), false);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // A cancelled run says so; a failed one keeps its error in the status bar.
  if (!FLog.Terminated)
    StatusBar1->showMessage(FLog.Stop ? FromModel(FLog.ClosingLine())
                                      : QStringLiteral("Calculations finished"));
  SetRunning(false);
  FStartGuard = false;
}

void TFLMap1::Button1Click() {
  if (FBusy) {
    // Only a request: the run ends when the calculation sees false from one of its calls and
    // returns.
    FLog.Stop = true;
    return;
  }
  // The guard can be set without FBusy, for instance while the brightness error is being reported,
  // and the window stays open then too.
  if (!FStartGuard) QDialog::reject();
}

void TFLMap1::reject() {
  // Escape and the title bar close only an idle window.
  if (!FBusy && !FStartGuard) QDialog::reject();
}

void TFLMap1::closeEvent(QCloseEvent* Event) {
  if (FBusy || FStartGuard) {
    // An accepted close would hide the window while the calculation is still calling it.
    Event->ignore();
    return;
  }
  QDialog::closeEvent(Event);
}

void TFLMap1::Button3Click() {
  FLogShown = !FLogShown;
  Panel1->setVisible(!FLogShown);
  Memo1->setVisible(FLogShown);
  // Start shows only beside the settings and only when idle, so no run is started from the log
  // page.
  Button2->setVisible(!FLogShown && !FBusy);
  Button3->setText(FLogShown ? QStringLiteral("Hide log") : QStringLiteral("View log"));
}

// Works out every state from the boxes afresh, so it can be called at any time. With CheckBox2 off
// the accuracy edit is disabled along with GroupBox2, whatever CheckBox3 says.
void TFLMap1::CheckBox1Click() {
  GroupBox1->setEnabled(CheckBox1->isChecked());
  GroupBox2->setEnabled(CheckBox2->isChecked());
  RxCalcEdits[1]->setEnabled(CheckBox3->isChecked());
  GroupBox4->setEnabled(CheckBox7->isChecked());
}

void TFLMap1::SpeedButtonClick(int32_t Button) {
  // In the order of the button numbers, so button 2 takes index 1, the texture colour.
  int32_t* Colours[3] = {&EmissionColor, &TextureColor, &WorldColor};
  if (Button < 1 || Button > 3) {
    FHost.Beep();
    return;
  }
  int32_t& Colour = *Colours[Button - 1];
  QColor C = QColorOfWindows(Colour);
  // A false result leaves the field and the pictures as they were.
  if (!PickColor(this, C)) return;
  Colour = WindowsOfQColor(C);
  PaintColourButtons();
}

// Replaces the whole text with the log's lines, so the memo cannot drift from FLog; the cost grows
// with the length of the log.
void TFLMap1::ShowLog() {
  QStringList Lines;
  for (const std::string& L : FLog.Lines()) Lines << FromModel(L);
  Memo1->setPlainText(Lines.join(QLatin1Char('\n')));
}

// Handlers run inside this call, and so inside the calculation. Button1Click may have set
// FLog.Stop by the time it returns, which is why most callers read the flag afterwards.
void TFLMap1::ServeEvents() {
  QApplication::processEvents();
}

// Serves no events itself; the calls built on it do that once the status text and the bar are set
// too.
void TFLMap1::AddLog(const std::string& Text, bool Start) {
  FLog.AddLog(Text, Start, TickMs());
  ShowLog();
}

// An error does not stop the run by itself: the result is false only after Cancel, so the
// calculation may log an error and go on. Terminated only keeps the closing message from replacing
// the error text.
bool TFLMap1::LogError(const std::string& Text) {
  AddLog(Text, false);
  StatusBar1->showMessage(FromModel(Text));
  // A progress bar ignores a value above its maximum, so surplus steps leave it full: at 100 of
  // 100, setting 101 changes nothing.
  ProgressBar1->setValue(ProgressBar1->value() + 1);
  FLog.Terminated = true;
  ServeEvents();
  return !FLog.Stop;
}

bool TFLMap1::UpdateProgress(int32_t IntervalMs, int32_t Position) {
  // A call that is not due returns without touching the bar or serving events, so a Cancel click
  // is noticed only at a due call. A negative interval counts as 0, because cast directly -1 would
  // become 4294967295 ms.
  if (!FLog.ProgressDue(static_cast<uint32_t>(std::max(IntervalMs, 0)), TickMs())) {
    return !FLog.Stop;
  }
  // A negative position means one step further: from 41, -1 gives 42, while a position of 60 gives
  // 60.
  if (Position < 0) {
    ProgressBar1->setValue(ProgressBar1->value() + 1);
  } else {
    ProgressBar1->setValue(Position);
  }
  ServeEvents();
  return !FLog.Stop;
}

// Unlike UpdateProgress it skips no call: each one moves the bar and serves events.
bool TFLMap1::StepProgress() {
  FLog.TouchProgress(TickMs());
  ProgressBar1->setValue(ProgressBar1->value() + 1);
  ServeEvents();
  return !FLog.Stop;
}

bool TFLMap1::LogStep(const std::string& Text) {
  AddLog(Text, false);
  FLog.ProgressFromLog();
  StatusBar1->showMessage(FromModel(Text));
  ProgressBar1->setValue(ProgressBar1->value() + 1);
  ServeEvents();
  return !FLog.Stop;
}

bool TFLMap1::LogStage(const std::string& Caption, int32_t Steps) {
  AddLog(Caption, false);
  FLog.ProgressFromLog();
  StatusBar1->showMessage(FromModel(Caption));
  // With minimum and maximum both 0 the bar turns into a busy indicator, so a stage with no known
  // number of steps still shows activity.
  ProgressBar1->setMaximum(std::max(Steps, 0));
  ProgressBar1->setValue(0);
  // Read before the events are served, so a Cancel clicked during this call is reported by the
  // next one.
  const bool Stopped = FLog.Stop;
  ServeEvents();
  return !Stopped;
}

bool TFLMap1::ServeWhileWaiting() {
  // The bake's worker threads are busy; the window keeps painting and hears "Cancel".
  ServeEvents();
  return !FLog.Stop;
}

// Returns the answer without setting FLog.Stop, so acting on it is left to the caller.
bool TFLMap1::AskStop(const std::string& Question) {
  FHost.Beep();
  return FHost.ConfirmYesNo(Question);
}

bool TFLMap1::StepFocusedEdit(int Key, int Wheel, Qt::KeyboardModifiers Modifiers) {
  const size_t Edit = FocusedEditIndex(RxCalcEdits);
  // The array's size stands for no edit with the focus.
  if (Edit == RxCalcEdits.size()) return false;
  const double Steps = KeyOrWheelSteps(Key, Wheel);
  if (Steps == 0) return false;
  // A step that comes too soon is dropped but reported as taken, so the key or wheel turn is not
  // handled a second way.
  if (!FStepThrottle.Accept(WheelClockNow())) return true;
  // The modifiers' factors are the program's usual ones (Shift 10, Ctrl 0.1, Alt 0.001, ...).
  const double Step = Steps * static_cast<double>(ShiftStep(ShiftStateFromQt(Modifiers, {})));
  TRxCalcEdit* E = RxCalcEdits[Edit];
  // The index doubles as the TLightMapEdit value, so the order of RxCalcEdits and that enumeration
  // must stay in step.
  E->SetValue(SteppedLightMapValue(static_cast<TLightMapEdit>(Edit),
                                   static_cast<double>(E->Value()), Step));
  return true;
}

void TFLMap1::wheelEvent(QWheelEvent* Event) {
  // The turn steps the edit with the focus, not the one under the pointer, and can reach all five
  // edits, unlike the keys. Key 0 marks a wheel call; a purely horizontal turn goes to the base
  // class.
  if (Event->angleDelta().y() != 0 &&
      StepFocusedEdit(0, Event->angleDelta().y(), Event->modifiers())) {
    Event->accept();
    return;
  }
  QDialog::wheelEvent(Event);
}

bool TFLMap1::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::KeyPress) {
    auto* Key = static_cast<QKeyEvent*>(Event);
    // The key steps belong to the first three edits.
    for (size_t I = 0; I < 3; ++I) {
      if (Watched == RxCalcEdits[I] && StepFocusedEdit(Key->key(), 0, Key->modifiers())) {
        // Stops the key here, so the edit does not act on it as well.
        return true;
      }
    }
    // The window sees every typed key once: at the widget that has the focus.
    QWidget* Focus = focusWidget();
    // A key press its widget ignores is passed up to the parents, which have this filter too.
    // Without the focus test one key could be recorded several times.
    if (!Key->text().isEmpty() && (Watched == Focus || (Focus == nullptr && Watched == this))) {
      TypeDebugKey(Key->text().front());
    }
  }
  // Typed keys are only observed for the debug words and still reach their widget.
  return QDialog::eventFilter(Watched, Event);
}

void TFLMap1::keyPressEvent(QKeyEvent* Event) {
  // Escape closes an idle window only (reject).
  QDialog::keyPressEvent(Event);
}

void TFLMap1::TypeDebugKey(QChar Key) {
  // Lets the words be typed with a Cyrillic layout. A character still outside ASCII is dropped and
  // leaves the letters collected so far in place.
  const char32_t Latin = LatinKeyForCyrillic(static_cast<char32_t>(Key.unicode()));
  if (Latin >= 0x80) return;
  FTyped += static_cast<char>(std::tolower(static_cast<int>(Latin)));
  // The longest word has 7 letters, so 9 are enough: "abcshowset" is cut to "bcshowset", which
  // still holds "showset".
  if (FTyped.size() > 9) FTyped.erase(0, FTyped.size() - 9);
  for (const TDebugWord& W : DebugWords) {
    if (FTyped.find(W.Word) == std::string::npos) continue;
    DebugBoxes[W.Box]->setVisible(W.Show);
    // Otherwise the next key would find the same word again, with another beep.
    FTyped.clear();
    FHost.Beep();
    return;
  }
}
