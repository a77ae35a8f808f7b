/*
 * Edits a mesh's two texture layers as wholes. SwapTextureLayers exchanges them and then leaves it
 * to AddOneTxCoordIfNeedItShort to fill an empty layer 0; CloneTextureCoordinate grows one layer
 * by a single entry.
 */
#include "model/texture_layers.h"

#include <algorithm>
#include <utility>

bool SwapTextureLayers(TMeshA& Mesh) {
  if (Mesh.MeshType == mtProxy) return false;
  std::swap(Mesh.Textr1[0], Mesh.Textr1[1]);
  // An empty new layer 0 clamps every index to 0: the coordinate added below.
  const int32_t Last = std::max<int32_t>(static_cast<int32_t>(Mesh.Textr1[0].size()) - 1, 0);
  for (TFaceA& Group : Mesh.FaceG) {
    for (TTrigA& t : Group.FgTrig)
      for (int c = 0; c < 3; ++c) {
        const int32_t Was0 = t.TexInd[0][c];
        t.TexInd[0][c] = std::clamp<int32_t>(int32_t{t.TexInd[1][c]}, 0, Last);
        t.TexInd[1][c] = Was0;
      }
    std::swap(Group.Material, Group.Material2);
  }
  // Has to follow the swap, since only then is it settled whether layer 0 is empty.
  AddOneTxCoordIfNeedItShort(Mesh);
  return true;
}

bool AddOneTxCoordIfNeedItShort(TMeshA& Mesh) {
  if (!Mesh.Textr1[0].empty()) return false;
  Mesh.Textr1[0].push_back(TTexturPoint{});
  return true;
}

int32_t CloneTextureCoordinate(TMeshA& Mesh, int32_t Layer, int32_t Index) {
  if (Mesh.MeshType == mtProxy || Layer < 0 || Layer > 1) return -1;
  TTexturPoints& Tx = Mesh.Textr1[static_cast<size_t>(Layer)];
  if (Tx.empty()) {
    Tx.push_back(TTexturPoint{0, 0, 1});
    return 0;
  }
  const int32_t Count = static_cast<int32_t>(Tx.size());
  // With four coordinates, index 9 copies entry 3 and the new one gets index 4.
  const TTexturPoint Copy = Tx[static_cast<size_t>(std::clamp(Index, 0, Count - 1))];
  Tx.push_back(Copy);
  return Count;
}
