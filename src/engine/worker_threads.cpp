#include "engine/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// The tests' setting (TThreadedSectionsForTests): off, or the threads and the divisor, and the
// sections that ran on threads meanwhile.
struct TSectionsForTests {
  std::atomic<bool> On{false};
  size_t Threads = 0;
  size_t Divisor = 1;
  std::mutex Lock;
  std::vector<std::string> Reached;
};

TSectionsForTests& SectionsForTests() {
  static TSectionsForTests setting;
  return setting;
}

// The items being run: the next one to take, and the first failure.
class TThreadItemsRun {
 public:
  TThreadItemsRun(size_t Count, const TThreadItems& Items) : FCount(Count), FItems(Items) {}

  // Takes and runs items until none is left or one has failed. Throws nothing: a failure is
  // kept for the caller, whichever thread this is.
  void Take() noexcept {
    for (;;) {
      if (FStop.load(std::memory_order_relaxed)) return;
      const size_t item = FNext.fetch_add(1);
      if (item >= FCount) return;
      try {
        FItems.Run(item);
      } catch (...) {
        Failed(item);
        return;
      }
    }
  }

  // Throws the failure of the lowest item that failed, if any.
  void ThrowFailure() const {
    if (FFailure) std::rethrow_exception(FFailure);
  }

 private:
  void Failed(size_t Item) noexcept {
    FStop.store(true);
    const std::lock_guard lock(FLock);
    if (Item < FFailedItem) {
      FFailedItem = Item;
      FFailure = std::current_exception();
    }
  }

  const size_t FCount;
  const TThreadItems& FItems;
  std::atomic<size_t> FNext{0};
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  size_t FFailedItem = SIZE_MAX;
  std::exception_ptr FFailure;
};

// The started threads, joined however the caller leaves.
class TJoinedThreads {
 public:
  TJoinedThreads() = default;
  TJoinedThreads(const TJoinedThreads&) = delete;
  TJoinedThreads& operator=(const TJoinedThreads&) = delete;
  ~TJoinedThreads() {
    for (std::thread& t : FThreads)
      if (t.joinable()) t.join();
  }
  std::vector<std::thread> FThreads;
};

}  // namespace

void RunOnThreadsWith(size_t Count, size_t Threads, const TThreadItems& Items,
                      TSectionPlace Place) {
  if (Count == 0) return;
  const size_t threads = std::clamp<size_t>(Threads, 1, Count);
  TThreadItemsRun run(Count, Items);
  {
    TJoinedThreads workers;
    try {
      workers.FThreads.reserve(threads - 1);
      while (workers.FThreads.size() + 1 < threads)
        workers.FThreads.emplace_back([&run] { run.Take(); });
    } catch (...) {
      // No more threads to be had (the system's limit, or no memory for one more): those
      // started and this one take the items.
    }
    NoteThreadedSection(workers.FThreads.size() + 1, Place);
    run.Take();
  }
  run.ThrowFailure();
}

size_t WorkerThreads() {
  const TSectionsForTests& setting = SectionsForTests();
  if (setting.On.load(std::memory_order_acquire)) return setting.Threads;
  return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
}

size_t ThreadedWorkSize(size_t Size) {
  const TSectionsForTests& setting = SectionsForTests();
  if (!setting.On.load(std::memory_order_acquire)) return Size;
  return std::max<size_t>(1, Size / setting.Divisor);
}

void NoteThreadedSection(size_t Threads, TSectionPlace Place) {
  TSectionsForTests& setting = SectionsForTests();
  if (Threads < 2 || !setting.On.load(std::memory_order_acquire)) return;
  // The function's name without its template arguments and parameters ("operator()" for a
  // lambda's).
  const std::string_view function(Place.Function);
  const size_t nameEnd = function.find_first_of("<(", function.starts_with("operator()") ? 10 : 0);
  std::string section = std::string(Place.File) + ":" + std::to_string(Place.Line) + " " +
                        std::string(function.substr(0, nameEnd));
  const std::lock_guard lock(setting.Lock);
  if (std::find(setting.Reached.begin(), setting.Reached.end(), section) == setting.Reached.end())
    setting.Reached.push_back(std::move(section));
}

TThreadedSectionsForTests::TThreadedSectionsForTests(size_t Threads, size_t Divisor) {
  TSectionsForTests& setting = SectionsForTests();
  setting.Threads = std::max<size_t>(Threads, 1);
  setting.Divisor = std::max<size_t>(Divisor, 1);
  setting.Reached.clear();
  setting.On.store(true, std::memory_order_release);
}

TThreadedSectionsForTests::~TThreadedSectionsForTests() {
  SectionsForTests().On.store(false, std::memory_order_release);
}

std::vector<std::string> TThreadedSectionsForTests::Reached() const {
  TSectionsForTests& setting = SectionsForTests();
  const std::lock_guard lock(setting.Lock);
  return setting.Reached;
}
