#pragma once

// Work on a large array spread over a few threads for the caller's sake: the caller waits for
// all of them, so nothing runs behind its back. Used where a pass over a million records is
// what a command or a refresh of the views costs.

#include <algorithm>
#include <cstddef>
#include <thread>

#include "engine/worker_threads.h"

// Runs Work(Begin, End) over [0, Count) cut into up to 8 ranges of at least MinPerRange items
// (fewer on a machine with fewer cores), on as many threads, this one included, and returns when
// all are done; when no thread can be started, this one runs every range. Returns the number of
// ranges; range R is [R * Count / N, (R + 1) * Count / N). What Work throws on any thread (out of
// memory, most likely) is thrown here once every thread has ended, as RunOnThreads does.
template <class F>
size_t ParallelRanges(size_t Count, size_t MinPerRange, F&& Work) {
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t ranges =
      std::max<size_t>(1, std::min<size_t>({cores, 8, Count / std::max<size_t>(MinPerRange, 1)}));
  RunOnThreads(ranges, ranges,
               [&](size_t R) { Work(R * Count / ranges, (R + 1) * Count / ranges); });
  return ranges;
}
