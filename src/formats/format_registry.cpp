#include "formats/format_registry.h"

#include <mutex>

#include "engine/vector_file.h"
#include "formats/obj_file.h"

void RegisterVectorFileFormats() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterVectorFileFormat<TGLOBJVectorFile>("obj", "WaveFront model file");
    RegisterVectorFileFormat<TGLOBJVectorFile>("objf", "Stripe model file");
  });
}
