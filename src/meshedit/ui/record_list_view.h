#pragma once

// The view of a records list (points, triangles, texture points). Its rows are painted selected
// from the records' Selected bytes; it keeps no selection of its own. The mouse and the keys
// select as in an extended-selection list (click, Ctrl toggles, Shift extends from the anchor,
// a drag spans the rows it passes, Ctrl+A, the arrow and page keys), and every step goes to the
// list model as one Pick, which reports the rows whose selection changes.

#include <QItemSelectionModel>
#include <QListView>
#include <QPersistentModelIndex>

class TModelListModel;

class TRecordListView : public QListView {
  Q_OBJECT
 public:
  TRecordListView(TModelListModel& List, QWidget* Parent = nullptr);

  void selectAll() override;
  // Rows are numbered; looking them up by typed text would read every record for nothing.
  void keyboardSearch(const QString&) override {}

 protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  // The base view's own selection steps: nothing to do, the handlers above pick the rows.
  void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
  // A change of the records' data repaints the rows in sight. The rows keep their size; the
  // list view would lay every row out again, the item view would measure every changed row:
  // a million rows for one change of the selection.
  void dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight,
                   const QList<int>& Roles = QList<int>()) override;

 private:
  // What an extended-selection list does with an input at Index.
  QItemSelectionModel::SelectionFlags Command(const QModelIndex& Index, const QEvent* Event) const;
  // Rows between two points of the viewport, both ends taken as in the list's content.
  void PickBetween(QPoint From, QPoint To, QItemSelectionModel::SelectionFlags Command);
  void PickRows(int First, int Last, QItemSelectionModel::SelectionFlags Command);
  QPoint Offset() const { return {horizontalOffset(), verticalOffset()}; }

  TModelListModel& FList;
  // Where the last press that began a selection was, in content coordinates (a drag spans
  // from there), and the row a Shift range starts at.
  QPoint FPressedPosition;
  QPersistentModelIndex FRangeStart;
  QPersistentModelIndex FPressedIndex;
  // The press left the selection to the release (a press on a selected row, or off the rows).
  bool FNoSelectionOnPress = false;
  // Select or Deselect while Ctrl drags from a Ctrl press, by the state of the pressed row.
  QItemSelectionModel::SelectionFlags FCtrlDrag = QItemSelectionModel::NoUpdate;
};
