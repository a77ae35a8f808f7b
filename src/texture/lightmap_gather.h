#pragma once

// What the lightmap baking needs of the scene it is shown in: the off-screen render of the
// radiosity passes (the scene seen from a texel), the redraw of the displays with the lightmaps
// made so far, and the debug lines. Every method has a "not available" default, so a run
// without a scene (tests, tools) lights directly and gathers black.

#include <QImage>
#include <cstdint>

#include "engine/vector_types.h"

class TLightmapGatherService {
 public:
  virtual ~TLightmapGatherService() = default;

  // Start of the first radiosity pass: an off-screen view of Size x Size pixels with the
  // background WorldColor (0x00BBGGRR) and the scene's lighting off. False when there is none;
  // the passes then gather black.
  virtual bool BeginGather(int32_t /*Size*/, int32_t /*WorldColor*/) { return false; }
  // The camera's focal length for the renders that follow.
  virtual void SetGatherFocal(float /*Focal*/) {}
  // The scene rendered from Position looking along Direction (unit) with the up vector Up; 32
  // bits per pixel, bytes blue, green, red, alpha (QImage::Format_RGB32 or ARGB32). A null
  // picture when there is none.
  virtual QImage GatherSnapshot(const TAffineVector& /*Position*/,
                                const TAffineVector& /*Direction*/, const TAffineVector& /*Up*/) {
    return {};
  }
  // End of the run: the view is freed (the camera keeps the last texel's placement).
  virtual void EndGather() {}
  // The displays are drawn again with the lightmap materials and coordinates made so far.
  virtual void DisplaysChanged() {}

  // The debug lines of the scene: emptied, and one line appended.
  virtual void ClearDebugLines() {}
  virtual void AddDebugLine(const TAffineVector& /*From*/, const TAffineVector& /*To*/) {}
  // The lightmap-ray switch: shadow rays of the first two selected triangles of each face
  // group are drawn as debug lines.
  virtual bool RayLinesOn() const { return false; }
};
