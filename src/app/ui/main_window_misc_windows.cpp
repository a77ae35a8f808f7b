// The smaller windows and services of the main window: the texture paths window, the About box,
// the primitive page's place, the hover-opened drop-down buttons and the hint line of the status
// bar.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "app/data_paths.h"
#include "app/primitive_box_commands.h"
#include "app/texture_paths.h"
#include "app/ui/about_box.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/main_window_host.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/texture_paths_editor.h"
#include "app/ui/work_point_controller.h"
#include "app/work_point_commands.h"
#include "common/core_routines.h"
#include "common/ui/rotation_edit_frame.h"
#include "engine/render/lines_points.h"
#include "morph/ui/morph_controller.h"
#include "primitives/primitive_box_placement.h"
#include "primitives/script_bridge.h"
#include "primitives/ui/primitive_page.h"
#include "primitives/ui/primitive_page_controller.h"
#include "skeleton/ui/bone_display_controller.h"

// Events the main window watches for these services: the drop-down buttons' hover and the
// application's hints.
class TForm1::TMiscWindowsFilter final : public QObject {
 public:
  explicit TMiscWindowsFilter(TForm1& Form) : QObject(&Form), F(Form) {}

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
        F.Loop.SetDelayedMenu(
            [Button] {
              if (Button->isVisible() && Button->menu())
                Button->menu()->popup(Button->mapToGlobal(Button->rect().bottomLeft()));
            },
            GetTickCount32() + kDropDownDelay);
        return;
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) F.Loop.ClearDelayedMenu();
        return;
      case QEvent::MouseButtonRelease:
      case QEvent::Leave:
        F.Loop.ClearDelayedMenu();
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
  TForm1& F;
  // The panel the hint went to, whether it shows the hint now, the hint and the report it covers.
  QPointer<QLabel> FHintPanel;
  bool FHintShown = false;
  QString FHint;
  QString FReport;
};

void TForm1::BuildMiscWindows() {
  MiscFilter_ = new TMiscWindowsFilter(*this);
  qApp->installEventFilter(MiscFilter_);

  exturepaths1 = Options1->addAction(QStringLiteral("Texture paths ..."));
  exturepaths1->setObjectName(QStringLiteral("exturepaths1"));
  connect(exturepaths1, &QAction::triggered, this,
          [this] { Runner->Run([this] { exturepaths1Click(); }); });

  Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  About1 = Help1->addAction(QStringLiteral("About"));
  About1->setObjectName(QStringLiteral("About1"));
  connect(About1, &QAction::triggered, this, [this] { About1Click(); });
  FAbout = new TFAbout(this);
}

void TForm1::MiscWindowsFirstShow() {
  // The primitive page's box under the primitive list.
  Primitives_->CreatePrimitivePage();
  TPrimitivePage& Page = *Primitives_->PrimitivePage;
  // The page's own preview timer is the window's.
  delete TimerPrev;
  TimerPrev = Page.TimerPrev;
  connect(&Page, &TPrimitivePage::PlaceRequested, this, [this](int Tag) {
    Runner->Run([this, Tag] {
      if (WorkPoint_->WorkPoint1) WorkPoint_->WorkPoint1->Setonselectedpointscenter1Click(Tag);
    });
  });
  for (const char* Name : {"RxSpeedButton2", "RxSpeedButton3"}) {
    if (auto* B = findChild<QToolButton*>(QLatin1String(Name))) {
      B->setMouseTracking(true);
      MiscFilter_->Buttons << B;
    }
  }
  // The stored texture folders that exist are where textures are looked for.
  const QString Existing = ExistingPathsText(Settings.TexturePaths);
  if (!Existing.trimmed().isEmpty()) Doc->GLMaterialLibrary.TexturePaths = Existing.toStdString();
  Primitives_->ShowPrimitiveBox();
}

void TForm1::exturepaths1Click() {
  TPathesEditor Editor(this, Settings.TexturePaths);
  Editor.DefaultFolder = UserDataFolder();
  if (Editor.exec() != QDialog::Accepted) return;
  Settings.TexturePaths = Editor.ResultText();
  const QString Existing = ExistingPathsText(Settings.TexturePaths);
  std::string& Library = Doc->GLMaterialLibrary.TexturePaths;
  if (!(Existing.trimmed().isEmpty() && QString::fromStdString(Library).trimmed().isEmpty()))
    Library = Existing.toStdString();
  FormStorage1.SetValue(QStringLiteral("TexturePaths01"), Settings.TexturePaths);
  try {
    FormStorage1.Save();
  } catch (const std::exception& E) {
    SetStatusText(3, QString::fromStdString(E.what()));
  }
}

void TForm1::About1Click() {
  FAbout->Execute();
}

bool TForm1::THost::PlaceOtherEditorsTarget(int32_t Tag) {
  if (Tag == 1010) {
    Wnd.BoneDisplay_->FlyCameraToCurrentBone();
    return true;
  }
  if (Tag == 304) return Wnd.Morph_ && Wnd.Morph_->PlaceMorphBoneOnFocus();
  return Wnd.Primitives_->PlacePrimitiveBoxAt(Tag);
}
