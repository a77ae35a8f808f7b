#pragma once

// What the texture view shows over the texture of the current material: the texture
// coordinates used by the selected triangles of the current face group as points, and those
// triangles' edges as lines, both in the edited texture layer. The texture plane spans X from
// -Aspect / 2 to Aspect / 2 and Y from -0.5 to 0.5, so U and V from 0 to 1 cover it once.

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
