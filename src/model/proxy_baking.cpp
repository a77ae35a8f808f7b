#include "model/proxy_baking.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/core_routines.h"
#include "engine/checked_index.h"
#include "engine/large_memory.h"
#include "engine/vector_geometry.h"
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

// Calls Visit(item index, world matrix) for every item that bakes a copy, in list order: its
// parents shown and reached before it, and its mesh resolved. List's mesh indices must be
// resolved.
template <class TVisit>
void ForEachBakedItem(const TProxyList& List, TVisit&& Visit) {
  const size_t n = List.Items.size();
  const std::vector<int32_t> Parents = ProxyParentIndices(List);
  std::vector<TMatrix> World(n, TMatrix{});
  std::vector<char> Shown(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const TProxyItem& Item = List.Items[i];
    const int32_t Parent = Parents[i];
    // A parent not reached yet (later in the list, or the item itself) counts as hidden.
    const bool ParentShown = Parent < 0 || Shown[static_cast<size_t>(Parent)];
    Shown[i] = ParentShown && Item.Visible;
    if (!Shown[i]) continue;
    World[i] =
        Parent < 0 ? Item.Matrix : MatrixMultiply(Item.Matrix, World[static_cast<size_t>(Parent)]);
    if (Item.MeshIndex != -1) Visit(i, World[i]);
  }
}

}  // namespace

bool BakeProxyMesh(TMeshAs& Meshes, int32_t Mesh, int32_t SplineParts) {
  if (!ValidIndex(Meshes, Mesh) || Meshes[static_cast<size_t>(Mesh)].MeshType != mtProxy) {
    Beep();
    return false;
  }
  const TMeshGrowth Size = ProxyBakeSize(Meshes, Mesh);
  // Too big for 32-bit indices: refused before anything changes.
  if (std::string Refusal = MeshGrowthRefusal(Size, std::numeric_limits<int64_t>::max());
      !Refusal.empty())
    throw std::length_error(Refusal);
  // The points and coordinates are placed in one block each, sized for the whole bake.
  TMeshA& Target = Meshes[static_cast<size_t>(Mesh)];
  ReserveLarge(Target.Points, static_cast<size_t>(Size.Points));
  for (size_t l = 0; l < 2; ++l)
    ReserveLarge(Target.Textr1[l], static_cast<size_t>(Size.TexturePoints[l]));
  TProxyList& List = Target.Proxies;
  ResolveProxyMeshIndices(Meshes, List);
  ForEachBakedItem(List, [&](size_t i, const TMatrix& World) {
    const TProxyItem& Item = Meshes[static_cast<size_t>(Mesh)].Proxies.Items[i];
    const int32_t Source = Item.MeshIndex;
    if (!ValidIndex(Meshes, Source) || Source == Mesh) return;
    const size_t First = Meshes[static_cast<size_t>(Mesh)].Points.size();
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
      Baked.Points[p].SetPosition(VectorTransform(Baked.Points[p].Position(), World));
  });
  TMeshA& Baked = Meshes[static_cast<size_t>(Mesh)];
  Baked.MeshType = mtMesh;
  Baked.VertexAnim = false;
  return true;
}

TMeshGrowth ProxyBakeSize(const TMeshAs& Meshes, int32_t Mesh) {
  if (!ValidIndex(Meshes, Mesh)) return {};
  const TMeshA& Target = Meshes[static_cast<size_t>(Mesh)];
  TMeshGrowth Size = MeshSizeOf(Target);
  if (Target.MeshType != mtProxy) return Size;
  // The bake resolves the list's mesh indices; a copy is resolved here instead.
  TProxyList List = Target.Proxies;
  ResolveProxyMeshIndices(Meshes, List);
  ForEachBakedItem(List, [&](size_t i, const TMatrix&) {
    const TProxyItem& Item = List.Items[i];
    if (!ValidIndex(Meshes, Item.MeshIndex) || Item.MeshIndex == Mesh) return;
    const TMeshA& Source = Meshes[static_cast<size_t>(Item.MeshIndex)];
    const bool Spline = IsSplineCopy(Item, Source) && Item.SplineMeshCount > 1;
    AddAppendedSize(Size, Source, Spline ? Item.SplineMeshCount : 1);
  });
  return Size;
}
