#pragma once

// Conversions between the editor's model and the plain data record of the plug-in exchange.
// All copy field by field and keep no reference into their source.
//
// Bone weights: the model keeps them as slots (per slot one entry per point), the record as one
// list of influences per point. A point's list holds its influences of non-zero weight in slot
// order, or only its first slot's entry when it has none (so every point keeps one record);
// back in the model the slot count is the longest list, shorter lists filled with (0, 0).

#include <QImage>
#include <string>

#include "engine/material_library.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"
#include "model/physics_description.h"
#include "texture/material_file_names.h"
#include "vxmfile/vexmo_data.h"

// Proxies travel as in the native file: the items of proxy meshes only, each naming its source
// mesh by index (MeshesToVexmo finds it by MeshName), with its mirror axis; a mesh that comes
// back with items is a proxy mesh, any other an ordinary one, and VexmoToMeshes gives the items
// the names of the meshes their indices name.
void MeshToVexmoMesh(const TMeshA& Mesh, VexmoTypes::TVXMMesh& Record);
void MeshesToVexmo(const TMeshAs& Model, VexmoTypes::TVXMMeshs& Meshs);
// The entry may hold an older mesh: proxy index and the vertex-animation flag stay.
void VexmoMeshToMesh(TMeshA& Mesh, const VexmoTypes::TVXMMesh& Record);
void VexmoToMeshes(TMeshAs& Model, const VexmoTypes::TVXMMeshs& Meshs);

// Per-point influence lists from weight slots and back.
VexmoTypes::TVertexBoneWeightAss WeightSlotsToLists(const TVertexBoneWeightAss& Slots,
                                                    size_t PointCount);
TVertexBoneWeightAss WeightListsToSlots(const VexmoTypes::TVertexBoneWeightAss& Lists);

void MaterialsToVexmo(const TGLMaterialLibrary& Library, VexmoTypes::TVexmoMaterials& Materials,
                      const TMatFileNames& Names);
// Empties the library and fills it from the record; every material's texture file is set in
// Names. A named texture file that is neither found as given nor in the library's texture
// folders throws EFileError; the library then holds the materials made so far.
void VexmoToMaterials(TGLMaterialLibrary& Library, const VexmoTypes::TVexmoMaterials& Materials,
                      TMatFileNames& Names);

void SkeletonToVexmo(const TSkelBones& Bones, VexmoTypes::TVexmoSkeletons& Skeletons);
void SkelAnimsToVexmo(const TSkelAnims& Anims, VexmoTypes::TVXMSkelAnimations& SkelAnimations);
void CollidersToVexmo(const TSkelCollidersList& Lists,
                      VexmoTypes::TVexmoSkelCollidersList& SkelColliders);
void MorphColsToVexmo(const TMorphCols& Cols, VexmoTypes::TVXMMorphCollections& Collections);
void PhysicsToVexmo(const TMeshAs& Model, const TBodyAList& Bodies, const TJointsAList& Joints,
                    VexmoTypes::TVXMPhysic& Physic);
void LightSchemesToVexmo(const TLightOptAss& Schemes, TLightOptAss& LightSchemes);
// The picture as a JPEG file image.
void ScreenShotToVexmo(const QImage& Picture, VexmoTypes::TVexmoScreenShot& ScreenShot);
