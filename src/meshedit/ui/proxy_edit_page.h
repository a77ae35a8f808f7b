#pragma once

// The proxy editor page: the items of the current proxy mesh as a tree with its commands, and
// below it the selected item's options, placement and spline settings with the node list.
// The page is a view of the model: the edited list is named by its mesh and fetched from the
// model each time, since undo, redo, opening and mesh commands replace or move the meshes. Every
// change takes its undo point first and is drawn at once.

#include <QTreeWidget>
#include <QWidget>
#include <string>

#include "engine/vector_types.h"
#include "meshedit/proxy_edit_undo.h"
#include "model/model_records.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QToolBar;
class TAFVEdit;
class TEditorHost;
class TProxyEditHost;
class TRotateFrame1;
class TRxCalcEdit;
struct TModelState;

// The tree view of the items: drops, middle clicks and F2 go to the page, which changes the
// model and rebuilds the tree from it; the view never moves its nodes itself.
class TProxyTree : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TProxyTree(QWidget* Parent) : QTreeWidget(Parent) {}
  // Set while the page serves a drop: a second one is refused with a beep.
  bool Dropping = false;

 signals:
  void Dropped(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target);
  void MiddleClicked(QTreeWidgetItem* Node);
  void RenameRequested();

 protected:
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
};

class TProxyEdit : public QWidget {
  Q_OBJECT
 public:
  // Model holds the meshes; Host takes undo points, redraws and the marker; Dialogs asks the
  // user and knows the modifier keys. The page is built by BuildPage, before its first use.
  TProxyEdit(TModelState& Model, TProxyEditHost& Host, TEditorHost& Dialogs,
             QWidget* Parent = nullptr);
  ~TProxyEdit() override;

  void BuildPage();
  bool PageBuilt() const { return FPageBuilt; }
  // The list of the proxy mesh named MeshName becomes the edited one; the list being left is
  // put in tree order when it is still the current mesh's.
  void SetProxyList(const std::string& MeshName);
  // The edited list (null when its mesh is gone or is no proxy mesh).
  TProxyList* List() const;
  const std::string& EditedMeshName() const { return FMeshName; }
  void FillSourceMeshNames(const TMeshAs& Meshes);
  void SetSourceMeshNames(const std::string& Names);
  void RenameSourceMesh(const std::string& OldName, const std::string& NewName);
  void SelectNode(int32_t AbsoluteIndex);
  int32_t SelectedItemIndex() const;
  int32_t UpdateSelectedIndex();
  // The tree commands: 0 update, 1 clone, 2 delete, 3 rename, 4 move up, 5 move down, 6 copy,
  // 7 paste.
  void TreeCommand(int32_t Number);
  // The node commands: 0 update, 1 clone, 2 delete, 3 move up, 4 move down.
  void NodeCommand(int32_t Number);
  void RefreshTree();
  bool SelectedItemWorldMatrix(TMatrix& Matrix, TAffineVector& Point) const;
  // The marker on the selected item and node, or hidden.
  void PlaceMarker();

  // ---- The controls (object names as the user's scripts and tests see them) ----
  TProxyTree* TreeView1 = nullptr;
  QToolBar* ToolBarTree = nullptr;
  QWidget* PanelLower = nullptr;
  QCheckBox* CheckBoxVisible = nullptr;
  QCheckBox* CheckBoxChildsVisible = nullptr;
  QComboBox* ComboBoxSourceMesh = nullptr;
  QComboBox* ComboBoxType = nullptr;
  QTabWidget* PageControlItem = nullptr;
  QWidget* TabSheetMain = nullptr;
  QWidget* TabSheetSpline = nullptr;
  QWidget* TabSheetWayPoint = nullptr;
  TAFVEdit* Position0001 = nullptr;
  TAFVEdit* Scale0001 = nullptr;
  TRotateFrame1* RotateFrame = nullptr;
  QComboBox* ComboBoxMirror = nullptr;
  // Page "spline".
  QListWidget* ListBoxNodes = nullptr;
  QToolBar* ToolBarNodes = nullptr;
  QSpinBox* UpDownCount = nullptr;
  TRxCalcEdit* CalcEditScaleX = nullptr;
  TRxCalcEdit* CalcEditIndent1 = nullptr;
  TRxCalcEdit* CalcEditIndent2 = nullptr;
  QComboBox* ComboBoxUp = nullptr;
  TRxCalcEdit* CalcEditRotation = nullptr;
  TRxCalcEdit* CalcEditScale0 = nullptr;
  TRxCalcEdit* CalcEditScale1 = nullptr;
  TAFVEdit* Position0002 = nullptr;
  QCheckBox* CheckBoxBend = nullptr;

 protected:
  // Middle clicks on the node list and wheel steps of the calculator edits.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildTreePanel(QSplitter* Splitter);
  void BuildOptions(QWidget* Panel);
  void BuildMainPage();
  void BuildSplinePage();
  void BuildWayPointPage();
  void AddRootNode();

  // Handlers.
  void TreeChange();
  void OptionChange(TProxyControl Control);
  void MatrixChange(TProxyControl Control);
  void SplineSettingChange(TProxyControl Control);
  void ShowItemSettings();
  void ShowTypePages();
  void FillNodeList(int32_t SelectIndex, bool OnlyCurrentLine);
  void NodeListClick();
  void TreeExpandedOrCollapsed(QTreeWidgetItem* Node);
  void TreeMiddleClick(QTreeWidgetItem* Node);
  void NodeListMiddleClick(int32_t Row);
  void TreeDrop(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target);
  void CalcEditWheel(TRxCalcEdit* Edit, int Delta);

  // Tree commands.
  void CloneCommand();
  void DeleteCommand();
  void RenameCommand();
  void MoveCommand(bool Up);
  void CopyCommand();
  void PasteCommand();
  void PointExchange(int32_t Node);
  // After a structural change of the list: the tree shows it, the item Item selected (-1 the
  // root), the display follows.
  void ShowChangedList(int32_t Item);

  // The node's item index (-1 for the root or no node) and its absolute index.
  int32_t ItemOfNode(const QTreeWidgetItem* Node) const;
  int32_t AbsoluteIndex(const QTreeWidgetItem* Node) const;
  QTreeWidgetItem* NodeAt(int32_t AbsoluteIndex) const;
  QTreeWidgetItem* NodeOfItem(int32_t Item) const;
  // The selected item and its list, or null (with Item -1).
  TProxyItem* SelectedItem(int32_t& Item) const;
  // Runs a handler; an exception becomes the message Text, never reaching the event loop.
  template <class F>
  void Guard(const char* Text, F&& Body);

  TModelState& FModel;
  TProxyEditHost& FHost;
  TEditorHost& FDialogs;
  TProxyEditUndo FUndo;
  std::string FMeshName;
  std::string FSourceMeshNames;
  bool FPageBuilt = false;
  int32_t FSelectedNode = 0;
  bool FRootExpanded = true;
  bool FApplyingExpand = false;
  bool FFilling = false;
  int64_t FLastWheel = -1000;
};
