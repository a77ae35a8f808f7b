#include "model/tx_projections.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "model/mesh_helpers.h"
#include "model/triangle_subdivision.h"
#include "model/undo_history.h"

namespace {

// The target rectangle in texture space: its low corner and its size.
struct TTarget {
  double U0 = 0, V0 = 0, SU = 0, SV = 0;
};

bool MakeTarget(const TVector& Centre, const TVector& Size, TTarget& T) {
  T = {double{Centre[0]} + 0.5, double{Centre[1]} + 0.5, double{Size[0]}, double{Size[1]}};
  return std::isfinite(T.U0) && std::isfinite(T.V0) && std::isfinite(T.SU) && std::isfinite(T.SV);
}

// The face group's triangles when the mesh, layer and face group can be worked on.
std::vector<TTrigA>* WorkTriangles(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer) {
  if ((Layer != 0 && Layer != 1) || !ValidFaceGroup(Mesh, FaceGroup)) return nullptr;
  return &Triangles(Mesh, FaceGroup);
}

// The triangles to project (Pick: the selected ones, or the given flags); false when one of
// them names a missing point or a point that is not finite.
bool AffectedTriangles(const TMeshA& Mesh, const std::vector<TTrigA>& Trigs,
                       const std::vector<uint8_t>* Pick, std::vector<int32_t>& Out) {
  Out.clear();
  for (size_t i = 0; i < Trigs.size(); ++i) {
    const TTrigA& t = Trigs[i];
    if (Pick ? !(*Pick)[i] : !t.IsSelected()) continue;
    if (!CornersValid(Mesh, t)) return false;
    for (int c = 0; c < 3; ++c)
      if (!VectorIsFinite(Mesh.Points[static_cast<size_t>(t.Corner(c))].Position())) return false;
    Out.push_back(static_cast<int32_t>(i));
  }
  return true;
}

double Dot(const TPointA& P, const TAffineVector& A) {
  return double{P.X} * A[0] + double{P.Y} * A[1] + double{P.Z} * A[2];
}

// Middle and extent of a range of values.
struct TSpan {
  double Min = std::numeric_limits<double>::infinity();
  double Max = -std::numeric_limits<double>::infinity();
  void Add(double X) {
    Min = std::min(Min, X);
    Max = std::max(Max, X);
  }
  double Middle() const { return (Min + Max) / 2; }
  double Extent() const { return Max - Min; }
};

// (X - Middle) / Extent, 0 for a zero extent.
double Fraction(double X, double Middle, double Extent) {
  return Extent > 0 ? (X - Middle) / Extent : 0.0;
}

// The plane projection of the listed triangles (all checked) with a usable axis pair.
void PlaneOn(TMeshA& Mesh, std::vector<TTrigA>& Trigs, int32_t Layer, const TAffineVector& Axis1,
             const TAffineVector& AxisV, const TTarget& T, const std::vector<int32_t>& List,
             TTexturePointFinder& Finder, TUndoPointOnce* Undo) {
  if (List.empty()) return;
  TSpan A, B;
  for (const int32_t i : List)
    for (int c = 0; c < 3; ++c) {
      const TPointA& P = Mesh.Points[static_cast<size_t>(Trigs[static_cast<size_t>(i)].Corner(c))];
      A.Add(Dot(P, Axis1));
      B.Add(Dot(P, AxisV));
    }
  if (Undo) Undo->BeforeChange();
  // A corner's coordinate depends on its point alone, and a coordinate found once stays the one
  // found for the same values: one look-up per point.
  std::vector<int32_t> Found(Mesh.Points.size(), -1);
  for (const int32_t i : List) {
    TTrigA& t = Trigs[static_cast<size_t>(i)];
    for (int c = 0; c < 3; ++c) {
      const size_t p = static_cast<size_t>(t.Corner(c));
      if (Found[p] < 0) {
        const TPointA& P = Mesh.Points[p];
        const double u = Fraction(Dot(P, Axis1), A.Middle(), A.Extent()) * T.SU + T.U0;
        const double v = Fraction(Dot(P, AxisV), B.Middle(), B.Extent()) * T.SV + T.V0;
        Found[p] = Finder.FindOrAdd(Mesh, Layer, static_cast<float>(u), static_cast<float>(v));
      }
      t.TexInd[Layer][c] = Found[p];
    }
  }
}

}  // namespace

bool CoverTxByPlane(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer, TAffineVector Axis1,
                    TAffineVector AxisV, float Tol, const TVector& Centre, const TVector& Size,
                    TUndoPointOnce* Undo) {
  std::vector<TTrigA>* Trigs = WorkTriangles(Mesh, FaceGroup, Layer);
  TTarget T;
  std::vector<int32_t> List;
  if (!Trigs || !MakeTarget(Centre, Size, T) || !VectorIsFinite(Axis1) || !VectorIsFinite(AxisV) ||
      !AffectedTriangles(Mesh, *Trigs, nullptr, List) || List.empty())
    return false;
  FixDirectionPair(Axis1, AxisV);
  TTexturePointFinder Finder(Tol);
  PlaneOn(Mesh, *Trigs, Layer, Axis1, AxisV, T, List, Finder, Undo);
  return true;
}

bool CoverTxByCylinder(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer, TAffineVector Axis1,
                       TAffineVector AxisV, float Tol, const TAffineVector& Position,
                       bool UsePosition, const TVector& Centre, const TVector& Size,
                       TUndoPointOnce* Undo) {
  std::vector<TTrigA>* Trigs = WorkTriangles(Mesh, FaceGroup, Layer);
  TTarget T;
  std::vector<int32_t> List;
  if (!Trigs || !MakeTarget(Centre, Size, T) || !VectorIsFinite(Axis1) || !VectorIsFinite(AxisV) ||
      (UsePosition && !VectorIsFinite(Position)) ||
      !AffectedTriangles(Mesh, *Trigs, nullptr, List) || List.empty())
    return false;
  FixDirectionPair(Axis1, AxisV);
  const TAffineVector Axis3 = VectorCrossProduct(VectorNormalize(Axis1), VectorNormalize(AxisV));
  TSpan A, B, C;
  for (const int32_t i : List)
    for (int c = 0; c < 3; ++c) {
      const TPointA& P =
          Mesh.Points[static_cast<size_t>((*Trigs)[static_cast<size_t>(i)].Corner(c))];
      A.Add(Dot(P, Axis1));
      B.Add(Dot(P, AxisV));
      C.Add(Dot(P, Axis3));
    }
  double ma = A.Middle(), mb = B.Middle(), mc = C.Middle();
  if (UsePosition) {
    const TPointA At{Position[0], Position[1], Position[2]};
    ma = Dot(At, Axis1);
    mb = Dot(At, AxisV);
    mc = Dot(At, Axis3);
  }
  const double Pi = std::numbers::pi;
  if (Undo) Undo->BeforeChange();
  TTexturePointFinder Finder(Tol);
  for (const int32_t i : List) {
    TTrigA& t = (*Trigs)[static_cast<size_t>(i)];
    double u[3], v[3];
    bool F[3], G[3];
    for (int k = 0; k < 3; ++k) {
      const TPointA& P = Mesh.Points[static_cast<size_t>(t.Corner(k))];
      v[k] = Fraction(Dot(P, AxisV), mb, B.Extent()) * T.SV + T.V0;
      const double fa = Fraction(Dot(P, Axis1), ma, A.Extent());
      const double fc = Fraction(Dot(P, Axis3), mc, C.Extent());
      // The direction across the axis, normalised (zero stays zero).
      double N[3] = {Axis1[0] * fa + Axis3[0] * fc, Axis1[1] * fa + Axis3[1] * fc,
                     Axis1[2] * fa + Axis3[2] * fc};
      const double Len = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
      if (Len > 0)
        for (double& x : N) x /= Len;
      const double L1 = std::sqrt(double{Axis1[0]} * Axis1[0] + double{Axis1[1]} * Axis1[1] +
                                  double{Axis1[2]} * Axis1[2]);
      // The angle between N and Axis1; none (a point on the axis) counts as 0.
      const double Cos = Len > 0 && L1 > 0
                             ? (N[0] * Axis1[0] + N[1] * Axis1[1] + N[2] * Axis1[2]) / L1
                             : std::numeric_limits<double>::quiet_NaN();
      double Angle = std::isnan(Cos) ? 0.0 : std::acos(std::clamp(Cos, -1.0, 1.0));
      const double d0 = Axis3[0] - N[0], d1 = Axis3[1] - N[1], d2 = Axis3[2] - N[2];
      F[k] = std::sqrt(d0 * d0 + d1 * d1 + d2 * d2) < std::numbers::sqrt2;
      if (F[k]) Angle = -Angle;
      G[k] = std::fabs(Angle) < Pi / 2;
      u[k] = Angle * 0.5 / Pi * T.SU + T.U0;
    }
    // A triangle across the seam (behind Axis1): its lone corner on the other side of the seam
    // moves by one rectangle width.
    bool Done = false;
    for (int k = 0; k < 3 && !Done; ++k)
      if (F[k] && !G[k] && !F[(k + 1) % 3] && !F[(k + 2) % 3]) {
        u[k] += T.SU;
        Done = true;
      }
    for (int k = 0; k < 3 && !Done; ++k)
      if (!F[k] && !G[k] && F[(k + 1) % 3] && F[(k + 2) % 3]) {
        u[k] -= T.SU;
        Done = true;
      }
    for (int k = 0; k < 3; ++k)
      t.TexInd[Layer][k] =
          Finder.FindOrAdd(Mesh, Layer, static_cast<float>(u[k]), static_cast<float>(v[k]));
  }
  return true;
}

bool ClassifyBoxSides(const TMeshA& Mesh, int32_t FaceGroup, std::vector<int32_t>& Sides,
                      bool OnlySelected) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return false;
  const std::vector<TTrigA>& Trigs = Triangles(Mesh, FaceGroup);
  Sides.assign(Trigs.size(), 0);
  bool Any = false;
  for (size_t i = 0; i < Trigs.size(); ++i) {
    const TTrigA& t = Trigs[i];
    if ((OnlySelected && !t.IsSelected()) || !CornersValid(Mesh, t)) continue;
    const TAffineVector P0 = Mesh.Points[static_cast<size_t>(t.P0)].Position();
    const TAffineVector N = VectorNormalize(
        VectorCrossProduct(VectorSubtract(Mesh.Points[static_cast<size_t>(t.P1)].Position(), P0),
                           VectorSubtract(Mesh.Points[static_cast<size_t>(t.P2)].Position(), P0)));
    int32_t Best = 0;
    float BestDistance = VectorDistance(N, TxProjectionAxes[0]);
    for (int32_t s = 1; s < 6; ++s) {
      const float d = VectorDistance(N, TxProjectionAxes[s]);
      if (d < BestDistance) {
        Best = s;
        BestDistance = d;
      }
    }
    Sides[i] = Best;
    Any = true;
  }
  return Any;
}

bool CoverTxByBox(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer, float Tol, const TVector& Centre,
                  const TVector& Size, TUndoPointOnce* Undo) {
  // The (u, v) axes of each side.
  static constexpr TAffineVector SideAxes[6][2] = {{{0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}},
                                                   {{1, 0, 0}, {0, 1, 0}}, {{0, -1, 0}, {0, 0, 1}},
                                                   {{1, 0, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 1, 0}}};
  std::vector<TTrigA>* Trigs = WorkTriangles(Mesh, FaceGroup, Layer);
  TTarget T;
  std::vector<int32_t> All;
  std::vector<int32_t> Sides;
  if (!Trigs || !MakeTarget(Centre, Size, T) || !AffectedTriangles(Mesh, *Trigs, nullptr, All) ||
      All.empty() || !ClassifyBoxSides(Mesh, FaceGroup, Sides, false))
    return false;
  // Each side works on its own share of the selection; the selection itself is not touched.
  TTexturePointFinder Finder(Tol);
  for (int32_t s = 0; s < 6; ++s) {
    std::vector<int32_t> List;
    for (const int32_t i : All)
      if (Sides[static_cast<size_t>(i)] == s) List.push_back(i);
    PlaneOn(Mesh, *Trigs, Layer, SideAxes[s][0], SideAxes[s][1], T, List, Finder, Undo);
  }
  return false;
}

bool CoverTxByTrianglePattern(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer, int32_t Pattern,
                              float Tol, const TVector& Centre, const TVector& Size,
                              TUndoPointOnce* Undo) {
  static constexpr float Patterns[3][3][2] = {
      {{0, 0}, {0, 1}, {1, 0}}, {{0, 0}, {0.5f, 1}, {1, 0}}, {{1, 0.5f}, {0.25f, 1}, {0.25f, 0}}};
  std::vector<TTrigA>* Trigs = WorkTriangles(Mesh, FaceGroup, Layer);
  TTarget T;
  if (!Trigs || !MakeTarget(Centre, Size, T) ||
      std::none_of(Trigs->begin(), Trigs->end(), [](const TTrigA& t) { return t.IsSelected(); }))
    return false;
  const auto& Corners = Patterns[std::clamp(Pattern, 0, 2)];
  if (Undo) Undo->BeforeChange();
  int32_t Index[3];
  for (int k = 0; k < 3; ++k)
    Index[k] =
        FindOrAddTxCoord(Mesh, Layer, static_cast<float>(T.U0 + (Corners[k][0] - 0.5) * T.SU),
                         static_cast<float>(T.V0 + (Corners[k][1] - 0.5) * T.SV), Tol);
  for (TTrigA& t : *Trigs)
    if (t.IsSelected())
      for (int k = 0; k < 3; ++k) t.TexInd[Layer][k] = Index[k];
  return true;
}
