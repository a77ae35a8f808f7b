#pragma once

// The settings a lightmap calculation runs with and the calls it reports through. The lightmap
// generator window fills the options from its controls on "Start" and implements the calls; the
// baking (headless) reads the options and reports to the calls, which tests implement too.

#include <cstdint>
#include <string>

#include "texture/lightmap_packing.h"

struct TLightMapOptions {
  bool Packing = true;
  bool DirectLighting = true;
  uint8_t EmissionR = 0;
  uint8_t EmissionG = 0;
  uint8_t EmissionB = 0;
  int32_t TextureColor = 0;  // 0x00BBGGRR
  int32_t TextureSize = 128;
  int32_t Padding = 3;
  float NormalsAngle = 1.0f;  // "Normals angle" / 90
  bool CalcShadows = true;
  float OctreeAccuracy = 0.1f;
  float OctreeAccuracySqr = 0.01f;
  bool Draft = false;
  float Brightness = 1.0f;
  bool Blur = false;
  float BlurRadius = 0;
  int32_t OctreeLevel = 3;  // kept for the record; the shadow trees need no depth
  bool Quality = true;
  bool Contour = true;
  bool AllFaceGroups = false;
  bool Radiosity = false;
  float RadiosityFocal = 2.7996f;  // SpotSize / (2 tan(FOV / 2)), FOV 170 degrees
  float RadiosityBrightness = 255;
  int32_t SpotSize = 64;
  int32_t Iterations = 1;
  bool Debug1 = false;
  bool Debug2 = false;
  bool Debug3 = false;
  bool RadiositySet = false;
  int32_t WorldColor = 0;  // 0x00BBGGRR
  // Threads that walk, light, write and fill the texels; 0: one per core. The bitmap is the
  // same whatever the number.
  int32_t Threads = 0;
};

// The generator window's side of a run. Every method but AddLog returns false once "Cancel" was
// pressed; the defaults show nothing and never stop.
class TLightMapCalls : public TLightmapPackProgress {
 public:
  // A log line; Start restarts the run's timing.
  virtual void AddLog(const std::string& /*Text*/, bool /*Start*/) {}
  // A log line, the status text, one step on; the run counts as terminated.
  virtual bool LogError(const std::string& /*Text*/) { return true; }
  // At most once per IntervalMs: the progress set to Position, or one step on when it is below 0.
  virtual bool UpdateProgress(int32_t /*IntervalMs*/, int32_t /*Position*/) { return true; }
};
