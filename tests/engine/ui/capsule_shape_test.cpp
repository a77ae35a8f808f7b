// The capsule solid: its body length, the latitude strips of its caps and its ray hits.
#include "engine/render/capsule_shape.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/vector_geometry.h"

TEST(CapsuleShape, CapStripsRunFromPoleToEquatorOnTheUnitSphere) {
  struct TCase {
    bool Top;
    float FirstY, LastY, FirstT, LastT;
  };
  for (const TCase& C : {TCase{true, 1, 0, 1, 0}, TCase{false, 0, -1, 1, 0}}) {
    const std::vector<TCapsuleCapVertex> V = CapsuleCapStrips(4, 8, C.Top);
    ASSERT_EQ(V.size(), 4u * 2 * 9);
    for (const TCapsuleCapVertex& P : V) {
      EXPECT_NEAR(VectorLength(P.Position), 1, 1e-5f);
      EXPECT_TRUE(C.Top ? P.Position[1] >= -1e-6f : P.Position[1] <= 1e-6f);
    }
    EXPECT_NEAR(V.front().Position[1], C.FirstY, 1e-6f);
    EXPECT_NEAR(V.back().Position[1], C.LastY, 1e-6f);
    EXPECT_EQ(V.front().T, C.FirstT);
    EXPECT_EQ(V.back().T, C.LastT);
    // The last longitude of a strip closes it where it began.
    EXPECT_NEAR(V[16].Position[0], V[0].Position[0], 1e-5f);
    EXPECT_NEAR(V[16].Position[2], V[0].Position[2], 1e-5f);
    EXPECT_EQ(V[16].S, 1);
  }
  EXPECT_TRUE(CapsuleCapStrips(0, 8, true).empty());
  EXPECT_TRUE(CapsuleCapStrips(4, 0, true).empty());
}

// A capsule of radius 0.5 and length 2 is 3 units tall: a ray down the axis meets its top at
// 1.5, a ray across the body meets it at the radius, a ray past the caps' ends misses.
TEST(CapsuleShape, HeightCountsBothCapsAndRaysHitItsSurface) {
  TGLCapsule Capsule;
  Capsule.TopRadius = Capsule.BottomRadius = 0.5f;
  Capsule.Height = 3;
  Capsule.SetStacks2(4);
  EXPECT_EQ(Capsule.Stacks2(), 4);
  EXPECT_EQ(CapsuleBodyLength(Capsule.Height, 0.5f, 0.5f), 2);
  struct TCase {
    TAffineVector Start, Vector;
    bool Hit;
    TAffineVector Point;
  };
  const TCase Cases[] = {
      {{0, 10, 0}, {0, -1, 0}, true, {0, 1.5f, 0}},
      {{0, -10, 0}, {0, 1, 0}, true, {0, -1.5f, 0}},
      {{5, 0.5f, 0}, {-1, 0, 0}, true, {0.5f, 0.5f, 0}},
      {{5, 1.2f, 0}, {-1, 0, 0}, true, {std::sqrt(0.25f - 0.04f), 1.2f, 0}},
      {{5, 1.6f, 0}, {-1, 0, 0}, false, {}},
      {{5, 0, 0}, {1, 0, 0}, false, {}},
  };
  for (const TCase& C : Cases) {
    TShapeRayHit Hit;
    ASSERT_EQ(BasicShapeRayCast(Capsule, C.Start, C.Vector, Hit), C.Hit);
    if (!C.Hit) continue;
    for (size_t I = 0; I < 3; ++I) EXPECT_NEAR(Hit.Point[I], C.Point[I], 1e-5f);
  }
}
