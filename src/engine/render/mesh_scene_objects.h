#pragma once

// The mesh holders as scene objects: a free form and an actor that are at once the engine's
// mesh holder (mesh objects, face groups, material and lightmap libraries) and a node of the
// scene. They draw from vertex and index buffers built once from the mesh objects and built
// again only after StructureChanged (or when the mesh objects' sizes change); after
// GeometryChanged only the positions and normals in the vertex buffers are written again. Each face
// group draws with its library material; a group with a lightmap draws its lightmap coordinates on
// texture unit 1 with the lightmap material's texture, a group without one leaves that unit off.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "engine/mesh_batches.h"
#include "engine/render/scene_graph.h"

// The GPU copy of a mesh holder's objects, per group of sharing contexts.
class TGLMeshDrawer {
 public:
  // DynamicGeometry: the positions and normals are written again most frames (a playing
  // actor), so the vertex buffers are made for that.
  explicit TGLMeshDrawer(bool DynamicGeometry = false) : FDynamicGeometry(DynamicGeometry) {}
  ~TGLMeshDrawer();
  TGLMeshDrawer(const TGLMeshDrawer&) = delete;
  TGLMeshDrawer& operator=(const TGLMeshDrawer&) = delete;

  // Draws the holder's visible mesh objects; Fallback is the material of groups that name none
  // (or one the library lacks).
  void Draw(TGLRenderContextInfo& Rci, const TGLBaseMesh& Mesh, const TGLLibMaterial& Fallback);
  // Number of times the buffers were (re)built, over all context groups.
  uint64_t UploadCount() const { return FUploadCount; }
  // Number of times the positions and normals were written again into the buffers in place.
  uint64_t RefillCount() const { return FRefillCount; }
  // Bytes the drawer keeps on the CPU side (the batches' layouts, the refill lists).
  size_t HeldBytes() const;

 private:
  struct TGpuObject {
    uint32_t VertexBuffer = 0;
    uint32_t IndexBuffer = 0;
    intptr_t NormalOffset = -1, TexOffset = -1, LightMapOffset = -1, ColorOffset = -1;
    std::vector<TMeshDrawRange> Ranges;
    // The batch's layout, for refilling positions and normals in place.
    int32_t VertexCount = 0;
    std::vector<int32_t> SourceVertex, SourceNormal;
  };
  struct TGpuMesh {
    uint64_t Stamp = 0;
    uint64_t Fingerprint = 0;
    uint64_t Geometry = 0;
    std::vector<TGpuObject> Objects;
  };
  void Upload(TGpuMesh& G, const TGLBaseMesh& Mesh);
  void Refill(TGpuMesh& G, const TGLBaseMesh& Mesh);
  static void Release(uint64_t Group, TGpuMesh& G);
  static uint64_t Fingerprint(const TGLBaseMesh& Mesh);

  bool FDynamicGeometry;
  std::map<uint64_t, TGpuMesh> FGroups;
  uint64_t FUploadCount = 0;
  uint64_t FRefillCount = 0;
  // Kept between refills so that a step of a large mesh allocates nothing.
  std::vector<float> FPositions, FNormals;
};

// The material of groups that name none: the scene material (Material.LibMaterialName, looked
// up in Material.MaterialLibrary or else the holder's library), else the object's own.
const TGLLibMaterial& MeshFallbackMaterial(const TGLSceneObject& Object, const TGLBaseMesh& Mesh);

class TGLSceneFreeForm : public TGLSceneObject, public TGLFreeForm {
 public:
  using TGLBaseMesh::MaterialLibrary;
  using TGLBaseSceneObject::Name;
  using TGLSceneObject::Material;
  // Tells the holder (rebuild of the buffers) and the scene.
  void StructureChanged() override;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
  void BuildList(TGLRenderContextInfo& Rci) override;
  uint64_t UploadCount() const { return FDrawer.UploadCount(); }
  uint64_t RefillCount() const { return FDrawer.RefillCount(); }
  size_t DrawerHeldBytes() const { return FDrawer.HeldBytes(); }

 private:
  TGLMeshDrawer FDrawer;
};

class TGLSceneActor : public TGLSceneObject, public TGLActor {
 public:
  using TGLBaseMesh::MaterialLibrary;
  using TGLBaseSceneObject::Name;
  using TGLSceneObject::Material;
  void StructureChanged() override;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
  void BuildList(TGLRenderContextInfo& Rci) override;
  uint64_t UploadCount() const { return FDrawer.UploadCount(); }
  uint64_t RefillCount() const { return FDrawer.RefillCount(); }

 private:
  // An actor's pose moves its vertices every frame.
  TGLMeshDrawer FDrawer{true};
};
