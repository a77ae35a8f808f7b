#include "meshedit/mouse_drag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "model/document.h"
#include "model/model_state.h"
#include "model/undo_history.h"

namespace {

constexpr float Eps = 1e-5f;

void ExpectNear(const TAffineVector& A, const TAffineVector& B, float Tol = Eps) {
  for (size_t C = 0; C < 3; ++C) EXPECT_NEAR(A[C], B[C], Tol) << "component " << C;
}

// An axis view of Width x Height pixels whose pixel (x, y from the bottom) lies at
// Scale x (x - W/2, y - H/2) along the view's horizontal and vertical world axes.
TDragView AxisView(int32_t Viewport, float Scale = 0.01f, int32_t W = 400, int32_t H = 400) {
  static constexpr int Across[3][2] = {{1, 2}, {0, 2}, {1, 0}};
  TDragView V;
  V.HasViewer = V.HasCamera = true;
  V.Viewport = Viewport;
  V.Width = W;
  V.Height = H;
  V.NearPlaneBias = 1;
  V.FocalLength = 50;
  V.GridStep = 1;
  const int Hc = Across[Viewport - 1][0], Vc = Across[Viewport - 1][1];
  V.OrthoScreenToWorld = [=](float X, float Y) {
    TAffineVector P{0, 0, 0};
    P[static_cast<size_t>(Hc)] = Scale * (X - static_cast<float>(W) / 2);
    P[static_cast<size_t>(Vc)] = Scale * (Y - static_cast<float>(H) / 2);
    return P;
  };
  return V;
}

// The perspective view: the camera at (0, 0, 10) looks at the origin; pixels map to the near
// plane one unit in front of the camera, 0.001 per pixel.
TDragView PerspectiveView(int32_t W = 400, int32_t H = 400) {
  TDragView V;
  V.HasViewer = V.HasCamera = true;
  V.Viewport = 0;
  V.Width = W;
  V.Height = H;
  V.CameraPosition = {0, 0, 10};
  V.TargetPosition = {0, 0, 0};
  V.DistanceToTarget = 10;
  V.ScreenToWorld = [=](float X, float Y) {
    return TAffineVector{0.001f * (X - static_cast<float>(W) / 2),
                         0.001f * (Y - static_cast<float>(H) / 2), 9};
  };
  return V;
}

// ---- The increments ----------------------------------------------------------------------

TEST(DragIncrements, PerspectiveMotionIsMeasuredAtTheTargetDepth) {
  const TDragView V = PerspectiveView();
  // 10 pixels at 0.001 on the near plane, one unit from the camera, are 0.1 at distance 10
  // (up to the slant of the ray).
  const TAffineVector F = DragScreenMotion(V, QPoint(200, 200), QPoint(210, 200));
  EXPECT_NEAR(F[0], 0.1f, 1e-4f);
  EXPECT_NEAR(F[1], 0, 1e-6f);
  // Window rows run downwards, world Y upwards.
  EXPECT_LT(DragScreenMotion(V, QPoint(200, 200), QPoint(200, 220))[1], 0);
  // Every dragged point stays at the target's distance from the camera.
  EXPECT_NEAR(VectorDistance(DragWorldPoint(V, QPoint(0, 0)), V.CameraPosition), 10, 1e-4f);
}

TEST(DragIncrements, AxisViewMotionFollowsTheCursorInTheViewPlane) {
  const TDragView V = AxisView(1);
  ExpectNear(DragScreenMotion(V, QPoint(100, 100), QPoint(150, 80)), {0, 0.5f, 0.2f});
}

struct GridCase {
  const char* Name;
  float Step;
  std::vector<float> Motions;  // X motion of successive events
  std::vector<float> Taken;    // X applied per event
  float Remainder;
};

TEST(DragIncrements, GridRemainderTable) {
  const std::vector<GridCase> Cases = {
      // A slow drag accumulates until half a step is reached, then goes a whole step.
      {"slow", 0.1f, {0.03f, 0.03f, 0.03f, 0.03f}, {0, 0.1f, 0, 0}, 0.02f},
      {"fast", 0.1f, {0.26f}, {0.3f}, -0.04f},
      {"back and forth", 0.1f, {0.04f, -0.04f, -0.07f}, {0, 0, -0.1f}, 0.03f},
      // An exact half goes to the even multiple.
      {"half", 1.0f, {0.5f, 1.0f}, {0, 2}, -0.5f},
      // No grid step: the motion passes whole and nothing is kept back.
      {"no grid", 0.0f, {0.03f, 0.04f}, {0.03f, 0.04f}, 0},
  };
  for (const GridCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TAffineVector R{0, 0, 0};
    for (size_t I = 0; I < C.Motions.size(); ++I) {
      const TAffineVector T = TakeGridSteps(R, {C.Motions[I], 0, 0}, C.Step);
      EXPECT_NEAR(T[0], C.Taken[I], 1e-6f) << "event " << I;
    }
    EXPECT_NEAR(R[0], C.Remainder, 1e-6f);
  }
}

struct LockCase {
  bool X, Y, Z;
  TAffineVector Expected;
};

TEST(DragIncrements, LockTableInWorldAxes) {
  const std::vector<LockCase> Cases = {{false, false, false, {2, 3, 4}},
                                       {true, false, false, {1, 3, 4}},
                                       {false, true, true, {2, 1, 1}},
                                       {true, true, true, {1, 1, 1}}};
  for (const LockCase& C : Cases) {
    TMouseDragOptions O;
    O.LockX = C.X;
    O.LockY = C.Y;
    O.LockZ = C.Z;
    ExpectNear(AddUnlocked({1, 1, 1}, {1, 2, 3}, O), C.Expected);
  }
}

TEST(DragIncrements, FrameLocksHoldAlongTheFramesAxes) {
  // The frame turned a quarter about Z: its X axis is world Y, its Y axis world -X.
  TMatrix Frame = IdentityHmgMatrix;
  Frame[0] = {0, 1, 0, 0};
  Frame[1] = {-1, 0, 0, 0};
  TMouseDragOptions O;
  O.LockX = true;
  ExpectNear(ApplyFrameLocks({1, 1, 1}, {2, 3, 4}, Frame, O), {2, 1, 4});
  O.LockX = false;
  O.LockY = true;
  ExpectNear(ApplyFrameLocks({1, 1, 1}, {2, 3, 4}, Frame, O), {1, 3, 4});
  // No lock: nothing to express in the frame.
  O.LockY = false;
  ExpectNear(ApplyFrameLocks({1, 1, 1}, {2, 3, 4}, Frame, O), {2, 3, 4});
}

struct BendCase {
  float Power;
  float Distance;
  float Weight;
};

TEST(DragIncrements, BendWeightTable) {
  // The line runs along X through the origin; the farthest position is 2 away.
  const std::vector<TAffineVector> Positions = {{0, 0, 0}, {5, 1, 0}, {-3, 0, 2}};
  const std::vector<BendCase> Cases = {
      {1, 0, 1}, {1, 1, 0.5f}, {1, 2, 0}, {2, 1, 0.75f}, {0.5f, 1, 1 - std::sqrt(0.5f)}};
  for (const BendCase& C : Cases) {
    const TBendWeights B = MakeBendWeights(true, C.Power, {0, 0, 0}, {3, 0, 0}, Positions);
    ASSERT_TRUE(B.Active);
    EXPECT_NEAR(B.Weight({7, 0, C.Distance}), +C.Weight, 1e-6f)
        << "k " << C.Power << " d " << C.Distance;
  }
  // Without bend, along a null direction or with every position on the line: full effect.
  EXPECT_FALSE(MakeBendWeights(false, 1, {0, 0, 0}, {1, 0, 0}, Positions).Active);
  EXPECT_FALSE(MakeBendWeights(true, 1, {0, 0, 0}, {0, 0, 0}, Positions).Active);
  const std::vector<TAffineVector> OnLine = {{1, 0, 0}, {4, 0, 0}};
  EXPECT_EQ(MakeBendWeights(true, 1, {0, 0, 0}, {1, 0, 0}, OnLine).Weight({0, 5, 0}), 1);
  // An exponent without a value at distance 0 must not give NaN.
  EXPECT_TRUE(
      std::isfinite(MakeBendWeights(true, -1, {0, 0, 0}, {1, 0, 0}, Positions).Weight({0, 0, 0})));
}

TEST(DragIncrements, ScaleSpeedTable) {
  struct Case {
    int32_t Y, H, Level;
    float Factor;
  };
  const std::vector<Case> Cases = {{0, 400, 0, 1.0218972f},   {49, 400, 0, 1.0218972f},
                                   {50, 400, 0, 1.0218972f},  // 0.5 goes to the even level
                                   {51, 400, 1, 1.0108893f},  {200, 400, 2, 1.0054299f},
                                   {300, 400, 3, 1.0027113f}, {400, 400, 4, 1.0013547f},
                                   {10, 0, 4, 1.0013547f},    {500, 400, 5, 1.0006771f}};
  for (const Case& C : Cases) {
    EXPECT_EQ(ScaleSpeedLevel(+C.Y, C.H), C.Level) << C.Y << "/" << C.H;
    EXPECT_EQ(ScaleSpeedFactor(C.Level), C.Factor);
  }
  // 32 pixels at the fastest level double a distance; each level halves the speed.
  EXPECT_NEAR(std::pow(double{ScaleSpeedFactor(0)}, 32), 2, 1e-5);
  for (int32_t L = 1; L <= 5; ++L)
    EXPECT_NEAR(std::pow(double{ScaleSpeedFactor(L)}, 2), ScaleSpeedFactor(L - 1), 1e-6) << L;
}

TEST(DragIncrements, RotateSpeedAndAngle) {
  EXPECT_FLOAT_EQ(RotateSpeedFactor(0, 400), 2);
  EXPECT_FLOAT_EQ(RotateSpeedFactor(200, 400), 1);
  EXPECT_FLOAT_EQ(RotateSpeedFactor(400, 400), 0);
  EXPECT_FLOAT_EQ(RotateSpeedFactor(50, 0), 1);
  const TDragView A = AxisView(1);
  // Dragging to the right turns by a negative angle: 10 pixels x 100 / (400 x 50).
  EXPECT_FLOAT_EQ(MouseRotateAngle(A, QPoint(100, 0), QPoint(110, 0), 1), -0.05f);
  EXPECT_FLOAT_EQ(MouseRotateAngle(A, QPoint(100, 0), QPoint(110, 0), 2), -0.1f);
  // Perspective: pixels x distance x 0.1 degree.
  EXPECT_NEAR(MouseRotateAngle(PerspectiveView(), QPoint(110, 0), QPoint(100, 0), 1),
              10 * 10 * 0.1 * 0.017453292, 1e-6);
}

TEST(DragIncrements, RotationAboutAnAxisMatchesTheGeneralRotation) {
  const TAffineVector V{0.3f, -1.2f, 2.5f};
  for (int32_t Axis = 0; Axis < 3; ++Axis) {
    TAffineVector U{0, 0, 0};
    U[static_cast<size_t>(Axis)] = 1;
    // The Y-axis turn (x' = c x + s z) runs the other way round than the turn about the vector
    // (0, 1, 0); X and Z agree.
    const float Sense = Axis == 1 ? -1.0f : 1.0f;
    for (float A : {0.4f, -1.3f, 3.0f})
      ExpectNear(RotateAboutAxis(V, Axis, A), RotateAboutVector(V, U, Sense * A));
  }
  // A quarter turn about Z takes X to -Y.
  ExpectNear(RotateAboutAxis({1, 0, 0}, 2, 1.5707964f), {0, -1, 0});
  // The axis need not be of unit length.
  ExpectNear(RotateAboutVector(V, {0, 0, 5}, 0.7f), RotateAboutAxis(V, 2, 0.7f));
}

// ---- The drag commands -------------------------------------------------------------------

// A 3 x 3 grid of points in the plane z = 0 (point i at (i mod 3, i div 3, 0)), eight
// triangles, texture layer 0 holding (x / 2, y / 2) for each point.
TMeshA GridMesh(const std::string& Name, float Z) {
  TMeshA M;
  M.Name = Name;
  M.Visible = true;
  for (int I = 0; I < 9; ++I) {
    M.Points.push_back(fixtures::Point(static_cast<float>(I % 3), static_cast<float>(I / 3), Z));
    M.Textr1[0].push_back({static_cast<float>(I % 3) / 2, static_cast<float>(I / 3) / 2, 0});
  }
  std::vector<TTrigA> Trigs;
  for (int Y = 0; Y < 2; ++Y)
    for (int X = 0; X < 2; ++X) {
      const int A = Y * 3 + X, B = A + 1, C = A + 3, D = A + 4;
      for (TTrigA T : {fixtures::Trig(A, B, D), fixtures::Trig(A, D, C)}) {
        for (int K = 0; K < 3; ++K) T.TexInd[0][K] = T.Corner(K);
        Trigs.push_back(T);
      }
    }
  M.FaceG.push_back(fixtures::Face(Trigs));
  return M;
}

class DragCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Doc.MeshA1 = {GridMesh("A", 0), GridMesh("B", 5), GridMesh("C", 9)};
    Doc.MeshA1[2].Visible = false;
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Ed.Markers = {&Positions, &Colors};
    Undo.Markers = Ed.Markers;
    Ed.SyncronizeMeshToPoints(Doc.MeshCur);
  }

  void Select(std::initializer_list<int> Points) {
    for (int P : Points) Doc.MeshA1[0].Points[static_cast<size_t>(P)].Selected = 1;
  }
  TAffineVector Point(int Mesh, int I) const {
    return Doc.MeshA1[static_cast<size_t>(Mesh)].Points[static_cast<size_t>(I)].Position();
  }

  enum class Kind { Move, Rotate, Scale };
  // One drag from Start through each of Path's points, as the dispatch sends it.
  void Drag(Kind K, const TDragView& View, QPoint Start, const std::vector<QPoint>& Path,
            const TMouseDragOptions& O, bool End = true) {
    Ed.MouseDragBegin(Start.y());
    QPoint From = Start;
    for (const QPoint& To : Path) {
      if (K == Kind::Move) Ed.MovePointsByMouse(View, From, To, O);
      if (K == Kind::Rotate) Ed.RotateByMouse(View, From, To, O);
      if (K == Kind::Scale) Ed.ScaleByMouse(View, From, To, O);
      From = To;
    }
    if (End) Ed.MouseDragEnd(O.RecalcTx);
  }

  // The host answers from the fixture's fields.
  struct THost : TFakeHost {
    explicit THost(DragCommandTest& Fixture) : F(Fixture) {}
    DragCommandTest& F;
    void StatusText(int Panel, const std::string& T) override {
      F.Status[static_cast<size_t>(Panel)] = T;
    }
    TEditorPage CurrentPage() const override {
      return F.MorphPage ? TEditorPage::Morph : TEditorPage::Model;
    }
    bool MorphFrameSelected() const override { return true; }
    bool MorphDragTarget(bool, TMorphDragTarget& T) override {
      T.Positions = F.Frame;
      T.Store = [this](int32_t I, const TAffineVector& P) { F.Frame[static_cast<size_t>(I)] = P; };
      return true;
    }
    uint8_t CurrentEditScope() const override { return F.Scope; }
    bool RotateAroundCenterOfMass() const override { return F.CentreOfMass; }
  };
  // Whether the drag events since the last call recorded all of the change bits.
  bool Changed(TChanges Bits) {
    const bool All = (Doc.Pending() & Bits) == Bits;
    Doc.EmitChanges();
    return All;
  }

  TDocument Doc;
  THost Host{*this};
  TMsEdit Ed{Doc, Host};
  TUndoA& Undo = Doc.Undo;
  TAffineVectorList Positions;
  TVectorList Colors;
  uint8_t Scope = 0;
  TAffineVector& WorkPoint = Doc.WorkPoint.Position;
  bool& PivotAtWorkPoint = Doc.WorkPoint.RotateAround;
  bool CentreOfMass = false, MorphPage = false;
  std::vector<TAffineVector> Frame;
  std::string Status[4];
  fixtures::BeepCounter Beeps;
};

TEST_F(DragCommandTest, GridMoveGoesInTenthsAndTheDragIsOneUndoStep) {
  Select({5});
  TMouseDragOptions O;
  O.KeepGrid = true;
  // Viewport 3 (grid step 1): 0.01 world units per pixel; ten slow 4-pixel events.
  std::vector<QPoint> Path;
  for (int I = 1; I <= 10; ++I) Path.push_back(QPoint(100 + 4 * I, 100));
  Drag(Kind::Move, AxisView(3), QPoint(100, 100), Path, O, false);
  // 0.4 in world Y in whole steps of 0.1, nothing else moved.
  ExpectNear(Point(0, 5), {2, 1.4f, 0});
  ExpectNear(Positions[5], Point(0, 5));
  ExpectNear(Point(0, 4), {1, 1, 0});
  Ed.MouseDragEnd(false);
  ASSERT_EQ(Undo.UndoItems().size(), 1u);
  EXPECT_EQ(Undo.UndoItems()[0].Caption, "Move points by mouse");
  EXPECT_TRUE(Changed(TChanges(TChange::RedrawPoints) | TChange::RepaintPointList));
  ASSERT_TRUE(Undo.UndoStep());
  ExpectNear(Point(0, 5), {2, 1, 0});
  // The next drag begins a new remainder and a new undo point.
  Drag(Kind::Move, AxisView(3), QPoint(0, 0), {QPoint(4, 0), QPoint(8, 0)}, O);
  ExpectNear(Point(0, 5), {2, 1.1f, 0});
}

TEST_F(DragCommandTest, LockXInPerspectiveAndAlongTheWorkAxes) {
  Select({0, 4});
  TMouseDragOptions O;
  O.LockX = true;
  Drag(Kind::Move, PerspectiveView(), QPoint(200, 200), {QPoint(230, 170)}, O);
  EXPECT_FLOAT_EQ(Point(0, 0)[0], 0);
  EXPECT_GT(Point(0, 0)[1], 0.2f);
  // With the work axes (their X is world Y) the lock holds world Y instead.
  O.UseAxisFrame = true;
  O.AxisFrame[0] = {0, 1, 0, 0};
  O.AxisFrame[1] = {-1, 0, 0, 0};
  const TAffineVector Before = Point(0, 4);
  Drag(Kind::Move, PerspectiveView(), QPoint(200, 200), {QPoint(230, 170)}, O);
  EXPECT_FLOAT_EQ(Point(0, 4)[1], Before[1]);
  EXPECT_GT(Point(0, 4)[0], Before[0] + 0.2f);
  EXPECT_EQ(Undo.UndoItems().size(), 2u);
}

TEST_F(DragCommandTest, RotateInViewportOneTurnsAboutXBySpeedOfTheMouseDownRow) {
  Select({0, 8});  // pivot: the middle of their box, (1, 1, 0)
  TMouseDragOptions O;
  const TDragView V = AxisView(1);
  const auto AngleOf = [this](int I) {
    const TAffineVector R = VectorSubtract(Point(0, I), {1, 1, 0});
    return std::atan2(R[2], R[1]);
  };
  // Started at mid-height: J = 1; 10 pixels right is -0.05 rad. About X: y' = c y + s z,
  // z' = c z - s y, so (y, z) = (1, 0) goes to (c, -s).
  Drag(Kind::Rotate, V, QPoint(100, 200), {QPoint(110, 200)}, O);
  EXPECT_FLOAT_EQ(Point(0, 8)[0], 2);
  EXPECT_NEAR(AngleOf(8), 0.05f, 1e-5f);
  ASSERT_TRUE(Undo.UndoStep());
  // Started near the top: about twice as far; at the bottom edge not at all (a beep).
  Drag(Kind::Rotate, V, QPoint(100, 0), {QPoint(110, 0)}, O);
  EXPECT_NEAR(AngleOf(8), 0.1f, 1e-5f);
  ASSERT_TRUE(Undo.UndoStep());
  const int BeepsBefore = Beeps.Count;
  Drag(Kind::Rotate, V, QPoint(100, 400), {QPoint(110, 400)}, O);
  ExpectNear(Point(0, 8), {2, 2, 0});
  EXPECT_EQ(Beeps.Count, BeepsBefore + 1);
}

TEST_F(DragCommandTest, RotateAroundCentreOfMassUsesTheMeanNotTheBox) {
  Select({0, 1, 2, 8});  // mean (1.25, 0.5, 0), box centre (1, 1, 0)
  CentreOfMass = true;
  TMouseDragOptions O;
  O.RotZ = true;
  const TAffineVector Mean{1.25f, 0.5f, 0};
  const float Before = VectorDistance(Point(0, 8), Mean);
  Drag(Kind::Rotate, PerspectiveView(), QPoint(200, 200), {QPoint(170, 200)}, O);
  EXPECT_NEAR(VectorDistance(Point(0, 8), Mean), Before, 1e-5f);
  EXPECT_GT(VectorDistance(Point(0, 8), {2, 2, 0}), 0.1f);
  EXPECT_EQ(Undo.UndoItems().back().Caption, "Rotate points by mouse");
}

TEST_F(DragCommandTest, ScaleInViewportOneKeepsALockedYAndScalesZ) {
  Select({0, 8});
  Doc.MeshA1[0].Points[8].Z = 2;
  Ed.SyncronizeMeshToPoints(0);
  TMouseDragOptions O;
  O.LockY = true;
  // Mouse-down in the top eighth: 2^(1/32) per pixel; 32 pixels up double the vertical axis.
  Drag(Kind::Scale, AxisView(1), QPoint(100, 40), {QPoint(100, 8)}, O);
  ExpectNear(Point(0, 8), {2, 2, 3}, 1e-4f);
  ExpectNear(Point(0, 0), {0, 0, -1}, 1e-4f);
  EXPECT_EQ(Undo.UndoItems().back().Caption, "Scale points by mouse");
  // Both axes the view can scale locked: a beep and nothing.
  O.LockZ = true;
  const int BeepsBefore = Beeps.Count;
  Drag(Kind::Scale, AxisView(1), QPoint(100, 40), {QPoint(100, 8)}, O);
  EXPECT_EQ(Beeps.Count, BeepsBefore + 1);
  EXPECT_EQ(Undo.UndoItems().size(), 1u);
}

TEST_F(DragCommandTest, PerspectiveScaleDoublesAroundTheWorkPointIn32Pixels) {
  Select({4});
  PivotAtWorkPoint = true;
  WorkPoint = {0, 0, 0};
  Drag(Kind::Scale, PerspectiveView(), QPoint(100, 0), {QPoint(116, 0), QPoint(132, 0)}, {});
  ExpectNear(Point(0, 4), {2, 2, 0}, 1e-4f);
  EXPECT_EQ(Undo.UndoItems().size(), 1u);
}

TEST_F(DragCommandTest, BendMovesAPointAtHalfTheLargestDistanceHalfAsFar) {
  Select({0, 1, 2});  // distances 0, 1, 2 from the line along Y through the work point
  TMouseDragOptions O;
  O.Bend = true;
  O.BendPower = 1;
  O.LockX = O.LockZ = true;  // the bend direction is the motion without them: Y
  Drag(Kind::Move, AxisView(3), QPoint(100, 100), {QPoint(150, 100)}, O);
  EXPECT_NEAR(Point(0, 0)[1], 0.5f, 1e-5f);
  EXPECT_NEAR(Point(0, 1)[1], 0.25f, 1e-5f);
  EXPECT_NEAR(Point(0, 2)[1], 0, 1e-5f);
}

TEST_F(DragCommandTest, AllMeshesMoveButOnlyTheCurrentMeshIsDisplayed) {
  Scope = 2;
  TMouseDragOptions O;
  O.RecalcTx = true;
  Drag(Kind::Move, AxisView(3), QPoint(100, 100), {QPoint(100, 80)}, O);
  for (int M = 0; M < 3; ++M) EXPECT_NEAR(Point(M, 4)[0], 1.2f, 1e-5f) << M;
  ExpectNear(Positions[4], Point(0, 4));
  EXPECT_TRUE(Changed(TChange::RebuildPassive));
  // Texture coordinates are never recalculated for whole meshes.
  EXPECT_EQ(Doc.MeshA1[0].Textr1[0].size(), 9u);
  // Visible meshes only: the hidden third mesh stays.
  Scope = 1;
  Drag(Kind::Move, AxisView(3), QPoint(100, 100), {QPoint(100, 80)}, O);
  EXPECT_NEAR(Point(1, 4)[0], 1.4f, 1e-5f);
  EXPECT_NEAR(Point(2, 4)[0], 1.2f, 1e-5f);
}

TEST_F(DragCommandTest, MorphPageMovesMarkedFrameVerticesAndIgnoresWholeMeshModes) {
  MorphPage = true;
  Frame = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  Doc.MorphSel = {false, true};
  Select({1});
  Drag(Kind::Move, AxisView(3), QPoint(100, 100), {QPoint(100, 90)}, {});
  ExpectNear(Frame[1], {1.1f, 0, 0});
  ExpectNear(Frame[0], {0, 0, 0});
  ExpectNear(Frame[2], {2, 0, 0});
  ExpectNear(Point(0, 1), {1, 0, 0});
  Scope = 2;
  Drag(Kind::Move, AxisView(3), QPoint(100, 100), {QPoint(100, 90)}, {});
  ExpectNear(Frame[1], {1.1f, 0, 0});
  ExpectNear(Point(1, 1), {1, 0, 5});
}

TEST_F(DragCommandTest, RefusalsChangeNothingAndAddNoUndoPoint) {
  // Nothing selected.
  Drag(Kind::Move, AxisView(3), QPoint(0, 0), {QPoint(5, 5)}, {});
  EXPECT_EQ(Status[2], "Error! Nothing to move");
  // A drag that never moves anything (every axis locked).
  Select({4});
  TMouseDragOptions O;
  O.LockX = O.LockY = O.LockZ = true;
  Drag(Kind::Move, PerspectiveView(), QPoint(0, 0), {QPoint(5, 5)}, O);
  // The points display out of step with the mesh.
  Positions.Add({0, 0, 0});
  Drag(Kind::Move, AxisView(3), QPoint(0, 0), {QPoint(5, 5)}, {});
  ExpectNear(Point(0, 4), {1, 1, 0});
  EXPECT_TRUE(Undo.UndoItems().empty());
  EXPECT_EQ(Beeps.Count, 2);
}

// ---- Texture coordinates follow the moved points -------------------------------------------

TEST_F(DragCommandTest, TextureIsRecalculatedOnceAtMouseUpAndStaysOnTheSurface) {
  Select({4});
  TMouseDragOptions O;
  O.RecalcTx = true;
  // Many small events move the centre point within the plane.
  std::vector<QPoint> Path;
  for (int I = 1; I <= 40; ++I) Path.push_back(QPoint(100 + I, 100 - I / 2));
  Drag(Kind::Move, AxisView(3), QPoint(100, 100), Path, O, false);
  EXPECT_EQ(Doc.MeshA1[0].Textr1[0].size(), 9u);
  Ed.MouseDragEnd(true);
  const TMeshA& M = Doc.MeshA1[0];
  const TAffineVector P = Point(0, 4);
  ExpectNear(P, {1.2f, 1.4f, 0});
  // Each of the six corners at the point gets at most one new texture point, and each maps the
  // moved position to the texture the surface had there: (x / 2, y / 2).
  EXPECT_LE(M.Textr1[0].size(), 9u + 6u);
  int Corners = 0;
  for (const TTrigA& T : M.FaceG[0].FgTrig)
    for (int C = 0; C < 3; ++C) {
      if (T.Corner(C) != 4) continue;
      ++Corners;
      const TTexturPoint& Tx = M.Textr1[0][static_cast<size_t>(T.TexInd[0][C])];
      EXPECT_NEAR(+Tx.U, P[0] / 2, 1e-5f);
      EXPECT_NEAR(+Tx.V, P[1] / 2, 1e-5f);
    }
  EXPECT_EQ(Corners, 6);
  // The one undo step takes positions and texture indices back together.
  ASSERT_EQ(Undo.UndoItems().size(), 1u);
  ASSERT_TRUE(Undo.UndoStep());
  EXPECT_EQ(Doc.MeshA1[0].Textr1[0].size(), 9u);
  ExpectNear(Point(0, 4), {1, 1, 0});
}

TEST_F(DragCommandTest, ABeforeMoveCopyNeverOutlivesItsDrag) {
  Select({4});
  TMouseDragOptions O;
  O.RecalcTx = true;
  // The drag ends with "tx" switched off: no recalculation, and the copy goes.
  Drag(Kind::Move, AxisView(3), QPoint(100, 100), {QPoint(110, 100)}, O, false);
  EXPECT_GE(Ed.MouseDrag.BeforeMoveMesh, 0);
  Ed.MouseDragEnd(false);
  EXPECT_LT(Ed.MouseDrag.BeforeMoveMesh, 0);
  // A later edit, then a drag with "tx" on that moves nothing: the edit stays.
  Doc.MeshA1[0].Points[4].X = 7;
  Positions[4] = Point(0, 4);
  Drag(Kind::Move, AxisView(3), QPoint(100, 100), {}, O);
  EXPECT_FLOAT_EQ(Point(0, 4)[0], 7);
  // A mouse-up that never came: the next mouse-down drops the copy.
  Drag(Kind::Move, AxisView(3), QPoint(100, 100), {QPoint(110, 100)}, O, false);
  Ed.MouseDragBegin(0);
  EXPECT_LT(Ed.MouseDrag.BeforeMoveMesh, 0);
  Ed.MouseDragEnd(true);
  EXPECT_FLOAT_EQ(Point(0, 4)[1], 1.2f);
}

}  // namespace
