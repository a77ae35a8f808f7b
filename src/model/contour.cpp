#include "model/contour.h"

#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "common/core_routines.h"
#include "engine/vector_geometry.h"
#include "model/mesh_helpers.h"

namespace {

// One distinct edge of the selected triangles, its points in the winding of the first triangle
// that has it.
struct TContourEdge {
  int32_t A = 0;
  int32_t B = 0;
  int32_t Uses = 0;
  int32_t LastTriangle = 0;
};

uint64_t ContourEdgeKey(int32_t A, int32_t B) {
  const auto Lo = static_cast<uint32_t>(A < B ? A : B), Hi = static_cast<uint32_t>(A < B ? B : A);
  return (static_cast<uint64_t>(Lo) << 32) | Hi;
}

// Moves point P by D in the base and in every animation frame.
void MovePointBy(TMeshA& Mesh, int32_t P, const TAffineVector& D) {
  TPointA& Point = Mesh.Points[static_cast<size_t>(P)];
  Point.SetPosition(VectorAdd(Point.Position(), D));
  if (!Mesh.VertexAnim) return;
  for (TMAnim& Anim : Mesh.MAnims)
    for (TMFrame& Frame : Anim)
      if (static_cast<size_t>(P) < Frame.size())
        Frame[static_cast<size_t>(P)] = VectorAdd(Frame[static_cast<size_t>(P)], D);
}

}  // namespace

int32_t BuildContour(TMeshA& Mesh, int32_t FaceGroup, const TAffineVector& Direction,
                     bool TestOnly) {
  if (!ValidFaceGroup(Mesh, FaceGroup) || !std::isfinite(Direction[0]) ||
      !std::isfinite(Direction[1]) || !std::isfinite(Direction[2]))
    return 0;
  auto& Trigs = Triangles(Mesh, FaceGroup);
  std::vector<TContourEdge> Edges;
  std::unordered_map<uint64_t, int32_t> EdgeOf;
  size_t Selected = 0;
  for (const TTrigA& T : Trigs)
    if (T.IsSelected() && CornersValid(Mesh, T)) ++Selected;
  Edges.reserve(Selected * 3 / 2 + 3);
  EdgeOf.reserve(Selected * 3 / 2 + 3);
  for (size_t I = 0; I < Trigs.size(); ++I) {
    const TTrigA& T = Trigs[I];
    if (!T.IsSelected() || !CornersValid(Mesh, T)) continue;
    for (int K = 0; K < 3; ++K) {
      const int32_t A = T.Corner(K), B = T.Corner((K + 1) % 3);
      const auto [It, New] =
          EdgeOf.try_emplace(ContourEdgeKey(A, B), static_cast<int32_t>(Edges.size()));
      if (New) Edges.push_back({A, B, 0, 0});
      TContourEdge& E = Edges[static_cast<size_t>(It->second)];
      ++E.Uses;
      E.LastTriangle = static_cast<int32_t>(I);
    }
  }
  std::vector<TContourEdge> Border;
  for (const TContourEdge& E : Edges)
    if (E.Uses == 1) Border.push_back(E);
  if (Border.empty()) {
    Beep();
    return 0;
  }
  // Two copies and two walls per border edge at the most.
  constexpr int64_t Max = std::numeric_limits<int32_t>::max();
  const int64_t Extra = 2 * static_cast<int64_t>(Border.size());
  if (static_cast<int64_t>(Mesh.Points.size()) + Extra > Max ||
      static_cast<int64_t>(Trigs.size()) + Extra > Max)
    return 0;
  if (TestOnly) return 1;

  const int32_t OldPoints = static_cast<int32_t>(Mesh.Points.size());
  std::vector<int32_t> CopyOf(static_cast<size_t>(OldPoints), -1);
  int32_t Added = 0;
  for (const TContourEdge& E : Border)
    for (const int32_t P : {E.A, E.B}) {
      if (CopyOf[static_cast<size_t>(P)] >= 0) continue;
      const int32_t C = DuplicateMeshPoint(Mesh, P);
      if (C < 0) continue;
      MovePointBy(Mesh, C, Direction);
      CopyOf[static_cast<size_t>(P)] = C;
      ++Added;
    }
  std::vector<bool> Moved(static_cast<size_t>(OldPoints), false);
  for (const TTrigA& T : Trigs) {
    if (!T.IsSelected() || !CornersValid(Mesh, T)) continue;
    for (int K = 0; K < 3; ++K) {
      const auto P = static_cast<size_t>(T.Corner(K));
      if (P >= Moved.size() || CopyOf[P] >= 0 || Moved[P]) continue;
      Moved[P] = true;
      MovePointBy(Mesh, T.Corner(K), Direction);
    }
  }
  Trigs.reserve(Trigs.size() + 2 * Border.size());
  for (const TContourEdge& E : Border) {
    const int32_t CA = CopyOf[static_cast<size_t>(E.A)], CB = CopyOf[static_cast<size_t>(E.B)];
    if (CA < 0 || CB < 0) continue;
    int32_t Tex[2][2];
    for (int L = 0; L < 2; ++L) {
      const int32_t Ends[2] = {E.A, E.B};
      for (int K = 0; K < 2; ++K) {
        int32_t& X = Tex[L][K];
        X = TexIndexOfPointInTriangle(Mesh, FaceGroup, E.LastTriangle, L, Ends[K]);
        if (X != -1) continue;
        X = TexIndexOfPointInFaceGroup(Mesh, FaceGroup, Ends[K], L);
        Beep();
      }
    }
    const int32_t W1 =
        FaceGroupInsertTriangle(Mesh, FaceGroup, std::numeric_limits<int32_t>::max(), E.A, E.B, CA);
    const int32_t W2 =
        FaceGroupInsertTriangle(Mesh, FaceGroup, std::numeric_limits<int32_t>::max(), CA, E.B, CB);
    for (int L = 0; L < 2; ++L) {
      if (Tex[L][0] == -1 || Tex[L][1] == -1) continue;
      TTrigA& T1 = Trigs[static_cast<size_t>(W1)];
      TTrigA& T2 = Trigs[static_cast<size_t>(W2)];
      T1.TexInd[L][0] = Tex[L][0];
      T1.TexInd[L][1] = Tex[L][1];
      T1.TexInd[L][2] = Tex[L][0];
      T2.TexInd[L][0] = Tex[L][0];
      T2.TexInd[L][1] = Tex[L][1];
      T2.TexInd[L][2] = Tex[L][1];
    }
  }
  for (TTrigA& T : Trigs) {
    if (!T.IsSelected()) continue;
    for (int K = 0; K < 3; ++K) {
      const int32_t P = T.Corner(K);
      if (P >= 0 && P < OldPoints && CopyOf[static_cast<size_t>(P)] >= 0)
        T.SetCorner(K, CopyOf[static_cast<size_t>(P)]);
    }
  }
  return Added;
}
