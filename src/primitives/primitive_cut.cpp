#include "primitives/primitive_cut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "model/cut_triangulation.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/exact_geometry.h"
#include "model/mesh_helpers.h"
#include "model/triangle_splitting.h"
#include "model/triangle_subdivision.h"
#include "model/undo_history.h"
#include "primitives/vexmo_elements.h"

namespace {

struct TBox {
  TAffineVector Min, Max;
};

TBox BoxOf(const std::array<TAffineVector, 3>& C) {
  TBox R;
  for (size_t k = 0; k < 3; ++k) {
    R.Min[k] = std::min({C[0][k], C[1][k], C[2][k]});
    R.Max[k] = std::max({C[0][k], C[1][k], C[2][k]});
  }
  return R;
}

bool Overlap(const TBox& A, const TBox& B) {
  for (size_t k = 0; k < 3; ++k)
    if (A.Max[k] < B.Min[k] || B.Max[k] < A.Min[k]) return false;
  return true;
}

bool Inside(const TAffineVector& P, const TBox& B) {
  for (size_t k = 0; k < 3; ++k)
    if (!(P[k] >= B.Min[k] && P[k] <= B.Max[k])) return false;
  return true;
}

// The box grown by a few float steps of its coordinates.
TBox Grown(TBox B) {
  for (size_t k = 0; k < 3; ++k) {
    const float Step = std::max(std::fabs(B.Min[k]), std::fabs(B.Max[k])) * 0x1p-16f + 1e-30f;
    B.Min[k] -= Step;
    B.Max[k] += Step;
  }
  return B;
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

// A place as the key of the points there (-0 and 0 are one place).
using TPlace = std::array<float, 3>;

TPlace PlaceOf(const TAffineVector& P) {
  return {P[0] + 0.0f, P[1] + 0.0f, P[2] + 0.0f};
}

// The edges between the same two places (a seam's copies, the face groups' shared edges), as
// one key: the lower place first.
struct TPlacePair {
  TPlace A, B;
  bool operator==(const TPlacePair&) const = default;
};

TPlacePair PairOf(const TAffineVector& P, const TAffineVector& Q) {
  const TPlace A = PlaceOf(P), B = PlaceOf(Q);
  return A < B ? TPlacePair{A, B} : TPlacePair{B, A};
}

struct TPlaceHash {
  size_t operator()(const TPlace& P) const {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (const float c : P) {
      uint32_t Bits = 0;
      std::memcpy(&Bits, &c, sizeof Bits);
      h = (h ^ Bits) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
    }
    return static_cast<size_t>(h);
  }
  size_t operator()(const TPlacePair& P) const { return (*this)(P.A) * 31 + (*this)(P.B); }
};

// Whether the triangles of Mesh's face group 0 at the places Placed close a surface (every edge
// between two places run as often one way as the other) around some volume, and whether they
// face inwards (the volume is negative).
bool ClosedSurface(const TMeshA& Mesh, const std::vector<TAffineVector>& Placed, bool& Inward) {
  std::unordered_map<TPlacePair, int32_t, TPlaceHash> Runs;
  double Volume = 0, Size = 0;
  for (const TTrigA& T : Mesh.FaceG[0].FgTrig) {
    if (!CornersValid(Mesh, T)) continue;
    const std::array<TAffineVector, 3> P{Placed[static_cast<size_t>(T.P0)],
                                         Placed[static_cast<size_t>(T.P1)],
                                         Placed[static_cast<size_t>(T.P2)]};
    for (size_t k = 0; k < 3; ++k) {
      if (!VectorIsFinite(P[k])) return false;
      const TPlace A = PlaceOf(P[k]), B = PlaceOf(P[(k + 1) % 3]);
      if (A != B) Runs[PairOf(P[k], P[(k + 1) % 3])] += A < B ? 1 : -1;
    }
    const auto D = [&](size_t k, size_t c) { return double{P[k][c]}; };
    const double Six = D(0, 0) * (D(1, 1) * D(2, 2) - D(1, 2) * D(2, 1)) -
                       D(0, 1) * (D(1, 0) * D(2, 2) - D(1, 2) * D(2, 0)) +
                       D(0, 2) * (D(1, 0) * D(2, 1) - D(1, 1) * D(2, 0));
    Volume += Six;
    Size += std::fabs(Six);
  }
  if (Runs.empty()) return false;
  for (const auto& Run : Runs)
    if (Run.second != 0) return false;
  Inward = Volume < 0;
  return std::fabs(Volume) > 1e-6 * Size;
}

// One run of the cut over one face group. Every crossing of a triangle of the face group with a
// primitive triangle is found once and held exactly; the points where crossings meet the edges
// between two places are gathered per place pair, put in order along the edge and made one
// where they are one place, before any triangle is split. Then each crossed triangle is split
// along its crossings through those points, and every other triangle of the mesh with points on
// its edges (beside a cut, in any face group, or across a seam) through them: the triangles on
// both sides of an edge meet at the same points, so a closed surface stays closed.
class TCutRun {
 public:
  // Every point of the cut lies on the primitive, inside its box Near; Closed: the primitive
  // when it is a closed surface.
  TCutRun(TMeshA& Mesh, int32_t Face, const TPrimCutSettings& Settings, TEditorHost& Host,
          TUndoA* Undo, int64_t& Watch, const TBox& Near, const TClosedCutter* Closed)
      : FMesh(Mesh),
        FFace(static_cast<size_t>(Face)),
        FSettings(Settings),
        FHost(Host),
        FWatch(Watch),
        FUndo(Undo, "Cut current facegroup"),
        FFinder(0.0001f),
        FNear(Grown(Near)),
        FClosed(Closed) {}

  std::vector<TTrigA>& Triangles() { return FMesh.FaceG[FFace].FgTrig; }
  bool Cut() const { return FUndo.Added(); }
  bool TooBig() const { return FTooBig; }

  // Whether the user stopped the run: asked when the time-out has passed since the start or
  // since the user chose to go on; once stopped, the run cuts no more.
  bool Stop() {
    if (FStopped) return true;
    if (MonotonicMs() - FWatch <= FSettings.TimeOutMs) return false;
    if (FHost.ConfirmYesNo("Time out. Terminate?")) return FStopped = true;
    FWatch = MonotonicMs();
    return false;
  }

  // The crossings of triangle t of the face group (Tri) with the primitive triangles Nearby
  // (their planes by Plane); their ends on the triangle's edges join the edges' points.
  template <class F>
  void Cross(size_t t, const TExactPlane& Tri, const std::vector<size_t>& Nearby, const F& Plane) {
    TCrossed Crossed;
    Crossed.Triangle = t;
    for (const size_t s : Nearby) {
      TSegment Seg;
      Seg.Plane = Plane(s);
      if (!CrossTriangles(Tri, Seg.Plane, Seg.Ends)) continue;
      for (size_t e = 0; e < 2; ++e) {
        const int8_t k = Seg.Ends[e].Edge;
        if (k < 0) continue;
        const TPlacePair Key = PairOf(Tri.P[static_cast<size_t>(k)], Tri.P[(k + 1) % 3]);
        const auto [It, New] = FListOf.try_emplace(Key, static_cast<int32_t>(FLists.size()));
        if (New) FLists.push_back({Key, {}, {}, 0, false});
        TEdgeList& L = FLists[static_cast<size_t>(It->second)];
        Seg.List[e] = It->second;
        Seg.Found[e] = static_cast<int32_t>(L.Points.size());
        L.Points.push_back(Seg.Ends[e].Point);
      }
      Crossed.Segments.push_back(std::move(Seg));
    }
    if (!Crossed.Segments.empty()) FCrossed.push_back(std::move(Crossed));
  }

  // Puts the points of each edge in order along it, one per place.
  void OrderEdgePoints() {
    int32_t Next = 0;
    for (TEdgeList& L : FLists) {
      const TAffineVector A = L.Key.A, B = L.Key.B;
      int Axis = 0;
      for (int k = 1; k < 3; ++k)
        if (std::fabs(double{B[static_cast<size_t>(k)]} - A[static_cast<size_t>(k)]) >
            std::fabs(double{B[static_cast<size_t>(Axis)]} - A[static_cast<size_t>(Axis)]))
          Axis = k;
      const int Towards = B[static_cast<size_t>(Axis)] > A[static_cast<size_t>(Axis)] ? 1 : -1;
      std::vector<int32_t> Order(L.Points.size());
      for (size_t i = 0; i < Order.size(); ++i) Order[i] = static_cast<int32_t>(i);
      const auto Before = [&](int32_t a, int32_t b) {
        return CompareCoordinate(L.Points[static_cast<size_t>(a)], L.Points[static_cast<size_t>(b)],
                                 Axis) *
                   Towards <
               0;
      };
      std::sort(Order.begin(), Order.end(), Before);
      std::vector<TExactPoint> Ordered;
      L.Canonical.assign(L.Points.size(), 0);
      for (size_t i = 0; i < Order.size(); ++i) {
        if (i == 0 || Before(Order[i - 1], Order[i]))
          Ordered.push_back(L.Points[static_cast<size_t>(Order[i])]);
        L.Canonical[static_cast<size_t>(Order[i])] = static_cast<int32_t>(Ordered.size()) - 1;
      }
      L.Points = std::move(Ordered);
      L.First = Next;
      Next += static_cast<int32_t>(L.Points.size());
      FEdgePoints.insert(FEdgePoints.end(), L.Points.begin(), L.Points.end());
    }
    FEdgePlaces.assign(FEdgePoints.size(), {});
    FEdgePlaced.assign(FEdgePoints.size(), false);
  }

  // Splits the crossed triangles along their crossings, in order, until the face group has
  // grown by more than the growth limit or the user stops the run. A triangle left whole is
  // split through the points on its edges only, as every other triangle is.
  void SplitCrossed() {
    const size_t Limit = static_cast<size_t>(std::max(FSettings.GrowthLimit, 0));
    size_t Grown = 0;
    TCutTriangulation Tri;
    for (size_t i = 0; i < FCrossed.size(); ++i) {
      if (Grown > Limit) {
        FTooBig = true;
        break;
      }
      if (i > 0 && i % 64 == 0 && !FStopped && Stop()) break;
      TCrossed& C = FCrossed[i];
      if (!Split(C, Tri)) continue;
      Grown += C.Pieces.size() - 1;
      C.Done = true;
      // Its edges' points split the triangles beyond them too; the points on edges of no split
      // triangle are left out.
      const std::array<TAffineVector, 3> P = CornerPositions(FMesh, Triangles()[C.Triangle]);
      for (size_t k = 0; k < 3; ++k) {
        const auto It = FListOf.find(PairOf(P[k], P[(k + 1) % 3]));
        if (It != FListOf.end()) FLists[static_cast<size_t>(It->second)].Used = true;
      }
    }
    FTooBig = FTooBig || Grown > Limit;
  }

  bool AnythingSplit() const {
    return std::any_of(FCrossed.begin(), FCrossed.end(), [](const TCrossed& C) { return C.Done; });
  }

  // Replaces the split triangles by their pieces (those the mode keeps), and splits every other
  // triangle through the points on its edges.
  void Apply() {
    FUndo.BeforeChange();
    std::vector<bool> Gone(Triangles().size(), false);
    for (const TCrossed& C : FCrossed) {
      if (!C.Done) continue;
      Gone[C.Triangle] = true;
      AddPieces(C);
    }
    SplitAtEdgePoints(Gone);
    std::vector<TTrigA>& Tr = Triangles();
    size_t To = 0;
    for (size_t i = 0; i < Tr.size(); ++i)
      if (i >= Gone.size() || !Gone[i]) Tr[To++] = Tr[i];
    Tr.resize(To);
  }

 private:
  // A crossing of a triangle of the face group with a primitive triangle: its ends (an end on
  // an edge: the edge's list and its place in it as found) and the primitive triangle's plane.
  struct TSegment {
    std::array<TCrossingEnd, 2> Ends;
    TExactPlane Plane;
    std::array<int32_t, 2> List{-1, -1}, Found{-1, -1};
  };
  // A triangle of the face group with its crossings, and once split, its pieces and what each
  // of their vertices is: a corner (0..2), then the points on its edges (their edge and number
  // among all edges' points), then the points inside it (from FirstInside on).
  struct TCrossed {
    size_t Triangle = 0;
    std::vector<TSegment> Segments;
    bool Done = false;
    std::vector<TCutTriangulation::TPiece> Pieces;
    std::vector<int8_t> EdgeOf;
    std::vector<int32_t> EdgePoint;
    size_t FirstInside = 0;
    std::vector<TExactPoint> Inside;
  };
  // The points found on the edges between two places; once in order, one per place from the
  // lower place on, numbered from First among all edges' points.
  struct TEdgeList {
    TPlacePair Key;
    std::vector<TExactPoint> Points;
    std::vector<int32_t> Canonical;
    int32_t First = 0;
    bool Used = false;
  };

  TAffineVector Position(int32_t p) const {
    return FMesh.Points[static_cast<size_t>(p)].Position();
  }

  // The points on the edge from place P to place Q, in order from P, by their numbers (with
  // OnlyUsed, none on an edge of no split triangle).
  std::vector<int32_t> EdgePointsFrom(const TAffineVector& P, const TAffineVector& Q,
                                      bool OnlyUsed = false) const {
    std::vector<int32_t> R;
    const TPlacePair Key = PairOf(P, Q);
    const auto It = FListOf.find(Key);
    if (It == FListOf.end()) return R;
    const TEdgeList& L = FLists[static_cast<size_t>(It->second)];
    if (OnlyUsed && !L.Used) return R;
    for (size_t i = 0; i < L.Points.size(); ++i) R.push_back(L.First + static_cast<int32_t>(i));
    if (PlaceOf(P) != Key.A) std::reverse(R.begin(), R.end());
    return R;
  }

  // Splits one crossed triangle; false when its crossings do not fit together (which exact
  // tests rule out), or when a closed primitive only touches it (every piece on one side: the
  // primitive lies in its plane or meets it along edges there), and it is then left whole.
  bool Split(TCrossed& C, TCutTriangulation& Tri) {
    const TTrigA T = Triangles()[C.Triangle];
    const std::array<TAffineVector, 3> P = CornerPositions(FMesh, T);
    std::array<std::vector<TExactPoint>, 3> OnEdges;
    C.EdgeOf.assign(3, -1);
    C.EdgePoint.assign(3, -1);
    for (size_t k = 0; k < 3; ++k)
      for (const int32_t n : EdgePointsFrom(P[k], P[(k + 1) % 3])) {
        OnEdges[k].push_back(FEdgePoints[static_cast<size_t>(n)]);
        C.EdgeOf.push_back(static_cast<int8_t>(k));
        C.EdgePoint.push_back(n);
      }
    C.FirstInside = C.EdgePoint.size();
    Tri.Reset({P}, OnEdges);
    const auto VertexOf = [&](const TSegment& S, size_t e) -> int32_t {
      const TCrossingEnd& End = S.Ends[e];
      if (End.Corner >= 0) return End.Corner;
      if (End.Edge < 0) return Tri.AddPoint(End.Point);
      const TEdgeList& L = FLists[static_cast<size_t>(S.List[e])];
      const int32_t n = L.First + L.Canonical[static_cast<size_t>(S.Found[e])];
      for (size_t v = 3; v < C.FirstInside; ++v)
        if (C.EdgePoint[v] == n) return static_cast<int32_t>(v);
      return -1;
    };
    for (const TSegment& S : C.Segments) {
      const int32_t A = VertexOf(S, 0), B = VertexOf(S, 1);
      if (A < 0 || B < 0 || !Tri.AddSegment(A, B, S.Plane)) return false;
    }
    C.Pieces = Tri.Pieces(FClosed);
    if (FClosed != nullptr && std::all_of(C.Pieces.begin(), C.Pieces.end(), [&](const auto& P) {
          return P.Side != 0 && P.Side == C.Pieces.front().Side;
        }))
      return false;
    C.Inside.clear();
    for (size_t v = C.FirstInside; v < Tri.VertexCount(); ++v)
      C.Inside.push_back(Tri.Vertex(static_cast<int32_t>(v)));
    return true;
  }

  // Where the edge point with number n lies (placed once, the same for every copy).
  TAffineVector EdgePlace(int32_t n) {
    const auto i = static_cast<size_t>(n);
    if (!FEdgePlaced[i]) {
      FEdgePlaces[i] = FreePlace(FEdgePoints[i].Rounded(), n);
      FEdgePlaced[i] = true;
    }
    return FEdgePlaces[i];
  }

  // Q, or the nearest float place to it that no other point holds, for the new point Owner
  // (an edge point's number, or a number from kInsideOwners on for a point inside a triangle).
  // Two points of the cut may lie closer than a float's step, or one beside a corner: each
  // keeps a place of its own, so that the places show the surface as the points make it
  // (copies across a seam share theirs).
  TAffineVector FreePlace(const TAffineVector& Q, int64_t Owner) {
    if (FTaken.empty())
      for (const TPointA& P : FMesh.Points)
        if (Inside(P.Position(), FNear)) FTaken.emplace(PlaceOf(P.Position()), -1);
    const auto Take = [&](const TAffineVector& At) {
      const auto [It, New] = FTaken.emplace(PlaceOf(At), Owner);
      return New || It->second == Owner;
    };
    if (!VectorIsFinite(Q) || Take(Q)) return Q;
    for (int Steps = 1; Steps <= 16; ++Steps)
      for (size_t k = 0; k < 3; ++k)
        for (const float Towards :
             {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()}) {
          TAffineVector At = Q;
          for (int i = 0; i < Steps; ++i) At[k] = std::nextafter(At[k], Towards);
          if (VectorIsFinite(At) && Take(At)) return At;
        }
    return Q;
  }

  // The place of Q along the edge from A to B: 0 at A, 1 at B.
  static double Along(const TAffineVector& A, const TAffineVector& B, const TAffineVector& Q) {
    size_t Axis = 0;
    for (size_t k = 1; k < 3; ++k)
      if (std::fabs(double{B[k]} - A[k]) > std::fabs(double{B[Axis]} - A[Axis])) Axis = k;
    const double u = (double{Q[Axis]} - A[Axis]) / (double{B[Axis]} - A[Axis]);
    return std::isfinite(u) ? std::clamp(u, 0.0, 1.0) : 0.5;
  }

  // The point of edge point n on the edge between points A and B: made once for that edge and
  // shared by every triangle on it (other points at the same places, across a seam, get a copy
  // of their own); it moves with the nearer end of the edge, as its copies do.
  int32_t EdgeVertex(int32_t A, int32_t B, int32_t n) {
    const auto [It, New] = FEdgeVertices.try_emplace({EdgeKey(A, B), n}, -1);
    if (!New) return It->second;
    const TAffineVector Q = EdgePlace(n);
    const int32_t N = NewEdgePoint(FMesh, A, B, Q, Along(Position(A), Position(B), Q));
    FMesh.Points[static_cast<size_t>(N)].Selected = 0;
    It->second = N;
    return N;
  }

  // The texture point of each layer at W, texture point 0 for a layer without valid indices.
  void TexturePoints(const TTrigA& T, const TCornerWeights& W, std::array<int32_t, 2>& Out) {
    int32_t Tex[2];
    CutTexturePoints(FMesh, T, W, FFinder, Tex);
    for (size_t L = 0; L < 2; ++L) Out[L] = std::max(Tex[L], 0);
  }

  // The pieces of a split triangle that the mode keeps, with the triangle's flags; the new
  // points of its vertices (on its edges: shared with the triangles beyond them).
  void AddPieces(const TCrossed& C) {
    const TTrigA T = Triangles()[C.Triangle];
    const std::array<int32_t, 3> I{T.P0, T.P1, T.P2};
    const std::array<TAffineVector, 3> P = CornerPositions(FMesh, T);
    const size_t Count = C.FirstInside + C.Inside.size();
    std::vector<int32_t> Point(Count, -1);
    std::vector<std::array<int32_t, 2>> Tex(Count);
    std::vector<bool> Made(Count, false);
    const auto Vertex = [&](int32_t v) {
      const auto i = static_cast<size_t>(v);
      if (Made[i]) return;
      Made[i] = true;
      if (i < 3) {
        Point[i] = I[i];
        for (size_t L = 0; L < 2; ++L) Tex[i][L] = T.TexInd[L][i];
        return;
      }
      TCornerWeights W{0, 0, 0};
      if (i < C.FirstInside) {
        const auto a = static_cast<size_t>(C.EdgeOf[i]), b = (a + 1) % 3;
        Point[i] = EdgeVertex(I[a], I[b], C.EdgePoint[i]);
        const double u = Along(P[a], P[b], Position(Point[i]));
        W[a] = 1 - u;
        W[b] = u;
      } else {
        const TAffineVector Q =
            FreePlace(C.Inside[i - C.FirstInside].Rounded(), kInsideOwners + FInsideCount++);
        TAffineVector B;
        BarycentricCoordsSafe(P[0], P[1], P[2], Q, B);
        W = {B[0], B[1], B[2]};
        Point[i] =
            NewCutPoint(FMesh, I[static_cast<size_t>(NearestCorner(FMesh, I, Q))], Q, {I, W});
        FMesh.Points[static_cast<size_t>(Point[i])].Selected = 0;
      }
      TexturePoints(T, W, Tex[i]);
    };
    // Every point of the cut is made in every mode, in the same order, so that the modes place
    // them alike.
    for (const TCutTriangulation::TPiece& Piece : C.Pieces)
      for (const int32_t v : Piece.V) Vertex(v);
    for (const TCutTriangulation::TPiece& Piece : C.Pieces) {
      if ((FSettings.Mode == TPrimCutMode::CutIn && Piece.Side < 0) ||
          (FSettings.Mode == TPrimCutMode::CutOut && Piece.Side > 0))
        continue;
      TTrigA New;
      New.SmoothGroups = T.SmoothGroups;
      New.Selected = T.Selected;
      for (int j = 0; j < 3; ++j) {
        const int32_t v = Piece.V[static_cast<size_t>(j)];
        Vertex(v);
        New.SetCorner(j, Point[static_cast<size_t>(v)]);
        for (int L = 0; L < 2; ++L)
          New.TexInd[L][j] = Tex[static_cast<size_t>(v)][static_cast<size_t>(L)];
      }
      Triangles().push_back(New);
    }
  }

  // Every triangle of the mesh other than the split ones (Gone) with points on its edges is
  // split through them by a fan along each edge: its first piece takes its place, the others
  // are appended with its flags.
  void SplitAtEdgePoints(const std::vector<bool>& Gone) {
    if (FEdgePoints.empty()) return;
    // The points at the ends of edges with points: only triangles with two such corners need
    // a look.
    std::unordered_set<TPlace, TPlaceHash> Ends;
    TBox Around{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (const TEdgeList& L : FLists) {
      if (!L.Used) continue;
      for (const TPlace& End : {L.Key.A, L.Key.B}) {
        Ends.insert(End);
        for (size_t k = 0; k < 3; ++k) {
          Around.Min[k] = std::min(Around.Min[k], End[k]);
          Around.Max[k] = std::max(Around.Max[k], End[k]);
        }
      }
    }
    std::vector<bool> AtEnd(FMesh.Points.size(), false);
    for (size_t p = 0; p < FMesh.Points.size(); ++p) {
      const TAffineVector At = FMesh.Points[p].Position();
      AtEnd[p] = Inside(At, Around) && Ends.count(PlaceOf(At)) > 0;
    }
    for (size_t g = 0; g < FMesh.FaceG.size(); ++g) {
      const size_t Count = FMesh.FaceG[g].FgTrig.size();
      for (size_t t = 0; t < Count; ++t) {
        if (g == FFace && t < Gone.size() && Gone[t]) continue;
        const TTrigA T = FMesh.FaceG[g].FgTrig[t];
        if (!CornersValid(FMesh, T) || T.P0 == T.P1 || T.P1 == T.P2 || T.P0 == T.P2) continue;
        const std::array<int32_t, 3> I{T.P0, T.P1, T.P2};
        int Marked = 0;
        for (const int32_t p : I) Marked += AtEnd[static_cast<size_t>(p)];
        if (Marked < 2) continue;
        const std::array<TAffineVector, 3> P = CornerPositions(FMesh, T);
        std::array<std::vector<int32_t>, 3> OnEdges;
        bool Any = false;
        for (size_t k = 0; k < 3; ++k) {
          const int32_t A = I[k], B = I[(k + 1) % 3];
          for (const int32_t n : EdgePointsFrom(P[k], P[(k + 1) % 3], true)) {
            OnEdges[k].push_back(EdgeVertex(A, B, n));
            Any = true;
          }
        }
        if (!Any) continue;
        SplitThrough(g, t, T, OnEdges);
      }
    }
  }

  void SplitThrough(size_t Group, size_t t, const TTrigA& T,
                    const std::array<std::vector<int32_t>, 3>& OnEdges) {
    const std::array<TAffineVector, 3> P = CornerPositions(FMesh, T);
    // Each corner's texture points: the triangle's own at its corners, interpolated along the
    // edge at the points on it.
    std::unordered_map<int32_t, std::array<int32_t, 2>> Tex;
    for (int k = 0; k < 3; ++k) Tex[T.Corner(k)] = {T.TexInd[0][k], T.TexInd[1][k]};
    for (int k = 0; k < 3; ++k)
      for (const int32_t n : OnEdges[static_cast<size_t>(k)]) {
        const double u =
            Along(P[static_cast<size_t>(k)], P[static_cast<size_t>((k + 1) % 3)], Position(n));
        TCornerWeights W{0, 0, 0};
        W[static_cast<size_t>(k)] = 1 - u;
        W[static_cast<size_t>((k + 1) % 3)] = u;
        int32_t Found[2];
        CutTexturePoints(FMesh, T, W, FFinder, Found);
        // A layer without valid indices keeps the triangle's own, of the nearer end.
        const int Nearer = u < 0.5 ? k : (k + 1) % 3;
        for (int L = 0; L < 2; ++L)
          if (Found[L] < 0) Found[L] = T.TexInd[L][Nearer];
        Tex[n] = {Found[0], Found[1]};
      }
    const std::vector<std::array<int32_t, 3>> Pieces = FanAlongEdges({T.P0, T.P1, T.P2}, OnEdges);
    std::vector<TTrigA>& Tr = FMesh.FaceG[Group].FgTrig;
    for (size_t p = 0; p < Pieces.size(); ++p) {
      TTrigA New = T;
      for (int c = 0; c < 3; ++c) {
        const int32_t v = Pieces[p][static_cast<size_t>(c)];
        New.SetCorner(c, v);
        New.TexInd[0][c] = Tex[v][0];
        New.TexInd[1][c] = Tex[v][1];
      }
      if (p == 0)
        Tr[t] = New;
      else
        Tr.push_back(New);
    }
  }

  TMeshA& FMesh;
  size_t FFace;
  const TPrimCutSettings& FSettings;
  TEditorHost& FHost;
  int64_t& FWatch;
  TUndoPointOnce FUndo;
  TTexturePointFinder FFinder;
  TBox FNear;
  const TClosedCutter* FClosed;
  bool FTooBig = false, FStopped = false;
  std::vector<TCrossed> FCrossed;
  std::unordered_map<TPlacePair, int32_t, TPlaceHash> FListOf;
  std::vector<TEdgeList> FLists;
  // All edges' points by number, and where each lies once rounded.
  std::vector<TExactPoint> FEdgePoints;
  std::vector<TAffineVector> FEdgePlaces;
  std::vector<bool> FEdgePlaced;
  // The point made for each edge point on each edge (by point numbers).
  std::map<std::pair<uint64_t, int32_t>, int32_t> FEdgeVertices;
  // Each place a point holds, and whose it is (-1: a point from before the cut).
  std::unordered_map<TPlace, int64_t, TPlaceHash> FTaken;
  static constexpr int64_t kInsideOwners = int64_t{1} << 40;
  int64_t FInsideCount = 0;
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

  // The primitive where the box puts it; only its triangles of valid corners and some area cut.
  std::vector<TAffineVector> Placed;
  Placed.reserve(Cutter.Points.size());
  for (const TPointA& P : Cutter.Points)
    Placed.push_back(PlacePrimitivePoint(P.Position(), Settings.Placement));
  struct TCutter {
    TExactPlane B;
    TBox Box;
  };
  std::vector<TCutter> Cutters;
  TBox All{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
  for (const TTrigA& T : Cutter.FaceG[0].FgTrig) {
    if (!CornersValid(Cutter, T)) continue;
    TCutter c{{{Placed[static_cast<size_t>(T.P0)], Placed[static_cast<size_t>(T.P1)],
                Placed[static_cast<size_t>(T.P2)]}},
              {}};
    if (IsFlat(c.B)) continue;
    c.Box = BoxOf(c.B.P);
    for (size_t k = 0; k < 3; ++k) {
      All.Min[k] = std::min(All.Min[k], c.Box.Min[k]);
      All.Max[k] = std::max(All.Max[k], c.Box.Max[k]);
    }
    Cutters.push_back(c);
  }
  std::vector<TBox> Boxes;
  std::vector<TExactPlane> Planes;
  for (const TCutter& c : Cutters) {
    Boxes.push_back(c.Box);
    Planes.push_back(c.B);
  }
  const TBoxCells Near(Boxes, All);
  bool Inward = false;
  std::optional<TClosedCutter> Closed;
  if (ClosedSurface(Cutter, Placed, Inward)) Closed.emplace(std::move(Planes), Inward);

  TCutRun Run(Mesh, Face, Settings, Host, Undo, Watch, All, Closed ? &*Closed : nullptr);
  Host.StatusTextNow(3, "Please wait ! \xCB\x9C");
  std::vector<size_t> Nearby, Crossing;
  for (size_t t = 0; t < T0; ++t) {
    if (t % 256 == 0 && Run.Stop()) break;
    const TTrigA T = Run.Triangles()[t];
    if (!CornersValid(Mesh, T) || T.P0 == T.P1 || T.P1 == T.P2 || T.P0 == T.P2) continue;
    const TExactPlane Tri{CornerPositions(Mesh, T)};
    if (!VectorIsFinite(Tri.P[0]) || !VectorIsFinite(Tri.P[1]) || !VectorIsFinite(Tri.P[2]))
      continue;
    const TBox Box = BoxOf(Tri.P);
    if (!Overlap(Box, All)) continue;
    // In index order, so that the crossings come in the same order in every mode.
    Near.Find(Box, Nearby);
    Crossing.clear();
    for (const size_t i : Nearby)
      if (Overlap(Box, Cutters[i].Box)) Crossing.push_back(i);
    if (Crossing.empty() || IsFlat(Tri)) continue;
    Run.Cross(t, Tri, Crossing, [&](size_t i) { return Cutters[i].B; });
  }
  Run.OrderEdgePoints();
  Run.SplitCrossed();
  if (Run.AnythingSplit()) Run.Apply();
  Result.TooBig = Run.TooBig();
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
