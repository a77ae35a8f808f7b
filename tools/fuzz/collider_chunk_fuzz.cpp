// Feeds arbitrary bytes to the collider chunk body's reader: the first two bytes are the
// collider count of the chunk header, the rest is the body. What was read is written and read
// again, which must give the same bytes. Any crash, hang, sanitizer report or allocation
// beyond the limits of the run (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vxmfile/collider_chunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Signed, so that negative counts are tried too.
  const int32_t count = static_cast<int16_t>(data[0] | (data[1] << 8));
  TBinaryReader r(data + 2, static_cast<int64_t>(size - 2));
  TSkelColliders list;
  try {
    ReadCollidersChunk(r, list, count);
  } catch (const EStreamError&) {
    return 0;
  }
  TBinaryWriter w;
  WriteCollidersChunk(w, list);
  TBinaryReader again(w.Data());
  TSkelColliders back;
  ReadCollidersChunk(again, back, static_cast<int32_t>(list.Colliders.size()));
  TBinaryWriter w2;
  WriteCollidersChunk(w2, back);
  if (!again.Eof() || w2.Data() != w.Data()) std::abort();
  return 0;
}
