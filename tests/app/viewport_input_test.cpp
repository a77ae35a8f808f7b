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

namespace {

std::string Pt(TPoint P) {
  return std::to_string(P.X) + "," + std::to_string(P.Y);
}

// The dispatch with every action written into a log, and the states it reads in fields.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TViewportInputServices& S = In.Services;
    S.View = &View;
    S.TextureEditorMode = [this] { return TextureMode; };
    S.InsertMode = [this] { return InsertMode; };
    S.IsMeshMesh = [this] { return Mesh; };
    S.TestEnter = [this](bool, bool) { return Mesh; };
    S.SelectionMode = [this] { return Mode; };
    S.AnimationPageShown = [] { return false; };
    S.ViewerHasFocus = [] { return true; };
    S.UndoEnabled = [] { return false; };
    S.RedoEnabled = [] { return false; };
    S.ViewportsMouseMove = [this](TShiftState, int32_t X, int32_t Y) {
      Log.push_back("Orbit " + Pt({X, Y}));
    };
    S.ViewportsMouseWheel = [this](int32_t D) { Log.push_back("AxisWheel " + std::to_string(D)); };
    S.AddZoom = [this](float Z) { Zoom += Z; };
    S.PanFlightGoals = [this](const TAffineVector& D) {
      Log.push_back("Pan");
      Pan = D;
    };
    S.FlyCameraTo = [this](const TAffineVector& T, const TAffineVector&) {
      Log.push_back("Fly");
      FlightTarget = T;
    };
    S.StatusText = [this](int Panel, const std::string& T) { Status[Panel] = T; };
    S.SelectByMouse = [this](TMouseButton, TShiftState, int32_t X, int32_t Y) {
      const TSelectionGesture& G = In.Gesture.Selection;
      Log.push_back("Select " + Pt(G.Start) + ">" + Pt(G.End) + (G.Deselect ? " off" : "") + " @" +
                    Pt({X, Y}));
    };
    S.SetFocusOnPickedPoint = [this](TMouseButton B, TShiftState, int32_t X, int32_t Y) {
      Log.push_back(std::string("FocusPicked ") + (B == mbMiddle ? "middle " : "") + Pt({X, Y}));
    };
    S.SelectDeselectAllPoints = [this] { Log.push_back("AllPoints"); };
    S.TrigsSelection = [this](int32_t M) { Log.push_back("AllTriangles " + std::to_string(M)); };
    S.ChangeSelectionMode = [this](bool Points, bool All) {
      Mode = SelectionModeFromFlags(Points, All);
    };
    S.BeginDrag = [this] { Log.push_back("Begin"); };
    S.StoreFocusNormal = [this](const TAffineVector& N) { FocusNormal = N; };
    S.EndDrag = [this] { Log.push_back("End"); };
    const auto Drag = [this](const char* Name) {
      return [this, Name](TPoint A, TPoint B, const TMouseConstraints&) {
        Log.push_back(std::string(Name) + " " + Pt(A) + ">" + Pt(B));
      };
    };
    S.MovePointsByMouse = Drag("Move");
    S.ScaleByMouse = Drag("Scale");
    S.RotateByMouse = Drag("Rotate");
    S.RecalcMovedPointsTxCoords = [this](TMouseButton, TShiftState, int32_t, int32_t) {
      Log.push_back("Recalc");
    };
    S.MoveWorkPointByMouse = [this](TPoint A, TPoint B, bool Preview, const TMouseConstraints&) {
      Log.push_back(std::string(Preview ? "Preview " : "WorkPoint ") + Pt(A) + ">" + Pt(B));
    };
    S.MoveLigthConeWithMouse = [this](TPoint A, TPoint B, int32_t Cone, const TMouseConstraints&) {
      Log.push_back("Cone" + std::to_string(Cone) + " " + Pt(A) + ">" + Pt(B));
    };
    S.AddUndoPoint = [this](const std::string& C) { Log.push_back("Undo " + C); };
    S.InsertPoint = [this](const TAffineVector& P) {
      Inserted.push_back(P);
      return InsertResult;
    };
    S.TouchInsertedPoint = [this](int32_t I) { Log.push_back("Touch " + std::to_string(I)); };
    S.Undo1Click = [this] { Log.push_back("Undo1"); };
    S.Redo1Click = [this] { Log.push_back("Redo1"); };
    S.Viewlines1Click = [this] { Log.push_back("Lines"); };
    S.CheckModel = [this] { Log.push_back("Check"); };
    S.RenameFocusedItem = [this] { return ListFocused; };
  }

  // Press, moves, release with the modifier keys Keys; the button stays held while moving.
  void Gesture(TMouseButton B, TShiftState Keys, TPoint From, std::vector<TPoint> Moves,
               TShiftState ExtraHeld = 0) {
    const TShiftState Held = B == mbLeft ? ssLeft : B == mbRight ? ssRight : ssMiddle;
    In.MouseDown(B, Keys | Held | ExtraHeld, From.X, From.Y);
    TPoint Last = From;
    for (TPoint P : Moves) {
      In.MouseMove(Keys | Held | ExtraHeld, P.X, P.Y);
      Last = P;
    }
    In.MouseUp(B, Keys | ExtraHeld, Last.X, Last.Y);
  }

  FakePickView View;
  TViewportInput In;
  std::vector<std::string> Log;
  std::map<int, std::string> Status;
  std::vector<TAffineVector> Inserted;
  int32_t InsertResult = 12;
  TAffineVector Pan{0, 0, 0}, FlightTarget{0, 0, 0}, FocusNormal{1, 0, 0};
  float Zoom = 0;
  bool TextureMode = false;
  bool InsertMode = false;
  bool Mesh = true;
  bool ListFocused = false;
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
  for (const Case& C : Cases) {
    Log.clear();
    Mode = C.Mode;
    Gesture(C.Button, C.Keys, {100, 100}, C.Moves);
    EXPECT_EQ(Log, C.Expected) << C.Name;
  }
}

TEST_F(InputTest, WithoutAMeshShiftAndCtrlGesturesDoNothing) {
  Mesh = false;
  Gesture(mbLeft, ssShift, {100, 100}, {{150, 150}});
  Gesture(mbLeft, ssCtrl, {100, 100}, {{150, 150}});
  EXPECT_EQ(Log, (TLog{"Begin", "Recalc", "End", "Begin", "Recalc", "End"}));
}

TEST_F(InputTest, LettingShiftGoCancelsTheRectangle) {
  In.MouseDown(mbLeft, ssShift | ssLeft, 100, 100);
  In.MouseMove(ssShift | ssLeft, 140, 140);
  In.MouseMove(ssLeft, 150, 150);
  In.MouseUp(mbLeft, 0, 150, 150);
  EXPECT_EQ(Log, (TLog{"Begin", "Recalc", "End"}));
}

TEST_F(InputTest, ACtrlDragStartedOnTheWorkPointMovesItFromTheDragStart) {
  View.Picked.Kind = TPickedKind::WorkPointMarker;
  Gesture(mbLeft, ssCtrl, {100, 100}, {{110, 100}, {120, 100}});
  EXPECT_EQ(Log, (TLog{"Begin", "WorkPoint 100,100>110,100", "WorkPoint 100,100>120,100", "Recalc",
                       "End"}));
  Log.clear();
  View.Picked.Kind = TPickedKind::LightCone;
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
  View.Picked.RayCast = [](const TAffineVector&, const TAffineVector&, TAffineVector& Hit,
                           TAffineVector& Normal) {
    Hit = {1, 2, 3};
    Normal = {0, 1, 0};
    return true;
  };
  TPickOctrees Octrees;
  In.Services.Octrees = &Octrees;
  Gesture(mbMiddle, 0, {100, 100}, {{102, 98}});
  EXPECT_EQ(Log, (TLog{"Begin", "Recalc", "Fly", "End"}));
  EXPECT_EQ(FlightTarget, (TAffineVector{1, 2, 3}));
  EXPECT_EQ(FocusNormal, (TAffineVector{0, 1, 0}));
  // A middle drag pans instead, and an axis view has no focus.
  Log.clear();
  Gesture(mbMiddle, 0, {100, 100}, {{104, 100}});
  View.Viewport = 2;
  Gesture(mbMiddle, 0, {100, 100}, {});
  EXPECT_EQ(Log, (TLog{"Begin", "Pan", "Recalc", "End", "Begin", "Recalc", "End"}));
}

TEST_F(InputTest, AMiddleDragPansByTheCursorMotionAtTheTargetDistance) {
  // Camera 10 units from its target, 300 pixels at distance 1: 30 pixels are one unit there.
  In.MouseDown(mbMiddle, ssMiddle, 200, 150);
  In.MouseMove(ssMiddle, 230, 150);
  EXPECT_NEAR(Pan[0], -1, 0.01);
  EXPECT_NEAR(Pan[1], 0, 1e-5);
  // The button let go during the drag ends it.
  In.MouseMove(0, 260, 150);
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
  View.Viewport = 3;
  Gesture(mbLeft, ssShift, {220, 130}, {});
  EXPECT_EQ(Log, (TLog{"Begin", "Undo Add point", "Touch 12", "Recalc", "End"}));
  ASSERT_EQ(Inserted.size(), 1u);
  EXPECT_EQ(Inserted[0], (TAffineVector{1, 1, 0}));
  // A refused insertion leaves every point alone.
  Log.clear();
  InsertResult = -1;
  Gesture(mbLeft, ssShift, {220, 130}, {});
  EXPECT_EQ(Log, (TLog{"Begin", "Undo Add point", "Recalc", "End"}));
}

TEST_F(InputTest, InsertModeSubdividesTheTriangleUnderTheCursor) {
  InsertMode = true;
  TMeshA Cube = fixtures::Cube([](int) { return 0u; });
  TGLFreeForm Display;
  BuildRenderMesh(Cube, Display, -1, {}, false, false, -1, -1, 0);
  TPickOctrees Octrees;
  Octrees.Current = &Display;
  In.Services.Octrees = &Octrees;
  View.Picked.Kind = TPickedKind::MeshDisplay;
  View.Picked.Mesh = &Display;
  View.Picked.Slot = TDisplaySlot::Current;
  const auto& Trigs = Cube.FaceG[0].FgTrig;
  In.Services.TriangleCount = [&] { return static_cast<int32_t>(Trigs.size()); };
  In.Services.TriangleCorners = [&](int32_t I, TAffineVector& A, TAffineVector& B,
                                    TAffineVector& C) {
    const TTrigA& T = Trigs[static_cast<size_t>(I)];
    A = Cube.Points[static_cast<size_t>(T.P0)].Position();
    B = Cube.Points[static_cast<size_t>(T.P1)].Position();
    C = Cube.Points[static_cast<size_t>(T.P2)].Position();
    return true;
  };
  // Without the subdivision commands nothing happens, not even an undo point.
  Gesture(mbRight, ssShift, {212, 153}, {});
  EXPECT_EQ(Log, (TLog{"Begin", "Recalc", "End"}));
  In.Services.Subdivide3Custom = [this](int32_t T, const TAffineVector& Hit) {
    Log.push_back("Sub3 " + std::to_string(T) + " z" + std::to_string(std::lround(Hit[2])));
    return true;
  };
  In.Services.Subdivide2Custom = [this](int32_t T, bool Right, const TAffineVector&) {
    Log.push_back("Sub2 " + std::to_string(T) + (Right ? " right" : ""));
    return true;
  };
  // The ray first meets the front face, in the triangle of corners 1, 5 and 7.
  int32_t Front = -1;
  for (size_t I = 0; I < Trigs.size(); ++I) {
    const std::set<int32_t> C{Trigs[I].P0, Trigs[I].P1, Trigs[I].P2};
    if (C == std::set<int32_t>{1, 5, 7}) Front = static_cast<int32_t>(I);
  }
  ASSERT_GE(Front, 0);
  const std::string F = std::to_string(Front);
  Log.clear();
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
  EXPECT_EQ(Log, (TLog{"Begin", "FocusPicked middle 100,100", "End"}));
  // Without it a Shift click selects.
  Log.clear();
  Gesture(mbLeft, ssShift, {100, 100}, {{101, 100}});
  EXPECT_EQ(Log, (TLog{"Begin", "Select 100,100>101,100 @101,100", "End"}));
}

TEST_F(InputTest, InsertModeDoesNotSelect) {
  InsertMode = true;
  Gesture(mbRight, ssShift, {100, 100}, {{150, 150}});
  EXPECT_EQ(Log, (TLog{"Begin", "Recalc", "End"}));
}

TEST_F(InputTest, WheelZoomsThePerspectiveViewOrStepsAnAxisView) {
  In.MouseWheel(0, 240);
  EXPECT_FLOAT_EQ(Zoom, 2);
  In.MouseWheel(ssShift, 120);
  EXPECT_FLOAT_EQ(Zoom, 2.1f);
  View.Viewport = 1;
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
    M.KeepGrid = false;
    M.RotateAxis = 3;
    EXPECT_EQ(MouseConstraintsText(M), std::string(C.Name) + ". | s");
  }
  EXPECT_EQ(MouseConstraintsText(TMouseConstraints{}), "...g | x");
}

TEST_F(InputTest, KeysSwitchConstraintsAndSelectionModes) {
  In.KeyUp(Qt::Key_1, ssCtrl);
  In.KeyUp(Qt::Key_3, ssCtrl);
  In.KeyUp(Qt::Key_At, ssShift);  // Shift+2 on a US keyboard
  EXPECT_TRUE(In.Constraints.BlockX);
  EXPECT_TRUE(In.Constraints.BlockZ);
  EXPECT_EQ(In.Constraints.BlockMask, 5);
  EXPECT_EQ(Status[1], "x.zg | y");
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
  In.KeyUp(Qt::Key_Z, ssCtrl);
  In.KeyUp(Qt::Key_F5, 0);
  In.KeyUp(Qt::Key_F12, ssShift | ssCtrl);
  EXPECT_TRUE(Log.empty());
  TextureMode = true;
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
  EXPECT_EQ(Log, (TLog{"Undo1", "Redo1", "Redo1", "Redo1", "Lines", "Check"}));
}

}  // namespace
