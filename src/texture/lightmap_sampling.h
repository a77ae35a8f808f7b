#pragma once

// The walk over a face group's triangles in lightmap space that picks, for every texel a
// triangle covers, the 3D point and normal it is lit at (the first sample that reaches a texel
// decides it, in triangle order); the writing of a texel's colour; and the edge fill that
// spreads the finished texels into their empty neighbours, so that filtering at the rim of a
// group does not pick up the background.

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "model/smooth_normals.h"
#include "texture/lightmap_lighting.h"
#include "texture/lightmap_options.h"
#include "texture/lightmap_workers.h"

// A lightmap of Size x Size texels, 3 bytes (blue, green, red) each. Texel (x, y), counted from
// U = 0 and V = 0, is pixel x of row Size - 1 - y (rows run top to bottom, V bottom to top).
struct TLightmapBitmap {
  int32_t Size = 0;
  std::vector<uint8_t, TUnfilledAllocator<uint8_t>> Bytes;

  uint8_t* Texel(int32_t x, int32_t y) {
    return &Bytes[(static_cast<size_t>(Size - 1 - y) * Size + x) * 3];
  }
  const uint8_t* Texel(int32_t x, int32_t y) const {
    return &Bytes[(static_cast<size_t>(Size - 1 - y) * Size + x) * 3];
  }
};

// Bytes of one bitmap of Size texels.
int64_t LightmapBitmapBytes(int32_t Size);
// Size x Size texels of Color (0x00BBGGRR), filled on Threads threads (0: one per core).
void FillLightmapBitmap(TLightmapBitmap& Bitmap, int32_t Size, int32_t Color, int32_t Threads = 0);
// The bitmap as a 32-bit picture, row for row, made on Threads threads (0: one per core).
QImage LightmapBitmapImage(const TLightmapBitmap& Bitmap, int32_t Threads = 0);

// Per texel: 0 empty, 1 lit by a sample, 2 filled by the first ring of the edge fill, 3 by the
// second. Indexed [x][y].
struct TLightmapMarks {
  int32_t Size = 0;
  std::vector<uint8_t> Marks;

  void Reset(int32_t NewSize) {
    Size = NewSize;
    Marks.assign(static_cast<size_t>(NewSize) * NewSize, 0);
  }
  uint8_t& At(int32_t x, int32_t y) { return Marks[static_cast<size_t>(x) * Size + y]; }
  uint8_t At(int32_t x, int32_t y) const { return Marks[static_cast<size_t>(x) * Size + y]; }
};

// A texel a sample picked: where it is lit, and the sample's lightmap point for the blur.
struct TLightmapTexelSample {
  int32_t X = 0;
  int32_t Y = 0;
  TAffineVector P{0, 0, 0};
  TAffineVector N{0, 0, 0};
  // The fractional parts of Size * U and Size * V of the sample.
  float FracU = 0;
  float FracV = 0;
  int32_t Triangle = 0;
};

// The texels of a walk, and their colours, one per texel: lists that worker threads fill.
using TLightmapTexelSamples =
    std::vector<TLightmapTexelSample, TUnfilledAllocator<TLightmapTexelSample>>;
using TLightmapColors = std::vector<TLightmapColor, TUnfilledAllocator<TLightmapColor>>;

enum class TLightmapSampleResult : uint8_t { Done, BadCoords, BadRange, Cancelled };

// Walks the face group's triangles in order and appends every texel they pick to Samples,
// marking it in Marks (whose size is the texture size). Normals are the mesh's smooth normals.
// The triangles are shared among Options.Threads worker threads; Samples and Marks come out as
// one thread in triangle order makes them. Progress moves to the number of triangles walked (at
// most once a second) through Calls; a "Cancel" ends the walk. A layer-1 corner index outside the
// layer, or a coordinate outside 0..1, ends it with the error text of the first such triangle
// in Error.
TLightmapSampleResult SampleFaceGroupTexels(const TMeshA& Mesh, int32_t FaceGroup,
                                            const TSmoothNormalsA& Normals,
                                            const TLightMapOptions& Options, TLightmapMarks& Marks,
                                            TLightmapTexelSamples& Samples, TLightMapCalls& Calls,
                                            std::string& Error);

// Writes a texel's colour: set in the direct pass (and with RadiositySet), added (clamped) in a
// radiosity pass; with Blur spread over the 2 x 2 texels from (x, y) by bilinear weights.
void WriteLightmapTexel(TLightmapBitmap& Bitmap, const TLightmapTexelSample& Sample,
                        const TLightmapColor& Color, bool RadiosityPass,
                        const TLightMapOptions& Options);

// WriteLightmapTexel for every sample, colour i for sample i; on Options.Threads threads unless
// Blur spreads the samples over shared texels. False when Calls reported "Cancel".
bool WriteLightmapTexels(TLightmapBitmap& Bitmap, const TLightmapTexelSamples& Samples,
                         const TLightmapColors& Colors, bool RadiosityPass,
                         const TLightMapOptions& Options, TLightMapCalls& Calls);

// The edge fill: ring 0 (and with Quality ring 1) gives every empty texel that has counted
// neighbours (marked, and marked before the ring) their average, row by row, on Threads threads
// (0: one per core). False when Calls reported "Cancel".
bool EdgeFillTexels(TLightmapBitmap& Bitmap, TLightmapMarks& Marks, bool Quality,
                    TLightMapCalls& Calls, int32_t Threads = 0);
