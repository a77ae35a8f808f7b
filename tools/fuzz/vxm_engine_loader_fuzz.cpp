// Feeds arbitrary bytes to the engine's own loader of native files, into a free form and into
// an actor, as the folder browser's preview loads them. Any crash, hang, sanitizer report or
// allocation beyond the limits of the run (tools/fuzz.sh) is a fault; a refused file must reach
// the caller as the loader's one failure.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "vxmfile/chunk_io.h"
#include "vxmfile/engine_vxm_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGLMaterialLibrary lib;
  TGLFreeForm freeForm;
  TGLActor actor;
  for (TGLBaseMesh* holder :
       {static_cast<TGLBaseMesh*>(&freeForm), static_cast<TGLBaseMesh*>(&actor)}) {
    holder->MaterialLibrary = &lib;
    holder->LightmapLibrary = &lib;
    GLFileVXMState().Reset();
    TGLVXMVectorFile file(holder);
    TBinaryReader r(data, static_cast<int64_t>(size));
    try {
      file.LoadFromStream(r);
    } catch (const EAssertionFailed& e) {
      if (std::strcmp(e.what(), GLFileVXMFailure) != 0) std::abort();
    }
  }
  return 0;
}
