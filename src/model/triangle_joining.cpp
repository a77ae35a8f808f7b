#include "model/triangle_joining.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <unordered_map>
#include <unordered_set>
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
//
// The limits say which neighbours may join: their normals within the normals angle, and the
// point that goes lying on a straight line between two of its neighbours within the side angle
// (or inside a fan of three). A point goes only with every triangle that uses it: they are all
// selected triangles of the face group, and their outline is covered again by fewer triangles,
// cut along that straight line. No other triangle ever ends at a point that went, so the
// surface keeps its border: a closed one stays closed, an open one keeps its holes.

namespace {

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
double JoinLength(const TJoinVec& a) {
  return std::sqrt(JoinDot(a, a));
}

// A point's triangles go together: more than this many are left for later, when its
// neighbours' joins have made its fan smaller (or never).
constexpr size_t kMaxFan = 32;

class TAngleJoin {
 public:
  TAngleJoin(TMeshA& Mesh, int32_t FaceGroup, float NormalsDegrees, float SideDegrees)
      : FMesh(Mesh), T(Triangles(Mesh, FaceGroup)), FGroup(FaceGroup) {
    const auto Cos = [](float Degrees) {
      return std::cos(static_cast<float>(Degrees * (3.14159265358979323846 / 180)));
    };
    cN = Cos(NormalsDegrees);
    cS = Cos(SideDegrees);
    const size_t n = T.size(), Points = Mesh.Points.size();
    Normals.resize(n);
    Sel.assign(n, 0);
    Users.resize(Points);
    Versions.assign(Points, 0);
    Fixed.assign(Points, 0);
    for (size_t i = 0; i < n; ++i) {
      if (CornersValid(Mesh, T[i]) && T[i].IsSelected()) {
        Normals[i] = TriangleMeshNormal(Mesh, T[i]);
        Sel[i] = 1;
        ++Selected;
        for (int c = 0; c < 3; ++c) {
          std::vector<int32_t>& L = Users[static_cast<size_t>(T[i].Corner(c))];
          if (L.empty() || L.back() != static_cast<int32_t>(i))
            L.push_back(static_cast<int32_t>(i));
        }
      }
    }
    // Points at the place of another point (to the rounding of their size): a seam, the surface
    // going on beyond it through other points. Its border stays as it is, or the seam would open.
    Twin.assign(Points, 0);
    {
      float Largest = 1;
      for (const TPointA& p : Mesh.Points)
        Largest = std::max({Largest, std::fabs(p.X), std::fabs(p.Y), std::fabs(p.Z)});
      const double Near = 1e-5 * Largest;
      const auto Cell = [&](const TPointA& p) {
        return std::array<int64_t, 3>{static_cast<int64_t>(std::floor(p.X / Near)),
                                      static_cast<int64_t>(std::floor(p.Y / Near)),
                                      static_cast<int64_t>(std::floor(p.Z / Near))};
      };
      const auto Key = [](const std::array<int64_t, 3>& c) {
        return (static_cast<uint64_t>(c[0]) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(c[1])) *
                   0x9E3779B97F4A7C15ull +
               static_cast<uint64_t>(c[2]);
      };
      std::unordered_map<uint64_t, std::vector<int32_t>> Cells;
      for (size_t i = 0; i < Points; ++i) {
        const TPointA& p = Mesh.Points[i];
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z)) continue;
        const std::array<int64_t, 3> c = Cell(p);
        for (int64_t dx = -1; dx <= 1; ++dx)
          for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dz = -1; dz <= 1; ++dz) {
              const auto It = Cells.find(Key({c[0] + dx, c[1] + dy, c[2] + dz}));
              if (It == Cells.end()) continue;
              for (const int32_t j : It->second) {
                const TPointA& q = Mesh.Points[static_cast<size_t>(j)];
                if (std::fabs(p.X - q.X) <= Near && std::fabs(p.Y - q.Y) <= Near &&
                    std::fabs(p.Z - q.Z) <= Near)
                  Twin[i] = Twin[static_cast<size_t>(j)] = 1;
              }
            }
        Cells[Key(c)].push_back(static_cast<int32_t>(i));
      }
    }
    // Every other triangle of the mesh keeps its points: unselected ones and those of the other
    // face groups.
    for (size_t g = 0; g < Mesh.FaceG.size(); ++g) {
      const auto& Trigs = Mesh.FaceG[g].FgTrig;
      for (size_t i = 0; i < Trigs.size(); ++i) {
        if (static_cast<int32_t>(g) == FaceGroup && Sel[i]) continue;
        const TTrigA& t = Trigs[i];
        for (int c = 0; c < 3; ++c) {
          const int32_t p = t.Corner(c), q = t.Corner((c + 1) % 3);
          if (!ValidPoint(Mesh, p)) continue;
          ++Fixed[static_cast<size_t>(p)];
          if (ValidPoint(Mesh, q) && p != q) ++FixedEdges[EdgeKey(p, q)];
        }
        if (CornersValid(Mesh, t)) FixedTriangles.insert(TriangleKey(t.P0, t.P1, t.P2));
      }
    }
  }

  TAngleJoinResult Run() {
    TAngleJoinResult R;
    R.Examined = Selected >= 2;
    for (size_t p = 0; p < Users.size(); ++p)
      if (!Users[p].empty()) Consider(static_cast<int32_t>(p));
    bool Joined = Drain();
    if (!Joined) Joined = R.Turned = TurnPass();
    R.Joined = static_cast<int32_t>(Deleted.size());
    if (Joined) {
      std::vector<bool> Marked(T.size());
      for (const int32_t i : Deleted) Marked[static_cast<size_t>(i)] = true;
      RemoveMarked(T, Marked);
    }
    return R;
  }

 private:
  // How a point goes: the triangles using it (ascending) and the fewer that replace them.
  // Normals and Side are the cosines of the largest normals angle and side angle its going
  // needs; the flattest points (largest Key) go first.
  struct TPlan {
    std::vector<int32_t> Fan;
    std::vector<std::array<int32_t, 3>> New;
    float Normals = 1, Side = 1, Key = 1;
  };
  struct TQueued {
    float Key;
    int32_t Point;
    // Only a point's latest entry counts.
    uint32_t Version;
    // Lower priority: a smaller key, or as large and a later point.
    bool operator<(const TQueued& o) const { return Key != o.Key ? Key < o.Key : Point > o.Point; }
  };

  static uint64_t TriangleKey(int32_t a, int32_t b, int32_t c) {
    std::array<uint32_t, 3> k{static_cast<uint32_t>(a), static_cast<uint32_t>(b),
                              static_cast<uint32_t>(c)};
    std::sort(k.begin(), k.end());
    // A hash of the sorted corners.
    uint64_t h = k[0];
    h = h * 0x9E3779B97F4A7C15ull + k[1];
    h = h * 0x9E3779B97F4A7C15ull + k[2];
    return h;
  }
  static bool Has(const TTrigA& t, int32_t p) { return t.P0 == p || t.P1 == p || t.P2 == p; }
  TJoinVec Pos(int32_t p) const { return JoinVec(FMesh.Points[static_cast<size_t>(p)].Position()); }
  TAffineVector PosF(int32_t p) const { return FMesh.Points[static_cast<size_t>(p)].Position(); }

  // The selected triangles using p, once each, ascending; the list drops those that no longer do.
  const std::vector<int32_t>& UsersOf(int32_t p) {
    std::vector<int32_t>& L = Users[static_cast<size_t>(p)];
    std::erase_if(L, [&](int32_t t) {
      return !Sel[static_cast<size_t>(t)] || !Has(T[static_cast<size_t>(t)], p);
    });
    return L;
  }
  // Lists triangle t as a user of p (the lists stay ascending, each triangle once).
  void AddUser(int32_t p, int32_t t) {
    std::vector<int32_t>& L = Users[static_cast<size_t>(p)];
    const auto At = std::lower_bound(L.begin(), L.end(), t);
    if (At == L.end() || *At != t) L.insert(At, t);
  }
  // How many triangles of the mesh have the edge p-q.
  int32_t EdgeUses(int32_t p, int32_t q) {
    int32_t k = 0;
    if (!FixedEdges.empty())
      if (const auto It = FixedEdges.find(EdgeKey(p, q)); It != FixedEdges.end()) k = It->second;
    for (const int32_t t : UsersOf(p)) k += Has(T[static_cast<size_t>(t)], q);
    return k;
  }
  // Whether a triangle of the mesh other than those of Fan has the corners a, b, c.
  bool TriangleExists(int32_t a, int32_t b, int32_t c, const std::vector<int32_t>& Fan) {
    for (const int32_t t : UsersOf(a)) {
      const TTrigA& x = T[static_cast<size_t>(t)];
      if (Has(x, b) && Has(x, c) && !std::binary_search(Fan.begin(), Fan.end(), t)) return true;
    }
    // The other triangles' keys may collide: a match is only a reason to leave the point.
    return !FixedTriangles.empty() && FixedTriangles.contains(TriangleKey(a, b, c));
  }

  // Triangulates the polygon Poly (outline order, facing along n) by ears, the best-shaped
  // ear first. False when some part of it has no ear (it folds over itself seen along n).
  bool Triangulate(std::vector<int32_t> Poly, const TJoinVec& n,
                   std::vector<std::array<int32_t, 3>>& Out) const {
    // A plane across n.
    TJoinVec u = std::fabs(n[0]) < 0.6 ? TJoinVec{1, 0, 0} : TJoinVec{0, 1, 0};
    u = JoinCross(n, u);
    const double ul = JoinLength(u);
    for (double& x : u) x /= ul;
    const TJoinVec w = JoinCross(n, u);
    struct T2 {
      double X, Y;
    };
    const auto Flat = [&](int32_t p) {
      const TJoinVec q = Pos(p);
      return T2{JoinDot(q, u), JoinDot(q, w)};
    };
    const auto Cross2 = [](const T2& a, const T2& b, const T2& c) {
      return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
    };
    while (Poly.size() > 3) {
      const size_t m = Poly.size();
      std::vector<T2> P(m);
      double Scale = 0;
      for (size_t i = 0; i < m; ++i) {
        P[i] = Flat(Poly[i]);
        Scale = std::max({Scale, std::fabs(P[i].X - P[0].X), std::fabs(P[i].Y - P[0].Y)});
      }
      const double Eps = 1e-12 * Scale * Scale;
      size_t Best = m;
      double BestQuality = -1;
      for (size_t i = 0; i < m; ++i) {
        const size_t a = (i + m - 1) % m, c = (i + 1) % m;
        if (!(Cross2(P[a], P[i], P[c]) > Eps)) continue;
        bool Clear = true;
        for (size_t k = 0; k < m && Clear; ++k) {
          if (k == a || k == i || k == c) continue;
          Clear = !(Cross2(P[a], P[i], P[k]) >= -Eps && Cross2(P[i], P[c], P[k]) >= -Eps &&
                    Cross2(P[c], P[a], P[k]) >= -Eps);
        }
        if (!Clear) continue;
        const double q = MinAngleCosine(Poly[a], Poly[i], Poly[c]);
        // The smallest angle largest: its largest cosine smallest.
        if (Best == m || -q > BestQuality) {
          Best = i;
          BestQuality = -q;
        }
      }
      if (Best == m) return false;
      Out.push_back({Poly[(Best + m - 1) % m], Poly[Best], Poly[(Best + 1) % m]});
      Poly.erase(Poly.begin() + static_cast<std::ptrdiff_t>(Best));
    }
    if (Poly.size() == 3) Out.push_back({Poly[0], Poly[1], Poly[2]});
    return true;
  }
  // The cosine of the triangle's smallest angle.
  double MinAngleCosine(int32_t a, int32_t b, int32_t c) const {
    const TJoinVec P[3] = {Pos(a), Pos(b), Pos(c)};
    double Largest = -1;
    for (int k = 0; k < 3; ++k) {
      const TJoinVec e1 = JoinSub(P[(k + 1) % 3], P[k]), e2 = JoinSub(P[(k + 2) % 3], P[k]);
      const double l = JoinLength(e1) * JoinLength(e2);
      Largest = std::max(Largest, l > 0 ? JoinDot(e1, e2) / l : 1.0);
    }
    return Largest;
  }

  // The side test of a straight line from A through V towards B: the angle at A between the
  // directions to B and to V, as a cosine.
  float Straightness(int32_t A, int32_t V, int32_t B) const {
    const TAffineVector d = VectorNormalize(VectorSubtract(PosF(A), PosF(B)));
    const TAffineVector e = VectorNormalize(VectorSubtract(PosF(A), PosF(V)));
    return VectorDotProduct(d, e);
  }

  // Whether point V can go now, and how. Every test that the limits decide lowers the plan's
  // keys (cosines); the others do not depend on them. Without Full only the fan and the line
  // through V are looked at: the key is then an upper bound of the full plan's.
  bool MakePlan(int32_t V, TPlan& Plan, bool Full = true) {
    if (!ValidPoint(FMesh, V) || Fixed[static_cast<size_t>(V)] > 0) return false;
    Plan.Fan = UsersOf(V);
    const std::vector<int32_t>& Fan = Plan.Fan;
    const size_t k = Fan.size();
    if (k > kMaxFan) return false;
    // Each triangle (V, X, Y) gives the outline edge X -> Y; chained, they go round V once, or
    // run from one border edge at V to the other.
    std::vector<TOutline>& Edges = FEdges;
    Edges.clear();
    for (const int32_t t : Fan) {
      const TTrigA& x = T[static_cast<size_t>(t)];
      const int c = CornerOf(x, V);
      const int32_t X = x.Corner((c + 1) % 3), Y = x.Corner((c + 2) % 3);
      if (X == V || Y == V || X == Y) return false;
      Edges.push_back({X, Y, t});
    }
    // Round the inside, the walk starts at the first triangle's edge.
    const int32_t First = Edges[0].X;
    std::vector<int32_t>& Ends = FDistinct;
    Ends.clear();
    for (const TOutline& e : Edges) Ends.push_back(e.Y);
    std::sort(Ends.begin(), Ends.end());
    std::sort(Edges.begin(), Edges.end(),
              [](const TOutline& a, const TOutline& b) { return a.X < b.X; });
    for (size_t j = 1; j < k; ++j)
      if (Edges[j].X == Edges[j - 1].X || Ends[j] == Ends[j - 1]) return false;
    const auto From = [&](int32_t X) -> const TOutline* {
      const auto It = std::lower_bound(Edges.begin(), Edges.end(), X,
                                       [](const TOutline& e, int32_t x) { return e.X < x; });
      return It != Edges.end() && It->X == X ? &*It : nullptr;
    };
    int32_t Start = -1;
    for (const TOutline& e : Edges) {
      if (std::binary_search(Ends.begin(), Ends.end(), e.X)) continue;
      if (Start >= 0) return false;
      Start = e.X;
    }
    const bool Border = Start >= 0;
    if (Border && Twin[static_cast<size_t>(V)]) return false;
    // A point goes between two joined triangles at least (a border's ear stays), inside the
    // surface among three at least.
    if (k < 2 || (!Border && k < 3)) return false;
    if (!Border) Start = First;
    std::vector<int32_t>& Link = FLink;
    std::vector<int32_t>& Around = FAround;
    Link.assign(1, Start);
    Around.clear();
    for (int32_t X = Start; Around.size() < k;) {
      const TOutline* e = From(X);
      if (!e) return false;
      Around.push_back(e->Triangle);
      X = e->Y;
      Link.push_back(X);
    }
    if (Border) {
      if (From(Link.back())) return false;
    } else {
      if (Link.back() != Start) return false;
      Link.pop_back();
    }
    {
      std::vector<int32_t>& Distinct = FDistinct;
      Distinct = Link;
      std::sort(Distinct.begin(), Distinct.end());
      if (std::adjacent_find(Distinct.begin(), Distinct.end()) != Distinct.end()) return false;
    }

    // Neighbours across each edge at V: their normals within the limit.
    Plan.Normals = 1;
    const size_t Pairs = Border ? k - 1 : k;
    for (size_t j = 0; j < Pairs; ++j)
      Plan.Normals = std::min(Plan.Normals,
                              VectorDotProduct(Normals[static_cast<size_t>(Around[j])],
                                               Normals[static_cast<size_t>(Around[(j + 1) % k])]));
    if (!(Plan.Normals > cN)) return false;

    // The straight line through V, seen within the side angle from both its ends: from one
    // border neighbour to the other, or between two neighbours round V; a fan of three needs
    // none.
    std::vector<std::vector<int32_t>> Polygons;
    Plan.Side = 1;
    if (Border) {
      const int32_t A = Link.front(), B = Link.back();
      Plan.Side = std::min(Straightness(A, V, B), Straightness(B, V, A));
      Polygons.push_back(Link);
    } else if (k == 3) {
      Polygons.push_back(Link);
    } else {
      // For each neighbour, the one most nearly opposite it seen from V.
      std::vector<TAffineVector>& Dir = FDir;
      Dir.resize(k);
      for (size_t j = 0; j < k; ++j)
        Dir[j] = VectorNormalize(VectorSubtract(PosF(Link[j]), PosF(V)));
      size_t BestA = k, BestB = k;
      Plan.Side = -2;
      for (size_t a = 0; a < k; ++a) {
        size_t Opposite = k;
        float Most = 2;
        for (size_t b = a + 2; b < k; ++b) {
          if (a == 0 && b == k - 1) continue;
          const float d = VectorDotProduct(Dir[a], Dir[b]);
          if (d < Most) {
            Most = d;
            Opposite = b;
          }
        }
        if (Opposite == k) continue;
        const float s = std::min(Straightness(Link[a], V, Link[Opposite]),
                                 Straightness(Link[Opposite], V, Link[a]));
        if (s > Plan.Side) {
          Plan.Side = s;
          BestA = a;
          BestB = Opposite;
        }
      }
      if (BestA == k) return false;
      std::vector<int32_t> One(Link.begin() + static_cast<std::ptrdiff_t>(BestA),
                               Link.begin() + static_cast<std::ptrdiff_t>(BestB) + 1);
      std::vector<int32_t> Two(Link.begin() + static_cast<std::ptrdiff_t>(BestB), Link.end());
      Two.insert(Two.end(), Link.begin(), Link.begin() + static_cast<std::ptrdiff_t>(BestA) + 1);
      Polygons.push_back(std::move(One));
      Polygons.push_back(std::move(Two));
    }
    if (!(Plan.Side > cS)) return false;
    Plan.Key = std::min(Plan.Normals, Plan.Side);
    if (!Full) return true;

    // The fan's facing: the new triangles are laid out across it and must face along it.
    Plan.New.clear();
    {
      TJoinVec n{0, 0, 0};
      for (const int32_t t : Fan) {
        const TTrigA& x = T[static_cast<size_t>(t)];
        const TJoinVec a = Pos(x.P0);
        const TJoinVec c = JoinCross(JoinSub(Pos(x.P1), a), JoinSub(Pos(x.P2), a));
        for (size_t q = 0; q < 3; ++q) n[q] += c[q];
      }
      const double nl = JoinLength(n);
      if (!(nl > 0) || !std::isfinite(nl)) return false;
      for (double& x : n) x /= nl;
      for (const auto& Poly : Polygons)
        if (!Triangulate(Poly, n, Plan.New)) return false;
      if (!CheckNewFacing(Link, Around, n, Plan) || !(Plan.Normals > cN)) return false;
    }
    Plan.Key = std::min(Plan.Normals, Plan.Side);
    return CheckPlan(V, Link, Border, Plan);
  }

  // Each new triangle faces along the fan, and within the normals angle of the triangles whose
  // outline edge it takes over (lowering the plan's normals key).
  bool CheckNewFacing(const std::vector<int32_t>& Link, const std::vector<int32_t>& Around,
                      const TJoinVec& n, TPlan& Plan) const {
    for (const auto& Tri : Plan.New) {
      const TJoinVec a = Pos(Tri[0]);
      const TJoinVec g = JoinCross(JoinSub(Pos(Tri[1]), a), JoinSub(Pos(Tri[2]), a));
      const double gl = JoinLength(g);
      if (!(gl > 0) || !(JoinDot(g, n) > 0)) return false;
      const TAffineVector Unit{static_cast<float>(g[0] / gl), static_cast<float>(g[1] / gl),
                               static_cast<float>(g[2] / gl)};
      for (size_t j = 0; j < Around.size(); ++j) {
        const int32_t X = Link[j], Y = Link[(j + 1) % Link.size()];
        const bool HasX = Tri[0] == X || Tri[1] == X || Tri[2] == X;
        const bool HasY = Tri[0] == Y || Tri[1] == Y || Tri[2] == Y;
        if (HasX && HasY)
          Plan.Normals = std::min(Plan.Normals,
                                  VectorDotProduct(Unit, Normals[static_cast<size_t>(Around[j])]));
      }
    }
    return true;
  }

  // What the limits do not decide: each outline point keeps one texture point, no triangle is
  // repeated, and the mesh's edges are used as before but for those at V (and, at a border,
  // the edge that now closes it).
  bool CheckPlan(int32_t V, const std::vector<int32_t>& Link, bool Border, const TPlan& Plan) {
    // A seam through the fan would stretch the texture across the new triangles: each outline
    // point has one texture point in all the fan's triangles (or points of equal coordinates).
    std::vector<std::pair<int32_t, std::array<int32_t, 2>>> Tex;
    for (const int32_t t : Plan.Fan) {
      const TTrigA& x = T[static_cast<size_t>(t)];
      for (int c = 0; c < 3; ++c) {
        if (x.Corner(c) == V) continue;
        const std::array<int32_t, 2> Own{x.TexInd[0][c], x.TexInd[1][c]};
        const auto It = std::find_if(Tex.begin(), Tex.end(),
                                     [&](const auto& k) { return k.first == x.Corner(c); });
        if (It == Tex.end())
          Tex.emplace_back(x.Corner(c), Own);
        else if (!SameTexture(It->second, Own))
          return false;
      }
    }
    for (const auto& Tri : Plan.New)
      if (TriangleExists(Tri[0], Tri[1], Tri[2], Plan.Fan)) return false;
    // Edge uses before and after, over the edges of the old and the new triangles.
    struct TUse {
      uint64_t Key;
      int32_t P, Q;
      bool New;
      bool operator<(const TUse& o) const { return Key < o.Key; }
    };
    std::vector<TUse> Uses;
    for (const int32_t t : Plan.Fan) {
      const TTrigA& x = T[static_cast<size_t>(t)];
      for (int c = 0; c < 3; ++c) {
        const int32_t p = x.Corner(c), q = x.Corner((c + 1) % 3);
        Uses.push_back({EdgeKey(p, q), p, q, false});
      }
    }
    for (const auto& Tri : Plan.New)
      for (size_t c = 0; c < 3; ++c)
        Uses.push_back({EdgeKey(Tri[c], Tri[(c + 1) % 3]), Tri[c], Tri[(c + 1) % 3], true});
    std::sort(Uses.begin(), Uses.end());
    const uint64_t Closing = Border ? EdgeKey(Link.front(), Link.back()) : ~uint64_t{0};
    for (size_t i = 0; i < Uses.size();) {
      size_t e = i;
      int32_t Old = 0, Added = 0;
      for (; e < Uses.size() && Uses[e].Key == Uses[i].Key; ++e) (Uses[e].New ? Added : Old) += 1;
      const int32_t Before = EdgeUses(Uses[i].P, Uses[i].Q), After = Before - Old + Added;
      const bool AtV = Uses[i].P == V || Uses[i].Q == V;
      if (After > 2 || (After == 1) != ((Before == 1 && !AtV) || Uses[i].Key == Closing))
        return false;
      i = e;
    }
    return true;
  }

  // Texture indices of one point in two triangles that give it the same coordinates in every
  // layer that has texture points.
  bool SameTexture(const std::array<int32_t, 2>& a, const std::array<int32_t, 2>& b) const {
    for (size_t l = 0; l < 2; ++l) {
      const TTexturPoints& Tx = FMesh.Textr1[l];
      if (a[l] == b[l] || Tx.empty()) continue;
      if (!ValidIndex(Tx, a[l]) || !ValidIndex(Tx, b[l])) return false;
      const TTexturPoint &p = Tx[static_cast<size_t>(a[l])], &q = Tx[static_cast<size_t>(b[l])];
      if (p.U != q.U || p.V != q.V) return false;
    }
    return true;
  }

  void Push(float Key, int32_t V) { Queue.push({Key, V, ++Versions[static_cast<size_t>(V)]}); }

  // Queues V under an upper bound of its key: when it comes out, its full plan decides.
  void Consider(int32_t V) {
    if (MakePlan(V, FScratch, false)) Push(FScratch.Key, V);
  }

  // Lets the queued points go, flattest first; their neighbours are looked at again. A point
  // whose key fell since it was queued waits for its new turn: so the points that a narrower
  // limit lets go go in the same order whatever the limits, and wider ones join no less.
  bool Drain() {
    bool Any = false;
    TPlan Plan;
    while (!Queue.empty()) {
      const TQueued q = Queue.top();
      Queue.pop();
      if (q.Version != Versions[static_cast<size_t>(q.Point)] || !MakePlan(q.Point, Plan)) continue;
      if (Plan.Key < q.Key) {
        Push(Plan.Key, q.Point);
        continue;
      }
      Apply(Plan);
      Any = true;
    }
    return Any;
  }

  // The new triangles take the places of the fan's first ones (keeping their selection and
  // smoothing bits); the others go.
  void Apply(const TPlan& Plan) {
    // Each point's texture points as the first of the fan's triangles that has it gives them.
    std::unordered_map<int32_t, std::array<int32_t, 2>> Tex;
    for (const int32_t t : Plan.Fan) {
      const TTrigA& x = T[static_cast<size_t>(t)];
      for (int c = 0; c < 3; ++c)
        Tex.try_emplace(x.Corner(c), std::array<int32_t, 2>{x.TexInd[0][c], x.TexInd[1][c]});
    }
    std::vector<int32_t> Touched;
    for (size_t j = 0; j < Plan.Fan.size(); ++j) {
      const int32_t t = Plan.Fan[j];
      TTrigA& x = T[static_cast<size_t>(t)];
      if (j >= Plan.New.size()) {
        Sel[static_cast<size_t>(t)] = 0;
        Deleted.push_back(t);
        continue;
      }
      // Turned so that the corners it keeps stay where they were.
      const std::array<int32_t, 3>& N = Plan.New[j];
      int Turn = 0, Kept = -1;
      for (int r = 0; r < 3; ++r) {
        int Same = 0;
        for (int c = 0; c < 3; ++c) Same += x.Corner(c) == N[static_cast<size_t>((c + r) % 3)];
        if (Same > Kept) {
          Kept = Same;
          Turn = r;
        }
      }
      for (int c = 0; c < 3; ++c) {
        const int32_t p = N[static_cast<size_t>((c + Turn) % 3)];
        x.SetCorner(c, p);
        const auto& P = Tex[p];
        x.TexInd[0][c] = P[0];
        x.TexInd[1][c] = P[1];
        AddUser(p, t);
        Touched.push_back(p);
      }
    }
    std::sort(Touched.begin(), Touched.end());
    Touched.erase(std::unique(Touched.begin(), Touched.end()), Touched.end());
    for (const int32_t p : Touched) Consider(p);
  }

  // Shared edges turned where the free corners' line passes between the shared points, each
  // turn kept only when a point can go after it.
  bool TurnPass() {
    bool Any = false;
    for (size_t a0 = 0; a0 < T.size(); ++a0) {
      const auto a = static_cast<int32_t>(a0);
      if (!Sel[a0]) continue;
      std::vector<int32_t> Cand;
      for (int c = 0; c < 3; ++c)
        for (const int32_t x : UsersOf(T[a0].Corner(c)))
          if (x > a) Cand.push_back(x);
      std::sort(Cand.begin(), Cand.end());
      Cand.erase(std::unique(Cand.begin(), Cand.end()), Cand.end());
      for (const int32_t j : Cand) {
        if (!Sel[a0]) break;
        const auto j0 = static_cast<size_t>(j);
        if (!Sel[j0] || !(VectorDotProduct(Normals[a0], Normals[j0]) > cN)) continue;
        TJointPoints J;
        if (JointOf(T[a0], T[j0], J) != TJointFailure::None || J.U1 == J.U2) continue;
        const TAffineVector S1 = PosF(J.S1), S2 = PosF(J.S2);
        const TAffineVector C = ClosestPointOfSegmentToSegment(PosF(J.U1), PosF(J.U2), S1, S2);
        const float L = VectorDistance2(S1, S2);
        if (!(L > VectorDistance2(S1, C) && L > VectorDistance2(S2, C))) continue;
        // The turned pair's new edge must be new to the mesh, and the pair must keep facing
        // as it did.
        if (EdgeUses(J.U1, J.U2) != 0) continue;
        const TTrigA CopyA = T[a0], CopyJ = T[j0];
        if (!TurnEdge(FMesh, FGroup, a, j, false).empty()) continue;
        const TAffineVector Facing = VectorAdd(Normals[a0], Normals[j0]);
        if (!(VectorDotProduct(TriangleMeshNormal(FMesh, T[a0]), Facing) > 0) ||
            !(VectorDotProduct(TriangleMeshNormal(FMesh, T[j0]), Facing) > 0) || !Flat(T[a0]) ||
            !Flat(T[j0])) {
          T[a0] = CopyA;
          T[j0] = CopyJ;
          continue;
        }
        for (const int32_t p : {J.U1, J.U2}) {
          AddUser(p, a);
          AddUser(p, j);
        }
        for (const int32_t p : {J.S1, J.S2, J.U1, J.U2}) Consider(p);
        if (Drain()) {
          Any = true;
          continue;
        }
        T[a0] = CopyA;
        T[j0] = CopyJ;
        for (const int32_t p : {J.S1, J.S2, J.U1, J.U2}) {
          AddUser(p, a);
          AddUser(p, j);
        }
      }
    }
    return Any;
  }
  // A triangle with area.
  bool Flat(const TTrigA& t) const {
    const TJoinVec a = Pos(t.P0);
    return JoinLength(JoinCross(JoinSub(Pos(t.P1), a), JoinSub(Pos(t.P2), a))) > 0;
  }

  TMeshA& FMesh;
  std::vector<TTrigA>& T;
  int32_t FGroup;
  float cN = 1, cS = 1;
  // The normal of each triangle as it was at the start.
  std::vector<TAffineVector> Normals;
  // Selected and still there.
  std::vector<uint8_t> Sel;
  int32_t Selected = 0;
  // The selected triangles using each point (some listed more than once, some no longer).
  std::vector<std::vector<int32_t>> Users;
  // The other triangles of the mesh: how many corners name each point, how many have each
  // edge, and their corners.
  std::vector<int32_t> Fixed;
  // Points at the same place as another point.
  std::vector<uint8_t> Twin;
  std::unordered_map<uint64_t, int32_t> FixedEdges;
  std::unordered_set<uint64_t> FixedTriangles;
  std::vector<int32_t> Deleted;
  std::priority_queue<TQueued> Queue;
  std::vector<uint32_t> Versions;
  // Room reused by the plans.
  struct TOutline {
    int32_t X, Y, Triangle;
  };
  TPlan FScratch;
  std::vector<TOutline> FEdges;
  std::vector<int32_t> FLink, FAround, FDistinct;
  std::vector<TAffineVector> FDir;
};

}  // namespace

TAngleJoinResult JoinTrianglesByAngles(TMeshA& Mesh, int32_t FaceGroup, float NormalsDegrees,
                                       float SideDegrees, TUndoPointOnce& Undo) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return {};
  std::vector<TTrigA>& T = Triangles(Mesh, FaceGroup);
  std::vector<TTrigA> Before = T;
  const TAngleJoinResult R = TAngleJoin(Mesh, FaceGroup, NormalsDegrees, SideDegrees).Run();
  if (R.Joined > 0) {
    // The undo point shows the triangles as they were.
    std::swap(T, Before);
    Undo.BeforeChange();
    std::swap(T, Before);
  }
  return R;
}
