// "Cut" of the primitive page: a face group cut along the primitive's surface, the pieces kept
// by mode, one undo point; the driver on hand-made cutters and the command on built primitives.

#include "primitives/primitive_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "../model/mesh_invariants.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "meshedit/command_runner.h"
#include "meshedit/mesh_edit.h"
#include "model/document.h"
#include "model/mesh_intersection.h"
#include "model/triangle_subdivision.h"
#include "model/undo_history.h"
#include "primitive_command_fixture.h"
#include "primitive_test_support.h"
#include "primitives/vexmo_elements.h"

namespace {

TMeshA OneTriangle(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C) {
  TMeshA M;
  M.FaceG.resize(1);
  for (const TAffineVector& P : {A, B, C}) {
    TPointA Point;
    Point.SetPosition(P);
    M.Points.push_back(Point);
  }
  TTrigA T;
  T.P0 = 0;
  T.P1 = 1;
  T.P2 = 2;
  M.FaceG[0].FgTrig.push_back(T);
  return M;
}

void AddTriangle(TMeshA& M, const TAffineVector& A, const TAffineVector& B,
                 const TAffineVector& C) {
  const int32_t First = static_cast<int32_t>(M.Points.size());
  for (const TAffineVector& P : {A, B, C}) {
    TPointA Point;
    Point.SetPosition(P);
    M.Points.push_back(Point);
  }
  TTrigA T;
  T.P0 = First;
  T.P1 = First + 1;
  T.P2 = First + 2;
  M.FaceG[0].FgTrig.push_back(T);
}

TAffineVector At(const TMeshA& M, int32_t I) {
  return M.Points[static_cast<size_t>(I)].Position();
}

using fixtures::FaceGroupArea;
using fixtures::TriangleArea;

TAffineVector Centroid(const TMeshA& M, const TTrigA& t) {
  return VectorScale(VectorAdd(VectorAdd(At(M, t.P0), At(M, t.P1)), At(M, t.P2)), 1.0f / 3);
}

// A cutter blade: the plane x = X, large enough to cross everything near the origin, facing +X.
void AddBladeX(TMeshA& Cutter, float X) {
  AddTriangle(Cutter, {X, -10, -5}, {X, 10, -5}, {X, 0, 5});
}

TEST(PrimitiveCut, OneBladeThroughOneTriangleByMode) {
  // The blade x = 1 crosses the triangle from (1, 0) to (1, 3): in front (x > 1) one piece,
  // behind it two.
  struct TCase {
    TPrimCutMode Mode;
    size_t Triangles;
    int32_t Added;
    double Area;
    int Side;  // every piece's centroid: +1 beyond the blade, -1 behind, 0 either
  };
  const TCase Cases[] = {{TPrimCutMode::DontCut, 3, 2, 8, 0},
                         {TPrimCutMode::CutIn, 1, 0, 4.5, 1},
                         {TPrimCutMode::CutOut, 2, 1, 3.5, -1}};
  for (const TCase& c : Cases) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    TMeshA Mesh = OneTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
    Mesh.FaceG[0].FgTrig[0].SmoothGroups = 5;
    Mesh.FaceG[0].FgTrig[0].Selected = 1;
    TMeshA Cutter = OneTriangle({1, -10, -5}, {1, 10, -5}, {1, 0, 5});
    TFakeHost Host;
    TModelState Model;
    TUndoA Undo(&Model);
    TPrimCutSettings S;
    S.Mode = c.Mode;
    const TPrimCutResult R = CutFaceGroupWithPrimitive(Mesh, 0, Cutter, S, Host, &Undo);
    EXPECT_TRUE(R.Cut);
    EXPECT_FALSE(R.TooBig);
    EXPECT_EQ(R.AddedPoints, 2);
    EXPECT_EQ(R.AddedTriangles, c.Added);
    EXPECT_EQ(Undo.UndoItems().size(), 1u);
    EXPECT_EQ(Undo.UndoItems().back().Caption, "Cut current facegroup");
    ASSERT_EQ(Mesh.FaceG[0].FgTrig.size(), c.Triangles);
    EXPECT_NEAR(FaceGroupArea(Mesh), c.Area, 1e-5);
    // The new points lie where the blade crosses the edges.
    EXPECT_EQ(At(Mesh, 3)[0], 1.f);
    EXPECT_EQ(At(Mesh, 4)[0], 1.f);
    EXPECT_NEAR(At(Mesh, 3)[1] + At(Mesh, 4)[1], 3, 1e-6);
    for (const TTrigA& t : Mesh.FaceG[0].FgTrig) {
      EXPECT_EQ(uint32_t{t.SmoothGroups}, 5u);
      EXPECT_EQ(t.Selected, 1);
      EXPECT_GT(TriangleArea(Mesh, t), 0.1) << "no corner fell back to a wrong point";
      EXPECT_GT(CalcPlaneNormal(At(Mesh, t.P0), At(Mesh, t.P1), At(Mesh, t.P2))[2], 0.99f);
      if (c.Side != 0) {
        EXPECT_EQ(Centroid(Mesh, t)[0] > 1, c.Side > 0);
      }
    }
  }
}

TEST(PrimitiveCut, ATriangleIsCutByEveryBladeThatCrossesIt) {
  // Two parallel blades: the triangle is cut along both. No piece crosses a blade afterwards,
  // and the area is kept.
  TMeshA Mesh = OneTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
  TMeshA Cutter = OneTriangle({1, -10, -5}, {1, 10, -5}, {1, 0, 5});
  AddBladeX(Cutter, 2);
  TFakeHost Host;
  TPrimCutSettings S;
  S.Mode = TPrimCutMode::DontCut;
  const TPrimCutResult R = CutFaceGroupWithPrimitive(Mesh, 0, Cutter, S, Host, nullptr);
  EXPECT_TRUE(R.Cut);
  EXPECT_EQ(R.AddedPoints, 4);
  EXPECT_NEAR(FaceGroupArea(Mesh), 8, 1e-5);
  for (const TTrigA& t : Mesh.FaceG[0].FgTrig)
    for (float X : {1.f, 2.f}) {
      int Below = 0, Above = 0;
      for (int k = 0; k < 3; ++k) {
        Below += At(Mesh, t.Corner(k))[0] < X - 1e-5f;
        Above += At(Mesh, t.Corner(k))[0] > X + 1e-5f;
      }
      EXPECT_FALSE(Below && Above) << X;
    }
  // One pass cuts along every crossing: its mark is painted at once (the run does not return
  // to the event loop).
  ASSERT_FALSE(Host.StatusTexts.empty());
  EXPECT_EQ(Host.StatusTexts.back(), "Please wait ! \xCB\x9C");
  EXPECT_EQ(Host.PaintedAtOnce, 1);
}

// A long triangle cut at a shallow slant by the faces of a large star: its pieces include
// slivers whose corners all lie on one of its edges, and the points on that edge lie on their
// edges in turn. Splitting the triangles beside each cut point piece by piece split such
// slivers into slivers without end, taking memory until none was left. Each triangle is now
// split once through all the points on its edges, and the slivers go: the cut ends at once
// with a few pieces, the triangle's area stays (no pieces of such slivers overlap) and no edge
// has more than two triangles.
TEST(PrimitiveCut, ACutThroughSliversEnds) {
  const TAffineVector A{1.29750997e-05f, 3.82108998f, 46.3112984f},
      B{1.44479001f, 3.43395996f, 46.3112984f}, C{1.44477999f, 3.43396997f, 21.3038006f};
  TMeshA Mesh = OneTriangle(A, B, C);
  const double Area = FaceGroupArea(Mesh);
  TVexmoElements E;
  TMeshA Star = primtest::NewTarget();
  const int32_t Type = static_cast<int32_t>(TPrimType::Star);
  ASSERT_TRUE(E.BuildPrimitive(Type, Star, 0, PrimitiveDefaultParams(Type), true, true));
  TPrimCutSettings S;
  S.Mode = TPrimCutMode::DontCut;
  S.Placement.Scale = {80.7506f, 80.7506f, 80.7506f};
  S.Placement.Position = {24.2867f, -0.556129f, 15.0122f};
  S.Placement.Rotation = CreateRotationMatrix(
      VectorNormalize(TAffineVector{0.0470132f, -0.96259f, -0.11975f}), 1.15047f);
  TFakeHost Host;
  const TPrimCutResult R = CutFaceGroupWithPrimitive(Mesh, 0, Star, S, Host, nullptr);
  EXPECT_TRUE(R.Cut);
  EXPECT_FALSE(R.TooBig);
  EXPECT_LT(Mesh.FaceG[0].FgTrig.size(), 100u);
  EXPECT_NEAR(FaceGroupArea(Mesh), Area, 1e-4 * Area);
  EXPECT_EQ(fixtures::MostEdgeUses(Mesh), 2);
}

// Two triangles meeting along x = 0 in the plane z = 0, each with points of its own (a seam),
// and a short blade hanging below the plane whose top edge crosses it at a slant a hair beside
// the shared edge, ending inside the triangles. Each end of the crossing is one new point, and
// where it crosses the shared edge (the second blade), both triangles are split at one place, a
// copy of the point on each side: the two meet there. An end inside a triangle leaves the
// pieces around it on no side of the blade, so every mode keeps them all.
TEST(PrimitiveCut, ABladeEndingInsideTwoTrianglesSplitsThemAtOnePlaceOnTheirEdge) {
  struct TCase {
    std::array<TAffineVector, 3> Blade;
    TPrimCutMode Mode;
    size_t Places;
  };
  const TCase Cases[] = {
      {{{{0.00266570924f, -0.423488051f, 0},
         {0.00161783933f, 0.4460572f, 0.00245630136f},
         {-0.00884087943f, 0.0490278602f, -1}}},
       TPrimCutMode::CutIn,
       2},
      {{{{1.39987469e-05f, -0.494311661f, 0},
         {-0.00598260621f, 0.583552361f, 0.00147773023f},
         {0.0142075988f, 0.225666821f, -1}}},
       TPrimCutMode::CutOut,
       3},
      {{{{0.00497812033f, -0.486784339f, 0},
         {0.00286039105f, 0.527722776f, 0.00162775815f},
         {-0.0112033654f, 0.389772415f, -1}}},
       TPrimCutMode::DontCut,
       2},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    TMeshA Mesh = OneTriangle({-2, -2, 0}, {0, -2, 0}, {0, 2, 0});
    AddTriangle(Mesh, {0, -2, 0}, {2, 2, 0}, {0, 2, 0});
    const TMeshA Cutter = OneTriangle(c.Blade[0], c.Blade[1], c.Blade[2]);
    TFakeHost Host;
    TPrimCutSettings S;
    S.Mode = c.Mode;
    const TPrimCutResult R = CutFaceGroupWithPrimitive(Mesh, 0, Cutter, S, Host, nullptr);
    EXPECT_TRUE(R.Cut);
    EXPECT_FALSE(R.TooBig);
    EXPECT_EQ(Host.PaintedAtOnce, 1);
    std::set<std::array<float, 3>> Places;
    for (size_t p = 6; p < Mesh.Points.size(); ++p)
      Places.insert({At(Mesh, static_cast<int32_t>(p))[0], At(Mesh, static_cast<int32_t>(p))[1],
                     At(Mesh, static_cast<int32_t>(p))[2]});
    EXPECT_EQ(Places.size(), c.Places);
    // The square's border, and nothing else, is open.
    const fixtures::TEdgesByPosition Edges = fixtures::EdgesByPosition(Mesh, 0);
    EXPECT_EQ(Edges.Open, 4);
    EXPECT_EQ(Edges.Overfull, 0);
    EXPECT_NEAR(FaceGroupArea(Mesh), 8, 1e-5);
  }
}

// The same two triangles and a blade whose top edge lies in their plane a hair right of the
// shared edge (0.0007 and 0.0002 from it): only the right triangle holds it and is cut, and its
// pieces cover it once (cut in both, the kept pieces overlapped: 8.0034 for 8).
TEST(PrimitiveCut, ABladeBesideASharedEdgeCutsOnlyTheTriangleItLiesIn) {
  const std::array<TAffineVector, 3> Blades[] = {
      {{{0.0007f, -0.5f, 0}, {0.0002f, 0.5f, 0}, {0.0016f, 0, -1}}},
      {{{0.000708898122f, -0.499898076f, 0},
        {0.000190393359f, 0.499064624f, 0},
        {0.0015749645f, -0.00234442856f, -1}}}};
  for (const auto& Blade : Blades)
    for (const TPrimCutMode Mode :
         {TPrimCutMode::CutIn, TPrimCutMode::CutOut, TPrimCutMode::DontCut}) {
      SCOPED_TRACE(static_cast<int>(Mode));
      TMeshA Mesh = OneTriangle({-2, -2, 0}, {0, -2, 0}, {0, 2, 0});
      AddTriangle(Mesh, {0, -2, 0}, {2, 2, 0}, {0, 2, 0});
      TFakeHost Host;
      TPrimCutSettings S;
      S.Mode = Mode;
      const TPrimCutResult R = CutFaceGroupWithPrimitive(
          Mesh, 0, OneTriangle(Blade[0], Blade[1], Blade[2]), S, Host, nullptr);
      EXPECT_TRUE(R.Cut);
      EXPECT_EQ(R.AddedPoints, 2);
      // The left triangle stays whole.
      EXPECT_EQ(int32_t{Mesh.FaceG[0].FgTrig[0].P0}, 0);
      EXPECT_NEAR(TriangleArea(Mesh, Mesh.FaceG[0].FgTrig[0]), 4, 1e-6);
      if (Mode == TPrimCutMode::DontCut) {
        EXPECT_NEAR(FaceGroupArea(Mesh), 8, 1e-5);
      }
    }
}

TEST(PrimitiveCut, NewPointsTakeTexturesFramesAndTheNearestBone) {
  TMeshA Mesh = OneTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
  for (int k = 0; k < 3; ++k) {
    const TAffineVector P = At(Mesh, k);
    Mesh.Textr1[0].push_back({P[0] / 4, P[1] / 4, 0});
    Mesh.Points[static_cast<size_t>(k)].Bone = static_cast<int16_t>(10 + k);
  }
  TTrigA& T = Mesh.FaceG[0].FgTrig[0];
  for (int k = 0; k < 3; ++k) T.TexInd[0][k] = k;
  // Layer 1 is empty: its indices are not valid there.
  for (int k = 0; k < 3; ++k) T.TexInd[1][k] = k;
  // One animation frame: the triangle twice as large and lifted.
  Mesh.VertexAnim = true;
  Mesh.MAnims.resize(1);
  TMFrame Frame;
  for (int k = 0; k < 3; ++k) Frame.push_back(VectorAdd(VectorScale(At(Mesh, k), 2), {0, 0, 1}));
  Mesh.MAnims[0].push_back(Frame);
  TMeshA Cutter = OneTriangle({1, -10, -5}, {1, 10, -5}, {1, 0, 5});
  TFakeHost Host;
  TPrimCutSettings S;
  S.Mode = TPrimCutMode::DontCut;
  ASSERT_TRUE(CutFaceGroupWithPrimitive(Mesh, 0, Cutter, S, Host, nullptr).Cut);
  ASSERT_EQ(Mesh.Points.size(), 5u);
  for (int32_t n : {3, 4}) {
    const TAffineVector P = At(Mesh, n);
    // (1, 0) is nearest to corner 0, (1, 3) to corner 2.
    EXPECT_EQ(int16_t{Mesh.Points[static_cast<size_t>(n)].Bone}, P[1] < 1 ? 10 : 12);
    EXPECT_EQ(Mesh.Points[static_cast<size_t>(n)].Selected, 0);
    const TAffineVector F = Mesh.MAnims[0][0][static_cast<size_t>(n)];
    EXPECT_NEAR(F[0], 2 * P[0], 1e-5);
    EXPECT_NEAR(F[1], 2 * P[1], 1e-5);
    EXPECT_NEAR(F[2], 1, 1e-5);
  }
  for (const TTrigA& t : Mesh.FaceG[0].FgTrig)
    for (int k = 0; k < 3; ++k) {
      const TAffineVector P = At(Mesh, t.Corner(k));
      const TTexturPoint& Tx = Mesh.Textr1[0][static_cast<size_t>(t.TexInd[0][k])];
      EXPECT_NEAR(Tx.U, P[0] / 4, 1e-5);
      EXPECT_NEAR(Tx.V, P[1] / 4, 1e-5);
      if (t.Corner(k) >= 3) {
        EXPECT_EQ(int32_t{t.TexInd[1][k]}, 0);
      }
    }
}

// Two triangles on the edge A (0, 0) - B (10, 0), their third corners C (3, 1) and D (3, -1)
// nearer to the cut than either end of that edge, every point with a bone (and, with weight
// lists, weights) of its own. A blade crosses both near (4.9) or at (5) the middle of the edge,
// a second one ends inside the lower triangle. A new point on an edge moves with the nearer end
// of that edge (at the middle, with one of them), never with the third corner, so the edge
// bends alike on both sides; one inside a triangle moves with its nearest corner. With a seam
// the lower triangle has points of its own at the places of A and B, and its copy of the
// edge's new point agrees with the upper one's.
TEST(PrimitiveCut, NewPointsMoveWithTheNearerEndOfTheirEdge) {
  struct TCase {
    float BladeX;
    bool Seam, Weights;
  };
  std::vector<TCase> Cases;
  for (const float X : {4.9f, 5.f})
    for (const bool Seam : {false, true})
      for (const bool Weights : {false, true}) Cases.push_back({X, Seam, Weights});
  for (const TCase& c : Cases) {
    SCOPED_TRACE(testing::Message()
                 << c.BladeX << (c.Seam ? " seam" : "") << (c.Weights ? " weights" : ""));
    TMeshA Mesh = OneTriangle({0, 0, 0}, {10, 0, 0}, {3, 1, 0});
    AddTriangle(Mesh, {10, 0, 0}, {0, 0, 0}, {3, -1, 0});
    if (!c.Seam) {
      // Share A and B: the lower triangle is (B, A, D).
      Mesh.Points.erase(Mesh.Points.begin() + 3, Mesh.Points.begin() + 5);
      TTrigA& Lower = Mesh.FaceG[0].FgTrig[1];
      Lower.P0 = 1;
      Lower.P1 = 0;
      Lower.P2 = 3;
    }
    const size_t Old = Mesh.Points.size();
    // A seam's copies carry what their originals carry.
    const auto Original = [&](size_t p) -> int {
      if (!c.Seam || p < 3) return static_cast<int>(p);
      return p == 3 ? 1 : p == 4 ? 0 : 3;
    };
    for (size_t p = 0; p < Old; ++p) Mesh.Points[p].Bone = static_cast<int16_t>(1 + Original(p));
    if (c.Weights) {
      Mesh.BoneWeights.assign(2, TVertexBoneWeightAs(Old));
      for (size_t p = 0; p < Old; ++p) {
        const int o = Original(p);
        Mesh.BoneWeights[0][p] = {10 + o, 0.6f + 0.05f * static_cast<float>(o)};
        Mesh.BoneWeights[1][p] = {20 + o, 0.4f - 0.05f * static_cast<float>(o)};
      }
    }
    const std::array<TTrigA, 2> Before{Mesh.FaceG[0].FgTrig[0], Mesh.FaceG[0].FgTrig[1]};
    TMeshA Cutter = OneTriangle({c.BladeX, -10, -5}, {c.BladeX, 10, -5}, {c.BladeX, 0, 5});
    AddTriangle(Cutter, {6, -10, -1}, {6, -10, 1}, {6, 0.6f, 0.1f});
    TFakeHost Host;
    TPrimCutSettings S;
    S.Mode = TPrimCutMode::DontCut;
    ASSERT_TRUE(CutFaceGroupWithPrimitive(Mesh, 0, Cutter, S, Host, nullptr).Cut);
    ASSERT_EQ(Mesh.BoneWeights.size(), c.Weights ? 2u : 0u);

    // What a point moves with: its bone and its weights.
    const auto Skin = [&](size_t p) {
      std::vector<std::pair<int32_t, float>> R{{int32_t{Mesh.Points[p].Bone}, 0.f}};
      for (const TVertexBoneWeightAs& L : Mesh.BoneWeights)
        R.emplace_back(L[p].BoneID, L[p].Weight);
      return R;
    };
    int OnSharedEdge = 0, Inside = 0;
    std::map<std::array<float, 3>, std::vector<size_t>> ByPlace;
    for (size_t n = Old; n < Mesh.Points.size(); ++n) {
      const TAffineVector Q = At(Mesh, static_cast<int32_t>(n));
      ByPlace[{Q[0], Q[1], Q[2]}].push_back(n);
      bool OnEdge = false;
      const TTrigA* Holder = nullptr;
      for (const TTrigA& t : Before) {
        const std::array<TAffineVector, 3> P{At(Mesh, t.P0), At(Mesh, t.P1), At(Mesh, t.P2)};
        for (int k = 0; k < 3; ++k) {
          const int32_t a = t.Corner(k), b = t.Corner((k + 1) % 3);
          if (DistanceToSegment(Q, At(Mesh, a), At(Mesh, b)) > 1e-5f) continue;
          OnEdge = true;
          OnSharedEdge += At(Mesh, a)[1] == 0 && At(Mesh, b)[1] == 0;
          const double da = VectorDistance(Q, At(Mesh, a)), db = VectorDistance(Q, At(Mesh, b));
          const auto Nearer = static_cast<size_t>(da < db ? a : b);
          if (std::fabs(da - db) > 1e-4) {
            EXPECT_EQ(Skin(n), Skin(Nearer)) << "point " << n << " on edge " << a << "-" << b;
          } else {
            EXPECT_TRUE(Skin(n) == Skin(static_cast<size_t>(a)) ||
                        Skin(n) == Skin(static_cast<size_t>(b)))
                << "point " << n << " at the middle of edge " << a << "-" << b;
          }
        }
        if (PointInTriangle(Q, P[0], P[1], P[2])) Holder = &t;
      }
      if (!OnEdge) {
        ASSERT_NE(Holder, nullptr) << n;
        ++Inside;
        const int16_t Bone = NearestCornerBone(Mesh, Holder->P0, Holder->P1, Holder->P2, Q);
        EXPECT_EQ(int16_t{Mesh.Points[n].Bone}, Bone) << "point " << n << " inside";
      }
    }
    EXPECT_GE(OnSharedEdge, 1);
    EXPECT_EQ(Inside, 1);
    // Every point at one place (the shared edge's new point, and its copy across a seam)
    // moves alike, and the pieces on both sides of the edge meet there.
    bool SharedPlaceSeen = false;
    for (const auto& [Place, Points] : ByPlace) {
      for (const size_t n : Points) EXPECT_EQ(Skin(n), Skin(Points[0]));
      if (Place[1] != 0) continue;
      SharedPlaceSeen = true;
      EXPECT_EQ(Points.size(), c.Seam ? 2u : 1u);
      bool Above = false, Below = false;
      for (const TTrigA& t : Mesh.FaceG[0].FgTrig)
        for (int k = 0; k < 3; ++k)
          if (std::find(Points.begin(), Points.end(), static_cast<size_t>(t.Corner(k))) !=
              Points.end()) {
            Above = Above || Centroid(Mesh, t)[1] > 0;
            Below = Below || Centroid(Mesh, t)[1] < 0;
          }
      EXPECT_TRUE(Above && Below);
    }
    EXPECT_TRUE(SharedPlaceSeen);
  }
}

TEST(PrimitiveCut, RoundedCrossingsStillMatchTheirPoints) {
  // A crossing that floats cannot hold exactly: every piece's corners are the triangle's or the
  // new points, none collapses, and the pieces cover the triangle on both sides.
  TMeshA Mesh = OneTriangle({0.1f, 0.2f, 0.3f}, {3.7f, 0.9f, 0.1f}, {0.4f, 3.3f, -0.2f});
  const double Before = FaceGroupArea(Mesh);
  TMeshA Cutter = OneTriangle({1.3f, -10, -5}, {1.3001f, 10, -5}, {1.29f, 0, 5});
  TFakeHost Host;
  TPrimCutSettings S;
  S.Mode = TPrimCutMode::DontCut;
  ASSERT_TRUE(CutFaceGroupWithPrimitive(Mesh, 0, Cutter, S, Host, nullptr).Cut);
  EXPECT_NEAR(FaceGroupArea(Mesh), Before, 1e-4);
  for (const TTrigA& t : Mesh.FaceG[0].FgTrig) {
    EXPECT_TRUE(t.P0 != t.P1 && t.P1 != t.P2 && t.P0 != t.P2);
    EXPECT_GT(TriangleArea(Mesh, t), 1e-3);
  }
}

TEST(PrimitiveCut, TimeOutAsksAndGrowthIsLimited) {
  TPrimCutSettings S;
  S.Mode = TPrimCutMode::DontCut;
  S.TimeOutMs = -1;
  for (bool Terminate : {true, false}) {
    TMeshA Mesh = OneTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
    TMeshA Cutter = OneTriangle({1, -10, -5}, {1, 10, -5}, {1, 0, 5});
    TFakeHost Host;
    Host.YesNo.assign(8, Terminate);
    const TPrimCutResult R = CutFaceGroupWithPrimitive(Mesh, 0, Cutter, S, Host, nullptr);
    ASSERT_FALSE(Host.Questions.empty());
    EXPECT_EQ(Host.Questions[0], "Time out. Terminate?");
    EXPECT_EQ(R.Cut, !Terminate);
  }
  // Growth above the limit ends the cut: of two triangles apart that the blade crosses, the
  // second is left whole.
  TMeshA Mesh = OneTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
  AddTriangle(Mesh, {0, 0, 1}, {4, 0, 1}, {0, 4, 1});
  TMeshA Cutter = OneTriangle({1, -10, -5}, {1, 10, -5}, {1, 0, 5});
  TFakeHost Host;
  S.TimeOutMs = 30000;
  S.GrowthLimit = 1;
  const TPrimCutResult R = CutFaceGroupWithPrimitive(Mesh, 0, Cutter, S, Host, nullptr);
  EXPECT_TRUE(R.TooBig);
  EXPECT_EQ(R.AddedPoints, 2);
  EXPECT_EQ(int32_t{Mesh.FaceG[0].FgTrig[0].P0}, 3);
}

// ---- Closed boxes cut by closed primitives, in every mode ----

// A triangle by its corners' positions, turned to start at its smallest corner: the same
// triangle whatever the order the runs made it in.
using TPlaced = std::array<float, 9>;

std::multiset<TPlaced> PlacedTriangles(const TMeshA& M) {
  std::multiset<TPlaced> Set;
  for (const TTrigA& t : M.FaceG[0].FgTrig) {
    std::array<std::array<float, 3>, 3> C;
    for (int c = 0; c < 3; ++c) {
      const TAffineVector P = At(M, t.Corner(c));
      C[static_cast<size_t>(c)] = {P[0], P[1], P[2]};
    }
    std::rotate(C.begin(), std::min_element(C.begin(), C.end()), C.end());
    TPlaced Key;
    for (size_t k = 0; k < 9; ++k) Key[k] = C[k / 3][k % 3];
    Set.insert(Key);
  }
  return Set;
}

// The unit box, and the box with every face cut in four twice (a cube of 96 triangles).
TMeshA UnitBox(bool CutInFour) {
  TMeshA Box = primtest::Build(TPrimType::Box, primtest::Defaults(TPrimType::Box));
  if (CutInFour)
    for (int Round = 0; Round < 2; ++Round) {
      for (TTrigA& t : Box.FaceG[0].FgTrig) t.Selected = 1;
      TSubdivideCounts Counts;
      TUndoPointOnce NoUndo(nullptr, "");
      SubdivideTrianglesTo4(Box, 0, {}, false, 0.5f, false, nullptr, NoUndo, Counts);
    }
  return Box;
}

// "Don't cut" of a closed box keeps it closed: every edge between two triangles (the triangles
// on both sides of a cut edge share its point), and the box's area and volume.
void ExpectClosedBox(const TMeshA& M) {
  EXPECT_TRUE(fixtures::OpenEdges(M).empty()) << fixtures::OpenEdges(M).size() << " open edges";
  EXPECT_EQ(fixtures::MostEdgeUses(M), 2);
  EXPECT_NEAR(fixtures::SurfaceArea(M), 6, 1e-5);
  EXPECT_NEAR(primtest::SignedVolume(M), 1, 1e-5);
}

// The unit box, or the box with every face cut in four twice, cut by a sphere, a cylinder or a
// torus through all its faces, slightly off the middle. The large triangles are cut again and
// again in later passes. "Don't cut" keeps the box's area, volume and closed surface; "cut in"
// and "cut out" keep the two sides of the same cut.
TEST(PrimitiveCut, ClosedBoxesKeepAreaVolumeAndClosednessInEveryMode) {
  struct TCutter {
    const char* Name;
    TPrimType Type;
    float Scale;
    TAffineVector Position;
  };
  const TCutter Cutters[] = {
      {"sphere", TPrimType::Sphere, 1.1f, {0.01f, 0.02f, 0.03f}},
      {"sphere", TPrimType::Sphere, 1.3f, {0.13f, -0.07f, 0.05f}},
      {"cylinder", TPrimType::Cylinder, 1.1f, {0.01f, 0.02f, 0.03f}},
      {"cylinder", TPrimType::Cylinder, 1.3f, {0.13f, -0.07f, 0.05f}},
      {"torus", TPrimType::Torus, 1.1f, {0.01f, 0.02f, 0.03f}},
      {"torus", TPrimType::Torus, 0.9f, {0.13f, -0.07f, 0.05f}},
  };
  for (const bool Cube : {false, true}) {
    const TMeshA Box = UnitBox(Cube);
    ASSERT_TRUE(primtest::IsClosed(Box));
    for (const TCutter& c : Cutters) {
      SCOPED_TRACE(std::string(Cube ? "cube, " : "box, ") + c.Name + " at " +
                   std::to_string(c.Scale));
      const TMeshA Cutter = primtest::Build(c.Type, primtest::Defaults(c.Type));
      TMeshA Out[3];
      for (const TPrimCutMode Mode :
           {TPrimCutMode::CutIn, TPrimCutMode::CutOut, TPrimCutMode::DontCut}) {
        TMeshA& M = Out[static_cast<int>(Mode)];
        M = Box;
        TFakeHost Host;
        TPrimCutSettings S;
        S.Mode = Mode;
        S.Placement.Scale = {c.Scale, c.Scale, c.Scale};
        S.Placement.Position = c.Position;
        ASSERT_TRUE(CutFaceGroupWithPrimitive(M, 0, Cutter, S, Host, nullptr).Cut);
      }
      const TMeshA& Whole = Out[static_cast<int>(TPrimCutMode::DontCut)];
      ExpectClosedBox(Whole);
      EXPECT_EQ(fixtures::UnpairedEdgesWelded(Whole, 1e-5), 0);
      EXPECT_GT(Whole.FaceG[0].FgTrig.size(), Box.FaceG[0].FgTrig.size() + 50);
      // Cut in and cut out: together, the triangles of "don't cut"; apart from the triangles
      // the primitive does not cross (in both), each holds one side.
      const std::multiset<TPlaced> In = PlacedTriangles(Out[0]), Away = PlacedTriangles(Out[1]),
                                   All = PlacedTriangles(Whole);
      std::multiset<TPlaced> Union, Both;
      std::set_union(In.begin(), In.end(), Away.begin(), Away.end(),
                     std::inserter(Union, Union.end()));
      std::set_intersection(In.begin(), In.end(), Away.begin(), Away.end(),
                            std::inserter(Both, Both.end()));
      EXPECT_TRUE(Union == All);
      EXPECT_LT(Both.size(), Box.FaceG[0].FgTrig.size());
      for (int Mode = 0; Mode < 2; ++Mode) EXPECT_LE(fixtures::MostEdgeUses(Out[Mode]), 2);
    }
  }
}

// Seeded "don't cut" settings in random sizes, turns and places, from numbers between two
// bounds in steps of 2^-24, the same on every platform.
class TRandomCuts {
 public:
  explicit TRandomCuts(uint32_t Seed) : FRandom(Seed) {}

  // A size of Unit times ScaleLo to ScaleHi, a turn about a random axis, and a place within
  // Reach of Middle along each axis.
  TPrimCutSettings Next(float ScaleLo, float ScaleHi, const TAffineVector& Middle, float Reach,
                        float Unit = 1) {
    TPrimCutSettings S;
    S.Mode = TPrimCutMode::DontCut;
    const float Scale = Unit * Uniform(ScaleLo, ScaleHi);
    S.Placement.Scale = {Scale, Scale, Scale};
    const TAffineVector Axis =
        VectorNormalize(TAffineVector{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)});
    S.Placement.Rotation = CreateRotationMatrix(Axis, Uniform(0, 6.283f));
    for (size_t c = 0; c < 3; ++c) S.Placement.Position[c] = Middle[c] + Uniform(-Reach, Reach);
    return S;
  }

 private:
  float Uniform(float Lo, float Hi) {
    return Lo + (Hi - Lo) * static_cast<float>(FRandom() >> 8) / 16777216.0f;
  }
  std::mt19937 FRandom;
};

// The box and the cube cut by the closed primitives in random sizes, turns and places: each
// case stays closed. Where the cut line crosses an edge, the triangles on both sides find the
// crossing apart (each with its own cutter triangle, in its own pass), up to 0.00013 away.
TEST(PrimitiveCut, RandomCutsOfClosedBoxesStayClosed) {
  const TPrimType Types[] = {TPrimType::Sphere, TPrimType::Cylinder, TPrimType::Torus,
                             TPrimType::Cone,   TPrimType::Box,      TPrimType::Capsule};
  const TMeshA Boxes[] = {UnitBox(false), UnitBox(true)};
  TRandomCuts Random(1);
  for (int Case = 0; Case < 200; ++Case) {
    const TPrimType Type = Types[(Case / 2) % 6];
    const TPrimCutSettings S = Random.Next(0.7f, 1.5f, {0, 0, 0}, 0.3f);
    SCOPED_TRACE("case " + std::to_string(Case) + ", type " +
                 std::to_string(static_cast<int>(Type)));
    TMeshA M = Boxes[Case % 2];
    TFakeHost Host;
    if (!CutFaceGroupWithPrimitive(M, 0, primtest::Build(Type, primtest::Defaults(Type)), S, Host,
                                   nullptr)
             .Cut)
      continue;
    ExpectClosedBox(M);
    // No two points a hair apart where one should be.
    EXPECT_EQ(fixtures::UnpairedEdgesWelded(M, 1e-5), 0);
  }
}

// ---- Closed surfaces of two face groups or with seams, cut by every cutter ----

// The triangles whose middle lies beyond x = 0.05 moved to a second face group: its border
// with the first runs across the surface.
TMeshA InTwoGroups(const TMeshA& M) {
  TMeshA R = M;
  R.FaceG.resize(2);
  std::vector<TTrigA>& First = R.FaceG[0].FgTrig;
  std::vector<TTrigA> Kept;
  for (const TTrigA& t : First) (Centroid(R, t)[0] > 0.05f ? R.FaceG[1].FgTrig : Kept).push_back(t);
  First = Kept;
  return R;
}

// Every type the cut takes, built with its defaults as the page shows it.
std::vector<int32_t> CutterTypes() {
  std::vector<int32_t> Types;
  for (int32_t Type = 0; Type < PrimitiveTypeCount; ++Type)
    if (Type != static_cast<int32_t>(TPrimType::Text) &&
        Type != static_cast<int32_t>(TPrimType::LOD))
      Types.push_back(Type);
  return Types;
}

TMeshA BuiltCutter(int32_t Type) {
  TVexmoElements E;
  TMeshA Cutter = primtest::NewTarget();
  EXPECT_TRUE(E.BuildPrimitive(Type, Cutter, 0, PrimitiveDefaultParams(Type), true, true)) << Type;
  return Cutter;
}

// M made Size times as large and moved to Middle.
TMeshA Placed(const TMeshA& M, float Size, const TAffineVector& Middle) {
  TMeshA R = M;
  for (TPointA& p : R.Points) p.SetPosition(VectorAdd(VectorScale(p.Position(), Size), Middle));
  return R;
}

// Every cutter type in seeded random sizes, turns (about any axis, by any angle) and places, on
// closed surfaces of two face groups and with seams, near the origin and as real models lie,
// far from it (the sample cubes' Quader05 at about (-188, 762, 112), of side 300, where a
// float's step is 2^-17), in every mode. Every crossing is decided exactly and once: where the
// cut crosses into the other face group or across a seam, the triangles there are split at the
// same place, and "don't cut" keeps the surface closed, its area and its volume; "cut in" and
// "cut out" leave no edge with more than two triangles and make up "don't cut" together.
TEST(PrimitiveCut, SeededCutsByEveryCutterInEveryModeKeepClosedSurfacesClosed) {
  struct TInput {
    std::string Name;
    TMeshA M;
    TAffineVector Middle;
    float Size;
  };
  std::vector<TInput> Inputs;
  const std::pair<const char*, TMeshA> Near[] = {
      {"box in two groups", InTwoGroups(UnitBox(false))},
      {"cube in two groups", InTwoGroups(UnitBox(true))},
      {"sphere in two groups",
       InTwoGroups(primtest::Build(TPrimType::Sphere, primtest::Defaults(TPrimType::Sphere)))},
      {"box with seams", fixtures::WithSeams(UnitBox(false))},
      {"cube with seams", fixtures::WithSeams(UnitBox(true))},
  };
  const TAffineVector Far{-188.3f, 762.2f, 112.0f};
  for (const auto& [Name, M] : Near) {
    Inputs.push_back({Name, M, {0, 0, 0}, 1});
    Inputs.push_back({std::string(Name) + " far away", Placed(M, 300, Far), Far, 300});
  }
  TRandomCuts Random(11);
  int Cut = 0, Cases = 0;
  for (const int32_t Type : CutterTypes()) {
    const TMeshA Cutter = BuiltCutter(Type);
    for (const TInput& In : Inputs) {
      ASSERT_EQ(fixtures::EdgesByPosition(In.M, 0).Open, 0) << In.Name;
      const double Area = fixtures::SurfaceArea(In.M), Volume = primtest::SignedVolume(In.M);
      for (int Place = 0; Place < 6; ++Place) {
        TPrimCutSettings S = Random.Next(0.4f, 1.4f, In.Middle, 0.35f * In.Size, In.Size);
        SCOPED_TRACE(In.Name + ", type " + std::to_string(Type) + ", place " +
                     std::to_string(Place));
        TMeshA Out[3];
        bool Done = false;
        for (const TPrimCutMode Mode :
             {TPrimCutMode::DontCut, TPrimCutMode::CutIn, TPrimCutMode::CutOut}) {
          TMeshA& M = Out[static_cast<int>(Mode)];
          M = In.M;
          S.Mode = Mode;
          TFakeHost Host;
          Done = CutFaceGroupWithPrimitive(M, 0, Cutter, S, Host, nullptr).Cut;
          if (!Done) break;
        }
        ++Cases;
        if (!Done) continue;
        ++Cut;
        const TMeshA& Whole = Out[static_cast<int>(TPrimCutMode::DontCut)];
        primtest::ExpectSameClosedSurface(Whole, Area, Volume);
        for (int Mode = 0; Mode < 2; ++Mode) {
          EXPECT_EQ(fixtures::EdgesByPosition(Out[Mode], 0).Overfull, 0) << Mode;
          EXPECT_LE(fixtures::MostEdgeUses(Out[Mode]), 2) << Mode;
        }
        const std::multiset<TPlaced> In0 = PlacedTriangles(Out[0]), In1 = PlacedTriangles(Out[1]);
        std::multiset<TPlaced> Union;
        std::set_union(In0.begin(), In0.end(), In1.begin(), In1.end(),
                       std::inserter(Union, Union.end()));
        EXPECT_TRUE(Union == PlacedTriangles(Whole));
      }
    }
  }
  // Most placements cross the surface.
  EXPECT_GE(Cut, 2000);
  EXPECT_GT(Cut, Cases * 3 / 4);
}

TEST(PrimitiveCut, NearestCornerBoneTies) {
  TMeshA Mesh = OneTriangle({0, 0, 0}, {2, 0, 0}, {4, 0, 0});
  for (int k = 0; k < 3; ++k)
    Mesh.Points[static_cast<size_t>(k)].Bone = static_cast<int16_t>(k + 1);
  struct TCase {
    std::array<int32_t, 3> I;
    TAffineVector P;
    int16_t Bone;
  };
  const TCase Cases[] = {
      {{0, 1, 2}, {0.5f, 0, 0}, 1},  // nearest to the first
      {{0, 1, 2}, {1, 0, 0}, 2},     // first and second tie: the later
      {{0, 1, 2}, {3, 0, 0}, 3},     // second and third tie: the later
      {{0, 0, 0}, {0, 0, 0}, 1},     // all equal: the last, the same point
      {{-1, 7, 1}, {0, 0, 0}, 2},    // outside the points: far away
      {{1, 99, 99}, {0, 0, 0}, 2},   // two outside tie with each other only
      {{-1, -2, -3}, {0, 0, 0}, 0},  // none valid: no bone
  };
  for (const TCase& c : Cases)
    EXPECT_EQ(NearestCornerBone(Mesh, c.I[0], c.I[1], c.I[2], c.P), c.Bone)
        << c.I[0] << " " << c.I[1] << " " << c.I[2];
}

// The command on the document: a built primitive placed by the box.
class CutCommandTest : public PrimitiveCommandTest {
 public:
  // 18 units, the cube's middle in it.
  CutCommandTest() : PrimitiveCommandTest(OneTriangle({-3, -3, 0}, {3, -3, 0}, {0, 3, 0})) {
    Request.Type = static_cast<int32_t>(TPrimType::Box);
    Request.Params = PrimitiveDefaultParams(Request.Type);
  }
  bool Cut() {
    bool Result = false;
    Runner.Run([&] { Result = CutWithPrimitive(Request, Ed, Elements, Scratch); });
    return Result;
  }

  TPrimCutRequest Request;
};

// Whether a triangle of the z = 0 plane covers the point (X, Y).
bool Covers(const TMeshA& M, float X, float Y) {
  for (const TTrigA& t : M.FaceG[0].FgTrig) {
    const TAffineVector a = At(M, t.P0), b = At(M, t.P1), c = At(M, t.P2);
    const auto Cross = [&](const TAffineVector& p, const TAffineVector& q) {
      return (q[0] - p[0]) * (Y - p[1]) - (q[1] - p[1]) * (X - p[0]);
    };
    const float d0 = Cross(a, b), d1 = Cross(b, c), d2 = Cross(c, a);
    if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) return true;
  }
  return false;
}

TEST_F(CutCommandTest, UnitCubeThroughAPlaneByModeAndUndo) {
  // The pieces behind the cube's faces ("cut in" removes them) and those in front ("cut out"
  // removes them) make up the triangle together; the cube's middle is behind every face.
  double Areas[3] = {};
  for (TPrimCutMode Mode : {TPrimCutMode::CutIn, TPrimCutMode::CutOut, TPrimCutMode::DontCut}) {
    SCOPED_TRACE(static_cast<int>(Mode));
    Request.Settings.Mode = Mode;
    const TMeshA Before = Mesh();
    ASSERT_TRUE(Cut());
    Areas[static_cast<int>(Mode)] = FaceGroupArea(Mesh());
    EXPECT_EQ(Covers(Mesh(), 0, 0), Mode != TPrimCutMode::CutIn);
    EXPECT_EQ(Covers(Mesh(), 2, -2.5f), Mode != TPrimCutMode::CutOut);
    ASSERT_EQ(Doc.Undo.UndoItems().size(), 1u);
    const int32_t P = static_cast<int32_t>(Mesh().Points.size()) - 3;
    const int32_t T = static_cast<int32_t>(Mesh().FaceG[0].FgTrig.size()) - 1;
    EXPECT_GT(P, 0);
    EXPECT_EQ(Host.Status[3], "Added points: " + std::to_string(P) + "  Added trianlges " +
                                  std::to_string(T) + " ");
    // The scratch mesh keeps the cube.
    EXPECT_EQ(Scratch.FaceG[0].FgTrig.size(), 12u);
    EXPECT_TRUE(Elements.RecordUndo);
    ASSERT_TRUE(Doc.Undo.UndoStep());
    EXPECT_EQ(Mesh().Points.size(), Before.Points.size());
    EXPECT_EQ(Mesh().FaceG[0].FgTrig.size(), 1u);
    Doc.Undo.ClearUndoHistory();
  }
  EXPECT_NEAR(Areas[2], 18, 1e-4);
  EXPECT_NEAR(Areas[0] + Areas[1], 18, 1e-4);
  EXPECT_GE(Areas[1], 1 - 1e-4);
}

TEST_F(CutCommandTest, RefusalsChangeNothing) {
  // Apart from the primitive: the report, no undo point.
  Request.Settings.Placement.Position = {20, 0, 0};
  EXPECT_FALSE(Cut());
  EXPECT_EQ(Host.Status[3], "Error! Nothing to cut.");
  EXPECT_TRUE(Doc.Undo.UndoItems().empty());
  EXPECT_EQ(Mesh().Points.size(), 3u);
  EXPECT_EQ(Mesh().FaceG[0].FgTrig.size(), 1u);
  EXPECT_EQ(Host.Beeps, 0);
  // The text, the impostor and scripts only beep.
  Request.Settings.Placement.Position = {0, 0, 0};
  for (int32_t Type : {26, 28, 41, -1}) {
    Request.Type = Type;
    Host.Status[3].clear();
    EXPECT_FALSE(Cut());
    EXPECT_TRUE(Host.Status[3].empty());
  }
  EXPECT_EQ(Host.Beeps, 4);
  // Nothing current: nothing at all.
  Request.Type = 0;
  Doc.FaceCur = -1;
  EXPECT_FALSE(Cut());
  EXPECT_EQ(Host.Beeps, 4);
  EXPECT_TRUE(Doc.Undo.UndoItems().empty());
  EXPECT_EQ(Mesh().FaceG[0].FgTrig.size(), 1u);
}

TEST_F(CutCommandTest, ThePrimitiveIsCutAsThePreviewShowsIt) {
  // The cylinder's axis is the camera's up axis, in the preview and in the cut.
  Request.Type = static_cast<int32_t>(TPrimType::Cylinder);
  Request.Params = PrimitiveDefaultParams(Request.Type);
  Request.Settings.Placement.Position = {0, 0, 0.5f};
  for (bool YUp : {false, true}) {
    SCOPED_TRACE(YUp);
    Request.YUp = YUp;
    Cut();
    TMeshA Want = primtest::NewTarget();
    TVexmoElements E;
    ASSERT_TRUE(E.BuildPrimitive(Request.Type, Want, 0, Request.Params, true, YUp));
    ASSERT_EQ(Scratch.Points.size(), Want.Points.size());
    for (size_t i = 0; i < Want.Points.size(); ++i)
      EXPECT_EQ(Scratch.Points[i].Position(), Want.Points[i].Position()) << i;
    Doc.Undo.ClearUndoHistory();
  }
}

TEST_F(CutCommandTest, GrowthWarning) {
  Request.Settings.Mode = TPrimCutMode::DontCut;
  Request.Settings.GrowthLimit = 2;
  ASSERT_TRUE(Cut());
  EXPECT_NE(Host.Status[3].find("   Warning ! Too big!"), std::string::npos) << Host.Status[3];
  EXPECT_EQ(Host.Beeps, 1);
}

}  // namespace

// Far from the origin, where a float's step is a ten-thousandth: a cube of side 100 with seams
// around (0, 600, 40), cut by every cutter type in seeded random sizes, turns and places. Ends
// beside a corner or beside each other, closer than a float's step, split the edges on both
// sides of the cut alike.
TEST(PrimitiveCut, RandomCutsOfASeamedCubeFarFromTheOriginKeepItClosed) {
  TMeshA Cube = fixtures::WithSeams(UnitBox(false));
  for (TPointA& p : Cube.Points) {
    p.X = p.X * 100;
    p.Y = p.Y * 100 + 600;
    p.Z = p.Z * 100 + 40;
  }
  const double Area = fixtures::SurfaceArea(Cube), Volume = primtest::SignedVolume(Cube);
  TRandomCuts Random(5);
  int Cut = 0;
  for (const int32_t Type : CutterTypes()) {
    const TMeshA Cutter = BuiltCutter(Type);
    for (int Place = 0; Place < 3; ++Place) {
      const TPrimCutSettings S = Random.Next(0.3f, 0.9f, {0, 600, 40}, 20, 100);
      SCOPED_TRACE("type " + std::to_string(Type) + ", place " + std::to_string(Place));
      TMeshA M = Cube;
      TFakeHost Host;
      if (!CutFaceGroupWithPrimitive(M, 0, Cutter, S, Host, nullptr).Cut) continue;
      ++Cut;
      primtest::ExpectSameClosedSurface(M, Area, Volume);
    }
  }
  EXPECT_GT(Cut, 40);
}
