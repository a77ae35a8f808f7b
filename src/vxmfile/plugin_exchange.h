#pragma once

// The plug-in exchange: the model travels to a plug-in and back as a native file written and
// read by the stand-alone codec. The export writes the file, reads it straight back and
// compares the light schemes, the skeleton and the materials; the import takes a plug-in's
// meshes, materials and info text into the model.

#include <QImage>
#include <functional>
#include <string>

#include "engine/material_library.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"
#include "model/physics_description.h"
#include "texture/material_file_names.h"
#include "vxmfile/vexmo_data.h"

inline constexpr const char* PluginExchangeFileName = "temp100.vxm";

// The model parts the exchange works on. Pointers that may be null: Picture, Bodies, Joints.
struct TPluginModelParts {
  TMeshAs* Model = nullptr;
  TGLMaterialLibrary* Library = nullptr;
  const QImage* Picture = nullptr;
  const TJointsAList* Joints = nullptr;
  const TBodyAList* Bodies = nullptr;
  const TLightOptAss* LightSchemes = nullptr;
  const TMorphCols* MorphCols = nullptr;
  std::string* Info = nullptr;
  const TSkelCollidersList* Colliders = nullptr;
  const TSkelBones* Bones = nullptr;
  const TSkelAnims* SkelAnims = nullptr;
  TMatFileNames* Names = nullptr;
};

// True when equal; else false with the first difference in Text.
bool CompareLightSchemes(const TLightOptAss& A, const TLightOptAss& B, std::string& Text);
bool CompareSkeletons(const VexmoTypes::TVexmoSkeletons& SkelA,
                      const VexmoTypes::TVexmoSkeletons& SkelB,
                      const VexmoTypes::TVXMSkelAnimations& AnimsA,
                      const VexmoTypes::TVXMSkelAnimations& AnimsB, std::string& Text);
bool CompareMaterials(const VexmoTypes::TVexmoMaterials& A, const VexmoTypes::TVexmoMaterials& B,
                      std::string& Text);

// The record the export writes.
TVexmoData ModelToVexmoData(const TPluginModelParts& Parts);

// Writes the file and reads it back. Returns the message to show, "Compare Error Message: "
// and the differences, each ended by CR LF; empty when the read-back equals what was written.
// A file that cannot be written throws EStreamError (EFileError).
std::string ExportModelForPlugin(const std::string& FileName, const TPluginModelParts& Parts);

// The first fault that makes the record unfit for the model (an index outside its pool, a
// face group without a material name, a weight list for another number of points); empty when
// none.
std::string CheckVexmoMeshes(const VexmoTypes::TVXMMeshs& Meshs);

// Reads the file; when it was read whole and its meshes and materials are sound, takes its
// meshes (the model gets the file's mesh count), materials (library and texture-file table)
// and info text, each only when the file carries it. Everything is converted before anything
// changes: a damaged file, a fault of CheckVexmoMeshes or a texture file that is not found
// throws EStreamError with the reason and leaves the model parts as they were. BeforeChange is
// called right before the first change (the caller's undo point).
void ImportModelFromPlugin(const std::string& FileName, const TPluginModelParts& Parts,
                           const std::function<void()>& BeforeChange);
