#include "model/cut_triangulation.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <utility>

std::vector<std::array<int32_t, 3>> FanAlongEdges(
    const std::array<int32_t, 3>& Corners, const std::array<std::vector<int32_t>, 3>& EdgePoints) {
  std::vector<std::array<int32_t, 3>> Pieces{Corners};
  for (size_t k = 0; k < 3; ++k) {
    const int32_t To = Corners[(k + 1) % 3];
    int32_t From = Corners[k];
    for (const int32_t P : EdgePoints[k]) {
      // The piece that holds what is left of the edge: (From, To, Opposite) as it turns.
      for (std::array<int32_t, 3>& Piece : Pieces) {
        size_t j = 0;
        while (j < 3 && !(Piece[j] == From && Piece[(j + 1) % 3] == To)) ++j;
        if (j == 3) continue;
        const int32_t Opposite = Piece[(j + 2) % 3];
        Piece = {From, P, Opposite};
        Pieces.push_back({P, To, Opposite});
        break;
      }
      From = P;
    }
  }
  return Pieces;
}

void TCutTriangulation::Reset(const TExactPlane& Triangle,
                              const std::array<std::vector<TExactPoint>, 3>& EdgePoints) {
  FTriangle = Triangle;
  FVerts.clear();
  FBoxes.clear();
  FTris.clear();
  FPlanes.clear();
  // The axis along which the triangle shows its largest face.
  const auto D = [&](size_t k, size_t c) {
    return double{Triangle.P[k][c]} - double{Triangle.P[0][c]};
  };
  std::array<double, 3> Normal;
  for (size_t c = 0; c < 3; ++c) {
    const size_t i = (c + 1) % 3, j = (c + 2) % 3;
    Normal[c] = std::fabs(D(1, i) * D(2, j) - D(1, j) * D(2, i));
  }
  std::array<int, 3> Order{0, 1, 2};
  std::sort(Order.begin(), Order.end(), [&](int a, int b) {
    return Normal[static_cast<size_t>(a)] > Normal[static_cast<size_t>(b)];
  });
  FAxis = Order[0];
  FTurn = 1;
  for (const int k : Order) {
    const int s = NormalSign(Triangle, k);
    if (s == 0) continue;
    FAxis = k;
    FTurn = s;
    break;
  }
  std::array<std::vector<int32_t>, 3> OnEdges;
  for (const TAffineVector& P : Triangle.P) NewVertex(TExactPoint::Input(P));
  for (size_t k = 0; k < 3; ++k)
    for (const TExactPoint& P : EdgePoints[k]) OnEdges[k].push_back(NewVertex(P));
  const std::vector<std::array<int32_t, 3>> Fan = FanAlongEdges({0, 1, 2}, OnEdges);
  // Pieces beyond each other's edges, found by their directed edges.
  std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int>> Edges;
  for (size_t t = 0; t < Fan.size(); ++t)
    for (int i = 0; i < 3; ++i)
      Edges[{Fan[t][static_cast<size_t>(i)], Fan[t][static_cast<size_t>((i + 1) % 3)]}] = {
          static_cast<int32_t>(t), i};
  FTris.resize(Fan.size());
  for (size_t t = 0; t < Fan.size(); ++t) {
    TTri& Tri = FTris[t];
    Tri.V = Fan[t];
    for (size_t i = 0; i < 3; ++i) {
      const auto It = Edges.find({Tri.V[(i + 1) % 3], Tri.V[i]});
      Tri.N[i] = It == Edges.end() ? -1 : It->second.first;
      Tri.C[i] = It == Edges.end() ? kBorder : kNone;
      Tri.Mixed[i] = false;
    }
  }
}

int TCutTriangulation::Turn(int32_t A, int32_t B, int32_t C) const {
  return FTurn * Orient2d(FVerts[static_cast<size_t>(A)], FVerts[static_cast<size_t>(B)],
                          FVerts[static_cast<size_t>(C)], FAxis);
}

int32_t TCutTriangulation::NewVertex(const TExactPoint& P) {
  const std::array<double, 3> A = P.Approx();
  const size_t i = static_cast<size_t>((FAxis + 1) % 3), j = static_cast<size_t>((FAxis + 2) % 3);
  FVerts.push_back(P);
  FBoxes.push_back({A[i], A[j], P.ApproxError()});
  return static_cast<int32_t>(FVerts.size()) - 1;
}

bool TCutTriangulation::MayHold(int32_t T, const std::array<double, 3>& Box) const {
  if (!std::isfinite(Box[0]) || !std::isfinite(Box[1]) || !(Box[2] < 1e300)) return true;
  for (size_t c = 0; c < 2; ++c) {
    double Lo = std::numeric_limits<double>::infinity(), Hi = -Lo;
    for (const int32_t v : FTris[static_cast<size_t>(T)].V) {
      const std::array<double, 3>& B = FBoxes[static_cast<size_t>(v)];
      if (!std::isfinite(B[c]) || !(B[2] < 1e300)) return true;
      Lo = std::min(Lo, B[c] - B[2]);
      Hi = std::max(Hi, B[c] + B[2]);
    }
    if (Box[c] + Box[2] < Lo || Box[c] - Box[2] > Hi) return false;
  }
  return true;
}

void TCutTriangulation::Make(int32_t T, const std::array<int32_t, 3>& V,
                             const std::array<int32_t, 3>& N, const std::array<int32_t, 3>& C,
                             const std::array<bool, 3>& Mixed) {
  if (static_cast<size_t>(T) >= FTris.size()) FTris.resize(static_cast<size_t>(T) + 1);
  TTri& Tri = FTris[static_cast<size_t>(T)];
  Tri.V = V;
  Tri.N = N;
  Tri.C = C;
  Tri.Mixed = Mixed;
}

void TCutTriangulation::LinkBack(int32_t T, int I) {
  const TTri& Tri = FTris[static_cast<size_t>(T)];
  const int32_t U = Tri.N[static_cast<size_t>(I)];
  if (U < 0) return;
  const int j = EdgeIn(U, Tri.V[static_cast<size_t>((I + 1) % 3)], Tri.V[static_cast<size_t>(I)]);
  if (j >= 0) FTris[static_cast<size_t>(U)].N[static_cast<size_t>(j)] = T;
}

int TCutTriangulation::EdgeIn(int32_t T, int32_t A, int32_t B) const {
  const TTri& Tri = FTris[static_cast<size_t>(T)];
  for (int i = 0; i < 3; ++i)
    if (Tri.V[static_cast<size_t>(i)] == A && Tri.V[static_cast<size_t>((i + 1) % 3)] == B)
      return i;
  return -1;
}

bool TCutTriangulation::FindEdge(int32_t A, int32_t B, int32_t& T, int& I) const {
  for (size_t t = 0; t < FTris.size(); ++t) {
    const int i = EdgeIn(static_cast<int32_t>(t), A, B);
    if (i >= 0) {
      T = static_cast<int32_t>(t);
      I = i;
      return true;
    }
  }
  return false;
}

void TCutTriangulation::SplitPiece(int32_t T, int32_t P) {
  const TTri Old = FTris[static_cast<size_t>(T)];
  const int32_t a = Old.V[0], b = Old.V[1], c = Old.V[2];
  const int32_t T1 = static_cast<int32_t>(FTris.size()), T2 = T1 + 1;
  FTris.resize(FTris.size() + 2);
  Make(T, {a, b, P}, {Old.N[0], T1, T2}, {Old.C[0], kNone, kNone}, {Old.Mixed[0], false, false});
  Make(T1, {b, c, P}, {Old.N[1], T2, T}, {Old.C[1], kNone, kNone}, {Old.Mixed[1], false, false});
  Make(T2, {c, a, P}, {Old.N[2], T, T1}, {Old.C[2], kNone, kNone}, {Old.Mixed[2], false, false});
  LinkBack(T1, 0);
  LinkBack(T2, 0);
}

void TCutTriangulation::SplitEdge(int32_t T, int I, int32_t P) {
  const TTri Old = FTris[static_cast<size_t>(T)];
  const auto At = [](const std::array<int32_t, 3>& A, int k) {
    return A[static_cast<size_t>(k % 3)];
  };
  const int32_t a = At(Old.V, I), b = At(Old.V, I + 1), c = At(Old.V, I + 2);
  const int32_t Cab = At(Old.C, I);
  const bool Mab = Old.Mixed[static_cast<size_t>(I)];
  const int32_t U = At(Old.N, I);
  const int32_t T1 = static_cast<int32_t>(FTris.size());
  if (U < 0) {
    FTris.resize(FTris.size() + 1);
    Make(T, {a, P, c}, {-1, T1, At(Old.N, I + 2)}, {Cab, kNone, At(Old.C, I + 2)},
         {Mab, false, Old.Mixed[static_cast<size_t>((I + 2) % 3)]});
    Make(T1, {P, b, c}, {-1, At(Old.N, I + 1), T}, {Cab, At(Old.C, I + 1), kNone},
         {Mab, Old.Mixed[static_cast<size_t>((I + 1) % 3)], false});
    LinkBack(T1, 1);
    return;
  }
  const TTri Other = FTris[static_cast<size_t>(U)];
  const int j = EdgeIn(U, b, a);
  const int32_t d = At(Other.V, j + 2);
  const int32_t U1 = T1 + 1;
  FTris.resize(FTris.size() + 2);
  // (a, P, c) and (P, b, c) on this side, (b, P, d) and (P, a, d) on the other.
  Make(T, {a, P, c}, {U1, T1, At(Old.N, I + 2)}, {Cab, kNone, At(Old.C, I + 2)},
       {Mab, false, Old.Mixed[static_cast<size_t>((I + 2) % 3)]});
  Make(T1, {P, b, c}, {U, At(Old.N, I + 1), T}, {Cab, At(Old.C, I + 1), kNone},
       {Mab, Old.Mixed[static_cast<size_t>((I + 1) % 3)], false});
  Make(U, {b, P, d}, {T1, U1, At(Other.N, j + 2)}, {Cab, kNone, At(Other.C, j + 2)},
       {Mab, false, Other.Mixed[static_cast<size_t>((j + 2) % 3)]});
  Make(U1, {P, a, d}, {T, At(Other.N, j + 1), U}, {Cab, At(Other.C, j + 1), kNone},
       {Mab, Other.Mixed[static_cast<size_t>((j + 1) % 3)], false});
  LinkBack(T1, 1);
  LinkBack(U1, 1);
}

void TCutTriangulation::Flip(int32_t T, int I) {
  const TTri Old = FTris[static_cast<size_t>(T)];
  const auto At = [](const auto& A, int k) { return A[static_cast<size_t>(k % 3)]; };
  const int32_t a = At(Old.V, I), b = At(Old.V, I + 1), c = At(Old.V, I + 2);
  const int32_t U = At(Old.N, I);
  const TTri Other = FTris[static_cast<size_t>(U)];
  const int j = EdgeIn(U, b, a);
  const int32_t d = At(Other.V, j + 2);
  // (a, b, c) and (b, a, d) become (c, a, d) and (d, b, c).
  Make(T, {c, a, d}, {At(Old.N, I + 2), At(Other.N, j + 1), U},
       {At(Old.C, I + 2), At(Other.C, j + 1), kNone},
       {At(Old.Mixed, I + 2), At(Other.Mixed, j + 1), false});
  Make(U, {d, b, c}, {At(Other.N, j + 2), At(Old.N, I + 1), T},
       {At(Other.C, j + 2), At(Old.C, I + 1), kNone},
       {At(Other.Mixed, j + 2), At(Old.Mixed, I + 1), false});
  LinkBack(T, 1);
  LinkBack(U, 1);
}

void TCutTriangulation::Constrain(int32_t T, int I, int32_t Plane) {
  const auto Mark = [&](int32_t t, int i) {
    TTri& Tri = FTris[static_cast<size_t>(t)];
    int32_t& C = Tri.C[static_cast<size_t>(i)];
    if (C == kBorder) return;
    if (C >= 0 && C != Plane)
      Tri.Mixed[static_cast<size_t>(i)] = true;
    else
      C = Plane;
  };
  Mark(T, I);
  const TTri& Tri = FTris[static_cast<size_t>(T)];
  const int32_t U = Tri.N[static_cast<size_t>(I)];
  if (U < 0) return;
  const int j = EdgeIn(U, Tri.V[static_cast<size_t>((I + 1) % 3)], Tri.V[static_cast<size_t>(I)]);
  if (j >= 0) Mark(U, j);
}

int32_t TCutTriangulation::AddPoint(const TExactPoint& P) {
  const std::array<double, 3> A = P.Approx();
  const size_t i = static_cast<size_t>((FAxis + 1) % 3), j = static_cast<size_t>((FAxis + 2) % 3);
  const std::array<double, 3> Box{A[i], A[j], P.ApproxError()};
  // A point the triangulation has not met yet, so that Turn can look at it.
  FVerts.push_back(P);
  FBoxes.push_back(Box);
  const int32_t Probe = static_cast<int32_t>(FVerts.size()) - 1;
  for (size_t t = 0; t < FTris.size(); ++t) {
    const auto T = static_cast<int32_t>(t);
    if (!MayHold(T, Box)) continue;
    const std::array<int32_t, 3> V = FTris[t].V;
    std::array<int, 3> o;
    bool Outside = false;
    for (size_t k = 0; k < 3 && !Outside; ++k) {
      o[k] = Turn(V[k], V[(k + 1) % 3], Probe);
      Outside = o[k] < 0;
    }
    if (Outside) continue;
    const int Zeros = (o[0] == 0) + (o[1] == 0) + (o[2] == 0);
    if (Zeros >= 2) {
      // On two edges: at their common corner.
      FVerts.pop_back();
      FBoxes.pop_back();
      for (size_t k = 0; k < 3; ++k)
        if (o[k] == 0 && o[(k + 1) % 3] == 0) return V[(k + 1) % 3];
      return V[0];
    }
    if (Zeros == 1) {
      const int k = o[0] == 0 ? 0 : o[1] == 0 ? 1 : 2;
      SplitEdge(T, k, Probe);
    } else {
      SplitPiece(T, Probe);
    }
    return Probe;
  }
  FVerts.pop_back();
  FBoxes.pop_back();
  return -1;
}

bool TCutTriangulation::AddSegment(int32_t A, int32_t B, const TExactPlane& Plane) {
  const auto Id = static_cast<int32_t>(FPlanes.size());
  FPlanes.push_back(Plane);
  const auto At = [](const auto& Array, int k) { return Array[static_cast<size_t>(k % 3)]; };
  // Each step splits the work or removes a crossing: far fewer than this.
  const size_t Limit = 64 + 16 * FTris.size() * FTris.size();
  size_t Steps = 0;
  std::vector<std::pair<int32_t, int32_t>> Work{{A, B}};
  while (!Work.empty()) {
    const auto [a, b] = Work.back();
    Work.pop_back();
    if (a == b) continue;
    if (++Steps > Limit) return false;
    int32_t T = -1;
    int I = 0;
    if (FindEdge(a, b, T, I) || FindEdge(b, a, T, I)) {
      Constrain(T, I, Id);
      continue;
    }
    // The piece at a that the segment leaves through: b between its edges from a, (a, u) on
    // the right and (a, w) on the left.
    int32_t Start = -1;
    int K = 0, TurnU = 0, TurnW = 0;
    for (size_t t = 0; t < FTris.size() && Start < 0; ++t)
      for (int k = 0; k < 3; ++k) {
        const TTri& Tri = FTris[t];
        if (At(Tri.V, k) != a) continue;
        TurnU = Turn(a, At(Tri.V, k + 1), b);
        if (TurnU < 0) break;
        TurnW = Turn(a, At(Tri.V, k + 2), b);
        if (TurnW > 0) break;
        Start = static_cast<int32_t>(t);
        K = k;
        break;
      }
    if (Start < 0) return false;
    const TTri& First = FTris[static_cast<size_t>(Start)];
    if (TurnU == 0) {
      // The segment runs along the edge to u, which lies on it.
      Constrain(Start, K, Id);
      Work.push_back({At(First.V, K + 1), b});
      continue;
    }
    if (TurnW == 0) {
      Constrain(Start, (K + 2) % 3, Id);
      Work.push_back({At(First.V, K + 2), b});
      continue;
    }
    // Walk along the segment through the edges it crosses, each (right end, left end).
    std::vector<std::pair<int32_t, int32_t>> Crossed;
    int32_t Tri = Start;
    int E = (K + 1) % 3;
    bool Reached = false;
    while (!Reached) {
      if (++Steps > Limit) return false;
      const TTri& Here = FTris[static_cast<size_t>(Tri)];
      const int32_t r = At(Here.V, E), l = At(Here.V, E + 1);
      const int32_t C = At(Here.C, E);
      if (C == kBorder) return false;
      if (C >= 0) {
        // An earlier segment: both are split where the three planes meet, strictly inside both.
        const int32_t x =
            NewVertex(TExactPoint::ThreePlanes(FTriangle, Plane, FPlanes[static_cast<size_t>(C)]));
        SplitEdge(Tri, E, x);
        Work.push_back({x, b});
        Work.push_back({a, x});
        break;
      }
      Crossed.push_back({r, l});
      const int32_t Next = At(Here.N, E);
      if (Next < 0) return false;
      const int j = EdgeIn(Next, l, r);
      if (j < 0) return false;
      const int32_t x = At(FTris[static_cast<size_t>(Next)].V, j + 2);
      if (x == b) {
        Reached = true;
        break;
      }
      const int Side = Turn(a, b, x);
      if (Side == 0) {
        // A vertex on the segment: it ends one part and starts the next.
        Work.push_back({x, b});
        Work.push_back({a, x});
        break;
      }
      Tri = Next;
      E = Side < 0 ? (j + 2) % 3 : (j + 1) % 3;
    }
    if (!Reached) continue;
    // Flip the crossed edges away; an edge whose two pieces do not make a convex quadrilateral
    // waits for its neighbours' flips.
    std::deque<std::pair<int32_t, int32_t>> Queue(Crossed.begin(), Crossed.end());
    while (!Queue.empty()) {
      if (++Steps > Limit) return false;
      const auto [p, q] = Queue.front();
      Queue.pop_front();
      int32_t T1 = -1;
      int I1 = 0;
      if (!FindEdge(p, q, T1, I1)) return false;
      const TTri& One = FTris[static_cast<size_t>(T1)];
      const int32_t x1 = At(One.V, I1 + 2);
      const int32_t T2 = At(One.N, I1);
      if (T2 < 0) return false;
      const int j = EdgeIn(T2, q, p);
      if (j < 0) return false;
      const int32_t x2 = At(FTris[static_cast<size_t>(T2)].V, j + 2);
      if (Turn(p, x2, x1) > 0 && Turn(q, x1, x2) > 0) {
        Flip(T1, I1);
        if (Turn(a, b, x1) * Turn(a, b, x2) < 0) Queue.push_back({x1, x2});
      } else {
        Queue.push_back({p, q});
      }
    }
    if (!FindEdge(a, b, T, I)) return false;
    Constrain(T, I, Id);
  }
  return true;
}

TClosedCutter::TClosedCutter(std::vector<TExactPlane> Triangles, bool Inward)
    : FTriangles(std::move(Triangles)), FInward(Inward) {
  for (const TExactPlane& S : FTriangles) {
    std::array<float, 6> B;
    for (size_t c = 0; c < 3; ++c) {
      B[c] = std::min({S.P[0][c], S.P[1][c], S.P[2][c]});
      B[c + 3] = std::max({S.P[0][c], S.P[1][c], S.P[2][c]});
    }
    FBounds.push_back(B);
  }
}

int TClosedCutter::Side(const TExactPlane& Face, const std::array<TExactPoint, 3>& Piece) const {
  // Rays into the space behind Face, each a little aside from its normal, so that when one
  // passes through the border of a cutter's triangle the next one may not.
  static constexpr float kAside[][3] = {{0.21f, 0.13f, 0.07f},  {-0.17f, 0.23f, -0.11f},
                                        {0.05f, -0.19f, 0.27f}, {-0.29f, -0.03f, 0.15f},
                                        {0.11f, 0.31f, -0.23f}, {-0.07f, -0.26f, -0.19f}};
  std::array<double, 3> Normal;
  for (size_t c = 0; c < 3; ++c) {
    const size_t i = (c + 1) % 3, j = (c + 2) % 3;
    const auto D = [&](size_t k, size_t a) { return double{Face.P[k][a]} - Face.P[0][a]; };
    Normal[c] = D(1, i) * D(2, j) - D(1, j) * D(2, i);
  }
  const double Length =
      std::sqrt(Normal[0] * Normal[0] + Normal[1] * Normal[1] + Normal[2] * Normal[2]);
  if (!(Length > 0) || !std::isfinite(Length)) return 0;
  // The piece's middle, and a bound on how far it may lie from its place in double precision:
  // a triangle wholly behind the middle along an axis the ray does not go back on is missed
  // without a test.
  std::array<double, 3> Middle{0, 0, 0}, Margin;
  double Error = 0;
  for (const TExactPoint& P : Piece) {
    const std::array<double, 3> A = P.Approx();
    for (size_t c = 0; c < 3; ++c) Middle[c] += A[c] / 3;
    Error = std::max(Error, P.ApproxError());
  }
  bool Bounded = std::isfinite(Error);
  for (size_t c = 0; c < 3; ++c) {
    Margin[c] = Error + std::fabs(Middle[c]) * 0x1p-40;
    Bounded = Bounded && std::isfinite(Margin[c]);
  }
  for (const auto& Aside : kAside) {
    TAffineVector Direction;
    for (size_t c = 0; c < 3; ++c)
      Direction[c] = static_cast<float>(-Normal[c] / Length + double{Aside[c]});
    const TCentroidRay Ray(Piece, Direction);
    // How often the ray leaves through a face's front, less how often it enters one.
    int Winding = 0;
    bool Clear = true;
    const auto Behind = [&](const std::array<float, 6>& B) {
      for (size_t c = 0; c < 3; ++c)
        if ((Direction[c] >= 0 && B[c + 3] < Middle[c] - Margin[c]) ||
            (Direction[c] <= 0 && B[c] > Middle[c] + Margin[c]))
          return true;
      return false;
    };
    for (size_t i = 0; i < FTriangles.size(); ++i) {
      if (Bounded && Behind(FBounds[i])) continue;
      const TExactPlane& S = FTriangles[i];
      switch (Ray.Cross(S)) {
        case TRayCrossing::Miss:
          break;
        case TRayCrossing::Leaves:
          ++Winding;
          break;
        case TRayCrossing::Enters:
          --Winding;
          break;
        case TRayCrossing::AtStart:
          // A face in Face's plane lies behind no point behind Face; one crossing it at the
          // piece's middle leaves the middle on the surface.
          for (const TAffineVector& P : S.P)
            if (Orient3d(Face, TExactPoint::Input(P)) != 0) return 0;
          break;
        case TRayCrossing::Unclear:
          Clear = false;
          break;
      }
      if (!Clear) break;
    }
    // Behind the surface the winding is one more than in front of it.
    if (Clear) return Winding > (FInward ? -1 : 0) ? -1 : 1;
  }
  return 0;
}

std::vector<TCutTriangulation::TPiece> TCutTriangulation::Pieces(
    const TClosedCutter* Cutter) const {
  // The regions between segments, and which sides of which planes their borders show: a plane
  // seen on both sides (a segment ending inside the region) tells nothing.
  std::vector<int32_t> Region(FTris.size(), -1);
  struct TSeen {
    int32_t Region, Plane, Side;
    bool operator<(const TSeen& o) const {
      return Region != o.Region ? Region < o.Region : Plane < o.Plane;
    }
  };
  std::vector<TSeen> Seen;
  int32_t Regions = 0;
  for (size_t s = 0; s < FTris.size(); ++s) {
    if (Region[s] >= 0) continue;
    const int32_t R = Regions++;
    std::vector<size_t> Stack{s};
    Region[s] = R;
    while (!Stack.empty()) {
      const size_t t = Stack.back();
      Stack.pop_back();
      const TTri& Tri = FTris[t];
      for (size_t i = 0; i < 3; ++i) {
        const int32_t C = Tri.C[i];
        if (C == kNone) {
          const auto U = static_cast<size_t>(Tri.N[i]);
          if (Region[U] < 0) {
            Region[U] = R;
            Stack.push_back(U);
          }
        } else if (C >= 0 && !Tri.Mixed[i]) {
          Seen.push_back({R, C,
                          Orient3d(FPlanes[static_cast<size_t>(C)],
                                   FVerts[static_cast<size_t>(Tri.V[(i + 2) % 3])])});
        }
      }
    }
  }
  std::sort(Seen.begin(), Seen.end());
  // With a closed cutter, the planes whose cutting triangles pass through the triangle's plane
  // (corners on both sides): only their segments show the surface crossing it.
  std::vector<bool> Through;
  if (Cutter != nullptr)
    for (const TExactPlane& Plane : FPlanes) {
      bool Above = false, Below = false;
      for (const TAffineVector& P : Plane.P) {
        const int s = Orient3d(FTriangle, TExactPoint::Input(P));
        Above = Above || s > 0;
        Below = Below || s < 0;
      }
      Through.push_back(Above && Below);
    }
  std::vector<int32_t> Votes(static_cast<size_t>(Regions), 0);
  // Which sides the planes passing through say (1 front, 2 behind).
  std::vector<uint8_t> Told(static_cast<size_t>(Regions), 0);
  for (size_t i = 0; i < Seen.size();) {
    size_t j = i;
    bool Front = false, Back = false;
    for (; j < Seen.size() && Seen[j].Region == Seen[i].Region && Seen[j].Plane == Seen[i].Plane;
         ++j)
      (Seen[j].Side > 0 ? Front : Back) = true;
    const auto R = static_cast<size_t>(Seen[i].Region);
    if (Front != Back) {
      Votes[R] += Front ? 1 : -1;
      if (Cutter != nullptr && Through[static_cast<size_t>(Seen[i].Plane)])
        Told[R] |= Front ? 1 : 2;
    }
    i = j;
  }
  std::vector<int8_t> Sides(static_cast<size_t>(Regions), 0);
  for (size_t R = 0; R < Sides.size(); ++R) {
    Sides[R] = static_cast<int8_t>(Votes[R] > 0 ? 1 : Votes[R] < 0 ? -1 : 0);
    if (Cutter == nullptr || Told[R] == 1 || Told[R] == 2) continue;
    // A point strictly inside a piece of the region: the first few pieces, in case a ray from
    // one is unclear.
    int Tries = 4;
    for (size_t t = 0; t < FTris.size() && Tries > 0; ++t) {
      if (Region[t] != static_cast<int32_t>(R)) continue;
      --Tries;
      const std::array<int32_t, 3>& V = FTris[t].V;
      const int s = Cutter->Side(
          FTriangle, {FVerts[static_cast<size_t>(V[0])], FVerts[static_cast<size_t>(V[1])],
                      FVerts[static_cast<size_t>(V[2])]});
      if (s != 0) {
        Sides[R] = static_cast<int8_t>(s);
        break;
      }
    }
  }
  std::vector<TPiece> Out;
  Out.reserve(FTris.size());
  for (size_t t = 0; t < FTris.size(); ++t)
    Out.push_back({FTris[t].V, Sides[static_cast<size_t>(Region[t])]});
  return Out;
}
