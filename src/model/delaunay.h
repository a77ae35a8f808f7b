#pragma once

// Delaunay triangulation of points in a plane. The mesh editor's command that triangulates the
// selected points of a mesh projects them onto a plane, adds them here with their point numbers
// as tags, triangulates, and turns every resulting triangle back into a model triangle through
// the tags.
//
// Points are inserted one at a time (Bowyer-Watson): the triangles whose circumcircle holds
// the new point are removed and the hole is closed with triangles to the point. The hole is
// found by walking from the last new triangle to the triangle under the point and growing from
// there through neighbours; the points go in by random rounds along a space-filling curve, so
// a triangulation costs about the same per point at any size. The convex hull is closed by
// triangles with a corner beyond it rather than by a finite enclosing triangle, which can take
// hull triangles away from a flat or small set. The orientation and in-circle tests are exact
// (an error-bounded double test, then exact arithmetic in the close cases) and every new
// triangle is checked to face the right way, so nearly degenerate input such as a regular grid
// gives a valid triangulation: no overlapping triangles, no flat ones. Where points lie on one
// circle, which of the possible triangulations comes out is fixed by the points alone.
//
// Storage grows with the points; there is no fixed table to run past.

#include <cstdint>
#include <vector>

#include "model/editor_host.h"

struct TDelaunayPoint {
  double X = 0;
  double Y = 0;
  // The caller's number for the point.
  int32_t Tag = 0;
};

// Corners as positions in the point table (after the sort of Triangulate), in clockwise order
// (x to the right, y up). The order of the triangles has no meaning.
struct TDelaunayTriangle {
  int32_t V0 = 0;
  int32_t V1 = 0;
  int32_t V2 = 0;
};

class TDelaunay {
 public:
  // Two points closer than this in both x and y are the same point.
  static constexpr double kTolerance = 1e-6;
  // Point indices and triangle indices stay within 32 bits.
  static constexpr int32_t kMaxPoints = 200'000'000;

  // Shows the message of a triangulation whose points lie on one line.
  TEditorHost* Host = &NullEditorHost();

  // False, and the point is not added, when a stored point lies within kTolerance of (X, Y) in
  // both x and y, when X or Y is not a finite number, or when the table holds kMaxPoints.
  bool AddPoint(int32_t Tag, float X, float Y);

  // Sorts the points by x and, with three points or more, computes the triangulation. With
  // fewer the triangles of an earlier run stay. When some points end up in no triangle (all
  // points on one line), the message "INCIRCUM - F - Points are coincident !!" is shown once.
  // False, with no triangles, when the memory for the triangulation is not available.
  bool Triangulate();

  int32_t PointCount() const { return static_cast<int32_t>(FPoints.size()); }
  const TDelaunayPoint& Point(int32_t Index) const { return FPoints[static_cast<size_t>(Index)]; }
  int32_t TriangleCount() const { return static_cast<int32_t>(FTriangles.size()); }
  const TDelaunayTriangle& Triangle(int32_t Index) const {
    return FTriangles[static_cast<size_t>(Index)];
  }

 private:
  void SortPoints();
  void BuildTriangles();
  // The duplicate index: open addressing over cells of kTolerance, holding point positions.
  bool HasPointNear(double X, double Y) const;
  void IndexPoint(int32_t Index);
  void GrowIndex();

  std::vector<TDelaunayPoint> FPoints;
  std::vector<TDelaunayTriangle> FTriangles;
  std::vector<int32_t> FIndex;  // -1 for an empty slot
};
