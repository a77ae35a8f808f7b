/*
 * Checks how a material's options are read into a set of values for editing and written back, and
 * the limits applied to single inputs. Values are clamped as they are read, so writing them back
 * also repairs the material. A bump shader is not made by the write: the caller asks whether one
 * is needed and attaches it first.
 */
#include "texture/material_options.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MaterialOptions, ClampsBrightnessAndGamma) {
  // Both have a lower limit and pass 1.5 unchanged; 0.0005 tells the two limits apart. A value
  // that is not a number ends at the lower limit, though it compares as neither below nor above
  // it.
  const struct {
    float In, Brightness, Gamma;
  } Cases[] = {{-2, 0, 0.001f},
               {0, 0, 0.001f},
               {0.0005f, 0.0005f, 0.001f},
               {1.5f, 1.5f, 1.5f},
               {NAN, 0, 0.001f}};
  for (const auto& C : Cases) {
    EXPECT_EQ(ClampImageBrightness(C.In), C.Brightness) << C.In;
    EXPECT_EQ(ClampImageGamma(C.In), C.Gamma) << C.In;
  }
}

TEST(MaterialOptions, ListIndexOutsideItsRangeKeepsTheValue) {
  const struct {
    TMatOptList List;
    int32_t Index;
    uint8_t Want;
  } Cases[] = {{TMatOptList::Blending, 6, 6},        {TMatOptList::Blending, 7, 99},
               {TMatOptList::Blending, -1, 99},      {TMatOptList::ImageAlpha, 9, 9},
               {TMatOptList::ImageAlpha, 10, 99},    {TMatOptList::TextureMode, 4, 4},
               {TMatOptList::TextureWrap, 5, 99},    {TMatOptList::TextureFormat, 12, 12},
               {TMatOptList::TextureFormat, 13, 99}, {TMatOptList::Mapping, 7, 7},
               {TMatOptList::Mapping, 8, 99}};
  for (const auto& C : Cases) {
    // 99 lies outside the ranges of these lists, so finding it afterwards means that nothing was
    // stored.
    uint8_t Field = 99;
    StoreListIndex(C.List, C.Index, Field);
    EXPECT_EQ(Field, C.Want) << static_cast<int>(C.List) << " " << C.Index;
  }
}

TEST(MaterialOptions, ReadAndWriteKeepTheMaterial) {
  TGLLibMaterial M;
  M.BlendingMode = bmCustom;
  M.Texture.TextureFormat = tfRGBAFloat32;
  M.Texture.ImageGamma = 0;
  M.Texture.ImageBrightness = -2;
  M.TextureOffset = {0.5f, 0.25f, 3};
  M.Texture2Name = "detail";
  TMatOptValues V = GetMatOptFromMaterial(M);
  EXPECT_EQ(V.ImageGamma, 0.001f);
  EXPECT_EQ(V.ImageBrightness, 0);
  // With no shader on the material, the bump values come from defaults.
  EXPECT_FALSE(V.Bump);
  EXPECT_EQ(V.LightPower, 1);
  EXPECT_EQ(V.SpecularPower, 6);
  SetMatOptToMaterial(V, M);
  EXPECT_EQ(M.BlendingMode, bmCustom);
  EXPECT_EQ(M.Texture.TextureFormat, tfRGBAFloat32);
  // The third offset component has to survive the round trip, not just the first two.
  EXPECT_EQ(M.TextureOffset[2], 3);
  EXPECT_EQ(M.Texture.ImageGamma, 0.001f);

  // "Texture 2" unchecked empties the name; "Bump" asks for a shader and fills it.
  V.Texture2Name.clear();
  V.Bump = true;
  V.NormalTextureName = "normals";
  V.LightPower = 2;
  EXPECT_TRUE(NeedsBumpShader(V, M));
  M.Shader = std::make_shared<TGLSLBumpShader>();
  // Switched off beforehand, so the check below shows that the write itself enables it.
  M.Shader->Enabled = false;
  SetMatOptToMaterial(V, M);
  EXPECT_EQ(M.Texture2Name, "");
  ASSERT_NE(M.BumpShader(), nullptr);
  EXPECT_TRUE(M.BumpShader()->Enabled);
  EXPECT_EQ(M.BumpShader()->NormalTextureName, "normals");
  EXPECT_EQ(M.BumpShader()->LightPower, 2);
  // Clearing Bump disables the shader but leaves it attached to the material.
  V.Bump = false;
  SetMatOptToMaterial(V, M);
  EXPECT_FALSE(M.Shader->Enabled);
}

// Each combination has its own step rather than a product of factors: Shift gives 10 and Alt
// 0.001, yet both together give 100. The three keys at once fall back to 1.
TEST(MaterialOptions, WheelStepFollowsTheExactModifiers) {
  const struct {
    bool Shift, Ctrl, Alt;
    double Step;
  } Cases[] = {{false, false, false, 1},    {true, false, false, 10},  {true, false, true, 100},
               {false, true, false, 0.1},   {true, true, false, 0.01}, {false, false, true, 0.001},
               {false, true, true, 0.0001}, {true, true, true, 1}};
  for (const auto& C : Cases)
    EXPECT_EQ(MatOptWheelStep(C.Shift, C.Ctrl, C.Alt), C.Step) << C.Shift << C.Ctrl << C.Alt;
}

}  // namespace
