#include "common/ui/form_placement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "common/form_storage_helpers.h"
#include "common/ui/control_helpers.h"

namespace {

std::optional<int32_t> StoredInteger(const TFormStorage& Storage, const QString& Name) {
  int32_t N;
  if (Name.isEmpty() || !TryParseStoredInteger(Storage.StoredValue(Name), N)) return std::nullopt;
  return N;
}

// Room for a title bar while no frame is known yet.
constexpr int32_t TitleAllowance = 32;

TFrameMargins MarginsOf(const QWidget* W) {
  const QRect Outer = W->frameGeometry(), Inner = W->geometry();
  return {Inner.left() - Outer.left(), Inner.top() - Outer.top(), Outer.right() - Inner.right(),
          Outer.bottom() - Inner.bottom()};
}

bool FrameKnown(const QWidget* W) {
  return W->isVisible() && W->frameGeometry() != W->geometry();
}

// The form's own frame once the window system drew one; else that of another shown window (one
// window manager frames them alike); else a title bar's allowance.
TFrameMargins FrameMarginsFor(const QWidget* Form) {
  if (FrameKnown(Form)) return MarginsOf(Form);
  for (const QWidget* W : QApplication::topLevelWidgets())
    if (W != Form && FrameKnown(W)) return MarginsOf(W);
  return {0, TitleAllowance, 0, 0};
}

TScreenArea FreeAreaFor(const QWidget* Form) {
  const QScreen* Screen = Form->screen() ? Form->screen() : QGuiApplication::primaryScreen();
  const QRect A = Screen ? Screen->availableGeometry() : QRect(0, 0, 1024, 768);
  return {A.left(), A.top(), A.width(), A.height()};
}

void ApplyPlacement(QWidget* Form, const TFormGeometry& Was, const TFormGeometry& P) {
  if (P.Width != Was.Width || P.Height != Was.Height) Form->resize(P.Width, P.Height);
  if (P.Left != Was.Left || P.Top != Was.Top) {
    // Keep the restored position instead of letting the window system place the window.
    Form->setAttribute(Qt::WA_Moved);
    Form->move(P.Left, P.Top);
  }
}

TFormGeometry CurrentPlacement(QWidget* Form) {
  // A window not sized yet takes its layout's size at its show: placed with that size, it is
  // not pushed off the screen by growing afterwards.
  if (!Form->isVisible() && !Form->testAttribute(Qt::WA_Resized)) Form->adjustSize();
  // A window's pos() is its frame's corner; its size is the inside.
  return {Form->pos().x(), Form->pos().y(), Form->width(), Form->height()};
}

// Checks a window again once it is shown and framed: the frame known then may be larger than
// the one assumed before.
class TFirstShowCheck : public QObject {
 public:
  TFirstShowCheck(QWidget* Form, int32_t MinWidth, int32_t MinHeight)
      : QObject(Form), MinWidth_(MinWidth), MinHeight_(MinHeight) {
    setObjectName(Name());
  }
  static QString Name() { return QStringLiteral("FirstShowPlacementCheck"); }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Show) {
      Watched->removeEventFilter(this);
      // The frame arrives with the window system's answer to the show.
      QPointer<QWidget> Form = static_cast<QWidget*>(Watched);
      const int32_t MinW = MinWidth_, MinH = MinHeight_;
      QTimer::singleShot(0, Form, [Form, MinW, MinH] {
        if (Form) KeepFormOnScreen(Form, MinW, MinH);
      });
      deleteLater();
    }
    return false;
  }

 private:
  int32_t MinWidth_, MinHeight_;
};

void CheckAgainAtFirstShow(QWidget* Form, int32_t MinWidth, int32_t MinHeight) {
  if (Form->isVisible() ||
      Form->findChild<QObject*>(TFirstShowCheck::Name(), Qt::FindDirectChildrenOnly))
    return;
  Form->installEventFilter(new TFirstShowCheck(Form, MinWidth, MinHeight));
}

}  // namespace

void KeepFormOnScreen(QWidget* Form, int32_t MinWidth, int32_t MinHeight) {
  if (!Form || (Form->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
  const TFormGeometry Was = CurrentPlacement(Form);
  ApplyPlacement(Form, Was,
                 PlaceFormOnScreen(Was, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                   MinWidth, MinHeight, FreeAreaFor(Form), FrameMarginsFor(Form)));
  CheckAgainAtFirstShow(Form, MinWidth, MinHeight);
}

void RestoreFormPlacement(QWidget* Form, TFormStorage* Storage, const QString& LeftName,
                          const QString& TopName, const QString& WidthName,
                          const QString& HeightName, int32_t MinWidth, int32_t MinHeight) {
  if (!Form || !Storage) return;
  const TFormGeometry Was = CurrentPlacement(Form);
  ApplyPlacement(
      Form, Was,
      PlaceFormOnScreen(Was, StoredInteger(*Storage, LeftName), StoredInteger(*Storage, TopName),
                        StoredInteger(*Storage, WidthName), StoredInteger(*Storage, HeightName),
                        MinWidth, MinHeight, FreeAreaFor(Form), FrameMarginsFor(Form)));
  CheckAgainAtFirstShow(Form, MinWidth, MinHeight);
}

void SaveFormPlacement(QWidget* Form, TFormStorage* Storage, const QString& LeftName,
                       const QString& TopName, const QString& WidthName,
                       const QString& HeightName) {
  if (!Form || !Storage) return;
  const TFormGeometry G = CurrentPlacement(Form);
  const std::pair<const QString&, int32_t> Items[] = {
      {WidthName, G.Width}, {HeightName, G.Height}, {LeftName, G.Left}, {TopName, G.Top}};
  for (const auto& [Name, Value] : Items)
    if (!Name.isEmpty()) Storage->WriteStoredInteger(Name, Value);
}

void InstallFormStorageMessages() {
  // A stored value that cannot be read is a failure to report.
  SetFormStorageMessageHandler([](const QString& Text) { ShowErrorMessage(Text); });
}
