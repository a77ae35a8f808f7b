#pragma once

// Proxy baking: a proxy mesh becomes an ordinary mesh holding real copies of the meshes its
// visible items place, each moved by the item's matrix and its parents', mirrored as the item
// says, spline items repeated and bent along their path. The source meshes are not changed.

#include <cstdint>

#include "model/model_records.h"
#include "model/spline_bending.h"

// False, with a beep and no change, when Mesh is no proxy mesh of the model. An item whose
// parent comes later in the list, or is hidden, is not baked (nor are its children). The
// proxy list itself stays.
bool BakeProxyMesh(TMeshAs& Meshes, int32_t Mesh, int32_t SplineParts = SplineLineParts);
