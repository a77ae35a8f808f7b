/*
 * Shows the files of one folder in a tool window, as a table or as icons, and loads the models
 * whose rows are ticked into a preview holder of the scene. FRecords holds the state of the files;
 * the rows of FItems are rebuilt from it in sort order and lead back to it through kRecordRole. A
 * tick goes from ItemChanged to LoadPreview or to the visibility of a copy already loaded. Timer1
 * does the slower picture work in small steps. SetPreview and SetHost connect the window to the
 * scene, and the first show reads the folder.
 */
#include "app/ui/folder_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

#include "app/key_state.h"
#include "app/texture_folder_first.h"
#include "app/ui/main_scene.h"
#include "app/ui/viewport_objects.h"
#include "common/core_routines.h"
#include "common/edit_frame_logic.h"
#include "common/engine_mesh_conversion.h"
#include "common/files_folders.h"
#include "common/ui/list_dialogs.h"
#include "engine/material_library.h"
#include "engine/message_text.h"
#include "engine/vector_file.h"

namespace {

// The Name item of a row carries the index of its record here, because sorting parts rows from
// records: with the order 2, 0, 1 the first row stands for record 2. Code that starts from a row
// must read this role before it indexes FRecords.
constexpr int kRecordRole = Qt::UserRole + 1;
// Used for the icon size, the panel's height and the amount the window grows or shrinks with the
// panel. These must stay equal, or the file list would change its height whenever the panel comes
// or goes.
constexpr int kThumbnailRows = 100;

double SecondsOf(const QElapsedTimer& Clock) {
  return static_cast<double>(Clock.nsecsElapsed()) / 1e9;
}

// The preview copies as the flush sees them.
class THolderCopies final : public IPreviewCopies {
 public:
  // Keeps a reference to the holder, so an adapter must not outlive it; the callers make one just
  // for a single operation.
  explicit THolderCopies(TGLBaseSceneObject& Holder) : H(Holder) {}
  int32_t Count() const override { return H.Count(); }
  int32_t Tag(int32_t Index) const override { return H.Children(Index)->Tag; }
  void SetTag(int32_t Index, int32_t Tag) override { H.Children(Index)->Tag = Tag; }
  // The index is resolved to a child at the moment of the call. Later copies move up after a
  // deletion, so an index taken before it may then mean another copy.
  void Delete(int32_t Index) override { H.DeleteChild(H.Children(Index)); }

 private:
  TGLBaseSceneObject& H;
};

}  // namespace

TFolderView::TFolderView(QWidget* Owner, const QString& Favorites)
    : QWidget(Owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FolderView"));
  setWindowTitle(QStringLiteral("Folders Viewer"));
  // Only the folder's name is set here; its files are read at the first show, so a window that is
  // never opened costs no disk access.
  FFolder = NormalizedFolder(QDir::currentPath());
  // Must come before FillFavoritesMenu, which fills the PopupMenu3 made here.
  BuildControls();
  FFavourites.SetText(Favorites);
  FillFavoritesMenu();
  resize(300, 450);
}

TFolderView::~TFolderView() {
  // The list's change handler goes first, so that emptying the list changes no record.
  if (FItems) FItems->disconnect(this);
}

void TFolderView::BuildControls() {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(2, 2, 2, 2);
  Layout->setSpacing(2);

  Bevel1 = new QWidget(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  auto* Top = new QHBoxLayout(Bevel1);
  Top->setContentsMargins(4, 0, 4, 0);
  Label2 = new QLabel(Bevel1);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setToolTip(QStringLiteral("Current folder"));
  Top->addWidget(Label2);
  Layout->addWidget(Bevel1);

  auto* Buttons = new QHBoxLayout;
  const auto Button = [&](const char* Name, const char* Caption, const char* Hint) {
    auto* B = new QToolButton(this);
    B->setObjectName(QLatin1String(Name));
    B->setText(QLatin1String(Caption));
    if (*Hint) B->setToolTip(QString::fromLatin1(Hint));
    Buttons->addWidget(B);
    return B;
  };
  SpeedButton1 = Button("SpeedButton1", "up", "Parent folder");
  SpeedButton2 = Button("SpeedButton2", "...", "Choose folder");
  SpeedButton3 = Button("SpeedButton3", "child", "Child folders");
  SpeedButton4 = Button("SpeedButton4", "Update", "Reread folder\r+Shift - flush models cash");
  SpeedButton5 = Button("SpeedButton5", "Favorites", "Favorite folders");
  Buttons->addStretch();
  Layout->addLayout(Buttons);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  SpeedButton3->setMenu(PopupMenu1);
  SpeedButton3->setPopupMode(QToolButton::InstantPopup);
  SpeedButton3->setEnabled(false);
  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
  connect(SpeedButton1, &QToolButton::clicked, this,
          [this] { ChangeFolder(ParentFolder(FFolder)); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { ChooseFolder(); });
  connect(SpeedButton4, &QToolButton::clicked, this,
          [this] { SpeedButton4Click(IsKeyDown(TStateKey::Ctrl), IsKeyDown(TStateKey::Shift)); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] {
    FillFavoritesMenu();
    PopupMenu3->popup(SpeedButton5->mapToGlobal(SpeedButton5->rect().bottomLeft()));
  });

  auto* Checks = new QHBoxLayout;
  // The state is set before the toggled signals are connected below, so no handler runs while the
  // lists it would touch do not exist yet.
  const auto Check = [&](const char* Name, const char* Caption, bool On) {
    auto* C = new QCheckBox(QLatin1String(Caption), this);
    C->setObjectName(QLatin1String(Name));
    C->setChecked(On);
    Checks->addWidget(C);
    return C;
  };
  CheckBox1 = Check("CheckBox1", "View all", true);
  CheckBox2 = Check("CheckBox2", "Icons", false);
  CheckBox3 = Check("CheckBox3", "Stay on top", true);
  Checks->addStretch();
  Layout->addLayout(Checks);
  // Switches the holder as a whole. The Visible flag of each copy stays as its row's tick set it,
  // so turning this on again brings back the same selection of models.
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool On) {
    if (FHolder) FHolder->Visible = On;
    if (FHost) FHost->PreviewsChanged();
  });
  connect(CheckBox2, &QCheckBox::toggled, this, [this](bool On) { SetIconView(On); });
  connect(CheckBox3, &QCheckBox::toggled, this, [this](bool On) { SetStayOnTop(On); });

  FItems = new QStandardItemModel(0, 3, this);
  FItems->setHorizontalHeaderLabels(
      {QStringLiteral("file name"), QStringLiteral("ext"), QStringLiteral("size")});
  ListView1 = new QTreeView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setModel(FItems);
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setColumnWidth(0, 150);
  ListView1->setColumnWidth(1, 40);
  ListView1->setColumnWidth(2, 70);
  ListView1->header()->setSectionsClickable(true);
  ListView1->header()->setSortIndicatorShown(true);
  ListView1->header()->setSortIndicator(0, Qt::AscendingOrder);
  connect(ListView1->header(), &QHeaderView::sectionClicked, this,
          [this](int Column) { ColumnClick(Column); });
  ListView1Icons = new QListView(this);
  ListView1Icons->setObjectName(QStringLiteral("ListView1Icons"));
  ListView1Icons->setModel(FItems);
  // Both views share one selection model, so the current row survives a change of view and the
  // rest of the code asks only ListView1. It has to follow setModel, which gives a view a new
  // selection model of its own.
  ListView1Icons->setSelectionModel(ListView1->selectionModel());
  ListView1Icons->setViewMode(QListView::IconMode);
  ListView1Icons->setIconSize(QSize(kThumbnailRows, kThumbnailRows));
  ListView1Icons->setResizeMode(QListView::Adjust);
  ListView1Icons->setMovement(QListView::Static);
  ListView1Icons->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1Icons->hide();
  Layout->addWidget(ListView1, 1);
  Layout->addWidget(ListView1Icons, 1);
  connect(FItems, &QStandardItemModel::itemChanged, this,
          [this](QStandardItem* Item) { ItemChanged(Item); });
  connect(ListView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { CurrentRowChanged(); });
  for (QAbstractItemView* View : {static_cast<QAbstractItemView*>(ListView1),
                                  static_cast<QAbstractItemView*>(ListView1Icons)}) {
    // Item views get their mouse events on the viewport, so a filter on the view itself would not
    // see the presses.
    View->viewport()->installEventFilter(this);
    View->setContextMenuPolicy(Qt::CustomContextMenu);
    // PopupMenu2 is made further down; the lambda reads the member when the menu is asked for, not
    // now.
    connect(View, &QWidget::customContextMenuRequested, this,
            [this, View](const QPoint& P) { PopupMenu2->popup(View->viewport()->mapToGlobal(P)); });
  }

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  const auto ListItem = [this](const char* Caption, int32_t Tag) {
    QAction* A = PopupMenu2->addAction(QLatin1String(Caption));
    A->setData(Tag);
    connect(A, &QAction::triggered, this, [this, Tag] { ListMenuClick(Tag); });
    return A;
  };
  ListItem("Open file", 1);
  ListItem("Add from file", 2);
  ListItem("Update file", 3);
  ListItem("Rename file", 4)->setEnabled(false);

  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFixedHeight(kThumbnailRows);
  auto* PanelLayout = new QHBoxLayout(Panel2);
  PanelLayout->setContentsMargins(0, 0, 0, 0);
  Image1 = new QLabel(Panel2);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setFixedSize(kThumbnailRows, kThumbnailRows);
  PanelLayout->addWidget(Image1, 0, Qt::AlignCenter);
  Panel2->hide();
  Layout->addWidget(Panel2);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  for (QLabel*& Panel : FPanels) {
    Panel = new QLabel(StatusBar1);
    // Panel is a reference into FPanels, so the comparison sees the label just made: the first
    // panel gets stretch 0 and the second stretch 1, which leaves the remaining width to the
    // messages.
    StatusBar1->addWidget(Panel, Panel == FPanels[0] ? 0 : 1);
  }
  FPanels[0]->setMinimumWidth(60);
  // A long message is cut, it does not widen the window.
  FPanels[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Layout->addWidget(StatusBar1);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(50);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

// Either pointer may be null; LoadPreview then returns false without a message. The window does
// not delete the holder or the library, it only empties them.
void TFolderView::SetPreview(TGLBaseSceneObject* Holder, TGLMaterialLibrary* Library) {
  FHolder = Holder;
  FLibrary = Library;
}

// The window takes ownership of the host. It works without one too: each use of FHost tests for
// null first.
void TFolderView::SetHost(std::unique_ptr<TFolderViewHost> Host) {
  FHost = std::move(Host);
}

// Changes the folder, its label and the state of the up button, but reads no files. Before the
// first show that is enough, since showEvent reads whatever folder is set by then.
void TFolderView::SetStartFolder(const QString& Folder) {
  FFolder = NormalizedFolder(Folder);
  ShowFolder();
}

bool TFolderView::StayOnTop() const {
  return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TFolderView::SetStayOnTop(bool OnTop) {
  if (OnTop == StayOnTop()) return;
  const bool Shown = isVisible();
  // Qt hides a window whose flags change, so it must be shown again if it was visible. That second
  // show runs showEvent, which restarts Timer1 but does not read the folder again.
  setWindowFlag(Qt::WindowStaysOnTopHint, OnTop);
  if (Shown) show();
}

bool TFolderView::ThumbnailPanelShown() const {
  // isHidden tells of the panel's own state. isVisible would also be false while the whole window
  // is hidden, and the height would then be corrected by mistake.
  return !Panel2->isHidden();
}

QString TFolderView::StatusText(int32_t Panel) const {
  return Panel >= 0 && Panel < 2 ? FPanels[Panel]->text() : QString();
}

void TFolderView::SetStatus(int32_t Panel, const QString& Text) {
  if (Panel >= 0 && Panel < 2) FPanels[Panel]->setText(Text);
}

void TFolderView::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // Started at every show, because Timer1Timer stops the timer when it finds the window hidden.
  Timer1->start();
  if (!FFirstShow) return;
  FFirstShow = false;
  {
    // SetStayOnTop may have been called before the first show, so the check takes over the real
    // flag. Its signal is blocked, as nothing is to be changed in the window.
    const QSignalBlocker Block(CheckBox3);
    CheckBox3->setChecked(StayOnTop());
  }
  ShowFolder();
  ReadFolder(true);
  FillChildFolders();
}

void TFolderView::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape) {
    // Hides without closing: records, ticks and loaded copies stay for the next show.
    hide();
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TFolderView::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  FitLabel();
}

bool TFolderView::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::MouseButtonPress) return QWidget::eventFilter(Watched, Event);
  auto* Mouse = static_cast<QMouseEvent*>(Event);
  QAbstractItemView* View = ListView1->viewport() == Watched
                                ? static_cast<QAbstractItemView*>(ListView1)
                                : static_cast<QAbstractItemView*>(ListView1Icons);
  const QModelIndex At = View->indexAt(Mouse->position().toPoint());
  if (!At.isValid()) return QWidget::eventFilter(Watched, Event);
  // Any button focuses the row under the cursor; the middle one also the camera.
  SelectRow(At.row());
  if (Mouse->button() == Qt::MiddleButton) {
    FocusRow(At.row());
    // The middle press ends here. Other buttons go on to the view, which still has to handle them,
    // for example to toggle the tick under the cursor.
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

void TFolderView::ShowFolder() {
  SpeedButton1->setEnabled(CanGoUp(FFolder));
  FitLabel();
}

void TFolderView::FitLabel() {
  if (!Label2) return;
  // The 8 is the sum of the left and right margins of 4 that BuildControls gives to the layout of
  // Bevel1. A change there must be repeated here.
  Label2->setText(FitFolderLabel(FFolder, Bevel1->width() - 8, QFontMetrics(Label2->font())));
  Label2->setToolTip(QStringLiteral("Current folder\r\n\"") + FFolder + QLatin1Char('"'));
}

// FFolder is set first, since the label, the file list and the child menu are all made from it.
// The previews of the former folder are dropped by the flush, and the picture pass starts over
// only when icons are shown.
void TFolderView::ChangeFolder(const QString& Folder) {
  FFolder = NormalizedFolder(Folder);
  ShowFolder();
  ReadFolder(true);
  FillChildFolders();
  if (CheckBox2->isChecked()) FPass.Start();
}

void TFolderView::ChooseFolder() {
  const QString Chosen =
      QFileDialog::getExistingDirectory(this, QStringLiteral("Choose folder"), FFolder);
  // A cancelled dialog gives an empty string. Choosing the folder already shown changes nothing
  // either, so its loaded previews are not flushed for no reason.
  if (Chosen.isEmpty() || NormalizedFolder(Chosen) == FFolder) return;
  ChangeFolder(Chosen);
}

void TFolderView::FreePreviews() {
  // The copies go before the library is cleared, because each of them points to it for its
  // materials and lightmaps. The records are reset afterwards so that no SceneIndex is left for a
  // copy that is gone.
  if (FHolder) FHolder->DeleteChildren();
  if (FLibrary) FLibrary->Clear();
  for (TFileB& R : FRecords) R.ResetPreview();
  if (FHost) FHost->PreviewsChanged();
}

// With Flush the records, pictures and previews are dropped, as for another folder. Without it the
// present records are handed to ReadFolderFiles and the loaded copies stay in the scene. The flush
// comes before the folder test, so the former folder's previews go even if the new folder is
// missing.
void TFolderView::ReadFolder(bool Flush) {
  if (Flush) {
    FRecords.clear();
    FImages.clear();
    FreePreviews();
  }
  if (!QFileInfo(FFolder).isDir()) {
    Beep();
    SetStatus(1, FolderMissingStatus(FFolder));
    return;
  }
  QElapsedTimer Start;
  Start.start();
  ReadFolderFiles(FFolder, FRecords);
  // The records may have moved: their copies follow them.
  if (FHolder) {
    THolderCopies Copies(*FHolder);
    RetagPreviewCopies(FRecords, Copies);
  }
  FillList();
  SetStatus(1, FolderReadStatus(static_cast<int32_t>(FRecords.size()), SecondsOf(Start)));
}

void TFolderView::FillList() {
  // While this is set ItemChanged returns at once, so filling the rows is not taken for ticks by
  // the user and loads no model.
  FFilling = true;
  // The selection stays on its file: after a re-read the record indices may differ.
  const QModelIndex Current = ListView1->selectionModel()->currentIndex();
  const QString Selected = Current.isValid() ? FItems->item(Current.row(), 0)->text() : QString();
  FItems->removeRows(0, FItems->rowCount());
  const bool Icons = CheckBox2->isChecked();
  const std::vector<int32_t> Order = FSort.Order(FRecords);
  for (int32_t Index : Order) {
    const TFileB& R = FRecords[static_cast<size_t>(Index)];
    auto* Name = new QStandardItem(R.Name);
    Name->setCheckable(true);
    Name->setCheckState(R.Checked ? Qt::Checked : Qt::Unchecked);
    Name->setData(Index, kRecordRole);
    // A negative ImageIndex means that the record has no picture yet; its icon is set later by
    // ShowRecordImage, when the picture pass reaches it.
    if (Icons && R.ImageIndex >= 0 && static_cast<size_t>(R.ImageIndex) < FImages.size())
      Name->setData(QPixmap::fromImage(FImages[static_cast<size_t>(R.ImageIndex)]),
                    Qt::DecorationRole);
    auto* Ext = new QStandardItem(ExtColumnText(R.Name));
    Ext->setTextAlignment(Qt::AlignCenter);
    auto* Size = new QStandardItem(QString::number(R.Size));
    Size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FItems->appendRow({Name, Ext, Size});
  }
  // The arrow is set from FSort, which holds the order in force. The view does not sort by itself;
  // the rows were added in the right order above.
  ListView1->header()->setSortIndicator(
      static_cast<int>(FSort.Column), FSort.Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  FFilling = false;
  // The file is found again by its name, as both its row and its record index may have changed. If
  // it is gone, no row is selected.
  if (!Selected.isEmpty())
    for (int Row = 0; Row < FItems->rowCount(); ++Row)
      if (FItems->item(Row, 0)->text() == Selected) SelectRow(Row);
  // Needed even when no row was selected again, because then no change of the current row would
  // update the count.
  ShowRowCount();
}

void TFolderView::FillChildFolders() {
  PopupMenu1->clear();
  for (const TChildFolder& C : ChildFolders(FFolder)) {
    QAction* A = PopupMenu1->addAction(C.Caption);
    A->setToolTip(C.Path);
    const QString Path = C.Path;
    connect(A, &QAction::triggered, this, [this, Path] { ChangeFolder(Path); });
  }
  // The button opens its menu directly on a press, so without child folders it is disabled rather
  // than left to show an empty menu.
  SpeedButton3->setEnabled(!PopupMenu1->isEmpty());
}

void TFolderView::FillFavoritesMenu() {
  PopupMenu3->clear();
  for (const TChildFolder& F : FFavourites.MenuEntries()) {
    QAction* A = PopupMenu3->addAction(F.Caption);
    A->setToolTip(F.Path);
    const QString Path = F.Path;
    connect(A, &QAction::triggered, this, [this, Path] { ChangeFolder(Path); });
  }
  PopupMenu3->addSeparator();
  connect(PopupMenu3->addAction(QStringLiteral("Add current dir to favorites")),
          &QAction::triggered, this, [this] { AddCurrentToFavorites(); });
  connect(PopupMenu3->addAction(QStringLiteral("Delete from favorites")), &QAction::triggered, this,
          [this] { DeleteFavorite(); });
  connect(PopupMenu3->addAction(QStringLiteral("Reorder favorites")), &QAction::triggered, this,
          [this] { ReorderFavorites(); });
}

void TFolderView::AddCurrentToFavorites() {
  if (!FFavourites.AddCurrent(FFolder)) {
    Beep();
    return;
  }
  FillFavoritesMenu();
}

void TFolderView::DeleteFavorite() {
  int32_t Index = 0;
  // The lines are in the order of FFavourites.Items(), so the index chosen in the dialog can go to
  // Delete as it is.
  const std::string Items = FFavourites.Items().join(QLatin1Char('\n')).toStdString();
  if (!InputQueryListIndex(QStringLiteral("Favorites list"),
                           QStringLiteral("Select item for delete"), Items, Index, 10, false))
    return;
  if (FFavourites.Delete(Index)) FillFavoritesMenu();
}

void TFolderView::ReorderFavorites() {
  // The dialog edits this copy. When it is cancelled the method returns before SetItems, and the
  // favorites keep their order.
  TStringList List;
  for (const QString& F : FFavourites.Items()) List.push_back({F.toStdString(), QVariant()});
  if (!EditStringListDialog(QStringLiteral("Reorder favorites"),
                            QStringLiteral("Drag and drop items"), List, false))
    return;
  QStringList Items;
  for (const TStringListItem& I : List) Items << QString::fromStdString(I.Text);
  FFavourites.SetItems(Items);
  FillFavoritesMenu();
}

// Searches the rows one by one, as their order depends on the sorting. Gives -1 when no row shows
// the record.
int32_t TFolderView::RowOfRecord(int32_t Record) const {
  for (int Row = 0; Row < FItems->rowCount(); ++Row)
    if (FItems->item(Row, 0)->data(kRecordRole).toInt() == Record) return Row;
  return -1;
}

void TFolderView::SetRowChecked(int32_t Row, bool Checked) {
  if (Row < 0 || Row >= FItems->rowCount()) return;
  FItems->item(Row, 0)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

void TFolderView::SelectRow(int32_t Row) {
  if (Row < 0 || Row >= FItems->rowCount()) return;
  ListView1->selectionModel()->setCurrentIndex(
      FItems->index(Row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int32_t TFolderView::SelectedRecord() const {
  const QModelIndex Current = ListView1->selectionModel()->currentIndex();
  if (!Current.isValid()) return -1;
  return FItems->item(Current.row(), 0)->data(kRecordRole).toInt();
}

void TFolderView::CurrentRowChanged() {
  ShowRowCount();
  // Only marks the change; Timer1 shows the picture at its next tick. Running quickly through the
  // list with the arrow keys thus reads one file per tick at most, not one per row.
  FSelectionChanged = true;
}

// Rows are counted from 1 for the user: the third of 12 gives "3/12", and no current row gives
// "0/12".
void TFolderView::ShowRowCount() {
  const QModelIndex Current = ListView1->selectionModel()->currentIndex();
  SetStatus(0, QString::number(Current.isValid() ? Current.row() + 1 : 0) + QLatin1Char('/') +
                   QString::number(FItems->rowCount()));
}

// SceneIndex is meaningful only while Loaded is set, so that is tested first. The cast gives null
// if the child at that index is of another type, so callers must test the result.
TGLFreeFormInVis* TFolderView::PreviewCopy(const TFileB& Record) const {
  if (!FHolder || !Record.Loaded) return nullptr;
  return dynamic_cast<TGLFreeFormInVis*>(FHolder->Children(Record.SceneIndex));
}

void TFolderView::ItemChanged(QStandardItem* Item) {
  // The signal comes for any change of an item's data, icons included. Only the Name column has a
  // tick, and the comparison with R.Checked below drops changes that did not touch it.
  if (FFilling || Item->column() != 0) return;
  const int32_t Index = Item->data(kRecordRole).toInt();
  if (Index < 0 || static_cast<size_t>(Index) >= FRecords.size()) return;
  TFileB& R = FRecords[static_cast<size_t>(Index)];
  const bool Checked = Item->checkState() == Qt::Checked;
  if (R.Checked == Checked) return;
  FSelectionChanged = true;
  // R.Checked still has the old value here, so CheckAction sees the record as it was beside the
  // state now wanted. The number of children lets it judge whether the record's SceneIndex can be
  // used.
  switch (CheckAction(R, Checked, FHolder ? FHolder->Count() : 0)) {
    case TCheckAction::Show:
    case TCheckAction::Hide:
      FHolder->Children(R.SceneIndex)->Visible = Checked;
      break;
    case TCheckAction::Load:
      R.Checked = Checked;
      LoadPreview(Index);
      break;
    case TCheckAction::Reset:
      R.ResetPreview();
      Beep();
      break;
    case TCheckAction::None:
      break;
  }
  // Set last, after any ResetPreview above, so that the record agrees with its row. A model that
  // failed to load therefore stays ticked, and "Update file" can try it again.
  R.Checked = Checked;
  if (FHost) FHost->PreviewsChanged();
}

// Record must be a valid index, and the record must have no copy yet: a new child is added each
// time, so ListMenuClick deletes the old one first. True means that the copy is in the scene and
// the record points to it; otherwise the record has no preview.
bool TFolderView::LoadPreview(int32_t Record) {
  TFileB& R = FRecords[static_cast<size_t>(Record)];
  const QString FileName = FolderFileName(FFolder, R.Name);
  if (!FHolder || !FLibrary) return false;
  if (!QFileInfo::exists(FileName)) {
    Beep();
    return false;
  }
  const std::string Path = QFile::encodeName(FileName).toStdString();
  // Tested before a child is added, so there is nothing to take back on this way out.
  if (ExtColumnText(R.Name) == QLatin1String("smd") && IsSMDAnimationOnly(Path)) {
    Beep();
    SetStatus(1, QStringLiteral("Error. This is animated smd-file."));
    return false;
  }
  // Textures beside the model are found first; the model's folder is current for the read.
  const TTextureFolderFirst TextureFolder(*FLibrary, Path);
  // Both scope objects have names so that they last until the function returns; unnamed ones would
  // end with their own statement, before the file is read.
  const TCurrentDirScope CurrentDir(QFile::encodeName(FFolder).toStdString());
  QElapsedTimer Start;
  Start.start();
  auto* Copy = FHolder->AddNewChild<TGLFreeFormInVis>();
  bool Loaded = false;
  try {
    Copy->Pickable = false;
    Copy->MaterialLibrary = FLibrary;
    Copy->LightmapLibrary = FLibrary;
    // The tag ties the copy to its record. After deletions or a new reading of the folder the
    // index of a child no longer tells whose copy it is, but the tag still leads back to the
    // record.
    Copy->Tag = Record;
    const TVectorFileSideData Side = LoadVectorFile(Copy, Path);
    // An empty or damaged file may read without complaint and give nothing to look at.
    int64_t Triangles = 0;
    for (int32_t I = 0; I < Copy->MeshObjects.Count(); ++I)
      Triangles += Copy->MeshObjects[I]->TriangleCount();
    // Thrown to the handler below, so that an empty model is reported and removed in the same way
    // as an unreadable one.
    if (Triangles == 0) throw std::runtime_error("the file holds no triangles.");
    const TPolygonMode Mode = FHost && FHost->WireFrame() ? pmLines : pmFill;
    Copy->Material.PolygonMode = Mode;
    // The library is shared by all the copies, so its materials follow the host's present
    // wireframe state along with the new copy.
    SetLibraryPolygonMode(FLibrary, Mode);
    Copy->StructureChanged();
    R.Loaded = true;
    R.SceneIndex = FHolder->IndexOfChild(Copy);
    SetStatus(1, QStringLiteral("File name: ") + R.Name + QStringLiteral(". Loading time: ") +
                     QString::fromStdString(FormatFloatArg("%.3f", SecondsOf(Start))) +
                     QStringLiteral(" sec."));
    // A damaged file the reader read in part: the user learns what it skipped.
    if (!Side.Messages.empty())
      SetStatus(1, QStringLiteral("Warning. ") + R.Name + QStringLiteral(": ") +
                       QString::fromStdString(Side.Messages.front()));
    Loaded = true;
  } catch (const std::exception& E) {
    SetStatus(1, QStringLiteral("Error. ") + R.Name + QStringLiteral(": ") +
                     QString::fromLocal8Bit(ExceptionText(E)));
  } catch (...) {
    SetStatus(1, QStringLiteral("Error. ") + R.Name + QStringLiteral(" cannot be read."));
  }
  // Reached after either handler. The child was added before the read, so a failed one must be
  // removed here, and the reset clears what the record may already have been told about it.
  if (!Loaded) {
    FHolder->DeleteChild(Copy);
    R.ResetPreview();
    Beep();
  }
  return Loaded;
}

void TFolderView::FocusRow(int32_t Row) {
  if (Row < 0 || Row >= FItems->rowCount()) return;
  const int32_t Index = FItems->item(Row, 0)->data(kRecordRole).toInt();
  const TGLFreeFormInVis* Copy = PreviewCopy(FRecords[static_cast<size_t>(Index)]);
  if (!Copy || !FHost) return;
  TAffineVector Min, Max;
  Copy->GetExtents(Min, Max);
  const TAffineVector Zero{0, 0, 0};
  // Extents that are all zero mean there is nothing to look at, and the camera stays where it is.
  // Otherwise it goes to the middle of the box: from (0, 0, -2) to (4, 2, 2) that is (2, 1, 0).
  if (Min == Zero && Max == Zero) return;
  FHost->FocusOnPoint({(Min[0] + Max[0]) / 2, (Min[1] + Max[1]) / 2, (Min[2] + Max[2]) / 2});
}

// Ctrl shows a report of rows and records and wins if Shift is down too. Shift alone flushes the
// unticked previews. With neither key the folder is read again and the loaded copies are kept.
void TFolderView::SpeedButton4Click(bool Ctrl, bool Shift) {
  if (Ctrl) {
    std::vector<TListRow> Rows;
    for (int Row = 0; Row < FItems->rowCount(); ++Row) {
      const QStandardItem* Item = FItems->item(Row, 0);
      Rows.push_back(
          {Item->data(kRecordRole).toInt(), Item->checkState() == Qt::Checked, Item->text()});
    }
    ShowMemoDialog(QStringLiteral("Folders Viewer"), QStringLiteral("Data"),
                   ListingReport(Rows, FRecords, FHolder ? FHolder->Count() : 0), 20, true, true);
    return;
  }
  if (Shift) {
    if (!FHolder) return;
    QElapsedTimer Start;
    Start.start();
    THolderCopies Copies(*FHolder);
    const TFlushResult Result = FlushUncheckedPreviews(FRecords, Copies);
    for (const QString& Error : Result.Errors) {
      Beep();
      SetStatus(1, Error);
    }
    if (FHost) FHost->PreviewsChanged();
    SetStatus(1, QString::number(Result.Flushed) + QStringLiteral(" models flushed ") +
                     QString::number(Result.Used) + QStringLiteral(" models used. Time: ") +
                     QString::fromStdString(FormatFloatArg("%.3f", SecondsOf(Start))) +
                     QStringLiteral(" sec."));
    return;
  }
  ReadFolder(false);
  FillChildFolders();
  // The new reading may have brought files without a picture, so the pass runs again, but only if
  // icons are shown.
  if (CheckBox2->isChecked()) FPass.Start();
}

void TFolderView::ColumnClick(int32_t Column) {
  // Keeps the cast below within the three columns of the table: name, extension and size.
  if (Column < 0 || Column > 2) return;
  FSort.ColumnClick(static_cast<TFileColumn>(Column));
  FillList();
}

void TFolderView::ListMenuClick(int32_t Tag) {
  // The host's answer holds for the whole menu, so "Update file" also does nothing while model
  // files cannot be opened.
  if (!FHost || !FHost->CanOpenModelFiles()) return;
  const int32_t Index = SelectedRecord();
  if (Index < 0 || static_cast<size_t>(Index) >= FRecords.size()) return;
  const TFileB& R = FRecords[static_cast<size_t>(Index)];
  if (Tag == 1 || Tag == 2) {
    FHost->OpenModelFile(FolderFileName(FFolder, R.Name), Tag == 2);
  } else if (Tag == 3 && R.Checked) {
    // The copy is made again from the file as it is now.
    if (TGLFreeFormInVis* Copy = PreviewCopy(R)) {
      FHolder->DeleteChild(Copy);
      FRecords[static_cast<size_t>(Index)].ResetPreview();
      // The other copies moved up: each record finds its copy again by its tag.
      RelinkPreviewCopies(FRecords, THolderCopies(*FHolder));
    }
    // Also runs when the record had no copy, for instance after a failed load, so a ticked file
    // can be tried again once it has been repaired.
    LoadPreview(Index);
    if (FHost) FHost->PreviewsChanged();
  }
}

void TFolderView::SetIconView(bool Icons) {
  ListView1->setVisible(!Icons);
  ListView1Icons->setVisible(Icons);
  if (Icons) {
    if (ThumbnailPanelShown()) {
      Panel2->hide();
      // Takes back the height that ShowSelectedThumbnail added for the panel. On return to the
      // table, refilling the rows moves the current row, which marks the selection as changed, and
      // the timer shows the panel again.
      resize(width(), height() - kThumbnailRows);
    }
    FPass.Start();
  }
  FillList();
}

void TFolderView::ShowRecordImage(int32_t Record) {
  const int32_t Row = RowOfRecord(Record);
  if (Row < 0) return;
  const TFileB& R = FRecords[static_cast<size_t>(Record)];
  if (R.ImageIndex < 0 || static_cast<size_t>(R.ImageIndex) >= FImages.size()) return;
  // Setting the icon raises itemChanged just as a tick does, so ItemChanged is held off meanwhile.
  FFilling = true;
  FItems->item(Row, 0)->setData(QPixmap::fromImage(FImages[static_cast<size_t>(R.ImageIndex)]),
                                Qt::DecorationRole);
  FFilling = false;
}

void TFolderView::ShowSelectedThumbnail() {
  const int32_t Index = SelectedRecord();
  QImage Picture;
  if (Index >= 0) {
    const TFileB& R = FRecords[static_cast<size_t>(Index)];
    // A picture the icon pass read is taken from it; only others are read from the file.
    if (R.ImageIndex > 0 && static_cast<size_t>(R.ImageIndex) < FImages.size())
      Picture = FImages[static_cast<size_t>(R.ImageIndex)];
    else if (ExtColumnText(R.Name) == "vxm")
      Picture = NativeFileThumbnail(FolderFileName(FFolder, R.Name));
  }
  const bool Show = !Picture.isNull();
  if (Show) Image1->setPixmap(QPixmap::fromImage(Picture));
  // The window is resized only when the panel appears or goes. From 450 high it becomes 550 at the
  // first picture, stays so for the next ones and returns to 450 at a file without one.
  if (Show == ThumbnailPanelShown()) return;
  Panel2->setVisible(Show);
  resize(width(), height() + (Show ? kThumbnailRows : -kThumbnailRows));
}

void TFolderView::Timer1Timer() {
  if (!isVisible()) {
    Timer1->stop();
    return;
  }
  if (!CheckBox2->isChecked() && FSelectionChanged) {
    FSelectionChanged = false;
    ShowSelectedThumbnail();
  }
  if (!FPass.Active) return;
  // Entry 0 must be the "no picture" image before the pass gives out any index. A flush empties
  // FImages, so this is tested at every tick of a running pass.
  if (FImages.empty()) FImages.push_back(NoPictureImage());
  std::vector<int32_t> Changed;
  // One step of the pass. A result from 0 up is a record whose picture has to be read from its
  // file, so at most one such file is read per tick and the window keeps answering between them.
  const int32_t Native = ThumbnailPassStep(FPass, FRecords, Changed);
  if (Native >= 0) {
    TFileB& R = FRecords[static_cast<size_t>(Native)];
    const QImage Picture = NativeFileThumbnail(FolderFileName(FFolder, R.Name));
    // The index is taken before the picture is appended: with 5 images stored the record gets 5,
    // which is the place of the sixth. A file without a picture gets 0.
    R.ImageIndex = Picture.isNull() ? 0 : static_cast<int32_t>(FImages.size());
    if (!Picture.isNull()) FImages.push_back(Picture);
  }
  // Comes after the picture is stored, because ShowRecordImage takes it from FImages. If the user
  // has gone back to the table the pass still runs on and collects pictures, but the rows are left
  // alone.
  if (CheckBox2->isChecked())
    for (int32_t Record : Changed) ShowRecordImage(Record);
}
