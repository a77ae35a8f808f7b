// Feeds arbitrary bytes to the physics chunk body's reader: the first byte picks the layout
// (odd: the older one), the rest is the body. What was read is written and read again, which
// must succeed. Any crash, hang, sanitizer report or allocation beyond the limits of the run
// (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vxmfile/physics_chunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t layout = (data[0] & 1) ? PhysicsLayoutOld : PhysicsLayoutCurrent;
  TBinaryReader r(data + 1, static_cast<int64_t>(size - 1));
  TPhysicsDescription p;
  try {
    if (!ReadPhysicsChunk(r, p.Bodies, p.Joints, layout, false)) return 0;
  } catch (const EStreamError&) {
    return 0;
  }
  p.MeshNames = "A\r\nB\r\n";
  MeshLinkNamesFromIndexes(p);
  TBinaryWriter w;
  WritePhysicsChunk(w, p.MeshNames, p.Bodies, p.Joints);
  TBinaryReader again(w.Data());
  TPhysicsDescription q;
  if (!ReadPhysicsChunk(again, q.Bodies, q.Joints, PhysicsLayoutCurrent, false) || !again.Eof())
    std::abort();
  return 0;
}
