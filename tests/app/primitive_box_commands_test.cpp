// The primitive page's box taken from the model: centres, sizes (unturned and along the box's
// axes), the axis items and the four-point fit, with their refusals.
#include "app/primitive_box_commands.h"

#include <gtest/gtest.h>

#include "../fake_host.h"
#include "app/selection_extents.h"
#include "engine/vector_geometry.h"

namespace {

// Stands in for the host's answer about a plane through the selected points. Normal is written to
// N even when HasNormal is false, so a command has to go by the returned flag and not by the
// vector.
class TBoxHost : public TFakeHost {
 public:
  bool HasNormal = false;
  TAffineVector Normal{0, 0, 1};
  bool SelectedPointsPlaneNormal(TAffineVector& N) override {
    N = Normal;
    return HasNormal;
  }
};

TPointA Point(float X, float Y, float Z, bool Selected) {
  TPointA P;
  P.SetPosition({X, Y, Z});
  P.Selected = Selected ? 1 : 0;
  return P;
}

void ExpectNear(const TAffineVector& A, const TAffineVector& B) {
  for (size_t I = 0; I < 3; ++I) EXPECT_NEAR(A[I], B[I], 1e-4f) << "component " << I;
}

class PrimitiveBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points 1 and 3 selected; the face group's second triangle (corners 1, 2, 3) selected.
    TMeshA M;
    // All four points span (0,0,0) to (4,2,6), giving centre (2,1,3) and size (4,2,6). The
    // selected points 1 and 3 span (2,0,0) to (4,2,6), giving centre (3,1,3) and size (2,2,6). The
    // selected triangle spans the same box as the whole mesh, so the expected values can't tell
    // those two apart.
    M.Points = {Point(0, 0, 0, false), Point(4, 0, 0, true), Point(0, 2, 0, false),
                Point(2, 2, 6, true)};
    TFaceA F;
    TTrigA A, B;
    A.P0 = 0, A.P1 = 1, A.P2 = 2;
    B.P0 = 1, B.P1 = 2, B.P2 = 3, B.Selected = 1;
    F.FgTrig = {A, B};
    M.FaceG.push_back(F);
    Doc.MeshA1.push_back(M);
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
  }
  // Expects the tag to be a known one and returns the change flags, where 0 means the box was left
  // alone. A tag that should be unknown has to call PlacePrimitiveBox directly, since this helper
  // would fail on it.
  uint8_t Run(int32_t Tag) {
    uint8_t Changed = 0;
    EXPECT_TRUE(PlacePrimitiveBox(Tag, Doc, Host, Box, Changed)) << Tag;
    return Changed;
  }
  TDocument Doc;
  TBoxHost Host;
  TPrimitiveBox Box;
};

TEST_F(PrimitiveBoxTest, CentresAndSizes) {
  struct TCase {
    int32_t Tag;
    TAffineVector Expected;  // position for 1xx, scale for 2xx
  } const Cases[] = {
      {100, {2, 1, 3}}, {101, {2, 1, 3}}, {102, {3, 1, 3}}, {103, {2, 1, 3}},
      {105, {2, 1, 3}}, {107, {3, 1, 3}}, {200, {4, 2, 6}}, {201, {4, 2, 6}},
      {202, {2, 2, 6}}, {203, {4, 2, 6}}, {204, {4, 2, 6}}, {206, {2, 2, 6}},
  };
  for (const TCase& C : Cases) {
    // A fresh box for each tag, so that a value left by the previous case can't pass for this
    // one's result.
    Box = TPrimitiveBox{};
    const uint8_t Changed = Run(C.Tag);
    ExpectNear(C.Tag >= 200 ? Box.Scale : Box.Position, C.Expected);
    EXPECT_EQ(Changed,
              static_cast<uint8_t>(C.Tag >= 200 ? TBoxChange::Scale : TBoxChange::Position))
        << C.Tag;
  }
}

TEST_F(PrimitiveBoxTest, ScaleAlongATurnedBoxDiffersFromTheUnturnedOne) {
  // An eighth of a turn about Z. Along the diagonals the four points span about 2.83 and 4.24
  // instead of 4 and 2, well beyond the 0.5 asked for below.
  Box.Rotation = CreateRotationMatrixZ(0.78539816f);
  Run(200);
  const TAffineVector Unturned = Box.Scale;
  Run(204);
  EXPECT_GT(VectorDistance(Box.Scale, Unturned), 0.5f);
  // The centre measured along the turned axes is still the middle of the turned box.
  Run(105);
  const TAffineVector Centre = Box.Position;
  TAffineVector Min, Max;
  ASSERT_TRUE(ExtentsOfPointsInMatrix(Doc.MeshA1[0], Box.Rotation, false, Min, Max));
  ExpectNear(Centre, ExtentsCentreInMatrix(Min, Max, Box.Rotation));
}

TEST_F(PrimitiveBoxTest, RefusalsChangeNothing) {
  const TPrimitiveBox Start = Box;
  for (TPointA& P : Doc.MeshA1[0].Points) P.Selected = 0;
  EXPECT_EQ(Run(102), 0);  // nothing selected
  EXPECT_EQ(Run(202), 0);
  EXPECT_EQ(Run(301), 0);  // no plane of selected points
  EXPECT_EQ(Run(104), 0);  // no camera
  // Switched off last: the refusals above must come from the missing selection, plane or camera
  // while the guard still lets commands in.
  Host.Enter = false;      // the guard refuses
  EXPECT_EQ(Run(100), 0);
  EXPECT_EQ(Run(206), 0);
  ExpectNear(Box.Position, Start.Position);
  ExpectNear(Box.Scale, Start.Scale);
  EXPECT_TRUE(Host.Messages.empty());

  // A known tag that is refused returns true with no change flags; a tag outside the command set
  // returns false.
  uint8_t Changed = 0;
  EXPECT_FALSE(PlacePrimitiveBox(99, Doc, Host, Box, Changed));
  EXPECT_FALSE(PlacePrimitiveBox(304, Doc, Host, Box, Changed));
}

TEST_F(PrimitiveBoxTest, CameraItems) {
  Host.HasCamera = true;
  Host.Camera = {0, 0, 10};
  Host.Target = {1, 1, 1};
  Run(104);
  ExpectNear(Box.Position, {1, 1, 1});
  Box.Position = {5, 0, 0};
  // Moves the camera and not the box, hence no change flags. The flight keeps the camera's offset
  // from its target: (0,0,10) - (1,1,1) = (-1,-1,9), added to the box at (5,0,0), gives (4,-1,9).
  EXPECT_EQ(Run(110), 0);
  ASSERT_EQ(Host.Flights.size(), 1u);
  ExpectNear(Host.Flights[0].first, {5, 0, 0});
  ExpectNear(Host.Flights[0].second, {4, -1, 9});
}

TEST_F(PrimitiveBoxTest, AxisItemsTurnTheBox) {
  Host.HasNormal = true;
  Host.Normal = {0, 0, 1};
  EXPECT_EQ(Run(302), static_cast<uint8_t>(TBoxChange::Rotation));
  ExpectNear(AffineVectorMake(Box.Rotation[1]), {0, 0, 1});
  Doc.WorkPoint.FocusNormal = {0, 1, 0};
  Run(303);
  ExpectNear(AffineVectorMake(Box.Rotation[0]), {0, 1, 0});
}

TEST_F(PrimitiveBoxTest, FourPointFit) {
  EXPECT_EQ(Run(111), 0);  // two selected points
  ASSERT_EQ(Host.Messages.size(), 1u);
  EXPECT_EQ(Host.Messages[0], "Error. Select 4 different points and try again.");
  for (TPointA& P : Doc.MeshA1[0].Points) P.Selected = 1;
  EXPECT_EQ(Run(111), 15);
  // A (0,0,0), B (4,0,0), C (0,2,0), D (2,2,6): a 4 x 2 x 6 box from the origin.
  ExpectNear(Box.Position, {2, 1, 3});
  ExpectNear(Box.Scale, {4, 2, 6});
  // Equals the offset from A to C.
  ExpectNear(Box.FitEdges[3], {0, 2, 0});
}

}  // namespace
