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
// unrolled: one vertex per corner, unit normals, TFGVertexIndexList groups; otherwise the
// positions are one per point, TFGVertexNormalTexIndexListLigthMaps groups index them and the
// smoothed normals are stored as accumulated (not of unit length).
// Throws std::out_of_range, before touching the free form, when a shown triangle names a point
// the mesh does not have.
void BuildRenderMesh(TMeshA& Mesh, TGLBaseMesh& FreeForm, int32_t MeshObjectIndex,
                     const std::vector<TMatrix>& BoneMatrices, bool Skinned, bool FlatShaded,
                     int32_t AnimIndex, int32_t FrameIndex, uint8_t Mirror);

// True when Meshes[MeshIndex] has VertexAnim set and frame FrameIndex of its animation
// AnimIndex exists; that frame is then lengthened to the point count with the points'
// positions. The point-editing commands call it so that they edit the shown frame.
bool PrepareMeshAnimFrame(TMeshAs& Meshes, int32_t MeshIndex, int32_t AnimIndex,
                          int32_t FrameIndex);
