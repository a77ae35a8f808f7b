/*
 * Plays an actor's named animations by turning elapsed time into whole frame steps plus a
 * fraction, then poses the mesh from both. DoProgress adds the time to the stored fraction and
 * calls StepOnce per whole frame, which asks NextFrameIndex where to go, sets the frame, turns the
 * mode at the range ends and fires events. SwitchToAnimation loads an animation's reference and
 * range, at once or through a pending index that DoProgress resolves at the next whole frame.
 * ApplyCurrentPose is not called from the clock; the caller runs it after progress.
 */
#include "engine/actor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/ascii_text.h"

// --- TActorAnimation -----------------------------------------------------------------------

int32_t TActorAnimation::Index() const {
  return FOwner ? FOwner->IndexOf(this) : -1;
}

int32_t TActorAnimation::FrameCount() const {
  const TGLActor* actor = FOwner ? FOwner->Owner() : nullptr;
  return actor ? actor->FrameCountOf(Reference) : 0;
}

void TActorAnimation::SetStartFrame(int32_t value) {
  const int32_t n = FrameCount();
  // With 10 frames, 12 becomes 9; the inner max keeps the clamp bounds ordered when there are no
  // frames.
  FStartFrame = std::clamp(value, 0, std::max(n - 1, 0));
  if (n == 0) FStartFrame = -1;
  if (FStartFrame > FEndFrame) FEndFrame = FStartFrame;
}

void TActorAnimation::SetEndFrame(int32_t value) {
  const int32_t n = FrameCount();
  FEndFrame = std::clamp(value, 0, std::max(n - 1, 0));
  if (n == 0) FEndFrame = -1;
  if (FEndFrame < FStartFrame) FStartFrame = FEndFrame;
}

// --- TActorAnimations ----------------------------------------------------------------------

TActorAnimation* TActorAnimations::Add(const std::string& name) {
  FItems.push_back(std::make_unique<TActorAnimation>(this));
  FItems.back()->Name = name;
  return FItems.back().get();
}

TActorAnimation* TActorAnimations::Items(int32_t index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("Actor animation index out of bounds (" + std::to_string(index) +
                            ", count " + std::to_string(Count()) + ")");
  return FItems[static_cast<size_t>(index)].get();
}

int32_t TActorAnimations::IndexOf(const TActorAnimation* animation) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == animation) return static_cast<int32_t>(i);
  return -1;
}

TActorAnimation* TActorAnimations::FindName(const std::string& name) const {
  for (const auto& a : FItems)
    if (SameTextAscii(a->Name, name)) return a.get();
  return nullptr;
}

void TActorAnimations::Delete(int32_t index) {
  // Called only for its bounds check, which throws before erase could get a bad iterator.
  Items(index);
  FItems.erase(FItems.begin() + index);
}

// --- TGLActor ------------------------------------------------------------------------------

int32_t TGLActor::FrameCountOf(TActorAnimationReference reference) const {
  switch (reference) {
    case aarMorph:
      return MeshObjects.MorphTargetCount();
    case aarSkeleton:
      return Skeleton.Frames.Count();
    case aarNone:
      return 0;
  }
  return 0;
}

int32_t TGLActor::FrameCount() const {
  return FrameCountOf(FReference);
}

void TGLActor::SetStartFrame(int32_t value) {
  // A rejected value leaves the bound alone, but the two lines below still restore the order.
  if (value >= 0 && value < FrameCount()) FStartFrame = value;
  if (FEndFrame < FStartFrame) FEndFrame = FStartFrame;
  if (FCurrentFrame < FStartFrame) SetCurrentFrame(FStartFrame);
}

void TGLActor::SetEndFrame(int32_t value) {
  if (value >= 0 && value < FrameCount()) FEndFrame = value;
  if (FStartFrame > FEndFrame) FStartFrame = FEndFrame;
  if (FCurrentFrame > FEndFrame) SetCurrentFrame(FEndFrame);
}

void TGLActor::SetCurrentFrameInternal(int32_t value) {
  const int32_t n = FrameCount();
  value = std::clamp(value, 0, std::max(n - 1, 0));
  // Setting the same frame notifies nobody and keeps the blend fraction, so callers needing a zero
  // fraction must clear it themselves.
  if (value == FCurrentFrame) return;
  FCurrentFrame = value;
  FCurrentFrameDelta = 0;
  // A new frame moves the vertices in place; the mesh objects stay as they are.
  GeometryChanged();
  if (OnFrameChanged) OnFrameChanged(*this);
}

void TGLActor::SetCurrentFrame(int32_t value) {
  SetCurrentFrameInternal(value);
}

void TGLActor::SetCurrentFrameDelta(float value) {
  if (!(value >= 0)) value = 0;  // NaN too
  FCurrentFrameDelta = std::min(value, 1.0f);
}

int32_t TGLActor::NextFrameIndex() const {
  if (FTargetSmoothAnimation >= 0 && FTargetSmoothAnimation < Animations.Count())
    return std::max(Animations[FTargetSmoothAnimation]->StartFrame(), 0);
  int32_t r = FCurrentFrame;
  switch (FAnimationMode) {
    case aamLoop:
    case aamBounceForward:
      r = FCurrentFrame + 1;
      // In range 2..5, frame 5 gives 6 and wraps to 2. A frame set by hand to 9 gives 10, then 6,
      // which the min holds at 5.
      if (r > FEndFrame) r = std::min(FStartFrame + (r - FEndFrame - 1), FEndFrame);
      break;
    case aamNone:
    case aamPlayOnce:
      r = std::min(FCurrentFrame + 1, FEndFrame);
      break;
    case aamBounceBackward:
    case aamLoopBackward:
      r = FCurrentFrame - 1;
      // Mirror of the forward wrap: in range 2..5, frame 2 gives 1 and wraps to 5.
      if (r < FStartFrame) r = std::max(FEndFrame - (FStartFrame - r - 1), FStartFrame);
      break;
    case aamExternal:
      break;
  }
  return std::max(r, 0);
}

void TGLActor::StepOnce() {
  const int32_t before = FCurrentFrame;
  SetCurrentFrameInternal(NextFrameIndex());
  // A step that stays put, as at the end of a play-once range, fires no events and turns no mode.
  if (FCurrentFrame == before) return;
  // The turns at the range ends belong to the clock, not to setting a frame by hand.
  switch (FAnimationMode) {
    case aamPlayOnce:
      // A pending smooth switch keeps the mode, because DoProgress does nothing in aamNone and
      // would not carry the switch out.
      if (FCurrentFrame == FEndFrame && FTargetSmoothAnimation < 0) FAnimationMode = aamNone;
      break;
    case aamBounceForward:
      // Turning on arrival shows each end once: range 0..3 plays 0 1 2 3 2 1 0.
      if (FCurrentFrame == FEndFrame) FAnimationMode = aamBounceBackward;
      break;
    case aamBounceBackward:
      if (FCurrentFrame == FStartFrame) FAnimationMode = aamBounceForward;
      break;
    default:
      break;
  }
  // Fired after the mode has turned, so a handler can override the new mode.
  if (FCurrentFrame == FEndFrame && OnEndFrameReached) OnEndFrameReached(*this);
  if (FCurrentFrame == FStartFrame && OnStartFrameReached) OnStartFrameReached(*this);
}

void TGLActor::NextFrame(int32_t steps) {
  // IsAnimating is not consulted, so this also advances a stopped actor; zero or negative steps do
  // nothing.
  for (int32_t i = 0; i < steps; ++i) StepOnce();
}

bool TGLActor::IsAnimating() const {
  // A one-frame range still counts while a smooth switch is pending, or the switch would never
  // complete.
  return FAnimationMode != aamNone && FAnimationMode != aamExternal &&
         (FStartFrame != FEndFrame || FTargetSmoothAnimation >= 0) && FrameCount() > 1;
}

void TGLActor::SwitchToAnimation(const TActorAnimation* animation, bool smooth) {
  // Also rejects null and another actor's animation, before the pointer is dereferenced.
  const int32_t index = Animations.IndexOf(animation);
  if (index < 0) return;
  if (smooth) {
    FTargetSmoothAnimation = index;
    FCurrentFrameDelta = 0;
    return;
  }
  FTargetSmoothAnimation = -1;
  // The reference goes first because FrameCount depends on it. With 6 frames, a stored range 4..9
  // then becomes 4..5.
  FReference = animation->Reference;
  const int32_t last = std::max(FrameCount() - 1, 0);
  FStartFrame = std::clamp(animation->StartFrame(), 0, last);
  FEndFrame = std::clamp(animation->EndFrame(), FStartFrame, last);
  SetCurrentFrame(FStartFrame);
  // Needed even after SetCurrentFrame, which returns early when the frame is unchanged.
  FCurrentFrameDelta = 0;
}

void TGLActor::SwitchToAnimation(const std::string& name, bool smooth) {
  SwitchToAnimation(Animations.FindName(name), smooth);
}

void TGLActor::SwitchToAnimation(int32_t index, bool smooth) {
  // Checked here because operator[] does no bounds check.
  if (index >= 0 && index < Animations.Count()) SwitchToAnimation(Animations[index], smooth);
}

std::string TGLActor::CurrentAnimation() const {
  // Matched by reference and range, so of two animations sharing both, the first one's name is
  // returned.
  for (const auto& a : Animations)
    if (a->Reference == FReference && a->StartFrame() == FStartFrame && a->EndFrame() == FEndFrame)
      return a->Name;
  return {};
}

void TGLActor::DoProgress(double deltaTime) {
  if (!(deltaTime > 0) || !std::isfinite(deltaTime)) return;
  if (!IsAnimating() || Interval < 1) return;

  // Counted in frames: a fraction of 0.3 plus 0.25 s at 100 ms gives 2.8, so two steps and 0.8
  // left.
  double delta = FCurrentFrameDelta + deltaTime * 1000.0 / Interval;
  if (delta < 1) {
    FCurrentFrameDelta = static_cast<float>(delta);
    if (FrameInterpolation != afpNone) GeometryChanged();
    return;
  }
  double whole = std::floor(delta);
  const double frac = delta - whole;
  // A huge time step (a stalled clock) must not spin: whole cycles of a periodic mode change
  // nothing but the number of events, so keep one cycle and the remainder.
  const double range = static_cast<double>(FEndFrame - FStartFrame);
  const double cycle = (FAnimationMode == aamBounceForward || FAnimationMode == aamBounceBackward)
                           ? 2 * range
                           : range + 1;
  // Looping 4 frames, 1003 steps become 3 + 4 = 7 and end on the same frame. The max avoids fmod
  // by zero when a bounce range has one frame.
  if (whole > 2 * cycle + 2) whole = std::fmod(whole, std::max(cycle, 1.0)) + std::max(cycle, 1.0);

  for (double i = 0; i < whole; ++i) {
    if (FTargetSmoothAnimation >= 0) {
      const int32_t target = FTargetSmoothAnimation;
      // The switch uses up one whole step, the interval spent blending towards the animation's
      // first frame.
      FTargetSmoothAnimation = -1;
      SwitchToAnimation(target, false);
      continue;
    }
    // Asked before each step, since the previous one or its handlers may have stopped the play.
    if (!IsAnimating()) break;
    StepOnce();
  }
  // Stopped (play once at its end, or by an event): rest on the frame reached.
  FCurrentFrameDelta = IsAnimating() ? static_cast<float>(frac) : 0.0f;
  // Handlers called during the steps saw a fraction of 0; this announces the final one.
  GeometryChanged();
}

void TGLActor::ApplyCurrentPose() {
  const bool blend = FrameInterpolation == afpLinear && FCurrentFrameDelta > 0;
  // During a smooth switch this is the target's first frame, which makes the pose blend towards
  // it.
  const int32_t next = NextFrameIndex();
  switch (FReference) {
    case aarMorph:
      if (blend)
        MeshObjects.Lerp(FCurrentFrame, next, FCurrentFrameDelta);
      else
        MeshObjects.MorphTo(FCurrentFrame);
      break;
    case aarSkeleton:
      if (Skeleton.Frames.Empty()) break;
      if (blend)
        Skeleton.ApplyBlendedFrames(FCurrentFrame, next, FCurrentFrameDelta,
                                    NormalizeSkinnedNormals);
      else
        Skeleton.ApplyFrame(FCurrentFrame, NormalizeSkinnedNormals);
      break;
    case aarNone:
      break;
  }
}
