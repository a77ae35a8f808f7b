#pragma once

// Where two triangles in space intersect, and their cut along that segment, within tolerances:
// load both into a TInters, ask for the intersection, and read the segment's ends and the
// pieces of each side. Coordinates only: nothing here knows meshes, indices or texture
// coordinates. PointInTriangle also serves the three-way split of a triangle at a point. (The
// "Cut" command of the primitive page decides its crossings exactly instead, each once for the
// triangles on both sides of an edge: exact_geometry.h.)

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"

// One triangle pair; index 0 of every pair of fields is triangle A, index 1 triangle B.
struct TInters {
  std::array<TAffineVector, 3> TriA{}, TriB{};
  // The pieces of each cut triangle on the two sides of the cut line, three corners a piece,
  // each facing like the triangle it came from.
  std::array<std::vector<TAffineVector>, 2> PiecesSide1, PiecesSide2;
  // Plane of each triangle as (normal, distance): as its corners give it, and normalised.
  std::array<THmgPlane, 2> Planes{}, UnitPlanes{};
  std::array<TAffineVector, 2> Normals{};
  // Entry 0: A's unit normal less its part along B's (a direction in B's plane); entry 1 the
  // reverse. A triangle's cut sorts its pieces by the other entry: P lies on the positive side
  // when (P - reference point) . direction > 0.
  std::array<TAffineVector, 2> CutDirs{};
  // Intersection points found on each triangle's edges, and how many of them were snapped onto
  // a corner of the other triangle.
  std::array<int32_t, 2> HitCount{}, CornerHitCount{};
  std::array<std::array<TAffineVector, 3>, 2> Hits{};
  // The edge (start corner, end corner) that gave each hit.
  std::array<std::array<std::array<int32_t, 2>, 3>, 2> HitEdges{};
};

// Stores the corners and forgets everything found for an earlier pair (hits, counts, pieces).
void SetIntersTriangles(TInters& R, const TAffineVector& A0, const TAffineVector& A1,
                        const TAffineVector& A2, const TAffineVector& B0, const TAffineVector& B1,
                        const TAffineVector& B2);

// Finds the intersection segment of the pair and, unless TestOnly, cuts each triangle by its
// mode: 0 leaves it uncut (its pieces untouched), 2 puts the pieces on the positive side into
// side 1 and the others into side 2, 1 the reverse. False for a pair without a usable segment
// (degenerate, sharing an edge, not crossing, too short, along edges) and for a cut that gave
// no real pieces. A triangle whose cut finds its geometry inconsistent beeps, gets no pieces
// and adds "Error 123", "Error 1.<t> .", "Error 2.<t> ." or "Error 3.<t> ." (t: 0 for A,
// 1 for B) to Messages when given; the other triangle's cut goes on.
//
// After true: the segment's ends are the first two hits of A when A has two, else of B when B
// has two, else the first hit of each.
//
// So that pieces never overlap, an end that must lie inside a cut triangle is placed in the
// piece of the triangle's fan that holds it best, not the first the angle test accepts; one that
// lies outside the triangle by up to 0.0001 moves onto its border (the segment's end with it);
// and the triangle is not cut around an end farther outside (the angle test's tolerance lets
// such an end in, though it lies in the triangle beside it, which is cut there instead) nor
// along a segment lying on one of its edges.
bool IntersectTrianglePair(TInters& R, int32_t ModeA, int32_t ModeB, bool TestOnly,
                           std::vector<std::string>* Messages = nullptr);

// For each triangle, its side-1 and side-2 pieces change places.
void SwapIntersSides(TInters& R);

// P inside (or on the border of) triangle A, B, C: the angles P sees between the corners add
// up to 2 pi within 0.005. Meant for points in the triangle's plane (off it the angles shrink).
bool PointInTriangle(const TAffineVector& P, const TAffineVector& A, const TAffineVector& B,
                     const TAffineVector& C);

// How far P lies outside triangle A, B, C, measured in the triangle's plane (the distance
// beyond the edge it lies farthest beyond): 0 inside or on the border, infinity for a triangle
// without area. The cut uses it to place a point in the triangle that holds it best where the
// angle test takes several.
double DistanceOutsideTriangle(const TAffineVector& P, const TAffineVector& A,
                               const TAffineVector& B, const TAffineVector& C);

// The point where segment A-B crosses the plane strictly between its ends; false when it is
// parallel to the plane or crosses it elsewhere.
bool SegmentPlaneHit(const TAffineVector& A, const TAffineVector& B, const THmgPlane& Plane,
                     TAffineVector& Point);

// The first of A, B, C that coincides with P (coordinates differing by less than
// PointsCoincidence in all), as Index 0, 1 or 2.
bool CoincidentCorner(const TAffineVector& P, const TAffineVector& A, const TAffineVector& B,
                      int32_t& Index, const TAffineVector& C);

// Two points closer than this (sum of the absolute differences of their coordinates) are one.
inline constexpr double PointsCoincidence = 5.9604644775e-7;
