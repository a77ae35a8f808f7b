#include "meshedit/model_lists.h"

#include <QBrush>
#include <QColor>
#include <QSignalBlocker>
#include <algorithm>

#include "common/model_text.h"
#include "model/document.h"

namespace {

// "%.Nf" with "." whatever the locale.
QString Fixed(double Value, int Digits) {
  return QString::number(Value, 'f', Digits);
}

TRowRuns Runs(const QItemSelection& Rows) {
  TRowRuns Out;
  Out.reserve(static_cast<size_t>(Rows.size()));
  for (const QItemSelectionRange& r : Rows)
    if (r.isValid()) Out.emplace_back(r.top(), r.bottom());
  return Out;
}

}  // namespace

TModelListModel::TModelListModel(TModelListKind Kind, TModelState& Model, QObject* Parent)
    : QAbstractListModel(Parent),
      FKind(Kind),
      FModel(Model),
      FSelection(new QItemSelectionModel(this, this)) {
  // Only the user's picks arrive here: the program writes these lists' rows quietly.
  if (SelectionIsRecords())
    connect(FSelection, &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& Selected, const QItemSelection& Deselected) {
              emit RowsPicked(Runs(Selected), Runs(Deselected));
            });
}

bool TModelListModel::SelectionIsRecords() const {
  return FKind == TModelListKind::Points || FKind == TModelListKind::Triangles ||
         FKind == TModelListKind::TexturePoints;
}

const TMeshA* TModelListModel::CurrentMesh() const {
  const int32_t m = FModel.MeshCur;
  if (m < 0 || static_cast<size_t>(m) >= FModel.MeshA1.size()) return nullptr;
  return &FModel.MeshA1[static_cast<size_t>(m)];
}

const TFaceA* TModelListModel::CurrentFaceGroup() const {
  const TMeshA* Mesh = CurrentMesh();
  const int32_t f = FModel.FaceCur;
  if (!Mesh || Mesh->MeshType == mtProxy || f < 0 || static_cast<size_t>(f) >= Mesh->FaceG.size())
    return nullptr;
  return &Mesh->FaceG[static_cast<size_t>(f)];
}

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
  return Parent.isValid() ? 0 : FRows;
}

void TModelListModel::SetCount(int32_t Rows) {
  if (Rows < 0) Rows = 0;
  const int32_t Current = ItemIndex();
  if (Rows == FRows) return;
  beginResetModel();
  FRows = Rows;
  endResetModel();
  if (Current >= 0 && Current < FRows) SetItemIndex(Current);
  SelectRowsFromModel();
}

void TModelListModel::Repaint() {
  if (FRows > 0) emit dataChanged(index(0), index(FRows - 1));
}

void TModelListModel::Refresh() {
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
    FSelection->setCurrentIndex(Row >= 0 && Row < FRows ? index(Row) : QModelIndex(),
                                QItemSelectionModel::NoUpdate);
    return;
  }
  if (Row < 0 || Row >= FRows) {
    FSelection->clear();
    return;
  }
  FSelection->setCurrentIndex(index(Row), QItemSelectionModel::ClearAndSelect);
}

bool TModelListModel::RowSelected(int32_t Row) const {
  return Row >= 0 && Row < FRows && FSelection->isSelected(index(Row));
}

void TModelListModel::SelectRowsFromModel() {
  if (!SelectionIsRecords()) return;
  TRowRuns Want;
  for (int32_t r = 0; r < FRows;) {
    if (!RowIsSelectedElement(r)) {
      ++r;
      continue;
    }
    int32_t Last = r;
    while (Last + 1 < FRows && RowIsSelectedElement(Last + 1)) ++Last;
    Want.emplace_back(r, Last);
    r = Last + 1;
  }
  const QItemSelection Now = FSelection->selection();
  if (Now.size() == static_cast<qsizetype>(Want.size()) &&
      std::equal(Want.begin(), Want.end(), Now.begin(), [](const auto& w, const auto& q) {
        return q.isValid() && q.top() == w.first && q.bottom() == w.second;
      }))
    return;
  QItemSelection Rows;
  Rows.reserve(static_cast<qsizetype>(Want.size()));
  for (const auto& [First, Last] : Want) Rows.select(index(First), index(Last));
  {
    // The records hold this selection already: it is not a pick to be written back.
    const QSignalBlocker Quiet(FSelection);
    // Emptied first and then filled: comparing a large old selection with a large new one in
    // a single step costs the product of their sizes.
    FSelection->clearSelection();
    FSelection->select(Rows, QItemSelectionModel::Select);
  }
  Repaint();
}

bool TModelListModel::RowIsSelectedElement(int32_t Row) const {
  if (Row < 0) return false;
  const size_t r = static_cast<size_t>(Row);
  switch (FKind) {
    case TModelListKind::Points: {
      const TMeshA* Mesh = CurrentMesh();
      return Mesh && r < Mesh->Points.size() && Mesh->Points[r].IsSelected();
    }
    case TModelListKind::Triangles: {
      const TFaceA* Face = CurrentFaceGroup();
      return Face && r < Face->FgTrig.size() && Face->FgTrig[r].IsSelected();
    }
    case TModelListKind::TexturePoints: {
      const TMeshA* Mesh = CurrentMesh();
      const int32_t Layer = FModel.TextureCur;
      if (!Mesh || Layer < 0 || Layer > 1) return false;
      const TTexturPoints& Tx = Mesh->Textr1[static_cast<size_t>(Layer)];
      return r < Tx.size() && Tx[r].IsSelected();
    }
    default:
      return false;
  }
}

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
      if (Markers.Positions && Row < Markers.Positions->Count()) p = (*Markers.Positions)[Row];
      return Number + QLatin1Char(' ') + QLatin1String(Mesh->Points[r].IsSelected() ? "+" : "  ") +
             QLatin1Char(' ') + Fixed(p[0], 2) + QLatin1Char(' ') + Fixed(p[1], 2) +
             QLatin1Char(' ') + Fixed(p[2], 2);
    }
    case TModelListKind::Triangles: {
      const TFaceA* Face = CurrentFaceGroup();
      if (!Face || r >= Face->FgTrig.size()) return {};
      const TTrigA t = Face->FgTrig[r];
      QString Text = Number + QLatin1Char(' ') + QLatin1String(t.IsSelected() ? "+ " : "   ");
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
      return Number + QLatin1Char(' ') + QLatin1String(Tx[r].IsSelected() ? "+ " : "   ") +
             QLatin1Char(' ') + Fixed(Tx[r].U, 3) + QLatin1Char(' ') + Fixed(Tx[r].V, 3);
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

bool TModelListModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
  if (Role != Qt::CheckStateRole || !Index.isValid() || Index.row() >= FRows) return false;
  const size_t r = static_cast<size_t>(Index.row());
  const bool Visible = Value.toInt() == Qt::Checked;
  if (FKind == TModelListKind::Meshes) {
    if (r >= FModel.MeshA1.size()) return false;
    FModel.MeshA1[r].Visible = Visible;
  } else if (FKind == TModelListKind::FaceGroups) {
    const int32_t m = FModel.MeshCur;
    if (m < 0 || static_cast<size_t>(m) >= FModel.MeshA1.size()) return false;
    TMeshA& Mesh = FModel.MeshA1[static_cast<size_t>(m)];
    if (r >= Mesh.FaceG.size()) return false;
    Mesh.FaceG[r].Visible = Visible;
  } else {
    return false;
  }
  emit dataChanged(Index, Index, {Qt::CheckStateRole});
  emit CheckChanged(Index.row());
  return true;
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
  QObject::connect(&Doc, &TDocument::Changed, &Meshes, [this](TChanges C) { Follow(C); });
}

void TModelLists::Follow(TChanges Changes) {
  // Each list follows what can change its rows' count or selection; a drag that only moves
  // points leaves the triangles and texture points alone.
  const TChanges Any = TChanges(TChange::Meshes) | TChange::Selection | TChange::RebuildAll;
  const std::pair<TModelListModel*, TChanges> Lists[] = {
      {&Points, Any | TChange::Points | TChange::RepaintPointList},
      {&Triangles, Any | TChange::Triangles | TChange::FaceGroups | TChange::RepaintTriangleList},
      {&TexturePoints, Any | TChange::TexturePoints | TChange::RepaintTexCoordList}};
  for (const auto& [List, Shown] : Lists) {
    if (!(Changes & Shown)) continue;
    if (List->Count() != List->ModelCount())
      List->SetCount(List->ModelCount());
    else
      List->SelectRowsFromModel();
  }
}
