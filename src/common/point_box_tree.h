#pragma once

// A box tree over a set of point ids, the shared skeleton of the nearest-point and farthest-pair
// searches: each node holds the bounding box of its points (Ids[Lo..Hi)) and its two halves,
// split at the median of the box's longest axis; a leaf holds at most LeafSize points. The
// searches walk Nodes themselves (node 0 is the root).

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/vector_types.h"

template <class TPositionOf>
class TPointBoxTree {
 public:
  struct TNode {
    TAffineVector Min, Max;
    int32_t Lo, Hi;
    // Children, -1 for a leaf.
    int32_t Left = -1, Right = -1;
  };
  static constexpr int32_t LeafSize = 8;

  // PositionOf(Id) gives a point's position; Ids are reordered into the tree's order.
  TPointBoxTree(std::vector<int32_t> PointIds, TPositionOf PositionOf)
      : Ids(std::move(PointIds)), FPositionOf(std::move(PositionOf)) {
    if (!Ids.empty()) Build(0, static_cast<int32_t>(Ids.size()));
  }

  std::vector<int32_t> Ids;
  std::vector<TNode> Nodes;

 private:
  TAffineVector Position(int32_t Id) const { return FPositionOf(Id); }

  int32_t Build(int32_t Lo, int32_t Hi) {
    const TAffineVector f = Position(Ids[static_cast<size_t>(Lo)]);
    TNode n{f, f, Lo, Hi};
    for (int32_t i = Lo; i < Hi; ++i) {
      const TAffineVector q = Position(Ids[static_cast<size_t>(i)]);
      for (size_t k = 0; k < 3; ++k) {
        n.Min[k] = std::min(n.Min[k], q[k]);
        n.Max[k] = std::max(n.Max[k], q[k]);
      }
    }
    const auto Index = static_cast<int32_t>(Nodes.size());
    Nodes.push_back(n);
    if (Hi - Lo <= LeafSize) return Index;
    size_t Axis = 0;
    for (size_t k = 1; k < 3; ++k)
      if (n.Max[k] - n.Min[k] > n.Max[Axis] - n.Min[Axis]) Axis = k;
    const int32_t Mid = Lo + (Hi - Lo) / 2;
    std::nth_element(Ids.begin() + Lo, Ids.begin() + Mid, Ids.begin() + Hi,
                     [&](int32_t a, int32_t b) { return Position(a)[Axis] < Position(b)[Axis]; });
    const int32_t L = Build(Lo, Mid);
    const int32_t R = Build(Mid, Hi);
    Nodes[static_cast<size_t>(Index)].Left = L;
    Nodes[static_cast<size_t>(Index)].Right = R;
    return Index;
  }

  TPositionOf FPositionOf;
};
