#pragma once

// The values of the material options frame and their rules, kept apart from its controls so
// that they are tested without a display: what is read from a material (brightness at least
// 0, gamma at least 0.001), which list choices are stored (an index outside an option's list
// keeps the material's value, a custom blending mode included), what is written back, and
// the wheel steps of its number edits.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/material_library.h"

struct TMatOptValues {
  uint8_t Shininess = 0;
  uint8_t BlendingMode = bmOpaque;
  uint8_t ImageAlpha = tiaDefault;
  uint8_t TextureMode = tmDecal;
  uint8_t TextureWrap = twBoth;
  bool TextureEnabled = false;
  uint8_t TextureFormat = tfDefault;
  uint8_t MappingMode = tmmUser;
  TAffineVector TextureScale{1, 1, 1};
  TAffineVector TextureOffset{0, 0, 0};
  float NormalMapScale = 0.125f;
  float ImageGamma = 1;
  float ImageBrightness = 0;
  std::string Texture2Name;
  bool Bump = false;
  std::string NormalTextureName;
  std::string SpecularTextureName;
  float LightPower = 1;
  float SpecularPower = 6;
};

// The option lists in the engine's order: a list index is the option's value.
const std::vector<std::string>& BlendingModeNames();
const std::vector<std::string>& ImageAlphaNames();
const std::vector<std::string>& TextureModeNames();
const std::vector<std::string>& TextureWrapNames();
const std::vector<std::string>& MappingModeNames();
const std::vector<std::string>& TextureFormatNames();

// How many values a field takes from its list: BlendingMode 0..6, ImageAlpha 0..9,
// TextureMode 0..4, TextureWrap 0..4, TextureFormat 0..12, MappingMode 0..7.
enum class TMatOptList { Blending, ImageAlpha, TextureMode, TextureWrap, TextureFormat, Mapping };
// Stores Index into Field when it lies in the field's range; else the field stays.
void StoreListIndex(TMatOptList List, int32_t Index, uint8_t& Field);

float ClampImageBrightness(float Value);  // below 0 (or not a number) gives 0
float ClampImageGamma(float Value);       // below 0.001 (or not a number) gives 0.001

TMatOptValues GetMatOptFromMaterial(const TGLLibMaterial& Material);
// Writes the values; with Bump the material's bump shader (made by the caller when missing,
// see NeedsBumpShader) takes the names and powers and is enabled; without, an existing
// shader is disabled.
void SetMatOptToMaterial(const TMatOptValues& Values, TGLLibMaterial& Material);
bool NeedsBumpShader(const TMatOptValues& Values, const TGLLibMaterial& Material);

// The wheel step of the number edits by the exact modifier state: none 1, Shift 10,
// Shift+Alt 100, Ctrl 0.1, Shift+Ctrl 0.01, Alt 0.001, Alt+Ctrl 0.0001, others 1.
double MatOptWheelStep(bool Shift, bool Ctrl, bool Alt);
