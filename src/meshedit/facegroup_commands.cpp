// The commands of the face-group page: insert, clone in the mesh or copy into another mesh,
// delete, move, rename, change materials, and the reactions of the face-groups list.

#include <algorithm>
#include <limits>

#include "common/core_routines.h"
#include "engine/checked_index.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/face_group_names.h"
#include "model/mesh_bounds.h"

namespace {

// The name without its trailing digits ("Wall7" -> "Wall").
std::string WithoutTrailingDigits(const std::string& Name) {
  // Scans from the end and stops at the first character that is not a digit, so digits inside the
  // name stay: "Wall2b10" gives "Wall2b".
  size_t n = Name.size();
  while (n > 0 && Name[n - 1] >= '0' && Name[n - 1] <= '9') --n;
  // A name made only of digits comes back empty. CloneSelectedFaceGroup tests for that and uses
  // "Group" instead.
  return Name.substr(0, n);
}

// Numbers the marked entries 0, 1, 2, ... in ascending order; the number of them.
int32_t NumberMarked(std::vector<int32_t>& Map) {
  // Entries come in as -1 (unused) or 0 (used). {-1, 0, -1, 0, 0} becomes {-1, 0, -1, 1, 2} and
  // the result is 3. The order matters: the copying loops append used entries in the same
  // ascending order, so each number is also an offset from the old end of the destination.
  int32_t k = 0;
  for (int32_t& m : Map)
    if (m >= 0) m = k++;
  return k;
}

}  // namespace

// Returns the index of the new group, or -1 when the guard refuses or the name dialog is
// cancelled. It changes the mesh alone; InsertGroupMain moves FaceCur and refreshes the lists.
int32_t TMsEdit::InsertGroup(int32_t Position, const std::string& Name, bool AskName,
                             bool AddUndo) {
  if (!Guard(true, false)) return -1;
  TMeshA& Mesh = CurMesh();
  std::string NewName;
  MakeUniqueFaceGroupName(Mesh, Name.empty() ? std::string("Group") : Name, NewName);
  if (AskName && !FHost->InputQuery("Insert a new group", "Enter a name", NewName)) return -1;
  std::string Material;
  const std::vector<std::string> Names = FHost->MaterialNames();
  // With no materials to choose from, the group is inserted with an empty material name.
  if (!Names.empty()) {
    Material = Names.front();
    FHost->MaterialForNewFaceGroup(Material);
  }
  // Taken after the dialog and before the change, so a cancelled insertion leaves no undo step
  // behind.
  if (AddUndo) AddUndoPoint("Insert group");
  // Any position past the end appends; a negative one inserts first.
  const int32_t Pos = ClampInt(Position, 0, Count(Mesh.FaceG));
  TFaceA Group;
  Group.Name = NewName;
  Group.Material = Material;
  Group.Visible = true;
  Mesh.FaceG.insert(Mesh.FaceG.begin() + Pos, std::move(Group));
  return Pos;
}

void TMsEdit::InsertGroupMain(const std::string& Name, bool AskName, bool AddUndo) {
  // The new group takes the place of the current row and pushes that group down. With no current
  // row (-1) it becomes the first group.
  const int32_t Item = Lists ? Lists->FaceGroups.ItemIndex() : FModel.FaceCur;
  const int32_t Index = InsertGroup(Item, Name, AskName, AddUndo);
  if (Index < 0) return;
  // The order of these three steps matters: ClickOnGroups reads FaceCur back from the list's row,
  // so FaceCur has to be set and the list updated before it runs.
  FModel.FaceCur = Index;
  UpdateGroups();
  ClickOnGroups();
}

// Without Shift the current group is cloned inside its own mesh and no dialog appears. With Shift
// the user picks what to copy and into which mesh.
void TMsEdit::CloneOrCopyFaceGroup() {
  if (!ShiftDown()) {
    CloneSelectedFaceGroup(true);
    return;
  }
  if (!Guard(true, true) || FModel.MeshA1.size() <= 1) return;
  std::string Destinations;
  // DestMeshes runs parallel to the rows of Destinations and turns a chosen row back into a mesh
  // index. With four meshes, the current one at 1 and a proxy at 2, it holds {0, 3}, so row 1
  // means mesh 3.
  std::vector<int32_t> DestMeshes;
  for (int32_t i = 0; i < Count(FModel.MeshA1); ++i) {
    const TMeshA& m = FModel.MeshA1[static_cast<size_t>(i)];
    if (i == FModel.MeshCur || m.MeshType == mtProxy) continue;
    Destinations += m.Name + "\r\n";
    DestMeshes.push_back(i);
  }
  const std::string Kinds = "Current Face\r\nAll selected Faces\r\n";
  int32_t Kind = ClampInt(CopyFaceGroupKind, 0, 1), Dest = 0;
  const std::string Caption = "Destination mesh selection";
  bool Ok = false;
  if (DestMeshes.size() <= 15) {
    Ok = FHost->InputQueryTwoCombos(Caption, "What to clone", "Select destination mesh", Kinds,
                                    Destinations, Kind, Dest);
  } else {
    Ok = FHost->InputQueryTwoLists(Caption, "What to clone", "Select destination mesh", Kinds,
                                   Destinations, Kind, Dest, 8);
  }
  if (!Ok) return;
  // A kind outside 0 and 1 is not remembered, and goes on as the current face alone.
  if (Kind == 0 || Kind == 1) CopyFaceGroupKind = Kind;
  const bool AllSelected = Kind == 1;
  // "Selected" faces are the groups whose Visible flag is set. If there are none, the command ends
  // before anything is changed.
  if (AllSelected && std::none_of(CurMesh().FaceG.begin(), CurMesh().FaceG.end(),
                                  [](const TFaceA& g) { return g.Visible; }))
    return;
  // Reached with no valid row, for instance when every other mesh is a proxy and the destination
  // list is empty.
  if (Dest < 0 || Dest >= Count(DestMeshes)) {
    Beep();
    return;
  }
  const int32_t DestMesh = DestMeshes[static_cast<size_t>(Dest)];
  if (FModel.MeshA1[static_cast<size_t>(DestMesh)].MeshType == mtProxy) {
    Beep();
    Status(3, "Error. Mesh is proxy.");
    return;
  }
  // The copy itself makes no rebuild request, so the request follows here.
  CopySelectedFaceGroup2(DestMesh, AllSelected, true);
  RequestRebuild(true, true);
}

// Clones within one mesh, so no points or texture points are added. The clone goes to the end of
// the groups and FaceCur stays where it is.
void TMsEdit::CloneSelectedFaceGroup(bool AddUndo) {
  if (!Guard(true, true)) return;
  TMeshA& Mesh = CurMesh();
  TFaceA Copy;
  CopyFaceA(Copy, Mesh.FaceG[static_cast<size_t>(FModel.FaceCur)]);
  // The digits are removed before a unique name is made, so a clone of "Wall7" is named from
  // "Wall" and not from "Wall7".
  std::string Base = WithoutTrailingDigits(Copy.Name);
  if (Base.empty()) Base = "Group";
  MakeUniqueFaceGroupName(Mesh, Base, Copy.Name);
  if (AddUndo) AddUndoPoint("Clone Face");
  Mesh.FaceG.push_back(std::move(Copy));
  UpdateGroups();
  RequestRebuild(true, false);
}

// Copies in stages: collect the groups, mark the points and texture points they use, number those
// without gaps, append them to the destination, then write the triangles with shifted indices.
// Only used data is carried over, and a point shared by several triangles or groups is copied
// once.
void TMsEdit::CopySelectedFaceGroup2(int32_t DestMesh, bool AllSelected, bool AddUndo) {
  if (!Guard(true, true)) return;
  if (!ValidMesh(DestMesh) || FModel.MeshA1[static_cast<size_t>(DestMesh)].MeshType == mtProxy) {
    Beep();
    return;
  }
  // The source is read from a copy, so that a copy into the mesh itself reads no appended data.
  const TMeshA& Cur = CurMesh();
  std::vector<TFaceA> Groups;
  for (int32_t g = 0; g < Count(Cur.FaceG); ++g)
    if (AllSelected ? Cur.FaceG[static_cast<size_t>(g)].Visible : g == FModel.FaceCur)
      Groups.push_back(Cur.FaceG[static_cast<size_t>(g)]);
  const std::vector<TPointA> SrcPoints = Cur.Points;
  const std::array<TTexturPoints, 2> SrcTex = Cur.Textr1;
  const TVertexBoneWeightAss SrcWeights = Cur.BoneWeights;
  const std::string GroupName = Cur.FaceG[static_cast<size_t>(FModel.FaceCur)].Name;

  // A triangle naming a point the mesh lacks cannot be copied; every other one is.
  const int32_t NP = Count(SrcPoints);
  // Erases from the local copies, so the source mesh keeps these triangles. After this step each
  // corner is a valid index into PointMap, and the loops below use it without another check.
  for (TFaceA& g : Groups)
    std::erase_if(g.FgTrig, [NP](const TTrigA& t) {
      return t.P0 < 0 || t.P0 >= NP || t.P1 < 0 || t.P1 >= NP || t.P2 < 0 || t.P2 >= NP;
    });
  // -1 means unused and 0 means used until NumberMarked replaces the zeros by running numbers.
  std::vector<int32_t> PointMap(SrcPoints.size(), -1);
  std::array<std::vector<int32_t>, 2> TexMap{std::vector<int32_t>(SrcTex[0].size(), -1),
                                             std::vector<int32_t>(SrcTex[1].size(), -1)};
  for (const TFaceA& g : Groups)
    for (const TTrigA& t : g.FgTrig)
      for (int c = 0; c < 3; ++c) {
        PointMap[static_cast<size_t>(t.Corner(c))] = 0;
        for (size_t l = 0; l < 2; ++l) {
          // Unlike a bad corner, a texture index out of range does not drop the triangle. It is
          // left unmarked here and becomes 0 when the new triangle is written.
          const int32_t x = t.TexInd[l][c];
          if (x >= 0 && x < Count(TexMap[l])) TexMap[l][static_cast<size_t>(x)] = 0;
        }
      }
  // If the groups use source points 2, 5 and 7, these are numbered 0, 1 and 2 and K is 3. With 100
  // points already in the destination they end up at 100, 101 and 102.
  const int32_t K = NumberMarked(PointMap);
  const std::array<int32_t, 2> T{NumberMarked(TexMap[0]), NumberMarked(TexMap[1])};

  TMeshA& Dest = FModel.MeshA1[static_cast<size_t>(DestMesh)];
  const std::string Caption = AllSelected
                                  ? "Clone selected faces to mesh '" + Dest.Name + "'"
                                  : "Clone Face '" + GroupName + "' to mesh '" + Dest.Name + "'";
  if (AddUndo) AddUndoPoint(Caption);

  // Must be read before any point is appended: it is the base added to every copied corner and
  // weight index.
  const int32_t B = Count(Dest.Points);
  // Frames of an animated destination first get their missing entries, then the copied points'
  // base positions, so that every frame stays as long as the points.
  if (Dest.VertexAnim)
    for (TMAnim& Anim : Dest.MAnims)
      for (TMFrame& Frame : Anim) {
        // A frame of 8 entries in a mesh of 10 points keeps its 8 and gets entries 8 and 9 from
        // the base positions. This has to run before the points are appended, as it relies on the
        // old point count.
        const size_t Had = std::min(Frame.size(), Dest.Points.size());
        Frame.resize(Dest.Points.size());
        for (size_t i = Had; i < Frame.size(); ++i) Frame[i] = Dest.Points[i].Position();
        for (size_t p = 0; p < SrcPoints.size(); ++p)
          if (PointMap[p] >= 0) Frame.push_back(SrcPoints[p].Position());
      }
  Dest.Points.reserve(Dest.Points.size() + static_cast<size_t>(K));
  // Goes through the source in the order NumberMarked used, so point p lands at B + PointMap[p].
  for (size_t p = 0; p < SrcPoints.size(); ++p)
    if (PointMap[p] >= 0) Dest.Points.push_back(SrcPoints[p]);

  // Weights: the destination gets at least the source's lists; a list the source lacks gives
  // the copies bone 0 with weight 0, except that a source without lists weighs its points' own
  // bones fully in list 0.
  SetSourceBoneWLenToDest(FModel.MeshA1, FModel.MeshCur, DestMesh);
  // The lists are fitted after the points were appended, because the loop below writes at indices
  // from B on, past the old point count.
  FitBoneWeightsOfMesh(FModel.MeshA1, DestMesh);
  for (size_t L = 0; L < Dest.BoneWeights.size(); ++L)
    for (size_t p = 0; p < SrcPoints.size(); ++p) {
      if (PointMap[p] < 0) continue;
      TVertexBoneWeightA w{0, 0.0f};
      if (L < SrcWeights.size() && p < SrcWeights[L].size())
        w = SrcWeights[L][p];
      else if (SrcWeights.empty() && L == 0)
        w = {SrcPoints[p].Bone, 1.0f};
      Dest.BoneWeights[L][static_cast<size_t>(B + PointMap[p])] = w;
    }

  std::array<int32_t, 2> BL{};
  for (size_t l = 0; l < 2; ++l) {
    // The base of each layer is its size before the append, since the two layers may hold
    // different numbers of texture points.
    BL[l] = Count(Dest.Textr1[l]);
    for (size_t x = 0; x < SrcTex[l].size(); ++x)
      if (TexMap[l][x] >= 0) Dest.Textr1[l].push_back(SrcTex[l][x]);
  }

  for (const TFaceA& g : Groups) {
    TFaceA NewGroup;
    NewGroup.Name = g.Name;
    // The name is kept if it is free in the destination. Each finished group is appended before
    // the next is tested, so two copied groups of the same name also get different names.
    if (FindFaceGroupByName(Dest, g.Name) >= 0)
      MakeUniqueFaceGroupName(Dest, g.Name, NewGroup.Name);
    NewGroup.Material = g.Material;
    NewGroup.Material2 = g.Material2;
    NewGroup.Visible = g.Visible;
    NewGroup.FgTrig.reserve(g.FgTrig.size());
    for (const TTrigA& s : g.FgTrig) {
      TTrigA t;
      t.Selected = s.Selected;
      t.SmoothGroups = s.SmoothGroups;
      for (int c = 0; c < 3; ++c) {
        t.SetCorner(c, B + PointMap[static_cast<size_t>(s.Corner(c))]);
        for (size_t l = 0; l < 2; ++l) {
          const int32_t x = s.TexInd[l][c];
          // With a base of 50 and a map entry of 4 the new index is 54.
          t.TexInd[l][c] =
              x >= 0 && x < Count(TexMap[l]) ? BL[l] + TexMap[l][static_cast<size_t>(x)] : 0;
        }
      }
      NewGroup.FgTrig.push_back(t);
    }
    Dest.FaceG.push_back(std::move(NewGroup));
  }
  Status(3,
         Caption + " ( Points:" + std::to_string(K) + " TxCoords:" + std::to_string(T[0]) + " )");
  // The lists and markers belong to the current mesh, so they are refreshed only when that mesh
  // received the copy.
  if (DestMesh == FModel.MeshCur) {
    SyncronizeMeshToPoints(DestMesh);
    UpdateGroups();
    UpdatePoints();
  }
}

// Returns -2 when nothing was deleted, otherwise the index to make current. That is -1 when the
// last remaining group has gone, so callers must tell the two apart.
int32_t TMsEdit::DeleteGroup(int32_t Index) {
  if (!Guard(true, true)) return -2;
  TMeshA& Mesh = CurMesh();
  if (Mesh.FaceG.empty()) return -2;
  // An index past the end deletes the last group; a negative one deletes nothing.
  Index = ClampInt(Index, -1, Count(Mesh.FaceG) - 1);
  if (Index < 0) return -2;
  AddUndoPoint("Delete group");
  Mesh.FaceG.erase(Mesh.FaceG.begin() + Index);
  // The following group moves into the freed index. Deleting index 2 of three groups gives 1,
  // deleting index 0 gives 0.
  return ClampInt(Index, -1, Count(Mesh.FaceG) - 1);
}

void TMsEdit::DeleteSelectedGroup() {
  const int32_t Result = DeleteGroup(Lists ? Lists->FaceGroups.ItemIndex() : FModel.FaceCur);
  // Only -2 stops here: after -1 the lists still have to be refreshed to show an empty mesh.
  if (Result == -2) return;
  FModel.FaceCur = Result;
  UpdateGroups();
  ClickOnGroups();
}

void TMsEdit::MoveGroupUp() {
  if (!Guard(true, true)) return;
  TMeshA& Mesh = CurMesh();
  const int32_t Item = Lists ? Lists->FaceGroups.ItemIndex() : FModel.FaceCur;
  const int32_t B = ClampInt(Item, -1, Count(Mesh.FaceG) - 1);
  // Stops for no row and for the first row, before an undo point is taken.
  if (B <= 0) return;
  AddUndoPoint("Move group up");
  // Triangles refer to the mesh's points and not to their group's position, so swapping whole
  // groups needs no renumbering.
  std::swap(Mesh.FaceG[static_cast<size_t>(B - 1)], Mesh.FaceG[static_cast<size_t>(B)]);
  FModel.FaceCur = B - 1;
  UpdateGroups();
  ClickOnGroups();
}

void TMsEdit::MoveGroupDown() {
  if (!Guard(true, true)) return;
  TMeshA& Mesh = CurMesh();
  const int32_t Item = Lists ? Lists->FaceGroups.ItemIndex() : FModel.FaceCur;
  const int32_t B = ClampInt(Item, -1, Count(Mesh.FaceG) - 1);
  // The last group has no neighbour below: with three groups, index 2 stops here.
  if (B < 0 || B >= Count(Mesh.FaceG) - 1) return;
  AddUndoPoint("Move group down");
  std::swap(Mesh.FaceG[static_cast<size_t>(B)], Mesh.FaceG[static_cast<size_t>(B + 1)]);
  FModel.FaceCur = B + 1;
  UpdateGroups();
  ClickOnGroups();
}

int32_t TMsEdit::RenameGroup(int32_t Index) {
  if (!Guard(true, true)) return Index;
  TMeshA& Mesh = CurMesh();
  if (Mesh.FaceG.empty()) return -1;
  Index = ClampInt(Index, -1, Count(Mesh.FaceG) - 1);
  if (Index < 0) return -1;
  const std::string Old = Mesh.FaceG[static_cast<size_t>(Index)].Name;
  std::string Name = Old;
  for (;;) {
    // Name keeps what was typed, so after a name that is already taken the dialog opens again with
    // that text.
    if (!FHost->InputQuery("Group renaming", "Enter a new group name", Name)) return -1;
    // OK on the unchanged name ends the dialog instead of asking for ever.
    if (Name == Old) return -1;
    if (FindFaceGroupByName(Mesh, Name) < 0) break;
  }
  AddUndoPoint("Rename group");
  Mesh.FaceG[static_cast<size_t>(Index)].Name = Name;
  return Index;
}

void TMsEdit::RenameSelectedGroup() {
  const int32_t Result = RenameGroup(Lists ? Lists->FaceGroups.ItemIndex() : FModel.FaceCur);
  if (Result < 0) return;
  FModel.FaceCur = Result;
  UpdateGroups();
  ClickOnGroups();
}

void TMsEdit::ChangeGroupMaterials() {
  if (!Guard(true, true)) return;
  // This reference points into FaceG and is used to the end of the method, so nothing called in
  // between may add or remove groups.
  TFaceA& Group = CurMesh().FaceG[static_cast<size_t>(FModel.FaceCur)];
  const std::vector<std::string> Names = FHost->MaterialNames();
  std::string Items1, Items2 = "<no material>\r\n";
  // Index1 of -1 means no match. The second list starts with an extra "<no material>" row, so its
  // indices are one higher than those in Names.
  int32_t Index1 = -1, Index2 = 0;
  for (int32_t i = 0; i < Count(Names); ++i) {
    const std::string& n = Names[static_cast<size_t>(i)];
    Items1 += n + "\r\n";
    Items2 += n + "\r\n";
    if (Index1 < 0 && n == Group.Material) Index1 = i;
    // With names {"brick", "wood"} and a second material "wood", i is 1 and row 2 is preselected;
    // choosing it reads Names[1] again. Testing for 0 first lets the first match win.
    if (Index2 == 0 && !Group.Material2.empty() && n == Group.Material2) Index2 = i + 1;
  }
  // One row more than there are names, for the extra entry, up to 8: 3 names give 4 rows, 20 names
  // give 8.
  const int32_t Rows = std::min(std::max(Count(Names) + 1, 1), 8);
  if (!FHost->InputQueryTwoLists("Material choosing", "Choose first new material",
                                 "Choose second new material", Items1, Items2, Index1, Index2,
                                 Rows)) {
    Beep();
    return;
  }
  AddUndoPoint("Change texture material");
  // No choice in the left list keeps the material the group has.
  if (Index1 >= 0 && Index1 < Count(Names)) Group.Material = Names[static_cast<size_t>(Index1)];
  // Row 0 clears the second material. A negative index, meaning no choice, leaves it unchanged.
  if (Index2 >= 1 && Index2 <= Count(Names))
    Group.Material2 = Names[static_cast<size_t>(Index2 - 1)];
  else if (Index2 == 0)
    Group.Material2.clear();
  UpdateGroups();
  FHost->ShowFaceGroupMaterialInTextureView();
  RequestRebuild(true, false);
}

// Brings the model in line with the list: the list's row becomes FaceCur, then the triangles and
// the texture view follow. Without lists FaceCur is only clamped to the existing groups.
void TMsEdit::ClickOnGroups() {
  if (!Guard(true, false)) return;
  TMeshA& Mesh = CurMesh();
  const int32_t n = Count(Mesh.FaceG);
  if (Lists && Lists->FaceGroups.Count() != n) {
    // The list is rebuilt from the model, keeping its current row where it still exists.
    const int32_t Item = Lists->FaceGroups.ItemIndex();
    Lists->FaceGroups.Refresh();
    Lists->FaceGroups.SetItemIndex(ClampInt(Item, -1, n - 1));
    Beep();
  }
  const int32_t Before = FModel.FaceCur;
  // Has to be worked out before FaceCur is overwritten, as the rebuild decision below compares the
  // state before and after.
  const bool HadGroup = Before >= 0 && Before < n;
  FModel.FaceCur = ClampInt(Lists ? Lists->FaceGroups.ItemIndex() : Before, -1, n - 1);
  if (Lists) Lists->FaceGroups.Hint = Lists->FaceGroups.RowText(FModel.FaceCur);
  if (FModel.FaceCur >= 0 && Lists)
    Lists->Triangles.SetCount(Count(Mesh.FaceG[static_cast<size_t>(FModel.FaceCur)].FgTrig));
  UpdateTriangles();
  Mark(TChange::RedrawTriangles);
  FHost->ShowFaceGroupMaterialInTextureView();
  // Going from one group to another asks for no rebuild. It is needed when a group becomes current
  // after there was none, or when the display has no mesh shape yet.
  if ((!HadGroup && FModel.FaceCur >= 0) || !FHost->CurrentDisplayHasMeshShape())
    RequestRebuild(true, false);
  if (TextureViewMode()) {
    Mark(TChange::RedrawTexTriangles);
    Mark(TChange::RedrawTexPoints);
  }
}

void TMsEdit::GroupsListClickCheck(int32_t Row, bool Visible) {
  // The clicked row names the group: no group needs to be current.
  if (!Guard(true, false)) return;
  TMeshA& Mesh = CurMesh();
  if (Lists && Lists->FaceGroups.Count() != Count(Mesh.FaceG)) {
    // The row is not dropped after the refresh; it is checked against the model's groups just
    // below.
    Lists->FaceGroups.Refresh();
    Beep();
  }
  if (Row < 0 || Row >= Count(Mesh.FaceG)) return;
  TFaceA& Group = Mesh.FaceG[static_cast<size_t>(Row)];
  // The native file keeps the flag: a change of it is an edit of the model.
  if (Group.Visible == Visible) return;
  AddUndoPoint(Visible ? "Show group" : "Hide group");
  Group.Visible = Visible;
  Mark(TChange::FaceGroups);
  RequestRebuild(true, true);
}

void TMsEdit::GroupsListMouseDown(bool MiddleOnly, int32_t Row) {
  if (!MiddleOnly || !Guard(true, false)) return;
  // While the texture view is on, viewport 0 does not react to the fly command.
  if (TextureViewMode() && FHost->ActiveViewport() == 0) return;
  if (Row < 0 || Row >= Count(CurMesh().FaceG)) return;
  TAffineVector Min{}, Max{};
  if (!FaceGroupBoundingBox(FModel.MeshA1, FModel.MeshCur, Row, Min, Max)) return;
  // Half the sum of the two corners is the centre of the box: (0, 0, 0) and (4, 2, 6) give (2, 1,
  // 3).
  FlyTo(VectorScale(VectorAdd(Min, Max), 0.5f));
}
