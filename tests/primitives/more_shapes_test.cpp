// Geometry of the spring, nut, arrows, star, gearwheel, round cube, plane, corner and beams
// beyond their counts: where their points lie, how their textures are laid out, and what the
// alignment and the order of points in the target mesh change.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "primitive_test_support.h"

using namespace primtest;

namespace {

double RadiusOf(const TPointA& p) {
  return std::hypot(double{p.X}, double{p.Y});
}

}  // namespace

TEST(SpringShape, CoilRisesAndWidensPerTurn) {
  // Defaults: the tube (radius 0.25) about a centre line at radius 0.5 from z 0 to z 1.
  const TBounds B = BoundsOf(Build(TPrimType::Spring, Defaults(TPrimType::Spring)));
  EXPECT_NEAR(B.Min[2], -0.25f, 1e-4f);
  EXPECT_NEAR(B.Max[2], 1.25f, 1e-4f);
  EXPECT_NEAR(B.Max[0], 0.75f, 1e-4f);

  // "inc radius" 1 over two turns: the last row stands 2 further out than the first.
  TPrimParams P = Defaults(TPrimType::Spring);
  P.Ints[3] = 2;
  P.Floats[4] = 1;
  const TMeshA Mesh = Build(TPrimType::Spring, P);
  const size_t Rows = 17, Half = 9 * Rows;
  ASSERT_EQ(Mesh.Points.size(), 4 * Half);
  // Row 0 of the tube circle, its first and last ring positions over the whole coil.
  const double First = RadiusOf(Mesh.Points[0]), Last = RadiusOf(Mesh.Points[3 * Half + 16]);
  EXPECT_NEAR(Last - First, 2.0, 1e-4);
  EXPECT_NEAR(Mesh.Points[3 * Half + 16].Z - Mesh.Points[0].Z, 2.0, 1e-4);
}

TEST(SpringShape, HalfTurnsMeetWithoutSharingPoints) {
  const TMeshA Mesh = Build(TPrimType::Spring, Defaults(TPrimType::Spring));
  // The last ring position of the first half-turn lies on the first of the second.
  for (size_t k = 0; k <= 8; ++k) {
    const TPointA& End = Mesh.Points[k * 17 + 16];
    const TPointA& Start = Mesh.Points[153 + k * 17];
    EXPECT_NEAR(End.X, Start.X, 1e-5f);
    EXPECT_NEAR(End.Y, Start.Y, 1e-5f);
    EXPECT_NEAR(End.Z, Start.Z, 1e-5f);
  }
  // Open at both ends but closed along the tube once the seams are welded.
  EXPECT_FALSE(IsClosed(Mesh, true));
}

TEST(NutShape, BottomCapIsTexturedFromTheTopOutline) {
  // A conical nut: other bottom diameters, the same texture points as the plain one.
  TPrimParams P = Defaults(TPrimType::Nut);
  const size_t Plain = Build(TPrimType::Nut, P).Textr1[0].size();
  P.Floats[6] = P.Floats[7] = 2;
  P.Floats[8] = P.Floats[9] = 0.2f;
  const TMeshA Cone = Build(TPrimType::Nut, P);
  EXPECT_EQ(Cone.Textr1[0].size(), Plain);
  EXPECT_TRUE(IsClosed(Cone));
  EXPECT_GT(SignedVolume(Cone), 0);
  // Bottom cap triangles (smoothing 2) face down, top ones (1) up.
  for (const TTrigA& t : Cone.FaceG[0].FgTrig) {
    if (t.SmoothGroups != 1 && t.SmoothGroups != 2) continue;
    const TAffineVector a = Cone.Points[static_cast<size_t>(t.P0)].Position(),
                        b = Cone.Points[static_cast<size_t>(t.P1)].Position(),
                        c = Cone.Points[static_cast<size_t>(t.P2)].Position();
    const double nz = (double{b[0]} - a[0]) * (double{c[1]} - a[1]) -
                      (double{b[1]} - a[1]) * (double{c[0]} - a[0]);
    EXPECT_EQ(nz > 0, t.SmoothGroups == 1);
  }
}

TEST(ArrowShape, DefaultsSpanTheBoxAndAlignUpLiftsThem) {
  TPrimParams P = Defaults(TPrimType::Arrow);
  const TMeshA Mesh = Build(TPrimType::Arrow, P);
  EXPECT_FLOAT_EQ(Mesh.Points[0].Z, 0.5f);
  const TBounds B = BoundsOf(Mesh);
  EXPECT_NEAR(B.Min[2], -0.5f, 1e-5f);
  EXPECT_NEAR(B.Max[0], 0.15f, 1e-5f);
  P.Ints[5] = 1;
  const TBounds Up = BoundsOf(Build(TPrimType::Arrow, P));
  EXPECT_NEAR(Up.Min[2], 0, 1e-5f);
  EXPECT_NEAR(Up.Max[2], 1, 1e-5f);
}

TEST(ArrowShape, SecondHeadKeepsItsOwnRadiusAndEndsOnTheAxis) {
  TPrimParams P = Defaults(TPrimType::Arrow2);
  P.Floats[3] = 0.05f;
  P.Floats[4] = 0.1f;
  const TMeshA Mesh = Build(TPrimType::Arrow2, P);
  const TPointA& Apex = Mesh.Points.back();
  EXPECT_NEAR(RadiusOf(Apex), 0, 1e-5);
  EXPECT_NEAR(Apex.Z, -0.2f - 0.3f, 1e-5f);
  // The widest ring is the larger head's rim.
  EXPECT_NEAR(BoundsOf(Mesh).Max[0], 0.15f, 1e-5f);
}

TEST(StarShape, RaysAndTeethAlternateByThePointIndex) {
  struct TCase {
    TPrimType Type;
    size_t Segments;
    size_t Run;  // points in a row at one radius
    float RIn;
  };
  for (const TCase& c :
       {TCase{TPrimType::Star, 14, 1, 0.5f}, TCase{TPrimType::GearWheel, 28, 2, 0.75f}}) {
    SCOPED_TRACE(std::string(PrimitiveTypeName(static_cast<int32_t>(c.Type))));
    for (size_t Before : {0u, 1u}) {
      TVexmoElements E;
      TMeshA Mesh = NewTarget();
      Mesh.Points.resize(Before);
      ASSERT_TRUE(
          E.BuildPrimitive(static_cast<int32_t>(c.Type), Mesh, 0, Defaults(c.Type), false, false));
      // The top rim follows the top centre.
      const size_t Rim = Before + 1;
      for (size_t j = 0; j < c.Segments; ++j) {
        const size_t k = Rim + j;
        const bool Valley = ((k / c.Run) % 2) == 1;
        EXPECT_NEAR(RadiusOf(Mesh.Points[k]), Valley ? 0.5 * c.RIn : 0.5, 1e-5) << k;
      }
    }
  }
}

TEST(PlaneShape, ScaleAlignmentAndTextureMirroring) {
  TPrimParams P = Defaults(TPrimType::Plane);
  P.Ints[0] = 3;
  P.Ints[1] = 2;
  P.Checks[1] = true;
  TBounds B = BoundsOf(Build(TPrimType::Plane, P));
  EXPECT_FLOAT_EQ(B.Min[0], -1.5f);
  EXPECT_FLOAT_EQ(B.Max[1], 1.0f);
  P.Ints[2] = 1;
  B = BoundsOf(Build(TPrimType::Plane, P));
  EXPECT_FLOAT_EQ(B.Min[0], 0);
  EXPECT_FLOAT_EQ(B.Max[0], 3);

  // "Texturation" 1 on 2 x 2 cells: the middle grid point (point 4) shows (1, 0) in every cell.
  TPrimParams M = Defaults(TPrimType::Plane);
  M.Ints[0] = M.Ints[1] = 2;
  M.Ints[4] = 1;
  const TMeshA Mirrored = Build(TPrimType::Plane, M);
  int Seen = 0;
  for (const TTrigA& t : Mirrored.FaceG[0].FgTrig)
    for (int k = 0; k < 3; ++k)
      if (t.Corner(k) == 4) {
        const TTexturPoint& x = Mirrored.Textr1[0][static_cast<size_t>(t.TexInd[0][k])];
        EXPECT_FLOAT_EQ(x.U, 1);
        EXPECT_FLOAT_EQ(x.V, 0);
        ++Seen;
      }
  EXPECT_EQ(Seen, 6);

  // "Texturation" 3 on 4 x 2 cells: square cells of 1/4, V only up to 0.5.
  M.Ints[0] = 4;
  M.Ints[4] = 3;
  float MaxV = 0;
  const TMeshA Square = Build(TPrimType::Plane, M);
  for (const TTexturPoint& x : Square.Textr1[0]) MaxV = std::max(MaxV, float{x.V});
  EXPECT_FLOAT_EQ(MaxV, 0.5f);
}

TEST(PlaneShape, HeightFieldMovesOnlyThePlanesOwnPoints) {
  TPrimParams P = Defaults(TPrimType::Plane);
  P.Floats[6] = 1;  // "parabola x": z = x^2 (the fixed last term is practically 0 here)
  TVexmoElements E;
  TMeshA Mesh = NewTarget();
  TPointA Other;
  Other.SetPosition({0.3f, 0.3f, 7});
  Mesh.Points.push_back(Other);
  ASSERT_TRUE(E.BuildPrimitive(static_cast<int32_t>(TPrimType::Plane), Mesh, 0, P, false, false));
  EXPECT_FLOAT_EQ(Mesh.Points[0].Z, 7);
  for (size_t i = 1; i < Mesh.Points.size(); ++i)
    EXPECT_NEAR(Mesh.Points[i].Z, Mesh.Points[i].X * Mesh.Points[i].X, 1e-6f);
}

TEST(RoundCubeShape, BothTypesFillTheUnitBox) {
  for (int Type : {0, 1}) {
    for (float Radius : {0.2f, 0.35f, 0.5f}) {
      SCOPED_TRACE(std::to_string(Type) + " " + std::to_string(Radius));
      TPrimParams P = Defaults(TPrimType::RoundCube);
      P.Ints[5] = Type;
      P.Floats[0] = Radius;
      const TMeshA Mesh = Build(TPrimType::RoundCube, P);
      const TBounds B = BoundsOf(Mesh);
      // Type 1 puts the rings next to the outermost on the faces; the flattened poles lie
      // on the top and bottom, the outermost rings bulge a little beyond the sides.
      for (size_t a = 0; a < 3; ++a) {
        const float Bulge = Type == 1 && a < 2 ? 0.05f : 1e-5f;
        EXPECT_LE(-0.5f - Bulge, B.Min[a]);
        EXPECT_LE(B.Min[a], -0.5f + 1e-5f);
        EXPECT_GE(0.5f + Bulge, B.Max[a]);
        EXPECT_GE(B.Max[a], 0.5f - 1e-5f);
      }
      EXPECT_GT(SignedVolume(Mesh), 0.5);
    }
  }
  // "Stacks" below 3 is built with 3.
  TPrimParams P = Defaults(TPrimType::RoundCube);
  P.Ints[5] = 1;
  P.Ints[4] = 2;
  const size_t Two = Build(TPrimType::RoundCube, P).Points.size();
  P.Ints[4] = 3;
  EXPECT_EQ(Two, Build(TPrimType::RoundCube, P).Points.size());
}

// Every beam triangle shows the box projection of its corners along its outward normal, with
// the smoothing bits of that direction (two inner ceilings excepted); "Align X" moves points
// only.
TEST(BeamShapes, TextureIsTheBoxProjectionAlongEachFace) {
  for (int32_t Type = static_cast<int32_t>(TPrimType::LBeam);
       Type <= static_cast<int32_t>(TPrimType::CCBeam); ++Type) {
    SCOPED_TRACE(std::string(PrimitiveTypeName(Type)));
    TPrimParams P = Defaults(TPrimType(Type));
    // Uneven walls, so that a swapped float shows.
    const float Walls[6] = {0.1f, 0.15f, 0.2f, 0.05f, 0.3f, 0.25f};
    for (size_t k = 0; k < 6; ++k) P.Floats[k] = Walls[k];
    const TMeshA Mesh = Build(TPrimType(Type), P);
    EXPECT_TRUE(IsClosed(Mesh));
    EXPECT_GT(SignedVolume(Mesh), 0);
    for (const TTrigA& t : Mesh.FaceG[0].FgTrig) {
      TAffineVector c[3];
      for (int k = 0; k < 3; ++k) c[k] = Mesh.Points[static_cast<size_t>(t.Corner(k))].Position();
      double n[3];
      for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3, d = (a + 2) % 3;
        n[a] = (double{c[1][b]} - c[0][b]) * (double{c[2][d]} - c[0][d]) -
               (double{c[1][d]} - c[0][d]) * (double{c[2][b]} - c[0][b]);
      }
      int Axis = 0;
      for (int a = 1; a < 3; ++a)
        if (std::fabs(n[a]) > std::fabs(n[Axis])) Axis = a;
      const bool Plus = n[Axis] > 0;
      const uint32_t Bits[3][2] = {{4, 16}, {2, 32}, {1, 8}};
      const bool Ceiling = Axis == 2 && !Plus && t.SmoothGroups == 8;
      if (!Ceiling) {
        EXPECT_EQ(uint32_t{t.SmoothGroups}, Bits[Axis][Plus ? 1 : 0]);
      }
      for (int k = 0; k < 3; ++k) {
        const float x = c[k][0], y = c[k][1], z = c[k][2];
        float u = 0, v = 0;
        if (Axis == 0) {
          u = Plus ? y + 0.5f : 0.5f - y;
          v = z + 0.5f;
        } else if (Axis == 1) {
          u = Plus ? 0.5f - x : x + 0.5f;
          v = z + 0.5f;
        } else {
          u = 0.5f - y;
          v = Plus ? x + 0.5f : 0.5f - x;
        }
        const TTexturPoint& T = Mesh.Textr1[0][static_cast<size_t>(t.TexInd[0][k])];
        EXPECT_NEAR(T.U, u, 1e-5f);
        EXPECT_NEAR(T.V, v, 1e-5f);
      }
    }

    // Aligned: x in 0..1, texture coordinates as before.
    P.Ints[0] = 1;
    const TMeshA Aligned = Build(TPrimType(Type), P);
    const TBounds B = BoundsOf(Aligned);
    EXPECT_NEAR(B.Min[0], 0, 1e-6f);
    EXPECT_NEAR(B.Max[0], 1, 1e-6f);
    ASSERT_EQ(Aligned.Textr1[0].size(), Mesh.Textr1[0].size());
    for (size_t i = 0; i < Mesh.Textr1[0].size(); ++i) {
      EXPECT_EQ(float{Aligned.Textr1[0][i].U}, float{Mesh.Textr1[0][i].U});
      EXPECT_EQ(float{Aligned.Textr1[0][i].V}, float{Mesh.Textr1[0][i].V});
    }
  }
}

TEST(BeamShapes, SecondBuildFindsAllItsTexturePoints) {
  TVexmoElements E;
  TMeshA Mesh = NewTarget();
  const TPrimParams P = Defaults(TPrimType::CCBeam);
  ASSERT_TRUE(E.BuildPrimitive(static_cast<int32_t>(TPrimType::CCBeam), Mesh, 0, P, false, false));
  const size_t Tex = Mesh.Textr1[0].size();
  ASSERT_TRUE(E.BuildPrimitive(static_cast<int32_t>(TPrimType::CCBeam), Mesh, 0, P, false, false));
  EXPECT_EQ(Mesh.Points.size(), 32u);
  EXPECT_EQ(Mesh.Textr1[0].size(), Tex);
}

TEST(BeamShapes, InvertSwapsFirstAndThirdCorners) {
  TPrimParams P = Defaults(TPrimType::OOOBeam);
  const TMeshA Plain = Build(TPrimType::OOOBeam, P);
  P.Checks[0] = true;
  const TMeshA Inverted = Build(TPrimType::OOOBeam, P);
  ASSERT_EQ(Plain.FaceG[0].FgTrig.size(), Inverted.FaceG[0].FgTrig.size());
  for (size_t i = 0; i < Plain.FaceG[0].FgTrig.size(); ++i) {
    const TTrigA &a = Plain.FaceG[0].FgTrig[i], &b = Inverted.FaceG[0].FgTrig[i];
    EXPECT_EQ(int32_t{a.P0}, int32_t{b.P2});
    EXPECT_EQ(int32_t{a.P1}, int32_t{b.P1});
    EXPECT_EQ(int32_t{a.P2}, int32_t{b.P0});
    EXPECT_EQ(int32_t{a.TexInd[0][0]}, int32_t{b.TexInd[0][2]});
  }
}
