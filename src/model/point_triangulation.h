#pragma once

// Triangulating the selected points of a mesh: the points are projected onto a plane, the
// Delaunay triangulation of their images becomes new triangles of a face group, each turned to
// face along the plane's normal. The mesh editor's Delaunay command and the script bridge call
// it; the caller refreshes the display.

#include <cstdint>

#include "engine/vector_types.h"
#include "model/editor_host.h"
#include "model/model_records.h"

class TUndoPointOnce;

// The plane's frame: N the unit normal, D the unit second direction, E = normalise(N x D).
// False when Normal or Direction is not a finite vector of some length, or when they are
// parallel: there is then no plane to project onto.
bool TriangulationAxes(const TAffineVector& Normal, const TAffineVector& Direction,
                       TAffineVector& N, TAffineVector& D, TAffineVector& E);

// Appends to the face group the Delaunay triangles of the mesh's selected points, seen in the
// plane of TriangulationAxes (plane coordinates x = p . D, y = p . E). When the points give no
// triangle at that scale they are tried again at 10, 100, 1000 and 10000 times it. A triangle
// whose normal points away from N (more than 90 degrees) is flipped; one whose corners lie on
// a line in the plane but for rounding (height not above 1e-4 of its longest side) is left out.
// Layer-0 texture indices of the new corners come from the first triangle that existed before and
// uses the point (0 for a point none used); layer 1 is left at 0. Undo is called before the first
// triangle is added, so a run that adds none leaves the history as it was. False, with nothing
// changed, for a proxy mesh, an invalid face group, fewer than 3 selected points, axes
// TriangulationAxes refuses, or no memory for the triangulation. Points on one line give no
// triangle; Host is shown the triangulator's message about them once.
bool TriangulateSelectedPoints(TMeshA& Mesh, int32_t FaceGroup, const TAffineVector& Normal,
                               const TAffineVector& Direction, TUndoPointOnce& Undo,
                               TEditorHost& Host = NullEditorHost());
