#pragma once

#include <functional>

#include "engine/time_source.h"

// The frame clock: while enabled, each tick of its driving timer calls OnProgress with the time
// passed since the previous progress, but only once at least MinDeltaTime has passed, so the
// per-frame update runs at most 1 / MinDeltaTime times a second.
class TGLCadencer {
 public:
  // (delta time, new time), in seconds.
  std::function<void(double, double)> OnProgress;
  // Told whenever Enabled changes, so that the driving timer can start or stop.
  std::function<void(bool)> OnEnabledChanged;

  // The clock whose seconds it measures (the system's unless set); Time must outlive its use.
  void UseTimeSource(const TTimeSource& Time) { Time_ = &Time; }

  bool Enabled() const { return Enabled_; }
  // Enabling restarts the measurement: the first progress after it does not count the time
  // the clock was off.
  void SetEnabled(bool Value);

  double MinDeltaTime() const { return MinDeltaTime_; }
  void SetMinDeltaTime(double Seconds) { MinDeltaTime_ = Seconds > 0 ? Seconds : 0; }

  // The driving timer's tick; true when OnProgress ran.
  bool Tick();

 private:
  const TTimeSource* Time_ = &SystemTime();
  bool Enabled_ = false;
  bool InProgress_ = false;
  double MinDeltaTime_ = 0.005;
  double LastTime_ = 0;
};
