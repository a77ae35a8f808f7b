/*
 * Drives the hollow command and the move-points-to-plane command through the editor and checks the
 * mesh, the text shown and the undo history. A table of cases feeds one parameterised body: each
 * row builds a mesh, sets the selection and the canned dialog answers, and the body runs the
 * command. A refusal must leave the positions alone and record no undo point; a change must record
 * one, and undoing it must restore the mesh. Two separate tests cover the dialog's wording, the
 * remembered answers and the beeps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "trig_test_meshes.h"

namespace {

using trigfix::TrigCommandTest;

// The quad with point 2 lifted off z = 0.
TMeshA BentQuad() {
  // Points 0, 1 and 3 stay at z = 0, so a plane through them leaves point 2 as the one point to
  // move.
  TMeshA m = trigfix::Quad();
  m.Points[2].Z = 0.7f;
  return m;
}

TMeshA Quad() {
  return trigfix::Quad();
}

// Has the same geometry as Quad, so a different outcome comes from the mesh type alone.
TMeshA ProxyQuad() {
  TMeshA m = trigfix::Quad();
  m.MeshType = mtProxy;
  return m;
}

// ---- The hollow and place-to-plane commands: one undo step when they change the mesh, and
// refusals that leave no undo point ----

struct CommandCase {
  // Reaches the test output through PrintTo; the instantiation has no name generator, so the test
  // names carry the row's index.
  const char* Name;
  // A factory and not a mesh: the mesh is built when the case runs, after the table has been set
  // up.
  std::function<TMeshA()> Make;
  bool Hollow;  // else place-to-plane
  bool Shift;
  // Zero-based indices into the mesh that Make returns. Points are used unchecked as vector
  // subscripts, so they must exist there.
  std::vector<int> Trigs, Points;
  bool DialogOk;
  // Answer to the hollow dialog's list: 0 other side, 1 contour, 2 both. The place-to-plane rows
  // leave it 0.
  int Kind;
  float Thickness;
  // Relative to the mesh before the command, whereas TrianglesAfter is the absolute total.
  int PointsAdded;
  int TrianglesAfter;
  const char* Caption;  // nullptr: a refusal, no undo point
  const char* Message;  // the message box's text, the status text's start, or ""
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandCase; without it a failure would print the struct as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.Name;
}

// The base fixture already brings in testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class HollowPlaneCommandTest : public TrigCommandTest,
                               public ::testing::WithParamInterface<CommandCase> {};

TEST_P(HollowPlaneCommandTest, OneUndoStepOrARefusal) {
  const CommandCase& c = GetParam();
  Load({c.Make(), trigfix::Quad("Other")});
  Select(c.Trigs);
  // Clears the flags first, so that the row's Points are the whole point selection whatever Make
  // returned.
  for (TPointA& p : Cur().Points) p.Selected = 0;
  for (int p : c.Points) Cur().Points[static_cast<size_t>(p)].Selected = 1;
  // Taken after the selection is set and before the command, as the reference for both the refusal
  // and the undo checks.
  const TMeshA Before = Cur();
  Shift = c.Shift;
  DialogOk = c.DialogOk;
  ComboAnswer = c.Kind;
  ValueAnswer = c.Thickness;
  Beeps.Count = 0;

  // The hollow command's result must agree with the row: true exactly when a caption is expected.
  if (c.Hollow) {
    EXPECT_EQ(Ed.HollowCommand(), c.Caption != nullptr);
  } else {
    Ed.MovePointsToPlaneCommand();
  }
  // Sends out the changes the command left pending, before the lists are compared with the mesh.
  Doc.EmitChanges();

  ExpectInvariants("after the command");
  EXPECT_EQ(Cur().Points.size(), Before.Points.size() + static_cast<size_t>(c.PointsAdded));
  EXPECT_EQ(static_cast<int>(Trigs().size()), c.TrianglesAfter);
  // A proxy mesh shows no triangles.
  if (Cur().MeshType != mtProxy) {
    EXPECT_EQ(Lists.Triangles.Count(), c.TrianglesAfter);
  }
  // Hollow speaks through a message box, place-to-plane through status field 3. Just the start is
  // compared, since the texts ending in "Time:" go on with a varying duration; an empty Message
  // therefore sets no condition.
  const std::string Told = c.Hollow ? (Messages.empty() ? "" : Messages.back()) : Status[3];
  EXPECT_EQ(Told.substr(0, std::string(c.Message).size()), c.Message);
  if (!c.Caption) {
    EXPECT_EQ(UndoPoints(), 0u);
    for (size_t i = 0; i < Before.Points.size(); ++i)
      EXPECT_EQ(Cur().Points[i].Position(), Before.Points[i].Position());
    return;
  }
  EXPECT_EQ(UndoPoints(), 1u);
  EXPECT_EQ(Undo1, (TUndoMenuItem{true, std::string("Undo ") + c.Caption}));
  // The undo step is followed by refreshing the mesh list, the groups and the point markers, so
  // the invariants are checked against the restored mesh.
  ASSERT_TRUE(Undo.UndoStep());
  Ed.UpdateMeshes(false);
  Ed.UpdateGroups();
  Ed.SyncronizeMeshToPoints(Doc.MeshCur);
  ExpectInvariants("after undo");
  // Has to be fatal, because the loop below indexes both meshes by the old point count.
  ASSERT_EQ(Cur().Points.size(), Before.Points.size());
  EXPECT_EQ(Trigs().size(), Before.FaceG[0].FgTrig.size());
  for (size_t i = 0; i < Before.Points.size(); ++i)
    EXPECT_EQ(Cur().Points[i].Position(), Before.Points[i].Position());
}

const char* const NoTriangles =
    "Error. No selected triangles. Select on or more triangle and try again.";

// Fields are positional, in the order of CommandCase. Copying the surface adds one triangle per
// selected one and walls add two per border edge: HollowBoth gives 2 + 2 + 4 * 2 = 12,
// HollowWallsAnimated 2 + 3 * 2 = 8. Placing without Shift takes exactly three points and at least
// one triangle; with Shift it takes exactly one triangle, which gives the plane, and at least one
// point.
INSTANTIATE_TEST_SUITE_P(
    Commands, HollowPlaneCommandTest,
    ::testing::Values(
        CommandCase{"HollowBoth",
                    Quad,
                    true,
                    false,
                    {0, 1},
                    {},
                    true,
                    2,
                    0.5f,
                    4,
                    12,
                    "Hollow function",
                    ""},
        CommandCase{"HollowWallsAnimated",
                    [] { return trigfix::SkinnedAnimated(trigfix::Quad()); },
                    true,
                    false,
                    {0},
                    {},
                    true,
                    1,
                    0.5f,
                    3,
                    2 + 6,
                    "Hollow function",
                    ""},
        CommandCase{"HollowOtherSideFan",
                    [] { return trigfix::Fan(4); },
                    true,
                    false,
                    {1, 2},
                    {},
                    true,
                    0,
                    -1.0f,
                    4,
                    6,
                    "Hollow function",
                    ""},
        // The -X side and the -Y side's triangle on their shared edge: five border edges.
        CommandCase{"HollowCube",
                    trigfix::Cube,
                    true,
                    false,
                    {0, 1, 4},
                    {},
                    true,
                    2,
                    0.1f,
                    5,
                    12 + 3 + 10,
                    "Hollow function",
                    ""},
        CommandCase{
            "HollowNoSelection", Quad, true, false, {}, {}, true, 2, 1, 0, 2, nullptr, NoTriangles},
        CommandCase{"HollowCancelled", Quad, true, false, {0}, {}, false, 2, 1, 0, 2, nullptr, ""},
        CommandCase{"HollowProxy", ProxyQuad, true, false, {0}, {}, true, 2, 1, 0, 2, nullptr, ""},
        CommandCase{"PlaceTriangles",
                    BentQuad,
                    false,
                    false,
                    {0, 1},
                    {0, 1, 3},
                    true,
                    0,
                    0,
                    0,
                    2,
                    "Move triangles to plane",
                    "Moved 1 points of selected triangles Time:"},
        CommandCase{"PlacePoints",
                    BentQuad,
                    false,
                    true,
                    {1},
                    {1},
                    true,
                    0,
                    0,
                    0,
                    2,
                    "Move points to plane",
                    "Moved 1 points of selected triangles Time:"},
        CommandCase{"PlaceNoPoints",
                    BentQuad,
                    false,
                    true,
                    {1},
                    {},
                    true,
                    0,
                    0,
                    0,
                    2,
                    nullptr,
                    "Error ! Select one or more points !"},
        CommandCase{"PlaceTwoTriangles",
                    BentQuad,
                    false,
                    true,
                    {0, 1},
                    {1},
                    true,
                    0,
                    0,
                    0,
                    2,
                    nullptr,
                    "Error ! Select one triangle !"},
        CommandCase{"PlaceFourPoints",
                    BentQuad,
                    false,
                    false,
                    {0, 1},
                    {0, 1, 2, 3},
                    true,
                    0,
                    0,
                    0,
                    2,
                    nullptr,
                    "Error ! Select just 3 points !"},
        CommandCase{"PlaceNoTriangles",
                    BentQuad,
                    false,
                    false,
                    {},
                    {0, 1, 3},
                    true,
                    0,
                    0,
                    0,
                    2,
                    nullptr,
                    "Error ! Select one or more triangles !"},
        CommandCase{"PlaceTwoPoints",
                    BentQuad,
                    false,
                    false,
                    {0, 1},
                    {0, 1},
                    true,
                    0,
                    0,
                    0,
                    2,
                    nullptr,
                    ""}));

// ---- What the user sees: the hollow's dialog, the refusals' beeps, the silent end ----

TEST_F(TrigCommandTest, HollowAsksKindAndThicknessAndKeepsThem) {
  Select({0});
  ComboAnswer = 0;
  ValueAnswer = 0.25f;
  ASSERT_TRUE(Ed.HollowCommand());
  EXPECT_EQ(AskedCaption, "Thickness and type");
  // The order of these lines defines the numbers used for Kind, from 0 for the first.
  EXPECT_EQ(AskedText, "other side\r\ncountur\r\nother side and countur\r\n");
  EXPECT_EQ(Ed.HollowKind, 0);
  EXPECT_EQ(Ed.HollowThickness, 0.25f);
  // The new points are in the markers: the display shows them at once.
  ExpectInvariants("after the hollow");
  // The quad's four points plus a copy of each of the triangle's three corners.
  EXPECT_EQ(Cur().Points.size(), 7u);
}

TEST_F(TrigCommandTest, PlaceToPlaneRefusalsBeepButFewerThanThreePointsEndSilently) {
  Load({BentQuad(), trigfix::Quad("Other")});
  Select({0, 1});
  // One point is too few for a plane: the command ends with neither beep nor status text.
  Cur().Points[0].Selected = 1;
  Ed.MovePointsToPlaneCommand();
  EXPECT_EQ(Beeps.Count, 0);
  EXPECT_EQ(Status[3], "");
  Cur().Points[1].Selected = Cur().Points[2].Selected = Cur().Points[3].Selected = 1;
  Ed.MovePointsToPlaneCommand();
  // The counter has run since the start of the test, so this also shows that the first call added
  // nothing.
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(Status[3], "Error ! Select just 3 points !");
  EXPECT_EQ(UndoPoints(), 0u);
}

}  // namespace
