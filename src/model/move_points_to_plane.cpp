#include "model/move_points_to_plane.h"

#include "engine/vector_geometry.h"
#include "model/mesh_helpers.h"

namespace {

// Adds the points to the moves that leave their place.
void ProjectAll(const TMeshA& Mesh, const std::vector<int32_t>& Points, const TAffineVector& Origin,
                const TAffineVector& Normal, TPointsToPlane& Moves) {
  if (VectorIsNull(Normal)) return;
  for (const int32_t p : Points) {
    TAffineVector At = Mesh.Points[static_cast<size_t>(p)].Position();
    if (!ProjectPointToPlane(At, Origin, Normal)) continue;
    Moves.Points.push_back(p);
    Moves.Positions.push_back(At);
  }
}

}  // namespace

bool ProjectPointToPlane(TAffineVector& P, const TAffineVector& Origin,
                         const TAffineVector& Normal) {
  // The hit of the ray from P along the normal, or else along its opposite: the same point, so
  // one signed distance serves both. Zero (on the plane) and NaN move nothing.
  const float Along = VectorDotProduct(VectorSubtract(Origin, P), Normal);
  if (!(Along > 0) && !(Along < 0)) return false;
  P = VectorCombine(P, Normal, 1.0f, Along);
  return true;
}

TPointsToPlane SelectedPointsToTrianglePlane(const TMeshA& Mesh, int32_t FaceGroup) {
  TPointsToPlane Moves;
  if (!ValidFaceGroup(Mesh, FaceGroup)) {
    Moves.Silent = true;
    return Moves;
  }
  const std::vector<TTrigA>& Trigs = Triangles(Mesh, FaceGroup);
  const TTrigA* One = nullptr;
  for (const TTrigA& t : Trigs) {
    if (!t.IsSelected()) continue;
    if (One) {
      One = nullptr;
      break;
    }
    One = &t;
  }
  if (!One) {
    Moves.Error = "Error ! Select one triangle !";
    return Moves;
  }
  // A triangle naming no point has no plane: nothing moves.
  if (!CornersValid(Mesh, *One)) return Moves;
  const TAffineVector P0 = Mesh.Points[static_cast<size_t>(One->P0)].Position();
  const TAffineVector Normal =
      CalcPlaneNormal(P0, Mesh.Points[static_cast<size_t>(One->P1)].Position(),
                      Mesh.Points[static_cast<size_t>(One->P2)].Position());
  std::vector<int32_t> Selected;
  for (size_t p = 0; p < Mesh.Points.size(); ++p)
    if (Mesh.Points[p].IsSelected()) Selected.push_back(static_cast<int32_t>(p));
  ProjectAll(Mesh, Selected, P0, Normal, Moves);
  return Moves;
}

TPointsToPlane TrianglesToPointsPlane(const TMeshA& Mesh, int32_t FaceGroup) {
  TPointsToPlane Moves;
  if (!ValidFaceGroup(Mesh, FaceGroup)) {
    Moves.Silent = true;
    return Moves;
  }
  std::vector<int32_t> Plane;
  for (size_t p = 0; p < Mesh.Points.size(); ++p) {
    if (!Mesh.Points[p].IsSelected()) continue;
    if (Plane.size() == 3) {
      Moves.Error = "Error ! Select just 3 points !";
      return Moves;
    }
    Plane.push_back(static_cast<int32_t>(p));
  }
  if (Plane.size() < 3) {
    Moves.Silent = true;
    return Moves;
  }
  const auto At = [&Mesh](int32_t p) { return Mesh.Points[static_cast<size_t>(p)].Position(); };
  const TAffineVector A = At(Plane[0]);
  const TAffineVector Normal = CalcPlaneNormal(A, At(Plane[1]), At(Plane[2]));
  // Every corner of the selected triangles once, in the order first met.
  std::vector<bool> Taken(Mesh.Points.size(), false);
  for (const int32_t p : Plane) Taken[static_cast<size_t>(p)] = true;
  std::vector<int32_t> Corners;
  for (const TTrigA& t : Triangles(Mesh, FaceGroup)) {
    if (!t.IsSelected()) continue;
    for (int c = 0; c < 3; ++c) {
      const int32_t p = t.Corner(c);
      if (!ValidPoint(Mesh, p) || Taken[static_cast<size_t>(p)]) continue;
      Taken[static_cast<size_t>(p)] = true;
      Corners.push_back(p);
    }
  }
  ProjectAll(Mesh, Corners, A, Normal, Moves);
  return Moves;
}
