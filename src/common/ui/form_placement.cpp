#include "common/ui/form_placement.h"

#include <QApplication>
#include <QDataStream>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <optional>
#include <utility>

#include "common/form_storage_helpers.h"
#include "common/ui/control_helpers.h"

namespace {

// Room for a title bar and borders while no frame is known yet.
constexpr TFrameMargins FrameAllowance{0, 32, 0, 8};
// A shown window is looked at this often until its frame is known. A window manager tells the
// frame when it maps the window, so one exposed this long without a frame gets none; one not
// exposed at all this long is given up.
constexpr int kLookIntervalMs = 20;
constexpr int kFrameWaitMs = 1500;
constexpr int kExposeWaitMs = 10000;

// The frame seen last on a window in the normal state (or kept from the last run).
std::optional<TFrameMargins> AssumedFrame;

std::optional<int32_t> StoredInteger(const TFormStorage& Storage, const QString& Name) {
  int32_t N;
  if (Name.isEmpty() || !TryParseStoredInteger(Storage.StoredValue(Name), N)) return std::nullopt;
  return N;
}

bool Given(std::optional<int32_t> V) {
  return V && *V != -1;
}

bool NormalState(const QWidget* W) {
  return !(W->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

// Known once the window system has framed the window (and kept while it is hidden again).
bool FrameKnown(const QWidget* W) {
  return W->frameGeometry() != W->geometry();
}

TFrameMargins MarginsOf(const QWidget* W) {
  const QRect Outer = W->frameGeometry(), Inner = W->geometry();
  return {Inner.left() - Outer.left(), Inner.top() - Outer.top(), Outer.right() - Inner.right(),
          Outer.bottom() - Inner.bottom()};
}

// A window the window manager frames: not a menu, tip or splash, nor one that asks for no frame.
bool Framed(const QWidget* W) {
  if (!W->isWindow() || W->testAttribute(Qt::WA_DontShowOnScreen)) return false;
  const Qt::WindowType Type = W->windowType();
  if (Type != Qt::Window && Type != Qt::Dialog && Type != Qt::Tool && Type != Qt::Sheet)
    return false;
  return !(W->windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint));
}

// The free area of the screen the window is on, or (for one not shown yet) of the screen that
// holds the middle of Place, when one does: a window kept on a second screen goes back there.
TScreenArea FreeAreaFor(const QWidget* Form, const QRect& Place = QRect()) {
  const QScreen* Screen =
      Place.isValid() && !Form->isVisible() ? QGuiApplication::screenAt(Place.center()) : nullptr;
  if (Screen == nullptr) Screen = Form->screen();
  if (Screen == nullptr) Screen = QGuiApplication::primaryScreen();
  const QRect A = Screen ? Screen->availableGeometry() : QRect(0, 0, 1024, 768);
  return {A.left(), A.top(), A.width(), A.height()};
}

// The frame assumed for Form before the window system has framed it: that of another shown
// window in the normal state (one window manager frames them alike), else the one seen last, else
// an allowance; its own once it has one.
TFrameMargins FrameMarginsFor(const QWidget* Form) {
  if (Form && FrameKnown(Form) && NormalState(Form)) return MarginsOf(Form);
  for (const QWidget* W : QApplication::topLevelWidgets())
    if (W != Form && W->isVisible() && Framed(W) && NormalState(W) && FrameKnown(W))
      return MarginsOf(W);
  return AssumedFrame.value_or(FrameAllowance);
}

// Brings a window's frame (M thick) inside the free area, its corner at Corner or as near as the
// area allows: by the frame's corner once the window system has framed the window, else by the
// inside, which a native window takes its place as until then. The corner it went to.
QPoint FitFrame(QWidget* W, QPoint Corner, const TFrameMargins& M) {
  const TFormGeometry P =
      PlaceFormOnScreen({Corner.x(), Corner.y(), W->width(), W->height()}, std::nullopt,
                        std::nullopt, std::nullopt, std::nullopt, 0, 0, FreeAreaFor(W), M);
  if (P.Width != W->width() || P.Height != W->height()) W->resize(P.Width, P.Height);
  const QPoint To(P.Left, P.Top);
  if (FrameKnown(W)) {
    if (W->pos() != To) W->move(To);
  } else {
    const QPoint Inside = To + QPoint(M.Left, M.Top);
    if (W->geometry().topLeft() != Inside) W->move(Inside);
  }
  return To;
}

// Keeps a window inside the free area at each show: before the window system maps it, with the
// frame it is assumed to get; once it is framed, with its own (a window manager's frame may be
// thicker than assumed, and the window framework places a dialog it centres by a frame it
// guesses). Also remembers where a window placed by its frame's corner before it was framed is
// meant to have that corner.
class TFrameCheck : public QObject {
 public:
  explicit TFrameCheck(QWidget* Form) : QObject(Form), FForm(Form) {
    setObjectName(Name());
    FTimer.setInterval(kLookIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, [this] { Look(); });
  }
  static QString Name() { return QStringLiteral("WindowFrameCheck"); }
  static TFrameCheck* Of(const QWidget* Form) {
    return Form->findChild<TFrameCheck*>(Name(), Qt::FindDirectChildrenOnly);
  }
  static TFrameCheck& For(QWidget* Form) {
    TFrameCheck* C = Of(Form);
    return C ? *C : *new TFrameCheck(Form);
  }

  // The window, not framed yet, was placed with its frame's corner at Corner (by that corner,
  // or by its inside where the assumed frame leaves it): the place it is stored with, taken again
  // with the real frame.
  void Mark(QPoint Corner) {
    FMeant = Corner;
    FMeantAt = FForm->geometry().topLeft();
  }
  // The corner meant, while nothing else has moved the window.
  std::optional<QPoint> MeantCorner() const {
    if (FMeant && FForm->geometry().topLeft() == FMeantAt) return FMeant;
    return std::nullopt;
  }

  // The window was closed: where its frame was and how large its inside, for the next show.
  void Hidden() {
    const QWidget* W = FForm;
    FLeftAt.reset();
    if (NormalState(W) && FrameKnown(W)) FLeftAt = QRect(W->pos(), W->size());
  }

  // The window is about to be mapped (its native window exists, its place for this show is set).
  void BeforeMap() {
    QWidget* W = FForm;
    const std::optional<QRect> LeftAt = std::exchange(FLeftAt, std::nullopt);
    // The size the layout asks for now, not after the map: a window growing then would push its
    // frame out of the area again.
    if (QLayout* L = W->layout()) L->activate();
    if (NormalState(W)) {
      if (FrameKnown(W)) {
        // Shown again: as it was when closed, unless the program has placed or sized it since.
        // The window framework centres a dialog on its owner at each show (taking that place for
        // the frame's corner now, for the inside's at the first show) and gives a window never
        // sized by the program its layout's size again, dropping what the user made of it.
        if (LeftAt && !W->testAttribute(Qt::WA_Resized) && W->size() != LeftAt->size())
          W->resize(LeftAt->size());
        const bool Placed = W->testAttribute(Qt::WA_Moved);
        FitFrame(W, LeftAt && !Placed ? LeftAt->topLeft() : W->pos(), MarginsOf(W));
      } else if (const std::optional<QPoint> Meant = MeantCorner()) {
        Mark(FitFrame(W, *Meant, FrameMarginsFor(W)));
      } else if (W->testAttribute(Qt::WA_Moved) || qobject_cast<const QDialog*>(W)) {
        // Placed after its native window was made (a dialog the window framework centres, by
        // a frame it guesses): placed by its inside.
        const TFrameMargins M = FrameMarginsFor(W);
        FitFrame(W, W->geometry().topLeft() - QPoint(M.Left, M.Top), M);
      } else {
        // Placed by the window system: only its size is for us.
        const TFrameMargins M = FrameMarginsFor(W);
        const TFormGeometry P =
            PlaceFormOnScreen({0, 0, W->width(), W->height()}, std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt, 0, 0, FreeAreaFor(W), M);
        if (P.Width != W->width() || P.Height != W->height()) W->resize(P.Width, P.Height);
      }
    }
    Watch();
  }

  // Looks at the window until the window system has framed it (again), then keeps the frame
  // inside the free area: after a show, or the return from the maximised state to a normal place
  // that a larger screen or another frame left.
  void Watch() {
    FClock.start();
    FExposedAt = -1;
    FStill = 0;
    FLast = QRect();
    FTimer.start();
  }

 private:
  void Look() {
    QWidget* W = FForm;
    const QWindow* Handle = W->windowHandle();
    if (!W->isVisible() || FClock.elapsed() > kExposeWaitMs) {
      FTimer.stop();
      return;
    }
    if (Handle == nullptr || !Handle->isExposed()) return;
    if (!FrameKnown(W)) {
      if (FExposedAt < 0) {
        // On the screen without a frame told (a window manager tells it before it maps a
        // window; without one there is none): the window is its own frame, brought inside at
        // once.
        FExposedAt = FClock.elapsed();
        FMeant.reset();
        if (NormalState(W)) FitFrame(W, W->pos(), TFrameMargins{});
      } else if (FClock.elapsed() - FExposedAt > kFrameWaitMs) {
        FTimer.stop();
      }
      return;
    }
    // The window system may still be answering the show: the frame is taken once it keeps still.
    const QRect Frame = W->frameGeometry();
    if (Frame != FLast) {
      FLast = Frame;
      FStill = 0;
      return;
    }
    if (++FStill < 2) return;
    FTimer.stop();
    if (!NormalState(W)) return;
    const TFrameMargins M = MarginsOf(W);
    AssumedFrame = M;
    FitFrame(W, MeantCorner().value_or(W->pos()), M);
    FMeant.reset();
  }

  QWidget* FForm;
  std::optional<QRect> FLeftAt;
  std::optional<QPoint> FMeant;
  QPoint FMeantAt;
  QTimer FTimer;
  QElapsedTimer FClock;
  qint64 FExposedAt = -1;
  int FStill = 0;
  QRect FLast;
};

class TPlacementGuard : public QObject {
 public:
  explicit TPlacementGuard(QObject* Parent) : QObject(Parent) { setObjectName(Name()); }
  static QString Name() { return QStringLiteral("WindowPlacementGuard"); }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // A window's native window shows after the window's own show handlers have placed it (a
    // dialog centres itself there) and before the window system maps it.
    if (Event->type() == QEvent::Show && Watched->isWindowType()) {
      const auto* Native = static_cast<QWindow*>(Watched);
      for (QWidget* W : QApplication::topLevelWidgets())
        if (W->windowHandle() == Native && Framed(W)) TFrameCheck::For(W).BeforeMap();
    } else if (Event->type() == QEvent::Hide && !Event->spontaneous() && Watched->isWidgetType()) {
      // Closed or hidden by the program; a window the window system minimises stays shown.
      auto* W = static_cast<QWidget*>(Watched);
      if (Framed(W)) TFrameCheck::For(W).Hidden();
    } else if (Event->type() == QEvent::WindowStateChange && Watched->isWidgetType()) {
      auto* W = static_cast<QWidget*>(Watched);
      const auto* Change = static_cast<QWindowStateChangeEvent*>(Event);
      const Qt::WindowStates Large = Qt::WindowMaximized | Qt::WindowFullScreen;
      if ((Change->oldState() & Large) && NormalState(W) && W->isVisible() && Framed(W))
        TFrameCheck::For(W).Watch();
    }
    return false;
  }
};

// Where the window's frame has (or will have) its corner.
QPoint FrameCorner(const QWidget* Form) {
  if (const TFrameCheck* C = TFrameCheck::Of(Form))
    if (const std::optional<QPoint> Meant = C->MeantCorner()) return *Meant;
  // A window moved before it has a native window, or framed, is placed by its frame's corner.
  return Form->pos();
}

TFormGeometry CurrentPlacement(QWidget* Form) {
  // A window not sized yet takes its layout's size at its show: placed with that size, it is
  // not pushed off the screen by growing afterwards.
  if (!Form->isVisible() && !Form->testAttribute(Qt::WA_Resized)) Form->adjustSize();
  const QPoint Corner = FrameCorner(Form);
  return {Corner.x(), Corner.y(), Form->width(), Form->height()};
}

void MoveFrameTo(QWidget* Form, QPoint Corner, const TFrameMargins& Assumed) {
  if (Form->testAttribute(Qt::WA_WState_Created) && !FrameKnown(Form)) {
    // A native window made before its first show takes a place as its inside's: the inside goes
    // where the assumed frame leaves it, the frame to its corner once the real one is known.
    Form->move(Corner + QPoint(Assumed.Left, Assumed.Top));
    TFrameCheck::For(Form).Mark(Corner);
  } else {
    Form->move(Corner);
    if (!FrameKnown(Form)) TFrameCheck::For(Form).Mark(Corner);
  }
}

void Place(QWidget* Form, std::optional<int32_t> Left, std::optional<int32_t> Top,
           std::optional<int32_t> Width, std::optional<int32_t> Height, int32_t MinWidth,
           int32_t MinHeight) {
  if (!NormalState(Form)) return;
  const TFrameMargins Frame = FrameMarginsFor(Form);
  const TFormGeometry Was = CurrentPlacement(Form);
  const QRect Meant(Given(Left) ? *Left : Was.Left, Given(Top) ? *Top : Was.Top,
                    Given(Width) ? *Width : Was.Width, Given(Height) ? *Height : Was.Height);
  const TFormGeometry P = PlaceFormOnScreen(Was, Left, Top, Width, Height, MinWidth, MinHeight,
                                            FreeAreaFor(Form, Meant), Frame);
  if (P.Width != Was.Width || P.Height != Was.Height) Form->resize(P.Width, P.Height);
  // A stored place is kept against the window system's own placing; a window it places (a
  // dialog centred on its owner) is left to it, and checked once shown.
  const QPoint To(P.Left, P.Top);
  if (Given(Left) || Given(Top) ||
      (Form->testAttribute(Qt::WA_Moved) && To != QPoint(Was.Left, Was.Top)))
    MoveFrameTo(Form, To, Frame);
  else if (Form->testAttribute(Qt::WA_Moved) && !Form->testAttribute(Qt::WA_WState_Created) &&
           !FrameKnown(Form))
    // Moved before it has a native window: placed by its frame's corner.
    TFrameCheck::For(Form).Mark(To);
}

// What the window framework's saved geometry of a window holds (its third form, the one that
// keeps the inside's own rectangle): the frame and the inside as they were, the inside of the
// normal state (for a maximised or full-screen window), and the state.
struct TSavedGeometry {
  QRect Frame, Normal, Inside;
  bool Maximized = false, FullScreen = false;
};

std::optional<TSavedGeometry> ReadSavedGeometry(const QByteArray& Saved) {
  QDataStream In(Saved);
  In.setVersion(QDataStream::Qt_4_0);
  quint32 Magic = 0;
  quint16 Major = 0, Minor = 0;
  In >> Magic >> Major >> Minor;
  if (Magic != 0x1D9D0CB || Major != 3) return std::nullopt;
  TSavedGeometry G;
  qint32 ScreenNumber = 0, ScreenWidth = 0;
  quint8 Maximized = 0, FullScreen = 0;
  In >> G.Frame >> G.Normal >> ScreenNumber >> Maximized >> FullScreen >> ScreenWidth >> G.Inside;
  if (In.status() != QDataStream::Ok || !G.Normal.isValid() || !G.Inside.isValid())
    return std::nullopt;
  // Far beyond any screen is no saved place (and would overflow the sums below).
  constexpr int Far = 1 << 24;
  for (const QRect& R : {G.Frame, G.Normal, G.Inside})
    for (const int V : {R.left(), R.top(), R.right(), R.bottom()})
      if (V < -Far || V > Far) return std::nullopt;
  G.Maximized = Maximized != 0;
  G.FullScreen = FullScreen != 0;
  return G;
}

// The frame of a window saved in the normal state, when it is a likely one.
std::optional<TFrameMargins> SavedFrame(const TSavedGeometry& G) {
  if (G.Maximized || G.FullScreen) return std::nullopt;
  const TFrameMargins M{G.Inside.left() - G.Frame.left(), G.Inside.top() - G.Frame.top(),
                        G.Frame.right() - G.Inside.right(), G.Frame.bottom() - G.Inside.bottom()};
  for (const int32_t Side : {M.Left, M.Top, M.Right, M.Bottom})
    if (Side < 0 || Side > 100) return std::nullopt;
  return M;
}

}  // namespace

void KeepFormOnScreen(QWidget* Form, int32_t MinWidth, int32_t MinHeight) {
  if (Form)
    Place(Form, std::nullopt, std::nullopt, std::nullopt, std::nullopt, MinWidth, MinHeight);
}

bool RestoreFormGeometry(QWidget* Form, const QByteArray& Saved, int32_t MinWidth,
                         int32_t MinHeight) {
  if (!Form) return false;
  const std::optional<TSavedGeometry> G = ReadSavedGeometry(Saved);
  if (!G) return false;
  const Qt::WindowStates Kept =
      Form->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
  Form->setWindowState(Kept);
  if (const std::optional<TFrameMargins> Frame = SavedFrame(*G)) {
    // The frame the window system drew last time stands for the one it will draw, and goes back
    // where it was.
    AssumedFrame = *Frame;
    Form->resize(G->Inside.size());
    MoveFrameTo(Form, G->Frame.topLeft(), *Frame);
    KeepFormOnScreen(Form, MinWidth, MinHeight);
    return true;
  }
  // Maximised or full screen: the window framework keeps the inside of the normal state for the
  // return to it; that too lies in the free area.
  const TFrameMargins Frame = FrameMarginsFor(Form);
  const QRect& Normal = G->Normal;
  const TFormGeometry P = PlaceFormOnScreen(
      {Normal.left() - Frame.Left, Normal.top() - Frame.Top, Normal.width(), Normal.height()},
      std::nullopt, std::nullopt, std::nullopt, std::nullopt, MinWidth, MinHeight,
      FreeAreaFor(Form, Normal), Frame);
  Form->setGeometry(P.Left + Frame.Left, P.Top + Frame.Top, P.Width, P.Height);
  Form->setWindowState(Kept | (G->FullScreen ? Qt::WindowFullScreen : Qt::WindowMaximized));
  return true;
}

void RestoreFormPlacement(QWidget* Form, TFormStorage* Storage, const QString& LeftName,
                          const QString& TopName, const QString& WidthName,
                          const QString& HeightName, int32_t MinWidth, int32_t MinHeight) {
  if (!Form || !Storage) return;
  Place(Form, StoredInteger(*Storage, LeftName), StoredInteger(*Storage, TopName),
        StoredInteger(*Storage, WidthName), StoredInteger(*Storage, HeightName), MinWidth,
        MinHeight);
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

void InstallWindowPlacementGuard() {
  if (!qApp ||
      qApp->findChild<QObject*>(TPlacementGuard::Name(), Qt::FindDirectChildrenOnly) != nullptr)
    return;
  qApp->installEventFilter(new TPlacementGuard(qApp));
}

void InstallFormStorageMessages() {
  // A stored value that cannot be read is a failure to report.
  SetFormStorageMessageHandler([](const QString& Text) { ShowErrorMessage(Text); });
}
