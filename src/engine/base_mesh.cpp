/*
 * Counts structure and geometry changes separately but reports both through one handler list, so a
 * handler compares the counters to tell which happened.
 */
#include "engine/base_mesh.h"

#include <algorithm>
#include <utility>

void TGLBaseMesh::StructureChanged() {
  ++FStructureChangedCount;
  // A handler may add or remove handlers; call the ones present at the start.
  const auto handlers = FHandlers;
  // Running over the copy, a handler removed during this round is still called once more.
  for (const auto& [id, handler] : handlers)
    if (handler) handler(*this);
}

void TGLBaseMesh::GeometryChanged() {
  ++FGeometryChangedCount;
  const auto handlers = FHandlers;
  for (const auto& [id, handler] : handlers)
    if (handler) handler(*this);
}

int32_t TGLBaseMesh::AddStructureChangedHandler(TStructureChangedEvent handler) {
  // Ids only count up, so removing an old one cannot hit a newer handler.
  const int32_t id = FNextHandlerId++;
  FHandlers.emplace_back(id, std::move(handler));
  return id;
}

void TGLBaseMesh::RemoveStructureChangedHandler(int32_t id) {
  std::erase_if(FHandlers, [id](const auto& h) { return h.first == id; });
}

void TGLBaseMesh::GetExtents(TAffineVector& min, TAffineVector& max) const {
  MeshObjects.GetExtents(min, max);
}
