#pragma once

// The viewports' mouse and keyboard dispatch: what a press, a move and a release of each button
// do under each modifier state, in the perspective and axis views, in the texture view and in
// insert mode; wheel zoom; and the keys that switch mouse constraints and selection modes. It
// keeps the gesture state and reaches everything else through TViewportInputServices, so tests
// drive it with synthetic events and a fake view.
//
// A Shift gesture selects (a click of at most 2 pixels picks one point, a larger rectangle picks
// everything in it; the right button deselects), a Ctrl gesture drags (left moves, middle scales,
// right rotates the selected points, or moves the work point or a light cone picked by the
// press), a plain middle click flies the camera focus to the surface under the cursor and a
// middle drag pans the perspective view. Each drag adds at most one undo point: the drag
// services are told where a drag begins (every press) and ends (every release).

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "common/core_routines.h"
#include "common/keyboard_helpers.h"
#include "engine/vector_types.h"
#include "meshedit/picking_types.h"
#include "meshedit/viewport_picking.h"

// The options of the "Mouse" page that the drags read.
struct TMouseConstraints {
  bool BlockX = false;
  bool BlockY = false;
  bool BlockZ = false;
  // 0..7, see BlockMaskOf.
  int32_t BlockMask = 0;
  bool KeepGrid = true;
  // 0 x, 1 y, 2 z, 3 the screen plane.
  int32_t RotateAxis = 0;
  // Recalculate texture coordinates after a drag ("tx").
  bool RecalcTx = false;
  bool Bend = false;
  float BendExponent = 1;
};

// The block mask of the three lock flags: with X and Y 7 or 4 (Z or not), X only 5 or 1, Y only
// 6 or 2, neither 3 or 0.
int32_t BlockMaskOf(bool BlockX, bool BlockY, bool BlockZ);
// The mouse-constraint status text, e.g. "...g | x": the mask's name, "g" for keep grid, the
// rotate axis letter.
std::string MouseConstraintsText(const TMouseConstraints& C);

// The selection rectangle's drawing: drawn twice with pen width 2, first white with the stipple
// 0xF0F0, then grey 0x808080 with 0x0F0F, so that it shows alternating white and grey dashes.
struct TStipplePass {
  uint32_t Color;  // 0xRRGGBB
  uint16_t Pattern;
};
inline constexpr std::array<TStipplePass, 2> SelectionRectPasses{
    {{0xFFFFFF, 0xF0F0}, {0x808080, 0x0F0F}}};
inline constexpr float SelectionRectPenWidth = 2;

// The gesture state, written by the mouse handlers and read by the picking and drag code.
struct TViewportGesture {
  bool OrbitArmed = false;
  bool OrbitResync = false;
  TMouseButton DownButton = mbLeft;
  TShiftState DownShift = 0;
  TPoint DownPos{0, 0};
  bool MiddleDrag = false;
  bool MiddleNotMoved = false;
  TPoint MiddleStart{-1, -1};
  TShiftState MiddleShift = 0;
  TMouseButton MiddleButton = mbLeft;
  // A Shift rectangle runs; Selection holds its corners, viewer size and deselect flag.
  bool SelectionRunning = false;
  TSelectionGesture Selection;
  // The Shift press was made with the middle button held.
  bool SelectionMiddle = false;
  // Start and current corner of a Ctrl drag.
  TPoint CtrlStart{0, 0};
  TPoint CtrlEnd{0, 0};
  bool CtrlDrag = false;
  bool PickedWorkPoint = false;
  bool PickedPreview = false;
  int32_t PickedCone = -1;
  bool BoneEditArmed = false;
  bool TexRectDrag = false;
  bool TexRectMiddle = false;
  bool Painting = false;
  TPoint LastMouse{0, 0};
};

// Everything the dispatch asks and tells; an empty member is "not available" and is skipped (a
// query then answers false, 0 or nothing).
struct TViewportInputServices {
  // ---- The state it reads ----
  // The viewport manager: the active viewport and its viewer (see TPickView).
  TPickView* View = nullptr;
  std::function<bool()> TextureEditorMode;
  std::function<bool()> InsertMode;
  // The current mesh exists and is not a proxy mesh.
  std::function<bool()> IsMeshMesh;
  std::function<bool(bool NeedMesh, bool NeedFaceGroup)> TestEnter;
  std::function<uint8_t()> SelectionMode;
  // The "animation" page is shown; its "skeleton" sub-page is shown.
  std::function<bool()> AnimationPageShown;
  std::function<bool()> SkeletonPageShown;
  // The skeleton is enabled, the bone list exists and the editor has a current bone.
  std::function<bool()> BoneEditAvailable;
  // The main viewer has the keyboard focus.
  std::function<bool()> ViewerHasFocus;
  std::function<bool()> UndoEnabled;
  std::function<bool()> RedoEnabled;
  // A skeleton or morph animation plays (F5 is then handled here).
  std::function<bool()> AnimationPlays;

  // ---- Viewports and camera ----
  // The viewport manager's press (makes the pressed viewer active) and move (orbit of an
  // axis view), its wheel, and the end of its pan drag.
  std::function<void(int32_t X, int32_t Y)> ViewportsMouseDown;
  std::function<void(TShiftState Shift, int32_t X, int32_t Y)> ViewportsMouseMove;
  std::function<void(int32_t Delta)> ViewportsMouseWheel;
  std::function<void()> ViewportsMouseUp;
  std::function<void(bool Armed)> SetOrbitArmed;
  // Stores the screen cursor as the orbit's reference point.
  std::function<void()> StoreOrbitReference;
  // Adds to the zoom the per-frame update applies; stops the camera following a target flight.
  std::function<void(float Steps)> AddZoom;
  std::function<void()> StopTargetFollow;
  // Moves both flight goals (camera target and camera) by Offset and restarts the flight.
  std::function<void(const TAffineVector& Offset)> PanFlightGoals;
  std::function<void(const TAffineVector& Target, const TAffineVector& Camera)> FlyCameraTo;
  // Keeps the surface normal at the point a focus click flew to.
  std::function<void(const TAffineVector& Normal)> StoreFocusNormal;
  std::function<void()> RepaintViewer;
  std::function<void()> RenewActivity;
  std::function<void(int Panel, const std::string& Text)> StatusText;

  // ---- Selection ----
  std::function<void(TMouseButton, TShiftState, int32_t X, int32_t Y)> SelectByMouse;
  std::function<void(TMouseButton, TShiftState, int32_t X, int32_t Y)> SetFocusOnPickedPoint;
  std::function<void()> SelectDeselectAllPoints;  // ToolButton9Click
  std::function<void(int32_t Mode)> TrigsSelection;
  std::function<void(bool Points, bool All)> ChangeSelectionMode;
  // The ray casts of the focus pick, and what it offers objects that are no mesh.
  TPickOctrees* Octrees = nullptr;
  std::function<bool(const TPickedObject&, const TPickRay&, TAffineVector&)> PickOtherObject;

  // ---- Drags ----
  // Every press begins a drag and every release ends it (per-drag undo flag, grid remainder,
  // the copy of the mesh kept for texture recalculation, the work point's drag start).
  std::function<void()> BeginDrag;
  std::function<void()> EndDrag;
  std::function<void(TPoint Start, TPoint End, const TMouseConstraints&)> MovePointsByMouse;
  std::function<void(TPoint Start, TPoint End, const TMouseConstraints&)> ScaleByMouse;
  std::function<void(TPoint Start, TPoint End, const TMouseConstraints&)> RotateByMouse;
  std::function<void(TMouseButton, TShiftState, int32_t X, int32_t Y)> RecalcMovedPointsTxCoords;
  std::function<void(TPoint Start, TPoint End, bool Preview, const TMouseConstraints&)>
      MoveWorkPointByMouse;
  std::function<void(TPoint Start, TPoint End, int32_t Cone, const TMouseConstraints&)>
      MoveLigthConeWithMouse;
  // Skeleton bones and the primitive box.
  std::function<void(TPoint Start, TPoint End)> EdMoveActorBone;
  std::function<void(TPoint Start, TPoint End)> EdRotateActorBone;
  std::function<void(TPoint Start, TPoint End)> EdMoveRotateActorBone;
  std::function<void(TPoint Start, TPoint End)> EdScalePrimitive;
  std::function<void(TPoint Start, TPoint End)> EdRotatePrimitive;

  // ---- Insert mode ----
  std::function<void(const std::string& Caption)> AddUndoPoint;
  // Appends a point to the current mesh; its index, or -1 when none was added.
  std::function<int32_t(const TAffineVector& Position)> InsertPoint;
  // Marks a point just added as selected, bone 0.
  std::function<void(int32_t Point)> TouchInsertedPoint;
  // The current face group's triangles as the subdivision search sees them.
  std::function<int32_t()> TriangleCount;
  std::function<bool(int32_t Index, TAffineVector& A, TAffineVector& B, TAffineVector& C)>
      TriangleCorners;
  std::function<bool(int32_t Triangle, bool RightButton, const TAffineVector& Hit)>
      Subdivide2Custom;
  std::function<bool(int32_t Triangle, const TAffineVector& Hit)> Subdivide3Custom;

  // ---- The texture view (texture editor) ----
  std::function<void(int32_t X, int32_t Y, int32_t& EdgeX, int32_t& EdgeY)> TestCursorOnRect;
  std::function<void(TShiftState, int32_t X, int32_t Y)> DragTxRamka;
  std::function<void(TMouseButton, TShiftState, int32_t X, int32_t Y)> TxViewMouseUp;
  std::function<void(TMouseButton, TShiftState, int32_t X, int32_t Y)> DrawOnTextureMouseDown;
  std::function<void(TShiftState, int32_t X, int32_t Y)> DrawOnTextureMouseMove;
  // World units per pixel of the texture view.
  std::function<float()> TextureViewScale;
  // Moves the selected texture coordinates; true when any moved.
  std::function<bool(float DX, float DY)> MoveTxCoords;
  std::function<void(TPoint Start, TPoint End, int32_t Zone)> ScaleTxCoords;
  std::function<void(TPoint Start, TPoint End, float Factor)> RotateTxCoords;

  // ---- Keys ----
  std::function<void()> Undo1Click;
  std::function<void()> Redo1Click;
  // F2: renames the item of the focused list; false when no list has the focus.
  std::function<bool()> RenameFocusedItem;
  std::function<void()> Viewlines1Click;
  // F12: the model-against-lists checks and the triangle repair.
  std::function<void()> CheckModel;
  // The mouse constraints changed (the page's controls show them).
  std::function<void(const TMouseConstraints&)> ConstraintsChanged;
};

class TViewportInput {
 public:
  TViewportInputServices Services;
  TViewportGesture Gesture;
  TMouseConstraints Constraints;

  // Shift holds the modifier keys and the buttons held, the pressed one included at a press and
  // the released one excluded at a release (as the window system reports them).
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void MouseLeave() { Gesture.OrbitResync = true; }
  void MouseWheel(TShiftState Shift, int32_t Delta);
  // Key is a Qt key code; Shift the modifier keys only.
  void KeyUp(int32_t Key, TShiftState Shift);

  // Stores the constraints' block mask and writes the status text (panel 1).
  void UpdateMoveRotStatusBarText();
  // Flies the camera focus to the surface under pixel (X, Y) of the perspective view.
  void SetFocus3DViewer(int32_t X, int32_t Y);

  bool TextureView() const;

 private:
  bool Query(const std::function<bool()>& F) const { return F && F(); }
  bool HasViewer() const {
    return Services.View != nullptr && Services.View->ActiveViewport() >= 0;
  }
  int32_t ActiveViewport() const { return Services.View ? Services.View->ActiveViewport() : -1; }
  uint8_t SelectionMode() const {
    return Services.SelectionMode ? Services.SelectionMode() : uint8_t{0};
  }
  void InsertModePress(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // The first triangle of the current face group that the ray crosses within 0.001 of Hit.
  int32_t TriangleUnderHit(const TPickRay& Ray, const TAffineVector& Hit) const;
  void PanByMiddleDrag(int32_t X, int32_t Y);
  void FinishSelection(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void ToggleConstraint(bool& Flag);
};
