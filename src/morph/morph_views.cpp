/*
 * Presents a flat node vector as a tree, and a vector of captions as a one-column list, to Qt
 * views. A refill swaps the whole content inside a model reset and then sets the selection, which
 * each model keeps in its own QItemSelectionModel. FQuiet is raised while the program itself
 * changes the selection, which holds SelectedByUser back. A tree index carries its node's position
 * as internal id, and that ties Qt's rows and parents to the vector.
 */
#include "morph/morph_views.h"

#include <utility>

#include "common/model_text.h"

// ---- Tree ----

TMorphTreeModel::TMorphTreeModel(QObject* Parent)
    : QAbstractItemModel(Parent), FChildren(1), FSelection(new QItemSelectionModel(this, this)) {
  connect(FSelection, &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Current, const QModelIndex&) {
            // A cleared current index is reported as -1, which is what NodeOf gives for an invalid
            // index.
            if (!FQuiet) emit SelectedByUser(NodeOf(Current));
          });
}

int32_t TMorphTreeModel::Selected() const {
  return NodeOf(FSelection->currentIndex());
}

int32_t TMorphTreeModel::Data(int32_t Node) const {
  return Node >= 0 && Node < Count() ? FNodes[static_cast<size_t>(Node)].Data : -1;
}

void TMorphTreeModel::SetNodes(TMorphTreeNodes Nodes, int32_t Selected) {
  FQuiet = true;
  beginResetModel();
  FNodes = std::move(Nodes);
  const size_t Top = FNodes.size();
  // One child list per node, plus a last one for the top level. With parents -1, 0, 0, -1 the
  // top's list FChildren[4] becomes {0, 3}, FChildren[0] becomes {1, 2}, and FRow ends as 0, 0, 1,
  // 1.
  FChildren.assign(Top + 1, {});
  FRow.assign(Top, 0);
  for (size_t i = 0; i < Top; ++i) {
    const int32_t P = FNodes[i].Parent;
    // A parent must come earlier; anything else hangs at the top.
    const size_t Owner = P >= 0 && static_cast<size_t>(P) < i ? static_cast<size_t>(P) : Top;
    // Keeps the stored parent in step with FChildren, so that parent() and rowCount() describe the
    // same tree.
    if (Owner == Top) FNodes[i].Parent = -1;
    FRow[i] = static_cast<int32_t>(FChildren[Owner].size());
    FChildren[Owner].push_back(static_cast<int32_t>(i));
  }
  endResetModel();
  // Must follow endResetModel, because a reset invalidates the indexes and drops the current one.
  // Refilled comes last, when the new selection already stands.
  SelectQuietly(Selected);
  FQuiet = false;
  emit Refilled();
}

QModelIndex TMorphTreeModel::IndexOfNode(int32_t Node) const {
  if (Node < 0 || Node >= Count()) return {};
  return createIndex(FRow[static_cast<size_t>(Node)], 0, static_cast<quintptr>(Node));
}

int32_t TMorphTreeModel::NodeOf(const QModelIndex& Index) const {
  if (!Index.isValid() || Index.model() != this) return -1;
  const auto Node = static_cast<int32_t>(Index.internalId());
  // An index kept from before a refill may carry a position the shorter list no longer has; it
  // counts as no node.
  return Node < Count() ? Node : -1;
}

void TMorphTreeModel::SelectQuietly(int32_t Node) {
  // SetNodes calls this with FQuiet already raised, so the former value is restored rather than
  // false.
  const bool Was = FQuiet;
  FQuiet = true;
  const QModelIndex I = IndexOfNode(Node);
  if (I.isValid()) {
    FSelection->setCurrentIndex(I, QItemSelectionModel::ClearAndSelect);
  } else {
    FSelection->clear();
  }
  FQuiet = Was;
}

QModelIndex TMorphTreeModel::index(int Row, int Column, const QModelIndex& Parent) const {
  if (Column != 0 || Row < 0) return {};
  // For a parent that is no node, NodeOf's -1 turns into a huge size_t, which the range check
  // below rejects.
  const size_t Owner = Parent.isValid() ? static_cast<size_t>(NodeOf(Parent)) : FNodes.size();
  if (Owner >= FChildren.size() || static_cast<size_t>(Row) >= FChildren[Owner].size()) return {};
  return createIndex(Row, 0, static_cast<quintptr>(FChildren[Owner][static_cast<size_t>(Row)]));
}

QModelIndex TMorphTreeModel::parent(const QModelIndex& Child) const {
  const int32_t Node = NodeOf(Child);
  if (Node < 0) return {};
  return IndexOfNode(FNodes[static_cast<size_t>(Node)].Parent);
}

int TMorphTreeModel::rowCount(const QModelIndex& Parent) const {
  if (Parent.column() > 0) return 0;
  // An invalid parent stands for the top level, whose children sit at index Count(). This holds
  // before the first refill too, as FChildren starts with one empty list.
  const int32_t Node = Parent.isValid() ? NodeOf(Parent) : Count();
  if (Node < 0 || static_cast<size_t>(Node) >= FChildren.size()) return 0;
  return static_cast<int>(FChildren[static_cast<size_t>(Node)].size());
}

int TMorphTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

QVariant TMorphTreeModel::data(const QModelIndex& Index, int Role) const {
  const int32_t Node = NodeOf(Index);
  if (Node < 0) return {};
  const TMorphTreeNode& N = FNodes[static_cast<size_t>(Node)];
  if (Role == Qt::DisplayRole) return FromModel(N.Caption);
  if (Role == Qt::UserRole) return N.Data;
  return {};
}

Qt::ItemFlags TMorphTreeModel::flags(const QModelIndex& Index) const {
  // The invalid index is the area outside the nodes; the flag lets a view accept drops there.
  if (!Index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

// ---- List ----

TMorphListModel::TMorphListModel(QString Header, QObject* Parent)
    : QAbstractListModel(Parent),
      FHeader(std::move(Header)),
      FSelection(new QItemSelectionModel(this, this)) {
  connect(FSelection, &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Current, const QModelIndex&) {
            if (!FQuiet) emit SelectedByUser(Current.isValid() ? Current.row() : -1);
          });
}

int32_t TMorphListModel::ItemIndex() const {
  const QModelIndex I = FSelection->currentIndex();
  return I.isValid() && I.row() < Count() ? I.row() : -1;
}

std::string TMorphListModel::Caption(int32_t Row) const {
  return Row >= 0 && Row < Count() ? FLines[static_cast<size_t>(Row)] : std::string();
}

void TMorphListModel::SetLines(std::vector<std::string> Lines, int32_t Index) {
  FQuiet = true;
  beginResetModel();
  FLines = std::move(Lines);
  endResetModel();
  // Runs after the reset, when index() can already reach the new rows; an Index outside them
  // leaves nothing selected.
  SetItemIndexQuietly(Index);
  FQuiet = false;
}

void TMorphListModel::SetItemIndexQuietly(int32_t Row) {
  const bool Was = FQuiet;
  FQuiet = true;
  if (Row >= 0 && Row < Count()) {
    FSelection->setCurrentIndex(index(Row), QItemSelectionModel::ClearAndSelect);
  } else {
    FSelection->clear();
  }
  FQuiet = Was;
}

int TMorphListModel::rowCount(const QModelIndex& Parent) const {
  // Rows have no children, so the list stays flat.
  return Parent.isValid() ? 0 : Count();
}

QVariant TMorphListModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || Index.row() >= Count() || Role != Qt::DisplayRole) return {};
  return FromModel(FLines[static_cast<size_t>(Index.row())]);
}

QVariant TMorphListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Section == 0 && Orientation == Qt::Horizontal && Role == Qt::DisplayRole) return FHeader;
  return {};
}

Qt::ItemFlags TMorphListModel::flags(const QModelIndex& Index) const {
  return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
