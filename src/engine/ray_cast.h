#pragma once

// Nearest-hit ray casts against a fixed set of triangles, for picking and lightmap shadows.
// The triangles are held in a bounding-volume hierarchy (axis-aligned boxes, split by the
// surface-area heuristic over 16 bins, at most 4 triangles per leaf), built once; a query
// visits near children first and skips boxes beyond the nearest hit found so far.

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/vector_lists.h"
#include "engine/vector_types.h"

class TMeshObject;
class TGLBaseMesh;

struct TRayCastHit {
  // Distance from the origin along the normalised direction.
  float Distance = 0;
  TAffineVector Point{0, 0, 0};
  // Index of the triangle in the order given to Build (every third entry of the indices).
  int32_t TriangleIndex = -1;
  // Barycentric weights of the triangle's corners 0, 1, 2 at the hit point (sum 1).
  TAffineVector Weights{0, 0, 0};
};

// Ray against one triangle (Moeller-Trumbore). `t` is in units of `dir`; (u, v) weigh
// corners 1 and 2. One-sided casts hit only the front, the side from which the corners run
// counter-clockwise (the side (p1 - p0) x (p2 - p0) points to). Degenerate triangles miss.
bool RayTriangleIntersect(const TAffineVector& origin, const TAffineVector& dir,
                          const TAffineVector& p0, const TAffineVector& p1, const TAffineVector& p2,
                          bool twoSided, float& t, float& u, float& v);

class TRayCastMesh {
 public:
  TRayCastMesh() = default;

  // Triangles from positions and vertex indices, three per triangle (an incomplete last
  // triple is dropped). Triangles with an index outside the positions, or with non-finite
  // corners, are left out but keep their number.
  void Build(const TAffineVectorList& vertices, const TIntegerList& triangleIndices);
  // All triangles of the object, whatever its mode (see ExtractTriangleIndices).
  void Build(const TMeshObject& object);
  // All triangles of the holder's mesh objects in list order; ObjectOfTriangle maps back.
  void Build(const TGLBaseMesh& holder);
  void Clear();
  // Changes with every Build and Clear, and no two builds of any trees share it (0: never
  // built), so whatever was made from a tree can tell whether the tree is still that build.
  uint64_t BuildId() const { return FBuildId; }

  int32_t TriangleCount() const { return FTriangleCount; }
  // For a holder build: the mesh object index and the object's own triangle number.
  void ObjectOfTriangle(int32_t triangle, int32_t& object, int32_t& localTriangle) const;

  // The tree's boxes, read only, for drawing it. Node 0 is the root and every child comes
  // after its parent, so a walk from the last node down meets children before parents.
  struct TNodeBox {
    TAffineVector Min{0, 0, 0};
    TAffineVector Max{0, 0, 0};
    // Triangles of a leaf (1 to 4); 0 for inner nodes.
    int32_t TriangleCount = 0;
  };
  int32_t NodeCount() const { return static_cast<int32_t>(FNodes.size()); }
  TNodeBox NodeBox(int32_t index) const;

  // The nearest hit with minDistance < distance < maxDistance along the ray; false when there
  // is none or the direction is zero or not finite.
  bool RayCast(const TAffineVector& origin, const TAffineVector& direction, TRayCastHit& hit,
               bool twoSided = true, float minDistance = 0,
               float maxDistance = std::numeric_limits<float>::infinity()) const;
  // Whether anything lies in minDistance < distance < maxDistance (stops at the first hit).
  bool Occluded(const TAffineVector& origin, const TAffineVector& direction, bool twoSided = true,
                float minDistance = 0,
                float maxDistance = std::numeric_limits<float>::infinity()) const;

 private:
  struct TNode {
    float Min[3];
    float Max[3];
    // Leaf: first triangle slot and count (> 0); inner: index of the left child, count 0
    // (the right child follows the left one).
    int32_t Start;
    int32_t Count;
  };
  struct TPreparedTriangle {
    TAffineVector P0, E1, E2;
  };

  bool Query(const TAffineVector& origin, const TAffineVector& dir, bool twoSided, float tMin,
             float tMax, bool anyHit, TRayCastHit* hit) const;

  std::vector<TNode> FNodes;
  // Triangles in leaf order, and their numbers in the build order.
  std::vector<TPreparedTriangle> FTriangles;
  std::vector<int32_t> FTriangleIds;
  int32_t FTriangleCount = 0;
  // First global triangle number of each mesh object (holder builds).
  std::vector<int32_t> FObjectFirstTriangle;
  uint64_t FBuildId = 0;
};
