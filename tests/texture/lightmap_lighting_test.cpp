/*
 * Checks how a single surface point is lit, first by direct light with emission, angle, fall-off,
 * shadows and spot cones, then by weighted snapshots. The direct-light tests put a white light ten
 * units above the floor, so the expected channel values can be worked out by hand. OneLight,
 * NoShadows and Square supply the light, the options and the shadow casters; with shadows off the
 * trees are passed as null. The last tests cover the table that weights a snapshot and the choice
 * of an up vector.
 */
#include "texture/lightmap_lighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "texture/light_schemes.h"

namespace {

// A scheme with one shining white omni light at Pos, attenuation (1, 0, 0).
TLightOptAs OneLight(const TAffineVector& Pos) {
  TLightOptAs S = DefaultLightScheme();
  // The default scheme has two lights on, so all are switched off before light 0 is set. Otherwise
  // light 1 would add to the expected values.
  for (TLightOptA& L : S.Lights) L.Shining = 0;
  TLightOptA& L = S.Lights[0];
  L.Shining = 1;
  L.Style = lsOmni;
  L.Position = Pos;
  L.Diffuse = TVector{1, 1, 1, 1};
  L.ConstAttenuation = 1;
  L.LinearAttenuation = 0;
  L.QuadraticAttenuation = 0;
  return S;
}

TLightMapOptions NoShadows() {
  TLightMapOptions O;
  O.CalcShadows = false;
  return O;
}

// A square in the plane z = Z, (-H..H)^2, facing +Z or -Z.
TRayCastMesh Square(float Z, float H, bool FacingUp) {
  TAffineVectorList V;
  V.Add(-H, -H, Z);
  V.Add(H, -H, Z);
  V.Add(H, H, Z);
  V.Add(-H, H, Z);
  TIntegerList I;
  // Swapping two corners turns a triangle over: 0, 1, 2 runs counterclockwise seen from above and
  // faces +Z, while 0, 2, 1 faces -Z.
  for (int i : FacingUp ? std::vector<int>{0, 1, 2, 0, 2, 3} : std::vector<int>{0, 2, 1, 0, 3, 2})
    I.Add(i);
  TRayCastMesh M;
  M.Build(V, I);
  return M;
}

TEST(LightmapLightingTest, DirectLightCases) {
  const TAffineVector P{0, 0, 0}, Up{0, 0, 1};
  struct Case {
    const char* Name;
    TLightOptAs Scheme;
    TLightMapOptions Options;
    TAffineVector N;
    TLightmapColor Expected;
  };
  // A light adds 255 x diffuse x cosine x attenuation x Brightness / 8 to the emission, and each
  // channel is held to 255. Straight on at Brightness 1 that is 31.875, so 32.
  std::vector<Case> Cases;
  {
    TLightOptAs Off = OneLight({0, 0, 10});
    Off.Lights[0].Shining = 0;
    TLightMapOptions O = NoShadows();
    O.EmissionR = 10;
    O.EmissionG = 20;
    O.EmissionB = 30;
    Cases.push_back({"all lights off: the emission colour", Off, O, Up, {10, 20, 30}});
  }
  Cases.push_back({"straight on, distance 10, Brightness 1: Round(255 / 8)",
                   OneLight({0, 0, 10}),
                   NoShadows(),
                   Up,
                   {32, 32, 32}});
  {
    TLightMapOptions O = NoShadows();
    O.Brightness = 8;
    Cases.push_back({"Brightness 8 adds 255", OneLight({0, 0, 10}), O, Up, {255, 255, 255}});
    TLightOptAs Two = OneLight({0, 0, 10});
    Two.Lights[1] = Two.Lights[0];
    Cases.push_back({"two such lights clamp at 255", Two, O, Up, {255, 255, 255}});
    O.EmissionR = 200;
    Cases.push_back(
        {"emission and light clamp together", OneLight({0, 0, 10}), O, Up, {255, 255, 255}});
  }
  Cases.push_back({"facing away", OneLight({0, 0, 10}), NoShadows(), {0, 0, -1}, {0, 0, 0}});
  Cases.push_back({"edge on", OneLight({0, 0, 10}), NoShadows(), {1, 0, 0}, {0, 0, 0}});
  {
    // 45 degrees: cos 0.7071 * 255 / 8 = 22.54.
    Cases.push_back({"slanted light", OneLight({10, 0, 10}), NoShadows(), Up, {23, 23, 23}});
    // An unnormalised normal counts by its direction only.
    Cases.push_back({"long normal", OneLight({0, 0, 10}), NoShadows(), {0, 0, 7}, {32, 32, 32}});
  }
  {
    TLightOptAs Red = OneLight({0, 0, 10});
    Red.Lights[0].Diffuse = TVector{1, 0.5f, 0, 1};
    Cases.push_back({"diffuse per channel", Red, NoShadows(), Up, {32, 16, 0}});
  }
  {
    // Attenuation 1 / (1 + 0.1 * 10 + 0.01 * 100) = 1 / 3: 255 / 24 = 10.6.
    TLightOptAs Fall = OneLight({0, 0, 10});
    Fall.Lights[0].LinearAttenuation = 0.1f;
    Fall.Lights[0].QuadraticAttenuation = 0.01f;
    Cases.push_back({"fall-off with distance", Fall, NoShadows(), Up, {11, 11, 11}});
    TLightOptAs Zero = OneLight({0, 0, 10});
    // The linear and quadratic terms are 0 already, so the divisor becomes 0 and the light counts
    // in full. A negative divisor, as in the next case, makes the light add nothing rather than
    // take light away.
    Zero.Lights[0].ConstAttenuation = 0;
    Cases.push_back({"zero attenuations: unattenuated", Zero, NoShadows(), Up, {32, 32, 32}});
    TLightOptAs Negative = OneLight({0, 0, 10});
    Negative.Lights[0].ConstAttenuation = -1;
    Cases.push_back({"negative attenuation adds nothing", Negative, NoShadows(), Up, {0, 0, 0}});
  }
  {
    TLightOptAs AtP = OneLight({0, 0, 0});
    Cases.push_back({"light at the point: no direction, nothing", AtP, NoShadows(), Up, {0, 0, 0}});
  }
  for (const Case& C : Cases) {
    const TLightmapColor Got = DirectLightAtPoint(P, C.N, C.Options, C.Scheme, nullptr);
    EXPECT_EQ(Got, C.Expected) << C.Name << ": " << Got.R << " " << Got.G << " " << Got.B;
  }
}

TEST(LightmapLightingTest, NotFinitePointOrNormalGetsTheEmission) {
  TLightMapOptions O = NoShadows();
  O.EmissionG = 7;
  // A vector that is not finite has no usable direction, so no light is added and only the
  // emission, 7 in green, is left.
  const float NaN = std::nanf("");
  const TLightOptAs S = OneLight({0, 0, 10});
  EXPECT_EQ(DirectLightAtPoint({NaN, 0, 0}, {0, 0, 1}, O, S, nullptr), (TLightmapColor{0, 7, 0}));
  EXPECT_EQ(DirectLightAtPoint({0, 0, 0}, {0, INFINITY, 1}, O, S, nullptr),
            (TLightmapColor{0, 7, 0}));
}

TEST(LightmapLightingTest, ShadowsByOneSidedTreesAndTheAccuracy) {
  const TLightOptAs S = OneLight({0, 0, 10});
  TLightMapOptions O;  // shadows on, accuracy 0.1
  struct Case {
    const char* Name;
    std::vector<TRayCastMesh> Trees;
    float Accuracy;
    int32_t Expected;
  };
  // Triangles block only with the side that faces the light, and a hit nearer to the point than
  // the accuracy is ignored. The square at 0.05 is therefore passed over at accuracy 0.1 and
  // blocks at 0.
  const std::vector<Case> Cases = {
      {"nothing in between", {}, 0.1f, 32},
      {"a square facing the light in between", {Square(5, 1, true)}, 0.1f, 0},
      {"the same square in a later tree", {TRayCastMesh(), Square(5, 1, true)}, 0.1f, 0},
      {"a square facing away lets the ray through", {Square(5, 1, false)}, 0.1f, 32},
      {"a square beside the ray", {Square(5, 0.5f, true)}, 0.1f, 32},
      {"the point's own surface within the accuracy", {Square(0.05f, 1, true)}, 0.1f, 32},
      {"its own surface without accuracy", {Square(0.05f, 1, true)}, 0.0f, 0},
      {"a surface behind the point", {Square(-1, 1, true)}, 0.1f, 32},
  };
  for (const Case& C : Cases) {
    TLightmapShadowTrees Trees;
    Trees.Trees = C.Trees;
    // The square of half size 0.5 lies beside a ray that comes in from (2, 0, 10).
    const TAffineVector P = std::string(C.Name) == "a square beside the ray"
                                ? TAffineVector{2, 0, 0}
                                : TAffineVector{0, 0, 0};
    TLightOptAs Scheme = S;
    // The light moves to x = 2 with the point, so the ray stays vertical, misses the square that
    // ends at 0.5 and still brings the full 32.
    if (P[0] != 0) Scheme.Lights[0].Position = TAffineVector{2, 0, 10};
    O.OctreeAccuracy = C.Accuracy;
    EXPECT_EQ(DirectLightAtPoint(P, {0, 0, 1}, O, Scheme, &Trees).R, C.Expected) << C.Name;
  }
  // Facing away gets nothing, shadows or not.
  TLightmapShadowTrees None;
  EXPECT_EQ(DirectLightAtPoint({0, 0, 0}, {0, 0, -1}, O, S, &None), (TLightmapColor{}));
}

TEST(LightmapLightingTest, SpotConeAndExponent) {
  // A spot at (0, 0, 10) pointing down; points along the floor at growing angles.
  struct Case {
    float CutOff;
    float Exponent;
    float X;  // the angle's tangent is X / 10
    int32_t Expected;
  };
  // Straight on: full light, 32. At X = 10 (45 degrees, cos 0.7071, facing 0.7071, distance
  // 14.14 unattenuated): with cut-off 45 the cone admits cos > 0.5.
  const std::vector<Case> Cases = {
      {45, 0, 0, 32},  {45, 0, 10, 23},  {45, 0, 17.2f, 16}, {45, 0, 17.4f, 0}, {45, 0, 30, 0},
      {45, 2, 10, 11}, {180, 0, 30, 10}, {90, 0, 10, 23},    {30, 0, 12, 0},    {30, 0, 3, 31},
  };
  for (const Case& C : Cases) {
    TLightOptAs S = OneLight({0, 0, 10});
    S.Lights[0].Style = lsSpot;
    S.Lights[0].SpotDirection = TAffineVector{0, 0, -1};
    S.Lights[0].SpotCutOff = C.CutOff;
    S.Lights[0].SpotExponent = C.Exponent;
    EXPECT_EQ(DirectLightAtPoint({C.X, 0, 0}, {0, 0, 1}, NoShadows(), S, nullptr).R, C.Expected)
        << "cut-off " << C.CutOff << " exponent " << C.Exponent << " x " << C.X;
  }
  // An omni light with the same cone fields has no cone.
  TLightOptAs Omni = OneLight({0, 0, 10});
  Omni.Lights[0].SpotCutOff = 45;
  Omni.Lights[0].SpotDirection = TAffineVector{0, 0, -1};
  EXPECT_EQ(DirectLightAtPoint({30, 0, 0}, {0, 0, 1}, NoShadows(), Omni, nullptr).R, 10);
}

TEST(LightmapLightingTest, DebugLinesOfTheFirstShiningLight) {
  TLightOptAs S = OneLight({0, 0, 10});
  // A second light is on as well, yet three lines are expected, so only the first shining light
  // may draw.
  S.Lights[1] = S.Lights[0];
  std::vector<TLightmapDebugLine> Lines;
  TLightmapDebugRequest D;
  D.Debug1 = D.Debug2 = D.Debug3 = true;
  D.Lines = &Lines;
  DirectLightAtPoint({1, 0, 0}, {0, 0, 2}, NoShadows(), S, nullptr, &D);
  ASSERT_EQ(Lines.size(), 3u);
  EXPECT_EQ(Lines[0][1], (TAffineVector{1, 0, 1}));
  // The light lies at (-1, 0, 10) from the point, sqrt(101) away, so a unit step towards it ends
  // at x = 0.900 and z = 0.995. These two lines are checked by one coordinate each.
  EXPECT_NEAR(Lines[1][1][2], 10 / std::sqrt(101.0f), 1e-6);
  EXPECT_NEAR(Lines[2][1][0], 1 - 1 / std::sqrt(101.0f), 1e-6);
}

TEST(LightmapLightingTest, FalloffTableAndWeightedSnapshot) {
  TSpotFFA T;
  BuildSpotFalloffTable(T, 64, 64);
  ASSERT_EQ(T.size(), 64u);
  ASSERT_EQ(T[0].size(), 64u);
  for (auto [r, c] : {std::pair{0, 0}, {0, 63}, {63, 0}, {63, 63}, {0, 31}})
    EXPECT_FLOAT_EQ(T[r][c], 0.5f) << r << " " << c;
  EXPECT_NEAR(T[31][32], 1.0f, 0.001f);

  QImage Grey(64, 64, QImage::Format_RGB32);
  Grey.fill(qRgb(128, 128, 128));
  // The table's mean weight is near 0.698, and factor 255 leaves the result unscaled, so 128 x
  // 0.698 = 89.3 becomes 89.
  EXPECT_EQ(WeightedSnapshotColor(Grey, T, 64, 64, 255), (TLightmapColor{89, 89, 89}));
  // Channels stay apart, factor scales, clamps at 255; a missing picture gathers black.
  QImage Coloured(64, 64, QImage::Format_ARGB32);
  // The low alpha must not matter: red gives 255 x 0.698 = 178 from the stored channel, not from
  // one scaled down by 17.
  Coloured.fill(qRgba(255, 0, 128, 17));
  EXPECT_EQ(WeightedSnapshotColor(Coloured, T, 64, 64, 255), (TLightmapColor{178, 0, 89}));
  EXPECT_EQ(WeightedSnapshotColor(Coloured, T, 64, 64, 1000).R, 255);
  EXPECT_EQ(WeightedSnapshotColor(QImage(), T, 64, 64, 255), (TLightmapColor{}));
  // A picture smaller than the 64 x 64 asked for is treated like a missing one and gathers black.
  EXPECT_EQ(WeightedSnapshotColor(Grey.copy(0, 0, 32, 32), T, 64, 64, 255), (TLightmapColor{}));
}

TEST(LightmapLightingTest, GatherUpVector) {
  const TAffineVector Z{0, 0, 1}, Y{0, 1, 0};
  // Up is Z when Y has the largest magnitude and Y otherwise, which keeps it from running along
  // the direction. The last case shows that the sign is ignored, since -0.6 outweighs 0.5.
  const std::vector<std::pair<TAffineVector, TAffineVector>> Cases = {
      {{0, 1, 0}, Z},           {{0, -1, 0}, Z}, {{1, 0, 0}, Y},
      {{0, 0, 1}, Y},           {{1, 1, 0}, Z},  // X and Y equal count as Y
      {{0, 1, 1}, Y},                            // Y and Z equal count as Z
      {{0.5f, -0.6f, 0.5f}, Z},
  };
  for (const auto& [D, Up] : Cases)
    EXPECT_EQ(GatherUpVector(D), Up) << D[0] << " " << D[1] << " " << D[2];
}

}  // namespace
