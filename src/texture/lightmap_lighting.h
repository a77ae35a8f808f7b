#pragma once

// The colour of one lightmap texel from its 3D point and its (interpolated) surface normal:
// directly, as the emission colour plus the diffuse light each shining light of the scheme sends
// to the point (distance attenuation, spot cone, optional shadows); or, in a radiosity pass, as
// the fall-off weighted average of the scene rendered from the point along the normal.

#include <QImage>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/ray_cast.h"
#include "engine/vector_types.h"
#include "model/model_records_ext.h"
#include "texture/lightmap_options.h"

struct TLightmapColor {
  int32_t R = 0;
  int32_t G = 0;
  int32_t B = 0;
  friend bool operator==(const TLightmapColor&, const TLightmapColor&) = default;
};

// The scene's triangles that cast shadows, one tree per display (the current mesh's first);
// built once per run. The tests cast one-sided rays.
struct TLightmapShadowTrees {
  std::vector<TRayCastMesh> Trees;
};

// A debug line (From, To).
using TLightmapDebugLine = std::array<TAffineVector, 2>;

// What a lit texel draws besides its colour: the debug switches' lines of the first shining
// light, and with RayLines the shadow rays that hit the current mesh's display (tree 0).
struct TLightmapDebugRequest {
  bool Debug1 = false;
  bool Debug2 = false;
  bool Debug3 = false;
  bool RayLines = false;
  std::vector<TLightmapDebugLine>* Lines = nullptr;
};

// Emission plus the direct light of the scheme's shining lights at P with normal N. Shadows
// (with CalcShadows and Trees given) count a light as hidden when a tree has a hit within
// |dist - OctreeAccuracy| of the light. Zero attenuations mean an unattenuated light. A point or
// normal that is not finite gets the emission colour. Each channel 0..255.
TLightmapColor DirectLightAtPoint(const TAffineVector& P, const TAffineVector& N,
                                  const TLightMapOptions& Options, const TLightOptAs& Scheme,
                                  const TLightmapShadowTrees* Trees,
                                  const TLightmapDebugRequest* Debug = nullptr);

// The radiosity fall-off weights, Rows x Columns: 0.5 + 0.5 sin(pi i / (Rows - 1))
// sin(pi j / (Columns - 1)), 0.5 along the border and 1 in the middle.
using TSpotFFA = std::vector<std::vector<float>>;
void BuildSpotFalloffTable(TSpotFFA& Table, int32_t Rows, int32_t Columns);

// Per channel Round(Factor * sum(byte * weight) / (Rows * Columns * 255)) clamped to 0..255,
// over the first Rows x Columns pixels of a 32-bit picture (bytes blue, green, red, alpha). A
// null picture, or one smaller than the table, gathers black.
TLightmapColor WeightedSnapshotColor(const QImage& Snapshot, const TSpotFFA& Table, int32_t Rows,
                                     int32_t Columns, float Factor);

// The gather camera's up vector for the view direction D: (0, 0, 1) when |D.y| is the largest
// component (X and Y equal counting as Y, Y and Z equal as Z), else (0, 1, 0).
TAffineVector GatherUpVector(const TAffineVector& D);
