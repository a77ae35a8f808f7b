#include "model/point_triangulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "common/core_routines.h"
#include "engine/vector_geometry.h"
#include "model/delaunay.h"
#include "model/mesh_bounds.h"
#include "model/mesh_helpers.h"
#include "model/undo_history.h"

namespace {

// A unit vector along v; false for a vector that has no direction.
bool UnitVector(const TAffineVector& v, TAffineVector& Unit) {
  if (!VectorIsFinite(v)) return false;
  const double x = v[0], y = v[1], z = v[2];
  const double Length = std::sqrt(x * x + y * y + z * z);
  if (!(Length > 0) || !std::isfinite(Length)) return false;
  Unit = {static_cast<float>(x / Length), static_cast<float>(y / Length),
          static_cast<float>(z / Length)};
  return true;
}

// A triangle of points on one line but for rounding: its height is not above this part of its
// longest side. The triangulator takes such points as they are, and joins them by slivers.
constexpr double kFlatTriangle = 1e-4;

bool Flat(const TDelaunayPoint& A, const TDelaunayPoint& B, const TDelaunayPoint& C) {
  const double abx = B.X - A.X, aby = B.Y - A.Y, acx = C.X - A.X, acy = C.Y - A.Y;
  const double bcx = C.X - B.X, bcy = C.Y - B.Y;
  const double Longest2 =
      std::max({abx * abx + aby * aby, acx * acx + acy * acy, bcx * bcx + bcy * bcy});
  return std::fabs(abx * acy - aby * acx) <= kFlatTriangle * Longest2;
}

}  // namespace

bool TriangulationAxes(const TAffineVector& Normal, const TAffineVector& Direction,
                       TAffineVector& N, TAffineVector& D, TAffineVector& E) {
  if (!UnitVector(Normal, N) || !UnitVector(Direction, D)) return false;
  const TAffineVector Cross = VectorCrossProduct(N, D);
  // Nearly parallel directions leave a cross product made of rounding errors.
  return VectorLength(Cross) > 1e-6f && UnitVector(Cross, E);
}

bool TriangulateSelectedPoints(TMeshA& Mesh, int32_t FaceGroup, const TAffineVector& Normal,
                               const TAffineVector& Direction, TUndoPointOnce& Undo,
                               TEditorHost& Host) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return false;
  const int32_t PointCount = static_cast<int32_t>(Mesh.Points.size());
  if (CountSelectedMeshPoints(Mesh, 0, PointCount - 1) < 3) return false;
  TAffineVector N, D, E;
  if (!TriangulationAxes(Normal, Direction, N, D, E)) return false;

  std::vector<int32_t> Selected;
  std::array<double, 3> Centre{0, 0, 0};
  for (int32_t i = 0; i < PointCount; ++i) {
    const TPointA& p = Mesh.Points[static_cast<size_t>(i)];
    // A point at no real place can be in no triangle.
    if (!p.IsSelected() || !std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z))
      continue;
    Selected.push_back(i);
    for (size_t k = 0; k < 3; ++k) Centre[k] += p.Position()[k];
  }
  if (Selected.empty()) return true;
  for (double& c : Centre) c /= static_cast<double>(Selected.size());
  // Plane coordinates about the points' centre: rounding then stays small against the patch,
  // so that points on one line are nearly so in the plane as well.
  std::vector<std::array<float, 2>> Plane;
  Plane.reserve(Selected.size());
  for (const int32_t i : Selected) {
    const TAffineVector& p = Mesh.Points[static_cast<size_t>(i)].Position();
    double x = 0, y = 0;
    for (size_t k = 0; k < 3; ++k) {
      x += (p[k] - Centre[k]) * D[k];
      y += (p[k] - Centre[k]) * E[k];
    }
    Plane.push_back({static_cast<float>(x), static_cast<float>(y)});
  }

  // The triangulator takes points apart by an absolute tolerance: a tiny patch may need to be
  // scaled up before its points count as different.
  TDelaunay Delaunay;
  static constexpr float kFactors[] = {1, 10, 100, 1000, 10000};
  for (const float Factor : kFactors) {
    Delaunay = TDelaunay();
    // Points on one line fail at every scale: the message once, at the last.
    if (Factor == kFactors[std::size(kFactors) - 1]) Delaunay.Host = &Host;
    for (size_t k = 0; k < Selected.size(); ++k)
      Delaunay.AddPoint(Selected[k], Plane[k][0] * Factor, Plane[k][1] * Factor);
    if (!Delaunay.Triangulate()) return false;
    if (Delaunay.TriangleCount() > 0) break;
  }

  std::vector<TTrigA>& Trigs = Triangles(Mesh, FaceGroup);
  const size_t Existing = Trigs.size();
  Trigs.reserve(Existing + static_cast<size_t>(Delaunay.TriangleCount()));
  constexpr float kRightAngle = 1.414213562373095049f;  // distance of unit normals at 90 degrees
  for (int32_t t = 0; t < Delaunay.TriangleCount(); ++t) {
    const TDelaunayTriangle& Tri = Delaunay.Triangle(t);
    const int32_t a = Delaunay.Point(Tri.V0).Tag, b = Delaunay.Point(Tri.V1).Tag,
                  c = Delaunay.Point(Tri.V2).Tag;
    if (!ValidPoint(Mesh, a) || !ValidPoint(Mesh, b) || !ValidPoint(Mesh, c)) {
      Beep();
      continue;
    }
    if (Flat(Delaunay.Point(Tri.V0), Delaunay.Point(Tri.V1), Delaunay.Point(Tri.V2))) continue;
    Undo.BeforeChange();
    const int32_t At = FaceGroupInsertTriangle(Mesh, FaceGroup, INT32_MAX, a, b, c);
    const TAffineVector Facing = CalcPlaneNormal(Mesh.Points[static_cast<size_t>(a)].Position(),
                                                 Mesh.Points[static_cast<size_t>(b)].Position(),
                                                 Mesh.Points[static_cast<size_t>(c)].Position());
    if (VectorDistance(Facing, N) > kRightAngle) FlipTriangle(Mesh, FaceGroup, At);
  }

  // Each point's texture index as the first old triangle using it has it: one pass over them.
  std::vector<int32_t> PointTexture(static_cast<size_t>(PointCount), -2);
  for (size_t t = 0; t < Existing; ++t)
    for (int c = 0; c < 3; ++c) {
      const int32_t p = Trigs[t].Corner(c);
      if (ValidPoint(Mesh, p) && PointTexture[static_cast<size_t>(p)] == -2)
        PointTexture[static_cast<size_t>(p)] = Trigs[t].TexInd[0][c];
    }
  for (size_t t = Existing; t < Trigs.size(); ++t)
    for (int c = 0; c < 3; ++c) {
      const int32_t x = PointTexture[static_cast<size_t>(Trigs[t].Corner(c))];
      Trigs[t].TexInd[0][c] = x == -2 ? 0 : x;
    }
  return true;
}
