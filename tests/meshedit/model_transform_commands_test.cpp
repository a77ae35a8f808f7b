/*
 * Tests the whole-model commands that scale, move, rotate, re-axis and centre the meshes. A table
 * case sets up the dialog answers, runs one command on the editor, delivers the document's changes
 * and compares one point of each of three meshes with positions worked out by hand. An accepted
 * command must leave a single undo point whose step brings the old positions back; a refused or
 * cancelled one must leave the points and the undo list untouched. Further tests cover the two
 * scaling dialogs, a model with too few points and the skeleton's keys.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "trig_test_meshes.h"

namespace {

using fixtures::ExpectNear;

TMeshA OnePoint(const std::string& Name, const TAffineVector& P, bool Visible) {
  TMeshA m;
  m.Name = Name;
  m.Visible = Visible;
  m.Points = {fixtures::Point(P[0], P[1], P[2])};
  return m;
}

// The current mesh is the unit square "Quad" in z = 0; "Far" is the visible point (9, 0, 2),
// "Hidden" the invisible point (1, 4, -4). The box of all points is (0, 0, -4)..(9, 4, 2), its
// middle (4.5, 2, -1); the mean of all points is (2, 1, -1/3).
class ModelTransformCommandTest : public trigfix::TrigCommandTest {
 protected:
  void SetUp() override {
    TrigCommandTest::SetUp();
    Load(
        {trigfix::Quad(), OnePoint("Far", {9, 0, 2}, true), OnePoint("Hidden", {1, 4, -4}, false)});
    Doc.EmitChanges();
  }
  TAffineVector P(size_t Mesh, size_t Point) const {
    return Doc.MeshA1[Mesh].Points[Point].Position();
  }
  // Queues the answer for a dialog the host shows. With nothing queued, as in the MoveCancelled
  // case, the dialog counts as cancelled.
  void Answer(const TAffineVector& V) {
    TFakeHost::TAnswer A;
    A.Vector = V;
    Host.Answers.push_back(A);
  }
  void UndoOnce() {
    ASSERT_TRUE(Undo.UndoStep());
    Ed.UpdateMeshes(false);
    Ed.UpdateGroups();
    Ed.SyncronizeMeshToPoints(Doc.MeshCur);
  }
};

// What a case may set before its command runs.
struct TCaseContext {
  // References into the running fixture. The cases are built before a fixture exists, so their
  // lambdas cannot capture its members and get them through this struct instead.
  TDocument& Doc;
  TFakeHost& Host;
  bool& Shift;
  float& ValueAnswer;
  int32_t& RadioAnswer;
  bool& RadioOk;
  bool& DialogOk;
};

struct StepCase {
  const char* Name;
  // May be null, as in cases that need no setup; the test checks it first, because calling an
  // empty std::function throws.
  std::function<void(TCaseContext&)> Prepare;
  std::function<void(TMsEdit&)> Run;
  const char* Caption;                 // nullptr: refused, no undo point and no change
  TAffineVector Corner2, Far, Hidden;  // Quad's point 2 (1, 1, 0) and the two points after
  int Beeps = 0;
  const char* Status = "";
};

// googletest finds this by argument-dependent lookup and prints the case's name; without it the
// parameter would be dumped as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.Name;
}

class ModelTransformStep : public ModelTransformCommandTest,
                           public ::testing::WithParamInterface<StepCase> {};

TEST_P(ModelTransformStep, OneUndoStepOrNone) {
  const StepCase& c = GetParam();
  TCaseContext Context{Doc, Host, Shift, ValueAnswer, RadioAnswer, RadioOk, DialogOk};
  if (c.Prepare) c.Prepare(Context);
  Beeps.Count = 0;
  c.Run(Ed);
  Doc.EmitChanges();
  EXPECT_EQ(Beeps.Count, c.Beeps);
  EXPECT_EQ(Status[3], c.Status);
  // A refused case ends inside this branch, so its expected positions are not read; the points are
  // compared exactly, because they must not have been touched.
  if (!c.Caption) {
    EXPECT_EQ(UndoPoints(), 0u);
    EXPECT_EQ(P(0, 2), (TAffineVector{1, 1, 0}));
    EXPECT_EQ(P(1, 0), (TAffineVector{9, 0, 2}));
    EXPECT_EQ(P(2, 0), (TAffineVector{1, 4, -4}));
    return;
  }
  ASSERT_EQ(UndoPoints(), 1u);
  EXPECT_EQ(Undo1, (TUndoMenuItem{true, std::string("Undo ") + c.Caption}));
  // Compared with a tolerance because the commands compute in floating point; after undo the
  // comparison is exact, since the old values must come back unchanged.
  ExpectNear(P(0, 2), c.Corner2);
  ExpectNear(P(1, 0), c.Far);
  ExpectNear(P(2, 0), c.Hidden);
  ExpectInvariants("after the command");
  UndoOnce();
  ExpectInvariants("after undo");
  EXPECT_EQ(P(0, 2), (TAffineVector{1, 1, 0}));
  EXPECT_EQ(P(1, 0), (TAffineVector{9, 0, 2}));
  EXPECT_EQ(P(2, 0), (TAffineVector{1, 4, -4}));
}

using C = TCaseContext;
TFakeHost::TAnswer Combos(int32_t X, int32_t Y, int32_t Z) {
  TFakeHost::TAnswer A;
  A.Index = X;
  A.Index2 = Y;
  A.Index3 = Z;
  return A;
}
// Choice 1 on an axis subtracts the box's maximum. For the three meshes together that is (9, 4,
// 2), so the quad's corner (1, 1, 0) goes to (-8, -3, -2).
const TFakeHost::TAnswer ByUp = Combos(1, 1, 1);
void AnswerVector(C& c, const TAffineVector& V) {
  TFakeHost::TAnswer A;
  A.Vector = V;
  c.Host.Answers.push_back(A);
}
void MakeQuadProxy(C& c) {
  c.Doc.MeshA1[0].MeshType = mtProxy;
}
// Argument 0 asks for one factor, answered by ValueAnswer; argument 1 asks for three, answered
// from the host's queue.
const auto Scale = [](TMsEdit& E) { E.ScaleMenuClick(0); };
const auto ScaleXYZ = [](TMsEdit& E) { E.ScaleMenuClick(1); };
const auto Move = [](TMsEdit& E) { E.MoveMenuClick(); };
const auto Rotate = [](TMsEdit& E) { E.RotateMenuClick(); };
const auto ChangeAxis = [](TMsEdit& E) { E.ModelChangeAxis(); };
const auto CentreMenu = [](TMsEdit& E) { E.CentrateMenuClick(); };
const auto CentreButton = [](TMsEdit& E) { E.CentrateCommand(); };
// Fills the position fields of refused cases, where they are not compared.
const TAffineVector None{};

INSTANTIATE_TEST_SUITE_P(
    Commands, ModelTransformStep,
    ::testing::Values(
        // Scaling doubles the distances from the box's middle (4.5, 2, -1).
        StepCase{"Scale",
                 [](C& c) { c.ValueAnswer = 2; },
                 Scale,
                 "Scale model",
                 {-2.5f, 0, 1},
                 {13.5f, -2, 5},
                 {-2.5f, 6, -7}},
        StepCase{"ScaleXYZ",
                 [](C& c) {
                   AnswerVector(c, {2, 1, 1});
                 },
                 ScaleXYZ,
                 "Scale model",
                 {-2.5f, 1, 0},
                 {13.5f, 0, 2},
                 {-2.5f, 4, -4}},
        StepCase{"Move",
                 [](C& c) {
                   AnswerVector(c, {1, 2, 3});
                 },
                 Move,
                 "Move model",
                 {2, 3, 3},
                 {10, 2, 5},
                 {2, 6, -1}},
        // 90 degrees about Z, (x, y) -> (y, -x) about the pivot: the box's middle, the mean
        // of all points, the work point (5, 5, 0) with "point" checked.
        StepCase{"RotateAboutBox",
                 [](C& c) {
                   // From the middle (4.5, 2) the corner (1, 1) lies at (-3.5, -1), which turns to
                   // (-1, 3.5) and lands on (3.5, 5.5).
                   AnswerVector(c, {0, 0, 90});
                 },
                 Rotate,
                 "Rotate model",
                 {3.5f, 5.5f, 0},
                 {2.5f, -2.5f, 2},
                 {6.5f, 5.5f, -4}},
        StepCase{"RotateAboutMean",
                 [](C& c) {
                   AnswerVector(c, {0, 0, 90});
                   // The pivot moves to the mean (2, 1): the corner's offset (-1, 0) turns to (0,
                   // 1), so it lands on (2, 2).
                   c.Host.CenterOfMass = true;
                 },
                 Rotate,
                 "Rotate model",
                 {2, 2, 0},
                 {1, -6, 2},
                 {5, 2, -4}},
        StepCase{"RotateAboutWorkPoint",
                 [](C& c) {
                   AnswerVector(c, {0, 0, 90});
                   // Set as well to show that the work point takes precedence: the offset (-4, -4)
                   // from (5, 5) turns to (-4, 4), giving (1, 9) and not the mean's (2, 2).
                   c.Host.CenterOfMass = true;
                   c.Doc.WorkPoint.RotateAround = true;
                   c.Doc.WorkPoint.Position = {5, 5, 0};
                 },
                 Rotate,
                 "Rotate model",
                 {1, 9, 0},
                 {0, 1, 2},
                 {4, 9, -4}},
        // X -90 degrees: (x, y, z) -> (x, z, -y).
        StepCase{"ChangeAxis",
                 [](C& c) { c.RadioAnswer = 1; },
                 ChangeAxis,
                 "Mirror points",
                 {1, 0, -1},
                 {9, 2, 0},
                 {1, -4, -4}},
        // "by up" on every axis: the box's maximum goes to 0. The menu takes every mesh, the
        // button with Shift the visible ones, the button alone the current mesh.
        StepCase{"CentreMenu",
                 [](C& c) { c.Host.Answers.push_back(ByUp); },
                 CentreMenu,
                 "Centrate all meshes",
                 {-8, -3, -2},
                 {0, -4, 0},
                 {-8, 0, -6}},
        StepCase{"CentreButtonShift",
                 [](C& c) {
                   c.Host.Answers.push_back(ByUp);
                   // The hidden mesh stays out of the box as well as out of the move: the maximum
                   // is (9, 1, 2), not (9, 4, 2), so the corner goes to (-8, 0, -2).
                   c.Shift = true;
                 },
                 CentreButton,
                 "Centrate all meshes",
                 {-8, 0, -2},
                 {0, -1, 0},
                 {1, 4, -4}},
        StepCase{"CentreButton",
                 [](C& c) { c.Host.Answers.push_back(ByUp); },
                 CentreButton,
                 "Centrate mesh",
                 {0, 0, 0},
                 {9, 0, 2},
                 {1, 4, -4}},
        // The menu's centring takes a current proxy mesh as any other.
        StepCase{"CentreMenuOverProxy",
                 [](C& c) {
                   c.Host.Answers.push_back(ByUp);
                   MakeQuadProxy(c);
                 },
                 CentreMenu,
                 "Centrate all meshes",
                 {-8, -3, -2},
                 {0, -4, 0},
                 {-8, 0, -6}},

        // Refusals and cancelled dialogs.
        StepCase{"NullMoveBeeps",
                 [](C& c) {
                   // An accepted dialog with a zero vector, unlike the silent cancel in the next
                   // case: nothing would move, so it beeps and leaves no undo point.
                   AnswerVector(c, {0, 0, 0});
                 },
                 Move, nullptr, None, None, None, 1},
        StepCase{"MoveCancelled", nullptr, Move, nullptr, None, None, None},
        StepCase{"ScaleCancelled", [](C& c) { c.DialogOk = false; }, Scale, nullptr, None, None,
                 None},
        StepCase{"ScaleXYZCancelled", nullptr, ScaleXYZ, nullptr, None, None, None},
        StepCase{"RotateCancelled", nullptr, Rotate, nullptr, None, None, None},
        StepCase{"ChangeAxisCancelled", [](C& c) { c.RadioOk = false; }, ChangeAxis, nullptr, None,
                 None, None},
        StepCase{"CentreCancelledBeeps", nullptr, CentreMenu, nullptr, None, None, None, 1},
        StepCase{"CentreCombinationRefused",
                 [](C& c) { c.Host.Answers.push_back(Combos(0, 1, 2)); }, CentreMenu, nullptr, None,
                 None, None, 1},
        StepCase{"ProxyScale",
                 [](C& c) {
                   // A valid factor is supplied so that the refusal comes from the proxy and not
                   // from a missing answer; the move and rotate cases below do the same.
                   c.ValueAnswer = 2;
                   MakeQuadProxy(c);
                 },
                 Scale, nullptr, None, None, None},
        StepCase{"ProxyMove",
                 [](C& c) {
                   AnswerVector(c, {1, 2, 3});
                   MakeQuadProxy(c);
                 },
                 Move, nullptr, None, None, None},
        StepCase{"ProxyRotate",
                 [](C& c) {
                   AnswerVector(c, {0, 0, 90});
                   MakeQuadProxy(c);
                 },
                 Rotate, nullptr, None, None, None},
        StepCase{"ProxyChangeAxis", MakeQuadProxy, ChangeAxis, nullptr, None, None, None},
        StepCase{"ProxyCentreButton",
                 [](C& c) {
                   c.Host.Answers.push_back(ByUp);
                   MakeQuadProxy(c);
                 },
                 CentreButton, nullptr, None, None, None, 1,
                 "Centration for the proxy doesn't supported."}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ModelTransformCommandTest, ScaleItemsAskOneFactorOrThree) {
  ValueAnswer = 3;
  Ed.ScaleMenuClick(0);
  EXPECT_EQ(AskedCaption, "Scale all meshes");
  EXPECT_TRUE(Host.Asked.empty());
  // The single factor is stored for the three axes; the empty Asked list above shows that this
  // dialog does not go through the host's queue.
  EXPECT_EQ(Ed.ModelScaleFactors, (TAffineVector{3, 3, 3}));
  Answer(TAffineVector{2, 1, 1});
  Ed.ScaleMenuClick(1);
  ASSERT_EQ(Host.Asked.size(), 1u);
  EXPECT_EQ(Host.Asked[0].Caption, "Scale all meshes");
  EXPECT_EQ(Host.Asked[0].Prompt, "Scele by X, Y, Z");
  EXPECT_EQ(UndoPoints(), 2u);
}

TEST_F(ModelTransformCommandTest, RotatingFewerThanTwoPointsBeeps) {
  Load({OnePoint("Dot", {1, 2, 3}, true)});
  // A usable angle is given, so the single point is what causes the refusal.
  Answer(TAffineVector{0, 0, 90});
  Ed.RotateMenuClick();
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(UndoPoints(), 0u);
  EXPECT_EQ(P(0, 0), (TAffineVector{1, 2, 3}));
}

TEST_F(ModelTransformCommandTest, ChangeAxisTurnsTheSkeletonsRootKeysAndRefreshesTheBones) {
  // Hip has parent -1 and is the root; Leg hangs on it. Turning the root's key carries its child
  // along, so Leg's key, equal to Hip's at the start, must stay (1, 2, 3).
  Doc.SkelBones = {{"Hip", 0, -1, "", 0}, {"Leg", 1, 0, "", 0}};
  TSkelAnim Anim = NewSkelAnim("Run");
  Anim.Frames.assign(1, TAniFrames(2, TAniFrame{{1, 2, 3}, {0, 0, 0}}));
  Doc.SkelAnims = {Anim};
  RadioAnswer = 4;  // Z +90 degrees: (x, y, z) -> (-y, x, z)
  Ed.ModelChangeAxis();
  EXPECT_EQ(Ed.ModelChangeAxisChoice, 4);
  ExpectNear(Doc.SkelAnims[0].Frames[0][0].Position, {-2, 1, 3});
  EXPECT_EQ(Doc.SkelAnims[0].Frames[0][1].Position, (TAffineVector{1, 2, 3}));
  EXPECT_TRUE(Changed(TChanges(TChange::Skeleton) | TChange::RebuildAll));
  ASSERT_EQ(AskedItems.size(), 6u);
  EXPECT_EQ(AskedCaption, "Model points reposition");
  // The two escaped bytes are the degree sign in UTF-8. The item's place in the list, 1, is the
  // answer that the ChangeAxis case gives.
  EXPECT_EQ(AskedItems[1], "Rotate by X to -90\xC2\xB0 ( default )");
}

}  // namespace
