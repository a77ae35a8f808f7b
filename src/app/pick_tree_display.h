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

// The line sets: one per leaf colour that occurs (1, 2, 3, then 4 triangles), each holding
// its leaves children before parents, and last the root's. Empty when the tree has no nodes.
std::vector<TPickTreeLines> PickTreeDisplayLines(const TRayCastMesh& Tree);
// A leaf's colour by its triangle count: 1 blue, 2 green, 3 cyan, more grey.
TAffineVector PickTreeLeafColor(int32_t TriangleCount);

// The line sets of the tree last asked for, kept while the tree is the same build, so the
// display is made once and only drawn on each frame.
class TPickTreeDisplay {
 public:
  // The tree's line sets, made again only when the tree is another one or was rebuilt.
  const std::vector<TPickTreeLines>& Lines(const TRayCastMesh& Tree);
  // Forgets the kept sets (the display was hidden).
  void Clear();
  // How many times the sets were made.
  int32_t MakeCount() const { return FMakeCount; }

 private:
  std::vector<TPickTreeLines> FLines;
  uint64_t FBuildId = 0;
  bool FMade = false;
  int32_t FMakeCount = 0;
};
