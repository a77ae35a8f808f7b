#pragma once

// Work on a large array spread over a few threads for the caller's sake: the caller waits for
// all of them, so nothing runs behind its back. Used where a pass over a million records is
// what a command or a refresh of the views costs.

#include <algorithm>
#include <cstddef>

#include "engine/worker_threads.h"

// Runs Work(Begin, End) over [0, Count) cut into up to WorkerThreads() ranges of at least
// ThreadedWorkSize(MinPerRange) items, on as many threads, this one included, and returns when
// all are done; when no thread can be started, this one runs every range. Returns the number of
// ranges; range R is [R * Count / N, (R + 1) * Count / N). What Work throws on any thread (out of
// memory, most likely) is thrown here once every thread has ended, as RunOnThreads does.
template <class F>
size_t ParallelRanges(size_t Count, size_t MinPerRange, F&& Work, TSectionPlace Place = {}) {
  const size_t minimum = std::max<size_t>(ThreadedWorkSize(MinPerRange), 1);
  const size_t ranges = std::max<size_t>(1, std::min(WorkerThreads(), Count / minimum));
  RunOnThreads(
      ranges, ranges, [&](size_t R) { Work(R * Count / ranges, (R + 1) * Count / ranges); }, Place);
  return ranges;
}
