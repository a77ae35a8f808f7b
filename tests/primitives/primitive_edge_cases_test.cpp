// What single shapes must get right: face bits, options that leave parts out, angles, caps and
// seams.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "primitive_test_support.h"

using namespace primtest;

namespace {

// One entry per triangle in the order the builder emitted them, read from the first face group
// only, so a face made of two triangles shows its bit twice in a row.
std::vector<uint32_t> SmoothBits(const TMeshA& Mesh) {
  std::vector<uint32_t> Bits;
  for (const TTrigA& t : Mesh.FaceG[0].FgTrig) Bits.push_back(uint32_t{t.SmoothGroups});
  return Bits;
}

TEST(PrimitiveBox, FacesInOrderWithOneBitEachAndChecksLeaveThemOut) {
  // Comparing the whole vector pins three things at once: 12 triangles, two for each face, and the
  // order of the faces, with the bit doubling from 1 for the first face to 32 for the sixth.
  EXPECT_EQ(SmoothBits(Build(TPrimType::Box, Defaults(TPrimType::Box))),
            (std::vector<uint32_t>{1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32}));
  // Check k leaves out the face with this bit: 1 "No Top" the Z+ face, 2 "No Bottom" Z-,
  // 3 "No Front" X+, 4 "No Back" X-, 5 "No Left" Y-, 6 "No Right" Y+.
  const std::pair<int, uint32_t> Skips[] = {{1, 8}, {2, 1}, {3, 16}, {4, 4}, {5, 2}, {6, 32}};
  for (const auto& [Check, Bit] : Skips) {
    for (bool Invert : {false, true}) {
      TPrimParams P = Defaults(TPrimType::Box);
      P.Checks[static_cast<size_t>(Check)] = true;
      // Leaving a face out has to work with either winding, so each check is tried with Invert off
      // and on.
      P.Checks[0] = Invert;
      const TMeshA Mesh = Build(TPrimType::Box, P);
      // All eight corners stay, because each corner also belongs to two faces that are still
      // there. Only the two triangles of the left-out face go, 12 - 2 = 10.
      EXPECT_EQ(Mesh.Points.size(), 8u);
      const std::vector<uint32_t> Bits = SmoothBits(Mesh);
      EXPECT_EQ(Bits.size(), 10u);
      EXPECT_EQ(std::count(Bits.begin(), Bits.end(), Bit), 0) << "check " << Check;
    }
  }
}

TEST(PrimitiveBox, EachFaceLiesOnItsSide) {
  // The normal of each face's triangles points along the axis its bit names.
  const std::pair<uint32_t, TAffineVector> Sides[] = {{1, {0, 0, -1}}, {2, {0, -1, 0}},
                                                      {4, {-1, 0, 0}}, {8, {0, 0, 1}},
                                                      {16, {1, 0, 0}}, {32, {0, 1, 0}}};
  const TMeshA Mesh = Build(TPrimType::Box, Defaults(TPrimType::Box));
  for (const TTrigA& t : Mesh.FaceG[0].FgTrig) {
    const TAffineVector a = Mesh.Points[static_cast<size_t>(t.P0)].Position(),
                        b = Mesh.Points[static_cast<size_t>(t.P1)].Position(),
                        c = Mesh.Points[static_cast<size_t>(t.P2)].Position();
    const TAffineVector u{b[0] - a[0], b[1] - a[1], b[2] - a[2]},
        v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The cross product of two edges is as long as twice the triangle's area. Half a unit square
    // gives 2 * 0.5 = 1, so n can be compared with a unit axis without normalising it. Its sign
    // follows the corner order, so a reversed winding fails too.
    const TAffineVector n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                          u[0] * v[1] - u[1] * v[0]};
    for (const auto& [Bit, Axis] : Sides) {
      if (t.SmoothGroups != Bit) continue;
      for (size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(n[k], Axis[k]) << "bit " << Bit;
    }
  }
}

TEST(PrimitiveTetrahedron, OneFaceLeftOnEitherPointSet) {
  for (bool OnSide : {false, true}) {
    TPrimParams P = Defaults(TPrimType::Tetraedr);
    // Check 1 chooses between the two point sets; checks 2 to 4 leave out three of the four faces,
    // so that one triangle is left to look at.
    P.Checks[1] = OnSide;
    P.Checks[2] = P.Checks[3] = P.Checks[4] = true;
    const TMeshA Mesh = Build(TPrimType::Tetraedr, P);
    ASSERT_EQ(Mesh.FaceG[0].FgTrig.size(), 1u);
    const TTrigA t = Mesh.FaceG[0].FgTrig[0];
    EXPECT_EQ(uint32_t{t.SmoothGroups}, 8u);
    // The corners are the same for both point sets: check 1 changes where the points lie, not how
    // the faces name them.
    EXPECT_EQ(int32_t{t.P0}, 1);
    EXPECT_EQ(int32_t{t.P1}, 3);
    EXPECT_EQ(int32_t{t.P2}, 0);
  }
  TPrimParams P = Defaults(TPrimType::Tetraedr);
  P.Checks[1] = true;
  const TMeshA Side = Build(TPrimType::Tetraedr, P);
  // In this set the three base points lie at Z -0.5 and point 3 is 0.6546185 above them, at about
  // 0.1546, so the solid does not reach up to +0.5.
  EXPECT_NEAR(Side.Points[3].Z, -0.5f + 0.6546185f, 1e-6f);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Side.Points[static_cast<size_t>(i)].Z, -0.5f);
}

TEST(PrimitivePyramid, AlignXActsOnZ) {
  TPrimParams P = Defaults(TPrimType::Pyramid);
  // With this value the base sits on Z = 0 and the tip at 1, while X and Y keep their range of
  // half a unit to each side, as the bounds below show.
  P.Ints[0] = 1;
  const TMeshA Mesh = Build(TPrimType::Pyramid, P);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Mesh.Points[static_cast<size_t>(i)].Z, 0);
  EXPECT_FLOAT_EQ(Mesh.Points[4].Z, 1);
  const TBounds B = BoundsOf(Mesh);
  EXPECT_FLOAT_EQ(B.Min[0], -0.5f);
  EXPECT_FLOAT_EQ(B.Max[1], 0.5f);
}

TEST(PrimitiveDisk, PolygonFanWithDiscMapping) {
  TPrimParams P = Defaults(TPrimType::Disk);
  P.Ints[0] = 3;
  const TMeshA Mesh = Build(TPrimType::Disk, P);
  // A polygon of n points fans into n - 2 triangles, so three slices give a single one. Its
  // corners run 2, 1, 0, against the order of the points.
  ASSERT_EQ(Mesh.FaceG[0].FgTrig.size(), 1u);
  const TTrigA t = Mesh.FaceG[0].FgTrig[0];
  EXPECT_EQ(int32_t{t.P0}, 2);
  EXPECT_EQ(int32_t{t.P1}, 1);
  EXPECT_EQ(int32_t{t.P2}, 0);
  // Point 0 lies on the Y+ axis: angles start there and not on X+.
  EXPECT_FLOAT_EQ(Mesh.Points[0].Y, 0.5f);
  const TMeshA Round = Build(TPrimType::Disk, Defaults(TPrimType::Disk));
  ASSERT_EQ(Round.Textr1[0].size(), 16u);
  for (size_t i = 0; i < 16; ++i) {
    const TTexturPoint& tx = Round.Textr1[0][i];
    const TPointA& p = Round.Points[i];
    // The disc's radius is 0.5, so a texture point is simply the position moved by (0.5, 0.5). The
    // rim point (0, 0.5), for example, maps to (0.5, 1).
    EXPECT_NEAR(std::hypot(tx.U - 0.5f, tx.V - 0.5f), 0.5f, 1e-6f);
    // The texture follows the point round the disc.
    EXPECT_NEAR(tx.U - 0.5f, p.X, 1e-6f);
    EXPECT_NEAR(tx.V - 0.5f, p.Y, 1e-6f);
  }
  EXPECT_GT(Round.FaceG[0].FgTrig.size(), 0u);
}

TEST(PrimitiveDisk, RingsWithARotationAngleMakeASector) {
  TPrimParams P = Defaults(TPrimType::Disk);
  // Check 1 switches from the plain polygon to rings about a centre point, here two rings over 90
  // degrees.
  P.Checks[1] = true;
  P.Ints[1] = 2;
  P.Floats[1] = 90;
  const TMeshA Mesh = Build(TPrimType::Disk, P);
  // An open arc of 16 segments needs 17 points on each ring, since its end does not meet its
  // start: 1 + 2 * 17 = 35. The inner ring is a fan of 16 triangles and the outer one 16 quads, or
  // 32 triangles.
  EXPECT_EQ(Mesh.Points.size(), 1u + 2 * 17);
  EXPECT_EQ(Mesh.FaceG[0].FgTrig.size(), 16u + 32);
  for (const TPointA& p : Mesh.Points) {
    EXPECT_GE(float{p.X}, -1e-6f);
    EXPECT_GE(float{p.Y}, -1e-6f);
  }
  // The sweep runs from Y+ towards X+, so after 90 degrees the last rim point is at X 0.5.
  EXPECT_NEAR(Mesh.Points.back().X, 0.5f, 1e-6f);
}

TEST(PrimitiveCylinder, NoCenterGivesTwoDiscsAtTheEnds) {
  TPrimParams P = Defaults(TPrimType::Cylinder);
  P.Checks[3] = true;
  const TMeshA Mesh = Build(TPrimType::Cylinder, P);
  // Each disc has 18 rim points and a centre of its own, and 18 triangles. Nothing joins the two.
  EXPECT_EQ(Mesh.Points.size(), 2u * 19);
  EXPECT_EQ(Mesh.FaceG[0].FgTrig.size(), 2u * 18);
  for (const TPointA& p : Mesh.Points) EXPECT_NEAR(std::fabs(p.Z), 0.5f, 1e-6f);
  // Both discs face away from each other.
  EXPECT_GT(SignedVolume(Mesh), 0);
}

TEST(PrimitiveCylinder, AZeroUpRadiusMeetsAtTheApex) {
  TPrimParams P = Defaults(TPrimType::Cylinder);
  P.Floats[2] = 0;
  const TMeshA Mesh = Build(TPrimType::Cylinder, P);
  // The top centre and the top ring are single points; no band joins them.
  EXPECT_EQ(Mesh.Points.size(), 1u + 1 + 4 * 18 + 1);
  // Four stacks have five rings. The lower four keep 18 points, and the fifth shrinks to one. That
  // makes a bottom fan of 18, three full bands of 36 and a last band of 18 that runs to the tip.
  EXPECT_EQ(Mesh.FaceG[0].FgTrig.size(), 18u + 3 * 36 + 18);
  EXPECT_TRUE(IsClosed(Mesh, true));
}

TEST(PrimitiveCylinder, Width2StretchesAlongY) {
  TPrimParams P = Defaults(TPrimType::Cylinder);
  const TMeshA Plain = Build(TPrimType::Cylinder, P);
  P.Floats[4] = 0.25f;
  const TMeshA Wide = Build(TPrimType::Cylinder, P);
  ASSERT_EQ(Plain.Points.size(), Wide.Points.size());
  for (size_t i = 0; i < Plain.Points.size(); ++i) {
    const float y = Plain.Points[i].Y;
    // Every point moves 0.25 away from the line Y = 0 on its own side, so 0.5 becomes 0.75 and
    // -0.5 becomes -0.75. Points on the line stay. The tolerance keeps rounding noise around 0
    // from being taken for a side.
    const float Expected = y > 1e-6f ? y + 0.25f : y < -1e-6f ? y - 0.25f : y;
    EXPECT_FLOAT_EQ(Wide.Points[i].Y, Expected);
    EXPECT_FLOAT_EQ(Wide.Points[i].X, Plain.Points[i].X);
  }
  EXPECT_NEAR(BoundsOf(Wide).Max[1], 0.75f, 1e-6f);
}

TEST(PrimitiveAnnulus, Width2MovesTheHalvesApart) {
  TPrimParams P = Defaults(TPrimType::Annulus);
  P.Ints[0] = 16;  // points at 90 and 270 degrees, on the line Y = 0
  P.Floats[6] = 0.2f;
  const TMeshA Mesh = Build(TPrimType::Annulus, P);
  const TBounds B = BoundsOf(Mesh);
  // The outer radius of 0.5 plus the shift of 0.2.
  EXPECT_NEAR(B.Max[1], 0.7f, 1e-6f);
  EXPECT_NEAR(B.Min[1], -0.7f, 1e-6f);
  int OnAxis = 0;
  for (const TPointA& p : Mesh.Points) {
    // A point is either on the line or has been moved by at least 0.2, so no point may lie in
    // between. OnAxis makes sure the case of points left on the line really occurred.
    EXPECT_FALSE(std::fabs(p.Y) > 1e-6f && std::fabs(p.Y) < 0.2f) << float{p.Y};
    OnAxis += std::fabs(p.Y) <= 1e-6f;
  }
  EXPECT_GT(OnAxis, 0);
}

TEST(PrimitiveCone, NoTopIsAFlatDiscAtTheBottom) {
  TPrimParams P = Defaults(TPrimType::Cone);
  P.Checks[1] = true;
  P.Ints[2] = 3;
  const TMeshA Mesh = Build(TPrimType::Cone, P);
  // Three rings of 16 points and one centre, 49 in all, every one of them at the height of the
  // base.
  EXPECT_EQ(Mesh.Points.size(), 3u * 16 + 1);
  for (const TPointA& p : Mesh.Points) EXPECT_FLOAT_EQ(p.Z, -0.5f);
  EXPECT_NEAR(BoundsOf(Mesh).Max[1], 0.5f, 1e-6f);
}

TEST(PrimitiveSphere, PolesAndSeamShareTheirPointsButNotTheirTexturePoints) {
  const TMeshA Mesh = Build(TPrimType::Sphere, Defaults(TPrimType::Sphere));
  int North = 0, South = 0;
  for (const TPointA& p : Mesh.Points) {
    North += std::fabs(p.Z - 0.5f) < 1e-6f;
    South += std::fabs(p.Z + 0.5f) < 1e-6f;
  }
  EXPECT_EQ(North, 1);
  EXPECT_EQ(South, 1);
  for (size_t i = 0; i < Mesh.Points.size(); ++i)
    for (size_t j = i + 1; j < Mesh.Points.size(); ++j) {
      const TPointA &a = Mesh.Points[i], &b = Mesh.Points[j];
      // Each pair of points is compared, so a seam or pole point stored twice fails here. ASSERT
      // stops at the first pair instead of reporting them all.
      ASSERT_GT(std::fabs(a.X - b.X) + std::fabs(a.Y - b.Y) + std::fabs(a.Z - b.Z), 1e-4f);
    }
  // The seam's corners name the same points with U 0 on one side and U 1 on the other.
  std::set<float> SeamU;
  for (const TTrigA& t : Mesh.FaceG[0].FgTrig)
    for (int k = 0; k < 3; ++k) {
      // The seam runs down the Y- side, where X is 0. The bound on Y keeps the poles out: they
      // have X 0 as well, but their U values are not those of the seam.
      const TPointA& p = Mesh.Points[static_cast<size_t>(t.Corner(k))];
      if (std::fabs(p.X) < 1e-6f && p.Y < -1e-3f)
        SeamU.insert(float{Mesh.Textr1[0][static_cast<size_t>(t.TexInd[0][k])].U});
    }
  EXPECT_EQ(SeamU, (std::set<float>{0.0f, 1.0f}));
}

TEST(PrimitiveSphere, CapsOfTheTwoTypes) {
  struct TCase {
    int Top;
    uint32_t Bits;
    float CentreZ;
  };
  // Both caps close the sphere cut at latitude 60. Type 2 is a flat disc at the height of the cut,
  // 0.5 * sin 60 = 0.4330127, without a smoothing bit. Type 1 runs down to the sphere's centre at
  // Z 0 and has bit 2.
  const TCase Cases[] = {{2, 0, 0.5f * 0.8660254f}, {1, 2, 0}};
  for (const TCase& c : Cases) {
    TPrimParams P = Defaults(TPrimType::Sphere);
    P.Floats[2] = 60;
    P.Ints[5] = c.Top;
    const TMeshA Mesh = Build(TPrimType::Sphere, P);
    // The cap is emitted first: a fan of 16 about the centre.
    const auto& Trigs = Mesh.FaceG[0].FgTrig;
    for (size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(uint32_t{Trigs[i].SmoothGroups}, c.Bits);
      EXPECT_EQ(int32_t{Trigs[i].P0}, int32_t{Trigs[0].P0});
    }
    EXPECT_NEAR(Mesh.Points[static_cast<size_t>(Trigs[0].P0)].Z, c.CentreZ, 1e-6f);
    // Triangle 16 is the first after the cap and already belongs to the surface, which keeps bit 1
    // whatever the cap has.
    EXPECT_EQ(uint32_t{Trigs[16].SmoothGroups}, 1u);
    // Closed with the cap.
    EXPECT_TRUE(IsClosed(Mesh));
    EXPECT_GT(SignedVolume(Mesh), 0);
  }
  // At the default bottom latitude of -90 there is no cap to make.
  TPrimParams P = Defaults(TPrimType::Sphere);
  P.Ints[6] = 1;
  // The full sphere of 16 by 16 has two pole fans of 16 triangles and 14 bands of 32, 32 + 448 =
  // 480, so the cap option has added nothing.
  EXPECT_EQ(Build(TPrimType::Sphere, P).FaceG[0].FgTrig.size(), 480u);
}

TEST(PrimitiveSphere, TheRotationAngleIsAnEndAngle) {
  TPrimParams P = Defaults(TPrimType::Sphere);
  P.Floats[0] = 90;
  // If 180 were the size of the sweep, the surface would run on to longitude 270 and reach
  // negative coordinates, which the loop below would catch.
  P.Floats[1] = 180;
  const TMeshA Mesh = Build(TPrimType::Sphere, P);
  // Longitudes 90..180 only: a quarter of the sphere.
  for (const TPointA& p : Mesh.Points) {
    EXPECT_GE(float{p.X}, -1e-6f);
    EXPECT_GE(float{p.Y}, -1e-6f);
  }
  EXPECT_NEAR(BoundsOf(Mesh).Max[0], 0.5f, 1e-6f);
  EXPECT_NEAR(BoundsOf(Mesh).Max[1], 0.5f, 1e-6f);
}

TEST(PrimitiveCapsule, InvertAlsoHalfStepsTheRings) {
  TPrimParams P = Defaults(TPrimType::Capsule);
  const TMeshA Plain = Build(TPrimType::Capsule, P);
  P.Checks[0] = true;
  const TMeshA Inverted = Build(TPrimType::Capsule, P);
  ASSERT_EQ(Plain.Points.size(), Inverted.Points.size());
  // The first ring after the pole (its radius below 0: it starts across the axis): the plain
  // one on the axis, the inverted one half a segment (11.25 degrees) round.
  const TPointA a = Plain.Points[1], b = Inverted.Points[1];
  // atan2(X, Y) measures from the Y+ axis, so the Y- side is at pi. Rounding may give it as +pi or
  // -pi, hence fabs.
  EXPECT_NEAR(std::fabs(std::atan2(a.X, a.Y)), 3.14159265, 1e-5);
  EXPECT_NEAR(std::fabs(std::atan2(b.X, b.Y)), 3.14159265 - 3.14159265 / 16, 1e-5);
  EXPECT_NEAR(BoundsOf(Plain).Max[2], 0.625f, 1e-6f);
}

TEST(PrimitiveTorus, HalfTubeIsAnOpenGutter) {
  TPrimParams P = Defaults(TPrimType::Torus);
  P.Floats[3] = 0;
  P.Floats[4] = 180;
  const TMeshA Mesh = Build(TPrimType::Torus, P);
  // Tube angles 0 to 180 keep just the upper half of the tube, so nothing lies below Z 0 and the
  // long edges stay open.
  for (const TPointA& p : Mesh.Points) EXPECT_GE(float{p.Z}, -1e-6f);
  EXPECT_FALSE(IsClosed(Mesh, true));
  // The tube of the default torus: radius 0.25 about radius 0.5.
  const TBounds B = BoundsOf(Build(TPrimType::Torus, Defaults(TPrimType::Torus)));
  EXPECT_NEAR(B.Max[0], 0.75f, 1e-5f);
  EXPECT_NEAR(B.Max[2], 0.25f, 1e-5f);
}

TEST(PrimitiveTorus, StylesPutTheTubeInsideOrOutsideRadiusHalf) {
  // The tube has radius 0.25. With its centre line on radius 0.5 it reaches 0.75, lying inside it
  // reaches 0.5, and lying outside it reaches 0.5 + 2 * 0.25 = 1.
  const std::pair<int, float> Cases[] = {{0, 0.75f}, {1, 0.5f}, {2, 1.0f}};
  for (const auto& [Style, Outer] : Cases) {
    TPrimParams P = Defaults(TPrimType::Torus);
    P.Ints[2] = Style;
    EXPECT_NEAR(BoundsOf(Build(TPrimType::Torus, P)).Max[1], Outer, 1e-5f) << Style;
  }
}

}  // namespace
