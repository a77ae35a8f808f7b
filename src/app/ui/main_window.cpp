#include "app/ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "app/avi_recorder.h"
#include "app/data_paths.h"
#include "app/file_dispatch.h"
#include "app/key_state.h"
#include "app/ui/about_box.h"
#include "app/ui/drag_controller.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/files_history_menu.h"
#include "app/ui/folders_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window_host.h"
#include "app/ui/main_window_services.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/misc_windows_controller.h"
#include "app/ui/model_page.h"
#include "app/ui/morph_preview.h"
#include "app/ui/options_controller.h"
#include "app/ui/proxy_editor_controller.h"
#include "app/ui/recorder_controller.h"
#include "app/ui/screenshots_controller.h"
#include "app/ui/selection_bar.h"
#include "app/ui/selection_modes_controller.h"
#include "app/ui/view_menu_controller.h"
#include "app/ui/view_settings_controller.h"
#include "app/ui/viewport_input_controller.h"
#include "app/ui/window_colour_picker.h"
#include "app/ui/work_point_bar.h"
#include "app/ui/work_point_controller.h"
#include "app/work_point_commands.h"
#include "common/core_routines.h"
#include "common/ui/dialogs_demo.h"
#include "common/ui/form_placement.h"
#include "common/ui/frames_demo.h"
#include "engine/render/scene_viewer.h"
#include "engine/vector_geometry.h"
#include "meshedit/command_runner.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "meshedit/point_editors.h"
#include "meshedit/ui/clone_faces_dialog.h"
#include "meshedit/ui/model_commands_controller.h"
#include "model/model_state.h"
#include "model/texture_undo.h"
#include "model/undo_history.h"
#include "morph/morph_records.h"
#include "morph/ui/morph_controller.h"
#include "morph/ui/scenario_controller.h"
#include "primitives/script_bridge.h"
#include "primitives/ui/primitive_page.h"
#include "primitives/ui/primitive_page_controller.h"
#include "primitives/ui/script_editor_controller.h"
#include "primitives/vexmo_elements.h"
#include "skeleton/ui/bone_display_controller.h"
#include "skeleton/ui/colliders_controller.h"
#include "skeleton/ui/physics_controller.h"
#include "skeleton/ui/skeleton_controller.h"
#include "texture/tx_edit.h"
#include "texture/ui/light_schemes_controller.h"
#include "texture/ui/material_page_controller.h"
#include "texture/ui/texture_editor_controller.h"
#include "texture/ui/texture_settings_controller.h"
#include "vxmfile/ui/plugins_controller.h"
#include "vxmfile/ui/plugins_menu.h"

namespace {

const char* const SettingsFileName = "vexmo3d.ini";
const char* const HistoryFileName = "Vexmo3dHistory.ini";

double SecondsNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QWidget* NewPage(QTabWidget* Pages, const char* Name, const char* Caption) {
  auto* Page = new QWidget(Pages);
  Page->setObjectName(QLatin1String(Name));
  Pages->addTab(Page, QLatin1String(Caption));
  return Page;
}

// The page's contents go into a scroll area on the page: a window lower than the contents are
// tall scrolls them instead of growing past the screen. The page stays the tab's widget.
void PutContentsInScrollArea(QWidget* Page) {
  QLayout* Contents = Page->layout();
  if (Contents == nullptr) return;
  auto* Inner = new QWidget;
  Inner->setObjectName(Page->objectName() + QStringLiteral("Contents"));
  // Takes the layout, and the widgets in it, from the page.
  Inner->setLayout(Contents);
  auto* Area = new QScrollArea(Page);
  Area->setObjectName(Page->objectName() + QStringLiteral("Scroll"));
  Area->setFrameShape(QFrame::NoFrame);
  Area->setWidgetResizable(true);
  Area->setWidget(Inner);
  auto* Layout = new QVBoxLayout(Page);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(Area);
}

// The commands of the typed words, by TTypedKeys::TWord; the others only beep.
constexpr std::array<void (*)(TForm1&), 6> TypedWordCommands{
    [](TForm1& F) { F.ViewMenu().ShowNormalsAsLine(); },
    [](TForm1& F) { F.ViewMenu().HideNormalLines(); },
    [](TForm1& F) { F.LightSchemes().ShowLightMapRays(); },
    [](TForm1& F) { F.LightSchemes().HideLightMapRays(); },
    [](TForm1& F) { F.Recorder().ShowOctreeRenderer(); },
    [](TForm1& F) { F.Recorder().HideOctreeRenderer(); }};
static_assert(TTypedKeys::twSnorm == 0 && TTypedKeys::twHnorm == 1 && TTypedKeys::twSlmray == 2 &&
              TTypedKeys::twHlmray == 3 && TTypedKeys::twSoctr == 4 && TTypedKeys::twHoctr == 5);

}  // namespace

TShellStart TShellStart::FromApplication() {
  TShellStart Start;
  Start.Arguments = QCoreApplication::arguments();
  if (!Start.Arguments.isEmpty()) Start.Arguments.removeFirst();
  return Start;
}

TForm1::TForm1(QWidget* Parent, TShellStart Start)
    : QMainWindow(Parent), Doc(std::make_unique<TDocument>()), Start_(std::move(Start)) {
  Dialogs_ = Start_.Dialogs != nullptr ? Start_.Dialogs : &DefaultDialogs_;
  Host_ = std::make_unique<THost>(*this);
  Runner = std::make_unique<TCommandRunner>(*Doc, *Host_);
  Services_ = std::make_unique<TServices>(*this);
  setObjectName(QStringLiteral("Form1"));
  SetFormCaption(QStringLiteral("Vexmo 3D"));
  resize(1280, 860);
  BuildComponents();
  BuildMenus();
  ViewMenu_ = std::make_unique<TViewMenuController>(Services(), View1);
  addToolBar(ViewMenu_->ViewToolBar);
  SelectionModes_ = std::make_unique<TSelectionModesController>(Services(), ViewMenu_->Lighting1,
                                                                Edit1, File1, Exit1);
  addToolBar(SelectionModes_->ToolBar3);
  LightSchemes_ = std::make_unique<TLightSchemesController>(
      Services(), Edit1, SelectionModes_->Lightschemes1,
      findChild<QAction*>(QStringLiteral("ToolButton10")), SelectionModes_->ToolBar3);
  WorkPoint_ = std::make_unique<TWorkPointController>(Services(), Options1);
  addToolBar(WorkPoint_->WorkPointBar);
  TextureSettings_ = std::make_unique<TTextureSettingsController>(
      Services(), Options1, FileCommands_->Saveoptions1, ViewMenu_->extureGridVisible1);
  Options_ = std::make_unique<TOptionsController>(Services(), Options1);
  ViewSettings_ = std::make_unique<TViewSettingsController>(Services(), Options1, Edit1,
                                                            TextureSettings_->extureeditor1);
  Screenshots_ =
      std::make_unique<TScreenshotsController>(Services(), View1, FileCommands_->Saveoptions1);
  Folders_ = std::make_unique<TFoldersController>(Services(), File1, FileCommands_->Addfromfile1,
                                                  SelectionModes_->ToolBar3, MiscWindows_->Help1,
                                                  MiscWindows_->About1);
  // The viewers' input: the scale drag of the primitive box starts again at every press; the
  // "Mouse" page's bend edit steps with the wheel as the view settings' edits do.
  ViewportInput_ = std::make_unique<TViewportInputController>(
      Services(), *MeshEditor_->ModelPage, SelectionModes_->SelectionMode,
      TPointMarkers{&MeshEditor_->PointPositions, &MeshEditor_->PointColors});
  connect(ViewportInput_.get(), &TViewportInputController::ViewerPressed, this,
          [this] { Primitives_->ResetScaleDrag(); });
  connect(ViewportInput_.get(), &TViewportInputController::BendExponentEditMade,
          ViewSettings_.get(), &TViewSettingsController::RxCalcEdit1MouseWheel);
  BindClocks();
  FormCreate();
  for (int I = 0; I < PageControl1->count(); ++I) PutContentsInScrollArea(PageControl1->widget(I));
  // Every window of the program opens whole on the screen, its frame included.
  InstallWindowPlacementGuard();
  FitToScreen();
  qApp->installEventFilter(this);
}

void TForm1::FitToScreen() {
  const int MinWidth = minimumSizeHint().width(), MinHeight = minimumSizeHint().height();
  if (!RestoreFormGeometry(this, StoredPlacement_, MinWidth, MinHeight))
    KeepFormOnScreen(this, MinWidth, MinHeight);
}

TForm1::~TForm1() {
  qApp->removeEventFilter(this);
  // The focus watch of the editors' gestures goes before the gestures do.
  disconnect(qApp, &QApplication::focusChanged, MeshEditor_.get(), nullptr);
  FormDestroy();
}

void TForm1::BuildComponents() {
  Splitter4 = new QSplitter(Qt::Horizontal, this);
  Splitter4->setObjectName(QStringLiteral("Splitter4"));
  Splitter4->setChildrenCollapsible(false);

  PageControl1 = new QTabWidget(Splitter4);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // Every page's tab stays in sight, as the left panel's minimum width.
  PageControl1->setUsesScrollButtons(false);
  MeshEditor_ = std::make_unique<TMeshEditorController>(Services(), PageControl1);
  TModelPage* ModelPage = MeshEditor_->ModelPage;
  ProxyEditor_ = std::make_unique<TProxyEditorController>(Services(), ModelPage);
  PageControl1->addTab(ModelPage, QStringLiteral("model"));
  TabSheet2 = NewPage(PageControl1, "TabSheet2", "material");
  TabSheet3 = NewPage(PageControl1, "TabSheet3", "primitive");
  TabSheet4 = NewPage(PageControl1, "TabSheet4", "animation");
  TabSheet17 = NewPage(PageControl1, "TabSheet17", "physics");

  // The primitive page's type list.
  Primitives_ = std::make_unique<TPrimitivePageController>(Services(), PageControl1, TabSheet3);

  PageControl7 = new QTabWidget(TabSheet4);
  PageControl7->setObjectName(QStringLiteral("PageControl7"));
  TabSheet22 = NewPage(PageControl7, "TabSheet22", "skeleton");
  TabSheet23 = NewPage(PageControl7, "TabSheet23", "morph");
  TabSheet27 = NewPage(PageControl7, "TabSheet27", "scenario");
  auto* AnimationLayout = new QVBoxLayout(TabSheet4);
  AnimationLayout->setContentsMargins(2, 2, 2, 2);
  AnimationLayout->addWidget(PageControl7);

  // The viewports take this panel's place.
  Panel30 = new QFrame(Splitter4);
  Panel30->setObjectName(QStringLiteral("Panel30"));
  Panel30->setFrameShape(QFrame::StyledPanel);
  Panel30->setAutoFillBackground(true);
  QPalette Back = Panel30->palette();
  Back.setColor(QPalette::Window, QColor(0xCC, 0xDD, 0xFF));
  Panel30->setPalette(Back);

  Splitter4->addWidget(PageControl1);
  Splitter4->addWidget(Panel30);
  Splitter4->setStretchFactor(0, 0);
  Splitter4->setStretchFactor(1, 1);
  Splitter4->setSizes({LeftPanelWidth_, width() - LeftPanelWidth_});
  setCentralWidget(Splitter4);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  const int Widths[4] = {80, 120, 420, 0};
  // The widest texts of the narrow panels: the frame rate and the mouse constraints.
  const char* Widest[4] = {"100000.0 FPS", "xyzg | s", "", ""};
  for (int I = 0; I < 4; ++I) {
    auto* Panel = new QLabel(StatusBar1);
    Panel->setFrameShape(QFrame::Panel);
    Panel->setFrameShadow(QFrame::Sunken);
    // The mouse constraints begin with a mask of three places ("x..", ".y.", "..."): in a
    // fixed-pitch font they read as places, not as a text cut short.
    if (I == 1) Panel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const int Needed = Panel->fontMetrics().size(0, QLatin1String(Widest[I])).width() +
                       2 * Panel->frameWidth() + Panel->fontMetrics().horizontalAdvance(u'x');
    if (Widths[I] > 0) Panel->setFixedWidth(std::max(Widths[I], Needed));
    // The last panel takes the rest of the bar; a long text in it is cut, it does not widen the
    // window.
    if (I == 3) Panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->addWidget(Panel, I == 3 ? 1 : 0);
    StatusPanels_[I] = Panel;
  }
  setStatusBar(StatusBar1);

  connect(PageControl1, &QTabWidget::currentChanged, this,
          [this] { Runner->Run([this] { PageControl1Change(); }); });
}

void TForm1::BuildMenus() {
  File1 = menuBar()->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  FilesHistory1 = File1->addMenu(QStringLiteral("Reopen"));
  FilesHistory1->setObjectName(QStringLiteral("FilesHistory1"));
  File1->addSeparator();
  Exit1 = File1->addAction(QStringLiteral("Exit"));
  Exit1->setObjectName(QStringLiteral("Exit1"));
  Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
  connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });

  Edit1 = menuBar()->addMenu(QStringLiteral("&Edit"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Workobject1 = Edit1->addMenu(QStringLiteral("Work object"));
  Workobject1->setObjectName(QStringLiteral("Workobject1"));
  ScopeGroup_ = new QActionGroup(this);
  ScopeGroup_->setExclusive(true);
  const struct {
    QAction** Item;
    const char* Name;
    const char* Caption;
    int Tag;
  } Scopes[] = {{&VisiblePoints1, "VisiblePoints1", "Visible points", 0},
                {&Visiblemeshes1, "Visiblemeshes1", "Visible meshes", 1},
                {&Model2, "Model2", "All meshes", 2}};
  for (const auto& S : Scopes) {
    QAction* Item = Workobject1->addAction(QLatin1String(S.Caption));
    Item->setObjectName(QLatin1String(S.Name));
    Item->setCheckable(true);
    Item->setData(S.Tag);
    ScopeGroup_->addAction(Item);
    *S.Item = Item;
  }
  VisiblePoints1->setChecked(true);
  connect(ScopeGroup_, &QActionGroup::triggered, this,
          [this](QAction* A) { VisiblePoints1Click(A); });

  MeshEditor_->BuildMeshEditMenus(Edit1);
  ModelCommands_ = std::make_unique<TModelCommandsController>(
      Services(), Edit1, MeshEditor_->Model1, MeshEditor_->Allmeshtoone1);
  Drag_ =
      std::make_unique<TDragController>(Services(), *MeshEditor_->ModelPage, MeshEditor_->Model1);
  Options1 = new QMenu(QStringLiteral("&Options"), this);
  Options1->setObjectName(QStringLiteral("Options1"));
  FileCommands_ = std::make_unique<TFileCommandsController>(Services(), File1,
                                                            FilesHistory1->menuAction(), Options1);
  // The save options' "VXM Physics Newton" and "Add many animations" are the physics and the
  // skeleton pages' commands.
  connect(FileCommands_->VXMPhysicsNewton1, &QAction::triggered, this,
          [this] { Runner->Run([this] { Physics_->VXMPhysicsNewton1Click(); }); });
  menuBar()->addMenu(Options1);
  connect(FileCommands_->Addanimations1, &QAction::triggered, this,
          [this] { Runner->Run([this] { Skeleton_->Addanimations1Click(); }); });

  View1 = menuBar()->addMenu(QStringLiteral("&View"));
  View1->setObjectName(QStringLiteral("View1"));
  Showleftpanel1 = View1->addAction(QStringLiteral("Show left panel"));
  Showleftpanel1->setObjectName(QStringLiteral("Showleftpanel1"));
  Showleftpanel1->setCheckable(true);
  Showleftpanel1->setChecked(true);
  connect(Showleftpanel1, &QAction::triggered, this, [this] { Showleftpanel1Click(); });

  BuildDeveloperMenu();
  MiscWindows_ = std::make_unique<TMiscWindowsController>(Services(), Options1, menuBar());
  Recorder_ = std::make_unique<TRecorderController>(Services(), Options1, View1);
}

void TForm1::BuildTempMainMenu() {
  Stop1 = new QAction(QStringLiteral("Stop"), this);
  Stop1->setObjectName(QStringLiteral("Stop1"));
  // "Stop" ends whichever preview plays: the morph actors or the skinned actor.
  connect(Stop1, &QAction::triggered, this, [this] {
    Runner->Run([this] {
      if (MorphPreviewPlays())
        Morph_->Button10Click();
      else
        Skeleton_->Button1Click();
    });
  });
}

void TForm1::UseTempMainMenu(bool Temp) {
  QMenuBar* Bar = menuBar();
  if (Temp) {
    // Menus taken off the bar take their shortcuts with them.
    MainMenu1_ = Bar->actions();
    for (QAction* A : MainMenu1_) Bar->removeAction(A);
    Bar->addAction(Stop1);
  } else {
    Bar->removeAction(Stop1);
    for (QAction* A : MainMenu1_) Bar->addAction(A);
    MainMenu1_.clear();
  }
}

TSkeletonController& TForm1::Skeleton() {
  return *Skeleton_;
}

// Windows with one of each edit frame and input dialog, to try them out by hand.
void TForm1::BuildDeveloperMenu() {
  Developer1 = menuBar()->addMenu(QStringLiteral("&Developer"));
  Developer1->setObjectName(QStringLiteral("Developer1"));
  QAction* Dialogs = Developer1->addAction(QStringLiteral("Input dialogs..."));
  Dialogs->setObjectName(QStringLiteral("DialogsDemo1"));
  connect(Dialogs, &QAction::triggered, this, [this] { ShowDialogsDemo(this); });
  QAction* Frames = Developer1->addAction(QStringLiteral("Edit frames..."));
  Frames->setObjectName(QStringLiteral("FramesDemo1"));
  connect(Frames, &QAction::triggered, this, [this] { ShowFramesDemo(this); });
}

class TForm1::TClocksWindow final : public TLoopWindow {
 public:
  explicit TClocksWindow(TForm1& Form) : F(Form) {}
  bool MainUpdate(double DeltaTime, double NewTime) override {
    bool Changed = false;
    F.MainUpdate(DeltaTime, NewTime, Changed);
    return Changed;
  }
  void CollectChanges() override {
    // A running command's marks wait for its end (its dialogs let the clocks run).
    if (!F.Runner->Running()) F.Doc->EmitChanges();
  }
  void ServeRequest(TChange Request) override { F.ServeDeferredRequest(Request); }
  void RedrawViewports() override {
    if (!F.Scene3D || !F.Scene3D->A4View) return;
    for (TGLSceneViewer* V : F.Scene3D->A4View->Viewers) {
      if (V != nullptr && V->isVisible()) V->update();
    }
  }
  void ReportError(const std::string& Text) override {
    F.SetStatusText(3, QString::fromStdString(Text));
  }
  void OpenFirstArgument() override { F.OpenCommandLineFile(); }
  // Point edits elsewhere leave the frames of animated meshes short or long; this puts them in
  // step within a dozen ticks.
  bool CheckMorphLengths() override {
    if (CheckMeshVertexAnims(F.Doc->MeshA1, F.Doc->MorphCols)) return false;
    F.Doc->Mark(TChange::Morph);
    return true;
  }
  void CheckListCounts() override { F.MeshEditor().CheckListCounts(); }
  double FrameRate() override { return F.MeasuredFrameRate(); }
  bool PrimitiveBoxVisible() override { return F.Primitives().PrimitiveBoxShown(); }
  void SetDashPattern(uint16_t Pattern) override { F.Primitives().SetPrimitiveBoxDash(Pattern); }
  void ShowStatus(int Panel, const QString& Text) override { F.SetStatusText(Panel, Text); }
  void Beep() override { ::Beep(); }

 private:
  TForm1& F;
};

void TForm1::BindClocks() {
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  TimerPrev = new QTimer(this);
  TimerPrev->setObjectName(QStringLiteral("TimerPrev"));
  TimerPrev->setInterval(400);
  CadencerTimer = new QTimer(this);
  CadencerTimer->setTimerType(Qt::PreciseTimer);

  auto Sync = [](QTimer* Timer, const TTimerSwitch& State) {
    Timer->setInterval(static_cast<int>(State.Interval()));
    if (State.Enabled() && !Timer->isActive()) Timer->start();
    if (!State.Enabled() && Timer->isActive()) Timer->stop();
  };
  Loop.Timer1.OnChange = [this, Sync] { Sync(Timer1, Loop.Timer1); };
  Loop.Timer2.OnChange = [this, Sync] { Sync(Timer2, Loop.Timer2); };
  Sync(Timer1, Loop.Timer1);
  Sync(Timer2, Loop.Timer2);
  connect(Timer1, &QTimer::timeout, this,
          [this] { Runner->RunTick([this] { Loop.Timer1Timer(); }); });
  connect(Timer2, &QTimer::timeout, this,
          [this] { Runner->RunTick([this] { Loop.Timer2Timer(isVisible()); }); });

  Loop.FrameClock.SetEnabled(false);
  Loop.FrameClock.OnEnabledChanged = [this](bool On) {
    // Polling at half the minimum step keeps the frame rate close to its limit.
    const int Ms = static_cast<int>(Loop.FrameClock.MinDeltaTime() * 500.0);
    CadencerTimer->setInterval(Ms < 1 ? 1 : Ms);
    if (On) {
      CadencerTimer->start();
    } else {
      CadencerTimer->stop();
    }
  };
  Loop.FrameClock.OnProgress = [this](double Dt, double T) { Loop.MainUpdate(Dt, T); };
  connect(CadencerTimer, &QTimer::timeout, this,
          [this] { Runner->RunTick([this] { Loop.FrameClock.Tick(); }); });

  // Every change mask of the document reaches the deferred-update table. Marks made outside a
  // command (a view's own handler) are taken by the next tick; a command's marks wait for its
  // end, even while one of its dialogs lets the clocks run.
  connect(Doc.get(), &TDocument::Changed, this,
          [this](TChanges Changes) { Loop.Collect(Changes); });
  connect(Doc.get(), &TDocument::ModifiedChanged, this,
          [this](bool Modified) { setWindowModified(Modified); });

  ClocksWindow_ = std::make_unique<TClocksWindow>(*this);
  Loop.SetWindow(*ClocksWindow_);

  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState S) {
    if (Destroyed_) return;
    if (S == Qt::ApplicationActive) {
      Loop.ApplicationActivate();
    } else {
      Loop.ApplicationDeactivate(false);
    }
  });
}

void TForm1::BindStoredProperties() {
  FormStorage1.BindProperty(
      QStringLiteral("PageControl1.Width"),
      [this] {
        return QString::number(PageControl1->isVisible() ? PageControl1->width() : LeftPanelWidth_);
      },
      [this](const QString& Text) {
        bool Ok = false;
        const int W = Text.toInt(&Ok);
        if (!Ok || W < 1) return;
        LeftPanelWidth_ = W;
        Splitter4->setSizes({W, qMax(1, Splitter4->width() - W)});
      });
  FormStorage1.BindProperty(
      QStringLiteral("TForm1.Placement"),
      [this] { return QString::fromLatin1(saveGeometry().toBase64()); },
      [this](const QString& Text) { StoredPlacement_ = QByteArray::fromBase64(Text.toLatin1()); });
}

void TForm1::WriteLog(const char* Text, int32_t Step, int32_t SubStep, int32_t SubStep2) {
  Log.WriteLog(Text, Step, SubStep, SubStep2);
}

void TForm1::SetFormCaption(const QString& Text) {
  // Qt shows "[*]" as "*" while the window is modified and as nothing otherwise.
  static const QString AppSuffix = QStringLiteral(" - Vexmo 3D");
  QString Title = Text;
  if (!Title.contains(QLatin1String("[*]"))) {
    const qsizetype At = Title.endsWith(AppSuffix) ? Title.size() - AppSuffix.size() : Title.size();
    Title.insert(At, QLatin1String("[*]"));
  }
  setWindowTitle(Title);
}

bool TForm1::PointsRedrawPending() const {
  return Loop.Pending().testFlag(TChange::RedrawPoints) ||
         DeferredRequests(Doc->Pending()).testFlag(TChange::RedrawPoints);
}

QString TForm1::ShownCaption() const {
  QString Title = windowTitle();
  Title.replace(QLatin1String("[*]"), isWindowModified() ? QStringLiteral("*") : QString());
  return Title;
}

void TForm1::SetStatusText(int Panel, const QString& Text) {
  if (Panel >= 0 && Panel < 4) StatusPanels_[Panel]->setText(Text);
}

QString TForm1::StatusText(int Panel) const {
  return Panel >= 0 && Panel < 4 ? StatusPanels_[Panel]->text() : QString();
}

void TForm1::FormCreate() {
  BeepEnabled = true;
  const QString LaunchFolder = QDir::currentPath();
  if (!Start_.Arguments.isEmpty() && IsSaveModeArgument(Start_.Arguments.first())) {
    Log.Open(QDir(LaunchFolder).filePath(QStringLiteral("log.txt")));
  }
  WriteLog("FormCreate", 1);

  CameraMotion = TCameraMotion{};
  FileCommands_->OpenDialog1Filter = QLatin1String(OpenDialogFilter);
  WriteLog("FormCreate", 2);
  WriteLog("FormCreate", 3);

  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // A file named on the command line is taken relative to the launch folder, which is left now.
  if (!Start_.Arguments.isEmpty() && !IsSaveModeArgument(Start_.Arguments.first())) {
    CommandLineFile_ = QDir(LaunchFolder).absoluteFilePath(Start_.Arguments.first());
  }
  ProgramFolder = ExecutableFolder();
  DialogsInitialFolder = ProgramFolder;
  QDir::setCurrent(ProgramFolder);
  WriteLog("FormCreate", 4);

  for (int Step = 5; Step <= 16; ++Step) {
    if (Step == 5) CreateViewports();
    if (Step == 12) CreateScriptBridge();                   // the script bridge
    if (Step == 13) Primitives_->CreatePrimitivePresets();  // "primitives.bin"
    if (Step == 16) {                                       // "pluglist.ini"
      Plugins1 = new QMenu(QStringLiteral("Plugins"), this);
      Plugins1->setObjectName(QStringLiteral("Plugins1"));
      menuBar()->insertMenu(Developer1 != nullptr ? Developer1->menuAction() : nullptr, Plugins1);
      Plugins_ = std::make_unique<TPluginsController>(Services(), Plugins1, Developer1);
    }
    if (Step == 10) {
      Doc->MeshCur = -1;
      Doc->FaceCur = -1;
    }
    WriteLog("FormCreate", Step);
  }

  MeshEditor_->InstallMeshEditorHooks();
  FileCommands_->InstallFileDispatch(MeshEditor().ModelFileName);
  // The skeleton page and the skeletal actor.
  Skeleton_ = std::make_unique<TSkeletonController>(Services(), TabSheet22, Options1,
                                                    FileCommands_->Showstatistic1);
  BuildTempMainMenu();
  BoneDisplay_ = std::make_unique<TBoneDisplayController>(Services(), PageControl1, PageControl7);
  // The mesh editor's markers make way for the bones on the same page switches.
  for (QTabWidget* Pages : {PageControl1, PageControl7})
    connect(Pages, &QTabWidget::currentChanged, this, [this] { ShowMeshMarkers(); });
  Colliders_ =
      std::make_unique<TCollidersController>(Services(), TabSheet22, PageControl1, PageControl7);
  Physics_ = std::make_unique<TPhysicsController>(Services(), PageControl1, TabSheet17,
                                                  FileCommands_->VXMPhysicsNewton1);
  Loop.ActiveTimerInterval = Loop.Timer1.Interval();
  WriteLog("FormCreate end", 17);

  // Storages without a message hook of their own show their read errors in a message box.
  InstallFormStorageMessages();
  FormStorage1.SetFileName(CompanionFilePath(QLatin1String(SettingsFileName)));
  DeclareStoredValues(FormStorage1);
  FormStorage1.OnError = [this](const QString& Message) { Dialogs_->ShowError(this, Message); };
  FormStorage1.Load();
  BindStoredProperties();
  FormStorage1.RestoreProperties();
  ColourPicker_ = std::make_unique<TWindowColourPicker>(Services());
}

void TForm1::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  if (FirstShowPending) Runner->Run([this] { FormShow(); });
}

void TForm1::FormShow() {
  if (!FirstShowPending) return;
  FirstShowPending = false;
  WriteLog("FirstFormShow", 1);
  CreateTextureEditor();
  TextureEditor_->CreateTextureUndo();
  MeshEditor_->CreateMeshEditor(TextureEditor_->UndoTx1.get());
  connect(Doc.get(), &TDocument::Changed, this,
          [this](TChanges Changes) { FollowDocumentChanges(Changes); });
  MeshEditor_->ShowFirstModel();
  InstallEditingCommands();
  FileCommands_->CreateFileCommands(TextureEditor_ ? TextureEditor_->UndoTx1.get() : nullptr);
  // The About box names the instruction set of the vector math.
  if (TFAbout* About = MiscWindows_->FAbout)
    About->VectorMathMode = QLatin1String(GeometryOptimizationMode());
  WriteLog("FirstFormShow", 2);
  WriteLog("FirstFormShow", 3);
  Doc->Mark(TChange::RedrawTriangles);
  WriteLog("FirstFormShow", 4);

  ReadFirstShowSettings(FormStorage1, Settings,
                        [this](int Step, int Sub) { WriteLog("FirstFormShow", Step, Sub); });
  Loop.FrameClock.SetMinDeltaTime(Settings.MinDeltaTime());
  if (MeshEditor().UndoA1) MeshEditor().UndoA1->MaxLengthSetting = Settings.UndoMaxLength;
  ApplyViewSettings();
  WorkPoint_->WorkPointFirstShow();
  // The primitive page's box under the primitive list; the page's own preview timer is the
  // window's.
  Primitives_->CreatePrimitivePage();
  TPrimitivePage& PrimitivePage = *Primitives_->PrimitivePage;
  delete TimerPrev;
  TimerPrev = PrimitivePage.TimerPrev;
  connect(&PrimitivePage, &TPrimitivePage::PlaceRequested, this, [this](int Tag) {
    Runner->Run([this, Tag] {
      if (WorkPoint_->WorkPoint1) WorkPoint_->WorkPoint1->Setonselectedpointscenter1Click(Tag);
    });
  });
  MiscWindows_->MiscWindowsFirstShow();
  Primitives_->ShowPrimitiveBox();
  ViewportInput_->CreateViewportInput(Primitives_->GLFreeFormPrev);
  Drag_->CreateDragServices();
  MeshEditor_->InstallMsGaps();
  ProxyEditor_->CreateProxyEditor();
  if (TabSheet23 && !Morph_)
    Morph_ = std::make_unique<TMorphController>(Services(), TabSheet23, PageControl1, PageControl7,
                                                ViewSettings_->Pointsvisible1);
  if (TabSheet27 && !Scenario_)
    Scenario_ = std::make_unique<TScenarioController>(Services(), *TabSheet27, *PageControl7);
  Primitives_->CreatePrimitiveGenerator();
  Physics_->PhysicsFirstShow();
  WriteLog("FirstFormShow", 9);
  WriteLog("FirstFormShow", 10);

  FilesHistory = std::make_unique<TFilesHistory>();
  FilesHistoryMenu_ = std::make_unique<TFilesHistoryMenu>(*FilesHistory, FilesHistory1);
  FilesHistory->LoadFromFile(FindCompanionFile(QLatin1String(HistoryFileName)));
  connect(
      FilesHistory.get(), &TFilesHistory::OpenFileRequested, this,
      [this](const QString& FileName, const QString& Extra) { OpenFromHistory(FileName, Extra); });
  FilesHistory->UpdateMenu();
  WriteLog("FirstFormShow", 11);
  WriteLog("FirstFormShow", 12);
  LightSchemes_->CreateLightSchemeWindow();
  WriteLog("FirstFormShow", 13);
  Primitives_->CreateScriptTypeLabel();
  ScriptEditor_->CreateScriptEditor();
  WriteLog("FirstFormShow", 14);

  Loop.Timer1.SetEnabled(true);
  Loop.FrameClock.SetEnabled(true);
  WriteLog("FirstFormShow end", 15);

  if (PageControl1->currentWidget() != MeshEditor_->ModelPage) PageControl1Change();

  // A file named on the command line opens once the empty window is on screen, not a status
  // tick later.
  if (!CommandLineFile_.isEmpty() && Scene3D) {
    connect(
        Scene3D->Viewer, &QOpenGLWidget::frameSwapped, this,
        [this] {
          QTimer::singleShot(0, this, [this] {
            Runner->RunTick([this] { Loop.OpenFirstArgumentOnce(isVisible()); });
          });
        },
        Qt::SingleShotConnection);
  }
}

QString TForm1::ExitQuestion() const {
  // The same question always; a model with unsaved changes says so first, as New and Open do.
  return Doc->IsModified() ? QStringLiteral("The model has unsaved changes. Exit anyway ?")
                           : QStringLiteral("Exit anyway ?");
}

void TForm1::closeEvent(QCloseEvent* Event) {
  // Closing goes ahead only once the user agreed, here or with Esc before.
  if (ExitConfirmed || Dialogs_->ConfirmYesNo(this, ExitQuestion())) {
    Event->accept();
  } else {
    Event->ignore();
  }
}

void TForm1::FormDestroy() {
  if (Destroyed_) return;
  Destroyed_ = true;
  try {
    WriteLog("FormDestroy", 1);
    WriteLog("FormDestroy", 2);
    Loop.StopAll();
    TimerPrev->stop();
    setEnabled(false);
    for (int Step = 3; Step <= 9; ++Step) {
      WriteLog("FormDestroy", Step);
      if (Step == 4 && Skeleton_) Skeleton_->FormDestroyBoneAnimFund();
      if (Step == 7) LightSchemes_->FormDestroyLightMapWindow();
      if (Step == 8) LightSchemes_->FormDestroyLightSchemes();
      if (Step == 9) Recorder_->FormDestroyRecorder();
    }
    // The line tells which views are about to go, so it is written while they still exist.
    const bool AxisViews = Scene3D && Scene3D->A4View && Scene3D->A4View->Viewers[3] != nullptr;
    WriteLog(AxisViews ? "FormDestroy witho orthogonal" : "FormDestroy no orthogonal", 10);
    // The axis views go here; the scene itself goes with the window's members, after the
    // editors that fill its displays.
    if (Scene3D) Scene3D->A4View.reset();
    for (int Step = 11; Step <= 18; ++Step) {
      WriteLog("FormDestroy", Step);
      if (Step == 15) FreeScriptBridge();  // the script bridge
      if (Step == 16) Primitives_->SavePrimitivePresetsFile();
      if (Step == 18) Plugins_->FreePluginsMenu();  // "pluglist.ini"
    }
    WriteLog("FormDestroy", 19);
    if (FilesHistory) {
      EnsureUserDataFolder();
      FilesHistory->SaveToFile(CompanionFilePath(QLatin1String(HistoryFileName)));
    }
    if (ColourPicker_) ColourPicker_->FreeColorDialog();
    WriteLog("FormDestroy", 20);
    WriteLog("FormDestroy", 21);
    Folders_->FormDestroyFolderView();
    FilesHistoryMenu_.reset();
    FilesHistory.reset();
    WriteLog("FormDestroy TxEd1.Free", 22);
    WriteLog("FormDestroy MsEd1.Free", 23);
    WriteLog("FormDestroy FormOpt1.Free", 24);
    Options_->FormDestroyOptionsWindow();
    if (ScriptEditor_) ScriptEditor_->FreeScriptEditor();
    MeshEditor_->FormDestroyMsGaps();
    ProxyEditor_->FreeProxyEditor();
    FormStorage1.CollectProperties();
    EnsureUserDataFolder();
    FormStorage1.Save();
    WriteLog("FormDestroy end", 25);
    WriteLog("All okey");
  } catch (...) {
    try {
      WriteLog("FormDestroy error terminate.");
    } catch (...) {
      // The log itself failed; nothing more can be told.
    }
  }
  Log.Close();
}

void TForm1::CreateScriptBridge() {
  ScriptEditor_ = std::make_unique<TScriptEditorController>(Services());
  ScriptEditor_->CreateScriptBridge(Primitives_->PrimScratchMesh);
  Primitives_->AttachScriptBridge(ScriptEditor_->DWSPrim.get());
  // "Save and run" of the editor runs on the primitive page; the page's "View selected script"
  // shows the editor; a new script file lists the scripts again.
  connect(ScriptEditor_.get(), &TScriptEditorController::SaveAndRunRequested, this,
          [this](const std::string& File) { Primitives_->RunEditedScript(File); });
  connect(ScriptEditor_.get(), &TScriptEditorController::ScriptListChanged, this,
          [this] { Primitives_->ScriptListChanged(); });
  connect(Primitives_.get(), &TPrimitivePageController::ScriptEditorRequested, ScriptEditor_.get(),
          &TScriptEditorController::ShowScriptEditor);
}

void TForm1::FreeScriptBridge() {
  // The page outlives the bridge: it runs no script once the bridge is gone.
  Primitives_->DetachScriptBridge();
  if (ScriptEditor_) ScriptEditor_->FreeScriptBridge();
}

bool TForm1::eventFilter(QObject* Watched, QEvent* Event) {
  ViewportInput_->ViewportInputEvent(Watched, Event);
  if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType()) {
    return QMainWindow::eventFilter(Watched, Event);
  }
  // A key event is offered to the focus widget first (to the window when none has the focus),
  // then to its parents; it is looked at once, on its first delivery, for this window only.
  auto* Target = static_cast<QWidget*>(Watched);
  if (Target->window() != this) return QMainWindow::eventFilter(Watched, Event);
  auto* Key = static_cast<QKeyEvent*>(Event);
  // The offers to the parents are told by the press's way up, not by the focus: a question
  // asked on the first delivery takes the focus away.
  TKeyOnItsWay& Way = KeyOnItsWay_;
  const bool OnItsWayUp = Event == Way.Event && Key->timestamp() == Way.Time && Way.At &&
                          Way.At != Target && Target->isAncestorOf(Way.At);
  Way = {Event, Key->timestamp(), Target};
  if (OnItsWayUp) return QMainWindow::eventFilter(Watched, Event);
  QWidget* Focus = QApplication::focusWidget();
  const bool FirstDelivery =
      Focus != nullptr && Focus->window() == this ? Target == Focus : Target == this;
  if (!FirstDelivery) return QMainWindow::eventFilter(Watched, Event);
  QChar Char;
  if (Key->key() == Qt::Key_Escape) {
    Char = QChar(27);
  } else if (Key->text().size() == 1 && Key->text()[0].isPrint()) {
    Char = Key->text()[0];
  } else {
    return QMainWindow::eventFilter(Watched, Event);
  }
  bool Swallowed = false;
  Runner->Run([&] { Swallowed = FormKeyPress(Char, Key->modifiers()); });
  return Swallowed || QMainWindow::eventFilter(Watched, Event);
}

bool TForm1::FormKeyPress(QChar Key, Qt::KeyboardModifiers Modifiers) {
  bool Swallowed = false;
  if (Key.unicode() == 27 && !(Modifiers & Qt::ShiftModifier)) {
    if (Dialogs_->ConfirmYesNo(this, ExitQuestion())) {
      ExitConfirmed = true;
      Swallowed = true;
      close();
    }
  }
  const TTypedKeys::TWord Word = TypedKeys.KeyPress(Key);
  if (Word != TTypedKeys::twNone) {
    if (const auto Command = TypedWordCommands[static_cast<size_t>(Word)]) Command(*this);
    ::Beep();
  }
  return Swallowed;
}

bool TForm1::THost::TestEnter(bool NeedMesh, bool NeedFaceGroup) {
  const TModelPageRows Rows = Wnd.MeshEditor().ModelPage->Rows();
  return TestEnterGuard(NeedMesh, NeedFaceGroup, Rows.MeshRow, Rows.MeshCount, Rows.GroupRow,
                        Rows.GroupCount, Wnd.Doc->FaceCur);
}

bool TForm1::isProxyMesh() const {
  return ::isProxyMesh(Doc->MeshA1, Doc->MeshCur);
}

bool TForm1::isMeshMesh() const {
  return ::isMeshMesh(Doc->MeshA1, Doc->MeshCur);
}

void TForm1::PageControl1Change() {
  QWidget* Page = PageControl1->currentWidget();
  if (Page == TabSheet3) Primitives_->ListScriptTypes();
  // Every page opens in the model view; the texture view is a step the user takes on a page.
  // The physics page edits in the model view only, so there the switch is locked too.
  const bool OnPhysics = Page == TabSheet17;
  if (ViewMenu_) {
    ViewMenu_->Viewtexture1->setEnabled(!OnPhysics);
    ViewMenu_->ToolButton76->setEnabled(!OnPhysics);
    ViewMenu_->LeaveTextureView();
  }
  Doc->Mark(TChange::RebuildAll);
  // The texture view shows what the page works on: the material page the material picked in
  // its list, without the face group's texture points and edges; every other page the current
  // face group's material of the checked layer, the one painting and the coordinate commands
  // change.
  const bool OnMaterials = Page == TabSheet2;
  if (Scene3D) {
    Scene3D->TexturePointsTx->Visible = !OnMaterials;
    Scene3D->TextureTrigLines->Visible = !OnMaterials;
  }
  if (TextureEditor_) TextureEditor_->ShowFaceGroupMaterialInTextureView();
  if (Scene3D && Scene3D->TextureEditorMode)
    Doc->Mark(TChanges(TChange::RedrawTexTriangles) | TChange::RedrawTexPoints);
  if (Physics_) Physics_->SetODEVisible();
  if (Page == TabSheet4) EditorHost().TestEnter(true, false);
}

void TForm1::Showleftpanel1Click() {
  if (LeftPanelShown) {
    if (PageControl1->isVisible()) {
      LeftPanelWidth_ = PageControl1->width();
      PageControl1->hide();
    }
  } else if (PageControl1->isHidden()) {
    PageControl1->show();
    Splitter4->setSizes({LeftPanelWidth_, qMax(1, Splitter4->width() - LeftPanelWidth_)});
  }
  LeftPanelShown = !LeftPanelShown;
  Showleftpanel1->setChecked(LeftPanelShown);
}

void TForm1::VisiblePoints1Click(QAction* Item) {
  if (Item != nullptr) EditScope = EditScopeFromTag(Item->data().toInt());
}

void TForm1::OpenCommandLineFile() {
  if (CommandLineFile_.isEmpty() || !QFileInfo(CommandLineFile_).isFile()) return;
  const TKeptClocks Kept(Loop, TKeptClocks::FrameClock);
  QDir::setCurrent(QFileInfo(CommandLineFile_).absolutePath());
  FileCommands_->OpenFileCommand(CommandLineFile_, false, QString(), true);
}

void TForm1::OpenFromHistory(const QString& FileName, const QString& Extra) {
  ViewMenu_->LeaveTextureView();
  // The clocks run again however the open ends.
  const TKeptClocks Kept(Loop, TKeptClocks::All);
  Loop.StopAll();
  const QString Folder = QFileInfo(FileName).absolutePath();
  QDir::setCurrent(Folder);
  DialogsInitialFolder = Folder;
  const bool Add = IsKeyDown(TStateKey::Shift);
  FileCommands_->OpenFileCommand(FileName, Add, Extra, true);
}

void TForm1::MainUpdate(double DeltaTime, double NewTime, bool& Changed) {
  ++FramesCounted_;
  // The cursor is read once a frame, and the position the drag step was taken to is the one the
  // next step starts from: a move made while the frame runs is the next frame's, never lost.
  const QPoint Cursor = CursorScreenPos();
  ViewportsMainUpdate(DeltaTime, Cursor, Changed);
  CameraMotion.LastMouseX = Cursor.x();
  CameraMotion.LastMouseY = Cursor.y();
  // The playing skeletal actor.
  if (Skeleton_) Skeleton_->SkeletalActorMainUpdate(DeltaTime, Changed);
  // The playing morph preview actors, on their parents' bones.
  if (Morph_) Morph_->MorphUpdateBoneAnims(DeltaTime, Changed);
  Physics_->PhysicsMainUpdate();
  Colliders_->CollidersMainUpdate(Changed);
  Recorder_->AviMainUpdate(NewTime, Changed);
}

double TForm1::MeasuredFrameRate() {
  const double Now = SecondsNow();
  const double Span = Now - FrameCountStart_;
  const double Rate = FrameCountStart_ > 0 && Span > 0 ? FramesCounted_ / Span : 0.0;
  FrameCountStart_ = Now;
  FramesCounted_ = 0;
  return Rate;
}
