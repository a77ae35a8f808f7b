#pragma once

// Dragging points and meshes with the mouse: the increments that one mouse-move event of a
// Ctrl-drag applies (screen motion in world space, grid steps, axis locks, bend weights, the
// rotate and scale speeds) and the per-drag state of the controller. The drag commands themselves
// are methods of TMsEdit (mouse_drag_commands.cpp); everything here runs without a display.
//
// A drag is incremental: the viewport dispatch calls TMsEdit::MouseDragBegin at mouse-down, one
// of MovePointsByMouse, RotateByMouse or ScaleByMouse per mouse-move event with the previous and
// the current mouse position, and TMsEdit::MouseDragEnd at mouse-up. Each call applies only the
// increment of its event, and the whole drag adds at most one undo point.

#include <QPoint>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "common/geometry_3d.h"
#include "engine/vector_types.h"
#include "model/model_records.h"

// The active viewport as the drags see it; the viewport dispatch fills one per event. Screen
// coordinates of the two conversions count rows from the bottom, as the engine does.
struct TDragView {
  bool HasViewer = false;
  bool HasCamera = false;
  // 0 the perspective view, 1..3 the axis views looking along X, Y, Z.
  int32_t Viewport = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  TAffineVector CameraPosition{0, 0, 0};
  TAffineVector TargetPosition{0, 0, 0};
  // The camera's distance to its target (0 without one).
  float DistanceToTarget = 0;
  float NearPlaneBias = 1;
  float FocalLength = 50;
  // The active viewport's grid step; 0 or less means there is no grid to keep to.
  float GridStep = 0;
  // The world point of a pixel on the near plane (perspective view).
  std::function<TAffineVector(float X, float Y)> ScreenToWorld;
  // The world point of a pixel in the plane through the camera target (axis views).
  std::function<TAffineVector(float X, float Y)> OrthoScreenToWorld;

  bool AxisView() const { return Viewport >= 1 && Viewport <= 3; }
};

// The option controls of the main window's "Mouse" tab, and the work-point axes, as one drag
// event receives them.
struct TMouseDragOptions {
  // "block move and scale by:" x, y, z.
  bool LockX = false;
  bool LockY = false;
  bool LockZ = false;
  // "rotate by:" x, y, z; none of them means the screen axis.
  bool RotX = false;
  bool RotY = false;
  bool RotZ = false;
  // "grid": moves go in whole tenths of the active viewport's grid step.
  bool KeepGrid = false;
  // "bend" and its exponent: points far from the line through the work point move less.
  bool Bend = false;
  float BendPower = 1;
  // "tx": texture coordinates follow the moved points (recalculated at mouse-up).
  bool RecalcTx = false;
  // The work-point axes: locks and rotation axes act in this frame (rows 0..2 its axes).
  bool UseAxisFrame = false;
  TMatrix AxisFrame = IdentityHmgMatrix;

  bool Locked(int32_t Axis) const { return Axis == 0 ? LockX : Axis == 1 ? LockY : LockZ; }
};

// What the controller keeps between the events of one drag.
struct TMouseDragState {
  // The drag has added its undo point (moving and rotating share one flag).
  bool MoveRotateUndoDone = false;
  bool ScaleUndoDone = false;
  // The grid remainder belongs to the running drag; cleared at mouse-down.
  bool GridStarted = false;
  TAffineVector GridRemainder{0, 0, 0};
  // Row of the last mouse-down in the viewer; it sets the rotate and scale speed.
  int32_t MouseDownY = 0;
  // The points of the current mesh as they were when the drag began, for the texture
  // recalculation at mouse-up, and that mesh's index (-1: no copy).
  std::vector<TAffineVector> BeforeMove;
  int32_t BeforeMoveMesh = -1;
};

// The positions that a drag or a panel step edits on the morph page: the marked vertices of the
// selected frame, or (moving only) the keys of the selected bone in world space. The morph page
// fills it; Store writes one position back.
struct TMorphDragTarget {
  std::vector<TAffineVector> Positions;
  std::function<void(int32_t Index, const TAffineVector& P)> Store;
};

// ---- The increments ------------------------------------------------------------------------

// The world point of a mouse position (window rows from the top): in an axis view the point in
// the plane through the camera target; in the perspective view the point at the camera's
// distance to its target along the pixel's ray, so motion is measured at the target's depth.
TAffineVector DragWorldPoint(const TDragView& View, QPoint P);
// The world motion of the mouse from Start to End.
TAffineVector DragScreenMotion(const TDragView& View, QPoint Start, QPoint End);

// Adds Motion to the remainder and takes from it, per component, the nearest multiple of Step
// (an exact half to the even multiple); that part is returned and leaves the remainder. A Step
// that is not above 0 keeps no grid: Motion comes back whole and the remainder stays.
TAffineVector TakeGridSteps(TAffineVector& Remainder, const TAffineVector& Motion, float Step);

// The locked components of V set to 0.
TAffineVector WithoutLocked(const TAffineVector& V, const TMouseDragOptions& O);
// P moved by the unlocked components of D.
TAffineVector AddUnlocked(const TAffineVector& P, const TAffineVector& D,
                          const TMouseDragOptions& O);

// Locks in the work-point axes: Old and New expressed in Frame (its translation replaced by
// New), each locked component of New takes Old's, and the result goes back to world space. A
// frame without an inverse leaves New as it is.
TAffineVector ApplyFrameLocks(const TAffineVector& Old, const TAffineVector& New,
                              const TMatrix& Frame, const TMouseDragOptions& O);

// Bend: the weight of each position by its distance d from the line through Origin along
// Direction, w = 1 - d^k / M^k with M the largest distance. Inactive (every weight 1) without
// bend, for a null direction, or when every position lies on the line.
struct TBendWeights {
  bool Active = false;
  TAffineVector Origin{0, 0, 0};
  TAffineVector Direction{0, 0, 0};
  float MaxDistance = 0;
  float Power = 1;

  float Weight(const TAffineVector& P) const;
};
float DistanceToLine(const TAffineVector& P, const TAffineVector& Origin,
                     const TAffineVector& UnitDirection);
TBendWeights MakeBendWeights(bool Bend, float Power, const TAffineVector& Origin,
                             const TAffineVector& Direction,
                             std::span<const TAffineVector> Positions);

// Rotation speed by the row of the mouse-down: 2 at the top edge, 1 at mid-height, 0 at the
// bottom; 1 for a viewer less than a pixel high.
float RotateSpeedFactor(int32_t MouseDownY, int32_t Height);
// The angle (radians) of a rotate event: the horizontal motion, scaled by the view.
float MouseRotateAngle(const TDragView& View, QPoint Start, QPoint End, float Speed);
// Scale speed level 0..n by the row of the mouse-down (4 for a viewer less than a pixel high),
// and the factor per pixel of each level: 2^(1/32) at level 0 down to 2^(1/1024).
int32_t ScaleSpeedLevel(int32_t MouseDownY, int32_t Height);
float ScaleSpeedFactor(int32_t Level);

// V turned by A about the unit axis U.
TAffineVector RotateAboutVector(const TAffineVector& V, const TAffineVector& U, float A);
