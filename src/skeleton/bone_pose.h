#pragma once

// Posing bones without a window: the two-bone chain that follows a dragged bone origin, turning
// one bone in many frames at once, the bone nearest to a pick ray, the bone display (the
// segments from every bone to its parent and the joint points) and the pose the meshes take.

#include <cstdint>
#include <vector>

#include "engine/vector_types.h"
#include "model/change_mask.h"
#include "model/model_records_ext.h"

class TSkelListA;
class TUndoPointOnce;

// The target of a two-bone chain rooted at Root with the lengths A (parent to bone) and C
// (grandparent to parent): Target brought onto the line from Root towards it at distance A + C
// when farther, |A - C| when closer; Target itself when reachable or at Root.
TAffineVector ClampChainTarget(const TAffineVector& Root, const TAffineVector& Target, float A,
                               float C);

// The chain at the start of a drag: the grandparent's model matrix Gm, the parent's Fm, the
// bone's Bm, the model matrix of the grandparent's parent GGm, and the local matrices Lg of the
// grandparent and Lf of the parent; FOffset and BOffset are the parent's offset from the
// grandparent and the bone's from the parent (their elements' positions).
struct TTwoBoneChain {
  TMatrix Gm = IdentityHmgMatrix;
  TMatrix Fm = IdentityHmgMatrix;
  TMatrix Bm = IdentityHmgMatrix;
  TMatrix GGm = IdentityHmgMatrix;
  TMatrix Lg = IdentityHmgMatrix;
  TMatrix Lf = IdentityHmgMatrix;
  TAffineVector FOffset{0, 0, 0};
  TAffineVector BOffset{0, 0, 0};
};

// The chain turned so that the bone's origin reaches the target: the new local matrices of the
// grandparent and the parent (their positions kept) and the construction points: the clamped
// target E, E brought into the chain's plane (the bone's new origin), the parent's new origin F,
// and the feet of the elbow's height before and after.
struct TTwoBoneSolution {
  TMatrix NLg = IdentityHmgMatrix;
  TMatrix NLf = IdentityHmgMatrix;
  TMatrix NFm = IdentityHmgMatrix;
  TAffineVector E{0, 0, 0};
  TAffineVector EPlane{0, 0, 0};
  TAffineVector F{0, 0, 0};
  TAffineVector Foot0{0, 0, 0};
  TAffineVector Foot1{0, 0, 0};
};

// False (Out unusable) for a chain without a solution: the three origins in one line (no chain
// plane), a zero-length bone, or a target that leaves the elbow no height. The bend keeps the
// side of the starting pose.
bool SolveTwoBoneChain(const TTwoBoneChain& Chain, const TAffineVector& Target,
                       TTwoBoneSolution& Out);

// Turns the bone in the given frames of animation Anim by Degrees about X, Y and Z: each frame's
// local matrix, orthonormalised, gives its angles, which gain the turn and are wrapped into
// -pi..pi; the position stays. Frames outside the animation or whose track lacks the bone are
// skipped. The undo point is taken right before the first frame changes. The number of frames
// changed.
int32_t RotateBoneInFrames(TSkelListA& Skel, int32_t Anim, int32_t Bone,
                           const std::vector<int32_t>& Frames, const TAffineVector& Degrees,
                           TUndoPointOnce& Undo);

// The list position of the bone whose model-space origin in (Anim, Frame) lies nearest to the
// line through RayStart along RayVector, if nearer than 1,000,000; the first of equally near
// bones; -1 for none.
int32_t NearestBoneToRay(TSkelListA& Skel, int32_t Anim, int32_t Frame,
                         const TAffineVector& RayStart, const TAffineVector& RayVector);

// The bone display of (Anim, Frame): per bone its model-space origin (a joint point), and for a
// bone with a parent the segment from it to the parent's origin (two nodes).
void BuildBoneDisplay(TSkelListA& Skel, int32_t Anim, int32_t Frame,
                      std::vector<TAffineVector>& LineNodes, std::vector<TAffineVector>& Joints);

// The matrices by which the display copies pose the meshes while the animation editor shows
// frame Frame of animation Anim (each raised to at least 0): per bone position the skinning
// matrix of that frame against the reference frame (CalcBoneMatrices, not absolute). False,
// with Bones empty, without bones or when that frame or the reference frame does not exist or
// lacks a bone: the meshes then show their points.
bool AnimationEditorPose(TSkelListA& Skel, int32_t Anim, int32_t Frame, TMatrixes& Bones);

// What another pose shown in "animate" mode (another animation or frame, the mode or the page
// switched) asks of the views: every display copy posed anew, and the bone lines.
inline constexpr TChanges ShownPoseRequests =
    TChanges(TChange::RebuildCurrent) | TChange::RebuildPassive | TChange::SkelRebuild;
