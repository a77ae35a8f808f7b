// Feeds arbitrary bytes to the MMD1 (vertex animations) body's reader against a fixed model of
// three meshes and three morph collections (the test fixture's): the first byte is the record
// count, the rest the body. What was read is written and read again, which must succeed. Any
// crash, hang, sanitizer report or allocation beyond the limits of the run (tools/fuzz.sh) is
// a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../../tests/vxmfile/vxm_fixtures.h"
#include "vxmfile/morph_chunks.h"

namespace {

struct TTarget {
  vxmfixtures::TVXMModel Model;
  TGLFreeForm Holder;
  TTarget() {
    vxmfixtures::AddMorph(Model);
    ModelToLightMapMeshes(Model.Meshes, Holder, false);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TTarget target;
  if (size < 1) return 0;
  TBinaryReader r(data + 1, static_cast<int64_t>(size - 1));
  TMAinmNs anims;
  try {
    if (!ReadVertexAnimsChunk(r, target.Holder, 0, anims, target.Model.MorphCols, data[0], nullptr))
      return 0;
  } catch (const EStreamError&) {
    return 0;
  }
  TBinaryWriter w;
  const int32_t count = WriteVertexAnimsChunk(w, target.Holder, anims);
  TBinaryReader again(w.Data());
  TMAinmNs back;
  if (!ReadVertexAnimsChunk(again, target.Holder, 0, back, target.Model.MorphCols, count,
                            nullptr) ||
      !again.Eof())
    std::abort();
  return 0;
}
