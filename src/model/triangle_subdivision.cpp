#include "model/triangle_subdivision.h"

#include <algorithm>
#include <cmath>

#include "engine/vector_geometry.h"
#include "model/mesh_helpers.h"
#include "model/triangle_joining.h"

namespace {

bool InMarkers(const TPointMarkers& M, int32_t i) {
  return M.Installed() && i >= 0 && i < M.Positions->Count() && i < M.Colors->Count();
}

TAffineVector Position(const TMeshA& Mesh, const TPointMarkers& M, int32_t i) {
  if (M.Positions && i >= 0 && i < M.Positions->Count()) return (*M.Positions)[i];
  return Mesh.Points[static_cast<size_t>(i)].Position();
}

// A copy of point Source at P, unselected, in the mesh and the markers.
int32_t NewPointAt(TMeshA& Mesh, const TPointMarkers& M, const TClonePointFn& ClonePoint,
                   int32_t Source, const TAffineVector& P) {
  int32_t n;
  if (ClonePoint) {
    n = ClonePoint(Source);
  } else {
    n = DuplicateMeshPoint(Mesh, Source);
    if (n >= 0 && M.Installed() && M.Positions->Count() == n && M.Colors->Count() == n) {
      M.Positions->Add(P);
      M.Colors->Add(PointMarkerColors.Plain);
    }
  }
  if (!ValidPoint(Mesh, n)) return -1;
  TPointA& Point = Mesh.Points[static_cast<size_t>(n)];
  Point.SetPosition(P);
  Point.Selected = 0;
  if (InMarkers(M, n)) {
    (*M.Positions)[n] = P;
    (*M.Colors)[n] = PointMarkerColors.Plain;
  }
  return n;
}

bool ValidTex(const TMeshA& Mesh, int32_t Layer, int32_t Index) {
  return Index >= 0 && static_cast<size_t>(Index) < Mesh.Textr1[static_cast<size_t>(Layer)].size();
}

const TTexturPoint& Tex(const TMeshA& Mesh, int32_t Layer, int32_t Index) {
  return Mesh.Textr1[static_cast<size_t>(Layer)][static_cast<size_t>(Index)];
}

TAffineVector TriangleNormal(const TMeshA& Mesh, const TTrigA& t) {
  return CalcPlaneNormal(Mesh.Points[static_cast<size_t>(t.P0)].Position(),
                         Mesh.Points[static_cast<size_t>(t.P1)].Position(),
                         Mesh.Points[static_cast<size_t>(t.P2)].Position());
}

void SwapCorners02(TTrigA& t) {
  const int32_t p = t.P0;
  t.P0 = t.P2;
  t.P2 = p;
  for (int l = 0; l < 2; ++l) {
    const int32_t x = t.TexInd[l][0];
    t.TexInd[l][0] = t.TexInd[l][2];
    t.TexInd[l][2] = x;
  }
}

bool CornersValid(const TMeshA& Mesh, const TTrigA& t) {
  return ValidPoint(Mesh, t.P0) && ValidPoint(Mesh, t.P1) && ValidPoint(Mesh, t.P2);
}

}  // namespace

TAffineVector ClosestPointOfSegmentToSegment(const TAffineVector& A0, const TAffineVector& A1,
                                             const TAffineVector& B0, const TAffineVector& B1) {
  const TAffineVector d1 = VectorSubtract(A1, A0), d2 = VectorSubtract(B1, B0);
  const TAffineVector r = VectorSubtract(A0, B0);
  const float a = VectorDotProduct(d1, d1), e = VectorDotProduct(d2, d2);
  const float f = VectorDotProduct(d2, r);
  constexpr float Eps = 1e-12f;
  float s = 0;
  if (a <= Eps) return A0;
  const float c = VectorDotProduct(d1, r);
  if (e <= Eps) {
    s = std::clamp(-c / a, 0.0f, 1.0f);
  } else {
    const float b = VectorDotProduct(d1, d2);
    const float Denom = a * e - b * b;
    s = Denom > Eps ? std::clamp((b * f - c * e) / Denom, 0.0f, 1.0f) : 0.0f;
    const float t = (b * s + f) / e;
    if (t < 0)
      s = std::clamp(-c / a, 0.0f, 1.0f);
    else if (t > 1)
      s = std::clamp((b - c) / a, 0.0f, 1.0f);
  }
  if (!std::isfinite(s)) s = 0;
  return VectorAdd(A0, VectorScale(d1, s));
}

int32_t FindCenterOfTriangle(TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle,
                             const TPointMarkers& Markers, const TClonePointFn& ClonePoint,
                             std::string* Message) {
  if (!ValidTriangle(Mesh, FaceGroup, Triangle)) return -1;
  const TTrigA t = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig[static_cast<size_t>(Triangle)];
  if (!CornersValid(Mesh, t)) return -1;
  const TAffineVector p0 = Position(Mesh, Markers, t.P0), p1 = Position(Mesh, Markers, t.P1),
                      p2 = Position(Mesh, Markers, t.P2);
  const TAffineVector m = VectorScale(VectorAdd(p0, p1), 0.5f);
  const TAffineVector C = VectorAdd(m, VectorScale(VectorSubtract(p2, m), 1.0f / 3.0f));

  const int16_t b0 = Mesh.Points[static_cast<size_t>(t.P0)].Bone;
  const int16_t b1 = Mesh.Points[static_cast<size_t>(t.P1)].Bone;
  const int16_t b2 = Mesh.Points[static_cast<size_t>(t.P2)].Bone;
  const int16_t Majority = b1 == b0 || b1 == b2 ? b1 : b0;
  const int32_t Source = t.Corner(CornerForNewPoint(Mesh, FaceGroup, Triangle));
  const int32_t n = NewPointAt(Mesh, Markers, ClonePoint, Source, C);
  if (n < 0) return -1;
  Mesh.Points[static_cast<size_t>(n)].Bone = Majority;

  int32_t tc[2] = {0, 0};
  for (int32_t l = 0; l < 2; ++l) {
    const int32_t i0 = t.TexInd[l][0], i1 = t.TexInd[l][1], i2 = t.TexInd[l][2];
    if (!ValidTex(Mesh, l, i0) || !ValidTex(Mesh, l, i1) || !ValidTex(Mesh, l, i2)) continue;
    const TTexturPoint &u0 = Tex(Mesh, l, i0), &u1 = Tex(Mesh, l, i1), &u2 = Tex(Mesh, l, i2);
    const float mu = (u0.U + u1.U) * 0.5f, mv = (u0.V + u1.V) * 0.5f;
    const float cu = mu + (u2.U - mu) / 3.0f, cv = mv + (u2.V - mv) / 3.0f;
    // The plain mean as a cross-check of the construction.
    const float au = (u0.U + u1.U + u2.U) / 3.0f, av = (u0.V + u1.V + u2.V) / 3.0f;
    if ((std::fabs(cu - au) > 0.0001f || std::fabs(cv - av) > 0.0001f) && Message)
      *Message = "Error in FindCenterOfTriangle";
    tc[l] = FindOrAddTxCoord(Mesh, l, cu, cv, 0.0001f);
  }

  auto& Trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  const auto Piece = [&](int32_t a, int32_t b, int32_t c, int ca, int cb, int cc) {
    TTrigA r;
    r.P0 = a;
    r.P1 = b;
    r.P2 = c;
    const int Corners[3] = {ca, cb, cc};
    for (int l = 0; l < 2; ++l)
      for (int k = 0; k < 3; ++k) r.TexInd[l][k] = Corners[k] < 0 ? tc[l] : t.TexInd[l][Corners[k]];
    r.Selected = 1;
    r.SmoothGroups = t.SmoothGroups;
    Trigs.push_back(r);
  };
  Piece(t.P0, t.P1, n, 0, 1, -1);
  Piece(t.P0, n, t.P2, 0, -1, 2);
  Piece(n, t.P1, t.P2, -1, 1, 2);
  Trigs.erase(Trigs.begin() + Triangle);
  return n;
}

int32_t SplitTrianglePairToFour(TMeshA& Mesh, int32_t FaceGroup, const TPointMarkers& Markers,
                                int32_t First, int32_t Second, bool AsCross,
                                const TClonePointFn& ClonePoint) {
  TJointPoints J;
  if (!FindJointPoints(Mesh, FaceGroup, First, Second, J).empty()) return -1;
  auto* Trigs = &Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  const TTrigA a = (*Trigs)[static_cast<size_t>(First)];
  const TTrigA b = (*Trigs)[static_cast<size_t>(Second)];
  if (!CornersValid(Mesh, a) || !CornersValid(Mesh, b)) return -1;
  const int32_t S1 = J.S1, S2 = J.S2, F1 = J.U1, F2 = J.U2;
  const TAffineVector Mid =
      VectorScale(VectorAdd(Position(Mesh, Markers, S1), Position(Mesh, Markers, S2)), 0.5f);
  const int32_t M = NewPointAt(Mesh, Markers, ClonePoint, S1, Mid);
  if (M < 0) return -1;

  // Each triangle's new corner takes the midpoint of its own texture points at S1 and S2, so a
  // texture seam along the edge stays a seam.
  const auto MidTex = [&](const TTrigA& t, const std::array<int32_t, 3>& Corners, int32_t l) {
    const int32_t i1 = t.TexInd[l][Corners[0]], i2 = t.TexInd[l][Corners[1]];
    if (!ValidTex(Mesh, l, i1) || !ValidTex(Mesh, l, i2)) return 0;
    const TTexturPoint &u1 = Tex(Mesh, l, i1), &u2 = Tex(Mesh, l, i2);
    return FindOrAddTxCoord(Mesh, l, (u1.U + u2.U) * 0.5f, (u1.V + u2.V) * 0.5f, 0.001f);
  };
  int32_t ta[2], tb[2];
  for (int32_t l = 0; l < 2; ++l) {
    ta[l] = MidTex(a, J.FirstCorners, l);
    tb[l] = MidTex(b, J.SecondCorners, l);
  }

  Trigs = &Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  // Texture index by corner of the source (0..2), or the midpoint's (-1).
  const auto Piece = [&](const TTrigA& Src, const int32_t* Mt, int32_t p0, int32_t p1, int32_t p2,
                         int c0, int c1, int c2) {
    TTrigA r;
    r.P0 = p0;
    r.P1 = p1;
    r.P2 = p2;
    const int Corners[3] = {c0, c1, c2};
    for (int l = 0; l < 2; ++l)
      for (int k = 0; k < 3; ++k)
        r.TexInd[l][k] = Corners[k] < 0 ? Mt[l] : Src.TexInd[l][Corners[k]];
    r.Selected = Src.Selected;
    r.SmoothGroups = Src.SmoothGroups;
    if (VectorDotProduct(TriangleNormal(Mesh, r), TriangleNormal(Mesh, Src)) < 0) SwapCorners02(r);
    Trigs->push_back(r);
  };
  const auto& FA = J.FirstCorners;
  const auto& FB = J.SecondCorners;
  Piece(a, ta, F1, S1, M, FA[2], FA[0], -1);
  Piece(a, ta, F1, M, S2, FA[2], -1, FA[1]);
  Piece(b, tb, F2, M, S1, FB[2], -1, FB[0]);
  Piece(b, tb, F2, S2, M, FB[2], FB[1], -1);

  if (AsCross) {
    const TAffineVector P =
        ClosestPointOfSegmentToSegment(Position(Mesh, Markers, S1), Position(Mesh, Markers, S2),
                                       Position(Mesh, Markers, F1), Position(Mesh, Markers, F2));
    Mesh.Points[static_cast<size_t>(M)].SetPosition(P);
    if (Markers.Positions && M < Markers.Positions->Count()) (*Markers.Positions)[M] = P;
  }
  Trigs->erase(Trigs->begin() + std::max(First, Second));
  Trigs->erase(Trigs->begin() + std::min(First, Second));
  return M;
}
