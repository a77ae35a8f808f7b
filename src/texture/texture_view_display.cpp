/*
 * Computes what is drawn over and around the texture picture: points, edges, repeated tiles and
 * grid lines. The point and edge functions walk the selected triangles of one face group, look up
 * their corners in one layer and send each coordinate through TextureViewPosition.
 * TextureTilesCovering undoes that mapping to find the repeats such positions reach, and
 * TextureTileBands cuts them into rectangles. No state is kept between calls.
 */
#include "texture/texture_view_display.h"

#include <algorithm>
#include <cmath>

namespace {

const TFaceA* FaceGroupOf(const TMeshA& Mesh, int32_t FaceGroup) {
  if (FaceGroup < 0 || static_cast<size_t>(FaceGroup) >= Mesh.FaceG.size()) return nullptr;
  return &Mesh.FaceG[static_cast<size_t>(FaceGroup)];
}

// The callers index TexInd with the same Layer, so they must return on null before they read a
// triangle.
const TTexturPoints* LayerOf(const TMeshA& Mesh, int32_t Layer) {
  if (Layer < 0 || static_cast<size_t>(Layer) >= Mesh.Textr1.size()) return nullptr;
  return &Mesh.Textr1[static_cast<size_t>(Layer)];
}

bool InLayer(const TTexturPoints& Points, int32_t Index) {
  return Index >= 0 && static_cast<size_t>(Index) < Points.size();
}

}  // namespace

// With Aspect 2, U 1 and V 0.25 give (1, -0.25, 0).
TAffineVector TextureViewPosition(const TTexturPoint& T, float Aspect) {
  return {(T.U - 0.5f) * Aspect, T.V - 0.5f, 0};
}

void TexturePointsOfSelection(const TMeshA& Mesh, int32_t FaceGroup, int32_t Layer, float Aspect,
                              const TVector& Selected, const TVector& Deselected,
                              std::vector<TAffineVector>& Positions, std::vector<TVector>& Colors) {
  Positions.clear();
  Colors.clear();
  const TFaceA* Face = FaceGroupOf(Mesh, FaceGroup);
  const TTexturPoints* Points = LayerOf(Mesh, Layer);
  if (Face == nullptr || Points == nullptr || Points->empty()) return;
  // One flag per coordinate: corners shared by several triangles are shown once, and the second
  // loop emits them in index order with Positions and Colors in step.
  std::vector<bool> Shown(Points->size(), false);
  for (const TTrigA& T : Face->FgTrig) {
    if (!T.IsSelected()) continue;
    // Read by value: triangle records are packed.
    for (size_t C = 0; C < 3; ++C) {
      const int32_t Index = T.TexInd[Layer][C];
      if (InLayer(*Points, Index)) Shown[static_cast<size_t>(Index)] = true;
    }
  }
  for (size_t I = 0; I < Shown.size(); ++I) {
    if (!Shown[I]) continue;
    Positions.push_back(TextureViewPosition((*Points)[I], Aspect));
    Colors.push_back((*Points)[I].IsSelected() ? Selected : Deselected);
  }
}

void TextureEdgesOfSelection(const TMeshA& Mesh, int32_t FaceGroup, int32_t Layer, float Aspect,
                             std::vector<TAffineVector>& Nodes) {
  Nodes.clear();
  const TFaceA* Face = FaceGroupOf(Mesh, FaceGroup);
  const TTexturPoints* Points = LayerOf(Mesh, Layer);
  if (Face == nullptr || Points == nullptr || Mesh.MeshType == mtProxy) return;
  for (const TTrigA& T : Face->FgTrig) {
    if (!T.IsSelected()) continue;
    for (size_t C = 0; C < 3; ++C) {
      // The remainder closes the triangle: corner 2 leads back to corner 0. An edge shared by two
      // selected triangles is added by both.
      const int32_t From = T.TexInd[Layer][C], To = T.TexInd[Layer][(C + 1) % 3];
      if (!InLayer(*Points, From) || !InLayer(*Points, To)) continue;
      Nodes.push_back(TextureViewPosition((*Points)[static_cast<size_t>(From)], Aspect));
      Nodes.push_back(TextureViewPosition((*Points)[static_cast<size_t>(To)], Aspect));
    }
  }
}

TTextureTiles TextureTilesCovering(const std::vector<TAffineVector>& Positions, float Aspect) {
  TTextureTiles T;
  if (!(std::isfinite(Aspect) && Aspect != 0)) return T;
  const auto Tile = [](float Value, bool Up) {
    // Clamped before the cast, since converting a value beyond int32 is undefined. U 1.3 lies in
    // tile 1 to 2 and U -0.2 in tile -1 to 0.
    const double Edge = Up ? std::ceil(Value) : std::floor(Value);
    return static_cast<int32_t>(std::clamp<double>(Edge, -MaxTextureTiles, MaxTextureTiles + 1));
  };
  for (const TAffineVector& P : Positions) {
    // The inverse of TextureViewPosition; the test of Aspect above keeps the division defined.
    const float U = P[0] / Aspect + 0.5f, V = P[1] + 0.5f;
    if (!std::isfinite(U) || !std::isfinite(V)) continue;
    T.UMin = std::min(T.UMin, Tile(U, false));
    T.UMax = std::max(T.UMax, Tile(U, true));
    T.VMin = std::min(T.VMin, Tile(V, false));
    T.VMax = std::max(T.VMax, Tile(V, true));
  }
  return T;
}

std::vector<TTextureTileBand> TextureTileBands(const TTextureTiles& Tiles) {
  const auto F = [](int32_t I) { return static_cast<float>(I); };
  const float U1 = F(Tiles.UMin), U2 = F(Tiles.UMax), V1 = F(Tiles.VMin), V2 = F(Tiles.VMax);
  std::vector<TTextureTileBand> Bands;
  // The rows take the full width and the side bands only V 0 to 1, so no two overlap. U -1..2 with
  // V 0..3 gives {-1, 1, 2, 3}, {-1, 0, 0, 1} and {1, 0, 2, 1}.
  if (V1 < 0) Bands.push_back({U1, V1, U2, 0});
  if (V2 > 1) Bands.push_back({U1, 1, U2, V2});
  if (U1 < 0) Bands.push_back({U1, 0, 0, 1});
  if (U2 > 1) Bands.push_back({1, 0, U2, 1});
  return Bands;
}

TTextureGridLayout TextureGridLayout(int32_t Width, int32_t Height, float Aspect, int32_t GridX,
                                     int32_t GridY) {
  TTextureGridLayout G;
  G.XMin = -Aspect / 2;
  G.XMax = Aspect / 2;
  if (Width < 1 || Height < 1) return G;
  const auto W = static_cast<float>(Width);
  const auto H = static_cast<float>(Height);
  // For 256 by 128 texels, Aspect 2, GridX 16 and GridY 8, XStep is 8 / 128 = 0.0625 and YStep is
  // 16 * 2 / 256 = 0.125.
  G.XStep = static_cast<float>(std::max(1, GridY)) / H;
  if (Width % 2 != 0) G.XMax += G.XStep / 2;
  if (Aspect != 0) {
    G.YStep = static_cast<float>(std::max(1, GridX)) * Aspect / W;
    if (Height % 2 != 0) G.YMin -= G.YStep;
  }
  // The grid moves left and up by half a texel, which is why the range was widened at the right
  // and at the bottom.
  if (Width % 2 != 0) G.Offset[0] = -(Aspect / W) / 2;
  if (Height % 2 != 0) G.Offset[1] = (1 / H) / 2;
  return G;
}
