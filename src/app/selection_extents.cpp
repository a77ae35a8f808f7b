/*
 * Measures minimum and maximum bounds over points or triangle corners, in model space or along a
 * frame's axes, and builds box rotations and fitted boxes from points. The extents functions start
 * from inverted bounds, widen them point by point and return whether any point was taken; the
 * centre functions then take the middle. For the frame variants, the same frame must go to the
 * measuring call and to ExtentsCentreInMatrix, or the centre is turned back by the wrong rotation.
 */
#include "app/selection_extents.h"

#include <utility>

#include "app/work_point_axes.h"
#include "engine/vector_geometry.h"

namespace {

// The bounds start inverted so that the first point sets both. When no point is taken Min stays
// above Max, so callers must check the result before using them.
void StartExtents(TAffineVector& Min, TAffineVector& Max) {
  Min = {1e10f, 1e10f, 1e10f};
  Max = {-1e10f, -1e10f, -1e10f};
}

void IncludeVector(const TAffineVector& V, TAffineVector& Min, TAffineVector& Max) {
  for (size_t I = 0; I < 3; ++I) {
    // Two separate tests, not an else: the first point has to replace both bounds. A NaN
    // coordinate fails both and leaves the bounds alone.
    if (V[I] > Max[I]) Max[I] = V[I];
    if (V[I] < Min[I]) Min[I] = V[I];
  }
}

void Include(const TPointA& P, TAffineVector& Min, TAffineVector& Max) {
  IncludeVector(P.Position(), Min, Max);
}

}  // namespace

bool ExtentsOfPoints(const TMeshA& Mesh, bool OnlySelected, TAffineVector& Min,
                     TAffineVector& Max) {
  StartExtents(Min, Max);
  bool Any = false;
  for (const TPointA& P : Mesh.Points) {
    if (OnlySelected && !P.IsSelected()) continue;
    Include(P, Min, Max);
    Any = true;
  }
  return Any;
}

bool ExtentsOfTriangleCorners(const TMeshA& Mesh, int32_t FaceGroup, bool OnlySelected,
                              TAffineVector& Min, TAffineVector& Max) {
  StartExtents(Min, Max);
  // The bounds have been reset by now, so even a refused face group overwrites the caller's Min
  // and Max.
  if (FaceGroup < 0 || static_cast<size_t>(FaceGroup) >= Mesh.FaceG.size()) return false;
  const size_t Count = Mesh.Points.size();
  bool Any = false;
  for (const TTrigA& T : Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig) {
    if (OnlySelected && !T.IsSelected()) continue;
    for (int C = 0; C < 3; ++C) {
      const int32_t I = T.Corner(C);
      if (I < 0 || static_cast<size_t>(I) >= Count) continue;
      Include(Mesh.Points[static_cast<size_t>(I)], Min, Max);
      // Set per valid corner, not per triangle: a selected triangle whose indices are all out of
      // range does not count as something taken.
      Any = true;
    }
  }
  return Any;
}

TAffineVector ExtentsCentre(const TAffineVector& Min, const TAffineVector& Max) {
  return {(Min[0] + Max[0]) * 0.5f, (Min[1] + Max[1]) * 0.5f, (Min[2] + Max[2]) * 0.5f};
}

namespace {

// p by the inverse of an orthonormal rotation: its components along the rows.
TAffineVector IntoFrame(const TAffineVector& P, const TMatrix& R) {
  // With rows (0,1,0), (-1,0,0), (0,0,1) the point (0,2,0) becomes (2,0,0). This equals the
  // inverse only while the rows are perpendicular and of unit length.
  return {VectorDotProduct(P, AffineVectorMake(R[0])), VectorDotProduct(P, AffineVectorMake(R[1])),
          VectorDotProduct(P, AffineVectorMake(R[2]))};
}

}  // namespace

bool ExtentsOfPointsInMatrix(const TMeshA& Mesh, const TMatrix& Frame, bool OnlySelected,
                             TAffineVector& Min, TAffineVector& Max) {
  StartExtents(Min, Max);
  // A scaled or skewed frame would distort the dot products, so it is orthonormalised first, once
  // for all points.
  const TMatrix R = OrthonormalizedAxes(Frame);
  bool Any = false;
  for (const TPointA& P : Mesh.Points) {
    if (OnlySelected && !P.IsSelected()) continue;
    IncludeVector(IntoFrame(P.Position(), R), Min, Max);
    Any = true;
  }
  return Any;
}

bool ExtentsOfTriangleCornersInMatrix(const TMeshA& Mesh, int32_t FaceGroup, const TMatrix& Frame,
                                      bool OnlySelected, TAffineVector& Min, TAffineVector& Max) {
  StartExtents(Min, Max);
  if (FaceGroup < 0 || static_cast<size_t>(FaceGroup) >= Mesh.FaceG.size()) return false;
  // Done after the group check and with the same routine as for points, so both kinds of extents
  // share one set of axes.
  const TMatrix R = OrthonormalizedAxes(Frame);
  const size_t Count = Mesh.Points.size();
  bool Any = false;
  for (const TTrigA& T : Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig) {
    if (OnlySelected && !T.IsSelected()) continue;
    for (int C = 0; C < 3; ++C) {
      const int32_t I = T.Corner(C);
      if (I < 0 || static_cast<size_t>(I) >= Count) continue;
      IncludeVector(IntoFrame(Mesh.Points[static_cast<size_t>(I)].Position(), R), Min, Max);
      Any = true;
    }
  }
  return Any;
}

TAffineVector ExtentsCentreInMatrix(const TAffineVector& Min, const TAffineVector& Max,
                                    const TMatrix& Frame) {
  // The middle must be taken in the turned frame, where the box is axis-aligned, and only then
  // rotated. The translation plays no part, as none was removed when measuring.
  return VectorRotate(ExtentsCentre(Min, Max), OrthonormalizedAxes(Frame));
}

TMatrix AlignBoxAxis(const TMatrix& Rotation, const TAffineVector& V, bool YAxis) {
  TMatrix M = OrthonormalizedAxes(Rotation);
  const TAffineVector X0 = AffineVectorMake(M[0]);
  const TAffineVector Y0 = AffineVectorMake(M[1]);
  // The other axis with its part along V removed; when that leaves too little of it, a
  // perpendicular built from the axis being aligned takes its place.
  const TAffineVector Keep = YAxis ? X0 : Y0;
  // This removes the part along V only while V has length 1. With Keep (0,1,0) and V (0.6,0.8,0)
  // the dot product is 0.8 and W is (-0.48,0.36,0), perpendicular to V.
  TAffineVector W = VectorSubtract(Keep, VectorScale(V, VectorDotProduct(Keep, V)));
  const bool Usable = VectorLength(W) >= 0.999999f && VectorLength(VectorAdd(V, W)) >= 1e-7f &&
                      VectorLength(VectorSubtract(V, W)) >= 1e-7f;
  if (!Usable)
    W = YAxis ? VectorCrossProduct(VectorCrossProduct(Y0, V), V)
              : VectorCrossProduct(VectorCrossProduct(V, X0), V);
  M[0] = VectorMake(YAxis ? W : V);
  M[1] = VectorMake(YAxis ? V : W);
  return OrthonormalizedAxes(M);
}

bool FirstFourSelectedPoints(const TMeshA& Mesh, std::array<TAffineVector, 4>& Points) {
  size_t Found = 0;
  for (const TPointA& P : Mesh.Points) {
    if (!P.IsSelected()) continue;
    // Returning at the fourth point keeps the index within the array. With fewer points the first
    // slots are already overwritten when false comes back.
    Points[Found++] = P.Position();
    if (Found == 4) return true;
  }
  return false;
}

// Takes lengths from the edges at A, then makes the axes perpendicular one after the other: X
// along AB, Y from AC without its X part, Z from AD without its X and Y parts. Box is written only
// after every check has passed, so a false result leaves it unchanged.
bool FitBoxToFourPoints(const std::array<TAffineVector, 4>& Points, TFourPointBox& Box) {
  const TAffineVector& A = Points[0];
  TAffineVector B = Points[1];
  TAffineVector C = Points[2];
  const TAffineVector& D = Points[3];
  TAffineVector E1, E2, E3, N;
  float Sx = 0, Sy = 0, Sz = 0;
  for (int Pass = 0; Pass < 2; ++Pass) {
    E1 = VectorSubtract(B, A);
    E2 = VectorSubtract(C, A);
    E3 = VectorSubtract(D, A);
    Sx = VectorLength(E1);
    const TAffineVector Cross = VectorCrossProduct(E1, E2);
    const float CrossLength = VectorLength(Cross);
    // The negated tests refuse NaN as well as zero, and guard the divisions by Sx and CrossLength
    // below.
    if (!(Sx > 0) || !(CrossLength > 0)) return false;
    // Parallelogram area divided by its base is the height of C over the X edge: A at the origin,
    // B (4,0,0) and C (1,3,0) give 12 / 4 = 3.
    Sy = CrossLength / Sx;
    N = VectorScale(Cross, 1.0f / CrossLength);
    Sz = VectorDotProduct(E3, N);
    // Sz is the signed height of D over the plane. Swapping B and C reverses the normal: with the
    // points above and D (0,0,-2), Sz goes from -2 to 2. The second pass recomputes every edge and
    // length for the new order and always ends the loop.
    if (Sz >= 0 || Pass == 1) break;
    std::swap(B, C);
  }
  const TAffineVector X = VectorNormalize(E1);
  const TAffineVector U2 = VectorNormalize(E2);
  const TAffineVector Y =
      VectorNormalize(VectorSubtract(U2, VectorScale(X, VectorDotProduct(U2, X))));
  TAffineVector Z = VectorNormalize(E3);
  Z = VectorSubtract(Z, VectorScale(X, VectorDotProduct(Z, X)));
  Z = VectorSubtract(Z, VectorScale(Y, VectorDotProduct(Z, Y)));
  // D on the X edge (or on A) leaves no direction for Z.
  const float ZLength = VectorLength(Z);
  if (!(ZLength > 1e-6f)) return false;
  Z = VectorScale(Z, 1.0f / ZLength);
  Box.Rotation = {VectorMake(X), VectorMake(Y), VectorMake(Z), VectorMake(0, 0, 0, 1)};
  // The centre is the corner A plus half of each edge: at the origin with sizes 4, 3, 2 along the
  // model axes it is (2, 1.5, 1).
  Box.Position = VectorCombine3(A, VectorAdd(VectorScale(X, Sx * 0.5f), VectorScale(Y, Sy * 0.5f)),
                                VectorScale(Z, Sz * 0.5f), 1, 1, 1);
  Box.Scale = {Sx, Sy, Sz};
  Box.Edges = {A, VectorCombine(A, X, 1, Sx), A, VectorCombine(A, Y, 1, Sy),
               A, VectorCombine(A, Z, 1, Sz)};
  return true;
}
