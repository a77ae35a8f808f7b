// Feeds arbitrary bytes to the OBJ reader as a model file, converts what was read into the model
// and writes it out again. Any crash, hang, sanitizer report or allocation beyond the limits of
// the run (tools/fuzz.sh) is a fault; a refused file is not.

#include <cstddef>
#include <cstdint>

#include "common/engine_mesh_conversion.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "formats/obj_file.h"
#include "vxmfile/engine_to_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGLMaterialLibrary library;
  TGLFreeForm holder;
  holder.MaterialLibrary = &library;
  TGLOBJVectorFile file(&holder);
  // No side file exists in this folder, so material lines make default materials.
  file.ResourceName = "/nonexistent-fuzz-folder/model.obj";
  TBinaryReader reader(data, static_cast<int64_t>(size));
  TVectorFileSideData side;
  try {
    side = file.LoadFromStream(reader);
  } catch (const EGLOBJFileError&) {
    return 0;
  }
  std::string log;
  ConvertMeshToFaceGroups(holder, true, false, true, log);
  TMeshAs model;
  TMorphCols cols;
  ActorMorphToModel(holder, model, side.SmoothGroups, false, cols);
  TBinaryWriter writer;
  TGLOBJVectorFile out(&holder);
  out.SaveToStream(writer);
  return 0;
}
