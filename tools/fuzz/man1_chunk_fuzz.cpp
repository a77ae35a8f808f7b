// Feeds arbitrary bytes to the MAN1 (morph collections) body's reader: the first byte is the
// collection count, the rest the body. What was read goes through the repairs and sorts of a
// save, the bone world matrices are composed, and it is written and read again, which must
// succeed. Any crash, hang, sanitizer report or allocation beyond the limits of the run
// (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "morph/morph_records.h"
#include "vxmfile/morph_chunks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TBinaryReader r(data + 1, static_cast<int64_t>(size - 1));
  TMorphCols cols;
  try {
    if (!ReadMorphCollectionsChunk(r, cols, data[0], nullptr)) return 0;
  } catch (const EStreamError&) {
    return 0;
  }
  CheckMorphColBones(cols);
  SortMorphColsByParent(cols);
  SortAllMorphColBones(cols);
  for (size_t c = 0; c < cols.size(); ++c) {
    ResolveMorphBoneParents(cols, static_cast<int32_t>(c));
    for (int32_t b = 0; b < cols[c].BonesCount && b < 64; ++b)
      MorphBoneWorldMatrix(cols, b, static_cast<int32_t>(c), 0, 0);
  }
  TBinaryWriter w;
  const int32_t count = WriteMorphCollectionsChunk(w, cols);
  TBinaryReader again(w.Data());
  TMorphCols back;
  if (!ReadMorphCollectionsChunk(again, back, count, nullptr) || !again.Eof() ||
      back.size() != cols.size())
    std::abort();
  return 0;
}
