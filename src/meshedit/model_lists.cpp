/*
 * Serves rows straight from the model arrays and turns the user's selecting and checking into
 * signals, leaving the writing to the receivers. A document change enters through Follow, which
 * compares the announced count with the model's and resets or repaints a list; the views then ask
 * data, which reads the records afresh. Pick goes the other way: it works out which rows would
 * change and emits them, and they show the change once the records are written. The announced
 * count can lag behind the model, so row lookups also check against the arrays.
 */
#include "meshedit/model_lists.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

#include "common/model_text.h"
#include "model/document.h"
#include "texture/tx_coord_routines.h"

namespace {

// "%.Nf" with "." whatever the locale.
QString Fixed(double Value, int Digits) {
  return QString::number(Value, 'f', Digits);
}

// Adds Row to Runs, extending the last run when Row follows it.
void AddRow(TRowRuns& Runs, int32_t Row) {
  // Rows 3, 4, 7 give (3,4), (7,7). Only the last run is looked at, so a row added out of order
  // starts a new run, which Normalise joins later.
  if (!Runs.empty() && Runs.back().second + 1 == Row)
    Runs.back().second = Row;
  else
    Runs.emplace_back(Row, Row);
}

// Runs in row order, touching runs joined.
void Normalise(TRowRuns& Runs) {
  // Sorted by first row, the runs can be joined in one pass: (0,1), (5,9), (2,4) become (0,9).
  // Taking the larger end keeps a run whole when another lies inside it.
  std::sort(Runs.begin(), Runs.end());
  TRowRuns Out;
  Out.reserve(Runs.size());
  for (const auto& r : Runs)
    if (!Out.empty() && Out.back().second + 1 >= r.first)
      Out.back().second = std::max(Out.back().second, r.second);
    else
      Out.push_back(r);
  Runs = std::move(Out);
}

// A row's state after a step's command over it.
bool Apply(QItemSelectionModel::SelectionFlags Command, bool Before) {
  // Toggle is tested first and so wins over the other two bits.
  if (Command & QItemSelectionModel::Toggle) return !Before;
  if (Command & QItemSelectionModel::Deselect) return false;
  if (Command & QItemSelectionModel::Select) return true;
  return Before;
}

}  // namespace

// The selection model is a child of this list and is destroyed with it. The row count starts at 0,
// so the views see nothing until SetCount or Refresh.
TModelListModel::TModelListModel(TModelListKind Kind, TModelState& Model, QObject* Parent)
    : QAbstractListModel(Parent),
      FKind(Kind),
      FModel(Model),
      FSelection(new QItemSelectionModel(this, this)) {}

bool TModelListModel::SelectionIsRecords() const {
  return FKind == TModelListKind::Points || FKind == TModelListKind::Triangles ||
         FKind == TModelListKind::TexturePoints;
}

// Null when MeshCur is outside the array, so callers have to test it. The pointer leads into the
// array itself and must not be kept across a change of its size.
const TMeshA* TModelListModel::CurrentMesh() const {
  const int32_t m = FModel.MeshCur;
  if (m < 0 || static_cast<size_t>(m) >= FModel.MeshA1.size()) return nullptr;
  return &FModel.MeshA1[static_cast<size_t>(m)];
}

// A proxy mesh gives null whatever its face groups hold, which leaves the triangles list empty for
// it.
const TFaceA* TModelListModel::CurrentFaceGroup() const {
  const TMeshA* Mesh = CurrentMesh();
  const int32_t f = FModel.FaceCur;
  if (!Mesh || Mesh->MeshType == mtProxy || f < 0 || static_cast<size_t>(f) >= Mesh->FaceG.size())
    return nullptr;
  return &Mesh->FaceG[static_cast<size_t>(f)];
}

// A missing mesh or face group, or a layer other than 0 and 1, counts as 0 rows.
int32_t TModelListModel::ModelCount() const {
  switch (FKind) {
    case TModelListKind::Meshes:
      return static_cast<int32_t>(FModel.MeshA1.size());
    case TModelListKind::FaceGroups: {
      const TMeshA* Mesh = CurrentMesh();
      return Mesh ? static_cast<int32_t>(Mesh->FaceG.size()) : 0;
    }
    case TModelListKind::Points: {
      const TMeshA* Mesh = CurrentMesh();
      return Mesh && Mesh->MeshType != mtProxy ? static_cast<int32_t>(Mesh->Points.size()) : 0;
    }
    case TModelListKind::Triangles: {
      const TFaceA* Face = CurrentFaceGroup();
      return Face ? static_cast<int32_t>(Face->FgTrig.size()) : 0;
    }
    case TModelListKind::TexturePoints: {
      const TMeshA* Mesh = CurrentMesh();
      const int32_t Layer = FModel.TextureCur;
      if (!Mesh || Mesh->MeshType == mtProxy || Layer < 0 || Layer > 1) return 0;
      return static_cast<int32_t>(Mesh->Textr1[static_cast<size_t>(Layer)].size());
    }
  }
  return 0;
}

int TModelListModel::rowCount(const QModelIndex& Parent) const {
  // A flat list has no children, so a valid parent gets 0.
  return Parent.isValid() ? 0 : FRows;
}

void TModelListModel::SetCount(int32_t Rows) {
  if (Rows < 0) Rows = 0;
  // Read before the reset, because the selection model loses its current row then; it is set again
  // at the end if still in range.
  const int32_t Current = ItemIndex();
  if (Rows == FRows) return;
  beginResetModel();
  FRows = Rows;
  // The stored step is indexed by row and means nothing under another count.
  FPickLast = -1;
  FPickBase.clear();
  endResetModel();
  if (Current >= 0 && Current < FRows) SetItemIndex(Current);
}

void TModelListModel::Repaint() {
  if (FRows > 0) emit dataChanged(index(0), index(FRows - 1));
}

void TModelListModel::Refresh() {
  // An equal count does not mean equal rows, so the rows are repainted even then.
  const int32_t n = ModelCount();
  if (n != FRows)
    SetCount(n);
  else
    Repaint();
}

int32_t TModelListModel::ItemIndex() const {
  const QModelIndex Current = FSelection->currentIndex();
  return Current.isValid() ? Current.row() : -1;
}

void TModelListModel::SetItemIndex(int32_t Row) {
  if (SelectionIsRecords()) {
    // NoUpdate moves the current row and leaves the selection model's own selection alone, which
    // these lists do not use.
    FSelection->setCurrentIndex(Row >= 0 && Row < FRows ? index(Row) : QModelIndex(),
                                QItemSelectionModel::NoUpdate);
    return;
  }
  if (Row < 0 || Row >= FRows) {
    // This drops the current row along with the selection.
    FSelection->clear();
    return;
  }
  FSelection->setCurrentIndex(index(Row), QItemSelectionModel::ClearAndSelect);
}

bool TModelListModel::RowSelected(int32_t Row) const {
  if (Row < 0 || Row >= FRows) return false;
  if (SelectionIsRecords()) return RowIsSelectedElement(Row);
  return FSelection->isSelected(index(Row));
}

void TModelListModel::SelectRowsFromModel() {
  if (SelectionIsRecords()) Repaint();
}

// Visit has to be generic, since the three arrays hold different record types. It is not called
// when the result is false, so callers give their own result a starting value.
template <typename TVisit>
bool TModelListModel::VisitRecords(TVisit&& Visit) const {
  switch (FKind) {
    case TModelListKind::Points: {
      const TMeshA* Mesh = CurrentMesh();
      if (!Mesh) return false;
      Visit(Mesh->Points);
      return true;
    }
    case TModelListKind::Triangles: {
      const TFaceA* Face = CurrentFaceGroup();
      if (!Face) return false;
      Visit(Face->FgTrig);
      return true;
    }
    case TModelListKind::TexturePoints: {
      const TMeshA* Mesh = CurrentMesh();
      const int32_t Layer = FModel.TextureCur;
      if (!Mesh || Layer < 0 || Layer > 1) return false;
      Visit(Mesh->Textr1[static_cast<size_t>(Layer)]);
      return true;
    }
    default:
      return false;
  }
}

bool TModelListModel::RowIsSelectedElement(int32_t Row) const {
  bool Selected = false;
  if (Row >= 0)
    VisitRecords([&](const auto& Records) {
      Selected = static_cast<size_t>(Row) < Records.size() &&
                 Records[static_cast<size_t>(Row)].IsSelected();
    });
  return Selected;
}

TRowRuns TModelListModel::SelectedRuns(int32_t First, int32_t Last) const {
  TRowRuns Out;
  VisitRecords([&](const auto& Records) {
    // The sum is done in 64 bits so that Last + 1 cannot overflow. The end is held to both the
    // announced count and the array size, which may differ until the list has followed the model.
    const int64_t End =
        std::min({int64_t{Last} + 1, int64_t{FRows}, static_cast<int64_t>(Records.size())});
    for (int64_t r = std::max(First, 0); r < End; ++r)
      if (Records[static_cast<size_t>(r)].IsSelected()) AddRow(Out, static_cast<int32_t>(r));
  });
  return Out;
}

// Works out again what each row of the step should show and compares it with the records. It also
// fails when the receiver of RowsPicked did not write the step.
bool TModelListModel::PickShown() const {
  for (int32_t r = FPickFirst; r <= FPickLast; ++r)
    if (RowSelected(r) != Apply(FPickCommand, FPickBase[static_cast<size_t>(r - FPickFirst)]))
      return false;
  return true;
}

// Finds the wanted state of each row and reports only the rows that differ from it. With nothing
// selected, Select with Current over 2..5 turns those rows on and keeps a base of zeros. If the
// next such step covers 2..3, rows 4 and 5 return to their base and go out as deselected, while 2
// and 3 already match and are not reported.
void TModelListModel::Pick(int32_t First, int32_t Last,
                           QItemSelectionModel::SelectionFlags Command) {
  using S = QItemSelectionModel;
  if (!SelectionIsRecords() || Command == S::NoUpdate) return;
  First = std::max(First, 0);
  Last = std::min(Last, FRows - 1);
  // A step that the records no longer show was overwritten by a command: what they show now
  // is the base of the next step.
  if (FPickLast >= FPickFirst && !PickShown()) FPickLast = -1;
  // Clear outranks Current: with the whole selection dropped there is no earlier step to replace.
  const bool Clear = Command.testFlag(S::Clear);
  const bool Replace = Command.testFlag(S::Current) && !Clear && FPickLast >= FPickFirst;
  const auto BaseOf = [&](int32_t r) {
    return FPickBase[static_cast<size_t>(r - FPickFirst)] != 0;
  };
  // Rows of the replaced step are judged by their base, not by what they show. Otherwise a row 4
  // toggled on by the first step would be toggled off again when the drag grows to 4..6.
  const auto Before = [&](int32_t r) {
    if (Clear) return false;
    if (Replace && r >= FPickFirst && r <= FPickLast) return BaseOf(r);
    return RowSelected(r);
  };
  TRowRuns On, Off;
  const auto Want = [&](int32_t r, bool State) {
    if (State != RowSelected(r)) AddRow(State ? On : Off, r);
  };
  if (Clear && Last < First) {
    Off = SelectedRuns(0, FRows - 1);
  } else if (Clear) {
    // Only rows outside First..Last are gathered here. Those inside are settled in the loop below,
    // so a row that stays selected is not reported as deselected.
    Off = SelectedRuns(0, First - 1);
    const TRowRuns After = SelectedRuns(Last + 1, FRows - 1);
    Off.insert(Off.end(), After.begin(), After.end());
  } else if (Replace) {
    // The rows of the step before that this one leaves show again what they showed before it.
    for (int32_t r = FPickFirst; r <= FPickLast; ++r)
      if (r < First || r > Last) Want(r, BaseOf(r));
  }
  // Clear and Current have done their work above; the stored step needs only the bits that Apply
  // reads.
  const auto Op = Command & (S::Select | S::Deselect | S::Toggle);
  std::vector<uint8_t> Base;
  if (Last >= First) Base.resize(static_cast<size_t>(Last - First + 1));
  for (int32_t r = First; r <= Last; ++r) {
    const bool b = Before(r);
    Base[static_cast<size_t>(r - First)] = b;
    Want(r, Apply(Op, b));
  }
  // This matters when no operation bit is set, as with Clear alone: no new step is stored then,
  // and the old one must not be replaced later.
  if (Clear || !Command.testFlag(S::Current)) FPickLast = -1;
  if (Op) {
    FPickFirst = First;
    FPickLast = Last;
    FPickCommand = Op;
    FPickBase = std::move(Base);
  }
  if (On.empty() && Off.empty()) return;
  // Rows left by the old step were added before those of this one, so the runs may be out of
  // order.
  Normalise(On);
  Normalise(Off);
  // Emitted after the step is stored, so a receiver that resets the list discards this step and
  // PickShown can check it next time.
  emit RowsPicked(On, Off);
}

// Checks the row against the arrays and gives an empty text past their end. Rows count from 0
// inside and are numbered from 1 in the text.
QString TModelListModel::RowText(int32_t Row) const {
  if (Row < 0) return {};
  const size_t r = static_cast<size_t>(Row);
  const QString Number = QString::number(Row + 1);
  switch (FKind) {
    case TModelListKind::Meshes: {
      if (r >= FModel.MeshA1.size()) return {};
      const TMeshA& Mesh = FModel.MeshA1[r];
      return QLatin1String(Mesh.MeshType == mtProxy ? "p " : "m ") + FromModel(Mesh.Name);
    }
    case TModelListKind::FaceGroups: {
      const TMeshA* Mesh = CurrentMesh();
      if (!Mesh || r >= Mesh->FaceG.size()) return {};
      const TFaceA& Face = Mesh->FaceG[r];
      QString Text = FromModel(Face.Name) + QLatin1String(" - ") + FromModel(Face.Material);
      if (!Face.Material2.empty()) Text += QLatin1String(" - ") + FromModel(Face.Material2);
      return Text;
    }
    case TModelListKind::Points: {
      const TMeshA* Mesh = CurrentMesh();
      if (!Mesh || Mesh->MeshType == mtProxy || r >= Mesh->Points.size()) return {};
      // The markers carry the positions while points are dragged.
      TAffineVector p = Mesh->Points[r].Position();
      // The markers may hold fewer positions than the mesh has points; the rows beyond them show
      // the mesh's own.
      if (Markers.Positions && Row < Markers.Positions->Count()) p = (*Markers.Positions)[Row];
      // Row 0, selected, at (1, 2.5, -3) reads "1 + 1.00 2.50 -3.00".
      return Number + QLatin1Char(' ') + QLatin1String(Mesh->Points[r].IsSelected() ? "+" : "  ") +
             QLatin1Char(' ') + Fixed(p[0], 2) + QLatin1Char(' ') + Fixed(p[1], 2) +
             QLatin1Char(' ') + Fixed(p[2], 2);
    }
    case TModelListKind::Triangles: {
      const TFaceA* Face = CurrentFaceGroup();
      if (!Face || r >= Face->FgTrig.size()) return {};
      const TTrigA t = Face->FgTrig[r];
      QString Text = Number + QLatin1Char(' ') + QLatin1String(t.IsSelected() ? "+ " : "   ");
      // Indices are stored from 0 and shown from 1, so corners 0, 1, 2 read 1 2 3. Both texture
      // layers follow, even when layer 1 has no points.
      Text += QStringLiteral(" %1 %2 %3").arg(t.P0 + 1).arg(t.P1 + 1).arg(t.P2 + 1);
      for (int Layer = 0; Layer < 2; ++Layer)
        Text += QStringLiteral("    %1 %2 %3")
                    .arg(t.TexInd[Layer][0] + 1)
                    .arg(t.TexInd[Layer][1] + 1)
                    .arg(t.TexInd[Layer][2] + 1);
      return Text;
    }
    case TModelListKind::TexturePoints: {
      const TMeshA* Mesh = CurrentMesh();
      const int32_t Layer = FModel.TextureCur;
      if (!Mesh || Layer < 0 || Layer > 1) return {};
      const TTexturPoints& Tx = Mesh->Textr1[static_cast<size_t>(Layer)];
      if (r >= Tx.size()) return {};
      return Number + QLatin1Char(' ') + QString::fromStdString(TxCoordListItemText(Tx[r]));
    }
  }
  return {};
}

QVariant TModelListModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || Index.row() >= FRows) return {};
  const int32_t Row = Index.row();
  const bool Checkable = FKind == TModelListKind::Meshes || FKind == TModelListKind::FaceGroups;
  switch (Role) {
    case Qt::DisplayRole:
      return RowText(Row);
    case Qt::CheckStateRole: {
      // An empty value gives the row no check box.
      if (!Checkable) return {};
      bool Visible = false;
      if (FKind == TModelListKind::Meshes) {
        if (static_cast<size_t>(Row) >= FModel.MeshA1.size()) return {};
        Visible = FModel.MeshA1[static_cast<size_t>(Row)].Visible;
      } else {
        const TMeshA* Mesh = CurrentMesh();
        if (!Mesh || static_cast<size_t>(Row) >= Mesh->FaceG.size()) return {};
        Visible = Mesh->FaceG[static_cast<size_t>(Row)].Visible;
      }
      return Visible ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::BackgroundRole:
      // The check lists leave their colours to the view; the others take them from the record, as
      // the view's own selection does not hold it.
      if (Checkable) return {};
      if (RowIsSelectedElement(Row)) return QBrush(QColor::fromRgb(ListSelectedRowColor));
      return QBrush(QColor::fromRgb(Row % 2 ? ListOddRowColor : 0xFFFFFF));
    case Qt::ForegroundRole:
      if (Checkable) return {};
      return QBrush(RowIsSelectedElement(Row) ? Qt::white : Qt::black);
    case Qt::ToolTipRole:
      return Hint.isEmpty() ? QVariant() : QVariant(Hint);
    default:
      return {};
  }
}

// Emits the click and then reads the flag back, so the receiver must have run by the time emit
// returns, as with a direct connection. True means the row now shows the requested mark.
bool TModelListModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
  if (Role != Qt::CheckStateRole || !Index.isValid() || Index.row() >= FRows) return false;
  if (FKind != TModelListKind::Meshes && FKind != TModelListKind::FaceGroups) return false;
  const bool Checked = Value.toInt() == Qt::Checked;
  emit CheckClicked(Index.row(), Checked);
  // The row shows the visible flag as the command left it (a refused click keeps the old mark);
  // a command that rebuilt the list has repainted it already.
  if (Index.row() >= FRows) return false;
  emit dataChanged(Index, Index, {Qt::CheckStateRole});
  return data(Index, Qt::CheckStateRole).toInt() == Value.toInt();
}

Qt::ItemFlags TModelListModel::flags(const QModelIndex& Index) const {
  if (!Index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (FKind == TModelListKind::Meshes || FKind == TModelListKind::FaceGroups)
    f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant TModelListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Section == 0 && Orientation == Qt::Horizontal && Role == Qt::DisplayRole &&
      FKind == TModelListKind::Triangles)
    return QStringLiteral("triangles");
  return {};
}

TModelLists::TModelLists(TDocument& Doc)
    : Meshes(TModelListKind::Meshes, Doc),
      FaceGroups(TModelListKind::FaceGroups, Doc),
      Points(TModelListKind::Points, Doc),
      Triangles(TModelListKind::Triangles, Doc),
      TexturePoints(TModelListKind::TexturePoints, Doc) {
  // Meshes is the context object, so the connection ends when this struct is destroyed and the
  // captured pointer goes out of use.
  QObject::connect(&Doc, &TDocument::Changed, &Meshes, [this](TChanges C) { Follow(C); });
}

void TModelLists::Follow(TChanges Changes) {
  // Each list follows what can change its rows' count or selection; a drag that only moves
  // points leaves the triangles and texture points alone.
  const TChanges Any = TChanges(TChange::Meshes) | TChange::Selection | TChange::RebuildAll;
  // Meshes and FaceGroups are not in this table, so their counts do not change here.
  const std::pair<TModelListModel*, TChanges> Lists[] = {
      {&Points, Any | TChange::Points | TChange::RepaintPointList},
      {&Triangles, Any | TChange::Triangles | TChange::FaceGroups | TChange::RepaintTriangleList},
      {&TexturePoints, Any | TChange::TexturePoints | TChange::RepaintTexCoordList}};
  for (const auto& [List, Shown] : Lists) {
    if (!(Changes & Shown)) continue;
    // After 2 of 10 points are removed Count is still 10 and ModelCount 8, so the list is reset.
    // With equal counts a repaint is enough.
    if (List->Count() != List->ModelCount())
      List->SetCount(List->ModelCount());
    else
      List->SelectRowsFromModel();
  }
}
