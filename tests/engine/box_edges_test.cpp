// The edges of a box as line segments.

#include "engine/box_edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

TEST(BoxEdges, AreTheTwelveEdgesOfTheBox) {
  // A box off the origin, and the unit cube round it that the physics preview draws.
  const std::pair<TAffineVector, TAffineVector> Boxes[] = {
      {{0, 0, 0}, {1, 2, 3}}, {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}};
  for (const auto& [Min, Max] : Boxes) {
    std::vector<TAffineVector> P{{9, 9, 9}};
    AppendBoxEdges(Min, Max, P);
    ASSERT_EQ(P.size(), 25u);  // appended after what was there
    EXPECT_EQ(P[0], (TAffineVector{9, 9, 9}));
    std::set<std::pair<TAffineVector, TAffineVector>> Edges;
    for (size_t I = 1; I < P.size(); I += 2) {
      int Differ = 0;
      for (int A = 0; A < 3; ++A) {
        Differ += P[I][A] != P[I + 1][A];
        // Every point is a corner.
        EXPECT_TRUE(P[I][A] == Min[A] || P[I][A] == Max[A]);
      }
      EXPECT_EQ(Differ, 1);  // along one axis
      Edges.insert(std::minmax(P[I], P[I + 1]));
    }
    EXPECT_EQ(Edges.size(), 12u);
  }
}

}  // namespace
