#pragma once

// Bending meshes along the path of a spline proxy: the copies of the source mesh are laid one
// after another along the mesh's Y axis, which is then mapped onto the length of a path of
// natural cubic splines through the proxy's spline nodes; X and Z go across the path, scaled and
// turned per node. A bend node splits the path into runs that meet at a corner.
//
// Proxy baking repeats the source, appends it and bends the appended points; the display bends a
// repeated copy of the source. Neither changes the source mesh.

#include <cstdint>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"

// Line parts per node interval of a spline (the "SplineLineParts" setting, 2..99); the bending
// takes it as the number of distance samples per interval.
inline int32_t SplineLineParts = 20;

// The unit vector of a node's up axis 0..5 (+X, +Y, +Z, -X, -Y, -Z); other numbers are clamped.
TAffineVector SplineUpAxis(int32_t Up);

// Smallest and largest coordinate of the points on axis 0..2; false for another axis or a mesh
// without points.
bool MeshExtentOnAxis(const TMeshA& Mesh, int32_t Axis, float& Min, float& Max);

// Saves the positions in Saved, multiplies every Y by Scale and, with Count >= 2, appends
// Count - 1 copies of the points (copy k moved by k * Step along Y, unselected, bone 0) and of
// every face group's triangles (point indices moved by k * point count). Texture layers, bone
// weights and animation frames are left alone. Throws std::length_error when the points would
// not fit 32-bit indices.
void RepeatMeshForSpline(TMeshA& Mesh, int32_t Count, std::vector<TAffineVector>& Saved, float Step,
                         float Scale);

// Undoes RepeatMeshForSpline: with Count > 1 the points and each face group's triangles are cut
// to 1 / Count, then the saved positions come back. False when Saved does not fit the points
// ("Error in MeshDecForSplines 1."): as many points as both hold are restored all the same.
bool MeshDecForSplines(TMeshA& Mesh, int32_t Count, const std::vector<TAffineVector>& Saved);

// Moves every point from First on onto the item's path: Y plus the start indent is the distance
// along the path, X and Z lie across it. Parts is the number of samples per node interval
// (limited to 0..99). Nothing happens for an item without nodes.
void BendMeshAlongSpline(const TProxyItem& Item, TMeshA& Mesh, int32_t First,
                         int32_t Parts = SplineLineParts);

// True when the item is a spline proxy (type ptSpline, two or more nodes) and Source has points:
// its copies are then repeated and bent, never mirrored.
bool IsSplineCopy(const TProxyItem& Item, const TMeshA& Source);
// For such an item: scales the mesh along Y by the spline's scale (1 when not above 0) and
// repeats it SplineMeshCount times, one Y extent times the scale plus the indent between
// meshes apart (RepeatMeshForSpline). False, with the mesh unchanged, for any other item.
bool RepeatForSpline(TMeshA& Mesh, const TProxyItem& Item);
// The copy a spline proxy shows: RepeatForSpline, then the whole mesh bent along the path.
bool PrepareSplineCopy(TMeshA& Mesh, const TProxyItem& Item, int32_t Parts = SplineLineParts);
