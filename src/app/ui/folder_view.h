#pragma once

// "Folders Viewer": a tool window that lists the model files of one folder (report view with
// check boxes, or thumbnails), walks folders (parent, child folders, a folder dialog,
// favourites), shows checked files as preview copies in every viewport and opens or adds the
// selected file through the main window. The listing's logic is in app/folder_browser.h.

#include <QWidget>
#include <memory>
#include <vector>

#include "app/folder_browser.h"
#include "engine/vector_types.h"

class QCheckBox;
class QLabel;
class QListView;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class QStatusBar;
class QTimer;
class QToolButton;
class QTreeView;
class TGLBaseSceneObject;
class TGLFreeFormInVis;
class TGLMaterialLibrary;

// What the browser asks of the window that made it; each service is "not available" by default.
class TFolderViewHost {
 public:
  virtual ~TFolderViewHost() = default;
  // Opens the file in place of the model, or adds it; false when that failed or is not offered.
  virtual bool OpenModelFile(const QString& /*FileName*/, bool /*Add*/) { return false; }
  // Whether the list menu's open and add items do anything.
  virtual bool CanOpenModelFiles() const { return false; }
  virtual void FocusOnPoint(const TAffineVector& /*Point*/) {}
  // Previews are drawn as lines while the viewports show wire frames.
  virtual bool WireFrame() const { return false; }
  // The previews changed: the viewports draw again.
  virtual void PreviewsChanged() {}
};

class TFolderView : public QWidget {
  Q_OBJECT
 public:
  // Favorites: the stored favourites text (folders separated by ";").
  TFolderView(QWidget* Owner, const QString& Favorites);
  ~TFolderView() override;

  // The holder of the preview copies and their material library; neither is owned.
  void SetPreview(TGLBaseSceneObject* Holder, TGLMaterialLibrary* Library);
  void SetHost(std::unique_ptr<TFolderViewHost> Host);

  const QString& Folder() const { return FFolder; }
  // The folder to start in, before the first showing.
  void SetStartFolder(const QString& Folder);
  // Goes to another folder: read anew with the previews flushed.
  void ChangeFolder(const QString& Folder);
  QString FavoritesText() const { return FFavourites.Text(); }
  bool StayOnTop() const;
  void SetStayOnTop(bool OnTop);
  bool ThumbnailPanelShown() const;
  const TFileBs& Records() const { return FRecords; }
  int32_t ImageCount() const { return static_cast<int32_t>(FImages.size()); }

  // Reads the folder; Flush frees every preview copy and thumbnail first.
  void ReadFolder(bool Flush);
  // "Update": a report with Ctrl, a flush of unchecked previews with Shift, else a re-read.
  void SpeedButton4Click(bool Ctrl, bool Shift);
  // A click on a column's header.
  void ColumnClick(int32_t Column);
  // The list menu: 1 "Open file", 2 "Add from file", 3 "Update file".
  void ListMenuClick(int32_t Tag);
  // "Add current dir to favorites".
  void AddCurrentToFavorites();
  // The list row of a record (-1 none); checks or unchecks it as the user would.
  int32_t RowOfRecord(int32_t Record) const;
  void SetRowChecked(int32_t Row, bool Checked);
  void SelectRow(int32_t Row);
  // A middle click on a row: focuses the camera on its preview copy.
  void FocusRow(int32_t Row);
  // One tick of Timer1.
  void Timer1Timer();

  // Controls, by the names the program's settings and tests use.
  QLabel* Label2 = nullptr;
  QWidget* Bevel1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // "up"
  QToolButton* SpeedButton2 = nullptr;  // "..."
  QToolButton* SpeedButton3 = nullptr;  // "child"
  QToolButton* SpeedButton4 = nullptr;  // "Update"
  QToolButton* SpeedButton5 = nullptr;  // favourites
  QMenu* PopupMenu1 = nullptr;          // child folders
  QMenu* PopupMenu2 = nullptr;          // list menu
  QMenu* PopupMenu3 = nullptr;          // favourites
  QCheckBox* CheckBox1 = nullptr;       // "View all"
  QCheckBox* CheckBox2 = nullptr;       // "Icons"
  QCheckBox* CheckBox3 = nullptr;       // "Stay on top"
  QTreeView* ListView1 = nullptr;       // report view
  QListView* ListView1Icons = nullptr;  // the same list as thumbnails
  QStatusBar* StatusBar1 = nullptr;
  QWidget* Panel2 = nullptr;
  QLabel* Image1 = nullptr;
  QTimer* Timer1 = nullptr;

  // Status panel 0 or 1.
  QString StatusText(int32_t Panel) const;

 protected:
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildControls();
  void SetStatus(int32_t Panel, const QString& Text);
  void FillList();
  void FillChildFolders();
  void FillFavoritesMenu();
  // The folder's label and whether "Up" can be pressed.
  void ShowFolder();
  void FitLabel();
  void ItemChanged(QStandardItem* Item);
  void CurrentRowChanged();
  // Status panel 0: "%d/%d", the current row from 1 (0 none) and the row count.
  void ShowRowCount();
  // Makes the preview copy of a record; false (the record reset) when the file gave none.
  bool LoadPreview(int32_t Record);
  TGLFreeFormInVis* PreviewCopy(const TFileB& Record) const;
  void FreePreviews();
  void SetIconView(bool Icons);
  void ShowRecordImage(int32_t Record);
  void ShowSelectedThumbnail();
  int32_t SelectedRecord() const;
  void DeleteFavorite();
  void ReorderFavorites();
  void ChooseFolder();

  QString FFolder;
  TFolderFavourites FFavourites;
  TFileBs FRecords;
  TFileSort FSort;
  TThumbnailPass FPass;
  // ImageList2: 0 is the "no picture" image once a pass ran.
  std::vector<QImage> FImages;
  QStandardItemModel* FItems = nullptr;
  QLabel* FPanels[2] = {nullptr, nullptr};
  TGLBaseSceneObject* FHolder = nullptr;
  TGLMaterialLibrary* FLibrary = nullptr;
  std::unique_ptr<TFolderViewHost> FHost;
  bool FFirstShow = true;
  bool FFilling = false;
  bool FSelectionChanged = false;
};
