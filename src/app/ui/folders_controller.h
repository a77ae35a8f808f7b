#pragma once

// The folder browser in the main window (made on first use, wired to the preview holder and its
// material library, opening files through the window's open command, stored at shut-down) and
// the two Help items.

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QToolBar;
class TFolderView;
class TWindowServices;

class TFoldersController : public QObject {
  Q_OBJECT
 public:
  // File1 gets "Folders viewer" after AddFromFile (its end without it), the tool bar its button
  // (none without it), Help1 the two help items before About (its end without it).
  TFoldersController(TWindowServices& Services, QMenu* File1, QAction* AddFromFile,
                     QToolBar* ToolBar, QMenu* Help1, QAction* About);
  ~TFoldersController() override;

  QAction* ToolButton130 = nullptr;   // "Folders viewer" on the tool bar
  QAction* Foldersviewer1 = nullptr;  // File > "Folders viewer"
  QAction* Vexmo3Dhelp1 = nullptr;
  QAction* Vexmo3Dhelponline1 = nullptr;
  // Made on first use; a child of the window, freed here.
  TFolderView* FolderView1 = nullptr;
  void ToolButton130Click();
  // The folder browser's open request: the file opened in place of the model or added to it,
  // with the clocks stopped meanwhile; false when the open failed.
  bool LoadModeFromViewer(const QString& FileName, bool Add);
  void Vexmo3Dhelp1Click();
  void Vexmo3Dhelponline1Click();
  // Stores the browser's placement, folder and favourites, and frees it.
  void FormDestroyFolderView();

 private:
  TWindowServices& Services_;
};
