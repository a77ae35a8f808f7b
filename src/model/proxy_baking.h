#pragma once

// Proxy baking: a proxy mesh becomes an ordinary mesh holding real copies of the meshes its
// visible items place, each moved by the item's matrix and its parents', mirrored as the item
// says, spline items repeated and bent along their path. The source meshes are not changed.

#include <cstdint>

#include "model/mesh_merging.h"
#include "model/model_records.h"
#include "model/spline_bending.h"

// False, with a beep and no change, when Mesh is no proxy mesh of the model. An item whose
// parent comes later in the list, or is hidden, is not baked (nor are its children). The
// proxy list itself stays; the mesh's vertex animation is switched off. A bake too big for
// 32-bit indices throws std::length_error before anything changes.
bool BakeProxyMesh(TMeshAs& Meshes, int32_t Mesh, int32_t SplineParts = SplineLineParts);

// The size BakeProxyMesh would give the mesh (the model is not changed), so that a bake too big
// for 32-bit indices or the memory can be refused before it starts. A mesh that is no proxy
// mesh: its own size.
TMeshGrowth ProxyBakeSize(const TMeshAs& Meshes, int32_t Mesh);
