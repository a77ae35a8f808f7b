#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TMeshA;

// The selected-triangle lines of one list of point-index pairs, made again only when what they
// are made from changed: the corners and Selected bytes of the face group's triangles and the
// point count. A step or a selection of points leaves them as they are, at the cost of one read
// of the triangles instead of the pairs' whole making.
class TSelectedEdgeLines {
 public:
  // SelectedTriangleEdges into Indices, unless Indices hold what the same face group gave last
  // time; true when Indices changed.
  bool Update(const TMeshA& Mesh, int32_t FaceGroup, std::vector<uint32_t>& Indices);

 private:
  bool FValid = false;
  uint64_t FKey = 0;
  const std::vector<uint32_t>* FIndices = nullptr;
  size_t FCount = 0;
};
