#include "model/triangle_joining.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <queue>
#include <unordered_map>
#include <utility>

#include "common/point_box_tree.h"
#include "engine/vector_geometry.h"
#include "model/mesh_helpers.h"
#include "model/triangle_subdivision.h"

void TurnTriangleOver(TTrigA& t) {
  const int32_t p = t.P0;
  t.P0 = t.P2;
  t.P2 = p;
  for (int l = 0; l < 2; ++l) {
    const int32_t x = t.TexInd[l][0];
    t.TexInd[l][0] = t.TexInd[l][2];
    t.TexInd[l][2] = x;
  }
}

TAffineVector TriangleMeshNormal(const TMeshA& Mesh, const TTrigA& t) {
  return CalcPlaneNormal(Mesh.Points[static_cast<size_t>(t.P0)].Position(),
                         Mesh.Points[static_cast<size_t>(t.P1)].Position(),
                         Mesh.Points[static_cast<size_t>(t.P2)].Position());
}

namespace {

enum class TJointFailure { None, NoPair, ThirdPair, NoFreeCorner };

// The comparison of FindJointPoints without its texts, for walks over many neighbours.
TJointFailure JointOf(const TTrigA& a, const TTrigA& b, TJointPoints& J) {
  J = TJointPoints{};
  int Found = 0;
  for (int ca = 0; ca < 3; ++ca)
    for (int cb = 0; cb < 3; ++cb) {
      if (a.Corner(ca) != b.Corner(cb)) continue;
      if (Found == 2) return TJointFailure::ThirdPair;
      J.FirstCorners[static_cast<size_t>(Found)] = ca;
      J.SecondCorners[static_cast<size_t>(Found)] = cb;
      (Found == 0 ? J.S1 : J.S2) = a.Corner(ca);
      ++Found;
    }
  if (Found < 2) return TJointFailure::NoPair;
  // The free corner is the one of 0..2 that holds neither shared point.
  const auto Free = [](std::array<int32_t, 3>& Corners) {
    if (Corners[0] == Corners[1]) return false;
    Corners[2] = 3 - Corners[0] - Corners[1];
    return true;
  };
  if (!Free(J.FirstCorners) || !Free(J.SecondCorners)) return TJointFailure::NoFreeCorner;
  J.U1 = a.Corner(J.FirstCorners[2]);
  J.U2 = b.Corner(J.SecondCorners[2]);
  return TJointFailure::None;
}

}  // namespace

std::string FindJointPoints(const TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Second,
                            TJointPoints& J) {
  J = TJointPoints{};
  if (!ValidTriangle(Mesh, FaceGroup, First) || !ValidTriangle(Mesh, FaceGroup, Second))
    return "There is no 2 jointed points !";
  const auto& Trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  switch (JointOf(Trigs[static_cast<size_t>(First)], Trigs[static_cast<size_t>(Second)], J)) {
    case TJointFailure::None:
      return {};
    case TJointFailure::ThirdPair:
      return "Triangles must have just two jointed points !";
    case TJointFailure::NoPair:
      return "There is no 2 jointed points !";
    case TJointFailure::NoFreeCorner:
      break;
  }
  return "2 points is not defined.";
}

bool FindJointTexture(const TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Second,
                      int32_t Layer, int32_t& T1, int32_t& T2, int32_t& TU1, int32_t& TU2) {
  TJointPoints J;
  if (Layer < 0 || Layer > 1 || !FindJointPoints(Mesh, FaceGroup, First, Second, J).empty())
    return false;
  const auto& Trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  const TTrigA a = Trigs[static_cast<size_t>(First)];
  const TTrigA b = Trigs[static_cast<size_t>(Second)];
  T1 = a.TexInd[Layer][J.FirstCorners[0]];
  T2 = a.TexInd[Layer][J.FirstCorners[1]];
  TU1 = a.TexInd[Layer][J.FirstCorners[2]];
  TU2 = b.TexInd[Layer][J.SecondCorners[2]];
  return true;
}

std::string TurnEdge(TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Second,
                     bool TestOnly) {
  TJointPoints J;
  if (!FindJointPoints(Mesh, FaceGroup, First, Second, J).empty())
    return "Error. Points of triangles is different. Joint them before.";
  int32_t Tex[2][4];  // per layer: S1, S2, U1, U2
  for (int32_t l = 0; l < 2; ++l)
    if (!FindJointTexture(Mesh, FaceGroup, First, Second, l, Tex[l][0], Tex[l][1], Tex[l][2],
                          Tex[l][3]))
      return "Error. Texture coords of triangles is different. Joint them before.";
  if (TestOnly) return {};
  const int32_t From[4] = {J.S1, J.S2, J.U1, J.U2};
  const int32_t To[4] = {J.U1, J.U2, J.S1, J.S2};
  const int ToSlot[4] = {2, 3, 0, 1};  // where To[k] sits in the texture table
  auto& Trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  for (const int32_t Index : {First, Second}) {
    TTrigA t = Trigs[static_cast<size_t>(Index)];
    for (int c = 0; c < 3; ++c) {
      const int32_t p = t.Corner(c);
      for (int k = 0; k < 4; ++k) {
        if (p != From[k]) continue;
        t.SetCorner(c, To[k]);
        for (int l = 0; l < 2; ++l) t.TexInd[l][c] = Tex[l][ToSlot[k]];
        break;
      }
    }
    TurnTriangleOver(t);
    Trigs[static_cast<size_t>(Index)] = t;
  }
  return {};
}

// ---- Joining by the outline ----

namespace {

uint64_t EdgeKey(int32_t a, int32_t b) {
  const auto lo = static_cast<uint32_t>(std::min(a, b));
  const auto hi = static_cast<uint32_t>(std::max(a, b));
  return (uint64_t{hi} << 32) | lo;
}

TAffineVector PointPosition(const TMeshA& Mesh, int32_t p) {
  return ValidPoint(Mesh, p) ? Mesh.Points[static_cast<size_t>(p)].Position()
                             : TAffineVector{0, 0, 0};
}

}  // namespace

float SegmentDistance(const TAffineVector& A0, const TAffineVector& A1, const TAffineVector& B0,
                      const TAffineVector& B1) {
  const TAffineVector P = ClosestPointOfSegmentToSegment(A0, A1, B0, B1);
  const TAffineVector Q = ClosestPointOfSegmentToSegment(B0, B1, P, P);
  return std::sqrt(VectorDistance2(P, Q));
}

namespace {

// The corner of the triangle holding point p: 0 for P0, 1 for P1, else 2.
int CornerOf(const TTrigA& t, int32_t p) {
  return t.P0 == p ? 0 : t.P1 == p ? 1 : 2;
}

// A position of a point array, for the box tree.
struct TArrayPosition {
  const std::vector<TAffineVector>* Points;
  TAffineVector operator()(int32_t Id) const { return (*Points)[static_cast<size_t>(Id)]; }
};

// The farthest pair of the points of a box tree: pairs of boxes that cannot hold a pair as far
// apart as the best one so far are passed over whole.
class TFarthestSearch {
 public:
  TFarthestSearch(const std::vector<TAffineVector>& Points, std::vector<int32_t> Ids)
      : FPoints(Points), FTree(std::move(Ids), TArrayPosition{&Points}) {}

  // Keeps in Best, First, Second the better pair (farther, or as far and first in order) of
  // every pair of points the tree holds.
  void Search(float& Best, int32_t& First, int32_t& Second) const {
    if (!FTree.Nodes.empty()) Visit(0, 0, Best, First, Second);
  }

 private:
  using TTree = TPointBoxTree<TArrayPosition>;

  // The largest squared distance between points of the two boxes, a little enlarged so that
  // float rounding of a distance inside never exceeds it.
  double Reach(int32_t A, int32_t B) const {
    const TTree::TNode &a = FTree.Nodes[static_cast<size_t>(A)],
                       &b = FTree.Nodes[static_cast<size_t>(B)];
    double s = 0;
    for (size_t k = 0; k < 3; ++k) {
      const double d = std::max(double{a.Max[k]} - b.Min[k], double{b.Max[k]} - a.Min[k]);
      s += d * d;
    }
    return s * (1 + 4e-6) + 1e-30;
  }

  void Visit(int32_t A, int32_t B, float& Best, int32_t& First, int32_t& Second) const {
    if (Reach(A, B) < Best) return;
    const TTree::TNode &a = FTree.Nodes[static_cast<size_t>(A)],
                       &b = FTree.Nodes[static_cast<size_t>(B)];
    if (a.Left < 0 && b.Left < 0) {
      for (int32_t i = a.Lo; i < a.Hi; ++i)
        for (int32_t j = A == B ? i + 1 : b.Lo; j < b.Hi; ++j) {
          const int32_t p = FTree.Ids[static_cast<size_t>(i)],
                        q = FTree.Ids[static_cast<size_t>(j)];
          const float d =
              VectorDistance2(FPoints[static_cast<size_t>(p)], FPoints[static_cast<size_t>(q)]);
          if (d < Best) continue;
          const int32_t x = std::min(p, q), y = std::max(p, q);
          if (d > Best || (First >= 0 && std::pair{x, y} < std::pair{First, Second})) {
            Best = d;
            First = x;
            Second = y;
          }
        }
      return;
    }
    if (A == B) {
      Visit(a.Left, a.Right, Best, First, Second);
      Visit(a.Left, a.Left, Best, First, Second);
      Visit(a.Right, a.Right, Best, First, Second);
      return;
    }
    // Split the larger box; the farther of its halves first, so that Best grows early.
    const bool SplitA = b.Left < 0 || (a.Left >= 0 && a.Hi - a.Lo >= b.Hi - b.Lo);
    const TTree::TNode& s = SplitA ? a : b;
    const int32_t Other = SplitA ? B : A;
    int32_t c1 = s.Left, c2 = s.Right;
    if (Reach(c2, Other) > Reach(c1, Other)) std::swap(c1, c2);
    Visit(c1, Other, Best, First, Second);
    Visit(c2, Other, Best, First, Second);
  }

  const std::vector<TAffineVector>& FPoints;
  TTree FTree;
};

// Whether triangle t faces a viewer at Camera: its normal points away from the line of sight
// to its centre. A corner that names no point counts as the origin.
bool FacesViewer(const TMeshA& Mesh, const TTrigA& t, const TAffineVector& Camera) {
  TAffineVector P[3];
  for (int c = 0; c < 3; ++c) {
    const int32_t p = t.Corner(c);
    P[c] = p >= 0 && static_cast<size_t>(p) < Mesh.Points.size()
               ? Mesh.Points[static_cast<size_t>(p)].Position()
               : TAffineVector{0, 0, 0};
  }
  const TAffineVector Normal = CalcPlaneNormal(P[0], P[1], P[2]);
  const TAffineVector Centre = VectorScale(VectorAdd(VectorAdd(P[0], P[1]), P[2]), 1.0f / 3.0f);
  return VectorDotProduct(Normal, VectorSubtract(Centre, Camera)) <= 0;
}

}  // namespace

bool FarthestPointPair(const std::vector<TAffineVector>& Points, const std::vector<bool>& Skip,
                       int32_t& First, int32_t& Second) {
  First = Second = -1;
  std::vector<int32_t> Ids;
  for (size_t i = 0; i < Points.size(); ++i)
    if (i >= Skip.size() || !Skip[i]) Ids.push_back(static_cast<int32_t>(i));
  if (Ids.size() < 2) return false;
  float Best = 0.0001f;
  // A far pair to start from: the point farthest from the first one, and the point farthest
  // from that; the search then passes over most of the set.
  const auto Farthest = [&](int32_t From) {
    int32_t r = -1;
    float d = -1;
    for (const int32_t i : Ids) {
      const float x =
          VectorDistance2(Points[static_cast<size_t>(From)], Points[static_cast<size_t>(i)]);
      if (x > d) {
        d = x;
        r = i;
      }
    }
    return r;
  };
  const int32_t a = Farthest(Ids[0]), b = Farthest(a);
  if (a != b) {
    const float d = VectorDistance2(Points[static_cast<size_t>(a)], Points[static_cast<size_t>(b)]);
    if (d > Best) {
      Best = d;
      First = std::min(a, b);
      Second = std::max(a, b);
    }
  }
  TFarthestSearch(Points, std::move(Ids)).Search(Best, First, Second);
  return First >= 0;
}

TJoinOutcome JoinTriangles(TMeshA& Mesh, int32_t FaceGroup, const TAffineVector* Camera,
                           TUndoPointOnce& Undo) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return TJoinOutcome::TooFew;
  auto& Trigs = Triangles(Mesh, FaceGroup);
  std::vector<int32_t> Sel;
  for (size_t i = 0; i < Trigs.size(); ++i)
    if (Trigs[i].IsSelected()) Sel.push_back(static_cast<int32_t>(i));
  if (Sel.size() < 2) return TJoinOutcome::TooFew;
  const uint32_t Bits = Trigs[static_cast<size_t>(Sel[0])].SmoothGroups;

  // Edges in the order the selected triangles meet them, with their use counts.
  struct TEdge {
    int32_t P, Q, Count;
  };
  std::vector<TEdge> Edges;
  std::unordered_map<uint64_t, size_t> EdgeAt;
  EdgeAt.reserve(Sel.size() * 2);
  // Per point: the selected triangles using it, and its first use (triangle, corner).
  struct TUse {
    int32_t Count = 0, Triangle = -1, Corner = 0, Last = -1;
  };
  std::unordered_map<int32_t, TUse> Uses;
  Uses.reserve(Sel.size());
  for (const int32_t t : Sel) {
    const TTrigA& x = Trigs[static_cast<size_t>(t)];
    for (int c = 0; c < 3; ++c) {
      const int32_t p = x.Corner(c), q = x.Corner((c + 1) % 3);
      const auto [It, New] = EdgeAt.try_emplace(EdgeKey(p, q), Edges.size());
      if (New)
        Edges.push_back({p, q, 1});
      else
        ++Edges[It->second].Count;
      TUse& U = Uses[p];
      if (U.Last == t) continue;  // a point named twice counts once per triangle
      U.Last = t;
      ++U.Count;
      if (U.Triangle < 0) {
        U.Triangle = t;
        U.Corner = c;
      }
    }
  }
  std::vector<const TEdge*> Border;
  for (const TEdge& e : Edges)
    if (e.Count == 1) Border.push_back(&e);
  std::vector<int32_t> Once;
  for (const auto& [p, U] : Uses)
    if (U.Count == 1) Once.push_back(p);
  std::sort(Once.begin(), Once.end());

  const auto DeleteSelected = [&] {
    std::vector<bool> Marked(Trigs.size());
    for (const int32_t t : Sel) Marked[static_cast<size_t>(t)] = true;
    RemoveMarked(Trigs, Marked);
  };
  // Appends a selected triangle with the first selected one's smoothing bits; Tex[l][c] per
  // layer and corner. Turned towards the viewer when asked.
  const auto Append = [&](const std::array<int32_t, 3>& P, const int32_t(&Tex)[2][3], bool Face) {
    TTrigA t;
    for (int c = 0; c < 3; ++c) {
      t.SetCorner(c, P[static_cast<size_t>(c)]);
      for (int l = 0; l < 2; ++l) t.TexInd[l][c] = Tex[l][c];
    }
    t.Selected = 1;
    t.SmoothGroups = Bits;
    Trigs.push_back(t);
    if (Face && Camera && !FacesViewer(Mesh, Trigs.back(), *Camera)) TurnTriangleOver(Trigs.back());
  };
  const auto JoinToOne = [&](int32_t C0, int32_t C1, int32_t C2) {
    int32_t Tex[2][3] = {};
    const int32_t C[3] = {C0, C1, C2};
    for (int j = 0; j < 3; ++j) {
      const auto It = Uses.find(C[j]);
      if (It == Uses.end()) continue;
      const TTrigA& x = Trigs[static_cast<size_t>(It->second.Triangle)];
      for (int l = 0; l < 2; ++l) Tex[l][j] = x.TexInd[l][It->second.Corner];
    }
    Undo.BeforeChange("Join triangles");
    DeleteSelected();
    Append({C0, C1, C2}, Tex, false);
    return TJoinOutcome::Joined;
  };

  if (Border.size() == 3) {
    const int32_t C0 = Border[0]->P, C1 = Border[0]->Q;
    const int32_t C2 = Border[1]->P == C0 || Border[1]->P == C1 ? Border[1]->Q : Border[1]->P;
    return JoinToOne(C0, C1, C2);
  }
  if (Once.size() == 3) return JoinToOne(Once[0], Once[1], Once[2]);

  bool TriedPair = false;
  if (Sel.size() == 2 && Once.size() == 2 && Border.size() == 4) {
    TJointPoints J;
    int32_t Tex[2][4];  // per layer: S1, S2, U1, U2
    bool Found = FindJointPoints(Mesh, FaceGroup, Sel[0], Sel[1], J).empty();
    for (int32_t l = 0; l < 2 && Found; ++l)
      Found = FindJointTexture(Mesh, FaceGroup, Sel[0], Sel[1], l, Tex[l][0], Tex[l][1], Tex[l][2],
                               Tex[l][3]);
    TriedPair = true;
    if (Found) {
      const TAffineVector U1 = PointPosition(Mesh, J.U1), U2 = PointPosition(Mesh, J.U2);
      const float d1 =
          SegmentDistance(PointPosition(Mesh, J.S1), PointPosition(Mesh, J.S1), U1, U2);
      const float d2 =
          SegmentDistance(PointPosition(Mesh, J.S2), PointPosition(Mesh, J.S2), U1, U2);
      const bool KeepS2 = d2 > d1;
      const int32_t T[2][3] = {{Tex[0][KeepS2 ? 1 : 0], Tex[0][2], Tex[0][3]},
                               {Tex[1][KeepS2 ? 1 : 0], Tex[1][2], Tex[1][3]}};
      Undo.BeforeChange("Join triangles");
      DeleteSelected();
      Append({KeepS2 ? J.S2 : J.S1, J.U1, J.U2}, T, true);
      return TJoinOutcome::Joined;
    }
  }

  // Onto a plane: the used points, each with the texture indices its last use gives it.
  std::vector<int32_t> Used;
  Used.reserve(Uses.size());
  for (const auto& [p, U] : Uses) Used.push_back(p);
  std::sort(Used.begin(), Used.end());
  if (Used.size() <= 3) return TJoinOutcome::Nothing;
  std::unordered_map<int32_t, std::array<int32_t, 2>> LastTex;
  LastTex.reserve(Used.size());
  for (const int32_t t : Sel) {
    const TTrigA& x = Trigs[static_cast<size_t>(t)];
    for (int c = 0; c < 3; ++c) LastTex[x.Corner(c)] = {x.TexInd[0][c], x.TexInd[1][c]};
  }
  std::vector<TAffineVector> Pos;
  Pos.reserve(Used.size());
  for (const int32_t p : Used) Pos.push_back(PointPosition(Mesh, p));
  int32_t M, N, O, P;
  if (!FarthestPointPair(Pos, {}, M, N)) return TJoinOutcome::Nothing;
  std::vector<bool> Skip(Used.size());
  Skip[static_cast<size_t>(M)] = Skip[static_cast<size_t>(N)] = true;
  if (!FarthestPointPair(Pos, Skip, O, P)) return TJoinOutcome::Nothing;

  const int32_t Q4[4] = {M, N, O, P};
  const auto X = [&](int k) { return Pos[static_cast<size_t>(Q4[k])]; };
  const float d1 = SegmentDistance(X(0), X(1), X(2), X(3));
  const float d2 = SegmentDistance(X(0), X(2), X(1), X(3));
  const float d3 = SegmentDistance(X(0), X(3), X(1), X(2));
  // The two diagonals: the pair of opposite sides that come nearest each other.
  std::array<int, 4> D;  // first diagonal's ends, then the second's, in the order M, N, O, P
  if (!(d1 > d2 || d1 > d3))
    D = {0, 1, 2, 3};
  else if (!(d2 > d1 || d2 > d3))
    D = {0, 2, 1, 3};
  else
    D = {0, 3, 1, 2};
  const bool FirstShorter = VectorDistance2(X(D[0]), X(D[1])) < VectorDistance2(X(D[2]), X(D[3]));
  const int Q = FirstShorter ? D[0] : D[2], R = FirstShorter ? D[1] : D[3];
  const int E1 = FirstShorter ? D[2] : D[0], E2 = FirstShorter ? D[3] : D[1];
  const auto Point = [&](int k) { return Used[static_cast<size_t>(Q4[k])]; };
  const auto TexOf = [&](std::array<int, 3> Corners, int32_t(&T)[2][3]) {
    for (int c = 0; c < 3; ++c)
      for (int l = 0; l < 2; ++l)
        T[l][c] = LastTex[Point(Corners[static_cast<size_t>(c)])][static_cast<size_t>(l)];
  };
  int32_t T1[2][3], T2[2][3];
  TexOf({E1, R, Q}, T1);
  TexOf({Q, R, E2}, T2);
  Undo.BeforeChange(TriedPair ? "Join triangles" : "Join triangles to plane");
  DeleteSelected();
  Append({Point(E1), Point(R), Point(Q)}, T1, true);
  Append({Point(Q), Point(R), Point(E2)}, T2, true);
  return TJoinOutcome::Joined;
}

// ---- Joining neighbours by their angles ----

namespace {

using TMinHeap = std::priority_queue<int32_t, std::vector<int32_t>, std::greater<>>;

// Whether a join or a turn leaves the surface as it was, worked out in double precision: the
// limits on angles say which triangles may join, but only a point that lies on the new edge (or,
// inside a fan of three, in the new triangle) can go without opening or bending the surface.
using TJoinVec = std::array<double, 3>;

TJoinVec JoinVec(const TAffineVector& v) {
  return {v[0], v[1], v[2]};
}
TJoinVec JoinSub(const TJoinVec& a, const TJoinVec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double JoinDot(const TJoinVec& a, const TJoinVec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
TJoinVec JoinCross(const TJoinVec& a, const TJoinVec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// How far a point may lie off a line or a plane through points of this size and still count as
// on it: positions are floats, so points meant to lie on a line (a midpoint, say) miss it by a
// rounding of the last few bits of their largest coordinate.
double JoinTolerance(std::initializer_list<TAffineVector> Points) {
  float Largest = 0;
  for (const TAffineVector& p : Points)
    for (size_t k = 0; k < 3; ++k) Largest = std::max(Largest, std::fabs(p[k]));
  return 1e-6 * Largest;
}

}  // namespace

bool LiesOnSegmentWithinRounding(const TAffineVector& P, const TAffineVector& A,
                                 const TAffineVector& B) {
  const TJoinVec a = JoinVec(A), d = JoinSub(JoinVec(B), a), r = JoinSub(JoinVec(P), a);
  const double L = JoinDot(d, d);
  const double t = L > 0 ? std::clamp(JoinDot(r, d) / L, 0.0, 1.0) : 0.0;
  const TJoinVec Off = {r[0] - t * d[0], r[1] - t * d[1], r[2] - t * d[2]};
  return std::sqrt(JoinDot(Off, Off)) <= JoinTolerance({P, A, B});
}

namespace {

// The corners of a triangle in double precision.
std::array<TJoinVec, 3> JoinCorners(const TMeshA& Mesh, const TTrigA& t) {
  return {JoinVec(Mesh.Points[static_cast<size_t>(t.P0)].Position()),
          JoinVec(Mesh.Points[static_cast<size_t>(t.P1)].Position()),
          JoinVec(Mesh.Points[static_cast<size_t>(t.P2)].Position())};
}

// Twice the triangle's area as it faces along the unit normal n: negative when it is turned
// over against n.
double JoinFacingArea(const std::array<TJoinVec, 3>& P, const TJoinVec& n) {
  return JoinDot(JoinCross(JoinSub(P[1], P[0]), JoinSub(P[2], P[0])), n);
}

// D lies within ten times the tolerance of the plane through A, B and C.
bool JoinNearlyInPlane(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C,
                       const TAffineVector& D) {
  const TJoinVec a = JoinVec(A);
  const TJoinVec n = JoinCross(JoinSub(JoinVec(B), a), JoinSub(JoinVec(C), a));
  const double Length = std::sqrt(JoinDot(n, n));
  if (!(Length > 0)) return true;
  return std::fabs(JoinDot(JoinSub(JoinVec(D), a), n)) <= 10 * JoinTolerance({A, B, C, D}) * Length;
}

}  // namespace

bool CoversTheSameSurface(const TMeshA& Mesh, std::initializer_list<const TTrigA*> Old,
                          std::initializer_list<const TTrigA*> Whole) {
  if (Whole.size() == 0) return false;
  for (const auto* Set : {&Old, &Whole})
    for (const TTrigA* t : *Set)
      if (!CornersValid(Mesh, *t)) return false;
  const std::array<TJoinVec, 3> W = JoinCorners(Mesh, **Whole.begin());
  TJoinVec n = JoinCross(JoinSub(W[1], W[0]), JoinSub(W[2], W[0]));
  const double Length = std::sqrt(JoinDot(n, n));
  if (!(Length > 0)) return false;
  for (double& x : n) x /= Length;
  double Tolerance = 0, Span = 0;
  for (const auto* Set : {&Old, &Whole})
    for (const TTrigA* t : *Set)
      for (int c = 0; c < 3; ++c) {
        const TAffineVector p = Mesh.Points[static_cast<size_t>(t->Corner(c))].Position();
        Tolerance = std::max(Tolerance, JoinTolerance({p}));
        Span = std::max(Span,
                        std::sqrt(JoinDot(JoinSub(JoinVec(p), W[0]), JoinSub(JoinVec(p), W[0]))));
      }
  double OldArea = 0, WholeArea = 0;
  for (const TTrigA* t : Old) {
    const std::array<TJoinVec, 3> P = JoinCorners(Mesh, *t);
    for (const TJoinVec& p : P)
      if (std::fabs(JoinDot(JoinSub(p, W[0]), n)) > Tolerance) return false;
    const double a = JoinFacingArea(P, n);
    // A sliver thinner than the tolerance may face either way.
    if (a < -2 * Tolerance * Span) return false;
    OldArea += std::fabs(a);
  }
  for (const TTrigA* t : Whole) {
    const std::array<TJoinVec, 3> P = JoinCorners(Mesh, *t);
    const double a = JoinFacingArea(P, n);
    if (a < -2 * Tolerance * Span) return false;
    WholeArea += std::fabs(a);
  }
  return std::fabs(OldArea - WholeArea) <= 4 * Tolerance * Span * static_cast<double>(Old.size());
}

namespace {

class TAngleJoin {
 public:
  // OneSided: a point on a straight line may go while triangles on the line's other side still
  // end at it (they may let it go later); Clean() tells afterwards whether they all did.
  TAngleJoin(TMeshA& Mesh, int32_t FaceGroup, float NormalsDegrees, float SideDegrees,
             bool OneSided)
      : FMesh(Mesh), FGroup(FaceGroup), T(Triangles(Mesh, FaceGroup)), FOneSided(OneSided) {
    const auto Cos = [](float Degrees) {
      return std::cos(static_cast<float>(Degrees * (3.14159265358979323846 / 180)));
    };
    cN = Cos(NormalsDegrees);
    cS = Cos(SideDegrees);
    const size_t n = T.size(), Points = Mesh.Points.size();
    Normals.resize(n);
    Sel.assign(n, 0);
    // Which triangles use each point: counted, then filled (a triangle naming a point twice is
    // listed twice, which the walks below take once; so are some that regain a point).
    Start.assign(Points + 1, 0);
    for (size_t i = 0; i < n; ++i) {
      if (!CornersValid(Mesh, T[i])) continue;
      Normals[i] = TriangleMeshNormal(Mesh, T[i]);
      Sel[i] = T[i].IsSelected() ? 1 : 0;
      if (!Sel[i]) continue;
      ++Selected;
      for (int c = 0; c < 3; ++c) ++Start[static_cast<size_t>(T[i].Corner(c)) + 1];
    }
    for (size_t p = 0; p < Points; ++p) Start[p + 1] += Start[p];
    // Every triangle of the mesh that names a point, selected or not, in any face group: in the
    // end no triangle may end at a point that went.
    PointUses.assign(Points, 0);
    for (const TFaceA& f : Mesh.FaceG)
      for (const TTrigA& t : f.FgTrig) CountCorners(t, 1);
    Users.resize(static_cast<size_t>(Start[Points]));
    End.assign(Start.begin() + 1, Start.end());
    std::vector<int32_t> Fill(Start.begin(), Start.end() - 1);
    for (size_t i = 0; i < n; ++i)
      if (Sel[i])
        for (int c = 0; c < 3; ++c)
          Users[static_cast<size_t>(Fill[static_cast<size_t>(T[i].Corner(c))]++)] =
              static_cast<int32_t>(i);
  }

  TAngleJoinResult Run() {
    TAngleJoinResult R;
    R.Examined = Selected >= 2;
    // The first pass meets every selected triangle; it changes nothing when it joins nothing.
    TMinHeap All;
    for (size_t i = 0; i < Sel.size(); ++i)
      if (Sel[i]) All.push(static_cast<int32_t>(i));
    bool Joined = Pass(All, false);
    if (!Joined) Joined = R.Turned = TurnPass();
    R.Joined = static_cast<int32_t>(Deleted.size());
    if (Joined) {
      std::vector<bool> Marked(T.size());
      for (const int32_t i : Deleted) Marked[static_cast<size_t>(i)] = true;
      RemoveMarked(T, Marked);
    }
    return R;
  }

  // No triangle ends at a point that went.
  bool Clean() const {
    return std::all_of(Gone.begin(), Gone.end(), [&](int32_t p) { return UsesOf(p) == 0; });
  }

 private:
  static bool Has(const TTrigA& t, int32_t p) { return t.P0 == p || t.P1 == p || t.P2 == p; }
  // A listed user that still counts: selected and still holding the point. The pair whose
  // turn is being tried may yet be turned back, so it also counts for the points it had.
  bool Uses(int32_t t, int32_t p) const {
    if (!Sel[static_cast<size_t>(t)]) return false;
    if (Has(T[static_cast<size_t>(t)], p)) return true;
    return FPending &&
           ((t == FPendingA && Has(FPendingCopyA, p)) || (t == FPendingJ && Has(FPendingCopyJ, p)));
  }
  // The selected triangles using point p (some more than once). Joins leave behind triangles
  // that no longer use a point, or are gone; they are dropped from the list as it is walked, so
  // that points the joins pass through many times keep short lists.
  template <class F>
  void ForUsers(int32_t p, F&& Fn) {
    if (p < 0 || static_cast<size_t>(p) + 1 >= Start.size()) return;
    const auto P = static_cast<size_t>(p);
    int32_t w = Start[P];
    for (int32_t k = Start[P]; k < End[P]; ++k) {
      const int32_t x = Users[static_cast<size_t>(k)];
      if (!Uses(x, p)) continue;
      Users[static_cast<size_t>(w++)] = x;
      Fn(x);
    }
    End[P] = w;
    if (Extra.empty()) return;
    if (const auto It = Extra.find(p); It != Extra.end()) {
      std::vector<int32_t>& L = It->second;
      size_t e = 0;
      for (const int32_t x : L) {
        if (!Uses(x, p)) continue;
        L[e++] = x;
        Fn(x);
      }
      L.resize(e);
    }
  }
  // The triangles sharing a point with triangle t (t among them; some more than once).
  template <class F>
  void ForNeighbours(int32_t t, F&& Fn) {
    const TTrigA& x = T[static_cast<size_t>(t)];
    for (int c = 0; c < 3; ++c) ForUsers(x.Corner(c), Fn);
  }
  void AddUser(int32_t p, int32_t t) { Extra[p].push_back(t); }
  void CountCorners(const TTrigA& t, int32_t Delta) {
    for (int c = 0; c < 3; ++c)
      if (ValidPoint(FMesh, t.Corner(c))) PointUses[static_cast<size_t>(t.Corner(c))] += Delta;
  }
  int32_t UsesOf(int32_t p) const { return PointUses[static_cast<size_t>(p)]; }

  TAffineVector Pos(int32_t p) const { return FMesh.Points[static_cast<size_t>(p)].Position(); }

  // A triangle changed: it and its neighbours may now join where they did not. Those the
  // running pass has yet to reach go into it, the others wait for the next pass.
  void Touch(int32_t t) {
    if (!FTrack) return;
    const auto Mark = [&](int32_t x) {
      if (x > FOuter)
        FQueue->push(x);
      else
        FLater.push_back(x);
    };
    Mark(t);
    ForNeighbours(t, Mark);
  }

  // Triangle a absorbs its neighbour i when a shared point can go; true when it did.
  bool TryJoin(int32_t a, int32_t i) {
    if (!(VectorDotProduct(Normals[static_cast<size_t>(a)], Normals[static_cast<size_t>(i)]) > cN))
      return false;
    TJointPoints J;
    if (JointOf(T[static_cast<size_t>(a)], T[static_cast<size_t>(i)], J) != TJointFailure::None)
      return false;
    const TAffineVector Ua = Pos(J.U1), Ui = Pos(J.U2);
    const TAffineVector d = VectorNormalize(VectorSubtract(Ua, Ui));
    const TAffineVector e1 = VectorNormalize(VectorSubtract(Ua, Pos(J.S1)));
    const TAffineVector e2 = VectorNormalize(VectorSubtract(Ua, Pos(J.S2)));
    // A shared point on the straight border from U_a to U_i goes when it lies on that line, so
    // that triangle a grown to U_i covers both, and no other triangle ends at it (or, in the
    // one-sided run, the triangles that do lie beyond the line and may let it go later).
    const auto Straight = [&](int32_t S) {
      return (FOneSided || UsesOf(S) == 2) && LiesOnSegmentWithinRounding(Pos(S), Ua, Ui);
    };
    int32_t Remove = -1, c = -1;
    if (VectorDotProduct(d, e1) > cS && Straight(J.S1)) {
      Remove = J.S1;
    } else if (VectorDotProduct(d, e2) > cS && Straight(J.S2)) {
      Remove = J.S2;
    } else {
      // A fan of three: the first selected triangle with both free points and one shared one.
      ForUsers(J.U1, [&](int32_t x) {
        if (x == a || x == i || !Sel[static_cast<size_t>(x)] || (c >= 0 && x >= c)) return;
        const TTrigA& t = T[static_cast<size_t>(x)];
        bool HasUi = false, Has1 = false, Has2 = false, HasUa = false;
        for (int k = 0; k < 3; ++k) {
          HasUa |= t.Corner(k) == J.U1;
          HasUi |= t.Corner(k) == J.U2;
          Has1 |= t.Corner(k) == J.S1;
          Has2 |= t.Corner(k) == J.S2;
        }
        if (HasUa && HasUi && Has1 != Has2) {
          c = x;
          Remove = Has1 ? J.S1 : J.S2;
        }
      });
      if (c < 0) return false;
      // The three must lie flat around the point, which only they use, and fill the triangle
      // that replaces them.
      if (UsesOf(Remove) != 3) return false;
      TTrigA Grown = T[static_cast<size_t>(a)];
      Grown.SetCorner(CornerOf(Grown, Remove), J.U2);
      if (!CoversTheSameSurface(
              FMesh,
              {&T[static_cast<size_t>(a)], &T[static_cast<size_t>(i)], &T[static_cast<size_t>(c)]},
              {&Grown}))
        return false;
    }
    TTrigA& A = T[static_cast<size_t>(a)];
    const TTrigA& I = T[static_cast<size_t>(i)];
    const int b = CornerOf(A, Remove), k = CornerOf(I, J.U2);
    Touch(a);
    --PointUses[static_cast<size_t>(Remove)];
    ++PointUses[static_cast<size_t>(J.U2)];
    A.SetCorner(b, J.U2);
    for (int l = 0; l < 2; ++l) A.TexInd[l][b] = I.TexInd[l][k];
    AddUser(J.U2, a);
    FNewPoint = J.U2;
    Gone.push_back(Remove);
    for (const int32_t x : {i, c}) {
      if (x < 0) continue;
      CountCorners(T[static_cast<size_t>(x)], -1);
      Sel[static_cast<size_t>(x)] = 0;
      Deleted.push_back(x);
      Touch(x);
    }
    Touch(a);
    return true;
  }

  // One walk over the triangles in Queue (in index order, each once), each with its later
  // selected neighbours; with Track, what changes is queued or kept for the next pass.
  bool Pass(TMinHeap& Queue, bool Track) {
    FTrack = Track;
    FQueue = &Queue;
    bool Any = false;
    int32_t Last = -1;
    while (!Queue.empty()) {
      const int32_t a = Queue.top();
      Queue.pop();
      if (a == Last || !Sel[static_cast<size_t>(a)]) continue;
      Last = FOuter = a;
      TMinHeap& Cand = FCand;  // empty: each walk below drains it
      ForNeighbours(a, [&](int32_t x) {
        if (x > a) Cand.push(x);
      });
      int32_t LastI = -1;
      while (!Cand.empty()) {
        const int32_t i = Cand.top();
        Cand.pop();
        if (i == LastI || !Sel[static_cast<size_t>(i)]) continue;
        LastI = i;
        if (!TryJoin(a, i)) continue;
        Any = true;
        // a holds a new point now: its users after i are neighbours too (those of a's other
        // corners are queued already).
        ForUsers(FNewPoint, [&](int32_t x) {
          if (x > i) Cand.push(x);
        });
      }
    }
    FTrack = false;
    FQueue = nullptr;
    return Any;
  }

  // Shared edges turned where the free corners' line passes between the shared points, each
  // turn kept only when the joins that follow it find something.
  bool TurnPass() {
    bool Any = false;
    // Triangles that may join in the present state (none after a pass that joined nothing).
    std::vector<int32_t> Open;
    for (size_t a0 = 0; a0 < T.size(); ++a0) {
      const auto a = static_cast<int32_t>(a0);
      if (!Sel[a0]) continue;
      TMinHeap Cand;
      ForNeighbours(a, [&](int32_t x) {
        if (x > a) Cand.push(x);
      });
      int32_t Last = -1;
      while (!Cand.empty() && Sel[a0]) {
        const int32_t j = Cand.top();
        Cand.pop();
        if (j == Last || !Sel[static_cast<size_t>(j)]) continue;
        Last = j;
        if (!(VectorDotProduct(Normals[a0], Normals[static_cast<size_t>(j)]) > cN)) continue;
        TJointPoints J;
        if (JointOf(T[a0], T[static_cast<size_t>(j)], J) != TJointFailure::None) continue;
        const TAffineVector S1 = Pos(J.S1), S2 = Pos(J.S2);
        const TAffineVector C = ClosestPointOfSegmentToSegment(Pos(J.U1), Pos(J.U2), S1, S2);
        const float L = VectorDistance2(S1, S2);
        if (!(L > VectorDistance2(S1, C) && L > VectorDistance2(S2, C))) continue;
        // A bent pair cannot be turned without changing the surface; the check after the turn
        // decides, this one only spares the turn where the pair is plainly bent.
        if (!JoinNearlyInPlane(S1, S2, Pos(J.U1), Pos(J.U2))) continue;
        const TTrigA CopyA = T[a0], CopyJ = T[static_cast<size_t>(j)];
        if (!TurnEdge(FMesh, FGroup, a, j, false).empty()) continue;
        // The turned pair must cover the quadrilateral the pair covered: flat and convex.
        if (!CoversTheSameSurface(FMesh, {&CopyA, &CopyJ}, {&T[a0], &T[static_cast<size_t>(j)]})) {
          T[a0] = CopyA;
          T[static_cast<size_t>(j)] = CopyJ;
          continue;
        }
        for (const TTrigA* t : {&CopyA, &CopyJ}) CountCorners(*t, -1);
        for (const int32_t t : {a, j}) CountCorners(T[static_cast<size_t>(t)], 1);
        FPending = true;
        FPendingA = a;
        FPendingJ = j;
        FPendingCopyA = CopyA;
        FPendingCopyJ = CopyJ;
        AddUser(J.U2, a);
        AddUser(J.U1, j);
        // The next pass starts where the turn and the earlier joins may have opened a join.
        TMinHeap Queue;
        for (const int32_t x : Open) Queue.push(x);
        for (const int32_t t : {a, j}) {
          Queue.push(t);
          ForNeighbours(t, [&](int32_t x) { Queue.push(x); });
        }
        ForUsers(J.S1, [&](int32_t x) { Queue.push(x); });
        ForUsers(J.S2, [&](int32_t x) { Queue.push(x); });
        FLater.clear();
        const bool Joined = Pass(Queue, true);
        FPending = false;
        if (Joined) {
          Any = true;
          Open = std::move(FLater);
          std::sort(Open.begin(), Open.end());
          Open.erase(std::unique(Open.begin(), Open.end()), Open.end());
          std::erase_if(Open, [&](int32_t x) { return !Sel[static_cast<size_t>(x)]; });
        } else {
          for (const int32_t t : {a, j}) CountCorners(T[static_cast<size_t>(t)], -1);
          T[a0] = CopyA;
          T[static_cast<size_t>(j)] = CopyJ;
          for (const int32_t t : {a, j}) CountCorners(T[static_cast<size_t>(t)], 1);
          // The pass met every open triangle in the turned state and joined nothing: only those
          // next to the turned pair may join now that it is back.
          std::vector<int32_t> Near;
          for (const int32_t t : {a, j}) ForNeighbours(t, [&](int32_t x) { Near.push_back(x); });
          ForUsers(J.U1, [&](int32_t x) { Near.push_back(x); });
          ForUsers(J.U2, [&](int32_t x) { Near.push_back(x); });
          std::sort(Near.begin(), Near.end());
          std::erase_if(
              Open, [&](int32_t x) { return !std::binary_search(Near.begin(), Near.end(), x); });
        }
        ForNeighbours(a, [&](int32_t x) {
          if (x > j) Cand.push(x);
        });
      }
    }
    return Any;
  }

  TMeshA& FMesh;
  int32_t FGroup;
  std::vector<TTrigA>& T;
  bool FOneSided;
  // The points that went, once for each join.
  std::vector<int32_t> Gone;
  float cN = 1, cS = 1;
  std::vector<TAffineVector> Normals;
  std::vector<uint8_t> Sel;
  int32_t Selected = 0;
  // Which triangles use each point: Users[Start[p] .. End[p]), then Extra[p].
  std::vector<int32_t> Start, End, Users;
  std::unordered_map<int32_t, std::vector<int32_t>> Extra;
  // How many corners of the mesh's triangles (deleted ones not counted) name each point.
  std::vector<int32_t> PointUses;
  std::vector<int32_t> Deleted;
  // The point the last join gave its absorbing triangle.
  int32_t FNewPoint = -1;
  // The running pass.
  bool FTrack = false;
  TMinHeap* FQueue = nullptr;
  int32_t FOuter = -1;
  std::vector<int32_t> FLater;
  // The later neighbours of the running pass's triangle, kept to reuse its storage.
  TMinHeap FCand;
  // The turned pair the running pass started from.
  bool FPending = false;
  int32_t FPendingA = -1, FPendingJ = -1;
  TTrigA FPendingCopyA, FPendingCopyJ;
};

}  // namespace

TAngleJoinResult JoinTrianglesByAngles(TMeshA& Mesh, int32_t FaceGroup, float NormalsDegrees,
                                       float SideDegrees, TUndoPointOnce& Undo) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return {};
  std::vector<TTrigA>& T = Triangles(Mesh, FaceGroup);
  std::vector<TTrigA> Before = T;
  // Inside a flat region the points on a line go from one side first, then from the other: a
  // run that lets them is kept when in the end each went from both sides. Otherwise only the
  // points that no triangle outside the joined pair or fan ends at may go.
  TAngleJoinResult R;
  {
    TAngleJoin OneSided(Mesh, FaceGroup, NormalsDegrees, SideDegrees, true);
    R = OneSided.Run();
    if (!OneSided.Clean()) {
      T = Before;
      R = TAngleJoin(Mesh, FaceGroup, NormalsDegrees, SideDegrees, false).Run();
    }
  }
  if (R.Joined > 0) {
    // The undo point shows the triangles as they were.
    std::swap(T, Before);
    Undo.BeforeChange();
    std::swap(T, Before);
  }
  return R;
}
