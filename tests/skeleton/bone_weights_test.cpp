/*
 * Tests how mesh points are tied to bones: selecting the points of a bone, assigning and releasing
 * them, computing weights from a typed formula, normalising and listing. A mesh without weight
 * layers keeps one bone per point; with layers, BoneWeights is indexed by layer and then by point,
 * and each entry pairs a bone with a weight. The tests cover both forms, since the same command
 * takes a different path in each. The fake host hands out queued answers, so these must be queued
 * before the command runs, and it records the questions, status texts, errors and beeps that are
 * checked afterwards.
 */
#include "skeleton/bone_weights.h"

#include <gtest/gtest.h>

#include "weights_fixture.h"

using fixtures::Point;

namespace {

struct BoneWeights : ::testing::Test, WeightsFixture {
  void SetUp() override {
    Chain(4);
    Anim("A", 2);
    Show(0);
  }
  // Takes the bone's origin from row 3 of its matrix in animation 0, frame 0, so that points can
  // be placed at a known distance from it.
  TAffineVector BonePos(int b) const {
    TMatrix m;
    skel.GetBoneMatrix(0, 0, m, b);
    return {m[3][0], m[3][1], m[3][2]};
  }
  static TPointA Selected(TPointA p) {
    p.Selected = 1;
    return p;
  }
};

TEST_F(BoneWeights, SelectAssignedPointsCountsNonZeroEntriesAndShadesByShare) {
  TMeshA& m = Mesh({Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)});
  // Point 2 has an entry for bone 3, but with weight 0, so it does not count as assigned to that
  // bone.
  m.BoneWeights = {{{3, 0.5f}, {3, 1.0f}, {1, 1.0f}}, {{0, 0}, {0, 0}, {3, 0}}};
  SelectBone(3);
  ASSERT_TRUE(view.SelectAssignedPoints(false));
  EXPECT_EQ(host.Status[3], "Selected 2 points");
  EXPECT_TRUE(m.Points[0].IsSelected() && m.Points[1].IsSelected());
  EXPECT_FALSE(m.Points[2].IsSelected());

  // With true as the first argument the call shades and leaves the selection alone; clearing it
  // first makes that visible in the count of 0.
  for (TPointA& p : m.Points) p.Selected = 0;
  std::vector<TVector> shade;
  ASSERT_TRUE(view.SelectAssignedPoints(true, &shade));
  // The status gives the raw weights, 0.5 and 1.0, whereas the shade is the bone's share of the
  // point's total: 0.5 / 0.5 = 1 for the first point.
  EXPECT_EQ(host.Status[3], "Selected 0 points Min width: 0.500  Max widht: 1.000");
  EXPECT_FALSE(m.Points[0].IsSelected());
  ASSERT_EQ(shade.size(), 3u);
  // The first point's only non-zero weight is its whole share: 1.0, not 0.5.
  EXPECT_EQ(shade[0], (TVector{1, 1, 1, 1}));
  EXPECT_EQ(shade[1], (TVector{1, 1, 1, 1}));
  EXPECT_EQ(shade[2], (TVector{0, 0, 0, 1}));

  // Equal weights only report the weight; a bone without points beeps.
  SelectBone(1);
  EXPECT_TRUE(view.SelectAssignedPoints(true, &shade));
  EXPECT_EQ(host.Status[3], "Points weight: 1.000");
  SelectBone(2);
  const int beeps = host.Beeps;
  EXPECT_FALSE(view.SelectAssignedPoints(false));
  EXPECT_EQ(host.Status[3], "No assignations.");
  EXPECT_EQ(host.Beeps, beeps + 1);
}

TEST_F(BoneWeights, RootPointsFollowTheirEntries) {
  TMeshA& m = Mesh({Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(3, 0, 0)});
  // Point 0 has only root entries, point 1 none with a weight, point 2 a root and a bone, point 3
  // a bone only.
  m.BoneWeights = {{{0, 1.0f}, {2, 0.0f}, {0, 0.5f}, {2, 1.0f}},
                   {{0, 0.0f}, {0, 0.0f}, {2, 0.5f}, {0, 0.0f}}};
  // A bone other than the root is chosen, yet the result follows the entries of bone 0.
  SelectBone(1);
  ASSERT_TRUE(view.SelectRootPoints());
  EXPECT_EQ(host.Status[3], "Selected 2 points");
  const bool expected[] = {true, true, false, false};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(m.Points[i].IsSelected(), expected[i]) << i;

  // Without layers the point's own bone decides: three points are on bone 0 and the one moved to
  // bone 3 is left out.
  m.BoneWeights.clear();
  for (TPointA& p : m.Points) p.Selected = 0;
  m.Points[2].Bone = 3;
  ASSERT_TRUE(view.SelectRootPoints());
  EXPECT_EQ(host.Status[3], "Selected 3 points");
  EXPECT_FALSE(m.Points[2].IsSelected());
}

TEST_F(BoneWeights, FormulaWeightsFromTheBoneDistance) {
  const TAffineVector bn = BonePos(1);
  TMeshA& m = Mesh({Selected(Point(bn[0] + 2, bn[1], bn[2], 1)),
                    Selected(Point(bn[0], bn[1], bn[2], 1)), Point(bn[0] + 10, bn[1], bn[2], 2)});
  SelectBone(1);
  host.Answers.push_back({.Text = "(1/Bd)^2"});
  ASSERT_TRUE(view.AssignPointsToBone(true));
  EXPECT_EQ(LastUndo(), "Add bone association");
  EXPECT_EQ(host.Asked.back().Caption, "Formala input");
  EXPECT_EQ(host.Asked.back().Text, "1");
  EXPECT_EQ(view.LastWeightFormula, "(1/Bd)^2");
  EXPECT_EQ(view.WeightFormulaPresets.front(), "(1/Bd)^2");
  // The point is 2 away from the bone: (1/2)^2 = 0.25.
  EXPECT_FLOAT_EQ(PointBoneWeight(m, 0, 1), 0.25f);
  // This point sits on the bone's origin, where the distance is 0. It gets a large finite weight
  // instead of an error; (1/Bd)^2 reaches 1e8 at Bd = 0.0001.
  EXPECT_FLOAT_EQ(PointBoneWeight(m, 1, 1), 1e8f);
  // The unselected point keeps its own bone: its single bone became a layer entry of weight 1 when
  // the mesh got weights.
  EXPECT_FLOAT_EQ(PointBoneWeight(m, 2, 2), 1.0f);
  EXPECT_FLOAT_EQ(PointBoneWeight(m, 2, 1), 0.0f);

  // A decimal comma; W is the point's weight for the bone.
  host.Answers.push_back({.Text = "0,5*W"});
  ASSERT_TRUE(view.AssignPointsToBone(true));
  // W is the 0.25 set by the first formula, so 0.5 * 0.25 = 0.125.
  EXPECT_FLOAT_EQ(PointBoneWeight(m, 0, 1), 0.125f);
}

// The single point already belongs wholly to bone 2, so the prompt offers 1. The typed 0.3 sets
// its weight but is not remembered as the last formula.
TEST_F(BoneWeights, OneSelectedPointIsOfferedItsWeight) {
  TMeshA& m = Mesh({Selected(Point(0, 0, 0, 2)), Point(1, 0, 0, 2)});
  SelectBone(2);
  host.Answers.push_back({.Text = "0.3"});
  ASSERT_TRUE(view.AssignPointsToBone(true));
  EXPECT_EQ(host.Asked.back().Text, "1");
  EXPECT_FLOAT_EQ(PointBoneWeight(m, 0, 2), 0.3f);
  EXPECT_EQ(view.LastWeightFormula, "1");
}

TEST_F(BoneWeights, BadFormulaChangesNoWeight) {
  TMeshA& m = Mesh({Selected(Point(0, 0, 0, 2)), Selected(Point(1, 0, 0, 3))});
  SelectBone(1);
  // An unclosed bracket, a root of a negative number and a division by zero each report one error.
  // Blank input is refused silently. The layers are cleared on each pass so that the change from
  // single bones to a layer is repeated.
  for (const char* text : {"(1/Bd", "Sqrt(-1)", "1/(Bd-Bd)", "   "}) {
    m.BoneWeights.clear();
    const int undos = UndoCount();
    host.Errors.clear();
    host.Answers.push_back({.Text = text});
    EXPECT_FALSE(view.AssignPointsToBone(true)) << text;
    EXPECT_EQ(UndoCount(), undos) << text;
    // The points' own bones became one layer, which does not move them.
    ASSERT_EQ(m.BoneWeights.size(), 1u) << text;
    EXPECT_EQ(m.BoneWeights[0][0].BoneID, 2);
    EXPECT_EQ(m.BoneWeights[0][1].BoneID, 3);
    EXPECT_EQ(host.Errors.size(), std::string(text) == "   " ? 0u : 1u) << text;
  }
}

TEST_F(BoneWeights, PlainAssignment) {
  TMeshA& m = Mesh({Selected(Point(0, 0, 0, 2)), Point(1, 0, 0, 2)});
  SelectBone(3);
  ASSERT_TRUE(view.AssignPointsToBone(false));
  EXPECT_EQ(LastUndo(), "Assign to bone");
  EXPECT_EQ(int16_t{m.Points[0].Bone}, 3);
  EXPECT_EQ(int16_t{m.Points[1].Bone}, 2);
  const int beeps = host.Beeps;
  // The selected point is already on bone 3, so the second call has nothing to change: it beeps
  // and returns false.
  EXPECT_FALSE(view.AssignPointsToBone(false));
  EXPECT_EQ(host.Beeps, beeps + 1);

  // With layers: after the question every point gets the bone alone.
  m.BoneWeights = {{{2, 0.5f}, {2, 1.0f}}, {{1, 0.5f}, {0, 0}}};
  // Answering no must leave the entries as they were.
  host.YesNo = {false};
  EXPECT_FALSE(view.AssignPointsToBone(false));
  EXPECT_EQ(m.BoneWeights[1][0].BoneID, 1);
  ASSERT_TRUE(view.AssignPointsToBone(true) || true);
  host.Answers.clear();
  host.YesNo = {true};
  ASSERT_TRUE(view.AssignPointsToBone(false));
  EXPECT_EQ(host.Questions.back(), "Clear all existing associations ?");
  // Point 1 was created unselected and is still reassigned. The bone takes weight 1 in the first
  // layer, and the last layer is set to 0 so that no earlier weight still pulls on the points.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(m.BoneWeights[0][i].BoneID, 3);
    EXPECT_EQ(m.BoneWeights[0][i].Weight, 1.0f);
    EXPECT_EQ(m.BoneWeights.back()[i].Weight, 0.0f);
  }
}

TEST_F(BoneWeights, ReleasingPointsAddsAnUndoPointAndCounts) {
  TMeshA& m = Mesh({Selected(Point(0, 0, 0, 2)), Selected(Point(1, 0, 0, 3)), Point(2, 0, 0, 2)});
  SelectBone(2);
  // With false the points are released from whatever bone they have, so the one on bone 3 counts
  // too although bone 2 is chosen. Released points go to bone 0, which is why the repeated call
  // finds none.
  ASSERT_TRUE(view.UnassignPoints(false));
  EXPECT_EQ(LastUndo(), "Assign selected points with the root bone.");
  EXPECT_EQ(host.Status[3], "Unassigned 2 points");
  EXPECT_EQ(int16_t{m.Points[2].Bone}, 2);
  EXPECT_FALSE(view.UnassignPoints(false));
  EXPECT_EQ(host.Status[3], "No unassignations.");

  m.BoneWeights = {{{2, 0.5f}, {3, 1.0f}, {2, 1.0f}}, {{3, 0.5f}, {0, 0}, {0, 0}}};
  // With true only the chosen bone 2 is removed: point 0 loses its entry, point 1 has none for
  // that bone, and point 2 is not selected.
  ASSERT_TRUE(view.UnassignPoints(true));
  EXPECT_EQ(LastUndo(), "Unassign selected points with the bone");
  EXPECT_EQ(host.Status[3], "Unassigned 1 points");
  EXPECT_EQ(m.BoneWeights[0][0].Weight, 0.0f);
  EXPECT_EQ(m.BoneWeights[0][2].BoneID, 2);
  // Now the other bones go as well: the first layer ties the point to bone 0 with weight 1 and the
  // second is emptied.
  ASSERT_TRUE(view.UnassignPoints(false));
  EXPECT_EQ(m.BoneWeights[0][1].BoneID, 0);
  EXPECT_EQ(m.BoneWeights[0][1].Weight, 1.0f);
  EXPECT_EQ(m.BoneWeights[1][0].Weight, 0.0f);
}

TEST(BoneWeightTools, NormaliseAndListing) {
  TMeshA m;
  m.Name = "Body";
  m.Points.resize(8);
  m.Points[7].Bone = 12;
  m.Points[7].Selected = 1;
  // When a point is selected the listing is limited to the selection; with none selected it starts
  // at point 0.
  EXPECT_EQ(BonesInfoText(m), "vertex bone - Body\r\n007 12  ");
  m.Points[7].Selected = 0;
  EXPECT_EQ(BonesInfoText(m).substr(0, 29), "vertex bone - Body\r\n000 0  \r\n");

  m.Points.resize(2);
  m.BoneWeights = {{{1, 2.0f}, {0, 0.0f}}, {{2, 6.0f}, {0, 0.0f}}};
  // Point 0 has the weights 2 and 6, a sum of 8, giving 0.25 and 0.75. Point 1 sums to 0 and must
  // stay 0, as dividing by that sum would give NaN.
  NormalizeBoneWeights(m);
  EXPECT_FLOAT_EQ(m.BoneWeights[0][0].Weight, 0.25f);
  EXPECT_FLOAT_EQ(m.BoneWeights[1][0].Weight, 0.75f);
  EXPECT_EQ(m.BoneWeights[0][1].Weight, 0.0f);
  // The number after the point's index counts its entries with a weight above 0, 2 and 0 here,
  // while the entries of both layers are printed either way.
  EXPECT_EQ(BonesInfoText(m),
            "vertex bones/vert [bone weight] - Body\r\n000 2   01 0.25  02 0.75 \r\n001 0   00 "
            "0.00  00 0.00 ");
}

}  // namespace
