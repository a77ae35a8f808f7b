#include "primitives/primitive_cut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/mesh_helpers.h"
#include "model/mesh_intersection.h"
#include "model/triangle_splitting.h"
#include "model/triangle_subdivision.h"
#include "model/undo_history.h"
#include "primitives/vexmo_elements.h"

namespace {

// A piece's corner is a corner of its triangle, or a new point, this close (sum of the
// absolute coordinate differences).
constexpr double kCornerMatch = 0.00001;
// A cut point this close to a triangle's edge (times the largest coordinate, at least 1) lies
// on it: the pair test's pieces between the point and the edge have no area.
constexpr float kOnEdge = 0.00001f;
// Two cut points on one edge this close (times the largest coordinate, at least 1) are one:
// the triangles on both sides of an edge find its crossing each with its own cutter triangle,
// edge direction and rounding, up to this far apart.
constexpr float kSharedEnd = 0.0002f;
// Boxes grow by this before the test: the pair test snaps points this close.
constexpr float kBoxMargin = 0.001f;

struct TBox {
  TAffineVector Min, Max;
};

TBox BoxOf(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C) {
  TBox R;
  for (size_t k = 0; k < 3; ++k) {
    R.Min[k] = std::min({A[k], B[k], C[k]}) - kBoxMargin;
    R.Max[k] = std::max({A[k], B[k], C[k]}) + kBoxMargin;
  }
  return R;
}

bool Overlap(const TBox& A, const TBox& B) {
  for (size_t k = 0; k < 3; ++k)
    if (A.Max[k] < B.Min[k] || B.Max[k] < A.Min[k]) return false;
  return true;
}

// Boxes in the cells of a uniform grid over their bounds: the boxes that may overlap a box are
// found in the cells it touches, not among all of them.
class TBoxCells {
 public:
  TBoxCells(const std::vector<TBox>& Boxes, const TBox& All) : FAll(All) {
    // About two cells a box along each axis of a cube of them.
    const size_t Side = std::clamp<size_t>(
        static_cast<size_t>(std::cbrt(static_cast<double>(Boxes.size()))) * 2, 1, 64);
    for (size_t k = 0; k < 3; ++k) {
      FSize[k] = (All.Max[k] - All.Min[k]) / static_cast<float>(Side);
      FCount[k] = FSize[k] > 0 && std::isfinite(FSize[k]) ? Side : 1;
    }
    FCells.resize(FCount[0] * FCount[1] * FCount[2]);
    for (size_t i = 0; i < Boxes.size(); ++i) {
      std::array<size_t, 3> Lo, Hi;
      Range(Boxes[i], Lo, Hi);
      for (size_t x = Lo[0]; x <= Hi[0]; ++x)
        for (size_t y = Lo[1]; y <= Hi[1]; ++y)
          for (size_t z = Lo[2]; z <= Hi[2]; ++z) FCells[Index(x, y, z)].push_back(i);
    }
  }

  // The boxes in the cells that Box touches, in index order.
  void Find(const TBox& Box, std::vector<size_t>& Found) const {
    Found.clear();
    std::array<size_t, 3> Lo, Hi;
    Range(Box, Lo, Hi);
    for (size_t x = Lo[0]; x <= Hi[0]; ++x)
      for (size_t y = Lo[1]; y <= Hi[1]; ++y)
        for (size_t z = Lo[2]; z <= Hi[2]; ++z) {
          const std::vector<size_t>& Cell = FCells[Index(x, y, z)];
          Found.insert(Found.end(), Cell.begin(), Cell.end());
        }
    std::sort(Found.begin(), Found.end());
    Found.erase(std::unique(Found.begin(), Found.end()), Found.end());
  }

 private:
  size_t CellOf(size_t Axis, float V) const {
    if (FCount[Axis] == 1) return 0;
    const double c = std::floor((double{V} - FAll.Min[Axis]) / FSize[Axis]);
    if (!(c > 0)) return 0;
    return std::min(static_cast<size_t>(std::min(c, 1e9)), FCount[Axis] - 1);
  }
  void Range(const TBox& Box, std::array<size_t, 3>& Lo, std::array<size_t, 3>& Hi) const {
    for (size_t k = 0; k < 3; ++k) {
      Lo[k] = CellOf(k, Box.Min[k]);
      Hi[k] = CellOf(k, Box.Max[k]);
    }
  }
  size_t Index(size_t x, size_t y, size_t z) const { return (x * FCount[1] + y) * FCount[2] + z; }

  TBox FAll;
  std::array<float, 3> FSize;
  std::array<size_t, 3> FCount;
  std::vector<std::vector<size_t>> FCells;
};

double SumOfDifferences(const TAffineVector& A, const TAffineVector& B) {
  return std::fabs(double(A[0]) - B[0]) + std::fabs(double(A[1]) - B[1]) +
         std::fabs(double(A[2]) - B[2]);
}

double DistanceOrFar(const TMeshA& Mesh, int32_t I, const TAffineVector& P) {
  if (!ValidPoint(Mesh, I)) return 2147483648.0;
  return VectorDistance(Mesh.Points[static_cast<size_t>(I)].Position(), P);
}

// Which of the three wins by NearestCornerBone's rule: 0, 1 or 2.
int NearestCorner(const TMeshA& Mesh, const std::array<int32_t, 3>& I, const TAffineVector& P) {
  const double d0 = DistanceOrFar(Mesh, I[0], P), d1 = DistanceOrFar(Mesh, I[1], P),
               d2 = DistanceOrFar(Mesh, I[2], P);
  if (d0 < d1 && d0 < d2) return 0;
  if (d1 < d2) return 1;
  return 2;
}

// Points in the cells of a uniform grid over their bounds: the points near a triangle are found
// without looking at all of them. Cut points lie along lines, so the cells are as wide as the
// bounds divided by the square root of the count, and only those that hold points are kept.
class TPointCells {
 public:
  TPointCells(const TMeshA& Mesh, const std::vector<int32_t>& Points) : FPoints(Points) {
    for (size_t k = 0; k < 3; ++k) {
      FMin[k] = std::numeric_limits<float>::max();
      FMax[k] = std::numeric_limits<float>::lowest();
    }
    for (const int32_t p : Points)
      for (size_t k = 0; k < 3; ++k) {
        FMin[k] = std::min(FMin[k], Mesh.Points[static_cast<size_t>(p)].Position()[k]);
        FMax[k] = std::max(FMax[k], Mesh.Points[static_cast<size_t>(p)].Position()[k]);
      }
    float Extent = 0;
    for (size_t k = 0; k < 3; ++k) Extent = std::max(Extent, FMax[k] - FMin[k]);
    FCell = Extent / std::sqrt(static_cast<float>(Points.size()));
    if (!(FCell > 0) || !std::isfinite(FCell)) FCell = 1;
    for (const int32_t p : Points) {
      const TAffineVector At = Mesh.Points[static_cast<size_t>(p)].Position();
      FCells[Key(CellOf(0, At[0]), CellOf(1, At[1]), CellOf(2, At[2]))].push_back(p);
    }
  }

  // Calls F for each point in the cells that the bounds of C, grown by Margin, touch (for all
  // points when that would be more cells than points).
  template <class F>
  void ForNear(const std::array<TAffineVector, 3>& C, float Margin, F&& Visit) const {
    std::array<uint64_t, 3> Lo, Hi;
    double Cells = 1;
    for (size_t k = 0; k < 3; ++k) {
      const float Min = std::min({C[0][k], C[1][k], C[2][k]}) - Margin;
      const float Max = std::max({C[0][k], C[1][k], C[2][k]}) + Margin;
      if (Max < FMin[k] || Min > FMax[k]) return;
      Lo[k] = CellOf(k, std::max(Min, FMin[k]));
      Hi[k] = CellOf(k, std::min(Max, FMax[k]));
      Cells *= static_cast<double>(Hi[k] - Lo[k] + 1);
    }
    if (Cells > static_cast<double>(FPoints.size())) {
      for (const int32_t p : FPoints) Visit(p);
      return;
    }
    for (uint64_t x = Lo[0]; x <= Hi[0]; ++x)
      for (uint64_t y = Lo[1]; y <= Hi[1]; ++y)
        for (uint64_t z = Lo[2]; z <= Hi[2]; ++z) {
          const auto It = FCells.find(Key(x, y, z));
          if (It != FCells.end())
            for (const int32_t p : It->second) Visit(p);
        }
  }

 private:
  // Cells are counted from the bounds' lower corner; within the bounds they stay below 2^21.
  uint64_t CellOf(size_t Axis, float V) const {
    const double c = std::floor((double{V} - FMin[Axis]) / FCell);
    return c > 0 ? static_cast<uint64_t>(std::min(c, 2097151.0)) : 0;
  }
  static uint64_t Key(uint64_t x, uint64_t y, uint64_t z) { return (x << 42) | (y << 21) | z; }

  const std::vector<int32_t>& FPoints;
  TAffineVector FMin, FMax;
  float FCell;
  std::unordered_map<uint64_t, std::vector<int32_t>> FCells;
};

// One run over one face group: the lists of the run and the steps of one cut.
class TCutRun {
 public:
  TCutRun(TMeshA& Mesh, int32_t Face, const TPrimCutSettings& Settings, TUndoA* Undo)
      : FMesh(Mesh),
        FFace(static_cast<size_t>(Face)),
        FSettings(Settings),
        FUndo(Undo, "Cut current facegroup"),
        FFinder(0.0001f),
        FFirstPoint(Mesh.Points.size()),
        FFirstPiece(Mesh.FaceG[static_cast<size_t>(Face)].FgTrig.size()) {
    float Largest = 1;
    for (const TTrigA& T : Triangles())
      if (CornersValid(FMesh, T))
        for (const TAffineVector& P : CornerPositions(FMesh, T))
          if (VectorIsFinite(P)) Largest = std::max(Largest, Scale({P}));
    FCell = kSharedEnd * Largest;
  }

  std::vector<TTrigA>& Triangles() { return FMesh.FaceG[FFace].FgTrig; }
  bool Cut() const { return FUndo.Added(); }

  void Prepare(size_t Count) {
    FUsed.resize(Count);
    FIsCut.resize(Count, false);
    FIsBack.resize(Count, false);
  }
  bool IsCut(size_t t) const { return FIsCut[t]; }
  // A piece of the cut without area is not cut again: its two ends would lie on one line, the
  // second beside the first (it cannot take the point of its own other end), and the sides of
  // that line would each take one of the two. The closing step drops it.
  bool IsFlatPiece(size_t t) { return t >= FFirstPiece && Flat(Triangles()[t]); }
  bool UsedBy(size_t t, int32_t s) const {
    const std::vector<int32_t>& U = FUsed[t];
    return std::find(U.begin(), U.end(), s) != U.end();
  }

  void CutTriangle(size_t t, int32_t s, TInters& R) {
    FUndo.BeforeChange();
    const TTrigA T = Triangles()[t];
    const std::array<int32_t, 3> I{T.P0, T.P1, T.P2};
    const std::array<TAffineVector, 3> C = CornerPositions(FMesh, T);
    // The segment's ends, and the edge of t that each was found on (-1: found inside t).
    std::array<TAffineVector, 2> E;
    std::array<int, 2> Found{-1, -1};
    if (R.HitCount[0] == 2) {
      E = {R.Hits[0][0], R.Hits[0][1]};
      Found = {R.HitEdges[0][0][0], R.HitEdges[0][1][0]};
    } else if (R.HitCount[1] == 2) {
      E = {R.Hits[1][0], R.Hits[1][1]};
    } else {
      E = {R.Hits[0][0], R.Hits[1][0]};
      Found[0] = R.HitEdges[0][0][0];
    }
    std::array<int32_t, 2> N{-1, -1};
    std::array<std::array<int32_t, 2>, 2> NTex{};
    for (size_t e = 0; e < 2; ++e) {
      // An end on an edge is the point that a cut on the other side of the edge made there,
      // when there is one close by: both sides then end at the same point.
      const int k = EdgeOfEnd(C, E[e], Found[e]);
      TAffineVector P = E[e];
      if (k >= 0) {
        N[e] = MadeNear(WholeEdge(EdgeKey(T.Corner(k), T.Corner((k + 1) % 3))), T, E[e], N[0]);
        if (N[e] < 0) N[e] = MadeOnTwin(T.Corner(k), T.Corner((k + 1) % 3), T, N[0], P);
        if (N[e] >= 0) P = Position(N[e]);
      }
      // An end within reach of a corner is the corner: a point made there would split no edge
      // of the triangles around the corner (it is too close to its end), and the sides of the
      // cut would meet at two places. Two ends closer than that are one point for the same
      // reason.
      int AtCorner = -1;
      if (N[e] < 0) {
        const float Reach = Tolerance(C[0], C[1], C[2]);
        for (size_t c = 0; c < 3 && AtCorner < 0; ++c)
          if (!(VectorDistance(P, C[c]) > Reach)) AtCorner = static_cast<int>(c);
        if (AtCorner >= 0) {
          N[e] = I[static_cast<size_t>(AtCorner)];
          P = C[static_cast<size_t>(AtCorner)];
          for (size_t L = 0; L < 2; ++L) {
            const int32_t Tex = T.TexInd[L][AtCorner];
            NTex[e][L] = std::max(Tex, 0);
          }
        } else if (e == 1 && !(VectorDistance(P, Position(N[0])) > Reach)) {
          N[1] = N[0];
          NTex[1] = NTex[0];
          continue;
        }
      }
      if (AtCorner >= 0) continue;
      // The pair test refuses triangles without area: the weights are finite.
      TAffineVector B;
      BarycentricCoordsSafe(C[0], C[1], C[2], P, B);
      const TCornerWeights W{B[0], B[1], B[2]};
      if (N[e] < 0) {
        N[e] = NewPoint(I, P, W);
        if (k >= 0 && VectorIsFinite(P))
          FOnEdges[CellKey(P)].push_back({N[e], T.Corner(k), T.Corner((k + 1) % 3)});
      }
      // The end splits its edge; next to a corner it may lie on the other edge there too (the
      // piece between it and that edge has no area), which it splits as well.
      if (k >= 0)
        for (int j = 0; j < 3; ++j)
          if (j == k ||
              OnSegment(P, C[static_cast<size_t>(j)], C[static_cast<size_t>((j + 1) % 3)]))
            AddMade(T.Corner(j), N[e], T.Corner((j + 1) % 3));
      TexturePoints(T, W, NTex[e]);
    }
    std::vector<int32_t> Used = FUsed[t];
    Used.push_back(s);
    // The pieces come in the same order in every mode, so that the later passes cut the same
    // triangles in the same order and "cut in" and "cut out" keep the two sides of the cut that
    // "don't cut" makes; "cut out" takes the other side for the back pieces.
    const bool FrontIsBack = FSettings.Mode == TPrimCutMode::CutOut;
    AddPieces(R.PiecesSide1[0], T, C, E, N, NTex, Used, FrontIsBack);
    AddPieces(R.PiecesSide2[0], T, C, E, N, NTex, Used, !FrontIsBack);
    FIsCut[t] = true;
  }

  // Where a cut point lies on an edge of a triangle that does not have it as a corner (a
  // triangle beside a cut that was not cut there, in this face group or another, or on the
  // other side of a seam), the surface would open along that edge. Every triangle of the mesh
  // is split once through all the cut points on its edges: a fan along each edge in turn, from
  // the corner opposite it. The pieces are not looked at again, so the step ends after one walk
  // over the triangles whatever the points. A piece of the cut without area (a corner on the
  // opposite edge, two corners at one place) is dropped, and its corners split the edges they
  // lie on, so the triangles around it close over the place it took.
  void CloseAtCutPoints() {
    if (FMesh.Points.size() <= FFirstPoint) return;
    std::vector<TTrigA>& Tr = Triangles();
    FIsFlat.assign(Tr.size(), false);
    std::vector<int32_t> Candidates;
    std::vector<bool> IsCandidate(FMesh.Points.size(), false);
    const auto AddCandidate = [&](int32_t p) {
      if (!IsCandidate[static_cast<size_t>(p)] && VectorIsFinite(Position(p))) {
        IsCandidate[static_cast<size_t>(p)] = true;
        Candidates.push_back(p);
      }
    };
    for (size_t t = FFirstPiece; t < Tr.size(); ++t) {
      if (FIsCut[t] || !CornersValid(FMesh, Tr[t])) continue;
      FIsFlat[t] = Flat(Tr[t]);
      for (int k = 0; k < 3; ++k)
        if (FIsFlat[t] || static_cast<size_t>(Tr[t].Corner(k)) >= FFirstPoint)
          AddCandidate(Tr[t].Corner(k));
    }
    if (Candidates.empty()) return;
    const TPointCells Cells(FMesh, Candidates);
    // The copies of a candidate made for the triangles on the other side of a seam: one for
    // each edge there, shared by the triangles on both sides of that edge.
    std::map<std::pair<int32_t, uint64_t>, int32_t> Copies;
    // The points each candidate shares a triangle with: along an edge, the points that
    // belong to its side of a seam.
    std::unordered_map<int32_t, std::vector<int32_t>> Linked;
    ForEachKept([&](size_t, size_t, const TTrigA& T) {
      for (int k = 0; k < 3; ++k)
        if (IsCandidate[static_cast<size_t>(T.Corner(k))]) {
          std::vector<int32_t>& L = Linked[T.Corner(k)];
          L.push_back(T.Corner((k + 1) % 3));
          L.push_back(T.Corner((k + 2) % 3));
        }
    });
    for (auto& [p, L] : Linked) {
      std::sort(L.begin(), L.end());
      L.erase(std::unique(L.begin(), L.end()), L.end());
    }
    std::vector<TSplitAt> OnEdge[3];
    ForEachKept([&](size_t Group, size_t t, const TTrigA& T) {
      const std::array<TAffineVector, 3> C = CornerPositions(FMesh, T);
      if (!VectorIsFinite(C[0]) || !VectorIsFinite(C[1]) || !VectorIsFinite(C[2])) return;
      for (std::vector<TSplitAt>& L : OnEdge) L.clear();
      bool Any = false;
      Cells.ForNear(C, Tolerance(C[0], C[1], C[2]), [&](int32_t q) {
        if (q == T.P0 || q == T.P1 || q == T.P2) return;
        for (int k = 0; k < 3; ++k) {
          TSplitAt At{q, 0, 0, q};
          if (OnEdgeInside(Position(q), C[static_cast<size_t>(k)],
                           C[static_cast<size_t>((k + 1) % 3)], At)) {
            OnEdge[k].push_back(At);
            Any = true;
          }
        }
      });
      if (!Any) return;
      for (int k = 0; k < 3; ++k) {
        std::vector<TSplitAt>& L = OnEdge[k];
        std::sort(L.begin(), L.end(),
                  [](const TSplitAt& a, const TSplitAt& b) { return a.Along < b.Along; });
        KeepOnePerPlace(C[static_cast<size_t>(k)], C[static_cast<size_t>((k + 1) % 3)], L);
        TakeOwnSide(T.Corner(k), T.Corner((k + 1) % 3), L, Linked, Copies);
      }
      // A point on two edges is one corner of the pieces: on the second edge it takes the
      // point (or copy) of the first, which the triangle beside that edge then shares.
      for (int k = 1; k < 3; ++k)
        for (TSplitAt& At : OnEdge[k])
          for (int Earlier = 0; Earlier < k; ++Earlier)
            for (const TSplitAt& Seen : OnEdge[Earlier])
              if (Seen.Source == At.Source && Seen.Point != At.Point) {
                if (At.Point != At.Source) {
                  const uint64_t Edge = EdgeKey(T.Corner(k), T.Corner((k + 1) % 3));
                  Copies[{At.Source, Edge}] = Seen.Point;
                }
                At.Point = Seen.Point;
              }
      SplitThrough(Group, t, T, OnEdge);
    });
  }

  // Cut triangles go, and unless nothing is to be cut away, the back pieces with them.
  void RemoveCutAndBack() {
    std::vector<TTrigA>& Tr = Triangles();
    const bool KeepBack = FSettings.Mode == TPrimCutMode::DontCut;
    size_t To = 0;
    for (size_t i = 0; i < Tr.size(); ++i) {
      const bool Gone = (i < FIsCut.size() && FIsCut[i]) || (i < FIsFlat.size() && FIsFlat[i]) ||
                        (!KeepBack && i < FIsBack.size() && FIsBack[i]);
      if (!Gone) Tr[To++] = Tr[i];
    }
    Tr.resize(To);
  }

 private:
  // A copy of the nearest corner (its bone, weights and animation entries) at P, unselected;
  // in every animation frame at P's weights W of the corners there.
  int32_t NewPoint(const std::array<int32_t, 3>& I, const TAffineVector& P,
                   const TCornerWeights& W) {
    const int32_t n =
        NewCutPoint(FMesh, I[static_cast<size_t>(NearestCorner(FMesh, I, P))], P, {I, W});
    FMesh.Points[static_cast<size_t>(n)].Selected = 0;
    return n;
  }

  // The cell of the grid of cut points on edges, of the size of the sharing distance.
  uint64_t CellKey(const TAffineVector& P) const {
    uint64_t Key = 0;
    for (size_t c = 0; c < 3; ++c)
      Key = Key * 0x9E3779B97F4A7C15ull +
            static_cast<uint64_t>(static_cast<int64_t>(std::floor(double{P[c]} / FCell)));
    return Key;
  }

  // A cut end P on the edge From-To where no point was made on that edge yet may lie where a
  // point was made on an edge along the same line: one that shares an end with it (the same
  // surface, split otherwise by earlier cuts), whose point the end takes, or a copy of the edge
  // along a seam (other points at the same places), cut on the other side with its own
  // rounding, whose place it takes exactly so that the two sides meet there. The point taken,
  // or -1.
  int32_t MadeOnTwin(int32_t From, int32_t To, const TTrigA& T, int32_t Other,
                     TAffineVector& P) const {
    if (!VectorIsFinite(P)) return -1;
    const TAffineVector A = Position(From), B = Position(To);
    float Nearest = kSharedEnd * Scale({P});
    const float Reach = kOnEdge * Scale({A, B});
    const TAffineVector Was = P;
    int32_t Taken = -1;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const TAffineVector Q{Was[0] + static_cast<float>(dx) * FCell,
                                Was[1] + static_cast<float>(dy) * FCell,
                                Was[2] + static_cast<float>(dz) * FCell};
          const auto It = FOnEdges.find(CellKey(Q));
          if (It == FOnEdges.end()) continue;
          for (const TMadeOnEdge& Made : It->second) {
            const int32_t n = Made.Point;
            if (n == Other || n == T.P0 || n == T.P1 || n == T.P2) continue;
            const TAffineVector At = Position(n);
            const float D = VectorDistance(At, Was);
            if (!(D <= Nearest) || !(DistanceToSegment(At, A, B) <= Reach)) continue;
            Nearest = D;
            P = At;
            const bool Shared =
                Made.From == From || Made.From == To || Made.To == From || Made.To == To;
            Taken = Shared ? n : -1;
          }
        }
    return Taken;
  }

  TAffineVector Position(int32_t p) const {
    return FMesh.Points[static_cast<size_t>(p)].Position();
  }

  // The largest coordinate of the points, at least 1: the tolerances grow with it.
  static float Scale(std::initializer_list<TAffineVector> Points) {
    float Largest = 1;
    for (const TAffineVector& P : Points)
      for (size_t c = 0; c < 3; ++c) Largest = std::max(Largest, std::fabs(P[c]));
    return Largest;
  }

  // The edge of the triangle with corners C that the cut's end P lies on: the edge the pair test
  // found it on (Found), else the nearest one when it lies within reach of one; -1 for an end
  // inside the triangle or at a corner (the pieces take the corner there).
  static int EdgeOfEnd(const std::array<TAffineVector, 3>& C, const TAffineVector& P, int Found) {
    for (const TAffineVector& Corner : C)
      if (!(SumOfDifferences(P, Corner) >= kCornerMatch)) return -1;
    if (Found >= 0) return Found;
    int Best = -1;
    float Nearest = kOnEdge * Scale({C[0], C[1], C[2]});
    for (size_t k = 0; k < 3; ++k) {
      const float D = DistanceToSegment(P, C[k], C[(k + 1) % 3]);
      if (D <= Nearest) {
        Best = static_cast<int>(k);
        Nearest = D;
      }
    }
    return Best;
  }

  // The whole edge (EdgeKey) that edge Key is a part of, between its ends and cut points, or
  // Key itself.
  uint64_t WholeEdge(uint64_t Key) const {
    for (auto It = FWhole.find(Key); It != FWhole.end(); It = FWhole.find(Key)) Key = It->second;
    return Key;
  }

  // A cut point on a triangle's edge: the point (or its copy across a seam), its place along
  // the edge (0 at its first corner, 1 at its second) and its distance from the edge.
  struct TSplitAt {
    int32_t Point;
    double Along;
    double Distance;
    // The cut point that Point is or copies.
    int32_t Source;
  };

  // Calls F(face group, index, triangle) for each triangle that stays: every triangle of every
  // face group with three different valid corners, apart from the cut and dropped triangles of
  // the face group cut. Triangles F appends are not visited.
  template <class F>
  void ForEachKept(F&& Visit) {
    for (size_t g = 0; g < FMesh.FaceG.size(); ++g) {
      const size_t Count = FMesh.FaceG[g].FgTrig.size();
      for (size_t t = 0; t < Count; ++t) {
        const TTrigA T = FMesh.FaceG[g].FgTrig[t];
        if (g == FFace && (FIsCut[t] || FIsFlat[t])) continue;
        if (!CornersValid(FMesh, T) || T.P0 == T.P1 || T.P1 == T.P2 || T.P0 == T.P2) continue;
        Visit(g, t, T);
      }
    }
  }

  static float Tolerance(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C) {
    return kOnEdge * Scale({A, B, C});
  }

  // Whether P lies on the edge A-B, farther than the tolerance from both ends; its place and
  // distance go to At. The tolerance is the edge's own, so that the triangles on both sides of
  // an edge agree.
  static bool OnEdgeInside(const TAffineVector& P, const TAffineVector& A, const TAffineVector& B,
                           TSplitAt& At) {
    const float Reach = kOnEdge * Scale({A, B});
    if (!(VectorDistance(P, A) > Reach) || !(VectorDistance(P, B) > Reach)) return false;
    const TAffineVector D = VectorSubtract(B, A);
    const double L = double{D[0]} * D[0] + double{D[1]} * D[1] + double{D[2]} * D[2];
    const TAffineVector V = VectorSubtract(P, A);
    const double u = (double{V[0]} * D[0] + double{V[1]} * D[1] + double{V[2]} * D[2]) / L;
    if (!(u > 0 && u < 1)) return false;
    const double Distance = VectorDistance(P, VectorAdd(A, VectorScale(D, static_cast<float>(u))));
    if (!(Distance <= Reach)) return false;
    At.Along = u;
    At.Distance = Distance;
    return true;
  }

  // A triangle without area: two corners at one place, or a corner on the opposite edge.
  bool Flat(const TTrigA& T) const {
    if (T.P0 == T.P1 || T.P1 == T.P2 || T.P0 == T.P2) return true;
    const std::array<TAffineVector, 3> C = CornerPositions(FMesh, T);
    for (size_t k = 0; k < 3; ++k) {
      const TAffineVector &A = C[k], &B = C[(k + 1) % 3], &Opposite = C[(k + 2) % 3];
      if (!(VectorDistance(A, B) > kOnEdge * Scale({A, B}))) return true;
      TSplitAt At{-1, 0, 0, -1};
      if (OnEdgeInside(Opposite, A, B, At)) return true;
    }
    return false;
  }

  // Of points along the edge A-B closer to each other than the tolerance, the one nearest to
  // the edge stays: the triangle beside the edge has it as a corner and the others at its
  // place, too close to split its edges there.
  void KeepOnePerPlace(const TAffineVector& A, const TAffineVector& B, std::vector<TSplitAt>& L) {
    const float Reach = kOnEdge * Scale({A, B});
    size_t Kept = 0;
    for (size_t i = 0; i < L.size(); ++i) {
      if (Kept > 0 &&
          !(VectorDistance(Position(L[i].Point), Position(L[Kept - 1].Point)) > Reach)) {
        if (L[i].Distance < L[Kept - 1].Distance) L[Kept - 1] = L[i];
        continue;
      }
      L[Kept++] = L[i];
    }
    L.resize(Kept);
  }

  // The points of L (sorted along the edge From-To) that belong to the edge's side: linked to
  // its ends, or to such a point, by a triangle. The others were made on another side of a
  // seam (other points at the same places): they are replaced by their copies for this edge.
  void TakeOwnSide(int32_t From, int32_t To, std::vector<TSplitAt>& L,
                   const std::unordered_map<int32_t, std::vector<int32_t>>& Linked,
                   std::map<std::pair<int32_t, uint64_t>, int32_t>& Copies) {
    if (L.empty()) return;
    std::vector<int32_t> Own{From, To};
    std::vector<bool> IsOwn(L.size(), false);
    for (bool Grew = true; Grew;) {
      Grew = false;
      for (size_t i = 0; i < L.size(); ++i) {
        if (IsOwn[i]) continue;
        const auto It = Linked.find(L[i].Point);
        if (It == Linked.end()) continue;
        for (const int32_t p : Own)
          if (std::binary_search(It->second.begin(), It->second.end(), p)) {
            IsOwn[i] = Grew = true;
            Own.push_back(L[i].Point);
            break;
          }
      }
    }
    const uint64_t Edge = EdgeKey(From, To);
    for (size_t i = 0; i < L.size(); ++i) {
      if (IsOwn[i]) continue;
      const int32_t q = L[i].Point;
      const auto Made = Copies.find({q, Edge});
      if (Made != Copies.end()) {
        L[i].Point = Made->second;
        continue;
      }
      const double u = L[i].Along;
      const int32_t Copy =
          NewCutPoint(FMesh, u < 0.5 ? From : To, Position(q), {{From, To, -1}, {1 - u, u, 0}});
      if (Copy < 0) continue;
      FMesh.Points[static_cast<size_t>(Copy)].Selected =
          FMesh.Points[static_cast<size_t>(q)].Selected;
      Copies.emplace(std::make_pair(q, Edge), Copy);
      L[i].Point = Copy;
    }
  }

  // Splits triangle t of face group Group (T) through the points on its edges: along each edge
  // in turn, the piece that holds it becomes a fan from its opposite corner. The first piece
  // takes the triangle's place, the others are appended with its flags (and, in the face group
  // cut, its lists).
  void SplitThrough(size_t Group, size_t t, const TTrigA& T,
                    const std::vector<TSplitAt> (&OnEdge)[3]) {
    struct TCorner {
      int32_t P;
      std::array<int32_t, 2> Tex;
    };
    using TPiece = std::array<TCorner, 3>;
    std::vector<TPiece> Pieces(1);
    for (int k = 0; k < 3; ++k)
      Pieces[0][static_cast<size_t>(k)] = {T.Corner(k), {T.TexInd[0][k], T.TexInd[1][k]}};
    std::vector<bool> Gone(1, false);
    // The piece with the edge From-To (Pieces.size() for none), and the edge's first corner.
    const auto Holder = [&](int32_t From, int32_t To, size_t& j) {
      for (size_t p = 0; p < Pieces.size(); ++p)
        for (size_t c = 0; c < 3; ++c)
          if (!Gone[p] && Pieces[p][c].P == From && Pieces[p][(c + 1) % 3].P == To) {
            j = c;
            return p;
          }
      return Pieces.size();
    };
    // Splits the piece that holds the edge From-To through the points L[First, Last) of edge k
    // (all between From and To) as a fan from its opposite corner. One of the points may be
    // that corner: a point near a corner between two edges with a small angle lies on both, and
    // the fan along the first edge left a piece between it, the corner and the second edge.
    // That piece has no area: it goes, and the points on either side of the corner split the
    // pieces' edges between it and the ends.
    const std::function<void(int, int32_t, int32_t, size_t, size_t)> Insert =
        [&](int k, int32_t From, int32_t To, size_t First, size_t Last) {
          size_t j = 0;
          const size_t Piece = Holder(From, To, j);
          if (Piece == Pieces.size() || First >= Last) return;
          const TPiece Held = Pieces[Piece];
          const TCorner Opposite = Held[(j + 2) % 3];
          const std::vector<TSplitAt>& L = OnEdge[k];
          for (size_t i = First; i < Last; ++i)
            if (L[i].Point == Opposite.P) {
              Gone[Piece] = true;
              Insert(k, From, Opposite.P, First, i);
              Insert(k, Opposite.P, To, i + 1, Last);
              return;
            }
          std::vector<TCorner> Run{Held[j]};
          for (size_t i = First; i < Last; ++i) {
            TCornerWeights W{0, 0, 0};
            W[static_cast<size_t>(k)] = 1 - L[i].Along;
            W[static_cast<size_t>((k + 1) % 3)] = L[i].Along;
            int32_t Tex[2];
            CutTexturePoints(FMesh, T, W, FFinder, Tex);
            // A layer without valid indices keeps the triangle's own, of the nearer end.
            const int Nearer = L[i].Along < 0.5 ? k : (k + 1) % 3;
            for (int Layer = 0; Layer < 2; ++Layer)
              if (Tex[Layer] < 0) Tex[Layer] = T.TexInd[Layer][Nearer];
            Run.push_back({L[i].Point, {Tex[0], Tex[1]}});
          }
          Run.push_back(Held[(j + 1) % 3]);
          Pieces[Piece] = {Run[0], Run[1], Opposite};
          for (size_t r = 1; r + 1 < Run.size(); ++r) {
            Pieces.push_back({Run[r], Run[r + 1], Opposite});
            Gone.push_back(false);
          }
        };
    for (int k = 0; k < 3; ++k) Insert(k, T.Corner(k), T.Corner((k + 1) % 3), 0, OnEdge[k].size());
    std::vector<TTrigA>& Tr = FMesh.FaceG[Group].FgTrig;
    bool First = true;
    for (size_t p = 0; p < Pieces.size(); ++p) {
      if (Gone[p]) continue;
      TTrigA New = T;
      for (int c = 0; c < 3; ++c) {
        const TCorner& Corner = Pieces[p][static_cast<size_t>(c)];
        New.SetCorner(c, Corner.P);
        New.TexInd[0][c] = Corner.Tex[0];
        New.TexInd[1][c] = Corner.Tex[1];
      }
      if (First) {
        Tr[t] = New;
        First = false;
        continue;
      }
      Tr.push_back(New);
      if (Group != FFace) continue;
      FUsed.push_back(FUsed[t]);
      FIsCut.push_back(false);
      FIsBack.push_back(FIsBack[t]);
      FIsFlat.push_back(false);
    }
  }

  // Whether P lies on the segment A-B, away from its ends.
  static bool OnSegment(const TAffineVector& P, const TAffineVector& A, const TAffineVector& B) {
    const TAffineVector D = VectorSubtract(B, A);
    const double L = double{D[0]} * D[0] + double{D[1]} * D[1] + double{D[2]} * D[2];
    const TAffineVector V = VectorSubtract(P, A);
    const double u = (double{V[0]} * D[0] + double{V[1]} * D[1] + double{V[2]} * D[2]) / L;
    if (!(u > 0 && u < 1)) return false;
    return VectorDistance(P, VectorAdd(A, VectorScale(D, static_cast<float>(u)))) <=
           kOnEdge * Scale({A, B});
  }

  // Point N lies on edge Whole (once).
  void AddMade(uint64_t Whole, int32_t N) {
    std::vector<int32_t>& Made = FMadeOn[Whole];
    if (std::find(Made.begin(), Made.end(), N) == Made.end()) Made.push_back(N);
  }

  // Point N lies on the edge From-To: it goes to the points of its whole edge, and the two parts
  // on either side of N are parts of that edge. A part that was taken for a whole edge of its
  // own (a cut made it before) joins it with its points; one that is a part of another edge
  // already stays there (a short part lies along both).
  void AddMade(int32_t From, int32_t N, int32_t To) {
    const uint64_t Whole = WholeEdge(EdgeKey(From, To));
    AddMade(Whole, N);
    for (const uint64_t Part : {EdgeKey(From, N), EdgeKey(N, To)}) {
      if (Part == Whole || FWhole.count(Part)) continue;
      FWhole[Part] = Whole;
      const auto Made = FMadeOn.find(Part);
      if (Made == FMadeOn.end()) continue;
      const std::vector<int32_t> Points = std::move(Made->second);
      FMadeOn.erase(Made);
      for (const int32_t p : Points) AddMade(Whole, p);
    }
  }

  // The point made on edge Whole nearest to P within the sharing distance, other than T's
  // corners and Other; -1 for none.
  int32_t MadeNear(uint64_t Whole, const TTrigA& T, const TAffineVector& P, int32_t Other) const {
    const auto It = FMadeOn.find(Whole);
    if (It == FMadeOn.end()) return -1;
    float Nearest = kSharedEnd * Scale({P});
    int32_t Found = -1;
    for (const int32_t n : It->second) {
      if (n == Other || n == T.P0 || n == T.P1 || n == T.P2) continue;
      const float D = VectorDistance(Position(n), P);
      if (D <= Nearest) {
        Nearest = D;
        Found = n;
      }
    }
    return Found;
  }

  // The texture point of each layer at W, texture point 0 for a layer without valid indices.
  void TexturePoints(const TTrigA& T, const TCornerWeights& W, std::array<int32_t, 2>& Out) {
    int32_t Tex[2];
    CutTexturePoints(FMesh, T, W, FFinder, Tex);
    for (size_t L = 0; L < 2; ++L) Out[L] = std::max(Tex[L], 0);
  }

  void AddPieces(const std::vector<TAffineVector>& Pieces, const TTrigA& T,
                 const std::array<TAffineVector, 3>& C, const std::array<TAffineVector, 2>& E,
                 const std::array<int32_t, 2>& N, const std::array<std::array<int32_t, 2>, 2>& NTex,
                 const std::vector<int32_t>& Used, bool Back) {
    for (size_t p = 0; p + 2 < Pieces.size(); p += 3) {
      TTrigA New;
      New.SmoothGroups = T.SmoothGroups;
      New.Selected = T.Selected;
      for (int j = 0; j < 3; ++j) {
        const TAffineVector& Q = Pieces[p + static_cast<size_t>(j)];
        int k = 0;
        while (k < 3 && !(SumOfDifferences(Q, C[static_cast<size_t>(k)]) < kCornerMatch)) ++k;
        if (k < 3) {
          New.SetCorner(j, T.Corner(k));
          for (int L = 0; L < 2; ++L) New.TexInd[L][j] = T.TexInd[L][k];
          continue;
        }
        size_t e = 0;
        while (e < 2 && !(SumOfDifferences(Q, E[e]) < kCornerMatch)) ++e;
        if (e == 2) e = 0;
        New.SetCorner(j, N[e]);
        for (int L = 0; L < 2; ++L) New.TexInd[L][j] = NTex[e][static_cast<size_t>(L)];
      }
      Triangles().push_back(New);
      FUsed.push_back(Used);
      FIsCut.push_back(false);
      FIsBack.push_back(Back);
    }
  }

  TMeshA& FMesh;
  size_t FFace;
  const TPrimCutSettings& FSettings;
  TUndoPointOnce FUndo;
  TTexturePointFinder FFinder;
  // Per triangle of the face group: the primitive triangles that cut it or its ancestors, and
  // whether it was cut or is a back piece.
  std::vector<std::vector<int32_t>> FUsed;
  std::vector<bool> FIsCut, FIsBack;
  // The cut points made on edges by the grid cell of their place, and the cell's size: the
  // largest sharing distance of the face group's points.
  struct TMadeOnEdge {
    int32_t Point, From, To;
  };
  std::unordered_map<uint64_t, std::vector<TMadeOnEdge>> FOnEdges;
  float FCell;
  // The pieces without area that the closing step dropped.
  std::vector<bool> FIsFlat;
  // The point and triangle counts at the start: points from the first on are the cut's own,
  // triangles from the first on its pieces.
  size_t FFirstPoint, FFirstPiece;
  // The points cut on each edge of the triangles at the start (by EdgeKey; an edge made by a cut
  // counts as such an edge too), and for each part of one, between its ends and those points,
  // the whole edge.
  std::unordered_map<uint64_t, std::vector<int32_t>> FMadeOn;
  std::unordered_map<uint64_t, uint64_t> FWhole;
};

}  // namespace

int16_t NearestCornerBone(const TMeshA& Mesh, int32_t I0, int32_t I1, int32_t I2,
                          const TAffineVector& Position) {
  const std::array<int32_t, 3> I{I0, I1, I2};
  const int32_t Winner = I[static_cast<size_t>(NearestCorner(Mesh, I, Position))];
  // All three outside the points: the last one wins the tie but has no bone.
  return ValidPoint(Mesh, Winner) ? Mesh.Points[static_cast<size_t>(Winner)].Bone : int16_t{0};
}

TPrimCutResult CutFaceGroupWithPrimitive(TMeshA& Mesh, int32_t Face, const TMeshA& Cutter,
                                         const TPrimCutSettings& Settings, TEditorHost& Host,
                                         TUndoA* Undo) {
  TPrimCutResult Result;
  if (Face < 0 || static_cast<size_t>(Face) >= Mesh.FaceG.size() || Cutter.FaceG.empty())
    return Result;
  int64_t Watch = MonotonicMs();
  const size_t P0 = Mesh.Points.size();
  const size_t T0 = Mesh.FaceG[static_cast<size_t>(Face)].FgTrig.size();

  // The primitive where the box puts it; only its triangles of valid corners cut.
  std::vector<TAffineVector> Placed;
  Placed.reserve(Cutter.Points.size());
  for (const TPointA& P : Cutter.Points)
    Placed.push_back(PlacePrimitivePoint(P.Position(), Settings.Placement));
  struct TCutter {
    int32_t Index;
    std::array<TAffineVector, 3> B;
    TBox Box;
  };
  std::vector<TCutter> Cutters;
  TBox All{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
  const std::vector<TTrigA>& CutterTrig = Cutter.FaceG[0].FgTrig;
  for (size_t s = 0; s < CutterTrig.size(); ++s) {
    const TTrigA& T = CutterTrig[s];
    if (!CornersValid(Cutter, T)) continue;
    TCutter c{static_cast<int32_t>(s),
              {Placed[static_cast<size_t>(T.P0)], Placed[static_cast<size_t>(T.P1)],
               Placed[static_cast<size_t>(T.P2)]},
              {}};
    c.Box = BoxOf(c.B[0], c.B[1], c.B[2]);
    for (size_t k = 0; k < 3; ++k) {
      All.Min[k] = std::min(All.Min[k], c.Box.Min[k]);
      All.Max[k] = std::max(All.Max[k], c.Box.Max[k]);
    }
    Cutters.push_back(c);
  }

  std::vector<TBox> Boxes;
  for (const TCutter& c : Cutters) Boxes.push_back(c.Box);
  const TBoxCells Near(Boxes, All);
  std::vector<size_t> Nearby;
  const size_t Limit = T0 + static_cast<size_t>(std::max(Settings.GrowthLimit, 0));
  TCutRun Run(Mesh, Face, Settings, Undo);
  std::string Status = "Please wait ! ";
  TInters R;
  for (size_t Start = 0;;) {
    Status += "\xCB\x9C";  // a pass mark
    Host.StatusTextNow(3, Status);
    if (MonotonicMs() - Watch > Settings.TimeOutMs) {
      if (Host.ConfirmYesNo("Time out. Terminate?")) break;
      Watch = MonotonicMs();
    }
    const size_t Tp = Run.Triangles().size();
    Run.Prepare(Tp);
    for (size_t t = Start; t < Tp; ++t) {
      const TTrigA T = Run.Triangles()[t];
      if (!CornersValid(Mesh, T) || Run.IsCut(t) || Run.IsFlatPiece(t)) continue;
      const TAffineVector A0 = Mesh.Points[static_cast<size_t>(T.P0)].Position(),
                          A1 = Mesh.Points[static_cast<size_t>(T.P1)].Position(),
                          A2 = Mesh.Points[static_cast<size_t>(T.P2)].Position();
      const TBox Box = BoxOf(A0, A1, A2);
      if (!Overlap(Box, All)) continue;
      // In index order, so that the first primitive triangle that cuts is the one used.
      Near.Find(Box, Nearby);
      for (const size_t i : Nearby) {
        const TCutter& c = Cutters[i];
        if (!Overlap(Box, c.Box) || Run.UsedBy(t, c.Index)) continue;
        SetIntersTriangles(R, A0, A1, A2, c.B[0], c.B[1], c.B[2]);
        if (!IntersectTrianglePair(R, 2, 0, false)) continue;
        Run.CutTriangle(t, c.Index, R);
        break;
      }
    }
    Start = T0;
    const size_t Now = Run.Triangles().size();
    if (Now == Tp) break;
    if (Now > Limit) break;
  }
  Result.TooBig = Run.Triangles().size() > Limit;
  Run.CloseAtCutPoints();
  Run.RemoveCutAndBack();
  Result.Cut = Run.Cut();
  Result.AddedPoints =
      static_cast<int32_t>(static_cast<int64_t>(Mesh.Points.size()) - static_cast<int64_t>(P0));
  Result.AddedTriangles =
      static_cast<int32_t>(static_cast<int64_t>(Run.Triangles().size()) - static_cast<int64_t>(T0));
  return Result;
}

bool CutWithPrimitive(const TPrimCutRequest& Request, TMsEdit& Ed, TVexmoElements& Elements,
                      TMeshA& Scratch) {
  TEditorHost& Host = Ed.Host();
  TModelState& Model = Ed.Model();
  if (!Ed.Guard(true, true)) return false;
  const int32_t Type = Request.Type;
  if (Type < 0 || Type >= PrimitiveTypeCount || Type == static_cast<int32_t>(TPrimType::Text) ||
      Type == static_cast<int32_t>(TPrimType::LOD)) {
    Host.Beep();
    return false;
  }
  TMeshA& Mesh = Model.MeshA1[static_cast<size_t>(Model.MeshCur)];
  // A proxy's points are made from its spline: there is nothing of its own to cut.
  if (Mesh.MeshType == mtProxy) {
    Host.Beep();
    return false;
  }

  ClearPrimScratchMesh(Scratch);
  const bool KeptRecordUndo = Elements.RecordUndo;
  Elements.RecordUndo = false;
  bool Built = false;
  try {
    Built = Elements.BuildPrimitive(Type, Scratch, 0, Request.Params, true, Request.YUp);
  } catch (...) {
    Elements.RecordUndo = KeptRecordUndo;
    throw;
  }
  Elements.RecordUndo = KeptRecordUndo;
  if (!Built || Scratch.Points.empty() || Scratch.FaceG.empty() ||
      Scratch.FaceG[0].FgTrig.empty()) {
    Host.Beep();
    return false;
  }

  Host.StatusText(3, "Please wait ! ");
  const TPrimCutResult R = CutFaceGroupWithPrimitive(Mesh, Model.FaceCur, Scratch, Request.Settings,
                                                     Host, &Ed.Doc().Undo);
  std::string Suffix;
  if (R.TooBig) {
    Suffix = "   Warning ! Too big!";
    Host.Beep();
  }
  if (!R.Cut) {
    Host.StatusText(3, "Error! Nothing to cut.");
    return false;
  }
  FinishPrimitiveCopy(Ed, {R.AddedPoints, R.AddedTriangles}, " " + Suffix);
  return true;
}
