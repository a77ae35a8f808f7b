#include "model/triangle_subdivision.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
  return ValidIndex(Mesh.Textr1[static_cast<size_t>(Layer)], Index);
}

const TTexturPoint& Tex(const TMeshA& Mesh, int32_t Layer, int32_t Index) {
  return Mesh.Textr1[static_cast<size_t>(Layer)][static_cast<size_t>(Index)];
}

// A piece of triangle Src on the points P: corner k takes Src's texture indices of its corner
// From[k], or, where From[k] is -1, the new texture point of each layer; Src's selection and
// smoothing bits.
TTrigA Piece(const TTrigA& Src, const std::array<int32_t, 3>& P, const std::array<int, 3>& From,
             const int32_t (&NewTex)[2]) {
  TTrigA r;
  for (int k = 0; k < 3; ++k) {
    r.SetCorner(k, P[static_cast<size_t>(k)]);
    const int c = From[static_cast<size_t>(k)];
    for (int l = 0; l < 2; ++l) r.TexInd[l][k] = c < 0 ? NewTex[l] : Src.TexInd[l][c];
  }
  r.Selected = Src.Selected;
  r.SmoothGroups = Src.SmoothGroups;
  return r;
}

}  // namespace

int64_t TTexturePointFinder::Cell(float Value) const {
  // Far values share the outermost cells; the exact comparison below still decides.
  const double c = std::floor(static_cast<double>(Value) / static_cast<double>(Tolerance_));
  return static_cast<int64_t>(std::clamp(c, -1e15, 1e15));
}

uint64_t TTexturePointFinder::Key(int64_t X, int64_t Y) const {
  return static_cast<uint64_t>(X) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(Y);
}

int32_t TTexturePointFinder::FindOrAdd(TMeshA& Mesh, int32_t Layer, float U, float V) {
  if (Layer < 0 || Layer > 1 || Mesh.MeshType == mtProxy || !(Tolerance_ > 0))
    return FindOrAddTxCoord(Mesh, Layer, U, V, Tolerance_);
  const TTexturPoints& Tx = Mesh.Textr1[static_cast<size_t>(Layer)];
  TGrid& G = Grids_[Layer];
  if (G.Mesh != &Mesh || G.Indexed > Tx.size()) G = TGrid{&Mesh, 0, {}, {}};
  if (G.Indexed == 0) G.Last.reserve(Tx.size());
  G.Previous.resize(Tx.size(), -1);
  // Points that are not finite never lie within a tolerance of anything.
  for (; G.Indexed < Tx.size(); ++G.Indexed) {
    const TTexturPoint& t = Tx[G.Indexed];
    if (!std::isfinite(t.U) || !std::isfinite(t.V)) continue;
    const auto I = static_cast<int32_t>(G.Indexed);
    const auto [It, New] = G.Last.try_emplace(Key(Cell(t.U), Cell(t.V)), I);
    if (New) continue;
    G.Previous[G.Indexed] = It->second;
    It->second = I;
  }
  if (std::isfinite(U) && std::isfinite(V)) {
    const int64_t cu = Cell(U), cv = Cell(V);
    int32_t Best = -1;
    for (int64_t x = cu - 1; x <= cu + 1; ++x)
      for (int64_t y = cv - 1; y <= cv + 1; ++y) {
        const auto It = G.Last.find(Key(x, y));
        if (It == G.Last.end()) continue;
        for (int32_t i = It->second; i >= 0; i = G.Previous[static_cast<size_t>(i)]) {
          const TTexturPoint& t = Tx[static_cast<size_t>(i)];
          if ((Best < 0 || i < Best) && U - Tolerance_ < t.U && t.U < U + Tolerance_ &&
              V - Tolerance_ < t.V && t.V < V + Tolerance_)
            Best = i;
        }
      }
    if (Best >= 0) return Best;
  }
  return InsertTxCoord(Mesh, Layer, std::numeric_limits<int32_t>::max(), U, V);
}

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
                             std::string* Message, bool DeleteCut, TTexturePointFinder* Finder) {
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
    tc[l] =
        Finder ? Finder->FindOrAdd(Mesh, l, cu, cv) : FindOrAddTxCoord(Mesh, l, cu, cv, 0.0001f);
  }

  auto& Trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  for (const auto& [P, From] : {std::pair{std::array{t.P0, t.P1, n}, std::array{0, 1, -1}},
                                std::pair{std::array{t.P0, n, t.P2}, std::array{0, -1, 2}},
                                std::pair{std::array{n, t.P1, t.P2}, std::array{-1, 1, 2}}}) {
    TTrigA r = Piece(t, P, From, tc);
    r.Selected = 1;
    Trigs.push_back(r);
  }
  if (DeleteCut) Trigs.erase(Trigs.begin() + Triangle);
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
  const auto& FA = J.FirstCorners;
  const auto& FB = J.SecondCorners;
  const auto Add = [&](const TTrigA& Src, const int32_t(&NewTex)[2],
                       const std::array<int32_t, 3>& P, const std::array<int, 3>& From) {
    TTrigA r = Piece(Src, P, From, NewTex);
    if (VectorDotProduct(TriangleMeshNormal(Mesh, r), TriangleMeshNormal(Mesh, Src)) < 0)
      TurnTriangleOver(r);
    Trigs->push_back(r);
  };
  Add(a, ta, {F1, S1, M}, {FA[2], FA[0], -1});
  Add(a, ta, {F1, M, S2}, {FA[2], -1, FA[1]});
  Add(b, tb, {F2, M, S1}, {FB[2], -1, FB[0]});
  Add(b, tb, {F2, S2, M}, {FB[2], FB[1], -1});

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
