#include "engine/worker_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/parallel_ranges.h"

namespace {

// What an item throws: running out of memory, or any other error.
enum class TFailure { OutOfMemory, Other };

[[noreturn]] void Throw(TFailure Failure, size_t Item) {
  if (Failure == TFailure::OutOfMemory) throw std::bad_alloc();
  throw std::runtime_error("item " + std::to_string(Item));
}

// The message of what Run threw on the caller, or "none".
template <class F>
std::string Thrown(const F& Run) {
  try {
    Run();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& E) {
    return E.what();
  }
  return "none";
}

// Items that throw, on whichever thread takes them. Item 0 is taken first; the others wait until
// it is about to throw, so that the threads that took them are still running when it does, and
// must have ended (each item finished) when the exception reaches the caller. Later failing items
// do not hide the first: the lowest one's exception arrives.
TEST(WorkerThreads, AnItemsExceptionReachesTheCallerAfterEveryThreadEnded) {
  struct TCase {
    TFailure Failure;
    std::vector<size_t> Failing;
    const char* Says;
  };
  const TCase cases[] = {
      {TFailure::OutOfMemory, {0}, "out of memory"},
      {TFailure::Other, {0}, "item 0"},
      {TFailure::Other, {0, 3, 7}, "item 0"},
      {TFailure::OutOfMemory, {0, 5}, "out of memory"},
  };
  for (const size_t threads : {size_t{1}, size_t{4}, size_t{8}}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << threads << " threads, first failing " << c.Failing.front() << ", " << c.Says);
      constexpr size_t count = 64;
      std::atomic<bool> firstThrows{false};
      std::atomic<int> started{0}, finished{0};
      const std::string says = Thrown([&] {
        RunOnThreads(count, threads, [&](size_t Item) {
          ++started;
          const bool fails = std::find(c.Failing.begin(), c.Failing.end(), Item) != c.Failing.end();
          if (Item == 0) {
            firstThrows = true;
            firstThrows.notify_all();
          } else {
            firstThrows.wait(false);
          }
          if (fails) {
            ++finished;
            Throw(c.Failure, Item);
          }
          ++finished;
        });
      });
      EXPECT_EQ(says, c.Says);
      EXPECT_EQ(started.load(), finished.load());
      // Alone, the calling thread takes no item after the one that failed.
      if (threads == 1) {
        EXPECT_EQ(started.load(), 1);
      }
    }
  }
}

// Every item runs once, on up to the threads asked for; none when there is none.
TEST(WorkerThreads, EveryItemRunsOnce) {
  for (const size_t count : {size_t{0}, size_t{1}, size_t{5}, size_t{1000}}) {
    for (const size_t threads : {size_t{0}, size_t{1}, size_t{3}, size_t{16}}) {
      std::vector<std::atomic<int>> runs(count);
      RunOnThreads(count, threads, [&](size_t Item) { ++runs[Item]; });
      for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << count << " " << i;
    }
  }
}

// Under the tests' setting every section takes the threads it names, whatever the machine has,
// spreads work from the smaller sizes on, and is named once it ran on several threads; when the
// setting ends, sections take the machine's cores (up to 8) and their own sizes again.
TEST(ThreadedSectionsForTests, SmallWorkGoesOnTheThreadsAndTheSectionsAreNamed) {
  const size_t cores = WorkerThreads();
  EXPECT_GE(cores, 1u);
  EXPECT_LE(cores, 8u);
  EXPECT_EQ(ThreadedWorkSize(size_t{1} << 18), size_t{1} << 18);
  {
    const TThreadedSectionsForTests sections(3, size_t{1} << 14);
    EXPECT_EQ(WorkerThreads(), 3u);
    EXPECT_EQ(ThreadedWorkSize(size_t{1} << 18), 16u);
    EXPECT_EQ(ThreadedWorkSize(100), 1u);
    // A section on one thread is not named.
    RunOnThreads(5, 1, [](size_t) {});
    EXPECT_TRUE(sections.Reached().empty());
    std::vector<std::atomic<int>> seen(100);
    for (int pass = 0; pass < 2; ++pass)
      EXPECT_EQ(ParallelRanges(100, size_t{1} << 18,
                               [&](size_t Begin, size_t End) {
                                 for (size_t i = Begin; i < End; ++i) ++seen[i];
                               }),
                3u);
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 2) << i;
    const std::vector<std::string> reached = sections.Reached();
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_NE(reached[0].find("worker_threads_test.cpp:"), std::string::npos) << reached[0];
    EXPECT_TRUE(reached[0].ends_with(" TestBody")) << reached[0];
  }
  EXPECT_EQ(WorkerThreads(), cores);
  EXPECT_EQ(ThreadedWorkSize(size_t{1} << 18), size_t{1} << 18);
}

// The ranges of a pass cover the array once; what a range throws, on the calling thread or on
// another, reaches the caller after every range that started has ended, so that the caller's
// handling (the "not enough memory" of a command, the failed save) reports it as it does without
// threads.
TEST(ParallelRanges, ARangesExceptionReachesTheCallerAfterAllRangesEnded) {
  constexpr size_t count = 8000;
  std::vector<std::atomic<int>> seen(count);
  const size_t ranges = ParallelRanges(count, 1000, [&](size_t Begin, size_t End) {
    for (size_t i = Begin; i < End; ++i) ++seen[i];
  });
  EXPECT_GE(ranges, 1u);
  EXPECT_LE(ranges, 8u);
  for (size_t i = 0; i < count; ++i) ASSERT_EQ(seen[i].load(), 1) << i;

  for (const TFailure failure : {TFailure::OutOfMemory, TFailure::Other}) {
    for (const bool last : {false, true}) {
      SCOPED_TRACE(testing::Message() << (last ? "last" : "first") << " range fails");
      std::atomic<bool> failingStarted{false};
      std::atomic<int> started{0}, finished{0};
      size_t failingBegin = last ? SIZE_MAX : 0;
      const std::string says = Thrown([&] {
        ParallelRanges(count, 1000, [&](size_t Begin, size_t End) {
          ++started;
          const bool fails = last ? End == count : Begin == 0;
          if (fails) {
            failingBegin = Begin;
            failingStarted = true;
            failingStarted.notify_all();
            ++finished;
            Throw(failure, Begin);
          }
          // The other ranges run on while the failing one throws, when they can without waiting
          // for a range that is not taken yet.
          if (!last) failingStarted.wait(false);
          ++finished;
        });
      });
      EXPECT_EQ(says, failure == TFailure::OutOfMemory ? std::string("out of memory")
                                                       : "item " + std::to_string(failingBegin));
      EXPECT_EQ(started.load(), finished.load());
    }
  }
}

}  // namespace
