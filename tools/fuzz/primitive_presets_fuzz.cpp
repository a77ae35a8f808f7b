// Feeds arbitrary bytes to the "primitives.bin" reader. A refused file must throw EReadError
// only; a read list must write 20 + 306 bytes a preset, and what it writes must read back to
// the same bytes. Any crash, hang, sanitizer report or allocation beyond the limits of the run
// (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/binary_stream.h"
#include "primitives/primitive_presets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPrimPresets presets;
  try {
    TBinaryReader reader(data, static_cast<int64_t>(size));
    presets = ReadPrimitivePresets(reader);
  } catch (const EReadError&) {
    return 0;
  }
  TBinaryWriter writer;
  WritePrimitivePresets(writer, presets);
  const std::vector<uint8_t> once = writer.Take();
  if (once.size() != 20 + 306 * presets.size()) std::abort();
  TBinaryReader again(once);
  WritePrimitivePresets(writer, ReadPrimitivePresets(again));
  if (writer.Data() != once) std::abort();
  return 0;
}
