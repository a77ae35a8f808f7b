// Feeds arbitrary bytes to the Quake I model reader and repairs the morph data it made as the
// open command does. Any crash, hang, sanitizer report or allocation beyond the limits of the
// run (tools/fuzz.sh) is a fault; a refused file is not.

#include <cstddef>
#include <cstdint>

#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "morph/mdl_import.h"
#include "morph/morph_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGLMaterialLibrary library;
  TMeshAs meshes;
  TMorphCols cols;
  std::string info;
  std::vector<std::string> messages;
  TBinaryReader reader(data, static_cast<int64_t>(size));
  try {
    ReadMDLFile(reader, meshes, cols, "/nonexistent-fuzz-folder/model.mdl", info, library,
                messages);
  } catch (const EStreamError&) {
    return 0;
  }
  CheckMorphColBones(cols);
  CheckMeshVertexAnims(meshes, cols);
  return 0;
}
