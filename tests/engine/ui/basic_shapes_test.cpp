// Ray intersection of the basic solids, in world space through their placement.
#include "engine/render/basic_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks ray hits on the basic solids in two ways. A table of cases, one solid and one ray each,
// runs through a single loop that compares the hit flag and, for hits, the point and the outward
// normal. A second test hangs one cylinder under a moved parent and scales it, so the expected
// numbers also depend on the placement chain. Both compare vectors through the same per-axis
// helper.
struct TRayCase {
  std::string Name;
  // A factory rather than a finished shape: the braced list copies its rows into the vector, and a
  // unique_ptr could not be copied.
  std::function<std::unique_ptr<TGLBasicShape>()> Make;
  // Vector need not have unit length: the plane row uses (0, 0, -2) and still expects the exact
  // point.
  TAffineVector Start, Vector;
  bool Hit;
  // Left empty in rows that expect a miss, since the loop skips them before reading either.
  TAffineVector Point, Normal;
};

// Top and Bottom are latitudes in degrees, so (0, -90) keeps the lower half and (90, 0) the upper.
std::unique_ptr<TGLBasicShape> Sphere(float Top = 90, float Bottom = -90) {
  auto S = std::make_unique<TGLSphere>();
  S->Top = Top;
  S->Bottom = Bottom;
  return S;
}

// Different radii make a cone: with 0 above and 1 below, the radius halfway up is 0.5 and the side
// normal tilts up to (1, 1, 0) / sqrt(2).
std::unique_ptr<TGLBasicShape> Cylinder(float Top, float Bottom, bool Caps) {
  auto C = std::make_unique<TGLCylinder>();
  C->TopRadius = Top;
  C->BottomRadius = Bottom;
  C->TopCap = C->BottomCap = Caps;
  return C;
}

void ExpectNear(const TAffineVector& A, const TAffineVector& B, const std::string& What) {
  for (int K = 0; K < 3; ++K) EXPECT_NEAR(A[K], B[K], 2e-3f) << What << " [" << K << "]";
}

TEST(BasicShapesRayCast, EachSolidAnswersInItsOwnSpace) {
  // Normals point out of the solid even when the ray strikes from within, as in the inside box and
  // the open half sphere. The cone runs along Z from radius 0.5 at z = -0.5 to its apex at z =
  // 0.5, so at z = 0.25 the radius is 0.5 * 0.25 = 0.125.
  const std::vector<TRayCase> Cases = {
      {"sphere front",
       [] { return Sphere(); },
       {0, 0, 5},
       {0, 0, -1},
       true,
       {0, 0, 0.5f},
       {0, 0, 1}},
      {"sphere miss", [] { return Sphere(); }, {0, 0.6f, 5}, {0, 0, -1}, false, {}, {}},
      // The lower half only: a ray over the equator passes through the open top.
      {"upper cut sphere from above",
       [] { return Sphere(0, -90); },
       {0, 5, 0},
       {0, -1, 0},
       true,
       {0, -0.5f, 0},
       {0, -1, 0}},
      {"upper half from above",
       [] { return Sphere(90, 0); },
       {0, 5, 0},
       {0, -1, 0},
       true,
       {0, 0.5f, 0},
       {0, 1, 0}},
      {"box side",
       [] { return std::make_unique<TGLCube>(); },
       {5, 0.2f, 0},
       {-1, 0, 0},
       true,
       {0.5f, 0.2f, 0},
       {1, 0, 0}},
      {"box from inside",
       [] { return std::make_unique<TGLCube>(); },
       {0, 0, 0},
       {0, 1, 0},
       true,
       {0, 0.5f, 0},
       {0, 1, 0}},
      {"plane",
       [] { return std::make_unique<TGLPlane>(); },
       {0.1f, 0.1f, 3},
       {0, 0, -2},
       true,
       {0.1f, 0.1f, 0},
       {0, 0, 1}},
      {"plane beside",
       [] { return std::make_unique<TGLPlane>(); },
       {0.6f, 0, 3},
       {0, 0, -1},
       false,
       {},
       {}},
      {"cylinder side",
       [] { return Cylinder(0.5f, 0.5f, true); },
       {5, 0.3f, 0},
       {-1, 0, 0},
       true,
       {0.5f, 0.3f, 0},
       {1, 0, 0}},
      {"cylinder cap",
       [] { return Cylinder(0.5f, 0.5f, true); },
       {0.1f, 5, 0},
       {0, -1, 0},
       true,
       {0.1f, 0.5f, 0},
       {0, 1, 0}},
      // Without caps the ray runs down the tube and meets nothing.
      {"open tube along its axis",
       [] { return Cylinder(0.5f, 0.5f, false); },
       {0.1f, 5, 0},
       {0, -1, 0},
       false,
       {},
       {}},
      {"cut cone side",
       [] { return Cylinder(0, 1, false); },
       {5, 0, 0},
       {-1, 0, 0},
       true,
       {0.5f, 0, 0},
       {0.707107f, 0.707107f, 0}},
      {"cone base",
       [] { return std::make_unique<TGLCone>(); },
       {0, 0, -5},
       {0, 0, 1},
       true,
       {0, 0, -0.5f},
       {0, 0, -1}},
      {"cone side near apex",
       [] { return std::make_unique<TGLCone>(); },
       {5, 0, 0.25f},
       {-1, 0, 0},
       true,
       {0.125f, 0, 0.25f},
       {0.894427f, 0, 0.447214f}},
      {"torus tube",
       [] { return std::make_unique<TGLTorus>(); },
       {5, 0, 0},
       {-1, 0, 0},
       true,
       {0.5f, 0, 0},
       {1, 0, 0}},
      // Through the hole along the axis.
      {"torus hole",
       [] { return std::make_unique<TGLTorus>(); },
       {0, 0, 5},
       {0, 0, -1},
       false,
       {},
       {}},
      {"torus top",
       [] { return std::make_unique<TGLTorus>(); },
       {0, 0.4f, 5},
       {0, 0, -1},
       true,
       {0, 0.4f, 0.1f},
       {0, 0, 1}},
      {"zero direction", [] { return Sphere(); }, {0, 0, 5}, {0, 0, 0}, false, {}, {}},
  };
  for (const TRayCase& C : Cases) {
    const auto Shape = C.Make();
    TShapeRayHit Hit;
    // ASSERT ends the whole test at the first wrong flag, so Hit is never compared after an
    // unexpected miss.
    ASSERT_EQ(Shape->RayCastIntersect(C.Start, C.Vector, Hit), C.Hit) << C.Name;
    if (!C.Hit) continue;
    ExpectNear(Hit.Point, C.Point, C.Name + " point");
    ExpectNear(Hit.Normal, C.Normal, C.Name + " normal");
  }
}

TEST(BasicShapesRayCast, PlacementAndScaleOfTheParentsCount) {
  TGLDummyCube Root;
  auto* Frame = Root.AddNewChild<TGLDummyCube>();
  Frame->SetPosition(10, 0, 0);
  auto* Cyl = Frame->AddNewChild<TGLCylinder>();
  // Lying along X, twice as thick: radius 1, length 1.
  Cyl->Up = {1, 0, 0};
  Cyl->Direction = {0, 0, 1};
  // Scale acts on the cylinder's own axes: its Y is the length, now along world X, so only the
  // radius doubles, 0.5 to 1.
  Cyl->Scale = {2, 1, 2};
  TShapeRayHit Hit;
  ASSERT_TRUE(Cyl->RayCastIntersect({10, 5, 0}, {0, -1, 0}, Hit));
  ExpectNear(Hit.Point, {10, 1, 0}, "side");
  ExpectNear(Hit.Normal, {0, 1, 0}, "side normal");
  // At y = 0.2 the ray lies within the radius, so it meets the end cap at x = 10 + 0.5.
  ASSERT_TRUE(Cyl->RayCastIntersect({20, 0.2f, 0}, {-1, 0, 0}, Hit));
  ExpectNear(Hit.Point, {10.5f, 0.2f, 0}, "cap");
  // A flat scale has no inverse: nothing is hit, nothing is NaN.
  Cyl->Scale = {0, 1, 1};
  EXPECT_FALSE(Cyl->RayCastIntersect({10, 5, 0}, {0, -1, 0}, Hit));
  // The free function takes other scene objects too and reports no hit for one that is not a basic
  // solid.
  TGLDummyCube NotAShape;
  EXPECT_FALSE(BasicShapeRayCast(NotAShape, {0, 0, 5}, {0, 0, -1}, Hit));
}

}  // namespace
