#include "model/hollow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/core_routines.h"
#include "engine/large_memory.h"
#include "engine/vector_geometry.h"
#include "model/mesh_helpers.h"
#include "model/model_state.h"
#include "model/welding.h"

namespace {

// The unit normals of the used points: every selected triangle adds its face normal, weighted
// by its angle at the corner, to each of its corners. Position(p) gives point p's position.
// True when some triangle's corner angles do not add up to half a turn.
template <class TPosition>
bool AngleWeightedNormals(const TMeshA& Mesh, const THollowPlan& Plan, TPosition Position,
                          std::vector<TAffineVector>& Normals) {
  Normals.assign(Plan.Used.size(), TAffineVector{0, 0, 0});
  bool Bad = false;
  const std::vector<TTrigA>& Trigs = Triangles(Mesh, Plan.FaceGroup);
  for (const int32_t t : Plan.Selected) {
    const TTrigA& Tr = Trigs[static_cast<size_t>(t)];
    const TAffineVector P0 = Position(Tr.P0), P1 = Position(Tr.P1), P2 = Position(Tr.P2);
    const TAffineVector N = CalcPlaneNormal(P0, P1, P2);
    const float A0 = TriangleCornerAngle(P0, P1, P2);
    const float A1 = TriangleCornerAngle(P1, P0, P2);
    const float A2 = TriangleCornerAngle(P2, P1, P0);
    if (std::fabs(A0 + A1 + A2 - std::numbers::pi_v<float>) > 0.01f) Bad = true;
    CombineVector(Normals[static_cast<size_t>(Plan.UsedSlot[static_cast<size_t>(Tr.P0)])], N, A0);
    CombineVector(Normals[static_cast<size_t>(Plan.UsedSlot[static_cast<size_t>(Tr.P1)])], N, A1);
    CombineVector(Normals[static_cast<size_t>(Plan.UsedSlot[static_cast<size_t>(Tr.P2)])], N, A2);
  }
  for (TAffineVector& N : Normals) NormalizeVector(N);
  return Bad;
}

// Corner 0 when P0 is the point, 1 when P1 is, else 2.
int CornerOf(const TTrigA& T, int32_t Point) {
  return T.P0 == Point ? 0 : T.P1 == Point ? 1 : 2;
}

}  // namespace

void AddBorderEdge(int32_t A, int32_t B, int32_t Triangle, TBorderAs& Border) {
  const int32_t Lo = std::min(A, B), Hi = std::max(A, B);
  if (Lo < 0) return;
  if (static_cast<size_t>(Lo) >= Border.Head.size())
    Border.Head.resize(std::max(static_cast<size_t>(Lo) + 1, Border.Head.size() * 2), -1);
  int32_t& Head = Border.Head[static_cast<size_t>(Lo)];
  for (int32_t e = Head; e >= 0; e = Border.Next[static_cast<size_t>(e)]) {
    TBorderA& Edge = Border.Edges[static_cast<size_t>(e)];
    if (std::max(Edge.A, Edge.B) == Hi) {
      ++Edge.Count;
      return;
    }
  }
  Border.Next.push_back(Head);
  Head = static_cast<int32_t>(Border.Edges.size());
  Border.Edges.push_back({A, B, 1, Triangle});
}

float TriangleCornerAngle(const TAffineVector& P, const TAffineVector& A, const TAffineVector& B) {
  return VectorAngle(VectorSubtract(A, P), VectorSubtract(B, P));
}

int32_t CountSelectedTriangles(const TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Last) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return 0;
  const std::vector<TTrigA>& Trigs = Triangles(Mesh, FaceGroup);
  const int64_t From = std::max<int64_t>(First, 0);
  const int64_t To = std::min<int64_t>(Last, static_cast<int64_t>(Trigs.size()) - 1);
  int32_t Count = 0;
  for (int64_t t = From; t <= To; ++t)
    if (Trigs[static_cast<size_t>(t)].IsSelected()) ++Count;
  return Count;
}

bool PlanHollow(const TMeshA& Mesh, int32_t FaceGroup, THollowKind Kind, THollowPlan& Plan) {
  Plan = THollowPlan{};
  if (!ValidFaceGroup(Mesh, FaceGroup)) return false;
  Plan.FaceGroup = FaceGroup;
  Plan.Kind = Kind;
  const std::vector<TTrigA>& Trigs = Triangles(Mesh, FaceGroup);
  const size_t n = Mesh.Points.size();

  // A triangle naming no point cannot be offset: it is left out as if it were not selected.
  // The lists are counted first and sized once: on a large selection fresh memory costs more
  // than the work.
  const auto Usable = [&Mesh](const TTrigA& t) { return t.IsSelected() && CornersValid(Mesh, t); };
  ReserveLarge(Plan.Selected,
               static_cast<size_t>(std::count_if(Trigs.begin(), Trigs.end(), Usable)));
  ReserveLarge(Plan.UsedSlot, n);
  Plan.UsedSlot.assign(n, -1);
  for (size_t t = 0; t < Trigs.size(); ++t) {
    const TTrigA& Tr = Trigs[t];
    if (!Usable(Tr)) continue;
    Plan.Selected.push_back(static_cast<int32_t>(t));
    for (int c = 0; c < 3; ++c) Plan.UsedSlot[static_cast<size_t>(Tr.Corner(c))] = 0;
  }
  ReserveLarge(Plan.Used,
               static_cast<size_t>(std::count(Plan.UsedSlot.begin(), Plan.UsedSlot.end(), 0)));
  for (size_t p = 0; p < n; ++p)
    if (Plan.UsedSlot[p] == 0) {
      Plan.UsedSlot[p] = static_cast<int32_t>(Plan.Used.size());
      Plan.Used.push_back(static_cast<int32_t>(p));
    }
  if (Plan.Used.empty()) {
    Plan = THollowPlan{};
    return false;
  }

  ReserveLarge(Plan.Normals, Plan.Used.size());
  Plan.BadAngles = AngleWeightedNormals(
      Mesh, Plan, [&Mesh](int32_t p) { return Mesh.Points[static_cast<size_t>(p)].Position(); },
      Plan.Normals);
  // A degenerate triangle gets no normal of its own; the work goes on.
  if (Plan.BadAngles) Beep();

  if (Kind == THollowKind::Countur || Kind == THollowKind::OtherSideAndCountur) {
    TBorderAs Border;
    // A surface has about three edges to two triangles.
    ReserveLarge(Border.Edges, Plan.Selected.size() * 3 / 2 + 3);
    ReserveLarge(Border.Next, Plan.Selected.size() * 3 / 2 + 3);
    ReserveLarge(Border.Head, n);
    Border.Head.assign(n, -1);
    for (const int32_t t : Plan.Selected) {
      const TTrigA& Tr = Trigs[static_cast<size_t>(t)];
      AddBorderEdge(Tr.P1, Tr.P0, t, Border);
      AddBorderEdge(Tr.P0, Tr.P2, t, Border);
      AddBorderEdge(Tr.P2, Tr.P1, t, Border);
    }
    for (const TBorderA& E : Border.Edges)
      if (E.Count == 1) Plan.Walls.push_back(E);
  }
  Plan.PointsAfter = static_cast<int64_t>(n + Plan.Used.size());
  Plan.TrianglesAfter = static_cast<int64_t>(Trigs.size() + Plan.Selected.size()) +
                        2 * static_cast<int64_t>(Plan.Walls.size());
  return true;
}

std::string HollowLimitError(const THollowPlan& Plan) {
  constexpr int64_t Most = std::numeric_limits<int32_t>::max();
  if (Plan.PointsAfter > Most || Plan.TrianglesAfter > Most)
    return "Error. The hollow would give " + std::to_string(Plan.PointsAfter) + " points and " +
           std::to_string(Plan.TrianglesAfter) + " triangles in one face group (at most " +
           std::to_string(Most) + ").";
  return {};
}

void ReserveHollow(TMeshA& Mesh, const THollowPlan& Plan) {
  const size_t Points = static_cast<size_t>(Plan.PointsAfter);
  ReserveLarge(Mesh.Points, Points);
  if (Mesh.VertexAnim)
    for (TMAnim& Anim : Mesh.MAnims)
      for (TMFrame& Frame : Anim) ReserveLarge(Frame, Points);
  for (TVertexBoneWeightAs& List : Mesh.BoneWeights) ReserveLarge(List, Points);
  ReserveLarge(Triangles(Mesh, Plan.FaceGroup), static_cast<size_t>(Plan.TrianglesAfter));
}

void ApplyHollow(TMeshA& Mesh, const THollowPlan& Plan, float Thickness) {
  if (Plan.Used.empty() || !ValidFaceGroup(Mesh, Plan.FaceGroup)) return;
  ReserveHollow(Mesh, Plan);
  const int32_t n = static_cast<int32_t>(Mesh.Points.size());
  const int32_t T = static_cast<int32_t>(Triangles(Mesh, Plan.FaceGroup).size());
  const int32_t S = static_cast<int32_t>(Plan.Selected.size());
  const int32_t U = static_cast<int32_t>(Plan.Used.size());
  const auto CopyOf = [&Plan, n](int32_t p) { return n + Plan.UsedSlot[static_cast<size_t>(p)]; };

  // The other side's points: copies (with their frames and weights) behind their sources.
  for (int32_t k = 0; k < U; ++k) {
    const int32_t Source = Plan.Used[static_cast<size_t>(k)];
    const int32_t Copy = DuplicateMeshPoint(Mesh, Source);
    const TAffineVector& N = Plan.Normals[static_cast<size_t>(k)];
    TPointA& P = Mesh.Points[static_cast<size_t>(Copy)];
    P.SetPosition(
        VectorCombine(Mesh.Points[static_cast<size_t>(Source)].Position(), N, 1.0f, -Thickness));
  }
  if (Mesh.VertexAnim) {
    std::vector<TAffineVector> Normals;
    for (TMAnim& Anim : Mesh.MAnims)
      for (TMFrame& Frame : Anim) {
        AngleWeightedNormals(
            Mesh, Plan, [&Frame](int32_t p) { return Frame[static_cast<size_t>(p)]; }, Normals);
        for (int32_t k = 0; k < U; ++k) {
          const size_t Source = static_cast<size_t>(Plan.Used[static_cast<size_t>(k)]);
          Frame[static_cast<size_t>(n + k)] =
              VectorCombine(Frame[Source], Normals[static_cast<size_t>(k)], 1.0f, -Thickness);
        }
      }
  }

  // The other side's triangles, in the order of their sources.
  std::vector<TTrigA>& Trigs = Triangles(Mesh, Plan.FaceGroup);
  for (const int32_t t : Plan.Selected) {
    TTrigA Copy = Trigs[static_cast<size_t>(t)];
    Copy.P0 = CopyOf(Copy.P0);
    Copy.P1 = CopyOf(Copy.P1);
    Copy.P2 = CopyOf(Copy.P2);
    Copy.Selected = 0;
    Trigs.push_back(Copy);
  }

  // The walls: two triangles on every border edge, from the edge to its copy. The copy of a
  // triangle has its source's texture indices, so both sides take them from the source.
  for (const TBorderA& E : Plan.Walls) {
    const TTrigA Src = Trigs[static_cast<size_t>(E.Triangle)];
    const int Ca = CornerOf(Src, E.A), Cb = CornerOf(Src, E.B);
    TTrigA W1, W2;
    W1.P0 = E.A;
    W1.P1 = E.B;
    W1.P2 = CopyOf(E.A);
    W2.P0 = CopyOf(E.B);
    W2.P1 = CopyOf(E.A);
    W2.P2 = E.B;
    for (int l = 0; l < TextureLayersUsed; ++l) {
      const std::array<int32_t, 3> Tx = Src.TexCorners(l);
      W1.TexInd[l][0] = Tx[Ca];
      W1.TexInd[l][1] = Tx[Cb];
      W1.TexInd[l][2] = Tx[Ca];
      W2.TexInd[l][0] = Tx[Cb];
      W2.TexInd[l][1] = Tx[Ca];
      W2.TexInd[l][2] = Tx[Cb];
    }
    Trigs.push_back(W1);
    Trigs.push_back(W2);
  }

  if (Plan.Kind == THollowKind::Countur) {
    // Only the walls stay, with the copied points they use.
    Trigs.erase(Trigs.begin() + T, Trigs.begin() + T + S);
    DeleteUnusedPoints(Mesh, true, false, n, n + U);
  } else if (Plan.Kind == THollowKind::OtherSide || Plan.Kind == THollowKind::OtherSideAndCountur) {
    // The other side faces away from the skin it was copied from.
    for (int32_t t = T; t < T + S; ++t) FlipTriangle(Mesh, Plan.FaceGroup, t);
  }
  // A negative thickness puts the other side in front of the skin: everything new turns over.
  if (Thickness < 0) {
    const int32_t End = static_cast<int32_t>(Triangles(Mesh, Plan.FaceGroup).size());
    for (int32_t t = T; t < End; ++t) FlipTriangle(Mesh, Plan.FaceGroup, t);
  }
}

bool HollowFaceGroup(TMeshA& Mesh, int32_t FaceGroup, THollowKind Kind, float Thickness) {
  THollowPlan Plan;
  if (!PlanHollow(Mesh, FaceGroup, Kind, Plan) || !HollowLimitError(Plan).empty()) return false;
  ApplyHollow(Mesh, Plan, Thickness);
  return true;
}
