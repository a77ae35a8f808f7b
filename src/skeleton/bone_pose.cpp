#include "skeleton/bone_pose.h"

#include <algorithm>
#include <cmath>

#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "model/undo_history.h"
#include "skeleton/skel_list.h"
#include "skeleton/skel_view.h"

namespace {

TAffineVector Row3(const TMatrix& M) {
  return AffineVectorMake(M[3]);
}

// The unit vector of V; false when V has no direction.
bool UnitOf(const TAffineVector& V, TAffineVector& U) {
  const float L = VectorLength(V);
  if (!(L > 1e-12f) || !std::isfinite(L)) return false;
  U = VectorScale(V, 1 / L);
  return true;
}

// The turn that takes the direction From onto the direction To (both unit), about their common
// normal; none when they already agree.
TMatrix TurnOnto(const TAffineVector& From, const TAffineVector& To) {
  TAffineVector Axis;
  if (!UnitOf(VectorCrossProduct(From, To), Axis)) return IdentityHmgMatrix;
  const float Cos = std::clamp(VectorDotProduct(From, To), -1.0f, 1.0f);
  return CreateRotationMatrix(Axis, std::acos(Cos));
}

}  // namespace

TAffineVector ClampChainTarget(const TAffineVector& Root, const TAffineVector& Target, float A,
                               float C) {
  const TAffineVector ToTarget = VectorSubtract(Target, Root);
  const float D = VectorLength(ToTarget);
  if (!(D > 0)) return Target;
  if (A + C < D) return VectorAdd(Root, VectorScale(ToTarget, (A + C) / D));
  const float Inner = std::fabs(A - C);
  if (Inner > D) return VectorAdd(Root, VectorScale(ToTarget, Inner / D));
  return Target;
}

bool SolveTwoBoneChain(const TTwoBoneChain& Chain, const TAffineVector& Target,
                       TTwoBoneSolution& Out) {
  const TAffineVector Gp = Row3(Chain.Gm), Fp = Row3(Chain.Fm), Bp = Row3(Chain.Bm);
  const float A = VectorLength(Chain.BOffset), C = VectorLength(Chain.FOffset);
  TTwoBoneSolution S;
  S.E = ClampChainTarget(Gp, Target, A, C);

  // The plane of the chain as it stood at the start of the drag.
  // Origins in one line within rounding leave no plane.
  const TAffineVector ToF = VectorSubtract(Fp, Bp), ToG = VectorSubtract(Gp, Bp);
  const TAffineVector Normal = VectorCrossProduct(ToF, ToG);
  TAffineVector N;
  if (!(VectorLength(Normal) > 1e-5f * VectorLength(ToF) * VectorLength(ToG)) || !UnitOf(Normal, N))
    return false;
  S.EPlane = VectorSubtract(S.E, VectorScale(N, VectorDotProduct(VectorSubtract(S.E, Bp), N)));

  // The elbow: the foot of its height on the line from the grandparent to the bone's origin.
  const float D0 = VectorDistance(Gp, Bp), D1 = VectorDistance(Gp, S.EPlane);
  if (!(D0 > 0) || !(D1 > 0)) return false;
  const float L0 = D0 - (A * A + D0 * D0 - C * C) / (2 * D0);
  const float L1 = D1 - (A * A + D1 * D1 - C * C) / (2 * D1);
  S.Foot0 = VectorAdd(Gp, VectorScale(VectorSubtract(Bp, Gp), L0 / D0));
  S.Foot1 = VectorAdd(Gp, VectorScale(VectorSubtract(S.EPlane, Gp), L1 / D1));
  float H2 = C * C - L1 * L1;
  // A stretched chain meets its target with no height; rounding may leave a trace below 0.
  if (H2 < 0 && H2 > -1e-4f * C * C) H2 = 0;
  if (!(H2 >= 0)) return false;
  TAffineVector U0, W, Side, Up;
  if (!UnitOf(VectorSubtract(Fp, S.Foot0), U0) || !UnitOf(VectorSubtract(Gp, S.EPlane), W) ||
      !UnitOf(VectorCrossProduct(W, U0), Side) || !UnitOf(VectorCrossProduct(Side, W), Up))
    return false;
  S.F = VectorAdd(S.Foot1, VectorScale(Up, std::sqrt(H2)));

  // The grandparent turns in its own space so that the parent's origin lands on F; the parent
  // then turns in its new space so that the bone's origin lands on E. Both keep their positions.
  TAffineVector Old, New;
  if (!UnitOf(Chain.FOffset, Old) || !UnitOf(VectorTransform(S.F, MatrixInvert(Chain.Gm)), New))
    return false;
  S.NLg = MatrixMultiply(TurnOnto(Old, New), Chain.Lg);
  const TMatrix NGm = MatrixMultiply(S.NLg, Chain.GGm);
  S.NFm = MatrixMultiply(Chain.Lf, NGm);
  if (!UnitOf(Chain.BOffset, Old) || !UnitOf(VectorTransform(S.EPlane, MatrixInvert(S.NFm)), New))
    return false;
  S.NLf = MatrixMultiply(TurnOnto(Old, New), Chain.Lf);
  if (!VectorIsFinite(S.F) || !VectorIsFinite(S.EPlane) || !MatrixIsFinite(S.NLg) ||
      !MatrixIsFinite(S.NLf))
    return false;
  Out = S;
  return true;
}

int32_t RotateBoneInFrames(TSkelListA& Skel, int32_t Anim, int32_t Bone,
                           const std::vector<int32_t>& Frames, const TAffineVector& Degrees,
                           TUndoPointOnce& Undo) {
  if (Anim < 0 || static_cast<size_t>(Anim) >= Skel.Anims.size() || Bone < 0) return 0;
  auto& Track = Skel.Anims[static_cast<size_t>(Anim)].Frames;
  int32_t Changed = 0;
  for (const int32_t Frame : Frames) {
    if (Frame < 0 || static_cast<size_t>(Frame) >= Track.size() ||
        static_cast<size_t>(Bone) >= Track[static_cast<size_t>(Frame)].size())
      continue;
    Undo.BeforeChange();
    TMatrix L;
    Skel.GetLocalMatrix(Anim, Frame, L, Bone);
    NormalizeMatrix(L);
    TAffineVector Angles;
    MatrixToAngles(L, Angles);
    for (size_t K = 0; K < 3; ++K) Angles[K] = WrapAngle(Angles[K] + Degrees[K] * DegToRad);
    Track[static_cast<size_t>(Frame)][static_cast<size_t>(Bone)].Rotation = Angles;
    ++Changed;
  }
  return Changed;
}

int32_t NearestBoneToRay(TSkelListA& Skel, int32_t Anim, int32_t Frame,
                         const TAffineVector& RayStart, const TAffineVector& RayVector) {
  CalcBoneMatrices(Skel, Anim, Frame, true);
  const float Length = VectorLength(RayVector);
  int32_t Best = -1;
  float BestDistance = 1000000.0f;
  for (size_t I = 0; I < Skel.BoneMatrices.size(); ++I) {
    const TAffineVector P = Row3(Skel.BoneMatrices[I]);
    // A zero ray measures NaN everywhere and picks nothing.
    const float D =
        VectorLength(VectorCrossProduct(VectorSubtract(P, RayStart), RayVector)) / Length;
    if (D < BestDistance) {
      BestDistance = D;
      Best = static_cast<int32_t>(I);
    }
  }
  return Best;
}

void BuildBoneDisplay(TSkelListA& Skel, int32_t Anim, int32_t Frame,
                      std::vector<TAffineVector>& LineNodes, std::vector<TAffineVector>& Joints) {
  TSkelLines Lines;
  BuildSkelLines(Skel, Anim, Frame, Lines);
  LineNodes = std::move(Lines.Segments);
  Joints = std::move(Lines.Joints);
}

bool AnimationEditorPose(TSkelListA& Skel, int32_t Anim, int32_t Frame, TMatrixes& Bones) {
  Bones.clear();
  Anim = std::max(Anim, 0);
  Frame = std::max(Frame, 0);
  // A missing frame, or a track without an element for every bone, would leave bones at rest
  // with a beep per bone and build.
  const auto Complete = [&Skel](int32_t A, int32_t F) {
    return Skel.AnimFrameToGlobalFrame(A, F) >= 0 &&
           Skel.Anims[static_cast<size_t>(A)].Frames[static_cast<size_t>(F)].size() >=
               Skel.Bones.size();
  };
  if (Skel.Bones.empty() || !Complete(0, 0) || !Complete(Anim, Frame)) return false;
  CalcBoneMatrices(Skel, Anim, Frame, false);
  Bones = Skel.BoneMatrices;
  return true;
}
