#include "vxmfile/vexmo_data.h"

#include <utility>

void ClearVexmoData(TVexmoData& Data) {
  TVexmoData empty;
  empty.Materials.Version = 3;
  Data = std::move(empty);
}

void ClearVexmoMesh(VexmoTypes::TVXMMesh& Mesh) {
  std::string collection = std::move(Mesh.CollectionName);
  ::TMAinms anims = std::move(Mesh.VertexAnims);
  Mesh = VexmoTypes::TVXMMesh{};
  Mesh.CollectionName = std::move(collection);
  Mesh.VertexAnims = std::move(anims);
}
