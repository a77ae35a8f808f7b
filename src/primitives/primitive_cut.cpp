#include "primitives/primitive_cut.h"

#include <algorithm>
#include <array>
#include <cmath>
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
// on it.
constexpr float kOnEdge = 0.00001f;
// A piece whose corner lies this close to the line through the other two has no area.
constexpr float kThinPiece = 0.00001f;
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
    if (FSettings.Mode == TPrimCutMode::CutOut) SwapIntersSides(R);
    FUndo.BeforeChange();
    const TTrigA T = Triangles()[t];
    const std::array<int32_t, 3> I{T.P0, T.P1, T.P2};
    const std::array<TAffineVector, 3> C = CornerPositions(FMesh, T);
    std::array<TAffineVector, 2> E;
    if (R.HitCount[0] == 2)
      E = {R.Hits[0][0], R.Hits[0][1]};
    else if (R.HitCount[1] == 2)
      E = {R.Hits[1][0], R.Hits[1][1]};
    else
      E = {R.Hits[0][0], R.Hits[1][0]};
    std::array<int32_t, 2> N{};
    std::array<std::array<int32_t, 2>, 2> NTex{};
    for (size_t e = 0; e < 2; ++e) {
      // The pair test refuses triangles without area: the weights are finite.
      TAffineVector B;
      BarycentricCoordsSafe(C[0], C[1], C[2], E[e], B);
      const TCornerWeights W{B[0], B[1], B[2]};
      N[e] = NewPoint(I, E[e], W);
      TexturePoints(T, W, NTex[e]);
    }
    std::vector<int32_t> Used = FUsed[t];
    Used.push_back(s);
    AddPieces(R.PiecesSide1[0], T, C, E, N, NTex, Used, false);
    AddPieces(R.PiecesSide2[0], T, C, E, N, NTex, Used, true);
    FIsCut[t] = true;
  }

  // Where the cut line turns on the edge between two triangles, the cut point is a corner of
  // the pieces on one side only: the triangle on the other side keeps its whole edge and the
  // surface would open along it. Every triangle that a cut point lies on the edge of (points
  // from FirstPoint on) is split there, so that the point is a corner of all the triangles
  // around it. The halves keep the triangle's lists and flags.
  void SplitAtCutPoints(size_t FirstPoint) {
    struct TNew {
      float X;
      int32_t Point;
      bool operator<(const TNew& o) const { return X < o.X; }
    };
    std::vector<TNew> New;
    TAffineVector Lo{1e30f, 1e30f, 1e30f}, Hi{-1e30f, -1e30f, -1e30f};
    float Largest = 1;
    for (size_t p = FirstPoint; p < FMesh.Points.size(); ++p) {
      const TAffineVector P = FMesh.Points[p].Position();
      New.push_back({P[0], static_cast<int32_t>(p)});
      for (size_t k = 0; k < 3; ++k) {
        Lo[k] = std::min(Lo[k], P[k]);
        Hi[k] = std::max(Hi[k], P[k]);
        Largest = std::max(Largest, std::fabs(P[k]));
      }
    }
    if (New.empty()) return;
    std::sort(New.begin(), New.end());
    const float OnEdge = kOnEdge * Largest;
    // The points each triangle (and the halves it came from) was split at: a half that had no
    // area is left out, and the point it lost must not split the other half again.
    std::vector<std::vector<int32_t>> SplitAt(Triangles().size());
    for (size_t t = 0; t < Triangles().size(); ++t) {
      if (FIsCut[t] || !CornersValid(FMesh, Triangles()[t])) continue;
      for (int k = 0; k < 3; ++k) {
        const TTrigA T = Triangles()[t];
        const TAffineVector A = FMesh.Points[static_cast<size_t>(T.Corner(k))].Position();
        const TAffineVector B = FMesh.Points[static_cast<size_t>(T.Corner((k + 1) % 3))].Position();
        bool Near = true;
        for (size_t c = 0; c < 3; ++c)
          Near = Near && std::min(A[c], B[c]) - OnEdge <= Hi[c] &&
                 std::max(A[c], B[c]) + OnEdge >= Lo[c];
        if (!Near) continue;
        const TAffineVector D = VectorSubtract(B, A);
        const double L = double{VectorDotProduct(D, D)};
        if (!(L > 0)) continue;
        // The point on the edge nearest to its start.
        int32_t Split = -1;
        double At = 2;
        const auto From =
            std::lower_bound(New.begin(), New.end(), TNew{std::min(A[0], B[0]) - OnEdge, -1});
        for (auto It = From; It != New.end() && It->X <= std::max(A[0], B[0]) + OnEdge; ++It) {
          const int32_t p = It->Point;
          // A point at a corner (or next to one) is there already.
          const TAffineVector P = FMesh.Points[static_cast<size_t>(p)].Position();
          bool AtCorner = false;
          for (int c = 0; c < 3; ++c)
            AtCorner =
                AtCorner || T.Corner(c) == p ||
                !(SumOfDifferences(P, FMesh.Points[static_cast<size_t>(T.Corner(c))].Position()) >=
                  kCornerMatch);
          if (AtCorner || std::find(SplitAt[t].begin(), SplitAt[t].end(), p) != SplitAt[t].end())
            continue;
          const double u = double{VectorDotProduct(VectorSubtract(P, A), D)} / L;
          if (!(u > 0 && u < 1) || u >= At) continue;
          const TAffineVector Q = VectorAdd(A, VectorScale(D, static_cast<float>(u)));
          if (!(VectorDistance(P, Q) <= OnEdge)) continue;
          Split = p;
          At = u;
        }
        if (Split < 0) continue;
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
        // Next to a corner the point may lie on two edges at once: the half between them has
        // no area and is no piece (the triangle beside the other edge is split there too).
        const auto Thin = [&](const TTrigA& x) {
          const std::array<TAffineVector, 3> P = CornerPositions(FMesh, x);
          return IsDegenerateTriangle(P[0], P[1], P[2], kThinPiece);
        };
        const bool FirstThin = Thin(First), SecondThin = Thin(Second);
        SplitAt[t].push_back(Split);
        if (FirstThin && SecondThin) continue;
        Triangles()[t] = FirstThin ? Second : First;
        if (!FirstThin && !SecondThin) {
          Triangles().push_back(Second);
          FUsed.push_back(FUsed[t]);
          FIsCut.push_back(false);
          FIsBack.push_back(FIsBack[t]);
          std::vector<int32_t> Inherited = SplitAt[t];
          SplitAt.push_back(std::move(Inherited));
        }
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
  Run.SplitAtCutPoints(P0);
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
