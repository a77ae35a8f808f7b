/*
 * Adds the menu and tool bar actions for the folder browser and the help pages, and manages the
 * browser window from first use to shut-down. The first click builds the window from stored
 * settings; later clicks show the same one again. Open requests travel back from the window
 * through its host object to the controller, which stops a timer around the open and turns
 * exceptions into a false result. At shut-down the window's state must be stored before the window
 * is deleted, since the values are read from its live controls.
 */
#include "app/ui/folders_controller.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QUrl>
#include <exception>

#include "app/data_paths.h"
#include "app/main_loop.h"
#include "app/ui/folder_view.h"
#include "app/ui/main_scene.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/window_services.h"
#include "common/form_storage_helpers.h"
#include "common/ui/form_placement.h"
#include "engine/message_text.h"
#include "engine/render/scene_graph.h"
#include "model/document.h"

namespace {

// The local help page, looked for in the program data folder, and where it can be had.
const char* const kFoldersHelpFileName = "help.html";
// The file name is appended directly to this base, so it has to end with a slash.
const char* const kFoldersHelpDownloadBase = "https://vexmo3d.example.org/download/";
const char* const kFoldersHelpOnlineAddress = "https://vexmo3d.example.org/help/";

// The browser's services: opening through the controller, the camera focus and the wire frames.
class TFoldersBrowserHost final : public TFolderViewHost {
 public:
  // Both references are kept, not copied, and the browser owns this object, so the controller and
  // the services have to outlive the browser.
  TFoldersBrowserHost(TFoldersController& Folders, TWindowServices& Services)
      : Folders_(Folders), Services_(Services) {}
  bool OpenModelFile(const QString& FileName, bool Add) override {
    // Goes through the controller rather than straight to the services, so the timer is stopped
    // and an exception comes back as false instead of passing through the browser.
    return Folders_.LoadModeFromViewer(FileName, Add);
  }
  bool CanOpenModelFiles() const override { return true; }
  void FocusOnPoint(const TAffineVector& Point) override { Services_.FocusCameraOnPoint(Point); }
  bool WireFrame() const override {
    const TMainScene* Scene = Services_.Scene();
    return Scene != nullptr && Scene->WireFrame;
  }
  void PreviewsChanged() override { Services_.DrawViewportsNow(); }

 private:
  TFoldersController& Folders_;
  TWindowServices& Services_;
};

}  // namespace

TFoldersController::TFoldersController(TWindowServices& Services, QMenu* File1,
                                       QAction* AddFromFile, QToolBar* ToolBar, QMenu* Help1,
                                       QAction* About)
    : Services_(Services) {
  Foldersviewer1 = new QAction(QStringLiteral("Folders viewer"), File1);
  Foldersviewer1->setObjectName(QStringLiteral("Foldersviewer1"));
  // Beside the other ways of opening a file.
  const QList<QAction*> FileItems = File1->actions();
  const qsizetype At = FileItems.indexOf(AddFromFile);
  // Qt inserts before a given action, so the one following AddFromFile is passed. With three items
  // and AddFromFile at 1, the new item goes before item 2; at 2, or when not found (-1), null is
  // passed and the item is appended.
  File1->insertAction(At >= 0 && At + 1 < FileItems.size() ? FileItems[At + 1] : nullptr,
                      Foldersviewer1);
  connect(Foldersviewer1, &QAction::triggered, this, [this] { ToolButton130Click(); });
  ToolButton130 = new QAction(QStringLiteral("Folders"), Services_.Window());
  ToolButton130->setObjectName(QStringLiteral("ToolButton130"));
  ToolButton130->setToolTip(QStringLiteral("Folders viewer"));
  // Without a tool bar the action still exists, owned by the window, so ToolButton130 is never
  // null after construction.
  if (ToolBar) ToolBar->addAction(ToolButton130);
  connect(ToolButton130, &QAction::triggered, this, [this] { ToolButton130Click(); });

  Vexmo3Dhelp1 = new QAction(QStringLiteral("Vexmo3D help"), Help1);
  Vexmo3Dhelp1->setObjectName(QStringLiteral("Vexmo3Dhelp1"));
  Vexmo3Dhelponline1 = new QAction(QStringLiteral("Vexmo3D help online"), Help1);
  Vexmo3Dhelponline1->setObjectName(QStringLiteral("Vexmo3Dhelponline1"));
  // Both items are inserted before the same action, so the call order is the menu order: local
  // help, then online help.
  Help1->insertAction(About, Vexmo3Dhelp1);
  Help1->insertAction(About, Vexmo3Dhelponline1);
  connect(Vexmo3Dhelp1, &QAction::triggered, this, [this] { Vexmo3Dhelp1Click(); });
  connect(Vexmo3Dhelponline1, &QAction::triggered, this, [this] { Vexmo3Dhelponline1Click(); });
}

TFoldersController::~TFoldersController() = default;

void TFoldersController::ToolButton130Click() {
  TMainScene* Scene = Services_.Scene();
  // Returns before anything is made, so a later click with a scene can still build the browser.
  if (Scene == nullptr) return;
  TFormStorage& Storage = Services_.Storage();
  if (FolderView1 == nullptr) {
    FolderView1 =
        new TFolderView(Services_.Window(), Storage.StoredValue(QStringLiteral("FolderFavorites")));
    RestoreFormPlacement(FolderView1, &Storage, QStringLiteral("FolderViewPanelLeft"),
                         QStringLiteral("FolderViewPanelTop"),
                         QStringLiteral("FolderViewPanelWidth"),
                         QStringLiteral("FolderViewPanelHeight"), 50, 50);
    FolderView1->SetStayOnTop(ReadStoredBoolean(Storage, QStringLiteral("FolderViewOnTop"), true));
    const QString Start = Storage.StoredValue(QStringLiteral("FolderViewStartDir"));
    // A stored folder that has since been removed, or is now a plain file, falls back to the
    // current directory. This has to precede the first show.
    FolderView1->SetStartFolder(!Start.isEmpty() && QFileInfo(Start).isDir() ? Start
                                                                             : QDir::currentPath());
    FolderView1->SetPreview(Scene->DCFolderViewer, &Scene->GLMaterialLibrary2);
    FolderView1->SetHost(std::make_unique<TFoldersBrowserHost>(*this, Services_));
  }
  // Done on each click, not just the first, so previews look for textures in the document's
  // present paths.
  Scene->GLMaterialLibrary2.TexturePaths = Services_.Document().GLMaterialLibrary.TexturePaths;
  FolderView1->show();
  FolderView1->raise();
}

bool TFoldersController::LoadModeFromViewer(const QString& FileName, bool Add) {
  // As the menu's open does: the opened model is shown in the model view.
  Services_.LeaveTextureView();
  TMainLoop& Loop = Services_.Loop();
  // Made before the timer is disabled, while Timer2 still has its earlier state; keep this order.
  const TKeptClocks Kept(Loop, TKeptClocks::Timer2);
  Loop.Timer2.SetEnabled(false);
  bool Opened = false;
  try {
    Opened = Services_.OpenModelFile(FileName, Add);
  } catch (const std::exception& E) {
    Services_.SetStatusText(3, QString::fromLocal8Bit(ExceptionText(E)));
  } catch (...) {
    // The throw skipped the assignment, so the result is false here as well; a non-standard
    // exception carries no text to show.
    Opened = false;
  }
  return Opened;
}

void TFoldersController::FormDestroyFolderView() {
  // A browser that was never opened leaves the stored settings as they were.
  if (FolderView1 == nullptr) return;
  TFormStorage& Storage = Services_.Storage();
  // Height is stored separately below: a 400 pixel window with the thumbnail panel shown is stored
  // as 300, otherwise each session would add the panel's 100 again.
  SaveFormPlacement(FolderView1, &Storage, QStringLiteral("FolderViewPanelLeft"),
                    QStringLiteral("FolderViewPanelTop"), QStringLiteral("FolderViewPanelWidth"),
                    QString());
  // The thumbnail panel's rows are not part of the stored height.
  Storage.WriteStoredInteger(
      QStringLiteral("FolderViewPanelHeight"),
      FolderView1->height() - (FolderView1->ThumbnailPanelShown() ? 100 : 0));
  Storage.WriteStoredBoolean(QStringLiteral("FolderViewOnTop"), FolderView1->StayOnTop());
  Storage.SetValue(QStringLiteral("FolderViewStartDir"), FolderView1->Folder());
  Storage.SetValue(QStringLiteral("FolderFavorites"), FolderView1->FavoritesText());
  // Deleting a child also removes it from its parent window, so Qt won't free it twice. Clearing
  // the pointer makes a repeated call harmless and lets a later click build a new browser.
  delete FolderView1;
  FolderView1 = nullptr;
}

void TFoldersController::Vexmo3Dhelp1Click() {
  IShellDialogs& Dialogs = Services_.Dialogs();
  QWidget* Window = Services_.Window();
  const QString HelpFile = QLatin1String(kFoldersHelpFileName);
  const QString Path = QDir(ProgramDataFolder()).filePath(HelpFile);
  if (QFileInfo(Path).isFile()) {
    if (!Dialogs.OpenUrl(QUrl::fromLocalFile(Path)))
      Dialogs.ShowError(Window, QStringLiteral("Error! No program to show '") + Path +
                                    QStringLiteral("' was found. Open it in a web browser."));
    // Leaves even when no program could show the page, so the download message appears only when
    // the file is absent.
    return;
  }
  Dialogs.ShowMessage(Window, QStringLiteral("File '") + HelpFile +
                                  QStringLiteral("' is not found. Download it from url: ") +
                                  QStringLiteral("\r\n\r\n") +
                                  QLatin1String(kFoldersHelpDownloadBase) + HelpFile +
                                  QStringLiteral(" .") + QStringLiteral("\r\n\r\n") +
                                  QStringLiteral("and put in program's dirrectory."));
}

void TFoldersController::Vexmo3Dhelponline1Click() {
  Services_.Dialogs().OpenUrl(QUrl(QLatin1String(kFoldersHelpOnlineAddress)));
}
