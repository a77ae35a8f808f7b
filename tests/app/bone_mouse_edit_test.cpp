#include "app/bone_mouse_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../model/mesh_fixtures.h"
#include "engine/vector_geometry.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/undo_history.h"
#include "skeleton/skel_list.h"

using namespace fixtures;

namespace {

constexpr float kRad = 180 / std::numbers::pi_v<float>;

// An axis view looking along Z: a pixel is 0.1 units, rows count from the bottom.
TDragView AxisView(float GridStep = 0) {
  TDragView V;
  V.HasViewer = V.HasCamera = true;
  V.Viewport = 3;
  V.Width = V.Height = 100;
  V.GridStep = GridStep;
  V.OrthoScreenToWorld = [](float X, float Y) { return TAffineVector{X * 0.1f, Y * 0.1f, 0}; };
  return V;
}

// The perspective view: the camera at (0, 0, 10) looks at the origin through a near plane at
// z = 9 on which a pixel is 0.01 units.
TDragView PerspectiveView() {
  TDragView V;
  V.HasViewer = V.HasCamera = true;
  V.Viewport = 0;
  V.Width = V.Height = 100;
  V.CameraPosition = {0, 0, 10};
  V.TargetPosition = {0, 0, 0};
  V.ScreenToWorld = [](float X, float Y) {
    return TAffineVector{(X - 50) * 0.01f, (Y - 50) * 0.01f, 9};
  };
  return V;
}

// The chain R - A - B in the XY plane: R at the origin, A 3 along X turned 0.5 about Z, B 2
// along A's X.
class BoneMouseEditTest : public ::testing::Test, public TEditorHost {
 protected:
  BoneMouseEditTest() {
    Doc.SkelBones = {Bone("R", 0, -1), Bone("A", 1, 0), Bone("B", 2, 1)};
    Doc.SkelAnims = {NewSkelAnim("Main")};
    Doc.SkelAnims[0].Frames = {
        {{{0, 0, 0}, {0, 0, 0}}, {{3, 0, 0}, {0, 0, 0.5f}}, {{2, 0, 0}, {}}}};
    Page.BoneID = 2;
    Page.Anim = 0;
    Page.FrameRow = 0;
    Page.GlobalFrame = 0;
    Page.BoneNodeSelected = true;
    Edit.Press();
  }
  void Beep() override { ++Beeps; }

  TAffineVector OriginOf(int32_t Bone) const {
    TMatrix M;
    Skel.GetBoneMatrix(0, 0, M, Bone);
    return AffineVectorMake(M[3]);
  }
  TMatrix MatrixOf(int32_t Bone) const {
    TMatrix M;
    Skel.GetBoneMatrix(0, 0, M, Bone);
    return M;
  }

  TDocument Doc;
  TSkelListA Skel{Doc};
  TBoneMouseEdit Edit{Doc, *this, Skel};
  TBonePageState Page;
  TBoneDragOptions Options;
  int Beeps = 0;
};

}  // namespace

TEST_F(BoneMouseEditTest, MoveFollowsTheMouseWithLocksAndGrid) {
  struct Case {
    const char* name;
    std::array<bool, 3> locked;
    bool grid;
  };
  const Case cases[] = {
      {"free", {false, false, false}, false},
      {"x locked", {true, false, false}, false},
      {"y locked", {false, true, false}, false},
      {"grid of 0.1", {false, false, false}, true},
  };
  const TAffineVector Start = OriginOf(2);
  const TAffineVector Way{1.3f, -0.7f, 0};  // 13 pixels right, 7 down
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc.SkelAnims[0].Frames[0][2].Position = {2, 0, 0};
    Edit.Press();
    Options.Locked = c.locked;
    Options.KeepGrid = c.grid;
    const TBoneDragStep Step = Edit.MoveBone(AxisView(1), {10, 10}, {23, 17}, Page, Options);
    ASSERT_TRUE(Step.Changed);
    const TAffineVector Now = OriginOf(2);
    for (size_t K = 0; K < 3; ++K) {
      const float Want = c.locked[K] ? Start[K] : Start[K] + Way[K];
      if (c.grid) {
        EXPECT_NEAR(Now[K] * 10, std::nearbyint(Now[K] * 10), 1e-3f) << K;
        EXPECT_NEAR(Now[K], Want, 0.05f + 1e-4f) << K;
      } else {
        EXPECT_NEAR(Now[K], Want, 1e-4f) << K;
      }
    }
    // The bone's own rotation stays; the axes go to the new matrix.
    EXPECT_EQ(Doc.SkelAnims[0].Frames[0][2].Rotation, (TAffineVector{0, 0, 0}));
    ExpectNear(AffineVectorMake(Step.BoneMatrix[3]), Now, 1e-4f);
  }
}

TEST_F(BoneMouseEditTest, ADragIsOneUndoPointAndDoesNotDriftWithItsMotions) {
  const TAffineVector Start = OriginOf(2);
  const TPoint Path[] = {{10, 10}, {12, 11}, {11, 19}, {17, 14}, {23, 17}};
  for (size_t I = 1; I < std::size(Path); ++I)
    Edit.MoveBone(AxisView(), Path[I - 1], Path[I], Page, Options);
  ExpectNear(OriginOf(2), VectorAdd(Start, {1.3f, -0.7f, 0}), 1e-4f);
  EXPECT_EQ(static_cast<int32_t>(Doc.Undo.UndoItems().size()), 1);
  EXPECT_EQ(Doc.Undo.UndoItems()[0].Caption, "Move a bone");
  EXPECT_EQ(Beeps, 1);
  // No motion, no change: a press alone adds nothing.
  Edit.Press();
  EXPECT_FALSE(Edit.MoveBone(AxisView(), {5, 5}, {5, 5}, Page, Options).Changed);
  EXPECT_EQ(static_cast<int32_t>(Doc.Undo.UndoItems().size()), 1);
  Edit.RotateBone(AxisView(), {5, 5}, {9, 5}, Page, Options);
  EXPECT_EQ(static_cast<int32_t>(Doc.Undo.UndoItems().size()), 2);
  EXPECT_EQ(Doc.Undo.UndoItems()[1].Caption, "Rotate the bone");
}

TEST_F(BoneMouseEditTest, RotateTurnsOneDegreePerPixelFromTheTopRow) {
  struct Case {
    const char* name;
    TPoint from, to;
    bool bonesShown;
    float wantDegrees;  // about Z; NaN: no change at all
  };
  const Case cases[] = {
      {"top row", {50, 0}, {40, 0}, true, 10},
      {"middle row", {50, 50}, {40, 50}, true, 5},
      {"right turns back", {50, 0}, {56, 40}, true, -6},
      {"bottom row", {50, 100}, {40, 100}, true, NAN},
      {"vertical motion", {50, 0}, {50, 40}, true, NAN},
      {"bones hidden", {50, 0}, {40, 0}, false, 0},
  };
  Options.RotateAxis = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc.SkelAnims[0].Frames[0][2].Rotation = {0, 0, 0};
    const TMatrix Before = MatrixOf(2);
    Edit.Press();
    Page.BonesShown = c.bonesShown;
    const TBoneDragStep Step = Edit.RotateBone(PerspectiveView(), c.from, c.to, Page, Options);
    EXPECT_EQ(Step.Changed, !std::isnan(c.wantDegrees));
    const TMatrix After = MatrixOf(2);
    const float Turn =
        std::atan2(After[0][1], After[0][0]) - std::atan2(Before[0][1], Before[0][0]);
    EXPECT_NEAR(Turn * kRad, std::isnan(c.wantDegrees) ? 0 : c.wantDegrees, 1e-3f);
    ExpectNear(AffineVectorMake(After[3]), AffineVectorMake(Before[3]), 1e-4f);
  }
}

TEST_F(BoneMouseEditTest, TwoBonesReachTheTargetOrStopAtTheChainsReach) {
  // B's origin follows the mouse; beyond 3 + 2 from R it stops on the line towards the mouse.
  const TAffineVector Start = OriginOf(2);
  Edit.MoveTwoBones(AxisView(), {0, 100}, {-3, 103}, Page, Options);
  ExpectNear(OriginOf(2), VectorAdd(Start, {-0.3f, -0.3f, 0}), 1e-3f);
  EXPECT_EQ(Doc.Undo.UndoItems()[0].Caption, "Move two bones");
  // Far to the upper right: the chain is stretched towards the target.
  const TAffineVector Start2 = OriginOf(2);
  Edit.Press();
  const TBoneDragStep Step = Edit.MoveTwoBones(AxisView(), {0, 100}, {500, 0}, Page, Options);
  ASSERT_TRUE(Step.Changed);
  const TAffineVector Target = VectorAdd(Start2, {50, 10, 0});
  ExpectNear(OriginOf(2), VectorScale(VectorNormalize(Target), 5), 1e-2f);
  EXPECT_TRUE(Step.HasSketch);
  EXPECT_EQ(Step.SketchLines.size(), 20u);
  EXPECT_EQ(Step.SketchPoints.size(), 4u);
}

TEST_F(BoneMouseEditTest, StepsThatCannotPoseChangeNothing) {
  struct Case {
    const char* name;
    int32_t bone, frame;
    bool nodeSelected;
    int kind;  // 0 move, 1 rotate, 2 two bones
    TDragView view;
    int wantBeeps;
  };
  TDragView Parallel = PerspectiveView();
  // Every ray runs across the view, parallel to the drag plane.
  Parallel.ScreenToWorld = [](float X, float Y) { return TAffineVector{X, Y, 10}; };
  TDragView NoViewer = AxisView();
  NoViewer.HasViewer = false;
  const Case cases[] = {
      {"no current bone", -1, 0, true, 0, AxisView(), 1},
      {"no current frame", 2, -1, true, 1, AxisView(), 1},
      {"no selected node", 2, 0, false, 0, AxisView(), 1},
      {"frame outside the animations", 2, 0, true, 0, AxisView(), 0},
      {"no viewer", 2, 0, true, 0, NoViewer, 0},
      {"ray parallel to the plane", 2, 0, true, 0, Parallel, 0},
      {"two bones under a root", 1, 0, true, 2, AxisView(), 0},
  };
  const TSkelAnims Before = Doc.SkelAnims;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Beeps = 0;
    Edit.Press();
    TBonePageState P = Page;
    P.BoneID = c.bone;
    P.GlobalFrame = c.frame;
    P.BoneNodeSelected = c.nodeSelected;
    if (std::string(c.name) == "frame outside the animations") P.FrameRow = 5;
    TBoneDragStep Step;
    if (c.kind == 0) Step = Edit.MoveBone(c.view, {10, 10}, {20, 30}, P, Options);
    if (c.kind == 1) Step = Edit.RotateBone(c.view, {10, 10}, {20, 30}, P, Options);
    if (c.kind == 2) Step = Edit.MoveTwoBones(c.view, {10, 10}, {20, 30}, P, Options);
    EXPECT_FALSE(Step.Changed);
    EXPECT_EQ(Beeps, c.wantBeeps);
    EXPECT_EQ(static_cast<int32_t>(Doc.Undo.UndoItems().size()), 0);
    for (size_t B = 0; B < 3; ++B) {
      EXPECT_EQ(Doc.SkelAnims[0].Frames[0][B].Position, Before[0].Frames[0][B].Position);
      EXPECT_EQ(Doc.SkelAnims[0].Frames[0][B].Rotation, Before[0].Frames[0][B].Rotation);
    }
  }
}

TEST_F(BoneMouseEditTest, RotateAllWaitsFiftyMillisecondsBetweenRuns) {
  TRotateSkelAll Rotate;
  struct Case {
    int64_t now;
    bool wantRun;
  };
  const Case cases[] = {{1000, true}, {1030, false}, {1049, false}, {1050, true}, {1060, false}};
  int Runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    EXPECT_EQ(Rotate.Run(Doc, *this, Skel, Page, {0}, {0, 0, 10}, c.now), c.wantRun);
    Runs += c.wantRun;
  }
  EXPECT_NEAR(Doc.SkelAnims[0].Frames[0][2].Rotation[2] * kRad, 10.0f * Runs, 1e-3f);
  EXPECT_EQ(static_cast<int32_t>(Doc.Undo.UndoItems().size()), Runs);
  EXPECT_EQ(Doc.Undo.UndoItems()[0].Caption, "Rotate many bones");
  // Without a current bone it beeps and adds nothing.
  Page.BoneID = -1;
  EXPECT_FALSE(Rotate.Run(Doc, *this, Skel, Page, {0}, {0, 0, 10}, 5000));
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(static_cast<int32_t>(Doc.Undo.UndoItems().size()), Runs);
}
