// The commands of the points page (refresh, clone, delete, reorder, swap, invert and select or
// deselect all points, the compaction of bone weights) and the points list: selection copied
// between the list and the points, the single-point editor, row drawing, triangle selection by
// points.

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <limits>

#include "common/core_routines.h"
#include "engine/checked_index.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/mesh_bounds.h"
#include "model/mesh_helpers.h"
#include "model/selection_helpers.h"
#include "model/welding.h"

namespace {

// Carries out point commands on the current mesh and serves the list that shows its points.
// Markers, bone weights and animation frames run parallel to Mesh.Points by index, and triangles
// name points by index, so whatever reorders or removes points must keep these in step. Commands
// that record an undo point do so just before their first change, then refresh the display.
// Selection goes both ways: PointRowsPicked writes list rows into the points, and
// UpdatePointEditor moves the current row to a single selected point. Where a position is shown or
// handed out, a marker's is preferred to the mesh's.
std::string Fixed(double Value, int Digits) {
  return QString::number(Value, 'f', Digits).toStdString();
}

// Every corner of every triangle renumbered by the map (old point index to new).
void RenumberCorners(TMeshA& Mesh, const std::vector<int32_t>& NewIndex) {
  // The map must be complete before the call, because each corner is translated once. Corners
  // outside the map keep their value.
  const int32_t n = Count(NewIndex);
  for (TFaceA& g : Mesh.FaceG)
    for (TTrigA& t : g.FgTrig)
      for (int c = 0; c < 3; ++c) {
        const int32_t p = t.Corner(c);
        if (p >= 0 && p < n) t.SetCorner(c, NewIndex[static_cast<size_t>(p)]);
      }
}

}  // namespace

void TMsEdit::UpdatePointsList() {
  UpdatePoints();
  if (Lists && ValidMesh(FModel.MeshCur)) {
    const TMeshA& Mesh = CurMesh();
    TModelListModel& List = Lists->Points;
    List.SetCount(Mesh.MeshType == mtProxy ? 0 : Count(Mesh.Points));
    List.SetItemIndex(-1);
  }
  if (Guard(true, false)) {
    const int32_t Selected =
        CountSelectedMeshPoints(CurMesh(), 0, std::numeric_limits<int32_t>::max());
    const int32_t Shown = Markers.Positions ? Markers.Positions->Count() : Count(CurMesh().Points);
    Status(2, "Points selected: " + std::to_string(Selected) +
                  "  Points count: " + std::to_string(Shown));
  }
  if (TextureViewMode()) Mark(TChange::RedrawTexTriangles);
  Mark(TChange::RepaintPointList);
}

void TMsEdit::AddPoint() {
  if (!Guard(true, false)) return;
  TAffineVector P = AddPointPosition;
  // Shift takes the work point's position without a dialog and leaves the remembered position
  // alone; a typed position becomes the next dialog's default.
  if (ShiftDown()) {
    P = FDoc.WorkPoint.Position;
  } else {
    if (!FHost->InputQueryThreeSingles("Insert point", "Enter position", P)) return;
    AddPointPosition = P;
  }
  AddUndoPoint("Add point");
  // With Ctrl the new point takes the current row's index; otherwise it is appended.
  const bool Ctrl = FHost->CtrlDown();
  const int32_t Index =
      Ctrl ? (Lists ? Lists->Points.ItemIndex() : 0) : std::numeric_limits<int32_t>::max();
  InsertPoint(Index, P, true);
  const int32_t Shown = Markers.Positions ? Markers.Positions->Count() : Count(CurMesh().Points);
  Status(3, "Added: 1 point: " + Fixed(P[0], 4) + " " + Fixed(P[1], 4) + " " + Fixed(P[2], 4) +
                "  Points Count: " + std::to_string(Shown));
  AddOneTxCoordIfNeedIt(true);
}

void TMsEdit::CloneSelectedPoints() {
  if (!Guard(true, true)) return;
  TMeshA& Mesh = CurMesh();
  const int32_t N0 = Count(Mesh.Points);
  bool Any = false;
  // Walking down from the last original index keeps points that ClonePoint adds behind p from
  // being cloned again. The points are indexed anew each time, since a growing vector may move its
  // storage.
  for (int32_t p = N0 - 1; p >= 0; --p) {
    if (!Mesh.Points[static_cast<size_t>(p)].IsSelected()) continue;
    if (!Any) AddUndoPoint("Clone points");
    Any = true;
    // A failed clone ends the walk but keeps the clones made so far, and the status counts just
    // those as N - N0.
    if (ClonePoint(p) < 0) break;
    Mesh.Points[static_cast<size_t>(p)].Selected = 0;
    if (Markers.Installed() && p < Markers.Colors->Count())
      (*Markers.Colors)[p] = PointMarkerColors.Plain;
  }
  if (!Any) {
    Beep();
    return;
  }
  if (Lists) Lists->Points.SetItemIndex(-1);
  const int32_t N = Count(Mesh.Points);
  Status(3, "Cloned: " + std::to_string(N - N0) + " points. Points Count: " + std::to_string(N));
  UpdatePoints();
  RequestRebuild(true, false);
}

void TMsEdit::DeleteSelectedPoints() {
  if (!Guard(true, false)) return;
  TMeshA& Mesh = CurMesh();
  const int32_t N0 = Count(Mesh.Points);
  const int32_t Last = std::numeric_limits<int32_t>::max();
  // The member and the free function share a name, and :: picks the free one. This first pass only
  // counts, so an empty selection makes no undo point.
  if (::DeleteSelectedPoints(Mesh, 0, Last, true) <= 0) {
    Beep();
    return;
  }
  AddUndoPoint("Delete points");
  ::DeleteSelectedPoints(Mesh, 0, Last, false);
  OptimizeBoneW(FModel.MeshA1, FModel.MeshCur);
  SyncronizeMeshToPoints(FModel.MeshCur);
  if (Lists) Lists->Points.SetCount(Count(Mesh.Points));
  UpdatePoints();
  PointsSelectionChanged();
  UpdateTriangles();
  Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false);
  UpdatePoints();
  const int32_t N = Count(Mesh.Points);
  Status(3, "Deleted " + std::to_string(N0 - N) + " points. Points Count: " + std::to_string(N));
}

void TMsEdit::DeletePoint(int32_t Index, bool Refresh, bool DeleteTriangles) {
  if (!Guard(true, false)) return;
  TMeshA& Mesh = CurMesh();
  if (Mesh.MeshType == mtProxy || Mesh.Points.empty()) return;
  if (Markers.Installed() && Markers.Positions->Count() == 0) return;
  // An index out of range is moved to the nearest end, not refused: with 10 points, -1 deletes
  // point 0 and 25 deletes point 9.
  Index = ClampInt(Index, 0, Count(Mesh.Points) - 1);
  // Worked out before the deletion, because afterwards the mesh is one point shorter and counts
  // that had matched would differ.
  const bool InStep = Markers.Installed() && Markers.Positions->Count() == Count(Mesh.Points) &&
                      Markers.Colors->Count() == Count(Mesh.Points);
  // A triangle left on a deleted point would name the following point, or none at all: the
  // triangles that use the point always go with it. Callers that keep triangles delete points
  // no triangle uses, for which both ways are the same.
  (void)DeleteTriangles;
  DeleteMeshPoint(Mesh, Index, true);
  if (InStep) {
    Markers.Positions->Delete(Index);
    Markers.Colors->Delete(Index);
  } else {
    SyncronizeMeshToPoints(FModel.MeshCur);
  }
  if (Refresh) {
    UpdatePoints();
    PointsSelectionChanged();
    UpdateTriangles();
  }
}

void TMsEdit::OptimizeBoneW(TMeshAs& Meshes, int32_t Index) {
  if (Index < 0 || Index >= Count(Meshes)) return;
  TMeshA& Mesh = Meshes[static_cast<size_t>(Index)];
  if (Mesh.BoneWeights.empty()) return;
  // The loop below reads each list at every point index, so the lists need an entry per point
  // first.
  FitBoneWeightsOfMesh(Meshes, Index);
  TVertexBoneWeightAss& W = Mesh.BoneWeights;
  const size_t Lists = W.size(), n = Mesh.Points.size();
  size_t Used = 0;
  for (size_t i = 0; i < n; ++i) {
    // Write counts the weights kept for point i and never passes L, so no unread entry is
    // overwritten. Take bones 2, 5, 5 with weights 0, 0.25, 0.75: the zero is skipped, 0.25 moves
    // to list 0, and 0.75 moves to list 1 and is then added to list 0 as the same bone. Bone 5
    // ends with weight 1 and Write is 1.
    size_t Write = 0;
    for (size_t L = 0; L < Lists; ++L) {
      TVertexBoneWeightA e = W[L][i];
      if (e.Weight == 0.0f) continue;
      if (L != Write) {
        W[Write][i] = e;
        W[L][i] = {0, 0.0f};
      }
      size_t k = 0;
      while (k < Write && W[k][i].BoneID != e.BoneID) ++k;
      // An earlier kept entry already has this bone, so it takes the weight and the slot just
      // filled is cleared. Write stays as it is, and the next weight can use that slot.
      if (k < Write) {
        W[k][i].Weight += e.Weight;
        W[Write][i] = {0, 0.0f};
      } else {
        ++Write;
      }
    }
    Used = std::max(Used, Write);
    // A point without any weight is bound fully to bone 0, but Used is not raised for it. If no
    // point has a weight, Used stays 0 and these entries go when the lists are cut.
    if (Write == 0) W[0][i] = {0, 1.0f};
  }
  // Only lists that held a weight of some point are kept; with none at all the points' own
  // bones apply again.
  W.resize(Used);
  // One remaining list means one bone per point, which the point's own Bone field can hold; the
  // weight value is dropped with the list.
  if (W.size() == 1) {
    for (size_t i = 0; i < n; ++i) Mesh.Points[i].Bone = static_cast<int16_t>(W[0][i].BoneID);
    W.clear();
  }
}

bool TMsEdit::SwapPoints(int32_t A, int32_t B) {
  // Makes no undo point and leaves the triangles alone: a corner that named A afterwards names the
  // point that was at B. A caller that wants the surface unchanged must renumber the corners, as
  // MovePointsBy does once for its whole run.
  if (!Guard(true, false)) return false;
  TMeshA& Mesh = CurMesh();
  if (!ValidPoint(Mesh, A) || !ValidPoint(Mesh, B)) return false;
  if (Markers.Installed()) {
    const int32_t np = Markers.Positions->Count(), nc = Markers.Colors->Count();
    if (A < np && B < np) Markers.Positions->Exchange(A, B);
    if (A < nc && B < nc) Markers.Colors->Exchange(A, B);
  }
  if (Mesh.VertexAnim) {
    // The frame length follows the markers when they exist, otherwise the mesh. A frame that is
    // still too short for the larger index is resized but not exchanged.
    const size_t n =
        Markers.Positions ? static_cast<size_t>(Markers.Positions->Count()) : Mesh.Points.size();
    for (TMAnim& Anim : Mesh.MAnims)
      for (TMFrame& Frame : Anim) {
        if (Frame.size() != n) Frame.resize(n);
        if (static_cast<size_t>(std::max(A, B)) < Frame.size())
          std::swap(Frame[static_cast<size_t>(A)], Frame[static_cast<size_t>(B)]);
      }
  }
  std::swap(Mesh.Points[static_cast<size_t>(A)], Mesh.Points[static_cast<size_t>(B)]);
  if (!Mesh.BoneWeights.empty()) {
    FitBoneWeightsOfMesh(FModel.MeshA1, FModel.MeshCur);
    for (TVertexBoneWeightAs& List : Mesh.BoneWeights)
      std::swap(List[static_cast<size_t>(A)], List[static_cast<size_t>(B)]);
  }
  return true;
}

void TMsEdit::MovePointsUp() {
  MovePointsBy(true);
}

void TMsEdit::MovePointsDown() {
  MovePointsBy(false);
}

void TMsEdit::MovePointsBy(bool Up) {
  if (!Guard(true, true)) return;
  TMeshA& Mesh = CurMesh();
  const int32_t n = Count(Mesh.Points), Step = Up ? -1 : 1;
  // Where each original point ends up; the corners are renumbered once at the end.
  std::vector<int32_t> Slot(static_cast<size_t>(n)), Place(static_cast<size_t>(n));
  // Slot[i] is the original index of the point now at place i, and it is swapped along with the
  // points.
  for (int32_t i = 0; i < n; ++i) Slot[static_cast<size_t>(i)] = i;
  // Selected points before the first unselected one (in the walk's direction) stay.
  bool Unselected = false;
  int32_t Moved = 0, Landing = -1;
  for (int32_t k = 0; k < n; ++k) {
    // Going up starts at the first point and going down at the last, so the leading point of a
    // selected run moves first and the next one takes the place behind it.
    const int32_t p = Up ? k : n - 1 - k;
    if (!Mesh.Points[static_cast<size_t>(p)].IsSelected()) {
      Unselected = true;
      continue;
    }
    // Once an unselected point has been passed, p + Step is inside the array and holds an
    // unselected point, because selected ones there have already moved on. Selected points
    // therefore keep their order among themselves.
    if (!Unselected) continue;
    if (Moved == 0) AddUndoPoint(Up ? "Move points up" : "Move points down");
    if (!SwapPoints(p, p + Step)) break;
    std::swap(Slot[static_cast<size_t>(p)], Slot[static_cast<size_t>(p + Step)]);
    ++Moved;
    // Up: the new place of the first moved point; down: that of the lowest one.
    if (!Up || Landing < 0) Landing = p + Step;
  }
  if (Moved == 0) {
    Beep();
    return;
  }
  // Place is the inverse of Slot and tells where an original point is now. Moving points 2 and 3
  // of five up past 1 gives Slot 0, 2, 3, 1, 4 and Place 0, 3, 1, 2, 4, so a corner on point 1 is
  // changed to 3.
  for (int32_t i = 0; i < n; ++i) Place[static_cast<size_t>(Slot[static_cast<size_t>(i)])] = i;
  RenumberCorners(Mesh, Place);
  // The current row goes with the moved points.
  if (Lists && (!Up || Lists->Points.ItemIndex() > 0)) Lists->Points.SetItemIndex(Landing);
  UpdatePoints();
  PointsSelectionChanged();
  UpdateTriangles();
  SyncTrianglesList();
  RequestRebuild(true, false);
  Status(3, std::string(Up ? "Moved up: " : "Moved down: ") + std::to_string(Moved) +
                " points. Points Count: " + std::to_string(Count(Mesh.Points)));
}

void TMsEdit::InversePointsSelection() {
  if (!Guard(true, true)) return;
  TMeshA& Mesh = CurMesh();
  if (Mesh.Points.empty()) {
    Beep();
    return;
  }
  AddUndoPoint("Inverse points selections");
  for (int32_t i = 0; i < Count(Mesh.Points); ++i) {
    TPointA& p = Mesh.Points[static_cast<size_t>(i)];
    p.Selected = p.IsSelected() ? 0 : 1;
    if (Markers.Installed() && i < Markers.Colors->Count())
      (*Markers.Colors)[i] = p.IsSelected() ? PointMarkerColors.Selected : PointMarkerColors.Plain;
  }
  Mark(TChange::RepaintPointList);
  Mark(TChange::RepaintTexCoordList);
  UpdatePoints();
  PointsSelectionChanged();
  const int32_t Shown = Markers.Positions ? Markers.Positions->Count() : Count(Mesh.Points);
  Status(3, "Points selection was inversed. Points Count: " + std::to_string(Shown));
}

void TMsEdit::SelectDeselectAllPoints() {
  if (!Guard(true, false)) return;
  TMeshA& Mesh = CurMesh();
  // A list out of step is given the right count and the command ends, so the next try finds the
  // two equal.
  if (Lists && Lists->Points.Count() != Count(Mesh.Points)) {
    Beep();
    Lists->Points.SetCount(Count(Mesh.Points));
    Status(3, "Error 3. Length(MeshA1[MeshCur].Points) <> ListView1.Items.Count");
    return;
  }
  if (FHost->CurrentPage() == TEditorPage::Morph) {
    // The shown frame's own selection, one flag per point of the frame.
    std::vector<TAffineVector> Positions;
    if (!FHost->MorphFrameSelected() || !FHost->MorphPickPositions(Positions) || Positions.empty())
      return;
    TMorphSel& Sel = FModel.MorphSel;
    const bool Any = std::find(Sel.begin(), Sel.end(), true) != Sel.end();
    AddUndoPoint(Any ? "Deselect all points" : "Select all points");
    Sel.assign(Positions.size(), !Any);
    Mark(TChange::UpdateMorphPoints);
    return;
  }
  // One selected point is enough to make this a deselection. With 2 of 5 selected, the first call
  // clears those 2 and the next selects all 5.
  const bool Any = std::any_of(Mesh.Points.begin(), Mesh.Points.end(),
                               [](const TPointA& p) { return p.IsSelected(); });
  bool Changed = false;
  for (int32_t i = 0; i < Count(Mesh.Points); ++i) {
    TPointA& p = Mesh.Points[static_cast<size_t>(i)];
    // Points already in the wanted state are skipped, so the undo point comes with the first real
    // change and an empty mesh makes none.
    if (p.IsSelected() != Any) continue;
    if (!Changed) AddUndoPoint(Any ? "Deselect all points" : "Select all points");
    Changed = true;
    p.Selected = Any ? 0 : 1;
    if (Markers.Installed() && i < Markers.Colors->Count())
      (*Markers.Colors)[i] = Any ? PointMarkerColors.Plain : PointMarkerColors.Selected;
  }
  if (Lists) Lists->Points.SetItemIndex(-1);
  UpdatePoints();
  PointsSelectionChanged();
}

void TMsEdit::SelectTrianglesWithSelectedPoints() {
  if (!Guard(true, true)) return;
  TMeshA& Mesh = CurMesh();
  // The number passed, 1 here and 3 in the next method, is what tells the two commands apart.
  if (SelectTrianglesBySelectedPoints(Mesh, FModel.FaceCur, 1, true, true) <= 0) {
    Beep();
    return;
  }
  AddUndoPoint("Select triangles with selected points");
  const int32_t n = SelectTrianglesBySelectedPoints(Mesh, FModel.FaceCur, 1, true, false);
  Status(3, std::to_string(n) + " triangles selected.");
  UpdateTriangles();
  Mark(TChange::RedrawTriangles);
}

void TMsEdit::SelectTrianglesWithThreeSelectedPoints() {
  if (!Guard(true, true)) return;
  TMeshA& Mesh = CurMesh();
  if (SelectTrianglesBySelectedPoints(Mesh, FModel.FaceCur, 3, true, true) <= 0) {
    Beep();
    return;
  }
  AddUndoPoint("Select triangles with selected points");
  const int32_t n = SelectTrianglesBySelectedPoints(Mesh, FModel.FaceCur, 3, true, false);
  Status(3, std::to_string(n) + " triangles selected.");
  UpdateTriangles();
  Mark(TChange::RedrawTriangles);
}

void TMsEdit::PointRowsPicked(const TRowRuns& Selected, const TRowRuns& Deselected) {
  if (!Guard(true, false)) return;
  TMeshA& Mesh = CurMesh();
  if (Mesh.MeshType == mtProxy) return;
  const int32_t n = Count(Mesh.Points);
  // The list's own colours, not the configurable ones: the rows were chosen in the list.
  const TVector Red{1, 0, 0, 1}, White{1, 1, 1, 1};
  bool Changed = false;
  // Runs include both ends and are cut to the existing points: with 4 points, a run from -1 to 9
  // writes 0 to 3. Points that already have the value do not count as changed.
  const auto Write = [&](const TRowRuns& Runs, uint8_t To) {
    for (const auto& [First, Last] : Runs)
      for (int32_t i = std::max(First, 0); i <= Last && i < n; ++i) {
        TPointA& p = Mesh.Points[static_cast<size_t>(i)];
        if (p.Selected == To) continue;
        p.Selected = To;
        Changed = true;
        if (Markers.Installed() && i < Markers.Colors->Count())
          (*Markers.Colors)[i] = To ? Red : White;
      }
  };
  // Deselected rows are written first, so a row found in both sets ends up selected.
  Write(Deselected, 0);
  Write(Selected, 1);
  if (!Changed) return;
  // The first selected point's row becomes current.
  if (Lists && Lists->Points.ItemIndex() >= 0) {
    int32_t First = 0;
    while (First < n && !Mesh.Points[static_cast<size_t>(First)].IsSelected()) ++First;
    if (First < n && First != Lists->Points.ItemIndex()) Lists->Points.SetItemIndex(First);
  }
  UpdatePointEditor();
  Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false);
}

namespace {

// The one selected point of Mesh, -1 when none or several are selected.
int32_t OnlySelectedPoint(const TMeshA& Mesh) {
  int32_t One = -1;
  for (int32_t i = 0; i < Count(Mesh.Points); ++i)
    if (Mesh.Points[static_cast<size_t>(i)].IsSelected()) {
      if (One >= 0) return -1;
      One = i;
    }
  return One;
}

}  // namespace

bool TMsEdit::OneSelectedPoint(TAffineVector& Position) {
  if (!Guard(true, false)) return false;
  const TMeshA& Mesh = CurMesh();
  const int32_t One = OnlySelectedPoint(Mesh);
  if (One < 0) return false;
  Position = Mesh.Points[static_cast<size_t>(One)].Position();
  // The marker's position replaces the mesh's, so the caller gets the place where the point is
  // shown.
  if (Markers.Positions && One < Markers.Positions->Count()) Position = (*Markers.Positions)[One];
  return true;
}

void TMsEdit::UpdatePointEditor() {
  if (!Guard(true, false)) return;
  // The point editor follows the selection (OneSelectedPoint); the list's current row goes to
  // the one selected point.
  Mark(TChange::Selection);
  const int32_t One = OnlySelectedPoint(CurMesh());
  // The row is checked against the list's own count, which may differ from the mesh's, and set
  // only when it is not current already.
  if (One >= 0 && Lists && Lists->Points.ItemIndex() != One && One < Lists->Points.Count())
    Lists->Points.SetItemIndex(One);
}

bool TMsEdit::PointsListData(int32_t Row, std::string& Caption) {
  if (Row < 0 || !Guard(true, false)) return false;
  const TMeshA& Mesh = CurMesh();
  if (Mesh.MeshType == mtProxy || Row >= Count(Mesh.Points)) return false;
  if (Markers.Installed() && Markers.Colors->Count() != Markers.Positions->Count()) {
    FHost->ShowMessage("Error colors " + std::to_string(Markers.Positions->Count()) + " <> " +
                       std::to_string(Markers.Colors->Count()));
    Beep();
    return false;
  }
  TAffineVector p = Mesh.Points[static_cast<size_t>(Row)].Position();
  if (Markers.Positions && Row < Markers.Positions->Count()) p = (*Markers.Positions)[Row];
  Caption = Fixed(p[0], 2) + " " + Fixed(p[1], 2) + " " + Fixed(p[2], 2);
  return true;
}

int32_t TMsEdit::PointsListNumberDigits(int32_t Count) {
  // Counts decimal digits by division, and the return adds one for spacing: 0 gives 2, 999 gives 4
  // and 1000 gives 5. A negative count is treated as 0.
  int32_t Digits = 1;
  for (int64_t n = std::max(Count, 0); n >= 10; n /= 10) ++Digits;
  return Digits + 1;
}

void TMsEdit::PointsListDrawItem(QPainter& Canvas, int32_t Row, const QRect& Rect) {
  if (!Guard(true, false)) return;
  const TMeshA& Mesh = CurMesh();
  if (Mesh.MeshType == mtProxy || Row < 0 || Row >= Count(Mesh.Points)) return;
  const bool Selected = Mesh.Points[static_cast<size_t>(Row)].IsSelected();
  TAffineVector p = Mesh.Points[static_cast<size_t>(Row)].Position();
  if (Markers.Positions && Row < Markers.Positions->Count()) p = (*Markers.Positions)[Row];
  const QFontMetrics Metrics = Canvas.fontMetrics();
  // The number column is as wide as a row of eights of that length, so the coordinates of all rows
  // start at the same x. For 250 points that is four eights.
  const int Number =
      Metrics.horizontalAdvance(QString(PointsListNumberDigits(Count(Mesh.Points)), QChar('8')));
  const QString Text =
      QString::fromStdString(std::string(Selected ? "+" : "  ") + " " + Fixed(p[0], 2) + " " +
                             Fixed(p[1], 2) + " " + Fixed(p[2], 2));
  Canvas.save();
  // Selection comes before striping. Row counts from 0, so the stripe falls on the rows numbered
  // 2, 4, 6 on screen.
  const QColor Fill = Selected         ? QColor::fromRgb(ListSelectedRowColor)
                      : (Row % 2 != 0) ? QColor::fromRgb(ListOddRowColor)
                                       : QColor(Qt::white);
  Canvas.fillRect(Rect, Fill);
  Canvas.setPen(Selected ? QColor(Qt::white) : QColor(Qt::black));
  const int Baseline = Rect.top() + Metrics.ascent();
  Canvas.drawText(Rect.left() + 4, Baseline, QString::number(Row + 1));
  Canvas.drawText(Rect.left() + Number + 12, Baseline, Text);
  if (Lists && Lists->Points.ItemIndex() == Row) {
    Canvas.setBrush(Qt::NoBrush);
    Canvas.setPen(Selected ? QColor(Qt::white) : QColor(Qt::black));
    // The outline reaches one pixel past the rectangle's right and bottom, so the corners are
    // drawn in to keep the frame inside the row.
    Canvas.drawRect(QRect(QPoint(Rect.left() + 1, Rect.top() + 1),
                          QPoint(Rect.right() - 1, Rect.bottom() - 1)));
  }
  Canvas.restore();
}

void TMsEdit::PointsListMouseDown(bool MiddleOnly, int32_t Row) {
  if (!MiddleOnly || !Guard(true, false)) return;
  // With the texture view on and viewport 0 active the click is ignored and the camera stays.
  if (TextureViewMode() && FHost->ActiveViewport() == 0) return;
  const TMeshA& Mesh = CurMesh();
  if (Row < 0 || Row >= Count(Mesh.Points)) return;
  TAffineVector p = Mesh.Points[static_cast<size_t>(Row)].Position();
  if (Markers.Positions && Row < Markers.Positions->Count()) p = (*Markers.Positions)[Row];
  FlyTo(p);
}
