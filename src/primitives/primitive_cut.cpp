#include "primitives/primitive_cut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <unordered_map>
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

// One run over one face group: the lists of the run and the steps of one cut.
class TCutRun {
 public:
  TCutRun(TMeshA& Mesh, int32_t Face, const TPrimCutSettings& Settings, TUndoA* Undo)
      : FMesh(Mesh),
        FFace(static_cast<size_t>(Face)),
        FSettings(Settings),
        FUndo(Undo, "Cut current facegroup"),
        FFinder(0.0001f) {}

  std::vector<TTrigA>& Triangles() { return FMesh.FaceG[FFace].FgTrig; }
  bool Cut() const { return FUndo.Added(); }

  void Prepare(size_t Count) {
    FUsed.resize(Count);
    FIsCut.resize(Count, false);
    FIsBack.resize(Count, false);
  }
  bool IsCut(size_t t) const { return FIsCut[t]; }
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
      if (k >= 0)
        N[e] = MadeNear(WholeEdge(EdgeKey(T.Corner(k), T.Corner((k + 1) % 3))), T, E[e], N[0]);
      const TAffineVector P = N[e] >= 0 ? Position(N[e]) : E[e];
      // The pair test refuses triangles without area: the weights are finite.
      TAffineVector B;
      BarycentricCoordsSafe(C[0], C[1], C[2], P, B);
      const TCornerWeights W{B[0], B[1], B[2]};
      if (N[e] < 0) N[e] = NewPoint(I, P, W);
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
    const size_t Pieces = Triangles().size();
    // The pieces come in the same order in every mode, so that the later passes cut the same
    // triangles in the same order and "cut in" and "cut out" keep the two sides of the cut that
    // "don't cut" makes; "cut out" takes the other side for the back pieces.
    const bool FrontIsBack = FSettings.Mode == TPrimCutMode::CutOut;
    AddPieces(R.PiecesSide1[0], T, C, E, N, NTex, Used, FrontIsBack);
    AddPieces(R.PiecesSide2[0], T, C, E, N, NTex, Used, !FrontIsBack);
    FIsCut[t] = true;
    NoteDroppedSlivers(Pieces, T, N);
  }

  // Where a cut point lies on an edge, the triangle on the other side that was not cut there
  // keeps the whole edge, and the surface would open along it. Every triangle whose edge holds
  // points made on it (found by the edge, not by coordinates, so that a point a hair off both
  // of two edges of a sliver splits the one it was made on) is split there, nearest to the
  // edge's start first, until each point is a corner of all the triangles around it. The halves
  // keep the triangle's lists and flags.
  void SplitAtCutPoints() {
    if (FMadeOn.empty()) return;
    for (size_t t = 0; t < Triangles().size(); ++t) {
      if (FIsCut[t] || !CornersValid(FMesh, Triangles()[t])) continue;
      for (int k = 0; k < 3; ++k) {
        const TTrigA T = Triangles()[t];
        const int32_t From = T.Corner(k), To = T.Corner((k + 1) % 3);
        const uint64_t Whole = WholeEdge(EdgeKey(From, To));
        const auto Made = FMadeOn.find(Whole);
        if (Made == FMadeOn.end()) continue;
        // Places along the whole edge, 0 at its lower point and 1 at the other.
        const TAffineVector Start = Position(static_cast<int32_t>(Whole & 0xFFFFFFFFu));
        const TAffineVector D = VectorSubtract(Position(static_cast<int32_t>(Whole >> 32)), Start);
        const double L = double{D[0]} * D[0] + double{D[1]} * D[1] + double{D[2]} * D[2];
        if (!(L > 0)) continue;
        const auto Place = [&](int32_t p) {
          const TAffineVector V = VectorSubtract(Position(p), Start);
          return (double{V[0]} * D[0] + double{V[1]} * D[1] + double{V[2]} * D[2]) / L;
        };
        const double u0 = Place(From), u1 = Place(To);
        int32_t Split = -1;
        double Nearest = std::numeric_limits<double>::infinity();
        for (const int32_t p : Made->second) {
          if (p == T.P0 || p == T.P1 || p == T.P2) continue;
          const double u = Place(p);
          if (!(u > std::min(u0, u1) && u < std::max(u0, u1))) continue;
          if (std::fabs(u - u0) < Nearest) {
            Nearest = std::fabs(u - u0);
            Split = p;
          }
        }
        if (Split < 0) continue;
        const double At = Nearest / std::fabs(u1 - u0);
        TCornerWeights W{0, 0, 0};
        W[static_cast<size_t>(k)] = 1 - At;
        W[static_cast<size_t>((k + 1) % 3)] = At;
        std::array<int32_t, 2> Tex;
        TexturePoints(T, W, Tex);
        TTrigA First = T, Second = T;
        First.SetCorner((k + 1) % 3, Split);
        Second.SetCorner(k, Split);
        for (int L2 = 0; L2 < 2; ++L2) {
          First.TexInd[L2][(k + 1) % 3] = Tex[static_cast<size_t>(L2)];
          Second.TexInd[L2][k] = Tex[static_cast<size_t>(L2)];
        }
        AddMade(From, Split, To);
        Triangles()[t] = First;
        Triangles().push_back(Second);
        FUsed.push_back(FUsed[t]);
        FIsCut.push_back(false);
        FIsBack.push_back(FIsBack[t]);
        // The first half's edges are looked at again from the first.
        k = -1;
      }
    }
  }

  // Cut triangles go, and unless nothing is to be cut away, the back pieces with them.
  void RemoveCutAndBack() {
    std::vector<TTrigA>& Tr = Triangles();
    const bool KeepBack = FSettings.Mode == TPrimCutMode::DontCut;
    size_t To = 0;
    for (size_t i = 0; i < Tr.size(); ++i) {
      const bool Gone =
          (i < FIsCut.size() && FIsCut[i]) || (!KeepBack && i < FIsBack.size() && FIsBack[i]);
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

  // The pair test leaves out a piece between a point (an end of the cut, a corner) and an edge
  // of another piece, when it has no area: the point lies on that edge, which is split there at
  // the end of the run. The pieces of T from triangle FirstPiece on; N: the ends' points.
  void NoteDroppedSlivers(size_t FirstPiece, const TTrigA& T, const std::array<int32_t, 2>& N) {
    // An end at a corner is no corner of the pieces (they take the triangle's corner there).
    std::array<int32_t, 5> Points{T.P0, T.P1, T.P2, -1, -1};
    for (size_t p = FirstPiece; p < Triangles().size(); ++p)
      for (size_t e = 0; e < 2; ++e)
        if (Triangles()[p].P0 == N[e] || Triangles()[p].P1 == N[e] || Triangles()[p].P2 == N[e])
          Points[3 + e] = N[e];
    for (size_t p = FirstPiece; p < Triangles().size(); ++p)
      for (int k = 0; k < 3; ++k) {
        const int32_t From = Triangles()[p].Corner(k), To = Triangles()[p].Corner((k + 1) % 3);
        for (const int32_t n : Points)
          if (n >= 0 && n != From && n != To &&
              OnSegment(Position(n), Position(From), Position(To)))
            AddMade(From, n, To);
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
      if (!CornersValid(Mesh, T) || Run.IsCut(t)) continue;
      const TAffineVector A0 = Mesh.Points[static_cast<size_t>(T.P0)].Position(),
                          A1 = Mesh.Points[static_cast<size_t>(T.P1)].Position(),
                          A2 = Mesh.Points[static_cast<size_t>(T.P2)].Position();
      const TBox Box = BoxOf(A0, A1, A2);
      if (!Overlap(Box, All)) continue;
      // In index order, so that the first primitive triangle that cuts is the one used.
      for (const TCutter& c : Cutters) {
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
  Run.SplitAtCutPoints();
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
