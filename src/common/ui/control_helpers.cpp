#include "common/ui/control_helpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "common/ui/calc_edit.h"

namespace {

// Holds a box's handler as a child object, so that the handler goes with the box and one
// connection serves every handler the box is given.
class TComboHandlerHolder : public QObject {
 public:
  explicit TComboHandlerHolder(QComboBox* Box) : QObject(Box) {
    setObjectName(Name);
    connect(Box, &QComboBox::currentTextChanged, this, [this, Box] {
      if (Handler) Handler(Box);
    });
  }
  static constexpr const char* Name = "ComboBoxOnChangeHolder";
  TComboChangeHandler Handler;
};

TComboHandlerHolder* Holder(QComboBox* Box, bool Create) {
  auto* H =
      Box->findChild<TComboHandlerHolder*>(TComboHandlerHolder::Name, Qt::FindDirectChildrenOnly);
  if (!H && Create) H = new TComboHandlerHolder(Box);
  return H;
}

std::vector<TComboChangeHandler>& HandlerStack() {
  static std::vector<TComboChangeHandler> Stack;
  return Stack;
}

// Passes the wheel over a field without the focus on to the field's holders, each in turn up to
// the window until one takes it (a scrolled page scrolls). The field never sees it. The holders
// are offered it here rather than left to the application, which offers a wheel that did not
// come from the mouse itself to no one else.
class TWheelWithFocusFilter : public QObject {
 public:
  explicit TWheelWithFocusFilter(QWidget* Field) : QObject(Field), FField(Field) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched != FField || Event->type() != QEvent::Wheel || FField->hasFocus()) return false;
    const auto* Wheel = static_cast<QWheelEvent*>(Event);
    QPointF At = Wheel->position();
    for (QWidget* W = FField; !W->isWindow() && !W->testAttribute(Qt::WA_NoMousePropagation);) {
      At += W->pos();
      W = W->parentWidget();
      if (W == nullptr) break;
      QWheelEvent Passed(At, Wheel->globalPosition(), Wheel->pixelDelta(), Wheel->angleDelta(),
                         Wheel->buttons(), Wheel->modifiers(), Wheel->phase(), Wheel->inverted(),
                         Wheel->source(), Wheel->pointingDevice());
      Passed.setTimestamp(Wheel->timestamp());
      Passed.setAccepted(false);
      QCoreApplication::sendEvent(W, &Passed);
      if (Passed.isAccepted()) break;
    }
    Event->accept();
    return true;
  }

 private:
  QWidget* FField;
};

TWheelThrottle& CalcEditThrottle() {
  static TWheelThrottle Throttle;
  return Throttle;
}

std::function<void(const QString&)>& MessageHandler() {
  static std::function<void(const QString&)> Handler;
  return Handler;
}

}  // namespace

void TakeWheelOnlyWithFocus(QWidget* Field) {
  if (!Field) return;
  Field->setFocusPolicy(Qt::StrongFocus);
  Field->installEventFilter(new TWheelWithFocusFilter(Field));
}

void SetComboBoxOnChange(QComboBox* Box, TComboChangeHandler Handler) {
  if (!Box) return;
  if (auto* H = Holder(Box, Handler != nullptr)) H->Handler = std::move(Handler);
}

TComboChangeHandler ComboBoxOnChange(QComboBox* Box) {
  if (!Box) return nullptr;
  const auto* H = Holder(Box, false);
  return H ? H->Handler : nullptr;
}

void PushComboBoxOnChange(QComboBox* Box, TComboChangeHandler Handler) {
  auto& Stack = HandlerStack();
  if (!Box) {
    Stack.emplace_back();
    return;
  }
  Stack.push_back(ComboBoxOnChange(Box));
  SetComboBoxOnChange(Box, std::move(Handler));
}

void PopComboBoxOnChange(QComboBox* Box) {
  auto& Stack = HandlerStack();
  if (Stack.empty()) {
    // An unmatched pop must not take away a handler the box still needs.
    ShowErrorMessage("Error in PopComboBoxOnChange. Stack is Empty.");
    return;
  }
  if (Box) SetComboBoxOnChange(Box, std::move(Stack.back()));
  Stack.pop_back();
}

size_t ComboBoxOnChangeDepth() {
  return HandlerStack().size();
}

bool IsTreeNodeDescendant(const QTreeWidgetItem* Node, const QTreeWidgetItem* Ancestor) {
  if (!Node || !Ancestor) return false;
  for (const QTreeWidgetItem* P = Node->parent(); P; P = P->parent())
    if (P == Ancestor) return true;
  return false;
}

QAction* AddCheckItem(QMenu* Menu, const char* Name, const char* Caption, bool Checked) {
  QAction* A = Menu->addAction(QLatin1String(Caption));
  A->setObjectName(QLatin1String(Name));
  A->setCheckable(true);
  A->setChecked(Checked);
  return A;
}

void RestartTimer(QTimer* Timer) {
  if (!Timer) return;
  Timer->stop();
  Timer->start();
}

void CalcEditWheelStep(QObject* Sender, TShiftState Shift, int32_t Direction, float Step,
                       uint32_t MinDelay) {
  const uint32_t Now = WheelClockNow();
  if (!CalcEditThrottle().Due(Now, MinDelay)) return;
  auto* Edit = qobject_cast<TRxCalcEdit*>(Sender);
  if (!Edit) return;
  const long double D = (Direction > 1 ? Step : -Step) * CalcEditWheelFactor(Shift);
  Edit->SetValue(Edit->Value() + D);
  CalcEditThrottle().Touch(Now);
}

void KeepAboveOpener(QWidget& Window, const QWidget* Opener) {
  if (Opener == nullptr) return;
  const QWidget* Owner = Opener->window();
  if (Owner == &Window || !Owner->isVisible() || Owner->windowHandle() == nullptr) return;
  // The native window is made here so that it knows its owner before it first shows.
  Window.winId();
  if (QWindow* Handle = Window.windowHandle()) Handle->setTransientParent(Owner->windowHandle());
}

int32_t TitleBarWidth(const QWidget& Window) {
  QFont Bold = QApplication::font();
  Bold.setBold(true);
  const QFontMetrics Fm(Bold);
  // Title bars centre the title between their buttons: the room of three buttons (and the
  // window's icon) on either side, each about a line high.
  const int32_t Button = Fm.height() + 6;
  return Fm.horizontalAdvance(Window.windowTitle()) + 6 * Button + 16;
}

void FitWindowToTitle(QWidget& Window) {
  const int32_t Needed = TitleBarWidth(Window);
  if (QLayout* Layout = Window.layout()) {
    // The layout sets the window's least (or fixed) size: the title's room becomes part of it.
    const QMargins M = Layout->contentsMargins();
    Layout->addItem(new QSpacerItem(std::max(0, Needed - M.left() - M.right()), 0,
                                    QSizePolicy::Fixed, QSizePolicy::Fixed));
    Layout->activate();
  } else if (Window.minimumWidth() == Window.maximumWidth()) {
    if (Window.width() < Needed) Window.setFixedWidth(Needed);
    return;
  } else {
    Window.setMinimumWidth(std::max(Window.minimumWidth(), Needed));
  }
  if (Window.width() < Needed) Window.resize(Needed, Window.height());
}

void ShowMessage(const QString& Text) {
  if (const auto& Handler = MessageHandler()) {
    Handler(Text);
    return;
  }
  QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), Text);
}

void ShowErrorMessage(const QString& Text) {
  if (const auto& Handler = MessageHandler()) {
    Handler(Text);
    return;
  }
  QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationName(), Text);
}

void SetShowMessageHandler(std::function<void(const QString&)> Handler) {
  MessageHandler() = std::move(Handler);
}
