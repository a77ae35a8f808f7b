#include "texture/lightmap_workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr auto kWorkersServeEvery = std::chrono::milliseconds(20);

}  // namespace

int32_t LightmapThreadCount(int32_t Wanted, size_t Chunks) {
  int32_t n = Wanted > 0 ? Wanted : static_cast<int32_t>(std::thread::hardware_concurrency());
  n = std::max(n, 1);
  return static_cast<int32_t>(
      std::min<size_t>(static_cast<size_t>(n), std::max<size_t>(Chunks, 1)));
}

bool RunLightmapChunks(size_t Chunks, int32_t Threads, TLightmapChunkWork& Job) {
  const int32_t n = std::max(Threads, 1);
  std::atomic<bool> Cancel{false};
  std::atomic<size_t> Next{0};
  std::mutex Lock;
  std::condition_variable Finished;
  int32_t Running = n;
  std::exception_ptr Failure;
  std::vector<std::thread> Pool;
  Pool.reserve(static_cast<size_t>(n));
  auto Work = [&](int32_t w) {
    try {
      while (!Cancel.load(std::memory_order_relaxed)) {
        const size_t Chunk = Next.fetch_add(1);
        if (Chunk >= Chunks) break;
        Job.Run(Chunk, w);
      }
    } catch (...) {
      // Out of memory, most likely: the others stop and the caller gets the exception.
      Cancel.store(true);
      std::lock_guard<std::mutex> G(Lock);
      if (!Failure) Failure = std::current_exception();
    }
    std::lock_guard<std::mutex> G(Lock);
    if (--Running == 0) Finished.notify_all();
  };
  try {
    for (int32_t w = 0; w < n; ++w) Pool.emplace_back(Work, w);
  } catch (const std::system_error&) {
    // No more threads to be had: those started share the chunks; without any, this thread works.
    {
      std::lock_guard<std::mutex> G(Lock);
      Running -= n - static_cast<int32_t>(Pool.size());
    }
    if (Pool.empty()) {
      Running = 1;
      Work(0);
    }
  }
  // Even a stage that is through before the first look asks once, so a "Cancel" never depends on
  // the timing.
  bool Cancelled = false;
  for (;;) {
    if (!Job.Serve() && !Cancelled) {
      Cancel.store(true);
      Cancelled = true;
    }
    std::unique_lock<std::mutex> G(Lock);
    if (Finished.wait_for(G, kWorkersServeEvery, [&] { return Running == 0; })) break;
    if (Cancelled) {
      Finished.wait(G, [&] { return Running == 0; });
      break;
    }
  }
  for (std::thread& T : Pool) T.join();
  if (Failure) std::rethrow_exception(Failure);
  return !Cancelled;
}

