#pragma once

// Posing the current bone of the current frame with the mouse in a viewport, Ctrl held: the left
// button moves the bone, the right button turns it, the middle button drags its origin while
// its parent and grandparent turn to follow. A drag lives from one press to the next: the
// first processed motion keeps the start values and adds the drag's one undo point, and every
// later motion poses the bone anew from the start values and the whole mouse way, so the pose
// does not drift with the number of motion events.

#include <array>
#include <cstdint>
#include <vector>

#include "common/core_routines.h"
#include "engine/vector_types.h"
#include "meshedit/mouse_drag.h"
#include "skeleton/bone_pose.h"

class TDocument;
class TEditorHost;
class TSkelListA;

// What the skeleton page says about the bone being posed.
struct TBonePageState {
  // The current bone's ID, which in the normal form of the bone list is its list position.
  int32_t BoneID = -1;
  // The current animation and the frame list's selected row: the frame the drag reads.
  int32_t Anim = -1;
  int32_t FrameRow = -1;
  // The current frame counted over all animations: the frame the drag writes.
  int32_t GlobalFrame = -1;
  // The bone tree has a selected node.
  bool BoneNodeSelected = false;
  // "bones": the bones are shown; a turn while they are hidden keeps the bone's angles.
  bool BonesShown = true;
};

// The "Mouse" page's options that the drags read.
struct TBoneDragOptions {
  // "block move and scale by:" x, y, z.
  std::array<bool, 3> Locked{false, false, false};
  // "grid": moves go in tenths of the active viewport's grid step.
  bool KeepGrid = false;
  // "rotate by:" 0 x, 1 y, 2 z, 3 the screen (the perspective view's viewing direction).
  int32_t RotateAxis = 3;
};

// What one motion changed, for the views.
struct TBoneDragStep {
  // An element of the bone list was written.
  bool Changed = false;
  // The bone's model-space matrix after the step: the bone axes go there.
  TMatrix BoneMatrix = IdentityHmgMatrix;
  // Move: the bone's new local position. Turn: its new local angles.
  bool HasPosition = false;
  TAffineVector Position{0, 0, 0};
  bool HasAngles = false;
  TAffineVector Angles{0, 0, 0};
  // Two bones: the construction of the chain, as segment nodes and coloured points.
  bool HasSketch = false;
  std::vector<TAffineVector> SketchLines;
  std::vector<TAffineVector> SketchPoints;
  std::vector<TVector> SketchColors;
};

class TBoneMouseEdit {
 public:
  TBoneMouseEdit(TDocument& Doc, TEditorHost& Host, TSkelListA& Skel)
      : FDoc(Doc), FHost(Host), FSkel(Skel) {}

  // A press in a viewport begins a new drag; its first change will add the undo point.
  void Press();
  // Set by a press; cleared (with a beep) when the drag adds its undo point.
  bool UndoArmed = false;

  TBoneDragStep MoveBone(const TDragView& View, TPoint Prev, TPoint Cur, const TBonePageState& Page,
                         const TBoneDragOptions& Options);
  TBoneDragStep RotateBone(const TDragView& View, TPoint Prev, TPoint Cur,
                           const TBonePageState& Page, const TBoneDragOptions& Options);
  TBoneDragStep MoveTwoBones(const TDragView& View, TPoint Prev, TPoint Cur,
                             const TBonePageState& Page, const TBoneDragOptions& Options);

 private:
  // The shared checks; Bone gets the bone's list position. Beeps for a missing bone or frame.
  bool CanPose(const TDragView& View, const TBonePageState& Page, int32_t& Bone);
  // The drag's start position plus the mouse way from the start point to Cur in the plane
  // through PlanePoint, locked and snapped; false when a point has no place in that plane.
  bool DraggedPosition(const TDragView& View, TPoint Cur, const TAffineVector& PlanePoint,
                       const TBoneDragOptions& Options, TAffineVector& S) const;
  void TakeUndoPoint(const char* Caption);
  // Writes the element of the current frame; beeps without a selected node or frame.
  bool WriteElement(const TBonePageState& Page, const char* Caption, const TAffineVector* Position,
                    const TAffineVector* Angles, TBoneDragStep& Step);

  TDocument& FDoc;
  TEditorHost& FHost;
  TSkelListA& FSkel;
  bool FStarted = false;
  TPoint FStartPoint;
  TAffineVector FStartPosition{0, 0, 0};
  TMatrix FStartMatrix = IdentityHmgMatrix;
  TTwoBoneChain FStartChain;
};

// The model-space point that window pixel P shows: in the perspective view (0) where the ray from
// the camera through the window point (x, -y) meets the plane through PlanePoint across the
// camera's view, in an axis view the point under the pixel. False when the ray runs parallel
// to the plane or meets it behind the camera.
bool BoneDragPoint(const TDragView& View, TPoint P, const TAffineVector& PlanePoint,
                   TAffineVector& Out);

// The turn of a bone drag in degrees, started at Start and now at column X: in the perspective
// view one degree per pixel for a drag that starts at the top row, less the lower it starts; in
// an axis view scaled by the camera's zoom.
float BoneTurnDegrees(const TDragView& View, TPoint Start, int32_t X);

// "Rotate all": turns the current bone of the current animation in the given frames (the frame
// list's selected rows) by Degrees about X, Y and Z, under one undo point. A run within 50 ms of
// the last completed one is ignored (a held key repeats faster than the bones are drawn).
class TRotateSkelAll {
 public:
  // True when a frame changed. NowMs is a steady clock in milliseconds.
  bool Run(TDocument& Doc, TEditorHost& Host, TSkelListA& Skel, const TBonePageState& Page,
           const std::vector<int32_t>& Frames, const TAffineVector& Degrees, int64_t NowMs);

 private:
  bool FHasRun = false;
  int64_t FLastRunMs = 0;
};
