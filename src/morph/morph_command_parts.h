#pragma once

// Small pieces the morph commands' sources share.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/model_records.h"
#include "model/model_records_ext.h"
#include "morph/morph_records.h"

inline int32_t MorphCount(size_t N) {
  return static_cast<int32_t>(std::min<size_t>(N, std::numeric_limits<int32_t>::max()));
}

inline bool MorphInRange(int32_t Index, size_t Count) {
  return Index >= 0 && static_cast<size_t>(Index) < Count;
}

// A selection clamped to the rows of a list of Count rows (-1: none).
inline int32_t MorphClampSel(int32_t Index, int32_t Count) {
  return std::max(-1, std::min(Index, Count - 1));
}

// The indices of the meshes that are members of collection Col.
inline std::vector<size_t> MorphMembers(const TMeshAs& Meshes, const TMorphCols& Cols,
                                        int32_t Col) {
  std::vector<size_t> Out;
  for (size_t i = 0; i < Meshes.size(); ++i)
    if (Meshes[i].VertexAnim && IndexOfMorphCol(Cols, Meshes[i].MorphName) == Col) Out.push_back(i);
  return Out;
}
