#include "engine/ray_cast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/base_mesh.h"
#include "engine/vector_geometry.h"

namespace {

struct BruteHit {
  bool Hit = false;
  float Distance = 0;
  int32_t Triangle = -1;
};

BruteHit BruteForce(const TAffineVectorList& v, const TIntegerList& idx, TAffineVector o,
                    TAffineVector d, bool twoSided) {
  BruteHit best;
  d = VectorNormalize(d);
  for (int32_t t = 0; t < idx.Count() / 3; ++t) {
    float dist, u, w;
    if (!RayTriangleIntersect(o, d, v[idx[3 * t]], v[idx[3 * t + 1]], v[idx[3 * t + 2]], twoSided,
                              dist, u, w))
      continue;
    if (dist > 0 && (!best.Hit || dist < best.Distance)) best = {true, dist, t};
  }
  return best;
}

class RayCastRandom : public testing::TestWithParam<bool> {};

TEST_P(RayCastRandom, MatchesBruteForce) {
  const bool twoSided = GetParam();
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> pos(-10, 10), off(-1, 1);
  TAffineVectorList v;
  TIntegerList idx;
  for (int t = 0; t < 2000; ++t) {
    const TAffineVector c{pos(rng), pos(rng), pos(rng)};
    for (int k = 0; k < 3; ++k)
      idx.Add(v.Add(VectorAdd(c, TAffineVector{off(rng), off(rng), off(rng)})));
  }
  TRayCastMesh mesh;
  mesh.Build(v, idx);
  int hits = 0;
  for (int r = 0; r < 2000; ++r) {
    const TAffineVector o{pos(rng) * 1.5f, pos(rng) * 1.5f, pos(rng) * 1.5f};
    const TAffineVector target{pos(rng), pos(rng), pos(rng)};
    const TAffineVector d = VectorSubtract(target, o);
    const BruteHit want = BruteForce(v, idx, o, d, twoSided);
    TRayCastHit got;
    ASSERT_EQ(mesh.RayCast(o, d, got, twoSided), want.Hit) << r;
    EXPECT_EQ(mesh.Occluded(o, d, twoSided), want.Hit) << r;
    if (!want.Hit) continue;
    ++hits;
    EXPECT_NEAR(got.Distance, want.Distance, 1e-3f) << r;
    EXPECT_EQ(got.TriangleIndex, want.Triangle) << r;
    // The weights reproduce the hit point.
    const int32_t t = got.TriangleIndex;
    const TAffineVector p = VectorCombine3(v[idx[3 * t]], v[idx[3 * t + 1]], v[idx[3 * t + 2]],
                                           got.Weights[0], got.Weights[1], got.Weights[2]);
    EXPECT_NEAR(VectorDistance(p, got.Point), 0.0f, 1e-3f) << r;
  }
  EXPECT_GT(hits, 100);  // the test must exercise hits
}

INSTANTIATE_TEST_SUITE_P(Sides, RayCastRandom, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TwoSided" : "OneSided"; });

TEST(RayCast, SidesRangesAndDegenerateInput) {
  // One triangle in z = 0, front facing +Z.
  TAffineVectorList v{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  TIntegerList idx{0, 1, 2, 0, 1, 7 /* bad index: left out */};
  TRayCastMesh mesh;
  mesh.Build(v, idx);
  EXPECT_EQ(mesh.TriangleCount(), 2);
  TRayCastHit hit;
  ASSERT_TRUE(mesh.RayCast({0.25f, 0.25f, 5}, {0, 0, -2}, hit, false));
  EXPECT_FLOAT_EQ(hit.Distance, 5);
  EXPECT_EQ(hit.TriangleIndex, 0);
  EXPECT_NEAR(hit.Weights[1], 0.25f, 1e-6f);
  EXPECT_FALSE(mesh.RayCast({0.25f, 0.25f, -5}, {0, 0, 1}, hit, false));  // from behind
  EXPECT_TRUE(mesh.RayCast({0.25f, 0.25f, -5}, {0, 0, 1}, hit, true));
  EXPECT_FALSE(mesh.RayCast({0.25f, 0.25f, 5}, {0, 0, -1}, hit, true, 0, 4.5f));
  EXPECT_FALSE(mesh.RayCast({0.25f, 0.25f, 5}, {0, 0, 1}, hit));  // pointing away
  EXPECT_FALSE(mesh.RayCast({2, 2, 5}, {0, 0, -1}, hit));         // beside it
  EXPECT_FALSE(mesh.RayCast({0.25f, 0.25f, 5}, {0, 0, 0}, hit));  // no direction
  EXPECT_FALSE(mesh.RayCast({0.25f, 0.25f, 5}, {0, 0, NAN}, hit));
  // Parallel to the box's flat Z extent, starting on its plane: the slab test must not
  // turn 0 * inf into a miss of the box; the triangle itself is edge-on and missed.
  EXPECT_FALSE(mesh.RayCast({-1, 0.25f, 0}, {1, 0, 0}, hit));

  TRayCastMesh empty;
  empty.Build(TAffineVectorList{}, TIntegerList{});
  EXPECT_FALSE(empty.RayCast({0, 0, 0}, {1, 0, 0}, hit));
}

TEST(RayCast, HolderTrianglesMapBackToTheirObjects) {
  TGLFreeForm ff;
  for (float z : {0.0f, -2.0f}) {
    auto* mo = ff.MeshObjects.Add();
    mo->Vertices = {{0, 0, z}, {1, 0, z}, {0, 1, z}, {1, 1, z}};
    mo->Mode = momTriangleStrip;
  }
  TRayCastMesh mesh;
  mesh.Build(ff);
  EXPECT_EQ(mesh.TriangleCount(), 4);
  TRayCastHit hit;
  // The second strip triangle of the first object is (2, 1, 3) reversed: (1, 2, 3) wound as
  // drawn, so it faces +Z like the first.
  ASSERT_TRUE(mesh.RayCast({0.8f, 0.8f, 1}, {0, 0, -1}, hit, false));
  int32_t object, local;
  mesh.ObjectOfTriangle(hit.TriangleIndex, object, local);
  EXPECT_EQ(object, 0);
  EXPECT_EQ(local, 1);
  ASSERT_TRUE(mesh.RayCast({0.8f, 0.8f, -1}, {0, 0, -1}, hit, false));
  mesh.ObjectOfTriangle(hit.TriangleIndex, object, local);
  EXPECT_EQ(object, 1);
  EXPECT_FLOAT_EQ(hit.Distance, 1);
}

}  // namespace
