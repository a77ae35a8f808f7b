#pragma once

// Cutting triangles of one face group without moving any existing point: in two at a point of
// an edge, in three at a point inside, and every selected triangle along a plane. Nothing is
// removed: the pieces on both sides stay in the face group.
//
// A new point is a copy of a corner point (DuplicateMeshPoint), so it keeps that corner's bone
// and bone weights. In every vertex-animation frame it sits where the same construction puts it
// among the frame's positions (the same place along the cut edge, the same weights of the
// corners, the frame position of the point it was snapped to), so a cut stays closed while the
// mesh is animated. Its texture point in each layer is interpolated from the triangle's corners
// and found within 0.0001 or added; a layer whose three indices in the triangle are not all
// valid keeps the triangle's own indices.
//
// The usual conventions of the mesh library hold (mesh_helpers.h): a proxy mesh or a bad face
// group or triangle is refused without change.

#include <array>
#include <cstdint>
#include <unordered_map>

#include "engine/vector_types.h"
#include "model/model_records.h"

class TTexturePointFinder;

// Where a new point goes among a set of positions (the base points or a frame's): the sum of
// the weights of up to three points (-1: unused).
struct TSplitPlace {
  std::array<int32_t, 3> From{-1, -1, -1};
  std::array<double, 3> W{0, 0, 0};
};

// Weights of a triangle's three corners.
using TCornerWeights = std::array<double, 3>;

// The positions of the triangle's corners (valid indices).
std::array<TAffineVector, 3> CornerPositions(const TMeshA& Mesh, const TTrigA& T);

// A copy of point Source (DuplicateMeshPoint: its bone, weights and selection) at Q, placed in
// every animation frame as Place says; a frame where that gives no finite position keeps the
// copied one. -1 when refused.
int32_t NewCutPoint(TMeshA& Mesh, int32_t Source, const TAffineVector& Q, const TSplitPlace& Place);

// A new point at Q on the edge between points A and B, Along it (0 at A, 1 at B), placed in
// every animation frame at that place along the edge: a copy of the nearer end, so that it
// moves with that end's bone and bone weights, never with a third corner's, whichever triangle
// beside the edge makes it. At the middle the end at the greater place wins, so that the copies
// made along a seam (other points at the same places) agree. -1 when refused.
int32_t NewEdgePoint(TMeshA& Mesh, int32_t A, int32_t B, const TAffineVector& Q, double Along);

// The texture point of each layer at corner weights W of T, found or added; -1 for a layer
// whose three indices in T are not all valid.
void CutTexturePoints(TMeshA& Mesh, const TTrigA& T, const TCornerWeights& W,
                      TTexturePointFinder& Finder, int32_t (&Out)[2]);

// The point where segment A-B crosses the plane: a ray from A towards B, else (parallel, or the
// plane behind it) from B towards A, hitting the plane nearer than the segment's length.
bool SegmentCrossesPlane(const TAffineVector& A, const TAffineVector& B,
                         const TAffineVector& PlanePoint, const TAffineVector& PlaneNormal,
                         TAffineVector& Crossing);

// Splits the triangle in two at the point of its edge nearest to Point: a new point N (a copy
// of corner CornerForNewPoint, selected) there; the triangle becomes (N, B, third) in its place
// and (A, N, third) is appended with its selection and smoothing bits, A-B being the edge. With
// Snap, N goes to the nearest existing mesh point closer than the nearer edge end (else one
// away from that end closer than the farther one); with none the split is refused with a beep.
// With AlsoNeighbours every other triangle of the mesh on the edge A-B (in any face group) is
// split there too, through the same point N, and every triangle on a copy of the edge along a
// seam (other points at the places of A and B) through a copy of N, so that a closed surface
// stays closed. TestOnly
// changes nothing. True when it splits (or would).
bool SplitTriangleOnEdge(TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle,
                         const TAffineVector& Point, bool AlsoNeighbours, bool Snap,
                         bool TestOnly = false, TTexturePointFinder* Finder = nullptr);

// Splits each triangle of the mesh (in every face group) that has one of the edges of Points
// (EdgeKey) through that edge's point, as a two-way split does: the triangle keeps the edge's
// second end, a piece with its lists and flags is appended, the texture points are found or
// added at the point's place. A triangle with several of the edges is split at each. Where a
// cut split one triangle of an edge, the triangles on its other side so share the new point and
// a closed surface stays closed.
void SplitTrianglesAtEdgePoints(TMeshA& Mesh, const std::unordered_map<uint64_t, int32_t>& Points,
                                TTexturePointFinder& Finder);

// Splits the triangle in three at Point through a new point N (a copy of corner
// CornerForNewPoint): pieces (N, P1, P2), (P0, N, P2), (P0, P1, N). The first keeps the
// triangle's place, the others are appended; with MoveToEnd all three are appended and the
// triangle is deleted. With GridSnap, Point first goes to the nearest grid point of GridStep
// when that lies in the triangle, else to the nearest hit (to Point) of the axis rays from the
// grid point onto the triangle; with no hit the split is refused with a beep. TestOnly stops
// before the change. True when it splits (or would).
bool SplitTriangleAtPoint(TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle,
                          const TAffineVector& Point, bool MoveToEnd, bool GridSnap, bool TestOnly,
                          float GridStep, TTexturePointFinder* Finder = nullptr);

// Cuts every selected triangle that the plane crosses along the plane (the triangles present
// at the start, in order): a triangle with one corner within MinimumDistance of the plane and
// the others on both sides becomes two, one that the plane crosses through two edges becomes
// three. Corners on one side, two or three corners on the plane: unchanged; inconsistent
// crossings: a beep, unchanged. Each crossed edge gets one new point (its crossing reckoned
// from its ends in one order), which the triangles on both sides share; a triangle beside a
// crossed edge that is not cut (not selected, in another face group) is split there in two, and
// one beside a copy of the edge along a seam (other points at the same places) at a copy of the
// point, so a closed surface stays closed. A zero or non-finite normal, an empty face group:
// false. True when a triangle was cut (TestOnly: would be), so a
// command with nothing to cut adds no undo point.
bool PlaneCutFaceGroup(TMeshA& Mesh, int32_t FaceGroup, const TAffineVector& PlanePoint,
                       bool TestOnly, float MinimumDistance, const TAffineVector& PlaneNormal);
