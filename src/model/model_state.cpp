#include "model/model_state.h"

#include <utility>

constinit TModelState ModelState;

void ResetModelState() {
  const int32_t textureCur = ModelState.TextureCur;
  // Swapping with a fresh state gives the memory back, which clear() would keep.
  TModelState fresh;
  std::swap(ModelState, fresh);
  ModelState.TextureCur = textureCur;
}
