#pragma once

// The smooth normals of a mesh shown as lines (the typed word "snorm"): one segment per
// triangle corner, from the corner's point along its unit normal.

#include <cstdint>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records_ext.h"

// Two nodes per corner of every triangle of every face group, in order: the corner's point and
// that point plus the corner's normal, from the mesh's base points; Flat gives every triangle
// its face normal. False, with Nodes empty, when MeshIndex names no mesh of Meshes. Throws
// std::out_of_range when a triangle names a point the mesh does not have.
bool NormalLineNodes(const TMeshAs& Meshes, int32_t MeshIndex, bool Flat,
                     std::vector<TAffineVector>& Nodes);
