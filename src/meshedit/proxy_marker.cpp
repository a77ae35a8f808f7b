/*
 * Gives the world matrix of a proxy item together with one spline node's position, and splits such
 * a matrix into row scales and a rotation whose axes are rebuilt by cross products, which makes it
 * right-handed even if the input mirrors.
 */
#include "meshedit/proxy_marker.h"

#include <cmath>

#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "meshedit/proxy_list.h"

namespace {

TAffineVector Row(const TMatrix& M, int i) {
  return {M[static_cast<size_t>(i)][0], M[static_cast<size_t>(i)][1], M[static_cast<size_t>(i)][2]};
}

void SetRow(TMatrix& M, int i, const TAffineVector& V) {
  M[static_cast<size_t>(i)] = {V[0], V[1], V[2], 0};
}

// V normalised; Fallback when V has no usable length.
TAffineVector UnitOr(const TAffineVector& V, const TAffineVector& Fallback) {
  const float Length = VectorLength(V);
  return std::isfinite(Length) && Length > 1e-12f ? VectorScale(V, 1.0f / Length) : Fallback;
}

}  // namespace

bool ProxyMarkerPlacement(const TProxyList& List, int32_t Item, int32_t Node, TMatrix& Matrix,
                          TAffineVector& Point) {
  // Both outputs are set before the index test, so a refusal still leaves the caller with defined
  // values.
  Matrix = IdentityHmgMatrix;
  Point = {0, 0, 0};
  if (Item < 0 || static_cast<size_t>(Item) >= List.Items.size()) return false;
  Matrix = ProxyItemWorldMatrix(List, Item);
  const TProxyItem& I = List.Items[static_cast<size_t>(Item)];
  if (I.ProxyType == ptSpline && Node >= 0 && static_cast<size_t>(Node) < I.SplineNodes.size())
    Point = I.SplineNodes[static_cast<size_t>(Node)].Position;
  return true;
}

TMatrix ProxyMarkerMatrix(const TMatrix& Matrix, TAffineVector& Scales) {
  MatrixRowScales(Matrix, Scales);
  TMatrix M = Matrix;
  const TAffineVector X = UnitOr(Row(Matrix, 0), {1, 0, 0});
  TAffineVector Y = UnitOr(Row(Matrix, 1), {0, 1, 0});
  TAffineVector Z = UnitOr(VectorCrossProduct(X, Y), {0, 0, 0});
  if (Z == TAffineVector{0, 0, 0}) {
    // Rows 0 and 1 point the same way: any Y across X will do.
    Y = UnitOr(VectorCrossProduct({0, 0, 1}, X), {0, 1, 0});
    // With X near the z axis the cross product above shrinks towards zero, so the x axis serves
    // instead: X (0,0,1) gives Y (0,1,0).
    if (std::fabs(X[2]) > 0.9f) Y = UnitOr(VectorCrossProduct(X, {1, 0, 0}), {0, 1, 0});
    Z = UnitOr(VectorCrossProduct(X, Y), {0, 0, 1});
  }
  // Y keeps row 1's direction and row 0 gives way: rows (1,0,0) and (0.6,0.8,0) give Z (0,0,1) and
  // a new row 0 of (0.8,-0.6,0).
  SetRow(M, 0, VectorCrossProduct(Y, Z));
  SetRow(M, 1, Y);
  SetRow(M, 2, Z);
  return M;
}
