#include "formats/format_registry.h"

#include <mutex>

#include "engine/vector_file.h"
#include "formats/b3d_file.h"
#include "formats/cir_ani_file.h"
#include "formats/dcx_file.h"
#include "formats/dff_file.h"
#include "formats/fourds_file.h"
#include "formats/lwo_file.h"
#include "formats/md2_file.h"
#include "formats/md3_file.h"
#include "formats/ms3d_file.h"
#include "formats/obj_file.h"
#include "formats/smd_file.h"
#include "formats/tds_import.h"
#include "formats/vrml_file.h"
#include "vxmfile/engine_vxm_loader.h"

void RegisterVectorFileFormats() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterVectorFileFormat<TGL3DSVectorFile>("3ds", "3D Studio files");
    RegisterVectorFileFormat<TGL3DSVectorFile>("prj", "3D Studio project files");
    RegisterVectorFileFormat<TGLOBJVectorFile>("obj", "WaveFront model file");
    RegisterVectorFileFormat<TGLOBJVectorFile>("objf", "Stripe model file");
    RegisterVectorFileFormat<TGLDffVectorFile>("dff", "GTA 3 and Vice City models");
    // Native files reach the engine's own loader only where a holder loads through the
    // registry (previews); File > Open reads them with the main codec.
    RegisterVectorFileFormat<TGLVXMVectorFile>("vxm", "Vexmo 3d models editor files");
    // Skeletal and morph-animated models.
    RegisterVectorFileFormat<TGLMD2VectorFile>("md2", "Quake II model files");
    RegisterVectorFileFormat<TGLMD3VectorFile>("md3", "MD3 files");
    RegisterVectorFileFormat<TGLSMDVectorFile>("smd", "Half-Life SMD files");
    RegisterVectorFileFormat<TGLMS3DVectorFile>("ms3d", "MilkShape3D files");
    // LightWave, Blitz 3D and VRML 1.0 readers.
    RegisterVectorFileFormat<TGLLWOVectorFile>("lwo", "Lightwave3D object file (6.0 or above)");
    RegisterVectorFileFormat<TGLB3DVectorFile>("b3d", "Blitz 3D model files");
    RegisterVectorFileFormat<TGLVRMLVectorFile>("wrl", "VRML files");
    // The Longest Journey: one reader for models and animations, told apart by extension.
    RegisterVectorFileFormat<TGLCirVectorFile>("cir", "The Longest Journey CIR model files");
    RegisterVectorFileFormat<TGLCirVectorFile>("ani", "The Longest Journey ANI animation files");
    // Game models: Mafia scenes and Enter The Matrix models with DXT textures.
    RegisterVectorFileFormat<TGL4DSVectorFile>("4ds", "Mafia:The Lost Heaven 4ds files");
    RegisterVectorFileFormat<TGLDCXVectorFile>("dcx", "Enter The Matrix DCX model files");
  });
}
