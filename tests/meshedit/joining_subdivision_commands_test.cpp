/*
 * Checks the commands that split triangles into four and those that join neighbours, either by the
 * selection's outline or by angle limits. Two helpers take a pointer to the command: one expects a
 * refusal that leaves the mesh and history alone, the other expects one undo point and leaves the
 * model undone. Tests that need the command's result therefore redo it and refresh the lists and
 * markers. Loading a mesh or clearing the history must come before the second helper, which counts
 * undo points from zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trig_test_meshes.h"

namespace {

using trigfix::TrigCommandTest;

// A textured mesh of the given points (z = 0) and triangles, all selected.
TMeshA Flat(const std::vector<std::array<float, 2>>& Points,
            const std::vector<std::array<int32_t, 3>>& Trigs, const std::string& Name = "M") {
  TMeshA m;
  m.Name = Name;
  m.Visible = true;
  for (const auto& p : Points) m.Points.push_back(fixtures::Point(p[0], p[1], 0));
  // Needs the points in place, since the texture points are made from them.
  trigfix::TextureFromPoints(m);
  std::vector<TTrigA> t;
  for (const auto& c : Trigs) {
    t.push_back(trigfix::TexturedTrig(c[0], c[1], c[2]));
    // Sets the flag in the mesh itself, so a loaded Flat mesh can be joined without a call to
    // Select.
    t.back().Selected = 1;
  }
  m.FaceG.push_back(fixtures::Face(t));
  return m;
}

// S1 (1, 0) on the straight line between the free corners (0, 0) and (2, 0).
TMeshA StraightPair() {
  // The triangles share the edge from S1 to (1, 1). With S1 dropped, what remains is the one
  // triangle (0, 0), (2, 0), (1, 1).
  return Flat({{0, 0}, {1, 0}, {1, 1}, {2, 0}}, {{0, 1, 2}, {1, 3, 2}});
}

// The same outline split along the line through S1: joinable only after turning the edge.
TMeshA TurnedPair() {
  // The first triangle lies entirely on y = 0 and has no area; the shared edge runs from (0, 0) to
  // (2, 0) through S1.
  return Flat({{0, 0}, {1, 0}, {1, 1}, {2, 0}}, {{0, 1, 3}, {0, 3, 2}});
}

class JoiningSubdivisionCommandsTest : public TrigCommandTest {
 protected:
  // Runs the command and checks what a refusal leaves: no change, no undo point, a beep.
  void ExpectRefused(void (TMsEdit::*Command)(), const std::string& StatusText, bool Beep = true) {
    const TMeshA Before = Cur();
    const size_t UndoBefore = UndoPoints();
    // Cleared because the status is compared in full, and an older text would be taken for the
    // refusal's own.
    Status[3].clear();
    Beeps.Count = 0;
    (Ed.*Command)();
    EXPECT_EQ(UndoPoints(), UndoBefore);
    EXPECT_EQ(Cur().Points.size(), Before.Points.size());
    // Fatal, as the loop indexes the old triangles by the new count; it ends this helper but not
    // the calling test.
    ASSERT_EQ(Trigs().size(), Before.FaceG[0].FgTrig.size());
    for (size_t i = 0; i < Trigs().size(); ++i)
      EXPECT_EQ(Points(Trigs()[i]), Points(Before.FaceG[0].FgTrig[i]));
    EXPECT_EQ(Status[3], StatusText);
    // Tests whether there was a beep at all, not how many.
    EXPECT_EQ(Beeps.Count > 0, Beep);
  }
  // Runs the command, expects one undo point of Caption, and that undoing it brings back the
  // model as it was.
  void ExpectOneUndoStep(void (TMsEdit::*Command)(), const std::string& Caption) {
    const TMeshA Before = Cur();
    (Ed.*Command)();
    ExpectInvariants("after the command");
    // Exactly one, so the history has to be empty when the helper is called.
    ASSERT_EQ(UndoPoints(), 1u);
    EXPECT_EQ(Undo1, (TUndoMenuItem{true, "Undo " + Caption}));
    ASSERT_TRUE(Undo.UndoStep());
    // Brings the lists and point markers back in step with the restored mesh before the invariants
    // are checked.
    Ed.UpdateMeshes(false);
    Ed.UpdateGroups();
    Ed.SyncronizeMeshToPoints(Doc.MeshCur);
    EXPECT_EQ(Cur().Points.size(), Before.Points.size());
    ASSERT_EQ(Trigs().size(), Before.FaceG[0].FgTrig.size());
    for (size_t i = 0; i < Trigs().size(); ++i)
      EXPECT_EQ(Points(Trigs()[i]), Points(Before.FaceG[0].FgTrig[i]));
    ExpectInvariants("after undo");
  }
};

TEST_F(JoiningSubdivisionCommandsTest, SubdivideTo4WithAndWithoutShift) {
  // Runs the same steps on a mesh with bone weights and animation frames, which have to grow along
  // with the points.
  for (const bool Rich : {false, true}) {
    SCOPED_TRACE(Rich ? "skinned, frame-animated" : "plain");
    if (Rich)
      Load({trigfix::SkinnedAnimated(trigfix::Quad()), trigfix::Quad("Other")});
    else
      Load({trigfix::Quad(), trigfix::Quad("Other")});
    ExpectRefused(&TMsEdit::SubdivideTrianglesTo4Command, "");  // nothing selected
    Select({0});
    // Shift makes the command ask for a scale factor; cancelling that dialog is a refusal without
    // a beep.
    Shift = true;
    DialogOk = false;
    ExpectRefused(&TMsEdit::SubdivideTrianglesTo4Command, "", false);  // the dialog cancelled
    EXPECT_EQ(AskedCaption, "Scale factor");
    for (const bool WithShift : {false, true}) {
      // Drops the history of the previous pass, since the helper expects a single undo point.
      Undo.ClearUndoHistory();
      Shift = WithShift;
      DialogOk = true;
      ValueAnswer = 0.5f;
      Select({0});
      ExpectOneUndoStep(&TMsEdit::SubdivideTrianglesTo4Command, "Subdivide triangles to 4 parts");
      // Three new points, one per edge, cut the triangle into four, a gain of three. The quad goes
      // from 4 points and 2 triangles to 7 and 5, so the neighbour is not split.
      EXPECT_EQ(Status[3].rfind("Added Vertex:3 Triangles:3 Time:", 0), 0u) << Status[3];
      ASSERT_TRUE(Undo.RedoStep());
      Ed.UpdateMeshes(false);
      Ed.UpdateGroups();
      Ed.SyncronizeMeshToPoints(Doc.MeshCur);
      EXPECT_EQ(Trigs().size(), 5u);
      EXPECT_EQ(Cur().Points.size(), 7u);
      ExpectInvariants("after redo");
      // The redo left the mesh subdivided, so the next pass starts from a fresh one.
      Load({Rich ? trigfix::SkinnedAnimated(trigfix::Quad()) : trigfix::Quad(),
            trigfix::Quad("Other")});
    }
  }
}

TEST_F(JoiningSubdivisionCommandsTest, JoinByOutline) {
  Load({StraightPair(), trigfix::Quad("Other")});
  Select({0});
  ExpectRefused(&TMsEdit::JoinTrianglesCommand, "Error ! Select two or more trianlges.");
  Select({0, 1});
  ExpectOneUndoStep(&TMsEdit::JoinTrianglesCommand, "Join triangles");
  // A planar quadrilateral of four triangles round a point: two triangles, to a plane.
  Load({Flat({{0, 0}, {4, 0}, {3, 1}, {0, 1}, {1.5f, 0.5f}},
             {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}),
        trigfix::Quad("Other")});
  // Flat has already selected the four triangles. The inner point (1.5, 0.5) disappears, and the
  // four outer corners need just two triangles.
  ExpectOneUndoStep(&TMsEdit::JoinTrianglesCommand, "Join triangles to plane");
  ASSERT_TRUE(Undo.RedoStep());
  Ed.UpdateMeshes(false);
  Ed.UpdateGroups();
  EXPECT_EQ(Trigs().size(), 2u);
}

TEST_F(JoiningSubdivisionCommandsTest, JoinByAngles) {
  // Queues one scripted dialog reply, so it has to be called before each command that asks. The
  // first two vector components are the angle limits in degrees.
  const auto Answer = [this](float Normals, float Side, bool Ok = true) {
    TFakeHost::TAnswer A;
    A.Ok = Ok;
    A.Vector = {Normals, Side, 0};
    Host.Answers.push_back(A);
  };
  Load({StraightPair(), trigfix::Quad("Other")});
  Answer(0.1f, 0.1f, false);
  ExpectRefused(&TMsEdit::JoinTrianglesByAnglesCommand, "", false);
  ASSERT_EQ(Host.Asked.size(), 1u);
  EXPECT_EQ(Host.Asked[0].Caption, "Triangle joining Type 2");
  EXPECT_EQ(Host.Asked[0].Prompt, "Enter max. normals angle degree\r\nand max side angle degree");
  // A single selected triangle has no partner to join with, so the command refuses after the
  // dialog.
  Select({0});
  Answer(0.1f, 0.1f);
  ExpectRefused(&TMsEdit::JoinTrianglesByAnglesCommand, "Error ! Triangles are not selected.");
  Load({trigfix::Quad(), trigfix::Quad("Other")});
  Select({0, 1});
  Answer(0.1f, 0.1f);
  // The quad's outline has right angles at both ends of the shared edge, far from a straight side
  // within 0.1 degrees.
  ExpectRefused(&TMsEdit::JoinTrianglesByAnglesCommand, "Error ! Nothing to joint.");

  struct Case {
    TMeshA M;
    const char* Status;
  };
  // Type 1 joins the pair as it stands; type 2 has to turn the shared edge first. Both leave one
  // triangle fewer.
  for (const Case& c : {Case{StraightPair(), "Joined triangles: 1  Joining type 1"},
                        Case{TurnedPair(), "Joined triangles: 1  Joining type 2"}}) {
    SCOPED_TRACE(c.Status);
    Load({c.M, trigfix::Quad("Other")});
    Answer(90, 0.1f);
    ExpectOneUndoStep(&TMsEdit::JoinTrianglesByAnglesCommand, "Join selected triangles together");
    EXPECT_EQ(Status[3], c.Status);
  }
  // The limits are offered again.
  Answer(0.1f, 0.1f, false);
  Ed.JoinTrianglesByAnglesCommand();
  // The cancelled dialog's 0.1 must not replace the 90 accepted before.
  EXPECT_EQ(Ed.JoinNormalsAngle, 90.0f);
  // The join button: by angles without Shift, by the outline with it.
  Load({StraightPair(), trigfix::Quad("Other")});
  Shift = true;
  // Emptied so that the check below shows the angles dialog was not opened by this call.
  Host.Asked.clear();
  Ed.JoinSelectedTriangles();
  EXPECT_TRUE(Host.Asked.empty());
  EXPECT_EQ(Undo1, (TUndoMenuItem{true, "Undo Join triangles"}));
}

}  // namespace
