#include <gtest/gtest.h>

#include <functional>

#include "engine/vector_geometry.h"
#include "pt_test_meshes.h"

namespace {

using pt::Harness;

// ---- Bone-weight compaction ----

struct OptimizeCase {
  std::string Name;
  std::vector<std::vector<TVertexBoneWeightA>> Lists;  // [list][point]
  std::vector<std::vector<TVertexBoneWeightA>> Expected;
  std::vector<int16_t> Bones;  // the points' Bone afterwards
};

class OptimizeBoneW : public ::testing::TestWithParam<OptimizeCase> {};

TEST_P(OptimizeBoneW, Compacts) {
  const OptimizeCase& c = GetParam();
  TMeshAs Meshes(1);
  TMeshA& m = Meshes[0];
  for (size_t i = 0; i < c.Bones.size(); ++i) m.Points.push_back(fixtures::Point(0, 0, 0, 3));
  for (const auto& l : c.Lists) m.BoneWeights.push_back(l);
  TMsEdit::OptimizeBoneW(Meshes, 0);
  ASSERT_EQ(m.BoneWeights.size(), c.Expected.size());
  for (size_t L = 0; L < c.Expected.size(); ++L)
    for (size_t i = 0; i < c.Bones.size(); ++i) {
      EXPECT_EQ(+m.BoneWeights[L][i].BoneID, +c.Expected[L][i].BoneID) << L << " " << i;
      EXPECT_FLOAT_EQ(+m.BoneWeights[L][i].Weight, +c.Expected[L][i].Weight) << L << " " << i;
    }
  for (size_t i = 0; i < c.Bones.size(); ++i) EXPECT_EQ(+m.Points[i].Bone, c.Bones[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptimizeBoneW,
    ::testing::Values(
        // Equal bones add up; one list left turns into the points' bones.
        OptimizeCase{"SameBoneAdds", {{{2, 0}}, {{5, 0.7f}}, {{5, 0.3f}}}, {}, {5}},
        // No weight anywhere: the lists go and the bones stay.
        OptimizeCase{"AllZero", {{{2, 0}, {4, 0}}, {{1, 0}, {1, 0}}}, {}, {3, 3}},
        // A point without weight gets bone 0 at full weight beside a point that keeps two.
        OptimizeCase{"MovesDownAndCuts",
                     {{{0, 0}, {1, 0.5f}}, {{0, 0}, {0, 0}}, {{0, 0}, {7, 0.5f}}},
                     {{{0, 1}, {1, 0.5f}}, {{0, 0}, {7, 0.5f}}},
                     {3, 3}},
        // Lists shorter than the points are fitted first (bone 0, weight 1 in list 0).
        OptimizeCase{"FitsFirst",
                     {{{6, 0.5f}}, {{8, 0.5f}}},
                     {{{6, 0.5f}, {0, 1}}, {{8, 0.5f}, {0, 0}}},
                     {3, 3}}),
    [](const auto& i) { return i.param.Name; });

TEST(OptimizeBoneWMesh, WithoutListsOrIndexNothingChanges) {
  TMeshAs Meshes{pt::Quad()};
  Meshes[0].Points[1].Bone = 5;
  TMsEdit::OptimizeBoneW(Meshes, 0);
  TMsEdit::OptimizeBoneW(Meshes, 3);
  EXPECT_TRUE(Meshes[0].BoneWeights.empty());
  EXPECT_EQ(+Meshes[0].Points[1].Bone, 5);
}

// ---- Point commands on every kind of mesh ----

struct MeshCase {
  std::string Name;
  std::function<TMeshA()> Make;
};

class PointCommandsOnMeshes : public Harness, public ::testing::WithParamInterface<MeshCase> {
 protected:
  void SetUp() override {
    Harness::SetUp();
    Load({GetParam().Make()});
  }
  // Positions of the markers equal the points'.
  void ExpectMarkers(const std::string& When) {
    SCOPED_TRACE(When);
    ASSERT_EQ(Positions.Count(), static_cast<int32_t>(Cur().Points.size()));
    ASSERT_EQ(Colors.Count(), Positions.Count());
    for (int32_t i = 0; i < Positions.Count(); ++i) {
      EXPECT_EQ(Positions[i], Cur().Points[static_cast<size_t>(i)].Position()) << i;
      EXPECT_EQ(Colors[i][1] == 0, Cur().Points[static_cast<size_t>(i)].IsSelected()) << i;
    }
  }
};

TEST_P(PointCommandsOnMeshes, CloneDeleteMoveAndSwapKeepTheArraysInStep) {
  const size_t n = Cur().Points.size();
  const TMeshA Before = Cur();
  // Clone points 1 and 2: copies at the end, selected; sources deselected.
  SelectPoints({1, 2});
  Ed.CloneSelectedPoints();
  ASSERT_EQ(Cur().Points.size(), n + 2);
  EXPECT_EQ(LastCaption(), "Clone points");
  EXPECT_FALSE(Cur().Points[1].IsSelected() || Cur().Points[2].IsSelected());
  EXPECT_TRUE(Cur().Points[n].IsSelected() && Cur().Points[n + 1].IsSelected());
  EXPECT_EQ(Cur().Points[n].Position(), Before.Points[2].Position());
  EXPECT_EQ(Status[3], "Cloned: 2 points. Points Count: " + std::to_string(n + 2));
  if (Cur().VertexAnim) {
    EXPECT_EQ(Cur().MAnims[0][1][n], Before.Points[2].Position());
  }
  if (!Cur().BoneWeights.empty()) {
    EXPECT_EQ(+Cur().BoneWeights[0][n + 1].BoneID, 2);
  }
  pt::ExpectInvariants(Cur(), "clone");
  ExpectMarkers("clone");

  // Move the copies up twice, then down once.
  Ed.MovePointsUp();
  Ed.MovePointsUp();
  EXPECT_TRUE(Cur().Points[n - 2].IsSelected() && Cur().Points[n - 1].IsSelected());
  EXPECT_EQ(Status[3], "Moved up: 2 points. Points Count: " + std::to_string(n + 2));
  Ed.MovePointsDown();
  EXPECT_EQ(LastCaption(), "Move points down");
  EXPECT_TRUE(Cur().Points[n - 1].IsSelected() && Cur().Points[n].IsSelected());
  pt::ExpectInvariants(Cur(), "move");
  ExpectMarkers("move");
  // The triangles still join the same positions.
  for (size_t g = 0; g < Before.FaceG.size(); ++g)
    for (size_t t = 0; t < Before.FaceG[g].FgTrig.size(); ++t)
      for (int c = 0; c < 3; ++c) {
        const auto Was = Before.Points[static_cast<size_t>(Before.FaceG[g].FgTrig[t].Corner(c))];
        const auto Is = Cur().Points[static_cast<size_t>(Cur().FaceG[g].FgTrig[t].Corner(c))];
        EXPECT_EQ(Was.Position(), Is.Position());
        EXPECT_EQ(+Before.FaceG[g].FgTrig[t].TexInd[0][c], +Cur().FaceG[g].FgTrig[t].TexInd[0][c]);
      }

  // Delete the two copies again.
  Ed.DeleteSelectedPoints();
  EXPECT_EQ(LastCaption(), "Delete points");
  EXPECT_EQ(Status[3], "Deleted 2 points. Points Count: " + std::to_string(n));
  ASSERT_EQ(Cur().Points.size(), n);
  pt::ExpectInvariants(Cur(), "delete");
  ExpectMarkers("delete");
  for (const TFaceA& g : Cur().FaceG) EXPECT_FALSE(g.FgTrig.empty());

  // Delete point 1 with its triangles and without: the same, nothing names a gone point.
  TMeshA Copy = Cur();
  Ed.DeletePoint(1, true, false);
  pt::ExpectInvariants(Cur(), "delete point");
  ExpectMarkers("delete point");
  EXPECT_EQ(Cur().Points.size(), n - 1);
  size_t Left = 0, Had = 0;
  for (size_t g = 0; g < Copy.FaceG.size(); ++g) {
    Left += Cur().FaceG[g].FgTrig.size();
    for (const TTrigA& t : Copy.FaceG[g].FgTrig) Had += (t.P0 != 1 && t.P1 != 1 && t.P2 != 1);
  }
  EXPECT_EQ(Left, Had);
  EXPECT_EQ(UndoPoints(), 5u);
}

TEST_P(PointCommandsOnMeshes, NothingSelectedBeepsWithoutUndo) {
  SelectPoints({});
  Ed.CloneSelectedPoints();
  Ed.DeleteSelectedPoints();
  Ed.MovePointsUp();
  Ed.MovePointsDown();
  Ed.SelectTrianglesWithSelectedPoints();
  EXPECT_EQ(Beeps.Count, 5);
  EXPECT_EQ(UndoPoints(), 0u);
  // A leading selected block stays where it is.
  SelectPoints({0, 1});
  Ed.MovePointsUp();
  EXPECT_EQ(UndoPoints(), 0u);
  EXPECT_EQ(Beeps.Count, 6);
}

TEST_P(PointCommandsOnMeshes, SelectionCommands) {
  SelectPoints({1});
  Ed.SelectDeselectAllPoints();
  EXPECT_EQ(LastCaption(), "Deselect all points");
  for (const TPointA& p : Cur().Points) EXPECT_FALSE(p.IsSelected());
  Ed.SelectDeselectAllPoints();
  EXPECT_EQ(LastCaption(), "Select all points");
  for (const TPointA& p : Cur().Points) EXPECT_TRUE(p.IsSelected());
  ExpectMarkers("select all");
  SelectPoints({0});
  Ed.InversePointsSelection();
  EXPECT_EQ(LastCaption(), "Inverse points selections");
  EXPECT_FALSE(Cur().Points[0].IsSelected());
  EXPECT_TRUE(Cur().Points[1].IsSelected());
  EXPECT_EQ(Status[3],
            "Points selection was inversed. Points Count: " + std::to_string(Cur().Points.size()));
  ExpectMarkers("inverse");
  EXPECT_EQ(UndoPoints(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, PointCommandsOnMeshes,
    ::testing::Values(
        MeshCase{"Quad", [] { return pt::Quad(); }}, MeshCase{"Cube", [] { return pt::Cube(); }},
        MeshCase{"Fan", [] { return pt::Fan(); }}, MeshCase{"Strip", [] { return pt::Strip(); }},
        MeshCase{"SkinnedFan", [] { return pt::Skinned(pt::Fan()); }},
        MeshCase{"AnimatedStrip", [] { return pt::Animated(pt::Strip()); }},
        MeshCase{"SkinnedAnimatedCube", [] { return pt::Animated(pt::Skinned(pt::Cube())); }}),
    [](const auto& i) { return i.param.Name; });

class PointCommands : public Harness {
 protected:
  void SetUp() override {
    Harness::SetUp();
    Load({pt::Animated(pt::Skinned(pt::Strip()))});
  }
};

TEST_F(PointCommands, MovingPointFiveUpExchangesCornersFourAndFive) {
  SelectPoints({5});
  const TMeshA Before = Cur();
  Ed.MovePointsUp();
  EXPECT_EQ(LastCaption(), "Move points up");
  for (size_t g = 0; g < Before.FaceG.size(); ++g)
    for (size_t t = 0; t < Before.FaceG[g].FgTrig.size(); ++t)
      for (int c = 0; c < 3; ++c) {
        const int32_t Was = Before.FaceG[g].FgTrig[t].Corner(c);
        const int32_t Is = Cur().FaceG[g].FgTrig[t].Corner(c);
        EXPECT_EQ(Is, Was == 5 ? 4 : Was == 4 ? 5 : Was);
      }
  EXPECT_EQ(+Cur().BoneWeights[0][4].BoneID, 6);
  EXPECT_EQ(Cur().MAnims[0][0][4], Before.MAnims[0][0][5]);
  EXPECT_EQ(Cur().Points[4].Position(), Before.Points[5].Position());
}

TEST_F(PointCommands, DeletePointKeepingTrianglesRenumbersAndDropsItsTriangles) {
  // Point 2 of the strip is used by three triangles of group Left.
  Ed.DeletePoint(2, false, false);
  EXPECT_EQ(Cur().FaceG[0].FgTrig.size(), 1u);
  const TTrigA t = Cur().FaceG[0].FgTrig[0];  // was (3, 4, 5)
  EXPECT_EQ(+t.P0, 2);
  EXPECT_EQ(+Cur().FaceG[1].FgTrig[0].P0, 3);  // was 4
  pt::ExpectInvariants(Cur(), "delete");
  // Deleting the last point, which triangles use, leaves no corner past the end.
  Ed.DeletePoint(1000, false, false);
  pt::ExpectInvariants(Cur(), "delete last");
  EXPECT_EQ(UndoPoints(), 0u);
}

TEST_F(PointCommands, AddPointAppendsOrTakesTheCurrentRow) {
  const TMeshA Before = Cur();
  Ed.AddPoint();  // the dialog's position, appended
  ASSERT_EQ(Cur().Points.size(), 11u);
  EXPECT_EQ(Cur().Points[10].Position(), (TAffineVector{1, 2, 3}));
  EXPECT_EQ(LastCaption(), "Add point");
  EXPECT_EQ(Status[3], "Added: 1 point: 1.0000 2.0000 3.0000  Points Count: 11");
  pt::ExpectInvariants(Cur(), "append");
  // With Ctrl at row 3 the point takes index 3 and corners from 3 on move up.
  Ctrl = true;
  Lists.Points.SetItemIndex(3);
  ThreeAnswer = {4, 5, 6};
  Ed.AddPoint();
  EXPECT_EQ(Cur().Points[3].Position(), (TAffineVector{4, 5, 6}));
  EXPECT_EQ(+Cur().FaceG[0].FgTrig[1].P2, Before.FaceG[0].FgTrig[1].P2 + 1);  // was 3
  EXPECT_EQ(+Cur().FaceG[0].FgTrig[0].P1, +Before.FaceG[0].FgTrig[0].P1);     // 2 stays
  pt::ExpectInvariants(Cur(), "insert");
  // With Shift the work point's position; a cancelled dialog adds nothing.
  Ctrl = false;
  Shift = true;
  Ed.AddPoint();
  EXPECT_EQ(Cur().Points.back().Position(), (TAffineVector{7, 8, 9}));
  Shift = false;
  ThreeOk = false;
  Ed.AddPoint();
  EXPECT_EQ(Cur().Points.size(), 13u);
  EXPECT_EQ(UndoPoints(), 3u);
  EXPECT_EQ(Ed.AddPointPosition, (TAffineVector{4, 5, 6}));
}

TEST_F(PointCommands, SwapPointsExchangesEverythingButTriangles) {
  const TMeshA Before = Cur();
  EXPECT_TRUE(Ed.SwapPoints(0, 3));
  EXPECT_FALSE(Ed.SwapPoints(0, 10));
  EXPECT_EQ(Cur().Points[0].Position(), Before.Points[3].Position());
  EXPECT_EQ(+Cur().BoneWeights[1][3].Weight, 0.25f);
  EXPECT_EQ(+Cur().BoneWeights[0][3].BoneID, 1);
  EXPECT_EQ(Cur().MAnims[0][1][3], Before.MAnims[0][1][0]);
  EXPECT_EQ(Positions[0], Before.Points[3].Position());
  EXPECT_EQ(+Cur().FaceG[0].FgTrig[0].P0, +Before.FaceG[0].FgTrig[0].P0);
}

TEST_F(PointCommands, SelectTrianglesByPoints) {
  // Points 2 and 3: (0,2,1) has one, (1,2,3) has two, (2,4,3) two, (3,4,5) one.
  SelectPoints({2, 3});
  Ed.SelectTrianglesWithThreeSelectedPoints();
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(UndoPoints(), 0u);
  SelectPoints({1, 2, 3});
  Ed.SelectTrianglesWithThreeSelectedPoints();
  EXPECT_EQ(Status[3], "1 triangles selected.");
  EXPECT_EQ(LastCaption(), "Select triangles with selected points");
  Ed.SelectTrianglesWithSelectedPoints();
  EXPECT_EQ(Status[3], "3 triangles selected.");
  EXPECT_EQ(UndoPoints(), 2u);
}

TEST_F(PointCommands, ListOutOfStepIsReported) {
  Lists.Points.SetCount(3);
  Ed.SelectDeselectAllPoints();
  EXPECT_EQ(Status[3], "Error 3. Length(MeshA1[MeshCur].Points) <> ListView1.Items.Count");
  EXPECT_EQ(Lists.Points.Count(), 10);
  EXPECT_EQ(UndoPoints(), 0u);
  EXPECT_EQ(Beeps.Count, 1);
}

TEST_F(PointCommands, MorphPageSelectsTheFramePoints) {
  MorphFramePoints.assign(4, TAffineVector{0, 0, 0});
  MorphPage = true;
  Ed.SelectDeselectAllPoints();
  EXPECT_EQ(Doc.MorphSel, TMorphSel(4, true));
  EXPECT_EQ(LastCaption(), "Select all points");
  for (const TPointA& p : Cur().Points) EXPECT_FALSE(p.IsSelected());
  // One point selected, as a click leaves it: the next press deselects all.
  Doc.MorphSel = {false, false, true, false};
  Ed.SelectDeselectAllPoints();
  EXPECT_EQ(Doc.MorphSel, TMorphSel(4, false));
  EXPECT_EQ(LastCaption(), "Deselect all points");
  // No frame shown: nothing to select and no undo point.
  const size_t Before = UndoPoints();
  MorphFramePoints.clear();
  Ed.SelectDeselectAllPoints();
  EXPECT_EQ(UndoPoints(), Before);
}

TEST_F(PointCommands, InvertOnAMeshWithoutPointsBeeps) {
  Load({TMeshA{}});
  Cur().FaceG.push_back(fixtures::Face({}));
  Ed.UpdateGroups();
  Ed.InversePointsSelection();
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(UndoPoints(), 0u);
}

// ---- The points list ----

TEST_F(PointCommands, ListPicksSelectPointsAndFeedTheEditor) {
  auto& List = Lists.Points;
  int Picks = 0;
  QObject::connect(&List, &TModelListModel::RowsPicked,
                   [this, &Picks](const TRowRuns& On, const TRowRuns& Off) {
                     ++Picks;
                     Ed.PointRowsPicked(On, Off);
                   });
  // A click makes the row current and picks it.
  const auto Click = [&List](int32_t Row, QItemSelectionModel::SelectionFlags Command) {
    List.SetItemIndex(Row);
    List.Pick(Row, Row, Command);
  };
  // The user clicks row 5.
  Click(4, QItemSelectionModel::ClearAndSelect);
  EXPECT_TRUE(Cur().Points[4].IsSelected());
  EXPECT_EQ(Colors[4], (TVector{1, 0, 0, 1}));
  // The point editor follows the selection.
  EXPECT_TRUE(Doc.Pending().testFlag(TChange::Selection));
  TAffineVector EditorPosition{};
  EXPECT_TRUE(Ed.OneSelectedPoint(EditorPosition));
  EXPECT_EQ(EditorPosition, Cur().Points[4].Position());
  // Ctrl-click on row 8: two points, the first selected row becomes current, no editor.
  Click(7, QItemSelectionModel::Select);
  EXPECT_TRUE(Cur().Points[4].IsSelected() && Cur().Points[7].IsSelected());
  EXPECT_EQ(List.ItemIndex(), 4);
  EXPECT_FALSE(Ed.OneSelectedPoint(EditorPosition));
  // A plain click on row 2 leaves point 2 alone selected.
  Click(1, QItemSelectionModel::ClearAndSelect);
  for (int32_t i = 0; i < 10; ++i)
    EXPECT_EQ(Cur().Points[static_cast<size_t>(i)].IsSelected(), i == 1);
  Doc.EmitChanges();
  // The selection a command makes reaches the rows and is not picked back.
  const int Before = Picks;
  SelectPoints({2, 3});
  Doc.Mark(TChange::Selection);
  Doc.EmitChanges();
  EXPECT_EQ(Picks, Before);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(List.RowSelected(i), i == 2 || i == 3) << i;
  EXPECT_EQ(UndoPoints(), 0u);
}

TEST_F(PointCommands, UpdateMirrorsThePointsInTheList) {
  SelectPoints({2, 3, 7});
  Ed.UpdatePointsList();
  Doc.EmitChanges();
  auto& List = Lists.Points;
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(List.RowSelected(i), i == 2 || i == 3 || i == 7) << i;
  EXPECT_EQ(List.ItemIndex(), -1);
  EXPECT_EQ(Status[2], "Points selected: 3  Points count: 10");
  // The data handler gives the row's position.
  std::string Caption;
  Positions[3][0] = 2.126f;
  ASSERT_TRUE(Ed.PointsListData(3, Caption));
  EXPECT_EQ(Caption, "2.13 1.00 0.00");
  Colors.SetCount(9);
  EXPECT_FALSE(Ed.PointsListData(3, Caption));
  EXPECT_EQ(Messages.back(), "Error colors 10 <> 9");
  // A middle click on a row flies there, keeping the view direction.
  Ed.PointsListMouseDown(false, 3);
  EXPECT_EQ(FlightTarget, (TAffineVector{}));
  Ed.PointsListMouseDown(true, 3);
  EXPECT_EQ(FlightTarget, Positions[3]);
  EXPECT_EQ(FlightCamera, VectorAdd(Camera, Positions[3]));
}

TEST(PointsList, NumberColumnDigits) {
  EXPECT_EQ(TMsEdit::PointsListNumberDigits(150), 4);
  EXPECT_EQ(TMsEdit::PointsListNumberDigits(9), 2);
  EXPECT_EQ(TMsEdit::PointsListNumberDigits(10), 3);
  EXPECT_EQ(TMsEdit::PointsListNumberDigits(0), 2);
}

}  // namespace
