#pragma once

// Distance reports and point placement: operations on the selected points of one mesh that
// measure them or move them relative to the work point, to their common centre, to the nearest
// edge or through a frame given by a matrix. The mesh editor and the script bridge call them;
// the caller asks the user for the options, adds the undo point, runs them and refreshes the
// display. They follow the mesh library's conventions (mesh_helpers.h). No operation writes a
// position that is not a finite number: such a point keeps its place and is not counted.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "model/work_point_state.h"

class TUndoPointOnce;

// One line of the distance report: the absolute differences by X, Y and Z, the distance and
// the numbers (from 1) of the point and of the second point of a pair (0 for a line to the work
// point). The text is made after the sort, from these.
struct TDst {
  float DX = 0;
  float DY = 0;
  float DZ = 0;
  float Distance = 0;
  int32_t First = 0;
  int32_t Second = 0;
};
using TDsts = std::vector<TDst>;

// The report lists every pair of selected points, so its length grows with the square of their
// number; beyond this many selected points it is refused.
constexpr int32_t kMaxDistanceReportPoints = 1000;

// The distance report of the selected points: to the work point and between each pair, then
// the same in the work point's axes; each section sorted by DistanceReportKey (clamped to
// 0..3: difference by X, Y, Z, distance). Points are numbered from 1. A proxy mesh or a mesh
// without selected points gives an empty text. More than kMaxDistanceReportPoints selected
// points: false, an empty text and the reason in Error.
bool PointDistanceReport(const TMeshA& Mesh, int32_t DistanceReportKey, std::string& Text,
                         const TWorkPointState& WorkPoint, std::string& Error);

// Sorts the entries in ascending order of the number the key (clamped to 0..3) names; equal
// numbers keep their order.
void SortDistanceEntries(TDsts& Entries, int32_t Key);

// Axis choices of KeepDistanceToWorkPoint and of snap modes 1..6: 0 X, Y and Z; 1 X; 2 Y; 3 Z;
// 4 X and Y; 5 X and Z; 6 Y and Z.

// Places the selected points of First..Last (cut to the points) at Distance from the work
// point, measured on the chosen axes only (the others keep the point's own coordinates), in the
// work point's axes when InWorkPointAxes. Action (clamped to 0..2): 0 every point, 1 only
// points nearer than Distance, 2 only points farther. A point at the work point on the chosen
// axes is skipped; one whose new place is not a number is skipped with a beep. The number of
// points moved (a test-only run counts them all); last below first: 0.
int32_t KeepDistanceToWorkPoint(TMeshA& Mesh, int32_t Action, int32_t Axes, float Distance,
                                bool InWorkPointAxes, bool TestOnly, int32_t First, int32_t Last,
                                const TWorkPointState& WorkPoint);

// Snaps the selected points of First..Last (cut to the points; last below first: 0). Mode
// (clamped to 0..10):
// - 0 merge: the first point goes to the centre of their bounding box, every triangle corner
//   naming another of them names the first, and the others are deleted. The number of corners
//   redirected (test only: 1 at the first).
// - 1..6 align: each point takes the centre's coordinates on the chosen axes. The number of
//   points, also in a test-only run.
// - 7..10 onto the nearest edge of the triangles of every face group (7), of the visible face
//   groups (8), of FaceGroup (9) or of FaceGroup's selected triangles (10); edges that end at
//   the point do not count, the first edge in order of appearance wins a tie. All targets are
//   found before any point moves. The number of points moved (test only: 1 at the first).
int32_t SnapSelectedPoints(TMeshA& Mesh, int32_t FaceGroup, int32_t Mode, bool TestOnly,
                           int32_t First, int32_t Last);

// Moves every selected point through the frame of Matrix (made orthonormal, its translation
// dropped) placed at Origin: into the scene (point * M + Origin), or with Inverse out of it
// ((point - Origin) * M^-1). The number of selected points (test only: 1 at the first).
int32_t TransformSelectedPoints(TMeshA& Mesh, bool Inverse, const TMatrix& Matrix,
                                const TAffineVector& Origin, bool TestOnly);

// Mirrors every selected point in the frame of Matrix (made orthonormal) at Origin: in frame
// coordinates mode 0 negates x, 1 y, 2 z, 3 swaps x and y, 4 y and z, 5 x and z (another mode
// changes nothing). The number of selected points (test only: 1 at the first).
int32_t MirrorSelectedPoints(TMeshA& Mesh, int32_t Mode, const TMatrix& Matrix,
                             const TAffineVector& Origin, bool TestOnly);

// Moves every selected point to the nearest other selected point (the lowest index among
// equally near ones; none beyond 2147483648 or at a position that is not a number). Points
// that are each other's nearest meet: the lower index stays, the higher takes its place, and a
// point whose nearest moves goes with it, so every group of points linked by "nearest" ends
// at one place. Undo is called before the first change. The number of selected points that
// found a nearest one; 0 (nothing changed) for a proxy mesh or fewer than two such points.
int32_t MoveSelectedPointsToNearest(TMeshA& Mesh, TUndoPointOnce& Undo);

// Puts every selected point on the grid of Step along the axes of the choice (0..6, as above):
// each coordinate becomes round(coordinate / Step) x Step, an exact half going to the even
// neighbour. Undo is called before the first change. The number of points that changed; 0 for
// a proxy mesh or a step that is not a positive number.
int32_t SnapSelectedPointsToGrid(TMeshA& Mesh, int32_t Axes, double Step, TUndoPointOnce& Undo);
