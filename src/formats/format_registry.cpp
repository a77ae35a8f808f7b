#include "formats/format_registry.h"

#include <mutex>

#include "engine/vector_file.h"
#include "formats/obj_file.h"
#include "formats/tds_import.h"
#include "vxmfile/engine_vxm_loader.h"

void RegisterVectorFileFormats() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterVectorFileFormat<TGL3DSVectorFile>("3ds", "3D Studio files");
    RegisterVectorFileFormat<TGL3DSVectorFile>("prj", "3D Studio project files");
    RegisterVectorFileFormat<TGLOBJVectorFile>("obj", "WaveFront model file");
    RegisterVectorFileFormat<TGLOBJVectorFile>("objf", "Stripe model file");
    // Native files reach the engine's own loader only where a holder loads through the
    // registry (previews); File > Open reads them with the main codec.
    RegisterVectorFileFormat<TGLVXMVectorFile>("vxm", "Vexmo 3d models editor files");
  });
}
