#pragma once

// Whole-layer operations on a mesh's two texture-coordinate layers: exchanging them, cloning
// one coordinate, and the single (0, 0) coordinate that layer 0 needs so that triangles always
// name one. The callers add the undo point and refresh the views; a proxy mesh is refused, as
// everywhere in the mesh library (mesh_helpers.h).

#include <cstdint>

#include "model/model_records.h"

// Layer 0 and layer 1 change places (coordinates with their selection). Every triangle's two
// index triples change places corner by corner; the new layer-0 indices are then clamped to the
// new layer 0 (0 when it is empty), the new layer-1 indices are kept as they are. Each face
// group's Material and Material2 change places. Last, an empty layer 0 gets its (0, 0)
// coordinate. False, with nothing changed, for a proxy mesh.
bool SwapTextureLayers(TMeshA& Mesh);

// An empty layer 0 gets one coordinate (0, 0), not selected; true when it was added.
bool AddOneTxCoordIfNeedItShort(TMeshA& Mesh);

// Appends a copy (U, V and selection) of coordinate Index (clamped into the layer) of layer
// Layer; an empty layer gets one coordinate (0, 0), selected. The new index, or -1 for a proxy
// mesh or a layer other than 0 and 1.
int32_t CloneTextureCoordinate(TMeshA& Mesh, int32_t Layer, int32_t Index);
