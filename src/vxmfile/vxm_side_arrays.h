#pragma once

// Data the native file carries beside the engine's mesh objects, because the mesh objects do
// not keep it: face-group names and visible flags, the triangles' smoothing bits and the bone
// animations' interval and play mode. Collected from the model before a save and put back
// into it after a load.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "model/model_records_ext.h"

// One face group's name and visible flag (any nonzero byte means visible).
struct TVXMGroupsEx {
  std::string Name;
  uint8_t Visible = 1;

  friend bool operator==(const TVXMGroupsEx&, const TVXMGroupsEx&) = default;
};
// One mesh's face groups, in face-group order.
using TVXMGroupsExs = std::vector<TVXMGroupsEx>;
// One list per mesh, in mesh order.
using TVXMGroupsExss = std::vector<TVXMGroupsExs>;

// The per-triangle smoothing bits (TNormalsMhsA per mesh, TNormalsMhA per face group,
// TNormalsFGA per triangle) are the model's own set-aside arrays of model_records_ext.h.
static_assert(std::is_same_v<TNormalsFGA, std::vector<uint32_t>>);

#pragma pack(push, 1)

// A bone animation's frame interval and play mode (5 bytes, stored as they are).
struct TVXMAnimExData1 {
  int32_t Interval = 100;
  uint8_t Mode = 0;

  friend bool operator==(TVXMAnimExData1 A, TVXMAnimExData1 B) {
    return A.Interval == B.Interval && A.Mode == B.Mode;
  }
};

#pragma pack(pop)

static_assert(sizeof(TVXMAnimExData1) == 5 && offsetof(TVXMAnimExData1, Mode) == 4 &&
              std::is_trivially_copyable_v<TVXMAnimExData1>);

// One per skeleton animation, in animation order; an animation without an element counts as
// interval 100 and mode 0.
using TVXMAnimExDatas1 = std::vector<TVXMAnimExData1>;

// The element of animation Index, or the defaults when the list is shorter.
inline TVXMAnimExData1 AnimExDataAt(const TVXMAnimExDatas1& Datas, size_t Index) {
  return Index < Datas.size() ? Datas[Index] : TVXMAnimExData1{};
}
