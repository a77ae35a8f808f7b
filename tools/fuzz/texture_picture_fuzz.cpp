// Feeds arbitrary bytes to our own picture readers: the first byte picks PCX (even) or SGI
// (odd), the rest is the file. A picture that was read must lie within the readers' bounds.
// Any crash, hang, sanitizer report or allocation beyond the limits of the run is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "texture/texture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  QImage image;
  try {
    image = (data[0] & 1) ? ReadSgiImage(bytes) : ReadPcxImage(bytes);
  } catch (const EStreamError&) {
    return 0;
  }
  if (image.isNull() || int64_t{image.width()} * image.height() > MaxTexturePixels) std::abort();
  return 0;
}
