#pragma once

// The picking tree of the current mesh display drawn as boxes (the typed words "soctr" and
// "hoctr"): the root's box in red and wider, every leaf that holds triangles coloured by how
// many, inner boxes left out. A tool for seeing how the picking casts split a mesh.

#include <cstdint>
#include <vector>

#include "engine/vector_types.h"

class TRayCastMesh;

struct TPickTreeLines {
  TAffineVector Color{0, 0, 0};
  float Width = 1;
  // Line segments, two points each: twelve per box.
  std::vector<TAffineVector> Points;
};

// The two line sets (leaves first, then the root), children before their parents. Empty when
// the tree has no nodes.
std::vector<TPickTreeLines> PickTreeDisplayLines(const TRayCastMesh& Tree);
// The twelve edges of the box from Min to Max, appended as segments.
void AppendBoxEdges(const TAffineVector& Min, const TAffineVector& Max,
                    std::vector<TAffineVector>& Points);
// A leaf's colour by its triangle count: 1 blue, 2 green, 3 cyan, more grey.
TAffineVector PickTreeLeafColor(int32_t TriangleCount);
