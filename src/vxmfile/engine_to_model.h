#pragma once

// Engine holders into the model: the native reader and the format readers fill an engine
// actor or free form, and these conversions turn its mesh objects, skeleton and animations
// into the model's meshes, bone list and morph collections. Beside them the side data that
// the engine's mesh objects do not keep (face-group names and flags, smoothing bits, the bone
// animations' interval and mode), collected before a native save and put back after a load.
//
// With Add false the model becomes exactly the holder's mesh objects; with Add true they are
// appended and the existing meshes stay as they were. Name comparisons are exact.

#include <cstdint>
#include <string>

#include "model/model_records.h"
#include "model/model_records_ext.h"
#include "vxmfile/vxm_side_arrays.h"

class TGLBaseMesh;

// A native file's holder: meshes with both texture layers and lightmap material names, bone
// influences, and (rebuilt unless adding to a model that has bones) the bone list; the
// actor's animations are appended to Anims with mode and interval 0. A rebuilt bone list is in
// normal form (bone i numbered i, parents first), keeping the file's numbers when they already
// are; the points, weights and track elements follow their bones.
void NativeActorToModel(const TGLBaseMesh& Actor, TMeshAs& Model, TSkelBones& Bones,
                        TSkelAnims& Anims, bool Add);

// An SMD, ANI, CIR or MilkShape holder: as NativeActorToModel without the second texture layer.
// A rebuilt bone list is sorted by ID; when that order is in normal form, each bone's Ind names
// its parent's position, else the list is renumbered into normal form (Ind keeps each bone's
// ID in the file) and the points, weights and track elements follow their bones.
void ActorSkeletonToModel(const TGLBaseMesh& Actor, TMeshAs& Model, TSkelBones& Bones,
                          TSkelAnims& Anims, bool Add);

// Any other holder: meshes with unique names, smoothing bits from Smoothing (per mesh object,
// face group and triangle), and for an actor with morph animations one morph collection
// (found by its animations' names and lengths, else created) and the meshes' vertex
// animations.
void ActorMorphToModel(const TGLBaseMesh& Holder, TMeshAs& Model, const TSmooth3DsMeshs& Smoothing,
                       bool Add, TMorphCols& MorphCols);

// Face-group names and visible flags of every mesh.
void GetModelGroupsEx(const TMeshAs& Model, TVXMGroupsExss& Groups);
// Puts them back from mesh FirstMesh on. Lists or entries without a mesh or face group are
// ignored; the other meshes still get theirs.
void SetModelGroupsEx(const TVXMGroupsExss& Groups, TMeshAs& Model, int32_t FirstMesh);

// The triangles' smoothing bits of every mesh, and putting them back from mesh FirstMesh on
// as far as meshes, face groups and triangles match.
void GetModelSmoothBits(const TMeshAs& Model, TNormalsMhsA& Bits);
void SetModelSmoothBits(const TNormalsMhsA& Bits, TMeshAs& Model, int32_t FirstMesh);

// Interval and mode of every bone animation, and putting them back: an animation with an
// element takes its mode, and its interval when above 0, else 100.
TVXMAnimExDatas1 GetAnimExDatas(const TSkelAnims& Anims);
void SetAnimExDatas(const TVXMAnimExDatas1& Datas, TSkelAnims& Anims);

// Every mesh name followed by CR LF.
void MeshNamesToText(const TMeshAs& Model, std::string& Text);
