#pragma once

// The "morph" page of the animation page: the collections tree, the animation list with its mode
// and interval, the frames list, the meshes-and-bones tree, each with its tool bar, and the tabs
// "Bone", "Q3Collider" and "Points" that edit the selected bone's matrix, the frame collider and
// the selected vertex. The page only shows and reports; the main window runs the commands.

#include <QModelIndex>
#include <QTreeView>
#include <QWidget>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TAFVEdit;
class TRotateFrame1;
class TRxCalcEdit;

// A tree whose drags stay inside it: a drop is reported (the index under the mouse, invalid
// when none, and the dragged one, the current index), never carried out by the view itself.
// Accept decides whether a drag may go on.
class TMorphTreeView : public QTreeView {
  Q_OBJECT
 public:
  explicit TMorphTreeView(QWidget* Parent = nullptr);
  std::function<bool()> Accept;

 signals:
  void NodeDropped(QModelIndex Target, QModelIndex Dragged);

 protected:
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
};

class TMorphPage : public QWidget {
  Q_OBJECT
 public:
  explicit TMorphPage(QWidget* Parent = nullptr);

  // Collections.
  TMorphTreeView* TreeView2;
  QToolBar* ToolBar18;
  QToolButton *ToolButton160, *ToolButton161, *ToolButton162, *ToolButton163, *ToolButton164,
      *ToolButton165, *ToolButton170;
  // Animations, mode and interval, play.
  QListView* ListBox3;
  QToolBar* ToolBar17;
  QToolButton *ToolButton153, *ToolButton154, *ToolButton155, *ToolButton156, *ToolButton158,
      *ToolButton159;
  // The interval edit and its up-down in one spin box (1..10000).
  QSpinBox* Edit8;
  QSpinBox* UpDown7;
  QComboBox* ComboBox4;
  QPushButton* Button9;
  QPushButton* Button10;
  // Frames: one column "Frames" (the model's header).
  QTreeView* ListView5;
  QToolBar* ToolBar16;
  QToolButton *ToolButton147, *ToolButton148, *ToolButton149, *ToolButton150, *ToolButton151,
      *ToolButton152;
  // Meshes and bones.
  TMorphTreeView* TreeView3;
  QToolBar* ToolBar19;
  QToolButton *ToolButton166, *ToolButton167, *ToolButton168, *ToolButton169;
  // "Bone", "Q3Collider", "Points".
  QTabWidget* PageControl8;
  QWidget *TabBone, *TabCollider, *TabPoints;
  TAFVEdit* AFVEdit5;  // bone position
  TRotateFrame1* RotFrMr1;
  TAFVEdit* AFVEdit9;  // bone scale
  TAFVEdit* AFVEdit7;  // box minimum
  TAFVEdit* AFVEdit6;  // collider position
  TAFVEdit* AFVEdit8;  // box maximum
  TRxCalcEdit* RxCalcEdit3;
  QLineEdit* Edit9;
  TAFVEdit* AFVEdit10;  // vertex position
  QCheckBox* CheckBox14;
  // Where the shared move, scale and rotate panels go while the page is shown.
  QVBoxLayout* PointsPanelsPlace;

  // The four tool bars, both trees' drags, the frames list and the edit tabs are locked while a
  // preview plays; the collections tree, the animation list, mode, interval and Play stay.
  void SetPreviewLock(bool On);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};
