// The commands of the triangles tool bar on the current face group: clone, delete, move up and
// down, inverse and direction selection, move to another face group, invert normals,
// subdivide into three, turn an edge, rotate normals to the camera, split a pair into four and
// make the points of the selected triangles unique.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "common/core_routines.h"
#include "common/edit_frame_logic.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/mesh_helpers.h"
#include "model/triangle_joining.h"
#include "model/triangle_subdivision.h"
#include "model/welding.h"

namespace {

constexpr int32_t Largest = std::numeric_limits<int32_t>::max();

// The weight entry a point copied from Source brings into weight list k: the source's own
// entry, its Bone at full weight in the first list of a mesh without lists, else no weight.
TVertexBoneWeightA CopiedWeight(const TMeshA& Source, int32_t Point, size_t k) {
  const size_t p = static_cast<size_t>(Point);
  if (k < Source.BoneWeights.size()) {
    const TVertexBoneWeightAs& List = Source.BoneWeights[k];
    if (p < List.size()) return List[p];
    return {0, k == 0 ? 1.0f : 0.0f};
  }
  if (Source.BoneWeights.empty() && k == 0) return {Source.Points[p].Bone, 1.0f};
  return {0, 0.0f};
}

const char* const DirectionItems =
    "Select Axis +X\r\nSelect Axis -X\r\nSelect Axis +Y\r\nSelect Axis -Y\r\nSelect Axis +Z\r\n"
    "Select Axis -Z\r\nSelect to camera\r\nDeselect Axis X\r\nDeselect Axis -X\r\n"
    "Deselect Axis Y\r\nDeselect Axis -Y\r\nDeselect Axis Z\r\nDeselect Axis -Z\r\n"
    "Deselect to camera\r\n";

}  // namespace

// ---- Shared pieces of the triangle commands ----

bool TMsEdit::FaceCurOk() {
  if (!TestFaceCur()) return false;
  return ValidMesh(FModel.MeshCur) && FModel.FaceCur >= 0 &&
         static_cast<size_t>(FModel.FaceCur) < CurMesh().FaceG.size();
}

bool TMsEdit::TrianglesCountMismatch(const char* Message) {
  if (!Lists) return false;
  const int32_t n = static_cast<int32_t>(Triangles(CurMesh(), FModel.FaceCur).size());
  if (Lists->Triangles.Count() == n) return false;
  Beep();
  Lists->Triangles.SetCount(n);
  Status(3, Message);
  return true;
}

void TMsEdit::SetTrianglesItemIndex(int32_t Row) {
  if (!Lists) return;
  TModelListModel& L = Lists->Triangles;
  if (Guard(true, true)) {
    const int32_t n = static_cast<int32_t>(Triangles(CurMesh(), FModel.FaceCur).size());
    if (L.Count() != n) L.SetCount(n);
  }
  // Only the current row moves; the selected rows are the triangles'.
  L.SetItemIndex(Row);
}

void TMsEdit::RefreshAfterTriangleChange() {
  UpdateTriangles();
  SyncTrianglesList();
  Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false);
  if (TextureViewMode()) Mark(TChange::RedrawTexPoints);
}

int32_t TMsEdit::DisplayCount() {
  if (Markers.Positions) return Markers.Positions->Count();
  return static_cast<int32_t>(CurMesh().Points.size());
}

TAffineVector TMsEdit::DisplayPosition(int32_t Point) {
  if (Markers.Positions && Point >= 0 && Point < Markers.Positions->Count())
    return (*Markers.Positions)[Point];
  const TMeshA& Mesh = CurMesh();
  return ValidPoint(Mesh, Point) ? Mesh.Points[static_cast<size_t>(Point)].Position()
                                 : TAffineVector{0, 0, 0};
}

// ---- Commands ----

void TMsEdit::CloneSelectedTriangles() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  int32_t I = Lists ? Lists->Triangles.ItemIndex() : -1;
  const bool WithoutPoints = ShiftDown();
  bool Done = false;
  {
    if (!WithoutPoints) {
      Done = CloneSelTrigsWithPoints();
    } else {
      auto& Trigs = Triangles(CurMesh(), FModel.FaceCur);
      for (int32_t t = static_cast<int32_t>(Trigs.size()) - 1; t >= 0; --t) {
        if (!Trigs[static_cast<size_t>(t)].IsSelected()) continue;
        if (!Done) AddUndoPoint("Clone triangles");
        Done = true;
        if (t < I) ++I;
        const int32_t c = CloneTriangle(t, false, true);
        if (c < 0) continue;
        Trigs[static_cast<size_t>(t)].Selected = 0;
        Trigs[static_cast<size_t>(c)].Selected = 1;
      }
    }
  }
  SetTrianglesItemIndex(I);
  if (!Done) {
    Beep();
    return;
  }
  if (!WithoutPoints) {
    UpdatePoints();
    PointsSelectionChanged();
  }
  UpdateTriangles();
  Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false);
}

bool TMsEdit::CloneSelTrigsWithPoints() {
  if (!Guard(true, true)) return false;
  TMeshA& Mesh = CurMesh();
  const int32_t Group = FModel.FaceCur;
  const size_t Count = Triangles(Mesh, Group).size();
  const int32_t Shown = std::min(DisplayCount(), static_cast<int32_t>(Mesh.Points.size()));
  std::vector<bool> Marked(static_cast<size_t>(std::max(Shown, 0)), false);
  bool Any = false;
  for (const TTrigA& t : Triangles(Mesh, Group)) {
    if (!t.IsSelected()) continue;
    if (!Any) AddUndoPoint("Clone triangles");
    Any = true;
    for (int c = 0; c < 3; ++c)
      if (t.Corner(c) >= 0 && t.Corner(c) < Shown) Marked[static_cast<size_t>(t.Corner(c))] = true;
  }
  if (!Any) return false;
  std::vector<int32_t> Copy(Marked.size(), -1);
  for (size_t p = 0; p < Marked.size(); ++p) {
    if (!Marked[p]) continue;
    const int32_t n = ClonePoint(static_cast<int32_t>(p));
    if (n < 0) continue;
    Copy[p] = n;
    Mesh.Points[p].Selected = 0;
  }
  auto& Trigs = Triangles(Mesh, Group);
  for (size_t t = Count; t-- > 0;) {
    if (!Trigs[t].IsSelected()) continue;
    const int32_t c = CloneTriangle(static_cast<int32_t>(t), false, true);
    if (c < 0) continue;
    Trigs[t].Selected = 0;
    TTrigA& New = Trigs[static_cast<size_t>(c)];
    New.Selected = 1;
    for (int k = 0; k < 3; ++k) {
      const int32_t p = New.Corner(k);
      if (p >= 0 && static_cast<size_t>(p) < Copy.size() && Copy[static_cast<size_t>(p)] >= 0)
        New.SetCorner(k, Copy[static_cast<size_t>(p)]);
    }
  }
  return true;
}

void TMsEdit::DeleteSelectedTriangles() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  if (TrianglesCountMismatch("Error 2. Length(FaceG[FaceCur].FgTrig) <> ListView2.Items.Count"))
    return;
  TMeshA& Mesh = CurMesh();
  int32_t Deleted = 0;
  {
    if (::DeleteSelectedTriangles(Mesh, FModel.FaceCur, 0, Largest, true) > 0) {
      AddUndoPoint("Delete triangles");
      Deleted = ::DeleteSelectedTriangles(Mesh, FModel.FaceCur, 0, Largest, false);
    }
  }
  if (Deleted == 0) {
    Beep();
    return;
  }
  SetTrianglesItemIndex(-1);
  RefreshAfterTriangleChange();
}

namespace {

// Moves each selected triangle that has an unselected one before it in the direction of the
// move one place that way: a block of selected triangles moves as a whole, a block already at
// the end stays. BeforeFirst runs before the first swap. Returns whether any moved;
// HasUnselected tells whether the group has an unselected triangle.
bool ShiftSelected(std::vector<TTrigA>& Trigs, bool Up, bool& HasUnselected,
                   const std::function<void()>& BeforeFirst) {
  const int32_t n = static_cast<int32_t>(Trigs.size());
  const int32_t Step = Up ? -1 : 1;
  bool Moved = false;
  HasUnselected = false;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t t = Up ? k : n - 1 - k;
    if (!Trigs[static_cast<size_t>(t)].IsSelected()) {
      HasUnselected = true;
      continue;
    }
    if (!HasUnselected) continue;
    if (!Moved) BeforeFirst();
    Moved = true;
    std::swap(Trigs[static_cast<size_t>(t)], Trigs[static_cast<size_t>(t + Step)]);
  }
  return Moved;
}

}  // namespace

void TMsEdit::MoveTrianglesUp() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  auto& Trigs = Triangles(CurMesh(), FModel.FaceCur);
  bool HasUnselected = false, Moved = false;
  {
    Moved =
        ShiftSelected(Trigs, true, HasUnselected, [this] { AddUndoPoint("Move triangles up"); });
  }
  const int32_t D = Lists ? Lists->Triangles.ItemIndex() : -1;
  if (HasUnselected && D >= 0 && D < static_cast<int32_t>(Trigs.size()))
    SetTrianglesItemIndex(D - 1);
  UpdateTriangles();
  SyncTrianglesList();
  if (!Moved) Beep();
}

void TMsEdit::MoveTrianglesDown() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  auto& Trigs = Triangles(CurMesh(), FModel.FaceCur);
  bool HasUnselected = false, Moved = false;
  {
    Moved =
        ShiftSelected(Trigs, false, HasUnselected, [this] { AddUndoPoint("Move triangles down"); });
  }
  const int32_t D = Lists ? Lists->Triangles.ItemIndex() : -1;
  // The current row can not go below the last one: that beeps.
  bool LastRow = false;
  if (HasUnselected && D >= 0 && D < static_cast<int32_t>(Trigs.size())) {
    LastRow = D + 1 >= Lists->Triangles.Count();
    SetTrianglesItemIndex(LastRow ? D : D + 1);
  }
  UpdateTriangles();
  SyncTrianglesList();
  if (!Moved || LastRow) Beep();
}

void TMsEdit::InverseTrianglesSelection() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  if (TrianglesCountMismatch("Error 2. Length(FgTrig) <> ListView2.Items.Count")) return;
  auto& Trigs = Triangles(CurMesh(), FModel.FaceCur);
  if (Trigs.empty()) {
    Beep();
    return;
  }
  AddUndoPoint("Inverse triangles selections");
  for (TTrigA& t : Trigs) t.Selected = t.IsSelected() ? 0 : 1;
  UpdateTriangles();
  SyncTrianglesList();
  Mark(TChange::RedrawTriangles);
  if (TextureViewMode()) Mark(TChange::RedrawTexPoints);
}

void TMsEdit::SelectDeselectTriangles(int32_t Mode) {
  if (FHost->CurrentPage() == TEditorPage::Morph) return;
  if (!Guard(true, true) || !FaceCurOk()) return;
  if (TrianglesCountMismatch("Error 2. Length(FgTrig) <> ListView2.Items.Count")) return;
  TMeshA& Mesh = CurMesh();
  auto& Trigs = Triangles(Mesh, FModel.FaceCur);
  if (Mode == 1 && ShiftDown()) {
    int32_t Type = DotProductType;
    float Angle = DotProductAngle;
    if (!FHost->InputQueryComboAndSingle("Select dot product", "Selection type",
                                         "Vector dot product [0 .. 180]", DirectionItems, Type,
                                         Angle, 0, 180, 1) ||
        Type < 0 || Type > 13) {
      Beep();
      return;
    }
    DotProductType = Type;
    DotProductAngle = Angle;
    const float Threshold = 1 - Angle / 90;
    static const TAffineVector Axes[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                          {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    const int32_t Kind = Type % 7;
    TAffineVector D{};
    if (Kind == 6) {
      TAffineVector View{};
      if (!FHost->ViewCentreDirection(View)) return;
      D = VectorNegate(VectorNormalize(View));
    } else {
      D = Axes[Kind];
    }
    const bool Select = Type < 7;
    const std::string Caption =
        std::string(Select ? "Select triangles dot product " : "Deselect triangles dot product ") +
        FormatFixed(Angle, 2);
    bool Changed = false;
    for (TTrigA& t : Trigs) {
      if (t.IsSelected() == Select || !CornersValid(Mesh, t)) continue;
      if (!(VectorDotProduct(TriangleMeshNormal(Mesh, t), D) > Threshold)) continue;
      if (!Changed) AddUndoPoint(Caption);
      Changed = true;
      t.Selected = Select ? 1 : 0;
    }
  } else {
    const bool AnySelected =
        std::any_of(Trigs.begin(), Trigs.end(), [](const TTrigA& t) { return t.IsSelected(); });
    // An empty face group has nothing to select, so it gets no undo point.
    if (!Trigs.empty())
      AddUndoPoint(AnySelected ? "Deselect all triangles" : "Select all triangles");
    for (TTrigA& t : Trigs) t.Selected = AnySelected ? 0 : 1;
  }
  UpdateTriangles();
  Mark(TChange::RedrawTriangles);
  if (TextureViewMode()) Mark(TChange::RedrawTexPoints);
}

void TMsEdit::MoveSelectedTrianglesToGroup() {
  if (!Guard(true, true)) return;
  TMeshAs& Meshes = FModel.MeshA1;
  const int32_t Cur = FModel.MeshCur, Group = FModel.FaceCur;
  std::string Items;
  std::vector<std::pair<int32_t, int32_t>> Targets;
  for (size_t m = 0; m < Meshes.size(); ++m)
    for (size_t g = 0; g < Meshes[m].FaceG.size(); ++g) {
      if (static_cast<int32_t>(m) == Cur && static_cast<int32_t>(g) == Group) continue;
      Items += "Mesh:'" + Meshes[m].Name + "' " + "Face:'" + Meshes[m].FaceG[g].Name + "'\r\n";
      Targets.emplace_back(static_cast<int32_t>(m), static_cast<int32_t>(g));
    }
  if (Targets.empty()) {
    Beep();
    Status(3, "Error. Number of groups must be two or more.");
    return;
  }
  int32_t Choice = 0;
  bool Ok = false;
  if (Targets.size() < 15) {
    std::vector<std::string> Lines;
    for (size_t i = 0, s = 0; i + 1 < Items.size(); ++i)
      if (Items[i] == '\r' && Items[i + 1] == '\n') {
        Lines.push_back(Items.substr(s, i - s));
        s = i + 2;
      }
    Ok = FHost->InputQueryRadio("Destination group selection", "Select destination group", Lines,
                                Choice);
  } else {
    Ok =
        FHost->InputQueryListIndex("Destination group selection", "Select destination group", Items,
                                   Choice, std::min(static_cast<int32_t>(Targets.size()), 20));
  }
  if (!Ok) return;
  if (Choice < 0 || static_cast<size_t>(Choice) >= Targets.size()) {
    Beep();
    return;
  }
  const auto [DestMesh, DestGroup] = Targets[static_cast<size_t>(Choice)];
  TMeshA& Mesh = CurMesh();
  bool Moved = false;
  // The moved triangles leave the group together once all have arrived.
  std::vector<bool> Gone(Triangles(Mesh, Group).size(), false);
  if (DestMesh == Cur) {
    for (int32_t t = static_cast<int32_t>(Triangles(Mesh, Group).size()) - 1; t >= 0; --t) {
      const TTrigA Src = Triangles(Mesh, Group)[static_cast<size_t>(t)];
      if (!Src.IsSelected()) continue;
      if (!Moved) AddUndoPoint("Move triangles");
      Moved = true;
      const int32_t At = InsertTriangle(Largest, DestGroup, Src.P0, Src.P1, Src.P2, false);
      if (At >= 0) {
        TTrigA& New = Triangles(Mesh, DestGroup)[static_cast<size_t>(At)];
        for (int l = 0; l < 2; ++l)
          for (int c = 0; c < 3; ++c) New.TexInd[l][c] = Src.TexInd[l][c];
        New.SmoothGroups = Src.SmoothGroups;
      }
      Gone[static_cast<size_t>(t)] = true;
    }
  } else {
    TMeshA& Dest = Meshes[static_cast<size_t>(DestMesh)];
    const int32_t Shown = std::min(DisplayCount(), static_cast<int32_t>(Mesh.Points.size()));
    std::vector<bool> UsedPoints(static_cast<size_t>(std::max(Shown, 0)), false);
    std::array<std::vector<bool>, 2> UsedTex{std::vector<bool>(Mesh.Textr1[0].size(), false),
                                             std::vector<bool>(Mesh.Textr1[1].size(), false)};
    // A triangle with a corner outside the points can not be carried over; it stays.
    const auto Movable = [&](const TTrigA& t) {
      return t.IsSelected() && t.P0 >= 0 && t.P0 < Shown && t.P1 >= 0 && t.P1 < Shown &&
             t.P2 >= 0 && t.P2 < Shown;
    };
    for (const TTrigA& t : Triangles(Mesh, Group)) {
      if (!Movable(t)) continue;
      if (!Moved) AddUndoPoint("Move triangles");
      Moved = true;
      for (int c = 0; c < 3; ++c) {
        UsedPoints[static_cast<size_t>(t.Corner(c))] = true;
        for (size_t l = 0; l < 2; ++l) {
          const int32_t x = t.TexInd[l][c];
          if (x >= 0 && static_cast<size_t>(x) < UsedTex[l].size())
            UsedTex[l][static_cast<size_t>(x)] = true;
        }
      }
    }
    if (Moved) {
      SetSourceBoneWLenToDest(Meshes, Cur, DestMesh);
      FitBoneWeightsOfMesh(Meshes, DestMesh);
      // Frames of an animated destination keep one position per point; the arrivals stand at
      // their base positions.
      if (Dest.VertexAnim)
        for (TMAnim& Anim : Dest.MAnims)
          for (TMFrame& Frame : Anim) {
            const size_t Had = std::min(Frame.size(), Dest.Points.size());
            Frame.resize(Dest.Points.size());
            for (size_t i = Had; i < Frame.size(); ++i) Frame[i] = Dest.Points[i].Position();
          }
      std::vector<int32_t> PointMap(UsedPoints.size(), 0);
      for (size_t p = 0; p < UsedPoints.size(); ++p) {
        if (!UsedPoints[p]) continue;
        PointMap[p] = static_cast<int32_t>(Dest.Points.size());
        Dest.Points.push_back(Mesh.Points[p]);
        for (size_t k = 0; k < Dest.BoneWeights.size(); ++k)
          Dest.BoneWeights[k].push_back(CopiedWeight(Mesh, static_cast<int32_t>(p), k));
        if (Dest.VertexAnim)
          for (TMAnim& Anim : Dest.MAnims)
            for (TMFrame& Frame : Anim) Frame.push_back(Mesh.Points[p].Position());
      }
      std::array<std::vector<int32_t>, 2> TexMap;
      for (size_t l = 0; l < 2; ++l) {
        TexMap[l].assign(UsedTex[l].size(), 0);
        for (size_t x = 0; x < UsedTex[l].size(); ++x) {
          if (!UsedTex[l][x]) continue;
          TexMap[l][x] = static_cast<int32_t>(Dest.Textr1[l].size());
          Dest.Textr1[l].push_back(Mesh.Textr1[l][x]);
        }
      }
      auto& DestTrigs = Triangles(Dest, DestGroup);
      for (int32_t t = static_cast<int32_t>(Triangles(Mesh, Group).size()) - 1; t >= 0; --t) {
        const TTrigA Src = Triangles(Mesh, Group)[static_cast<size_t>(t)];
        if (!Movable(Src)) continue;
        TTrigA New;
        New.SmoothGroups = Src.SmoothGroups;
        for (int c = 0; c < 3; ++c) {
          New.SetCorner(c, PointMap[static_cast<size_t>(Src.Corner(c))]);
          for (size_t l = 0; l < 2; ++l) {
            const int32_t x = Src.TexInd[l][c];
            New.TexInd[l][c] = x >= 0 && static_cast<size_t>(x) < TexMap[l].size()
                                   ? TexMap[l][static_cast<size_t>(x)]
                                   : 0;
          }
        }
        DestTrigs.push_back(New);
        Gone[static_cast<size_t>(t)] = true;
      }
    }
  }
  RemoveMarked(Triangles(Mesh, Group), Gone);
  if (!Moved) {
    Beep();
    return;
  }
  SetTrianglesItemIndex(-1);
  UpdateTriangles();
  SyncTrianglesList();
  // The destination's own display copy shows the arrivals as well.
  RequestRebuild(true, DestMesh != Cur);
  if (TextureViewMode()) Mark(TChange::RedrawTexPoints);
}

void TMsEdit::InvertNormal(int32_t Index, bool Refresh) {
  if (!Guard(true, true)) return;
  auto& Trigs = Triangles(CurMesh(), FModel.FaceCur);
  if (Trigs.empty()) return;
  TurnTriangleOver(
      Trigs[static_cast<size_t>(ClampInt(Index, 0, static_cast<int32_t>(Trigs.size()) - 1))]);
  if (Refresh) {
    UpdateTriangles();
    SyncTrianglesList();
  }
}

void TMsEdit::InvertSelectedNormals() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  const bool Rotate = ShiftDown();
  auto& Trigs = Triangles(CurMesh(), FModel.FaceCur);
  bool Changed = false;
  for (size_t i = 0; i < Trigs.size(); ++i) {
    if (!Trigs[i].IsSelected()) continue;
    if (!Changed) AddUndoPoint(Rotate ? "Swap points in triangle" : "Invert normals");
    Changed = true;
    TTrigA& t = Trigs[i];
    if (!Rotate) {
      TurnTriangleOver(t);
      continue;
    }
    const int32_t p0 = t.P0;
    t.P0 = t.P1;
    t.P1 = t.P2;
    t.P2 = p0;
    for (int l = 0; l < 2; ++l) {
      const int32_t x = t.TexInd[l][0];
      t.TexInd[l][0] = t.TexInd[l][1];
      t.TexInd[l][1] = t.TexInd[l][2];
      t.TexInd[l][2] = x;
    }
  }
  if (!Changed) {
    Beep();
    return;
  }
  UpdateTriangles();
  if (Lists) Lists->Triangles.Repaint();
  SyncTrianglesList();
  RequestRebuild(true, false);
}

void TMsEdit::SubdivideSelectedTrianglesTo3() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  StartTicks();
  int32_t I = Lists ? Lists->Triangles.ItemIndex() : -1;
  int32_t K = 0;
  std::string Message;
  {
    TMeshA& Mesh = CurMesh();
    const int32_t Group = FModel.FaceCur;
    const int32_t Rows = static_cast<int32_t>(Triangles(Mesh, Group).size());
    // The cut triangles stay in place during the walk and go together at its end, which leaves
    // the same order as deleting each one as it is cut.
    std::vector<bool> Cut(static_cast<size_t>(Rows), false);
    auto& Trigs = Triangles(Mesh, Group);
    const auto Selected =
        std::count_if(Trigs.begin(), Trigs.end(), [](const TTrigA& t) { return t.IsSelected(); });
    Trigs.reserve(Trigs.size() + 3 * static_cast<size_t>(Selected));
    const TClonePointFn Clone = [this](int32_t i) { return ClonePointFn(i); };
    TTexturePointFinder Finder(0.0001f);
    for (int32_t t = Rows - 1; t >= 0; --t) {
      const TTrigA& Tr = Trigs[static_cast<size_t>(t)];
      if (!Tr.IsSelected() || !CornersValid(Mesh, Tr)) continue;
      if (K == 0) AddUndoPoint("Subdivide 3");
      if (t < I) I += 2;
      if (FindCenterOfTriangle(Mesh, Group, t, Markers, Clone, &Message, false, &Finder) < 0)
        continue;
      Cut[static_cast<size_t>(t)] = true;
      ++K;
    }
    RemoveMarked(Trigs, Cut);
  }
  if (!Message.empty()) {
    Beep();
    FHost->ShowMessage(Message);
  }
  SetTrianglesItemIndex(I);
  if (K == 0) {
    Beep();
    return;
  }
  ShowAddedVertices(K, 2 * K);
}

namespace {

// The first two selected triangles, or the refusal text for another number of them.
const char* PairOfSelected(const std::vector<TTrigA>& Trigs, int32_t& A, int32_t& B) {
  A = B = -1;
  for (size_t i = 0; i < Trigs.size(); ++i) {
    if (!Trigs[i].IsSelected()) continue;
    if (A < 0)
      A = static_cast<int32_t>(i);
    else if (B < 0)
      B = static_cast<int32_t>(i);
    else
      return "Select just 2 triangles !";
  }
  return B < 0 ? "You must select 2 triangles !" : nullptr;
}

}  // namespace

bool TMsEdit::SelectedTrianglePair(int32_t& A, int32_t& B) {
  if (const char* Refusal = PairOfSelected(Triangles(CurMesh(), FModel.FaceCur), A, B)) {
    Beep();
    Status(3, Refusal);
    return false;
  }
  return true;
}

void TMsEdit::TurnEdge() {
  if (!Guard(true, true)) return;
  TMeshA& Mesh = CurMesh();
  int32_t A, B;
  if (!SelectedTrianglePair(A, B)) return;
  // Checked first, so that a pair without a shared edge leaves no undo point behind.
  const std::string Error = ::TurnEdge(Mesh, FModel.FaceCur, A, B, true);
  if (!Error.empty()) {
    Beep();
    Status(3, Error);
    return;
  }
  AddUndoPoint("Turn edge");
  ::TurnEdge(Mesh, FModel.FaceCur, A, B, false);
  UpdateAll();
  Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false);
}

void TMsEdit::RotateNormalsToCamera() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  // Without a camera every triangle would count as facing away.
  TAffineVector Camera{}, Target{};
  if (!FHost->CameraPositions(Camera, Target)) {
    Beep();
    return;
  }
  const int32_t n = static_cast<int32_t>(Triangles(CurMesh(), FModel.FaceCur).size());
  bool Changed = false;
  for (int32_t i = 0; i < n; ++i) {
    if (!Triangles(CurMesh(), FModel.FaceCur)[static_cast<size_t>(i)].IsSelected() ||
        IsNormalVisible(i))
      continue;
    if (!Changed) AddUndoPoint("Rotate normals to camera");
    Changed = true;
    InvertNormal(i, false);
  }
  if (!Changed) {
    Beep();
    return;
  }
  UpdateTriangles();
  Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false);
}

void TMsEdit::TwoTrianglesToFour() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  TMeshA& Mesh = CurMesh();
  int32_t A, B;
  if (!SelectedTrianglePair(A, B)) return;
  TJointPoints J;
  if (!::FindJointPoints(Mesh, FModel.FaceCur, A, B, J).empty()) {
    Beep();
    return;
  }
  AddUndoPoint("2 triangles to 4 triangles.");
  SplitTrianglePairToFour(Mesh, FModel.FaceCur, Markers, A, B, ShiftDown(),
                          [this](int32_t i) { return ClonePointFn(i); });
  UpdateTextureCoord();
  UpdateAll();
  Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false);
  if (TextureViewMode()) Mark(TChange::RedrawTexPoints);
}

void TMsEdit::MakeUniquePoints() {
  if (!Guard(true, true) || !FaceCurOk()) return;
  TMeshA& Mesh = CurMesh();
  const int32_t Group = FModel.FaceCur;
  const int32_t Shown = std::min(DisplayCount(), static_cast<int32_t>(Mesh.Points.size()));
  const size_t n = static_cast<size_t>(std::max(Shown, 0));
  std::vector<bool> InSelected(n, false), InOthers(n, false);
  for (size_t g = 0; g < Mesh.FaceG.size(); ++g)
    for (const TTrigA& t : Mesh.FaceG[g].FgTrig) {
      const bool Mine = static_cast<int32_t>(g) == Group && t.IsSelected();
      for (int c = 0; c < 3; ++c) {
        const int32_t p = t.Corner(c);
        if (p < 0 || p >= Shown) continue;
        (Mine ? InSelected : InOthers)[static_cast<size_t>(p)] = true;
      }
    }
  std::vector<int32_t> NewPoint(n, -1);
  bool Made = false;
  {
    for (size_t p = 0; p < n; ++p) {
      if (!InSelected[p] || !InOthers[p]) continue;
      if (!Made) AddUndoPoint("Make uniqum points");
      Made = true;
      const int32_t q = InsertPoint(Largest, DisplayPosition(static_cast<int32_t>(p)), false);
      if (q < 0) continue;
      NewPoint[p] = q;
      // The split-off point keeps moving with its source: bone, weights and frame positions.
      const size_t Q = static_cast<size_t>(q);
      Mesh.Points[Q].Bone = Mesh.Points[p].Bone;
      for (TVertexBoneWeightAs& List : Mesh.BoneWeights)
        if (Q < List.size() && p < List.size()) List[Q] = List[p];
      if (Mesh.VertexAnim)
        for (TMAnim& Anim : Mesh.MAnims)
          for (TMFrame& Frame : Anim)
            if (Q < Frame.size() && p < Frame.size()) Frame[Q] = Frame[p];
    }
    if (Made)
      for (TTrigA& t : Triangles(Mesh, Group)) {
        if (!t.IsSelected()) continue;
        for (int c = 0; c < 3; ++c) {
          const int32_t p = t.Corner(c);
          if (p >= 0 && p < Shown && NewPoint[static_cast<size_t>(p)] >= 0)
            t.SetCorner(c, NewPoint[static_cast<size_t>(p)]);
        }
      }
  }
  if (!Made) {
    Beep();
    return;
  }
  UpdatePoints();
  PointsSelectionChanged();
  UpdateTriangles();
  SyncTrianglesList();
}

// After a subdivision added points and triangles: the lists, points and displays follow, and
// status panel 3 reports the counts and the time since StartTicks.
void TMsEdit::ShowAddedVertices(int32_t Points, int32_t Triangles) {
  UpdateTextureCoord();
  UpdateTriangles();
  UpdatePoints();
  RequestRebuild(true, false);
  PointsSelectionChanged();
  SyncTrianglesList();
  if (TextureViewMode()) Mark(TChange::RedrawTexPoints);
  Status(3, "Added Vertex:" + std::to_string(Points) + " Triangles:" + std::to_string(Triangles) +
                " Time:" + FormatFixed(static_cast<long double>(ElapsedTicks()) / 1000, 3) +
                " sec.");
}
