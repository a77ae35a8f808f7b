#pragma once

// Engine mesh holders without drawing: the mesh-object list, the skeleton, the material and
// lightmap libraries they draw with, and a structure-changed notification. A scene object of
// the render half owns or wraps one of these and redraws when the structure changes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/mesh_objects.h"
#include "engine/skeleton.h"

class TGLMaterialLibrary;

enum TMeshNormalsOrientation : uint8_t { mnoDefault, mnoInvert };

// The holder's own material: which library material it is drawn with by default.
struct TBaseMeshMaterial {
  std::string LibMaterialName;
};

class TGLBaseMesh {
 public:
  using TStructureChangedEvent = std::function<void(TGLBaseMesh&)>;

  TGLBaseMesh() = default;
  virtual ~TGLBaseMesh() = default;
  TGLBaseMesh(const TGLBaseMesh&) = delete;
  TGLBaseMesh& operator=(const TGLBaseMesh&) = delete;

  // Tells the holder that its mesh objects, face groups or pose changed: bumps the counter
  // and calls every handler in the order they were added.
  void StructureChanged();
  uint64_t StructureChangedCount() const { return FStructureChangedCount; }
  // Tells the holder that only the vertex positions and normals of its mesh objects changed, in
  // place: counts, face groups, texture coordinates and the lists' storage are as they were, so
  // a drawer refills those two attributes instead of building everything anew. Calls the same
  // handlers as StructureChanged (they redraw).
  void GeometryChanged();
  uint64_t GeometryChangedCount() const { return FGeometryChangedCount; }
  // Returns an id for RemoveStructureChangedHandler.
  int32_t AddStructureChangedHandler(TStructureChangedEvent handler);
  void RemoveStructureChangedHandler(int32_t id);

  // Bounds of all vertices of all mesh objects; both (0, 0, 0) when there are none.
  void GetExtents(TAffineVector& min, TAffineVector& max) const;

  std::string Name;
  TMeshObjectList MeshObjects{this};
  TSkeleton Skeleton{this};
  // Not owned; null for none.
  TGLMaterialLibrary* MaterialLibrary = nullptr;
  TGLMaterialLibrary* LightmapLibrary = nullptr;
  TMeshNormalsOrientation NormalsOrientation = mnoDefault;
  TBaseMeshMaterial Material;

 private:
  uint64_t FStructureChangedCount = 0;
  uint64_t FGeometryChangedCount = 0;
  int32_t FNextHandlerId = 1;
  std::vector<std::pair<int32_t, TStructureChangedEvent>> FHandlers;
};

// A static mesh holder.
class TGLFreeForm : public TGLBaseMesh {
 public:
  TGLFreeForm() = default;
};
