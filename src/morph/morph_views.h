#pragma once

// The morph page's two trees (collections; meshes and bones of the selected collection) and
// two lists (animations; frames of the selected animation) as the morph commands see them: a
// few reads and one quiet refill each. The page shows them through the item models below; the
// tests use plain arrays. The data stay in the document's records: a tree or list only holds
// what it shows, and every command first checks that this still matches the records.

#include <QAbstractItemModel>
#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// One node of a tree, in tree order (depth first, a parent before its children).
struct TMorphTreeNode {
  std::string Caption;
  int32_t Data = -1;
  // Position of the parent node in the same list (always before this one); -1 at top level.
  int32_t Parent = -1;
};
using TMorphTreeNodes = std::vector<TMorphTreeNode>;

// Node data of the meshes-and-bones tree: -1 the first node, 0 .. 99999 a bone index,
// kMorphMeshNodeBase + the mesh index for a member mesh.
inline constexpr int32_t kMorphMeshNodeBase = 100000;

class TMorphTree {
 public:
  virtual ~TMorphTree() = default;
  virtual int32_t Count() const = 0;
  // Position of the selected node in tree order; -1 when none.
  virtual int32_t Selected() const = 0;
  // Data of the node at a position (-1 outside the tree).
  virtual int32_t Data(int32_t Node) const = 0;
  // Replaces every node, shows them all expanded and selects the node at Selected (-1: none),
  // without the tree's change handler running.
  virtual void SetNodes(TMorphTreeNodes Nodes, int32_t Selected) = 0;
};

class TMorphList {
 public:
  virtual ~TMorphList() = default;
  virtual int32_t Count() const = 0;
  // The selected row; -1 when none.
  virtual int32_t ItemIndex() const = 0;
  virtual std::string Caption(int32_t Row) const = 0;
  // Replaces every row and selects (and focuses) Index (-1: none), without the list's
  // selection handler running.
  virtual void SetLines(std::vector<std::string> Lines, int32_t Index) = 0;
};

// The four views the commands work on.
struct TMorphViews {
  TMorphTree& ColTree;       // TreeView2
  TMorphTree& MeshBoneTree;  // TreeView3
  TMorphList& AnimList;      // ListBox3
  TMorphList& FrameList;     // ListView5
};

// ---- Item models the page's views show ----

// A tree over TMorphTreeNode rows: captions (DisplayRole), node data (Qt::UserRole). The
// current index of Selection() is the selected node. SelectedByUser reports a selection the
// user made (a click, the keyboard), never one a refill made.
class TMorphTreeModel : public QAbstractItemModel, public TMorphTree {
  Q_OBJECT
 public:
  explicit TMorphTreeModel(QObject* Parent = nullptr);

  int32_t Count() const override { return static_cast<int32_t>(FNodes.size()); }
  int32_t Selected() const override;
  int32_t Data(int32_t Node) const override;
  void SetNodes(TMorphTreeNodes Nodes, int32_t Selected) override;

  const TMorphTreeNodes& Nodes() const { return FNodes; }
  QItemSelectionModel* Selection() const { return FSelection; }
  // The model index of a node position (invalid outside the tree) and back (-1 for invalid).
  QModelIndex IndexOfNode(int32_t Node) const;
  int32_t NodeOf(const QModelIndex& Index) const;
  // Selects a node as a refill does (no SelectedByUser).
  void SelectQuietly(int32_t Node);

  QModelIndex index(int Row, int Column, const QModelIndex& Parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& Child) const override;
  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;

 signals:
  void SelectedByUser(int32_t Node);
  // After every refill: the views expand all nodes.
  void Refilled();

 private:
  TMorphTreeNodes FNodes;
  // Children of each node (and of the invisible top, at index FNodes.size()), and each node's
  // row under its parent.
  std::vector<std::vector<int32_t>> FChildren;
  std::vector<int32_t> FRow;
  QItemSelectionModel* FSelection;
  bool FQuiet = false;
};

// A list of captions (a list box, or a report list view of one column named Header).
class TMorphListModel : public QAbstractListModel, public TMorphList {
  Q_OBJECT
 public:
  explicit TMorphListModel(QString Header = QString(), QObject* Parent = nullptr);

  int32_t Count() const override { return static_cast<int32_t>(FLines.size()); }
  int32_t ItemIndex() const override;
  std::string Caption(int32_t Row) const override;
  void SetLines(std::vector<std::string> Lines, int32_t Index) override;

  QItemSelectionModel* Selection() const { return FSelection; }
  // Selects a row as a refill does (no SelectedByUser).
  void SetItemIndexQuietly(int32_t Row);

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;

 signals:
  void SelectedByUser(int32_t Row);

 private:
  QString FHeader;
  std::vector<std::string> FLines;
  QItemSelectionModel* FSelection;
  bool FQuiet = false;
};
