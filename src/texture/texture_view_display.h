#pragma once

// What the texture view shows over the texture of the current material: the texture
// coordinates used by the selected triangles of the current face group as points, and those
// triangles' edges as lines, both in the edited texture layer. The texture plane spans X from
// -Aspect / 2 to Aspect / 2 and Y from -0.5 to 0.5, so U and V from 0 to 1 cover it once.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"

// The view position of a texture coordinate: ((U - 0.5) * Aspect, V - 0.5, 0).
TAffineVector TextureViewPosition(const TTexturPoint& T, float Aspect);

// The coordinates of layer Layer that the selected triangles of face group FaceGroup use, each
// once, in index order, with Selected or Deselected as colour by the coordinate's own
// selection. A corner whose index lies outside the layer adds nothing. Empty when the face
// group or the layer does not exist.
void TexturePointsOfSelection(const TMeshA& Mesh, int32_t FaceGroup, int32_t Layer, float Aspect,
                              const TVector& Selected, const TVector& Deselected,
                              std::vector<TAffineVector>& Positions, std::vector<TVector>& Colors);

// The edges (corner 0-1, 1-2, 2-0) of the selected triangles of face group FaceGroup in layer
// Layer, two nodes per edge. An edge with an index outside the layer is left out; a proxy mesh
// gives none.
void TextureEdgesOfSelection(const TMeshA& Mesh, int32_t FaceGroup, int32_t Layer, float Aspect,
                             std::vector<TAffineVector>& Nodes);

// The whole repeats of the picture that the texture view draws round it, so that coordinates
// outside 0..1 lie over the part of the picture they show on the model, where the texture
// repeats: tiles UMin..UMax across and VMin..VMax up, in texture units. The picture itself
// (0..1 both ways) is always among them; no coordinate takes them further than MaxTextureTiles
// from it.
struct TTextureTiles {
  int32_t UMin = 0, UMax = 1, VMin = 0, VMax = 1;
  bool operator==(const TTextureTiles&) const = default;
};
inline constexpr int32_t MaxTextureTiles = 256;
// The tiles under view positions of coordinates (see TextureViewPosition) shown with Aspect;
// positions that are not finite are passed over.
TTextureTiles TextureTilesCovering(const std::vector<TAffineVector>& Positions, float Aspect);
// The repeats as rectangles {U1, V1, U2, V2}: the rows below and above the picture, then the
// tiles left and right of it; none for the picture alone.
using TTextureTileBand = std::array<float, 4>;
std::vector<TTextureTileBand> TextureTileBands(const TTextureTiles& Tiles);

// The texture view's grid over a texture of Width by Height texels shown with the plane's
// Aspect: lines every GridY texels across X and every GridX texels across Y (the settings
// "TXGridX" and "TXGridY" name them the other way round), counted at least 1. An odd size puts
// the lines on texel edges by shifting the grid half a texel (Offset) and widening its range.
// A size below 1 (no picture) gives steps of 0: no grid lines.
struct TTextureGridLayout {
  float XMin = 0, XMax = 0, XStep = 0;
  float YMin = -0.5f, YMax = 0.5f, YStep = 0;
  TAffineVector Offset{0, 0, 0};
};
TTextureGridLayout TextureGridLayout(int32_t Width, int32_t Height, float Aspect, int32_t GridX,
                                     int32_t GridY);
// The size of the grey picture the texture view shows without a texture.
inline constexpr int32_t NoTexturePictureSize = 128;
