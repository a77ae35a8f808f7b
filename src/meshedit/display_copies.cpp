/*
 * Turns the model's meshes into render meshes held by three displays and keeps them current as the
 * model changes. A full build empties a holder, builds render meshes into it and remembers the
 * arguments, a structure hash per mesh and the holder's change stamp. The next build compares
 * these first and, when they still hold, just writes new positions into the existing objects.
 * Requests either build at once or leave a mark on the document. The free functions compute
 * selection lines and point positions into a caller's vector and report whether anything differed,
 * so that unchanged data need not be passed on.
 */
#include "meshedit/display_copies.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string_view>

#include "common/core_routines.h"
#include "engine/checked_index.h"
#include "engine/vector_geometry.h"
#include "meshedit/proxy_list.h"
#include "model/display_mesh_builder.h"
#include "model/record_fingerprints.h"
#include "model/spline_bending.h"

namespace {

// The answer decides whether a holder gets a LightmapLibrary; where several meshes share a holder,
// one such mesh is enough.
bool HasSecondLayer(const TMeshA& Mesh) {
  return !Mesh.Textr1[1].empty();
}

// The parent of item Index when it comes before it in the list, else -1 (a root).
int32_t EarlierParent(const TProxyList& Proxies, size_t Index) {
  // A parent that stands later in the list, or is the item itself, counts as none: item 2 naming
  // item 5 becomes a root. Callers walk the list once and need the parent's matrix or copy to
  // exist already, and this also rules out loops.
  const int32_t p = FindProxyParentIndex(static_cast<int32_t>(Index), Proxies);
  return p >= 0 && static_cast<size_t>(p) < Index ? p : -1;
}

}  // namespace

TDisplayCopies::TDisplayCopies(TDocument& Doc, TEditorHost& Host)
    : FDoc(Doc), FModel(Doc), FHost(Host) {
  // The holders keep a pointer into Doc, so Doc must outlive this object. Holders installed later
  // in Lower, Current or Upper are not given the library here.
  for (TGLFreeForm* Own : {&FOwnLower, &FOwnCurrent, &FOwnUpper})
    Own->MaterialLibrary = &Doc.GLMaterialLibrary;
}

namespace {

// Writes a sequence over the items a vector holds, item by item, and tells whether any differed:
// a rebuild that finds the same values costs a comparison, with no second copy of the list.
template <class T>
class TRewrite {
 public:
  // Expected: the count to be written, when known; a list that grows is sized at once and then
  // written in place, without millions of appends.
  TRewrite(std::vector<T>& Items, size_t Expected) : FItems(Items) {
    // Growing counts as a change even before the first Put; the filler items are then overwritten
    // in place, and Finish cuts any that were not reached.
    if (Items.size() < Expected) {
      Items.resize(Expected);
      FChanged = true;
    }
  }
  void Put(const T& Item) {
    if (FCount < FItems.size()) {
      // The comparison is by bytes, so T must be trivially copyable and free of padding; 0.0 and
      // -0.0 count as different.
      if (std::memcmp(&FItems[FCount], &Item, sizeof(T)) != 0) {
        FItems[FCount] = Item;
        FChanged = true;
      }
    } else {
      FItems.push_back(Item);
      FChanged = true;
    }
    ++FCount;
  }
  // Drops what is left of the old items (and their storage when most of it is unused).
  bool Finish() {
    // Must be called once after the last Put: until then a shorter new sequence still has old
    // items behind it.
    if (FCount != FItems.size()) {
      FItems.resize(FCount);
      FChanged = true;
    }
    // The constant keeps small lists from being reallocated over and over: with 100 items left,
    // storage is given back only above a capacity of 1224. This does not count as a change.
    if (FItems.capacity() > 2 * FItems.size() + 1024) FItems.shrink_to_fit();
    return FChanged;
  }

 private:
  std::vector<T>& FItems;
  // Items written so far, which is also the index the next Put compares with.
  size_t FCount = 0;
  bool FChanged = false;
};

}  // namespace

bool SelectedTriangleEdges(const TMeshA& Mesh, int32_t FaceGroup, std::vector<uint32_t>& Indices) {
  const bool Shown = Mesh.MeshType != mtProxy && FaceGroup >= 0 &&
                     static_cast<size_t>(FaceGroup) < Mesh.FaceG.size();
  // A named empty list lets the conditional below bind a reference to either list, without copying
  // triangles. With it every pass runs zero times and Finish empties Indices.
  const std::vector<TTrigA> None;
  const std::vector<TTrigA>& Trigs =
      Shown ? Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig : None;
  const auto n = static_cast<int64_t>(Mesh.Points.size());
  // All four passes below must use this same filter, or the counts and offsets would not fit what
  // is written. It also keeps the point indices inside First.
  const auto Drawn = [n](const TTrigA& t) {
    return t.IsSelected() && t.P0 >= 0 && t.P0 < n && t.P1 >= 0 && t.P1 < n && t.P2 >= 0 &&
           t.P2 < n;
  };
  // A side shared by two selected triangles that run it in opposite directions, as neighbours
  // do, is drawn once: by the triangle that runs it from the smaller point index to the larger.
  // On a selected surface that halves the lines every frame draws. Forward holds, per point,
  // the points that a selected triangle runs a side to from it, upwards.
  std::vector<uint32_t> First(static_cast<size_t>(n) + 1, 0);
  // Counting pass: a side running up from point a is counted at a + 1, so that the running sum
  // below makes First[a] to First[a + 1] the range of a in Forward. Selected triangles (0,1,2) and
  // (2,1,3) over 4 points give counts 0,1,2,0,0 and sums 0,1,3,3,3.
  for (const TTrigA& t : Trigs) {
    if (!Drawn(t)) continue;
    const int32_t c[3] = {t.P0, t.P1, t.P2};
    for (int e = 0; e < 3; ++e)
      if (c[e] < c[(e + 1) % 3]) ++First[static_cast<size_t>(c[e]) + 1];
  }
  for (size_t i = 1; i < First.size(); ++i) First[i] += First[i - 1];
  std::vector<uint32_t> Forward(First.back());
  {
    // Fill holds the next free place of each point and moves as sides are stored; First must stay
    // intact for the lookups in Draws. In the example Forward becomes 1, 2, 3.
    std::vector<uint32_t> Fill(First.begin(), First.end() - 1);
    for (const TTrigA& t : Trigs) {
      if (!Drawn(t)) continue;
      const int32_t c[3] = {t.P0, t.P1, t.P2};
      for (int e = 0; e < 3; ++e) {
        const int32_t a = c[e], b = c[(e + 1) % 3];
        if (a < b) Forward[Fill[static_cast<size_t>(a)]++] = static_cast<uint32_t>(b);
      }
    }
  }
  // Tells whether a side gets a line. A side running down is dropped when Forward shows the
  // opposite run: in the example 2-1 is dropped because 1-2 exists, while 2-0 and 3-2 stay, which
  // leaves 5 lines. Two triangles running a side in the same direction both draw it.
  const auto Draws = [&](int32_t a, int32_t b) {
    if (a <= b) return true;
    for (uint32_t k = First[static_cast<size_t>(b)]; k < First[static_cast<size_t>(b) + 1]; ++k)
      if (Forward[k] == static_cast<uint32_t>(a)) return false;
    return true;
  };
  // Counting first gives TRewrite the exact size, 10 indices in the example, so a growing list is
  // allocated once.
  size_t Count = 0;
  for (const TTrigA& t : Trigs) {
    if (!Drawn(t)) continue;
    const int32_t c[3] = {t.P0, t.P1, t.P2};
    for (int e = 0; e < 3; ++e) Count += Draws(c[e], c[(e + 1) % 3]) ? 2 : 0;
  }
  TRewrite<uint32_t> Out(Indices, Count);
  for (const TTrigA& t : Trigs) {
    if (!Drawn(t)) continue;
    const int32_t c[3] = {t.P0, t.P1, t.P2};
    for (int e = 0; e < 3; ++e) {
      const int32_t a = c[e], b = c[(e + 1) % 3];
      if (!Draws(a, b)) continue;
      Out.Put(static_cast<uint32_t>(a));
      Out.Put(static_cast<uint32_t>(b));
    }
  }
  return Out.Finish();
}

bool TSelectedEdgeLines::Update(const TMeshA& Mesh, int32_t FaceGroup,
                                std::vector<uint32_t>& Indices) {
  const bool Shown = Mesh.MeshType != mtProxy && FaceGroup >= 0 &&
                     static_cast<size_t>(FaceGroup) < Mesh.FaceG.size();
  // The point count belongs in the key because it decides which corners are in range, and so which
  // triangles are drawn, even when the triangles stay the same.
  uint64_t Key = Mesh.Points.size() * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(FaceGroup + 2);
  if (Shown) Key ^= TriangleSelectionFingerprint(Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig);
  // Lines emptied or written by anyone else since are made anew.
  if (FValid && Key == FKey && FIndices == &Indices && FCount == Indices.size()) return false;
  // A new key can still end in false: the lines are compared item by item, and another group or
  // selection may give the same ones.
  const bool Changed = SelectedTriangleEdges(Mesh, FaceGroup, Indices);
  FValid = true;
  FKey = Key;
  FIndices = &Indices;
  FCount = Indices.size();
  return Changed;
}

bool ModelPointPositions(const TMeshA& Mesh, std::vector<TAffineVector>& Positions) {
  TRewrite<TAffineVector> Out(Positions, Mesh.Points.size());
  for (const TPointA& p : Mesh.Points) Out.Put(p.Position());
  return Out.Finish();
}

bool IsProxyParentChainVisible(const std::vector<TProxyItem>& Items, const std::string& Name,
                               int32_t Depth) {
  // Iterative, so that a long chain or a loop of parents costs no stack.
  std::string_view Parent = Name;
  // Parent views strings owned by Items or the caller, so neither may change during the walk.
  // Depth is what ends a loop of parents; with Depth 0 no name is looked up.
  for (; Depth > 0; --Depth) {
    const auto It = std::find_if(Items.begin(), Items.end(), [&](const TProxyItem& Item) {
      return SameTextAscii(Item.Name, Parent);
    });
    if (It == Items.end()) {
      Beep();
      return false;
    }
    if (!It->Visible) return false;
    if (It->ParentName.empty()) return true;
    Parent = It->ParentName;
  }
  return true;
}

bool IsMeshShownByProxy(const TMeshAs& Meshes, int32_t Mesh) {
  if (!ValidIndex(Meshes, Mesh)) return false;
  const std::string& Name = Meshes[static_cast<size_t>(Mesh)].Name;
  // Items are matched by mesh name, not by MeshIndex, so this works before the proxy's indices are
  // resolved.
  for (size_t i = 0; i < Meshes.size(); ++i) {
    const TMeshA& m = Meshes[i];
    if (static_cast<int32_t>(i) == Mesh || m.MeshType != mtProxy || !m.Visible) continue;
    for (const TProxyItem& Item : m.Proxies.Items)
      if (SameTextAscii(Item.MeshName, Name) && Item.Visible &&
          (Item.ParentName.empty() ||
           IsProxyParentChainVisible(m.Proxies.Items, Item.ParentName, 50)))
        return true;
  }
  return false;
}

void TDisplayCopies::RequestRebuild(bool Current, bool Passive, bool Now) {
  if (Now) {
    // The current build comes first because it may mark the passive one, when a proxy shows the
    // current mesh. With both asked, the passive build that follows serves that mark; with Current
    // alone it stays pending.
    if (Current) {
      BuildFreeForm();
      FDoc.Unmark(TChange::RebuildCurrent);
    }
    if (Passive) {
      BuildFreeFormPassive();
      FDoc.Unmark(TChange::RebuildPassive);
    }
    return;
  }
  if (Current) FDoc.Mark(TChange::RebuildCurrent);
  if (Passive) FDoc.Mark(TChange::RebuildPassive);
}

std::vector<std::vector<TAffineVector>> SplineCurveRuns(const TProxySplineNodes& Nodes) {
  std::vector<std::vector<TAffineVector>> Runs;
  std::vector<TAffineVector> Run;
  for (size_t j = 0; j < Nodes.size(); ++j) {
    const TAffineVector p = Nodes[j].Position;
    // The break node is stored twice, as the end of one run and the start of the next, so the
    // curves meet: nodes 0 to 4 with a break at 2 give 0,1,2 and 2,3,4. A break at the first or
    // last node splits nothing.
    if (!Run.empty() && j + 1 != Nodes.size() && Nodes[j].IsBend()) {
      Run.push_back(p);
      Runs.push_back(std::move(Run));
      // Brings the moved-from vector back to a known empty state before it is filled again.
      Run.clear();
    }
    Run.push_back(p);
  }
  if (!Run.empty()) Runs.push_back(std::move(Run));
  return Runs;
}

void TDisplayCopies::DropProxyCopies() {
  // The holders go first: the copies' pointers name them.
  const bool Had = !ProxyCopies.empty();
  // This frees the holders that copies own themselves; those given by MakeProxyHolder belong to
  // the scene and are left to the callback, which is called only if there were copies.
  ProxyCopies.clear();
  if (Had && DeleteProxyHolders) DeleteProxyHolders();
}

void TDisplayCopies::Clear() {
  DropProxyCopies();
  for (TGLBaseMesh* Display : {Lower, Current, Upper}) {
    Display->MeshObjects.Clear();
    Display->StructureChanged();
  }
  // The remembered builds are not reset here; the refreshes compare object counts and change
  // stamps with the holder before trusting them.
  CurrentOctreeStale = true;
  PassiveOctreeStale = true;
}

void TDisplayCopies::DisplayCopiesStructureChanged() {
  for (TGLBaseMesh* Display : {Lower, Current, Upper}) Display->StructureChanged();
}

bool TDisplayCopies::BuildProxyItemMesh(TMeshA& Source, const TProxyItem& Item, TGLBaseMesh& Target,
                                        int32_t Slot, const std::vector<TMatrix>& Bones,
                                        bool Skinned, bool PrepareSplines, bool& SecondLayer) {
  // SecondLayer is accumulated, not set, so a caller can pass one flag through several items of
  // the same holder.
  SecondLayer = SecondLayer || HasSecondLayer(Source);
  if (PrepareSplines && IsSplineCopy(Item, Source)) {
    // The bent mesh is a copy: an error while bending leaves the model as it was.
    TMeshA Bent;
    CopyMeshA(Bent, Source);
    PrepareSplineCopy(Bent, Item);
    BuildRenderMesh(Bent, Target, Slot, Bones, Skinned, FlatShaded, -1, -1, 0);
    return true;
  }
  // Without PrepareSplines the source is built as it is, neither bent nor mirrored.
  BuildRenderMesh(Source, Target, Slot, Bones, Skinned, FlatShaded, -1, -1,
                  PrepareSplines ? Item.Mirror : 0);
  return true;
}

void TDisplayCopies::BuildFreeForm() {
  try {
    TMeshAs& Meshes = FModel.MeshA1;
    // Leaving here keeps the display as it was; the later exits leave it emptied.
    if (!FHost.TestEnter(true, false) || !ValidIndex(Meshes, FModel.MeshCur)) return;
    // The passive displays may hold this mesh as a proxy's copy, which would otherwise keep its
    // old shape.
    if (IsMeshShownByProxy(Meshes, FModel.MeshCur)) FDoc.Mark(TChange::RebuildPassive);
    int32_t Shown = FModel.MeshCur, Anim = -1, Frame = -1;
    const bool Morph = MorphPageShown();
    // On the morph page the host chooses the mesh, animation and frame, so Shown may differ from
    // MeshCur and is checked again. Elsewhere Anim and Frame stay -1.
    const bool FrameShown =
        !Morph || (FHost.MorphShownFrame(Shown, Anim, Frame) && ValidIndex(Meshes, Shown));
    const bool Mismatch = !Morph && FHost.MorphModeMismatch();
    std::vector<TMatrix> Bones;
    const bool Skinned = FrameShown && !Mismatch && FHost.SkeletonPose(Bones);
    // A mesh whose structure is as built follows its new positions in place.
    if (FrameShown && !Mismatch && RefreshCurrent(Shown, Anim, Frame, Morph, Bones, Skinned))
      return;

    // Invalid until the build has succeeded, so that an early return or an exception below cannot
    // leave a record describing objects that are gone.
    FBuilt.Valid = false;
    Current->MeshObjects.Clear();
    Current->StructureChanged();
    DropProxyCopies();
    if (!FrameShown) {
      Current->StructureChanged();
      return;
    }
    if (Mismatch) return;

    TMeshA& Mesh = Meshes[static_cast<size_t>(Shown)];
    if (!Morph && Mesh.MeshType == mtProxy) {
      // Must run before the loop reads Item.MeshIndex.
      ResolveProxyMeshIndices(Meshes, Mesh.Proxies);
      const int32_t Selected = FHost.ProxySelectedIndex();
      ProxyCopies.reserve(Mesh.Proxies.Items.size());
      for (size_t i = 0; i < Mesh.Proxies.Items.size(); ++i) {
        const TProxyItem& Item = Mesh.Proxies.Items[i];
        // Hidden items get a copy too, so a child finds its parent's copy and stays placed under
        // it.
        TProxyCopy Copy;
        Copy.Item = static_cast<int32_t>(i);
        const int32_t ParentItem = EarlierParent(Mesh.Proxies, i);
        // For a root ParentItem is -1, which no placed copy has as its Item, so Parent keeps its
        // -1.
        for (size_t c = 0; c < ProxyCopies.size(); ++c)
          if (ProxyCopies[c].Item == ParentItem) Copy.Parent = static_cast<int32_t>(c);
        Copy.Matrix = Item.Matrix;
        Copy.Visible = Item.Visible;
        if (Item.ProxyType == ptSpline && !Item.SplineNodes.empty() && Copy.Item == Selected) {
          Copy.CurveRuns = SplineCurveRuns(Item.SplineNodes);
          for (const TProxySplineNode& Node : Item.SplineNodes) {
            const TAffineVector p = Node.Position;
            Copy.UpMarkers.push_back(p);
            // The marker's far end is p plus the up axis times SplineNodeSize: from (1, 2, 3)
            // along (0, 1, 0) with 0.5 it is (1, 2.5, 3).
            Copy.UpMarkers.push_back(VectorCombine(p, SplineUpAxis(Node.Up), 1, SplineNodeSize));
          }
        }
        // The callback reads the copy, so parent, matrix, visibility and curves must be filled in
        // by now. If it gives no holder, the copy makes its own.
        if (MakeProxyHolder) Copy.Mesh = MakeProxyHolder(Copy);
        if (!Copy.Mesh) {
          Copy.Own = std::make_unique<TGLFreeForm>();
          Copy.Mesh = Copy.Own.get();
        }
        Copy.Mesh->MaterialLibrary = &FDoc.GLMaterialLibrary;
        // Moving the copy keeps Mesh valid, since Own's holder lives on the heap. Placed is good
        // until the next emplace_back.
        TProxyCopy& Placed = ProxyCopies.emplace_back(std::move(Copy));
        // A hidden item, one without a valid mesh or one that shows this very proxy mesh keeps an
        // empty holder.
        if (Placed.Visible && ValidIndex(Meshes, Item.MeshIndex) &&
            Item.MeshIndex != FModel.MeshCur) {
          bool Second = false;
          BuildProxyItemMesh(Meshes[static_cast<size_t>(Item.MeshIndex)], Item, *Placed.Mesh, -1,
                             Bones, Skinned, true, Second);
          Placed.Mesh->LightmapLibrary = Second ? &FDoc.GLMaterialLibrary : nullptr;
          Placed.Mesh->StructureChanged();
        }
      }
      // FBuilt stays invalid on this road, so a proxy mesh is built in full each time.
      Current->StructureChanged();
      return;
    }
    if (!Morph && (!FHost.TestEnter(true, true) || Mesh.MeshType == mtProxy)) return;
    BuildRenderMesh(Mesh, *Current, -1, Bones, Skinned, FlatShaded, Anim, Frame, 0);
    Current->LightmapLibrary = HasSecondLayer(Mesh) ? &FDoc.GLMaterialLibrary : nullptr;
    Current->StructureChanged();
    CurrentOctreeStale = true;
    // The refresh rewrites object 0 alone, so a build that gave no object or several is not
    // remembered.
    if (Current->MeshObjects.Count() == 1) {
      // The stamp is read after StructureChanged, so any later structure change, by whomever,
      // makes it differ and forces a full build.
      FBuilt = {true,
                Shown,
                Anim,
                Frame,
                Morph,
                Skinned,
                FlatShaded,
                RenderMeshStructureHash(Mesh, Anim, Frame),
                Current,
                Current->MeshObjects[0],
                Current->StructureChangedCount()};
    }
  } catch (const std::exception&) {
    Message("Error in rendering 1");
  }
}

bool TDisplayCopies::RefreshCurrent(int32_t Shown, int32_t Anim, int32_t Frame, bool Morph,
                                    const std::vector<TMatrix>& Bones, bool Skinned) {
  const TBuiltCurrent& B = FBuilt;
  // Anything else that touched the holder since the build, or other arguments, builds anew.
  if (!B.Valid || !ProxyCopies.empty() || B.Holder != Current ||
      B.HolderStamp != Current->StructureChangedCount() || Current->MeshObjects.Count() != 1 ||
      Current->MeshObjects[0] != B.Object || B.Shown != Shown || B.Anim != Anim ||
      B.Frame != Frame || B.Morph != Morph || B.Skinned != Skinned || B.Flat != FlatShaded)
    return false;
  TMeshAs& Meshes = FModel.MeshA1;
  if (!ValidIndex(Meshes, Shown)) return false;
  TMeshA& Mesh = Meshes[static_cast<size_t>(Shown)];
  // The same gate as in the full build; when it closes, the full build has to run to empty the
  // display.
  if (!Morph && (!FHost.TestEnter(true, true) || Mesh.MeshType == mtProxy)) return false;
  try {
    // Hashing reads the mesh, so it comes after the cheap comparisons.
    if (RenderMeshStructureHash(Mesh, Anim, Frame) != B.Structure) return false;
    switch (
        RefreshRenderMeshPositions(Mesh, *Current, 0, Bones, Skinned, FlatShaded, Anim, Frame, 0)) {
      case TRenderMeshRefresh::Unchanged:
        return true;
      case TRenderMeshRefresh::Moved:
        // Not StructureChanged: the remembered stamp has to go on matching for the next refresh.
        Current->GeometryChanged();
        CurrentOctreeStale = true;
        ++RefreshCount;
        return true;
      case TRenderMeshRefresh::Rebuild:
        return false;
    }
  } catch (const std::exception&) {
    // The full build meets the same fault and reports it.
  }
  return false;
}

void TDisplayCopies::BuildPassive(TGLBaseMesh& Display, int32_t First, int32_t Last,
                                  const std::vector<TMatrix>& Bones, bool Skinned, bool OnlyVisible,
                                  bool Morph, const char* MissingSlot) {
  TMeshAs& Meshes = FModel.MeshA1;
  // The index the next render mesh is expected to get in Display. It moves on only when an object
  // was built, so skipped meshes and items leave no gaps.
  int32_t Slot = 0;
  bool Second = false;
  for (int32_t m = First; m <= Last; ++m) {
    if (!ValidIndex(Meshes, m)) continue;
    TMeshA& Mesh = Meshes[static_cast<size_t>(m)];
    if (OnlyVisible && !Mesh.Visible) continue;
    if (Morph && Mesh.VertexAnim) continue;
    if (Mesh.MeshType != mtProxy) {
      Second = Second || HasSecondLayer(Mesh);
      BuildRenderMesh(Mesh, Display, Slot++, Bones, Skinned, FlatShaded, -1, -1, 0);
      continue;
    }
    ResolveProxyMeshIndices(Meshes, Mesh.Proxies);
    // These copies have no scene parent, so their full placement is worked out here. Hidden items
    // get a matrix too, and an item under a hidden parent is hidden. With a parent moved by 2 and
    // an item by 1 along the same axis, the item ends at 3.
    std::vector<TMatrix> World(Mesh.Proxies.Items.size());
    std::vector<bool> Visible(Mesh.Proxies.Items.size());
    for (size_t i = 0; i < Mesh.Proxies.Items.size(); ++i) {
      const TProxyItem& Item = Mesh.Proxies.Items[i];
      const int32_t Parent = EarlierParent(Mesh.Proxies, i);
      World[i] = Parent < 0 ? Item.Matrix
                            : MatrixMultiply(Item.Matrix, World[static_cast<size_t>(Parent)]);
      Visible[i] = Item.Visible && (Parent < 0 || Visible[static_cast<size_t>(Parent)]);
      // A proxy item that names its own proxy mesh is skipped as well. World and Visible are
      // already set, so later children can still use them.
      if (!Visible[i] || !ValidIndex(Meshes, Item.MeshIndex) || Item.MeshIndex == m) continue;
      // For the morph page spline items stay unbent and mirroring is left out.
      BuildProxyItemMesh(Meshes[static_cast<size_t>(Item.MeshIndex)], Item, Display, Slot, Bones,
                         Skinned, !Morph, Second);
      // No object at Slot means the source gave no render mesh; going on would index past the end.
      if (Slot >= Display.MeshObjects.Count()) {
        Beep();
        Message(MissingSlot);
        continue;
      }
      TMeshObject* Object = Display.MeshObjects[Slot];
      // The placement is written into the vertices themselves. Normals are turned as vectors,
      // without the translation.
      Object->Vertices.TransformAsPoints(World[i]);
      if (!Morph) Object->Normals.TransformAsVectors(World[i]);
      ++Slot;
    }
  }
  Display.LightmapLibrary = Second ? &FDoc.GLMaterialLibrary : nullptr;
  Display.StructureChanged();
}

bool TDisplayCopies::ShownPlainMeshes(int32_t First, int32_t Last,
                                      std::vector<int32_t>& Shown) const {
  Shown.clear();
  const TMeshAs& Meshes = FModel.MeshA1;
  for (int32_t m = First; m <= Last; ++m) {
    // The filter must match that of BuildPassive with OnlyVisible, because entry i of Shown is
    // taken to be object i of the display. After false, Shown is only partly filled.
    if (!ValidIndex(Meshes, m) || !Meshes[static_cast<size_t>(m)].Visible) continue;
    if (Meshes[static_cast<size_t>(m)].MeshType == mtProxy) return false;
    Shown.push_back(m);
  }
  return true;
}

void TDisplayCopies::RememberPassive(TBuiltPassive& Built, const TGLBaseMesh& Display,
                                     int32_t First, int32_t Last, bool Skinned) {
  // Reset first, so that each early return leaves the record invalid. The call has to follow the
  // build, whose last step changes the stamp read below.
  Built = {};
  std::vector<int32_t> Shown;
  if (!ShownPlainMeshes(First, Last, Shown) ||
      static_cast<int32_t>(Shown.size()) != Display.MeshObjects.Count())
    return;
  for (const int32_t m : Shown)
    Built.Slots.push_back(
        {m, RenderMeshStructureHash(FModel.MeshA1[static_cast<size_t>(m)], -1, -1)});
  Built.Valid = true;
  Built.First = First;
  Built.Last = Last;
  Built.Skinned = Skinned;
  Built.Flat = FlatShaded;
  Built.Holder = &Display;
  Built.HolderStamp = Display.StructureChangedCount();
}

bool TDisplayCopies::RefreshPassive(TBuiltPassive& Built, TGLBaseMesh& Display, int32_t First,
                                    int32_t Last, const std::vector<TMatrix>& Bones, bool Skinned) {
  if (!Built.Valid || Built.Holder != &Display ||
      Built.HolderStamp != Display.StructureChangedCount() || Built.First != First ||
      Built.Last != Last || Built.Skinned != Skinned || Built.Flat != FlatShaded)
    return false;
  std::vector<int32_t> Shown;
  if (!ShownPlainMeshes(First, Last, Shown) || Shown.size() != Built.Slots.size() ||
      static_cast<int32_t>(Shown.size()) != Display.MeshObjects.Count())
    return false;
  TMeshAs& Meshes = FModel.MeshA1;
  // All hashes are checked before anything is written, so a changed structure is found with the
  // display still untouched.
  for (size_t i = 0; i < Shown.size(); ++i)
    if (Shown[i] != Built.Slots[i].Mesh ||
        RenderMeshStructureHash(Meshes[static_cast<size_t>(Shown[i])], -1, -1) !=
            Built.Slots[i].Structure)
      return false;
  bool Moved = false;
  try {
    for (size_t i = 0; i < Shown.size(); ++i) {
      switch (RefreshRenderMeshPositions(Meshes[static_cast<size_t>(Shown[i])], Display,
                                         static_cast<int32_t>(i), Bones, Skinned, FlatShaded, -1,
                                         -1, 0)) {
        case TRenderMeshRefresh::Unchanged:
          break;
        case TRenderMeshRefresh::Moved:
          Moved = true;
          break;
        case TRenderMeshRefresh::Rebuild:
          // Earlier objects may have moved by now without being announced; that does no harm, as
          // the caller then clears and rebuilds the display.
          return false;
      }
    }
  } catch (const std::exception&) {
    return false;  // the full build meets the same fault and reports it
  }
  if (Moved) {
    Display.GeometryChanged();
    PassiveOctreeStale = true;
    ++RefreshCount;
  }
  return true;
}

void TDisplayCopies::BuildFreeFormPassive() {
  const int32_t Cur = FModel.MeshCur;
  const int32_t Last = static_cast<int32_t>(FModel.MeshA1.size()) - 1;
  // With 5 meshes and Cur 2 the displays take 0 to 1 and 3 to 4. Without a current mesh the upper
  // range is 5 to 4 and the lower ends at -2, so both are empty.
  const int32_t UpperFirst = Cur < 0 ? Last + 1 : Cur + 1;
  if (!MorphPageShown() && !FHost.MorphModeMismatch()) {
    // Meshes whose structure is as built follow their new positions in place.
    std::vector<TMatrix> Bones;
    const bool Skinned = FHost.SkeletonPose(Bones);
    // Both displays must refresh, or both are built anew; if the lower one fails, the upper is not
    // tried.
    const bool LowerDone = RefreshPassive(FBuiltLower, *Lower, 0, Cur - 1, Bones, Skinned);
    if (LowerDone && RefreshPassive(FBuiltUpper, *Upper, UpperFirst, Last, Bones, Skinned)) return;
  }
  FBuiltLower = {};
  FBuiltUpper = {};
  Lower->MeshObjects.Clear();
  Upper->MeshObjects.Clear();
  PassiveOctreeStale = true;
  if (MorphPageShown()) {
    if (FHost.ShowStaticMeshes()) {
      BuildFreeFormPassiveForMorph();
    } else {
      Lower->StructureChanged();
      Upper->StructureChanged();
    }
    return;
  }
  if (FHost.MorphModeMismatch()) return;
  std::vector<TMatrix> Bones;
  const bool Skinned = FHost.SkeletonPose(Bones);
  // The displays are built under separate handlers, so an error in the lower one does not keep the
  // upper from being built. A failed build is not remembered.
  try {
    BuildPassive(*Lower, 0, Cur - 1, Bones, Skinned, true, false, "error 3.1");
    RememberPassive(FBuiltLower, *Lower, 0, Cur - 1, Skinned);
  } catch (const std::exception&) {
    Message("Error in rendering 2");
  }
  try {
    BuildPassive(*Upper, UpperFirst, Last, Bones, Skinned, true, false, "error 3.2");
    RememberPassive(FBuiltUpper, *Upper, UpperFirst, Last, Skinned);
  } catch (const std::exception&) {
    Message("Error in rendering 3");
  }
}

void TDisplayCopies::BuildFreeFormPassiveForMorph() {
  // Cleared here as well, since this method can be called directly.
  Lower->MeshObjects.Clear();
  Upper->MeshObjects.Clear();
  PassiveOctreeStale = true;
  try {
    // All meshes without VertexAnim go into Lower, hidden ones included and without a skeleton
    // pose, so Upper stays empty.
    BuildPassive(*Lower, 0, static_cast<int32_t>(FModel.MeshA1.size()) - 1, {}, false, false, true,
                 "error 3.1");
  } catch (const std::exception&) {
    Message("Error in rendering 4");
  }
  Upper->LightmapLibrary = nullptr;
  Upper->StructureChanged();
}
