/*
 * Checks the stepped move, scale and rotate calls by running them on a small three-mesh document
 * and reading back the points, the display lists, the undo list and the recorded changes. A step
 * goes from a pending vector through TStepTransforms to the selected points, to whole meshes, to a
 * morph frame or to the host's texture calls, depending on scope and page. The fixture supplies
 * the clock, and steps closer together than the guard time are dropped, so a test must move the
 * time on between two steps that should both run. Refused steps show up as a beep without an undo
 * entry.
 */
#include "meshedit/step_transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "../stepped_time.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/document.h"
#include "model/model_state.h"
#include "model/undo_history.h"

namespace {

void ExpectNear(const TAffineVector& A, const TAffineVector& B, float Tol = 1e-5f) {
  for (size_t C = 0; C < 3; ++C) EXPECT_NEAR(A[C], B[C], Tol) << "component " << C;
}

// The points zigzag along X: (0, 0), (1, 1), (2, 0), (3, 1), all at height Z. The expected values
// in the tests are worked out from these places.
TMeshA Strip(const std::string& Name, float Z, bool Visible) {
  TMeshA M;
  M.Name = Name;
  M.Visible = Visible;
  for (int I = 0; I < 4; ++I)
    M.Points.push_back(fixtures::Point(static_cast<float>(I), static_cast<float>(I % 2), Z));
  M.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 1, 2), fixtures::Trig(1, 3, 2)}));
  return M;
}

class StepTransformsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two visible meshes and a hidden one let the scope tests tell the current mesh, the visible
    // meshes and the whole model apart.
    Doc.MeshA1 = {Strip("A", 0, true), Strip("B", 5, true), Strip("C", 9, false)};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Ed.Markers = {&Positions, &Colors};
    Ed.Lists = &Lists;
    Lists.Points.Markers = Ed.Markers;
    Undo.Markers = Ed.Markers;
    // The lists' current rows are the guard's mesh and face group.
    Ed.UpdateMeshes(false);
    Ed.UpdateGroups();
    Ed.SyncronizeMeshToPoints(0);
    // The list's row count must equal the number of displayed positions, or a step is refused with
    // a beep.
    Lists.Points.SetCount(Positions.Count());
    S.UseTimeSource(Time);
    // Flushes the changes recorded during setup, so that a test sees only those of its own steps.
    Doc.EmitChanges();
  }

  void Select(std::initializer_list<int> Points) {
    for (int P : Points) Doc.MeshA1[0].Points[static_cast<size_t>(P)].Selected = 1;
  }
  TAffineVector Point(int Mesh, int I) const {
    return Doc.MeshA1[static_cast<size_t>(Mesh)].Points[static_cast<size_t>(I)].Position();
  }
  // The next step comes 100 ms later, well after the 50 ms guard.
  void Later() { Now += 100; }

  // The host answers from the fixture's fields.
  struct THost : TFakeHost {
    // Only stores the reference: the fixture's members declared after Host are not constructed yet
    // at this point.
    explicit THost(StepTransformsTest& Fixture) : F(Fixture) {}
    StepTransformsTest& F;
    void ShowMessage(const std::string& M) override { F.Messages.push_back(M); }
    TEditorPage CurrentPage() const override {
      return F.MorphPage ? TEditorPage::Morph : TEditorPage::Model;
    }
    bool MorphFrameSelected() const override { return true; }
    bool MorphDragTarget(bool, TMorphDragTarget& T) override {
      T.Positions = F.Frame;
      // Moved vertices come back through this callback, which is how a test sees them in Frame.
      T.Store = [this](int32_t I, const TAffineVector& P) { F.Frame[static_cast<size_t>(I)] = P; };
      return true;
    }
    uint8_t CurrentEditScope() const override { return F.Scope; }
    bool RotateAroundCenterOfMass() const override { return F.CentreOfMass; }
    bool MoveTexturePoints(QPoint D, float Scale, int32_t Index, bool& First) override {
      // The calls are kept as text so that a whole sequence can be compared at once.
      // std::to_string prints a float with six decimals, so 0.00001 reads 0.000010.
      F.TxCalls.push_back("move " + std::to_string(D.x()) + " " + std::to_string(D.y()) + " " +
                          std::to_string(Scale) + " " + std::to_string(Index) +
                          (First ? " first-set" : ""));
      return true;
    }
    bool ScaleTexturePoints(QPoint A, QPoint B, float Scale, bool&) override {
      F.TxCalls.push_back("scale " + std::to_string(B.x() - A.x()) + " " +
                          std::to_string(B.y() - A.y()) + " " + std::to_string(Scale));
      return true;
    }
    bool RotateTexturePoints(QPoint, QPoint B, float, bool&) override {
      F.TxCalls.push_back("rotate " + std::to_string(B.x()));
      return true;
    }
  };
  // Whether the steps since the last call recorded all of the change bits.
  bool Changed(TChanges Bits) {
    // True only when all the asked bits are pending; one missing bit gives false. The changes are
    // flushed either way, so a second call looks at later steps only.
    const bool All = (Doc.Pending() & Bits) == Bits;
    Doc.EmitChanges();
    return All;
  }

  TDocument Doc;
  THost Host{*this};
  TMsEdit Ed{Doc, Host};
  TStepTransforms S{Ed};
  TUndoA& Undo = Doc.Undo;
  TModelLists Lists{Doc};
  TAffineVectorList Positions;
  TVectorList Colors;
  uint8_t Scope = 0;
  uint32_t Now = 1000;
  // Holds the address of Now, so adding to Now moves the clock that the steps read.
  TSteppedTime Time{&Now};
  TAffineVector& WorkPoint = Doc.WorkPoint.Position;
  TMatrix& Axes = Doc.WorkPoint.Rotation;
  bool CentreOfMass = false, MorphPage = false;
  std::vector<TAffineVector> Frame;
  std::vector<std::string> Messages, TxCalls;
  fixtures::BeepCounter Beeps;
};

TEST_F(StepTransformsTest, MoveByTheStepWorldOrAlongTheWorkAxes) {
  Select({1, 2});
  TAffineVector Pending{10, 0, 0};  // Shift + Up in the X edit
  // Axis -1 moves by the pending vector; an axis from 0 up puts that coordinate at the second
  // argument instead. Point 1 goes from x = 1 to 11.
  S.MoveAll(-1, 0, Pending, false);
  ExpectNear(Point(0, 1), {11, 1, 0});
  ExpectNear(Positions[2], {12, 0, 0});
  ExpectNear(Point(0, 0), {0, 0, 0});
  ASSERT_EQ(Undo.UndoItems().size(), 1u);
  EXPECT_EQ(Undo.UndoItems()[0].Caption, "Move all selected points");
  // A step that was applied is used up.
  ExpectNear(Pending, {0, 0, 0});
  // Moving points of the current mesh must not ask for the other meshes' display to be rebuilt.
  EXPECT_FALSE(Doc.Pending().testFlag(TChange::RebuildPassive));
  EXPECT_TRUE(Changed(TChanges(TChange::RedrawPoints) | TChange::RebuildCurrent));
  // Along the work axes, turned a quarter about Z (with some scale, which is dropped).
  Later();
  // Row 0 is the work X axis in world space. Its length 3 is dropped, so a step of 10 adds 10 to
  // world Y (1 + 10 = 11), and the offset in row 3 has no part in a relative move.
  Axes[0] = {0, 3, 0, 0};
  Axes[1] = {-3, 0, 0, 0};
  Axes[3] = {7, 7, 7, 1};
  Pending = {10, 0, 0};
  S.MoveAll(-1, 0, Pending, true);
  ExpectNear(Point(0, 1), {11, 11, 0});
}

TEST_F(StepTransformsTest, StepsLessThan50msApartAreDropped) {
  Select({1});
  TAffineVector Pending{1, 0, 0};
  S.MoveAll(-1, 0, Pending, false);
  Now += 30;
  Pending = {1, 0, 0};
  S.MoveAll(-1, 0, Pending, false);
  ExpectNear(Point(0, 1), {2, 1, 0});
  Now += 30;  // 60 ms after the step that ran
  // Pending is not set again here: the dropped step left its 1 in place, and this call applies it
  // (2 + 1 = 3). The guard counts from the last step that ran, so a dropped one does not extend
  // the wait.
  S.MoveAll(-1, 0, Pending, false);
  ExpectNear(Point(0, 1), {3, 1, 0});
  EXPECT_EQ(Undo.UndoItems().size(), 2u);
  EXPECT_EQ(Beeps.Count, 0);
}

TEST_F(StepTransformsTest, SetByPutsOneCoordinateWorldOrInTheAxesFrame) {
  Select({0, 3});
  TAffineVector Pending{0, 0, 0};
  S.MoveAll(1, 5, Pending, false);
  ExpectNear(Point(0, 0), {0, 5, 0});
  ExpectNear(Point(0, 3), {3, 5, 0});
  // In the frame turned a quarter about Z round the work point (1, 1, 0): its Y is world -X.
  Later();
  WorkPoint = {1, 1, 0};
  Axes[0] = {0, 1, 0, 0};
  Axes[1] = {-1, 0, 0, 0};
  // Local Y = 2 lies two units along world -X from the work point, so x = 1 - 2 = -1. World Y is
  // the frame's X here and keeps its 5.
  S.MoveAll(1, 2, Pending, true);
  ExpectNear(Point(0, 0), {-1, 5, 0});
  ExpectNear(Point(0, 3), {-1, 5, 0});
}

struct FactorCase {
  float Step;
  float Factor;
};

TEST_F(StepTransformsTest, ScaleStepFactorTable) {
  // Steps above 10 or below 0.01 take the factor of the nearest limit. A negative step gives the
  // reciprocal, so a step up and a step down cancel out.
  const std::vector<FactorCase> Cases = {
      {10, 1.4142135f},    {100, 1.4142135f},    {1, 1.0905077f},      {0.1f, 1.0218972f},
      {0.01f, 1.0054299f}, {0.001f, 1.0054299f}, {-1, 1 / 1.0905077f}, {-10, 1 / 1.4142135f}};
  for (const FactorCase& C : Cases)
    EXPECT_FLOAT_EQ(TStepTransforms::ScaleStepFactor(C.Step), C.Factor) << C.Step;
  EXPECT_EQ(Beeps.Count, 0);
  // A zero step has no direction: the factor 1 leaves the size alone and the beep reports it.
  EXPECT_EQ(TStepTransforms::ScaleStepFactor(0), 1);
  EXPECT_EQ(Beeps.Count, 1);
  // 2, 8, 32 and 128 steps of the modifier steps double a size.
  for (const auto& [Step, Steps] : {std::pair{10.0f, 2}, {1.0f, 8}, {0.1f, 32}, {0.01f, 128}})
    EXPECT_NEAR(std::pow(double{TStepTransforms::ScaleStepFactor(Step)}, Steps), 2, 1e-4) << Step;
}

TEST_F(StepTransformsTest, ScaleAWheelStepInYAboutTheBoxCentre) {
  Select({0, 1, 2});  // box y 0..1, centre y 0.5
  TAffineVector Pending{0, 1, 0};
  int32_t Axis = 1;
  S.ScaleAll(Pending, Axis, false, false, false);
  EXPECT_NEAR(Point(0, 1)[1], 0.5f + 0.5f * 1.0905077f, 1e-6f);
  EXPECT_NEAR(Point(0, 0)[1], 0.5f - 0.5f * 1.0905077f, 1e-6f);
  EXPECT_EQ(Point(0, 1)[0], 1);
  // The axis is used up along with the step, so the caller must set it again before the next
  // scale.
  EXPECT_EQ(Axis, -1);
  EXPECT_EQ(Undo.UndoItems().back().Caption, "Scale selected points");
  // A repeat takes the values themselves.
  Later();
  Pending = {2, 0, 0};
  Axis = 0;
  S.ScaleAll(Pending, Axis, true, false, false);
  // The box spans x 0..2 with its centre at 1, so factor 2 takes x = 2 to 1 + 1 * 2 = 3. The y
  // value is the one left by the first scale.
  ExpectNear(Point(0, 2), {3, 0.5f - 0.5f * 1.0905077f, 0});
  // Axis -1: nothing.
  Later();
  S.ScaleAll(Pending, Axis, false, false, false);
  EXPECT_EQ(Undo.UndoItems().size(), 2u);
}

TEST_F(StepTransformsTest, ScaleOfOnePointNeedsTheWorkPointAsPivot) {
  Select({3});
  TAffineVector Pending{1, 1, 1};
  int32_t Axis = 3;
  // The box of a single point has its centre on that point, so scaling about it could move
  // nothing; the step is refused before an undo point is taken.
  S.ScaleAll(Pending, Axis, true, false, false);
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_TRUE(Undo.UndoItems().empty());
  Later();
  Pending = {2, 2, 2};
  Axis = 3;
  WorkPoint = {1, 1, 1};
  S.ScaleAll(Pending, Axis, true, true, false);
  // Axis 3 scales all three coordinates. From the work point (1, 1, 1) the offset (2, 0, -1)
  // doubles to (4, 0, -2).
  ExpectNear(Point(0, 3), {5, 1, -1});
}

TEST_F(StepTransformsTest, RotateAQuarterAboutZ) {
  Select({0, 2});  // pivot: the box centre (1, 0, 0); point 2 sits at (1, 0, 0) from it
  TAffineVector Pending{0, 0, 90};
  S.RotateAll(Pending, false, false);
  // A positive angle turns clockwise seen from +Z: the offset (1, 0, 0) becomes (0, -1, 0).
  ExpectNear(Point(0, 2), {1, -1, 0});
  ExpectNear(Point(0, 0), {1, 1, 0});
  EXPECT_EQ(Undo.UndoItems().back().Caption, "Rotate all selected points");
  ExpectNear(Pending, {0, 0, 0});
  // One target is too few.
  Later();
  Doc.MeshA1[0].Points[0].Selected = 0;
  Pending = {0, 0, 90};
  S.RotateAll(Pending, false, false);
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(Undo.UndoItems().size(), 1u);
}

TEST_F(StepTransformsTest, RotateAroundTheMeanWithTheCentreOfMassOption) {
  Select({0, 1, 2});  // mean (1, 1/3, 0); box centre (1, 0.5, 0)
  CentreOfMass = true;
  TAffineVector Pending{0, 0, 180};
  S.RotateAll(Pending, false, false);
  // The point lies 2/3 above the mean, so half a turn puts it at 1/3 - 2/3 = -1/3. About the box
  // centre it would land on 0.
  ExpectNear(Point(0, 1), {1, -1.0f / 3, 0});
}

TEST_F(StepTransformsTest, VisibleMeshesMoveWholeAndRebuildThePassiveDisplay) {
  // No point is selected: scope 1 moves the visible meshes whole, and scope 2 below takes in the
  // hidden one too.
  Scope = 1;
  TAffineVector Pending{0, 0, 1};
  S.MoveAll(-1, 0, Pending, false);
  ExpectNear(Point(0, 0), {0, 0, 1});
  ExpectNear(Positions[0], {0, 0, 1});
  ExpectNear(Point(1, 3), {3, 1, 6});
  ExpectNear(Point(2, 3), {3, 1, 9});  // hidden
  EXPECT_TRUE(Changed(TChange::RebuildPassive));
  EXPECT_EQ(Undo.UndoItems().back().Caption, "Move selected meshes");
  Later();
  Scope = 2;
  Pending = {0, 0, 0};
  int32_t Axis = 2;
  Pending[2] = 2;
  S.ScaleAll(Pending, Axis, true, true, false);
  EXPECT_EQ(Undo.UndoItems().back().Caption, "Scale model");
  // The hidden mesh missed the move and is still at z = 9, so factor 2 about the work point gives
  // 18.
  ExpectNear(Point(2, 3), {3, 1, 18});
}

TEST_F(StepTransformsTest, RefusalsLeaveTheModelAndTheUndoListAlone) {
  Select({1});
  // The points list out of step with the points display.
  Lists.Points.SetCount(2);
  TAffineVector Pending{1, 0, 0};
  S.MoveAll(-1, 0, Pending, false);
  EXPECT_EQ(Beeps.Count, 1);
  ExpectNear(Point(0, 1), {1, 1, 0});
  EXPECT_TRUE(Undo.UndoItems().empty());
}

TEST_F(StepTransformsTest, TexturePageActsOnTextureCoordinates) {
  S.TexturePage = true;
  TAffineVector Pending{0, 0, 1};
  // A Z step has nothing to move in U and V.
  S.MoveAll(-1, 0, Pending, false);
  EXPECT_EQ(Beeps.Count, 1);
  Later();
  S.MoveAll(2, 1, Pending, false);
  EXPECT_EQ(Beeps.Count, 2);
  Later();
  // The host takes whole-number points plus a scale, so 0.1 is sent as 10000 with scale 0.00001.
  // The two refused steps before this one never reach the host.
  Pending = {0.1f, -0.2f, 0};
  S.MoveAll(-1, 0, Pending, false);
  Later();
  Pending = {0, 2, 0};
  int32_t Axis = 1;
  S.ScaleAll(Pending, Axis, true, false, false);
  Later();
  Pending = {0, 0, 90};
  S.RotateAll(Pending, false, false);
  // The scale call carries each factor times 10000, with 1 for the untouched U. The rotation
  // carries the angle in radians times 10000, negated: 90 degrees is 1.5708.
  const std::vector<std::string> Expected = {"move 10000 -20000 0.000010 -1",
                                             "scale 10000 20000 -0.000100", "rotate -15708"};
  EXPECT_EQ(TxCalls, Expected);
  // The points stay where they were; the morph page brings the panels back to 3D: the marked
  // vertices of the frame move.
  ExpectNear(Point(0, 1), {1, 1, 0});
  MorphPage = true;
  Frame = {{1, 1, 0}, {5, 5, 5}};
  // The marks go by vertex index, so only the first vertex of Frame may move.
  Doc.MorphSel = {true, false};
  Later();
  Pending = {1, 0, 0};
  S.MoveAll(-1, 0, Pending, false);
  ExpectNear(Frame[0], {2, 1, 0});
  ExpectNear(Frame[1], {5, 5, 5});
  ExpectNear(Point(0, 1), {1, 1, 0});
}

}  // namespace
