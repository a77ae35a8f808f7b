#pragma once

// The animated mesh holder: named animations over morph targets or skeleton frames, a frame
// clock driven by the caller's elapsed time, and the pose of the current frame blended with
// the next one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base_mesh.h"

class TGLActor;
class TActorAnimations;

// The numbers are those stored by the native file.
enum TActorAnimationMode : uint8_t {
  aamNone = 0,
  aamPlayOnce = 1,
  aamLoop = 2,
  aamBounceForward = 3,
  aamBounceBackward = 4,
  aamLoopBackward = 5,
  aamExternal = 6
};

enum TActorAnimationReference : uint8_t { aarMorph, aarSkeleton, aarNone };

enum TActorFrameInterpolation : uint8_t { afpNone, afpLinear };

class TActorAnimation {
 public:
  explicit TActorAnimation(TActorAnimations* owner) : FOwner(owner) {}

  TActorAnimations* Owner() const { return FOwner; }
  int32_t Index() const;

  // Frames are clamped into the frames the reference offers in the owning actor (so both
  // become -1 when it has none); a start after the end moves the end, an end before the
  // start moves the start. Set Reference first.
  int32_t StartFrame() const { return FStartFrame; }
  void SetStartFrame(int32_t value);
  int32_t EndFrame() const { return FEndFrame; }
  void SetEndFrame(int32_t value);
  // Frames available to the reference (morph targets or skeleton frames of the actor).
  int32_t FrameCount() const;

  std::string Name;
  TActorAnimationReference Reference = aarMorph;

 private:
  TActorAnimations* FOwner;
  int32_t FStartFrame = 0;
  int32_t FEndFrame = 0;
};

class TActorAnimations {
 public:
  explicit TActorAnimations(TGLActor* owner) : FOwner(owner) {}
  TActorAnimations(const TActorAnimations&) = delete;
  TActorAnimations& operator=(const TActorAnimations&) = delete;

  TGLActor* Owner() const { return FOwner; }

  TActorAnimation* Add(const std::string& name = {});
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // Checked access; throws std::out_of_range.
  TActorAnimation* Items(int32_t index) const;
  TActorAnimation* operator[](int32_t index) const {
    return FItems[static_cast<size_t>(index)].get();
  }
  int32_t IndexOf(const TActorAnimation* animation) const;
  // First animation whose name equals `name` without regard to ASCII case; null when none.
  TActorAnimation* FindName(const std::string& name) const;
  void Delete(int32_t index);
  void Clear() { FItems.clear(); }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  TGLActor* FOwner;
  std::vector<std::unique_ptr<TActorAnimation>> FItems;
};

class TGLActor : public TGLBaseMesh {
 public:
  using TActorEvent = std::function<void(TGLActor&)>;

  TGLActor() = default;

  // Frames of the current reference: morph targets, skeleton frames, or none.
  int32_t FrameCount() const;
  int32_t FrameCountOf(TActorAnimationReference reference) const;

  TActorAnimationReference Reference() const { return FReference; }
  void SetReference(TActorAnimationReference value) { FReference = value; }

  // The playing range. Values outside the frames are ignored; the other bound and the
  // current frame follow so that start <= current <= end.
  int32_t StartFrame() const { return FStartFrame; }
  void SetStartFrame(int32_t value);
  int32_t EndFrame() const { return FEndFrame; }
  void SetEndFrame(int32_t value);

  // The frame shown, clamped into the frames; setting it starts the blend towards the next
  // frame anew. (The bounce and play-once turns at the range ends happen only when the
  // clock steps onto them.)
  int32_t CurrentFrame() const { return FCurrentFrame; }
  void SetCurrentFrame(int32_t value);
  // Fraction 0..1 of the way from the current frame to NextFrameIndex().
  float CurrentFrameDelta() const { return FCurrentFrameDelta; }
  void SetCurrentFrameDelta(float value);
  // The frame the clock advances to next under the animation mode (the start of a pending
  // smooth switch first).
  int32_t NextFrameIndex() const;
  // Steps the clock `steps` frames (as the frame clock would), firing the frame events.
  void NextFrame(int32_t steps = 1);

  TActorAnimationMode AnimationMode() const { return FAnimationMode; }
  void SetAnimationMode(TActorAnimationMode value) { FAnimationMode = value; }
  bool IsAnimating() const;

  // Plays the animation's range from its start. With smooth, the pose blends from the
  // current frame to the animation's first frame over one interval before switching.
  // Unknown names and indices are ignored.
  void SwitchToAnimation(const TActorAnimation* animation, bool smooth = false);
  void SwitchToAnimation(const std::string& name, bool smooth = false);
  void SwitchToAnimation(int32_t index, bool smooth = false);
  // Name of the animation whose range is being played (empty when none matches).
  std::string CurrentAnimation() const;

  // Advances the clock by the elapsed time in seconds: Interval milliseconds per frame.
  // Nothing moves in modes none and external, with a range of one frame, without frames or
  // with an interval below 1. Negative, NaN and infinite times are ignored.
  void DoProgress(double deltaTime);

  // The pose of the current frame blended towards the next one (when interpolating): morph
  // targets of the morphable objects, or the skeleton's bones and skinned objects.
  void ApplyCurrentPose();

  TActorAnimations Animations{this};
  // Milliseconds per frame.
  int32_t Interval = 100;
  TActorFrameInterpolation FrameInterpolation = afpLinear;
  bool OverlaySkeleton = false;
  bool NormalizeSkinnedNormals = true;

  TActorEvent OnFrameChanged;
  TActorEvent OnStartFrameReached;
  TActorEvent OnEndFrameReached;

 private:
  void StepOnce();
  void SetCurrentFrameInternal(int32_t value);

  TActorAnimationReference FReference = aarMorph;
  TActorAnimationMode FAnimationMode = aamNone;
  int32_t FStartFrame = 0;
  int32_t FEndFrame = 0;
  int32_t FCurrentFrame = 0;
  float FCurrentFrameDelta = 0;
  // Target of a smooth switch (an index, so deleting animations cannot leave it dangling).
  int32_t FTargetSmoothAnimation = -1;
};
