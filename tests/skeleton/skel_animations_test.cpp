/*
 * Exercises the animation side of TSkelListA: matrices from track elements, frame numbering across
 * animations, edits of animations, frames and single bone elements, computed in-between frames,
 * and removal of the root's drift. The list under test works directly on the fixture's two arrays,
 * so a test assigns bones and anims, calls the list, then reads the same arrays back. Edits report
 * refusal by false or -1 and sound a beep, and the fixture's counter lets a test check how many
 * calls were refused up to that point. Many checks build on the state left by the calls before
 * them, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../model/mesh_fixtures.h"
#include "engine/vector_geometry.h"
#include "skeleton/skel_list.h"

using namespace fixtures;

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// Rotation angles are in radians, one per axis; leaving rot out gives an unrotated element.
TAniFrame Element(TAffineVector pos, TAffineVector rot = {0, 0, 0}) {
  TAniFrame e;
  e.Position = pos;
  e.Rotation = rot;
  return e;
}

// One bone, one animation whose frame i has the bone at position (x[i], 0, 0).
void OneBoneFrames(TSkelBones& bones, TSkelAnims& anims, const std::vector<float>& x) {
  // Parent -1 marks a root. Both arrays are replaced here, so a loop can call this again for each
  // case without leftovers.
  bones = {Bone("A", 0, -1)};
  anims = {NewSkelAnim("Main")};
  for (const float v : x) anims[0].Frames.push_back({Element({v, 0, 0})});
}

// Reads only the X of element 0, so each track must hold at least one element.
std::vector<float> Xs(const TSkelAnim& anim) {
  std::vector<float> x;
  for (const TAniFrames& t : anim.Frames) x.push_back(t[0].Position[0]);
  return x;
}

struct AnimFixture : ::testing::Test {
  TSkelBones bones;
  TSkelAnims anims;
  // Must stay declared after bones and anims: members are constructed in declaration order, and
  // the list is bound to those two arrays.
  TSkelListA skel{bones, anims};
  BeepCounter beeps;
};

}  // namespace

using SkelAnimations = AnimFixture;

TEST_F(SkelAnimations, ElementToMatrixRotatesAboutXThenYThenZThenMoves) {
  struct Case {
    TAffineVector pos, rot, point, want;
  };
  const Case cases[] = {
      {{0, 0, 0}, {kHalfPi, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, 0}, {0, 0, kHalfPi}, {1, 0, 0}, {0, 1, 0}},
      {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3}},
      // X first: (0, 1, 0) goes to (0, 0, 1), which Y then turns to (1, 0, 0).
      {{0, 0, 0}, {kHalfPi, kHalfPi, 0}, {0, 1, 0}, {1, 0, 0}},
  };
  // One point per case is enough to tell the axis order apart: in the last case, turning about Y
  // first would leave (0, 1, 0) in place and X would then give (0, 0, 1) instead of (1, 0, 0).
  for (const Case& c : cases) {
    TMatrix m;
    TSkelListA::ElementToMatrix(c.pos, c.rot, m);
    ExpectNear(VectorTransform(c.point, m), c.want);
    EXPECT_EQ(m[3][3], 1.f);
  }
  TMatrix m;
  TSkelListA::ElementToMatrix({1, 2, 3}, {0, 0, 0}, m);
  // Points are row vectors, so the translation sits in row 3. Exact comparison works because zero
  // angles bring in no rounding.
  EXPECT_EQ(m[3], (TVector{1, 2, 3, 1}));
}

TEST_F(SkelAnimations, ModelMatricesChainThroughTheParents) {
  bones = {Bone("Parent", 0, -1), Bone("Child", 1, 0)};
  anims = {NewSkelAnim("Main")};
  // The parent's quarter turn about Z carries the child's offset (0, 1, 0) to (-1, 0, 0), which is
  // where the child's matrix must place it.
  anims[0].Frames = {{Element({0, 0, 0}, {0, 0, kHalfPi}), Element({0, 1, 0})}};
  TMatrix m;
  skel.GetBoneMatrix(0, 0, m, 1);
  ExpectNear({m[3][0], m[3][1], m[3][2]}, {-1, 0, 0});
  TMatrix parent;
  skel.GetParentMatrix(0, 0, parent, 1);
  ExpectNear(VectorTransform(TAffineVector{1, 0, 0}, parent), {0, 1, 0});
  // Bone 0 is a root, so its parent matrix is the identity; the bone number -1 below gives the
  // identity as well.
  skel.GetParentMatrix(0, 0, parent, 0);
  EXPECT_EQ(parent, IdentityHmgMatrix);
  skel.GetBoneMatrix(0, 0, m, -1);
  EXPECT_EQ(m, IdentityHmgMatrix);

  // The Try form reports a missing bone (2) or a missing animation (1) by its result alone,
  // without a beep.
  EXPECT_FALSE(skel.TryGetBoneMatrix(0, 0, m, 2));
  EXPECT_FALSE(skel.TryGetBoneMatrix(1, 0, m, 0));
  EXPECT_EQ(beeps.Count, 0);
  // Frame 3 does not exist. This getter has no result to report that, so it beeps and hands back
  // the identity.
  skel.GetLocalMatrix(0, 3, m, 0);
  EXPECT_EQ(m, IdentityHmgMatrix);
  EXPECT_EQ(beeps.Count, 1);

  // With true the list holds the plain bone matrices, the same as GetBoneMatrix gives; with false,
  // as in the next test, the rest pose is taken out of them.
  CalcBoneMatrices(skel, 0, 0, true);
  ASSERT_EQ(skel.BoneMatrices.size(), 2u);
  skel.GetBoneMatrix(0, 0, m, 1);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(skel.BoneMatrices[1][r][c], m[r][c], 1e-6f);
}

TEST_F(SkelAnimations, SkinningMatricesMoveRestPointsIntoTheFrame) {
  bones = {Bone("Root", 0, -1), Bone("Arm", 1, 0), Bone("Hand", 2, 1)};
  // The rest pose has rotations of its own, so the identities below appear only if the whole rest
  // chain is cancelled, not just its offsets.
  const TAniFrames rest = {Element({0, 0, 0}, {0.3f, 0, 0}), Element({0, 1, 0}, {0, 0.2f, 0.1f}),
                           Element({0, 1, 0}, {0.4f, 0, 0})};
  TAniFrames moved = rest;
  // Only the root turns; the hand moves solely through the chain of parents.
  moved[0].Rotation = {0, 0, kHalfPi};
  anims = {NewSkelAnim("Main"), NewSkelAnim("Turn")};
  anims[0].Frames = {rest};
  anims[1].Frames = {rest, moved};

  // The reference frame, and an equal frame of another animation, give identities.
  for (const int32_t anim : {0, 1}) {
    SCOPED_TRACE(anim);
    CalcBoneMatrices(skel, anim, 0, false);
    for (const TMatrix& m : skel.BoneMatrices)
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m[r][c], r == c ? 1 : 0, 1e-5f);
  }
  // A point at the hand's rest place goes where the hand is in the turned frame.
  CalcBoneMatrices(skel, 1, 1, false);
  TMatrix handRest, handMoved;
  skel.GetBoneMatrix(0, 0, handRest, 2);
  skel.GetBoneMatrix(1, 1, handMoved, 2);
  // Row 3 of the hand's rest matrix is its rest position in model space, the space in which
  // skinning matrices take their points.
  const TAffineVector atRest = {handRest[3][0], handRest[3][1], handRest[3][2]};
  ExpectNear(VectorTransform(atRest, skel.BoneMatrices[2]),
             {handMoved[3][0], handMoved[3][1], handMoved[3][2]});
}

TEST_F(SkelAnimations, GlobalFrameNumbersCountOverAllAnimations) {
  // B stays without frames, so it takes up no global numbers: A covers 0 to 2 and C covers 3 to 6.
  anims = {NewSkelAnim("A"), NewSkelAnim("B"), NewSkelAnim("C")};
  anims[0].Frames.resize(3);
  anims[2].Frames.resize(4);
  struct Case {
    int32_t global, frame, anim;
  };
  for (const Case c : {Case{0, 0, 0}, Case{2, 2, 0}, Case{3, 0, 2}, Case{6, 3, 2}, Case{7, -1, -1},
                       Case{-1, -1, -1}}) {
    // A start value that no case expects shows that the out parameter is written on failure too,
    // as -1.
    int32_t anim = 99;
    EXPECT_EQ(skel.GlobalFrameToAnimFrame(c.global, anim), c.frame) << c.global;
    EXPECT_EQ(anim, c.anim) << c.global;
    EXPECT_EQ(skel.GetFrameRow(c.global), c.frame) << c.global;
    if (c.anim >= 0) {
      EXPECT_EQ(skel.AnimFrameToGlobalFrame(c.anim, c.frame), c.global);
    }
  }
  // B exists but has no frame 0, and animation 3 does not exist; both give -1.
  EXPECT_EQ(skel.AnimFrameToGlobalFrame(1, 0), -1);
  EXPECT_EQ(skel.AnimFrameToGlobalFrame(3, 0), -1);

  anims = {NewSkelAnim("A"), NewSkelAnim("B")};
  anims[0].Frames.resize(3);
  anims[1].Frames.resize(4);
  // Global frame 4 is past the three frames of A, so its row is 4 - 3 = 1 in B.
  EXPECT_EQ(skel.GetFrameRow(4), 1);
}

TEST_F(SkelAnimations, AnimationListEdits) {
  anims = {NewSkelAnim("Walk2"), NewSkelAnim("Run")};
  anims[0].Mode = 1;
  anims[0].Frames.resize(2);
  // The new name stands at the given index and the old one follows it. The name is built from the
  // stem without trailing digits, so Walk2 yields Walk1; "12" further down has no stem left and
  // yields Anim1.
  EXPECT_TRUE(skel.CloneAnimation(0));
  ASSERT_EQ(anims.size(), 3u);
  EXPECT_EQ(anims[0].Name, "Walk1");
  EXPECT_EQ(anims[1].Name, "Walk2");
  EXPECT_EQ(anims[0].Mode, 1);
  EXPECT_EQ(anims[0].Frames.size(), 2u);
  anims[2].Name = "12";
  EXPECT_TRUE(skel.CloneAnimation(2));
  EXPECT_EQ(anims[2].Name, "Anim1");

  // FindAnimation ignores case, IndexOfAnimName does not.
  EXPECT_EQ(skel.FindAnimation("WALK2"), 1);
  EXPECT_EQ(skel.IndexOfAnimName("WALK2"), -1);
  EXPECT_TRUE(skel.MoveAnimationDown(0));
  EXPECT_EQ(anims[1].Name, "Walk1");
  EXPECT_TRUE(skel.MoveAnimationUp(1));
  EXPECT_EQ(anims[0].Name, "Walk1");
  EXPECT_TRUE(skel.DeleteAnimation(0));
  EXPECT_EQ(anims[0].Name, "Walk2");
  EXPECT_EQ(beeps.Count, 0);
  // Three animations are left here, so 2 is the last one and cannot go down, and 3 is past the
  // end.
  for (const bool ok : {skel.MoveAnimationUp(0), skel.MoveAnimationDown(2), skel.CloneAnimation(3),
                        skel.DeleteAnimation(-1)})
    EXPECT_FALSE(ok);
  EXPECT_EQ(beeps.Count, 4);
}

TEST_F(SkelAnimations, FrameEdits) {
  bones = {Bone("A", 0, -1), Bone("B", 1, 0)};
  anims = {NewSkelAnim("Main"), NewSkelAnim("Other")};
  // Cloning in an animation without frames adds a first frame with one element per bone, whatever
  // index is given.
  EXPECT_EQ(skel.CloneFrame(0, 5), 0);
  ASSERT_EQ(anims[0].Frames.size(), 1u);
  EXPECT_EQ(anims[0].Frames[0].size(), 2u);
  // The last remaining frame of an animation cannot be deleted.
  EXPECT_FALSE(skel.DeleteFrame(0, 0));
  EXPECT_EQ(beeps.Count, 1);

  anims[0].Frames = {{Element({0, 0, 0}), Element({1, 1, 1})},
                     {Element({5, 0, 0}), Element({6, 0, 0})}};
  EXPECT_EQ(skel.CloneFrame(0, 0), 1);
  EXPECT_EQ(Xs(anims[0]), (std::vector<float>{0, 0, 5}));
  // An index past the end clones the last frame, here the one with x = 5.
  EXPECT_EQ(skel.CloneFrame(0, 9), 3);
  EXPECT_EQ(Xs(anims[0]), (std::vector<float>{0, 0, 5, 5}));
  EXPECT_TRUE(skel.DeleteFrame(0, 1));
  EXPECT_TRUE(skel.MoveFrameUp(0, 1));
  EXPECT_EQ(Xs(anims[0]), (std::vector<float>{5, 0, 5}));
  EXPECT_TRUE(skel.MoveFrameDown(0, 0));
  EXPECT_EQ(Xs(anims[0]), (std::vector<float>{0, 5, 5}));
  // The arguments are source animation, target animation and frame; the copy is appended. The next
  // call has source and target the same, so the track is read from the very list that grows.
  EXPECT_TRUE(skel.CopyFrameToAnimation(0, 1, 1));
  EXPECT_TRUE(skel.CopyFrameToAnimation(0, 0, 0));
  EXPECT_EQ(Xs(anims[0]), (std::vector<float>{0, 5, 5, 0}));
  EXPECT_EQ(Xs(anims[1]), (std::vector<float>{5}));

  EXPECT_EQ(skel.FrameText(0, 0), "A - 0.000 0.000 0.000\r\nB - 1.000 1.000 1.000\r\n");
  EXPECT_EQ(beeps.Count, 1);
  // FrameText has no bool result, so an empty text stands for its refusal. With the earlier
  // DeleteFrame and the CloneFrame below, the count comes to 1 + 4 + 1 = 6.
  for (const bool ok : {skel.MoveFrameUp(0, 0), skel.MoveFrameDown(0, 3),
                        skel.CopyFrameToAnimation(0, 2, 0), skel.FrameText(0, 4).empty() == false})
    EXPECT_FALSE(ok);
  EXPECT_EQ(skel.CloneFrame(2, 0), -1);
  EXPECT_EQ(beeps.Count, 6);
}

TEST_F(SkelAnimations, BoneElementCopies) {
  bones = {Bone("A", 0, -1), Bone("B", 1, 0)};
  anims = {NewSkelAnim("Main"), NewSkelAnim("Short")};
  anims[0].Frames = {{Element({1, 2, 3}, {4, 5, 6}), Element({0, 0, 0})},
                     {Element({0, 0, 0}), Element({0, 0, 0})}};
  anims[1].Frames = {{Element({9, 9, 9})}};
  // Kind 0 rotation, 1 position, 2 both, another value nothing.
  struct Case {
    int32_t kind;
    TAffineVector pos, rot;
  };
  for (const Case c : {Case{0, {0, 0, 0}, {4, 5, 6}}, Case{1, {1, 2, 3}, {0, 0, 0}},
                       Case{2, {1, 2, 3}, {4, 5, 6}}, Case{7, {0, 0, 0}, {0, 0, 0}}}) {
    // Clears what the case before copied, so that a kind which copies too little cannot pass on
    // old values.
    anims[0].Frames[0][1] = Element({0, 0, 0});
    // Copies from bone 0 to bone 1 within frame 0 of animation 0. The unknown kind 7 still returns
    // true and changes nothing.
    EXPECT_TRUE(skel.CopyReferenceElement(c.kind, 1, 0));
    EXPECT_EQ(anims[0].Frames[0][1].Position, c.pos) << c.kind;
    EXPECT_EQ(anims[0].Frames[0][1].Rotation, c.rot) << c.kind;
  }
  // Here the bone comes first and the kind second. The position of bone 0 in the reference frame
  // goes to the other frames of both animations, while rotations stay.
  EXPECT_TRUE(skel.SpreadReferenceElement(0, 1));
  EXPECT_EQ(anims[0].Frames[1][0].Position, (TAffineVector{1, 2, 3}));
  EXPECT_EQ(anims[0].Frames[1][0].Rotation, (TAffineVector{0, 0, 0}));
  EXPECT_EQ(anims[1].Frames[0][0].Position, (TAffineVector{1, 2, 3}));
  EXPECT_TRUE(skel.SpreadReferenceElement(1, 2));  // the short track is skipped
  EXPECT_EQ(anims[1].Frames[0].size(), 1u);
  EXPECT_TRUE(skel.SetBoneElement(0, 1, 1, {7, 7, 7}, {1, 1, 1}));
  EXPECT_EQ(anims[0].Frames[1][1].Position, (TAffineVector{7, 7, 7}));
  EXPECT_EQ(beeps.Count, 0);
  // The first call names a bone that exists in the list but not in the one-element track, which is
  // enough to refuse it.
  for (const bool ok : {skel.SetBoneElement(1, 0, 1, {}, {}), skel.CopyBoneElement(0, 2, 2, 0, 1),
                        skel.SpreadReferenceElement(-1, 2), skel.CopyReferenceElement(2, 2, 0)})
    EXPECT_FALSE(ok);
  EXPECT_EQ(beeps.Count, 4);
}

TEST_F(SkelAnimations, MiddleFramesFollowTheStepWeights) {
  struct Case {
    const char* name;
    std::vector<float> frames;
    // Inserting count frames makes count + 1 steps, and each step is factor times the one before.
    // For 3 frames and factor 2 the steps 1, 2, 4, 8 add up to 1, 3, 7 of 15, so from 0 to 4 the
    // new frames lie at 4/15, 12/15 and 28/15.
    int32_t at, count;
    float factor;
    bool matrix;
    std::vector<float> want;
  };
  const std::vector<Case> cases = {
      {"even", {0, 4}, 0, 3, 1, false, {0, 1, 2, 3, 4}},
      {"even by matrix", {0, 4}, 0, 3, 1, true, {0, 1, 2, 3, 4}},
      // Weights 1/15, 2/15, 4/15, 8/15.
      {"accelerating", {0, 4}, 0, 3, 2, false, {0, 4.f / 15, 12.f / 15, 28.f / 15, 4}},
      {"accelerating by matrix", {0, 4}, 0, 3, 2, true, {0, 4.f / 15, 12.f / 15, 28.f / 15, 4}},
      // After the last frame the way leads back to frame 0.
      {"wrap", {0, 2, 6}, 2, 2, 1, false, {0, 2, 6, 4, 2}},
      {"wrap by matrix", {0, 2, 6}, 2, 2, 1, true, {0, 2, 6, 4, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneBoneFrames(bones, anims, c.frames);
    // For the wrap cases the way from 6 back to 0 has three steps of 2, so 4 and 2 are appended
    // after the last frame.
    EXPECT_TRUE(skel.InsertMiddleFrames(0, c.at, c.count, c.factor, c.matrix));
    const std::vector<float> x = Xs(anims[0]);
    ASSERT_EQ(x.size(), c.want.size());
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.want[i], 1e-4f) << i;
  }
  // Rotations are interpolated too, by angle or through the matrices.
  for (const bool matrix : {false, true}) {
    bones = {Bone("A", 0, -1)};
    anims = {NewSkelAnim("Main")};
    anims[0].Frames = {{Element({0, 0, 0}, {0, 0, 0})}, {Element({0, 0, 0}, {0, 0, 1})}};
    EXPECT_TRUE(skel.InsertMiddleFrames(0, 0, 1, 1, matrix));
    ExpectNear(anims[0].Frames[1][0].Rotation, {0, 0, 0.5f});
  }
  OneBoneFrames(bones, anims, {0, 4});
  // Refused in turn: no frames to insert, then a start frame past the end.
  EXPECT_FALSE(skel.InsertMiddleFrames(0, 0, 0, 1, false));
  EXPECT_FALSE(skel.InsertMiddleFrames(0, 2, 1, 1, false));
  EXPECT_EQ(beeps.Count, 2);
}

TEST_F(SkelAnimations, RecalcMiddleFramesChangesOneBoneBetweenTwoFrames) {
  // Eight frames; start 5, end 1: frames 6, 7 and 0 are recomputed with a[0], a[1], a[2].
  bones = {Bone("A", 0, -1), Bone("B", 1, 0)};
  anims = {NewSkelAnim("Main")};
  for (int i = 0; i < 8; ++i) anims[0].Frames.push_back({Element({99, 0, 0}), Element({99, 0, 0})});
  anims[0].Frames[5][0].Position = {0, 0, 0};
  anims[0].Frames[1][0].Position = {4, 0, 0};
  // The second pass starts from the first one's results. That is harmless, since the end poses 0
  // and 4 are unchanged and the frames between are computed from these alone.
  for (const bool matrix : {false, true}) {
    SCOPED_TRACE(matrix);
    EXPECT_TRUE(skel.RecalcMiddleFrames(0, 0, 5, 1, 3, 1, matrix));
    const std::vector<float> x = Xs(anims[0]);
    const std::vector<float> want = {3, 4, 99, 99, 99, 0, 1, 2};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(x[i], want[i], 1e-4f) << i;
    for (const TAniFrames& t : anims[0].Frames) EXPECT_EQ(t[1].Position[0], 99.f);
  }
  // Start before end: the end frame receives the end pose.
  EXPECT_TRUE(skel.RecalcMiddleFrames(0, 0, 1, 5, 3, 1, false));
  EXPECT_NEAR(Xs(anims[0])[3], 2, 1e-4f);
  EXPECT_NEAR(Xs(anims[0])[5], 0, 1e-4f);
  EXPECT_EQ(beeps.Count, 0);
}

// A bone outside the tracks used to be read and written out of bounds.
TEST_F(SkelAnimations, RecalcMiddleFramesRefusesABoneOutsideTheTrack) {
  OneBoneFrames(bones, anims, {0, 1, 2, 3});
  const std::vector<TAniFrames> before = anims[0].Frames;
  for (const int32_t bone : {1, -1, 40000}) {
    EXPECT_FALSE(skel.RecalcMiddleFrames(0, bone, 0, 3, 2, 1, false)) << bone;
  }
  anims[0].Frames[2].clear();  // a short track among the frames to recompute
  // Bone 0 is valid here, but frame 2 lies between start 0 and end 3 and has no element for it, so
  // the whole call is refused.
  EXPECT_FALSE(skel.RecalcMiddleFrames(0, 0, 0, 3, 2, 1, true));
  EXPECT_EQ(beeps.Count, 4);
  EXPECT_EQ(anims[0].Frames[1][0].Position, before[1][0].Position);
  EXPECT_EQ(anims[0].Frames[3][0].Position, before[3][0].Position);
}

TEST_F(SkelAnimations, MakeTranslationStaticSpreadsOrReversesTheDrift) {
  bones = {Bone("Hips", 0, -1), Bone("Leg", 1, 0)};
  anims = {NewSkelAnim("Walk")};
  anims[0].Frames = {{Element({0, 0, 0}), Element({5, 5, 5})},
                     {Element({3, 1, 7}), Element({5, 5, 5})},
                     {Element({2, 0, 4}), Element({5, 5, 5})}};
  const TSkelAnims walk = anims;
  // The drift from first to last frame is (2, 0, 4). With false, frame i of n loses i / (n - 1) of
  // it: frame 1 goes from (3, 1, 7) to (2, 1, 5), and the last frame lands on the first. Only the
  // root bone changes.
  EXPECT_TRUE(skel.MakeTranslationStatic(0, false));
  ExpectNear(anims[0].Frames[0][0].Position, {0, 0, 0});
  ExpectNear(anims[0].Frames[1][0].Position, {2, 1, 5});
  ExpectNear(anims[0].Frames[2][0].Position, {0, 0, 0});
  for (const TAniFrames& t : anims[0].Frames) EXPECT_EQ(t[1].Position, (TAffineVector{5, 5, 5}));

  // The edit worked in place, so the saved copy restores the walk before the other mode is tried.
  anims = walk;
  // With true, twice the share is taken away, which turns the drift round: frame 1 loses (2, 0,
  // 4), and the last frame ends at (-2, 0, -4).
  EXPECT_TRUE(skel.MakeTranslationStatic(0, true));
  ExpectNear(anims[0].Frames[1][0].Position, {1, 1, 3});
  ExpectNear(anims[0].Frames[2][0].Position, {-2, 0, -4});

  anims[0].Frames.resize(1);
  // A single frame has no drift and n - 1 would be 0; the call still succeeds without a beep.
  EXPECT_TRUE(skel.MakeTranslationStatic(0, false));
  EXPECT_FALSE(skel.MakeTranslationStatic(1, false));
  EXPECT_EQ(beeps.Count, 1);
}
