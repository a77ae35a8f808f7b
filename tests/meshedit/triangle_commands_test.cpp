/*
 * Runs the triangle commands of TMsEdit on small fixture meshes, then checks the mesh, the
 * triangle list, the undo and redo entries, the status text and the beeps. A parameterised test
 * sends each CommandCase through one shared sequence of select, run, undo and redo, while the
 * tests after it examine results that counts cannot show, such as corner order, row movement and
 * copied skinning. Fixture members such as Shift, ComboAnswer and RadioAnswer stand in for the
 * keyboard and the dialogs, so they must be set before the command runs. Mesh and list are
 * separate states, and some commands refuse to run when their counts differ.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "trig_test_meshes.h"

namespace {

using trigfix::TrigCommandTest;

// ---- Every command on a quad and on a skinned, frame-animated quad: counts, captions,
// invariants, undo and redo ----

class CommandTableTest;

// One row of the command table. The fixture class is declared ahead of this struct because the two
// refer to each other: Run takes a CommandTableTest, and CommandTableTest takes CommandCase as its
// parameter type. Rows are filled by position, so a new field in the middle would shift the values
// of every row.
struct CommandCase {
  const char* Name;
  std::vector<int> Selection;  // triangles of the quad (0, 1, 2) and (0, 2, 3) selected first
  bool Shift;
  // Receives the whole fixture and not just the editor, so that a row can set the camera or a
  // dialog answer immediately before it calls the command.
  std::function<void(CommandTableTest&)> Run;
  // A difference, counted in the current mesh only. Moving a triangle to another mesh therefore
  // has 0 here, although the destination gains points.
  int PointsAdded;
  // An absolute count for the current face group, not a difference. The quad starts with 2, so a
  // row that leaves the number of triangles alone has 2 here.
  int TrianglesAfter;
  const char* Caption;  // nullptr: nothing changes, no undo point, a beep
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it a failing case would be shown as the raw bytes of the struct, since CommandCase has no stream
// operator.
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.Name;
}

// The bool of the parameter picks the mesh: false keeps the one the fixture starts with, true
// loads the skinned and animated quad. The public methods are the handles through which the Run
// functions, which are not members of the class, reach the editor and the prepared answers.
class CommandTableTest : public TrigCommandTest,
                         public ::testing::WithParamInterface<std::tuple<CommandCase, bool>> {
 public:
  TMsEdit& E() { return Ed; }
  void SetCamera(const TAffineVector& c) { Camera = c; }
  // Prepares both answers of the dot product dialog: the entry chosen in the combo box and the
  // angle typed in degrees. It only stores them, so it has to come before the command that asks.
  void Answer(int32_t Combo, float Value) {
    ComboAnswer = Combo;
    ValueAnswer = Value;
  }
  // Prepares the zero-based choice for commands that ask through a list of options. For a move to
  // another group the index counts the groups offered, which leave out the source group.
  void Radio(int32_t Index) { RadioAnswer = Index; }
};

// Leaves a redo step in place, runs the command, and then follows one of two paths. A row without
// a caption must have kept that redo step and beeped; a row with one must have added an undo point
// under that caption and must survive one undo and one redo with the right counts and intact
// invariants.
TEST_P(CommandTableTest, CountsCaptionsInvariantsUndoAndRedo) {
  const auto& [c, Rich] = GetParam();
  if (Rich) Load({trigfix::SkinnedAnimated(trigfix::Quad()), trigfix::Quad("Other")});
  Select(c.Selection);
  // The previous command's redo step must survive a command that changes nothing.
  Undo.AddUndoPoint("Earlier");
  // Undoing the point just added is what creates the redo entry checked further down. The three
  // refresh calls after it bring the mesh list, the group list and the points back in line with
  // the restored document, and the same three follow every later undo or redo step. The selection
  // is then applied again, so that the command starts from exactly the one its row asks for.
  Undo.UndoStep();
  Ed.UpdateMeshes(false);
  Ed.UpdateGroups();
  Ed.SyncronizeMeshToPoints(Doc.MeshCur);
  Select(c.Selection);
  // A copy and not a reference, because the command changes the current mesh in place and the undo
  // check needs the earlier sizes.
  const TMeshA Before = Cur();
  const int Points0 = static_cast<int>(Cur().Points.size());
  Shift = c.Shift;
  // Cleared last, so that a beep during the preparation cannot count as the command's own.
  Beeps.Count = 0;

  c.Run(*this);

  ExpectInvariants("after the command");
  EXPECT_EQ(static_cast<int>(Cur().Points.size()), Points0 + c.PointsAdded);
  EXPECT_EQ(static_cast<int>(Trigs().size()), c.TrianglesAfter);
  // The list is compared with the same number as the mesh, so a command that edits the triangles
  // but forgets to refresh the list fails here.
  EXPECT_EQ(Lists.Triangles.Count(), c.TrianglesAfter);
  // A command with nothing to do must not add an undo point, since a new point would discard the
  // redo steps. The earlier redo entry still standing is the proof. The test ends here because
  // there is no step of this command to undo.
  if (!c.Caption) {
    EXPECT_EQ(Redo1, (TUndoMenuItem{true, "Redo  Before undo"})) << "redo list kept";
    EXPECT_GE(Beeps.Count, 1);
    return;
  }
  // Fatal on purpose: if the newest undo point is not this command's, the undo and redo below
  // would exercise some other step and their results would mean nothing.
  ASSERT_EQ(Undo1, (TUndoMenuItem{true, std::string("Undo ") + c.Caption}));
  const TMeshA After = Cur();
  ASSERT_TRUE(Undo.UndoStep());
  Ed.UpdateMeshes(false);
  Ed.UpdateGroups();
  Ed.SyncronizeMeshToPoints(Doc.MeshCur);
  // Undo and redo are compared by the number of points and triangles, with ExpectInvariants
  // covering the consistency of the mesh. For a command that only reorders or reselects, such as
  // MoveUp, these counts are the same before and after.
  EXPECT_EQ(Cur().Points.size(), Before.Points.size());
  EXPECT_EQ(Trigs().size(), Before.FaceG[0].FgTrig.size());
  ExpectInvariants("after undo");
  ASSERT_TRUE(Undo.RedoStep());
  Ed.UpdateMeshes(false);
  Ed.UpdateGroups();
  Ed.SyncronizeMeshToPoints(Doc.MeshCur);
  EXPECT_EQ(Cur().Points.size(), After.Points.size());
  EXPECT_EQ(Trigs().size(), After.FaceG[0].FgTrig.size());
  ExpectInvariants("after redo");
}

// Turns a parameterless TMsEdit method into the function type of Run. F is captured by value, so
// the returned function stays valid after Call has ended. Commands that take an argument or need
// an answer first use a lambda of their own in the table.
const auto Call = [](void (TMsEdit::*F)()) { return [F](CommandTableTest& t) { (t.E().*F)(); }; };

// Combine with Bool runs every row on both meshes. The last three values are points added,
// triangles left and caption. Subdivide3 on both triangles adds one point for each and makes three
// from each, so 2 and 6. MakeUniquePoints on triangle 0 adds 2, because only points 0 and 2 are
// shared with triangle 1; with both triangles selected no outside triangle shares a point, so
// nothing changes and the caption is null.
INSTANTIATE_TEST_SUITE_P(Quad, CommandTableTest,
                         ::testing::Combine(
                             ::testing::Values(CommandCase{"CloneWithPoints",
                                                           {0},
                                                           false,
                                                           Call(&TMsEdit::CloneSelectedTriangles),
                                                           3,
                                                           3,
                                                           "Clone triangles"},
                                               CommandCase{"CloneSharingPoints",
                                                           {0},
                                                           true,
                                                           Call(&TMsEdit::CloneSelectedTriangles),
                                                           0,
                                                           3,
                                                           "Clone triangles"},
                                               CommandCase{"CloneNothing",
                                                           {},
                                                           false,
                                                           Call(&TMsEdit::CloneSelectedTriangles),
                                                           0,
                                                           2,
                                                           nullptr},
                                               CommandCase{"Delete",
                                                           {1},
                                                           false,
                                                           Call(&TMsEdit::DeleteSelectedTriangles),
                                                           0,
                                                           1,
                                                           "Delete triangles"},
                                               CommandCase{"DeleteNothing",
                                                           {},
                                                           false,
                                                           Call(&TMsEdit::DeleteSelectedTriangles),
                                                           0,
                                                           2,
                                                           nullptr},
                                               CommandCase{"MoveUp",
                                                           {1},
                                                           false,
                                                           Call(&TMsEdit::MoveTrianglesUp),
                                                           0,
                                                           2,
                                                           "Move triangles up"},
                                               CommandCase{"MoveUpLeadingBlock",
                                                           {0},
                                                           false,
                                                           Call(&TMsEdit::MoveTrianglesUp),
                                                           0,
                                                           2,
                                                           nullptr},
                                               CommandCase{"MoveDown",
                                                           {0},
                                                           false,
                                                           Call(&TMsEdit::MoveTrianglesDown),
                                                           0,
                                                           2,
                                                           "Move triangles down"},
                                               CommandCase{
                                                   "InverseSelection",
                                                   {0},
                                                   false,
                                                   Call(&TMsEdit::InverseTrianglesSelection),
                                                   0,
                                                   2,
                                                   "Inverse triangles selections"},
                                               CommandCase{"SelectAll",
                                                           {},
                                                           false,
                                                           [](CommandTableTest& t) {
                                                             // Shift is off in this row, so argument 1 selects
                                                             // everything without asking. With Shift held the
                                                             // same call opens the dot product dialog.
                                                             t.E().SelectDeselectTriangles(1);
                                                           },
                                                           0,
                                                           2,
                                                           "Select all triangles"},
                                               CommandCase{"DeselectAll",
                                                           {1},
                                                           false,
                                                           [](CommandTableTest& t) {
                                                             // Argument 0 depends on the present selection. With
                                                             // triangle 1 selected, as here, it deselects all;
                                                             // with nothing selected it selects all, which
                                                             // DirectionSelectionStopsOnCancelAndWithoutAView
                                                             // relies on.
                                                             t.E().SelectDeselectTriangles(0);
                                                           },
                                                           0,
                                                           2,
                                                           "Deselect all triangles"},
                                               CommandCase{"SelectFacingPlusZ",
                                                           {},
                                                           true,
                                                           [](CommandTableTest& t) {
                                                             // Entry 4 selects by the +Z direction, within 10
                                                             // degrees here. The angle returns in the expected
                                                             // caption with two decimals, as 10.00. An undo point
                                                             // appears only if the selection really changes, so
                                                             // the caption also shows that the quad faces +Z.
                                                             t.Answer(4, 10);
                                                             t.E().SelectDeselectTriangles(1);
                                                           },
                                                           0,
                                                           2,
                                                           "Select triangles dot product 10.00"},
                                               CommandCase{"MoveToOtherGroupOfAnotherMesh",
                                                           {0},
                                                           false,
                                                           [](CommandTableTest& t) {
                                                             // The quad has a single group and the source group
                                                             // is not offered, so choice 0 is the group of the
                                                             // other mesh. The current mesh drops from 2
                                                             // triangles to 1 but keeps its points, hence 0
                                                             // points added.
                                                             t.Radio(0);
                                                             t.E().MoveSelectedTrianglesToGroup();
                                                           },
                                                           0,
                                                           1,
                                                           "Move triangles"},
                                               CommandCase{"InvertNormals",
                                                           {0, 1},
                                                           false,
                                                           Call(&TMsEdit::InvertSelectedNormals),
                                                           0,
                                                           2,
                                                           "Invert normals"},
                                               CommandCase{
                                                   "SwapPoints",
                                                   {0},
                                                   true,
                                                   Call(&TMsEdit::InvertSelectedNormals),
                                                   0,
                                                   2,
                                                   "Swap points in triangle"},
                                               CommandCase{"InvertNothing",
                                                           {},
                                                           false,
                                                           Call(&TMsEdit::InvertSelectedNormals),
                                                           0,
                                                           2,
                                                           nullptr},
                                               CommandCase{
                                                   "Subdivide3",
                                                   {0, 1},
                                                   false,
                                                   Call(&TMsEdit::SubdivideSelectedTrianglesTo3),
                                                   2,
                                                   6,
                                                   "Subdivide 3"},
                                               CommandCase{
                                                   "Subdivide3Nothing",
                                                   {},
                                                   false,
                                                   Call(&TMsEdit::SubdivideSelectedTrianglesTo3),
                                                   0,
                                                   2,
                                                   nullptr},
                                               CommandCase{"TurnEdge",
                                                           {0, 1},
                                                           false,
                                                           Call(&TMsEdit::TurnEdge),
                                                           0,
                                                           2,
                                                           "Turn edge"},
                                               CommandCase{"TurnEdgeOfOne",
                                                           {1},
                                                           false,
                                                           Call(&TMsEdit::TurnEdge),
                                                           0,
                                                           2,
                                                           nullptr},
                                               CommandCase{"RotateNormalsToCamera",
                                                           {0, 1},
                                                           false,
                                                           [](CommandTableTest& t) {
                                                             // Puts the camera on the -Z side, behind the quad,
                                                             // so both triangles face away and have to be turned.
                                                             // The RotateNormalsAlreadyFacing row leaves the
                                                             // fixture's camera as it is and expects no change.
                                                             t.SetCamera({0, 0, -10});
                                                             t.E().RotateNormalsToCamera();
                                                           },
                                                           0,
                                                           2,
                                                           "Rotate normals to camera"},
                                               CommandCase{"RotateNormalsAlreadyFacing",
                                                           {0, 1},
                                                           false,
                                                           Call(&TMsEdit::RotateNormalsToCamera),
                                                           0,
                                                           2,
                                                           nullptr},
                                               CommandCase{"TwoTrianglesToFour",
                                                           {0, 1},
                                                           false,
                                                           Call(&TMsEdit::TwoTrianglesToFour),
                                                           1,
                                                           4,
                                                           "2 triangles to 4 triangles."},
                                               CommandCase{"TwoTrianglesToFourAsCross",
                                                           {0, 1},
                                                           true,
                                                           Call(&TMsEdit::TwoTrianglesToFour),
                                                           1,
                                                           4,
                                                           "2 triangles to 4 triangles."},
                                               CommandCase{"MakeUniquePoints",
                                                           {0},
                                                           false,
                                                           Call(&TMsEdit::MakeUniquePoints),
                                                           2,
                                                           2,
                                                           "Make uniqum points"},
                                               CommandCase{"MakeUniquePointsOfAll",
                                                           {0, 1},
                                                           false,
                                                           Call(&TMsEdit::MakeUniquePoints),
                                                           0,
                                                           2,
                                                           nullptr},
                                               CommandCase{"SelectTrianglePoints",
                                                           {0},
                                                           false,
                                                           Call(&TMsEdit::SelectTrianglePoints),
                                                           0,
                                                           2,
                                                           "Select points of selected triangles"},
                                               CommandCase{"MakeUniqueTxCoords",
                                                           {0},
                                                           false,
                                                           Call(&TMsEdit::MakeUniqueTxCoords),
                                                           0,
                                                           2,
                                                           "Make uniqum texture coordinates"},
                                               CommandCase{"MakeUniqueTxCoordsOfAll",
                                                           {0, 1},
                                                           false,
                                                           Call(&TMsEdit::MakeUniqueTxCoords),
                                                           0,
                                                           2,
                                                           nullptr},
                                               CommandCase{
                                                   "SelectTxCoords",
                                                   {0},
                                                   false,
                                                   Call(
                                                       &TMsEdit::SelectTxCoordsOfSelectedTriangles),
                                                   0,
                                                   2,
                                                   "Select texture coordinates of selected "
                                                   "triangles"},
                                               CommandCase{
                                                   "SelectTxCoordsOfSelectedPoints",
                                                   {0},
                                                   true,
                                                   Call(
                                                       &TMsEdit::SelectTxCoordsOfSelectedTriangles),
                                                   0,
                                                   2,
                                                   nullptr},
                                               CommandCase{
                                                   "CleanNothingEmpty",
                                                   {},
                                                   false,
                                                   [](CommandTableTest& t) {
                                                     // CleanTriangles takes what to clean from this
                                                     // answer. The quad holds nothing that choice 0 would
                                                     // remove, so the command must beep and leave both
                                                     // triangles and the redo step alone.
                                                     t.Radio(0);
                                                     t.E().CleanTriangles();
                                                   },
                                                   0,
                                                   2,
                                                   nullptr}),
                             ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<CommandCase, bool>>& i) {
                           // GoogleTest requires these names to be unique and made of letters,
                           // digits and underscores, so Name must follow the same rule in every
                           // row. The suffix keeps the two runs of a row apart, for example
                           // Delete_Plain and Delete_SkinnedAnimated.
                           return std::string(std::get<0>(i.param).Name) +
                                  (std::get<1>(i.param) ? "_SkinnedAnimated" : "_Plain");
                         });

// ---- Behaviour of single commands ----

class TriangleCommandsTest : public TrigCommandTest {};

// After a clone the current row moves down by the number of selected triangles above it. In the
// second case row 2 has the selected triangles 0 and 1 above it, so it ends at 2 + 2 = 4. In the
// first case the selection 3, 4 lies below row 1, so the row stays.
TEST_F(TriangleCommandsTest, CloneWithoutPointsMovesTheCurrentRowPerEarlierSelectedTriangle) {
  Load({trigfix::Fan(5), trigfix::Quad("Other")});
  Shift = true;
  struct Case {
    std::vector<int> Selection;
    int Row, RowAfter;
  };
  for (const Case& c : {Case{{3, 4}, 1, 1}, Case{{0, 1, 4}, 2, 4}}) {
    Load({trigfix::Fan(5), trigfix::Quad("Other")});
    Select({});
    // The flags are written straight into the mesh and the row is set separately, since the
    // current row need not be selected: row 2 is not part of 0, 1, 4. UpdateTriangles then carries
    // the flags over to the list before the command runs.
    for (int r : c.Selection) Trigs()[static_cast<size_t>(r)].Selected = 1;
    Lists.Triangles.SetItemIndex(c.Row);
    Ed.Services.UpdateTriangles();
    Ed.CloneSelectedTriangles();
    EXPECT_EQ(Lists.Triangles.ItemIndex(), c.RowAfter);
    // The copies are selected and appended, the sources deselected.
    const size_t n = 5 + c.Selection.size();
    ASSERT_EQ(Trigs().size(), n);
    for (size_t i = 5; i < n; ++i) EXPECT_TRUE(Trigs()[i].IsSelected());
    for (int r : c.Selection) EXPECT_FALSE(Trigs()[static_cast<size_t>(r)].IsSelected());
  }
}

// The two triangles have six corners but only four different points, so four copies are expected
// and the copied triangles share them just as the originals do.
TEST_F(TriangleCommandsTest, CloneWithPointsClonesSharedPointsOnceAndMovesTheSelection) {
  // Every point is selected at the start so that the checks below can see the point selection move
  // from the originals 0 to 3 to the copies 4 to 7.
  for (TPointA& p : Cur().Points) p.Selected = 1;
  Ed.SyncronizeMeshToPoints(Doc.MeshCur);
  Select({0, 1});
  Ed.CloneSelectedTriangles();
  ASSERT_EQ(Cur().Points.size(), 8u);  // four points cloned once each
  ASSERT_EQ(Trigs().size(), 4u);
  // Walked from the last: the copy of (0, 2, 3) comes first.
  EXPECT_EQ(Points(Trigs()[2]), (std::array<int32_t, 3>{4, 6, 7}));
  // Copies are numbered in the order of the old points, 0 to 4, 1 to 5, 2 to 6 and 3 to 7, and not
  // by first use. Otherwise the copy of (0, 2, 3), which is made first, would have received 4, 5,
  // 6.
  EXPECT_EQ(Points(Trigs()[3]), (std::array<int32_t, 3>{4, 5, 6}));
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3}));
  for (size_t p = 0; p < 4; ++p) EXPECT_FALSE(Cur().Points[p].IsSelected()) << p;
  for (size_t p = 4; p < 8; ++p) EXPECT_TRUE(Cur().Points[p].IsSelected()) << p;
  // The copies keep the texture indices.
  EXPECT_EQ(int32_t{Trigs()[3].TexInd[0][2]}, 2);
  ExpectInvariants("clone");
}

// Each block of selected triangles trades places with the one unselected triangle next to it in
// the direction of the move. A block already at that end stays put while others still move: with
// 0, 1, 3, 4 selected, moving up leaves 0 and 1 and takes 3 and 4 past 2, giving 0, 1, 3, 4, 2.
TEST_F(TriangleCommandsTest, MoveUpAndDownShiftSelectedBlocks) {
  struct Case {
    std::vector<int> Selection;
    bool Up;
    std::vector<int> Order;  // the old triangle at each place
    std::vector<int> SelectedAfter;
  };
  for (const Case& c :
       {Case{{0, 1, 3, 4}, true, {0, 1, 3, 4, 2}, {0, 1, 2, 3}},
        Case{{2}, true, {0, 2, 1, 3, 4}, {1}}, Case{{1, 2}, true, {1, 2, 0, 3, 4}, {0, 1}},
        Case{{3, 4}, false, {0, 1, 2, 3, 4}, {3, 4}},
        Case{{0, 2}, false, {1, 0, 3, 2, 4}, {1, 3}}}) {
    // Loaded afresh for each case, because the expected orders count from the original fan and the
    // previous case has rearranged it.
    Load({trigfix::Fan(5), trigfix::Quad("Other")});
    // A copy of the triangles before the move. Order holds indices into it, so each place can be
    // checked by the points of the triangle that should now be there.
    const std::vector<TTrigA> Old = Trigs();
    Select({});
    for (int r : c.Selection) Trigs()[static_cast<size_t>(r)].Selected = 1;
    if (c.Up)
      Ed.MoveTrianglesUp();
    else
      Ed.MoveTrianglesDown();
    for (size_t i = 0; i < c.Order.size(); ++i)
      EXPECT_EQ(Points(Trigs()[i]), Points(Old[static_cast<size_t>(c.Order[i])])) << i;
    // The selection has to travel with the triangles: moving 0 and 2 down leaves 1 and 3 selected,
    // not 0 and 2.
    EXPECT_EQ(Selected(), c.SelectedAfter);
  }
}

// Here a beep does not mean refusal. The current row is the last one and cannot go lower, yet
// selected triangle 1 still moves to place 2 and the undo point is added.
TEST_F(TriangleCommandsTest, MoveDownFromTheLastRowBeepsAfterTheMove) {
  Load({trigfix::Fan(3), trigfix::Quad("Other")});
  Select({1});
  Lists.Triangles.SetItemIndex(2);
  Beeps.Count = 0;
  Ed.MoveTrianglesDown();
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(Undo1.Caption, "Undo Move triangles down");
}

// A triangle matches when the dot product of its normal and the chosen direction is above the
// cosine of the angle. The bound itself is excluded: at 90 degrees the cosine is 0, and the four
// sides at right angles to -Y, whose dot product is 0, stay unselected. Entries 11 and 13 deselect
// by the directions that 4 and 6 select by, so 11 takes 10 and 11 out of the selection and leaves
// 0.
TEST_F(TriangleCommandsTest, DirectionSelectionOnTheCube) {
  struct Case {
    int32_t Type;
    float Angle;
    std::vector<int> Before, After;
    const char* Caption;
  };
  // The cube's triangles by side: -X 0, 1; +X 2, 3; -Y 4, 5; +Y 6, 7; -Z 8, 9; +Z 10, 11.
  for (const Case& c :
       {Case{0, 10, {}, {2, 3}, "Undo Select triangles dot product 10.00"},
        Case{3, 90, {}, {4, 5}, "Undo Select triangles dot product 90.00"},
        // Threshold -1: every triangle not facing exactly away.
        Case{4,
             180,
             {},
             {0, 1, 2, 3, 4, 5, 6, 7, 10, 11},
             "Undo Select triangles dot product 180.00"},
        Case{11, 45.5f, {0, 10, 11}, {0}, "Undo Deselect triangles dot product 45.50"},
        // Towards the camera: the view looks down -Y, so +Y faces the camera.
        Case{6, 1, {}, {6, 7}, "Undo Select triangles dot product 1.00"},
        Case{13, 1, {6, 7, 8}, {8}, "Undo Deselect triangles dot product 1.00"},
        Case{5, 10, {8, 9}, {8, 9}, nullptr}}) {
    Load({trigfix::Cube(), trigfix::Quad("Other")});
    // Points along -Y with a length of 3 and not 1. The direction towards the camera is its
    // opposite, +Y, and at an angle of 1 degree only triangles 6 and 7 may match.
    ViewDirection = {0, -3, 0};
    Select(c.Before);
    // Reset by hand so that the last case can show that no undo point was added: its selection 8,
    // 9 already matches, so the caption must still be the bare word set here.
    Undo1 = {false, "Undo"};
    Shift = true;
    ComboAnswer = c.Type;
    ValueAnswer = c.Angle;
    Ed.SelectDeselectTriangles(1);
    EXPECT_EQ(Selected(), c.After) << c.Type;
    EXPECT_EQ(Undo1.Caption, c.Caption ? c.Caption : "Undo") << c.Type;
    // The chosen entry is remembered by the editor even when the selection did not change, as in
    // the last case.
    EXPECT_EQ(Ed.DotProductType, c.Type);
    EXPECT_EQ(AskedCaption, "Select dot product");
  }
}

// Two ways for the direction choice to end without effect: a cancelled dialog, and entry 6,
// towards the camera, when there is no view to take a direction from. Neither may select a
// triangle or add an undo point.
TEST_F(TriangleCommandsTest, DirectionSelectionStopsOnCancelAndWithoutAView) {
  Load({trigfix::Cube(), trigfix::Quad("Other")});
  Shift = true;
  DialogOk = false;
  Ed.SelectDeselectTriangles(1);
  EXPECT_EQ(Beeps.Count, 1);
  DialogOk = true;
  HasView = false;
  ComboAnswer = 6;
  Ed.SelectDeselectTriangles(1);
  EXPECT_TRUE(Selected().empty());
  // Covers both attempts at once, as neither the cancelled nor the viewless call may have added a
  // point. It has to stand before the next call, which does change the selection.
  EXPECT_EQ(UndoPoints(), 0u);
  // Mode 0 ignores Shift: select all.
  Ed.SelectDeselectTriangles(0);
  EXPECT_EQ(Selected().size(), 12u);
}

// Selecting all of nothing changes nothing, so there is nothing to undo.
TEST_F(TriangleCommandsTest, SelectAllOnAnEmptyFaceGroupAddsNoUndoPoint) {
  Trigs().clear();
  // Brings the list down to zero rows as well, so that the result depends on the group being empty
  // and not on list and mesh disagreeing.
  Lists.Triangles.Refresh();
  Ed.SelectDeselectTriangles(1);
  EXPECT_EQ(UndoPoints(), 0u);
}

// A command that finds a different number of list rows and triangles must not act on row numbers.
// It reports its own message, beeps once, leaves the mesh alone and adds no undo point.
TEST_F(TriangleCommandsTest, CountMismatchRefusesWithTheCommandsMessage) {
  struct Case {
    void (TMsEdit::*Run)();
    const char* Message;
  };
  for (const Case& c : {Case{&TMsEdit::DeleteSelectedTriangles,
                             "Error 2. Length(FaceG[FaceCur].FgTrig) <> ListView2.Items.Count"},
                        Case{&TMsEdit::InverseTrianglesSelection,
                             "Error 2. Length(FgTrig) <> ListView2.Items.Count"}}) {
    Select({0});
    // Grows the mesh to 3 triangles while the list still shows 2, which is the mismatch. The copy
    // carries the selection flag of triangle 0, so the commands would have had work to do.
    Trigs().push_back(Trigs()[0]);
    Beeps.Count = 0;
    (Ed.*c.Run)();
    EXPECT_EQ(Status[3], c.Message);
    EXPECT_EQ(Beeps.Count, 1);
    // The list now has 3 rows although the test did not refresh it: the refusing command did, so
    // that the next attempt starts with equal counts.
    EXPECT_EQ(Lists.Triangles.Count(), 3);
    EXPECT_EQ(Trigs().size(), 3u);
    EXPECT_EQ(UndoPoints(), 0u);
    // Takes the extra triangle out of both mesh and list again, since the next case needs the same
    // starting point of 2 and 2.
    Trigs().pop_back();
    Lists.Triangles.Refresh();
  }
}

// Without Shift the corner order is reversed, (0, 1, 2) to (2, 1, 0), which flips the normal, and
// a second run restores it. With Shift the corners rotate by one, (0, 2, 3) to (2, 3, 0), which
// keeps the normal and needs three runs to return.
TEST_F(TriangleCommandsTest, InvertTwiceAndRotateThriceRestore) {
  Select({0, 1});
  const std::vector<TTrigA> Old = Trigs();
  // Compares with the copy in Old, not only the points but also the texture indices of both
  // layers, because these have to follow their corners or the texture would end up on the wrong
  // ones.
  const auto Same = [&] {
    for (size_t i = 0; i < Old.size(); ++i) {
      EXPECT_EQ(Points(Trigs()[i]), Points(Old[i]));
      for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 3; ++c)
          EXPECT_EQ(int32_t{Trigs()[i].TexInd[l][c]}, int32_t{Old[i].TexInd[l][c]});
    }
  };
  Ed.InvertSelectedNormals();
  EXPECT_EQ(Points(Trigs()[0]), (std::array<int32_t, 3>{2, 1, 0}));
  // EXPECT_EQ takes its arguments by reference; the braces hand it a plain copy of the field
  // instead of the field itself. The unary plus in front of the bone fields in later tests does
  // the same.
  EXPECT_EQ(int32_t{Trigs()[0].TexInd[1][0]}, 2);
  Ed.InvertSelectedNormals();
  Same();
  Shift = true;
  Ed.InvertSelectedNormals();
  EXPECT_EQ(Points(Trigs()[1]), (std::array<int32_t, 3>{2, 3, 0}));
  EXPECT_EQ(int32_t{Trigs()[1].TexInd[0][0]}, 2);
  Ed.InvertSelectedNormals();
  Ed.InvertSelectedNormals();
  Same();
}

// Within one mesh the triangle only changes its group. Its point and texture indices stay valid,
// so no point is copied, and its smoothing groups go with it.
TEST_F(TriangleCommandsTest, MoveToAGroupOfTheSameMesh) {
  Cur().FaceG.push_back(fixtures::Face({}));
  Cur().FaceG[1].Name = "Back";
  Trigs()[0].SmoothGroups = 5;
  Select({0});
  // Choice 0 is face 1 here, since the source face 0 is left out of the list. The asked items
  // below confirm this: the first entry is 'Back'.
  RadioAnswer = 0;
  Ed.MoveSelectedTrianglesToGroup();
  EXPECT_EQ(AskedCaption, "Destination group selection");
  EXPECT_EQ(AskedItems,
            (std::vector<std::string>{"Mesh:'Quad' Face:'Back'", "Mesh:'Other' Face:'Front'"}));
  ASSERT_EQ(Trigs().size(), 1u);
  // The checked access with at throws if nothing has arrived, so a failed move ends as a test
  // failure and not as a read past the end of an empty vector.
  const TTrigA Moved = Cur().FaceG[1].FgTrig.at(0);
  EXPECT_EQ(Points(Moved), (std::array<int32_t, 3>{0, 1, 2}));
  EXPECT_EQ(int32_t{Moved.TexInd[1][2]}, 2);
  EXPECT_EQ(uint32_t{Moved.SmoothGroups}, 5u);
  EXPECT_FALSE(Moved.IsSelected());
  EXPECT_EQ(Cur().Points.size(), 4u);
  ExpectInvariants("moved");
}

// Point numbers have no meaning in another mesh, so the three corners are copied to the end of the
// destination and everything kept per point has to grow with them: the weight lists, the animation
// frames and the texture points.
TEST_F(TriangleCommandsTest, MoveToAnotherMeshCopiesPointsWeightsFramesAndTexturePoints) {
  // The source has one weight list, the destination two and animation frames.
  TMeshA Source = trigfix::Quad();
  Source.BoneWeights.assign(1, {});
  // Gives each source point its own bone, 10 to 13, so that a copied weight shows which point it
  // came from. Point 1 has bone 11 and arrives as point 5.
  for (int i = 0; i < 4; ++i) Source.BoneWeights[0].push_back({10 + i, 1});
  Load({Source, trigfix::SkinnedAnimated(trigfix::Quad("Other"))});
  Select({0});
  RadioAnswer = 0;
  Ed.MoveSelectedTrianglesToGroup();
  EXPECT_EQ(Undo1.Caption, "Undo Move triangles");
  const TMeshA& D = Doc.MeshA1[1];
  ExpectInvariants("moved");
  // The source keeps its points; the destination gets copies, even of equal points.
  EXPECT_EQ(Cur().Points.size(), 4u);
  // 4 points of its own plus 3 copies make 7. Both quads have points at the same places, yet
  // arrivals are not merged with them, so the triangle becomes 4, 5, 6.
  ASSERT_EQ(D.Points.size(), 7u);
  ASSERT_EQ(D.FaceG[0].FgTrig.size(), 3u);
  EXPECT_EQ(Points(D.FaceG[0].FgTrig[2]), (std::array<int32_t, 3>{4, 5, 6}));
  EXPECT_EQ(int32_t{D.FaceG[0].FgTrig[2].TexInd[0][2]}, 6);
  EXPECT_EQ(D.Textr1[0].size(), 7u);
  // The first list follows the source; the source has no second one.
  EXPECT_EQ(+D.BoneWeights[0][5].BoneID, 11);
  // Every weight list must be as long as the point list. Where the source has no matching list,
  // the arrivals are filled in with bone 0 and weight 0, which adds no influence.
  EXPECT_EQ(+D.BoneWeights[1][5].BoneID, 0);
  EXPECT_EQ(+D.BoneWeights[1][5].Weight, 0.0f);
  // The frames stand the arrivals at their base positions.
  EXPECT_EQ(D.MAnims[1][1][5], (TAffineVector{1, 0, 0}));
  EXPECT_TRUE(RebuildPassive);
}

// The source has no weight lists at all, so the weights have to be built from the single bone
// stored in each point.
TEST_F(TriangleCommandsTest, MoveToAMeshWithWeightsFromAMeshWithout) {
  Load({trigfix::Quad(), trigfix::Skinned(trigfix::Quad("Other"))});
  // A bone number other than zero makes the transfer visible. Point 1 is the second corner of
  // triangle 0 and arrives as point 5, the one checked below.
  Cur().Points[1].Bone = 4;
  Select({0});
  RadioAnswer = 0;
  Ed.MoveSelectedTrianglesToGroup();
  const TMeshA& D = Doc.MeshA1[1];
  ExpectInvariants("moved");
  // The source's points moved at full weight on their own bone.
  EXPECT_EQ(+D.BoneWeights[0][5].BoneID, 4);
  EXPECT_EQ(+D.BoneWeights[0][5].Weight, 1.0f);
  EXPECT_EQ(+D.BoneWeights[1][5].Weight, 0.0f);
}

// Goes through the number of groups offered: none, many, and a choice that matches none of them.
// The first and the last must beep, and a refused move must leave the triangle where it was.
TEST_F(TriangleCommandsTest, MoveRefusesWithoutAnotherGroupAndOffersAListForManyGroups) {
  Load({trigfix::Quad()});
  Select({0});
  Ed.MoveSelectedTrianglesToGroup();
  EXPECT_EQ(Status[3], "Error. Number of groups must be two or more.");
  EXPECT_EQ(Beeps.Count, 1);
  // Makes 16 groups, of which 15 are offered because the source is left out. Choice 14 is thus the
  // last entry and stands for face 15. Triangle 0 is still selected, as the refused attempt
  // changed nothing.
  for (int i = 0; i < 15; ++i) Cur().FaceG.push_back(fixtures::Face({}));
  RadioAnswer = 14;
  Ed.MoveSelectedTrianglesToGroup();
  EXPECT_EQ(AskedRows, 15);
  EXPECT_EQ(Cur().FaceG[15].FgTrig.size(), 1u);
  // A choice outside the list beeps.
  Select({0});
  RadioAnswer = 99;
  Beeps.Count = 0;
  Ed.MoveSelectedTrianglesToGroup();
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(Trigs().size(), 1u);
}

// Each of the three selected triangles gains one centre point and is replaced by three, a net gain
// of two. That gives 3 points and 6 triangles in the message and 4 + 6 = 10 in the group.
TEST_F(TriangleCommandsTest, SubdivideReportsPointsAndTriangles) {
  Load({trigfix::Fan(4), trigfix::Quad("Other")});
  Select({0, 2, 3});
  // Row 3 has the selected triangles 0 and 2 above it. Each adds two rows, so the current row is
  // expected at 3 + 2 * 2 = 7.
  Lists.Triangles.SetItemIndex(3);
  Ed.SubdivideSelectedTrianglesTo3();
  // The status text contains the elapsed time, which differs from run to run, so only its
  // beginning and its end are compared. Calling rfind with position 0 tests whether the text
  // starts with the given words.
  EXPECT_EQ(Status[3].rfind("Added Vertex:3 Triangles:6 Time:", 0), 0u) << Status[3];
  EXPECT_EQ(Status[3].substr(Status[3].size() - 5), " sec.");
  EXPECT_EQ(Trigs().size(), 10u);
  // Row 3 had two subdivided triangles before it, and rows only move down by deletion.
  EXPECT_EQ(Lists.Triangles.ItemIndex(), 7);
  ExpectInvariants("subdivided");
}

// Both commands need exactly two triangles, with separate messages for too few and too many.
// TurnEdge also needs a common edge: triangles 0 and 3 of this open fan meet only at the centre.
// The fan is loaded once, which works because no case may change it.
TEST_F(TriangleCommandsTest, TurnEdgeAndSplitRefusals) {
  struct Case {
    std::vector<int> Selection;
    void (TMsEdit::*Run)();
    const char* Message;
  };
  Load({trigfix::Fan(4), trigfix::Quad("Other")});
  for (const Case& c :
       {Case{{0}, &TMsEdit::TurnEdge, "You must select 2 triangles !"},
        Case{{0, 1, 2}, &TMsEdit::TurnEdge, "Select just 2 triangles !"},
        Case{{0, 3},
             &TMsEdit::TurnEdge,
             "Error. Points of triangles is different. Joint them before."},
        Case{{}, &TMsEdit::TwoTrianglesToFour, "You must select 2 triangles !"},
        Case{{1, 2, 3}, &TMsEdit::TwoTrianglesToFour, "Select just 2 triangles !"}}) {
    Select(c.Selection);
    // Two pairs of cases expect the same message, so an old text left standing could make a silent
    // command pass.
    Status[3].clear();
    Beeps.Count = 0;
    (Ed.*c.Run)();
    EXPECT_EQ(Status[3], c.Message);
    EXPECT_EQ(Beeps.Count, 1);
    EXPECT_EQ(UndoPoints(), 0u);
  }
  // Triangles sharing only the centre: no split, no undo point.
  Select({0, 3});
  // Unlike TurnEdge above, only the outcome is checked here and not the message: four triangles as
  // before and no undo point.
  Ed.TwoTrianglesToFour();
  EXPECT_EQ(Trigs().size(), 4u);
  EXPECT_EQ(UndoPoints(), 0u);
}

// Without a camera position there is no direction to turn the normals to. The command has to
// notice the null before using it, keep the corner order and report with a single beep.
TEST_F(TriangleCommandsTest, RotateNormalsToCameraWithoutACameraChangesNothing) {
  Select({0, 1});
  Ed.Side.CameraPositions = nullptr;
  Ed.RotateNormalsToCamera();
  EXPECT_EQ(Points(Trigs()[0]), (std::array<int32_t, 3>{0, 1, 2}));
  EXPECT_EQ(UndoPoints(), 0u);
  EXPECT_EQ(Beeps.Count, 1);
}

// Only points that an unselected triangle also uses are copied. Point 1 belongs to triangle 0
// alone and keeps its number, so 4 points become 6 and not 7.
TEST_F(TriangleCommandsTest, MakeUniquePointsDetachesTheSelectionAndKeepsSkinningAndFrames) {
  Load({trigfix::SkinnedAnimated(trigfix::Quad()), trigfix::Quad("Other")});
  Select({0});
  Ed.MakeUniquePoints();
  ASSERT_EQ(Cur().Points.size(), 6u);
  // Points 0 and 2 are shared with the other triangle: copies 4 and 5 take their place.
  EXPECT_EQ(Points(Trigs()[0]), (std::array<int32_t, 3>{4, 1, 5}));
  EXPECT_EQ(Points(Trigs()[1]), (std::array<int32_t, 3>{0, 2, 3}));
  // Only the points are separated. The texture indices stay as they were, still shared with the
  // other triangle; MakeUniqueTxCoords is the command for those.
  EXPECT_EQ(int32_t{Trigs()[0].TexInd[0][2]}, 2);
  // Point 5 is the copy of point 2 and must agree with it in everything stored per point:
  // position, bone, both weight lists and the animation frames. If one were missed, the detached
  // triangle would tear away from its neighbour once the mesh is animated.
  EXPECT_EQ(Cur().Points[5].Position(), Cur().Points[2].Position());
  EXPECT_EQ(int32_t{Cur().Points[5].Bone}, int32_t{Cur().Points[2].Bone});
  EXPECT_EQ(+Cur().BoneWeights[0][5].BoneID, +Cur().BoneWeights[0][2].BoneID);
  EXPECT_EQ(+Cur().BoneWeights[1][5].Weight, 0.25f);
  EXPECT_EQ(Cur().MAnims[1][0][5], Cur().MAnims[1][0][2]);
  ExpectInvariants("unique points");
}

}  // namespace
