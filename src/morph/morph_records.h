#pragma once

// Lookups, free names, copies, bone hierarchy and the consistency repairs of the morph data:
// the collections (TMorphCol: animations, bones, frame colliders) and the meshes' vertex
// animations (TMeshA::VertexAnim, MorphName, MAnims).
//
// Names of collections, animations and bones are compared ASCII case-insensitively
// everywhere. Index arguments outside their arrays make a routine do nothing (false) or give
// the identity matrix.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"

// ---- Lookups: the first match, -1 when none ----

int32_t IndexOfMorphCol(const TMorphCols& Cols, std::string_view Name);
int32_t IndexOfMorphAnim(const TMorphAnims& Anims, std::string_view Name);
// Searches the collection's bone list.
int32_t IndexOfMorphBone(const TMorphCol& Col, std::string_view Name);
// The collection whose animations collection Col (a valid index) plays: itself, or for a proxy
// the collection it names (-1 when that one is missing).
int32_t AnimSourceCol(const TMorphCols& Cols, int32_t Col);

// ---- Free names: Base followed by a decimal number ----

// Base + "1", Base + "2", ...: the first no animation bears.
std::string FreeMorphAnimName(const TMorphAnims& Anims, std::string_view Base);
// The same over the collection's bone names.
std::string FreeMorphBoneName(const TMorphCol& Col, std::string_view Base);
// Base + First, Base + (First + 1), ...: the first no collection bears.
std::string UniqueMorphColName(const TMorphCols& Cols, std::string_view Base, int32_t First);
// The same, free in both arrays (merging another file's collections into the model).
std::string UniqueMorphColNameIn2(const TMorphCols& Cols1, const TMorphCols& Cols2,
                                  std::string_view Base, int32_t First);

// ---- Copies and swaps ----

// Deep copy; the bone list's ParentIndex is working data and not copied.
void CopyMorphCol(TMorphCol& Dest, const TMorphCol& Src);
// Deep copy; every bone track and the colliders end with FramesCount entries (new matrices
// identity, new colliders zero).
void CopyMorphAnim(TMorphAnim& Dest, const TMorphAnim& Src);
void CopyMorphFrame(TMFrame& Dest, const TMFrame& Src);
void CopyMorphMeshAnim(TMAnim& Dest, const TMAnim& Src);
bool SwapMorphCols(TMorphCols& Cols, int32_t A, int32_t B);
// Exchanges two bones (below BonesCount): their tracks in every animation, names and parents.
bool SwapMorphBones(TMorphCol& Col, int32_t A, int32_t B);

// ---- Bone hierarchy ----

// Sets each bone's ParentIndex from its ParentName; a parent that names no bone is cleared.
void ResolveMorphBoneParents(TMorphCols& Cols, int32_t Col);
// Clears the ParentName of every bone not reachable from a root bone: bones whose parent does
// not exist and bones on a parent cycle.
void BreakMorphBoneCycles(TMorphCol& Col);
// The bone's matrix in the frame composed with its ancestors' (the bone's first); identity
// when the bone or the frame is not in the track. Follows ParentIndex at most as many steps
// as the animation has tracks, so a parent cycle cannot run away.
TMatrix MorphBoneWorldMatrix(const TMorphCols& Cols, int32_t Bone, int32_t Col, int32_t Anim,
                             int32_t Frame);
// The world matrix of the bone's parent, the space the bone's own matrix lives in; identity
// for a root or an index out of range.
TMatrix GetMorphBoneParentMatrix(const TMorphCols& Cols, int32_t Col, int32_t Anim, int32_t Frame,
                                 int32_t Bone);
// As MorphBoneWorldMatrix, finding the bone and each ancestor by name.
TMatrix MorphBoneWorldMatrixByName(const TMorphCols& Cols, std::string_view BoneName, int32_t Col,
                                   int32_t Anim, int32_t Frame);

// Parents before children: each root in the order found, followed depth first by its
// descendants; collections whose parent does not exist end up behind.
void SortMorphColsByParent(TMorphCols& Cols);
// The same order for the bones of one collection (answers where each old bone went), and of
// every collection, whose hanging parts follow their bones.
std::vector<int32_t> SortMorphColBones(TMorphCol& Col);
void SortAllMorphColBones(TMorphCols& Cols);

// ---- Consistency repairs: true when nothing had to be changed ----

// Every animation gets BonesCount tracks of FramesCount matrices and FramesCount colliders;
// the bone list follows BonesCount (new bones "Bone" + the first free numbers).
bool CheckMorphColBones(TMorphCols& Cols);
// Every member mesh (flag set, collection found) gets one animation per animation of its
// collection, FramesCount frames each, one position per point (new ones the base positions);
// a mesh that is no member loses its flag and its animations. Proxy meshes are not touched.
// With nothing to repair only sizes are compared.
bool CheckMeshVertexAnims(TMeshAs& Meshes, const TMorphCols& Cols);

// What the file writers rely on: both repairs above (full track, collider, frame and position
// lengths), then parents before children among the collections and the bones of each.
void PrepareMorphDataForWriting(TMeshAs& Meshes, TMorphCols& Cols);

// Appends deep copies of Loaded, the collections of a file added to the model, to Cols. Each
// whose name Cols already holds is first renamed to its name without trailing digits followed
// by the first number from 1 free in both lists; the new name replaces the old one in Loaded's
// parents and proxies, in the collection of the meshes from FirstMesh on and in Scenarios
// (the added file's).
void AppendLoadedMorphCols(TMorphCols& Cols, TMorphCols& Loaded, TMeshAs& Meshes, size_t FirstMesh,
                           TSceneBs& Scenarios);
