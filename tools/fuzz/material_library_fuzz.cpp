// Feeds arbitrary bytes to the material library file's reader. A library that was read is
// written and read again, which must succeed with as many materials. Any crash, hang,
// sanitizer report or allocation beyond the limits of the run (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vxmfile/material_library_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGLMaterialLibrary library;
  try {
    ReadMaterialLibraryBytes({data, size}, library);
  } catch (const EStreamError&) {
    return 0;
  }
  const std::vector<uint8_t> again =
      WriteMaterialLibraryBytes(library, [](const std::string&) { return std::string(); });
  TGLMaterialLibrary second;
  ReadMaterialLibraryBytes(again, second);
  if (second.Count() != library.Count()) std::abort();
  return 0;
}
