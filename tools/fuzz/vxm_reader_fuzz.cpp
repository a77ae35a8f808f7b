// Feeds arbitrary bytes to the native file's reader and thumbnail reader, and saves again what
// was read. Any crash, hang, sanitizer report or allocation beyond the limits of the run
// (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>

#include "engine/actor.h"
#include "engine/material_library.h"
#include "vxmfile/vxm_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    TBinaryReader r(data, static_cast<int64_t>(size));
    ReadVXMThumbnailFromStream(r);
  }
  TBinaryReader r(data, static_cast<int64_t>(size));
  TGLMaterialLibrary lib;
  TGLActor actor;
  actor.MaterialLibrary = &lib;
  TVXMFileData d;
  TVXMSave2 codec;
  if (codec.LoadFromStream(r, &actor, d, false)) {
    TBinaryWriter w;
    codec.SaveToStream(w, &actor, d, TVXMSaveOptions{});
  }
  return 0;
}
