#include "model/triangle_splitting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "model/mesh_helpers.h"
#include "model/mesh_intersection.h"
#include "model/triangle_subdivision.h"

namespace {

double Dot(const TAffineVector& A, const TAffineVector& B) {
  return static_cast<double>(A[0]) * B[0] + static_cast<double>(A[1]) * B[1] +
         static_cast<double>(A[2]) * B[2];
}

double SquaredDistance(const TAffineVector& A, const TAffineVector& B) {
  const TAffineVector D = VectorSubtract(A, B);
  return Dot(D, D);
}

// Parameter (0 at A, 1 at B) of the point of segment A-B nearest to P; 0 for a zero-length one.
double SegmentParameter(const TAffineVector& A, const TAffineVector& B, const TAffineVector& P) {
  const TAffineVector AB = VectorSubtract(B, A);
  const double L2 = Dot(AB, AB);
  if (!(L2 > 0)) return 0;
  const double T = Dot(VectorSubtract(P, A), AB) / L2;
  return std::isfinite(T) ? std::clamp(T, 0.0, 1.0) : 0.0;
}

TAffineVector PointOnSegment(const TAffineVector& A, const TAffineVector& B, double T) {
  TAffineVector R;
  for (size_t k = 0; k < 3; ++k)
    R[k] = static_cast<float>(A[k] + (static_cast<double>(B[k]) - A[k]) * T);
  return R;
}

// Corner weights of a point on edge E (corners E, E + 1) at parameter T.
TCornerWeights EdgeWeights(int E, double T) {
  TCornerWeights W{0, 0, 0};
  W[static_cast<size_t>(E)] = 1 - T;
  W[static_cast<size_t>((E + 1) % 3)] = T;
  return W;
}

// Corner weights of P (projected into the triangle's plane). A triangle without area has none:
// then the point's place along the edge E (or, for E = -1, the longest edge) serves.
TCornerWeights CornerWeights(const std::array<TAffineVector, 3>& P, const TAffineVector& X, int E) {
  TAffineVector W;
  BarycentricCoordsSafe(P[0], P[1], P[2], X, W);
  if (VectorIsFinite(W)) return {W[0], W[1], W[2]};
  if (E < 0) {
    E = 0;
    for (int k = 1; k < 3; ++k)
      if (SquaredDistance(P[static_cast<size_t>(k)], P[static_cast<size_t>((k + 1) % 3)]) >
          SquaredDistance(P[static_cast<size_t>(E)], P[static_cast<size_t>((E + 1) % 3)]))
        E = k;
  }
  return EdgeWeights(
      E, SegmentParameter(P[static_cast<size_t>(E)], P[static_cast<size_t>((E + 1) % 3)], X));
}

TSplitPlace CornerPlace(const TTrigA& T, const TCornerWeights& W) {
  return {{T.P0, T.P1, T.P2}, W};
}

// T with corner K on point N and, in each layer that has one, texture point Tex there.
TTrigA WithCorner(TTrigA T, int K, int32_t N, const int32_t (&Tex)[2]) {
  T.SetCorner(K, N);
  for (int L = 0; L < 2; ++L)
    if (Tex[L] >= 0) T.TexInd[L][K] = Tex[L];
  return T;
}

void AppendPiece(TMeshA& Mesh, int32_t FaceGroup, const TTrigA& Piece) {
  const int32_t At = FaceGroupInsertTriangle(Mesh, FaceGroup, std::numeric_limits<int32_t>::max(),
                                             Piece.P0, Piece.P1, Piece.P2);
  if (At >= 0) Triangles(Mesh, FaceGroup)[static_cast<size_t>(At)] = Piece;
}

// Splits triangle Tri on its edge E (corners E and E + 1) through point N, or when N is -1 a
// new selected point at Q: the appended piece keeps corner E, the triangle itself corner E + 1.
// The point it split at, -1 when refused.
int32_t SplitOnEdgeAt(TMeshA& Mesh, int32_t FaceGroup, int32_t Tri, int E, const TAffineVector& Q,
                      const TSplitPlace& Place, const TCornerWeights& TexW,
                      TTexturePointFinder& Finder, int32_t N = -1) {
  const TTrigA T = Triangles(Mesh, FaceGroup)[static_cast<size_t>(Tri)];
  if (N < 0) {
    N = NewCutPoint(Mesh, T.Corner(CornerForNewPoint(Mesh, FaceGroup, Tri)), Q, Place);
    if (N < 0) return -1;
    Mesh.Points[static_cast<size_t>(N)].Selected = 1;
  }
  int32_t Tex[2];
  CutTexturePoints(Mesh, T, TexW, Finder, Tex);
  AppendPiece(Mesh, FaceGroup, WithCorner(T, (E + 1) % 3, N, Tex));
  Triangles(Mesh, FaceGroup)[static_cast<size_t>(Tri)] = WithCorner(T, E, N, Tex);
  return N;
}

// The mesh point Q snaps to: the nearest one closer than the nearer of A and B; without one,
// the nearest one away from that end and closer than the farther end; -1 for none.
int32_t SnapToNearbyMeshPoint(const TMeshA& Mesh, const TAffineVector& Q, const TAffineVector& A,
                              const TAffineVector& B) {
  constexpr double Margin = 0.0000001;
  const double DA = SquaredDistance(Q, A), DB = SquaredDistance(Q, B);
  const TAffineVector& Nearer = DA <= DB ? A : B;
  double Best = std::min(DA, DB) - Margin, Second = std::max(DA, DB) - Margin;
  int32_t First = -1, Other = -1;
  for (size_t I = 0; I < Mesh.Points.size(); ++I) {
    const TAffineVector P = Mesh.Points[I].Position();
    const double D = SquaredDistance(P, Q);
    if (D < Best) {
      Best = D;
      First = static_cast<int32_t>(I);
    } else if (First < 0 && D < Second && SquaredDistance(P, Nearer) > Margin) {
      Second = D;
      Other = static_cast<int32_t>(I);
    }
  }
  return First >= 0 ? First : Other;
}

// The grid point of X, or the nearest hit of the axis rays from it onto the triangle; false
// when none lies in the triangle.
bool SnapIntoTriangle(const std::array<TAffineVector, 3>& P, float Step, TAffineVector& X) {
  if (!(Step > 0) || !std::isfinite(Step)) return true;
  TAffineVector G;
  for (size_t k = 0; k < 3; ++k)
    G[k] = static_cast<float>(std::round(static_cast<double>(X[k]) / Step) * Step);
  if (!VectorIsFinite(G)) return false;
  if (PointInTriangle(G, P[0], P[1], P[2])) {
    X = G;
    return true;
  }
  const TAffineVector N = CalcPlaneNormal(P[0], P[1], P[2]);
  static constexpr TAffineVector Rays[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                            {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  double Best = 10000000;
  bool Found = false;
  TAffineVector Hit{};
  for (const TAffineVector& D : Rays) {
    const double Along = Dot(N, D);
    if (!(Along != 0) || !std::isfinite(Along)) continue;
    const double T = Dot(N, VectorSubtract(P[0], G)) / Along;
    if (!(T >= 0) || !std::isfinite(T)) continue;
    const TAffineVector H = PointOnSegment(G, VectorAdd(G, D), T);
    if (!PointInTriangle(H, P[0], P[1], P[2])) continue;
    const double Dist = std::sqrt(SquaredDistance(H, X));
    if (Dist < Best) {
      Best = Dist;
      Hit = H;
      Found = true;
    }
  }
  if (Found) X = Hit;
  return Found;
}

// For each edge between other points at the places of the ends of an edge of Made (a seam:
// copies of points, as texture seams have them, within a rounding error) that is not split
// itself, a copy of that edge's point: the triangles there are split through it, so that the
// surface stays closed where the copies meet.
std::unordered_map<uint64_t, int32_t> SeamCopies(
    TMeshA& Mesh, const std::unordered_map<uint64_t, int32_t>& Made) {
  const auto At = [&Mesh](int32_t P) { return Mesh.Points[static_cast<size_t>(P)].Position(); };
  // Each made edge under each of its ends, by X.
  struct TEnd {
    float X;
    int32_t A, B, N;
  };
  std::vector<TEnd> Ends;
  float Largest = 1;
  for (const auto& [Key, N] : Made) {
    const auto A = static_cast<int32_t>(Key & 0xFFFFFFFFu), B = static_cast<int32_t>(Key >> 32);
    Ends.push_back({At(A)[0], A, B, N});
    Ends.push_back({At(B)[0], B, A, N});
    for (size_t k = 0; k < 3; ++k)
      Largest = std::max({Largest, std::fabs(At(A)[k]), std::fabs(At(B)[k])});
  }
  std::sort(Ends.begin(), Ends.end(), [](const TEnd& a, const TEnd& b) { return a.X < b.X; });
  const float Tolerance = 0.000001f * Largest;
  const auto Close = [&](int32_t P, int32_t Q) {
    const TAffineVector D = VectorSubtract(At(P), At(Q));
    return std::fabs(D[0]) <= Tolerance && std::fabs(D[1]) <= Tolerance &&
           std::fabs(D[2]) <= Tolerance;
  };
  std::unordered_map<uint64_t, int32_t> Copies;
  for (const TFaceA& Group : Mesh.FaceG)
    for (const TTrigA& T : Group.FgTrig) {
      if (!CornersValid(Mesh, T)) continue;
      for (int E = 0; E < 3; ++E) {
        const int32_t A = T.Corner(E), B = T.Corner((E + 1) % 3);
        const uint64_t Key = EdgeKey(A, B);
        if (Made.count(Key) || Copies.count(Key)) continue;
        const float X = At(A)[0];
        auto It = std::lower_bound(Ends.begin(), Ends.end(), X - Tolerance,
                                   [](const TEnd& e, float v) { return e.X < v; });
        for (; It != Ends.end() && It->X <= X + Tolerance; ++It) {
          if (It->N == A || It->N == B || !Close(A, It->A) || !Close(B, It->B)) continue;
          const TAffineVector Q = At(It->N);
          const double Along = SegmentParameter(At(A), At(B), Q);
          const int32_t N = NewEdgePoint(Mesh, A, B, Q, Along);
          if (N < 0) break;
          Mesh.Points[static_cast<size_t>(N)].Selected =
              Mesh.Points[static_cast<size_t>(It->N)].Selected;
          Copies.emplace(Key, N);
          break;
        }
      }
    }
  return Copies;
}

// Whether the records can take Extra more points and triangles.
bool RoomFor(const TMeshA& Mesh, int32_t FaceGroup, int64_t Extra) {
  constexpr int64_t Max = std::numeric_limits<int32_t>::max();
  return static_cast<int64_t>(Mesh.Points.size()) + Extra <= Max &&
         static_cast<int64_t>(Triangles(Mesh, FaceGroup).size()) + Extra <= Max;
}

}  // namespace

std::array<TAffineVector, 3> CornerPositions(const TMeshA& Mesh, const TTrigA& T) {
  return {Mesh.Points[static_cast<size_t>(T.P0)].Position(),
          Mesh.Points[static_cast<size_t>(T.P1)].Position(),
          Mesh.Points[static_cast<size_t>(T.P2)].Position()};
}

int32_t NewCutPoint(TMeshA& Mesh, int32_t Source, const TAffineVector& Q,
                    const TSplitPlace& Place) {
  const int32_t N = DuplicateMeshPoint(Mesh, Source);
  if (N < 0) return -1;
  Mesh.Points[static_cast<size_t>(N)].SetPosition(Q);
  if (!Mesh.VertexAnim) return N;
  for (TMAnim& Anim : Mesh.MAnims)
    for (TMFrame& Frame : Anim) {
      // DuplicateMeshPoint sized the frame to the points, so every source is in it.
      std::array<double, 3> S{0, 0, 0};
      for (size_t k = 0; k < 3; ++k) {
        const int32_t From = Place.From[k];
        if (From < 0 || Place.W[k] == 0) continue;
        const TAffineVector& F = Frame[static_cast<size_t>(From)];
        for (size_t c = 0; c < 3; ++c) S[c] += Place.W[k] * F[c];
      }
      TAffineVector P{static_cast<float>(S[0]), static_cast<float>(S[1]), static_cast<float>(S[2])};
      // A frame that holds no position there keeps the copied one rather than a NaN.
      if (VectorIsFinite(P)) Frame[static_cast<size_t>(N)] = P;
    }
  return N;
}

int32_t NewEdgePoint(TMeshA& Mesh, int32_t A, int32_t B, const TAffineVector& Q, double Along) {
  if (!ValidPoint(Mesh, A) || !ValidPoint(Mesh, B)) return -1;
  const TAffineVector PA = Mesh.Points[static_cast<size_t>(A)].Position();
  const TAffineVector PB = Mesh.Points[static_cast<size_t>(B)].Position();
  // By distance, not by Along, so that the triangles on both sides of the edge, which see its
  // ends in the other order, choose alike.
  const double DA = SquaredDistance(Q, PA), DB = SquaredDistance(Q, PB);
  const bool TakeA = DA < DB || (DA == DB && PB < PA);
  return NewCutPoint(Mesh, TakeA ? A : B, Q, {{A, B, -1}, {1 - Along, Along, 0}});
}

void CutTexturePoints(TMeshA& Mesh, const TTrigA& T, const TCornerWeights& W,
                      TTexturePointFinder& Finder, int32_t (&Out)[2]) {
  for (int L = 0; L < 2; ++L) {
    Out[L] = -1;
    const TTexturPoints& Tx = Mesh.Textr1[static_cast<size_t>(L)];
    double U = 0, V = 0;
    bool Valid = true;
    for (int K = 0; K < 3 && Valid; ++K) {
      const int32_t I = T.TexInd[L][K];
      Valid = ValidIndex(Tx, I);
      if (!Valid) break;
      U += W[static_cast<size_t>(K)] * Tx[static_cast<size_t>(I)].U;
      V += W[static_cast<size_t>(K)] * Tx[static_cast<size_t>(I)].V;
    }
    if (Valid) Out[L] = Finder.FindOrAdd(Mesh, L, static_cast<float>(U), static_cast<float>(V));
  }
}

bool SegmentCrossesPlane(const TAffineVector& A, const TAffineVector& B,
                         const TAffineVector& PlanePoint, const TAffineVector& PlaneNormal,
                         TAffineVector& Crossing) {
  const double Length = std::sqrt(SquaredDistance(A, B));
  if (!(Length > 0) || !std::isfinite(Length)) return false;
  // Distance along the unit ray from Start towards End to the plane; negative for a miss.
  const auto Cast = [&](const TAffineVector& Start, const TAffineVector& End) {
    const TAffineVector D = VectorSubtract(End, Start);
    const double Along = Dot(PlaneNormal, D) / Length;
    if (!(Along != 0)) return -1.0;
    const double T = Dot(PlaneNormal, VectorSubtract(PlanePoint, Start)) / Along;
    return T >= 0 && std::isfinite(T) ? T : -1.0;
  };
  double T = Cast(A, B);
  const TAffineVector* Start = &A;
  const TAffineVector* End = &B;
  if (T < 0) {
    T = Cast(B, A);
    std::swap(Start, End);
  }
  if (!(T >= 0) || !(T < Length)) return false;
  Crossing = PointOnSegment(*Start, *End, T / Length);
  return true;
}

bool SplitTriangleOnEdge(TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle,
                         const TAffineVector& Point, bool AlsoNeighbours, bool Snap, bool TestOnly,
                         TTexturePointFinder* Finder) {
  if (!ValidTriangle(Mesh, FaceGroup, Triangle) || !VectorIsFinite(Point)) return false;
  const TTrigA T = Triangles(Mesh, FaceGroup)[static_cast<size_t>(Triangle)];
  if (!CornersValid(Mesh, T) || !RoomFor(Mesh, FaceGroup, 1)) return false;
  const std::array<TAffineVector, 3> P = CornerPositions(Mesh, T);
  std::array<double, 3> D;
  for (int k = 0; k < 3; ++k) {
    const TAffineVector& A = P[static_cast<size_t>(k)];
    const TAffineVector& B = P[static_cast<size_t>((k + 1) % 3)];
    D[static_cast<size_t>(k)] =
        SquaredDistance(Point, PointOnSegment(A, B, SegmentParameter(A, B, Point)));
  }
  const int E = D[0] > D[1] ? (D[1] > D[2] ? 2 : 1) : (D[2] > D[0] ? 0 : 2);
  const int32_t PA = T.Corner(E), PB = T.Corner((E + 1) % 3);
  const TAffineVector& A = P[static_cast<size_t>(E)];
  const TAffineVector& B = P[static_cast<size_t>((E + 1) % 3)];
  const double Along = SegmentParameter(A, B, Point);
  TAffineVector Q = PointOnSegment(A, B, Along);
  TSplitPlace Place{{PA, PB, -1}, {1 - Along, Along, 0}};
  TCornerWeights TexW = EdgeWeights(E, Along);
  int32_t Snapped = -1;
  if (Snap) {
    Snapped = SnapToNearbyMeshPoint(Mesh, Q, A, B);
    if (Snapped < 0) {
      Beep();
      return false;
    }
    Q = Mesh.Points[static_cast<size_t>(Snapped)].Position();
    Place = {{Snapped, -1, -1}, {1, 0, 0}};
    TexW = CornerWeights(P, Q, E);
  }
  if (TestOnly) return true;
  TTexturePointFinder Own(0.0001f);
  TTexturePointFinder& F = Finder ? *Finder : Own;
  const int32_t N = SplitOnEdgeAt(Mesh, FaceGroup, Triangle, E, Q, Place, TexW, F);
  if (N < 0) return false;
  if (AlsoNeighbours) {
    // The triangles on the edge, and those on a copy of it along a seam (other points at the
    // same places, as models with texture seams have them) through a copy of the point.
    const std::unordered_map<uint64_t, int32_t> Made{{EdgeKey(PA, PB), N}};
    SplitTrianglesAtEdgePoints(Mesh, Made, F);
    SplitTrianglesAtEdgePoints(Mesh, SeamCopies(Mesh, Made), F);
  }
  return true;
}

void SplitTrianglesAtEdgePoints(TMeshA& Mesh, const std::unordered_map<uint64_t, int32_t>& Points,
                                TTexturePointFinder& Finder) {
  if (Points.empty() || Mesh.MeshType == mtProxy) return;
  for (size_t G = 0; G < Mesh.FaceG.size(); ++G) {
    const auto Group = static_cast<int32_t>(G);
    // The pieces are appended: those that have another of the edges get their turn.
    for (size_t I = 0; I < Triangles(Mesh, Group).size(); ++I)
      for (int E = 0; E < 3; ++E) {
        const TTrigA& T = Triangles(Mesh, Group)[I];
        const auto It = Points.find(EdgeKey(T.Corner(E), T.Corner((E + 1) % 3)));
        if (It == Points.end()) continue;
        const int32_t N = It->second;
        if (!ValidPoint(Mesh, N) || N == T.P0 || N == T.P1 || N == T.P2 || !CornersValid(Mesh, T) ||
            !RoomFor(Mesh, Group, 1))
          continue;
        const TAffineVector Q = Mesh.Points[static_cast<size_t>(N)].Position();
        SplitOnEdgeAt(Mesh, Group, static_cast<int32_t>(I), E, Q, {},
                      CornerWeights(CornerPositions(Mesh, T), Q, E), Finder, N);
        // The triangle's own edges changed: all three are looked at again.
        E = -1;
      }
  }
}

bool SplitTriangleAtPoint(TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle,
                          const TAffineVector& Point, bool MoveToEnd, bool GridSnap, bool TestOnly,
                          float GridStep, TTexturePointFinder* Finder) {
  if (!ValidTriangle(Mesh, FaceGroup, Triangle) || !VectorIsFinite(Point)) return false;
  const TTrigA T = Triangles(Mesh, FaceGroup)[static_cast<size_t>(Triangle)];
  if (!CornersValid(Mesh, T) || !RoomFor(Mesh, FaceGroup, 3)) return false;
  const std::array<TAffineVector, 3> P = CornerPositions(Mesh, T);
  TAffineVector X = Point;
  if (GridSnap && !SnapIntoTriangle(P, GridStep, X)) {
    Beep();
    return false;
  }
  if (TestOnly) return true;
  const TCornerWeights W = CornerWeights(P, X, -1);
  const int32_t N = NewCutPoint(Mesh, T.Corner(CornerForNewPoint(Mesh, FaceGroup, Triangle)), X,
                                CornerPlace(T, W));
  if (N < 0) return false;
  TTexturePointFinder Own(0.0001f);
  int32_t Tex[2];
  CutTexturePoints(Mesh, T, W, Finder ? *Finder : Own, Tex);
  for (int K = MoveToEnd ? 0 : 1; K < 3; ++K)
    AppendPiece(Mesh, FaceGroup, WithCorner(T, K, N, Tex));
  if (MoveToEnd)
    DeleteMeshTriangle(Mesh, FaceGroup, Triangle);
  else
    Triangles(Mesh, FaceGroup)[static_cast<size_t>(Triangle)] = WithCorner(T, 0, N, Tex);
  return true;
}

bool PlaneCutFaceGroup(TMeshA& Mesh, int32_t FaceGroup, const TAffineVector& PlanePoint,
                       bool TestOnly, float MinimumDistance, const TAffineVector& PlaneNormal) {
  if (!ValidFaceGroup(Mesh, FaceGroup) || Triangles(Mesh, FaceGroup).empty()) return false;
  const TAffineVector Normal = VectorNormalize(PlaneNormal);
  if (!VectorIsFinite(PlanePoint) || !VectorIsFinite(Normal) || VectorIsNull(Normal)) return false;
  const int32_t Present = static_cast<int32_t>(Triangles(Mesh, FaceGroup).size());
  // Each cut adds at most two points and two triangles.
  if (!RoomFor(Mesh, FaceGroup, 2 * static_cast<int64_t>(Present))) return false;
  TTexturePointFinder Finder(0.0001f);
  bool Cut = false;
  // The point each crossed edge was split at: the triangle on its other side is split through
  // the same point, so the surface stays closed along the cut.
  std::unordered_map<uint64_t, int32_t> Made;
  // Splits triangle Tri on the edge between points A and B at X, which lies on it.
  const auto SplitAt = [&](int32_t Tri, int32_t PA, int32_t PB, const TAffineVector& X) {
    const TTrigA& T = Triangles(Mesh, FaceGroup)[static_cast<size_t>(Tri)];
    const int E = TriangleEdgeIndex(PA, PB, T.P0, T.P1, T.P2);
    if (E < 0) return;
    const int32_t From = T.Corner(E), To = T.Corner((E + 1) % 3);
    const TAffineVector A = Mesh.Points[static_cast<size_t>(From)].Position();
    const TAffineVector B = Mesh.Points[static_cast<size_t>(To)].Position();
    const auto Done = Made.find(EdgeKey(PA, PB));
    const int32_t Shared = Done == Made.end() ? -1 : Done->second;
    const TAffineVector Q = Shared >= 0 ? Mesh.Points[static_cast<size_t>(Shared)].Position() : X;
    const double Along = SegmentParameter(A, B, Q);
    const int32_t N =
        SplitOnEdgeAt(Mesh, FaceGroup, Tri, E, Q, {{From, To, -1}, {1 - Along, Along, 0}},
                      EdgeWeights(E, Along), Finder, Shared);
    if (N >= 0) Made.emplace(EdgeKey(PA, PB), N);
  };
  // Where the plane crosses an edge, reckoned from the edge's ends in one order whichever
  // triangle asks: both triangles beside the edge see the same crossing.
  const auto Crossing = [&](const TAffineVector& A, const TAffineVector& B, TAffineVector& X) {
    return B < A ? SegmentCrossesPlane(B, A, PlanePoint, Normal, X)
                 : SegmentCrossesPlane(A, B, PlanePoint, Normal, X);
  };
  for (int32_t I = 0; I < Present; ++I) {
    const TTrigA T = Triangles(Mesh, FaceGroup)[static_cast<size_t>(I)];
    if (!T.IsSelected() || !CornersValid(Mesh, T)) continue;
    const std::array<TAffineVector, 3> P = CornerPositions(Mesh, T);
    std::array<double, 3> S;
    int Near = 0, NearCorner = -1;
    for (size_t k = 0; k < 3; ++k) {
      S[k] = Dot(VectorSubtract(P[k], PlanePoint), Normal);
      if (std::fabs(S[k]) < MinimumDistance) {
        ++Near;
        NearCorner = static_cast<int>(k);
      }
    }
    if (Near == 1) {
      const int A = (NearCorner + 1) % 3, B = (NearCorner + 2) % 3;
      const double SA = S[static_cast<size_t>(A)], SB = S[static_cast<size_t>(B)];
      if ((SA < 0 && SB < 0) || (SA > 0 && SB > 0)) continue;
      TAffineVector X;
      if (!Crossing(P[static_cast<size_t>(A)], P[static_cast<size_t>(B)], X)) {
        if (!TestOnly) Beep();
        continue;
      }
      if (TestOnly) return true;
      SplitAt(I, T.Corner(A), T.Corner(B), X);
      Cut = true;
    } else if (Near == 0) {
      std::array<TAffineVector, 3> X;
      std::array<bool, 3> Crossed;
      int Crossings = 0, Uncrossed = -1;
      for (size_t k = 0; k < 3; ++k) {
        Crossed[k] = Crossing(P[k], P[(k + 1) % 3], X[k]);
        if (Crossed[k])
          ++Crossings;
        else
          Uncrossed = static_cast<int>(k);
      }
      if (Crossings == 0) continue;
      if (Crossings != 2) {
        if (!TestOnly) Beep();
        continue;
      }
      if (TestOnly) return true;
      const int K1 = (Uncrossed + 1) % 3, K2 = (Uncrossed + 2) % 3;
      SplitAt(I, T.Corner(K1), T.Corner((K1 + 1) % 3), X[static_cast<size_t>(K1)]);
      // The piece that still has the edge K2: the triangle itself, or the one just appended.
      const int32_t A = T.Corner(K2), B = T.Corner((K2 + 1) % 3);
      const auto& Trigs = Triangles(Mesh, FaceGroup);
      const TTrigA& Self = Trigs[static_cast<size_t>(I)];
      const int32_t Piece = TriangleEdgeIndex(A, B, Self.P0, Self.P1, Self.P2) >= 0
                                ? I
                                : static_cast<int32_t>(Trigs.size()) - 1;
      SplitAt(Piece, A, B, X[static_cast<size_t>(K2)]);
      Cut = true;
    }
  }
  // The triangles beside a crossed edge that were not cut (not selected, in another face group,
  // or with crossings that did not agree) are split at its point too, and so are those beside
  // a copy of it along a seam.
  SplitTrianglesAtEdgePoints(Mesh, Made, Finder);
  SplitTrianglesAtEdgePoints(Mesh, SeamCopies(Mesh, Made), Finder);
  return Cut;
}
