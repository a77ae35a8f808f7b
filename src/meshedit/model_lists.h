#pragma once

// The model page's lists as item models over the model: meshes, face groups of the current
// mesh, points of the current mesh, triangles of the current face group and texture points of
// the current layer. The model arrays are the only store of the rows; a list keeps nothing but
// the row count it announced to its views and the current row (its selection model); the
// meshes and face-groups lists also keep their selected row there. Views attach to Model and
// Selection and never copy the data.
//
// Row counts follow the model only on Refresh: the model is the source of truth, so a list
// whose count differs from the model is rebuilt from it, never the model resized to it.
//
// The points, triangles and texture-points lists show the records' Selected bytes as their
// selected rows and keep no selection of their own, so following a change of the selection
// costs a repaint of the rows in sight, whatever the count and pattern. What the user selects
// or deselects in a view arrives as steps (Pick) and is reported by RowsPicked, for a command
// to write into the records. So the records stay the one store of the selection.

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "meshedit/row_runs.h"
#include "model/change_mask.h"
#include "model/model_state.h"
#include "model/point_markers.h"

enum class TModelListKind { Meshes, FaceGroups, Points, Triangles, TexturePoints };

// Rows sky blue with white text for a selected element, else alternating white and $F0F0F0.
inline constexpr uint32_t ListSelectedRowColor = 0xA6CAF0;  // clSkyBlue as RGB
inline constexpr uint32_t ListOddRowColor = 0xF0F0F0;

class TModelListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  TModelListModel(TModelListKind Kind, TModelState& Model, QObject* Parent = nullptr);

  TModelListKind Kind() const { return FKind; }
  // The point markers whose positions the points list shows (the mesh's own when not set).
  TPointMarkers Markers;

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

  // Rows announced to the views (the list's item count).
  int32_t Count() const { return FRows; }
  // Rows the model holds now.
  int32_t ModelCount() const;
  // Sets the announced count; the views are reset, the current row kept when still in range.
  void SetCount(int32_t Rows);
  // Count from the model, then every row repainted.
  void Refresh();
  void Repaint();

  QItemSelectionModel* Selection() const { return FSelection; }
  // Current row, -1 for none.
  int32_t ItemIndex() const;
  // Makes the row current; -1 for none. In the meshes and face-groups lists the row also
  // becomes the only selected one; the other lists' selection is the records'.
  void SetItemIndex(int32_t Row);
  // Whether the row is selected in the list: the record's Selected byte for the points,
  // triangles and texture-points lists.
  bool RowSelected(int32_t Row) const;
  // Whether the selected rows are the records' selection (points, triangles, texture points).
  bool SelectionIsRecords() const;
  // Shows the records' selection: the views repaint the rows in sight. RowsPicked is not
  // emitted, since nothing was picked.
  void SelectRowsFromModel();
  // Runs of the rows First..Last whose record is selected.
  TRowRuns SelectedRuns(int32_t First, int32_t Last) const;

  // One step of the user's selection in a view of a records list, with the meaning an
  // extended-selection list gives it: the rows First..Last (none when Last < First) are
  // selected, deselected or toggled; Clear deselects every other row first; Current makes the
  // step replace the rows of the step before it (a drag, a Shift range) instead of adding to
  // them. The rows whose selection changes go out by RowsPicked; nothing else is kept but the
  // rows of the step in progress and what they showed before it.
  void Pick(int32_t First, int32_t Last, QItemSelectionModel::SelectionFlags Command);

  // The row's text as drawn (row number, selection mark and values).
  QString RowText(int32_t Row) const;

  // The list's hint ("ItemIndex : n" for the triangles and texture-points lists).
  QString Hint;

 signals:
  // The user set or cleared the check mark of a row (meshes and face-groups lists). The list
  // writes nothing: a command decides whether the visible flag follows, and the row then shows
  // the flag as the model holds it.
  void CheckClicked(int32_t Row, bool Checked);
  // Rows the user selected and deselected in a view (lists whose selection is the records').
  void RowsPicked(const TRowRuns& Selected, const TRowRuns& Deselected);

 private:
  const TMeshA* CurrentMesh() const;
  const TFaceA* CurrentFaceGroup() const;
  bool RowIsSelectedElement(int32_t Row) const;
  // Calls Visit with the records of a records list; false when the list has none.
  template <typename TVisit>
  bool VisitRecords(TVisit&& Visit) const;
  // Whether the records still show the step in progress.
  bool PickShown() const;

  TModelListKind FKind;
  TModelState& FModel;
  int32_t FRows = 0;
  QItemSelectionModel* FSelection;
  // The step in progress: its rows, its command and what each of them showed before it.
  int32_t FPickFirst = 0;
  int32_t FPickLast = -1;
  QItemSelectionModel::SelectionFlags FPickCommand;
  std::vector<uint8_t> FPickBase;
};

class TDocument;

// The five lists of the model page. They follow the document: after every command the counts
// and the selected rows of the points, triangles and texture-points lists are the model's.
struct TModelLists {
  explicit TModelLists(TDocument& Doc);
  // Counts and selected rows from the model when Changes touch what the lists show.
  void Follow(TChanges Changes);

  TModelListModel Meshes;         // CheckListBox2
  TModelListModel FaceGroups;     // CheckListBox1
  TModelListModel Points;         // ListView1
  TModelListModel Triangles;      // ListView2
  TModelListModel TexturePoints;  // ListView3
};
