// Feeds arbitrary bytes to the Quake 1 map reader and appends what it read to a model as the open
// command does. Any crash, hang, sanitizer report or allocation beyond the limits of the run
// (tools/fuzz.sh) is a fault; a refused map is not.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/material_library.h"
#include "formats/q1bsp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGLMaterialLibrary library;
  TQ1BSP bsp;
  TBinaryReader reader(data, static_cast<int64_t>(size));
  if (!bsp.LoadFromStream(reader, library)) return 0;
  TMeshAs meshes;
  std::string info;
  ImportQ1BSP(bsp, meshes, info, "fuzz.bsp");
  return 0;
}
