#include "app/ui/misc_windows_controller.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>
#include <exception>

#include "app/data_paths.h"
#include "app/main_loop.h"
#include "app/shell_settings.h"
#include "app/texture_paths.h"
#include "app/ui/about_box.h"
#include "app/ui/texture_paths_editor.h"
#include "app/ui/window_services.h"
#include "common/core_routines.h"
#include "common/form_storage_helpers.h"
#include "engine/message_text.h"
#include "meshedit/command_runner.h"
#include "model/document.h"

// Events the controller watches in the whole application: the drop-down buttons' hover and the
// controls' hints.
class TMiscWindowsController::TMiscWindowsFilter final : public QObject {
 public:
  TMiscWindowsFilter(TMainLoop& Loop, QObject* Parent) : QObject(Parent), FLoop(Loop) {}

  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type Type = Event->type();
    if (auto* Button = qobject_cast<QToolButton*>(Watched); Button && Buttons.contains(Button))
      DropDownEvent(Button, Event);
    if ((Type == QEvent::Enter || Type == QEvent::Leave) && Watched->isWidgetType())
      ShowHintInStatusBar(Type == QEvent::Enter ? HintOf(static_cast<QWidget*>(Watched))
                                                : QString());
    return false;
  }

  QList<QToolButton*> Buttons;

 private:
  // Moving over a drop-down button opens its menu a quarter second later, below the button;
  // a left press, a release or leaving the button forgets it.
  void DropDownEvent(QToolButton* Button, QEvent* Event) {
    switch (Event->type()) {
      case QEvent::Enter:
      case QEvent::MouseMove:
        if (!Button->menu()) return;
        FLoop.SetDelayedMenu(
            [Button] {
              if (Button->isVisible() && Button->menu())
                Button->menu()->popup(Button->mapToGlobal(Button->rect().bottomLeft()));
            },
            GetTickCount32() + kDropDownDelay);
        return;
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) FLoop.ClearDelayedMenu();
        return;
      case QEvent::MouseButtonRelease:
      case QEvent::Leave:
        FLoop.ClearDelayedMenu();
        return;
      default:
        return;
    }
  }

  // A control's hint is its tool tip, or its parent's, on one line.
  static QString HintOf(QWidget* W) {
    for (; W != nullptr && !W->isWindow(); W = W->parentWidget())
      if (!W->toolTip().isEmpty()) return W->toolTip().simplified();
    return {};
  }

  // The active window's status bar "StatusBar1" shows the hint in its fourth panel; a window
  // without one, or with fewer panels, shows nothing. That panel also carries the commands'
  // reports, so no hint (the pointer left the control, or the control has none) brings the last
  // report back rather than an empty text: a command chosen with the mouse is read after the
  // pointer moves on.
  void ShowHintInStatusBar(const QString& Hint) {
    QWidget* Active = QApplication::activeWindow();
    auto* Bar = Active ? Active->findChild<QStatusBar*>(QStringLiteral("StatusBar1")) : nullptr;
    if (Bar == nullptr) return;
    const QList<QLabel*> Panels = Bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    if (Panels.size() < 4) return;
    QLabel* Panel = Panels[3];
    // Any text the hint did not put there is a report, written since the hint was shown.
    if (Panel != FHintPanel || !FHintShown || Panel->text() != FHint) FReport = Panel->text();
    FHintPanel = Panel;
    FHintShown = !Hint.isEmpty();
    FHint = Hint;
    Panel->setText(FHintShown ? Hint : FReport);
  }

  static constexpr uint32_t kDropDownDelay = 250;
  TMainLoop& FLoop;
  // The panel the hint went to, whether it shows the hint now, the hint and the report it covers.
  QPointer<QLabel> FHintPanel;
  bool FHintShown = false;
  QString FHint;
  QString FReport;
};

TMiscWindowsController::TMiscWindowsController(TWindowServices& Services, QMenu* Options1,
                                               QMenuBar* MenuBar)
    : Services_(Services) {
  MiscFilter_ = new TMiscWindowsFilter(Services_.Loop(), this);
  qApp->installEventFilter(MiscFilter_);

  exturepaths1 = Options1->addAction(QStringLiteral("Texture paths ..."));
  exturepaths1->setObjectName(QStringLiteral("exturepaths1"));
  connect(exturepaths1, &QAction::triggered, this,
          [this] { Services_.Runner().Run([this] { exturepaths1Click(); }); });

  Help1 = MenuBar->addMenu(QStringLiteral("&Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  About1 = Help1->addAction(QStringLiteral("About"));
  About1->setObjectName(QStringLiteral("About1"));
  connect(About1, &QAction::triggered, this, [this] { About1Click(); });
  FAbout = new TFAbout(Services_.Window());
}

TMiscWindowsController::~TMiscWindowsController() = default;

void TMiscWindowsController::MiscWindowsFirstShow() {
  for (const char* Name : {"RxSpeedButton2", "RxSpeedButton3"}) {
    if (auto* B = Services_.Window()->findChild<QToolButton*>(QLatin1String(Name))) {
      B->setMouseTracking(true);
      MiscFilter_->Buttons << B;
    }
  }
  const QString Existing = ExistingPathsText(Services_.Settings().TexturePaths);
  if (!Existing.trimmed().isEmpty())
    Services_.Document().GLMaterialLibrary.TexturePaths = Existing.toStdString();
}

void TMiscWindowsController::exturepaths1Click() {
  TShellSettings& Settings = Services_.Settings();
  TPathesEditor Editor(Services_.Window(), Settings.TexturePaths);
  Editor.DefaultFolder = UserDataFolder();
  if (Editor.exec() != QDialog::Accepted) return;
  Settings.TexturePaths = Editor.ResultText();
  const QString Existing = ExistingPathsText(Settings.TexturePaths);
  std::string& Library = Services_.Document().GLMaterialLibrary.TexturePaths;
  if (!(Existing.trimmed().isEmpty() && QString::fromStdString(Library).trimmed().isEmpty()))
    Library = Existing.toStdString();
  TFormStorage& Storage = Services_.Storage();
  Storage.SetValue(QStringLiteral("TexturePaths01"), Settings.TexturePaths);
  try {
    Storage.Save();
  } catch (const std::exception& E) {
    Services_.SetStatusText(3, QString::fromStdString(ExceptionText(E)));
  }
}

void TMiscWindowsController::About1Click() {
  FAbout->Execute();
}
