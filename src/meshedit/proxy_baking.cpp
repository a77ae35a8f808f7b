#include "meshedit/proxy_baking.h"

#include <utility>
#include <vector>

#include "common/core_routines.h"
#include "engine/checked_index.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/proxy_list.h"

namespace {

// Puts a repeated copy in the source's place for as long as it lives, so that the source mesh
// comes back whatever happens while the copy is appended.
class TSwappedMesh {
 public:
  TSwappedMesh(TMeshA& Slot, TMeshA& Copy) : FSlot(Slot), FCopy(Copy) { std::swap(FSlot, FCopy); }
  ~TSwappedMesh() { std::swap(FSlot, FCopy); }
  TSwappedMesh(const TSwappedMesh&) = delete;
  TSwappedMesh& operator=(const TSwappedMesh&) = delete;

 private:
  TMeshA& FSlot;
  TMeshA& FCopy;
};

}  // namespace

bool BakeProxyMesh(TMeshAs& Meshes, int32_t Mesh, int32_t SplineParts) {
  if (!ValidIndex(Meshes, Mesh) || Meshes[static_cast<size_t>(Mesh)].MeshType != mtProxy) {
    Beep();
    return false;
  }
  TProxyList& List = Meshes[static_cast<size_t>(Mesh)].Proxies;
  ResolveProxyMeshIndices(Meshes, List);
  const size_t n = List.Items.size();
  std::vector<TMatrix> World(n, TMatrix{});
  std::vector<bool> Shown(n, false);
  for (size_t i = 0; i < n; ++i) {
    const TProxyItem& Item = List.Items[i];
    const int32_t Parent = FindProxyParentIndex(static_cast<int32_t>(i), List);
    // A parent not reached yet (later in the list, or the item itself) counts as hidden.
    const bool ParentShown = Parent < 0 || Shown[static_cast<size_t>(Parent)];
    Shown[i] = ParentShown && Item.Visible;
    if (!Shown[i]) continue;
    World[i] =
        Parent < 0 ? Item.Matrix : MatrixMultiply(Item.Matrix, World[static_cast<size_t>(Parent)]);
    const int32_t Source = Item.MeshIndex;
    if (!ValidIndex(Meshes, Source) || Source == Mesh) continue;
    TMeshA& Target = Meshes[static_cast<size_t>(Mesh)];
    const size_t First = Target.Points.size();
    if (IsSplineCopy(Item, Meshes[static_cast<size_t>(Source)])) {
      // A repeated copy stands in for the source while it is appended; the bend follows.
      TMeshA Repeated;
      CopyMeshA(Repeated, Meshes[static_cast<size_t>(Source)]);
      RepeatForSpline(Repeated, Item);
      {
        TSwappedMesh Swap(Meshes[static_cast<size_t>(Source)], Repeated);
        AppendMeshToMesh(Source, Mesh, Meshes, false, 0);
      }
      BendMeshAlongSpline(Item, Meshes[static_cast<size_t>(Mesh)], static_cast<int32_t>(First),
                          SplineParts);
    } else {
      AppendMeshToMesh(Source, Mesh, Meshes, false, Item.Mirror);
    }
    TMeshA& Baked = Meshes[static_cast<size_t>(Mesh)];
    for (size_t p = First; p < Baked.Points.size(); ++p)
      Baked.Points[p].SetPosition(VectorTransform(Baked.Points[p].Position(), World[i]));
  }
  TMeshA& Baked = Meshes[static_cast<size_t>(Mesh)];
  Baked.MeshType = mtMesh;
  Baked.VertexAnim = false;
  return true;
}
