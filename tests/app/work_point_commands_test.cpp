// The work point's and the camera focus's commands, driven through a fake host: placing,
// the live dialogs with their preview, the clipboard, the axis commands, MEM1 and the history.
#include "app/work_point_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/geometry_3d.h"
#include "common/vector_text_forms.h"
#include "engine/vector_geometry.h"
#include "meshedit/command_runner.h"
#include "model/work_point_state.h"

namespace {

TPointA Point(float X, float Y, float Z, bool Selected) {
  TPointA P;
  P.SetPosition({X, Y, Z});
  P.Selected = Selected ? 1 : 0;
  return P;
}

// The corners are indices into the mesh's points and are not checked here, which lets SetUp build
// a triangle with a bad corner.
TTrigA Trig(int32_t A, int32_t B, int32_t C, bool Selected) {
  TTrigA T;
  T.P0 = A;
  T.P1 = B;
  T.P2 = C;
  T.Selected = Selected ? 1 : 0;
  return T;
}

void ExpectNear(const TAffineVector& A, const TAffineVector& B, float Tolerance = 1e-5f) {
  for (size_t I = 0; I < 3; ++I) EXPECT_NEAR(A[I], B[I], Tolerance) << "component " << I;
}

// The fixture is the host that the commands talk to. A test sets the fields that the overrides
// answer from, calls a command on C, then reads the document and what the overrides recorded.
// Document changes reach Shown and ShownRotation through the Changed signal, which is sent by
// EndCommand or by a live preview.
class WorkPointCommandsTest : public ::testing::Test, public TEditorHost {
 protected:
  void SetUp() override {
    Doc.WorkPoint = TWorkPointState{};
    // One mesh: four points, two of them selected; one face group of two triangles, the
    // second selected, and one with a corner outside the points.
    TMeshA M;
    M.Points = {Point(0, 0, 0, false), Point(4, 0, 0, true), Point(0, 2, 0, false),
                Point(1, 1, 6, true)};
    TFaceA F;
    F.FgTrig = {Trig(0, 1, 2, false), Trig(1, 2, 3, true), Trig(0, 1, 99, false)};
    M.FaceG.push_back(F);
    Model.MeshA1.push_back(M);
    Model.MeshCur = 0;
    Model.FaceCur = 0;

    // The display follows the work point through the document's change signal.
    QObject::connect(&Doc, &TDocument::Changed, [this](TChanges Changes) {
      // Signals about other changes must not fill Shown, because an empty Shown is how a test
      // proves that the work point was not reported as changed.
      if (!Changes.testFlag(TChange::WorkPoint)) return;
      Shown = Doc.WorkPoint.Position;
      ShownRotation = Doc.WorkPoint.Rotation;
    });
  }

  // ---- The host ----
  bool CameraPositions(TAffineVector& Camera, TAffineVector& Target) override {
    Camera = {0, 0, 0};
    Target = Focus;
    // Target is filled in even when the answer is false, so a command has to look at the result
    // and not at the vector.
    return HasTarget;
  }
  void SetCameraFocus(const TAffineVector& P) override { Focus = P; }
  // Counted apart from SetCameraFocus, because some commands move the focus without refitting.
  void RefitToCamera() override { ++GridRefits; }
  int32_t ActiveViewport() const override { return Viewport; }
  bool TextureViewShown() const override { return TextureView; }
  void ResetActiveView() override { ++ViewResets; }
  bool DisplayedMeshCentre(TAffineVector& P) override {
    P = {7, 8, 9};
    return true;
  }
  void StatusText(int Panel, const std::string& Text) override {
    // Panel must be 0 to 3. The tests read position texts from panel 2 and clipboard errors from
    // panel 3.
    Status[static_cast<size_t>(Panel)] = Text;
  }
  void Beep() override { ++Beeps; }
  bool TestEnter(bool NeedMesh, bool NeedFaceGroup) override {
    // Tests just for an index that is not negative. An index past the end of the model passes
    // here, so the command has to refuse it itself.
    return (!NeedMesh || Model.MeshCur >= 0) && (!NeedFaceGroup || Model.FaceCur >= 0);
  }
  bool SelectedPointsPlaneNormal(TAffineVector& N) override {
    N = PlaneNormal;
    return HasSelection;
  }
  bool SelectedPointsDirection(TAffineVector& D) override {
    D = PointsDirection;
    return HasSelection;
  }
  bool ReadClipboardText(std::string& Text) override {
    // An empty optional stands for a clipboard that holds no text, which differs from one holding
    // an empty string.
    if (!Clipboard) return false;
    Text = *Clipboard;
    return true;
  }
  void WriteClipboardText(const std::string& Text) override { Clipboard = Text; }
  bool ChooseHistoryLine(const std::string& Lines, int32_t& Index) override {
    HistoryLines = Lines;
    // The index is handed over even when the dialog is cancelled, so a command must check the
    // result before using it.
    Index = HistoryChoice;
    return HistoryOk;
  }
  // Without a handler nobody takes the tag, and the command falls through to its beep.
  bool PlaceOtherEditorsTarget(int32_t Tag) override { return OtherTargets && OtherTargets(Tag); }
  bool AskThreeValuesLive(const std::string& Caption, const std::string& Prompt, TAffineVector& V,
                          float Min, float Max) override {
    // A dialog for which the test set no answer counts as cancelled.
    return AskLive && AskLive(Caption, Prompt, V, Min, Max);
  }
  bool AskFocusPosition(TAffineVector& P) override {
    return AskFocusPositionAnswer && AskFocusPositionAnswer(P);
  }

  TAffineVector Axis(size_t I) const { return AffineVectorMake(Doc.WorkPoint.Rotation[I]); }
  // The command runner's part at a command's end: the collected changes reach the display.
  void EndCommand() { Doc.EmitChanges(); }

  // Doc must stay ahead of Model and C: members are initialised in the order of their declaration,
  // and both of these refer to it.
  TDocument Doc;
  TModelState& Model = Doc;
  TWorkPointCommands C{Doc, *this};
  // Stays empty until a work point change is signalled, so "nothing shown" can be told from a
  // position of zero.
  std::optional<TAffineVector> Shown;
  std::optional<TMatrix> ShownRotation;
  TAffineVector Focus{1, 1, 1};
  bool HasTarget = true;
  int GridRefits = 0;
  int32_t Viewport = 0;
  bool TextureView = false;
  int ViewResets = 0;
  std::string Status[4];
  int Beeps = 0;
  TAffineVector PlaneNormal{0, 0, 1};
  TAffineVector PointsDirection{1, 0, 0};
  bool HasSelection = true;
  std::optional<std::string> Clipboard;
  std::string HistoryLines;
  int32_t HistoryChoice = 0;
  bool HistoryOk = true;
  // The dialogs' and the other editors' answers, set by a test.
  std::function<bool(int32_t)> OtherTargets;
  std::function<bool(const std::string&, const std::string&, TAffineVector&, float, float)> AskLive;
  std::function<bool(TAffineVector&)> AskFocusPositionAnswer;
};

// The centre is the middle of the bounding box, not the average of the points. The four points
// span 0 to 4, 0 to 2 and 0 to 6, giving (2, 1, 3), while their average would be (1.25, 0.75,
// 1.5). The two selected points give (2.5, 0.5, 3).
TEST_F(WorkPointCommandsTest, CentresOfTheMeshTheFaceGroupAndTheSelection) {
  struct TCase {
    int32_t Tag;
    TAffineVector Centre;
  } const Cases[] = {
      {0, {2, 1, 3}},        // all points
      {1, {2, 1, 3}},        // all triangles' corners (the bad corner skipped)
      {2, {2.5f, 0.5f, 3}},  // points 1 and 3
      {3, {2, 1, 3}},        // the corners of the selected triangle: points 1, 2, 3
  };
  for (const TCase& T : Cases) {
    // Three of the four tags expect the same centre, so the position is spoiled before each call.
    // Otherwise a command that did nothing would pass on the result of the one before.
    Doc.WorkPoint.Position = {-1, -1, -1};
    C.Setonselectedpointscenter1Click(T.Tag);
    EXPECT_EQ(Doc.WorkPoint.Position, T.Centre) << T.Tag;
    EndCommand();
    EXPECT_EQ(Shown, T.Centre);
    EXPECT_EQ(Status[2], UserPointPosText(T.Centre));
  }
}

TEST_F(WorkPointCommandsTest, NothingSelectedOrNoMeshLeavesTheWorkPoint) {
  for (TPointA& P : Model.MeshA1[0].Points) P.Selected = 0;
  for (TTrigA& T : Model.MeshA1[0].FaceG[0].FgTrig) T.Selected = 0;
  Doc.WorkPoint.Position = {5, 5, 5};
  C.Setonselectedpointscenter1Click(2);
  C.Setonselectedpointscenter1Click(3);
  // With no current mesh TestEnter already refuses, unlike the index 3 below, which it lets
  // through.
  Model.MeshCur = -1;
  C.Setonselectedpointscenter1Click(0);
  // A current mesh index past the model is refused too.
  Model.MeshCur = 3;
  C.Setonselectedpointscenter1Click(0);
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{5, 5, 5}));
  EndCommand();
  EXPECT_FALSE(Shown);
  // Having nothing to centre on is a silent refusal, while an unknown tag beeps.
  EXPECT_EQ(Beeps, 0);
}

TEST_F(WorkPointCommandsTest, CameraFocusAndWorkPointTakeEachOther) {
  Focus = {3, -2, 1};
  C.Setonselectedpointscenter1Click(4);
  EXPECT_EQ(Doc.WorkPoint.Position, Focus);
  Doc.WorkPoint.Position = {9, 8, 7};
  C.Setonselectedpointscenter1Click(10);
  EXPECT_EQ(Focus, (TAffineVector{9, 8, 7}));
  EXPECT_EQ(GridRefits, 1);
  EXPECT_EQ(Status[2], "Focus pos: 9.00 8.00 7.00");
  // Without a camera target the work point stays.
  HasTarget = false;
  C.Setonselectedpointscenter1Click(4);
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{9, 8, 7}));
}

TEST_F(WorkPointCommandsTest, IntersectionOfTheXPlaneAndMem1sXAxis) {
  // The work point's X plane is x = 2; MEM1 starts at (5, 1, 0) looking along -X.
  Doc.WorkPoint.Position = {2, 0, 0};
  // Half a turn about Z points MEM1's X axis along -X. From (5, 1, 0) it reaches the plane x = 2
  // after three units, at (2, 1, 0).
  C.Memory.MEM1 = MakeWorkPointFrame(DegreesToRotation({0, 0, 180}, false), {5, 1, 0});
  C.Setonselectedpointscenter1Click(1001);
  ExpectNear(Doc.WorkPoint.Position, {2, 1, 0});
  // Sends the first move's change now, so that it cannot arrive with the second EndCommand and
  // fill Shown again.
  EndCommand();
  // MEM1's X axis lying in the plane: nothing happens.
  Doc.WorkPoint.Position = {2, 0, 0};
  TMatrix InPlane = IdentityHmgMatrix;
  // The X axis now runs along world Y, at right angles to the plane's normal, so the line has no
  // single meeting point. The second row is turned along with it to keep the frame right-handed.
  InPlane[0] = {0, 1, 0, 0};
  InPlane[1] = {-1, 0, 0, 0};
  C.Memory.MEM1 = MakeWorkPointFrame(InPlane, {5, 1, 0});
  Shown.reset();
  C.Setonselectedpointscenter1Click(1001);
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{2, 0, 0}));
  EndCommand();
  EXPECT_FALSE(Shown);
}

TEST_F(WorkPointCommandsTest, UnknownTagsBeepUnlessAnotherTargetTakesThem) {
  // OtherTargets is not set yet, so the host declines the tag and the command beeps.
  C.Setonselectedpointscenter1Click(555);
  EXPECT_EQ(Beeps, 1);
  std::vector<int32_t> Taken;
  OtherTargets = [&Taken](int32_t Tag) {
    Taken.push_back(Tag);
    return Tag == 104;
  };
  C.Setonselectedpointscenter1Click(104);
  C.Setonselectedpointscenter1Click(999);
  // Both tags were offered to the other editors. Just 999 was declined, which brings the beeps
  // from one to two.
  EXPECT_EQ(Taken, (std::vector<int32_t>{104, 999}));
  EXPECT_EQ(Beeps, 2);
}

TEST_F(WorkPointCommandsTest, PositionDialogPreviewsAndCancelPutsItBack) {
  Doc.WorkPoint.Position = {1, 2, 3};
  AskLive = [this](const std::string& Caption, const std::string&, TAffineVector& V, float Min,
                   float Max) {
    EXPECT_EQ(Caption, "Work point");
    EXPECT_EQ(V, (TAffineVector{1, 2, 3}));
    EXPECT_EQ(Min, -1000000);
    EXPECT_EQ(Max, 1000000);
    // Plays the part of the dialog reporting an edit while it is still open. OnPointNewPos gets
    // the text of the fields and moves the work point straight away.
    C.OnPointNewPos("(4; 5; 6)");
    EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{4, 5, 6}));
    // The preview is shown at once, inside the dialog's command.
    EXPECT_EQ(Shown, (TAffineVector{4, 5, 6}));
    // A half-typed text is ignored and the last good preview stays.
    C.OnPointNewPos("not a vector");
    EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{4, 5, 6}));
    // Cancel has to undo the preview, so the command must remember the position from before the
    // dialog opened.
    return false;
  };
  C.Userpointsetposition1Click(1);
  // Putting the old position back is a change as well. It has to be signalled, or the display
  // would stay at the previewed (4, 5, 6).
  EndCommand();
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{1, 2, 3}));
  EXPECT_EQ(Shown, (TAffineVector{1, 2, 3}));
  EXPECT_TRUE(Status[2].empty());

  AskLive = [](const std::string&, const std::string&, TAffineVector& V, float, float) {
    // No preview runs this time, so the position must come from the vector that the dialog
    // returns.
    V = {-7, 0, 0.5f};
    return true;
  };
  C.Userpointsetposition1Click(1);
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{-7, 0, 0.5f}));
  EXPECT_EQ(Status[2], "Work point pos: -7.00 0.00 0.50");
}

TEST_F(WorkPointCommandsTest, PositionInAxisCoordinates) {
  // The axes turned a quarter about Z: local X is world Y.
  Doc.WorkPoint.Rotation = DegreesToRotation({0, 0, 90}, false);
  Doc.WorkPoint.Position = {0, 3, 0};
  AskLive = [this](const std::string& Caption, const std::string&, TAffineVector& V, float, float) {
    EXPECT_EQ(Caption, "Work point in axis coord.");
    ExpectNear(V, {3, 0, 0});
    C.OnPointNewPos("(0; 2; 0)");
    // Local (0, 2, 0) is two steps along the Y row, which is world (-2, 0, 0).
    ExpectNear(Doc.WorkPoint.Position, {-2, 0, 0});
    V = {1, 0, 5};
    return true;
  };
  C.Userpointsetposition1Click(3);
  // Local (1, 0, 5) is one X row plus five Z rows: (0, 1, 0) + (0, 0, 5).
  ExpectNear(Doc.WorkPoint.Position, {0, 1, 5});
}

TEST_F(WorkPointCommandsTest, RotationDialogWrapsAndCancelRestores) {
  const TMatrix Start = DegreesToRotation({10, 20, 30}, false);
  Doc.WorkPoint.Rotation = Start;
  AskLive = [this](const std::string& Caption, const std::string& Prompt, TAffineVector& V,
                   float Min, float Max) {
    EXPECT_EQ(Caption, "Work point rotation");
    EXPECT_EQ(Prompt, "Enter new rotation, \xC2\xB0");
    EXPECT_EQ(Min, -180);
    EXPECT_EQ(Max, 180);
    // The angles shown were read back from the matrix, so they carry rounding and need the wider
    // tolerance.
    ExpectNear(V, {10, 20, 30}, 1e-3f);
    C.OnPointNewPos("(0; 0; 90)");
    ExpectNear(Axis(0), {0, 1, 0});
    EXPECT_EQ(ShownRotation, Doc.WorkPoint.Rotation);
    return false;
  };
  C.Userpointsetposition1Click(2);
  // Compared exactly: cancel must bring back the very matrix from before, where one rebuilt from
  // the rounded angles could differ in its last bits.
  EXPECT_EQ(Doc.WorkPoint.Rotation, Start);

  AskLive = [](const std::string&, const std::string&, TAffineVector& V, float, float) {
    V = {180, 0, 0};
    return true;
  };
  C.Userpointsetposition1Click(2);
  TMatrix Expected;
  // These angles are in radians. 180 degrees as a 32-bit float lies just above pi, so wrapping
  // turns it into -3.1415925, and the matrix must match the one built from that value bit for bit.
  AnglesToMatrix({-3.1415925f, 0, 0}, Expected);
  EXPECT_EQ(Doc.WorkPoint.Rotation, Expected);
  EndCommand();
  EXPECT_EQ(ShownRotation, Doc.WorkPoint.Rotation);
}

TEST_F(WorkPointCommandsTest, ClipboardCopyAndPaste) {
  Clipboard = "something else entirely";
  Doc.WorkPoint.Position = {1.5f, -2, 3};
  C.Copytoclipboard1Click(1);
  EXPECT_EQ(Clipboard, "(1.5; -2; 3)");
  Focus = {0, 0.25f, 8};
  C.Copytoclipboard1Click(2);
  EXPECT_EQ(Clipboard, "(0; 0.25; 8)");

  Clipboard = "(1; 2; 3)";
  C.Pastefromclipboard1Click(1);
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{1, 2, 3}));
  Clipboard = "(4; 5; 6)";
  GridRefits = 0;
  C.Pastefromclipboard1Click(2);
  EXPECT_EQ(Focus, (TAffineVector{4, 5, 6}));
  // Pasting a focus moves it without refitting the grid, unlike taking the work point as focus or
  // entering a position in the dialog.
  EXPECT_EQ(GridRefits, 0);
  EXPECT_EQ(Beeps, 0);
}

TEST_F(WorkPointCommandsTest, BadClipboardTextChangesNothing) {
  Doc.WorkPoint.Position = {1, 1, 1};
  const TMatrix Rotation = DegreesToRotation({0, 45, 0}, false);
  Doc.WorkPoint.Rotation = Rotation;
  // One text for each way to fail: no text at all, 5 characters (too short), 71 characters (one
  // too many), parts that are not numbers, and a number beyond the 32-bit float range.
  const std::optional<std::string> Texts[] = {std::nullopt, "(1;2)", std::string(71, '1'),
                                              "(a; b; c)", "(1e40; 0; 0)"};
  int Expected = 0;
  for (const auto& Text : Texts) {
    Clipboard = Text;
    for (int32_t Tag = 1; Tag <= 3; ++Tag) {
      // Cleared before each paste, so a message left by the previous one cannot satisfy the check.
      Status[3].clear();
      C.Pastefromclipboard1Click(Tag);
      // Each refused paste beeps exactly once: five texts with three tags make 15 beeps.
      EXPECT_EQ(Beeps, ++Expected);
      EXPECT_FALSE(Status[3].empty()) << Text.value_or("(none)");
    }
  }
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{1, 1, 1}));
  EXPECT_EQ(Focus, (TAffineVector{1, 1, 1}));
  EXPECT_EQ(Doc.WorkPoint.Rotation, Rotation);
  EndCommand();
  EXPECT_FALSE(Shown);
}

TEST_F(WorkPointCommandsTest, RotationAnglesRoundTripThroughTheClipboard) {
  Doc.WorkPoint.Rotation = DegreesToRotation({15, -30, 60}, false);
  C.Copytoclipboard1Click(3);
  TAffineVector Angles;
  ASSERT_TRUE(TryTextToVector(*Clipboard, Angles));
  ExpectNear(Angles, {15, -30, 60}, 1e-3f);
  // The rotation is thrown away first, so the match below can come from nothing but the pasted
  // angles.
  Doc.WorkPoint.Rotation = IdentityHmgMatrix;
  C.Pastefromclipboard1Click(3);
  const TMatrix Expected = DegreesToRotation({15, -30, 60}, false);
  for (size_t I = 0; I < 3; ++I) ExpectNear(Axis(I), AffineVectorMake(Expected[I]), 1e-4f);
  EndCommand();
  EXPECT_EQ(ShownRotation, Doc.WorkPoint.Rotation);
}

TEST_F(WorkPointCommandsTest, QuarterTurnsAndReset) {
  const TMatrix Start = DegreesToRotation({5, 10, 15}, false);
  Doc.WorkPoint.Rotation = Start;
  for (int I = 0; I < 4; ++I) C.Pastefromclipboard1Click(8);
  // Exact even for an uneven start frame, because a quarter turn moves and negates rows without
  // rounding.
  EXPECT_EQ(Doc.WorkPoint.Rotation, Start);
  C.Pastefromclipboard1Click(6);
  // Y takes the old Z row, which is what a quarter turn about X does.
  EXPECT_EQ(Axis(1), AffineVectorMake(Start[2]));
  C.Pastefromclipboard1Click(11);
  EXPECT_EQ(Doc.WorkPoint.Rotation, IdentityHmgMatrix);
  EndCommand();
  EXPECT_EQ(ShownRotation, IdentityHmgMatrix);
}

TEST_F(WorkPointCommandsTest, AxesAlignWithSelectionAndFocusNormal) {
  Doc.WorkPoint.FocusNormal = {0, 0, 1};
  C.Pastefromclipboard1Click(16);
  // Z is set against the direction, not along it, while X and Y follow theirs as the checks below
  // show.
  ExpectNear(Axis(2), {0, 0, -1});
  C.Pastefromclipboard1Click(11);

  PlaneNormal = {0, 1, 0};
  C.Pastefromclipboard1Click(4);
  ExpectNear(Axis(0), {0, 1, 0});
  PointsDirection = VectorNormalize(TAffineVector{1, 0, 1});
  C.Pastefromclipboard1Click(14);
  ExpectNear(Axis(1), PointsDirection);

  // A refused selection and a normal of no length change nothing; only the latter beeps.
  const TMatrix Before = Doc.WorkPoint.Rotation;
  HasSelection = false;
  // The host turns down the selection here, and the command then ends without a beep of its own.
  C.Pastefromclipboard1Click(5);
  C.Pastefromclipboard1Click(17);
  EXPECT_EQ(Beeps, 0);
  Doc.WorkPoint.FocusNormal = {0, 0, 0};
  C.Pastefromclipboard1Click(9);
  EXPECT_EQ(Beeps, 1);
  // The host must answer again, or the command would stop at the refusal and not get as far as the
  // zero normal.
  HasSelection = true;
  PlaneNormal = {0, 0, 0};
  C.Pastefromclipboard1Click(15);
  EXPECT_EQ(Beeps, 2);
  EXPECT_EQ(Doc.WorkPoint.Rotation, Before);
}

TEST_F(WorkPointCommandsTest, HistoryKeepsOneLineForRepeatedFrames) {
  Doc.WorkPoint.Position = {1, 2, 3};
  C.Pastefromclipboard1Click(100);
  C.Pastefromclipboard1Click(100);
  // Saving does not look for duplicates, so the same frame is stored twice until the history
  // dialog is opened.
  EXPECT_EQ(C.Memory.History.size(), 2u);
  Doc.WorkPoint.Position = {0, 0, 0};
  HistoryOk = false;
  C.Pastefromclipboard1Click(103);
  // Duplicates go before the list is shown, so they are removed even though the dialog was
  // cancelled.
  EXPECT_EQ(C.Memory.History.size(), 1u);
  // The first line break is also the last two characters of the text, so exactly one line was
  // offered.
  EXPECT_EQ(HistoryLines.find("\r\n"), HistoryLines.size() - 2);
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{0, 0, 0}));
  // OK without a line changes nothing either.
  HistoryOk = true;
  HistoryChoice = -1;
  C.Pastefromclipboard1Click(103);
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{0, 0, 0}));
  HistoryChoice = 0;
  C.Pastefromclipboard1Click(103);
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{1, 2, 3}));
}

TEST_F(WorkPointCommandsTest, SetFromHistoryTakesTheChosenFrameNewestFirst) {
  const TMatrix R1 = DegreesToRotation({0, 0, 90}, false);
  Doc.WorkPoint.Rotation = R1;
  Doc.WorkPoint.Position = {1, 0, 0};
  C.Pastefromclipboard1Click(100);
  Doc.WorkPoint.Rotation = IdentityHmgMatrix;
  Doc.WorkPoint.Position = {2, 0, 0};
  C.Pastefromclipboard1Click(100);
  HistoryChoice = 1;
  C.Pastefromclipboard1Click(103);
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{1, 0, 0}));
  EXPECT_EQ(Doc.WorkPoint.Rotation, R1);
}

TEST_F(WorkPointCommandsTest, Mem1GetAndExchange) {
  const TMatrix R1 = DegreesToRotation({30, 0, 0}, false);
  Doc.WorkPoint.Rotation = R1;
  Doc.WorkPoint.Position = {1, 2, 3};
  C.Pastefromclipboard1Click(100);
  Doc.WorkPoint.Rotation = IdentityHmgMatrix;
  Doc.WorkPoint.Position = {4, 5, 6};
  // Saving with tag 100 also filled MEM1, so the exchange has a frame to swap in. The work point's
  // own frame goes to MEM1 in return, and a second exchange undoes the first.
  C.Pastefromclipboard1Click(102);
  EXPECT_EQ(Doc.WorkPoint.Rotation, R1);
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{1, 2, 3}));
  EXPECT_EQ(C.Memory.MEM1, MakeWorkPointFrame(IdentityHmgMatrix, {4, 5, 6}));
  C.Pastefromclipboard1Click(102);
  EXPECT_EQ(Doc.WorkPoint.Rotation, IdentityHmgMatrix);
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{4, 5, 6}));
  // The exchanges leave the history alone, which still holds the single saved frame.
  EXPECT_EQ(C.Memory.History.size(), 1u);
  // After two exchanges MEM1 holds the first frame again, and this tag copies it to the work
  // point.
  C.Pastefromclipboard1Click(101);
  EXPECT_EQ(Doc.WorkPoint.Rotation, R1);
  EXPECT_EQ(Doc.WorkPoint.Position, (TAffineVector{1, 2, 3}));
  EndCommand();
  EXPECT_EQ(Shown, (TAffineVector{1, 2, 3}));
}

TEST_F(WorkPointCommandsTest, ACommandShowsItsChangesOnceAtItsEnd) {
  std::vector<TChanges> Signals;
  QObject::connect(&Doc, &TDocument::Changed,
                   [&Signals](TChanges Changes) { Signals.push_back(Changes); });
  C.Memory.MEM1 = MakeWorkPointFrame(IdentityHmgMatrix, {1, 2, 3});
  // The runner emits the collected changes itself when the command returns, so this test does not
  // call EndCommand.
  TCommandRunner Runner{Doc, *this};
  // Taking MEM1 sets the rotation and the position; a mark made before it in the same command
  // arrives with it, in one signal.
  Runner.Run([this, &Signals] {
    Doc.Mark(TChange::Selection);
    C.Pastefromclipboard1Click(101);
    // The mark and the new frame are both made by now, yet nothing may be signalled before the
    // command ends.
    EXPECT_TRUE(Signals.empty());
  });
  ASSERT_EQ(Signals.size(), 1u);
  // The flags are merged, and setting both rotation and position still counts as a single
  // WorkPoint change.
  EXPECT_EQ(Signals[0], TChange::Selection | TChange::WorkPoint);
  EXPECT_EQ(Shown, (TAffineVector{1, 2, 3}));
}

TEST_F(WorkPointCommandsTest, CameraFocusPositionOnlyInTheModelsMainView) {
  int Asked = 0;
  AskFocusPositionAnswer = [&Asked](TAffineVector& P) {
    ++Asked;
    EXPECT_EQ(P, (TAffineVector{1, 1, 1}));
    P = {2, 3, 4};
    return true;
  };
  TextureView = true;
  C.CameraFocusSet1Click();
  TextureView = false;
  Viewport = 2;
  C.CameraFocusSet1Click();
  EXPECT_EQ(Beeps, 2);
  // Both refusals come before the dialog, so the user is not asked for a position that would then
  // be dropped.
  EXPECT_EQ(Asked, 0);
  Viewport = 0;
  C.CameraFocusSet1Click();
  EXPECT_EQ(Focus, (TAffineVector{2, 3, 4}));
  EXPECT_EQ(GridRefits, 1);
  EXPECT_EQ(Status[2], "Focus pos: 2.00 3.00 4.00");
}

TEST_F(WorkPointCommandsTest, ResetAndMeshCentreOfTheCameraFocus) {
  Viewport = 3;
  C.Camerafocusresetposition1Click();
  // In another viewport the command resets that view and leaves the camera focus where it was.
  EXPECT_EQ(ViewResets, 1);
  EXPECT_EQ(Focus, (TAffineVector{1, 1, 1}));
  Viewport = 0;
  C.Camerafocusresetposition1Click();
  EXPECT_EQ(Focus, (TAffineVector{0, 0, 0}));
  EXPECT_EQ(Status[2], "Focus pos: 0.00 0.00 0.00");
  C.Onmeshcenter1Click();
  EXPECT_EQ(Focus, (TAffineVector{7, 8, 9}));
  Model.MeshCur = -1;
  // Moved away from the mesh centre, so a command that ran without a current mesh would show up as
  // (7, 8, 9).
  Focus = {0, 0, 0};
  C.Onmeshcenter1Click();
  EXPECT_EQ(Focus, (TAffineVector{0, 0, 0}));
}

}  // namespace
