#pragma once

// Points and tests of the cut by a primitive, decided exactly. Every point such a cut makes is
// one of three kinds, held by the input points (32-bit floats: mesh points and placed primitive
// points) it comes from, never rounded: an input point, the crossing of the line through two
// input points with the plane through three, or the meeting of three such planes. A test first
// computes in double precision with a bound on its error and, where that cannot tell, again
// with integers (GMP) on the input points scaled by a power of two: so a point made twice by
// different ways is the same point, and the triangles on both sides of an edge see a crossing
// at the same place, whatever the last bits of their coordinates.

#include <array>
#include <cstdint>

#include "engine/vector_types.h"

// The plane through three input points, facing where (P1 - P0) x (P2 - P0) points.
struct TExactPlane {
  std::array<TAffineVector, 3> P{};
};

class TExactPoint {
 public:
  enum class TKind : uint8_t { Input, LinePlane, ThreePlanes };

  TExactPoint() = default;
  // An input point itself.
  static TExactPoint Input(const TAffineVector& P);
  // Where the line through A and B crosses Plane (the caller knows that it does, once).
  static TExactPoint LinePlane(const TAffineVector& A, const TAffineVector& B,
                               const TExactPlane& Plane);
  // Where three planes meet (the caller knows that they meet in one point).
  static TExactPoint ThreePlanes(const TExactPlane& A, const TExactPlane& B, const TExactPlane& C);

  TKind Kind() const { return FKind; }
  // The input points: Input: 0; LinePlane: the line 0, 1, the plane 2..4; ThreePlanes: the
  // planes 0..2, 3..5, 6..8.
  const std::array<TAffineVector, 9>& Inputs() const { return FIn; }
  // The point in double precision, and a bound on the error of each coordinate (infinite when
  // double precision cannot place it).
  std::array<double, 3> Approx() const;
  double ApproxError() const;
  // The float nearest to the point, or one of the two floats around it.
  TAffineVector Rounded() const;

  // Homogeneous coordinates (X, Y, Z, W: the point is (X/W, Y/W, Z/W)) in double precision
  // and a bound on their errors.
  const std::array<double, 4>& Value() const { return FValue; }
  const std::array<double, 4>& Error() const { return FError; }

 private:
  void Cache();

  TKind FKind = TKind::Input;
  std::array<TAffineVector, 9> FIn{};
  std::array<double, 4> FValue{0, 0, 0, 1}, FError{0, 0, 0, 0};
};

// Which side of the plane X lies on: 1 in front, -1 behind, 0 on it.
int Orient3d(const TExactPlane& Plane, const TExactPoint& X);
// The turn A, B, C makes seen along Axis (0, 1 or 2) from its positive end, in the projection
// that drops that axis: 1 anticlockwise, -1 clockwise, 0 on one line.
int Orient2d(const TExactPoint& A, const TExactPoint& B, const TExactPoint& C, int Axis);
// The sign of A's coordinate Axis less B's.
int CompareCoordinate(const TExactPoint& A, const TExactPoint& B, int Axis);
bool SamePlace(const TExactPoint& A, const TExactPoint& B);
// The sign of component Axis of the plane's normal (P1 - P0) x (P2 - P0).
int NormalSign(const TExactPlane& Plane, int Axis);
// The three points lie on one line (or the plane has a corner that is not finite).
bool IsFlat(const TExactPlane& Plane);

// Where a triangle S crosses a triangle T, both of input points: the segment that T's plane,
// S and T have in common, seen from T. Each end is a corner of T, a point strictly inside an
// edge of T, or a point strictly inside T.
struct TCrossingEnd {
  int8_t Corner = -1;  // the corner of T it is
  int8_t Edge = -1;    // the edge of T (corner Edge to Edge + 1) it lies inside
  TExactPoint Point;
};
// False when they do not cross along a segment of some length through T: apart, touching at a
// point, in one plane, or along an edge of T (which cuts nothing). Neither may be flat.
bool CrossTriangles(const TExactPlane& T, const TExactPlane& S, std::array<TCrossingEnd, 2>& Ends);

// How a ray meets a triangle S of input points (not flat): not at all; strictly inside S at
// some distance from its start, leaving S's front (S's normal along the ray) or entering it;
// at its start (which lies on S, inside or on its border); or through S's border or along
// its plane, which tells nothing of either side.
enum class TRayCrossing : uint8_t { Miss, Leaves, Enters, AtStart, Unclear };

// The ray from the middle of the triangle of three points (the mean of its corners, strictly
// inside it) along Direction.
class TCentroidRay {
 public:
  TCentroidRay(const std::array<TExactPoint, 3>& Corners, const TAffineVector& Direction);
  TRayCrossing Cross(const TExactPlane& S) const;

 private:
  std::array<TExactPoint, 3> FCorners;
  TAffineVector FDirection;
  // The start's homogeneous coordinates in double precision and bounds on their errors.
  std::array<double, 4> FValue{}, FError{};
};
