// The folder browser's hooks in the main window (made on first use, wired to the preview holder
// and its material library, opening files through the window's open command, stored at
// shut-down) and the two Help items.

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QUrl>
#include <exception>

#include "app/data_paths.h"
#include "app/ui/folder_view.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/selection_bar.h"
#include "common/form_storage_helpers.h"
#include "common/ui/form_placement.h"
#include "engine/render/scene_graph.h"

namespace {

// The local help page, looked for in the program data folder, and where it can be had.
const char* const kHelpFileName = "help.html";
const char* const kHelpDownloadBase = "https://vexmo3d.example.org/download/";
const char* const kHelpOnlineAddress = "https://vexmo3d.example.org/help/";

// The browser's services: opening through the window, the camera focus and the wire frames.
class TFolderViewHostImpl final : public TFolderViewHost {
 public:
  explicit TFolderViewHostImpl(TForm1& Form) : F(Form) {}
  bool OpenModelFile(const QString& FileName, bool Add) override {
    return F.LoadModeFromViewer(FileName, Add);
  }
  bool CanOpenModelFiles() const override { return true; }
  void FocusOnPoint(const TAffineVector& Point) override { F.FocusCameraOnPoint(Point); }
  bool WireFrame() const override { return F.Scene3D && F.Scene3D->WireFrame; }
  void PreviewsChanged() override { F.DrawViewportsNow(); }

 private:
  TForm1& F;
};

}  // namespace

void TForm1::BuildFolderBrowserMenus() {
  Foldersviewer1 = new QAction(QStringLiteral("Folders viewer"), File1);
  Foldersviewer1->setObjectName(QStringLiteral("Foldersviewer1"));
  // Beside the other ways of opening a file.
  const QList<QAction*> FileItems = File1->actions();
  const qsizetype At = FileItems.indexOf(Addfromfile1);
  File1->insertAction(At >= 0 && At + 1 < FileItems.size() ? FileItems[At + 1] : nullptr,
                      Foldersviewer1);
  connect(Foldersviewer1, &QAction::triggered, this, [this] { ToolButton130Click(); });
  ToolButton130 = new QAction(QStringLiteral("Folders"), this);
  ToolButton130->setObjectName(QStringLiteral("ToolButton130"));
  ToolButton130->setToolTip(QStringLiteral("Folders viewer"));
  if (ToolBar3) ToolBar3->addAction(ToolButton130);
  connect(ToolButton130, &QAction::triggered, this, [this] { ToolButton130Click(); });

  Vexmo3Dhelp1 = new QAction(QStringLiteral("Vexmo3D help"), Help1);
  Vexmo3Dhelp1->setObjectName(QStringLiteral("Vexmo3Dhelp1"));
  Vexmo3Dhelponline1 = new QAction(QStringLiteral("Vexmo3D help online"), Help1);
  Vexmo3Dhelponline1->setObjectName(QStringLiteral("Vexmo3Dhelponline1"));
  Help1->insertAction(About1, Vexmo3Dhelp1);
  Help1->insertAction(About1, Vexmo3Dhelponline1);
  connect(Vexmo3Dhelp1, &QAction::triggered, this, [this] { Vexmo3Dhelp1Click(); });
  connect(Vexmo3Dhelponline1, &QAction::triggered, this, [this] { Vexmo3Dhelponline1Click(); });
}

void TForm1::ToolButton130Click() {
  if (!Scene3D) return;
  if (FolderView1 == nullptr) {
    FolderView1 =
        new TFolderView(this, FormStorage1.StoredValue(QStringLiteral("FolderFavorites")));
    RestoreFormPlacement(FolderView1, &FormStorage1, QStringLiteral("FolderViewPanelLeft"),
                         QStringLiteral("FolderViewPanelTop"),
                         QStringLiteral("FolderViewPanelWidth"),
                         QStringLiteral("FolderViewPanelHeight"), 50, 50);
    FolderView1->SetStayOnTop(
        ReadStoredBoolean(FormStorage1, QStringLiteral("FolderViewOnTop"), true));
    const QString Start = FormStorage1.StoredValue(QStringLiteral("FolderViewStartDir"));
    FolderView1->SetStartFolder(!Start.isEmpty() && QFileInfo(Start).isDir() ? Start
                                                                             : QDir::currentPath());
    FolderView1->SetPreview(Scene3D->DCFolderViewer, &Scene3D->GLMaterialLibrary2);
    FolderView1->SetHost(std::make_unique<TFolderViewHostImpl>(*this));
  }
  Scene3D->GLMaterialLibrary2.TexturePaths = Doc->GLMaterialLibrary.TexturePaths;
  FolderView1->show();
  FolderView1->raise();
}

bool TForm1::LoadModeFromViewer(const QString& FileName, bool Add) {
  // As the menu's open does: the opened model is shown in the model view.
  LeaveTextureView();
  const TKeptClocks Kept(Loop, TKeptClocks::Timer2);
  Loop.Timer2.SetEnabled(false);
  bool Opened = false;
  try {
    Opened = OpenFileCommand(FileName, Add, QString(), true);
  } catch (const std::exception& E) {
    SetStatusText(3, QString::fromLocal8Bit(E.what()));
  } catch (...) {
    Opened = false;
  }
  return Opened;
}

void TForm1::FormDestroyFolderView() {
  if (FolderView1 == nullptr) return;
  SaveFormPlacement(FolderView1, &FormStorage1, QStringLiteral("FolderViewPanelLeft"),
                    QStringLiteral("FolderViewPanelTop"), QStringLiteral("FolderViewPanelWidth"),
                    QString());
  // The thumbnail panel's rows are not part of the stored height.
  FormStorage1.WriteStoredInteger(
      QStringLiteral("FolderViewPanelHeight"),
      FolderView1->height() - (FolderView1->ThumbnailPanelShown() ? 100 : 0));
  FormStorage1.WriteStoredBoolean(QStringLiteral("FolderViewOnTop"), FolderView1->StayOnTop());
  FormStorage1.SetValue(QStringLiteral("FolderViewStartDir"), FolderView1->Folder());
  FormStorage1.SetValue(QStringLiteral("FolderFavorites"), FolderView1->FavoritesText());
  delete FolderView1;
  FolderView1 = nullptr;
}

void TForm1::Vexmo3Dhelp1Click() {
  const QString HelpFile = QLatin1String(kHelpFileName);
  const QString Path = QDir(ProgramDataFolder()).filePath(HelpFile);
  if (QFileInfo(Path).isFile()) {
    if (!Dialogs_->OpenUrl(QUrl::fromLocalFile(Path)))
      Dialogs_->ShowError(this, QStringLiteral("Error! No program to show '") + Path +
                                    QStringLiteral("' was found. Open it in a web browser."));
    return;
  }
  Dialogs_->ShowMessage(this, QStringLiteral("File '") + HelpFile +
                                  QStringLiteral("' is not found. Download it from url: ") +
                                  QStringLiteral("\r\n\r\n") + QLatin1String(kHelpDownloadBase) +
                                  HelpFile + QStringLiteral(" .") + QStringLiteral("\r\n\r\n") +
                                  QStringLiteral("and put in program's dirrectory."));
}

void TForm1::Vexmo3Dhelponline1Click() {
  Dialogs_->OpenUrl(QUrl(QLatin1String(kHelpOnlineAddress)));
}
