/*
 * Steps an actor's animation clock by chosen times and checks the frames, fractions and end events
 * that result. The fixture holds one actor with two skeleton animations; the parameterized test
 * runs a mode per case, the others cover odd times, smooth switching and range clamping. Mode and
 * animation are set before the clock is stepped, and Interval turns the seconds into frames. The
 * last test builds its own actor and follows a step through to blended vertices and change
 * counters.
 */
#include "engine/actor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Five skeleton frames (no bones needed for the clock); "walk" plays frames 1..3, "run" 4..4.
class ActorClock : public testing::Test {
 protected:
  void SetUp() override {
    // Frames are added before the animations, whose ranges are clamped to what the reference has:
    // indices 0..4 here, so the 9 below becomes 4.
    for (int i = 0; i < 5; ++i) actor.Skeleton.Frames.Add("f");
    actor.SetReference(aarSkeleton);
    TActorAnimation* walk = actor.Animations.Add("Walk");
    walk->Reference = aarSkeleton;
    walk->SetStartFrame(1);
    walk->SetEndFrame(3);
    TActorAnimation* run = actor.Animations.Add("run");
    run->Reference = aarSkeleton;
    run->SetStartFrame(4);
    run->SetEndFrame(9);  // clamped to the last frame
    actor.Interval = 100;
    actor.OnEndFrameReached = [this](TGLActor&) { ++endEvents; };
  }

  // At an Interval of 100 each step of 0.1 s is one frame. The starting frame is not in the
  // result.
  std::vector<int32_t> Run(int steps) {
    std::vector<int32_t> frames;
    for (int i = 0; i < steps; ++i) {
      actor.DoProgress(0.1);
      frames.push_back(actor.CurrentFrame());
    }
    return frames;
  }

  TGLActor actor;
  int endEvents = 0;
};

struct ModeCase {
  const char* name;
  TActorAnimationMode mode;
  int32_t startAt;
  std::vector<int32_t> frames;
  // A loop's event belongs to the wrap, not to arriving at the end: LoopBackward reaches 1 twice
  // in 2, 1, 3, 2, 1 but counts one. BounceForward turns at 3, 1 and 3 for two events.
  int endEvents;
};

class ActorModes : public ActorClock, public testing::WithParamInterface<ModeCase> {};

TEST_P(ActorModes, AdvancesByElapsedTime) {
  const ModeCase& c = GetParam();
  actor.SetAnimationMode(c.mode);
  actor.SwitchToAnimation("walk");  // names ignore case
  // Must follow the switch, which picks a frame of its own; the backward cases start at 3.
  actor.SetCurrentFrame(c.startAt);
  EXPECT_EQ(Run(static_cast<int>(c.frames.size())), c.frames);
  EXPECT_EQ(endEvents, c.endEvents);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ActorModes,
    testing::Values(ModeCase{"Loop", aamLoop, 1, {2, 3, 1, 2, 3, 1}, 2},
                    ModeCase{"PlayOnce", aamPlayOnce, 1, {2, 3, 3, 3}, 1},
                    ModeCase{"BounceForward", aamBounceForward, 1, {2, 3, 2, 1, 2, 3, 2}, 2},
                    ModeCase{"BounceBackward", aamBounceBackward, 3, {2, 1, 2, 3, 2}, 1},
                    ModeCase{"LoopBackward", aamLoopBackward, 3, {2, 1, 3, 2, 1}, 1},
                    ModeCase{"None", aamNone, 1, {1, 1}, 0},
                    ModeCase{"External", aamExternal, 2, {2, 2}, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(ActorClock, FractionNextFrameAndStops) {
  actor.SetAnimationMode(aamPlayOnce);
  actor.SwitchToAnimation(0);
  EXPECT_EQ(actor.CurrentAnimation(), "Walk");
  // Two steps of 0.025 s make half of a 0.1 s frame: the fraction adds up across calls.
  actor.DoProgress(0.025);
  actor.DoProgress(0.025);
  EXPECT_EQ(actor.CurrentFrame(), 1);
  EXPECT_EQ(actor.NextFrameIndex(), 2);
  EXPECT_NEAR(actor.CurrentFrameDelta(), 0.5f, 1e-6f);
  actor.DoProgress(0.25);  // 2.5 frames: 1 -> 3 and stop there
  EXPECT_EQ(actor.CurrentFrame(), 3);
  EXPECT_EQ(actor.AnimationMode(), aamNone);
  EXPECT_EQ(actor.CurrentFrameDelta(), 0.0f);
  EXPECT_EQ(endEvents, 1);

  // Bad times and a zero interval move nothing; a stalled clock does not spin.
  actor.SetAnimationMode(aamLoop);
  // Loop had to be set again: PlayOnce ended in aamNone, where no time moves the frame and these
  // checks would prove nothing.
  actor.DoProgress(-1);
  actor.DoProgress(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(actor.CurrentFrame(), 3);
  // About 1e13 frames at 0.1 s each, more than an int32_t holds, so only the range is checked.
  actor.DoProgress(1e12);
  EXPECT_GE(actor.CurrentFrame(), 1);
  EXPECT_LE(actor.CurrentFrame(), 3);
}

TEST_F(ActorClock, SmoothSwitchBlendsIntoTheNewAnimation) {
  actor.SetAnimationMode(aamLoop);
  actor.SwitchToAnimation("Walk");
  actor.DoProgress(0.1);
  EXPECT_EQ(actor.CurrentFrame(), 2);
  actor.SwitchToAnimation("run", true);
  EXPECT_EQ(actor.NextFrameIndex(), 4);  // blending towards run's first frame
  EXPECT_EQ(actor.CurrentFrame(), 2);
  // One full interval completes the blend from 2 to 4.
  actor.DoProgress(0.1);
  EXPECT_EQ(actor.CurrentFrame(), 4);
  EXPECT_EQ(actor.StartFrame(), 4);
  EXPECT_EQ(actor.EndFrame(), 4);
  EXPECT_EQ(actor.CurrentAnimation(), "run");
}

TEST_F(ActorClock, AnimationFramesAreClampedToTheReference) {
  EXPECT_EQ(actor.Animations[1]->EndFrame(), 4);
  TActorAnimation* morph = actor.Animations.Add("m");
  morph->Reference = aarMorph;  // no morph targets: nothing to play
  morph->SetStartFrame(0);
  morph->SetEndFrame(5);
  EXPECT_EQ(morph->StartFrame(), -1);
  EXPECT_EQ(morph->EndFrame(), -1);
  TActorAnimation* back = actor.Animations.Add("b");
  back->Reference = aarSkeleton;
  back->SetEndFrame(2);
  back->SetStartFrame(3);  // moves the end along
  EXPECT_EQ(back->EndFrame(), 3);
}

TEST(Actor, MorphPoseBlendsTargets) {
  TGLActor actor;
  auto* mo = actor.MeshObjects.Add<TMorphableMeshObject>();
  for (float y : {0.0f, 10.0f}) mo->MorphTargets.Add()->Vertices = {{0, y, 0}};
  TActorAnimation* a = actor.Animations.Add("all");
  a->SetStartFrame(0);
  a->SetEndFrame(1);
  actor.SetAnimationMode(aamLoop);
  actor.SwitchToAnimation(a);
  int changes = 0;
  const int32_t id = actor.AddStructureChangedHandler([&](TGLBaseMesh&) { ++changes; });
  // At the actor's default interval this is 0.3 of a frame, so y becomes 0 + 0.3 * 10 = 3.
  actor.DoProgress(0.03);
  actor.ApplyCurrentPose();
  EXPECT_NEAR(mo->Vertices[0][1], 3.0f, 1e-4f);
  EXPECT_GT(changes, 0);
  actor.RemoveStructureChangedHandler(id);
  // A step of the clock moves vertices only: the holder's structure stays, so drawers refill
  // their buffers instead of building them anew.
  const uint64_t count = actor.GeometryChangedCount();
  const uint64_t structure = actor.StructureChangedCount();
  actor.DoProgress(0.03);
  EXPECT_EQ(actor.GeometryChangedCount(), count + 1);
  EXPECT_EQ(actor.StructureChangedCount(), structure);
  // Still 1, as the removed handler is not called for the second step.
  EXPECT_EQ(changes, 1);
}

}  // namespace
