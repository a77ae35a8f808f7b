#pragma once

// The level-of-detail impostor's photographs: the off-screen viewer looks through the main
// camera from the six sides of the model's box (lod_impostor.h has the views and the packing).
// The camera is put back as it was found on every path.

#include <QColor>
#include <QImage>
#include <array>

#include "engine/vector_types.h"
#include "primitives/lod_impostor.h"

class TGLBaseSceneObject;
class TGLCamera;
class TGLMemoryViewer;

// What a camera shows and how: kept on construction, given back on destruction.
class TCameraKeeper {
 public:
  explicit TCameraKeeper(TGLCamera& Camera);
  ~TCameraKeeper();
  TCameraKeeper(const TCameraKeeper&) = delete;
  TCameraKeeper& operator=(const TCameraKeeper&) = delete;

 private:
  TGLCamera& FCamera;
  TAffineVector FPosition, FDirection, FUp, FScale;
  float FFocalLength, FNearPlaneBias;
  TGLBaseSceneObject* FTarget;
  uint8_t FStyle;
};

struct TImpostorPicture {
  TImpostorLayout Layout;
  QImage Image;
};

// Photographs Min..Max through Viewer with Camera (orthographic when asked) from the six
// views, and packs the snapshots on BackColor. False, with Picture untouched, when a snapshot
// could not be taken.
bool PhotographImpostor(TGLMemoryViewer& Viewer, TGLCamera& Camera, const TAffineVector& Min,
                        const TAffineVector& Max, bool Orthographic, bool UpAxis,
                        const QColor& BackColor, TImpostorPicture& Picture);
