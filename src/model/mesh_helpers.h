#pragma once

// Point, triangle and bone-weight helpers of the mesh library. Every operation that adds or
// removes points, triangles or texture points goes through them, so that a mesh's parallel
// arrays stay consistent: the points, the positions of every vertex-animation frame, the
// entries of every bone-weight list, the point indices of the triangles and the two texture
// layers.
//
// Conventions of the whole mesh library:
// - a proxy mesh (mtProxy) is refused: nothing changes and the result is the empty one
//   (-1 for an index, 0 for a count, false);
// - a face-group or triangle index outside its range is refused the same way;
// - ranges are given as first and last index; each operation says how it treats a negative
//   last index or a last index below the first;
// - a test-only (count-only) run changes nothing; most operations then stop at the first thing
//   they would change and return 1, which the commands use to decide on an undo point.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/checked_index.h"
#include "model/model_records.h"
#include "model/point_markers.h"

// Appends a copy of the point (position, selection, bone) with its animation positions and
// bone-weight entries; the new index (the old count), or -1.
int32_t DuplicateMeshPoint(TMeshA& Mesh, int32_t Index);

// Deletes one point: its animation positions and weight entries go with it, higher corner
// indices move down. With WithTriangles every triangle that uses the point is deleted; without,
// a corner naming the point keeps its value (for points no triangle uses).
void DeleteMeshPoint(TMeshA& Mesh, int32_t Index, bool WithTriangles);

// Deletes every point whose entry in Remove is set (Remove has one entry per point) in one
// pass; the result equals DeleteMeshPoint on each of them from the highest to the lowest.
// Returns the number of points deleted; a proxy mesh or a mask of another length: 0.
int32_t DeleteMeshPoints(TMeshA& Mesh, const std::vector<bool>& Remove, bool WithTriangles);

void DeleteMeshTriangle(TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle);

// Removes the items whose mark is set (items beyond the marks stay), keeping the order of the
// rest: one pass instead of a deletion per item (the same as deleting them from the highest
// index down). An item that keeps its place is left alone: a record moved onto itself would
// lose its strings.
template <class T>
void RemoveMarked(std::vector<T>& Items, const std::vector<bool>& Marked) {
  size_t Out = 0;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (i < Marked.size() && Marked[i]) continue;
    if (Out != i) Items[Out] = std::move(Items[i]);
    ++Out;
  }
  Items.resize(Out);
}

// Appends a copy of the whole triangle record; its index, or -1.
int32_t DuplicateTriangle(TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle);

// Inserts a triangle of the three points at the position (clamped to 0..count; the largest
// integer appends). The new triangle has no texture indices, no selection and no smoothing
// bits wherever it goes. The position used, or -1.
int32_t FaceGroupInsertTriangle(TMeshA& Mesh, int32_t FaceGroup, int32_t Position, int32_t P0,
                                int32_t P1, int32_t P2);

// Reverses the winding: corners 0 and 2 change places with their texture indices.
void FlipTriangle(TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle);

// Fits every bone-weight list to the point count: new entries get bone 0 with weight 1 in the
// first list and weight 0 in the others. A proxy mesh beeps and gives false.
bool FitBoneWeightsToMeshPoints(TMeshA& Mesh);

// With FillMarkers the markers first get the mesh's positions and selection colours; then the
// mesh takes the markers' positions. Markers of another count than the points are stale: they
// are refilled from the mesh, which keeps its points.
void SyncMeshPointsWithMarkers(TMeshA& Mesh, const TPointMarkers& Markers, bool FillMarkers);

// Texture point of the layer within the tolerance of (U, V) (strict bounds; tolerance 0: equal
// values only), or -1.
int32_t FindTxCoord(const TMeshA& Mesh, int32_t Layer, float U, float V, float Tolerance);
// Inserts (U, V) into the layer at the position (clamped); triangle indices are not renumbered.
// A layer other than 0 or 1 throws std::out_of_range. The position used (-1 for a proxy mesh).
int32_t InsertTxCoord(TMeshA& Mesh, int32_t Layer, int32_t Position, float U, float V);
int32_t FindOrAddTxCoord(TMeshA& Mesh, int32_t Layer, float U, float V, float Tolerance);

// The corner (0 or 1) whose point a point made inside the triangle copies, so that it takes a
// bone most corners share.
int32_t CornerForNewPoint(const TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle);

// Edge of the triangle joining points A and B: 0 for P0-P1, 1 for P1-P2, 2 for P2-P0, else -1.
int32_t TriangleEdgeIndex(int32_t A, int32_t B, int32_t P0, int32_t P1, int32_t P2);

// The edge between points A and B as one number, the same either way round: the key under which
// the triangles on both sides of an edge find what was made on it.
inline uint64_t EdgeKey(int32_t A, int32_t B) {
  const auto Lo = static_cast<uint32_t>(A < B ? A : B);
  const auto Hi = static_cast<uint32_t>(A < B ? B : A);
  return (uint64_t{Hi} << 32) | Lo;
}

// Texture index in the layer that the triangle gives its first corner at the point, or -1
// (the main window's FindTxCoordForPointFromTirg).
int32_t TexIndexOfPointInTriangle(const TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle,
                                  int32_t Layer, int32_t Point);
// The same for the first triangle of the face group that uses the point (FindTxCoordForPoint).
int32_t TexIndexOfPointInFaceGroup(const TMeshA& Mesh, int32_t FaceGroup, int32_t Point,
                                   int32_t Layer);

// The triangles of a face group; FaceGroup must be valid.
inline std::vector<TTrigA>& Triangles(TMeshA& Mesh, int32_t FaceGroup) {
  return Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
}
inline const std::vector<TTrigA>& Triangles(const TMeshA& Mesh, int32_t FaceGroup) {
  return Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
}

// Range checks shared by the mesh library.
inline bool ValidFaceGroup(const TMeshA& Mesh, int32_t FaceGroup) {
  return Mesh.MeshType != mtProxy && ValidIndex(Mesh.FaceG, FaceGroup);
}
inline bool ValidTriangle(const TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle) {
  return ValidFaceGroup(Mesh, FaceGroup) &&
         ValidIndex(Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig, Triangle);
}
inline bool ValidPoint(const TMeshA& Mesh, int32_t Point) {
  return ValidIndex(Mesh.Points, Point);
}
// All three corners name points of the mesh.
inline bool CornersValid(const TMeshA& Mesh, const TTrigA& t) {
  return ValidPoint(Mesh, t.P0) && ValidPoint(Mesh, t.P1) && ValidPoint(Mesh, t.P2);
}
