/*
 * Turns mouse drags in a view into new bone positions and angles in a skeleton's animation frames.
 * Press begins a drag; the first step that may pose the bone then records the start point and
 * pose, and later steps work from that start instead of adding up small moves, so rounding does
 * not accumulate. Each step computes a world-space result, converts it to values relative to the
 * parent, takes the drag's single undo point and writes the element. What changed goes back to the
 * caller in a TBoneDragStep. TRotateSkelAll stands apart and turns one bone over many frames, with
 * a limit on how often it runs.
 */
#include "app/bone_mouse_edit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/work_point_axes.h"
#include "common/edit_frame_logic.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/undo_history.h"
#include "skeleton/skel_list.h"

namespace {

// The translation of a matrix is its fourth row, as points are row vectors.
TAffineVector Row3(const TMatrix& M) {
  return AffineVectorMake(M[3]);
}

bool SamePoint(TPoint A, TPoint B) {
  return A.X == B.X && A.Y == B.Y;
}

// The element of (Anim, Frame, Bone), null when the track has none.
const TAniFrame* ElementOf(const TSkelListA& Skel, int32_t Anim, int32_t Frame, int32_t Bone) {
  if (Anim < 0 || static_cast<size_t>(Anim) >= Skel.Anims.size()) return nullptr;
  const auto& Frames = Skel.Anims[static_cast<size_t>(Anim)].Frames;
  if (Frame < 0 || static_cast<size_t>(Frame) >= Frames.size()) return nullptr;
  const TAniFrames& Track = Frames[static_cast<size_t>(Frame)];
  if (Bone < 0 || static_cast<size_t>(Bone) >= Track.size()) return nullptr;
  return &Track[static_cast<size_t>(Bone)];
}

// The list position of the parent of the bone at position Bone; -1 for a root or a parent that
// is not in the list.
int32_t ParentPosition(const TSkelListA& Skel, int32_t Bone) {
  // Bone must be a valid list position; it is not checked here.
  const int32_t Parent = Skel.Bones[static_cast<size_t>(Bone)].Parent;
  return Parent == -1 ? -1 : Skel.IndexOfBoneID(Parent);
}

TAffineVector Shifted(const TAffineVector& P, float X) {
  return {P[0] + X, P[1], P[2]};
}

}  // namespace

// Finds the world point under a pixel. An axis view converts the pixel directly; a perspective
// view sends a ray from the camera through it and meets the plane through PlanePoint that faces
// the camera. False means no usable point; Out may already have been written by then when the hit
// is not finite, so use it only on true.
bool BoneDragPoint(const TDragView& View, TPoint P, const TAffineVector& PlanePoint,
                   TAffineVector& Out) {
  const float X = static_cast<float>(P.X);
  if (View.AxisView()) {
    if (!View.OrthoScreenToWorld) return false;
    Out = View.OrthoScreenToWorld(X, static_cast<float>(View.Height) - static_cast<float>(P.Y));
    return true;
  }
  if (!View.ScreenToWorld) return false;
  // The pixel row is negated, not taken from the height: the drag follows the mouse's way, and
  // the plane keeps that way in proportion for every row.
  const TAffineVector Through = View.ScreenToWorld(X, -static_cast<float>(P.Y));
  const TAffineVector Direction = VectorSubtract(Through, View.CameraPosition);
  const TAffineVector Normal =
      VectorNormalize(VectorSubtract(View.TargetPosition, View.CameraPosition));
  TAffineVector Hit;
  if (!LinePlaneIntersection(View.CameraPosition, Direction, PlanePoint, Normal, Hit)) return false;
  // A plane behind the camera shows nothing of the ray.
  if (!(VectorDotProduct(VectorSubtract(Hit, View.CameraPosition), Direction) > 0)) return false;
  Out = Hit;
  return std::isfinite(Hit[0]) && std::isfinite(Hit[1]) && std::isfinite(Hit[2]);
}

// Degrees for a drag from Start to column X, positive to the left. The row where the drag began
// sets the speed: full at the top, near zero at the bottom. In a perspective view 400 pixels high,
// a start at row 100 gives 0.75, so 40 pixels to the left turn 30 degrees.
float BoneTurnDegrees(const TDragView& View, TPoint Start, int32_t X) {
  const float H = static_cast<float>(std::max(1, View.Height));
  const float Slow = 1 - static_cast<float>(Start.Y) / H;
  const float Way = static_cast<float>(Start.X - X);
  if (!View.AxisView()) return Slow * Way;
  const float K = 100 * View.NearPlaneBias /
                  static_cast<float>(std::max({1, View.Width, View.Height})) / View.FocalLength;
  const float T = Start.X == X ? K : K * Way;
  return 2 * Slow * T;
}

// Must be called at every mouse press. Otherwise the next drag would go on from the old start pose
// and would add no undo point of its own.
void TBoneMouseEdit::Press() {
  FStarted = false;
  UndoArmed = true;
}

// On success Bone is the list position of the page's bone. A missing bone or frame selection
// beeps; a missing track element or viewer fails silently.
bool TBoneMouseEdit::CanPose(const TDragView& View, const TBonePageState& Page, int32_t& Bone) {
  if (Page.BoneID < 0 || Page.GlobalFrame < 0) {
    FHost.Beep();
    return false;
  }
  Bone = FSkel.IndexOfBoneID(Page.BoneID);
  return ElementOf(FSkel, Page.Anim, Page.FrameRow, Bone) != nullptr && View.HasViewer;
}

bool TBoneMouseEdit::DraggedPosition(const TDragView& View, TPoint Cur,
                                     const TAffineVector& PlanePoint,
                                     const TBoneDragOptions& Options, TAffineVector& S) const {
  TAffineVector P0, P1;
  if (!BoneDragPoint(View, FStartPoint, PlanePoint, P0) ||
      !BoneDragPoint(View, Cur, PlanePoint, P1))
    return false;
  // Only the difference between the two projected points is used, so the bone does not jump to the
  // mouse when it was grabbed off its centre.
  const TAffineVector D = VectorSubtract(P1, P0);
  S = FStartPosition;
  for (size_t K = 0; K < 3; ++K)
    if (!Options.Locked[K]) S[K] += D[K];
  // The grid rounds the resulting position, not the movement. A GridStep of 10 gives steps of 1; a
  // zero step turns the rounding off.
  const float Step = 0.1f * View.GridStep;
  if (Step > 0 && Options.KeepGrid)
    for (float& C : S) C = static_cast<float>(RoundToStep(C, Step));
  return true;
}

// Call this right before the first write, so that the undo point holds the state before the drag.
// Later steps of the same drag find it disarmed, and one undo takes back the whole drag.
void TBoneMouseEdit::TakeUndoPoint(const char* Caption) {
  if (!UndoArmed) return;
  FDoc.Undo.AddUndoPoint(Caption);
  UndoArmed = false;
  FHost.Beep();
}

// Writes one element; a null Position or Angles keeps the stored value. The undo point comes after
// the checks, so a refused write leaves none behind, and the matrix is read back after the write
// so that Step shows the new pose.
bool TBoneMouseEdit::WriteElement(const TBonePageState& Page, const char* Caption,
                                  const TAffineVector* Position, const TAffineVector* Angles,
                                  TBoneDragStep& Step) {
  if (!Page.BoneNodeSelected) {
    FHost.Beep();
    return false;
  }
  int32_t Anim = -1;
  const int32_t Frame = FSkel.GlobalFrameToAnimFrame(Page.GlobalFrame, Anim);
  const TAniFrame* E = ElementOf(FSkel, Anim, Frame, Page.BoneID);
  if (E == nullptr) {
    FHost.Beep();
    return false;
  }
  const TAffineVector NewPosition = Position ? *Position : E->Position;
  const TAffineVector NewAngles = Angles ? *Angles : E->Rotation;
  TakeUndoPoint(Caption);
  FSkel.SetBoneElement(Anim, Frame, Page.BoneID, NewPosition, NewAngles);
  FSkel.GetBoneMatrix(Anim, Frame, Step.BoneMatrix, Page.BoneID);
  Step.Changed = true;
  return true;
}

TBoneDragStep TBoneMouseEdit::MoveBone(const TDragView& View, TPoint Prev, TPoint Cur,
                                       const TBonePageState& Page,
                                       const TBoneDragOptions& Options) {
  TBoneDragStep Step;
  int32_t Bone = -1;
  if (FSkel.Bones.empty() || SamePoint(Prev, Cur) || !CanPose(View, Page, Bone)) return Step;
  TMatrix M, P;
  FSkel.GetBoneMatrix(Page.Anim, Page.FrameRow, M, Bone);
  FSkel.GetParentMatrix(Page.Anim, Page.FrameRow, P, Bone);
  if (!FStarted) {
    FStarted = true;
    FStartPosition = Row3(M);
    // The start is Prev, not Cur, so the movement that triggered this first step counts as well.
    FStartPoint = Prev;
  }
  TAffineVector S;
  if (!DraggedPosition(View, Cur, Row3(M), Options, S)) return Step;
  // Only the translation row is replaced; the bone keeps its world rotation.
  M[3] = VectorMake(S, 1);
  // Multiplying by the parent's inverse makes the position relative to it: with an unrotated
  // parent at (10, 0, 0), a world target of (12, 3, 0) becomes (2, 3, 0).
  const TAffineVector Local = Row3(MatrixMultiply(M, MatrixInvert(P)));
  if (WriteElement(Page, "Move a bone", &Local, nullptr, Step)) {
    Step.HasPosition = true;
    Step.Position = Local;
  }
  return Step;
}

TBoneDragStep TBoneMouseEdit::RotateBone(const TDragView& View, TPoint Prev, TPoint Cur,
                                         const TBonePageState& Page,
                                         const TBoneDragOptions& Options) {
  TBoneDragStep Step;
  int32_t Bone = -1;
  if (FSkel.Bones.empty() || Prev.X == Cur.X || !CanPose(View, Page, Bone)) return Step;
  if (!FStarted) {
    FStarted = true;
    FStartPoint = Prev;
    FSkel.GetBoneMatrix(Page.Anim, Page.FrameRow, FStartMatrix, Bone);
  }
  if (!View.HasCamera) return Step;
  const float Degrees = BoneTurnDegrees(View, FStartPoint, Cur.X);
  // A non-finite angle, such as one from a zero focal length, must not reach the track.
  if (Degrees == 0 || !std::isfinite(Degrees)) return Step;
  TAffineVector Axis{0, 0, 0};
  if (View.AxisView()) {
    // In an axis view Viewport has to be 1 to 3, as it picks the axis: 2 gives index 1, the Y
    // axis.
    Axis[static_cast<size_t>(View.Viewport - 1)] = 1;
  } else if (Options.RotateAxis >= 0 && Options.RotateAxis <= 2) {
    Axis[static_cast<size_t>(Options.RotateAxis)] = 1;
  } else {
    // With no axis chosen the bone turns about the line of sight; the negated direction points
    // from the target to the camera.
    Axis = VectorNegate(VectorNormalize(VectorSubtract(View.TargetPosition, View.CameraPosition)));
  }
  TMatrix L;
  if (Page.BonesShown) {
    TMatrix W = FStartMatrix;
    // The translation is cleared so that the turn does not swing the bone around the world origin.
    // R stands on the right of W and so turns about world axes.
    W[3] = {0, 0, 0, 1};
    TMatrix P;
    FSkel.GetParentMatrix(Page.Anim, Page.FrameRow, P, Bone);
    const TMatrix R = CreateRotationMatrix(Axis, Degrees * std::numbers::pi_v<float> / 180);
    L = MatrixMultiply(MatrixMultiply(W, R), MatrixInvert(P));
  } else {
    // Hidden bones keep their rotation.
    FSkel.GetLocalMatrix(Page.Anim, Page.FrameRow, L, Bone);
  }
  TAffineVector Angles;
  MatrixToAngles(L, Angles);
  if (WriteElement(Page, "Rotate the bone", nullptr, &Angles, Step)) {
    Step.HasAngles = true;
    Step.Angles = Angles;
  }
  return Step;
}

// Moves the bone by turning its parent F and grandparent G; the dragged bone's own element is not
// written. It therefore needs both ancestors and does nothing for a root or a root's direct child.
TBoneDragStep TBoneMouseEdit::MoveTwoBones(const TDragView& View, TPoint Prev, TPoint Cur,
                                           const TBonePageState& Page,
                                           const TBoneDragOptions& Options) {
  TBoneDragStep Step;
  int32_t B = -1;
  if (FSkel.Bones.empty() || SamePoint(Prev, Cur) || !CanPose(View, Page, B)) return Step;
  const int32_t F = ParentPosition(FSkel, B);
  const int32_t G = F < 0 ? -1 : ParentPosition(FSkel, F);
  const TAniFrame* FElement = ElementOf(FSkel, Page.Anim, Page.FrameRow, F);
  const TAniFrame* BElement = ElementOf(FSkel, Page.Anim, Page.FrameRow, B);
  if (G < 0 || FElement == nullptr || ElementOf(FSkel, Page.Anim, Page.FrameRow, G) == nullptr)
    return Step;
  // A reference to the member, so the chain recorded in the first step is still there for the
  // later ones.
  TTwoBoneChain& C = FStartChain;
  if (!FStarted) {
    FStarted = true;
    const int32_t A = Page.Anim, R = Page.FrameRow;
    FSkel.GetParentMatrix(A, R, C.Gm, F);
    FSkel.GetParentMatrix(A, R, C.Fm, B);
    FSkel.GetBoneMatrix(A, R, C.Bm, B);
    FSkel.GetParentMatrix(A, R, C.GGm, G);
    FSkel.GetLocalMatrix(A, R, C.Lg, G);
    FSkel.GetLocalMatrix(A, R, C.Lf, F);
    C.FOffset = FElement->Position;
    C.BOffset = BElement->Position;
    FStartPosition = Row3(C.Bm);
    FStartPoint = Prev;
  }
  TAffineVector T;
  // The drag plane passes through the bone's start position and stays put for the whole drag.
  if (!DraggedPosition(View, Cur, Row3(C.Bm), Options, T)) return Step;
  TTwoBoneSolution S;
  // A straight chain or an unreachable elbow leaves the pose as it is.
  if (!SolveTwoBoneChain(C, T, S)) return Step;

  int32_t Anim = -1;
  const int32_t Frame = FSkel.GlobalFrameToAnimFrame(Page.GlobalFrame, Anim);
  const TAniFrame* GOut = ElementOf(FSkel, Anim, Frame, G);
  const TAniFrame* FOut = ElementOf(FSkel, Anim, Frame, F);
  // Both elements are checked before either is written, so the pose never ends up half changed.
  if (GOut == nullptr || FOut == nullptr) {
    FHost.Beep();
    return Step;
  }
  TAffineVector GAngles, FAngles;
  MatrixToAngles(S.NLg, GAngles);
  MatrixToAngles(S.NLf, FAngles);
  // Offsets are copied before the writes and put back unchanged; only the angles differ.
  const TAffineVector GPosition = GOut->Position, FPosition = FOut->Position;
  TakeUndoPoint("Move two bones");
  FSkel.SetBoneElement(Anim, Frame, G, GPosition, GAngles);
  FSkel.SetBoneElement(Anim, Frame, F, FPosition, FAngles);
  Step.Changed = true;
  FSkel.GetBoneMatrix(Anim, Frame, Step.BoneMatrix, Page.BoneID);

  // The construction, beside the chain.
  const TAffineVector Gp = Row3(C.Gm), Fp = Row3(C.Fm), Bp = Row3(C.Bm);
  const TAffineVector FOld = VectorTransform(C.FOffset, C.Gm);
  Step.HasSketch = true;
  for (const TAffineVector& N : {Gp, VectorAdd(Gp, S.F), Gp, VectorAdd(Gp, FOld)})
    Step.SketchLines.push_back(Shifted(N, 5));
  // Points are listed in pairs, each pair being the two ends of one line.
  for (const TAffineVector& N : {Gp, Fp, Fp, Bp, Gp, Bp, Fp, S.Foot0})
    Step.SketchLines.push_back(Shifted(N, 4));
  const TAffineVector BNew = VectorTransform(C.BOffset, S.NFm);
  for (const TAffineVector& N : {FOld, S.F, S.EPlane, BNew})
    Step.SketchPoints.push_back(Shifted(N, 4));
  Step.SketchColors = {{1, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};
  for (const TAffineVector& N : {Gp, S.EPlane, Gp, S.F, S.F, S.EPlane, S.Foot1, S.F})
    Step.SketchLines.push_back(Shifted(N, 4));
  return Step;
}

bool TRotateSkelAll::Run(TDocument& Doc, TEditorHost& Host, TSkelListA& Skel,
                         const TBonePageState& Page, const std::vector<int32_t>& Frames,
                         const TAffineVector& Degrees, int64_t NowMs) {
  // Calls less than 50 ms after the last run are dropped: after a run at 1000, one at 1049 is
  // refused and one at 1050 goes ahead. FHasRun lets the first call through whatever the clock
  // says.
  if (FHasRun && NowMs - FLastRunMs < 50) return false;
  if (Skel.Bones.empty()) return false;
  if (Page.GlobalFrame < 0 || Page.BoneID < 0 || Page.Anim < 0) {
    Host.Beep();
    return false;
  }
  TUndoPointOnce Undo(&Doc.Undo, "Rotate many bones");
  const int32_t Changed = RotateBoneInFrames(Skel, Page.Anim, Page.BoneID, Frames, Degrees, Undo);
  // Calls rejected above do not restart the wait, but a run that changed nothing does.
  FHasRun = true;
  FLastRunMs = NowMs;
  return Changed > 0;
}
