#pragma once

// The lightmap baking's view of the main scene: the radiosity gather renders the scene off
// screen through the second camera, the displays are redrawn with the lightmaps made so far, and
// the debug lines are the scene's.

#include <memory>

#include "texture/lightmap_gather.h"

class TDisplayCopies;
class TGLMemoryViewer;
class TMainScene;

class TLightmapGatherView : public TLightmapGatherService {
 public:
  TLightmapGatherView(TMainScene& Scene, TDisplayCopies& Displays);
  ~TLightmapGatherView() override;

  // The lightmap-ray switch of the main window.
  bool RayLines = false;

  bool BeginGather(int32_t Size, int32_t WorldColor) override;
  void SetGatherFocal(float Focal) override;
  QImage GatherSnapshot(const TAffineVector& Position, const TAffineVector& Direction,
                        const TAffineVector& Up) override;
  void EndGather() override;
  void DisplaysChanged() override;
  void ClearDebugLines() override;
  void AddDebugLine(const TAffineVector& From, const TAffineVector& To) override;
  bool RayLinesOn() const override { return RayLines; }

 private:
  TMainScene& FScene;
  TDisplayCopies& FDisplays;
  std::unique_ptr<TGLMemoryViewer> FViewer;
};
