#pragma once

// A light source of the scene. The buffer switches on one GL light for each shining light
// source it finds in the scene, in tree order, up to eight.

#include "engine/render/scene_graph.h"

enum class TLightStyle : uint8_t { lsSpot, lsOmni, lsParallel };

class TGLLightSource : public TGLBaseSceneObject {
 public:
  bool Shining = true;
  TLightStyle LightStyle = TLightStyle::lsSpot;
  TVector Ambient{0, 0, 0, 1};
  TVector Diffuse{1, 1, 1, 1};
  TVector Specular{1, 1, 1, 1};
  // In the light's parent frame; a parallel light shines along it.
  TAffineVector SpotDirection{0, 0, -1};
  // Degrees; 180 lights every direction.
  float SpotCutOff = 180;
  float SpotExponent = 0;
  float ConstAttenuation = 1;
  float LinearAttenuation = 0;
  float QuadraticAttenuation = 0;

  // Sets GL light number Index (0..7) for the current view matrix.
  void SetupGLLight(int32_t Index) const;
  // Light sources draw nothing.
  void BuildList(TGLRenderContextInfo&) override {}
};

constexpr int32_t MaxGLLights = 8;
