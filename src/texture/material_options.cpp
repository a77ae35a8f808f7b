/*
 * Copies a material's options into a plain TMatOptValues for editing and writes them back. Reading
 * and writing both clamp brightness and gamma, so values changed in between are checked again. A
 * bump shader is not created here: a caller asks NeedsBumpShader, attaches one if told to, and
 * only then calls SetMatOptToMaterial. The name lists, StoreListIndex and the wheel steps serve
 * the controls that edit the values.
 */
#include "texture/material_options.h"

#include <algorithm>
#include <cmath>

// Built on the first call and kept until the program ends, so the returned reference stays valid;
// the other name lists work the same way. A name inserted in the middle would shift the value of
// those after it.
const std::vector<std::string>& BlendingModeNames() {
  static const std::vector<std::string> Names = {"bmOpaque",      "bmTransparency", "bmAdditive",
                                                 "bmAlphaTest50", "bmAlphaTest100", "bmModulate"};
  return Names;
}

const std::vector<std::string>& ImageAlphaNames() {
  static const std::vector<std::string> Names = {"tiaDefault",
                                                 "tiaAlphaFromIntensity",
                                                 "tiaSuperBlackTransparent",
                                                 "tiaLuminance",
                                                 "tiaLuminanceSqrt",
                                                 "tiaOpaque",
                                                 "tiaTopLeftPointColorTransparent",
                                                 "tiaInverseLuminance",
                                                 "tiaInverseLuminanceSqrt",
                                                 "tiaBottomRightPointColorTransparent"};
  return Names;
}

const std::vector<std::string>& TextureModeNames() {
  static const std::vector<std::string> Names = {"tmDecal", "tmModulate", "tmBlend", "tmReplace"};
  return Names;
}

const std::vector<std::string>& TextureWrapNames() {
  static const std::vector<std::string> Names = {"twBoth", "twNone", "twVertical", "twHorizontal"};
  return Names;
}

const std::vector<std::string>& MappingModeNames() {
  static const std::vector<std::string> Names = {
      "tmmUser",          "tmmObjectLinear",      "tmmEyeLinear",
      "tmmSphere",        "tmmCubeMapReflection", "tmmCubeMapNormal",
      "tmmCubeMapLight0", "tmmCubeMapCamera"};
  return Names;
}

const std::vector<std::string>& TextureFormatNames() {
  static const std::vector<std::string> Names = {
      "tfDefault",   "tfRGB",       "tfRGBA",        "tfRGB16",
      "tfRGBA16",    "tfAlpha",     "tfLuminance",   "tfLuminanceAlpha",
      "tfIntensity", "tfNormalMap", "tfRGBAFloat16", "tfRGBAFloat32"};
  return Names;
}

// Max is the highest index accepted, not a count. An index such as -1 leaves Field as it was.
void StoreListIndex(TMatOptList List, int32_t Index, uint8_t& Field) {
  int32_t Max = 0;
  switch (List) {
    case TMatOptList::Blending:
      Max = 6;
      break;
    case TMatOptList::ImageAlpha:
      Max = 9;
      break;
    case TMatOptList::TextureMode:
      Max = 4;
      break;
    case TMatOptList::TextureWrap:
      Max = 4;
      break;
    case TMatOptList::TextureFormat:
      Max = 12;
      break;
    case TMatOptList::Mapping:
      Max = 7;
      break;
  }
  // The range test comes before the cast, since 256 cast to uint8_t would wrap to 0 and pass for a
  // real choice.
  if (Index >= 0 && Index <= Max) Field = static_cast<uint8_t>(Index);
}

// A NaN fails the comparison and so takes the 0 branch; std::max(Value, 0.0f) would hand it back.
float ClampImageBrightness(float Value) {
  return Value >= 0 ? Value : 0.0f;
}

// Same form as the brightness clamp, for the same reason: 0.0005 and NaN both give 0.001, and
// larger values pass unchanged.
float ClampImageGamma(float Value) {
  return Value >= 0.001f ? Value : 0.001f;
}

TMatOptValues GetMatOptFromMaterial(const TGLLibMaterial& M) {
  TMatOptValues V;
  // Clamped before it is narrowed to a byte: 300 gives 128, where a bare cast would give 44.
  V.Shininess = static_cast<uint8_t>(std::clamp(M.FrontProperties.Shininess(), 0, 128));
  V.BlendingMode = M.BlendingMode;
  V.ImageAlpha = M.Texture.ImageAlpha;
  V.TextureMode = M.Texture.TextureMode;
  V.TextureWrap = M.Texture.TextureWrap;
  V.TextureEnabled = M.Texture.Enabled();
  V.TextureFormat = M.Texture.TextureFormat;
  V.MappingMode = M.Texture.MappingMode;
  V.TextureScale = M.TextureScale;
  V.TextureOffset = M.TextureOffset;
  V.ImageBrightness = ClampImageBrightness(M.Texture.ImageBrightness);
  V.ImageGamma = ClampImageGamma(M.Texture.ImageGamma);
  V.NormalMapScale = M.Texture.NormalMapScale;
  V.Texture2Name = M.Texture2Name;
  // Without a bump shader the defaults of TMatOptValues stay: empty names, powers 1 and 6, Bump
  // false. A disabled shader also gives Bump false, but its names and powers are still read, so
  // they are there when bump is switched on again.
  if (const TGLSLBumpShader* B = M.BumpShader()) {
    V.NormalTextureName = B->NormalTextureName;
    V.SpecularTextureName = B->SpecularTextureName;
    V.LightPower = B->LightPower;
    V.SpecularPower = B->SpecularPower;
    V.Bump = B->Enabled;
  }
  return V;
}

// Ask this before SetMatOptToMaterial, which drops the bump names and powers when there is no
// shader to take them.
bool NeedsBumpShader(const TMatOptValues& Values, const TGLLibMaterial& Material) {
  return Values.Bump && Material.BumpShader() == nullptr;
}

void SetMatOptToMaterial(const TMatOptValues& V, TGLLibMaterial& M) {
  M.FrontProperties.SetShininess(V.Shininess);
  // The values are held as bytes, so each enum field needs a cast back; nothing here checks their
  // range, which StoreListIndex does when a choice is stored.
  M.BlendingMode = static_cast<TBlendingMode>(V.BlendingMode);
  M.Texture.ImageAlpha = static_cast<TGLTextureImageAlpha>(V.ImageAlpha);
  M.Texture.TextureMode = static_cast<TGLTextureMode>(V.TextureMode);
  M.Texture.TextureWrap = static_cast<TGLTextureWrap>(V.TextureWrap);
  // The material stores the opposite flag, so the value is inverted on the way back.
  M.Texture.Disabled = !V.TextureEnabled;
  M.Texture.ImageBrightness = ClampImageBrightness(V.ImageBrightness);
  M.Texture.ImageGamma = ClampImageGamma(V.ImageGamma);
  M.Texture.NormalMapScale = V.NormalMapScale;
  M.Texture.MappingMode = static_cast<TGLTextureMappingMode>(V.MappingMode);
  M.Texture.TextureFormat = static_cast<TGLTextureFormat>(V.TextureFormat);
  M.TextureOffset = V.TextureOffset;
  M.TextureScale = V.TextureScale;
  M.Texture2Name = V.Texture2Name;
  if (V.Bump) {
    if (TGLSLBumpShader* B = M.BumpShader()) {
      B->NormalTextureName = V.NormalTextureName;
      B->SpecularTextureName = V.SpecularTextureName;
      B->LightPower = V.LightPower;
      B->SpecularPower = V.SpecularPower;
      B->Enabled = true;
    }
  } else if (M.Shader) {
    // Works on whatever shader the material has, as M.Shader is not narrowed to a bump shader. The
    // names and powers in V are not written in this case, so the shader keeps its own.
    M.Shader->Enabled = false;
  }
}

// Each test names all three keys, so at most one can hold and their order does not matter.
double MatOptWheelStep(bool Shift, bool Ctrl, bool Alt) {
  if (!Shift && !Ctrl && !Alt) return 1;
  if (Shift && !Ctrl && !Alt) return 10;
  if (Shift && !Ctrl && Alt) return 100;
  if (!Shift && Ctrl && !Alt) return 0.1;
  if (Shift && Ctrl && !Alt) return 0.01;
  if (!Shift && !Ctrl && Alt) return 0.001;
  if (!Shift && Ctrl && Alt) return 0.0001;
  // Only Shift, Ctrl and Alt held together get here.
  return 1;
}
