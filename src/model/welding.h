#pragma once

// Welding and cleaning: weld coincident points, remove points no triangle uses, delete and clone
// the selected points or triangles of one mesh. The workers behind "Combine nearest points",
// the delete and clone commands and the script bridge's commands of the same names; the caller
// adds the undo point, chooses the ranges and refreshes the display. They follow the mesh
// library's conventions (mesh_helpers.h).

#include <cstdint>

#include "model/model_records.h"

// Welds selected candidate points: the lowest-index selected point of a cluster takes every
// later selected candidate within the tolerance of itself (no chaining), and every triangle
// corner naming a taken point is redirected to it. Candidates by scope: 0 the points the face
// group's triangles use, 1 every point of the range, 2 the points used by visible face groups;
// in scopes 0 and 2 only corners inside the range count. Merged points stay in the mesh.
// Returns the number of corners redirected (test only: 1 at the first).
int32_t CombineNearestPoints(TMeshA& Mesh, int32_t FaceGroup, int32_t Scope, float Tolerance,
                             bool TestOnly, int32_t First, int32_t Last);

// Deletes the points of the range that no triangle uses: the selected ones, or all of them
// with AlsoUnselected. Returns the number (a test-only run counts them all).
int32_t DeleteUnusedPoints(TMeshA& Mesh, bool AlsoUnselected, bool TestOnly, int32_t First,
                           int32_t Last);

// Deletes the selected points of the range with the triangles that use them. A negative last
// stands for the last point.
int32_t DeleteSelectedPoints(TMeshA& Mesh, int32_t First, int32_t Last, bool CountOnly);

// Deletes the selected triangles of the range; points stay. A negative last stands for the last
// triangle.
int32_t DeleteSelectedTriangles(TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Last,
                                bool CountOnly);

// Appends a copy of every selected point of the range (selected like its source, with its
// animation positions and bone weights).
int32_t CloneSelectedMeshPoints(TMeshA& Mesh, int32_t First, int32_t Last, bool CountOnly);

// Appends a selected copy of every selected triangle of the range, on the same points.
int32_t CloneSelectedTriangles(TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Last,
                               bool CountOnly);

// Makes a detached, selected copy of the selected triangles of the range on copies of their
// points; the sources stay in place, unselected.
int32_t CloneSelectedTrianglesWithPoints(TMeshA& Mesh, int32_t FaceGroup, int32_t First,
                                         int32_t Last, bool CountOnly);
