/*
 * Tests the arithmetic behind posing a skeleton: limiting a drag target to a chain's reach,
 * solving a two-bone chain, turning one bone in many frames, picking the bone nearest a ray and
 * building the lines and joints that show the bones. The chain tests take matrices and offsets
 * from a posed skeleton, solve for a target, write the resulting local matrices back as angles and
 * read the bone origins again through the skeleton list. A wrong matrix order or angle conversion
 * therefore shows up as a displaced origin. Tables of cases build fresh data or refill the frame,
 * so no case depends on an earlier one.
 */
#include "skeleton/bone_pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "../model/mesh_fixtures.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "model/undo_history.h"
#include "skeleton/skel_list.h"

using namespace fixtures;

namespace {

// Elements store their rotations in radians, while the turn handed to RotateBoneInFrames is in
// degrees; this factor converts between the two.
constexpr float kDeg = std::numbers::pi_v<float> / 180;

// Row 3 of a bone's model-space matrix is its translation, so this gives the place of the joint in
// animation 0, frame 0.
TAffineVector Origin(const TSkelListA& Skel, int32_t Bone) {
  TMatrix M;
  Skel.GetBoneMatrix(0, 0, M, Bone);
  return AffineVectorMake(M[3]);
}

// A root R turned and moved away from the origin, and under it the chain G - F - B: the
// grandparent's parent is not the model space, so every frame of the chain matters.
struct TChainSkeleton {
  TSkelBones bones{Bone("R", 0, -1), Bone("G", 1, 0), Bone("F", 2, 1), Bone("B", 3, 2)};
  TSkelAnims anims{NewSkelAnim("Main")};
  // Built from the two lists above, so it must stay declared after them. It reads them in place:
  // angles written to anims by Apply show in the next matrix taken from skel.
  TSkelListA skel{bones, anims};

  TChainSkeleton() {
    // One frame, with element i belonging to bone i. The offsets of F and B give the chain its
    // lengths, a = 3 and c = 2, and F's turn of 0.4 about Z bends the chain, without which it
    // would have no plane.
    anims[0].Frames.push_back({{{5, 0, 0}, {0, 0.5f, 0}},
                               {{1, 2, 3}, {0.1f, 0.2f, 0.3f}},
                               {{0, 3, 0}, {0, 0, 0.4f}},
                               {{0, 2, 0}, {0, 0, 0}}});
  }

  // Collects the solver's input. A parent matrix is asked for by the child's index, so index 2
  // yields the matrix of G, 3 that of F and 1 that of R. Lg and Lf are relative to the parent, the
  // form in which the solution comes back.
  TTwoBoneChain Chain() const {
    TTwoBoneChain C;
    skel.GetParentMatrix(0, 0, C.Gm, 2);
    skel.GetParentMatrix(0, 0, C.Fm, 3);
    skel.GetBoneMatrix(0, 0, C.Bm, 3);
    skel.GetParentMatrix(0, 0, C.GGm, 1);
    skel.GetLocalMatrix(0, 0, C.Lg, 1);
    skel.GetLocalMatrix(0, 0, C.Lf, 2);
    C.FOffset = anims[0].Frames[0][2].Position;
    C.BOffset = anims[0].Frames[0][3].Position;
    return C;
  }

  // Writes the solution's angles as a drag does.
  void Apply(const TTwoBoneSolution& S) {
    MatrixToAngles(S.NLg, anims[0].Frames[0][1].Rotation);
    MatrixToAngles(S.NLf, anims[0].Frames[0][2].Rotation);
  }
};

}  // namespace

// The target moves along its line from the root until its distance lies between |2 - 3| = 1 and 2
// + 3 = 5. At distance 10 it is pulled in to x = 1 + 5 = 6; at 0.5 it is pushed out to 1. A target
// on the root gives no direction to push along and comes back unchanged.
TEST(BonePose, ClampChainTargetKeepsTheTargetWithinTheChainsReach) {
  struct Case {
    const char* name;
    TAffineVector target, want;
  };
  // Root at (1, 0, 0); lengths 2 and 3 reach from 1 to 5.
  const Case cases[] = {
      {"beyond a + c", {11, 0, 0}, {6, 0, 0}},
      {"closer than |a - c|", {1, 0.5f, 0}, {1, 1, 0}},
      {"within reach", {1, 0, 3}, {1, 0, 3}},
      {"at the root", {1, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(ClampChainTarget({1, 0, 0}, c.target, 2, 3), c.want, 1e-5f);
  }
}

TEST(BonePose, TwoBoneChainPutsTheParentAndTheBoneOnTheSolution) {
  const TChainSkeleton Start;
  const TTwoBoneChain C = Start.Chain();
  const TAffineVector Gp = AffineVectorMake(C.Gm[3]), Bp = AffineVectorMake(C.Bm[3]);
  const TAffineVector Fp = AffineVectorMake(C.Fm[3]);
  // In the chain's plane: the targets keep their place after the plane projection.
  const TAffineVector InPlane = VectorSubtract(Fp, Gp), Across = VectorSubtract(Bp, Fp);
  const TAffineVector ToB = VectorNormalize(VectorSubtract(Bp, Gp));
  // The part of G-F at right angles to the line G-B. It lies in the chain's plane, so a step along
  // it is not lost when the solver projects the target.
  const TAffineVector Aside =
      VectorSubtract(InPlane, VectorScale(ToB, VectorDotProduct(InPlane, ToB)));
  struct Case {
    const char* name;
    TAffineVector target;
    float wantDistance;  // of the bone's origin from the grandparent; 0: the target's own
  };
  // The bend of 0.4 puts B about 4.90 from G. The first target is then about 4.67 away and the
  // second about 3.43, both between 1 and 5, so B must land on them. The third is ten times too
  // far and ends at full stretch, 3 + 2 = 5.
  const Case cases[] = {
      {"a small step aside",
       VectorAdd(VectorAdd(Gp, VectorScale(VectorSubtract(Bp, Gp), 0.95f)),
                 VectorScale(VectorNormalize(Aside), 0.3f)),
       0},
      {"towards the grandparent", VectorAdd(Gp, VectorScale(VectorSubtract(Bp, Gp), 0.7f)), 0},
      {"beyond reach", VectorAdd(Gp, VectorScale(VectorAdd(InPlane, Across), 10)), 5},
  };
  const float Side0 = VectorDotProduct(VectorCrossProduct(VectorSubtract(Bp, Gp), InPlane),
                                       VectorCrossProduct(Across, InPlane));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // C was taken from the starting pose, so its solution fits only a skeleton still in that pose;
    // each case needs an unturned one.
    TChainSkeleton Fresh;
    TTwoBoneSolution S;
    ASSERT_TRUE(SolveTwoBoneChain(C, c.target, S));
    Fresh.Apply(S);
    // Reads the joints back from the stored angles, which covers the conversion from matrix to
    // angles as well as the solver's own points.
    ExpectNear(Origin(Fresh.skel, 2), S.F, 1e-3f);
    ExpectNear(Origin(Fresh.skel, 3), S.EPlane, 1e-3f);
    EXPECT_NEAR(VectorDistance(S.F, Gp), 3, 1e-3f);
    EXPECT_NEAR(VectorDistance(S.EPlane, S.F), 2, 1e-3f);
    if (c.wantDistance > 0) {
      EXPECT_NEAR(VectorDistance(Origin(Fresh.skel, 3), Gp), c.wantDistance, 1e-3f);
    } else {
      ExpectNear(S.EPlane, c.target, 1e-3f);
    }
    // The positions of the elements stay; the grandparent's parent is not touched.
    EXPECT_EQ(Fresh.anims[0].Frames[0][1].Position, Start.anims[0].Frames[0][1].Position);
    EXPECT_EQ(Fresh.anims[0].Frames[0][0].Rotation, Start.anims[0].Frames[0][0].Rotation);
    // The elbow bends to the side it bent at the start.
    if (c.wantDistance == 0) {
      const TAffineVector NewB = VectorSubtract(S.EPlane, Gp);
      const TAffineVector NewF = VectorSubtract(S.F, Gp);
      const float Side = VectorDotProduct(VectorCrossProduct(NewB, NewF),
                                          VectorCrossProduct(VectorSubtract(S.EPlane, S.F), NewF));
      EXPECT_GT(Side * Side0, 0.0f);
    }
  }
}

TEST(BonePose, TwoBoneChainWithoutASolutionGivesNothingAndNoNaN) {
  struct Case {
    const char* name;
    TAffineVector fOffset, bOffset, target;
  };
  // G's place holds for all the cases: they alter elements 2 and 3, which lie below G and cannot
  // move it.
  const TAffineVector Gp = AffineVectorMake(TChainSkeleton().Chain().Gm[3]);
  const Case cases[] = {
      // The three origins in one line: the chain has no plane.
      {"straight chain", {0, 3, 0}, {0, 2, 0}, VectorAdd(Gp, {1, 1, 1})},
      // Far off the plane near the grandparent: brought into the plane it lies closer than
      // |a - c|, where the elbow has no height.
      {"no elbow height", {0, 3, 0}, {0, 2, 0}, {0, 0, 0}},
      {"zero-length bone", {0, 3, 0}, {0, 0, 0}, VectorAdd(Gp, {1, 1, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TChainSkeleton Fresh;
    Fresh.anims[0].Frames[0][2].Position = c.fOffset;
    Fresh.anims[0].Frames[0][3].Position = c.bOffset;
    // With F's turn of 0.4 left in, offsets along Y would still make a bent chain. The comparison
    // goes by the case's name, so renaming the table entry drops this step.
    if (std::string(c.name) == "straight chain") Fresh.anims[0].Frames[0][2].Rotation = {0, 0, 0};
    TTwoBoneChain C = Fresh.Chain();
    TAffineVector Target = c.target;
    if (std::string(c.name) == "no elbow height") {
      // Along the plane's normal from just beside the grandparent.
      const TAffineVector N = VectorNormalize(
          VectorCrossProduct(VectorSubtract(AffineVectorMake(C.Fm[3]), AffineVectorMake(C.Bm[3])),
                             VectorSubtract(Gp, AffineVectorMake(C.Bm[3]))));
      const TAffineVector Toward = VectorNormalize(VectorSubtract(AffineVectorMake(C.Bm[3]), Gp));
      // The distance from G is sqrt(0.3² + 4.9²), about 4.91, which is within the reach of 1 to 5.
      // Without the part along the normal only 0.3 is left, less than |3 - 2| = 1, so no triangle
      // with sides 3 and 2 exists.
      Target = VectorAdd(VectorAdd(Gp, VectorScale(Toward, 0.3f)), VectorScale(N, 4.9f));
    }
    TTwoBoneSolution S;
    // A marker value: a refused solve must leave F as the caller had it, hence the tolerance of 0
    // below.
    S.F = {7, 7, 7};
    EXPECT_FALSE(SolveTwoBoneChain(C, Target, S));
    ExpectNear(S.F, {7, 7, 7}, 0);
  }
}

TEST(BonePose, RotateBoneInFramesAddsTheTurnWrappedAndSkipsFramesWithoutTheBone) {
  TSkelBones bones{Bone("A", 0, -1), Bone("B", 1, 0)};
  TSkelAnims anims{NewSkelAnim("Main")};
  TSkelListA skel{bones, anims};
  // Frame 2 lacks bone 1; frame 3 is not asked for.
  const TAniFrame Turned{{1, 2, 3}, {0, 0, 120 * kDeg}};
  anims[0].Frames = {{{}, Turned}, {{}, Turned}, {{}}, {{}, Turned}};
  // Counts the undo points the turn takes.
  struct CountingUndo : TUndoPointOnce {
    int& N;
    explicit CountingUndo(int& Count) : TUndoPointOnce(nullptr, "Rotate many bones"), N(Count) {}
    void Take(const std::string&) override { ++N; }
  };
  int Calls = 0;
  CountingUndo Undo(Calls);
  // Of the five frames asked for, 2 has no element for the bone and 7 and -1 do not exist. They
  // are passed over without an error, leaving two changed frames and a single undo point for both.
  const int32_t Changed = RotateBoneInFrames(skel, 0, 1, {0, 1, 2, 7, -1}, {0, 0, 90}, Undo);
  EXPECT_EQ(Changed, 2);
  EXPECT_EQ(Calls, 1);
  for (const size_t F : {0u, 1u}) {
    const TAniFrame& E = anims[0].Frames[F][1];
    EXPECT_EQ(E.Position, Turned.Position);
    TMatrix Got, Want;
    TSkelListA::ElementToMatrix({0, 0, 0}, E.Rotation, Got);
    TSkelListA::ElementToMatrix({0, 0, 0}, {0, 0, -150 * kDeg}, Want);
    for (size_t R = 0; R < 3; ++R)
      for (size_t K = 0; K < 3; ++K) EXPECT_NEAR(Got[R][K], Want[R][K], 1e-5f);
    // 120 + 90 = 210 degrees is stored as -150. The matrices above are the same for either value,
    // so this line alone proves the wrapping.
    EXPECT_NEAR(E.Rotation[2], -150 * kDeg, 1e-5f);
  }
  EXPECT_EQ(anims[0].Frames[3][1].Rotation, Turned.Rotation);
  CountingUndo Unused(Calls);
  // An empty frame list changes nothing and must not take an undo point; the shared counter stays
  // at 1.
  EXPECT_EQ(RotateBoneInFrames(skel, 0, 1, {}, {0, 0, 90}, Unused), 0);
  EXPECT_EQ(Calls, 1);
}

// The bones are all roots without rotation, so the listed positions are their model-space origins.
// Distance is measured to the endless line through the start: in the third case B lies 50 behind
// the start but 4 from the line, and beats A at 5. The vector need not have length 1; one of
// length 0 finds no bone.
TEST(BonePose, NearestBoneToRayPicksTheFirstOfTheNearestWithinTheLimit) {
  TSkelBones bones{Bone("A", 0, -1), Bone("B", 1, -1), Bone("C", 2, -1)};
  TSkelAnims anims{NewSkelAnim("Main")};
  TSkelListA skel{bones, anims};
  struct Case {
    const char* name;
    std::vector<TAffineVector> origins;
    TAffineVector start, vector;
    int32_t want;
  };
  const Case cases[] = {
      {"nearest", {{0, 5, 0}, {0, 1, 0}, {0, 3, 0}}, {0, 0, -10}, {0, 0, 1}, 1},
      {"a tie goes to the first", {{0, 5, 0}, {0, 2, 0}, {0, -2, 0}}, {0, 0, 0}, {1, 0, 0}, 1},
      {"behind the start counts", {{0, 5, 0}, {0, 4, -50}, {0, 9, 0}}, {0, 0, 0}, {0, 0, 3}, 1},
      {"all beyond 1,000,000",
       {{0, 2e6f, 0}, {0, -3e6f, 0}, {4e6f, 0, 0}},
       {0, 0, 0},
       {0, 0, 1},
       -1},
      {"a ray without direction", {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}}, {0, 0, 0}, {0, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    anims[0].Frames = {{}};
    for (const TAffineVector& P : c.origins) anims[0].Frames[0].push_back({P, {0, 0, 0}});
    EXPECT_EQ(NearestBoneToRay(skel, 0, 0, c.start, c.vector), c.want);
  }
}

TEST(BonePose, BoneDisplayJoinsEveryBoneToItsParent) {
  // B's parent is missing from the list: a joint point, no segment.
  TSkelBones bones{Bone("A", 0, -1), Bone("B", 1, 9), Bone("C", 2, 0), Bone("D", 3, 2)};
  TSkelAnims anims{NewSkelAnim("Main")};
  TSkelListA skel{bones, anims};
  anims[0].Frames = {{{{1, 0, 0}, {0, 0, 0}}, {{0, 4, 0}, {}}, {{0, 1, 0}, {}}, {{0, 0, 2}, {}}}};
  // The lists start with a stray point to show that the call replaces their contents and does not
  // append.
  std::vector<TAffineVector> Nodes{{9, 9, 9}}, Joints{{9, 9, 9}};
  BuildBoneDisplay(skel, 0, 0, Nodes, Joints);
  const std::vector<TAffineVector> WantJoints{{1, 0, 0}, {0, 4, 0}, {1, 1, 0}, {1, 1, 2}};
  // Two points per segment, the child's origin and then its parent's: C to A, then D to C. The
  // root A adds none.
  const std::vector<TAffineVector> WantNodes{{1, 1, 0}, {1, 0, 0}, {1, 1, 2}, {1, 1, 0}};
  EXPECT_EQ(Joints, WantJoints);
  EXPECT_EQ(Nodes, WantNodes);
}
