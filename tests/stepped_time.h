#pragma once

// A clock that moves only when the test moves it: its tick count and its seconds are the test's
// own variables, read at each call (the system's clock for one not given).

#include <cstdint>

#include "engine/time_source.h"

class TSteppedTime : public TTimeSource {
 public:
  explicit TSteppedTime(const uint32_t* Ticks, const double* Seconds = nullptr)
      : Ticks_(Ticks), Seconds_(Seconds) {}
  uint32_t TickCount() const override { return Ticks_ ? *Ticks_ : TTimeSource::TickCount(); }
  double Seconds() const override { return Seconds_ ? *Seconds_ : TTimeSource::Seconds(); }

 private:
  const uint32_t* Ticks_;
  const double* Seconds_;
};
