// The viewports' gesture dispatch driven by synthetic events: which button, modifier, click or
// drag leads to which action, and the key table.
#include "app/viewport_input.h"

#include <gtest/gtest.h>

#include <Qt>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../meshedit/fake_pick_view.h"
#include "../model/mesh_fixtures.h"
#include "app/editing_modes.h"
#include "engine/base_mesh.h"
#include "model/display_mesh_builder.h"
#include "model/undo_history.h"

namespace {

std::string Pt(TPoint P) {
  return std::to_string(P.X) + "," + std::to_string(P.Y);
}

// The dispatch over a document with one mesh (the cube and five loose points), every action of
// the host written into a log, and the states it reads in fields.
class InputTest : public ::testing::Test, public TEditorHost {
 protected:
  // The loose points lengthen the list so that index 12, the fake host's answer to an insertion,
  // is a real point with a marker colour of its own.
  void SetUp() override {
    TMeshA Cube = fixtures::Cube([](int) { return 0u; });
    for (int I = 0; I < 5; ++I) Cube.Points.push_back(fixtures::Point(9, 9, 9));
    Doc.MeshA1 = {Cube};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    // Both marker lists are filled in the order of the document's points, so one index means the
    // same point in all three. The dispatch receives only their addresses, and code that adds a
    // point must keep them in step.
    for (const TPointA& P : Doc.MeshA1[0].Points) {
      Positions.Add(P.Position());
      Colors.Add(PointMarkerColors.Plain);
    }
    In.View = &View;
    In.Markers = {&Positions, &Colors};
  }
  // Without a mesh the guard refuses and no current mesh exists.
  void SetMesh(bool On) {
    Mesh = On;
    Doc.MeshCur = On ? 0 : -1;
  }
  // Takes the undo point as a real host would before its change, then logs the caption of the
  // newest undo item. That is how the tests see which caption the dispatch chose.
  void UndoLog(TUndoPointOnce& Undo) {
    Undo.BeforeChange();
    Log.push_back("Undo " + Doc.Undo.UndoItems().back().Caption);
  }

  // ---- The host ----
  bool TextureViewShown() const override { return TextureMode; }
  bool InsertModeOn() const override { return InsertMode; }
  bool TestEnter(bool, bool) override { return Mesh; }
  uint8_t CurrentSelectionMode() const override { return Mode; }
  bool ViewerHasFocus() const override { return true; }
  void OrbitAxisView(TShiftState, int32_t X, int32_t Y) override {
    Log.push_back("Orbit " + Pt({X, Y}));
  }
  void StepAxisViewZoom(int32_t D) override { Log.push_back("AxisWheel " + std::to_string(D)); }
  // Sums the amounts without a log line, so the wheel test compares running totals and its log
  // holds only axis view steps.
  void ZoomCamera(float Z) override { Zoom += Z; }
  void PanCamera(const TAffineVector& D) override {
    Log.push_back("Pan");
    Pan = D;
  }
  void FlyCameraTo(const TAffineVector& T, const TAffineVector&) override {
    Log.push_back("Fly");
    FlightTarget = T;
  }
  // Keeps just the last text of each panel; a test clears the map first when it wants to see a
  // text written again.
  void StatusText(int Panel, const std::string& T) override { Status[Panel] = T; }
  // The rectangle comes from the dispatch's own gesture state, which must therefore still be
  // intact during this call. The log line reads start>end, then " off" when deselecting, then the
  // release position after "@".
  void SelectByGesture(TMouseButton, TShiftState, int32_t X, int32_t Y) override {
    const TSelectionGesture& G = In.Gesture.Selection;
    Log.push_back("Select " + Pt(G.Start) + ">" + Pt(G.End) + (G.Deselect ? " off" : "") + " @" +
                  Pt({X, Y}));
  }
  void FocusOnPickedPoint(TMouseButton B, TShiftState, int32_t X, int32_t Y) override {
    Log.push_back(std::string("FocusPicked ") + (B == mbMiddle ? "middle " : "") + Pt({X, Y}));
  }
  void ToggleAllPointsSelected() override { Log.push_back("AllPoints"); }
  void SelectAllTriangles(int32_t M) override {
    Log.push_back("AllTriangles " + std::to_string(M));
  }
  // Goes through the real flag conversion, so that the key tests can compare mode numbers.
  void SetSelectionMode(bool Points, bool All) override {
    Mode = SelectionModeFromFlags(Points, All);
  }
  void BeginViewportDrag() override { Log.push_back("Begin"); }
  void EndViewportDrag() override { Log.push_back("End"); }
  // A and B are the ends of one step. Any kind other than Move and Scale is logged as Rotate.
  void DragSelection(TViewportDrag Kind, TPoint A, TPoint B) override {
    const char* Name = Kind == TViewportDrag::Move    ? "Move"
                       : Kind == TViewportDrag::Scale ? "Scale"
                                                      : "Rotate";
    Log.push_back(std::string(Name) + " " + Pt(A) + ">" + Pt(B));
  }
  void RecalcDraggedTexCoords() override { Log.push_back("Recalc"); }
  void DragWorkPoint(TPoint A, TPoint B, bool Preview) override {
    Log.push_back(std::string(Preview ? "Preview " : "WorkPoint ") + Pt(A) + ">" + Pt(B));
  }
  void DragLightCone(TPoint A, TPoint B, int32_t Cone) override {
    Log.push_back("Cone" + std::to_string(Cone) + " " + Pt(A) + ">" + Pt(B));
  }
  // The undo point is taken even when InsertResult is -1, so a refused insertion still leaves an
  // "Undo Add point" line in the log.
  int32_t InsertPointAt(const TAffineVector& P, TUndoPointOnce& Undo) override {
    UndoLog(Undo);
    Inserted.push_back(P);
    return InsertResult;
  }
  // Refuses before touching Undo, so a refusal leaves no undo point behind. The hit's Z is rounded
  // to keep float noise out of the log: 0.9999 is logged as "z1".
  bool SubdivideTriangleAt(int32_t T, const TAffineVector& Hit, TUndoPointOnce& Undo) override {
    if (!CanSubdivide) return false;
    UndoLog(Undo);
    Log.push_back("Sub3 " + std::to_string(T) + " z" + std::to_string(std::lround(Hit[2])));
    return true;
  }
  bool SubdivideBorderAt(int32_t T, bool Right, const TAffineVector&,
                         TUndoPointOnce& Undo) override {
    if (!CanSubdivide) return false;
    UndoLog(Undo);
    Log.push_back("Sub2 " + std::to_string(T) + (Right ? " right" : ""));
    return true;
  }
  void Undo() override { Log.push_back("Undo1"); }
  void Redo() override { Log.push_back("Redo1"); }
  void ToggleLinesView() override { Log.push_back("Lines"); }
  void CheckModelAgainstLists() override { Log.push_back("Check"); }
  bool RenameFocusedListItem() override { return ListFocused; }
  // Hit is filled in even when the answer is false, so only the return value tells whether it
  // counts. The question itself is logged in both cases.
  bool PickCollider(const TPickedObject&, const TPickRay&, TAffineVector& Hit) override {
    Log.push_back("Collider");
    Hit = ColliderHit;
    return HasColliderHit;
  }
  void Beep() override { Log.push_back("Beep"); }
  bool AnimationPageShown() const override { return SkeletonShown; }
  // Derived from the same flag as AnimationPageShown, so the two answers cannot contradict each
  // other.
  TEditorPage CurrentPage() const override {
    return SkeletonShown ? TEditorPage::Skeleton : TEditorPage::Model;
  }
  bool BoneEditAvailable() const override { return BoneEdit; }
  // Here the remaining kind is named "BoneTwo", the pose of two bones that Ctrl with the middle
  // button asks for.
  void DragBone(TViewportDrag Kind, TPoint A, TPoint B) override {
    const char* Name = Kind == TViewportDrag::Move     ? "BoneMove"
                       : Kind == TViewportDrag::Rotate ? "BoneRotate"
                                                       : "BoneTwo";
    Log.push_back(std::string(Name) + " " + Pt(A) + ">" + Pt(B));
  }

  // Press, moves, release with the modifier keys Keys; the button stays held while moving.
  void Gesture(TMouseButton B, TShiftState Keys, TPoint From, std::vector<TPoint> Moves,
               TShiftState ExtraHeld = 0) {
    // Mouse events carry the held button in the shift state as well as the button argument, so the
    // flag is derived from B; whatever is neither left nor right counts as middle.
    const TShiftState Held = B == mbLeft ? ssLeft : B == mbRight ? ssRight : ssMiddle;
    In.MouseDown(B, Keys | Held | ExtraHeld, From.X, From.Y);
    // The release happens at the last move, or at the press position when Moves is empty, which
    // makes a click without motion.
    TPoint Last = From;
    for (TPoint P : Moves) {
      In.MouseMove(Keys | Held | ExtraHeld, P.X, P.Y);
      Last = P;
    }
    // The state at release no longer holds the button's own flag, because that button is already
    // up; the flags in ExtraHeld stay.
    In.MouseUp(B, Keys | ExtraHeld, Last.X, Last.Y);
  }

  FakePickView View;
  TDocument Doc;
  TAffineVectorList Positions;
  TVectorList Colors;
  // Members are initialised in the order of declaration, so Doc exists by the time In is built
  // from it. The fixture itself is the host.
  TViewportInput In{Doc, *this};
  std::vector<std::string> Log;
  std::map<int, std::string> Status;
  std::vector<TAffineVector> Inserted;
  // The index handed back for an inserted point; -1 means that the insertion was refused.
  int32_t InsertResult = 12;
  TAffineVector Pan{0, 0, 0}, FlightTarget{0, 0, 0};
  float Zoom = 0;
  bool TextureMode = false;
  bool InsertMode = false;
  bool Mesh = true;
  bool ListFocused = false;
  bool SkeletonShown = false;
  bool BoneEdit = false;
  bool CanSubdivide = false;
  bool HasColliderHit = false;
  TAffineVector ColliderHit{0, 0, 0};
  // Selection mode number: with 0 a Shift middle click selects every point, with 2 every triangle.
  uint8_t Mode = 0;
};

using TLog = std::vector<std::string>;

TEST_F(InputTest, ButtonModifierAndMotionChooseTheAction) {
  struct Case {
    const char* Name;
    TMouseButton Button;
    TShiftState Keys;
    std::vector<TPoint> Moves;
    TLog Expected;
    uint8_t Mode = 0;
  };
  // Each gesture starts at 100,100. The rows that end in a selection have no "Recalc"; the others
  // have it just before "End". Ctrl drags go in steps, each starting where the last one stopped,
  // so 105,100 and then 105,90 give two Moves. In the pan row the first move, of one pixel, is
  // still too short to be a drag, which leaves a single "Pan".
  const std::vector<Case> Cases{
      {"shift click",
       mbLeft,
       ssShift,
       {{101, 99}},
       {"Begin", "Select 100,100>101,99 @101,99", "End"}},
      {"shift drag",
       mbLeft,
       ssShift,
       {{120, 110}, {150, 140}},
       {"Begin", "Select 100,100>150,140 @150,140", "End"}},
      {"shift right drag deselects",
       mbRight,
       ssShift,
       {{150, 140}},
       {"Begin", "Select 100,100>150,140 off @150,140", "End"}},
      {"ctrl left drag moves in steps",
       mbLeft,
       ssCtrl,
       {{105, 100}, {105, 90}},
       {"Begin", "Move 100,100>105,100", "Move 105,100>105,90", "Recalc", "End"}},
      {"ctrl middle drag scales",
       mbMiddle,
       ssCtrl,
       {{110, 100}},
       {"Begin", "Scale 100,100>110,100", "Recalc", "End"}},
      {"ctrl right drag rotates",
       mbRight,
       ssCtrl,
       {{90, 100}, {80, 100}},
       {"Begin", "Rotate 100,100>90,100", "Rotate 90,100>80,100", "Recalc", "End"}},
      {"plain left drag only orbits", mbLeft, 0, {{150, 100}}, {"Begin", "Recalc", "End"}},
      {"shift middle selects every point",
       mbMiddle,
       ssShift,
       {},
       {"Begin", "AllPoints", "Recalc", "End"}},
      {"shift middle selects every triangle",
       mbMiddle,
       ssShift,
       {},
       {"Begin", "AllTriangles 0", "Recalc", "End"},
       2},
      {"middle drag pans",
       mbMiddle,
       0,
       {{101, 100}, {110, 100}},
       {"Begin", "Pan", "Recalc", "End"}},
  };
  // All rows go through the same dispatch object, so a gesture that left state behind would show
  // up in the row after it.
  for (const Case& C : Cases) {
    Log.clear();
    Mode = C.Mode;
    Gesture(C.Button, C.Keys, {100, 100}, C.Moves);
    EXPECT_EQ(Log, C.Expected) << C.Name;
  }
}

TEST_F(InputTest, WithoutAMeshShiftAndCtrlGesturesDoNothing) {
  SetMesh(false);
  // The drag is still bracketed by Begin and End and recalculates; only the selection and the move
  // fall away.
  Gesture(mbLeft, ssShift, {100, 100}, {{150, 150}});
  Gesture(mbLeft, ssCtrl, {100, 100}, {{150, 150}});
  EXPECT_EQ(Log, (TLog{"Begin", "Recalc", "End", "Begin", "Recalc", "End"}));
}

TEST_F(InputTest, CtrlDragsOnTheSkeletonPagePoseTheBoneWithOrWithoutAMesh) {
  SkeletonShown = true;
  struct Case {
    const char* Name;
    TMouseButton Button;
    bool Mesh, BoneEdit;
    TLog Expected;
  };
  // Bone drags go in steps like point drags: the second step starts at 110,100, where the first
  // one ended. The last row has neither a mesh nor a bone, so nothing is left to drag.
  const std::vector<Case> Cases{
      {"left moves",
       mbLeft,
       true,
       true,
       {"Begin", "BoneMove 100,100>110,100", "BoneMove 110,100>120,90", "Recalc", "End"}},
      {"right turns",
       mbRight,
       true,
       true,
       {"Begin", "BoneRotate 100,100>110,100", "BoneRotate 110,100>120,90", "Recalc", "End"}},
      {"middle poses two bones",
       mbMiddle,
       true,
       true,
       {"Begin", "BoneTwo 100,100>110,100", "BoneTwo 110,100>120,90", "Recalc", "End"}},
      {"left without a mesh",
       mbLeft,
       false,
       true,
       {"Begin", "BoneMove 100,100>110,100", "BoneMove 110,100>120,90", "Recalc", "End"}},
      {"middle without a mesh",
       mbMiddle,
       false,
       true,
       {"Begin", "BoneTwo 100,100>110,100", "BoneTwo 110,100>120,90", "Recalc", "End"}},
      {"no bone to pose", mbLeft, false, false, {"Begin", "Recalc", "End"}},
  };
  for (const Case& C : Cases) {
    Log.clear();
    SetMesh(C.Mesh);
    BoneEdit = C.BoneEdit;
    Gesture(C.Button, ssCtrl, {100, 100}, {{110, 100}, {120, 90}});
    EXPECT_EQ(Log, C.Expected) << C.Name;
  }
}

TEST_F(InputTest, LettingShiftGoCancelsTheRectangle) {
  In.MouseDown(mbLeft, ssShift | ssLeft, 100, 100);
  In.MouseMove(ssShift | ssLeft, 140, 140);
  // Shift is gone while the button is still down. The rectangle is dropped for good, so the
  // release selects nothing and ends like a plain drag, with "Recalc".
  In.MouseMove(ssLeft, 150, 150);
  In.MouseUp(mbLeft, 0, 150, 150);
  EXPECT_EQ(Log, (TLog{"Begin", "Recalc", "End"}));
}

TEST_F(InputTest, ACtrlDragStartedOnTheWorkPointMovesItFromTheDragStart) {
  // What lies under the cursor decides the kind of drag. Both work point steps below start at
  // 100,100, unlike the chained steps of a point drag, so the host gets the whole motion each
  // time.
  View.Picked.Kind = TPickedKind::WorkPointMarker;
  Gesture(mbLeft, ssCtrl, {100, 100}, {{110, 100}, {120, 100}});
  EXPECT_EQ(Log, (TLog{"Begin", "WorkPoint 100,100>110,100", "WorkPoint 100,100>120,100", "Recalc",
                       "End"}));
  Log.clear();
  View.Picked.Kind = TPickedKind::LightCone;
  // The cone's index is passed through to the host and shows up as "Cone3" in the log.
  View.Picked.ConeIndex = 3;
  Gesture(mbLeft, ssCtrl, {100, 100}, {{110, 100}});
  EXPECT_EQ(Log, (TLog{"Begin", "Cone3 100,100>110,100", "Recalc", "End"}));
  // Only the left button drags them; the right one rotates the points.
  Log.clear();
  Gesture(mbRight, ssCtrl, {100, 100}, {{110, 100}});
  EXPECT_EQ(Log, (TLog{"Begin", "Rotate 100,100>110,100", "Recalc", "End"}));
}

TEST_F(InputTest, AMiddleClickFliesTheFocusAndStoresTheNormal) {
  View.Picked.Kind = TPickedKind::WorkPointMarker;
  // Stands in for the picked object's ray test and reports a fixed hit and normal, so the expected
  // focus needs no geometry.
  View.Picked.RayCast = [](const TAffineVector&, const TAffineVector&, TAffineVector& Hit,
                           TAffineVector& Normal) {
    Hit = {1, 2, 3};
    Normal = {0, 1, 0};
    return true;
  };
  TPickOctrees Octrees;
  In.Octrees = &Octrees;
  // Two pixels off in each direction still counts as a click; the four pixels of the later gesture
  // make it a drag.
  Gesture(mbMiddle, 0, {100, 100}, {{102, 98}});
  EXPECT_EQ(Log, (TLog{"Begin", "Recalc", "Fly", "End"}));
  EXPECT_EQ(FlightTarget, (TAffineVector{1, 2, 3}));
  EXPECT_EQ(Doc.WorkPoint.FocusNormal, (TAffineVector{0, 1, 0}));
  // A middle drag pans instead, and an axis view has no focus.
  Log.clear();
  Gesture(mbMiddle, 0, {100, 100}, {{104, 100}});
  // The same click in an axis view gives neither a flight nor a pan.
  View.Viewport = 2;
  Gesture(mbMiddle, 0, {100, 100}, {});
  EXPECT_EQ(Log, (TLog{"Begin", "Pan", "Recalc", "End", "Begin", "Recalc", "End"}));
}

TEST_F(InputTest, AMiddleClickOnAnotherObjectAsksTheColliderEditor) {
  View.Picked.Kind = TPickedKind::Other;
  TPickOctrees Octrees;
  In.Octrees = &Octrees;
  // A known normal is set first, so that the last check can tell whether the collider's hit
  // overwrote it.
  Doc.WorkPoint.FocusNormal = {0, 0, 1};
  Gesture(mbMiddle, 0, {100, 100}, {});
  // The host is asked, finds nothing, and the dispatch beeps instead of flying.
  EXPECT_EQ(Log, (TLog{"Begin", "Recalc", "Collider", "Beep", "End"}));
  Log.clear();
  HasColliderHit = true;
  ColliderHit = {4, 5, 6};
  Gesture(mbMiddle, 0, {100, 100}, {});
  EXPECT_EQ(Log, (TLog{"Begin", "Recalc", "Collider", "Fly", "End"}));
  EXPECT_EQ(FlightTarget, (TAffineVector{4, 5, 6}));
  // A collider gives no surface normal.
  EXPECT_EQ(Doc.WorkPoint.FocusNormal, (TAffineVector{0, 0, 1}));
}

TEST_F(InputTest, AMiddleDragPansByTheCursorMotionAtTheTargetDistance) {
  // Camera 10 units from its target, 300 pixels at distance 1: 30 pixels are one unit there.
  In.MouseDown(mbMiddle, ssMiddle, 200, 150);
  // The pan is opposite to the cursor: 300 pixels over a distance of 10 make 30 pixels a unit, so
  // 30 pixels to the right give -1 on the first component.
  In.MouseMove(ssMiddle, 230, 150);
  EXPECT_NEAR(Pan[0], -1, 0.01);
  EXPECT_NEAR(Pan[1], 0, 1e-5);
  // The button let go during the drag ends it.
  In.MouseMove(0, 260, 150);
  // Clears the recorded pan, so that the next move, which reports the middle button as held again,
  // shows that an ended drag does not resume.
  Pan = {0, 0, 0};
  In.MouseMove(ssMiddle, 290, 150);
  EXPECT_EQ(Pan, (TAffineVector{0, 0, 0}));
}

TEST_F(InputTest, InsertModeAddsAPointAndTouchesOnlyAPointThatWasAdded) {
  InsertMode = true;
  // Viewport 0 off every mesh: nothing is added and no point is touched.
  Gesture(mbLeft, ssShift, {100, 100}, {});
  EXPECT_EQ(Log, (TLog{"Begin", "Recalc", "End"}));
  EXPECT_TRUE(Inserted.empty());
  // An axis view adds on the plane through the origin across the view.
  Log.clear();
  // The view looks along one axis, and the new point gets 0 for the coordinate on it, as the
  // expected (1, 1, 0) shows.
  View.Viewport = 3;
  Gesture(mbLeft, ssShift, {220, 130}, {});
  EXPECT_EQ(Log, (TLog{"Begin", "Undo Add point", "Recalc", "End"}));
  ASSERT_EQ(Inserted.size(), 1u);
  EXPECT_EQ(Inserted[0], (TAffineVector{1, 1, 0}));
  // The added point is the selected one, of bone 0, red among the markers.
  const auto& Points = Doc.MeshA1[0].Points;
  // Index 12 is what the host returned; the dispatch marks that point rather than guessing at the
  // end of the list.
  EXPECT_EQ(Points[12].Selected, 1);
  EXPECT_EQ(int{Points[12].Bone}, 0);
  EXPECT_EQ(Colors[12], PointMarkerColors.Selected);
  EXPECT_TRUE(Doc.Pending().testFlag(TChange::RedrawPoints));
  // A refused insertion leaves every point alone.
  Log.clear();
  // Deselected by hand, so that any point found selected afterwards must come from the refused
  // insertion.
  Doc.MeshA1[0].Points[12].Selected = 0;
  InsertResult = -1;
  Gesture(mbLeft, ssShift, {220, 130}, {});
  EXPECT_EQ(Log, (TLog{"Begin", "Undo Add point", "Recalc", "End"}));
  for (const TPointA& P : Doc.MeshA1[0].Points) EXPECT_EQ(P.Selected, 0);
}

TEST_F(InputTest, InsertModeSubdividesTheTriangleUnderTheCursor) {
  InsertMode = true;
  // A second cube like the document's, but without the loose points, supplies the displayed mesh
  // that the ray is tested against.
  TMeshA Cube = fixtures::Cube([](int) { return 0u; });
  TGLFreeForm Display;
  BuildRenderMesh(Cube, Display, -1, {}, false, false, -1, -1, 0);
  TPickOctrees Octrees;
  Octrees.Current = &Display;
  In.Octrees = &Octrees;
  View.Picked.Kind = TPickedKind::MeshDisplay;
  // The picked mesh and the current octree entry are the same object, so the pick refers to the
  // document's current mesh.
  View.Picked.Mesh = &Display;
  View.Picked.Slot = TDisplaySlot::Current;
  // The triangles are found at the point markers' positions, the document's cube.
  const auto& Trigs = Cube.FaceG[0].FgTrig;
  // Without the subdivision commands nothing happens, not even an undo point.
  Gesture(mbRight, ssShift, {212, 153}, {});
  // The host declined, yet the gesture keeps its usual frame of Begin, Recalc and End.
  EXPECT_EQ(Log, (TLog{"Begin", "Recalc", "End"}));
  EXPECT_TRUE(Doc.Undo.UndoItems().empty());
  CanSubdivide = true;
  // The ray first meets the front face, in the triangle of corners 1, 5 and 7.
  int32_t Front = -1;
  for (size_t I = 0; I < Trigs.size(); ++I) {
    // A set compares the corners whatever their order in the triangle, and looking the index up
    // keeps the test independent of the order in which the fixture lists its triangles.
    const std::set<int32_t> C{Trigs[I].P0, Trigs[I].P1, Trigs[I].P2};
    if (C == std::set<int32_t>{1, 5, 7}) Front = static_cast<int32_t>(I);
  }
  ASSERT_GE(Front, 0);
  const std::string F = std::to_string(Front);
  Log.clear();
  // Shift with the right button splits the triangle, while Shift and Ctrl split a border, with the
  // right button reported as such. "z1" shows that the hit lies on the front face.
  Gesture(mbRight, ssShift, {212, 153}, {});
  Gesture(mbLeft, ssShift | ssCtrl, {212, 153}, {});
  Gesture(mbRight, ssShift | ssCtrl, {212, 153}, {});
  EXPECT_EQ(Log,
            (TLog{"Begin", "Undo Subdivide triangle by mouse", "Sub3 " + F + " z1", "Recalc", "End",
                  "Begin", "Undo Subdivide border by mouse", "Sub2 " + F, "Recalc", "End", "Begin",
                  "Undo Subdivide border by mouse", "Sub2 " + F + " right", "Recalc", "End"}));
}

TEST_F(InputTest, TheShiftReleaseFocusNeedsTheMiddleButtonAndThePressPosition) {
  // Released at the top-left pixel after a press elsewhere: an ordinary selection.
  Gesture(mbLeft, ssShift, {100, 100}, {{0, 0}}, ssMiddle);
  EXPECT_EQ(Log, (TLog{"Begin", "Select 100,100>0,0 @0,0", "End"}));
  // A click with the middle button held flies to the picked point.
  Log.clear();
  Gesture(mbLeft, ssShift, {100, 100}, {{101, 100}}, ssMiddle);
  // The position is that of the press, 100,100, not of the release one pixel further on. The host
  // is told the middle button although the left one was released.
  EXPECT_EQ(Log, (TLog{"Begin", "FocusPicked middle 100,100", "End"}));
  // Without it a Shift click selects.
  Log.clear();
  Gesture(mbLeft, ssShift, {100, 100}, {{101, 100}});
  EXPECT_EQ(Log, (TLog{"Begin", "Select 100,100>101,100 @101,100", "End"}));
}

TEST_F(InputTest, InsertModeDoesNotSelect) {
  InsertMode = true;
  // Without insert mode this same drag would deselect by rectangle.
  Gesture(mbRight, ssShift, {100, 100}, {{150, 150}});
  EXPECT_EQ(Log, (TLog{"Begin", "Recalc", "End"}));
}

TEST_F(InputTest, WheelZoomsThePerspectiveViewOrStepsAnAxisView) {
  // One wheel notch is 120, so 240 zooms by 2. With Shift a notch counts a tenth: 2 becomes 2.1.
  In.MouseWheel(0, 240);
  EXPECT_FLOAT_EQ(Zoom, 2);
  In.MouseWheel(ssShift, 120);
  EXPECT_FLOAT_EQ(Zoom, 2.1f);
  View.Viewport = 1;
  // An axis view gets the raw delta, and the perspective zoom stays at 2.1.
  In.MouseWheel(0, -120);
  EXPECT_FLOAT_EQ(Zoom, 2.1f);
  EXPECT_EQ(Log, TLog{"AxisWheel -120"});
}

TEST(MouseConstraints, BlockMaskAndStatusText) {
  struct Case {
    bool X, Y, Z;
    int32_t Mask;
    const char* Name;
  };
  // The mask is a numbering, not a set of bits: single axes are 1 to 3, pairs 4 to 6 and all three
  // 7. X with Y is therefore 4, where bits would give 3.
  for (const Case& C : std::vector<Case>{{false, false, false, 0, "..."},
                                         {true, false, false, 1, "x.."},
                                         {false, true, false, 2, ".y."},
                                         {false, false, true, 3, "..z"},
                                         {true, true, false, 4, "xy."},
                                         {true, false, true, 5, "x.z"},
                                         {false, true, true, 6, ".yz"},
                                         {true, true, true, 7, "xyz"}}) {
    TMouseConstraints M;
    M.BlockMask = BlockMaskOf(C.X, C.Y, C.Z);
    EXPECT_EQ(M.BlockMask, C.Mask);
    // Differs from the defaults checked at the end: a dot replaces the "g" of the grid, and
    // rotation axis 3 is shown as "s" instead of "x".
    M.KeepGrid = false;
    M.RotateAxis = 3;
    EXPECT_EQ(MouseConstraintsText(M), std::string(C.Name) + ". | s");
  }
  EXPECT_EQ(MouseConstraintsText(TMouseConstraints{}), "...g | x");
}

TEST_F(InputTest, KeysSwitchConstraintsAndSelectionModes) {
  // Ctrl with a digit from 1 to 3 toggles the block of one axis. X and Z together give mask 5 and
  // the text "x.z".
  In.KeyUp(Qt::Key_1, ssCtrl);
  In.KeyUp(Qt::Key_3, ssCtrl);
  In.KeyUp(Qt::Key_At, ssShift);  // Shift+2 on a US keyboard
  EXPECT_TRUE(In.Constraints.BlockX);
  EXPECT_TRUE(In.Constraints.BlockZ);
  EXPECT_EQ(In.Constraints.BlockMask, 5);
  EXPECT_EQ(Status[1], "x.zg | y");
  // Ctrl+4 switches the grid off, and the second Ctrl+1 releases X again, which leaves only Z
  // blocked.
  In.KeyUp(Qt::Key_4, ssCtrl);
  In.KeyUp(Qt::Key_1, ssCtrl);
  EXPECT_EQ(Status[1], "..z. | y");
  // Without a modifier the digits only rewrite the text.
  Status.clear();
  In.KeyUp(Qt::Key_2, 0);
  EXPECT_EQ(Status[1], "..z. | y");

  struct Case {
    int Key;
    uint8_t From, To;
  };
  // F1 flips the part of the mode worth 2 and F2 the part worth 1, each leaving the other alone:
  // F1 takes 1 to 3 and back, F2 takes 2 to 3.
  for (const Case& C : std::vector<Case>{{Qt::Key_F1, 0, 2},
                                         {Qt::Key_F1, 1, 3},
                                         {Qt::Key_F1, 3, 1},
                                         {Qt::Key_F2, 0, 1},
                                         {Qt::Key_F2, 3, 2},
                                         {Qt::Key_F2, 2, 3}}) {
    Mode = C.From;
    In.KeyUp(C.Key, 0);
    EXPECT_EQ(Mode, C.To) << C.Key << " from " << int{C.From};
  }
  // F2 renames in a focused list instead.
  ListFocused = true;
  Mode = 0;
  In.KeyUp(Qt::Key_F2, 0);
  EXPECT_EQ(Mode, 0);
}

TEST_F(InputTest, KeysOfThePaintingModeAndShiftOnlyKeys) {
  // None of these may act: Ctrl+Z needs the painting mode, F5 needs Shift, and F12 wants Shift
  // without Ctrl.
  In.KeyUp(Qt::Key_Z, ssCtrl);
  In.KeyUp(Qt::Key_F5, 0);
  In.KeyUp(Qt::Key_F12, ssShift | ssCtrl);
  EXPECT_TRUE(Log.empty());
  TextureMode = true;
  // Insert mode is on as well, to show that it does not hold these keys back.
  InsertMode = true;
  In.KeyUp(Qt::Key_Z, ssCtrl);
  // Redo's own key and the platform's Redo keys; Shift+Y or Alt+Y are no Redo.
  In.KeyUp(Qt::Key_Z, ssCtrl | ssAlt);
  In.KeyUp(Qt::Key_Z, ssCtrl | ssShift);
  In.KeyUp(Qt::Key_Y, ssCtrl);
  In.KeyUp(Qt::Key_Y, ssCtrl | ssShift);
  In.KeyUp(Qt::Key_Y, ssAlt);
  In.KeyUp(Qt::Key_F5, ssShift);
  In.KeyUp(Qt::Key_F12, ssShift);
  // Eight keys leave six entries: the two that are missing are Ctrl+Shift+Y and Alt+Y.
  EXPECT_EQ(Log, (TLog{"Undo1", "Redo1", "Redo1", "Redo1", "Lines", "Check"}));
}

}  // namespace
