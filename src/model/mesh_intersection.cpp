#include "model/mesh_intersection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"

namespace {

using TTri = std::array<TAffineVector, 3>;
using TPieces = std::vector<TAffineVector>;

// A piece thinner than this is no piece.
constexpr float kDegenerate = 0.00001f;
// Segment ends this close (sum of the absolute differences) are one point; an end this close to
// an edge lies on it.
constexpr float kSegment = 0.0001f;
constexpr int32_t kEdges[3][2] = {{0, 1}, {1, 2}, {2, 0}};

double SumOfDifferences(const TAffineVector& A, const TAffineVector& B) {
  return std::fabs(double(A[0]) - B[0]) + std::fabs(double(A[1]) - B[1]) +
         std::fabs(double(A[2]) - B[2]);
}

bool Coincide(const TAffineVector& A, const TAffineVector& B) {
  return SumOfDifferences(A, B) < PointsCoincidence;
}

bool Degenerate(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C) {
  return IsDegenerateTriangle(A, B, C, kDegenerate);
}

bool InTriangle(const TAffineVector& P, const TTri& T) {
  return PointInTriangle(P, T[0], T[1], T[2]);
}

bool CornerOf(const TAffineVector& P, const TTri& T, int32_t& Index) {
  return CoincidentCorner(P, T[0], T[1], Index, T[2]);
}

const TTri& Triangle(const TInters& R, int T) {
  return T == 0 ? R.TriA : R.TriB;
}

void AddPiece(TPieces& List, const TAffineVector& A, const TAffineVector& B,
              const TAffineVector& C) {
  List.insert(List.end(), {A, B, C});
}

// The cut of one triangle: pieces are sorted into its two lists by the mode as they come.
class TTriangleCut {
 public:
  TTriangleCut(TInters& R, int T, int32_t Mode, std::vector<std::string>* Messages)
      : FR(R),
        FT(T),
        FMode(Mode),
        FMessages(Messages),
        FTri(Triangle(R, T)),
        FDir(R.CutDirs[static_cast<size_t>(1 - T)]) {
    Side1().clear();
    Side2().clear();
  }

  // Both ends lie on the triangle's edges (its own hits).
  void ThroughTwoEdges(TAffineVector E0, TAffineVector E1, const std::array<int32_t, 2>& Edge0,
                       const std::array<int32_t, 2>& Edge1) {
    int32_t k = 0;
    const bool OnCorner0 = CornerOf(E0, FTri, k);
    if (OnCorner0) E0 = FTri[static_cast<size_t>(k)];
    const bool OnCorner1 = CornerOf(E1, FTri, k);
    if (OnCorner1) E1 = FTri[static_cast<size_t>(k)];
    if (OnCorner0 && OnCorner1) return Fail("Error 123");
    int32_t c = -1;
    for (const int32_t a : Edge0)
      if (a == Edge1[0] || a == Edge1[1]) c = c < 0 ? a : -2;
    if (c < 0) return Fail("Error 1." + std::to_string(FT) + " .");
    const auto Other = [c](const std::array<int32_t, 2>& Edge) {
      return Edge[0] == c ? Edge[1] : Edge[0];
    };
    const TAffineVector& C = FTri[static_cast<size_t>(c)];
    const TAffineVector& U = FTri[static_cast<size_t>(Other(Edge0))];
    const TAffineVector& W = FTri[static_cast<size_t>(Other(Edge1))];
    const auto Positive = [&](const TAffineVector& P) {
      return VectorDotProduct(VectorSubtract(P, E0), FDir) > 0;
    };
    AddIfSound(C, E0, E1, Positive(C));
    AddIfSound(E0, E1, W, Positive(W));
    AddIfSound(W, U, E0, Positive(W) && Positive(U));
  }

  // The whole segment lies inside the triangle (the other triangle's hits).
  void AroundSegment(TAffineVector E0, TAffineVector E1) {
    int32_t k = 0;
    if (CornerOf(E0, FTri, k)) {
      E0 = FTri[static_cast<size_t>(k)];
      std::swap(E0, E1);
    }
    TPieces Fan = FanFrom(E0);
    if (CornerOf(E1, FTri, k)) {
      E1 = FTri[static_cast<size_t>(k)];
    } else {
      const size_t Found = BestPiece(Fan, E1);
      if (Found == Fan.size()) return Fail("Error 2." + std::to_string(FT) + " .");
      const TAffineVector X = Fan[Found + 1], Y = Fan[Found + 2];
      Fan.erase(Fan.begin() + static_cast<ptrdiff_t>(Found),
                Fan.begin() + static_cast<ptrdiff_t>(Found) + 3);
      Fan.insert(Fan.begin() + static_cast<ptrdiff_t>(Found), {E1, Y, E0, E1, E0, X, E1, X, Y});
    }
    SortAll(Fan, E0, E1, 1e-6f);
  }

  // One end Ee on the triangle's edge, the other Ei inside it.
  void EdgeToInside(const TAffineVector& Ee, const TAffineVector& Ei) {
    TPieces Fan = FanFrom(Ei);
    TAffineVector Middle;
    MidPoint(Ee, Ei, Middle);
    const size_t Found = BestPiece(Fan, Middle);
    if (Found == Fan.size()) return Fail("Error 3." + std::to_string(FT) + " .");
    const TAffineVector X = Fan[Found + 1], Y = Fan[Found + 2];
    Fan.erase(Fan.begin() + static_cast<ptrdiff_t>(Found),
              Fan.begin() + static_cast<ptrdiff_t>(Found) + 3);
    TPieces Split;
    if (!Degenerate(Ee, Ei, X)) AddPiece(Split, Ee, Ei, X);
    if (!Degenerate(Ee, Y, Ei)) AddPiece(Split, Ee, Y, Ei);
    Fan.insert(Fan.begin() + static_cast<ptrdiff_t>(Found), Split.begin(), Split.end());
    SortAll(Fan, Ei, Ee, 0);
  }

 private:
  TPieces& Side1() { return FR.PiecesSide1[static_cast<size_t>(FT)]; }
  TPieces& Side2() { return FR.PiecesSide2[static_cast<size_t>(FT)]; }

  TPieces FanFrom(const TAffineVector& P) const {
    return {P, FTri[0], FTri[1], P, FTri[1], FTri[2], P, FTri[2], FTri[0]};
  }
  // The first piece of the fan that holds P best among those the angle test takes: near a thin
  // piece the test takes its neighbour too. The fan's size when none takes it.
  static size_t BestPiece(const TPieces& Fan, const TAffineVector& P) {
    size_t Best = Fan.size();
    double BestOut = 0;
    for (size_t i = 0; i + 2 < Fan.size(); i += 3) {
      if (!PointInTriangle(P, Fan[i], Fan[i + 1], Fan[i + 2])) continue;
      const double Out = DistanceOutsideTriangle(P, Fan[i], Fan[i + 1], Fan[i + 2]);
      if (Best == Fan.size() || Out < BestOut) {
        Best = i;
        BestOut = Out;
      }
    }
    return Best;
  }
  void Add(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C, bool Positive) {
    AddPiece((Positive == (FMode == 2)) ? Side1() : Side2(), A, B, C);
  }
  void AddIfSound(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C,
                  bool Positive) {
    if (!Degenerate(A, B, C)) Add(A, B, C, Positive);
  }
  // A piece lies on the positive side when one of its points other than the segment's ends
  // lies more than Margin beyond Reference along the direction.
  void SortAll(const TPieces& Pieces, const TAffineVector& Reference, const TAffineVector& End,
               float Margin) {
    for (size_t i = 0; i + 2 < Pieces.size(); i += 3) {
      bool Positive = false;
      for (size_t k = i; k < i + 3; ++k)
        if (Pieces[k] != Reference && Pieces[k] != End &&
            VectorDotProduct(VectorSubtract(Pieces[k], Reference), FDir) > Margin)
          Positive = true;
      Add(Pieces[i], Pieces[i + 1], Pieces[i + 2], Positive);
    }
  }
  // Inconsistent geometry: the triangle keeps no pieces, which a caller could not rely on.
  void Fail(const std::string& Text) {
    Beep();
    if (FMessages) FMessages->push_back(Text);
    Side1().clear();
    Side2().clear();
  }

  TInters& FR;
  int FT;
  int32_t FMode;
  std::vector<std::string>* FMessages;
  const TTri& FTri;
  TAffineVector FDir;
};

// An end that must lie inside triangle T, as the angle test took it in: one lying outside T by
// more than a segment check's tolerance lies in the triangle beside T, and T must not be cut
// around it (its fan would fold over itself): false. One lying outside by less moves onto T's
// border, keeping its distance from T's plane.
bool PlaceInside(TAffineVector& P, const TTri& T) {
  const double Out = DistanceOutsideTriangle(P, T[0], T[1], T[2]);
  if (!(Out <= kSegment)) return false;
  if (Out == 0) return true;
  const TAffineVector n = CalcPlaneNormal(T[0], T[1], T[2]);
  const double h = double{VectorDotProduct(VectorSubtract(P, T[0]), n)};
  double Q[3], Best[3] = {0, 0, 0}, BestDistance = std::numeric_limits<double>::infinity();
  for (size_t k = 0; k < 3; ++k) Q[k] = P[k] - h * n[k];
  for (const auto& Edge : kEdges) {
    const TAffineVector& X = T[static_cast<size_t>(Edge[0])];
    const TAffineVector& Y = T[static_cast<size_t>(Edge[1])];
    double d[3], r[3];
    for (size_t k = 0; k < 3; ++k) {
      d[k] = double{Y[k]} - X[k];
      r[k] = Q[k] - X[k];
    }
    const double L = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double t =
        L > 0 ? std::clamp((r[0] * d[0] + r[1] * d[1] + r[2] * d[2]) / L, 0.0, 1.0) : 0;
    double Distance = 0, C[3];
    for (size_t k = 0; k < 3; ++k) {
      C[k] = X[k] + t * d[k];
      Distance += (Q[k] - C[k]) * (Q[k] - C[k]);
    }
    if (Distance < BestDistance) {
      BestDistance = Distance;
      for (size_t k = 0; k < 3; ++k) Best[k] = C[k];
    }
  }
  for (size_t k = 0; k < 3; ++k) P[k] = static_cast<float>(Best[k] + h * n[k]);
  return true;
}

// Both points lie on one edge of T: a cut there leaves nothing but slivers.
bool AlongOneEdge(const TAffineVector& E0, const TAffineVector& E1, const TTri& T) {
  for (const auto& Edge : kEdges) {
    const TAffineVector& X = T[static_cast<size_t>(Edge[0])];
    const TAffineVector& Y = T[static_cast<size_t>(Edge[1])];
    if (DistanceToSegment(E0, X, Y) <= kSegment && DistanceToSegment(E1, X, Y) <= kSegment)
      return true;
  }
  return false;
}

void RecordHit(TInters& R, int S, const TAffineVector& P, int32_t Edge) {
  const size_t s = static_cast<size_t>(S);
  const size_t n = static_cast<size_t>(R.HitCount[s]);
  if (n >= 3) return;
  R.Hits[s][n] = P;
  R.HitEdges[s][n] = {kEdges[Edge][0], kEdges[Edge][1]};
  ++R.HitCount[s];
}

// Slot From's hit (point and edge) moves to slot To.
void MoveHit(TInters& R, int S, int From, int To) {
  const size_t s = static_cast<size_t>(S);
  R.Hits[s][static_cast<size_t>(To)] = R.Hits[s][static_cast<size_t>(From)];
  R.HitEdges[s][static_cast<size_t>(To)] = R.HitEdges[s][static_cast<size_t>(From)];
}

// Brings a triangle's hits to at most two distinct ones.
void ReduceHits(TInters& R, int S) {
  const auto& H = R.Hits[static_cast<size_t>(S)];
  int32_t& n = R.HitCount[static_cast<size_t>(S)];
  if (n == 3) {
    if (Coincide(H[1], H[2]) || Coincide(H[0], H[2])) n = 2;
    if (n == 3 && Coincide(H[0], H[1])) {
      MoveHit(R, S, 2, 1);
      n = 2;
    }
    if (n == 3) {
      const float d01 = VectorDistance(H[0], H[1]), d02 = VectorDistance(H[0], H[2]);
      const float d12 = VectorDistance(H[1], H[2]);
      if (d12 > d01 && d12 > d02) MoveHit(R, S, 2, 1);
      n = 2;
    }
  }
  if (n == 2 && Coincide(H[0], H[1])) n = 1;
}

// With hits on both triangles, two of them remain: the pair farthest apart, as the rules give.
void KeepTwoHits(TInters& R) {
  int32_t& nA = R.HitCount[0];
  int32_t& nB = R.HitCount[1];
  if (nA == 0 || nB == 0) return;
  const auto& a = R.Hits[0];
  const auto& b = R.Hits[1];
  if (nA == 1 && nB == 2) {
    if (std::max(VectorDistance(a[0], b[0]), VectorDistance(a[0], b[1])) >=
        VectorDistance(b[0], b[1]))
      nB = 1;
    else
      nA = 0;
  } else if (nA == 2 && nB == 1) {
    const float d00 = VectorDistance(a[0], b[0]);
    if (d00 < VectorDistance(a[1], b[0]) && d00 >= VectorDistance(a[0], a[1]))
      nA = 1;
    else
      nB = 0;
  } else if (nA == 2 && nB == 2) {
    // (first of A, first of B) for each pair; -1: the pair lies on one triangle.
    constexpr int32_t Pairs[6][2] = {{0, 1}, {0, 1}, {0, 0}, {1, 1}, {0, 1}, {1, 0}};
    const float Dist[6] = {VectorDistance(a[0], a[1]), VectorDistance(b[0], b[1]),
                           VectorDistance(a[0], b[0]), VectorDistance(a[1], b[1]),
                           VectorDistance(a[0], b[1]), VectorDistance(a[1], b[0])};
    int Best = 0;
    for (int i = 1; i < 6; ++i)
      if (Dist[i] > Dist[Best]) Best = i;
    if (Best == 0) {
      nB = 0;
    } else if (Best == 1) {
      nA = 0;
    } else {
      if (Pairs[Best][0] != 0) MoveHit(R, 0, Pairs[Best][0], 0);
      if (Pairs[Best][1] != 0) MoveHit(R, 1, Pairs[Best][1], 0);
      nA = 1;
      nB = 1;
    }
  }
}

void SegmentEnds(const TInters& R, TAffineVector& E0, TAffineVector& E1) {
  if (R.HitCount[0] == 2) {
    E0 = R.Hits[0][0];
    E1 = R.Hits[0][1];
  } else if (R.HitCount[1] == 2) {
    E0 = R.Hits[1][0];
    E1 = R.Hits[1][1];
  } else {
    E0 = R.Hits[0][0];
    E1 = R.Hits[1][0];
  }
}

bool FindSegment(TInters& R) {
  for (int i = 0; i < 2; ++i) {
    const TTri& T = Triangle(R, i);
    const TAffineVector n =
        VectorCrossProduct(VectorSubtract(T[1], T[0]), VectorSubtract(T[2], T[0]));
    R.Planes[static_cast<size_t>(i)] = {n[0], n[1], n[2], -VectorDotProduct(n, T[0])};
    const TAffineVector u = VectorNormalize(n);
    R.UnitPlanes[static_cast<size_t>(i)] = {u[0], u[1], u[2], -VectorDotProduct(u, T[0])};
    R.Normals[static_cast<size_t>(i)] = u;
  }
  R.HitCount = {0, 0};
  R.CornerHitCount = {0, 0};
  // The angle test takes points near the plane of a large triangle, though they lie off it: a
  // corner counts as a hit only on the other triangle's plane, else the edge's crossing does.
  double Largest = 1;
  for (const TTri* T : {&R.TriA, &R.TriB})
    for (const TAffineVector& P : *T)
      for (size_t k = 0; k < 3; ++k) Largest = std::max(Largest, double{std::fabs(P[k])});
  const double OffPlane = kDegenerate * Largest;
  for (int s = 0; s < 2; ++s) {
    const TTri& S = Triangle(R, s);
    const TTri& T = Triangle(R, 1 - s);
    const THmgPlane& Plane = R.UnitPlanes[static_cast<size_t>(1 - s)];
    const auto InPlane = [&](const TAffineVector& P) {
      return std::fabs(double{Plane[0]} * P[0] + double{Plane[1]} * P[1] + double{Plane[2]} * P[2] +
                       Plane[3]) <= OffPlane;
    };
    for (int32_t e = 0; e < 3; ++e) {
      const TAffineVector& Start = S[static_cast<size_t>(kEdges[e][0])];
      const TAffineVector& End = S[static_cast<size_t>(kEdges[e][1])];
      TAffineVector P;
      if (InPlane(Start) && InTriangle(Start, T))
        P = Start;
      else if (InPlane(End) && InTriangle(End, T))
        P = End;
      else if (!SegmentPlaneHit(Start, End, Plane, P))
        continue;
      int32_t k = 0;
      if (CornerOf(P, T, k)) {
        ++R.CornerHitCount[static_cast<size_t>(s)];
        RecordHit(R, s, T[static_cast<size_t>(k)], e);
      } else if (InTriangle(P, T)) {
        RecordHit(R, s, P, e);
      }
    }
  }
  const TAffineVector& nA = R.Normals[0];
  const TAffineVector& nB = R.Normals[1];
  R.CutDirs[0] = VectorSubtract(nA, VectorScale(nB, VectorDotProduct(nA, nB)));
  R.CutDirs[1] = VectorSubtract(nB, VectorScale(nA, VectorDotProduct(nB, nA)));
  if (R.CornerHitCount[0] > 1 || R.CornerHitCount[1] > 1 || R.HitCount[0] + R.HitCount[1] == 1)
    return false;
  ReduceHits(R, 0);
  ReduceHits(R, 1);
  KeepTwoHits(R);
  if (R.HitCount[0] + R.HitCount[1] != 2) return false;
  TAffineVector E0, E1;
  SegmentEnds(R, E0, E1);
  if (!(SumOfDifferences(E0, E1) > kSegment)) return false;
  // A segment that runs along two edges of a triangle at once cuts nothing.
  for (int i = 0; i < 2; ++i) {
    const TTri& T = Triangle(R, i);
    int Along = 0;
    for (const auto& Edge : kEdges) {
      const TAffineVector& S = T[static_cast<size_t>(Edge[0])];
      const TAffineVector& E = T[static_cast<size_t>(Edge[1])];
      if (DistanceToSegment(E0, S, E) <= kSegment && DistanceToSegment(E1, S, E) <= kSegment)
        ++Along;
    }
    if (Along >= 2) return false;
  }
  return true;
}

void DropDegeneratePieces(TPieces& List) {
  for (size_t i = List.size() / 3; i-- > 0;)
    if (Degenerate(List[3 * i], List[3 * i + 1], List[3 * i + 2]))
      List.erase(List.begin() + static_cast<ptrdiff_t>(3 * i),
                 List.begin() + static_cast<ptrdiff_t>(3 * i + 3));
}

// Every piece faces like the triangle it came from.
void OrientPieces(TPieces& List, const THmgPlane& Plane) {
  const TAffineVector n{Plane[0], Plane[1], Plane[2]};
  for (size_t i = 0; i + 2 < List.size(); i += 3)
    if (VectorDotProduct(CalcPlaneNormal(List[i], List[i + 1], List[i + 2]), n) < 0)
      std::swap(List[i + 1], List[i + 2]);
}

}  // namespace

void SetIntersTriangles(TInters& R, const TAffineVector& A0, const TAffineVector& A1,
                        const TAffineVector& A2, const TAffineVector& B0, const TAffineVector& B1,
                        const TAffineVector& B2) {
  R = TInters{};
  R.TriA = {A0, A1, A2};
  R.TriB = {B0, B1, B2};
}

bool IntersectTrianglePair(TInters& R, int32_t ModeA, int32_t ModeB, bool TestOnly,
                           std::vector<std::string>* Messages) {
  if (Degenerate(R.TriA[0], R.TriA[1], R.TriA[2]) || Degenerate(R.TriB[0], R.TriB[1], R.TriB[2]))
    return false;
  int Shared = 0;
  int32_t k = 0;
  for (const TAffineVector& P : R.TriA)
    if (CornerOf(P, R.TriB, k)) ++Shared;
  if (Shared >= 2) return false;
  if (!FindSegment(R)) return false;
  if (TestOnly) return true;
  TAffineVector E0, E1;
  SegmentEnds(R, E0, E1);
  if (CornerOf(E0, R.TriA, k) && CornerOf(E1, R.TriA, k)) return false;

  const int32_t Modes[2] = {ModeA, ModeB};
  const int32_t nA = R.HitCount[0], nB = R.HitCount[1];
  if (!((nA == 2 && nB == 0) || (nA == 0 && nB == 2) || (nA == 1 && nB == 1))) return false;
  for (int t = 0; t < 2; ++t) {
    if (Modes[t] == 0) continue;
    TTriangleCut Cut(R, t, Modes[t], Messages);
    const int o = 1 - t;
    const int32_t Own = R.HitCount[static_cast<size_t>(t)];
    const auto& Hits = R.Hits[static_cast<size_t>(t)];
    auto& Other = R.Hits[static_cast<size_t>(o)];
    const TTri& Tri = Triangle(R, t);
    if (Own == 2) {
      Cut.ThroughTwoEdges(Hits[0], Hits[1], R.HitEdges[static_cast<size_t>(t)][0],
                          R.HitEdges[static_cast<size_t>(t)][1]);
    } else if (Own == 0) {
      // The ends lie inside t (the segment's ends as the caller reads them move with them).
      TAffineVector E0 = Other[0], E1 = Other[1];
      if (!PlaceInside(E0, Tri) || !PlaceInside(E1, Tri) || AlongOneEdge(E0, E1, Tri)) continue;
      Other[0] = E0;
      Other[1] = E1;
      Cut.AroundSegment(E0, E1);
    } else {
      TAffineVector Ei = Other[0];
      if (!PlaceInside(Ei, Tri) || AlongOneEdge(Hits[0], Ei, Tri)) continue;
      Other[0] = Ei;
      Cut.EdgeToInside(Hits[0], Ei);
    }
  }

  for (int t = 0; t < 2; ++t) {
    if (Modes[t] == 0) continue;
    DropDegeneratePieces(R.PiecesSide1[static_cast<size_t>(t)]);
    DropDegeneratePieces(R.PiecesSide2[static_cast<size_t>(t)]);
  }
  const bool EmptyA2 = R.PiecesSide2[0].empty(),
             EmptyB = R.PiecesSide1[1].empty() && R.PiecesSide2[1].empty();
  if (R.PiecesSide1[0].empty() && EmptyA2 && EmptyB) return false;
  // One piece that is the whole of A: nothing was really cut.
  if (R.PiecesSide1[0].size() == 3 && EmptyA2 && EmptyB &&
      std::all_of(R.PiecesSide1[0].begin(), R.PiecesSide1[0].end(),
                  [&](const TAffineVector& P) { return CornerOf(P, R.TriA, k); }))
    return false;
  for (int t = 0; t < 2; ++t) {
    if (Modes[t] == 0) continue;
    OrientPieces(R.PiecesSide1[static_cast<size_t>(t)], R.Planes[static_cast<size_t>(t)]);
    OrientPieces(R.PiecesSide2[static_cast<size_t>(t)], R.Planes[static_cast<size_t>(t)]);
  }
  return true;
}

void SwapIntersSides(TInters& R) {
  std::swap(R.PiecesSide1, R.PiecesSide2);
}

bool PointInTriangle(const TAffineVector& P, const TAffineVector& A, const TAffineVector& B,
                     const TAffineVector& C) {
  const TAffineVector a = VectorNormalize(VectorSubtract(A, P));
  const TAffineVector b = VectorNormalize(VectorSubtract(B, P));
  const TAffineVector c = VectorNormalize(VectorSubtract(C, P));
  // A cosine rounded just past +-1 would make the arc cosine NaN.
  const auto Angle = [](const TAffineVector& u, const TAffineVector& v) {
    return std::acos(std::clamp(VectorDotProduct(u, v), -1.0f, 1.0f));
  };
  const float Sum = Angle(a, b) + Angle(b, c) + Angle(c, a);
  return std::fabs(Sum - 2 * std::numbers::pi_v<float>) <= 0.005f;
}

double DistanceOutsideTriangle(const TAffineVector& P, const TAffineVector& A,
                               const TAffineVector& B, const TAffineVector& C) {
  using TVec = std::array<double, 3>;
  const auto At = [](const TAffineVector& v) { return TVec{v[0], v[1], v[2]}; };
  const auto Sub = [](const TVec& a, const TVec& b) {
    return TVec{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  };
  const auto Cross = [](const TVec& a, const TVec& b) {
    return TVec{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const auto Dot = [](const TVec& a, const TVec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  const TVec Corners[3] = {At(A), At(B), At(C)}, p = At(P);
  const TVec n = Cross(Sub(Corners[1], Corners[0]), Sub(Corners[2], Corners[0]));
  const double Area2 = std::sqrt(Dot(n, n));
  if (!(Area2 > 0)) return std::numeric_limits<double>::infinity();
  double Out = 0;
  for (int e = 0; e < 3; ++e) {
    const TVec& X = Corners[e];
    const TVec Edge = Sub(Corners[(e + 1) % 3], X);
    const double Length = std::sqrt(Dot(Edge, Edge));
    if (!(Length > 0)) continue;
    // Beyond the edge, away from the third corner, in the triangle's plane.
    Out = std::max(Out, -Dot(Cross(Edge, Sub(p, X)), n) / (Area2 * Length));
  }
  return Out;
}

bool SegmentPlaneHit(const TAffineVector& A, const TAffineVector& B, const THmgPlane& Plane,
                     TAffineVector& Point) {
  const TAffineVector d = VectorSubtract(B, A);
  const TAffineVector n{Plane[0], Plane[1], Plane[2]};
  const float nd = VectorDotProduct(n, d);
  if (nd == 0) return false;
  const float t = -(VectorDotProduct(n, A) + Plane[3]) / nd;
  if (!(t > EPSILON2 && t + EPSILON2 < 1)) return false;
  const TAffineVector P = VectorAdd(A, VectorScale(d, t));
  if (P == A || P == B) return false;
  Point = P;
  return true;
}

bool CoincidentCorner(const TAffineVector& P, const TAffineVector& A, const TAffineVector& B,
                      int32_t& Index, const TAffineVector& C) {
  const TAffineVector* Corners[3] = {&A, &B, &C};
  for (int32_t i = 0; i < 3; ++i)
    if (Coincide(P, *Corners[i])) {
      Index = i;
      return true;
    }
  return false;
}
