#pragma once

// Page faults of this process so far, for the benchmarks that count them per read: fresh memory
// costs a fault per 4 KiB page, a good part of a big read on a virtual machine.

#include <sys/resource.h>

#include <cstdint>

inline int64_t PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}
