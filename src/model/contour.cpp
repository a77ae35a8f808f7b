#include "model/contour.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "common/core_routines.h"
#include "engine/vector_geometry.h"
#include "model/mesh_helpers.h"

namespace {

// A border edge: its points in the winding of the one selected triangle that has it.
struct TContourEdge {
  int32_t A = 0;
  int32_t B = 0;
  int32_t Triangle = 0;
};

// The edges that only one selected triangle has, in the order the triangles and their edges
// P0-P1, P1-P2, P2-P0 meet them. The edges are bucketed by their lower point and counted within
// each bucket, which takes linear time and no allocation per edge on big selections.
std::vector<TContourEdge> BorderEdges(const TMeshA& Mesh, const std::vector<TTrigA>& Trigs) {
  const size_t Points = Mesh.Points.size();
  std::vector<int64_t> Start(Points + 1, 0);
  const auto Selected = [&](const TTrigA& T) { return T.IsSelected() && CornersValid(Mesh, T); };
  for (const TTrigA& T : Trigs)
    if (Selected(T))
      for (int K = 0; K < 3; ++K)
        ++Start[static_cast<size_t>(std::min(T.Corner(K), T.Corner((K + 1) % 3))) + 1];
  for (size_t P = 0; P < Points; ++P) Start[P + 1] += Start[P];
  // Per edge met: its higher point (high bits) and where it was met (triangle * 3 + edge, the
  // low 33 bits), so that sorting a bucket groups an edge's meetings in the order met.
  constexpr int Shift = 33;
  std::vector<uint64_t> Met(static_cast<size_t>(Start[Points]));
  std::vector<int64_t> Fill(Start.begin(), Start.end() - 1);
  for (size_t I = 0; I < Trigs.size(); ++I) {
    const TTrigA& T = Trigs[I];
    if (!Selected(T)) continue;
    for (int K = 0; K < 3; ++K) {
      const int32_t A = T.Corner(K), B = T.Corner((K + 1) % 3);
      Met[static_cast<size_t>(Fill[static_cast<size_t>(std::min(A, B))]++)] =
          static_cast<uint64_t>(std::max(A, B)) << Shift | (I * 3 + static_cast<uint64_t>(K));
    }
  }
  std::vector<uint64_t> Once;
  for (size_t P = 0; P < Points; ++P) {
    const auto First = Met.begin() + Start[P], Last = Met.begin() + Start[P + 1];
    std::sort(First, Last);
    for (auto It = First; It != Last;) {
      auto Run = It + 1;
      while (Run != Last && *Run >> Shift == *It >> Shift) ++Run;
      if (Run - It == 1) Once.push_back(*It & ((uint64_t{1} << Shift) - 1));
      It = Run;
    }
  }
  std::sort(Once.begin(), Once.end());
  std::vector<TContourEdge> Border;
  Border.reserve(Once.size());
  for (const uint64_t M : Once) {
    const TTrigA& T = Trigs[static_cast<size_t>(M / 3)];
    const int K = static_cast<int>(M % 3);
    Border.push_back({T.Corner(K), T.Corner((K + 1) % 3), static_cast<int32_t>(M / 3)});
  }
  return Border;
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
  const std::vector<TContourEdge> Border = BorderEdges(Mesh, Trigs);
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
        X = TexIndexOfPointInTriangle(Mesh, FaceGroup, E.Triangle, L, Ends[K]);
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
