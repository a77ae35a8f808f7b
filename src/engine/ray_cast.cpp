/*
 * Casts rays against a triangle mesh through a tree of bounding boxes that is built once and then
 * queried many times. Building drops unusable triangles, splits the rest top-down by a
 * surface-area cost, and finally stores them in leaf order, so that a leaf is just a range of
 * slots. Queries walk the tree nearest child first, with a fixed stack whose size relies on the
 * depth limit kept by the build. Triangles are reported by their number in the caller's index
 * list, which for a mesh of several objects can be turned back into an object and its own
 * triangle. Every build starts by clearing the old tree, so nothing else may be filled in before
 * it.
 */
#include "engine/ray_cast.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "engine/base_mesh.h"
#include "engine/mesh_objects.h"
#include "engine/vector_geometry.h"

namespace {

constexpr int32_t kBins = 16;
constexpr int32_t kMaxLeaf = 4;
constexpr int32_t kMaxSahDepth = 28;
// Each level of descent leaves at most one sibling waiting, so the need grows by one entry per
// level: 28 cost-based levels plus about 31 median levels stay below 72. Raising kMaxSahDepth
// means raising this too.
constexpr int32_t kStackSize = 72;
constexpr float kInf = std::numeric_limits<float>::infinity();

// Starts inside out, so the first Grow takes over the other box's bounds and growing by an empty
// box changes nothing.
struct TBox {
  std::array<float, 3> Min{kInf, kInf, kInf};
  std::array<float, 3> Max{-kInf, -kInf, -kInf};

  void Grow(const std::array<float, 3>& lo, const std::array<float, 3>& hi) {
    for (int a = 0; a < 3; ++a) {
      Min[a] = std::min(Min[a], lo[a]);
      Max[a] = std::max(Max[a], hi[a]);
    }
  }
  void Grow(const TBox& b) { Grow(b.Min, b.Max); }
  // Half the surface area, which is enough because costs are only compared with each other. An
  // empty box gives 0 instead of a product of infinities.
  float Area() const {
    const float dx = Max[0] - Min[0], dy = Max[1] - Min[1], dz = Max[2] - Min[2];
    if (!(dx >= 0) || !(dy >= 0) || !(dz >= 0)) return 0;
    return dx * dy + dy * dz + dz * dx;
  }
};

struct TBuildItem {
  TBox Box;
  std::array<float, 3> Centre;
  // Position in the build's list of kept triangles, not the caller's triangle number.
  int32_t Source;
};

}  // namespace

// Möller-Trumbore test. t counts in lengths of dir, which need not be normalised, and may be
// negative, so the caller must check its range. u and v are the weights of p1 and p2, and may
// already be written when the result is false. Example: the triangle (0,0,0), (1,0,0), (0,1,0) hit
// from (0.25,0.25,2) along (0,0,-1) gives det 1, u 0.25, v 0.25 and t 2.
bool RayTriangleIntersect(const TAffineVector& origin, const TAffineVector& dir,
                          const TAffineVector& p0, const TAffineVector& p1, const TAffineVector& p2,
                          bool twoSided, float& t, float& u, float& v) {
  const TAffineVector e1 = VectorSubtract(p1, p0);
  const TAffineVector e2 = VectorSubtract(p2, p0);
  const TAffineVector pv = VectorCrossProduct(dir, e2);
  const float det = VectorDotProduct(e1, pv);
  // det > 0: the ray meets the front side.
  if (twoSided ? det == 0 : !(det > 0)) return false;
  // A NaN det passes the two-sided comparison with 0, so it has to be stopped here.
  if (!std::isfinite(det)) return false;
  const float inv = 1.0f / det;
  const TAffineVector tv = VectorSubtract(origin, p0);
  u = VectorDotProduct(tv, pv) * inv;
  // Written as a negated range so that NaN fails as well.
  if (!(u >= 0 && u <= 1)) return false;
  const TAffineVector qv = VectorCrossProduct(tv, e1);
  v = VectorDotProduct(dir, qv) * inv;
  if (!(v >= 0 && u + v <= 1)) return false;
  t = VectorDotProduct(e2, qv) * inv;
  return std::isfinite(t);
}

void TRayCastMesh::Clear() {
  FNodes.clear();
  FTriangles.clear();
  FTriangleIds.clear();
  FTriangleCount = 0;
  FObjectFirstTriangle.clear();
  // Shared by all meshes, so no two clears or builds get the same id; atomic so that this also
  // holds across threads.
  static std::atomic<uint64_t> LastBuildId{0};
  FBuildId = ++LastBuildId;
}

void TRayCastMesh::Build(const TMeshObject& object) {
  Build(object.Vertices, object.ExtractTriangleIndices());
}

// Joins all objects into one vertex and index list, noting the number of each object's first
// triangle.
void TRayCastMesh::Build(const TGLBaseMesh& holder) {
  TAffineVectorList vertices;
  TIntegerList indices;
  std::vector<int32_t> firsts;
  int32_t triangles = 0;
  for (const auto& object : holder.MeshObjects) {
    firsts.push_back(triangles);
    TIntegerList local = object->ExtractTriangleIndices();
    // A leftover index or two would shift the triples of every later object: 7 indices are cut to
    // 6.
    local.SetCount(local.Count() / 3 * 3);
    // Must be read before this object's vertices are appended, as it is the offset of its first
    // one.
    const int32_t base = vertices.Count();
    const int32_t n = object->Vertices.Count();
    // Indices outside this object must not reach another object's vertices.
    for (int32_t& i : local) i = (i >= 0 && i < n) ? i + base : -1;
    vertices.Add(object->Vertices);
    indices.Add(local);
    triangles += local.Count() / 3;
  }
  Build(vertices, indices);
  // Set only now, because Build clears this list.
  FObjectFirstTriangle = std::move(firsts);
}

// With no object list, or a number out of range, object is -1 and the triangle number is passed
// through unchanged.
void TRayCastMesh::ObjectOfTriangle(int32_t triangle, int32_t& object,
                                    int32_t& localTriangle) const {
  object = -1;
  localTriangle = triangle;
  if (FObjectFirstTriangle.empty() || triangle < 0 || triangle >= FTriangleCount) return;
  // The last object starting at or before the triangle owns it. With first triangles 0, 10, 10,
  // 25, triangle 10 finds the entry 25 at position 3, giving object 2 and local triangle 0; the
  // empty object 1 is passed over.
  const auto it =
      std::upper_bound(FObjectFirstTriangle.begin(), FObjectFirstTriangle.end(), triangle);
  object = static_cast<int32_t>(it - FObjectFirstTriangle.begin()) - 1;
  localTriangle = triangle - FObjectFirstTriangle[static_cast<size_t>(object)];
}

void TRayCastMesh::Build(const TAffineVectorList& vertices, const TIntegerList& triangleIndices) {
  Clear();
  // Counts skipped triangles too, so the numbering stays that of the caller's list.
  FTriangleCount = triangleIndices.Count() / 3;
  const int32_t nv = vertices.Count();

  std::vector<TPreparedTriangle> tris;
  std::vector<int32_t> ids;
  std::vector<TBuildItem> items;
  tris.reserve(static_cast<size_t>(FTriangleCount));
  ids.reserve(static_cast<size_t>(FTriangleCount));
  items.reserve(static_cast<size_t>(FTriangleCount));
  for (int32_t t = 0; t < FTriangleCount; ++t) {
    const int32_t i0 = triangleIndices[3 * t], i1 = triangleIndices[3 * t + 1],
                  i2 = triangleIndices[3 * t + 2];
    // Also drops the -1 indices put in when objects are joined. The triangle's number is still
    // used up.
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= nv || i1 >= nv || i2 >= nv) continue;
    const TAffineVector &p0 = vertices[i0], &p1 = vertices[i1], &p2 = vertices[i2];
    // One NaN or infinite corner would spoil the boxes and costs of every node above it.
    if (!VectorIsFinite(p0) || !VectorIsFinite(p1) || !VectorIsFinite(p2)) continue;
    tris.push_back({p0, VectorSubtract(p1, p0), VectorSubtract(p2, p0)});
    ids.push_back(t);
    TBuildItem item;
    item.Source = static_cast<int32_t>(tris.size()) - 1;
    item.Box.Grow(MinVector(MinVector(p0, p1), p2), MaxVector(MaxVector(p0, p1), p2));
    for (int a = 0; a < 3; ++a) item.Centre[a] = 0.5f * (item.Box.Min[a] + item.Box.Max[a]);
    items.push_back(item);
  }
  const int32_t n = static_cast<int32_t>(items.size());
  // No nodes are made, which queries take as nothing to hit.
  if (n == 0) return;

  // The items are partitioned in place; leaves own contiguous ranges of them.
  FNodes.reserve(static_cast<size_t>(2 * n / kMaxLeaf + 2));

  struct TTask {
    int32_t Node, Start, Count, Depth;
  };
  // Makes every node as a leaf over its item range; splitting turns it into an inner node later.
  // The push may move the node array, so nodes are addressed by index and never held by reference
  // here.
  auto makeNode = [&](int32_t start, int32_t count) {
    TBox box;
    for (int32_t i = start; i < start + count; ++i) box.Grow(items[static_cast<size_t>(i)].Box);
    TNode node;
    for (int a = 0; a < 3; ++a) {
      node.Min[a] = box.Min[a];
      node.Max[a] = box.Max[a];
    }
    node.Start = start;
    node.Count = count;
    FNodes.push_back(node);
    return static_cast<int32_t>(FNodes.size()) - 1;
  };

  std::vector<TTask> stack;
  stack.push_back({makeNode(0, n), 0, n, 0});
  while (!stack.empty()) {
    const TTask task = stack.back();
    stack.pop_back();
    if (task.Count <= kMaxLeaf) continue;  // stays a leaf

    // Bounds of the centres choose the split axis range.
    std::array<float, 3> cmin{kInf, kInf, kInf}, cmax{-kInf, -kInf, -kInf};
    for (int32_t i = task.Start; i < task.Start + task.Count; ++i) {
      const auto& c = items[static_cast<size_t>(i)].Centre;
      for (int a = 0; a < 3; ++a) {
        cmin[a] = std::min(cmin[a], c[a]);
        cmax[a] = std::max(cmax[a], c[a]);
      }
    }
    float bestCost = kInf;
    int bestAxis = -1, bestSplit = -1;
    for (int a = 0; a < 3; ++a) {
      const float extent = cmax[a] - cmin[a];
      // Centres that agree on this axis cannot be separated by it, and the scale below would
      // divide by 0.
      if (!(extent > 0)) continue;
      std::array<TBox, kBins> boxes;
      std::array<int32_t, kBins> counts{};
      const float scale = kBins / extent;
      for (int32_t i = task.Start; i < task.Start + task.Count; ++i) {
        const TBuildItem& it = items[static_cast<size_t>(i)];
        // The largest centre would land one past the end. With centres from 0 to 8 the scale is 2:
        // centre 3 goes to bin 6, and centre 8 to 16, clamped to 15.
        const int b = std::min(kBins - 1, static_cast<int>((it.Centre[a] - cmin[a]) * scale));
        boxes[static_cast<size_t>(b)].Grow(it.Box);
        ++counts[static_cast<size_t>(b)];
      }
      // Sweep: area and count left of each plane, then right.
      std::array<float, kBins - 1> leftCost{};
      TBox acc;
      int32_t cnt = 0;
      for (int b = 0; b < kBins - 1; ++b) {
        acc.Grow(boxes[static_cast<size_t>(b)]);
        cnt += counts[static_cast<size_t>(b)];
        // Covers bins 0 to b, the left side of a split at b + 1.
        leftCost[static_cast<size_t>(b)] = acc.Area() * static_cast<float>(cnt);
      }
      acc = TBox();
      cnt = 0;
      // A split at b sends bins b and up to the right, hence the pairing with the left cost of b -
      // 1.
      for (int b = kBins - 1; b > 0; --b) {
        acc.Grow(boxes[static_cast<size_t>(b)]);
        cnt += counts[static_cast<size_t>(b)];
        const float cost =
            leftCost[static_cast<size_t>(b - 1)] + acc.Area() * static_cast<float>(cnt);
        if (cost < bestCost) {
          bestCost = cost;
          bestAxis = a;
          bestSplit = b;
        }
      }
    }

    int32_t mid = -1;
    if (task.Depth >= kMaxSahDepth) {
      // Deep in a lopsided tree: median splits from here bound the depth (and the query
      // stack) by about 31 more levels.
      int axis = 0;
      for (int a = 1; a < 3; ++a)
        if (cmax[a] - cmin[a] > cmax[axis] - cmin[axis]) axis = a;
      // Halving the count whatever the positions is what limits the remaining depth; equal centres
      // may fall on either side.
      mid = task.Start + task.Count / 2;
      std::nth_element(
          items.begin() + task.Start, items.begin() + mid, items.begin() + task.Start + task.Count,
          [&](const TBuildItem& x, const TBuildItem& y) {
            return x.Centre[static_cast<size_t>(axis)] < y.Centre[static_cast<size_t>(axis)];
          });
    } else if (bestAxis >= 0) {
      const float extent = cmax[bestAxis] - cmin[bestAxis];
      const float scale = kBins / extent;
      auto first = items.begin() + task.Start;
      auto last = first + task.Count;
      // Uses the same bin formula as the counting above, so the halves are those the cost was
      // computed for.
      auto pivot = std::partition(first, last, [&](const TBuildItem& it) {
        const float c = it.Centre[static_cast<size_t>(bestAxis)];
        return std::min(kBins - 1, static_cast<int>((c - cmin[bestAxis]) * scale)) < bestSplit;
      });
      mid = static_cast<int32_t>(pivot - items.begin());
    }
    if (mid <= task.Start || mid >= task.Start + task.Count) {
      // All centres coincide (or the bins failed to separate them): split by count.
      mid = task.Start + task.Count / 2;
    }
    // The two children must be made back to back: only the left index is stored, and queries take
    // the right one as the next node.
    const int32_t left = makeNode(task.Start, mid - task.Start);
    const int32_t right = makeNode(mid, task.Start + task.Count - mid);
    (void)right;
    FNodes[static_cast<size_t>(task.Node)].Start = left;
    // Count 0 marks an inner node, whose Start is now a child index instead of an item position.
    FNodes[static_cast<size_t>(task.Node)].Count = 0;
    stack.push_back({left + 1, mid, task.Start + task.Count - mid, task.Depth + 1});
    stack.push_back({left, task.Start, mid - task.Start, task.Depth + 1});
  }

  // Copied only after the last partition, when item positions are final and match the leaves'
  // Start.
  FTriangles.resize(static_cast<size_t>(n));
  FTriangleIds.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t src = items[static_cast<size_t>(i)].Source;
    FTriangles[static_cast<size_t>(i)] = tris[static_cast<size_t>(src)];
    FTriangleIds[static_cast<size_t>(i)] = ids[static_cast<size_t>(src)];
  }
}

bool TRayCastMesh::RayCast(const TAffineVector& origin, const TAffineVector& direction,
                           TRayCastHit& hit, bool twoSided, float minDistance,
                           float maxDistance) const {
  return Query(origin, direction, twoSided, minDistance, maxDistance, false, &hit);
}

// Stops at the first triangle found within the limits, which need not be the nearest.
bool TRayCastMesh::Occluded(const TAffineVector& origin, const TAffineVector& direction,
                            bool twoSided, float minDistance, float maxDistance) const {
  return Query(origin, direction, twoSided, minDistance, maxDistance, true, nullptr);
}

// Both limits are exclusive, and hit is left untouched on a miss.
bool TRayCastMesh::Query(const TAffineVector& origin, const TAffineVector& direction, bool twoSided,
                         float tMin, float tMax, bool anyHit, TRayCastHit* hit) const {
  if (FNodes.empty() || !VectorIsFinite(origin) || !VectorIsFinite(direction)) return false;
  const float len = VectorLength(direction);
  if (!(len > 0) || !std::isfinite(len)) return false;
  // Normalised so that the limits and the reported distance are true lengths, whatever the length
  // of direction.
  const TAffineVector dir = VectorScale(direction, 1.0f / len);
  if (std::isnan(tMin) || std::isnan(tMax)) return false;
  // A zero component gives an infinity, which the slab test below relies on for rays parallel to
  // an axis.
  const float invDir[3] = {1.0f / dir[0], 1.0f / dir[1], 1.0f / dir[2]};

  // Shrinks with each hit, so later boxes and triangles beyond it are rejected.
  float best = tMax;
  int32_t bestSlot = -1;
  float bestU = 0, bestV = 0;

  // Entry distance of the ray into a node's box, +inf when missed or beyond `best`.
  auto enter = [&](const TNode& node) {
    float t0 = tMin, t1 = best;
    for (int a = 0; a < 3; ++a) {
      float ta = (node.Min[a] - origin[static_cast<size_t>(a)]) * invDir[a];
      float tb = (node.Max[a] - origin[static_cast<size_t>(a)]) * invDir[a];
      if (ta > tb) std::swap(ta, tb);
      // 0 * inf gives NaN when the origin lies on a slab plane of a parallel ray: treat it as
      // inside that slab.
      if (!std::isnan(ta)) t0 = std::max(t0, ta);
      if (!std::isnan(tb)) t1 = std::min(t1, tb);
      if (t0 > t1) return kInf;
    }
    return t0;
  };

  int32_t stack[kStackSize];
  int32_t sp = 0;
  if (enter(FNodes[0]) == kInf) return false;
  stack[sp++] = 0;
  while (sp > 0) {
    // The box is not tested again here. If a nearer hit was found since the push, the visit costs
    // time but cannot change the result, as its triangles must still beat best.
    const TNode& node = FNodes[static_cast<size_t>(stack[--sp])];
    if (node.Count > 0) {
      for (int32_t s = node.Start; s < node.Start + node.Count; ++s) {
        // Same steps as RayTriangleIntersect, using the edges stored by the build.
        const TPreparedTriangle& tri = FTriangles[static_cast<size_t>(s)];
        const TAffineVector pv = VectorCrossProduct(dir, tri.E2);
        const float det = VectorDotProduct(tri.E1, pv);
        if (twoSided ? det == 0 : !(det > 0)) continue;
        const float inv = 1.0f / det;
        const TAffineVector tv = VectorSubtract(origin, tri.P0);
        const float u = VectorDotProduct(tv, pv) * inv;
        if (!(u >= 0 && u <= 1)) continue;
        const TAffineVector qv = VectorCrossProduct(tv, tri.E1);
        const float v = VectorDotProduct(dir, qv) * inv;
        if (!(v >= 0 && u + v <= 1)) continue;
        const float t = VectorDotProduct(tri.E2, qv) * inv;
        // Strict, so of two triangles at the same distance the one tested first is kept.
        if (!(t > tMin && t < best)) continue;
        best = t;
        bestSlot = s;
        bestU = u;
        bestV = v;
        if (anyHit) return true;
      }
      continue;
    }
    const int32_t l = node.Start, r = node.Start + 1;
    const float tl = enter(FNodes[static_cast<size_t>(l)]);
    const float tr = enter(FNodes[static_cast<size_t>(r)]);
    // Push the farther child first so the nearer one is visited next. The build bounds the
    // depth well below the stack size.
    if (sp + 2 > kStackSize) return false;
    if (tl <= tr) {
      if (tr != kInf) stack[sp++] = r;
      if (tl != kInf) stack[sp++] = l;
    } else {
      if (tl != kInf) stack[sp++] = l;
      if (tr != kInf) stack[sp++] = r;
    }
  }
  if (bestSlot < 0) return false;
  if (hit) {
    hit->Distance = best;
    hit->Point = VectorCombine(origin, dir, 1.0f, best);
    // Turns the leaf-order slot back into the caller's triangle number, the one ObjectOfTriangle
    // expects.
    hit->TriangleIndex = FTriangleIds[static_cast<size_t>(bestSlot)];
    // In corner order: u 0.25 and v 0.5 give 0.25, 0.25, 0.5, which add up to 1.
    hit->Weights = {1.0f - bestU - bestV, bestU, bestV};
  }
  return true;
}

// An index out of range gives a default box. TriangleCount is 0 for an inner node, not the total
// below it.
TRayCastMesh::TNodeBox TRayCastMesh::NodeBox(int32_t index) const {
  TNodeBox box;
  if (index < 0 || index >= NodeCount()) return box;
  const TNode& node = FNodes[static_cast<size_t>(index)];
  box.Min = {node.Min[0], node.Min[1], node.Min[2]};
  box.Max = {node.Max[0], node.Max[1], node.Max[2]};
  box.TriangleCount = node.Count;
  return box;
}
