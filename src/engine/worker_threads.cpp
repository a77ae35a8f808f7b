#include "engine/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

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

void RunOnThreadsWith(size_t Count, size_t Threads, const TThreadItems& Items) {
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
    run.Take();
  }
  run.ThrowFailure();
}
