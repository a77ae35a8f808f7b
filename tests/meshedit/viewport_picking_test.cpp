// Picking in the viewports: the rectangle, click, radius and visibility rules, and the
// selection commands of the mesh editor over a cube seen through a fake camera.
#include "meshedit/viewport_picking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "engine/base_mesh.h"
#include "fake_pick_view.h"
#include "meshedit/mesh_edit.h"
#include "model/display_mesh_builder.h"
#include "model/document.h"
#include "model/model_state.h"
#include "model/undo_history.h"

namespace {

TEST(SelectionRect, EdgesBelongToTheRectangleWhateverTheCornerOrder) {
  // Window rows grow downwards; the rectangle is in rows from the bottom of a 300-row viewer.
  for (const auto& [A, B] : std::vector<std::pair<TPoint, TPoint>>{
           {{10, 20}, {50, 80}}, {{50, 80}, {10, 20}}, {{10, 80}, {50, 20}}}) {
    const TSelectionRect R = SelectionRectOf(A, B, 300);
    EXPECT_FLOAT_EQ(R.Left, 10);
    EXPECT_FLOAT_EQ(R.Right, 50);
    EXPECT_FLOAT_EQ(R.Bottom, 220);
    EXPECT_FLOAT_EQ(R.Top, 280);
    EXPECT_TRUE(R.Contains(10, 220));
    EXPECT_TRUE(R.Contains(50, 280));
    EXPECT_FALSE(R.Contains(9.99f, 250));
    EXPECT_FALSE(R.Contains(30, 280.01f));
  }
}

TEST(SelectionRect, AClickMovesAtMostTwoPixels) {
  struct Case {
    TPoint End;
    bool Click;
  };
  for (const Case& C : std::vector<Case>{{{100, 100}, true},
                                         {{102, 98}, true},
                                         {{103, 100}, false},
                                         {{100, 97}, false},
                                         {{-2147483647, 100}, false}}) {
    EXPECT_EQ(IsClickGesture({100, 100}, C.End), C.Click) << C.End.X << "," << C.End.Y;
  }
}

TEST(PickRadius, GrowsWithTheCameraDistanceFromSixPointOne) {
  EXPECT_FLOAT_EQ(PointPickRadius(0.1f, false, 50), 0.1f);
  EXPECT_FLOAT_EQ(PointPickRadius(0.1f, true, 6.1f), 0.1f);
  EXPECT_FLOAT_EQ(PointPickRadius(0.1f, true, 12.2f), 0.2f);
}

TEST(PickRadius, DistanceToTheRayMeasuresBehindItsStartToTheStart) {
  const TAffineVector S{0, 0, 0}, V{0, 0, -1};
  EXPECT_FLOAT_EQ(DistanceToHalfLine({3, 4, -10}, S, V), 5);
  EXPECT_FLOAT_EQ(DistanceToHalfLine({3, 4, 10}, S, V), std::sqrt(125.0f));
}

// The cube [-1, 1]^3 (points 0..7, bit 2 X, bit 1 Y, bit 0 Z; twelve outward triangles) as the
// current mesh, its display copy, point markers and a camera 10 units up the Z axis.
class PickingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Doc.MeshA1 = {fixtures::Cube([](int) { return 0u; })};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    for (const TPointA& P : Doc.MeshA1[0].Points) {
      Positions.Add(P.Position());
      Colors.Add(PointMarkerColors.Plain);
    }
    BuildRenderMesh(Doc.MeshA1[0], Display, -1, {}, false, false, -1, -1, 0);
    Octrees.Current = &Display;
    Octrees.CurrentStale = &Stale;
    Octrees.FaceCulling = &Culling;
    Ed.Markers = {&Positions, &Colors};
    Ed.PickView = &View;
    Ed.SelectionMode = &Mode;
    Ed.SelectionGesture = &Gesture;
    Ed.Octrees = &Octrees;
    SetBeepHandler([this] { ++Beeps; });
  }
  void TearDown() override { SetBeepHandler({}); }

  std::vector<int> SelectedPoints() const {
    std::vector<int> R;
    for (size_t I = 0; I < Doc.MeshA1[0].Points.size(); ++I)
      if (+Doc.MeshA1[0].Points[I].Selected) R.push_back(static_cast<int>(I));
    return R;
  }
  std::vector<int> SelectedTriangles() const {
    std::vector<int> R;
    const auto& T = Doc.MeshA1[0].FaceG[0].FgTrig;
    for (size_t I = 0; I < T.size(); ++I)
      if (+T[I].Selected) R.push_back(static_cast<int>(I));
    return R;
  }
  // A Shift gesture from A to B released at B.
  void Gesture2(TPoint A, TPoint B, bool Right = false) {
    Gesture.Start = A;
    Gesture.End = B;
    Gesture.ViewerSize = View.Size;
    Gesture.Deselect = Right;
    Ed.SelectByMouse(Right ? mbRight : mbLeft, 0, B.X, B.Y);
  }
  std::vector<std::string> UndoCaptions() const {
    std::vector<std::string> R;
    for (const TUndoItem& I : Undo.UndoItems())
      if (I.Valid) R.push_back(I.Caption);
    return R;
  }

  FakePickView View;
  TSelectionGesture Gesture;
  TGLFreeForm Display;
  TPickOctrees Octrees;
  bool Stale = true;
  bool Culling = false;
  bool MorphPage = false;
  uint8_t Mode = 0;
  TAffineVectorList Positions;
  TVectorList Colors;
  // The host answers from the fixture's fields.
  struct THost : TFakeHost {
    explicit THost(PickingTest& Fixture) : F(Fixture) {}
    PickingTest& F;
    void StatusText(int Panel, const std::string& T) override { F.Status[Panel] = T; }
    TEditorPage CurrentPage() const override {
      return F.MorphPage ? TEditorPage::Morph : TEditorPage::Model;
    }
    bool MorphFrameSelected() const override { return true; }
    bool MorphPickPositions(std::vector<TAffineVector>& P) override {
      P = {{1, 1, 1}, {-1, -1, 1}};
      return true;
    }
  };

  TDocument Doc;
  TUndoA& Undo = Doc.Undo;
  THost Host{*this};
  TMsEdit Ed{Doc, Host};
  std::map<int, std::string> Status;
  std::vector<std::pair<TAffineVector, TAffineVector>>& Flights = Host.Flights;
  int Beeps = 0;
};

TEST_F(PickingTest, AClickSelectsTheNearestPointOnTheRayUnlessASurfaceHidesIt) {
  // Corner 7 (1, 1, 1) faces the camera.
  const TPoint P7 = View.PixelOf({1, 1, 1});
  Gesture2(P7, {P7.X + 2, P7.Y - 1});
  EXPECT_EQ(SelectedPoints(), std::vector<int>{7});
  EXPECT_EQ(Colors[7], PointMarkerColors.Selected);
  EXPECT_EQ(Status[2], "Point: 7");
  // A click adds no undo point.
  EXPECT_TRUE(UndoCaptions().empty());
  // Corner 0 (-1, -1, -1) lies behind the front face on its ray.
  const TPoint P0 = View.PixelOf({-1, -1, -1});
  Gesture2(P0, P0);
  EXPECT_EQ(SelectedPoints(), std::vector<int>{7});
  // The right button clears.
  Gesture2(P7, P7, true);
  EXPECT_TRUE(SelectedPoints().empty());
  EXPECT_EQ(Colors[7], PointMarkerColors.Plain);
}

TEST_F(PickingTest, AClickOnTwoPointsAtOneDistanceTakesTheLowerIndex) {
  Doc.MeshA1[0].Points.push_back(Doc.MeshA1[0].Points[7]);
  Positions.Add(Positions[7]);
  Colors.Add(PointMarkerColors.Plain);
  const TPoint P = View.PixelOf({1, 1, 1});
  Gesture2(P, P);
  EXPECT_EQ(SelectedPoints(), std::vector<int>{7});
}

TEST_F(PickingTest, ThePickRadiusFollowsTheCameraDistance) {
  // About 0.14 units beside corner 7: outside 0.1, inside 0.1 x 10 / 6.1.
  View.Size = {400, 300};
  const TPoint Near = View.PixelOf({1.13f, 1, 1});
  View.HasTarget = false;
  Gesture2(Near, Near);
  EXPECT_TRUE(SelectedPoints().empty());
  View.HasTarget = true;
  Gesture2(Near, Near);
  EXPECT_EQ(SelectedPoints(), std::vector<int>{7});
}

TEST_F(PickingTest, ARectangleSelectsAllPointsOrOnlyTheVisibleOnes) {
  Mode = 0;
  Gesture2({0, 0}, {399, 299});
  EXPECT_EQ(SelectedPoints().size(), 8u);
  EXPECT_EQ(UndoCaptions(), std::vector<std::string>{"Select points by mouse"});
  for (TPointA& P : Doc.MeshA1[0].Points) P.Selected = 0;
  Mode = 1;
  Gesture2({0, 0}, {399, 299});
  // Only the four corners of the face towards the camera.
  EXPECT_EQ(SelectedPoints(), (std::vector<int>{1, 3, 5, 7}));
  EXPECT_TRUE(Doc.Pending().testFlag(TChange::Points));
}

TEST_F(PickingTest, RectangleEdgesAreInsideAndSelectionsAddUp) {
  View.Viewport = 1;  // 20 pixels a unit, centred on (0, 0)
  Mode = 0;
  const TPoint P7 = View.PixelOf({1, 1, 1});  // (220, 130), shared with corner 6
  Gesture2(P7, {P7.X + 30, P7.Y + 30});
  EXPECT_EQ(SelectedPoints(), (std::vector<int>{6, 7}));
  Gesture2({P7.X + 1, P7.Y}, {P7.X + 30, P7.Y + 30});
  EXPECT_EQ(SelectedPoints(), (std::vector<int>{6, 7}));
  const TPoint P1 = View.PixelOf({-1, -1, 1});
  Gesture2({P1.X - 10, P1.Y + 10}, P1);
  EXPECT_EQ(SelectedPoints(), (std::vector<int>{0, 1, 6, 7}));
  // The right button clears inside and leaves the rest.
  Gesture2(P7, {P7.X + 3, P7.Y + 3}, true);
  EXPECT_EQ(SelectedPoints(), (std::vector<int>{0, 1}));
}

TEST_F(PickingTest, APointHiddenByLessThanTheToleranceIsVisible) {
  View.Viewport = 1;
  Mode = 1;
  struct Case {
    float Depth;  // how far below the front face (z = 1) the point lies
    bool Visible;
  };
  for (const Case& C : std::vector<Case>{{0.005f, true}, {0.02f, false}, {-0.5f, true}}) {
    Doc.MeshA1[0].Points = {fixtures::Point(0.5f, 0.3f, 1 - C.Depth)};
    const TPoint P = View.PixelOf(Doc.MeshA1[0].Points[0].Position());
    Gesture2({P.X - 5, P.Y - 5}, {P.X + 5, P.Y + 5});
    EXPECT_EQ(Doc.MeshA1[0].Points[0].Selected != 0, C.Visible) << C.Depth;
  }
}

TEST_F(PickingTest, PointsBehindThePerspectiveCameraAreNotInTheRectangle) {
  Doc.MeshA1[0].Points = {fixtures::Point(0, 0, 20)};
  Gesture2({0, 0}, {399, 299});
  EXPECT_TRUE(SelectedPoints().empty());
}

TEST_F(PickingTest, ATriangleClickTakesFrontAndBackOrOnlyTheFront) {
  const TPoint C{212, 153};  // off the faces' diagonals
  Mode = 2;
  Gesture2(C, C);
  const std::vector<int> Both = SelectedTriangles();
  ASSERT_EQ(Both.size(), 2u);
  EXPECT_EQ(UndoCaptions(), std::vector<std::string>{"Select triangles by mouse"});
  for (TTrigA& T : Doc.MeshA1[0].FaceG[0].FgTrig) T.Selected = 0;
  Mode = 3;
  Gesture2(C, C);
  const std::vector<int> Front = SelectedTriangles();
  ASSERT_EQ(Front.size(), 1u);
  const TTrigA& T = Doc.MeshA1[0].FaceG[0].FgTrig[static_cast<size_t>(Front[0])];
  EXPECT_GT(CalcPlaneNormal(Positions[T.P0], Positions[T.P1], Positions[T.P2])[2], 0.5f);
  EXPECT_EQ(Status[2], "Triangle: " + std::to_string(Front[0]));
}

TEST_F(PickingTest, ATriangleRectangleTakesCentroidsAndTheRightButtonClears) {
  Mode = 2;
  for (TTrigA& T : Doc.MeshA1[0].FaceG[0].FgTrig) T.Selected = 1;
  // A rectangle round the whole cube, started off the cube: every centroid lies inside.
  Gesture2({0, 0}, {399, 299}, true);
  EXPECT_TRUE(SelectedTriangles().empty());
  Mode = 3;
  Gesture2({0, 0}, {399, 299});
  // The two triangles of the front face: the side faces turn away from a camera on the axis.
  for (int I : SelectedTriangles()) {
    const TTrigA& T = Doc.MeshA1[0].FaceG[0].FgTrig[static_cast<size_t>(I)];
    EXPECT_GE(CalcPlaneNormal(Positions[T.P0], Positions[T.P1], Positions[T.P2])[2], 0) << I;
  }
  EXPECT_EQ(SelectedTriangles().size(), 2u);
}

TEST_F(PickingTest, AxisViewsShowBothRayStarts) {
  View.Viewport = 3;
  Mode = 2;
  Gesture2({200, 150}, {220, 130});
  EXPECT_EQ(Status[3], "Ray1:0.00 0.00 9.50  Ray2:1.00 1.00 9.50");
}

TEST_F(PickingTest, OnTheMorphPageOnlyTheMorphSelectionChanges) {
  MorphPage = true;
  Mode = 0;
  Gesture2({0, 0}, {399, 299});
  EXPECT_TRUE(SelectedPoints().empty());
  EXPECT_EQ(Doc.MorphSel, (TMorphSel{true, true}));
  const TPoint P = View.PixelOf({1, 1, 1});
  Gesture2(P, P, true);
  EXPECT_EQ(Doc.MorphSel, (TMorphSel{false, true}));
  Mode = 2;
  Gesture2({0, 0}, {399, 299});
  EXPECT_TRUE(SelectedTriangles().empty());
}

TEST_F(PickingTest, AFocusClickFliesToTheSurfaceKeepingTheCameraOffset) {
  View.Picked.Kind = TPickedKind::MeshDisplay;
  View.Picked.Mesh = &Display;
  View.Picked.Slot = TDisplaySlot::Current;
  Ed.SetFocusOnPickedPoint(mbMiddle, 0, 200, 150);
  ASSERT_EQ(Flights.size(), 1u);
  EXPECT_NEAR(Flights[0].first[2], 1, 1e-5);
  EXPECT_NEAR(Flights[0].second[2], 11, 1e-5);
  // Off the cube the ray misses: a beep, no flight.
  Ed.SetFocusOnPickedPoint(mbMiddle, 0, 5, 5);
  EXPECT_EQ(Flights.size(), 1u);
  EXPECT_EQ(Beeps, 1);
  // An axis view has no focus.
  View.Viewport = 2;
  Ed.SetFocusOnPickedPoint(mbMiddle, 0, 200, 150);
  EXPECT_EQ(Flights.size(), 1u);
}

TEST_F(PickingTest, FaceCullingMakesTheTreesOneSided) {
  TPickOctrees::THit Hit;
  // From inside the cube only back faces are seen.
  EXPECT_TRUE(Octrees.CastCurrent({0, 0, 0}, {0, 0, 1}, Hit));
  EXPECT_FALSE(Stale);
  Culling = true;
  EXPECT_FALSE(Octrees.CastCurrent({0, 0, 0}, {0, 0, 1}, Hit));
  EXPECT_TRUE(Octrees.CastCurrent({0, 0, 0}, {0, 0, 1}, Hit, true));
  // A rebuilt display is cast against as it is now.
  Doc.MeshA1[0].Points[1].Z = 5;
  Doc.MeshA1[0].Points[3].Z = 5;
  Doc.MeshA1[0].Points[5].Z = 5;
  Doc.MeshA1[0].Points[7].Z = 5;
  BuildRenderMesh(Doc.MeshA1[0], Display, -1, {}, false, false, -1, -1, 0);
  Display.StructureChanged();
  EXPECT_TRUE(Octrees.CastCurrent({0, 0, 10}, {0, 0, -1}, Hit));
  EXPECT_NEAR(Hit.Point[2], 5, 1e-5);
}

}  // namespace
