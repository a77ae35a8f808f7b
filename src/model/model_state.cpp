#include "model/model_state.h"

#include <utility>

void ResetModelState(TModelState& Model) {
  const int32_t textureCur = Model.TextureCur;
  // Swapping with a fresh state gives the memory back, which clear() would keep.
  TModelState fresh;
  std::swap(Model, fresh);
  Model.TextureCur = textureCur;
}
