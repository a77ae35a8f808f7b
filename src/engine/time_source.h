#pragma once

#include <QTime>
#include <cstdint>

// The clocks that timers, stopwatches and stamps read. The program reads the system's; a test or
// a benchmark that steps time itself hands the object a source of its own, overriding the clocks
// it steps.
class TTimeSource {
 public:
  virtual ~TTimeSource() = default;
  // Seconds of a monotonic clock (not the wall clock, which the user or the network may set).
  virtual double Seconds() const;
  // Milliseconds of the same clock on a 32-bit counter that wraps.
  virtual uint32_t TickCount() const;
  // The wall clock's time of day.
  virtual QTime TimeOfDay() const;
};

// The system's clocks.
const TTimeSource& SystemTime();
