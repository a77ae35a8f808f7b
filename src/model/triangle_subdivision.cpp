#include "model/triangle_subdivision.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <tuple>

#include "engine/large_memory.h"
#include "engine/vector_geometry.h"
#include "model/mesh_helpers.h"
#include "model/smooth_normals.h"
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

// In a vertex-animated mesh a new point follows its construction in every frame: the copy it
// started as sits on its source point there, which would pull the surface into a spike.
template <class F>
void PlaceInFrames(TMeshA& Mesh, int32_t Point, F&& At) {
  if (!Mesh.VertexAnim) return;
  for (TMAnim& Anim : Mesh.MAnims)
    for (TMFrame& Frame : Anim)
      if (ValidIndex(Frame, Point)) Frame[static_cast<size_t>(Point)] = At(Frame);
}

TAffineVector At(const TMFrame& Frame, int32_t Point) {
  return Frame[static_cast<size_t>(Point)];
}

TAffineVector Midpoint(const TAffineVector& a, const TAffineVector& b) {
  return VectorScale(VectorAdd(a, b), 0.5f);
}

// The centroid as m + (c - m) / 3 with m the midpoint of a and b.
TAffineVector Centroid(const TAffineVector& a, const TAffineVector& b, const TAffineVector& c) {
  const TAffineVector m = Midpoint(a, b);
  return VectorAdd(m, VectorScale(VectorSubtract(c, m), 1.0f / 3.0f));
}

}  // namespace

int64_t TTexturePointFinder::Cell(const TGrid& G, float Value) const {
  // Tolerance 0 looks for equal values: one cell per value (-0 and 0 are equal).
  if (Tolerance_ == 0) return static_cast<int64_t>(std::bit_cast<uint32_t>(Value + 0.0f));
  // Far values share the outermost cells; the exact comparison still decides.
  const double c = std::clamp(static_cast<double>(Value) * G.PerWidth, -1e15, 1e15);
  const auto i = static_cast<int64_t>(c);
  return static_cast<double>(i) > c ? i - 1 : i;
}

uint64_t TTexturePointFinder::Key(int64_t X, int64_t Y) {
  return static_cast<uint64_t>(X) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(Y);
}

void TTexturePointFinder::SizeCells(TGrid& G, const TTexturPoints& Tx) const {
  const double Window = 2 * static_cast<double>(Tolerance_);
  // Cells as wide as the look-up's window (so that it spans at most two on each axis) up to
  // eight times as wide where the layer is sparse (it then mostly reads one cell: one cache miss
  // in a big layer rather than four).
  double Width = 8 * Window;
  float MinU = 0, MaxU = 0, MinV = 0, MaxV = 0;
  size_t Finite = 0;
  for (const TTexturPoint& t : Tx) {
    // By value: the packed record's fields may lie off their alignment.
    const float U = t.U, V = t.V;
    if (!std::isfinite(U) || !std::isfinite(V)) continue;
    if (Finite++ == 0) {
      MinU = MaxU = U;
      MinV = MaxV = V;
    }
    MinU = std::min(MinU, U);
    MaxU = std::max(MaxU, U);
    MinV = std::min(MinV, V);
    MaxV = std::max(MaxV, V);
  }
  if (Finite > 0) {
    // About two points a cell, whether they cover an area or lie along a line.
    const double n = static_cast<double>(Finite);
    const double Ru = double{MaxU} - MinU, Rv = double{MaxV} - MinV;
    const double Spread = std::max(std::sqrt(2 * Ru * Rv / n), 2 * std::max(Ru, Rv) / n);
    if (std::isfinite(Spread)) Width = std::clamp(Spread, Window, 8 * Window);
  }
  G.PerWidth = 1 / Width;
  G.SizedFor = std::max<size_t>(Tx.size(), 256);
  G.Indexed = 0;
  G.Next.assign(Tx.size(), -1);
  G.Last.assign(Tx.size(), -1);
  // Where the layer's cells fit a table a few times its size (texture coordinates mostly lie in
  // a unit square), each cell's first point is found at its place in the table, and the cells
  // of a look-up lie side by side in memory; points that come later beyond its edges join the
  // edge cells. Far-flung coordinates (or tolerance 0) take the hash map.
  G.Heads.clear();
  G.Cells = TFlatIndexMap();
  if (Tolerance_ > 0 && Finite > 0) {
    G.X0 = Cell(G, MinU);
    G.Y0 = Cell(G, MinV);
    G.Nx = Cell(G, MaxU) - G.X0 + 1;
    G.Ny = Cell(G, MaxV) - G.Y0 + 1;
    const double Cells = static_cast<double>(G.Nx) * static_cast<double>(G.Ny);
    if (Cells <= 4 * static_cast<double>(Tx.size()) + 4096) {
      G.Heads.assign(static_cast<size_t>(G.Nx * G.Ny), -1);
      return;
    }
  }
  G.Cells = TFlatIndexMap(Tx.size() / 2);
}

int32_t* TTexturePointFinder::FirstOf(TGrid& G, int64_t X, int64_t Y) {
  if (G.Heads.empty()) return const_cast<int32_t*>(G.Cells.Find(Key(X, Y)));
  const int64_t x = std::clamp<int64_t>(X - G.X0, 0, G.Nx - 1);
  const int64_t y = std::clamp<int64_t>(Y - G.Y0, 0, G.Ny - 1);
  int32_t* First = &G.Heads[static_cast<size_t>(y * G.Nx + x)];
  return *First < 0 ? nullptr : First;
}

int32_t TTexturePointFinder::FindOrAdd(TMeshA& Mesh, int32_t Layer, float U, float V) {
  if (Layer < 0 || Layer > 1 || Mesh.MeshType == mtProxy || !(Tolerance_ >= 0) ||
      !std::isfinite(Tolerance_))
    return FindOrAddTxCoord(Mesh, Layer, U, V, Tolerance_);
  const TTexturPoints& Tx = Mesh.Textr1[static_cast<size_t>(Layer)];
  TGrid& G = Grids_[Layer];
  if (G.Mesh != &Mesh || G.Indexed > Tx.size() || G.SizedFor == 0 || Tx.size() > 2 * G.SizedFor) {
    G.Mesh = &Mesh;
    SizeCells(G, Tx);
  }
  G.Next.resize(Tx.size(), -1);
  G.Last.resize(Tx.size(), -1);
  // Points that are not finite never lie within a tolerance of anything.
  for (; G.Indexed < Tx.size(); ++G.Indexed) {
    const TTexturPoint& t = Tx[G.Indexed];
    if (!std::isfinite(t.U) || !std::isfinite(t.V)) continue;
    const auto i = static_cast<int32_t>(G.Indexed);
    const int64_t X = Cell(G, t.U), Y = Cell(G, t.V);
    int32_t* First;
    bool Made;
    if (G.Heads.empty()) {
      std::tie(First, Made) = G.Cells.TryEmplace(Key(X, Y), i);
    } else {
      First = &G.Heads[static_cast<size_t>(std::clamp<int64_t>(Y - G.Y0, 0, G.Ny - 1) * G.Nx +
                                           std::clamp<int64_t>(X - G.X0, 0, G.Nx - 1))];
      Made = *First < 0;
      if (Made) *First = i;
    }
    if (!Made) {
      int32_t& Tail = G.Last[static_cast<size_t>(*First)];
      G.Next[static_cast<size_t>(Tail)] = i;
      Tail = i;
    } else {
      G.Last[static_cast<size_t>(i)] = i;
    }
  }
  if (std::isfinite(U) && std::isfinite(V)) {
    int32_t Best = std::numeric_limits<int32_t>::max();
    int64_t X0 = Cell(G, U - Tolerance_), X1 = Cell(G, U + Tolerance_);
    int64_t Y0 = Cell(G, V - Tolerance_), Y1 = Cell(G, V + Tolerance_);
    if (!G.Heads.empty()) {
      // The table's edge cells hold whatever lies beyond them.
      X0 = std::clamp<int64_t>(X0, G.X0, G.X0 + G.Nx - 1);
      X1 = std::clamp<int64_t>(X1, G.X0, G.X0 + G.Nx - 1);
      Y0 = std::clamp<int64_t>(Y0, G.Y0, G.Y0 + G.Ny - 1);
      Y1 = std::clamp<int64_t>(Y1, G.Y0, G.Y0 + G.Ny - 1);
    }
    for (int64_t y = Y0; y <= Y1; ++y)
      for (int64_t x = X0; x <= X1; ++x) {
        const int32_t* First = FirstOf(G, x, y);
        if (!First) continue;
        // The cell's points come in index order: its first one within the tolerance is its
        // lowest, and none from Best on can win.
        for (int32_t i = *First; i >= 0 && i < Best; i = G.Next[static_cast<size_t>(i)]) {
          ++Compared_;
          const TTexturPoint& t = Tx[static_cast<size_t>(i)];
          const bool Near = Tolerance_ == 0 ? t.U == U && t.V == V
                                            : U - Tolerance_ < t.U && t.U < U + Tolerance_ &&
                                                  V - Tolerance_ < t.V && t.V < V + Tolerance_;
          if (Near) {
            Best = i;
            break;
          }
        }
      }
    if (Best != std::numeric_limits<int32_t>::max()) return Best;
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
  const TAffineVector C = Centroid(p0, p1, p2);

  const int16_t b0 = Mesh.Points[static_cast<size_t>(t.P0)].Bone;
  const int16_t b1 = Mesh.Points[static_cast<size_t>(t.P1)].Bone;
  const int16_t b2 = Mesh.Points[static_cast<size_t>(t.P2)].Bone;
  const int16_t Majority = b1 == b0 || b1 == b2 ? b1 : b0;
  const int32_t Source = t.Corner(CornerForNewPoint(Mesh, FaceGroup, Triangle));
  const int32_t n = NewPointAt(Mesh, Markers, ClonePoint, Source, C);
  if (n < 0) return -1;
  Mesh.Points[static_cast<size_t>(n)].Bone = Majority;
  PlaceInFrames(Mesh, n, [&](const TMFrame& F) {
    return ValidIndex(F, std::max({t.P0, t.P1, t.P2}))
               ? Centroid(At(F, t.P0), At(F, t.P1), At(F, t.P2))
               : At(F, n);
  });

  int32_t tc[2] = {-1, -1};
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
  PlaceInFrames(Mesh, M, [&](const TMFrame& F) {
    if (!ValidIndex(F, std::max({S1, S2, F1, F2}))) return At(F, M);
    return AsCross ? ClosestPointOfSegmentToSegment(At(F, S1), At(F, S2), At(F, F1), At(F, F2))
                   : Midpoint(At(F, S1), At(F, S2));
  });

  // Each triangle's new corner takes the midpoint of its own texture points at S1 and S2, so a
  // texture seam along the edge stays a seam.
  const auto MidTex = [&](const TTrigA& t, const std::array<int32_t, 3>& Corners, int32_t l) {
    const int32_t i1 = t.TexInd[l][Corners[0]], i2 = t.TexInd[l][Corners[1]];
    if (!ValidTex(Mesh, l, i1) || !ValidTex(Mesh, l, i2)) return -1;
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

float EdgeBulge(const TAffineVector& A, const TAffineVector& B, const TAffineVector& nA,
                const TAffineVector& nB) {
  const TAffineVector u = VectorNormalize(nA), v = VectorNormalize(nB);
  const float L = VectorLength(VectorSubtract(u, v));
  const TAffineVector Origin{0, 0, 0};
  const float h = VectorLength(ClosestPointOfSegmentToSegment(u, v, Origin, Origin));
  const TAffineVector t = VectorNormalize(VectorAdd(nA, nB));
  const TAffineVector w = VectorCrossProduct(t, VectorCrossProduct(nA, nB));
  const TAffineVector e = VectorSubtract(A, B);
  const float Length = VectorLength(e);
  if (!(Length > 0)) return 0;
  const float r = Length * std::fabs(VectorDotProduct(VectorScale(e, 1 / Length), w));
  return r > 0 && L > 0 ? (1 - h) * r / L : 0;
}

namespace {

// The edges of a cut triangle in the order their new points are made: A = P1-P2, B = P0-P2,
// C = P0-P1, as pairs of corners.
constexpr int EdgeCorners[3][2] = {{1, 2}, {0, 2}, {0, 1}};

// The edges met so far, each with a value, chained by their lower end: the triangles of a mesh
// come roughly in the order of their points, so a look-up touches memory close to the last one,
// where a hash of the pair would land anywhere in a big table.
class TEdgeChains {
 public:
  TEdgeChains(size_t Ends, size_t Expected) : FHead(Ends, -1) { ReserveLarge(FEntries, Expected); }
  // The value of edge (a, b) (either way round), made Value when the edge is new; true when it
  // was new. The pointer holds until the next new edge.
  std::pair<int32_t*, bool> TryEmplace(int32_t a, int32_t b, int32_t Value) {
    const auto Lo = static_cast<size_t>(std::min(a, b));
    const int32_t Hi = std::max(a, b);
    if (Lo >= FHead.size()) FHead.resize(Lo + 1, -1);
    for (int32_t i = FHead[Lo]; i >= 0; i = FEntries[static_cast<size_t>(i)].Next)
      if (FEntries[static_cast<size_t>(i)].Hi == Hi)
        return {&FEntries[static_cast<size_t>(i)].Value, false};
    FEntries.push_back({Hi, FHead[Lo], Value});
    FHead[Lo] = static_cast<int32_t>(FEntries.size() - 1);
    return {&FEntries.back().Value, true};
  }

 private:
  struct TEntry {
    int32_t Hi, Next, Value;
  };
  std::vector<int32_t> FHead;
  std::vector<TEntry> FEntries;
};

// One new point: the edge it halves, the triangle (and its corners) whose normals bend it, and
// the point it is copied from.
struct TEdgePoint {
  int32_t E1, E2, Triangle, Source;
  int C1, C2;
};

// Where a new point goes: the edge's midpoint, pushed out along the smooth normals when given.
TAffineVector EdgePointAt(const TAffineVector& E1, const TAffineVector& E2,
                          const TSmoothNormalsA* Normals, int32_t FaceGroup, const TEdgePoint& p,
                          float Scale) {
  const TAffineVector Mid = Midpoint(E1, E2);
  if (!Normals) return Mid;
  const auto& Corners = Normals->CornerNormals[static_cast<size_t>(FaceGroup)];
  const auto NormalAt = [&](int c) {
    return VectorNormalize(Normals->Normals[static_cast<size_t>(
        Corners[static_cast<size_t>(p.Triangle) * 3 + static_cast<size_t>(c)])]);
  };
  const TAffineVector n1 = NormalAt(p.C1), n2 = NormalAt(p.C2);
  TAffineVector d = VectorNormalize(VectorAdd(n1, n2));
  const float s = EdgeBulge(E1, E2, n1, n2);
  const TAffineVector q1 = VectorAdd(E1, VectorScale(n1, s / 2));
  const TAffineVector q2 = VectorAdd(E2, VectorScale(n2, s / 2));
  if (VectorLength(VectorSubtract(q1, q2)) < s) d = VectorScale(d, -1);
  return VectorAdd(Mid, VectorScale(d, 2 * s * Scale));
}

}  // namespace

std::string SubdivideTrianglesTo4(TMeshA& Mesh, int32_t FaceGroup, const TPointMarkers& Markers,
                                  bool Smooth, float Scale, bool Flat,
                                  const TClonePointFn& ClonePoint, TUndoPointOnce& Undo,
                                  TSubdivideCounts& Counts) {
  Counts = {};
  if (!ValidFaceGroup(Mesh, FaceGroup)) return {};
  auto& Trigs = Triangles(Mesh, FaceGroup);
  // The cut triangles in the order of the walk, from the last to the first.
  std::vector<int32_t> Cut;
  for (auto t = static_cast<int32_t>(Trigs.size()) - 1; t >= 0; --t)
    if (Trigs[static_cast<size_t>(t)].IsSelected() &&
        CornersValid(Mesh, Trigs[static_cast<size_t>(t)]))
      Cut.push_back(t);
  if (Cut.empty()) return {};

  // Each edge's new point, numbered in the order the walk makes them.
  // A closed surface has three edges for every two triangles.
  TEdgeChains EdgePoint(Mesh.Points.size(), Cut.size() * 3 / 2 + 16);
  std::vector<TEdgePoint> New;
  std::vector<std::array<int32_t, 3>> CutPoints(Cut.size());
  for (size_t k = 0; k < Cut.size(); ++k) {
    const int32_t t = Cut[k];
    const TTrigA& x = Trigs[static_cast<size_t>(t)];
    const int32_t Source = x.Corner(CornerForNewPoint(Mesh, FaceGroup, t));
    for (int e = 0; e < 3; ++e) {
      const int c1 = EdgeCorners[e][0], c2 = EdgeCorners[e][1];
      const auto [Value, Made] =
          EdgePoint.TryEmplace(x.Corner(c1), x.Corner(c2), static_cast<int32_t>(New.size()));
      if (Made) New.push_back({x.Corner(c1), x.Corner(c2), t, Source, c1, c2});
      CutPoints[k][static_cast<size_t>(e)] = *Value;
    }
  }
  constexpr int64_t MaxIndex = std::numeric_limits<int32_t>::max();
  const auto Added = static_cast<int64_t>(3 * Cut.size());
  if (static_cast<int64_t>(Mesh.Points.size() + New.size()) > MaxIndex ||
      static_cast<int64_t>(Trigs.size()) + Added > MaxIndex ||
      static_cast<int64_t>(Mesh.Textr1[0].size()) + Added > MaxIndex ||
      static_cast<int64_t>(Mesh.Textr1[1].size()) + Added > MaxIndex)
    return "Error ! Too many points or triangles.";

  TSmoothNormalsA Normals;
  if (Smooth) {
    TCornerNormalsOptions Options;
    Options.Flat = Flat;
    CalcCornerNormals(Normals, Mesh, Options);
  }
  const TSmoothNormalsA* Bend = Smooth ? &Normals : nullptr;
  const auto FirstPoint = static_cast<int32_t>(Mesh.Points.size());
  try {
    // Room first, so that running out of memory leaves the mesh as it was.
    ReserveLarge(Mesh.Points, Mesh.Points.size() + New.size());
    ReserveLarge(Trigs, Trigs.size() + Cut.size() * 3);
    for (TTexturPoints& Layer : Mesh.Textr1)
      if (!Layer.empty()) ReserveLarge(Layer, Layer.size() + New.size());
    for (TVertexBoneWeightAs& List : Mesh.BoneWeights) ReserveLarge(List, Mesh.Points.capacity());
    if (Mesh.VertexAnim)
      for (TMAnim& Anim : Mesh.MAnims)
        for (TMFrame& Frame : Anim) Frame.reserve(Mesh.Points.capacity());
  } catch (const std::bad_alloc&) {
    return "Error ! Not enough memory.";
  }
  Undo.BeforeChange();

  for (const TEdgePoint& p : New) {
    const TAffineVector Place = EdgePointAt(
        Position(Mesh, Markers, p.E1), Position(Mesh, Markers, p.E2), Bend, FaceGroup, p, Scale);
    if (NewPointAt(Mesh, Markers, ClonePoint, p.Source, Place) < 0)
      throw std::runtime_error("Error ! The new point could not be made.");
  }
  if (Mesh.VertexAnim) {
    for (TMAnim& Anim : Mesh.MAnims)
      for (TMFrame& Frame : Anim) {
        if (Frame.size() < Mesh.Points.size()) continue;
        TSmoothNormalsA FrameNormals;
        if (Smooth) {
          TCornerNormalsOptions Options;
          Options.Flat = Flat;
          Options.Frame = &Frame;
          CalcCornerNormals(FrameNormals, Mesh, Options);
        }
        for (size_t k = 0; k < New.size(); ++k) {
          const TEdgePoint& p = New[k];
          Frame[static_cast<size_t>(FirstPoint) + k] =
              EdgePointAt(At(Frame, p.E1), At(Frame, p.E2), Smooth ? &FrameNormals : nullptr,
                          FaceGroup, p, Scale);
        }
      }
  }

  TTexturePointFinder Finder(0.001f);
  TEdgeChains EdgeTex[2] = {TEdgeChains(Mesh.Textr1[0].size(), New.size()),
                            TEdgeChains(Mesh.Textr1[1].size(), New.size())};
  for (size_t k = 0; k < Cut.size(); ++k) {
    const int32_t t = Cut[k];
    const TTrigA x = Trigs[static_cast<size_t>(t)];
    int32_t m[3], NewTex[2][3];
    for (int e = 0; e < 3; ++e) {
      m[e] = FirstPoint + CutPoints[k][static_cast<size_t>(e)];
      for (int32_t l = 0; l < 2; ++l) {
        const int32_t i1 = x.TexInd[l][EdgeCorners[e][0]], i2 = x.TexInd[l][EdgeCorners[e][1]];
        // Texture points only get added, so a pair not valid now never was: it has no entry.
        if (ValidTex(Mesh, l, i1) && ValidTex(Mesh, l, i2)) {
          const auto [Value, Made] = EdgeTex[l].TryEmplace(i1, i2, -1);
          if (Made) {
            const TTexturPoint &u1 = Tex(Mesh, l, i1), &u2 = Tex(Mesh, l, i2);
            *Value = Finder.FindOrAdd(Mesh, l, (u1.U + u2.U) * 0.5f, (u1.V + u2.V) * 0.5f);
          }
          NewTex[l][e] = *Value;
        } else {
          NewTex[l][e] = -1;
        }
      }
    }
    // Corners of the pieces: a point and, per layer, its texture index.
    const auto Add = [&](std::array<int32_t, 3> P, std::array<int, 3> From) {
      TTrigA r;
      for (int c = 0; c < 3; ++c) {
        r.SetCorner(c, P[static_cast<size_t>(c)]);
        const int f = From[static_cast<size_t>(c)];
        for (int l = 0; l < 2; ++l) r.TexInd[l][c] = f < 3 ? x.TexInd[l][f] : NewTex[l][f - 3];
      }
      r.Selected = 1;
      r.SmoothGroups = x.SmoothGroups;
      return r;
    };
    // From: 0..2 a corner of the cut triangle, 3..5 the new point of edge A, B, C.
    Trigs.push_back(Add({x.P2, m[1], m[0]}, {2, 4, 3}));
    Trigs.push_back(Add({m[2], x.P1, m[0]}, {5, 1, 3}));
    Trigs.push_back(Add({m[2], m[1], x.P0}, {5, 4, 0}));
    TTrigA Middle = Add({m[0], m[1], m[2]}, {3, 4, 5});
    Middle.Selected = x.Selected;
    Trigs[static_cast<size_t>(t)] = Middle;
  }
  Counts.Points = static_cast<int32_t>(New.size());
  Counts.Triangles = static_cast<int32_t>(3 * Cut.size());
  return {};
}
