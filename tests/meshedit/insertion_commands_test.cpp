/*
 * Exercises the editor's smaller mesh commands: inserting points and texture points, passing
 * selections between triangles, points and texture points, cleaning triangles, and keeping the
 * triangles list in step with the mesh. Most tests load a small mesh, set the fixture's canned
 * answers (Shift, RadioAnswer, ValueAnswer, DialogOk), call the editor and read back the mesh, the
 * status fields, the beeps and the undo points. The answers, status texts and beep count persist
 * between calls, so tests that run several commands reset them where it matters.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "trig_test_meshes.h"

namespace {

// An index past the end of every mesh here; code that added one to it before clamping would
// overflow.
constexpr int32_t Largest = std::numeric_limits<int32_t>::max();

class InsertionTest : public trigfix::TrigCommandTest {};

// ---- Point insertion ----

TEST_F(InsertionTest, InsertPointShiftsCornersFramesAndWeights) {
  // The index is clamped to 0..4 for the four-point quad: -3 inserts at 0 and Largest appends at
  // 4.
  struct Case {
    int32_t Index;
    int32_t Result;
    // Corners at or above the insertion index move up by one: inserting at 2 turns (0, 1, 2) into
    // (0, 1, 3).
    std::array<int32_t, 3> FirstTriangle;
    // A point inserted before another gets no weight on either bone, while an appended one gets
    // full weight on the first.
    float Weight0, Weight1;  // of the new point
    // When inserted before an existing point, it takes that point's place in the frame: old point
    // 2 at (1, 1, 0) stands at (11, 2, 0) there.
    TAffineVector Frame;     // its position in animation 1, frame 0
  };
  const TAffineVector P{5, 6, 7};
  for (const Case& c : {Case{0, 0, {1, 2, 3}, 0.0f, 0.0f, {10, 1, 0}},
                        Case{-3, 0, {1, 2, 3}, 0.0f, 0.0f, {10, 1, 0}},
                        Case{2, 2, {0, 1, 3}, 0.0f, 0.0f, {11, 2, 0}},
                        // Appending shifts nothing; the frames stand the point at its position.
                        Case{4, 4, {0, 1, 2}, 1.0f, 0.0f, {5, 6, 7}},
                        Case{Largest, 4, {0, 1, 2}, 1.0f, 0.0f, {5, 6, 7}}}) {
    SCOPED_TRACE(c.Index);
    // Reloads for each case, since the expected indices assume an untouched quad.
    Load({trigfix::SkinnedAnimated(trigfix::Quad()), trigfix::Quad("Other")});
    const int32_t r = Ed.InsertPoint(c.Index, P, true);
    EXPECT_EQ(r, c.Result);
    ExpectInvariants("inserted");
    EXPECT_EQ(Points(Trigs()[0]), c.FirstTriangle);
    const TPointA& New = Cur().Points[static_cast<size_t>(r)];
    EXPECT_EQ(New.Position(), P);
    EXPECT_EQ(int32_t{New.Selected}, 0);
    EXPECT_EQ(int32_t{New.Bone}, 0);
    // The unary plus hands the macro a temporary value instead of a reference to the field.
    EXPECT_EQ(+Cur().BoneWeights[0][static_cast<size_t>(r)].Weight, c.Weight0);
    EXPECT_EQ(+Cur().BoneWeights[1][static_cast<size_t>(r)].Weight, c.Weight1);
    EXPECT_EQ(Cur().MAnims[1][0][static_cast<size_t>(r)], c.Frame);
    EXPECT_EQ(Colors[r], PointMarkerColors.Plain);
    EXPECT_TRUE(Changed(TChanges(TChange::Points) | TChange::RebuildCurrent));
  }
}

TEST_F(InsertionTest, InsertPointRefillsAnEmptiedDisplayFromTheMesh) {
  Load({trigfix::Skinned(trigfix::Quad()), trigfix::Quad("Other")});
  // Empties the display's copies while the mesh keeps its four points, so the insertion cannot
  // take the old points from the display.
  Positions.Clear();
  Colors.Clear();
  EXPECT_EQ(Ed.InsertPoint(Largest, {9, 9, 9}, false), 4);
  ASSERT_EQ(Cur().Points.size(), 5u);
  EXPECT_EQ(Cur().Points[2].Position(), (TAffineVector{1, 1, 0}));
  ASSERT_EQ(Cur().BoneWeights.size(), 2u);
  // The existing weights must survive the refill as well as the positions.
  EXPECT_EQ(+Cur().BoneWeights[0][2].Weight, 0.75f);
  ExpectInvariants("refilled");
}

TEST_F(InsertionTest, InsertPointIntoAnEmptyMesh) {
  TMeshA Empty;
  Empty.Name = "Empty";
  Load({Empty, trigfix::Quad("Other")});
  // With no points there is just one valid slot, so the negative index ends at 0.
  EXPECT_EQ(Ed.InsertPoint(-5, {1, 2, 3}, true), 0);
  EXPECT_EQ(Ed.InsertPoint(0, {4, 5, 6}, true), 0);
  ASSERT_EQ(Cur().Points.size(), 2u);
  // The second insertion at 0 pushed the first point up to index 1.
  EXPECT_EQ(Cur().Points[1].Position(), (TAffineVector{1, 2, 3}));
  ExpectInvariants("empty mesh");
}

TEST_F(InsertionTest, InsertPointWithoutAMeshFails) {
  // With no row selected in the mesh list the command returns -1 and leaves the mesh untouched.
  Lists.Meshes.SetItemIndex(-1);
  EXPECT_EQ(Ed.InsertPoint(0, {1, 2, 3}, true), -1);
  EXPECT_EQ(Cur().Points.size(), 4u);
}

TEST_F(InsertionTest, InsertTextureCoordClampsAndKeepsTheSlotsSelection) {
  TMeshA& m = Cur();
  m.Textr1[1][1].Selected = 1;
  // The arguments after the mesh are index, then layer. The new point takes over slot 1 together
  // with its selected flag, and the old point 1 with U = 1 moves to slot 2.
  EXPECT_EQ(Ed.InsertTextureCoord(m, 1, 1, 0.25f, 0.5f), 1);
  EXPECT_EQ(float{m.Textr1[1][1].U}, 0.25f);
  EXPECT_EQ(int32_t{m.Textr1[1][1].Selected}, 1);
  EXPECT_EQ(float{m.Textr1[1][2].U}, 1.0f);
  EXPECT_EQ(Ed.InsertTextureCoord(m, Largest, 0, 7, 8), 4);
  EXPECT_EQ(int32_t{m.Textr1[0][4].Selected}, 0);
  EXPECT_EQ(Ed.InsertTextureCoord(m, -2, 0, 3, 3), 0);
  // Layer 2 does not exist, which gives -1 with nothing inserted; layer 0 grew from 4 to 6 by the
  // two calls before.
  EXPECT_EQ(Ed.InsertTextureCoord(m, 0, 2, 3, 3), -1);
  EXPECT_EQ(m.Textr1[0].size(), 6u);
  // Triangle texture indices are not renumbered.
  EXPECT_EQ(int32_t{Trigs()[1].TexInd[0][2]}, 3);
}

// ---- Selection transfers and unique texture points ----

TEST_F(InsertionTest, SelectTrianglePointsReportsTheNumber) {
  Cur().Points[0].Selected = 1;
  Select({0});
  Ed.SelectTrianglePoints();
  // Counts the newly selected points: triangle 0 has corners 0, 1 and 2, and point 0 was selected
  // already.
  EXPECT_EQ(Status[3], "2 points selected.");
  Ed.SelectTrianglePoints();
  // The second call finds nothing left to select and adds no undo point.
  EXPECT_EQ(UndoPoints(), 1u);
}

TEST_F(InsertionTest, UniqueTexturePointsOnlyForSelectedPointsWithShift) {
  // Point 2 selected: of the shared texture points 0 and 2 only 2 is copied.
  Cur().Points[2].Selected = 1;
  Select({0});
  Shift = true;
  Ed.MakeUniqueTxCoords();
  ASSERT_EQ(Cur().Textr1[0].size(), 5u);
  EXPECT_EQ(float{Cur().Textr1[0][4].U}, 1.0f);
  // Just the selected triangle is redirected to the copy; triangle 1 goes on using texture point
  // 2.
  EXPECT_EQ(int32_t{Trigs()[0].TexInd[0][2]}, 4);
  EXPECT_EQ(int32_t{Trigs()[0].TexInd[0][0]}, 0);
  EXPECT_EQ(int32_t{Trigs()[1].TexInd[0][1]}, 2);
  EXPECT_EQ(Cur().Textr1[1].size(), 4u) << "only the current layer";
  ExpectInvariants("unique texture points");
}

TEST_F(InsertionTest, UniqueTexturePointsWithoutShiftOnTheSecondLayer) {
  Doc.TextureCur = 1;
  Select({1});
  Ed.MakeUniqueTxCoords();
  // Triangle 1 uses 0, 2 and 3. The first two are shared with triangle 0 and get copies 4 and 5,
  // while 3 is used by no other triangle and stays.
  EXPECT_EQ(Cur().Textr1[1].size(), 6u);
  EXPECT_EQ(int32_t{Trigs()[1].TexInd[1][0]}, 4);
  EXPECT_EQ(int32_t{Trigs()[1].TexInd[1][1]}, 5);
  EXPECT_EQ(int32_t{Trigs()[1].TexInd[1][2]}, 3);
}

TEST_F(InsertionTest, SelectTexturePointsOfSelectedTriangles) {
  Cur().Points[1].Selected = 1;
  Select({0});
  // With Shift a texture point needs both its triangle and its point selected, which leaves 1.
  // Without Shift the corners 0, 1 and 2 of triangle 0 are selected regardless of the points.
  Shift = true;
  Ed.SelectTxCoordsOfSelectedTriangles();
  EXPECT_EQ(Undo1.Caption, "Undo Select texture coordinates of selected triangles and points");
  std::vector<int> Sel;
  for (size_t i = 0; i < Cur().Textr1[0].size(); ++i)
    if (Cur().Textr1[0][i].IsSelected()) Sel.push_back(static_cast<int>(i));
  EXPECT_EQ(Sel, (std::vector<int>{1}));
  Shift = false;
  Ed.SelectTxCoordsOfSelectedTriangles();
  EXPECT_TRUE(Cur().Textr1[0][0].IsSelected() && Cur().Textr1[0][2].IsSelected());
  EXPECT_FALSE(Cur().Textr1[0][3].IsSelected());
  EXPECT_FALSE(Cur().Textr1[1][0].IsSelected());
}

// ---- Clean-up ----

TEST_F(InsertionTest, DeleteEmptyTrianglesTakesDuplicatesAsCyclicRotationsOnly) {
  // Triangles with a repeated corner go silently, while each removed duplicate beeps once. (1, 2,
  // 0) is a rotation of (0, 1, 2) and counts as equal; (0, 2, 1) has the opposite winding and
  // stays. Finding nothing beeps once and leaves no status text or undo point.
  struct Case {
    std::vector<std::array<int32_t, 3>> Trigs;
    std::vector<std::array<int32_t, 3>> Left;
    const char* Report;
    int Beeps;
  };
  using T = std::array<int32_t, 3>;
  for (const Case& c :
       {Case{{T{0, 1, 2}, T{1, 2, 0}, T{0, 2, 1}},
             {T{1, 2, 0}, T{0, 2, 1}},
             "Delete 1 empty triangles",
             1},
        Case{{T{3, 3, 5}, T{0, 1, 2}}, {T{0, 1, 2}}, "Delete 1 empty triangles", 0},
        // Of equal triangles the last stays.
        Case{{T{2, 0, 1}, T{0, 1, 3}, T{0, 1, 2}, T{1, 2, 0}},
             {T{0, 1, 3}, T{1, 2, 0}},
             "Delete 2 empty triangles",
             2},
        Case{{T{0, 1, 1}, T{2, 2, 2}, T{1, 0, 1}}, {}, "Delete 3 empty triangles", 0},
        Case{{T{0, 1, 2}, T{0, 2, 1}, T{0, 1, 3}},
             {T{0, 1, 2}, T{0, 2, 1}, T{0, 1, 3}},
             nullptr,
             1}}) {
    Load({trigfix::Quad(), trigfix::Quad("Other")});
    Trigs().clear();
    for (const T& t : c.Trigs) Trigs().push_back(trigfix::TexturedTrig(t[0], t[1], t[2]));
    // The triangles were replaced behind the list's back, so it must be refreshed before the
    // command runs.
    Lists.Triangles.Refresh();
    Status[3].clear();
    Beeps.Count = 0;
    RadioAnswer = 0;
    Ed.CleanTriangles();
    std::vector<T> Left;
    for (const TTrigA& t : Trigs()) Left.push_back(Points(t));
    EXPECT_EQ(Left, c.Left);
    EXPECT_EQ(Status[3], c.Report ? c.Report : "");
    EXPECT_EQ(Beeps.Count, c.Beeps);
    EXPECT_EQ(UndoPoints(), c.Report ? 1u : 0u);
    if (c.Report) {
      EXPECT_EQ(Undo1.Caption, "Undo Delete empty triangles");
    }
  }
  // Still holds the last dialog of the loop. The item order defines RadioAnswer: 0 deletes, 1
  // makes the antistrip, 2 selects by area.
  EXPECT_EQ(AskedCaption, "Clean triangles");
  EXPECT_EQ(AskedItems, (std::vector<std::string>{"Delete invisible triangles", "Make antistrip",
                                                  "Select triangles with minimum area"}));
}

TEST_F(InsertionTest, AntistripMakesThreeNMinusTwoTriangles) {
  Load({trigfix::Strip(4), trigfix::Quad("Other")});
  // Gives triangle 1 its own smoothing groups, to show that both triangles filling the gap after
  // it inherit them.
  Trigs()[1].SmoothGroups = 6;
  Trigs()[1].TexInd[1][0] = 0;
  Select({1, 2});
  RadioAnswer = 1;
  Ed.CleanTriangles();
  EXPECT_EQ(Status[3], "Antistrip. From 4 to 10 triangles");
  EXPECT_EQ(Undo1.Caption, "Undo Make an antistrip");
  EXPECT_EQ(Ed.CleanAction, 1);
  // Each of the three gaps between four triangles gets two fillers: 4 + 3 * 2 = 10. Old triangle k
  // therefore ends up at 3 * k, with its fillers at 3 * k + 1 and 3 * k + 2.
  ASSERT_EQ(Trigs().size(), 10u);
  // T1 = (1, 2, 3), T2 = (2, 3, 4): the gap is filled by (2, 2, 3) and (3, 3, 2).
  EXPECT_EQ(Points(Trigs()[3]), (std::array<int32_t, 3>{1, 2, 3}));
  EXPECT_EQ(Points(Trigs()[4]), (std::array<int32_t, 3>{2, 2, 3}));
  EXPECT_EQ(Points(Trigs()[5]), (std::array<int32_t, 3>{3, 3, 2}));
  // The fillers' texture indices follow their corners: the first starts at point 2 and the second
  // ends there.
  EXPECT_EQ(int32_t{Trigs()[4].TexInd[1][0]}, 2);
  EXPECT_EQ(int32_t{Trigs()[5].TexInd[1][2]}, 2);
  EXPECT_EQ(uint32_t{Trigs()[4].SmoothGroups}, 6u);
  EXPECT_EQ(uint32_t{Trigs()[5].SmoothGroups}, 6u);
  EXPECT_TRUE(Selected().empty());
  ExpectInvariants("antistrip");

  // Three or fewer triangles: nothing at all.
  Load({trigfix::Strip(3), trigfix::Quad("Other")});
  Beeps.Count = 0;
  // RadioAnswer is still 1, so this asks for an antistrip again.
  Ed.CleanTriangles();
  EXPECT_EQ(Trigs().size(), 3u);
  EXPECT_EQ(UndoPoints(), 0u);
  EXPECT_EQ(Beeps.Count, 0);
}

TEST_F(InsertionTest, SelectSmallTriangles) {
  Load({trigfix::Fan(3), trigfix::Quad("Other")});
  // Shrink the first triangle to an area of about 0.0001.
  Cur().Points[1].SetPosition({0.01f, 0, 0});
  Cur().Points[2].SetPosition({0.01f, 0.02f, 0});
  RadioAnswer = 2;
  // Well above the shrunken triangle's area and below that of the other two.
  ValueAnswer = 0.001f;
  Ed.CleanTriangles();
  EXPECT_EQ(AskedCaption, "Minimum area");
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
  EXPECT_EQ(Status[3], "Founded 1 small trianlges");
  EXPECT_EQ(Undo1.Caption, "Undo Select small triangles");
  // Already selected ones are not counted again.
  Beeps.Count = 0;
  // Same limit again: the one small triangle is selected already, so the command reports an error,
  // beeps and adds no undo point.
  Ed.CleanTriangles();
  EXPECT_EQ(Status[3], "Error ! No small triangles.");
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(UndoPoints(), 1u);
  ValueAnswer = 5;
  Ed.CleanTriangles();
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
  // The limit is kept in the editor after the command.
  EXPECT_EQ(Ed.CleanMinArea, 5.0f);
  // Cancel ends the command.
  DialogOk = false;
  // The selection is emptied first, so anything selected by the cancelled command would show.
  Select({});
  Ed.CleanTriangles();
  EXPECT_TRUE(Selected().empty());
}

// ---- The triangles list ----

TEST_F(InsertionTest, TheRowsPickedAreTheTrianglesSelectionAndTheProgramsWritesAreNoPicks) {
  Load({trigfix::Fan(4), trigfix::Quad("Other")});
  Select({0});
  TModelListModel& Rows = Lists.Triangles;
  EXPECT_TRUE(Rows.RowSelected(0));
  int Picks = 0;
  // Passes the picks on to the editor and counts them, which lets the test tell a user's pick from
  // a selection written by the program.
  QObject::connect(&Rows, &TModelListModel::RowsPicked,
                   [this, &Picks](const TRowRuns& On, const TRowRuns& Off) {
                     ++Picks;
                     Ed.TriangleRowsPicked(On, Off);
                   });
  // The user selects rows 3 and 4 in place of row 1.
  Rows.Pick(2, 3, QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(Picks, 1);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3}));
  EXPECT_TRUE(Changed(TChanges(TChange::Selection) | TChange::RedrawTriangles));
  // Rows beyond the triangles are ignored.
  Ed.TriangleRowsPicked({{9, 12}}, {});
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3}));
  EXPECT_FALSE(Doc.Pending().testFlag(TChange::Selection));
  // A command's selection reaches the rows through the change signal and is not picked back.
  Select({1});
  // Had the program's write been reported as a pick, the counter would now be 2.
  EXPECT_EQ(Picks, 1);
  EXPECT_EQ(Selected(), (std::vector<int>{1}));
  for (int32_t r = 0; r < 4; ++r) EXPECT_EQ(Rows.RowSelected(r), r == 1) << r;
}

TEST_F(InsertionTest, RowLooks) {
  Select({0});
  // NoUpdate makes row 0 current without touching the selection; the current row is the one drawn
  // with a frame.
  Lists.Triangles.Selection()->setCurrentIndex(Lists.Triangles.index(0),
                                               QItemSelectionModel::NoUpdate);
  const auto a = Ed.TrianglesListDrawItem(0);
  ASSERT_TRUE(a.Valid);
  // The row number and the indices are shown one-based, and the plus marks a selected triangle.
  EXPECT_EQ(a.Text, "1 +  1 2 3    1 2 3    1 2 3");
  EXPECT_EQ(a.Fill, ListSelectedRowColor);
  EXPECT_TRUE(a.WhiteText);
  EXPECT_TRUE(a.Frame);
  EXPECT_EQ(a.FrameColor, 0xFFFFFFu);
  const auto b = Ed.TrianglesListDrawItem(1);
  EXPECT_EQ(b.Text, "2     1 3 4    1 3 4    1 3 4");
  EXPECT_EQ(b.Fill, ListOddRowColor);
  EXPECT_FALSE(b.WhiteText);
  EXPECT_FALSE(b.Frame);
  // The quad has two triangles, so row 2 gives an invalid look instead of reading past the end.
  EXPECT_FALSE(Ed.TrianglesListDrawItem(2).Valid);
}

TEST_F(InsertionTest, MiddleClickOnARowFliesToItsCentre) {
  Target = {1, 1, 1};
  Camera = {1, 1, 11};
  // The first argument tells whether it was the middle button; with false the flight target stays
  // at zero.
  Ed.TrianglesListMouseDown(false, 1);
  EXPECT_EQ(FlightTarget, (TAffineVector{0, 0, 0}));
  Ed.TrianglesListMouseDown(true, 1);
  // Triangle 1 has corners (0, 0), (1, 1) and (0, 1), so its centre is (1/3, 2/3). The camera
  // keeps its offset of 10 from the target along Z, and the centre lies at z = 0.
  const float t = 1.0f / 3.0f, s = 2.0f / 3.0f;
  EXPECT_FLOAT_EQ(FlightTarget[0], t);
  EXPECT_FLOAT_EQ(FlightTarget[1], s);
  EXPECT_FLOAT_EQ(FlightCamera[2], 10.0f);
  // Not in the texture view of the first viewport.
  FlightTarget = {};
  TextureView = true;
  Ed.TrianglesListMouseDown(true, 0);
  EXPECT_EQ(FlightTarget, (TAffineVector{0, 0, 0}));
  ActiveViewport = 2;
  Ed.TrianglesListMouseDown(true, 0);
  // Triangle 0 has corners (0, 0), (1, 0) and (1, 1), so its centre's X is 2/3.
  EXPECT_FLOAT_EQ(FlightTarget[0], s);
}

TEST_F(InsertionTest, UpdateTrianglesListWritesCountSelectionAndReport) {
  Select({1});
  // The copy carries the selected flag too, hence two selected out of three.
  Trigs().push_back(Trigs()[1]);
  Ed.UpdateTrianglesList();
  EXPECT_EQ(Status[2], "Triangles selected: 2");
  EXPECT_EQ(Lists.Triangles.Count(), 3);
  EXPECT_EQ(Lists.Triangles.ItemIndex(), -1);
  EXPECT_FALSE(Lists.Triangles.RowSelected(0));
  EXPECT_TRUE(Lists.Triangles.RowSelected(1) && Lists.Triangles.RowSelected(2));
  EXPECT_TRUE(Changed(TChange::RebuildCurrent));
  // No face group: the list empties.
  Cur().FaceG.clear();
  Ed.UpdateTrianglesList();
  EXPECT_EQ(Lists.Triangles.Count(), 0);
}

TEST_F(InsertionTest, UpdateGroupsAndRebuildResetsAFaceGroupBeyondTheLast) {
  // The quad has a single face group, so index 5 is out of range and must fall back to 0.
  Doc.FaceCur = 5;
  // Flushes the pending changes first, so the rebuild checked below comes from the update call.
  Doc.EmitChanges();
  Ed.UpdateGroupsAndRebuild();
  EXPECT_EQ(Doc.FaceCur, 0);
  EXPECT_EQ(Lists.FaceGroups.ItemIndex(), 0);
  EXPECT_TRUE(Changed(TChange::RebuildCurrent));
}

}  // namespace
