// Point and texture-point insertion, the selection transfers from triangles to points and
// texture points, unique texture points of the selected triangles, the triangle clean-up, the
// triangles list's handlers and the face-group list refill with a rebuild.

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "common/core_routines.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/mesh_helpers.h"
#include "model/selection_helpers.h"

namespace {

// Passed as an index past any end, so that InsertTextureCoord appends.
constexpr int32_t Largest = std::numeric_limits<int32_t>::max();

// An index outside the mesh counts as not selected, so callers can pass a triangle's corner
// unchecked.
bool PointSelected(const TMeshA& Mesh, int32_t Point) {
  return ValidPoint(Mesh, Point) && Mesh.Points[static_cast<size_t>(Point)].IsSelected();
}

// Marks the triangles of the group that are empty: two equal corners, or the same three points
// in the same cyclic order as a later triangle (the last of equal ones stays). Returns the
// number of such duplicates; a reversed winding is another triangle.
int32_t MarkEmptyTriangles(const std::vector<TTrigA>& Trigs, std::vector<bool>& Empty) {
  // Starts from all false, whatever the caller's vector held before.
  Empty.assign(Trigs.size(), false);
  // Each triangle under its rotation that starts at the smallest point index.
  std::vector<std::tuple<int32_t, int32_t, int32_t, size_t>> Keys;
  Keys.reserve(Trigs.size());
  for (size_t i = 0; i < Trigs.size(); ++i) {
    const TTrigA& t = Trigs[i];
    const int32_t a = t.P0, b = t.P1, c = t.P2;
    // A triangle with two equal corners is marked but not counted in the result. It gets no key,
    // so it is not compared with others either.
    if (a == b || b == c || a == c) {
      Empty[i] = true;
      continue;
    }
    // The corners differ here, so one is the smallest. (7, 2, 5) and (5, 7, 2) both become (2, 5,
    // 7) and match, while the reversed (2, 7, 5) stays as it is and does not.
    if (a < b && a < c)
      Keys.emplace_back(a, b, c, i);
    else if (b < c)
      Keys.emplace_back(b, c, a, i);
    else
      Keys.emplace_back(c, a, b, i);
  }
  // Equal keys become neighbours, and the triangle's index as the last tuple member orders them by
  // position in the group.
  std::sort(Keys.begin(), Keys.end());
  int32_t Duplicates = 0;
  // Marks an entry whenever its successor has the same three points, so of three equal triangles
  // the first two are marked and the last stays. Writing the test as k + 1 < size keeps it correct
  // for an empty list, where size - 1 would wrap around.
  for (size_t k = 0; k + 1 < Keys.size(); ++k)
    if (std::get<0>(Keys[k]) == std::get<0>(Keys[k + 1]) &&
        std::get<1>(Keys[k]) == std::get<1>(Keys[k + 1]) &&
        std::get<2>(Keys[k]) == std::get<2>(Keys[k + 1])) {
      Empty[std::get<3>(Keys[k])] = true;
      ++Duplicates;
    }
  return Duplicates;
}

// Each triangle, and after all but the last two triangles that fill the gap to the next one.
std::vector<TTrigA> Antistrip(const std::vector<TTrigA>& Trigs) {
  // N triangles give N + 2 * (N - 1) results, so 5 become 13. Reserving three times N is just
  // enough to avoid growing on the way.
  std::vector<TTrigA> r;
  r.reserve(Trigs.size() * 3);
  for (size_t i = 0; i < Trigs.size(); ++i) {
    TTrigA t = Trigs[i];
    t.Selected = 0;
    r.push_back(t);
    if (i + 1 == Trigs.size()) break;
    const TTrigA& n = Trigs[i + 1];
    // For t = (0, 1, 2) and n = (3, 4, 5), A is (1, 3, 2) and B is (2, 4, 3). A shares edge 1-2
    // with t, B shares 2-3 with A, and n shares 3-4 with B. Where t and n already have points in
    // common, A or B can have two equal corners.
    TTrigA A, B;
    A.P0 = t.P1;
    A.P1 = n.P0;
    A.P2 = t.P2;
    B.P0 = t.P2;
    B.P1 = n.P1;
    B.P2 = n.P0;
    // Texture indices follow the same corner pattern as the points, in both layers.
    for (int l = 0; l < 2; ++l) {
      A.TexInd[l][0] = t.TexInd[l][1];
      A.TexInd[l][1] = n.TexInd[l][0];
      A.TexInd[l][2] = t.TexInd[l][2];
      B.TexInd[l][0] = t.TexInd[l][2];
      B.TexInd[l][1] = n.TexInd[l][1];
      B.TexInd[l][2] = n.TexInd[l][0];
    }
    A.SmoothGroups = B.SmoothGroups = t.SmoothGroups;
    r.push_back(A);
    r.push_back(B);
  }
  return r;
}

}  // namespace

// Returns the index of the new point, or -1 if the guard refuses. An index past the last point
// appends and a negative one inserts first. Markers, animation frames and bone weights run
// parallel to the points, so each of them gets an entry at the same place.
int32_t TMsEdit::InsertPoint(int32_t Index, const TAffineVector& Position, bool Refresh) {
  if (!Guard(true, false)) return -1;
  TMeshA& Mesh = CurMesh();
  // Markers of another count than the mesh are stale (an emptied display among them): they are
  // refilled from the mesh, which keeps its points and weights.
  if (Markers.Installed() &&
      (Markers.Positions->Count() != static_cast<int32_t>(Mesh.Points.size()) ||
       Markers.Colors->Count() != Markers.Positions->Count()))
    SyncronizeMeshToPoints(FModel.MeshCur);
  const int32_t L = static_cast<int32_t>(Mesh.Points.size());
  // The count before the change. FitFrame uses it, so it must not be read again after the point
  // has been added.
  const size_t n = Mesh.Points.size();
  TPointA Point;
  Point.SetPosition(Position);
  // Frames as long as the points before the change, missing entries at the base positions.
  const auto FitFrame = [&](TMFrame& Frame) {
    // Has to run while Mesh.Points still has its old order, since missing entries are taken from
    // the points by index.
    const size_t Had = std::min(Frame.size(), n);
    Frame.resize(n);
    for (size_t i = Had; i < n; ++i) Frame[i] = Mesh.Points[i].Position();
  };
  int32_t Result;
  // Appending shifts no existing point, so this branch leaves the triangles alone.
  if (L == 0 || Index > L - 1) {
    if (Markers.Installed()) {
      Markers.Positions->Add(Position);
      Markers.Colors->Add(PointMarkerColors.Plain);
    }
    if (Mesh.VertexAnim)
      for (TMAnim& Anim : Mesh.MAnims)
        for (TMFrame& Frame : Anim) {
          FitFrame(Frame);
          Frame.push_back(Position);
        }
    Mesh.Points.push_back(Point);
    // Called after the point was added, so that the lists are fitted to the new count.
    FitBoneWeightsOfMesh(FModel.MeshA1, FModel.MeshCur);
    Result = L;
  } else {
    const int32_t At = std::max(Index, 0);
    const size_t a = static_cast<size_t>(At);
    if (Markers.Installed()) {
      Markers.Positions->Insert(At, Position);
      Markers.Colors->Insert(At, PointMarkerColors.Plain);
    }
    if (Mesh.VertexAnim)
      for (TMAnim& Anim : Mesh.MAnims)
        for (TMFrame& Frame : Anim) {
          FitFrame(Frame);
          // In each frame the new point starts at the place of the point that held this slot. The
          // value is copied out before the insertion moves the entries.
          const TAffineVector Repeat = Frame[a];
          Frame.insert(Frame.begin() + At, Repeat);
        }
    for (size_t k = 0; k < Mesh.BoneWeights.size(); ++k) {
      TVertexBoneWeightAs& List = Mesh.BoneWeights[k];
      // A short list is brought to the old point count first, as inserting at At needs at least At
      // entries. Missing entries get bone 0, with full weight in the first list and none in the
      // others.
      List.resize(n, TVertexBoneWeightA{0, k == 0 ? 1.0f : 0.0f});
      List.insert(List.begin() + At, TVertexBoneWeightA{0, 0.0f});
    }
    Mesh.Points.insert(Mesh.Points.begin() + At, Point);
    // Goes through every group and not just the current one, since all share the mesh's points.
    // Inserting at 2 turns corners (1, 2, 5) into (1, 3, 6); without this the triangles would jump
    // to neighbouring points.
    for (TFaceA& Group : Mesh.FaceG)
      for (TTrigA& t : Group.FgTrig)
        for (int c = 0; c < 3; ++c)
          if (t.Corner(c) >= At) t.SetCorner(c, t.Corner(c) + 1);
    Result = At;
  }
  // With Refresh false the data is complete but lists and display are not updated, which is then
  // up to the caller.
  if (Refresh) {
    UpdatePoints();
    if (!Mesh.FaceG.empty()) {
      PointsSelectionChanged();
      UpdateTriangles();
      SyncTrianglesList();
      RequestRebuild(true, false);
    }
  }
  return Result;
}

// Returns the index used, or -1 for a layer other than 0 and 1. The texture indices of triangles
// are not shifted, so an insertion before the end changes what they refer to; appending leaves
// them valid.
int32_t TMsEdit::InsertTextureCoord(TMeshA& Mesh, int32_t Index, int32_t Layer, float U, float V) {
  if (Layer < 0 || Layer > 1) return -1;
  TTexturPoints& Tx = Mesh.Textr1[static_cast<size_t>(Layer)];
  const int32_t n = static_cast<int32_t>(Tx.size());
  // Largest becomes n here, which is the end of the list.
  const int32_t At = ClampInt(Index, 0, n);
  TTexturPoint t;
  t.U = U;
  t.V = V;
  // The slot keeps the selection of the texture point that moves up.
  t.Selected = At < n ? Tx[static_cast<size_t>(At)].Selected : 0;
  Tx.insert(Tx.begin() + At, t);
  return At;
}

void TMsEdit::SelectTrianglePoints() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  TMeshA& Mesh = CurMesh();
  // The count from this first call decides whether there is anything to do. The second call
  // differs only in its last argument and runs after the undo point, so an empty result leaves no
  // undo step.
  if (SelectPointsOfSelectedTriangles(Mesh, FModel.FaceCur, true, true) <= 0) return;
  AddUndoPoint("Select points of selected triangles");
  const int32_t n = SelectPointsOfSelectedTriangles(Mesh, FModel.FaceCur, true, false);
  Status(3, std::to_string(n) + " points selected.");
  UpdatePoints();
}

// Splits texture points that the selected triangles share with other users: a copy is appended and
// the selected triangles are moved to it, while the others keep the original. The positions stay
// the same, so the mapping looks unchanged until one of the two is moved.
void TMsEdit::MakeUniqueTxCoords() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  const int32_t Layer = FModel.TextureCur;
  if (Layer < 0 || Layer > 1) return;
  TMeshA& Mesh = CurMesh();
  const int32_t Group = FModel.FaceCur;
  const size_t n = Mesh.Textr1[static_cast<size_t>(Layer)].size();
  const bool OnlySelectedPoints = ShiftDown();
  // Mine marks texture points used by selected corners, Others those used by the remaining corners
  // of all groups. Only a point marked in both needs a copy.
  std::vector<bool> Mine(n, false), Others(n, false);
  for (size_t g = 0; g < Mesh.FaceG.size(); ++g)
    for (const TTrigA& t : Mesh.FaceG[g].FgTrig)
      for (int c = 0; c < 3; ++c) {
        const int32_t x = t.TexInd[Layer][c];
        if (x < 0 || static_cast<size_t>(x) >= n) continue;
        // With Shift held, a corner counts as selected only if its point is selected too.
        const bool Selected = static_cast<int32_t>(g) == Group && t.IsSelected() &&
                              (!OnlySelectedPoints || PointSelected(Mesh, t.Corner(c)));
        (Selected ? Mine : Others)[static_cast<size_t>(x)] = true;
      }
  std::vector<int32_t> Copy(n, -1);
  bool Made = false;
  for (size_t x = 0; x < n; ++x) {
    // With 20 texture points, where 4 is used by both sides and 9 only by selected triangles, 4
    // gets a copy at 20 and 9 is left alone.
    if (!Mine[x] || !Others[x]) continue;
    // Taken just before the first change, so a run that finds nothing shared adds no undo step.
    if (!Made) AddUndoPoint("Make uniqum texture coordinates");
    Made = true;
    TTexturPoint& T = Mesh.Textr1[static_cast<size_t>(Layer)][x];
    // The coordinates are read into locals first, because the insertion can reallocate the vector
    // and T is not valid after it.
    const float U = T.U, V = T.V;
    T.Selected = 0;
    Copy[x] = InsertTextureCoord(Mesh, Largest, Layer, U, V);
  }
  if (!Made) {
    Beep();
    return;
  }
  for (TTrigA& t : Triangles(Mesh, Group)) {
    if (!t.IsSelected()) continue;
    for (int c = 0; c < 3; ++c) {
      const int32_t x = t.TexInd[Layer][c];
      // Copy has n entries, the count before the append, so the index is checked against n and not
      // against the grown list.
      if (x >= 0 && static_cast<size_t>(x) < n && Copy[static_cast<size_t>(x)] >= 0)
        t.TexInd[Layer][c] = Copy[static_cast<size_t>(x)];
    }
  }
  UpdateTextureCoord();
  UpdateTriangles();
  SyncTrianglesList();
  if (TextureViewMode()) Mark(TChange::RedrawTexPoints);
}

void TMsEdit::SelectTxCoordsOfSelectedTriangles() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  const int32_t Layer = FModel.TextureCur;
  if (Layer < 0 || Layer > 1) return;
  TMeshA& Mesh = CurMesh();
  const bool OnlySelectedPoints = ShiftDown();
  TTexturPoints& Tx = Mesh.Textr1[static_cast<size_t>(Layer)];
  bool Any = false;
  for (const TTrigA& t : Triangles(Mesh, FModel.FaceCur)) {
    if (!t.IsSelected()) continue;
    for (int c = 0; c < 3; ++c) {
      if (OnlySelectedPoints && !PointSelected(Mesh, t.Corner(c))) continue;
      const int32_t x = t.TexInd[Layer][c];
      // Texture points that are already selected are skipped, so Any becomes true only on a real
      // change and the undo point is taken once.
      if (x < 0 || static_cast<size_t>(x) >= Tx.size() || Tx[static_cast<size_t>(x)].IsSelected())
        continue;
      if (!Any)
        AddUndoPoint(OnlySelectedPoints
                         ? "Select texture coordinates of selected triangles and points"
                         : "Select texture coordinates of selected triangles");
      Any = true;
      Tx[static_cast<size_t>(x)].Selected = 1;
    }
  }
  if (!Any) {
    Beep();
    return;
  }
  UpdateTextureCoord();
  if (TextureViewMode()) Mark(TChange::RedrawTexPoints);
}

// Each of the three actions takes its own undo point, and only once it is sure to change
// something. Those that get that far share the refresh at the end; the others return early.
void TMsEdit::CleanTriangles() {
  if (!Guard(true, true)) return;
  int32_t Action = CleanAction;
  if (!FHost->InputQueryRadio(
          "Clean triangles", "Select an action type",
          {"Delete invisible triangles", "Make antistrip", "Select triangles with minimum area"},
          Action) ||
      Action < 0 || Action > 2)
    return;
  CleanAction = Action;
  TMeshA& Mesh = CurMesh();
  auto& Trigs = Triangles(Mesh, FModel.FaceCur);
  if (Action == 0) {
    std::vector<bool> Empty;
    const int32_t Duplicates = MarkEmptyTriangles(Trigs, Empty);
    // One beep for each duplicate. Triangles with two equal corners are deleted as well but do not
    // beep.
    for (int32_t i = 0; i < Duplicates; ++i) Beep();
    const int32_t Count = static_cast<int32_t>(std::count(Empty.begin(), Empty.end(), true));
    if (Count == 0) {
      Beep();
      return;
    }
    AddUndoPoint("Delete empty triangles");
    // Packs the kept triangles to the front in their old order. Out never passes i, so no triangle
    // is overwritten before it has been read.
    size_t Out = 0;
    for (size_t i = 0; i < Trigs.size(); ++i)
      if (!Empty[i]) Trigs[Out++] = Trigs[i];
    Trigs.resize(Out);
    Status(3, "Delete " + std::to_string(Count) + " empty triangles");
  } else if (Action == 1) {
    const int32_t N = static_cast<int32_t>(Trigs.size());
    // Groups of three triangles or fewer are left unchanged, without an undo point.
    if (N <= 3) return;
    AddUndoPoint("Make an antistrip");
    // Antistrip reads the old list while it builds a new one, and the group is replaced only when
    // that is complete.
    Trigs = Antistrip(Trigs);
    Status(3, "Antistrip. From " + std::to_string(N) + " to " + std::to_string(Trigs.size()) +
                  " triangles");
  } else {
    float MinArea = CleanMinArea;
    if (!FHost->InputQuerySingle("Minimum area", "Enter minimum area", MinArea, 0, 1000000, 1))
      return;
    CleanMinArea = MinArea;
    int32_t Found = 0;
    for (TTrigA& t : Trigs) {
      // Triangles that are already selected are left out, so Found counts only the newly selected
      // ones. A triangle with a missing point has no area to measure.
      if (t.IsSelected() || !ValidPoint(Mesh, t.P0) || !ValidPoint(Mesh, t.P1) ||
          !ValidPoint(Mesh, t.P2))
        continue;
      const TAffineVector p0 = Mesh.Points[static_cast<size_t>(t.P0)].Position();
      const TAffineVector Cross =
          VectorCrossProduct(VectorSubtract(Mesh.Points[static_cast<size_t>(t.P1)].Position(), p0),
                             VectorSubtract(Mesh.Points[static_cast<size_t>(t.P2)].Position(), p0));
      // The area is half the length of the cross product: perpendicular sides of 3 and 4 give 12
      // and thus 6, which is selected for a minimum of 7 but not of 6. Written as a negation, the
      // test also skips an area that is not a number.
      if (!(VectorLength(Cross) * 0.5f < MinArea)) continue;
      if (Found == 0) AddUndoPoint("Select small triangles");
      ++Found;
      t.Selected = 1;
    }
    if (Found == 0) {
      Beep();
      Status(3, "Error ! No small triangles.");
      return;
    }
    UpdateTriangles();
    Status(3, "Founded " + std::to_string(Found) + " small trianlges");
  }
  // Rows may have been deleted or added, so no earlier current row is kept.
  SetTrianglesItemIndex(-1);
  if (Lists) Lists->Triangles.Repaint();
  UpdateTriangles();
  SyncTrianglesList();
  RequestRebuild(true, false);
  if (TextureViewMode()) Mark(TChange::RedrawTexPoints);
}

namespace {

// Writes To into the Selected byte of the records in Runs (rows beyond the records are
// ignored); whether any byte changed.
template <typename TRecords>
bool WriteSelection(TRecords& Records, const TRowRuns& Runs, uint8_t To) {
  bool Changed = false;
  // Counting in 64 bits keeps ++i from overflowing when a run ends at the largest 32-bit row.
  const int64_t n = static_cast<int64_t>(Records.size());
  // Both ends of a run are included. A run from -2 to 1 over five records writes records 0 and 1.
  for (const auto& [First, Last] : Runs)
    for (int64_t i = std::max<int64_t>(First, 0); i <= Last && i < n; ++i) {
      auto& r = Records[static_cast<size_t>(i)];
      // Records that already have the value do not count as changed, so picking the same rows
      // again reports nothing.
      if (r.Selected == To) continue;
      r.Selected = To;
      Changed = true;
    }
  return Changed;
}

}  // namespace

void TMsEdit::TriangleRowsPicked(const TRowRuns& Selected, const TRowRuns& Deselected) {
  if (!Guard(true, true) || CurMesh().MeshType == mtProxy) return;
  auto& Trigs = Triangles(CurMesh(), FModel.FaceCur);
  // Deselected rows are written first, so a row named in both sets ends up selected. Both results
  // are stored before they are tested, so the second write always takes place.
  const bool Off = WriteSelection(Trigs, Deselected, 0);
  const bool On = WriteSelection(Trigs, Selected, 1);
  if (!Off && !On) return;
  Mark(TChanges(TChange::Selection) | TChange::RedrawTriangles | TChange::RedrawTexPoints);
}

void TMsEdit::TexturePointRowsPicked(const TRowRuns& Selected, const TRowRuns& Deselected) {
  // Texture points belong to the mesh and not to a group, so no current face group is asked for.
  if (!Guard(true, false) || CurMesh().MeshType == mtProxy) return;
  if (FModel.TextureCur != 0 && FModel.TextureCur != 1) return;
  TTexturPoints& Tx = CurMesh().Textr1[static_cast<size_t>(FModel.TextureCur)];
  const bool Off = WriteSelection(Tx, Deselected, 0);
  const bool On = WriteSelection(Tx, Selected, 1);
  if (!Off && !On) return;
  Mark(TChanges(TChange::Selection) | TChange::RedrawTexPoints);
}

TMsEdit::TTriangleRowLook TMsEdit::TrianglesListDrawItem(int32_t Row) {
  TTriangleRowLook Look;
  // Each early return gives a default look, on which Valid has not been set.
  if (!Guard(true, true) || CurMesh().MeshType == mtProxy) return Look;
  if (Row < 0 || static_cast<size_t>(Row) >= Triangles(CurMesh(), FModel.FaceCur).size())
    return Look;
  AddOneTxCoordIfNeedIt(false);
  const TTrigA t = Triangles(CurMesh(), FModel.FaceCur)[static_cast<size_t>(Row)];
  std::string Text = std::to_string(Row + 1) + ' ' + (t.IsSelected() ? "+ " : "   ");
  // Indices are shown counted from 1, so a corner of 0 reads 1 and an index of -1 reads 0. They
  // are widened before the addition so that the largest index does not overflow.
  for (int c = 0; c < 3; ++c) Text += ' ' + std::to_string(int64_t{t.Corner(c)} + 1);
  for (int l = 0; l < 2; ++l) {
    Text += "   ";
    for (int c = 0; c < 3; ++c) Text += ' ' + std::to_string(int64_t{t.TexInd[l][c]} + 1);
  }
  Look.Valid = true;
  Look.Text = std::move(Text);
  Look.WhiteText = t.IsSelected();
  // Selection goes before the striping. Rows count from 0, so the odd colour falls on the second,
  // fourth and following even-numbered lines as displayed.
  Look.Fill = t.IsSelected() ? ListSelectedRowColor : Row % 2 ? ListOddRowColor : 0xFFFFFF;
  Look.Frame = Lists && Lists->Triangles.ItemIndex() == Row;
  Look.FrameColor = t.IsSelected() ? 0xFFFFFF : 0x000000;
  return Look;
}

void TMsEdit::TrianglesListMouseDown(bool MiddleOnly, int32_t Row) {
  if (!MiddleOnly || !Guard(true, true)) return;
  const int32_t Active = FHost->ActiveViewport();
  if (Active == 0 && TextureViewMode()) return;
  const auto& Trigs = Triangles(CurMesh(), FModel.FaceCur);
  if (Row < 0 || static_cast<size_t>(Row) >= Trigs.size()) return;
  const TTrigA t = Trigs[static_cast<size_t>(Row)];
  TAffineVector C{0, 0, 0};
  // Adds up the three corners; a third of the sum is the triangle's centre. (0, 0, 0), (3, 0, 0)
  // and (0, 3, 0) give (1, 1, 0).
  for (int c = 0; c < 3; ++c) C = VectorAdd(C, DisplayPosition(t.Corner(c)));
  FlyTo(VectorScale(C, 1.0f / 3.0f));
}

void TMsEdit::UpdateTrianglesList() {
  if (ShiftDown()) Beep();
  // Without a current group the list is emptied and nothing else is refreshed.
  if (!FaceCurOk()) {
    if (Lists) Lists->Triangles.SetCount(0);
    return;
  }
  if (!Guard(true, true)) return;
  const auto& Trigs = Triangles(CurMesh(), FModel.FaceCur);
  const auto Selected =
      std::count_if(Trigs.begin(), Trigs.end(), [](const TTrigA& t) { return t.IsSelected(); });
  Status(2, "Triangles selected: " + std::to_string(Selected));
  SetTrianglesItemIndex(-1);
  UpdateTriangles();
  RequestRebuild(true, false);
}

void TMsEdit::UpdateGroupsAndRebuild() {
  UpdateGroups();
  RequestRebuild(true, false);
}
