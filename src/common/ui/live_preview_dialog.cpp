#include "common/ui/live_preview_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "common/ui/calc_edit.h"
#include "common/ui/input_dialogs.h"
#include "common/vector_text_forms.h"

namespace {

const char* const TimerProperty = "LivePreviewTimer";

QWidget* FindHost(const QString& Name) {
  if (Name.isEmpty()) return nullptr;
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W->objectName() == Name && W->isWindow()) return W;
  return nullptr;
}

// The first free timer name on the host: two live dialogs on one host each get their own.
QString FreeTimerName(const QWidget* Host) {
  for (int32_t N = 1;; ++N) {
    const QString Name = "TmpTmr" + QString::number(N);
    if (!Host->findChild<QObject*>(Name)) return Name;
  }
}

}  // namespace

bool InputQueryXYZLive(const QString& Caption, const QString& Prompt, float& X, float& Y, float& Z,
                       const QString& HostName, TPreviewEvent Event, float MinX, float MaxX,
                       float MinY, float MaxY, float MinZ, float MaxZ, int32_t StepX, int32_t StepY,
                       int32_t StepZ) {
  QPointer<QWidget> Host = FindHost(HostName);
  if (!Host) return false;

  auto* Timer = new QTimer(Host);
  // The timer goes when the call ends, unless it went with the host before.
  struct TTimerDrop {
    QPointer<QTimer> Timer;
    ~TTimerDrop() { delete Timer.data(); }
  } Drop{Timer};
  Host->setToolTip(QString());
  Timer->setObjectName(FreeTimerName(Host));
  Timer->setInterval(100);
  if (Event) QObject::connect(Timer, &QTimer::timeout, Timer, [Event, Timer] { Event(Timer); });
  Timer->start();

  TInputDialog D(Caption, Prompt);
  const char* Names[] = {"calc1", "calc2", "calc3"};
  const char* Axes[] = {"X", "Y", "Z"};
  const char* Colours[] = {"red", "lime", "blue"};
  const float Mins[] = {MinX, MinY, MinZ}, Maxs[] = {MaxX, MaxY, MaxZ};
  const int32_t Steps[] = {StepX, StepY, StepZ};
  QFont Bold = D.font();
  Bold.setBold(true);
  // As wide as the widest letter draws, its ink included (a bold "X" reaches past its advance).
  int32_t LabelWidth = 0;
  for (const char* Axis : Axes)
    LabelWidth = std::max(LabelWidth, QFontMetrics(Bold).size(0, QLatin1String(Axis)).width());
  TRxCalcEdit* Fields[3];
  for (int I = 0; I < 3; ++I) {
    auto* E = new TRxCalcEdit(&D);
    E->setObjectName(Names[I]);
    E->setMaxLength(255);
    E->MinValue = Mins[I];
    E->MaxValue = Maxs[I];
    E->WheelStep = Steps[I];
    if (I > 0) E->setToolTip("Use Mouse wheel with holding \r\nShift, Ctrl, Shift+Ctrl");
    const int32_t Top = D.Bottom() + 5;
    E->setGeometry(D.FieldLeft() + LabelWidth + 4, Top, D.FieldWidth() - (LabelWidth + 4),
                   E->sizeHint().height());
    auto* L = new QLabel(Axes[I], &D);
    L->setFont(Bold);
    L->setStyleSheet(QString("color: %1;").arg(Colours[I]));
    L->setGeometry(D.FieldLeft(), Top + (I == 2 ? 4 : 5), LabelWidth, L->sizeHint().height());
    D.SetBottom(E->geometry().bottom() + 1);
    Fields[I] = E;
  }
  // Offers the values to the host whenever a field changes; text that does not read offers
  // nothing rather than a guess.
  const auto LiveValueChange = [&Fields, Host, HasEvent = bool(Event)] {
    if (!HasEvent || !Host) return;
    long double V[3];
    for (int I = 0; I < 3; ++I)
      if (!Fields[I]->TryGetValue(V[I])) return;
    Host->setToolTip(QString::fromStdString(
        FormatXYZ(static_cast<float>(V[0]), static_cast<float>(V[1]), static_cast<float>(V[2]))));
  };
  for (TRxCalcEdit* E : Fields) QObject::connect(E, &QLineEdit::textChanged, &D, LiveValueChange);
  D.AddClipboardRow();
  D.AddButtons();
  Fields[0]->SetValue(X);
  Fields[1]->SetValue(Y);
  Fields[2]->SetValue(Z);

  const bool Ok = D.Run();
  if (Ok) {
    long double V[3];
    for (int I = 0; I < 3; ++I) Fields[I]->TryGetValue(V[I]);
    X = static_cast<float>(V[0]);
    Y = static_cast<float>(V[1]);
    Z = static_cast<float>(V[2]);
  }
  for (TRxCalcEdit* E : Fields) QObject::disconnect(E, nullptr, &D, nullptr);
  if (Host) Host->setToolTip(QString());
  return Ok;
}
