#include "engine/time_source.h"

#include <chrono>

double TTimeSource::Seconds() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

uint32_t TTimeSource::TickCount() const {
  using namespace std::chrono;
  const auto Ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<uint32_t>(static_cast<uint64_t>(Ms));
}

QTime TTimeSource::TimeOfDay() const {
  return QTime::currentTime();
}

const TTimeSource& SystemTime() {
  static const TTimeSource System;
  return System;
}
