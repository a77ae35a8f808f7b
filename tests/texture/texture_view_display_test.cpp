#include "texture/texture_view_display.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace {

constexpr TVector Red{1, 0, 0, 1}, White{1, 1, 1, 1};

TTrigA Trig(std::array<int32_t, 3> Layer0, std::array<int32_t, 3> Layer1, bool Selected) {
  TTrigA T;
  for (size_t C = 0; C < 3; ++C) {
    T.TexInd[0][C] = Layer0[C];
    T.TexInd[1][C] = Layer1[C];
  }
  T.Selected = Selected ? 1 : 0;
  return T;
}

// Two triangles sharing the coordinates 1 and 2 of a unit square in layer 0; coordinate 2 is
// selected. Layer 1 holds one coordinate.
TMeshA Square() {
  TMeshA M;
  M.Textr1[0] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0.5f, 0.5f, 0}};
  M.Textr1[1] = {{0.25f, 0.25f, 0}};
  TFaceA F;
  F.FgTrig = {Trig({0, 1, 2}, {0, 0, 0}, true), Trig({0, 2, 3}, {0, 0, 5}, true),
              Trig({4, 4, 4}, {0, 0, 0}, false)};
  M.FaceG = {F};
  return M;
}

TEST(TextureViewDisplay, PointsOfTheSelectedTrianglesOnceEachInIndexOrder) {
  TMeshA M = Square();
  std::vector<TAffineVector> P;
  std::vector<TVector> C;
  TexturePointsOfSelection(M, 0, 0, 2, Red, White, P, C);
  // With a 2 : 1 texture (1, 1) lies at (1, 0.5) and (0, 0) at (-1, -0.5).
  EXPECT_EQ(
      P, (std::vector<TAffineVector>{{-1, -0.5f, 0}, {1, -0.5f, 0}, {1, 0.5f, 0}, {-1, 0.5f, 0}}));
  EXPECT_EQ(C, (std::vector<TVector>{White, White, Red, White}));
  // A corner outside the layer adds nothing; without a selected triangle nothing shows.
  M.FaceG[0].FgTrig[0].TexInd[0][1] = 9;
  M.FaceG[0].FgTrig[1].TexInd[0][2] = -1;
  TexturePointsOfSelection(M, 0, 0, 1, Red, White, P, C);
  EXPECT_EQ(P.size(), 2u);
  for (TTrigA& T : M.FaceG[0].FgTrig) T.Selected = 0;
  TexturePointsOfSelection(M, 0, 0, 1, Red, White, P, C);
  EXPECT_TRUE(P.empty());
  EXPECT_TRUE(C.empty());
  // No such face group or layer.
  TexturePointsOfSelection(M, 1, 0, 1, Red, White, P, C);
  EXPECT_TRUE(P.empty());
  TexturePointsOfSelection(M, 0, 2, 1, Red, White, P, C);
  EXPECT_TRUE(P.empty());
}

TEST(TextureViewDisplay, EdgesOfTheSelectedTrianglesSkipIndicesOutsideTheLayer) {
  TMeshA M = Square();
  std::vector<TAffineVector> N;
  TextureEdgesOfSelection(M, 0, 0, 1, N);
  ASSERT_EQ(N.size(), 12u);
  EXPECT_EQ(N[0], (TAffineVector{-0.5f, -0.5f, 0}));
  EXPECT_EQ(N[1], (TAffineVector{0.5f, -0.5f, 0}));
  EXPECT_EQ(N[5], (TAffineVector{-0.5f, -0.5f, 0}));  // back to corner 0
  // Layer 1: the second triangle's third index lies outside: only its first edge is drawn.
  TextureEdgesOfSelection(M, 0, 1, 1, N);
  EXPECT_EQ(N.size(), 8u);
  // A proxy mesh draws no edges.
  M.MeshType = mtProxy;
  TextureEdgesOfSelection(M, 0, 0, 1, N);
  EXPECT_TRUE(N.empty());
}

// The repeats of the picture reach every shown coordinate, in whole tiles, and the bands cover
// them all once without the picture itself.
TEST(TextureViewDisplay, TilesCoverTheCoordinatesOutsideThePicture) {
  const float Nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* Name;
    std::vector<std::array<float, 2>> UV;
    float Aspect;
    TTextureTiles Tiles;
  } Cases[] = {
      {"inside, edges included", {{0, 0}, {1, 1}, {0.5f, 0.25f}}, 1, {0, 1, 0, 1}},
      {"V from -0.99 to -0.01", {{0.01f, -0.99f}, {0.99f, -0.01f}}, 1, {0, 1, -1, 1}},
      {"right of a 2 : 1 picture", {{1.25f, 0.5f}, {2.5f, 0.75f}}, 2, {0, 3, 0, 1}},
      {"left and above", {{-0.5f, 1.5f}, {0.5f, 0.5f}}, 1, {-1, 1, 0, 2}},
      {"far away and not a number", {{1e6f, -3.5f}, {Nan, 7}, {0.5f, Nan}}, 1, {0, 257, -4, 1}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<TAffineVector> Positions;
    for (const auto& [U, V] : C.UV) Positions.push_back(TextureViewPosition({U, V, 0}, C.Aspect));
    const TTextureTiles T = TextureTilesCovering(Positions, C.Aspect);
    EXPECT_EQ(T, C.Tiles) << T.UMin << " " << T.UMax << " " << T.VMin << " " << T.VMax;
    double Area = 0;
    for (const TTextureTileBand& B : TextureTileBands(T)) {
      ASSERT_LT(B[0], B[2]);
      ASSERT_LT(B[1], B[3]);
      EXPECT_TRUE(B[2] <= 0 || B[0] >= 1 || B[3] <= 0 || B[1] >= 1) << "over the picture";
      EXPECT_TRUE(B[0] >= T.UMin && B[2] <= T.UMax && B[1] >= T.VMin && B[3] <= T.VMax);
      Area += double{B[2] - B[0]} * (B[3] - B[1]);
    }
    EXPECT_DOUBLE_EQ(Area, static_cast<double>(T.UMax - T.UMin) * (T.VMax - T.VMin) - 1);
  }
}

TEST(TextureGridLayoutTest, StepsCountTexelsAndOddSizesShiftHalfATexel) {
  struct TCase {
    int32_t W, H;
    float Aspect;
    int32_t GridX, GridY;
    TTextureGridLayout Want;
  };
  const float S255 = 1.0f / 255;
  for (const TCase& c :
       {// The X lines follow "TXGridY", the Y lines "TXGridX".
        TCase{256, 128, 2, 8, 4, {-1, 1, 4.0f / 128, -0.5f, 0.5f, 8.0f / 128, {0, 0, 0}}},
        TCase{128, 128, 1, 4, 4, {-0.5f, 0.5f, 4.0f / 128, -0.5f, 0.5f, 4.0f / 128, {0, 0, 0}}},
        // A grid of 0 or less counts as 1.
        TCase{255,
              255,
              1,
              0,
              -3,
              {-0.5f, 0.5f + S255 / 2, S255, -0.5f - S255, 0.5f, S255, {-S255 / 2, S255 / 2, 0}}},
        // No picture: no grid lines.
        TCase{-1, -1, 1, 4, 4, {-0.5f, 0.5f, 0, -0.5f, 0.5f, 0, {0, 0, 0}}},
        TCase{0, 64, 1, 4, 4, {-0.5f, 0.5f, 0, -0.5f, 0.5f, 0, {0, 0, 0}}}}) {
    const TTextureGridLayout G = TextureGridLayout(c.W, c.H, c.Aspect, c.GridX, c.GridY);
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
    EXPECT_FLOAT_EQ(G.XMin, c.Want.XMin);
    EXPECT_FLOAT_EQ(G.XMax, c.Want.XMax);
    EXPECT_FLOAT_EQ(G.XStep, c.Want.XStep);
    EXPECT_FLOAT_EQ(G.YMin, c.Want.YMin);
    EXPECT_FLOAT_EQ(G.YMax, c.Want.YMax);
    EXPECT_FLOAT_EQ(G.YStep, c.Want.YStep);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(G.Offset[k], c.Want.Offset[k]) << k;
  }
}

}  // namespace
