#include "common/ui/tool_bar_buttons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The name Qt gives a tool bar's extension button.
constexpr const char* kOverflowButtonName = "qt_toolbar_ext_button";
constexpr const char* kOverflowSyncName = "OverflowMenuSync";

// An entry reads as its button: the caption, and in the menu's second column the first line of
// the hint when that says more ("C" and "Clone"), for buttons whose caption is a letter or two.
QString EntryText(const QString& Caption, const QString& Hint) {
  const QString HintLine =
      Hint.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0).trimmed();
  if (Caption.isEmpty()) return HintLine;
  const auto Bare = [](QString S) {
    S = S.trimmed();
    if (S.endsWith(QStringLiteral("..."))) S.chop(3);
    return S.trimmed();
  };
  if (HintLine.isEmpty() || Bare(HintLine).compare(Bare(Caption), Qt::CaseInsensitive) == 0)
    return Caption;
  return Caption + QLatin1Char('\t') + HintLine;
}

// Hands the tool bar the existing button and stands for it in the overflow menu. A widget action
// with a default widget would be left out of that menu; one that creates its widget is listed,
// and asked for a widget by the menu it gives none, so the menu shows it as a plain entry.
class TToolBarButtonAction : public QWidgetAction {
 public:
  TToolBarButtonAction(QToolBar* Bar, QAbstractButton* Button)
      : QWidgetAction(Bar), FBar(Bar), FButton(Button) {
    SyncWithButton();
    Button->installEventFilter(this);
    connect(this, &QAction::triggered, this, [this] {
      if (FButton) FButton->click();
    });
  }

  // Caption, picture, check mark and enabled state as the button has them now. The enabled state
  // comes first: any change of the action sets the tool bar's button to the action's enabled
  // state. Only what differs is set, since every change lays the bar out again, which refills
  // the menu.
  void SyncWithButton() {
    if (!FButton) return;
    // Only the button's own state: a disabled bar disables its buttons, and the action must not
    // pin that on them.
    setEnabled(!FButton->testAttribute(Qt::WA_ForceDisabled));
    setText(EntryText(FButton->text(), FButton->toolTip()));
    if (icon().cacheKey() != FButton->icon().cacheKey()) setIcon(FButton->icon());
    setCheckable(FButton->isCheckable());
    setChecked(FButton->isChecked());
    // A button that only opens its menu lends the entry that menu.
    auto* Tool = qobject_cast<QToolButton*>(FButton.data());
    QMenu* Menu = Tool && Tool->popupMode() == QToolButton::InstantPopup ? Tool->menu() : nullptr;
    if (menu() != Menu) setMenu(Menu);
  }

 protected:
  QWidget* createWidget(QWidget* Parent) override {
    if (FButton && !FHandedOver && Parent == FBar) {
      FHandedOver = true;
      return FButton;
    }
    return nullptr;
  }

  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // The type first: the button's destructor still sends events, and FButton names it as a
    // button only while it is one.
    if (Event->type() == QEvent::EnabledChange && Watched == FButton &&
        isEnabled() == FButton->testAttribute(Qt::WA_ForceDisabled))
      setEnabled(!FButton->testAttribute(Qt::WA_ForceDisabled));
    return QWidgetAction::eventFilter(Watched, Event);
  }

 private:
  QToolBar* FBar;
  QPointer<QAbstractButton> FButton;
  bool FHandedOver = false;
};

// Brings the entries up to date with their buttons just before the "››" button opens its menu.
class TOverflowMenuSync : public QObject {
 public:
  TOverflowMenuSync(QToolBar* Bar, QToolButton* Overflow) : QObject(Bar), FBar(Bar) {
    setObjectName(QLatin1String(kOverflowSyncName));
    Overflow->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonDblClick ||
        Type == QEvent::KeyPress)
      for (QAction* A : FBar->actions())
        if (auto* Entry = dynamic_cast<TToolBarButtonAction*>(A)) Entry->SyncWithButton();
    return QObject::eventFilter(Watched, Event);
  }

 private:
  QToolBar* FBar;
};

}  // namespace

QToolButton* ToolBarOverflowButton(const QToolBar* Bar) {
  return Bar->findChild<QToolButton*>(QLatin1String(kOverflowButtonName),
                                      Qt::FindDirectChildrenOnly);
}

void AddToolBarButton(QToolBar* Bar, QAbstractButton* Button) {
  if (Button->parentWidget() != Bar) Button->setParent(Bar);
  if (Bar->findChild<QObject*>(QLatin1String(kOverflowSyncName), Qt::FindDirectChildrenOnly) ==
      nullptr)
    if (QToolButton* Overflow = ToolBarOverflowButton(Bar)) new TOverflowMenuSync(Bar, Overflow);
  Bar->addAction(new TToolBarButtonAction(Bar, Button));
}
