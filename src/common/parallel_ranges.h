#pragma once

// Work on a large array spread over a few threads for the caller's sake: the caller waits for
// all of them, so nothing runs behind its back. Used where a pass over a million records is
// what a command or a refresh of the views costs.

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// Runs Work(Begin, End) over [0, Count) cut into up to 8 ranges of at least MinPerRange items
// (fewer on a machine with fewer cores), each on its own thread, and returns when all are
// done. The calling thread takes the first range itself and, when no thread can be started,
// every range. Returns the number of ranges; range R is [R * Count / N, (R + 1) * Count / N).
template <class F>
size_t ParallelRanges(size_t Count, size_t MinPerRange, F&& Work) {
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t ranges =
      std::max<size_t>(1, std::min<size_t>({cores, 8, Count / std::max<size_t>(MinPerRange, 1)}));
  const auto bound = [&](size_t r) { return r * Count / ranges; };
  std::vector<std::thread> workers;
  workers.reserve(ranges - 1);
  size_t started = 1;
  try {
    for (; started < ranges; ++started)
      workers.emplace_back(Work, bound(started), bound(started + 1));
  } catch (const std::system_error&) {
    // No more threads to be had: this one does the rest.
  }
  Work(bound(0), bound(1));
  for (size_t r = started; r < ranges; ++r) Work(bound(r), bound(r + 1));
  for (std::thread& w : workers) w.join();
  return ranges;
}
