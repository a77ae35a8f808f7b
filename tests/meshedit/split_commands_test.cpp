#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/undo_history.h"
#include "trig_test_meshes.h"

namespace {

class SplitCommandsTest : public trigfix::TrigCommandTest {
 protected:
  // One undo step with the caption, which brings the quad back; or, for an empty caption, no
  // undo point at all.
  void ExpectUndo(const std::string& Caption, size_t Points, size_t Triangles) {
    ExpectInvariants("after the command");
    if (Caption.empty()) {
      EXPECT_EQ(UndoPoints(), 0u);
      EXPECT_EQ(Cur().Points.size(), 4u);
      EXPECT_EQ(Trigs().size(), 2u);
      return;
    }
    EXPECT_EQ(Cur().Points.size(), Points);
    EXPECT_EQ(Trigs().size(), Triangles);
    ASSERT_EQ(UndoPoints(), 1u);
    EXPECT_EQ(Undo1, (TUndoMenuItem{true, "Undo " + Caption}));
    ASSERT_TRUE(Undo.UndoStep());
    Ed.UpdateMeshes(false);
    Ed.UpdateGroups();
    Ed.SyncronizeMeshToPoints(Doc.MeshCur);
    EXPECT_EQ(Cur().Points.size(), 4u);
    EXPECT_EQ(Trigs().size(), 2u);
    ExpectInvariants("after undo");
  }
  void Contour(int32_t Choice, float Distance) {
    TFakeHost::TAnswer A;
    A.Index = Choice;
    A.Value = Distance;
    Host.Answers.push_back(A);
  }
};

// The plane: through the work point with the pivot option, else the origin; across the asked
// axis, the work point's own with the work-axes option.
TEST_F(SplitCommandsTest, PlaneCut) {
  // The work point's frame: unturned, turned so that its X axis is the world's Y, without an X.
  enum TFrame { Plain, XToY, NoX };
  struct Case {
    const char* Name;
    std::vector<int> Selected;
    bool Pivot;
    TFrame Frame;
    bool DialogOk;
    std::string Status;
    size_t Triangles;  // more than 2: cut, one undo step
    size_t Points;
  };
  const std::string NoCut = "The plane cuts no selected triangle.";
  // The plane crosses two sides of the quad and its diagonal, whose one point both triangles
  // share; an unselected triangle is not cut but split in two there.
  for (const Case& c : std::vector<Case>{
           {"at the work point", {0, 1}, true, Plain, true, "", 6, 7},
           {"only the selected", {0}, true, Plain, true, "", 5, 6},
           {"along the work axes", {0, 1}, true, XToY, true, "", 6, 7},
           // Through the origin the plane x = 0 only touches corners: nothing to cut.
           {"nothing to cut", {0, 1}, false, Plain, true, NoCut, 2, 4},
           {"nothing selected", {}, true, Plain, true, NoCut, 2, 4},
           {"zero normal", {0, 1}, true, NoX, true, "The plane has no normal.", 2, 4},
           {"cancelled", {0, 1}, true, Plain, false, "", 2, 4},
       }) {
    SCOPED_TRACE(c.Name);
    Load({trigfix::Quad(), trigfix::Quad("Other")});
    Select(c.Selected);
    Status[3].clear();
    Doc.WorkPoint.Position = {0.5f, 0.5f, 0};
    Doc.WorkPoint.RotateAround = c.Pivot;
    Doc.WorkPoint.Axes = c.Frame != Plain;
    Doc.WorkPoint.Rotation = IdentityHmgMatrix;
    if (c.Frame == XToY) Doc.WorkPoint.Rotation[0] = {0, 1, 0, 0};
    if (c.Frame == NoX) Doc.WorkPoint.Rotation[0] = {0, 0, 0, 0};
    DialogOk = c.DialogOk;
    ComboAnswer = 0;
    ValueAnswer = 0.0001f;
    Beeps.Count = 0;
    const bool Cuts = c.Triangles > 2;
    EXPECT_EQ(Ed.CutSelectionByPlaneCommand(0.0001f), Cuts);
    EXPECT_EQ(AskedCaption, "Cut plane selection");
    EXPECT_EQ(AskedText, " X\r\n Y\r\n Z\r\n");
    EXPECT_EQ(Status[3], c.Status);
    EXPECT_EQ(Beeps.Count, c.Status.empty() ? 0 : 1);
    ExpectUndo(Cuts ? "Plane cut." : "", c.Points, c.Triangles);
  }
  // The axis and the distance are kept for the next use.
  EXPECT_EQ(Ed.PlaneCutAxis, 0);
  ComboAnswer = 2;
  ValueAnswer = 0.5f;
  DialogOk = true;
  Ed.CutSelectionByPlaneCommand(0.0001f);
  EXPECT_EQ(Ed.PlaneCutAxis, 2);
  EXPECT_EQ(Ed.PlaneCutDistance, 0.5f);
}

TEST_F(SplitCommandsTest, Contour) {
  struct Case {
    const char* Name;
    std::vector<int> Selected;
    std::vector<std::pair<int32_t, float>> Answers;
    bool HasCamera;
    int32_t Result;
    std::vector<std::string> Messages;
    std::string Status;
    TAffineVector Moved;  // where point 0's copy went
  };
  for (const Case& c : std::vector<Case>{
           {"along Z", {0}, {{2, 1.5f}}, true, 3, {}, "", {0, 0, 1.5f}},
           {"camera vector", {0, 1}, {{3, 2}}, true, 4, {}, "", {0, 0, -2}},
           {"camera vector blocked", {0}, {{4, 2}}, true, 3, {}, "", {0, 0, -2}},
           // A zero distance asks again.
           {"zero distance",
            {0},
            {{0, 0}, {0, -1}},
            true,
            3,
            {"Error! Contour distance = 0."},
            "",
            {-1, 0, 0}},
           {"blocked to nothing", {0}, {{6, 1}}, true, 0, {"Error! VectorLength = 0"}, "", {}},
           {"no camera", {0}, {{3, 1}}, false, 0, {"Error! VectorLength = 0"}, "", {}},
           {"no border", {}, {{2, 1}}, true, 0, {}, "The selected triangles have no border.", {}},
           {"cancelled", {0}, {}, true, 0, {}, "", {}},
       }) {
    SCOPED_TRACE(c.Name);
    Load({trigfix::Quad(), trigfix::Quad("Other")});
    Select(c.Selected);
    Messages.clear();
    Status[3].clear();
    Host.Answers.clear();
    Host.Asked.clear();
    for (const auto& [Choice, Distance] : c.Answers) Contour(Choice, Distance);
    HasCamera = c.HasCamera;
    EXPECT_EQ(Ed.BuildContourCommand(), c.Result);
    EXPECT_EQ(Host.Asked.size(), std::max<size_t>(1, c.Answers.size()));
    EXPECT_EQ(Host.Asked[0].Caption, "Choose direction for moving");
    EXPECT_EQ(Messages, c.Messages);
    EXPECT_EQ(Status[3], c.Status);
    if (c.Result > 0) fixtures::ExpectNear(Cur().Points[4].Position(), c.Moved);
    ExpectUndo(c.Result > 0 ? "Build a contour" : "", 4 + static_cast<size_t>(c.Result),
               2 + 2 * static_cast<size_t>(c.Result));
  }
  // The choice and the distance are kept for the next use (the last one was cancelled).
  EXPECT_EQ(Ed.ContourDirection, 2);
  EXPECT_EQ(Ed.ContourDistance, 1.0f);
}

// The insert-mode clicks: a split takes its undo point right before it changes the model; a
// refused one leaves none.
TEST_F(SplitCommandsTest, InsertModeSplits) {
  struct Case {
    const char* Name;
    std::function<bool(TMsEdit&, TUndoPointOnce&)> Click;
    bool Splits;
    size_t Points, Triangles;
  };
  for (const Case& c : std::vector<Case>{
           {"two-way with the neighbour",
            [](TMsEdit&E, TUndoPointOnce&U) {
              return E.SubdivideTriangleBy2AtPoint(0, {0.5f, 0.5f, 0}, true, false, U);
            },
            true, 5, 4},
           {"two-way with nothing to snap to",
            [](TMsEdit&E, TUndoPointOnce&U) {
              return E.SubdivideTriangleBy2AtPoint(0, {0.5f, -0.1f, 0}, true, true, U);
            },
            false, 4, 2},
           {"three-way on the grid",
            [](TMsEdit&E, TUndoPointOnce&U) {
              return E.SubdivideTriangleBy3AtPoint(0, {0.72f, 0.31f, 0}, true, true, 0.25f, U);
            },
            true, 5, 4},
           {"three-way off the grid",
            [](TMsEdit&E, TUndoPointOnce&U) {
              return E.SubdivideTriangleBy3AtPoint(0, {0.9f, 0.1f, 0}, true, true, 1, U);
            },
            false, 4, 2},
       }) {
    SCOPED_TRACE(c.Name);
    Load({trigfix::Quad(), trigfix::Quad("Other")});
    TUndoPointOnce Once(&Undo, "Subdivide by mouse");
    EXPECT_EQ(c.Click(Ed, Once), c.Splits);
    EXPECT_EQ(Once.Added(), c.Splits);
    ExpectUndo(c.Splits ? "Subdivide by mouse" : "", c.Points, c.Triangles);
  }
  // The grid point of the three-way split, moved to the end of the list.
  Load({trigfix::Quad(), trigfix::Quad("Other")});
  TUndoPointOnce Once(&Undo, "Subdivide by mouse");
  ASSERT_TRUE(Ed.SubdivideTriangleBy3AtPoint(0, {0.72f, 0.31f, 0}, true, true, 0.25f, Once));
  EXPECT_EQ(Cur().Points[4].Position(), (TAffineVector{0.75f, 0.25f, 0}));
  EXPECT_EQ(Points(Trigs()[0]), (std::array<int32_t, 3>{0, 2, 3}));
}

}  // namespace
