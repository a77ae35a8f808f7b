// Feeds arbitrary bytes to one of the readers of skeletal and morph-animated models (SMD, MD2,
// MD3, MilkShape 3D, CIR and ANI; chosen by VEXMO3D_FUZZ_FORMAT and, for a reader of two
// formats, VEXMO3D_FUZZ_EXT at build time), converts what was read into the model and writes
// the holder out again where the format has a writer; with VEXMO3D_FUZZ_MD3_TAGS an MD3 file's
// tags and frame records become bones and colliders, as the open command makes them. Any crash,
// hang, sanitizer report or allocation beyond the limits of the run (tools/fuzz.sh) is a fault;
// a refused file is not.

#include <cstddef>
#include <cstdint>

#include "common/engine_mesh_conversion.h"
#include "engine/actor.h"
#include "engine/material_library.h"
#include "formats/cir_ani_file.h"
#include "formats/md2_file.h"
#include "formats/md3_file.h"
#include "formats/ms3d_file.h"
#include "formats/q3_player_import.h"
#include "formats/smd_file.h"
#include "morph/morph_records.h"
#include "vxmfile/engine_to_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGLMaterialLibrary library;
  TGLActor holder;
  holder.MaterialLibrary = &library;
#ifndef VEXMO3D_FUZZ_EXT
#define VEXMO3D_FUZZ_EXT ".bin"
#endif
#ifdef VEXMO3D_FUZZ_BONES
  // Animations are read onto a skeleton, as the model's would be.
  TSkeletonBone* hip = holder.Skeleton.RootBones.Add(0, "hip");
  hip->Add(1, "leg");
#endif
  VEXMO3D_FUZZ_FORMAT file(&holder);
  // No side file exists in this folder: textures are missing.
  file.ResourceName = "/nonexistent-fuzz-folder/model" VEXMO3D_FUZZ_EXT;
  TBinaryReader reader(data, static_cast<int64_t>(size));
  TVectorFileSideData side;
  try {
    side = file.LoadFromStream(reader);
  } catch (const EStreamError&) {
    return 0;
  }
  std::string log;
  ConvertMeshToFaceGroups(holder, true, false, true, log);
  TMeshAs model;
  if (holder.Skeleton.BoneCount() > 0) {
    TSkelBones bones;
    TSkelAnims anims;
    ActorSkeletonToModel(holder, model, bones, anims, false);
  } else {
    TMorphCols cols;
    ActorMorphToModel(holder, model, side.SmoothGroups, false, cols);
#ifdef VEXMO3D_FUZZ_MD3_TAGS
    // The open command turns the tags and frame records the reader returned into the collection.
    CheckMorphColBones(cols);
    CheckMeshVertexAnims(model, cols);
    std::vector<std::string> messages;
    ImportMD3Tags(model, cols, holder.Animations, side, messages);
    CheckMorphColBones(cols);
#endif
  }
  TBinaryWriter writer;
  try {
    if (file.Capabilities() & dfcWrite) file.SaveToStream(writer);
  } catch (const EInvalidVectorFile&) {
    // A holder the writer cannot take (a mesh beyond its limits) is refused, not a fault.
  }
  return 0;
}
