#pragma once

// The viewports' mouse and keyboard dispatch: what a press, a move and a release of each button
// do under each modifier state, in the perspective and axis views, in the texture view and in
// insert mode; wheel zoom; and the keys that switch mouse constraints and selection modes. It
// keeps the gesture state, reads the document and reaches the viewports, the camera and the
// editors through the host, so tests drive it with synthetic events, a fake view and a fake
// host.
//
// A Shift gesture selects (a click of at most 2 pixels picks one point, a larger rectangle picks
// everything in it; the right button deselects), a Ctrl gesture drags (left moves, middle scales,
// right rotates the selected points, or moves the work point or a light cone picked by the
// press), a plain middle click flies the camera focus to the surface under the cursor and a
// middle drag pans the perspective view. Each drag adds at most one undo point: the host is told
// where a drag begins (every press) and ends (every release).

#include <array>
#include <cstdint>
#include <string>

#include "common/core_routines.h"
#include "common/keyboard_helpers.h"
#include "engine/vector_types.h"
#include "meshedit/picking_types.h"
#include "meshedit/viewport_picking.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/point_markers.h"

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

class TViewportInput {
 public:
  TViewportInput(TDocument& Doc, TEditorHost& Host) : FDoc(Doc), FHost(Host) {}

  // The viewport manager: the active viewport and its viewer (see TPickView).
  TPickView* View = nullptr;
  // The ray casts of the focus pick and of insert mode.
  TPickOctrees* Octrees = nullptr;
  // The current mesh's point markers: insert mode finds triangles at their positions and marks
  // an added point selected in them.
  TPointMarkers Markers;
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
  bool HasViewer() const { return View != nullptr && View->ActiveViewport() >= 0; }
  int32_t ActiveViewport() const { return View ? View->ActiveViewport() : -1; }
  uint8_t SelectionMode() const { return FHost.CurrentSelectionMode(); }
  // The current mesh exists and is not a proxy mesh.
  bool IsMeshMesh() const;
  // Marks a point just added as selected, bone 0.
  void TouchInsertedPoint(int32_t Point);
  void InsertModePress(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // The first triangle of the current face group that the ray crosses within 0.001 of Hit
  // (after the caller's guard).
  int32_t TriangleUnderHit(const TPickRay& Ray, const TAffineVector& Hit) const;
  void PanByMiddleDrag(int32_t X, int32_t Y);
  void FinishSelection(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void ToggleConstraint(bool& Flag);

  TDocument& FDoc;
  TEditorHost& FHost;
};
