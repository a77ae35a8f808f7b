#pragma once

// Procedures on one mesh passed as an argument, for the primitive generators, the script bridge
// and the editor's texture re-projection: inserting and turning triangles, neighbours across an
// edge, a triangle's normal, moving the selection in and out, and giving selected triangles
// texture coordinates unfolded from their mapped neighbours. They add no undo point and refresh
// nothing; callers do that.

#include <cstdint>
#include <vector>

#include "common/integer_arrays.h"
#include "engine/vector_types.h"
#include "model/mesh_bounds.h"
#include "model/mesh_helpers.h"
#include "model/model_records.h"

// The library's own insertion: the new triangle is a fresh one (no texture indices, selection or
// smoothing bits) wherever it goes, rather than keeping what the triangle that moved up had; a
// proxy mesh is refused (-1) as everywhere in the library.
inline int32_t InsertTriangleIntoFaceGroup(TMeshA& Mesh, int32_t Position, int32_t FaceGroup,
                                           int32_t P0, int32_t P1, int32_t P2) {
  return FaceGroupInsertTriangle(Mesh, FaceGroup, Position, P0, P1, P2);
}

// Turns triangles First..Last of the face group (Last lowered to the last one): corners 0 and 2
// change places with their texture indices. Nothing when First names no triangle.
void FlipTriangleWinding(TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Last);

inline int32_t CountSelectedPoints(const TMeshA& Mesh, int32_t First, int32_t Last) {
  return CountSelectedMeshPoints(Mesh, First, Last);
}

// Found := the triangles of the face group, in group order, that have two different points
// among A, B and C as corners (the triangles across an edge of the triangle A, B, C, and that
// triangle itself); with SkipSelected the selected ones are left out. An invalid face group
// gives none.
void FindTrianglesSharingEdge(const TMeshA& Mesh, int32_t FaceGroup, int32_t A, int32_t B,
                              int32_t C, TIntegers& Found, bool SkipSelected);

// The unit normal of (P1 - P0) x (P2 - P0); zero for a triangle without area. (1, 0, 0) for a
// triangle that does not exist or names a missing point, and with Check for a proxy mesh.
void TriangleNormal(const TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle, TAffineVector& Normal,
                    bool Check);

// One way of giving triangle Target texture coordinates: from the mapped triangle Neighbour
// across one of its edges. Distance is the distance between the two unit normals, MinAngle the
// smallest angle (radians) of the neighbour's triangle in texture layer 0.
struct TUnfoldCandidate {
  int32_t Target = 0;
  int32_t Neighbour = 0;
  float Distance = 0;
  float MinAngle = 0;
};
using TTrs = std::vector<TUnfoldCandidate>;

// Distance ascending, equal distances by MinAngle descending; candidates equal in both keep
// their order. A distance without a number sorts last, a MinAngle without a number as the
// smallest.
void SortUnfoldCandidates(TTrs& Candidates);

// The selected triangles of the face group get texture coordinates in both layers by unfolding
// them, one at a time, from an adjacent unselected (mapped) triangle: best matching normal and
// best shaped neighbour first, a nearly perpendicular neighbour only when nothing better is
// left. Each corner's new coordinates are found within 0.0001 among the layer's texture points
// or appended. A corner whose weights against the neighbour have no number is skipped with a
// beep; a layer whose indices in the neighbour are not valid is left as it was. The triangle
// selection is the same afterwards. True when a triangle was given coordinates; with TestOnly,
// true as soon as one coordinate could be computed, and nothing changes. A proxy mesh or an
// invalid face group: false. Triangles naming a missing point take no part; a neighbour's
// layer-0 angle is taken when it is mapped (at the start, or once it is unfolded), so an index
// that names no texture point then keeps it from being chosen.
bool UnfoldTexCoordsFromNeighbours(TMeshA& Mesh, int32_t FaceGroup, bool TestOnly);

// The Selected flags of the face group's triangles; false and Flags empty for a proxy mesh or an
// invalid face group.
bool GetFaceTrigsSelection(const TMeshA& Mesh, int32_t FaceGroup, TBooleans& Flags);
// The first min(triangle count, flag count) triangles take their Selected flag from Flags.
bool SetFaceTrigsSelection(TMeshA& Mesh, int32_t FaceGroup, const TBooleans& Flags);
// The same for the mesh's points.
bool GetPointsSelection(const TMeshA& Mesh, TBooleans& Flags);
bool SetPointsSelection(TMeshA& Mesh, const TBooleans& Flags);
