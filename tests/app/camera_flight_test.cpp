#include "app/camera_flight.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/grid_display.h"

namespace {

void ExpectNear(const TAffineVector& A, const TAffineVector& B) {
  for (size_t I = 0; I < 3; ++I) EXPECT_NEAR(A[I], B[I], 1e-5) << I;
}

TEST(CameraFlight, FlightClosesFivePercentPer5msAndEndsWithinOnePercent) {
  TAffineVector Camera{0, 0, 10}, Target{0, 0, 0};
  TFlightState S;
  StartCameraFlight(S, &Target, Camera, {100, 0, 0}, {100, 0, 10});
  EXPECT_FLOAT_EQ(S.TargetStartDistance, 100);
  EXPECT_FALSE(MoveCameraTargetSmoothly(Camera, &Target, S, 10, 0.006));
  EXPECT_NEAR(Target[0], 5, 1e-4);
  EXPECT_NEAR(Camera[0], 5, 1e-4);
  // The remaining 1 ms is kept for the next frame.
  EXPECT_NEAR(S.FlightTime, 0.001f, 1e-6);
  int Frames = 0;
  bool Ended = false;
  while (!Ended && Frames < 1000) {
    Ended = MoveCameraTargetSmoothly(Camera, &Target, S, 10, 0.02);
    ++Frames;
  }
  ASSERT_TRUE(Ended);
  EXPECT_EQ(Target, (TAffineVector{100, 0, 0}));
  EXPECT_NEAR(Camera[0], 100, 1e-3);
  EXPECT_FALSE(S.TargetFlight);
  EXPECT_FALSE(S.CameraFollows);
  EXPECT_EQ(S.FlightTime, 0);
}

TEST(CameraFlight, NoTargetNoFlight) {
  TAffineVector Camera{1, 2, 3};
  TFlightState S;
  StartCameraFlight(S, nullptr, Camera, {5, 5, 5}, {6, 6, 6});
  EXPECT_FALSE(S.TargetFlight);
  EXPECT_TRUE(S.CameraFollows);
  EXPECT_FALSE(MoveCameraTargetSmoothly(Camera, nullptr, S, 10, 1));
  EXPECT_FALSE(S.CameraFollows);
  EXPECT_EQ(Camera, (TAffineVector{1, 2, 3}));
  // A non-finite time step moves nothing.
  TAffineVector Target{0, 0, 0};
  StartCameraFlight(S, &Target, Camera, {10, 0, 0}, Camera);
  EXPECT_FALSE(MoveCameraTargetSmoothly(Camera, &Target, S, 10, INFINITY));
  EXPECT_EQ(Target, (TAffineVector{0, 0, 0}));
}

TEST(CameraFlight, DepthOfViewFromTheDistanceTable) {
  struct TCase {
    float D, Bias, Depth;
  };
  const TCase Cases[] = {{5, 0.1f, 10000},     {0.1f, 0.001f, 100},    {20000, 100, 10000000},
                         {0, 0.000001f, 0.1f}, {10000, 100, 10000000}, {-1, 100, 10000000}};
  for (const TCase& C : Cases) {
    float Bias = 0, Depth = 0;
    CameraDepthForDistance(C.D, Bias, Depth);
    EXPECT_FLOAT_EQ(Bias, C.Bias) << C.D;
    EXPECT_FLOAT_EQ(Depth, C.Depth) << C.D;
  }
}

TEST(CameraFlight, HudAnchors) {
  struct TCase {
    int Anchor;
    bool Exact;
    float X, Y;
  };
  // A 20 x 10 sprite in a 200 x 100 control, offsets 4 and 6.
  const TCase Cases[] = {{0, true, 14, 11},  {1, true, 104, 11}, {2, true, 186, 11},
                         {3, true, 14, 56},  {4, true, 100, 50}, {4, false, 104, 56},
                         {5, true, 186, 56}, {6, true, 14, 89},  {7, true, 104, 89},
                         {8, true, 186, 89}};
  for (const TCase& C : Cases) {
    float X = 0, Y = 0;
    ASSERT_TRUE(HudSpriteCentre(C.Anchor, C.Exact, 20, 10, 200, 100, 4, 6, X, Y)) << C.Anchor;
    EXPECT_FLOAT_EQ(X, C.X) << C.Anchor;
    EXPECT_FLOAT_EQ(Y, C.Y) << C.Anchor;
  }
  float X = 0, Y = 0;
  EXPECT_FALSE(HudSpriteCentre(9, true, 20, 10, 200, 100, 4, 6, X, Y));
  EXPECT_FALSE(HudSpriteCentre(-1, true, 20, 10, 200, 100, 4, 6, X, Y));
}

TEST(CameraFlight, PointDragKeepsTheViewAxisBlocksAndSnaps) {
  TPointDragInput In;
  In.Start = {1, 2, 3};
  In.Delta = {0.5f, 0.26f, -0.33f};
  In.ActiveViewport = 1;
  ExpectNear(DragPointTo(In), {1, 2.26f, 2.67f});
  In.Blocked = {false, false, true};
  ExpectNear(DragPointTo(In), {1, 2.26f, 3});
  In.Blocked = {false, false, false};
  In.Snap = true;
  In.GridStep = 1;
  const TAffineVector P = DragPointTo(In);
  EXPECT_NEAR(P[1], 2.3f, 1e-5);
  EXPECT_NEAR(P[2], 2.7f, 1e-5);
  // No grid step in the perspective view: nothing snaps.
  In.ActiveViewport = 0;
  In.GridStep = 0;
  ExpectNear(DragPointTo(In), {1.5f, 2.26f, 2.67f});
}

TEST(CameraFlight, PointDragAlongOwnAxesBlocksInTheWorkFrame) {
  TPointDragInput In;
  In.Start = {0, 0, 0};
  In.Delta = {1, 1, 0};
  In.OwnAxes = true;
  // The work frame turned 90 degrees about Z: its X axis is the world Y.
  In.WorkMatrix = {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  In.Blocked = {true, false, false};
  const TAffineVector P = DragPointTo(In);
  EXPECT_NEAR(P[0], 1, 1e-6);
  EXPECT_NEAR(P[1], 0, 1e-6);
}

TEST(GridDisplay, ChangeGridStepWorkedExamples) {
  const TGridStepFigures G = ComputeGridStep(12.5f, 10, 1, {3, 4, 5});
  ASSERT_TRUE(G.Changed);
  EXPECT_FLOAT_EQ(G.L, 50);
  EXPECT_FLOAT_EQ(G.T, 10);
  EXPECT_FLOAT_EQ(G.Step, 1);
  EXPECT_NEAR(G.ExtentFactor, 5.012f, 1e-3);
  EXPECT_NEAR(G.HalfSize, 25.06f, 1e-2);
  EXPECT_EQ(G.Centre, (TAffineVector{3, 0, 5}));
  EXPECT_EQ(G.StatusText, "Grid step:1");

  // 250 gives L = 1000, not above 1000: step 10.
  EXPECT_FLOAT_EQ(ComputeGridStep(250, 10, 0, {}).Step, 10);
  EXPECT_EQ(ComputeGridStep(250, 10, 2, {1, 2, 3}).Centre, (TAffineVector{0, 2, 3}));
  EXPECT_EQ(ComputeGridStep(250, 10, 0, {1, 2, 3}).Centre, (TAffineVector{1, 2, 0}));
  EXPECT_FALSE(ComputeGridStep(0.00025f, 10, 0, {}).Changed);
  EXPECT_TRUE(ComputeGridStep(0.0003f, 10, 0, {}).Changed);
}

TEST(GridDisplay, StatusTextsAndOrientation) {
  EXPECT_EQ(GridStepStatusText(100), "Grid step:100");
  EXPECT_EQ(GridStepStatusText(0.1f), "Grid step:0.1");
  EXPECT_EQ(GridStepStatusText(0.01f), "Grid step:0.01");
  EXPECT_EQ(GridStepStatusText(0.001f), "Grid step:0.001");
  EXPECT_EQ(GridStepStatusText(0.0001f), "Grid step:0.0001");
  EXPECT_EQ(GridStepStatusText(0.00001f), "");
  EXPECT_EQ(GridAxisFromParts(true, false, true), 1);
  EXPECT_EQ(GridAxisFromParts(false, true, true), 2);
  EXPECT_EQ(GridAxisFromParts(true, true, true), 0);
  for (int A = 0; A < 3; ++A) {
    bool X, Y, Z;
    GridPartsFromAxis(A, X, Y, Z);
    EXPECT_EQ(GridAxisFromParts(X, Y, Z), A);
  }
}

TEST(GridDisplay, LightMarkers) {
  TLightOptA Spot;
  Spot.Style = lsSpot;
  Spot.Position = TAffineVector{1, 2, 3};
  Spot.SpotDirection = TAffineVector{0, 0, -560};
  Spot.Ambient = TVector{1, 0, 0, 1};
  Spot.Specular = TVector{0, 1, 0, 1};
  Spot.Diffuse = TVector{0, 0, 1, 1};
  std::vector<TColoredNode> N;
  AddLightMarker(N, Spot, 1);
  ASSERT_EQ(N.size(), 6u);
  EXPECT_EQ(N[1].Position, (TAffineVector{1, 1, 3}));
  EXPECT_EQ(N[3].Position, (TAffineVector{1, 3, 3}));
  EXPECT_EQ(N[5].Position, (TAffineVector{1, 2, 1}));
  EXPECT_EQ(N[0].Color, (TVector{1, 0, 0, 1}));
  EXPECT_EQ(N[2].Color, (TVector{0, 1, 0, 1}));
  EXPECT_EQ(N[4].Color, (TVector{0, 0, 1, 1}));
  TLightOptA Omni = Spot;
  Omni.Style = lsOmni;
  N.clear();
  AddLightMarker(N, Omni, 400);
  ASSERT_EQ(N.size(), 6u);
  EXPECT_EQ(N[0].Position, (TAffineVector{0, 2, 3}));
  EXPECT_EQ(N[5].Position, (TAffineVector{1, 2, 4}));
  EXPECT_EQ(PositionText("WorkPoint pos : ", {1, -2.5f, 0}),
            "WorkPoint pos : 1.0000, -2.5000, 0.0000");
}

}  // namespace
