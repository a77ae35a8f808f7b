#pragma once

// Read-only queries over the model: mean positions of selected points, of all points and of a
// list of vectors; bounding boxes of a mesh and of a face group; counts of selected points.
// Callers check the Boolean result and fall back to their own default when it is false.
//
// Sums are formed in Single precision in index order, and a mean is the sum times the Single
// reciprocal of the count, as the editors have always computed them. Boxes start at
// (1e6, 1e6, 1e6) / (-1e6, -1e6, -1e6), which therefore also bound them.

#include <cstdint>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"

// Mean of the mesh's selected points; false when none is selected. The mesh index is the
// caller's to keep valid (an invalid one gives false).
bool CenterOfSelectedPoints(const TMeshAs& Model, int32_t Mesh, TAffineVector& Centre);
// Mean of every point of every mesh; false when the model has no point.
bool CenterOfAllPoints(const TMeshAs& Model, TAffineVector& Centre);
// Mean of the vectors; an empty array gives false and (0, 0, 0).
bool AverageOfVectors(const std::vector<TAffineVector>& Vectors, TAffineVector& Mean);
inline bool AverageOfVectors2(const std::vector<TAffineVector>& Vectors, TAffineVector& Mean) {
  return AverageOfVectors(Vectors, Mean);
}

// Box of all points of the mesh; a bad index gives false without writing Min and Max, a mesh
// without points false with the starting values.
bool MeshBoundingBox(const TMeshAs& Model, int32_t Mesh, TAffineVector& Min, TAffineVector& Max);
// Box of the points the face group's triangles use; likewise.
bool FaceGroupBoundingBox(const TMeshAs& Model, int32_t Mesh, int32_t FaceGroup, TAffineVector& Min,
                          TAffineVector& Max);

// Selected points among First..Last, clamped to the points.
int32_t CountSelectedMeshPoints(const TMeshA& Mesh, int32_t First, int32_t Last);
