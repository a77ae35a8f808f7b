// Feeds arbitrary bytes to the picture readers: the first byte picks PCX, SGI, Targa (through
// stb_image) or DDS by its two low bits, the rest is the file. A picture that was read must lie
// within the readers' bounds. Any crash, hang, sanitizer report or allocation beyond the limits of
// the run is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "texture/texture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  QImage image;
  try {
    switch (data[0] & 3) {
      case 0:
        image = ReadPcxImage(bytes);
        break;
      case 1:
        image = ReadSgiImage(bytes);
        break;
      case 2:
        image = ReadTargaImage(bytes);
        break;
      default:
        image = ReadDdsImage(bytes);
        break;
    }
  } catch (const EStreamError&) {
    return 0;
  }
  if (image.isNull() || int64_t{image.width()} * image.height() > MaxTexturePixels) std::abort();
  return 0;
}
