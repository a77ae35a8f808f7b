/*
 * Checks the way from lightmap coordinates to finished texels: a face group's triangles become a
 * list of texel samples, each sample's colour is written to a bitmap stored blue first, and an
 * edge fill then colours texels around the lit ones. Sampling and filling both take a grid of
 * marks, which has to be reset to the bitmap's size first. The fixture ties world positions to
 * lightmap coordinates by a factor of 10, so expected positions follow from texel numbers.
 * Callbacks that return false cancel the long steps.
 */
#include "texture/lightmap_sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../model/mesh_fixtures.h"

namespace {

using fixtures::Point;
using fixtures::Trig;

// Lightmap corners and the world: corner (u, v) lies at (10 u, 10 v, 0), every normal +Z.
struct Fixture {
  TMeshA Mesh;
  TSmoothNormalsA Normals;
  TLightMapOptions Options;
  TLightMapCalls Calls;

  // One triangle per entry, its three lightmap corners.
  explicit Fixture(const std::vector<std::array<std::pair<float, float>, 3>>& Triangles) {
    std::vector<TTrigA> Trigs;
    for (const auto& T : Triangles) {
      TTrigA t = Trig(0, 0, 0);
      for (int c = 0; c < 3; ++c) {
        const auto [u, v] = T[c];
        // The index is taken before the pushes, so it names the entries about to be added. Points
        // and lightmap coordinates grow together, which lets one number serve both; corners are
        // never shared between triangles.
        const int32_t i = static_cast<int32_t>(Mesh.Points.size());
        Mesh.Points.push_back(Point(10 * u, 10 * v, 0));
        t.SetCorner(c, i);
        t.TexInd[1][c] = i;
        Mesh.Textr1[1].push_back({u, v, 0});
      }
      Trigs.push_back(t);
    }
    Mesh.FaceG.push_back(fixtures::Face(Trigs));
    Normals.Normals = {{0, 0, 1}};
    Normals.CornerNormals = {std::vector<int32_t>(Trigs.size() * 3, 0)};
  }

  // The marks are fresh for each call, so no texel counts as taken because of an earlier walk over
  // the same fixture.
  TLightmapSampleResult Sample(int32_t Size, TLightmapTexelSamples& Samples, std::string& Error) {
    TLightmapMarks Marks;
    Marks.Reset(Size);
    return SampleFaceGroupTexels(Mesh, 0, Normals, Options, Marks, Samples, Calls, Error);
  }
};

TEST(LightmapSamplingTest, TexelRowsRunFromTheTopAndTheFillIsBGR) {
  TLightmapBitmap B;
  FillLightmapBitmap(B, 4, 0x00332211);  // red 0x11, green 0x22, blue 0x33
  EXPECT_EQ(B.Bytes[0], 0x33);
  EXPECT_EQ(B.Bytes[1], 0x22);
  EXPECT_EQ(B.Bytes[2], 0x11);
  uint8_t* T = B.Texel(1, 0);
  T[0] = 1, T[1] = 2, T[2] = 3;  // blue, green, red
  const QImage Image = LightmapBitmapImage(B);
  // Bitmap row 0 holds V = 0, while an image counts rows from the top, so in a picture of 4 rows
  // it lands in row 4 - 1 - 0 = 3.
  EXPECT_EQ(Image.pixel(1, 3), qRgb(3, 2, 1));  // V = 0 is the bottom row
  EXPECT_EQ(Image.pixel(1, 0), qRgb(0x11, 0x22, 0x33));
}

TEST(LightmapSamplingTest, ClampsAtTheBorderAndQualityDropsFarSamples) {
  struct Case {
    const char* Name;
    float U, V;
    bool Quality;
    bool Picked;
    int32_t X, Y;
  };
  // A point-sized triangle gives exactly one sample, S = 8.
  const std::vector<Case> Cases = {
      {"inside", 0.5f, 0.25f, false, true, 4, 2},
      {"U 1.0 clamps to S - 2", 1.0f, 0.5f, false, true, 6, 4},
      {"U 1.0 with Quality is two texels off", 1.0f, 0.5f, true, false, 0, 0},
      {"U 0 clamps to 1", 0.0f, 0.5f, false, true, 1, 4},
      {"U 0 with Quality is one texel off", 0.0f, 0.5f, true, true, 1, 4},
      {"V 0.9375 rounds half to even", 0.5f, 0.9375f, false, true, 4, 6},
      {"U 0.3125 rounds half to even", 0.3125f, 0.5f, false, true, 2, 4},
  };
  for (const Case& C : Cases) {
    Fixture F({{{{C.U, C.V}, {C.U, C.V}, {C.U, C.V}}}});
    F.Options.Quality = C.Quality;
    TLightmapTexelSamples Samples;
    std::string Error;
    ASSERT_EQ(F.Sample(8, Samples, Error), TLightmapSampleResult::Done) << C.Name;
    // A sample dropped by Quality is no error: the walk still ends as Done, with an empty list.
    ASSERT_EQ(Samples.size(), C.Picked ? 1u : 0u) << C.Name;
    if (C.Picked) {
      EXPECT_EQ(std::make_pair(Samples[0].X, Samples[0].Y), std::make_pair(C.X, C.Y)) << C.Name;
    }
  }
}

TEST(LightmapSamplingTest, FirstSampleWinsAndQualityLightsTheTexelPoint) {
  // Two triangles sharing the diagonal of the square (0.1..0.9)^2.
  const std::vector<std::array<std::pair<float, float>, 3>> Square = {
      {{{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}}}, {{{0.1f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}}}};
  for (bool Quality : {false, true}) {
    Fixture F(Square);
    F.Options.Quality = Quality;
    TLightmapTexelSamples Samples;
    std::string Error;
    ASSERT_EQ(F.Sample(32, Samples, Error), TLightmapSampleResult::Done);
    std::set<std::pair<int32_t, int32_t>> Seen;
    for (const TLightmapTexelSample& S : Samples) {
      EXPECT_TRUE(Seen.insert({S.X, S.Y}).second) << "texel lit twice: " << S.X << " " << S.Y;
      // The diagonal belongs to the first triangle.
      if (S.X == S.Y) {
        EXPECT_EQ(S.Triangle, 0) << S.X;
      }
      // With Quality the lit point is moved onto the texel's own position, so texel 16 of 32 is
      // lit at exactly 5.0.
      if (Quality) {
        EXPECT_NEAR(S.P[0], 10.0f * S.X / 32, 1e-4) << S.X;
        EXPECT_NEAR(S.P[1], 10.0f * S.Y / 32, 1e-4) << S.Y;
      } else {
        // Without Quality the point stays where the triangle was sampled. 3.2 is 32 texels over 10
        // world units, and rounding to the nearest texel leaves at most half a texel between the
        // two.
        EXPECT_LE(std::fabs(S.P[0] * 3.2f - S.X), 0.5f + 1e-4);
        EXPECT_LE(std::fabs(S.P[1] * 3.2f - S.Y), 0.5f + 1e-4);
      }
      EXPECT_NEAR(S.N[2], 1.0f, 1e-5);
      EXPECT_EQ(S.N[0], 0.0f);
    }
    // The square covers texels 3..29 in each direction: every one of them is lit.
    for (int32_t x = 4; x <= 28; ++x)
      for (int32_t y = 4; y <= 28; ++y)
        EXPECT_TRUE(Seen.count({x, y})) << "Quality " << Quality << ": " << x << " " << y;
  }
}

TEST(LightmapSamplingTest, BadCoordinatesEndTheWalk) {
  struct Case {
    const char* Name;
    int32_t Corner;
    float U;
    bool BadIndex;
    TLightmapSampleResult Result;
    std::string Error;
  };
  // An index equal to the layer's size is the first one past its end. The value that is not a
  // number fails every comparison, so a check asking "below 0 or above 1" would let it through;
  // the range has to be confirmed, not refuted.
  const std::vector<Case> Cases = {
      {"index equal to the layer size", 2, 0.5f, true, TLightmapSampleResult::BadCoords,
       "Error ! Bad light map coords 1"},
      {"coordinate -0.001", 0, -0.001f, false, TLightmapSampleResult::BadRange,
       "Error ! Bad range of light map coords 1 Must be in range 0..1 ..."},
      {"coordinate 1.001", 1, 1.001f, false, TLightmapSampleResult::BadRange,
       "Error ! Bad range of light map coords 1 Must be in range 0..1 ..."},
      {"coordinate not a number", 1, std::nanf(""), false, TLightmapSampleResult::BadRange,
       "Error ! Bad range of light map coords 1 Must be in range 0..1 ..."},
  };
  for (const Case& C : Cases) {
    Fixture F({{{{0.2f, 0.2f}, {0.5f, 0.2f}, {0.2f, 0.5f}}},
               {{{0.6f, 0.6f}, {0.8f, 0.6f}, {0.6f, 0.8f}}}});
    // The fault sits in the second triangle, so the walk has to get through a good one before it
    // meets it.
    TTrigA& T = F.Mesh.FaceG[0].FgTrig[1];
    if (C.BadIndex)
      T.TexInd[1][C.Corner] = static_cast<int32_t>(F.Mesh.Textr1[1].size());
    else
      F.Mesh.Textr1[1][T.TexInd[1][C.Corner]].U = C.U;
    TLightmapTexelSamples Samples;
    std::string Error;
    EXPECT_EQ(F.Sample(16, Samples, Error), C.Result) << C.Name;
    EXPECT_EQ(Error, C.Error) << C.Name;
  }
}

TEST(LightmapSamplingTest, CancelEndsTheWalk) {
  struct Stop : TLightMapCalls {
    bool UpdateProgress(int32_t, int32_t) override { return false; }
  } Calls;
  // A single small triangle is enough to be cancelled, so progress has to be asked even in the
  // shortest walk.
  Fixture F({{{{0.2f, 0.2f}, {0.5f, 0.2f}, {0.2f, 0.5f}}}});
  TLightmapMarks Marks;
  Marks.Reset(16);
  TLightmapTexelSamples Samples;
  std::string Error;
  // Called directly because the fixture holds its callbacks by value, where an overriding type
  // would be cut down to its base.
  EXPECT_EQ(SampleFaceGroupTexels(F.Mesh, 0, F.Normals, F.Options, Marks, Samples, Calls, Error),
            TLightmapSampleResult::Cancelled);
}

TEST(LightmapSamplingTest, WritingSetsInTheDirectPassAndAddsInRadiosity) {
  struct Case {
    const char* Name;
    bool Radiosity, Set;
    std::array<int, 3> Expected;  // red, green, blue
  };
  // On a grey of 100, radiosity adds (200, 0, 10): red reaches 300 and is held at 255, where a
  // byte would wrap to 44; green stays 100 and blue becomes 110. RadiositySet makes that pass
  // replace the colour as the direct pass does.
  const std::vector<Case> Cases = {
      {"direct pass sets", false, false, {200, 0, 10}},
      {"radiosity adds, clamped", true, false, {255, 100, 110}},
      {"radiosity with set", true, true, {200, 0, 10}},
  };
  for (const Case& C : Cases) {
    TLightmapBitmap B;
    FillLightmapBitmap(B, 4, 0x00646464);  // (100, 100, 100)
    TLightMapOptions O;
    O.RadiositySet = C.Set;
    TLightmapTexelSample S;
    S.X = 1;
    S.Y = 2;
    WriteLightmapTexel(B, S, {200, 0, 10}, C.Radiosity, O);
    const uint8_t* T = B.Texel(1, 2);
    EXPECT_EQ((std::array<int, 3>{T[2], T[1], T[0]}), C.Expected) << C.Name;
    // Without Blur the texel beside the written one keeps its 100.
    EXPECT_EQ(B.Texel(2, 2)[0], 100) << C.Name;
  }
}

TEST(LightmapSamplingTest, BlurSpreadsBilinearly) {
  TLightmapBitmap B;
  FillLightmapBitmap(B, 4, 0x00646464);
  TLightMapOptions O;
  O.Blur = true;
  TLightmapTexelSample S;
  S.X = 1;
  S.Y = 1;
  S.FracU = 0.25f;
  S.FracV = 0.5f;
  // The fractions share the colour among four texels: (1 - 0.25) * (1 - 0.5) = 0.375 for each of
  // the left two, 0.25 * 0.5 = 0.125 for each of the right two.
  WriteLightmapTexel(B, S, {200, 200, 200}, false, O);
  // Weights 0.375, 0.125, 0.375, 0.125: old 100 blended toward 200.
  EXPECT_EQ(B.Texel(1, 1)[0], 138);
  // 100 + 0.125 * 100 = 112.5 and 100 + 0.375 * 100 = 137.5; halves go to the even number, hence
  // 112 here and 138 on the left.
  EXPECT_EQ(B.Texel(2, 1)[0], 112);
  EXPECT_EQ(B.Texel(1, 2)[0], 138);
  EXPECT_EQ(B.Texel(2, 2)[0], 112);
  // A texel still at the emission colour (black) takes the colour whole.
  FillLightmapBitmap(B, 4, 0);
  // Blending into black with weight 0.125 would leave 25 here, a dark rim around the lit area.
  WriteLightmapTexel(B, S, {200, 200, 200}, false, O);
  EXPECT_EQ(B.Texel(2, 2)[0], 200);
}

TEST(LightmapSamplingTest, EdgeFillRings) {
  struct Lit {
    int32_t X, Y;
    std::array<uint8_t, 3> BGR;
  };
  // One empty texel, (3, 3), separates the two. Its channels average to 20, 30 and 1.5, and the
  // last one shows the rounding.
  const std::vector<Lit> Texels = {{2, 3, {10, 20, 1}}, {4, 3, {30, 40, 2}}};
  for (bool Quality : {false, true}) {
    TLightmapBitmap B;
    FillLightmapBitmap(B, 8, 0);
    TLightmapMarks M;
    M.Reset(8);
    for (const Lit& L : Texels) {
      std::copy(L.BGR.begin(), L.BGR.end(), B.Texel(L.X, L.Y));
      M.At(L.X, L.Y) = 1;
    }
    TLightMapCalls Calls;
    ASSERT_TRUE(EdgeFillTexels(B, M, Quality, Calls));
    // Between the two: their average, rounded toward zero.
    EXPECT_EQ((std::array<uint8_t, 3>{B.Texel(3, 3)[0], B.Texel(3, 3)[1], B.Texel(3, 3)[2]}),
              (std::array<uint8_t, 3>{20, 30, 1}));
    // Marks tell the origin of a colour: 1 is lit, 2 was filled in the first ring, 3 in the
    // second, 0 is untouched. Reading the marks keeps a ring from feeding on texels it has just
    // filled itself.
    EXPECT_EQ(M.At(3, 3), 2);
    EXPECT_EQ(M.At(1, 3), 2);
    // This texel touches one lit texel, so the average is that texel's colour unchanged.
    EXPECT_EQ(B.Texel(1, 3)[0], 10);
    // Two steps away: only the second ring, from first-ring texels only.
    EXPECT_EQ(M.At(0, 3), Quality ? 3 : 0) << Quality;
    EXPECT_EQ(B.Texel(0, 3)[0], Quality ? 10 : 0) << Quality;
    // Three steps from the nearest lit texel, it is out of reach even for the second ring.
    EXPECT_EQ(M.At(7, 3), 0);
  }
  struct Stop : TLightMapCalls {
    bool LogStage(const std::string&, int32_t) override { return false; }
  } Cancel;
  TLightmapBitmap B;
  FillLightmapBitmap(B, 4, 0);
  TLightmapMarks M;
  M.Reset(4);
  // No texel is marked here, yet the refusal still has to come back as false.
  EXPECT_FALSE(EdgeFillTexels(B, M, true, Cancel));
}

}  // namespace
