#pragma once

// The model's meshes as engine mesh objects: the native save and the exporters read engine
// holders, so the model is turned into one before writing. Mesh i of the model becomes mesh
// object i of the holder; its vertex, normal, texture and lightmap orders are the orders the
// native file stores.
//
// Normals are always of unit length (a degenerate triangle gives a zero one). Smoothed
// normals weigh each triangle's face normal by the corner angle; a triangle in several
// smoothing groups joins those groups at its points and counts once for each of them (see
// model/smooth_normals.h).

#include <cstdint>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"

class TGLBaseMesh;
class TGLActor;

// The model into a free form for the native save without skeleton: plain mesh objects with
// lightmap face groups. The holder's mesh-object list must be empty. Flat: one face normal per
// triangle (shared by equal triangles) instead of smoothing groups. Without WithNormals (a save
// that stores no normals) the meshes get no normals and the face groups no normal indices.
void ModelToLightMapMeshes(const TMeshAs& Model, TGLBaseMesh& Holder, bool Flat,
                           bool WithNormals = true);

// The model with its skeleton into an actor for the native save with skeleton: skinned mesh
// objects with lightmap face groups, one normal per point, bones, skeleton frames and one
// actor animation per bone animation. The actor's meshes, skeleton and animations are emptied
// first. NormalizeWeights scales each point's weights to sum 1 (a zero sum stays). WithNormals as
// above.
void ModelToLightMapSkeletonMeshes(const TMeshAs& Model, TGLActor& Holder, const TSkelBones& Bones,
                                   const TSkelAnims& Anims, bool NormalizeWeights,
                                   bool WithNormals = true);

// The model into a base mesh for the 3DS and OBJ exports: plain mesh objects, indexed face
// groups, smoothed normals. With SmoothBitsAsNormalIndices each corner's normal index is its
// triangle's smoothing bits (the 3DS writer reads the groups from there) and no normals are
// made.
void ModelToBaseMesh(const TMeshAs& Model, TGLBaseMesh& Holder, bool SmoothBitsAsNormalIndices);

// The model with its skeleton into an actor for the SMD export and the SMD animation import:
// skinned mesh objects with indexed face groups; normals per point, or smoothed by the
// smoothing groups when SmoothNormals is set.
void ModelToEngineMesh(const TMeshAs& Model, TGLActor& Holder, const TSkelBones& Bones,
                       const TSkelAnims& Anims, bool NormalizeWeights, bool SmoothNormals);

// ---- Normals ----

// One unit normal per point: the sum of the unit face normals of the triangles using it.
// Throws std::out_of_range when a triangle names a missing point.
std::vector<TAffineVector> CalcPointNormals(const TMeshA& Mesh);

// The bones in an order that lists every parent before its children, keeping the given order
// otherwise. Bones whose parent is missing, or that sit in a parent cycle, are left out.
TSkelBones BonesParentsFirst(const TSkelBones& Bones);
