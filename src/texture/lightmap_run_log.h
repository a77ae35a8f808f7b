#pragma once

// The lightmap generator window's rules without its widgets: the options record filled from the
// controls' values, the steps of its number edits, and the run's timed log with its stop and
// terminated flags and progress throttle.

#include <cstdint>
#include <string>
#include <vector>

#include "texture/lightmap_options.h"

// The controls' values as "Start" reads them.
struct TLightMapControls {
  std::string TextureSizeText = "128";
  bool AllFaceGroups = false;
  bool Packing = true;
  int32_t Padding = 3;
  double NormalsAngle = 90;
  bool DirectLighting = true;
  bool CalcShadows = true;
  bool Draft = false;
  bool Quality = true;
  double OctreeAccuracy = 0.1;
  int32_t TextureColor = 0;   // 0x00BBGGRR
  int32_t EmissionColor = 0;  // 0x00BBGGRR
  double Brightness = 1;
  bool Radiosity = false;
  double FieldOfView = 170;
  double RadiosityBrightness = 255;
  int32_t SpotSize = 64;
  int32_t Iterations = 1;
  int32_t WorldColor = 0;  // 0x00BBGGRR
  int32_t BlurRadius = 0;
  int32_t OctreeLevel = 3;
  bool Contour = true;
  bool Debug1 = false;
  bool Debug2 = false;
  bool Debug3 = false;
  bool RadiositySet = false;
};

// The record a run gets: the texture size 256 when its text is no integer, the angles and
// accuracies clamped to their edits' ranges, the focal length SpotSize / (2 tan(FOV / 2)).
TLightMapOptions FillLightMapOptions(const TLightMapControls& Controls);

// The window's number edits, in their order.
enum class TLightMapEdit : uint8_t {
  NormalsAngle,
  OctreeAccuracy,
  Brightness,
  FieldOfView,
  RadiosityBrightness
};
// Value + Step within the edit's range ("Normals angle" 0..90, "Field of view" 1..179.9, the
// others 0..2147483647).
double SteppedLightMapValue(TLightMapEdit Edit, double Value, double Step);

// The run's log, newest line first, trimmed to about 20000 characters, with each finished
// step's time and the time since the start appended when the next line arrives.
class TLightMapRunLog {
 public:
  static constexpr size_t MaxTextLength = 20000;

  // A line at Now (ms); Start restarts the run's timing and marks the line as a heading.
  void AddLog(const std::string& Message, bool Start, uint32_t Now);
  const std::vector<std::string>& Lines() const { return FLines; }
  // The text as the log view holds it: every line followed by a line break.
  size_t TextLength() const;
  void Clear() { FLines.clear(); }

  // The throttle of UpdateProgress: true (and Now stored) when more than Interval ms passed.
  bool ProgressDue(uint32_t Interval, uint32_t Now);
  void TouchProgress(uint32_t Now) { FLastProgress = Now; }
  // The progress clock takes the last log line's time.
  void ProgressFromLog() { FLastProgress = FLastLog; }

  // "Cancel" during a run; an error reported by the run.
  bool Stop = false;
  bool Terminated = false;
  // The run's closing line by the flags.
  std::string ClosingLine() const;

 private:
  std::vector<std::string> FLines;
  uint32_t FLogStart = 0;
  uint32_t FLastLog = 0;
  uint32_t FLastProgress = 0;
};
