#pragma once

// The one road by which a model mesh reaches the screen: BuildRenderMesh turns a TMeshA into
// an engine mesh object (positions, normals by smoothing groups, texture and lightmap
// coordinates, one face group per shown face group) inside a free form. The model is never
// changed, except that a shown vertex-animation frame shorter than the point list is
// lengthened with the points' positions.

#include <cstdint>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"

class TGLBaseMesh;

// Builds the display of Mesh into FreeForm's mesh object MeshObjectIndex (emptied and
// refilled), or into a new mesh object when that index names none.
// - BoneMatrices, Skinned: place the points by the bones: by each point's Bone without weight
//   lists (a Bone outside the matrices leaves the point in place), else by its weights
//   normalised over the lists (missing entries count 0, a point without weight stays in place,
//   an entry whose bone is outside the matrices adds nothing and beeps, once per build).
// - FlatShaded: one face normal per triangle, smoothing groups ignored.
// - AnimIndex, FrameIndex: the vertex-animation frame to show while the mesh's VertexAnim is
//   set; values outside its animations show the points.
// - Mirror: 0 none, 1 X, 2 Y, any other value Z. Positions and normals are mirrored and every
//   triangle's corners reversed, whatever the positions come from.
// With a second texture layer (lightmap coordinates) or a material with a shader the result is
// unrolled: one vertex per corner, unit normals, TFGVertexIndexList groups. Otherwise the
// positions are one per point and the smoothed normals are stored as accumulated (not of unit
// length): where every point's corners name one normal and one texture coordinate (a smooth
// mesh, seamless texturing), the normals and texture coordinates are one per point too and
// TFGVertexIndexList groups name all three by the point index (the lean form); else
// TFGVertexNormalTexIndexListLigthMaps groups index each list apart.
// Throws std::out_of_range, before touching the free form, when a shown triangle names a point
// the mesh does not have.
void BuildRenderMesh(TMeshA& Mesh, TGLBaseMesh& FreeForm, int32_t MeshObjectIndex,
                     const std::vector<TMatrix>& BoneMatrices, bool Skinned, bool FlatShaded,
                     int32_t AnimIndex, int32_t FrameIndex, uint8_t Mirror);

// A fingerprint of everything BuildRenderMesh reads from Mesh apart from the positions: the
// point count, both texture layers, the face groups (shown, materials) and their triangles
// (corners, texture indices, smoothing groups), and the length of the frame it would show.
// Selection bytes and bone weights are left out. Linear in the mesh, a few milliseconds for a
// million triangles.
uint64_t RenderMeshStructureHash(const TMeshA& Mesh, int32_t AnimIndex, int32_t FrameIndex);

enum class TRenderMeshRefresh : uint8_t {
  Unchanged,  // the object shows the mesh's positions already
  Moved,      // its positions and normals were written again in place
  Rebuild,    // it cannot follow in place (left as it was): build it anew
};

// Brings mesh object MeshObjectIndex of FreeForm, which BuildRenderMesh built from Mesh with the
// same other arguments while the mesh had the same RenderMeshStructureHash, up to date with
// the positions Mesh has now, without touching its counts, face groups or texture coordinates:
// the result equals a new build. Rebuild when that is impossible: the triangles' shared flat
// normals split or join, a material has a shader (tangents), the shown frame is short, or the
// object's counts are not those of the mesh.
TRenderMeshRefresh RefreshRenderMeshPositions(TMeshA& Mesh, TGLBaseMesh& FreeForm,
                                              int32_t MeshObjectIndex,
                                              const std::vector<TMatrix>& BoneMatrices,
                                              bool Skinned, bool FlatShaded, int32_t AnimIndex,
                                              int32_t FrameIndex, uint8_t Mirror);

// True when Meshes[MeshIndex] has VertexAnim set and frame FrameIndex of its animation
// AnimIndex exists; that frame is then lengthened to the point count with the points'
// positions. The point-editing commands call it so that they edit the shown frame.
bool PrepareMeshAnimFrame(TMeshAs& Meshes, int32_t MeshIndex, int32_t AnimIndex,
                          int32_t FrameIndex);
