// The shapes as a whole: counts, closedness and winding, bounds and alignment, texture ranges
// and display normals, one table row per (type, parameters).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/smooth_normals.h"
#include "primitive_test_support.h"

using namespace primtest;

namespace {

// Builds primitives with chosen parameters and measures the resulting meshes against expected
// numbers. A table row holds a type, an optional change to its default parameters and the expected
// result; ParamsOf turns the row into parameters, Build makes a fresh mesh from them, and both
// ShapeTable tests run on each row. One checks counts, index and texture ranges and the size
// estimate, the other closedness and the sign of the volume. The remaining tests cover bounds,
// alignment, sphere radii and display normals with short lists of their own. No mesh is shared
// between tests, so their order does not matter.
struct TShapeCase {
  const char* Name;
  TPrimType Type;
  std::function<void(TPrimParams&)> Tweak;
  // Counted as built, before any welding: the Torus row expects 17 x 16 = 272 although its last
  // ring repeats the first.
  int Points;
  // A quick check for a new closed row without repeated points: a connected solid without holes
  // has 2 x points - 4 triangles (Box: 2 x 8 - 4 = 12), and one with a single hole through it has
  // 2 x points (NutFullCircle: 2 x 36 = 72).
  int Triangles;
  int TexPoints;  // -1: not checked
  // False is tested as well: such a mesh must fail IsClosed. A build without triangles counts as
  // open, which is why the rows expecting 0 triangles say false.
  bool Closed;
  bool Weld = false;  // closed once its repeated seam is welded
};

// The change is applied on top of the defaults, so a row depends on the default of every parameter
// it does not set. An empty Tweak is skipped, since calling an empty std::function throws. The
// result is a copy the caller may change further, as the inversion test does.
TPrimParams ParamsOf(const TShapeCase& c) {
  TPrimParams P = Defaults(c.Type);
  if (c.Tweak) c.Tweak(P);
  return P;
}

// The table is built once, on the first call, and returned by reference. Counts in a row belong to
// its exact parameters, so a changed default in the library shows up here as a wrong count.
const std::vector<TShapeCase>& ShapeCases() {
  static const std::vector<TShapeCase> Cases = {
      {"Box", TPrimType::Box, nullptr, 8, 12, 4, true},
      {"BoxNoTopNoBottom", TPrimType::Box, [](TPrimParams& p) { p.Checks[1] = p.Checks[2] = true; },
       8, 8, 4, false},
      {"Tetraedr", TPrimType::Tetraedr, nullptr, 4, 4, 4, true},
      {"TetraedrOnSide", TPrimType::Tetraedr, [](TPrimParams& p) { p.Checks[1] = true; }, 4, 4, 4,
       true},
      {"TetraedrOneFace", TPrimType::Tetraedr,
       [](TPrimParams& p) { p.Checks[2] = p.Checks[3] = p.Checks[4] = true; }, 4, 1, 4, false},
      {"Pyramid", TPrimType::Pyramid, nullptr, 5, 6, 5, true},
      {"Icosahedron", TPrimType::Icosahedron, nullptr, 12, 20, 3, true},
      {"Dodecahedron", TPrimType::Dodecahedron, nullptr, 20, 36, 5, true},
      {"Octaedr", TPrimType::Octaedr, nullptr, 6, 8, 3, true},
      {"Cuboctahedron", TPrimType::Cuboctahedron, nullptr, 12, 20, 7, true},
      {"Disk3", TPrimType::Disk, [](TPrimParams& p) { p.Ints[0] = 3; }, 3, 1, 3, false},
      {"Disk", TPrimType::Disk, nullptr, 16, 14, 16, false},
      // Side rows at V 0 and 0.5 (2 x 17), the disc row and its centre (17), four of them
      // coinciding with side points.
      {"DiskCentre", TPrimType::Disk, [](TPrimParams& p) { p.Checks[1] = true; }, 17, 16, 47,
       false},
      {"DiskCentreStacks2", TPrimType::Disk,
       [](TPrimParams& p) {
         // Two rings of 16 and the centre make 33 points; a fan of 16 and a band of 32 make 48
         // triangles. The extra stack adds one texture row of 17 to the 47 of DiskCentre, giving
         // 64.
         p.Checks[1] = true;
         p.Ints[1] = 2;
       },
       33, 48, 64, false},
      // 1 + 5 x 18 + 1 points; 18 + 4 x 36 + 18 triangles; five V rows of 19, the disc row
      // (the seam shared) and its centre, three of those on side points.
      {"Cylinder", TPrimType::Cylinder, nullptr, 92, 180, 111, true},
      {"StepsType0", TPrimType::Steps,
       [](TPrimParams& p) {
         // Three steps give a side outline of 8 corners: 2 x 8 = 16 points, and two caps of 6
         // triangles plus 8 walls of 2 make 28.
         p.Ints[0] = 3;
         p.Ints[1] = 0;
       },
       16, 28, 4, true},
      {"StepsType1", TPrimType::Steps,
       [](TPrimParams& p) {
         p.Ints[0] = 3;
         p.Ints[1] = 1;
       },
       16, 28, 4, true},
      {"StepsType2", TPrimType::Steps,
       [](TPrimParams& p) {
         p.Ints[0] = 3;
         p.Ints[1] = 2;
       },
       14, 20, 4, false},
      {"StepsType3", TPrimType::Steps, [](TPrimParams& p) { p.Ints[0] = 3; }, 18, 28, 4, false},
      // Below two steps the count is raised to two.
      {"StepsCount1", TPrimType::Steps,
       [](TPrimParams& p) {
         p.Ints[0] = 1;
         p.Ints[1] = 0;
       },
       12, 20, 4, true},
      {"StepsCountNegative", TPrimType::Steps,
       [](TPrimParams& p) {
         p.Ints[0] = -5;
         p.Ints[1] = 0;
       },
       12, 20, 4, true},
      {"Annulus", TPrimType::Annulus, nullptr, 180, 360, 111, true},
      {"AnnulusStacks1", TPrimType::Annulus, [](TPrimParams& p) { p.Ints[1] = 1; }, 72, 144, -1,
       true},
      // Apex, four side rings, the bottom centre ("Stacks down" 0 is built as 1).
      {"Cone", TPrimType::Cone, nullptr, 66, 128, -1, true},
      {"ConeNoTop", TPrimType::Cone, [](TPrimParams& p) { p.Checks[1] = true; }, 17, 16, -1, false},
      {"ConeNoBottom", TPrimType::Cone, [](TPrimParams& p) { p.Checks[2] = true; }, 65, 112, -1,
       false},
      {"Bobbin", TPrimType::Bobbin, nullptr, 128, 256, -1, true},
      {"Washer", TPrimType::Washer, nullptr, 128, 256, -1, true},
      {"WasherDoubleSide", TPrimType::WasherDoubleSide, nullptr, 192, 384, -1, true},
      // Poles shared (15 inner rings of 16 and two poles); the pole triangles dropped; 17 x 17
      // texture points, the seam's U 0 and U 1 apart.
      {"Sphere", TPrimType::Sphere, nullptr, 242, 480, 289, true},
      // Two poles and six rings of 16; two fans and five bands.
      {"Capsule", TPrimType::Capsule, nullptr, 98, 192, -1, true},
      {"Bushing", TPrimType::Bushing, nullptr, 96, 192, -1, true},
      // 17 tube rings of 16, the last repeating the first.
      {"Torus", TPrimType::Torus, nullptr, 272, 512, -1, true, true},
      // 13 + 7 + 13 + 7 ring points; caps of 12 + 6, walls of 24 and 12, two cut faces of 2.
      {"Nut", TPrimType::Nut, nullptr, 40, 76, -1, true},
      {"NutFullCircle", TPrimType::Nut, [](TPrimParams& p) { p.Floats[1] = 0; }, 36, 72, -1, true},
      {"NutSlices3Stacks3", TPrimType::Nut,
       [](TPrimParams& p) {
         p.Ints[0] = p.Ints[1] = 3;
         // Zero here gives the full circle, so no ring repeats its end point and the cut faces
         // vanish. With the default slices that turns 40 points into 2 x (12 + 6) = 36 and 76
         // triangles into 72; with three slices it leaves four rings of 3.
         p.Floats[1] = 0;
       },
       12, 24, -1, true},
      // Below 3 the counts are raised to 3.
      {"NutSlices0", TPrimType::Nut,
       [](TPrimParams& p) {
         p.Ints[0] = p.Ints[1] = 0;
         p.Floats[1] = 0;
       },
       12, 24, -1, true},
      // The top rings are still built for the walls; without the inner top ring the cut's
      // corner is a point of its own.
      {"NutNoTop", TPrimType::Nut, [](TPrimParams& p) { p.Checks[1] = true; }, 40, 58, -1, false},
      {"NutNoTopNoCenter", TPrimType::Nut,
       [](TPrimParams& p) { p.Checks[1] = p.Checks[3] = true; }, 29, 34, -1, false},
      {"NutCapsOnly", TPrimType::Nut, [](TPrimParams& p) { p.Checks[3] = p.Checks[4] = true; }, 40,
       40, -1, false},
      {"NutNothing", TPrimType::Nut,
       [](TPrimParams& p) {
         p.Checks[1] = p.Checks[2] = p.Checks[3] = p.Checks[4] = true;
         // The four switches alone would not empty the mesh: NutCapsOnly still has 40 triangles,
         // two caps of 18 and the 4 of the cut faces. The full circle removes the cut, and then no
         // points are expected either.
         p.Floats[1] = 0;
       },
       0, 0, 0, false},
      // Two half-turns of 9 rows of 17 points.
      {"Spring", TPrimType::Spring, nullptr, 306, 512, -1, false},
      {"SpringTurn0", TPrimType::Spring, [](TPrimParams& p) { p.Ints[3] = 0; }, 0, 0, 0, false},
      // Apex, nine rings of 12, bottom centre.
      {"Arrow", TPrimType::Arrow, nullptr, 110, 216, -1, true},
      {"ArrowStacksDown1", TPrimType::Arrow, [](TPrimParams& p) { p.Ints[2] = 1; }, 74, 144, -1,
       true},
      // Two apexes and thirteen rings of 16.
      {"Arrow2", TPrimType::Arrow2, nullptr, 210, 416, -1, true},
      // 14 and 28 segments a ring: five rings and two centres.
      {"Star", TPrimType::Star, nullptr, 72, 140, -1, true},
      {"GearWheel", TPrimType::GearWheel, nullptr, 142, 280, -1, true},
      {"Plane", TPrimType::Plane,
       [](TPrimParams& p) {
         // A grid of 3 x 2 cells has 4 x 3 = 12 points and 3 x 2 x 2 = 12 triangles. With both
         // counts 0, PlaneWidth0 expects what a single cell gives: 4 points and 2 triangles.
         p.Ints[0] = 3;
         p.Ints[1] = 2;
       },
       12, 12, 4, false},
      {"PlaneTexturation1", TPrimType::Plane,
       [](TPrimParams& p) {
         p.Ints[0] = 3;
         p.Ints[1] = 2;
         p.Ints[4] = 1;
       },
       12, 12, 4, false},
      {"PlaneTexturation2", TPrimType::Plane,
       [](TPrimParams& p) {
         p.Ints[0] = 3;
         p.Ints[1] = 2;
         // Values 2 and 3 expect 12 texture points, as many as the grid has points, where value 1
         // expects only 4.
         p.Ints[4] = 2;
       },
       12, 12, 12, false},
      {"PlaneTexturation3", TPrimType::Plane,
       [](TPrimParams& p) {
         p.Ints[0] = 3;
         p.Ints[1] = 2;
         p.Ints[4] = 3;
       },
       12, 12, 12, false},
      {"PlaneWidth0", TPrimType::Plane, [](TPrimParams& p) { p.Ints[0] = p.Ints[1] = 0; }, 4, 2, 4,
       false},
      {"Corner", TPrimType::Corner, nullptr, 6, 8, 4, true},
      {"CornerOnSide", TPrimType::Corner, [](TPrimParams& p) { p.Checks[1] = true; }, 6, 8, 4,
       true},
      {"CornerNoTop", TPrimType::Corner, [](TPrimParams& p) { p.Checks[2] = true; }, 6, 6, 4,
       false},
      {"CornerOnSideFrontAndRightOnly", TPrimType::Corner,
       [](TPrimParams& p) { p.Checks[1] = p.Checks[2] = p.Checks[3] = p.Checks[4] = true; }, 6, 3,
       4, false},
      {"CornerAllFacesOff", TPrimType::Corner,
       [](TPrimParams& p) {
         // With all five faces off the points go too. As long as one face is left, as in the rows
         // above, all 6 points are expected even if few triangles use them.
         for (size_t k = 2; k <= 6; ++k) p.Checks[k] = true;
       },
       0, 0, 0, false},
      // Faces 12, edges 12 x 2 x 8, corners 8 x (7 bands of 16 and the tip band of 8).
      {"RoundCube", TPrimType::RoundCube, nullptr, 584, 1164, -1, true, true},
      // Each edge one band of two, each corner a single triangle.
      {"RoundCubeSlices1", TPrimType::RoundCube, [](TPrimParams& p) { p.Ints[3] = 1; }, 24, 44, -1,
       true, true},
      {"RoundCubeType1", TPrimType::RoundCube, [](TPrimParams& p) { p.Ints[5] = 1; }, 450, 896, -1,
       true},
      {"LBeam", TPrimType::LBeam, nullptr, 12, 20, 11, true},
      {"CBeam", TPrimType::CBeam, nullptr, 16, 28, 15, true},
      {"OBeam", TPrimType::OBeam, nullptr, 16, 32, 16, true},
      {"HBeam", TPrimType::HBeam, nullptr, 24, 44, 16, true},
      {"TBeam", TPrimType::TBeam, nullptr, 16, 28, 12, true},
      {"OOBeam", TPrimType::OOBeam, nullptr, 32, 72, 16, true},
      {"OOOBeam", TPrimType::OOOBeam, nullptr, 40, 96, 16, true},
      {"OCBeam", TPrimType::OCBeam, nullptr, 36, 84, 16, true},
      {"OCCBeam", TPrimType::OCCBeam, nullptr, 32, 60, 16, true},
      {"CCBeam", TPrimType::CCBeam, nullptr, 16, 28, 16, true},
      // Only the inner faces, yet every point and look-up.
      {"OCBeamInnerOnly", TPrimType::OCBeam,
       [](TPrimParams& p) {
         for (size_t k = 1; k <= 6; ++k) p.Checks[k] = true;
       },
       36, 42, 16, false},
      {"LBeamTopOnly", TPrimType::LBeam,
       [](TPrimParams& p) {
         // Starting at 2 leaves the first face on. Its outline has 6 of the 12 points, so it takes
         // 6 - 2 = 4 triangles, while the points and texture points stay as many as in the full
         // LBeam.
         for (size_t k = 2; k <= 6; ++k) p.Checks[k] = true;
       },
       12, 4, 11, false},
      {"LBeamAllFacesOff", TPrimType::LBeam,
       [](TPrimParams& p) {
         // One more switch than in LBeamTopOnly, and the expected mesh is empty. Build still
         // requires BuildPrimitive to return true, so an empty result counts as a success.
         for (size_t k = 1; k <= 6; ++k) p.Checks[k] = true;
       },
       0, 0, 0, false},
      {"CCBeamNoInner", TPrimType::CCBeam, [](TPrimParams& p) { p.Checks[7] = true; }, 16, 20, 16,
       false},
  };
  return Cases;
}

class ShapeTable : public ::testing::TestWithParam<TShapeCase> {};

// Counts are compared exactly, the estimate only as an upper bound. Range checks on the corners
// come last and cover the position index and the texture index separately, since the two point
// into different arrays.
TEST_P(ShapeTable, CountsTextureRangesAndEstimate) {
  const TShapeCase& c = GetParam();
  const TPrimParams P = ParamsOf(c);
  const TMeshA Mesh = Build(c.Type, P);
  EXPECT_EQ(Mesh.Points.size(), static_cast<size_t>(c.Points));
  EXPECT_EQ(TriangleCount(Mesh), static_cast<size_t>(c.Triangles));
  if (c.TexPoints >= 0) {
    EXPECT_EQ(Mesh.Textr1[0].size(), static_cast<size_t>(c.TexPoints));
  }
  // Only the first texture set may be filled by a build.
  EXPECT_TRUE(Mesh.Textr1[1].empty());
  // The refusal limit is checked against these bounds: they must never be below the build.
  TPrimCounts Counts;
  // Asserted, not expected, because the comparisons below mean nothing if the estimate was
  // refused.
  ASSERT_TRUE(EstimatePrimitiveCounts(static_cast<int32_t>(c.Type), P, Counts));
  EXPECT_GE(Counts.Points, static_cast<double>(Mesh.Points.size()));
  EXPECT_GE(Counts.Triangles, static_cast<double>(TriangleCount(Mesh)));
  for (const TPointA& p : Mesh.Points) {
    EXPECT_EQ(p.Selected, 0);
    EXPECT_EQ(int16_t{p.Bone}, 0);
  }
  // The small margin allows for rounding at the ends 0 and 1; a coordinate that wraps beyond the
  // unit range still fails.
  for (const TTexturPoint& t : Mesh.Textr1[0]) {
    EXPECT_GE(float{t.U}, -1e-6f);
    EXPECT_LE(float{t.U}, 1 + 1e-6f);
    EXPECT_GE(float{t.V}, -1e-6f);
    EXPECT_LE(float{t.V}, 1 + 1e-6f);
  }
  // Signed copies of the sizes keep the comparisons signed, so a negative index is reported as
  // negative and not turned into a huge unsigned number.
  const int32_t nTex = static_cast<int32_t>(Mesh.Textr1[0].size());
  const int32_t nPts = static_cast<int32_t>(Mesh.Points.size());
  // Group 0 is the only one, as Build starts from a mesh with a single face group. The assertions
  // stop at the first bad index instead of reporting one failure per corner.
  for (const TTrigA& t : Mesh.FaceG[0].FgTrig)
    for (int k = 0; k < 3; ++k) {
      ASSERT_GE(t.Corner(k), 0);
      ASSERT_LT(t.Corner(k), nPts);
      const int32_t Tex = t.TexInd[0][k];
      ASSERT_GE(Tex, 0);
      ASSERT_LT(Tex, nTex);
    }
}

TEST_P(ShapeTable, ClosedShapesWindOutwardsAndInvertTurnsThemIn) {
  const TShapeCase& c = GetParam();
  // An open surface has no volume of its own, because the signed sum would depend on where the
  // origin lies, so the test ends after the closedness check. No welding is applied here, so
  // c.Weld has no effect on an open row.
  if (!c.Closed) {
    EXPECT_FALSE(IsClosed(Build(c.Type, ParamsOf(c))));
    return;
  }
  TPrimParams P = ParamsOf(c);
  const TMeshA Mesh = Build(c.Type, P);
  EXPECT_TRUE(IsClosed(Mesh, c.Weld));
  // IsClosed accepts a surface that is wound inwards throughout, since its edges still pair up.
  // Only the sign of the volume tells the two apart, and the margin keeps a flat, near-zero solid
  // from passing.
  EXPECT_GT(SignedVolume(Mesh), 1e-3);
  // Checks[0] is the invert switch for all types in the table, so no row's Tweak should set it.
  P.Checks[0] = true;
  const TMeshA Inverted = Build(c.Type, P);
  // Inverting must turn all triangles or none: a turned triangle changes edge 0-1 into 1-0, and if
  // its neighbour stayed as it was, 1-0 would occur twice.
  EXPECT_TRUE(IsClosed(Inverted, c.Weld));
  EXPECT_LT(SignedVolume(Inverted), -1e-3);
  // Turning the faces must not move any point, so the volume may change its sign but not its size.
  EXPECT_NEAR(SignedVolume(Inverted), -SignedVolume(Mesh), 1e-4);
}

// The row's Name becomes the end of the test name, as in
// ShapeTable.CountsTextureRangesAndEstimate/Box. GoogleTest needs these names to be unique and
// made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Primitives, ShapeTable, ::testing::ValuesIn(ShapeCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Bounds and alignment ----

TEST(PrimitiveBounds, DefaultShapesFitTheUnitBox) {
  // Adding a type here claims that its default build is centred on Z and exactly one unit high. On
  // X and Y it only has to stay inside the box and may be narrower.
  for (TPrimType Type :
       {TPrimType::Box, TPrimType::Tetraedr, TPrimType::Pyramid, TPrimType::Cylinder,
        TPrimType::Annulus, TPrimType::Cone, TPrimType::Bobbin, TPrimType::Bushing,
        TPrimType::Sphere, TPrimType::Icosahedron, TPrimType::Cuboctahedron}) {
    SCOPED_TRACE(std::string(PrimitiveTypeName(static_cast<int32_t>(Type))));
    const TBounds B = BoundsOf(Build(Type, Defaults(Type)));
    for (size_t a = 0; a < 3; ++a) {
      EXPECT_GE(B.Min[a], -0.5f - 1e-5f);
      EXPECT_LE(B.Max[a], 0.5f + 1e-5f);
    }
    // Each spans the full height.
    EXPECT_NEAR(B.Min[2], -0.5f, 1e-5f);
    EXPECT_NEAR(B.Max[2], 0.5f, 1e-5f);
  }
}

// The alignment integer sits at a different index from type to type: for Z it is Ints[2] on a
// Cylinder but Ints[5] on a Cone.
struct TAlignCase {
  TPrimType Type;
  int Int;   // the alignment integer
  int Axis;  // the axis it acts on
};

// The default build supplies the extent, so no sizes are written down. A Cylinder spans -0.5 to
// 0.5 on Z, an extent of 1; mode 1 must give 0 to 1 and mode 2 must give -1 to 0.
TEST(PrimitiveBounds, AlignmentModeOnePutsTheShapeOnZeroModeTwoBelowIt) {
  const TAlignCase Cases[] = {
      {TPrimType::Box, 0, 0},
      {TPrimType::Box, 1, 1},
      {TPrimType::Box, 2, 2},
      {TPrimType::Pyramid, 0, 2},
      {TPrimType::Cylinder, 2, 2},
      {TPrimType::Annulus, 2, 2},
      {TPrimType::Cone, 3, 0},
      {TPrimType::Cone, 4, 1},
      {TPrimType::Cone, 5, 2},
      {TPrimType::Bobbin, 1, 0},
      {TPrimType::Bobbin, 3, 2},
      {TPrimType::Washer, 2, 1},
      {TPrimType::WasherDoubleSide, 1, 0},
      {TPrimType::Sphere, 2, 0},
      {TPrimType::Sphere, 3, 1},
      {TPrimType::Sphere, 4, 2},
      {TPrimType::Capsule, 2, 2},
      {TPrimType::Bushing, 1, 2},
      {TPrimType::Torus, 3, 2},
  };
  for (const TAlignCase& c : Cases) {
    SCOPED_TRACE(std::string(PrimitiveTypeName(static_cast<int32_t>(c.Type))) + " int " +
                 std::to_string(c.Int));
    TPrimParams P = Defaults(c.Type);
    const TBounds B0 = BoundsOf(Build(c.Type, P));
    const size_t a = static_cast<size_t>(c.Axis);
    const float Extent = B0.Max[a] - B0.Min[a];
    P.Ints[static_cast<size_t>(c.Int)] = 1;
    const TBounds B1 = BoundsOf(Build(c.Type, P));
    EXPECT_NEAR(B1.Min[a], 0, 1e-5f);
    EXPECT_NEAR(B1.Max[a], Extent, 1e-5f);
    // Mode 2 replaces mode 1 in the same parameters. The moves do not add up, because each Build
    // starts from a new mesh.
    P.Ints[static_cast<size_t>(c.Int)] = 2;
    const TBounds B2 = BoundsOf(Build(c.Type, P));
    EXPECT_NEAR(B2.Max[a], 0, 1e-5f);
    EXPECT_NEAR(B2.Min[a], -Extent, 1e-5f);
    // The other axes stay.
    for (size_t o = 0; o < 3; ++o)
      if (o != a) {
        EXPECT_FLOAT_EQ(B1.Min[o], B0.Min[o]);
        EXPECT_FLOAT_EQ(B2.Max[o], B0.Max[o]);
      }
  }
}

// Unlike the alignment above, the move is a fixed half unit whatever the size of the shape. Points
// are compared one by one, so both builds must also produce them in the same order.
TEST(PrimitiveBounds, StepsShiftByHalfAUnitOnEachAxis) {
  TPrimParams P = Defaults(TPrimType::Steps);
  const TMeshA Plain = Build(TPrimType::Steps, P);
  P.Ints[2] = 1;  // X +0.5
  P.Ints[3] = 2;  // Y -0.5
  P.Ints[4] = 1;  // Z +0.5
  const TMeshA Moved = Build(TPrimType::Steps, P);
  ASSERT_EQ(Plain.Points.size(), Moved.Points.size());
  for (size_t i = 0; i < Plain.Points.size(); ++i) {
    EXPECT_FLOAT_EQ(Moved.Points[i].X, Plain.Points[i].X + 0.5f);
    EXPECT_FLOAT_EQ(Moved.Points[i].Y, Plain.Points[i].Y - 0.5f);
    EXPECT_FLOAT_EQ(Moved.Points[i].Z, Plain.Points[i].Z + 0.5f);
  }
}

// The radii belong to a unit cube around the origin: 0.5 to a face centre, half of root 2 to the
// middle of an edge, half of root 3 to a corner. Type 7, above the last of these, must give the
// same radius as type 2.
TEST(PrimitiveBounds, SphereScaleTypesPassThroughFacesEdgesAndCorners) {
  const std::pair<int, float> Cases[] = {
      {0, 0.5f}, {1, 0.70710678f}, {2, 0.8660254f}, {7, 0.8660254f}};
  for (const auto& [ScaleType, Radius] : Cases) {
    TPrimParams P = Defaults(TPrimType::Sphere);
    P.Ints[7] = ScaleType;
    const TMeshA Mesh = Build(TPrimType::Sphere, P);
    // This relies on a ring lying at Z 0, which the default 15 inner rings provide as the eighth.
    // Without one Equator would stay 0 and the check would fail.
    float Equator = 0;
    for (const TPointA& p : Mesh.Points)
      if (std::fabs(p.Z) < 1e-6f) Equator = std::max(Equator, std::hypot(p.X, p.Y));
    EXPECT_NEAR(Equator, Radius, 1e-5f) << "scale type " << ScaleType;
    for (const TPointA& p : Mesh.Points)
      EXPECT_NEAR(std::sqrt(p.X * p.X + p.Y * p.Y + p.Z * p.Z), Radius, 1e-5f);
  }
}

// ---- Display normals point away from the axis ----

TEST(PrimitiveNormals, SphereCylinderAndCapsuleNormalsPointOutwards) {
  // These shapes are convex around the origin, so an outward normal has a positive product with
  // its corner's position. That would not hold for a shape with a hole, such as a Torus.
  for (TPrimType Type : {TPrimType::Sphere, TPrimType::Cylinder, TPrimType::Capsule}) {
    SCOPED_TRACE(std::string(PrimitiveTypeName(static_cast<int32_t>(Type))));
    const TMeshA Mesh = Build(Type, Defaults(Type));
    TSmoothNormalsA N;
    CalcCornerNormals(N, Mesh, TCornerNormalsOptions{});
    const auto& Trigs = Mesh.FaceG[0].FgTrig;
    // One entry per triangle corner, so corner k of triangle t is at 3 * t + k; the entry is
    // itself an index into N.Normals. The size is asserted first because the loop relies on it.
    ASSERT_EQ(N.CornerNormals[0].size(), 3 * Trigs.size());
    int Side = 0;
    for (size_t t = 0; t < Trigs.size(); ++t)
      for (int k = 0; k < 3; ++k) {
        const TAffineVector p = Mesh.Points[static_cast<size_t>(Trigs[t].Corner(k))].Position();
        const TAffineVector n = N.Normals[static_cast<size_t>(N.CornerNormals[0][3 * t + k])];
        // Away from the centre everywhere, and never towards the axis.
        EXPECT_GT(n[0] * p[0] + n[1] * p[1] + n[2] * p[2], 0);
        // A cap normal such as (0, 0, 1) has no part away from the axis and gives 0, so the margin
        // only absorbs rounding.
        EXPECT_GE(n[0] * p[0] + n[1] * p[1], -1e-5f);
        // Counts corners whose normal clearly points sideways. Without the final check on Side,
        // normals that all ran along the axis could pass the test above.
        if (n[0] * p[0] + n[1] * p[1] > 0.1f) ++Side;
      }
    EXPECT_GT(Side, 0);
  }
}

}  // namespace
