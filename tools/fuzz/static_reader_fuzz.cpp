// Feeds arbitrary bytes to one of the readers of static models (3DS, LightWave, Blitz 3D,
// VRML 1.0; chosen by VEXMO3D_FUZZ_FORMAT at build time) and converts what it read into the
// model as the open command does; with VEXMO3D_FUZZ_3DS_EXPORT the model is exported as 3DS
// again. Any crash, hang, sanitizer report or allocation beyond the limits of the run
// (tools/fuzz.sh) is a fault; a refused file is not.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "common/engine_mesh_conversion.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "formats/b3d_file.h"
#include "formats/lwo_file.h"
#include "formats/tds_export.h"
#include "formats/tds_import.h"
#include "formats/vrml_file.h"
#include "vxmfile/engine_to_model.h"
#include "vxmfile/model_to_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGLMaterialLibrary lib;
  TGLFreeForm holder;
  holder.MaterialLibrary = &lib;
  TVectorFileSideData side;
  try {
    TBinaryReader r(data, static_cast<int64_t>(size));
    VEXMO3D_FUZZ_FORMAT file(&holder);
    side = file.LoadFromStream(r);
  } catch (const std::exception&) {
    return 0;
  }
  std::string log;
  ConvertMeshToFaceGroups(holder, true, false, true, log);
  TMeshAs model;
  TMorphCols morph;
  ActorMorphToModel(holder, model, side.SmoothGroups, false, morph);
#ifdef VEXMO3D_FUZZ_3DS_EXPORT
  TGLFreeForm out;
  out.MaterialLibrary = &lib;
  ModelToBaseMesh(model, out, true);
  TBinaryWriter w;
  Save3dsToStream(w, &out, "", true);
#endif
  return 0;
}
